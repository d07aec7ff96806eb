/*
 * Builds the dialog that offers page templates for the open project and ends with the local path
 * of one of them. SetProjectManager starts the flow: LoadCategories fills the category box,
 * LoadTemplateList fills the list, and both ask IsFit which templates belong. The first showing
 * also asks the server for its page list and repeats that flow if the manager's revision has
 * moved. FFuncID holds the category in force, with -2 for no limit, and FListed mirrors the list
 * rows so that OpenSelected can turn a row into a template.
 */
#include "app/FormNewTemplatePage.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>

#include "online/FrameTemplateZoomer.h"
#include "Libs/KvComs/UAlert.h"
#include "PCommon/Consts/UWirefoldOptions.h"
#include "PCommon/Language/UMessageID.h"
#include "PCommon/Pages/UWirePages.h"
#include "Tavren/Tavren.Error.h"
#include "app/FormNewProject.h"
#include "online/UWireProjectTemplate.h"

#include <QShowEvent>

TFrm_NewTemplatePage::TFrm_NewTemplatePage(QWidget* AOwner) : TFrm_Dialog(AOwner)
{
    setObjectName(QStringLiteral("Frm_NewTemplatePage"));
    // The dialog's own controls sit in one body inside the content area's layout.
    auto* body = new QWidget(ContentArea());
    body->setObjectName(QStringLiteral("Lay_Background"));
    ContentArea()->layout()->addWidget(body);
    auto* layout = new QVBoxLayout(body);
    layout->setContentsMargins(24, 12, 24, 8);
    auto* bar = new QHBoxLayout;
    Txt_Category = new QLabel(body);
    Txt_Category->setObjectName(QStringLiteral("Txt_Category"));
    Cmb_Category = new QComboBox(body);
    Cmb_Category->setObjectName(QStringLiteral("Cmb_Category"));
    Cmb_Category->setMinimumWidth(160);
    Edt_Search = new QLineEdit(body);
    Edt_Search->setObjectName(QStringLiteral("Edt_Search"));
    Edt_Search->setClearButtonEnabled(true);
    Btn_Search = new QPushButton(body);
    Btn_Search->setObjectName(QStringLiteral("Btn_Search"));
    Btn_Search->setAutoDefault(false);
    bar->addWidget(Txt_Category);
    bar->addWidget(Cmb_Category);
    bar->addStretch(1);
    bar->addWidget(Edt_Search);
    bar->addWidget(Btn_Search);
    layout->addLayout(bar);
    Rect_List = new QWidget(body);
    Rect_List->setObjectName(QStringLiteral("Rect_List"));
    auto* list = new QVBoxLayout(Rect_List);
    list->setContentsMargins(0, 0, 0, 0);
    Lst_Template = new QListWidget(Rect_List);
    Lst_Template->setObjectName(QStringLiteral("Lst_Template"));
    Lst_Template->setViewMode(QListView::IconMode);
    Lst_Template->setIconSize(TTemplateListItem::ThumbSize());
    Lst_Template->setMovement(QListView::Static);
    Lst_Template->setResizeMode(QListView::Adjust);
    Lst_Template->setSpacing(8);
    FTemplateZoomer = new TFrame_TemplateZoomer(this);
    new TTemplateZoomerHover(Lst_Template, FTemplateZoomer, {Cmb_Category});
    Txt_NoTemplate = new QLabel(Rect_List);
    Txt_NoTemplate->setObjectName(QStringLiteral("Txt_NoTemplate"));
    Txt_NoTemplate->setAlignment(Qt::AlignCenter);
    list->addWidget(Lst_Template, 1);
    list->addWidget(Txt_NoTemplate);
    layout->addWidget(Rect_List, 1);
    auto* buttons = new QHBoxLayout;
    Btn_OK = new QPushButton(body);
    Btn_OK->setObjectName(QStringLiteral("Btn_OK"));
    Btn_Cancel = new QPushButton(body);
    Btn_Cancel->setObjectName(QStringLiteral("Btn_Cancel"));
    // Return belongs to the search box here, never to a button.
    Btn_OK->setAutoDefault(false);
    Btn_Cancel->setAutoDefault(false);
    buttons->addStretch(1);
    buttons->addWidget(Btn_OK);
    buttons->addWidget(Btn_Cancel);
    layout->addLayout(buttons);

    connect(Btn_OK, &QPushButton::clicked, this, [this] { OpenSelected(); });
    connect(Btn_Cancel, &QPushButton::clicked, this, [this] { SetModalResult(mrCancel); });
    connect(Lst_Template, &QListWidget::itemDoubleClicked, this, [this] { OpenSelected(); });
    connect(Lst_Template, &QListWidget::currentRowChanged, this,
            [this](int ARow) { Btn_OK->setEnabled(ARow >= 0); });
    // activated fires when the user picks an entry, not on setCurrentIndex, so LoadCategories can
    // fill the box without starting this handler. Row 0 is the entry for all categories and
    // becomes -2.
    connect(Cmb_Category, qOverload<int>(&QComboBox::activated), this, [this] {
        FFuncID = Cmb_Category->currentIndex() <= 0
                      ? -2
                      : TemplateManager()->GetTemplateTypeIDByTitle(TTemplateCategory::tcPage, Cmb_Category->currentText());
        Edt_Search->clear();
        LoadTemplateList(QString());
    });
    connect(Edt_Search, &QLineEdit::textChanged, this,
            [this](const QString& AText) { Btn_Search->setEnabled(!AText.trimmed().isEmpty()); });
    // returnPressed arrives even with an empty box, so the button's state serves as the test for
    // both routes. Emptying the box therefore reloads nothing by itself.
    const auto search = [this] {
        if (Btn_Search->isEnabled())
            LoadTemplateList(Edt_Search->text().trimmed());
    };
    connect(Btn_Search, &QPushButton::clicked, this, search);
    connect(Edt_Search, &QLineEdit::returnPressed, this, search);

    DoCreateInitia(TDialogButtonTypes(), TDialogShortKeyTypes(StEscape), false);
    SetFormCanClose(true);
    resize(1010 + KMarginLeft + KMarginRight, 600 + KMarginTop + KMarginBottom);
    Btn_OK->setEnabled(false);
    Btn_Search->setEnabled(false);
}

TFrm_NewTemplatePage::~TFrm_NewTemplatePage()
{
    // The page list is gathered anew by the next dialog.
    TemplateManager()->CleanPageTemplateInfo();
}

void TFrm_NewTemplatePage::showEvent(QShowEvent* AEvent)
{
    TFrm_Dialog::showEvent(AEvent);
    // Spontaneous show events come from the window system, as when a minimized window is restored,
    // and must not count as the first showing.
    if (FAsked || AEvent->spontaneous())
        return;
    FAsked = true;
    // Noted before the request: if the revision is the same when the answer comes, the user's
    // category and search stay as they are; if it has moved, LoadCategories resets them.
    const int revision = TemplateManager()->Revision();
    TemplateManager()->GetPageListFromServer(this, [this, revision] {
        if (FProjectManger && TemplateManager()->Revision() != revision)
            LoadCategories();
    });
}

void TFrm_NewTemplatePage::InitStringResource()
{
    SetTitle(MessageTexts[msgTemplateNewPage]);
    Txt_Category->setText(MessageTexts[msgTemplateCategory]);
    Edt_Search->setPlaceholderText(MessageTexts[msgTemplateSearch]);
    Btn_Search->setText(MessageTexts[msgTemplateSearch]);
    Btn_OK->setText(MessageTexts[msgOK]);
    Btn_Cancel->setText(MessageTexts[msgCancel]);
    Txt_NoTemplate->setText(MessageTexts[msgTemplateNoTemplateHint]);
}

// The pointer is kept, not owned, and read again by each IsFit call, so it must stay valid while
// the dialog is in use. With null nothing fits and the list stays empty.
void TFrm_NewTemplatePage::SetProjectManager(TProjectManager* AValue)
{
    FProjectManger = AValue;
    LoadCategories();
}

// Kind, platform and version are tested first, then the page width on phones and tablets. In a
// phone project 375 wide, a template 414 wide is refused whatever its category; the height is not
// compared.
bool TFrm_NewTemplatePage::IsFit(const TAbstractTemplate& ATemplate, const QString& ASearch) const
{
    TWireAbstractDocument* doc = FProjectManger ? FProjectManger->GetDocument() : nullptr;
    if (!doc || ATemplate.FTemplateType != TWireTemplateType::ttPageTemplate)
        return false;
    const TWireProjectParams& params = doc->ProjectParam()->Params;
    if (ATemplate.FPlatform != params.WirePlatform || !IsTemplateVersionSupported(ATemplate))
        return false;
    // A page drawn for one phone width does not fit another.
    if ((params.WirePlatform == TWirePlatform::WtMobile || params.WirePlatform == TWirePlatform::WtPad)
        && ATemplate.FWidth != params.FDefaultPageSize.width())
        return false;
    // A search replaces the category test instead of adding to it, so "log" finds "Login"
    // whichever category is selected.
    if (!ASearch.isEmpty())
        return ATemplate.FTitle.toLower().contains(ASearch.toLower());
    return FFuncID == -2 || ATemplate.FFuncID == FFuncID;
}

void TFrm_NewTemplatePage::LoadCategories()
{
    FFilePath.clear();
    // Must be -2 before the loop: IsFit below compares against FFuncID, and with an old category
    // still set the other functions would look empty and be dropped.
    FFuncID = -2;
    Cmb_Category->clear();
    Cmb_Category->addItem(MessageTexts[msgTemplateCategoryAll]);
    const QList<TAbstractTemplate> all = TemplateManager()->TemplateList();
    const int last = GetAppOption()->GetTemplate()->PageCategoryID;
    int selected = 0;
    for (const TTemplateTypeIDItem& function : TemplateManager()->PageFunctionList()) {
        bool any = false;
        for (const TAbstractTemplate& t : all)
            any = any || (t.FFuncID == function.ID && IsFit(t, QString()));
        if (!any)
            continue;
        Cmb_Category->addItem(function.TypeTitle, function.ID);
        if (function.ID == last)
            selected = Cmb_Category->count() - 1;
    }
    Cmb_Category->setCurrentIndex(selected);
    // setCurrentIndex does not fire activated, so the filter is set here. If the remembered
    // function has no fitting template it was not added, selected is still 0 and no category limit
    // applies.
    FFuncID = selected == 0 ? -2 : Cmb_Category->itemData(selected).toInt();
    Edt_Search->clear();
    Btn_Search->setEnabled(false);
    LoadTemplateList(QString());
}

void TFrm_NewTemplatePage::LoadTemplateList(const QString& ASearch)
{
    Lst_Template->clear();
    // Row n of the widget must stay FListed[n], since OpenSelected looks templates up by row; both
    // are emptied and filled together.
    FListed.clear();
    for (const TAbstractTemplate& t : TemplateManager()->TemplateList()) {
        if (!IsFit(t, ASearch))
            continue;
        auto* item = new TTemplateListItem(Lst_Template, t);
        item->setSizeHint(QSize(220, 240));
        FListed.append(t);
    }
    const bool any = Lst_Template->count() > 0;
    if (any)
        Lst_Template->setCurrentRow(0);
    Txt_NoTemplate->setVisible(!any);
    // Set directly, because a list that was empty and stays empty sends no currentRowChanged.
    Btn_OK->setEnabled(Lst_Template->currentRow() >= 0);
}

void TFrm_NewTemplatePage::OpenSelected()
{
    const int row = Lst_Template->currentRow();
    if (row < 0 || row >= FListed.size())
        return;
    // Stored before the download starts, so LoadCategories can preselect this category next time
    // even if no file arrives.
    GetAppOption()->GetTemplate()->PageCategoryID = FFuncID;
    GetAppOption()->Save();
    const TAbstractTemplate chosen = FListed[row];
    // A template already on disk closes the dialog at once; otherwise it stays open until the
    // callback brings the file. Both ways set the path before mrOk, so FilePath is ready when the
    // caller sees OK.
    if (chosen.IsDownload()) {
        FFilePath = chosen.LocalFilePath();
        SetModalResult(mrOk);
        return;
    }
    DownloadListedTemplate(this, chosen, Lst_Template, Rect_List, [this](const QString& AFile) {
        FFilePath = AFile;
        SetModalResult(mrOk);
    });
}
