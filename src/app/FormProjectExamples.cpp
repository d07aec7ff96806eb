/*
 * Builds the dialog that offers sample projects by platform, device size and category, and ends
 * with the local path of one of them. Each choice narrows what comes after it: SelectPlatform
 * refills the sizes, a platform or size change rebuilds the categories through LoadCategories, and
 * LoadList then shows what IsFit accepts. LoadCategories does not touch the list, so its callers
 * run LoadList next. The first showing asks the server for samples and repeats those two steps if
 * the manager's revision has moved.
 */
#include "app/FormProjectExamples.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QShowEvent>
#include <QVBoxLayout>

#include "online/FrameTemplateZoomer.h"
#include "Libs/KvComs/UAlert.h"
#include "PCommon/Language/UMessageID.h"
#include "PCommon/Language/UWireStrArrays.h"
#include "app/FormNewProject.h"
#include "online/UWireProjectTemplate.h"

namespace {

// One entry of the size box. Width and Height are compared exactly with a sample's size in IsFit,
// while Title is display text and is never parsed.
struct TPreset {
    const char* Title;
    int Width, Height;
};

// The order matters, as a row of the size box is used as an index into this list: on phones row 1
// gives 414 by 736. Platforms other than phone and tablet get an empty list, which hides the size
// box.
QList<TPreset> PresetsOf(TWirePlatform APlatform)
{
    if (APlatform == TWirePlatform::WtMobile)
        return {{"iPhone 6, 6S, 7 | 375 x 667", 375, 667},
                {"iPhone 6+, 6S+, 7+ | 414 x 736", 414, 736},
                {"iPhone 5, 5S, 5C, SE | 320 x 568", 320, 568},
                {"Android | 360 x 640", 360, 640}};
    if (APlatform == TWirePlatform::WtPad)
        return {{"iPad Mini, Air | 768 x 1024", 768, 1024}, {"iPad Pro | 1024  x 1366", 1024, 1366}, {"Tablet | 800 x 1280", 800, 1280}};
    return {};
}

} // namespace

TFrm_ProjectExamples::TFrm_ProjectExamples(QWidget* AOwner) : TFrm_Dialog(AOwner)
{
    setObjectName(QStringLiteral("Frm_ProjectExamples"));
    auto* body = new QWidget(ContentArea());
    body->setObjectName(QStringLiteral("Lay_Background"));
    ContentArea()->layout()->addWidget(body);
    auto* layout = new QVBoxLayout(body);
    layout->setContentsMargins(24, 12, 24, 8);
    Txt_Platform = new QLabel(body);
    layout->addWidget(Txt_Platform);
    Rect_Platform = new QWidget(body);
    Rect_Platform->setObjectName(QStringLiteral("Rect_Platform"));
    Rect_Platform->setFixedHeight(160);
    layout->addWidget(Rect_Platform);
    auto* bar = new QHBoxLayout;
    Txt_PageCategory = new QLabel(body);
    Cmb_Category = new QComboBox(body);
    Cmb_Category->setObjectName(QStringLiteral("Cmb_Category"));
    Cmb_Category->setMinimumWidth(160);
    Lay_Size = new QWidget(body);
    auto* size = new QHBoxLayout(Lay_Size);
    size->setContentsMargins(0, 0, 0, 0);
    Txt_Size = new QLabel(Lay_Size);
    Cmb_PageSize = new QComboBox(Lay_Size);
    Cmb_PageSize->setObjectName(QStringLiteral("Cmb_PageSize"));
    size->addWidget(Txt_Size);
    size->addWidget(Cmb_PageSize);
    bar->addWidget(Txt_PageCategory);
    bar->addWidget(Cmb_Category);
    bar->addSpacing(24);
    bar->addWidget(Lay_Size);
    bar->addStretch(1);
    layout->addLayout(bar);
    Rect_List = new QWidget(body);
    Rect_List->setObjectName(QStringLiteral("Rect_List"));
    auto* list = new QVBoxLayout(Rect_List);
    list->setContentsMargins(0, 0, 0, 0);
    Lst_Examples = new QListWidget(Rect_List);
    Lst_Examples->setObjectName(QStringLiteral("Lst_Examples"));
    Lst_Examples->setViewMode(QListView::IconMode);
    Lst_Examples->setIconSize(TTemplateListItem::ThumbSize());
    Lst_Examples->setMovement(QListView::Static);
    Lst_Examples->setResizeMode(QListView::Adjust);
    Lst_Examples->setSpacing(8);
    FTemplateZoomer = new TFrame_TemplateZoomer(this);
    new TTemplateZoomerHover(Lst_Examples, FTemplateZoomer, {Cmb_Category, Cmb_PageSize});
    Txt_NoExample = new QLabel(Rect_List);
    Txt_NoExample->setObjectName(QStringLiteral("Txt_NoExample"));
    Txt_NoExample->setAlignment(Qt::AlignCenter);
    list->addWidget(Lst_Examples, 1);
    list->addWidget(Txt_NoExample);
    layout->addWidget(Rect_List, 1);
    auto* buttons = new QHBoxLayout;
    Btn_OK = new QPushButton(body);
    Btn_OK->setObjectName(QStringLiteral("Btn_OK"));
    Btn_Cancel = new QPushButton(body);
    Btn_Cancel->setObjectName(QStringLiteral("Btn_Cancel"));
    buttons->addStretch(1);
    buttons->addWidget(Btn_OK);
    buttons->addWidget(Btn_Cancel);
    layout->addLayout(buttons);

    FPlatformGroup = new TPlatformItemGroup(Rect_Platform);
    int column = 0;
    for (TWirePlatform platform : {TWirePlatform::WtMobile, TWirePlatform::WtPad, TWirePlatform::WtWeb, TWirePlatform::WtDesktop})
        FPlatformGroup->AddItem(PlatformPicture(platform), EnumStrManager()->GetEnumStr(platform), column++, 0);
    FPlatformGroup->RefreshContent(85);
    // The reported number is cast straight to the enum, so it has to equal the platform's own enum
    // value.
    FPlatformGroup->OnSelectedChange = [this](TPlatformItemGroup*, int ANew, int) { SelectPlatform(TWirePlatform(ANew)); };

    connect(Btn_OK, &QPushButton::clicked, this, [this] { OpenSelected(); });
    connect(Btn_Cancel, &QPushButton::clicked, this, [this] { SetModalResult(mrCancel); });
    connect(Lst_Examples, &QListWidget::itemDoubleClicked, this, [this] { OpenSelected(); });
    connect(Lst_Examples, &QListWidget::currentRowChanged, this, [this](int ARow) { Btn_OK->setEnabled(ARow >= 0); });
    connect(Cmb_Category, qOverload<int>(&QComboBox::activated), this, [this] {
        FCategoryID = Cmb_Category->currentIndex() <= 0
                          ? -2
                          : TemplateManager()->GetTemplateTypeIDByTitle(TTemplateCategory::tcSample, Cmb_Category->currentText());
        LoadList();
    });
    // Unlike activated, currentIndexChanged also fires when code changes the box, and with -1 when
    // it is cleared, hence the range test. A new size rebuilds the categories, so a category
    // picked before falls back to all.
    connect(Cmb_PageSize, qOverload<int>(&QComboBox::currentIndexChanged), this, [this](int AIndex) {
        const QList<TPreset> presets = PresetsOf(FPlatform);
        if (AIndex < 0 || AIndex >= presets.size())
            return;
        FWidth = presets[AIndex].Width;
        FHeight = presets[AIndex].Height;
        LoadCategories();
        LoadList();
    });

    DoCreateInitia(TDialogButtonTypes(), TDialogShortKeyTypes(StEscape), false);
    SetFormCanClose(true);
    resize(1010 + KMarginLeft + KMarginRight, 640 + KMarginTop + KMarginBottom);
    // Comes last because the handler set above runs SelectPlatform, which needs the boxes, the
    // list and the OK button to exist.
    FPlatformGroup->SetSelectedIndex(0);
}

void TFrm_ProjectExamples::InitStringResource()
{
    SetTitle(MessageTexts[msgStartupOpenProjectFromExamples]);
    Btn_OK->setText(MessageTexts[msgTemplateOpen]);
    Btn_Cancel->setText(MessageTexts[msgCancel]);
    Txt_NoExample->setText(MessageTexts[msgTemplateNoSampleHint]);
    Txt_Platform->setText(MessageTexts[msgTemplatePlatform]);
    Txt_PageCategory->setText(MessageTexts[msgTemplateCategory]);
    Txt_Size->setText(MessageTexts[msgNewProjectPageSize]);
}

void TFrm_ProjectExamples::showEvent(QShowEvent* AEvent)
{
    TFrm_Dialog::showEvent(AEvent);
    if (FAsked || AEvent->spontaneous())
        return;
    FAsked = true;
    // Taken before the request, so the callback can tell a changed list from an unchanged one; if
    // nothing changed, the user's category and selected row are left alone.
    const int revision = TemplateManager()->Revision();
    TemplateManager()->GetSampleListFromServer(this, [this, revision] {
        if (TemplateManager()->Revision() == revision)
            return;
        LoadCategories();
        LoadList();
    });
}

void TFrm_ProjectExamples::SelectPlatform(TWirePlatform APlatform)
{
    FPlatform = APlatform;
    const QList<TPreset> presets = PresetsOf(APlatform);
    Lay_Size->setVisible(!presets.isEmpty());
    // These values serve the platforms without presets, where IsFit does not look at the size;
    // with presets they are replaced below.
    FWidth = 1024;
    FHeight = 768;
    {
        // Adding the first title to the empty box makes row 0 current. Unblocked, that would run
        // the size handler, which would rebuild categories and list while the box is still being
        // filled.
        const QSignalBlocker quiet(Cmb_PageSize);
        Cmb_PageSize->clear();
        for (const TPreset& p : presets)
            Cmb_PageSize->addItem(QString::fromUtf8(p.Title));
    }
    if (!presets.isEmpty()) {
        // Row 0 is already current by now, so this sends no signal and the size handler does not
        // run; the next two lines set the size instead. For phones that gives 375 by 667.
        Cmb_PageSize->setCurrentIndex(0);
        FWidth = presets.first().Width;
        FHeight = presets.first().Height;
    }
    LoadCategories();
    LoadList();
}

// On phones and tablets both sides must match: with 375 by 667 chosen, a sample of 375 by 812 is
// refused. On other platforms the size is not compared.
bool TFrm_ProjectExamples::IsFit(const TAbstractTemplate& ATemplate) const
{
    if (ATemplate.FTemplateType != TWireTemplateType::ttSampleTemplate || ATemplate.FPlatform != FPlatform
        || !IsTemplateVersionSupported(ATemplate) || (FCategoryID != -2 && ATemplate.FCategoryID != FCategoryID))
        return false;
    // A phone or tablet sample fits only the device size it was drawn for.
    if (FPlatform == TWirePlatform::WtMobile || FPlatform == TWirePlatform::WtPad)
        return ATemplate.FWidth == FWidth && ATemplate.FHeight == FHeight;
    return true;
}

void TFrm_ProjectExamples::LoadCategories()
{
    // Reset first, because IsFit below also tests FCategoryID; with an old value left in, the
    // other categories would find no sample and vanish from the box.
    FCategoryID = -2;
    Cmb_Category->clear();
    Cmb_Category->addItem(MessageTexts[msgTemplateCategoryAll]);
    const QList<TAbstractTemplate> all = TemplateManager()->TemplateList();
    for (const TTemplateTypeIDItem& category : TemplateManager()->SampleCategoryList()) {
        const bool any = std::any_of(all.begin(), all.end(), [&](const TAbstractTemplate& t) {
            return t.FCategoryID == category.ID && IsFit(t);
        });
        // A category with no sample for the current platform and size is not offered.
        if (any)
            Cmb_Category->addItem(category.TypeTitle, category.ID);
    }
    // This does not fire activated, and needs no handler, as FCategoryID is already -2.
    Cmb_Category->setCurrentIndex(0);
}

void TFrm_ProjectExamples::LoadList()
{
    Lst_Examples->clear();
    // Filled in step with the widget so that a row number is also the index into FListed, which
    // OpenSelected depends on.
    FListed.clear();
    for (const TAbstractTemplate& t : TemplateManager()->TemplateList()) {
        if (!IsFit(t))
            continue;
        auto* item = new TTemplateListItem(Lst_Examples, t);
        item->setSizeHint(QSize(220, 240));
        FListed.append(t);
    }
    const bool any = Lst_Examples->count() > 0;
    if (any)
        Lst_Examples->setCurrentRow(0);
    Txt_NoExample->setVisible(!any);
    Btn_OK->setEnabled(Lst_Examples->currentRow() >= 0);
}

void TFrm_ProjectExamples::OpenSelected()
{
    const int row = Lst_Examples->currentRow();
    if (row < 0 || row >= FListed.size())
        return;
    // A copy, so it does not depend on FListed, which a reload empties.
    const TAbstractTemplate chosen = FListed[row];
    if (chosen.IsDownload()) {
        FFilePath = chosen.LocalFilePath();
        SetModalResult(mrOk);
        return;
    }
    // The dialog stays open until the file is there. The path is stored before the result is set,
    // so FilePath is ready once the caller sees OK.
    DownloadListedTemplate(this, chosen, Lst_Examples, Rect_List, [this](const QString& AFile) {
        FFilePath = AFile;
        SetModalResult(mrOk);
    });
}

#include "moc_FormProjectExamples.cpp"
