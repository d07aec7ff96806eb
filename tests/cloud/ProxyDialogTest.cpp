// The network proxy dialog: fields follow the proxy type, OK stores and applies the
// settings, and the connection test runs through the stand-in acting as the proxy.
#include "support/AccountFixture.h"

#include "PCommon/Consts/UWirefoldOptions.h"
#include "PCommon/Language/UMessageID.h"
#include "cloud/FormProxy.h"

#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTcpServer>
#include <QTest>

// Swaps the dialog's shared result callback for one that collects each message in FResults, so a
// test can wait for the outcome of a connection test. The callback captures the fixture, so
// TearDown has to put the old one back before the fixture goes away.
class ProxyDialogTest : public AccountTest {
protected:
    void SetUp() override
    {
        AccountTest::SetUp();
        FOldProc = TFrmNetworkProxy::ResultProc();
        TFrmNetworkProxy::ResultProc() = [this](const QString& AText) { FResults << AText; };
    }
    void TearDown() override
    {
        TFrmNetworkProxy::ResultProc() = FOldProc;
        // Stored and applied proxy settings both outlive the dialog. Without resetting the two,
        // requests of a later test would still be sent through this test's proxy.
        StoreProxyParams(TProxyParams());
        THttpRequestSetting::Instance().SetProxyParams(nullptr);
        AccountTest::TearDown();
    }
    static TProxyParams Http(int port)
    {
        TProxyParams p;
        p.ProxyType = PtHttpProxy;
        p.IpAddress = "127.0.0.1";
        p.Port = port;
        p.UserName = "proxyuser";
        p.Password = "proxy-secret";
        return p;
    }
    QStringList FResults;
    std::function<void(const QString&)> FOldProc;
};

TEST_F(ProxyDialogTest, StoredSettingsFieldsAndOk)
{
    // Stored before the dialog is built, because the dialog fills its fields from the stored
    // settings; index 1 below matches PtHttpProxy.
    StoreProxyParams(Http(3128));
    EXPECT_NE(GetAppOption()->GetProxy()->ProxyPassword, "proxy-secret") << "the password is not stored in clear";
    TFrmNetworkProxy dialog;
    dialog.show();
    EXPECT_EQ(dialog.TypeBox()->currentIndex(), 1);
    EXPECT_EQ(dialog.AddressEdit()->text(), "127.0.0.1");
    EXPECT_EQ(dialog.PortEdit()->text(), "3128");
    EXPECT_EQ(dialog.PasswordEdit()->text(), "proxy-secret");
    EXPECT_EQ(dialog.PasswordEdit()->echoMode(), QLineEdit::Password);
    EXPECT_TRUE(dialog.TestButton()->isEnabled());

    dialog.TypeBox()->setCurrentIndex(0);
    for (QWidget* w : std::initializer_list<QWidget*> { dialog.AddressEdit(), dialog.PortEdit(), dialog.UserEdit(),
                                                       dialog.PasswordEdit(), dialog.TestButton() })
        EXPECT_FALSE(w->isEnabled()) << w->objectName().toStdString();
    QTest::keyClicks(dialog.PortEdit(), "x");   // digits only, and disabled anyway
    // Ends the dialog with the OK result directly, without a button click. With type 0 chosen,
    // this both stores the type and leaves no proxy parameters in place.
    dialog.SetModalResult(mrOk);
    EXPECT_EQ(int(GetAppOption()->GetProxy()->ProxyType), 0);
    EXPECT_EQ(THttpRequestSetting::Instance().ProxyParams(), nullptr) << "no proxy for later requests";
}

TEST_F(ProxyDialogTest, ConnectionTestThroughTheProxy)
{
    TFrmNetworkProxy dialog;
    dialog.show();
    dialog.TypeBox()->setCurrentIndex(1);
    QTest::keyClicks(dialog.AddressEdit(), "127.0.0.1");
    dialog.PortEdit()->setText(QString::number(FServer->port()));   // the stand-in serves as the proxy
    QTest::mouseClick(dialog.TestButton(), Qt::LeftButton);
    // The click only starts the test and returns, so the locked controls can be checked here
    // before the wait lets the answer in.
    EXPECT_FALSE(dialog.TypeBox()->isEnabled());
    EXPECT_FALSE(dialog.TestButton()->isEnabled());
    ASSERT_TRUE(testsupport::waitUntil([&] { return !FResults.isEmpty(); }, 15000));
    // Taking the message out empties FResults again, so the second wait below can only end on the
    // second test's result.
    EXPECT_EQ(FResults.takeFirst(), MessageTexts[msgProxyConnectSuccess]);
    EXPECT_TRUE(dialog.TestButton()->isEnabled());
    EXPECT_TRUE(FServer->recorded().back().viaProxy);

    // A port where nothing listens.
    QTcpServer probe;
    // Listening without a port number lets the system pick a free one. Closing the probe then
    // leaves a port number that was valid a moment ago but has no listener.
    ASSERT_TRUE(probe.listen(QHostAddress::LocalHost));
    const int closedPort = probe.serverPort();
    probe.close();
    dialog.PortEdit()->setText(QString::number(closedPort));
    QTest::mouseClick(dialog.TestButton(), Qt::LeftButton);
    ASSERT_TRUE(testsupport::waitUntil([&] { return !FResults.isEmpty(); }, 15000));
    EXPECT_EQ(FResults.takeFirst(), MessageTexts[msgProxyConnectError]);
    EXPECT_TRUE(dialog.AddressEdit()->isEnabled());
    dialog.SetModalResult(mrCancel);
    EXPECT_EQ(THttpRequestSetting::Instance().ProxyParams(), nullptr) << "Cancel applies nothing";
}

TEST_F(ProxyDialogTest, ClosingDuringATestShowsNothing)
{
    StandInFault slow = MakeFault(StandInFault::Delay, 1000);
    slow.path = "/test/proxy";
    FServer->injectFault(slow);
    {
        // The inner scope destroys the dialog while its request is still held back by the delay,
        // so the answer finds no dialog to report to.
        TFrmNetworkProxy dialog;
        dialog.TypeBox()->setCurrentIndex(1);
        dialog.AddressEdit()->setText("127.0.0.1");
        dialog.PortEdit()->setText(QString::number(FServer->port()));
        dialog.TestConnection();
    }
    // Seeing the request first proves that the test was really sent. Only then do a running count
    // of zero and an empty FResults show that the answer was dropped, not that nothing ever
    // started.
    ASSERT_TRUE(FServer->waitForRequests(1, 5000));
    // The delayed answer arrives and is dropped.
    ASSERT_TRUE(testsupport::waitUntil([] { return TTestProxy::Running() == 0; }, 10000));
    EXPECT_TRUE(FResults.isEmpty());
}
