#pragma once
// How a prototype looks in a browser, offline (the HTML package) or online (a published
// project): control panel, QR code, iOS guide, hidden pages, tool bar, launcher icon and,
// online, the share password. The choices come from and go back to the export options;
// the link and remark display always follows the application's preview options.
#include "Tavren/Service/UHttpUtilsEx.h"
#include "Tavren/UWireTypes.h"

#include <QWidget>
#include <functional>

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QToolButton;

class TFrm_HtmlOptions : public QWidget {
    Q_OBJECT
public:
    // The icon file chosen for the launcher (empty: cancelled); tests answer it.
    static std::function<QString(const QString& AFilter)>& SelectIconFileHook();

    explicit TFrm_HtmlOptions(QWidget* AOwner = nullptr);

    void SetPreviewShellOS(TShellOS AValue) { FPreviewShellOS = AValue; }
    void SetIsOnline(bool AValue);
    void SetProjectPlatform(TWirePlatform AValue);
    const THtmlOptions& GetHtmlOptions();
    QString GetSharePassword() const;
    void SetSharePassword(const QString& AValue);
    void SaveOptions();
    // Loads the icon (the chosen file, else the icon file, else the built-in picture),
    // fitted into a square of at most 256 pixels, into the icon file; its path.
    QString LoadIcon(const QString& AChosenFile = QString());
    QString IconPath() const { return FIconPath; }

    QCheckBox* Chk_ShowControlPanel = nullptr;
    QWidget* Lay_QRCode = nullptr;
    QCheckBox* Chk_ShowQRCode = nullptr;
    QWidget* Layout6 = nullptr;
    QCheckBox* Chk_ShowInvitationInfo = nullptr;
    QWidget* Lay_iOSGuide = nullptr;
    QCheckBox* Chk_ShowiOSGuide = nullptr;
    QWidget* Lay_IsShowAllPageNode = nullptr;
    QCheckBox* Chk_IsShowAllPageNode = nullptr;
    QCheckBox* Chk_IsShowTools = nullptr;
    QLabel* Lab_StartLogo = nullptr;
    QToolButton* FIconControl = nullptr;
    QWidget* Lay_BackgroundColor = nullptr;
    QWidget* Lay_ShellOS = nullptr;
    QComboBox* Cmb_Shell = nullptr;
    QWidget* Lay_PreviewDefaultSettings = nullptr;
    QWidget* Lay_Pwd = nullptr;
    QLabel* Lbl_Pwd = nullptr;
    QLineEdit* Edt_Pwd = nullptr;

private:
    void UpdateRows();
    QImage FIconPicture;
    TWirePlatform FProjectPlatform = TWirePlatform::WtMobile;
    bool FIsOnline = false;
    THtmlOptions FOptions;
    QString FIconPath;
    TShellOS FPreviewShellOS = TShellOS::SoIOS;
    TAlphaColor FBackgroundColor = 0;
};
