/*
 * Builds the panel of browser display choices for a prototype and turns its state into a
 * THtmlOptions. The constructor fills the boxes from the application's export options, SetIsOnline
 * and SetProjectPlatform then decide which rows show, and GetHtmlOptions reads the boxes together
 * with the current preview options. The boxes reach the export options only through SaveOptions,
 * so a frame that is dropped without it leaves the stored choices as they were. The icon is
 * different: LoadIcon writes the icon file at once, in the constructor and again when the user
 * picks a picture.
 */
#include "cloud/personal/FrameHtmlOptions.h"

#include "Libs/KvLib/UKvGraphics.h"
#include "PCommon/Consts/UWirefoldOptions.h"
#include "PCommon/Language/UMessageID.h"
#include "PCommon/Language/UWireLanguage.h"
#include "Tavren/Tavren.AppFolders.h"
#include "Tavren/Tavren.SystemUtils.h"

#include <QBoxLayout>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QImageReader>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QSaveFile>
#include <QTemporaryFile>
#include <QToolButton>

namespace {

// UpdateRows also counts with this height when it fixes the height of the frame, so a change here
// moves both.
constexpr int kRowHeight = 28;

// Wraps a control in a row of fixed height, pushed to the left by the stretch; a null AContent
// gives an empty row. The row becomes a child of AParent but joins no layout: the caller adds it
// to one, or hides it, or it would lie over the top left corner of the frame.
QWidget* OptionRow(QWidget* AParent, const char* AName, QWidget* AContent)
{
    auto* row = new QWidget(AParent);
    row->setObjectName(QString::fromLatin1(AName));
    row->setFixedHeight(kRowHeight);
    auto* l = new QHBoxLayout(row);
    l->setContentsMargins(0, 0, 0, 0);
    if (AContent) {
        // The control arrives without a parent; from here on the row owns it and deletes it.
        AContent->setParent(row);
        l->addWidget(AContent);
    }
    l->addStretch();
    return row;
}

// The box has no parent yet, so it must be handed to OptionRow, which takes ownership.
QCheckBox* OptionCheck(const char* AName)
{
    auto* c = new QCheckBox;
    c->setObjectName(QString::fromLatin1(AName));
    return c;
}

// The launcher icon when the user chose none: a plain mark of our own.
QImage DefaultIconPicture()
{
    QImage image(128, 128, QImage::Format_ARGB32_Premultiplied);
    // A new QImage holds uninitialised pixels: without this fill the margin and the cut corners
    // would show garbage.
    image.fill(Qt::transparent);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    p.setBrush(QColor::fromRgba(0xFFFE4066));
    p.setPen(Qt::NoPen);
    // Starts at 8 and is 112 wide, so it ends at 120 and leaves a clear margin of 8 pixels on each
    // side of the 128.
    p.drawRoundedRect(QRectF(8, 8, 112, 112), 24, 24);
    p.setPen(Qt::white);
    QFont f = p.font();
    f.setPixelSize(72);
    f.setBold(true);
    p.setFont(f);
    p.drawText(QRectF(8, 8, 112, 112), Qt::AlignCenter, QStringLiteral("W"));
    return image;
}

} // namespace

// Returns a reference to one static shared by all frames, so a caller sets the hook by assigning
// to the result. It starts empty, and while it is empty the icon button opens the normal file
// dialog.
std::function<QString(const QString&)>& TFrm_HtmlOptions::SelectIconFileHook()
{
    static std::function<QString(const QString&)> hook;
    return hook;
}

TFrm_HtmlOptions::TFrm_HtmlOptions(QWidget* AOwner) : QWidget(AOwner)
{
    setObjectName(QStringLiteral("Frm_HtmlOptions"));
    auto* box = new QVBoxLayout(this);
    box->setContentsMargins(0, 0, 0, 0);
    box->setSpacing(0);
    Chk_ShowControlPanel = OptionCheck("Chk_ShowControlPanel");
    box->addWidget(OptionRow(this, "Lay_ShowControlPanel", Chk_ShowControlPanel));
    Chk_ShowQRCode = OptionCheck("Chk_ShowQRCode");
    Lay_QRCode = OptionRow(this, "Lay_QRCode", Chk_ShowQRCode);
    box->addWidget(Lay_QRCode);
    Chk_ShowInvitationInfo = OptionCheck("Chk_ShowInvitationInfo");
    Layout6 = OptionRow(this, "Layout6", Chk_ShowInvitationInfo);
    Chk_ShowInvitationInfo->hide();
    // Its only box is hidden: the row goes too, or it leaves an empty gap.
    Layout6->hide();
    box->addWidget(Layout6);
    Chk_ShowiOSGuide = OptionCheck("Chk_ShowiOSGuide");
    Lay_iOSGuide = OptionRow(this, "Lay_iOSGuide", Chk_ShowiOSGuide);
    box->addWidget(Lay_iOSGuide);
    Chk_IsShowAllPageNode = OptionCheck("Chk_IsShowAllPageNode");
    Lay_IsShowAllPageNode = OptionRow(this, "Lay_IsShowAllPageNode", Chk_IsShowAllPageNode);
    box->addWidget(Lay_IsShowAllPageNode);
    Chk_IsShowTools = OptionCheck("Chk_IsShowTools");
    box->addWidget(OptionRow(this, "Lay_IsShowTools", Chk_IsShowTools));

    auto* logo = new QWidget(this);
    logo->setObjectName(QStringLiteral("Lay_StartLogo"));
    auto* logoRow = new QHBoxLayout(logo);
    logoRow->setContentsMargins(0, 4, 0, 4);
    Lab_StartLogo = new QLabel(logo);
    Lab_StartLogo->setObjectName(QStringLiteral("Lab_StartLogo"));
    FIconControl = new QToolButton(logo);
    FIconControl->setObjectName(QStringLiteral("FIconControl"));
    FIconControl->setFixedSize(48, 48);
    FIconControl->setIconSize(QSize(44, 44));
    FIconControl->setCursor(Qt::PointingHandCursor);
    logoRow->addWidget(Lab_StartLogo);
    logoRow->addWidget(FIconControl);
    logoRow->addStretch();
    box->addWidget(logo);

    // Rows kept for the options they carry, never shown.
    Lay_BackgroundColor = OptionRow(this, "Lay_BackgroundColor", nullptr);
    Lay_BackgroundColor->hide();
    // The user never sees this combo, yet it carries a value: SetProjectPlatform fills it and
    // SaveOptions stores its current text as HtmlShellOS.
    Cmb_Shell = new QComboBox;
    Cmb_Shell->setObjectName(QStringLiteral("Cmb_Shell"));
    Lay_ShellOS = OptionRow(this, "Lay_ShellOS", Cmb_Shell);
    Lay_ShellOS->hide();
    Lay_PreviewDefaultSettings = OptionRow(this, "Lay_PreviewDefaultSettings", nullptr);
    Lay_PreviewDefaultSettings->hide();

    Lay_Pwd = new QWidget(this);
    Lay_Pwd->setObjectName(QStringLiteral("Lay_Pwd"));
    // 4 pixels taller than an option row, 32 in all; UpdateRows reads the height from the widget,
    // so it follows a change made here.
    Lay_Pwd->setFixedHeight(kRowHeight + 4);
    auto* pwd = new QHBoxLayout(Lay_Pwd);
    pwd->setContentsMargins(0, 0, 0, 0);
    Lbl_Pwd = new QLabel(Lay_Pwd);
    Lbl_Pwd->setObjectName(QStringLiteral("Lbl_Pwd"));
    Edt_Pwd = new QLineEdit(Lay_Pwd);
    Edt_Pwd->setObjectName(QStringLiteral("Edt_Pwd"));
    Edt_Pwd->setMaxLength(12);
    // Shown while typed, masked otherwise: it is a secret to pass on, not to display.
    Edt_Pwd->setEchoMode(QLineEdit::PasswordEchoOnEdit);
    pwd->addWidget(Lbl_Pwd);
    pwd->addWidget(Edt_Pwd, 1);
    box->addWidget(Lay_Pwd);
    box->addStretch();

    Chk_ShowControlPanel->setText(MessageTexts[msgExportHtmlShowControlPanel]);
    Chk_ShowQRCode->setText(MessageTexts[msgExportHtmlShowQRCode]);
    Chk_ShowiOSGuide->setText(MessageTexts[msgExportHtmlShowiOSGuide]);
    Chk_IsShowAllPageNode->setText(MessageTexts[msgExportHtmlShowAllPages]);
    Chk_IsShowTools->setText(MessageTexts[msgExportHtmlShowPreviewTools]);
    Lab_StartLogo->setText(MessageTexts[msgExportHtmlStartIcon]);
    Lbl_Pwd->setText(MessageTexts[msgCloudSharePasswordProtect]);
    // Without a language manager the text counts as not Chinese and the label gets the minimum
    // width.
    const bool chinese = LanguageManager()
        && (LanguageManager()->CurrentLanguageID().LangCode == TWireLangCode::zh_CN
            || LanguageManager()->CurrentLanguageID().LangCode == TWireLangCode::zh_TW);
    // At least the width the option rows above leave for their names; a longer text
    // takes its own width from the edit beside it.
    if (!chinese)
        Lbl_Pwd->setMinimumWidth(120);

    const TExportData* exportData = GetAppOption()->GetExportData();
    Chk_ShowControlPanel->setChecked(exportData->IsHtmlShowControllerPanel);
    Chk_IsShowTools->setChecked(exportData->IsHtmlShowPreviewTools);
    Chk_ShowiOSGuide->setChecked(exportData->IsHtmlShowIOSGuide);
    Chk_ShowQRCode->setChecked(exportData->IsHtmlShowQRCode);
    Chk_ShowInvitationInfo->setChecked(exportData->IsHtmlShowInvitationInfo);
    Chk_IsShowAllPageNode->setChecked(exportData->IsHtmlShowAllPageNode);
    FIconPath = exportData->HtmlBrowserIcon;
    // The stored path is used only while its file still exists; otherwise a new file is made
    // below, and SaveOptions is what makes the application remember it.
    if (FIconPath.isEmpty() || !QFileInfo::exists(FIconPath)) {
        // A file of our own in the temporary folder, kept for the next export.
        EnsureDirectory(GetTempFolder());
        // Opening the object creates an empty file under a unique name, and with auto-removal off
        // the file outlives the object. If it cannot be created, the fixed name icon.png serves
        // instead.
        QTemporaryFile name(QDir(GetTempFolder()).filePath(QStringLiteral("icon-XXXXXX.png")));
        name.setAutoRemove(false);
        FIconPath = name.open() ? name.fileName() : QDir(GetTempFolder()).filePath(QStringLiteral("icon.png"));
    }
    // Must come before LoadIcon, which falls back to this picture when the icon file is empty, as
    // one just created above is.
    FIconPicture = DefaultIconPicture();
    LoadIcon();
    FBackgroundColor = GetAppOption()->GetPreview()->PreviewBackgroundColor;

    connect(FIconControl, &QToolButton::clicked, this, [this] {
        const QString filter = MessageTexts[msgExportHtmlIconFile] + QStringLiteral(" (*.png *.jpg *.bmp)");
        // An empty name means the choice was cancelled, and the icon stays as it is.
        const QString file = SelectIconFileHook() ? SelectIconFileHook()(filter)
                                                  : QFileDialog::getOpenFileName(this, QString(), QString(), filter);
        if (!file.isEmpty())
            LoadIcon(file);
    });
    // At this point the frame is offline and for a phone, by the defaults of its fields, so the QR
    // code and password rows start hidden.
    UpdateRows();
}

// Reads from one path and writes to another: a chosen file is only the source, while the result
// goes into FIconPath in PNG form. The returned path is therefore the same before and after a
// choice.
QString TFrm_HtmlOptions::LoadIcon(const QString& AChosenFile)
{
    const QString source = AChosenFile.isEmpty() ? FIconPath : AChosenFile;
    QImage bitmap;
    if (!source.isEmpty() && QFileInfo::exists(source)) {
        // The reader lives only in this block, so the file is closed again before QSaveFile
        // replaces it; with no chosen file, source and target are the same path.
        QImageReader reader(source);
        bitmap = reader.read();
    }
    // The icon file of our own may hold no picture yet (made empty on the first run, or
    // damaged): the default, or the last good icon, is written into it. A chosen file that is
    // no picture changes nothing.
    if (bitmap.isNull() && AChosenFile.isEmpty())
        bitmap = FIconPicture;
    if (!bitmap.isNull()) {
        MakeSquareThumbnail(bitmap, 256);
        // The last good icon stays when the new one cannot be written.
        QSaveFile out(FIconPath);
        // QSaveFile collects the data in a temporary file, and only commit puts it in place of the
        // old icon.
        if (out.open(QIODevice::WriteOnly) && bitmap.save(&out, "PNG"))
            out.commit();
        else
            out.cancelWriting();
        // Becomes the fallback for the next LoadIcon call without a chosen file.
        FIconPicture = bitmap;
        FIconControl->setIcon(QIcon(QPixmap::fromImage(bitmap)));
    }
    return FIconPath;
}

void TFrm_HtmlOptions::SetIsOnline(bool AValue)
{
    FIsOnline = AValue;
    UpdateRows();
}

// Refills the shell combo with the names that fit the platform and selects the stored one. A
// stored name from another platform falls back to the first entry: "Android" selects index 1 for a
// phone, but "Tablet" selects index 0, the iPhone.
void TFrm_HtmlOptions::SetProjectPlatform(TWirePlatform AValue)
{
    FProjectPlatform = AValue;
    UpdateRows();
    const QString shell = GetAppOption()->GetExportData()->HtmlShellOS;
    // The method may be called again for another platform; without clearing, the names would pile
    // up.
    Cmb_Shell->clear();
    switch (AValue) {
    case TWirePlatform::WtMobile:
        Cmb_Shell->addItems({QStringLiteral("iPhone"), QStringLiteral("Android")});
        Cmb_Shell->setCurrentIndex(shell == QLatin1String("Android") ? 1 : 0);
        break;
    case TWirePlatform::WtPad:
        Cmb_Shell->addItems({QStringLiteral("iPad"), QStringLiteral("Tablet")});
        Cmb_Shell->setCurrentIndex(shell == QLatin1String("Tablet") ? 1 : 0);
        break;
    case TWirePlatform::WtWeb:
        Cmb_Shell->addItem(QStringLiteral("wb"));
        break;
    case TWirePlatform::WtDesktop:
        Cmb_Shell->addItem(QStringLiteral("desktop"));
        break;
    case TWirePlatform::WtBlank:
    case TWirePlatform::WtCustom:
        Cmb_Shell->addItem(QString());
        break;
    }
}

// Must run after each change of FIsOnline or FProjectPlatform, as both setters do, since the
// visible rows and the fixed height depend on the two.
void TFrm_HtmlOptions::UpdateRows()
{
    const bool mobile = IsMobilePlatform(FProjectPlatform);
    Lay_QRCode->setVisible(FIsOnline && mobile);
    Lay_iOSGuide->setVisible(mobile);
    Lay_Pwd->setVisible(FIsOnline);
    int h = 60;
    // isHidden tells whether the row itself was hidden. isVisible would be false for every row
    // until the frame is on screen, and the height would come out too small.
    for (QWidget* row : {Lay_QRCode, Layout6, Lay_Pwd, Lay_PreviewDefaultSettings})
        if (!row->isHidden())
            h += row->height();
    // The five row heights are added whatever is shown, so hiding the iOS guide does not shrink
    // the frame. Offline this gives 60 + 140 = 200; online with the QR code row and the password
    // row it gives 60 + 28 + 32 + 140 = 260.
    setFixedHeight(h + 5 * kRowHeight);
}

// Returns a reference to a member that the next call overwrites, so a caller who needs the values
// later must copy them. Boxes in hidden rows are read too.
const THtmlOptions& TFrm_HtmlOptions::GetHtmlOptions()
{
    FOptions.ShowControlPanel = Chk_ShowControlPanel->isChecked();
    FOptions.IsShowPreviewTools = Chk_IsShowTools->isChecked();
    FOptions.ShowQRCode = Chk_ShowQRCode->isChecked();
    FOptions.ShowIOSGuide = Chk_ShowiOSGuide->isChecked();
    FOptions.IsShowAllPageNode = Chk_IsShowAllPageNode->isChecked();
    switch (FProjectPlatform) {
    case TWirePlatform::WtMobile:
        // The shell follows FPreviewShellOS, set through SetPreviewShellOS, and not the hidden
        // combo.
        FOptions.ShellOS = FPreviewShellOS == TShellOS::SoIOS ? QStringLiteral("iPhone") : QStringLiteral("Android");
        break;
    case TWirePlatform::WtPad:
        FOptions.ShellOS = FPreviewShellOS == TShellOS::SoIOS ? QStringLiteral("iPad") : QStringLiteral("Tablet");
        break;
    case TWirePlatform::WtWeb: FOptions.ShellOS = QStringLiteral("web"); break;
    case TWirePlatform::WtDesktop: FOptions.ShellOS = QStringLiteral("desktop"); break;
    // FOptions lives on between calls, so a shell left from an earlier platform has to be cleared
    // here.
    default: FOptions.ShellOS.clear(); break;
    }
    FOptions.BrowserIcon = FIconPath;
    // Read on every call, so preview settings changed while the frame is open still take effect.
    const TPreviewData* preview = GetAppOption()->GetPreview();
    FOptions.BackgroundColor = preview->PreviewBackgroundColor;
    FOptions.AlwayDisplayLink = preview->IsPreviewDisplayLinkArea;
    FOptions.DisplayLinkWhenMouseOver = preview->IsPreviewLinkAreaWhenHover;
    FOptions.DisplayRemarkWhenMouseOver = preview->IsPreviewDisplayRemark;
    FOptions.DisplayMarkupCom = preview->IsPreviewDisplayCommentComs;
    FOptions.HintLinks = preview->IsHintLinksWhenClick;
    FOptions.ScrollRemarks = preview->IsScrollComments;
    FOptions.DisplayRemarkFlag = preview->IsShowRemarkFlag;
    return FOptions;
}

QString TFrm_HtmlOptions::GetSharePassword() const
{
    // This is the real text; the echo mode masks only what is drawn.
    return Edt_Pwd->text();
}

// The limit of 12 characters holds here too: of a longer value the edit keeps the first 12.
void TFrm_HtmlOptions::SetSharePassword(const QString& AValue)
{
    Edt_Pwd->setText(AValue);
}

// Copies the choices into the shared export options first and then saves them in one go.
void TFrm_HtmlOptions::SaveOptions()
{
    TExportData* exportData = GetAppOption()->GetExportData();
    exportData->IsHtmlShowControllerPanel = Chk_ShowControlPanel->isChecked();
    exportData->IsHtmlShowPreviewTools = Chk_IsShowTools->isChecked();
    exportData->IsHtmlShowIOSGuide = Chk_ShowiOSGuide->isChecked();
    exportData->IsHtmlShowQRCode = Chk_ShowQRCode->isChecked();
    // Its box is never shown, so the value loaded by the constructor goes back unchanged.
    exportData->IsHtmlShowInvitationInfo = Chk_ShowInvitationInfo->isChecked();
    exportData->IsHtmlShowAllPageNode = Chk_IsShowAllPageNode->isChecked();
    // SetProjectPlatform must have run before: until then the combo is empty and an empty name
    // would be stored.
    exportData->HtmlShellOS = Cmb_Shell->currentText();
    exportData->HtmlBrowserIcon = FIconPath;
    exportData->HtmlBackgroundColor = FBackgroundColor;
    // The share password is never part of the options.
    GetAppOption()->Save();
}

#include "moc_FrameHtmlOptions.cpp"
