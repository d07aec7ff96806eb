/*
 * Checks the Linux answers about network, screen, fonts and processes. The first two tests feed
 * fixed adapter lists and a fixed route table to static functions, so their results don't depend
 * on the machine. The last one asks the real machine through the single platform object, and
 * therefore mostly checks the form of the answers and their agreement with each other.
 */
#include <gtest/gtest.h>
#include "support/QtPrinters.h"

#include "Tavren/Tavren.Error.h"
#include "Tavren/UPlatform.Linux.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QGuiApplication>
#include <QRegularExpression>
#include <QScreen>
#include <QSysInfo>


using TAdapter = TLinuxPlatform::TAdapterInfo;

TEST(TLinuxPlatform, AdapterAnswersFollowConnectionState)
{
    // The three texts are the hardware address, the IP address and the gateway. Each sample below
    // lacks or zeroes one or two of them, to show which answer depends on which.
    const TAdapter connected{QStringLiteral("02:fc:0a:1b:2c:3d"), QStringLiteral("192.168.1.20"), QStringLiteral("192.168.1.1")};
    const TAdapter disconnected{QStringLiteral("ae:74:81:d2:4f:01"), QString(), QString()};
    const TAdapter noGateway{QStringLiteral("11:22:33:44:55:66"), QStringLiteral("10.0.0.5"), QString()};
    const TAdapter zeroAddress{QStringLiteral("aa:bb:cc:dd:ee:ff"), QStringLiteral("0.0.0.0"), QStringLiteral("10.0.0.1")};
    const TAdapter noHardware{QString(), QStringLiteral("10.8.0.2"), QStringLiteral("10.8.0.1")};
    const TAdapter zeroHardware{QStringLiteral("00:00:00:00:00:00"), QStringLiteral("10.9.0.2"), QStringLiteral("10.9.0.1")};

    const struct {
        const char* name;
        QList<TAdapter> adapters;
        QString all, using_, ips;
    } cases[] = {
        {"one connected, one not", {connected, disconnected},
         QStringLiteral("02-FC-0A-1B-2C-3D|AE-74-81-D2-4F-01"), QStringLiteral("02-FC-0A-1B-2C-3D"), QStringLiteral("192.168.1.20")},
        {"address without gateway", {disconnected, noGateway},
         QStringLiteral("AE-74-81-D2-4F-01|11-22-33-44-55-66"), QStringLiteral("11-22-33-44-55-66"), QString()},
        {"zero address", {zeroAddress}, QStringLiteral("AA-BB-CC-DD-EE-FF"), QString(), QString()},
        {"tunnels without hardware", {noHardware, zeroHardware, connected},
         QStringLiteral("02-FC-0A-1B-2C-3D"), QStringLiteral("02-FC-0A-1B-2C-3D"), QStringLiteral("192.168.1.20")},
        {"no adapters", {}, QString(), QString(), QString()},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(TLinuxPlatform::JoinMacAddresses(c.adapters, false), c.all);
        EXPECT_EQ(TLinuxPlatform::JoinMacAddresses(c.adapters, true), c.using_);
        EXPECT_EQ(TLinuxPlatform::JoinUsingIPAddresses(c.adapters), c.ips);
    }
}

TEST(TLinuxPlatform, DefaultGatewaysFromTheRouteTable)
{
    const QByteArray table =
        "Iface\tDestination\tGateway \tFlags\tRefCnt\tUse\tMetric\tMask\t\tMTU\tWindow\tIRTT\n"
        "eth0\t000200C0\t00000000\t0001\t0\t0\t0\t00FFFFFF\t0\t0\t0\n"
        "eth0\t00000000\t010200C0\t0003\t0\t0\t0\t00000000\t0\t0\t0\n"
        "eth0\t00000000\t020200C0\t0003\t0\t0\t100\t00000000\t0\t0\t0\n"
        "wlan0\t00000000\t0101A8C0\t0003\t0\t0\t600\t00000000\t0\t0\t0\n"
        "tun0\t00000000\t00000000\t0001\t0\t0\t0\t00000000\t0\t0\t0\n"
        "garbage line\n"
        "bad\t00000000\tXYZ\n";
    const QHash<QString, QString> gateways = TLinuxPlatform::ParseDefaultGateways(table);
    // Only eth0 and wlan0 remain: tun0 has a zero gateway, and the last two lines can't be parsed
    // and are skipped without spoiling the rest.
    EXPECT_EQ(gateways.size(), 2);
    EXPECT_EQ(gateways.value(QStringLiteral("eth0")), QStringLiteral("192.0.2.1")); // the first one
    EXPECT_EQ(gateways.value(QStringLiteral("wlan0")), QStringLiteral("192.168.1.1"));
    EXPECT_TRUE(TLinuxPlatform::ParseDefaultGateways(QByteArray()).isEmpty());
}

TEST(TLinuxPlatform, LiveAnswersOfThisMachine)
{
    TLinuxPlatform& platform = TLinuxPlatform::GetInstance();
    EXPECT_EQ(&platform, &TLinuxPlatform::GetInstance());
    TCustomPlatform& p = platform;

    EXPECT_EQ(p.GetAppVersionStr(), QStringLiteral("3.6.2.1"));
    EXPECT_EQ(p.GetComputerName(), QSysInfo::machineHostName());
    EXPECT_EQ(p.GetCPUID(), QString());
    // The request is refused with an exception and not silently ignored, so callers have to expect
    // one.
    EXPECT_THROW(p.SetWindowTopMost(nullptr), Exception);

    // Whatever the machine has, the answers keep their forms and agree with each other.
    const QRegularExpression macList(QStringLiteral("^([0-9A-F]{2}(-[0-9A-F]{2})+(\\|[0-9A-F]{2}(-[0-9A-F]{2})+)*)?$"));
    const QString all = p.GetMacAddress();
    EXPECT_TRUE(macList.match(all).hasMatch()) << all.toStdString();
    for (const QString& mac : p.GetUsingMacAddress().split(QLatin1Char('|'), Qt::SkipEmptyParts))
        EXPECT_TRUE(all.split(QLatin1Char('|')).contains(mac));
    // The first entry of the list, or an empty text when the list is empty.
    EXPECT_EQ(platform.GetWindowMacAddress(), all.section(QLatin1Char('|'), 0, 0));
    EXPECT_EQ(p.GetConnectionState(), !p.GetUsingIPAddress().isEmpty());

    QStringList processes;
    p.GetRuningApplication(processes);
    // The test program itself is the one process sure to be running, and it is listed by file name
    // without its folder.
    EXPECT_TRUE(processes.contains(QFileInfo(QCoreApplication::applicationFilePath()).fileName()));

    QStringList fonts{QStringLiteral("stale")};
    p.GetSystemFonts(fonts);
    // Needs this font to be installed on the machine that runs the test.
    EXPECT_TRUE(fonts.contains(QStringLiteral("DejaVu Sans")));
    // Compares neighbours without regard to case, so it finds names that are repeated directly
    // after one another.
    for (qsizetype i = 1; i < fonts.size(); ++i)
        EXPECT_NE(fonts.at(i).compare(fonts.at(i - 1), Qt::CaseInsensitive), 0);

    const QRect area = QGuiApplication::primaryScreen()->availableGeometry();
    EXPECT_EQ(p.GetAvailableScreenSize(), QPointF(area.width(), area.height()));
    // The answer must leave more than 39 pixels of the full height free: on a screen 1080 high it
    // has to be below 1041.
    EXPECT_LT(platform.GetScreenAvailableHeight(), QGuiApplication::primaryScreen()->geometry().height() - 39);
}
