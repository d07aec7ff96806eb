/*
 * Shows a two-column table of keyboard shortcuts, name and value, read from an XML resource built
 * into the application. The constructor does the whole load: it builds the grid, then
 * LoadShortCuts picks the language, ReadShortCuts collects the matching texts and the grid is
 * filled from FShortLists. Column widths wait for showEvent, when the grid has its real width.
 */
#include "app/FormShortCuts.h"

#include <QFile>
#include <QHeaderView>
#include <QScreen>
#include <QTableWidget>
#include <QVBoxLayout>
#include <cmath>
#include <pugixml.hpp>

#include "PCommon/Language/UMessageID.h"
#include "PCommon/Language/UWireLanguage.h"
#include "Tavren/USysUtils.h"

namespace {
const char* const kShortCutResource = ":/SHORT_CUT";

// The result is an element name in the XML, so it must match the spelling there exactly. English
// leaves the switch and shares the last return with any value not listed.
const char* LanguageTag(TShortLanguageType AType)
{
    switch (AType) {
    case TShortLanguageType::sltZH:
        return "zhCN";
    case TShortLanguageType::sltTW:
        return "zhTW";
    case TShortLanguageType::sltJP:
        return "jaJP";
    case TShortLanguageType::sltEN:
        break;
    }
    return "enUS";
}
} // namespace

TFrm_ShortCuts::TFrm_ShortCuts(QWidget* AOwner) : TFrm_Dialog(AOwner)
{
    auto* back = new QWidget(this);
    back->setObjectName(QStringLiteral("Lay_Background"));
    auto* layout = new QVBoxLayout(back);
    layout->setContentsMargins(12, 0, 12, 0);
    FStringGrid1 = new QTableWidget(0, 2, back);
    FStringGrid1->setObjectName(QStringLiteral("StringGrid1"));
    FStringGrid1->horizontalHeader()->hide();
    FStringGrid1->verticalHeader()->hide();
    FStringGrid1->setAlternatingRowColors(true);
    // Column lines only: the rows are told apart by their background.
    FStringGrid1->setShowGrid(false);
    FStringGrid1->setStyleSheet(QStringLiteral("QTableView::item{border-right:1px solid #E0E0E0;}"));
    FStringGrid1->setEditTriggers(QAbstractItemView::NoEditTriggers);
    FStringGrid1->setSelectionBehavior(QAbstractItemView::SelectRows);
    FStringGrid1->setSelectionMode(QAbstractItemView::SingleSelection);
    // Without this scroll bar the two columns must fit the visible width, which showEvent sees to.
    FStringGrid1->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    layout->addWidget(FStringGrid1);

    // Three quarters of the screen's height; Qt's screen sizes are already in the grid's units.
    QWidget* main = GetMainForm();
    QScreen* screen = main ? main->screen() : this->screen();
    // A screen 1080 high gives 810, and one 1366 high gives 1024.5, rounded to 1025. Without a
    // screen the height is 600.
    const int height = screen ? static_cast<int>(std::lround(screen->geometry().height() * 3.0 / 4.0)) : 600;
    resize(640, height);
    DoCreateInitia(TDialogButtonTypes(BtOk), TDialogShortKeyTypes(StReturn) | StEscape, false);
    LoadShortCuts();
}

void TFrm_ShortCuts::InitStringResource()
{
    SetTitle(QStringLiteral("Wirefold ") + MessageTexts[msgShortcut]);
}

// A code without a case of its own falls back to English.
TShortLanguageType TFrm_ShortCuts::ShortLanguageOf(TWireLangCode ACode)
{
    switch (ACode) {
    case TWireLangCode::zh_CN:
        return TShortLanguageType::sltZH;
    case TWireLangCode::zh_TW:
        return TShortLanguageType::sltTW;
    case TWireLangCode::ja_JP:
        return TShortLanguageType::sltJP;
    case TWireLangCode::en_US:
        break;
    }
    return TShortLanguageType::sltEN;
}

std::vector<std::unique_ptr<TKeyValuePair>> TFrm_ShortCuts::ReadShortCuts(const QByteArray& AXml,
                                                                          TShortLanguageType ALanguage,
                                                                          TShortLocaleType ALocale)
{
    std::vector<std::unique_ptr<TKeyValuePair>> pairs;
    pugi::xml_document doc;
    // XML that fails to parse gives an empty result, not a partial one.
    if (!ParseBoundedXml(doc, AXml, pugi::parse_default, pugi::encoding_utf8))
        return pairs;
    const char* platform = ALocale == TShortLocaleType::sltMAC ? "mac" : "win";
    const char* language = LanguageTag(ALanguage);
    for (pugi::xml_node item : doc.document_element().children()) {
        if (item.type() != pugi::node_element)
            continue; // comments
        // In pugixml a child of a missing node is again a null node, so one test covers a missing
        // platform and a missing language. Such an entry is skipped, with no fallback to English.
        const pugi::xml_node texts = item.child(platform).child(language);
        if (!texts)
            continue;
        // A missing name or value reads as an empty string, and the entry is still listed.
        pairs.push_back(std::make_unique<TKeyValuePair>(QString::fromUtf8(texts.child("name").text().get()),
                                                        QString::fromUtf8(texts.child("value").text().get())));
    }
    return pairs;
}

void TFrm_ShortCuts::LoadShortCuts()
{
    FLanguageType = ShortLanguageOf(LanguageManager()->CurrentLanguageCode());
    FLocaleType = TShortLocaleType::sltWIN;
    // Emptied first, so a resource that cannot be opened leaves no rows from an earlier load.
    FShortLists.clear();
    QFile file(QString::fromLatin1(kShortCutResource));
    // A missing or damaged list shows empty: it is our own resource, nothing the user can mend.
    if (file.open(QIODevice::ReadOnly))
        FShortLists = ReadShortCuts(file.readAll(), FLanguageType, FLocaleType);
    // The rows must exist before setItem can place anything in them; the grid then owns the items.
    FStringGrid1->setRowCount(static_cast<int>(FShortLists.size()));
    for (int row = 0; row < static_cast<int>(FShortLists.size()); ++row) {
        FStringGrid1->setItem(row, 0, new QTableWidgetItem(FShortLists[size_t(row)]->Name));
        FStringGrid1->setItem(row, 1, new QTableWidgetItem(FShortLists[size_t(row)]->Value));
    }
}

void TFrm_ShortCuts::showEvent(QShowEvent* AEvent)
{
    TFrm_Dialog::showEvent(AEvent);
    // Room for the vertical scroll bar at the right.
    const int half = FStringGrid1->width() / 2;
    FStringGrid1->setColumnWidth(0, half);
    // At a grid width of 616 the columns get 308 and 288, leaving 20 over. At a width of 30 the
    // result would be -5, so it is held at 0.
    FStringGrid1->setColumnWidth(1, std::max(0, FStringGrid1->width() - half - 20));
}
