/*
 * Lets the user set up a new project: a row of platform tiles, the page size and orientation that
 * go with the platform, and a second page of templates filtered by those choices. A tile click
 * goes through TPlatformItemGroup to OnPlatformSelectedChange, which stores the old platform's
 * size and then refills the shared size boxes. Those boxes are the source of the page size even
 * while hidden, and GetProjectParams reads them at the end. Sizes and device choices live in the
 * application options, so they carry over to the next dialog. The result is either mrOk for an
 * empty project or KOpenTemplateResult with FFilePath naming the template's file.
 */
#include "app/FormNewProject.h"

#include "online/FrameTemplateZoomer.h"
#include "Libs/KvComs/UAlert.h"
#include "Libs/KvComs/UPromptWindows.h"
#include "PCommon/Consts/UWirefoldOptions.h"
#include "PCommon/Language/UMessageID.h"
#include "PCommon/Language/UWireLanguage.h"
#include "PCommon/Language/UWireStrArrays.h"
#include "Tavren/Tavren.Error.h"
#include "Tavren/Tavren.SystemUtils.h"
#include "Tavren/USysUtils.h"
#include "online/UWireProjectTemplate.h"

#include <QBoxLayout>
#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QPainter>
#include <QPointer>
#include <QStyle>
#include <QPushButton>
#include <QSpinBox>
#include <QToolButton>
#include <QUrl>
#include <QEvent>
#include <cmath>

namespace {
TMobileSize Device(const char* ATitle, float AWidth, float AHeight, TWireMobileType AType)
{
    return TMobileSize{QString::fromUtf8(ATitle), AWidth, AHeight, AType};
}

// The options' stored size of a platform (none for desktop and blank).
QSize* StoredSizeOf(TWirePlatform APlatform)
{
    // The pointer returned leads into the live options: writing through it changes them at once,
    // and the caller does not own it. Null tells the callers that this platform has no size to
    // load or save.
    TProjectData* project = GetAppOption()->GetProject();
    switch (APlatform) {
    case TWirePlatform::WtMobile:
        return &project->MobileDefaultSize;
    case TWirePlatform::WtPad:
        return &project->PadDefaultSize;
    case TWirePlatform::WtWeb:
        return &project->WebDefaultSize;
    case TWirePlatform::WtCustom:
        return &project->CustomDefaultSize;
    case TWirePlatform::WtDesktop:
    case TWirePlatform::WtBlank:
        break;
    }
    return nullptr;
}


QLabel* DialogLabel(QWidget* AParent, const char* AName)
{
    auto* label = new QLabel(AParent);
    label->setObjectName(QString::fromLatin1(AName));
    return label;
}

// Callers fill the row through layout(), and some cast that layout to QHBoxLayout to add a
// stretch, so the layout type must stay horizontal.
QWidget* DialogRow(QWidget* AParent, const char* AName)
{
    auto* row = new QWidget(AParent);
    row->setObjectName(QString::fromLatin1(AName));
    auto* layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 0, 0, 0);
    return row;
}

QSpinBox* DialogNumberBox(QWidget* AParent, const char* AName)
{
    auto* box = new QSpinBox(AParent);
    box->setObjectName(QString::fromLatin1(AName));
    // The lower limit of 200 holds for all platforms, while ApplyPlatform sets the upper one anew
    // for those with size boxes. A value set outside the range is pulled to its nearest end.
    box->setRange(200, 2000);
    box->setSingleStep(10);
    box->setFixedWidth(90);
    return box;
}
} // namespace

// Drawn in code on a 64 x 64 grid, with the outlines centred: the phone is 24 wide from 20, which
// leaves 20 on the right, and 52 high from 6, which leaves 6 below. The template page shows the
// same picture scaled to 32.
QPixmap PlatformPicture(TWirePlatform APlatform)
{
    QPixmap picture(64, 64);
    // A new pixmap holds undefined pixels, so it has to be cleared before something is drawn on
    // it.
    picture.fill(Qt::transparent);
    QPainter painter(&picture);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(QColor(0x55, 0x55, 0x55), 2.5));
    switch (APlatform) {
    case TWirePlatform::WtMobile:
        painter.drawRoundedRect(QRectF(20, 6, 24, 52), 4, 4);
        break;
    case TWirePlatform::WtPad:
        painter.drawRoundedRect(QRectF(14, 6, 36, 52), 4, 4);
        break;
    case TWirePlatform::WtWeb:
        painter.drawRect(QRectF(6, 12, 52, 40));
        painter.drawLine(QPointF(6, 20), QPointF(58, 20));
        break;
    case TWirePlatform::WtDesktop:
        painter.drawRect(QRectF(6, 10, 52, 34));
        painter.drawLine(QPointF(24, 54), QPointF(40, 54));
        break;
    case TWirePlatform::WtBlank:
        painter.setPen(QPen(QColor(0x55, 0x55, 0x55), 2.5, Qt::DashLine));
        painter.drawRect(QRectF(8, 8, 48, 48));
        break;
    case TWirePlatform::WtCustom:
        painter.drawRect(QRectF(8, 8, 48, 48));
        painter.drawLine(QPointF(20, 44), QPointF(44, 20));
        break;
    }
    return picture;
}

// The custom entry must stay last: Cmb_MobilePageSizeChange and the defaults for new projects
// recognise it by its position, not by its 0 x 0 size. The options store the chosen position too,
// so inserting or reordering devices changes what a stored index means. The list is built on each
// call, which takes the custom title from the message texts as they are at that moment.
std::vector<TMobileSize> MobileAppSizeMap()
{
    return {Device("iPhone 6, 6S, 7, 8 | 375 x 667", 375, 667, TWireMobileType::wmtIOS),
            Device("iPhone 6+, 6S+, 7+, 8+ | 414 x 736", 414, 736, TWireMobileType::wmtIOS),
            Device("iPhone X, Xs | 375 x 812", 375, 812, TWireMobileType::wmtIOS),
            Device("iPhone Xs Max, Xr | 414 x 896", 414, 896, TWireMobileType::wmtIOS),
            Device("iPhone 5, 5S, 5C, SE | 320 x 568", 320, 568, TWireMobileType::wmtIOS),
            Device("Android | 360 x 640", 360, 640, TWireMobileType::wmtAndroid),
            TMobileSize{MessageTexts[msgNewProjectCustom], 0, 0, TWireMobileType::wmtAndroid}};
}

// Follows the same rule as the phone list, custom entry last, but has an index of its own in the
// options. The custom entry's type matches the one Cmb_MobilePageSizeChange sets for a custom
// tablet size.
std::vector<TMobileSize> PadAppSizeMap()
{
    return {Device("iPad Mini, Air | 768 x 1024", 768, 1024, TWireMobileType::wmtPad),
            Device("iPad Pro | 1024  x 1366", 1024, 1366, TWireMobileType::wmtPad),
            Device("Tablet | 800 x 1280", 800, 1280, TWireMobileType::wmtTablet),
            TMobileSize{MessageTexts[msgNewProjectCustom], 0, 0, TWireMobileType::wmtTablet}};
}

// Built once and kept, which works because the titles are made from the numbers alone ({600, 800}
// gives "600 x 800") and contain no translated text. The menu actions hold positions in this list,
// so it must not change while the program runs.
const std::vector<TMobileSize>& MoreAppSizeMap()
{
    static const std::vector<TMobileSize> map = [] {
        const int sizes[][2] = {{1024, 1280}, {960, 1280}, {900, 1440}, {864, 1152}, {800, 1280},
                                {768, 1366}, {768, 1024}, {640, 960},   {600, 800},  {480, 640},
                                {360, 640},  {320, 568},  {320, 480}};
        std::vector<TMobileSize> out;
        for (const auto& s : sizes)
            out.push_back(TMobileSize{QStringLiteral("%1 x %2").arg(s[0]).arg(s[1]), float(s[0]), float(s[1]),
                                      TWireMobileType::wmtAndroid});
        return out;
    }();
    return map;
}

// ---- TPlatformItemGroup -----------------------------------------------------------------------

TPlatformItemGroup::TPlatformItemGroup(QWidget* AContent) : QObject(AContent), FContent(AContent) {}

QAbstractButton* TPlatformItemGroup::AddItem(const QPixmap& AImage, const QString& ATitle, int AColumn, int ARow)
{
    if (!FContent)
        throw ETavrenError(QStringLiteral("Miss Layout!"));
    auto* tile = new QToolButton(FContent);
    tile->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
    tile->setIcon(QIcon(AImage));
    tile->setIconSize(AImage.size());
    tile->setCheckable(true);
    tile->setAutoRaise(true);
    // A fixed grid until RefreshContent lays out a row: column 2 of row 0 starts at 2 * 124 + 10 =
    // 258, 20 down. A tile is 104 wide in a step of 124, which leaves a gap of 20.
    tile->setGeometry(AColumn * 124 + 10, ARow * 140 + 20, 104, 120);
    // Taken before the tile is appended, so it is the tile's own position; the click handler keeps
    // a copy of it. Tiles are not removed here, so the number stays right.
    const int index = int(FItems.size());
    tile->setChecked(index == FSelectedIndex);
    connect(tile, &QToolButton::clicked, this, [this, index] { SetSelectedIndex(index); });
    FItems.push_back(tile);
    SetItemTitle(index, ATitle);
    return tile;
}

void TPlatformItemGroup::SetItemTitle(int AIndex, const QString& ATitle)
{
    QAbstractButton* tile = Item(AIndex);
    if (!tile)
        return;
    // Titles are kept in full beside the tiles, since LayOutRow needs the uncut text to cut it
    // again for another width. Growing the list to the number of tiles makes the index valid even
    // when earlier tiles have no title yet.
    FTitles.resize(FItems.size());
    FTitles[size_t(AIndex)] = ATitle;
    // The tiles keep their grid: a longer name is cut with a mark, whole in its tooltip.
    const int room = tile->width() - 2 * tile->style()->pixelMetric(QStyle::PM_ButtonMargin, nullptr, tile) - 4;
    const QString shown = tile->fontMetrics().elidedText(ATitle, Qt::ElideRight, room);
    tile->setText(shown);
    // The tooltip appears only for a cut name and is emptied again when a wider tile shows the
    // name whole.
    tile->setToolTip(shown == ATitle ? QString() : ATitle);
}

void TPlatformItemGroup::RefreshContent(int AItemWidth)
{
    if (!FContent)
        throw ETavrenError(QStringLiteral("Miss Layout!"));
    // A width of 0 means that the tiles still stand in their grid. The first call starts watching
    // the content for size changes; later calls only change the tile width.
    if (FRowItemWidth == 0)
        FContent->installEventFilter(this);
    FRowItemWidth = AItemWidth;
    LayOutRow();
}

void TPlatformItemGroup::LayOutRow()
{
    if (FItems.empty())
        return;
    // The content's width is shared out evenly and the rounded step is added up: with 1010 and six
    // tiles the step of 168.33 becomes 168, so the tiles start at 0, 168, 336 and so on up to 840.
    // The tile width does not enter into it, so tiles wider than the step overlap.
    const double step = double(FContent->width()) / double(FItems.size());
    int left = 0;
    for (QAbstractButton* tile : FItems) {
        tile->setGeometry(left, 0, FRowItemWidth, FContent->height());
        left += int(std::nearbyint(step));   // the default rounding mode: halves to even
    }
    // The names are cut to the new width.
    for (size_t i = 0; i < FItems.size() && i < FTitles.size(); ++i)
        SetItemTitle(int(i), FTitles[i]);
}

bool TPlatformItemGroup::eventFilter(QObject* AWatched, QEvent* AEvent)
{
    if (AWatched == FContent && AEvent->type() == QEvent::Resize && FRowItemWidth > 0)
        LayOutRow();
    // The resize is only observed, not consumed, so the content still handles it itself.
    return QObject::eventFilter(AWatched, AEvent);
}

void TPlatformItemGroup::SetSelectedIndex(int AValue)
{
    const int old = FSelectedIndex;
    FSelectedIndex = AValue;
    // Sets the check marks of all tiles, not just two: a click on the tile already chosen has
    // switched its mark off, and this switches it on again. The callback runs after that, also
    // when the value is the same as before, so the receiver has to compare new and old itself.
    for (int i = 0; i < int(FItems.size()); ++i)
        FItems[size_t(i)]->setChecked(i == AValue);
    if (OnSelectedChange)
        OnSelectedChange(this, AValue, old);
}

// The tile's position is taken as the platform's enum value, so the tiles must stand in the order
// of the enum. With nothing chosen, or a position past the last platform, it throws instead of
// returning a platform that does not exist.
TWirePlatform TPlatformItemGroup::GetWirePlatform() const
{
    if (FSelectedIndex < 0 || FSelectedIndex > int(TWirePlatform::WtCustom))
        throw ETavrenError(QStringLiteral("SelectedIndex Error"));
    return TWirePlatform(FSelectedIndex);
}

QAbstractButton* TPlatformItemGroup::Item(int AIndex) const
{
    return AIndex >= 0 && AIndex < int(FItems.size()) ? FItems[size_t(AIndex)] : nullptr;
}

// ---- TFrm_NewProject2 --------------------------------------------------------------------------

TFrm_NewProject2::TFrm_NewProject2(QWidget* AOwner) : TFrm_Dialog(AOwner)
{
    setObjectName(QStringLiteral("Frm_NewProject2"));
    const TProjectData* stored = GetAppOption()->GetProject();
    // A stored index may not fit the list, so it is pulled into range: with seven phone entries 9
    // becomes 6, the custom entry, and -1 becomes 0.
    FOldMobilePageSizeSelIndex = qBound(0, stored->DefaultMobileSizeIndex, int(MobileAppSizeMap().size()) - 1);
    FOldPadPageSizeSelIndex = qBound(0, stored->DefaultPadSizeIndex, int(PadAppSizeMap().size()) - 1);
    FProjectParams.Create(TWirePlatform::WtMobile, QSizeF());

    QWidget* area = ContentArea();
    Lay_Background = new QWidget(area);
    Lay_Background->setObjectName(QStringLiteral("Lay_Background"));
    auto* background = new QVBoxLayout(Lay_Background);
    // Below the dialog's own room around its content.
    background->setContentsMargins(0, 4, 0, 0);

    // First page: tiles, name, page size.
    Lay_New = new QWidget(Lay_Background);
    Lay_New->setObjectName(QStringLiteral("Lay_New"));
    auto* news = new QVBoxLayout(Lay_New);
    news->setContentsMargins(0, 0, 0, 0);
    Rect_Platform = new QWidget(Lay_New);
    Rect_Platform->setObjectName(QStringLiteral("Rect_Platform"));
    Rect_Platform->setFixedHeight(160);
    // A plain widget paints its palette's background only with this switched on; otherwise the
    // grey set below would not show.
    Rect_Platform->setAutoFillBackground(true);
    QPalette tiles = Rect_Platform->palette();
    tiles.setColor(QPalette::Window, QColor::fromRgba(0xFFEFEFEF));
    Rect_Platform->setPalette(tiles);
    news->addWidget(Rect_Platform);

    Lay_Title = DialogRow(Lay_New, "Lay_Title");
    Lab_Title = DialogLabel(Lay_Title, "Lab_Title");
    Edt_Title = new QLineEdit(Lay_Title);
    Edt_Title->setObjectName(QStringLiteral("Edt_Title"));
    Lay_Title->layout()->addWidget(Lab_Title);
    Lay_Title->layout()->addWidget(Edt_Title);
    news->addWidget(Lay_Title);

    Lay_PageSize = new QWidget(Lay_New);
    Lay_PageSize->setObjectName(QStringLiteral("Lay_PageSize"));
    auto* pageSize = new QVBoxLayout(Lay_PageSize);
    pageSize->setContentsMargins(0, 10, 0, 0);
    Lab_PageSize = DialogLabel(Lay_PageSize, "Lab_PageSize");
    Cmb_MobilePageSize = new QComboBox(Lay_PageSize);
    Cmb_MobilePageSize->setObjectName(QStringLiteral("Cmb_MobilePageSize"));
    Lay_CustomSize = DialogRow(Lay_PageSize, "Lay_CustomSize");
    Lay_W = DialogRow(Lay_CustomSize, "Lay_W");
    Lab_W = DialogLabel(Lay_W, "Lab_W");
    Edt_Width = DialogNumberBox(Lay_W, "Edt_Width");
    Lay_W->layout()->addWidget(Lab_W);
    Lay_W->layout()->addWidget(Edt_Width);
    Lay_H = DialogRow(Lay_CustomSize, "Lay_H");
    Lab_H = DialogLabel(Lay_H, "Lab_H");
    Edt_Height = DialogNumberBox(Lay_H, "Edt_Height");
    Lay_H->layout()->addWidget(Lab_H);
    Lay_H->layout()->addWidget(Edt_Height);
    Lab_MoreAppSize = new QPushButton(Lay_CustomSize);
    Lab_MoreAppSize->setObjectName(QStringLiteral("Lab_MoreAppSize"));
    Lab_MoreAppSize->setFlat(true);
    Lab_MoreAppSize->setCursor(Qt::PointingHandCursor);
    Lab_MoreAppSize->setStyleSheet(QStringLiteral("QPushButton{border:none;color:#1E88E5;padding:0 6px;}"));
    Lay_CustomSize->layout()->addWidget(Lay_W);
    Lay_CustomSize->layout()->addWidget(Lay_H);
    Lay_CustomSize->layout()->addWidget(Lab_MoreAppSize);
    // layout() returns the base class, which has no addStretch. The stretch keeps the boxes and
    // the link together at the left.
    qobject_cast<QHBoxLayout*>(Lay_CustomSize->layout())->addStretch(1);
    Pop_MoreAppSize = new QMenu(this);
    Pop_MoreAppSize->setObjectName(QStringLiteral("Pop_MoreAppSize"));
    Lay_screenO = DialogRow(Lay_PageSize, "Lay_screenO");
    Lab_screenO = DialogLabel(Lay_screenO, "Lab_screenO");
    Chk_landscape = new QCheckBox(Lay_screenO);
    Chk_landscape->setObjectName(QStringLiteral("Chk_landscape"));
    Lay_screenO->layout()->addWidget(Lab_screenO);
    Lay_screenO->layout()->addWidget(Chk_landscape);
    qobject_cast<QHBoxLayout*>(Lay_screenO->layout())->addStretch(1);
    pageSize->addWidget(Lab_PageSize);
    pageSize->addWidget(Cmb_MobilePageSize);
    pageSize->addWidget(Lay_CustomSize);
    pageSize->addWidget(Lay_screenO);
    news->addWidget(Lay_PageSize);
    news->addStretch(1);
    background->addWidget(Lay_New, 1);

    // Second page: the templates.
    Lay_Template = new QWidget(Lay_Background);
    Lay_Template->setObjectName(QStringLiteral("Lay_Template"));
    Lay_Template->setStyleSheet(QStringLiteral("#Lay_Template{border:1px solid #CCCCCC;}"));
    auto* templates = new QVBoxLayout(Lay_Template);
    auto* head = new QHBoxLayout;
    Img_Category = DialogLabel(Lay_Template, "Img_Category");
    Cmb_Category = new QComboBox(Lay_Template);
    Cmb_Category->setObjectName(QStringLiteral("Cmb_Category"));
    head->addWidget(Img_Category);
    head->addWidget(Cmb_Category);
    head->addStretch(1);
    templates->addLayout(head);
    Lst_Template = new QListWidget(Lay_Template);
    Lst_Template->setObjectName(QStringLiteral("Lst_Template"));
    Lst_Template->setViewMode(QListView::IconMode);
    Lst_Template->setIconSize(TTemplateListItem::ThumbSize());
    // The same size that LoadTemplateList gives its items as a hint; change both together.
    Lst_Template->setGridSize(QSize(220, 240));
    Lst_Template->setMovement(QListView::Static);
    // Without this policy the list does not emit customContextMenuRequested, and the template menu
    // would never open.
    Lst_Template->setContextMenuPolicy(Qt::CustomContextMenu);
    templates->addWidget(Lst_Template, 1);
    // Who made a template and where it is filed, shown while the pointer rests on it.
    FTemplateZoomer = new TFrame_TemplateZoomer(this);
    new TTemplateZoomerHover(Lst_Template, FTemplateZoomer, {Cmb_Category});
    Lab_TemplateNone = DialogLabel(Lay_Template, "Lab_TemplateNone");
    Lab_TemplateNone->setWordWrap(true);
    templates->addWidget(Lab_TemplateNone);
    background->addWidget(Lay_Template, 1);
    Pop_Template = new QMenu(this);
    Pop_Template->setObjectName(QStringLiteral("Pop_Template"));
    Mu_Open = Pop_Template->addAction(QString());
    Mu_Open->setObjectName(QStringLiteral("Mu_Open"));
    Mu_View = Pop_Template->addAction(QString());
    Mu_View->setObjectName(QStringLiteral("Mu_View"));

    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    Btn_Cancel = new QPushButton(Lay_Background);
    Btn_Cancel->setObjectName(QStringLiteral("Btn_Cancel"));
    Btn_OK = new QPushButton(Lay_Background);
    Btn_OK->setObjectName(QStringLiteral("Btn_OK"));
    buttons->addWidget(Btn_Cancel);
    buttons->addWidget(Btn_OK);
    background->addLayout(buttons);
    qobject_cast<QBoxLayout*>(area->layout())->addWidget(Lay_Background, 1);

    DoCreateInitia(TDialogButtonTypes(), TDialogShortKeyTypes(StReturn) | StEscape, false);
    ResizePanelTo(1010, 660);

    InitPlatformGroup();
    InitMoreAppSizeMenu();
    if (LanguageManager()->CurrentLocale() == mslEnglish) {
        for (QWidget* w : {Lay_W, Lay_H})
            w->setFixedWidth(180);
        for (QLabel* l : {Lab_W, Lab_H})
            l->setFixedWidth(80);
    }

    // These connections are made before ApplyPlatform runs at the end of the constructor, so that
    // the first filling of the boxes already reaches FWidth and FHeight.
    connect(Edt_Width, qOverload<int>(&QSpinBox::valueChanged), this, [this](int AValue) { FWidth = AValue; });
    connect(Edt_Height, qOverload<int>(&QSpinBox::valueChanged), this, [this](int AValue) { FHeight = AValue; });
    connect(Chk_landscape, &QCheckBox::toggled, this, [this](bool AValue) { FIsLandscapte = AValue; });
    // activated comes from the user's choice alone, not from setCurrentIndex. Code that fills the
    // list therefore has to call the handler itself, as ApplyPlatform does.
    connect(Cmb_MobilePageSize, qOverload<int>(&QComboBox::activated), this, [this] { Cmb_MobilePageSizeChange(); });
    connect(Lab_MoreAppSize, &QPushButton::clicked, this, [this] {
        Pop_MoreAppSize->popup(Lab_MoreAppSize->mapToGlobal(QPoint(0, Lab_MoreAppSize->height())));
    });
    connect(Btn_Cancel, &QPushButton::clicked, this, [this] { Btn_CancelClick(); });
    connect(Btn_OK, &QPushButton::clicked, this, [this] { Mu_OpenClick(); });
    connect(Mu_Open, &QAction::triggered, this, [this] { Mu_OpenClick(); });
    connect(Lst_Template, &QListWidget::itemDoubleClicked, this, [this] { Mu_OpenClick(); });
    connect(Lst_Template, &QListWidget::customContextMenuRequested, this, [this](const QPoint& APos) {
        const TAbstractTemplate* chosen = SelectedTemplate();
        Mu_Open->setEnabled(chosen != nullptr);
        // The entry is named for what Mu_OpenClick will do: a blank entry or a template already on
        // disk creates the project, another one has to be downloaded first.
        Mu_Open->setText(!chosen || chosen->FIsEmpty || chosen->IsDownload() ? MessageTexts[msgTemplateCreate]
                                                                             : MessageTexts[msgTemplateDownload]);
        Mu_View->setVisible(chosen && !chosen->FViewURL.isEmpty());
        Pop_Template->popup(Lst_Template->viewport()->mapToGlobal(APos));
    });
    connect(Cmb_Category, qOverload<int>(&QComboBox::activated), this, [this] {
        // Entry 0 stands for all categories, which the filter knows as -2; an empty list with
        // index -1 is treated the same. Other entries are turned back into an identifier through
        // their title.
        FCategoryID = Cmb_Category->currentIndex() <= 0
                          ? -2
                          : TemplateManager()->GetTemplateTypeIDByTitle(TTemplateCategory::tcTemplate,
                                                                        Cmb_Category->currentText());
        LoadTemplateList();
    });
    connect(Mu_View, &QAction::triggered, this, [this] {
        // Only web addresses are opened: a template's address comes from outside.
        const TAbstractTemplate* chosen = SelectedTemplate();
        const QUrl url(chosen ? chosen->FViewURL : QString());
        if (url.scheme() == QLatin1String("http") || url.scheme() == QLatin1String("https"))
            ShellOpenEx(url.toString(), false);
    });
    // textEdited reports typing only, so the default name that InitStringResource puts in the box
    // raises no prompt.
    connect(Edt_Title, &QLineEdit::textEdited, this, [this](const QString& AText) {
        if (FProjectType != TWireProjectType::ptTeamProject)
            return;
        if (IsValidFileName(AText.trimmed(), false))
            TPromptMessage::HidePrompt();
        else
            TPromptMessage::ShowPrompt(Edt_Title, MessageTexts[msgEnterpriseProjectTreeRenameInvalid], 0xFFFACF4E,
                                       0xFF725603);
    });

    FFilePath.clear();
    FCategoryID = 1;
    FWidth = FHeight = 0;
    FIsLandscapte = false;
    Lay_Template->setVisible(false);
    Lay_New->setVisible(true);
    // The tiles start on the phone; the caller's platform comes next.
    FSettingPlatform = true;
    ApplyPlatform(0);
    FSettingPlatform = false;
}

TFrm_NewProject2::~TFrm_NewProject2()
{
    // The prompt is raised through static calls and is not a member of the dialog. Hiding it here
    // covers a dialog that is destroyed without passing through done.
    TPromptMessage::HidePrompt();
}

void TFrm_NewProject2::ResizePanelTo(int AWidth, int AHeight)
{
    // The sizes given are those of the visible panel; the margins around it are added, so callers
    // need not know them.
    resize(AWidth + KMarginLeft + KMarginRight, AHeight + KMarginTop + KMarginBottom);
}

// Sets all texts for the page and project type shown at the moment, so the second button reads as
// "return" only while the templates are visible. It also puts the default name in the title box,
// replacing what was typed there. Without a tile group the loop at the end does nothing.
void TFrm_NewProject2::InitStringResource()
{
    SetTitle(FProjectType == TWireProjectType::ptTeamProject ? MessageTexts[msgEnterpriseActionProjectNew]
                                                              : MessageTexts[msgMainNewProject]);
    Lab_W->setText(MessageTexts[msgWidth] + QStringLiteral(" (px)"));
    Lab_H->setText(MessageTexts[msgHeight] + QStringLiteral(" (px)"));
    Lab_PageSize->setText(MessageTexts[msgNewProjectPageSize]);
    Lab_screenO->setText(MessageTexts[msgNewProjectScreenOrientation]);
    Chk_landscape->setText(MessageTexts[msgNewProjectScreenLandscape]);
    Lab_MoreAppSize->setText(MessageTexts[msgNewProjectOtherAppPageSize]);
    Lab_Title->setText(MessageTexts[msgEnterpriseProjectName]);
    Mu_View->setText(MessageTexts[msgTemplatePreview]);
    Btn_OK->setText(MessageTexts[msgTemplateCreate]);
    Btn_Cancel->setText(Lay_Template->isVisible() ? MessageTexts[msgReturn] : MessageTexts[msgTemplateCreateFromTemplate]);
    Edt_Title->setText(MessageTexts[msgProject]);
    Lab_TemplateNone->setText(MessageTexts[msgTemplateListNoneServed]);
    for (int i = 0; i < (FPlatformGroup ? FPlatformGroup->Count() : 0); ++i)
        FPlatformGroup->SetItemTitle(i, EnumStrManager()->GetEnumStr(TWirePlatform(i)));
}

void TFrm_NewProject2::InitPlatformGroup()
{
    FPlatformGroup = new TPlatformItemGroup(Rect_Platform);
    // The order is binding: SetProjectPlatform, GetWirePlatform and InitStringResource convert
    // between a tile's position and the enum value by a plain cast. A tile out of place would show
    // one platform and create another.
    const std::pair<const char*, TWirePlatform> tiles[] = {
        {"Img_Mobile", TWirePlatform::WtMobile}, {"Img_Pad", TWirePlatform::WtPad},
        {"Img_Web", TWirePlatform::WtWeb},       {"Img_Desktop", TWirePlatform::WtDesktop},
        {"Img_Blank", TWirePlatform::WtBlank},   {"Img_Custom", TWirePlatform::WtCustom}};
    int column = 0;
    for (const auto& [name, platform] : tiles) {
        QAbstractButton* tile =
            FPlatformGroup->AddItem(PlatformPicture(platform), EnumStrManager()->GetEnumStr(platform), column++, 0);
        tile->setObjectName(QString::fromLatin1(name));
    }
    FPlatformGroup->OnSelectedChange = [this](TPlatformItemGroup*, int ANew, int AOld) {
        OnPlatformSelectedChange(ANew, AOld);
    };
}

void TFrm_NewProject2::InitMoreAppSizeMenu()
{
    Pop_MoreAppSize->clear();
    const std::vector<TMobileSize>& sizes = MoreAppSizeMap();
    for (int i = 0; i < int(sizes.size()); ++i) {
        QAction* item = Pop_MoreAppSize->addAction(sizes[size_t(i)].Title);
        item->setData(i);
        connect(item, &QAction::triggered, this, [this, i] {
            const TMobileSize& size = MoreAppSizeMap()[size_t(i)];
            // The boxes are filled in the order width, height, and nothing else is recorded: the
            // device list stays on its custom entry, the one that shows this link.
            SetBoxes(int(size.Width), int(size.Height));
            FocusWidth();
            // The spin box keeps its text in an inner line edit. The cursor goes to the start and
            // a selection is dropped, so that typing adds to the number instead of replacing it.
            if (auto* text = Edt_Width->findChild<QLineEdit*>()) {
                text->setCursorPosition(0);
                text->deselect();
            }
        });
    }
}

void TFrm_NewProject2::SetProjectPlatform(TWirePlatform AValue)
{
    FProjectPlatform = AValue;
    // The caller's choice, not the user's: the phone's boxes of the start are not a size
    // the user entered, so nothing is stored on this change.
    FSettingPlatform = true;
    FPlatformGroup->SetSelectedIndex(int(AValue));
    FSettingPlatform = false;
}

void TFrm_NewProject2::SetNewProjectType(TWireProjectType AValue)
{
    FProjectType = AValue;
    const bool team = AValue == TWireProjectType::ptTeamProject;
    SetTitle(team ? MessageTexts[msgEnterpriseActionProjectNew] : MessageTexts[msgMainNewProject]);
    // A team project needs 40 more in height for its name row. showEvent decides by the type
    // whether that row appears, so the type has to be set before the dialog is shown.
    ResizePanelTo(1010, team ? 700 : 660);
}

void TFrm_NewProject2::OnPlatformSelectedChange(int ANew, int AOld)
{
    if (ANew < 0)
        throw ETavrenError(QStringLiteral("New selected index error."));
    // Saving must come before ApplyPlatform, because all platforms share the same two boxes.
    // Leaving the web with 1100 x 6000 for the phone would otherwise cut the height to the phone's
    // limit of 2000 and then overwrite it with the device's size.
    if (ANew != AOld && !FSettingPlatform)
        SaveLastPlatformSize(TWirePlatform(AOld));
    ApplyPlatform(ANew);
}

void TFrm_NewProject2::ApplyPlatform(int AIndex)
{
    FPlatform = TWirePlatform(AIndex);
    const bool sized = FPlatform != TWirePlatform::WtDesktop && FPlatform != TWirePlatform::WtBlank;
    const bool device = IsMobilePlatform(FPlatform);
    // A box the new platform hides hands the keyboard to the create button, so that Return
    // still creates the project rather than pressing whatever button follows the box.
    QWidget* focus = focusWidget();
    // Noted before the rows are shown or hidden, since a widget that gets hidden loses the
    // keyboard and could no longer be found by focusWidget. The two buttons are left out because
    // they keep the focus by right.
    const bool focusInRows = focus && focus != Btn_OK && focus != Btn_Cancel && Lay_Background->isAncestorOf(focus);
    Lay_PageSize->setVisible(sized);
    // For a phone or tablet this is provisional: fill below runs Cmb_MobilePageSizeChange, which
    // hides the boxes again unless the custom entry is chosen.
    Lay_CustomSize->setVisible(sized);
    Cmb_MobilePageSize->setVisible(device);
    Lay_screenO->setVisible(device);
    Lab_MoreAppSize->setVisible(device);
    Btn_Cancel->setVisible(FPlatform != TWirePlatform::WtBlank && FPlatform != TWirePlatform::WtCustom);
    if (focusInRows && !focus->isVisible())
        Btn_OK->setFocus();
    // Puts a device list into the combo box and selects the remembered entry. The handler is
    // called by hand because setting the index from code does not raise activated, and without it
    // the boxes would keep the previous platform's size.
    const auto fill = [this](const std::vector<TMobileSize>& AMap, int AIndex) {
        Cmb_MobilePageSize->clear();
        for (const TMobileSize& size : AMap)
            Cmb_MobilePageSize->addItem(size.Title);
        Cmb_MobilePageSize->setCurrentIndex(AIndex);
        Cmb_MobilePageSizeChange();
    };
    switch (FPlatform) {
    case TWirePlatform::WtMobile:
        // In each case the limits are set before the values. In the other order a web height of
        // 6000, loaded while the phone's limit of 2000 still held, would arrive as 2000.
        Edt_Width->setMaximum(2000);
        Edt_Height->setMaximum(2000);
        fill(MobileAppSizeMap(), FOldMobilePageSizeSelIndex);
        break;
    case TWirePlatform::WtPad:
        Edt_Width->setMaximum(3000);
        Edt_Height->setMaximum(6000);
        fill(PadAppSizeMap(), FOldPadPageSizeSelIndex);
        break;
    case TWirePlatform::WtWeb:
        Edt_Width->setMaximum(3000);
        Edt_Height->setMaximum(6000);
        LoadLastPlatformSize(TWirePlatform::WtWeb, 1100, 6000);
        FocusWidth();
        break;
    case TWirePlatform::WtCustom:
        Edt_Width->setMaximum(6000);
        Edt_Height->setMaximum(6000);
        LoadLastPlatformSize(TWirePlatform::WtCustom, 640, 480);
        FocusWidth();
        break;
    case TWirePlatform::WtDesktop:
    case TWirePlatform::WtBlank:
        break;
    }
}

// Carries the chosen device over to the size boxes, the device type and the options. It leaves at
// once for platforms without a device list, and for index -1, which an empty combo box has.
void TFrm_NewProject2::Cmb_MobilePageSizeChange()
{
    const int index = Cmb_MobilePageSize->currentIndex();
    const bool mobile = FPlatform == TWirePlatform::WtMobile;
    if (!mobile && FPlatform != TWirePlatform::WtPad)
        return;
    const std::vector<TMobileSize>& map = mobile ? MobileAppSizeMap() : PadAppSizeMap();
    if (index < 0 || index >= int(map.size()))
        return;
    if (index == int(map.size()) - 1) {
        // The custom entry shows the boxes and fills them with the stored size, or with the
        // default given here when nothing is stored.
        Lay_CustomSize->setVisible(true);
        if (mobile)
            LoadLastPlatformSize(TWirePlatform::WtMobile, 360, 640);
        else
            LoadLastPlatformSize(TWirePlatform::WtPad, 768, 1024);
        FocusWidth();
        FMobileType = mobile ? TWireMobileType::wmtAndroid : TWireMobileType::wmtTablet;
    } else {
        // The boxes are hidden but still receive the device's size, because GetInputPageSize reads
        // them in either case.
        Lay_CustomSize->setVisible(false);
        SetBoxes(int(map[size_t(index)].Width), int(map[size_t(index)].Height));
        FMobileType = map[size_t(index)].MobileType;
    }
    // The choice goes into the options right away, not when the dialog is confirmed, so it remains
    // even if the user cancels. The member keeps it for a return to this platform within the same
    // dialog.
    if (mobile) {
        FOldMobilePageSizeSelIndex = index;
        GetAppOption()->GetProject()->DefaultMobileSizeIndex = index;
    } else {
        FOldPadPageSizeSelIndex = index;
        GetAppOption()->GetProject()->DefaultPadSizeIndex = index;
    }
    FWidth = Edt_Width->value();
    FHeight = Edt_Height->value();
}

void TFrm_NewProject2::SetBoxes(int AWidth, int AHeight)
{
    Edt_Width->setValue(AWidth);
    Edt_Height->setValue(AHeight);
    // Read back rather than copied from the arguments, since a box pulls a value into its range:
    // 2500 on the phone becomes 2000. It is also needed when a box already holds the value,
    // because valueChanged is then not emitted.
    FWidth = Edt_Width->value();
    FHeight = Edt_Height->value();
}

void TFrm_NewProject2::FocusWidth()
{
    Edt_Width->setFocus();
}

void TFrm_NewProject2::LoadLastPlatformSize(TWirePlatform APlatform, int ADefaultWidth, int ADefaultHeight)
{
    QSize size(ADefaultWidth, ADefaultHeight);
    // A stored 0 x 0 means that no size was saved yet, and the default applies. Platforms without
    // a stored size get the default as well.
    if (const QSize* stored = StoredSizeOf(APlatform); stored && !(stored->width() == 0 && stored->height() == 0))
        size = *stored;
    SetBoxes(size.width(), size.height());
}

void TFrm_NewProject2::SaveLastPlatformSize(TWirePlatform APlatform)
{
    // Takes whatever the boxes hold, also for a listed device whose boxes are hidden. After
    // creating a project with the 375 x 667 phone, the custom entry therefore starts from 375 x
    // 667.
    if (QSize* stored = StoredSizeOf(APlatform))
        *stored = QSize(Edt_Width->value(), Edt_Height->value());
}

QSize TFrm_NewProject2::GetInputPageSize() const
{
    int w = Edt_Width->value();
    int h = Edt_Height->value();
    // Device sizes are first turned upright and then laid on their side if asked, so the check box
    // alone decides the orientation: 1024 x 768 and 768 x 1024 both give 1024 x 768 with landscape
    // on and 768 x 1024 with it off.
    if (IsMobilePlatform(FPlatform)) {
        if (w > h)
            std::swap(w, h);
        if (Chk_landscape->isChecked())
            std::swap(w, h);
    } else if (FPlatform == TWirePlatform::WtWeb) {
        // The box accepts widths from 200, so a narrow page is widened here: 320 becomes 500.
        w = qBound(500, w, 3000);
    }
    return QSize(w, h);
}

TWireProjectParams TFrm_NewProject2::GetProjectParams() const
{
    TWireProjectParams params = FProjectParams;
    // The platform comes from the tiles, so this throws when none is selected. Ratio and device
    // type are cleared below before the switch, and only the platforms that use them set them
    // again.
    params.Create(FPlatformGroup->GetWirePlatform(), QSizeF());
    params.ScreenOrientation =
        Chk_landscape->isChecked() ? TWireScreenOrientation::WoLandscape : TWireScreenOrientation::WoPortrait;
    const QSize size = GetInputPageSize();
    params.PageRatio = 0;
    params.FMobileType = TWireMobileType::wmtNone;
    switch (params.WirePlatform) {
    case TWirePlatform::WtMobile:
        params.PageRatio = 1.7777778f;
        params.FDefaultPageSize = size;
        params.FMobileType = FMobileType;
        break;
    case TWirePlatform::WtPad:
        params.FDefaultPageSize = size;
        params.FMobileType = FMobileType;
        break;
    case TWirePlatform::WtWeb:
    case TWirePlatform::WtCustom:
        params.FDefaultPageSize = size;
        break;
    case TWirePlatform::WtDesktop:
        // Desktop and blank projects have fixed sizes; what the hidden boxes still hold from
        // another platform is ignored.
        params.FDefaultPageSize = QSize(800, 600);
        break;
    case TWirePlatform::WtBlank:
        params.FDefaultPageSize = QSize(6000, 6000);
        break;
    }
    params.FProjectTitle = Edt_Title->text().trimmed();
    return params;
}

// One button with two roles, chosen by the page that is visible: from the first page it opens the
// templates, from the templates it leads back. It does not close the dialog.
void TFrm_NewProject2::Btn_CancelClick()
{
    if (Lay_New->isVisible()) {
        const char* picture = "Resource_images_template_desktop";
        switch (FPlatform) {
        case TWirePlatform::WtMobile:
            picture = "Resource_images_template_phone";
            break;
        case TWirePlatform::WtPad:
            picture = "Resource_images_template_pad";
            break;
        case TWirePlatform::WtWeb:
            picture = "Resource_images_template_web";
            break;
        default:
            break;
        }
        Img_Category->setObjectName(QStringLiteral("Img_Category"));
        Img_Category->setProperty("picture", QString::fromLatin1(picture));
        Img_Category->setPixmap(PlatformPicture(FPlatform).scaled(32, 32, Qt::KeepAspectRatio, Qt::SmoothTransformation));
        Lay_New->setVisible(false);
        Lay_Template->setVisible(true);
        Btn_Cancel->setText(MessageTexts[msgReturn]);
        // Appended to the current title. The way back sets the title from scratch, so the addition
        // does not pile up when the user goes back and forth.
        SetTitle(Title() + QStringLiteral(" - ") + MessageTexts[msgTemplate]);
        Lay_Background->layout()->setContentsMargins(0, 0, 0, 0);
        // The categories come first because loading them resets the category to "all", and the
        // template list is filtered by that value.
        LoadTemplateCategories();
        LoadTemplateList();
        // The service's list replaces what the index held (or our own templates offline).
        const int revision = TemplateManager()->Revision();
        // What is at hand is already on screen when the request starts, so the user does not wait
        // for the service. The revision taken beforehand shows in the callback whether the list
        // has changed; if not, or if the user has gone back to the first page, nothing is rebuilt.
        TemplateManager()->GetTemplateListFromServer(this, [this, revision] {
            if (TemplateManager()->Revision() == revision || !Lay_Template->isVisible())
                return;
            // Category and title are saved because LoadTemplateCategories resets both.
            const int category = FCategoryID;
            const QString title = Cmb_Category->currentText();
            LoadTemplateCategories();
            const int kept = Cmb_Category->findText(title);
            // findText gives -1 for a category that is gone and 0 for the "all" entry, so only a
            // real category found again is restored. Otherwise the filter stays at -2, matching
            // the entry selected.
            if (category != -2 && kept > 0) {
                Cmb_Category->setCurrentIndex(kept);
                FCategoryID = category;
            }
            LoadTemplateList();
        });
    } else {
        Lay_Template->setVisible(false);
        Lay_New->setVisible(true);
        Btn_Cancel->setText(MessageTexts[msgTemplateCreateFromTemplate]);
        SetTitle(FProjectType == TWireProjectType::ptTeamProject ? MessageTexts[msgEnterpriseActionProjectNew]
                                                                  : MessageTexts[msgMainNewProject]);
        Lay_Background->layout()->setContentsMargins(0, 4, 0, 0);
    }
}

// The single test for what the template page offers, used for the categories as well as for the
// list, so the two agree. It reads the dialog's current platform, orientation and category, where
// -2 lets all categories through.
bool TFrm_NewProject2::IsTemplateMatched(const TAbstractTemplate& ATemplate) const
{
    return ATemplate.FTemplateType == TWireTemplateType::ttProjectTemplate && ATemplate.FPlatform == FPlatform
           && ATemplate.FIsLandscape == FIsLandscapte && (FCategoryID == -2 || ATemplate.FCategoryID == FCategoryID)
           && IsTemplateVersionSupported(ATemplate);
}

void TFrm_NewProject2::LoadTemplateCategories()
{
    // Has to be set before the loop: IsTemplateMatched also compares the category, and a value
    // left from an earlier choice would make the other categories look empty.
    FCategoryID = -2;
    Cmb_Category->clear();
    Cmb_Category->addItem(MessageTexts[msgTemplateCategoryAll]);
    const QList<TAbstractTemplate> all = TemplateManager()->TemplateList();
    for (const TTemplateTypeIDItem& category : TemplateManager()->ProjectCategoryList()) {
        bool any = false;
        for (const TAbstractTemplate& t : all)
            any = any || (t.FCategoryID == category.ID && IsTemplateMatched(t));
        // A category is offered only if it has a template for the current platform and
        // orientation. One that holds nothing but web templates does not appear for the phone.
        if (any)
            Cmb_Category->addItem(category.TypeTitle, category.ID);
    }
    Cmb_Category->setCurrentIndex(0);
}

void TFrm_NewProject2::LoadTemplateList()
{
    // A list that arrives anew keeps the template chosen.
    const TAbstractTemplate* before = SelectedTemplate();
    // The identifier is copied out now, because the pointer leads into FListed, which is cleared a
    // few lines below. The blank entry gives an empty string, so the selection then falls to row
    // 0.
    const QString chosenID = before && !before->FIsEmpty ? before->FID : QString();
    // Painting is held back until the list is complete, so the rebuild does not flicker.
    Lst_Template->setUpdatesEnabled(false);
    Lst_Template->clear();
    FListed.clear();
    TAbstractTemplate blank;
    blank.FIsEmpty = true;
    blank.FTitle = MessageTexts[msgTemplateEmpty];
    // FListed mirrors the rows of the list widget, blank entry first, and SelectedTemplate relies
    // on equal positions. An entry added to one must be added to the other, in the same order.
    FListed.append(blank);
    (new TTemplateListItem(Lst_Template, blank))->setSizeHint(QSize(220, 240));
    int selected = 0;
    for (const TAbstractTemplate& t : TemplateManager()->TemplateList()) {
        if (!IsTemplateMatched(t))
            continue;
        FListed.append(t);
        auto* item = new TTemplateListItem(Lst_Template, t);
        item->setSizeHint(QSize(220, 240));
        // The new item has already joined the list through its constructor, so its row is the
        // count less one. If the template chosen before no longer matches, the blank entry in row
        // 0 is selected.
        if (!chosenID.isEmpty() && t.FID == chosenID)
            selected = Lst_Template->count() - 1;
    }
    Lst_Template->setCurrentRow(selected);
    Lst_Template->setUpdatesEnabled(true);
    // Nothing fits this platform and orientation: say so under the blank entry.
    Lab_TemplateNone->setVisible(Lst_Template->count() == 1);
}

const TAbstractTemplate* TFrm_NewProject2::SelectedTemplate() const
{
    const int row = Lst_Template->currentRow();
    // Points into FListed and is valid only until the next LoadTemplateList; whoever needs the
    // template longer has to copy it. Null when no row is current.
    return row >= 0 && row < FListed.size() ? &FListed[row] : nullptr;
}

void TFrm_NewProject2::Mu_OpenClick()
{
    // The templates count only while their page is visible, so a selection left there does not
    // affect a project created from the first page.
    const TAbstractTemplate* selected = Lay_Template->isVisible() ? SelectedTemplate() : nullptr;
    // The first page, no entry or the blank entry: an empty project.
    if (!selected || selected->FIsEmpty) {
        SetModalResult(mrOk);
        return;
    }
    // A copy, because a list arriving from the service during the download rebuilds FListed and
    // would leave the pointer dangling.
    const TAbstractTemplate chosen = *selected;
    if (chosen.IsDownload()) {
        // The path is set before the result, so it is in place when the caller learns that a
        // template is to be opened.
        FFilePath = chosen.LocalFilePath();
        SetModalResult(KOpenTemplateResult);
        return;
    }
    // Downloaded once: the next time the file in the templates folder is taken.
    DownloadListedTemplate(this, chosen, Lst_Template, Lay_Template, [this](const QString& AFile) {
        FFilePath = AFile;
        SetModalResult(KOpenTemplateResult);
    });
}

void DownloadListedTemplate(QWidget* AOwner, const TAbstractTemplate& AChosen, QListWidget* AList, QWidget* AWhileBusy,
                            const std::function<void(const QString&)>& ADone)
{
    // Keeps the user from choosing another entry while the download runs; the final callback
    // enables it again, also after an error.
    AWhileBusy->setEnabled(false);
    // The download may outlast these widgets. The guarded pointers turn null when a widget is
    // destroyed, and the callbacks test them before use.
    const QPointer<QListWidget> list(AList);
    const QPointer<QWidget> busy(AWhileBusy);
    const QString id = AChosen.FID;
    TemplateManager()->DownloadTemplate(
        AOwner, AChosen,
        [list, id](int APercent) {
            // The item is looked up by the template's identifier at each report instead of being
            // remembered, since the list may have been rebuilt in between and its items replaced.
            for (int i = 0; list && i < list->count(); ++i)
                if (auto* item = dynamic_cast<TTemplateListItem*>(list->item(i)); item && item->Template().FID == id)
                    item->SetProcess(APercent);
        },
        [busy, AChosen, ADone](const TCallbackInfo& AResult) {
            if (busy)
                busy->setEnabled(true);
            // A code other than 0 is a failure: the service's message is shown and ADone is not
            // called.
            if (AResult.Code != 0) {
                TAlert::Ok(AResult.ServerInfo);
                return;
            }
            // ADone gets a path only when the file is really found on disk after the download.
            if (AChosen.IsDownload())
                ADone(AChosen.LocalFilePath());
        });
}

bool TFrm_NewProject2::CheckTitle()
{
    const QString name = Edt_Title->text().trimmed();
    // Tested on its own first, so that an empty name gets a request to enter one rather than the
    // message about an invalid name. The text is trimmed, so a name of blanks counts as empty.
    if (name.isEmpty()) {
        Edt_Title->setFocus();
        TPromptMessage::ShowPrompt(Edt_Title, MessageTexts[msgEnterpriseProjectTreePleaseInputNewProjectName],
                                   0xFFFACF4E, 0xFF725603);
        return false;
    }
    if (!IsValidFileName(name, false)) {
        Edt_Title->setFocus();
        TPromptMessage::ShowPrompt(Edt_Title, MessageTexts[msgEnterpriseProjectTreeRenameInvalid], 0xFFFACF4E,
                                   0xFF725603);
        return false;
    }
    return true;
}

void TFrm_NewProject2::done(int AResult)
{
    if (AResult == mrOk) {
        // Returning before the base class's done leaves the dialog open, with the prompt at the
        // name box, so the user can correct the name. Other project types skip the test, as their
        // name row is hidden.
        if (FProjectType == TWireProjectType::ptTeamProject && !CheckTitle())
            return;
        // The last platform's size is stored here because no tile change follows to do it.
        // Cancelling or opening a template does not store it; sizes of platforms left earlier in
        // the dialog are stored already.
        SaveLastPlatformSize(FPlatform);
    }
    TPromptMessage::HidePrompt();
    TFrm_Dialog::done(AResult);
}

void TFrm_NewProject2::showEvent(QShowEvent* AEvent)
{
    TFrm_Dialog::showEvent(AEvent);
    const bool team = FProjectType == TWireProjectType::ptTeamProject;
    // Decided at each showing from the project type, after the base class has done its part, and
    // the keyboard goes to the name box only when that box is there.
    Lay_Title->setVisible(team);
    if (team)
        Edt_Title->setFocus();
}
