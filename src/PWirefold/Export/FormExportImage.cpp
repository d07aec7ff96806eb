/*
 * Lets the user choose how pages are exported as PNG or JPG images and shows a live preview of the
 * current page. Choices reads the widgets into a plain struct, and SettingOf and PreviewOptionsOf
 * turn it, together with the platform, into the options of the export and of the preview. Handlers
 * of single widgets keep dependent ones in step, then call RefreshTarget for the folder and page
 * count or RefreshPreview for the picture. SetPageWorker has to come before the first show,
 * because the platform decides which rows are seen and what LoadHistory restores.
 */
#include "PWirefold/Export/FormExportImage.h"

#include <QBoxLayout>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QPixmap>
#include <QPushButton>
#include <QShowEvent>
#include <cmath>

#include "Libs/KvComs/KVControls.h"
#include "PCommon/Consts/UWirefoldOptions.h"
#include "PCommon/Language/UMessageID.h"
#include "PCommon/Pages/UWireAbstractDocument.h"
#include "PCommon/Pages/UWirePageDocument.h"
#include "PCommon/Pages/UWirePages.h"
#include "Tavren/Tavren.SystemUtils.h"
#include "Tavren/USysUtils.h"
#include "components/model/UAppRuntimeOptions.h"
#include "components/model/UWireRootGroup.h"
#include "editor/canvas/UWirePageWorker.h"

namespace {

ExportImage::TFolderChooser& ImgFolderChooser()
{
    // Set through ExportImage::SetFolderChooser and shared by the dialogs of this class; an empty
    // chooser gives Browse back to Qt's folder dialog.
    static ExportImage::TFolderChooser chooser;
    return chooser;
}

bool ImgIsMobileOrPad(TWirePlatform P) { return P == TWirePlatform::WtMobile || P == TWirePlatform::WtPad; }
bool ImgIsFreeSize(TWirePlatform P) { return P == TWirePlatform::WtBlank || P == TWirePlatform::WtCustom; }

// Makes a row widget without margins and hands its layout back through ALayout, so a caller that
// passes the same variable each time has the layout of the newest row. A null name leaves the
// widget unnamed.
QWidget* ImgRow(QWidget* AParent, const char* AName, QBoxLayout** ALayout)
{
    auto* w = new QWidget(AParent);
    if (AName)
        w->setObjectName(QString::fromLatin1(AName));
    auto* l = new QHBoxLayout(w);
    l->setContentsMargins(0, 0, 0, 0);
    l->setSpacing(8);
    *ALayout = l;
    return w;
}

template <class T>
T* ImgNamed(QWidget* AParent, const char* AName)
{
    auto* w = new T(AParent);
    w->setObjectName(QString::fromLatin1(AName));
    return w;
}

// A whole-number box from 0 to AMax. Qt clamps a value outside the range, so a stored margin of
// 350 shows as 300.
TKvSpinBox* ImgSpin(QWidget* AParent, const char* AName, double AMax)
{
    auto* s = ImgNamed<TKvSpinBox>(AParent, AName);
    s->setDecimals(0);
    s->setRange(0, AMax);
    s->setFixedWidth(80);
    return s;
}

} // namespace

// ---- rules -----------------------------------------------------------------------------

namespace ExportImage {

// Turns the choices into what the export needs, with no widget involved. The platform can overrule
// a choice, because a tick may stay set in a row that is hidden for that platform.
TExportPictureSetting SettingOf(TWirePlatform P, const TExportImageChoices& c)
{
    TExportPictureSetting s;
    s.FilePath = c.FilePath;
    s.Scope = c.Scope;
    s.TotalPages = c.PageNumbers;
    // Zoom and custom width exclude each other. On mobile, 3x gives Scale 3 and CustomWidth 0; a
    // custom width of 750 gives Scale 1 and CustomWidth 750. Blank and custom platforms stay at 1
    // whatever ZoomScale says.
    s.Scale = ImgIsFreeSize(P) || c.Custom ? 1.0f : float(c.ZoomScale);
    s.CustomWidth = c.Custom ? int(std::lround(c.CustomWidth)) : 0;
    s.Transprant = c.Transparent;
    s.CompleteOpenFolder = c.OpenFolder;
    s.ShowFacade = P == TWirePlatform::WtWeb || P == TWirePlatform::WtBlank ? false : c.ShowFrame;
    s.AutoAddSerialNumber = c.ShowIndexTitle;
    s.AutoSortPage = true;
    s.AddBorder = ImgIsMobileOrPad(P) && c.AddBorder;
    s.IncludOutComs = c.IncludeOverComs;
    s.IncludeCommentComs = c.IncludeComment;
    s.IncludeOutCommentComs = c.IncludeOverComs && c.IncludeComment;
    if (P == TWirePlatform::WtWeb) {
        s.IncludOutComs = true;
        s.IncludeOutCommentComs = true;
    }
    s.FileExtension = c.Jpg ? QStringLiteral(".jpg") : QStringLiteral(".png");
    // PNG gets -1, Qt's value for default quality; JPG takes the number from the dialog.
    s.Quality = c.Jpg ? int(std::lround(c.Quality)) : -1;
    // The whole project covers child pages by itself. The child box is hidden in that scope, so
    // its last tick must not decide.
    s.IncludeChildPage = c.Scope == TProjectTreeScope::esWhole || c.ContainChildPage;
    s.OverrideSave = false;
    s.IsEffectiveArea = c.EffectiveArea;
    s.Margin = c.Margin;
    if (ImgIsMobileOrPad(P)) {
        s.ShellOS = c.IOS ? TShellOS::SoIOS : TShellOS::SoAndroid;
        s.ShellDrawMode = TShellDrawMode::SmNormal;
    }
    s.IShowHidePage = c.ShowHidePages;
    s.IsShowPageParentHidden = c.ShowNodeParentHidden;
    return s;
}

// Describes the preview picture. AScale is the fit worked out by RefreshPreview; the zoom and
// custom width are not used, so changing from 1x to 3x leaves the preview the same size.
TExportOptions PreviewOptionsOf(TWirePlatform P, const TExportImageChoices& c, float AScale)
{
    TExportOptions o;
    o.Scale = AScale;
    o.SetBitmapType(c.Jpg ? TBitmapType::BtJPG : TBitmapType::BtPNG);
    o.SetIsTransparentBackground(c.Transparent);
    o.IsIncludeBorderLine = ImgIsMobileOrPad(P) && c.AddBorder;
    o.IsIncludeDeviceShell = c.ShowFrame;
    o.IsIncludeCommentComs = c.IncludeComment;
    o.IsIncludeOverBoundsComs = c.IncludeOverComs;
    o.IsIncludeOverBoundsCommentComs = c.IncludeOverComs && c.IncludeComment;
    o.IsExportValidRect = c.EffectiveArea;
    o.Margin = c.Margin;
    if (P == TWirePlatform::WtWeb) {
        o.IsIncludeOverBoundsComs = true;
        o.IsIncludeOverBoundsCommentComs = c.IncludeComment;
    }
    // The frame row is hidden on these platforms, but LoadHistory still restores its tick, so it
    // is dropped here.
    if (P == TWirePlatform::WtWeb || ImgIsFreeSize(P))
        o.IsIncludeDeviceShell = false;
    o.ShellOS = c.IOS ? TShellOS::SoIOS : TShellOS::SoAndroid;
    o.ShellDrawMode = TShellDrawMode::SmNormal;
    return o;
}

// Picks a folder from the text in the field, then the remembered one, then the documents folder.
// The remembered one is used only when the text is empty, not when the text names something
// missing.
QString ResolveTargetFolder(const QString& AText, const QString& ARemembered)
{
    QString target = AText;
    if (target.isEmpty())
        target = ARemembered;
    if (target.isEmpty())
        target = GetDocumentsFolder();
    // A path with a suffix that is no folder is taken for a file: /data/out/page.png gives
    // /data/out. An existing folder named v1.2 passes the isDir test and stays whole, though it
    // too has a suffix.
    if (!QFileInfo(target).suffix().isEmpty() && !QFileInfo(target).isDir())
        target = QFileInfo(target).absolutePath();
    return QFileInfo(target).isDir() ? target : GetDocumentsFolder();
}

void SetFolderChooser(TFolderChooser AChooser) { ImgFolderChooser() = std::move(AChooser); }

} // namespace ExportImage

// ---- the dialog ------------------------------------------------------------------------

TFrm_ExportImage::TFrm_ExportImage(QWidget* AOwner) : TFrm_Dialog(AOwner)
{
    auto* back = new QWidget(this);
    back->setObjectName(QStringLiteral("Lay_Background"));
    auto* main = new QHBoxLayout(back);
    main->setContentsMargins(24, 8, 24, 8);
    main->setSpacing(24);
    auto* left = new QWidget(back);
    auto* col = new QVBoxLayout(left);
    col->setContentsMargins(0, 0, 0, 0);
    col->setSpacing(6);
    main->addWidget(left, 1);
    // Each ImgRow call that gets this pointer moves it to the new row, so a row's widgets have to
    // be added before the next row is made.
    QBoxLayout* l = nullptr;

    // target folder
    label_export_position = ImgNamed<QLabel>(left, "label_export_position");
    col->addWidget(label_export_position);
    col->addWidget(ImgRow(left, nullptr, &l));
    edt_FilePath = ImgNamed<QLineEdit>(left, "edt_FilePath");
    btn_OpenFile = ImgNamed<QPushButton>(left, "btn_OpenFile");
    l->addWidget(edt_FilePath, 1);
    l->addWidget(btn_OpenFile);

    // scope
    QWidget* scope = ImgRow(left, "Lay_Scope", &l);
    col->addWidget(scope);
    Lab_ExportScope = ImgNamed<QLabel>(scope, "Lab_ExportScope");
    // Qt makes radio buttons with the same parent exclude each other. No button group is used
    // here, so each set needs its own row widget as parent; put straight into the column, scope,
    // zoom and format would become one set.
    RadioButton_Selected = ImgNamed<TKvRadioButton>(scope, "RadioButton_Selected");
    RadioButton_AllProject = ImgNamed<TKvRadioButton>(scope, "RadioButton_AllProject");
    Chk_ContianChildPage = ImgNamed<TKvCheckBox>(scope, "Chk_ContianChildPage");
    l->addWidget(Lab_ExportScope);
    l->addWidget(RadioButton_Selected);
    l->addWidget(RadioButton_AllProject);
    l->addWidget(Chk_ContianChildPage);
    l->addStretch();

    // zoom
    Lyt_Scale = ImgRow(left, "Lyt_Scale", &l);
    col->addWidget(Lyt_Scale);
    Lbl1 = ImgNamed<QLabel>(Lyt_Scale, "Lbl1");
    RadioBtn_OneScale = ImgNamed<TKvRadioButton>(Lyt_Scale, "RadioBtn_OneScale");
    RadioBtn_TwoScale = ImgNamed<TKvRadioButton>(Lyt_Scale, "RadioBtn_TwoScale");
    RadioBtn_ThreeScale = ImgNamed<TKvRadioButton>(Lyt_Scale, "RadioBtn_ThreeScale");
    Rb_Custom = ImgNamed<TKvRadioButton>(Lyt_Scale, "Rb_Custom");
    for (QWidget* w : std::initializer_list<QWidget*>{Lbl1, RadioBtn_OneScale, RadioBtn_TwoScale, RadioBtn_ThreeScale, Rb_Custom})
        l->addWidget(w);
    l->addStretch();
    Lay_CustomSize = ImgRow(left, "Lay_CustomSize", &l);
    col->addWidget(Lay_CustomSize);
    Lab_CustomWidth = ImgNamed<QLabel>(Lay_CustomSize, "Lab_CustomWidth");
    Sp_CustomWidth = ImgSpin(Lay_CustomSize, "Sp_CustomWidth", 20000);
    l->addWidget(Lab_CustomWidth);
    l->addWidget(Sp_CustomWidth);
    l->addWidget(new QLabel(QStringLiteral("px"), Lay_CustomSize));
    l->addStretch();

    // format
    Lyt_ImgType = ImgRow(left, "Lyt_ImgType", &l);
    col->addWidget(Lyt_ImgType);
    Lbl2 = ImgNamed<QLabel>(Lyt_ImgType, "Lbl2");
    Rb_PNG = ImgNamed<TKvRadioButton>(Lyt_ImgType, "Rb_PNG");
    Rb_JPG = ImgNamed<TKvRadioButton>(Lyt_ImgType, "Rb_JPG");
    l->addWidget(Lbl2);
    l->addWidget(Rb_PNG);
    l->addWidget(Rb_JPG);
    // Nested in the format row so that it can be hidden alone. From here l is the inner layout,
    // which is why the last two lines of this block reach the outer one through Lyt_ImgType.
    Lyt_Quality = ImgRow(Lyt_ImgType, "Lyt_Quality", &l);
    Lbl3 = ImgNamed<QLabel>(Lyt_Quality, "Lbl3");
    LSB_Quality = ImgSpin(Lyt_Quality, "LSB_Quality", 100);
    LSB_Quality->setMinimum(1);
    l->addWidget(Lbl3);
    l->addWidget(LSB_Quality);
    Lyt_ImgType->layout()->addWidget(Lyt_Quality);
    static_cast<QBoxLayout*>(Lyt_ImgType->layout())->addStretch();

    // shell, border, components
    Lay_Facade = ImgRow(left, "Lay_Facade", &l);
    col->addWidget(Lay_Facade);
    Chk_ShowFrame = ImgNamed<TKvCheckBox>(Lay_Facade, "Chk_ShowFrame");
    l->addWidget(Chk_ShowFrame);
    QBoxLayout* ft = nullptr;
    Lay_FaceType = ImgRow(Lay_Facade, "Lay_FaceType", &ft);
    Rb_IOS = ImgNamed<TKvRadioButton>(Lay_FaceType, "Rb_IOS");
    Rb_Android = ImgNamed<TKvRadioButton>(Lay_FaceType, "Rb_Android");
    ft->addWidget(Rb_IOS);
    ft->addWidget(Rb_Android);
    l->addWidget(Lay_FaceType);
    l->addStretch();
    Layout_Border = ImgRow(left, "Layout_Border", &l);
    col->addWidget(Layout_Border);
    Chk_AddBorder = ImgNamed<TKvCheckBox>(Layout_Border, "Chk_AddBorder");
    l->addWidget(Chk_AddBorder);
    chk_Transparent = ImgNamed<TKvCheckBox>(left, "chk_Transparent");
    chk_IncludeOverComs = ImgNamed<TKvCheckBox>(left, "chk_IncludeOverComs");
    chk_IncludeCommentCom = ImgNamed<TKvCheckBox>(left, "chk_IncludeCommentCom");
    col->addWidget(chk_Transparent);
    col->addWidget(chk_IncludeOverComs);
    col->addWidget(chk_IncludeCommentCom);

    // content area and margins
    Layout10 = ImgRow(left, "Layout10", &l);
    col->addWidget(Layout10);
    Chk_ExportEffectiveArea = ImgNamed<TKvCheckBox>(Layout10, "Chk_ExportEffectiveArea");
    l->addWidget(Chk_ExportEffectiveArea);
    Lab_Margin = ImgNamed<QLabel>(left, "Lab_Margin");
    col->addWidget(Lab_Margin);
    Layout7 = ImgRow(left, "Layout7", &l);
    col->addWidget(Layout7);
    Lab_Top = new QLabel(Layout7);
    SpinBox_MarginTop = ImgSpin(Layout7, "SpinBox_MarginTop", 300);
    Lab_Bottom = new QLabel(Layout7);
    SpinBox_MarginBottom = ImgSpin(Layout7, "SpinBox_MarginBottom", 300);
    for (QWidget* w : std::initializer_list<QWidget*>{Lab_Top, SpinBox_MarginTop, Lab_Bottom, SpinBox_MarginBottom})
        l->addWidget(w);
    l->addStretch();
    Layout9 = ImgRow(left, "Layout9", &l);
    col->addWidget(Layout9);
    Lab_Left = new QLabel(Layout9);
    SpinBox_MarginLeft = ImgSpin(Layout9, "SpinBox_MarginLeft", 300);
    Lab_Right = new QLabel(Layout9);
    SpinBox_MarginRight = ImgSpin(Layout9, "SpinBox_MarginRight", 300);
    for (QWidget* w : std::initializer_list<QWidget*>{Lab_Left, SpinBox_MarginLeft, Lab_Right, SpinBox_MarginRight})
        l->addWidget(w);
    l->addStretch();

    // hidden pages, after
    Chk_ShowHidePages = ImgNamed<TKvCheckBox>(left, "Chk_ShowHidePages");
    col->addWidget(Chk_ShowHidePages);
    Lay_ShowNodeParentHidden = ImgRow(left, "Lay_ShowNodeParentHidden", &l);
    col->addWidget(Lay_ShowNodeParentHidden);
    Chk_ShowNodeParentHidden = ImgNamed<TKvCheckBox>(Lay_ShowNodeParentHidden, "Chk_ShowNodeParentHidden");
    l->addWidget(Chk_ShowNodeParentHidden);
    chk_OpenFolder = ImgNamed<TKvCheckBox>(left, "chk_OpenFolder");
    col->addWidget(chk_OpenFolder);
    col->addStretch();

    // preview
    Rect_Preview = ImgNamed<QWidget>(back, "Rect_Preview");
    Rect_Preview->setStyleSheet(QStringLiteral("#Rect_Preview{background:#F0F0F0;}"));
    auto* pl = new QVBoxLayout(Rect_Preview);
    pl->setContentsMargins(8, 8, 8, 8);
    Img_Preview = ImgNamed<QLabel>(Rect_Preview, "Img_Preview");
    Img_Preview->setAlignment(Qt::AlignCenter);
    // Without an explicit minimum a label asks for at least the size of its pixmap, and a large
    // preview would keep the panel from shrinking.
    Img_Preview->setMinimumSize(1, 1);
    pl->addWidget(Img_Preview);
    // Up to 400 px square where the screen has room; smaller beside the settings on a
    // small screen, where the settings' rows keep their width.
    Rect_Preview->setMinimumSize(240, 240);
    Rect_Preview->setMaximumSize(400, 400);
    Rect_Preview->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    main->addWidget(Rect_Preview, 1);

    resize(1000, 560);
    DoCreateInitia(TDialogButtonTypes(BtOk) | BtCancel, TDialogShortKeyTypes(StReturn) | StEscape, false);
    FBtnOk->setEnabled(false);
    SetModalResult(mrNone);
    Extension_ = QStringLiteral(".png");

    // OK follows the target text.
    connect(edt_FilePath, &QLineEdit::textChanged, this, [this](const QString& t) { FBtnOk->setEnabled(!t.isEmpty()); });
    connect(btn_OpenFile, &QPushButton::clicked, this, &TFrm_ExportImage::BrowseFolder);
    // A change of choice toggles two buttons, one off and one on; testing for on makes it one
    // ScopeChange.
    connect(RadioButton_Selected, &QRadioButton::toggled, this, [this](bool on) { if (on) ScopeChange(); });
    connect(RadioButton_AllProject, &QRadioButton::toggled, this, [this](bool on) { if (on) ScopeChange(); });
    connect(Chk_ShowFrame, &QCheckBox::toggled, this, [this] { ShowFrameChange(); });
    // This button alone is enough: picking PNG toggles it off, and JpgChange reads its state both
    // ways.
    connect(Rb_JPG, &QRadioButton::toggled, this, [this] { JpgChange(); });
    connect(Rb_Custom, &QRadioButton::toggled, this, [this] {
        CustomChange();
        RefreshPreview();
    });
    connect(Chk_ExportEffectiveArea, &QCheckBox::toggled, this, [this] { EffectiveAreaChange(); });
    connect(Chk_ShowHidePages, &QCheckBox::toggled, this, [this] { ShowHidePagesChange(); });
    connect(Chk_ContianChildPage, &QCheckBox::toggled, this, [this] { RefreshTarget(); });
    connect(Chk_ShowNodeParentHidden, &QCheckBox::toggled, this, [this] { RefreshTarget(); });
    for (TKvSpinBox* s : {SpinBox_MarginTop, SpinBox_MarginBottom, SpinBox_MarginLeft, SpinBox_MarginRight, Sp_CustomWidth})
        connect(s, &QDoubleSpinBox::valueChanged, this, [this] { RefreshPreview(); });
    for (TKvRadioButton* r : {Rb_IOS, Rb_Android, RadioBtn_OneScale, RadioBtn_TwoScale, RadioBtn_ThreeScale})
        connect(r, &QRadioButton::toggled, this, [this](bool on) { if (on) RefreshPreview(); });
}

TFrm_ExportImage::~TFrm_ExportImage() = default;

void TFrm_ExportImage::InitStringResource()
{
    SetTitle(MessageTexts[msgExportPictureCaption]);
    label_export_position->setText(MessageTexts[msgExportSelectPathCation]);
    btn_OpenFile->setText(MessageTexts[msgBrowse]);
    chk_Transparent->SetText(MessageTexts[msgExportPictrueBackgroundTranspant]);
    chk_OpenFolder->SetText(MessageTexts[msgExportCompleteOpenFolder]);
    // Before SetPageWorker the platform counts as mobile, so this caption may be provisional;
    // SetPageWorker sets it again.
    Chk_ShowFrame->SetText(ImgIsMobileOrPad(Platform()) ? MessageTexts[msgExportPictureDeviceFrame]
                                                     : MessageTexts[msgExportPictureFormBorder]);
    Rb_IOS->SetText(QStringLiteral("IOS"));
    Rb_Android->SetText(QStringLiteral("Android"));
    Chk_AddBorder->SetText(MessageTexts[msgBorder]);
    chk_IncludeOverComs->SetText(MessageTexts[msgExportIncludeOutComs]);
    chk_IncludeCommentCom->SetText(MessageTexts[msgExportIncludeCommentComs]);
    Chk_ShowHidePages->SetText(MessageTexts[msgExportPictureHidePage]);
    Chk_ShowNodeParentHidden->SetText(MessageTexts[msgExportPicturePageParentHidden]);
    Lab_ExportScope->setText(MessageTexts[msgScope]);
    RadioButton_Selected->SetText(MessageTexts[msgCurrentSelection]);
    RadioButton_AllProject->SetText(MessageTexts[msgWholeProject]);
    Chk_ContianChildPage->SetText(MessageTexts[msgExportPictureContainChildPage]);
    Lbl1->setText(MessageTexts[msgExportPictureZoomScale]);
    RadioBtn_OneScale->SetText(QStringLiteral("1x"));
    RadioBtn_TwoScale->SetText(QStringLiteral("2x"));
    RadioBtn_ThreeScale->SetText(QStringLiteral("3x"));
    Rb_Custom->SetText(MessageTexts[msgNewProjectCustom]);
    Lab_CustomWidth->setText(MessageTexts[msgWidth]);
    Lbl2->setText(MessageTexts[msgImageFormat]);
    Rb_PNG->SetText(QStringLiteral("PNG"));
    Rb_JPG->SetText(QStringLiteral("JPG"));
    // The tags serve as the file extensions.
    Rb_PNG->setProperty("tagString", QStringLiteral(".png"));
    Rb_JPG->setProperty("tagString", QStringLiteral(".jpg"));
    Lbl3->setText(MessageTexts[msgExportPictureImageQuality]);
    Lab_Margin->setText(MessageTexts[msgMargin]);
    Lab_Top->setText(MessageTexts[msgTop]);
    Lab_Bottom->setText(MessageTexts[msgBottom]);
    Lab_Left->setText(MessageTexts[msgLeft]);
    Lab_Right->setText(MessageTexts[msgRight]);
    Chk_ExportEffectiveArea->SetText(MessageTexts[msgExportPictureOnlyValidRect]);
    // Renews the count in the title, which SetTitle above has just replaced. Before
    // SetProjectManager there are no pages to count.
    if (FProjectManager)
        RefreshTarget();
}

// Mobile stands in while no page worker is set, so the rules have a platform to work with.
TWirePlatform TFrm_ExportImage::Platform() const
{
    return FPageWorker ? FPageWorker->ProjectParams().WirePlatform : TWirePlatform::WtMobile;
}

// Shows and hides the rows for the project's platform. Later blocks refine earlier ones, so their
// order counts: a platform given the border row by the first block can lose it in the next.
void TFrm_ExportImage::SetPageWorker(TWirePageWorker* AValue)
{
    FPageWorker = AValue;
    const TWirePlatform p = Platform();
    const TExportData* o = GetAppOption()->GetExportData();
    Chk_ShowFrame->SetText(ImgIsMobileOrPad(p) ? MessageTexts[msgExportPictureDeviceFrame]
                                            : MessageTexts[msgExportPictureFormBorder]);
    if (ImgIsMobileOrPad(p) || p == TWirePlatform::WtDesktop) {
        if (Chk_ShowFrame->isChecked()) {
            chk_Transparent->setChecked(false);
            chk_Transparent->setEnabled(false);
        } else {
            chk_Transparent->setChecked(o->IsPicTransparent);
        }
        Lay_Facade->setVisible(true);
        Layout_Border->setVisible(true);
    } else {
        chk_Transparent->setChecked(o->IsPicTransparent);
        Lay_Facade->setVisible(false);
        Layout_Border->setVisible(false);
        chk_IncludeOverComs->setChecked(false);
    }
    // This compares the order of the enumerators, so a platform added to TWirePlatform is treated
    // by where it is placed.
    if (int(p) > int(TWirePlatform::WtPad)) {
        Lyt_Scale->setVisible(true);
        Layout_Border->setVisible(false);
    }
    if (ImgIsMobileOrPad(p)) {
        Layout_Border->setVisible(true);
        // Frame and border exclude each other; a disabled box is also unticked, so that Choices
        // does not report it.
        Chk_AddBorder->setEnabled(!Chk_ShowFrame->isChecked());
        if (!Chk_AddBorder->isEnabled())
            Chk_AddBorder->setChecked(false);
    }
    if (ImgIsFreeSize(p))
        Lyt_Scale->setVisible(false);
    Layout10->setVisible(p == TWirePlatform::WtWeb || ImgIsFreeSize(p));
    Layout7->setVisible(p == TWirePlatform::WtWeb || ImgIsFreeSize(p));
    // isVisibleTo asks whether the row would show once the dialog does; isVisible would be false
    // for everything before that.
    Lab_Margin->setVisible(Layout7->isVisibleTo(this));
    Layout9->setVisible(ImgIsFreeSize(p));
    // The row with the left and right margins is hidden on web, but Choices reads its boxes all
    // the same, so they are set to zero.
    if (p == TWirePlatform::WtWeb) {
        SpinBox_MarginLeft->SetValue(0);
        SpinBox_MarginRight->SetValue(0);
    }
    // The width starts at that of the current page, rounded; LoadHistory replaces it if a custom
    // width was stored.
    if (FPageWorker && FPageWorker->CurrentPage() && FPageWorker->CurrentPage()->PageDocument())
        Sp_CustomWidth->SetValue(float(std::lround(FPageWorker->CurrentPage()->PageDocument()->PageSize().width())));
}

void TFrm_ExportImage::SetProjectManager(TProjectManager* AValue)
{
    FProjectManager = AValue;
    ScopeChange();
}

void TFrm_ExportImage::showEvent(QShowEvent* AEvent)
{
    TFrm_Dialog::showEvent(AEvent);
    // The rest runs once. A second pass would throw away the user's changes and connect the boxes
    // below again, drawing the preview twice per click.
    if (IsShow)
        return;
    RadioButton_Selected->setChecked(true);
    // Comes before EffectiveAreaChange, which writes its box into the stored options and would
    // overwrite the value still to be read. IsShow is still false here, so the handlers set off by
    // the loading draw nothing.
    LoadHistory();
    IsShow = true;
    EffectiveAreaChange();
    RefreshTarget();
    for (TKvCheckBox* c : {chk_IncludeOverComs, chk_IncludeCommentCom, chk_Transparent, Chk_AddBorder})
        connect(c, &QCheckBox::toggled, this, [this] { RefreshPreview(); });
}

void TFrm_ExportImage::LoadHistory()
{
    const TExportData* o = GetAppOption()->GetExportData();
    const TWirePlatform p = Platform();
    // Anything up to 1, a zero included, means 1x; 2 and 3 have their own buttons, and 4 or more
    // raises an error.
    if (o->PicZoomScale <= 1)
        RadioBtn_OneScale->setChecked(true);
    else if (o->PicZoomScale == 2)
        RadioBtn_TwoScale->setChecked(true);
    else if (o->PicZoomScale == 3)
        RadioBtn_ThreeScale->setChecked(true);
    else
        RaiseUnknownError();
    Rb_Custom->setChecked(o->PicIsCustomSize);
    // Called by hand because the toggle handler does not run when the button's state stays as it
    // was.
    CustomChange();
    if (!ImgIsMobileOrPad(p)) {
        // The tick moves to 1x before the custom button is hidden, so that a zoom the user can see
        // is chosen.
        if (Rb_Custom->isChecked())
            RadioBtn_OneScale->setChecked(true);
        Rb_Custom->setVisible(false);
        Lay_CustomSize->setVisible(false);
    }
    // Zero means no width was stored, and the page width from SetPageWorker stays.
    if (o->PicCustomSize != 0)
        Sp_CustomWidth->SetValue(float(o->PicCustomSize));
    chk_OpenFolder->setChecked(o->IsPicAfterOpenFolder);
    Chk_ShowFrame->setChecked(o->IsPicDisplayEquipment);
    (o->IsPicAllProject ? RadioButton_AllProject : RadioButton_Selected)->setChecked(true);
    // The frame box has to be set first; a stored border is dropped when the frame is on.
    Chk_AddBorder->setChecked(o->IsPicAddBorder && !Chk_ShowFrame->isChecked());
    chk_IncludeOverComs->setChecked(o->IsPicIncludeOutComs);
    chk_IncludeCommentCom->setChecked(o->IsPicIncludeCommentComs);
    (o->PicPictureExtension == QLatin1String(".jpg") ? Rb_JPG : Rb_PNG)->setChecked(true);
    LSB_Quality->SetValue(float(o->PicPictureQuality));
    Chk_ContianChildPage->setChecked(o->IsPicIncludeChildPage);
    Chk_ExportEffectiveArea->setChecked(o->IsPicEffectiveArea || (p != TWirePlatform::WtWeb && p != TWirePlatform::WtBlank));
    Chk_ShowHidePages->setChecked(o->IsShowHideNode);
    Lay_ShowNodeParentHidden->setEnabled(!Chk_ShowHidePages->isChecked());
    Chk_ShowNodeParentHidden->setChecked(o->IsShowNodeParentHidden);
    SpinBox_MarginLeft->SetValue(float(o->PicMarginLeft));
    SpinBox_MarginTop->SetValue(float(o->PicMarginTop));
    SpinBox_MarginRight->SetValue(float(o->PicMarginRight));
    SpinBox_MarginBottom->SetValue(float(o->PicMarginBottom));
    if (p == TWirePlatform::WtWeb) {
        SpinBox_MarginLeft->SetValue(0);
        SpinBox_MarginRight->SetValue(0);
    }
    // With PNG stored, Rb_JPG does not toggle and its handler has not run, so this call hides the
    // quality row. It comes last because it reads the frame and transparency boxes.
    JpgChange();
}

TExportImageChoices TFrm_ExportImage::Choices() const
{
    TExportImageChoices c;
    c.FilePath = edt_FilePath->text();
    c.Scope = FExportScope;
    c.PageNumbers = FPageNumbers;
    c.ZoomScale = RadioBtn_ThreeScale->isChecked() ? 3 : RadioBtn_TwoScale->isChecked() ? 2 : 1;
    // isHidden looks at the button itself. isVisible would turn false once the dialog closes, and
    // settings read after that would lose the custom width.
    c.Custom = Rb_Custom->isChecked() && !Rb_Custom->isHidden();
    c.CustomWidth = Sp_CustomWidth->Value();
    c.Transparent = chk_Transparent->isChecked();
    c.OpenFolder = chk_OpenFolder->isChecked();
    c.ShowFrame = Chk_ShowFrame->isChecked();
    c.IOS = Rb_IOS->isChecked();
    c.AddBorder = Chk_AddBorder->isChecked();
    c.IncludeOverComs = chk_IncludeOverComs->isChecked();
    c.IncludeComment = chk_IncludeCommentCom->isChecked();
    c.Jpg = Rb_JPG->isChecked();
    c.Quality = LSB_Quality->Value();
    c.ContainChildPage = Chk_ContianChildPage->isChecked();
    c.EffectiveArea = Chk_ExportEffectiveArea->isChecked();
    c.Margin = TBounds{SpinBox_MarginLeft->Value(), SpinBox_MarginTop->Value(), SpinBox_MarginRight->Value(),
                       SpinBox_MarginBottom->Value()};
    c.ShowHidePages = Chk_ShowHidePages->isChecked();
    c.ShowNodeParentHidden = Chk_ShowNodeParentHidden->isChecked();
    TWireAbstractDocument* doc = FProjectManager ? FProjectManager->GetDocument() : nullptr;
    c.ShowIndexTitle = doc && doc->ProjectParam()->Params.FIsShowIndexTitle;
    return c;
}

TExportPictureSetting TFrm_ExportImage::Setting() const { return ExportImage::SettingOf(Platform(), Choices()); }

void TFrm_ExportImage::SaveToHistory()
{
    TExportData* o = GetAppOption()->GetExportData();
    o->PicTargetDir = edt_FilePath->text();
    // A custom size is stored as zoom 1 beside its own flag, so LoadHistory meets one of the
    // values it accepts.
    o->PicZoomScale = Rb_Custom->isChecked() ? 1 : RadioBtn_ThreeScale->isChecked() ? 3 : RadioBtn_TwoScale->isChecked() ? 2 : 1;
    o->PicIsCustomSize = Rb_Custom->isChecked();
    o->PicCustomSize = int(std::lround(Sp_CustomWidth->Value()));
    o->IsPicTransparent = chk_Transparent->isChecked();
    o->IsPicAfterOpenFolder = chk_OpenFolder->isChecked();
    o->IsPicDisplayEquipment = Chk_ShowFrame->isChecked();
    o->IsPicAllProject = RadioButton_AllProject->isChecked();
    o->IsPicAddBorder = Chk_AddBorder->isChecked();
    o->IsPicIncludeOutComs = chk_IncludeOverComs->isChecked();
    o->IsPicIncludeCommentComs = chk_IncludeCommentCom->isChecked();
    o->PicPictureExtension = Extension_;
    o->PicPictureQuality = int(std::lround(LSB_Quality->Value()));
    o->IsPicIncludeChildPage = Chk_ContianChildPage->isChecked();
    o->IsPicEffectiveArea = Chk_ExportEffectiveArea->isChecked();
    o->PicMarginLeft = int(SpinBox_MarginLeft->Value());
    o->PicMarginTop = int(SpinBox_MarginTop->Value());
    o->PicMarginRight = int(SpinBox_MarginRight->Value());
    o->PicMarginBottom = int(SpinBox_MarginBottom->Value());
    o->IsShowHideNode = Chk_ShowHidePages->isChecked();
    o->IsShowNodeParentHidden = Chk_ShowNodeParentHidden->isChecked();
}

// Brings the folder, the page count and the title in line with the choices. Choices hands on the
// FPageNumbers set here, so a change to scope, child pages or hidden pages has to end in this
// call.
void TFrm_ExportImage::RefreshTarget()
{
    const QString target =
        ExportImage::ResolveTargetFolder(edt_FilePath->text(), GetAppOption()->GetExportData()->PicTargetDir);
    if (edt_FilePath->text() != target)
        edt_FilePath->setText(target);
    FPageNumbers = 0;
    TWireAbstractDocument* doc = FProjectManager ? FProjectManager->GetDocument() : nullptr;
    // Two selected nodes count as 2 with the child box off; with it on each adds its page count
    // from GetAllNodeCount, so nodes of 4 and 1 make 5.
    if (FExportScope == TProjectTreeScope::esSelNodes) {
        if (FProjectManager && FProjectManager->Display())
            for (TWireAbstractNode* node : FProjectManager->Display()->GetSelectedPages())
                FPageNumbers += Chk_ContianChildPage->isChecked()
                                    ? node->GetAllNodeCount(true, false, TNodeDataTypes{TNodeDataType::ndtPageData})
                                    : 1;
        Chk_ContianChildPage->setVisible(true);
    } else {
        // With the hidden-pages box on, the document's full count is used; otherwise the
        // parent-hidden box is passed on and helps decide which pages are left.
        if (doc)
            FPageNumbers = Chk_ShowHidePages->isChecked()
                               ? doc->GetAllPageCount()
                               : int(doc->GetAllPagesWithoutHide(Chk_ShowNodeParentHidden->isChecked()).size());
        Chk_ContianChildPage->setVisible(false);
    }
    SetTitle(MessageTexts[msgExportPictureCaption] + QStringLiteral(" - ")
             + FillPercent(MessageTexts[msgExportPageCountPending], {QString::number(FPageNumbers)}));
    edt_FilePath->setCursorPosition(int(edt_FilePath->text().size()));
}

void TFrm_ExportImage::ScopeChange()
{
    IProjectDisplay* display = FProjectManager ? FProjectManager->Display() : nullptr;
    if (!display)
        return;
    // The selection has to be renewed before the test below and before RefreshTarget, which counts
    // the same list.
    display->RefreshSelectedPages();
    if (display->GetSelectedPages().isEmpty())
        return;
    FExportScope = RadioButton_AllProject->isChecked() ? TProjectTreeScope::esWhole : TProjectTreeScope::esSelNodes;
    RefreshTarget();
}

// A frame rules out transparency, and on mobile and pad the border too. Taken off, they come back
// from the stored options and not from the last ticks in the dialog: with IsPicTransparent stored
// and PNG chosen, the box is unticked by the frame and ticked again without it.
void TFrm_ExportImage::ShowFrameChange()
{
    const TWirePlatform p = Platform();
    const TExportData* o = GetAppOption()->GetExportData();
    if (ImgIsMobileOrPad(p) || p == TWirePlatform::WtDesktop) {
        chk_Transparent->setEnabled(!Chk_ShowFrame->isChecked() && !Rb_JPG->isChecked());
        chk_Transparent->setChecked(chk_Transparent->isEnabled() && o->IsPicTransparent && !Rb_JPG->isChecked());
    }
    if (ImgIsMobileOrPad(p)) {
        Chk_AddBorder->setEnabled(!Chk_ShowFrame->isChecked());
        Chk_AddBorder->setChecked(Chk_AddBorder->isEnabled() && o->IsPicAddBorder);
    }
    if (IsShow)
        RefreshPreview();
    Lay_FaceType->setEnabled(Chk_ShowFrame->isChecked());
}

// JPG cannot hold transparency, so the box is cleared and disabled with it. Back on PNG it is
// enabled again unless a frame is shown, but stays empty, because keep needs the box to have been
// enabled beforehand.
void TFrm_ExportImage::JpgChange()
{
    const bool jpg = Rb_JPG->isChecked();
    Lyt_Quality->setVisible(jpg);
    // A frame tick left in a hidden row does not count, so web pages can still be transparent.
    const bool frameShown = Chk_ShowFrame->isChecked() && Lay_Facade->isVisibleTo(this);
    // Taken before setEnabled below changes the state it reads.
    const bool keep = chk_Transparent->isChecked() && !jpg && chk_Transparent->isEnabled();
    chk_Transparent->setEnabled(!jpg && !frameShown);
    chk_Transparent->setChecked(keep && chk_Transparent->isEnabled());
    Extension_ = jpg ? QStringLiteral(".jpg") : QStringLiteral(".png");
    RefreshPreview();
    if (FProjectManager)
        RefreshTarget();
}

void TFrm_ExportImage::CustomChange()
{
    // The width row shows only with its choice; shown, its layout gives it its height.
    Lay_CustomSize->setVisible(Rb_Custom->isChecked() && !Rb_Custom->isHidden());
}

void TFrm_ExportImage::EffectiveAreaChange()
{
    // Stored at once, while the other choices wait for SaveToHistory.
    GetAppOption()->GetExportData()->IsPicEffectiveArea = Chk_ExportEffectiveArea->isChecked();
    Layout7->setEnabled(Chk_ExportEffectiveArea->isChecked());
    Layout9->setEnabled(Chk_ExportEffectiveArea->isChecked());
    if (IsShow)
        RefreshPreview();
}

void TFrm_ExportImage::ShowHidePagesChange()
{
    RefreshTarget();
    // With hidden pages included RefreshTarget does not ask about hidden parents, so the choice is
    // greyed out.
    Lay_ShowNodeParentHidden->setEnabled(!Chk_ShowHidePages->isChecked());
}

void TFrm_ExportImage::BrowseFolder()
{
    const QString title = MessageTexts[msgSave];
    const QString start = edt_FilePath->text();
    const QString folder = ImgFolderChooser() ? ImgFolderChooser()(this, title, start)
                                           : QFileDialog::getExistingDirectory(this, title, start);
    if (!folder.isEmpty())
        edt_FilePath->setText(folder);
}

// Works out the size of the picture, fits it to the label, draws it with the current options and
// shows it. Does nothing before the first show or without a current page and shell frame.
void TFrm_ExportImage::RefreshPreview()
{
    if (!IsShow || !FPageWorker || !FPageWorker->CurrentPage() || !FPageWorker->ShellFrame())
        return;
    const TWirePlatform p = Platform();
    TPageWorkerSnapshotSubject subject(FPageWorker);
    QSizeF size = Chk_ShowFrame->isChecked() ? FPageWorker->ShellFrame()->ShellSize()
                                             : FPageWorker->ShellFrame()->ContentSize();
    size = QSizeF(std::round(size.width()), std::round(size.height()));
    if (p == TWirePlatform::WtWeb || ImgIsFreeSize(p)) {
        TWireRootGroup* root = FPageWorker->GetRootGroup();
        const QRectF worker = subject.SnapWorkerRect();
        if (Chk_ExportEffectiveArea->isChecked() && root && !root->Items().isEmpty()) {
            const QRectF r = root->GetAvailableComsRect(root->Items());
            // Web keeps the full page width and ends at the lowest component: a page 1200 wide
            // whose last component ends at 843.7 gives 1200 by 843. Blank and custom take the
            // components' rectangle as it is.
            size = p == TWirePlatform::WtWeb
                       ? QSizeF(std::trunc(FPageWorker->ProjectParams().FDefaultPageSize.width()), std::trunc(r.bottom()))
                       : r.size();
        } else {
            size = QSizeF(std::trunc(worker.width()), std::trunc(worker.height()));
        }
    }
    const QSize box = Img_Preview->size();
    float scale = 1;
    // The tighter side decides: a 375 by 812 page in a 384 by 384 label gives min(1.024, 0.473,
    // 1), so 0.473. The 1.0 keeps small pages from being enlarged, and an empty size keeps scale 1
    // instead of dividing by zero.
    if (size.width() > 0 && size.height() > 0)
        scale = float(std::min({box.width() / size.width(), box.height() / size.height(), 1.0}));
    FOptions = ExportImage::PreviewOptionsOf(p, Choices(), scale);
    {
        // The inner block ends the guard as soon as the picture is drawn, so the flag does not
        // stay on for the rest of the method.
        TRuntimeFlagGuard freeze(QStringLiteral("isFreezedWorker"), true);
        FPreviewImage = TExportBitmapUtil::SnapBitmapWithImg(FPageWorker, FOptions);
    }
    QImage shown = FPreviewImage;
    // The size above leaves out the margins, so the picture can still be larger than the label and
    // is then scaled down once more.
    if (!shown.isNull() && (shown.width() > box.width() || shown.height() > box.height()))
        shown = shown.scaled(box, Qt::KeepAspectRatio, Qt::SmoothTransformation);
    Img_Preview->setPixmap(QPixmap::fromImage(shown));
}

#include "moc_FormExportImage.cpp"
