/*
 * Replaces a text on the open page and its masters, or throughout the project, and reports how
 * many places changed. The open page is edited through its components on the canvas, while other
 * pages and masters are edited in their stored control XML. Changes to the fields, the scope, the
 * page worker or the project manager run through UpdateReplaceButton, which enables the button by
 * the rule in CanReplace. A click or Return then starts Btn_ReplaceClick, which picks the scope,
 * sums the hits in a TReplaceCount and shows the result. Both the page worker and the project
 * manager must be set before anything can be replaced.
 */
#include "app/FormTextSearchAndReplace.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

#include "PCommon/Language/UMessageID.h"
#include "PCommon/Pages/UWirePageDocument.h"
#include "PCommon/Pages/UWirePages.h"
#include "Tavren/Tavren.SystemUtils.h"
#include "components/model/UWireGroup.h"
#include "components/model/UWireRootGroup.h"
#include "components/model/UWireTextComponent.h"
#include "editor/canvas/UWirePageWorker.h"

namespace {
// The message with each "%d" in turn filled by the numbers.
QString WithNumbers(QString AText, std::initializer_list<int> ANumbers)
{
    // "%d on %d" with 5 and 2 becomes "5 on 2": the digits put in contain no placeholder, so the
    // next search finds the following one. Numbers left over when the placeholders run out are
    // dropped.
    for (int n : ANumbers) {
        const qsizetype at = AText.indexOf(QStringLiteral("%d"));
        if (at < 0)
            break;
        AText.replace(at, 2, QString::number(n));
    }
    return AText;
}

// Replaces in one text; the occurrences replaced.
int ReplaceText(QString& AText, const QString& AFind, const QString& AReplace)
{
    // Counted beforehand because QString::replace does not report a number. Both scan from the
    // left, respect case and do not overlap, so the count matches what is replaced.
    const int count = TFrm_TextSearchAndReplace::CountOccurrences(AText, AFind);
    if (count > 0)
        AText.replace(AFind, AReplace, Qt::CaseSensitive);
    return count;
}
} // namespace

TFrm_TextSearchAndReplace::TFrm_TextSearchAndReplace(QWidget* AOwner) : TFrm_Dialog(AOwner)
{
    auto* back = new QWidget(this);
    back->setObjectName(QStringLiteral("Lay_Background"));
    auto* layout = new QVBoxLayout(back);
    layout->setContentsMargins(24, 12, 24, 12);
    auto* grid = new QGridLayout();
    FTxt_Find = new QLabel(back);
    FTxt_Find->setObjectName(QStringLiteral("Txt_Find"));
    FEdt_Find = new QLineEdit(back);
    FEdt_Find->setObjectName(QStringLiteral("Edt_Find"));
    FTxt_Replace = new QLabel(back);
    FTxt_Replace->setObjectName(QStringLiteral("Txt_Replace"));
    FEdt_Replace = new QLineEdit(back);
    FEdt_Replace->setObjectName(QStringLiteral("Edt_Replace"));
    grid->addWidget(FTxt_Find, 0, 0);
    grid->addWidget(FEdt_Find, 0, 1);
    grid->addWidget(FTxt_Replace, 1, 0);
    grid->addWidget(FEdt_Replace, 1, 1);
    layout->addLayout(grid);
    auto* scope = new QHBoxLayout();
    FRadioButton_CurrentPage = new QRadioButton(back);
    FRadioButton_CurrentPage->setObjectName(QStringLiteral("RadioButton_CurrentPage"));
    // Qt makes radio buttons with the same parent exclusive, so exactly one scope is chosen from
    // here on and Btn_ReplaceClick needs to test just this button.
    FRadioButton_CurrentPage->setChecked(true);
    FRadioButton_AllProject = new QRadioButton(back);
    FRadioButton_AllProject->setObjectName(QStringLiteral("RadioButton_AllProject"));
    scope->addWidget(FRadioButton_CurrentPage);
    scope->addWidget(FRadioButton_AllProject);
    scope->addStretch();
    layout->addLayout(scope);
    FTxt_ReplacePrompt = new QLabel(back);
    FTxt_ReplacePrompt->setObjectName(QStringLiteral("Txt_ReplacePrompt"));
    FTxt_ReplacePrompt->setWordWrap(true);
    // There is no result to show yet; Btn_ReplaceClick makes the line visible after the first run.
    FTxt_ReplacePrompt->setVisible(false);
    layout->addWidget(FTxt_ReplacePrompt);
    FTxt_ReplactAlert = new QLabel(back);
    FTxt_ReplactAlert->setObjectName(QStringLiteral("Txt_ReplactAlert"));
    FTxt_ReplactAlert->setWordWrap(true);
    layout->addWidget(FTxt_ReplactAlert);
    layout->addStretch();
    auto* buttons = new QHBoxLayout();
    buttons->addStretch();
    FBtn_Cancel = new QPushButton(back);
    FBtn_Cancel->setObjectName(QStringLiteral("Btn_Cancel"));
    FBtn_Replace = new QPushButton(back);
    FBtn_Replace->setObjectName(QStringLiteral("Btn_Replace"));
    buttons->addWidget(FBtn_Cancel);
    buttons->addWidget(FBtn_Replace);
    layout->addLayout(buttons);
    for (QLineEdit* e : {FEdt_Find, FEdt_Replace})
        connect(e, &QLineEdit::textChanged, this, &TFrm_TextSearchAndReplace::UpdateReplaceButton);
    // A change of scope also enables the button again, so the same pair of texts can be run on the
    // project after the current page.
    for (QRadioButton* r : {FRadioButton_CurrentPage, FRadioButton_AllProject})
        connect(r, &QRadioButton::toggled, this, &TFrm_TextSearchAndReplace::UpdateReplaceButton);
    connect(FBtn_Replace, &QPushButton::clicked, this, &TFrm_TextSearchAndReplace::Btn_ReplaceClick);
    connect(FBtn_Cancel, &QPushButton::clicked, this, [this] { SetModalResult(mrCancel); });
    resize(520, 330);
    DoCreateInitia(TDialogButtonTypes(), TDialogShortKeyTypes(StEscape), false);
    UpdateReplaceButton();
    FEdt_Find->setFocus();
}

void TFrm_TextSearchAndReplace::InitStringResource()
{
    SetTitle(MessageTexts[msgReplaceCaption]);
    FTxt_Find->setText(MessageTexts[msgReplaceFindTitle]);
    FTxt_Replace->setText(MessageTexts[msgReplaceReplaceToTitle]);
    FRadioButton_CurrentPage->setText(MessageTexts[msgReplaceScopeCurrentPage]);
    // The wording for all pages differs in team projects, where pages may be left out. The project
    // manager is still null during construction, which gives the plain wording.
    FRadioButton_AllProject->setText(FProjectManager && FProjectManager->GetIsTeamProject()
                                         ? MessageTexts[msgReplaceScopeHaveEditorAllPages]
                                         : MessageTexts[msgReplaceScopeAllPages]);
    FBtn_Replace->setText(MessageTexts[msgReplace]);
    FBtn_Cancel->setText(MessageTexts[msgClose]);
    FTxt_ReplactAlert->setText(MessageTexts[msgReplaceUndoAlert]);
}

void TFrm_TextSearchAndReplace::SetPageWorker(TWirePageWorker* AValue)
{
    FPageWorker = AValue;
    UpdateReplaceButton();
}

void TFrm_TextSearchAndReplace::SetProjectManager(TProjectManager* AValue)
{
    FProjectManager = AValue;
    // The label of the project scope depends on the kind of project, so the texts are set again
    // for the new manager.
    InitStringResource();
    UpdateReplaceButton();
}

void TFrm_TextSearchAndReplace::FormKeyDown(int AKey, const QString& AText, Qt::KeyboardModifiers AShift)
{
    // Covers Return and the keypad's Enter. With the button disabled, as it is right after a run,
    // the key goes on to the base class and nothing is replaced.
    if ((AKey == Qt::Key_Return || AKey == Qt::Key_Enter) && FBtn_Replace->isEnabled()) {
        Btn_ReplaceClick();
        return;
    }
    TFrm_Dialog::FormKeyDown(AKey, AText, AShift);
}

bool TFrm_TextSearchAndReplace::CanReplace() const
{
    // An empty replacement is allowed and deletes the text found. Equal texts are refused because
    // nothing would change; the comparison respects case, so "page" to "Page" is accepted.
    return FPageWorker && FProjectManager && !FEdt_Find->text().isEmpty() && FEdt_Find->text() != FEdt_Replace->text();
}

void TFrm_TextSearchAndReplace::UpdateReplaceButton()
{
    FBtn_Replace->setEnabled(CanReplace());
}

// Outside team projects any page may be edited. In a team project the lock matters for ordinary
// pages alone: masters pass without it. Null passes too, so the callers test for it themselves.
bool TFrm_TextSearchAndReplace::CanEditPage(TWireAbstractPage* APage) const
{
    if (!FProjectManager || !FProjectManager->GetIsTeamProject())
        return true;
    return !APage || APage->NodeDataType() != TNodeDataType::ndtPageData || APage->IsLockedEditor();
}

// ---- replacing ----

int TFrm_TextSearchAndReplace::CountOccurrences(const QString& AText, const QString& AFind)
{
    // An empty search text matches at every position, and the loop below would then never move
    // forward.
    if (AFind.isEmpty())
        return 0;
    int count = 0;
    // The search goes on behind each hit, so hits do not overlap: "aa" is found twice in "aaaa",
    // at 0 and 2.
    for (qsizetype at = AText.indexOf(AFind, 0, Qt::CaseSensitive); at >= 0;
         at = AText.indexOf(AFind, at + AFind.size(), Qt::CaseSensitive))
        ++count;
    return count;
}

int TFrm_TextSearchAndReplace::ReplaceInControls(pugi::xml_node AControls, const QString& AFind,
                                                 const QString& AReplace)
{
    int count = 0;
    // The path finds controls at any depth below the node, so nested ones are reached without
    // recursion.
    for (const pugi::xpath_node& found : AControls.select_nodes(".//control")) {
        pugi::xml_node text = found.node().child("text");
        if (!text)
            continue;
        // The text is stored URL-encoded and has to be decoded before the search. Otherwise "a b"
        // would not match its stored form, and a search for digits could hit the inside of an
        // escape code.
        QString value = UrlDecodeSafe(QString::fromUtf8(text.text().get()));
        if (value.isEmpty())
            continue;
        if (const int n = ReplaceText(value, AFind, AReplace); n > 0) {
            count += n;
            // Encoded again as it was stored. Texts without a hit are not written back and keep
            // their exact stored form.
            text.text().set(UrlEncodeSafe(value).toUtf8().constData());
        }
    }
    return count;
}

// Descends into nested groups by recursion and adds up their hits. Components that are neither
// groups nor texts are skipped, and a text is set again just when something in it changed.
int TFrm_TextSearchAndReplace::ReplaceInGroup(TWireGroup* AGroup, const QString& AFind, const QString& AReplace)
{
    int count = 0;
    for (TWireComponent* c : AGroup->Items()) {
        if (auto* group = qobject_cast<TWireGroup*>(c)) {
            count += ReplaceInGroup(group, AFind, AReplace);
            continue;
        }
        auto* text = qobject_cast<TWireTextComponent*>(c);
        if (!text)
            continue;
        QString value = text->MultilineText();
        if (const int n = ReplaceText(value, AFind, AReplace); n > 0) {
            count += n;
            text->SetMultilineText(value);
        }
    }
    return count;
}

// Gives 0 both when nothing was found and when there is no page or it may not be edited. It uses
// the page worker unchecked; Btn_ReplaceClick has tested it before.
int TFrm_TextSearchAndReplace::ReplaceOpenPage()
{
    TWirePage* page = FPageWorker->CurrentPage();
    if (!page || !CanEditPage(page))
        return 0;
    if (TWireGroup* active = FPageWorker->GetActiveGroup())
        active->SelNone(true);
    // Starts at the root group and not at the active one, so the whole page is searched even while
    // the user works inside a group.
    const int count = ReplaceInGroup(FPageWorker->GetRootGroup(), FEdt_Find->text(), FEdt_Replace->text());
    // A run without hits leaves the page unmodified.
    if (count > 0)
        FPageWorker->SetCurrentPageModified();
    return count;
}

void TFrm_TextSearchAndReplace::ReplaceStoredPage(TWireAbstractPage* APage, TReplaceCount& ACount)
{
    // Accepts null, so the result of a master lookup can be passed in directly.
    if (!APage || !CanEditPage(APage))
        return;
    TWireAbstractPageDocument* doc = APage->AbstractPageDocument();
    if (!doc)
        return;
    // An xml_node is a handle into the document's tree, so the replacement changes the stored page
    // in place although the node is passed by value.
    const int n = ReplaceInControls(doc->GetControlsData(), FEdt_Find->text(), FEdt_Replace->text());
    if (n <= 0)
        return;
    APage->SetIsModified(true);
    ACount.Replacements += n;
    ++ACount.Pages;
}

void TFrm_TextSearchAndReplace::ExecuteReplaceNoneCurrentEditorPage(TReplaceCount& ACount)
{
    TWireDocument* doc = FProjectManager->GetDocument();
    if (!doc)
        return;
    // The open page was already handled on the canvas by ReplaceOpenPage and is left out here,
    // otherwise it would be replaced twice.
    TWirePage* open = FPageWorker->CurrentPage();
    // Pages and masters are collected first and changed after the traversal has ended.
    QList<TWireAbstractPage*> pages;
    doc->TraverseAllNodes(
        [&](TWireAbstractNode* ANode) {
            if (auto* page = dynamic_cast<TWireAbstractPage*>(ANode); page && page != open)
                pages << page;
        },
        {TNodeDataType::ndtPageData, TNodeDataType::ndtMasterPageData}, false);
    // Team projects skip the pages the user does not hold (CanEditPage) without a word.
    for (TWireAbstractPage* page : pages)
        ReplaceStoredPage(page, ACount);
}

void TFrm_TextSearchAndReplace::Btn_ReplaceClick()
{
    if (!FPageWorker || !FProjectManager)
        return;
    if (!FRadioButton_CurrentPage->isChecked()) {
        TReplaceCount count;
        // ReplaceOpenPage returns a bare number, so its page is counted here. With 3 hits on the
        // open page and 2 on each of two others, the message gets 7 replacements and 3 pages.
        if (const int n = ReplaceOpenPage(); n > 0) {
            count.Replacements += n;
            ++count.Pages;
        }
        ExecuteReplaceNoneCurrentEditorPage(count);
        FTxt_ReplacePrompt->setText(
            count.Replacements > 0
                ? WithNumbers(MessageTexts[msgReplaceAllPagesResultPromptEnglish], {count.Replacements, count.Pages})
                : MessageTexts[msgReplaceNotFoundFindText]);
    } else if (TWirePage* page = FPageWorker->CurrentPage(); page && CanEditPage(page)) {
        // The components on the canvas first go into the page's document, which names the masters.
        FPageWorker->SavePageComsData(false);
        TReplaceCount count;
        count.Replacements = ReplaceOpenPage();
        // Masters are pages of their own, found by id, and are edited in their stored data. Their
        // hits are added to those of the canvas; the message for this scope names the replacements
        // but not the pages.
        if (TWireDocument* doc = FProjectManager->GetDocument())
            for (const QString& id : page->PageDocument()->GetAllRefMasterID())
                ReplaceStoredPage(doc->FindMasterByID(id), count);
        FTxt_ReplacePrompt->setText(count.Replacements > 0
                                        ? WithNumbers(MessageTexts[msgReplaceCurrentPageResultPrompt], {count.Replacements})
                                        : MessageTexts[msgReplaceNotFoundFindText]);
    } else {
        // Reached when the current page scope is chosen and either no page is open or the user may
        // not edit it.
        FTxt_ReplacePrompt->setText(MessageTexts[msgReplaceCurrentPageLockEditorAlert]);
    }
    // Stays disabled until a text or the scope changes. This stops a second press from working on
    // its own result: replacing "a" by "aa" twice would turn one letter into four.
    FBtn_Replace->setEnabled(false);
    FTxt_ReplacePrompt->setVisible(true);
}

#include "moc_FormTextSearchAndReplace.cpp"
