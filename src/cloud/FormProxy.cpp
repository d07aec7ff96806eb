/*
 * Moves the proxy settings between the options file, the request layer and an editing dialog. The
 * dialog loads the stored settings when it is built, and CollectParams turns its fields back into
 * parameters for both the test and the OK button. A test runs on a thread of its own with the
 * values as typed, saved or not, and its answer returns through the main thread's queue. Only
 * closing with OK stores the settings and applies them to later requests.
 */
#include "cloud/FormProxy.h"

#include "Libs/KvComs/UAlert.h"
#include "PCommon/Consts/UWirefoldOptions.h"
#include "PCommon/Language/UMessageID.h"
#include "Tavren/Tavren.EncryptUtils.h"
#include "Tavren/Tavren.SecurityOption.h"
#include "Tavren/Service/UHttpUtilsEx.h"
#include "Tavren/Service/UServiceClient.h"
#include "Tavren/Service/UURLHelper.h"
#include "Tavren/UQueuedCall.h"

#include <QApplication>
#include <QComboBox>
#include <QFormLayout>
#include <QIntValidator>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QThread>

#include <atomic>

TProxyParams StoredProxyParams()
{
    const TProxyData* proxy = GetAppOption()->GetProxy();
    TProxyParams params;
    // The options and the request layer have separate proxy type enums that are converted by
    // number, here and in StoreProxyParams, so their values have to stay in step.
    params.ProxyType = TProxyType(int(proxy->ProxyType));
    params.IpAddress = proxy->ProxyIpAdress;
    params.Port = proxy->ProxyPort;
    params.UserName = proxy->ProxyUsername;
    params.Password = TDesUtil::DecryptString(proxy->ProxyPassword, GetOptionFilePassphrase());
    return params;
}

void StoreProxyParams(const TProxyParams& AParams)
{
    TProxyData* proxy = GetAppOption()->GetProxy();
    proxy->ProxyType = OptionTypes::TProxyType(int(AParams.ProxyType));
    proxy->ProxyIpAdress = AParams.IpAddress;
    proxy->ProxyPort = AParams.Port;
    proxy->ProxyUsername = AParams.UserName;
    // An empty password is stored as an empty string instead of being enciphered. The passphrase
    // has to be the one StoredProxyParams deciphers with, or the password cannot be read back.
    proxy->ProxyPassword =
        AParams.Password.isEmpty() ? QString() : TDesUtil::EncryptString(AParams.Password, GetOptionFilePassphrase());
    GetAppOption()->Save();
}

void ApplyStoredProxyParams()
{
    const TProxyParams params = StoredProxyParams();
    THttpRequestSetting::Instance().SetProxyParams(&params);
}

namespace {
std::atomic<int> gRunningTests { 0 };
}

int TTestProxy::Running() { return gRunningTests; }

// The count rises before the thread starts and falls in the queued call on the main thread, so
// Running covers the wait in the queue as well. The receiver is held weakly and checked only on
// the main thread; AProc may therefore capture it as a plain pointer, as TestConnection does with
// this.
void TTestProxy::Start(QObject* AReceiver, const QString& AURL, const TProxyParams& AParams,
                       std::function<void(const QString&)> AProc)
{
    QPointer<QObject> receiver(AReceiver);
    ++gRunningTests;
    // The thread works on its own copy of the parameters.
    QThread* thread = QThread::create([receiver, AURL, AParams, AProc] {
        const QString reply = THttpService::TestProxy(AParams, AURL);
        QueueCall(qApp, [receiver, reply, AProc] {
            // Counted down before the receiver is checked, so a test whose dialog has gone still
            // leaves the count, and AProc no longer sees its own test as running.
            --gRunningTests;
            if (receiver && AProc)
                AProc(reply);
        });
    });
    QObject::connect(thread, &QThread::finished, thread, &QObject::deleteLater);
    thread->start();
}

// Returns a reference to the one shared function, so assigning to the result changes how later
// outcomes are shown in all these dialogs.
std::function<void(const QString&)>& TFrmNetworkProxy::ResultProc()
{
    static std::function<void(const QString&)> proc = [](const QString& AText) { TAlert::Ok(AText); };
    return proc;
}

TFrmNetworkProxy::TFrmNetworkProxy(QWidget* AOwner) : TFrm_Dialog(AOwner)
{
    setObjectName(QStringLiteral("FrmNetworkProxy"));
    FType = new QComboBox(this);
    FType->setObjectName(QStringLiteral("TypeBox"));
    FAddress = new QLineEdit(this);
    FAddress->setObjectName(QStringLiteral("AddressEdit"));
    FPort = new QLineEdit(this);
    FPort->setObjectName(QStringLiteral("PortEdit"));
    FPort->setValidator(new QIntValidator(0, 65535, FPort));
    FUser = new QLineEdit(this);
    FUser->setObjectName(QStringLiteral("UserEdit"));
    FPassword = new QLineEdit(this);
    FPassword->setObjectName(QStringLiteral("PasswordEdit"));
    FPassword->setEchoMode(QLineEdit::Password);
    FBtnTest = new QPushButton(this);
    FBtnTest->setObjectName(QStringLiteral("BtnTest"));
    auto* form = new QFormLayout;
    // These names pair with the fields by position, and InitStringResource finds the labels by the
    // same names; a name changed in one place only leaves its label without text.
    const char* labels[] = { "LabType", "LabAddress", "LabPort", "LabUser", "LabPassword" };
    QWidget* fields[] = { FType, FAddress, FPort, FUser, FPassword };
    for (int i = 0; i < 5; ++i) {
        auto* label = new QLabel(this);
        label->setObjectName(QString::fromLatin1(labels[i]));
        form->addRow(label, fields[i]);
    }
    form->addRow(QString(), FBtnTest);
    // The content area must have a box layout, as the cast gives null for any other kind.
    qobject_cast<QBoxLayout*>(ContentArea()->layout())->addLayout(form);
    DoCreateInitia(TDialogButtonTypes(BtOk) | BtCancel, TDialogShortKeyTypes(StEscape), false);
    SetFormCanClose(true);
    resize(620 + KMarginLeft + KMarginRight, 200 + KMarginTop + KMarginBottom + 120);

    // The stored settings.
    const TProxyParams params = StoredProxyParams();
    // A stored type outside the three entries goes to the nearest one: 5 selects index 2. The
    // choice takes effect only if InitStringResource has already filled the box.
    FType->setCurrentIndex(qBound(0, int(params.ProxyType), 2));
    FAddress->setText(params.IpAddress);
    FPort->setText(QString::number(params.Port));
    FUser->setText(params.UserName);
    FPassword->setText(params.Password);
    connect(FType, &QComboBox::currentIndexChanged, this, &TFrmNetworkProxy::UpdateEnabled);
    connect(FBtnTest, &QPushButton::clicked, this, &TFrmNetworkProxy::TestConnection);
    // The type was set before its signal was connected, so the first enabling has to be done by
    // hand.
    UpdateEnabled();
}

void TFrmNetworkProxy::InitStringResource()
{
    SetTitle(MessageTexts[msgProxyCaption]);
    const TWireMessageID labels[] = { msgProxyType, msgProxyAddress, msgProxyProt, msgUsername, msgPassword };
    const char* names[] = { "LabType", "LabAddress", "LabPort", "LabUser", "LabPassword" };
    for (int i = 0; i < 5; ++i)
        if (auto* label = findChild<QLabel*>(QString::fromLatin1(names[i])))
            label->setText(MessageTexts[labels[i]]);
    // Clearing the box loses the selection, so the index is saved first and set again after the
    // new texts are in. An index of -1, from a box still empty, becomes 0.
    const int index = FType->currentIndex();
    FType->clear();
    FType->addItems({ MessageTexts[msgProxyNotUseProxy], MessageTexts[msgProxyUseHttpProxy], MessageTexts[msgProxyUseSocksProxy] });
    FType->setCurrentIndex(qMax(index, 0));
    FBtnTest->setText(MessageTexts[msgProxyConnectTest]);
}

void TFrmNetworkProxy::UpdateEnabled()
{
    // Index 0 is "no proxy", which needs neither an address nor a test; indexes 1 and 2 enable the
    // fields.
    SetFieldsEnabled(FType->currentIndex() > 0);
}

void TFrmNetworkProxy::SetFieldsEnabled(bool AEnabled)
{
    for (QWidget* w : std::initializer_list<QWidget*> { FAddress, FPort, FUser, FPassword, FBtnTest })
        w->setEnabled(AEnabled);
}

TProxyParams TFrmNetworkProxy::CollectParams() const
{
    TProxyParams params;
    // The index is used directly as the type, so the entries added in InitStringResource must keep
    // the enum's order: index 2, the SOCKS entry, becomes TProxyType(2).
    params.ProxyType = TProxyType(qMax(FType->currentIndex(), 0));
    params.IpAddress = FAddress->text().trimmed();
    params.Port = FPort->text().trimmed().toInt();   // an empty box counts as 0
    params.UserName = FUser->text().trimmed();
    params.Password = FPassword->text().trimmed();
    return params;
}

void TFrmNetworkProxy::TestConnection()
{
    const TProxyParams params = CollectParams();
    // The type box is locked as well, because changing it would run UpdateEnabled and bring the
    // fields and the test button back in the middle of a test.
    FType->setEnabled(false);
    SetFieldsEnabled(false);
    TTestProxy::Start(this, WireAddress(TWireAddress::ProxyTest), params,
                      [this](const QString& AReply) { TestFinished(AReply); });
}

void TFrmNetworkProxy::TestFinished(const QString& AReply)
{
    FType->setEnabled(true);
    UpdateEnabled();
    const TServiceReply reply = ReadServiceReply(AReply);
    // A blank reply counts as a failed connection, whatever ReadServiceReply makes of it.
    ResultProc()(MessageTexts[reply.Succeeded && !AReply.trimmed().isEmpty() ? msgProxyConnectSuccess : msgProxyConnectError]);
}

void TFrmNetworkProxy::done(int AResult)
{
    // Any result other than OK skips this block, so the stored and the active settings stay as
    // they were. It runs before the base class ends the dialog, so the new settings are in force
    // when Execute returns.
    if (AResult == mrOk) {
        const TProxyParams params = CollectParams();
        StoreProxyParams(params);
        THttpRequestSetting::Instance().SetProxyParams(&params);
    }
    TFrm_Dialog::done(AResult);
}

bool TFrmNetworkProxy::Execute(QWidget* AOwner)
{
    // The dialog lives only for this call; the reply of a test still running when it closes is
    // dropped by the receiver check in Start.
    TFrmNetworkProxy dialog(AOwner);
    dialog.exec();
    return dialog.ModalResult() == mrOk;
}

#include "moc_FormProxy.cpp"
