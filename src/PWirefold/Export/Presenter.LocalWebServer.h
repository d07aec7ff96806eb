#pragma once
// The phone preview: a small floating panel over the main window that shows "preparing"
// while the project copy is written, then the QR code of the run address for the phone
// app, or an error with a help link. The presenter owns the local web server, prepares
// the copy it serves, reserves a port among the running instances and drives the view.
#include "Tavren/Framework/Mvp.Framework.h"

#include <QPointer>
#include <QString>
#include <QStringList>
#include <functional>
#include <memory>

class TProjectManager;
class TLocalWebServerManager;
class TLocalWebServerPresenter;

enum class TLocalWebServerStatus { lwLaunchBefore, lwLaunchSuccess, lwLaunchError };

// What the presenter asks of its view.
class ILocalWebServerView {
public:
    virtual ~ILocalWebServerView() = default;
    virtual void UpdateWebServerStatus(TLocalWebServerStatus AStatus, const QString& AError) = 0;
    // The project changed since the copy was made: offer a refresh.
    virtual void NotifyRefresh() = 0;
};

class TLocalWebServerPresenter : public Mvp::TMvpPresenter {
    Q_OBJECT
public:
    // The port without a multi-instance service.
    static constexpr int KDefaultWebPort = 6568;

    explicit TLocalWebServerPresenter(QObject* AOwner = nullptr);
    ~TLocalWebServerPresenter() override;

    // Stores the project, prepares its copy and tells the server the project's identity.
    void SetProjectManager(TProjectManager* AProjectManager);
    void SetActive(bool AValue);
    bool GetActive() const;
    QStringList GetIPList() const;
    // The server's address for the phone, with the session's key.
    QString GetRunURL() const;
    // Prepares the copy again; with the server running the view shows the code again.
    void GoRefresh();
    // After a save: the view offers a refresh while the server runs.
    void RefreshWebServer();
    // Lets the user choose among several local addresses, then rebinds.
    void GoShowIPListView();
    void GoClose();
    void GoHelpError();

signals:
    void Closed();

public:
    int WebPort() const { return FWebPort; }
    QString PreviewFilename() const { return FPreviewFilename; }
    TLocalWebServerManager* ServerManager() const { return FServerManager.get(); }
    ILocalWebServerView* LocalWebView() const { return FLocalWebView; }

protected:
    void DoShow() override;
    void DoCreateBinding(QWidget* AParent) override;
    void DoAlignView(Mvp::IMvpView* AView) override;

private:
    void PrepareCopy();
    void ShowStatus(TLocalWebServerStatus AStatus, const QString& AError = QString());

    QString FPreviewFilename;
    ILocalWebServerView* FLocalWebView = nullptr;
    QPointer<QWidget> FViewControl;
    std::unique_ptr<TLocalWebServerManager> FServerManager;
    int FWebPort = KDefaultWebPort;
    bool FPortReserved = false;
    QPointer<TProjectManager> FProjectManager;
};
