#pragma once
// Replaces every occurrence of a text in the texts of text components, on the open page
// (with the masters it uses) or in the whole project. Replacing cannot be undone; the dialog
// says so, and every outcome shows in its result line.
#include "Libs/KvComs/UDialogForm.h"

#include <pugixml.hpp>

class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;
class TProjectManager;
class TWireAbstractPage;
class TWireGroup;
class TWirePageWorker;

class TFrm_TextSearchAndReplace : public TFrm_Dialog {
    Q_OBJECT
public:
    // Occurrences replaced and pages or masters they were in.
    struct TReplaceCount {
        int Replacements = 0;
        int Pages = 0;
    };

    explicit TFrm_TextSearchAndReplace(QWidget* AOwner = nullptr);

    void SetPageWorker(TWirePageWorker* AValue);
    // Also names the all-pages choice after the project's kind.
    void SetProjectManager(TProjectManager* AValue);

    QLineEdit* EdtFind() const { return FEdt_Find; }
    QLineEdit* EdtReplace() const { return FEdt_Replace; }
    QRadioButton* RadioCurrentPage() const { return FRadioButton_CurrentPage; }
    QRadioButton* RadioAllProject() const { return FRadioButton_AllProject; }
    QPushButton* BtnReplace() const { return FBtn_Replace; }
    QLabel* TxtReplacePrompt() const { return FTxt_ReplacePrompt; }

    // Case-sensitive, hits do not overlap ("aa" in "aaaa" is 2).
    static int CountOccurrences(const QString& AText, const QString& AFind);
    // Replaces in every "control" element's URL-encoded "text" below the controls data.
    static int ReplaceInControls(pugi::xml_node AControls, const QString& AFind, const QString& AReplace);
    // Replaces in the text components of the group and of every group inside it.
    static int ReplaceInGroup(TWireGroup* AGroup, const QString& AFind, const QString& AReplace);

protected:
    void InitStringResource() override;
    void FormKeyDown(int AKey, const QString& AText, Qt::KeyboardModifiers AShift) override;

private:
    bool CanReplace() const;
    bool CanEditPage(TWireAbstractPage* APage) const;
    void UpdateReplaceButton();
    void Btn_ReplaceClick();
    // The open page's components; 0 when the page may not be edited.
    int ReplaceOpenPage();
    // A stored page or master; its counts are added.
    void ReplaceStoredPage(TWireAbstractPage* APage, TReplaceCount& ACount);
    void ExecuteReplaceNoneCurrentEditorPage(TReplaceCount& ACount);

    TWirePageWorker* FPageWorker = nullptr;
    TProjectManager* FProjectManager = nullptr;
    QLabel* FTxt_Find = nullptr;
    QLineEdit* FEdt_Find = nullptr;
    QLabel* FTxt_Replace = nullptr;
    QLineEdit* FEdt_Replace = nullptr;
    QRadioButton* FRadioButton_CurrentPage = nullptr;
    QRadioButton* FRadioButton_AllProject = nullptr;
    QLabel* FTxt_ReplacePrompt = nullptr;
    QLabel* FTxt_ReplactAlert = nullptr;
    QPushButton* FBtn_Cancel = nullptr;
    QPushButton* FBtn_Replace = nullptr;
};
