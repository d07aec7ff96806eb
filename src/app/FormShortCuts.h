#pragma once
// The keyboard shortcut list: a modal two-column list (what, keys) read from the built-in
// "SHORT_CUT" document, which holds the list for Windows and macOS in four languages. The
// Windows variant shows, in the current language.
#include "Libs/KvComs/UDialogForm.h"
#include "PCommon/Language/ULanguageTypes.h"

#include <QByteArray>
#include <QString>
#include <memory>
#include <vector>

class QTableWidget;

class TKeyValuePair {
public:
    TKeyValuePair(QString AName, QString AValue) : Name(std::move(AName)), Value(std::move(AValue)) {}
    QString Name;
    QString Value;
};

enum class TShortLanguageType { sltZH, sltTW, sltEN, sltJP };
enum class TShortLocaleType { sltWIN, sltMAC };

class TFrm_ShortCuts : public TFrm_Dialog {
    Q_OBJECT
public:
    explicit TFrm_ShortCuts(QWidget* AOwner = nullptr);

    // The pairs of a shortcut document for one language and platform, in document order;
    // items without that platform or language are left out. A damaged document gives none.
    static std::vector<std::unique_ptr<TKeyValuePair>> ReadShortCuts(const QByteArray& AXml,
                                                                     TShortLanguageType ALanguage,
                                                                     TShortLocaleType ALocale);
    // The list's language for a program language (English for any other).
    static TShortLanguageType ShortLanguageOf(TWireLangCode ACode);

    const std::vector<std::unique_ptr<TKeyValuePair>>& ShortLists() const { return FShortLists; }
    TShortLanguageType LanguageType() const { return FLanguageType; }
    TShortLocaleType LocaleType() const { return FLocaleType; }
    QTableWidget* StringGrid1() const { return FStringGrid1; }

protected:
    void InitStringResource() override;
    void showEvent(QShowEvent* AEvent) override;

private:
    void LoadShortCuts();

    std::vector<std::unique_ptr<TKeyValuePair>> FShortLists;
    TShortLanguageType FLanguageType = TShortLanguageType::sltEN;
    TShortLocaleType FLocaleType = TShortLocaleType::sltWIN;
    QTableWidget* FStringGrid1 = nullptr;
};
