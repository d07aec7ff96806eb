#pragma once
// The program's one way of showing a modal message box, a question, a question with a
// "don't prompt again" box, or a small text input box. Every operation shows its dialog
// modally, leaves the outcome in AlertModalResult (OK 1, Cancel 2, Yes 6, No 7) and
// frees the dialog before it returns.
#include <QString>
#include <functional>

#include "Libs/KvComs/UDialogForm.h"

// The modal result of the last alert, input box or prompt box.
extern int AlertModalResult;
// What a cancelled message box reports instead of Cancel; reset after every box.
extern int AlertCancelResult;

class TAlert {
public:
    TAlert() = delete;

    // Message boxes; an empty title shows the word "Prompt" of the current language.
    static void Ok(const QString& AText, const QString& ATitle = QString(), int AWidth = 0, int AHeight = 0);
    static void YesNo(const QString& AText, const QString& ATitle = QString(), int AWidth = 0, int AHeight = 0);
    static void YesNoCanel(const QString& AText, const QString& ATitle = QString());
    static void OkCanel(const QString& AText, const QString& ATitle = QString());
    // Any button set; the title is used as given.
    static void Show(TDialogButtonTypes AButtonTypes, const QString& AText, const QString& ATitle);
    static void ShowCallback(TDialogButtonTypes AButtonTypes, const QString& AText, const QString& ATitle,
                             const std::function<void()>& AProc);
    // A box with a link under the text; leaves AlertModalResult alone.
    static void Ok(const QString& AText, const QString& ALinkText, const QString& ALinkURL, const QString& ATitle);

    // The text typed, whatever button ended the box.
    static QString InputText(bool AIsMultiLine, const QString& AText, const QString& ALabelText,
                             const QString& ACaption);
    // The typed-confirmation box: OK is enabled only while the text equals AResultText
    // (case ignored); the text on OK, else empty.
    static QString InputText(const QString& AText, const QString& ALabelText, const QString& AResultText,
                             const QString& ACaption);
    static bool CheckInput(const QString& AText, const QString& ALabelText, const QString& AResultText,
                           const QString& ACaption);

    // Shows the question with its "don't prompt again" box; AIsPromptAgain becomes false
    // when the user ticks the box. Returns the modal result.
    static int PromptAgain(TDialogButtonTypes AButtonTypes, const QString& AText, bool& AIsPromptAgain,
                           const QString& AHelpText = QString(), const QString& AHelpUrl = QString(),
                           const QString& ATitle = QString());

private:
    static void DoShowAlert(TDialogButtonTypes AButtonTypes, const QString& AText, const QString& ATitle,
                            int AWidth, int AHeight);
};
