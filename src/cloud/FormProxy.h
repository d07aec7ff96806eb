#pragma once
// The network proxy settings: edited in the options, applied to the request layer at
// once, and tested against the service with a request of their own.
#include "Libs/KvComs/UDialogForm.h"
#include "Tavren/Tavren.HttpUtils.h"

#include <QPointer>
#include <functional>

class QComboBox;
class QLineEdit;
class QPushButton;

// The stored settings as request parameters. The password is kept enciphered in the
// options file.
TProxyParams StoredProxyParams();
void StoreProxyParams(const TProxyParams& AParams);
// Applies the stored settings to every later request (done at start).
void ApplyStoredProxyParams();

// Runs the proxy test on a thread of its own and hands the reply text to the procedure on
// the main thread; nothing is handed over once the receiver has gone.
class TTestProxy : public QObject {
    Q_OBJECT
public:
    static void Start(QObject* AReceiver, const QString& AURL, const TProxyParams& AParams,
                      std::function<void(const QString& AReply)> AProc);
    // Tests whose thread has not yet handed its answer over.
    static int Running();
};

class TFrmNetworkProxy : public TFrm_Dialog {
    Q_OBJECT
public:
    explicit TFrmNetworkProxy(QWidget* AOwner = nullptr);
    // Shows the dialog modally; true when it ended with OK.
    static bool Execute(QWidget* AOwner);

    TProxyParams CollectParams() const;
    void TestConnection();
    // The test's answer: the fields come back and a message box tells the outcome.
    void TestFinished(const QString& AReply);
    // How the outcome is shown; tests replace it.
    static std::function<void(const QString& AText)>& ResultProc();

    QComboBox* TypeBox() const { return FType; }
    QLineEdit* AddressEdit() const { return FAddress; }
    QLineEdit* PortEdit() const { return FPort; }
    QLineEdit* UserEdit() const { return FUser; }
    QLineEdit* PasswordEdit() const { return FPassword; }
    QPushButton* TestButton() const { return FBtnTest; }

protected:
    void InitStringResource() override;
    void done(int AResult) override;

private:
    void UpdateEnabled();
    void SetFieldsEnabled(bool AEnabled);

    QComboBox* FType = nullptr;
    QLineEdit* FAddress = nullptr;
    QLineEdit* FPort = nullptr;
    QLineEdit* FUser = nullptr;
    QLineEdit* FPassword = nullptr;
    QPushButton* FBtnTest = nullptr;
};
