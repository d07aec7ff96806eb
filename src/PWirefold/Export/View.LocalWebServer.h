#pragma once
// The phone preview's panel, its address choice and the hint about the phone app.
#include "Libs/KvComs/UDialogForm.h"
#include "PWirefold/Export/Presenter.LocalWebServer.h"
#include "Tavren/Framework/View.Frame.h"

#include <QPointer>
#include <functional>

class QLabel;
class QListWidget;
class QPropertyAnimation;
class QPushButton;
class QToolButton;
class QCheckBox;
class TKvQRCode;

// The floating card: tool bar (help, close, options), the QR code or the error, and the
// info line with the phone-app link and the start / refresh button.
class TFrameLocalWebServer : public Mvp::TFrameView, public ILocalWebServerView {
    Q_OBJECT
public:
    Q_INVOKABLE explicit TFrameLocalWebServer(QWidget* AParent = nullptr);

    void SetPresenter(Mvp::TMvpPresenter* APresenter) override;
    void UpdateWebServerStatus(TLocalWebServerStatus AStatus, const QString& AError) override;
    void NotifyRefresh() override;
    void ShowView() override;

    TKvQRCode* QRCode() const { return FQRCode; }
    // Where the card rests over its parent.
    QPoint RestingPos() const;

    QWidget* Rectangle1 = nullptr;
    QToolButton* Img_help = nullptr;
    QToolButton* Img_Close = nullptr;
    QToolButton* Img_Set = nullptr;
    QWidget* Lay_QRCode = nullptr;
    QWidget* Lay_Error = nullptr;
    QToolButton* Image1 = nullptr;
    QLabel* Lab_error = nullptr;
    QLabel* Lab_Info = nullptr;
    QLabel* Lab_Download = nullptr;
    QPushButton* Btn_OK = nullptr;

private:
    // Makes the card as high as its content needs at its width.
    void FitHeight();

    TLocalWebServerPresenter* FPresenter = nullptr;
    TKvQRCode* FQRCode = nullptr;
    QPointer<QPropertyAnimation> FSlide;
};

// The choice of the local address the server binds to.
class TFrm_WebPreviewSetting : public TFrm_Dialog {
    Q_OBJECT
public:
    explicit TFrm_WebPreviewSetting(QWidget* AOwner = nullptr);
    void SetIPList(const QStringList& AList);
    // Selects the entry equal to the address (none when absent).
    void SetIP(const QString& AValue);
    // The selected entry, or the first one when none is selected.
    QString GetIP() const;

    QLabel* Lab_IPInfo = nullptr;
    QLabel* Lab_IP = nullptr;
    QListWidget* Lst_IPList = nullptr;

protected:
    void InitStringResource() override;
    void showEvent(QShowEvent* AEvent) override;

private:
    void SelectionChanged();
};

// Shown before the phone preview while the user wants it: the phone app is needed, or
// the project can be published instead.
class TForm_DownloadApp : public TFrm_Dialog {
    Q_OBJECT
public:
    // The modal result of "Publish now": the caller publishes and shows no preview.
    static constexpr int KModalResultAbort = 3;
    TForm_DownloadApp(QWidget* AOwner, TProjectManager* AProjectManager,
                      std::function<void(TProjectManager*)> APublish);

    QLabel* Txt_Msg = nullptr;
    QPushButton* Lbl_Download = nullptr;
    QPushButton* Btn_Publish = nullptr;
    QLabel* Txt_Publish = nullptr;
    QCheckBox* Chk_NoShow = nullptr;
    QPushButton* Btn_Helper = nullptr;
    QPushButton* Btn_OKay = nullptr;

protected:
    void InitStringResource() override;

private:
    QPointer<TProjectManager> FProjectManager;
    std::function<void(TProjectManager*)> FPublish;
};
