/*
 * Answers questions about the Linux machine from Qt, the /proc file system and the desktop:
 * network adapters, screen, fonts and running programs. The network answers start from
 * ReadAdapters, which joins Qt's interface list with the default gateways of the kernel's route
 * table; the Join methods then filter that list and turn it into "|"-separated text. Nothing is
 * cached, so each call reads the system afresh. Screen and font questions need a GUI application
 * object and give an empty result or zero without one.
 */
#include "Tavren/UPlatform.Linux.h"

#include "Tavren/Tavren.SystemUtils.h"
#include "Tavren/Wirefold.Version.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QFontDatabase>
#include <QGuiApplication>
#include <QNetworkInterface>
#include <QScreen>
#include <QStyle>
#include <QSysInfo>

#include <algorithm>

namespace {

// An adapter without an address may show an empty text or all zeros; both count as having none.
bool isUnset(const QString& address)
{
    return address.isEmpty() || address == QLatin1String("0.0.0.0");
}

// Route table addresses are the four bytes of the address in host (little-endian) order.
QString routeAddress(const QByteArray& hex)
{
    bool ok = false;
    const quint32 value = hex.toUInt(&ok, 16);
    if (!ok || hex.size() != 8)
        return {};
    return QStringLiteral("%1.%2.%3.%4")
        .arg(value & 0xFF).arg((value >> 8) & 0xFF).arg((value >> 16) & 0xFF).arg((value >> 24) & 0xFF);
}

// A file that cannot be opened gives no bytes, which callers treat like an empty one: no gateways,
// or no process name.
QByteArray readProcFile(const QString& path)
{
    QFile file(path);
    // /proc files report size 0: read until the end.
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

} // namespace

TLinuxPlatform& TLinuxPlatform::GetInstance()
{
    static TLinuxPlatform instance;
    return instance;
}

QString TLinuxPlatform::GetComputerName()
{
    return QSysInfo::machineHostName();
}

// Maps interface names to gateways. The columns used are interface, destination and gateway, and
// destination 00000000 marks a default route: "eth0 00000000 0101A8C0" gives eth0 the gateway
// 192.168.1.1. An empty table gives an empty map.
QHash<QString, QString> TLinuxPlatform::ParseDefaultGateways(const QByteArray& routeTable)
{
    QHash<QString, QString> gateways;
    const QList<QByteArray> lines = routeTable.split('\n');
    for (qsizetype i = 1; i < lines.size(); ++i) { // the first line names the columns
        // The columns are separated by tabs and padded with blanks; simplified() reduces each run
        // to one blank, so that the split yields no empty fields.
        const QList<QByteArray> fields = lines.at(i).simplified().split(' ');
        if (fields.size() < 3 || fields.at(1) != "00000000")
            continue;
        const QString gateway = routeAddress(fields.at(2));
        const QString iface = QString::fromLatin1(fields.at(0));
        // The first default route listed for an interface wins. A route without a gateway address
        // is passed over, so a later one can still supply it.
        if (!isUnset(gateway) && !gateways.contains(iface))
            gateways.insert(iface, gateway);
    }
    return gateways;
}

QList<TLinuxPlatform::TAdapterInfo> TLinuxPlatform::ReadAdapters()
{
    const QHash<QString, QString> gateways = ParseDefaultGateways(readProcFile(QStringLiteral("/proc/net/route")));
    QList<TAdapterInfo> adapters;
    const QList<QNetworkInterface> interfaces = QNetworkInterface::allInterfaces();
    for (const QNetworkInterface& iface : interfaces) {
        if (iface.flags().testFlag(QNetworkInterface::IsLoopBack))
            continue;
        TAdapterInfo info;
        info.HardwareAddress = iface.hardwareAddress();
        const bool connected = iface.flags().testFlag(QNetworkInterface::IsUp)
                               && iface.flags().testFlag(QNetworkInterface::IsRunning);
        // An adapter that is not connected stays in the list with its hardware address only.
        // GetMacAddress still reports it, while the filters on address and gateway drop it.
        if (connected) {
            for (const QNetworkAddressEntry& entry : iface.addressEntries()) {
                // Only IPv4 counts: an adapter with nothing but IPv6 addresses keeps an empty
                // FirstIP and is treated as unconnected by the filters.
                if (entry.ip().protocol() == QAbstractSocket::IPv4Protocol) {
                    info.FirstIP = entry.ip().toString();
                    break;
                }
            }
            info.FirstGateway = gateways.value(iface.name());
        }
        adapters.append(info);
    }
    return adapters;
}

// "00:1a:2b:3c:4d:5e" becomes "00-1A-2B-3C-4D-5E". A missing or all-zero address gives an empty
// text, which the Join methods leave out.
QString TLinuxPlatform::MacAddressText(const QString& hardwareAddress)
{
    const QStringList bytes = hardwareAddress.split(QLatin1Char(':'), Qt::SkipEmptyParts);
    if (bytes.isEmpty() || std::all_of(bytes.begin(), bytes.end(), [](const QString& b) { return b == QLatin1String("00"); }))
        return {};
    return bytes.join(QLatin1Char('-')).toUpper();
}

QString TLinuxPlatform::JoinMacAddresses(const QList<TAdapterInfo>& adapters, bool connectedOnly)
{
    QStringList texts;
    for (const TAdapterInfo& a : adapters) {
        const QString mac = MacAddressText(a.HardwareAddress);
        if (mac.isEmpty() || (connectedOnly && isUnset(a.FirstIP)))
            continue;
        texts.append(mac);
    }
    return texts.join(QLatin1Char('|'));
}

// Stricter than JoinMacAddresses with connectedOnly: an adapter also needs a default gateway, so
// one that reaches only its local network is not listed.
QString TLinuxPlatform::JoinUsingIPAddresses(const QList<TAdapterInfo>& adapters)
{
    QStringList texts;
    for (const TAdapterInfo& a : adapters)
        if (!isUnset(a.FirstIP) && !isUnset(a.FirstGateway) && !MacAddressText(a.HardwareAddress).isEmpty())
            texts.append(a.FirstIP);
    return texts.join(QLatin1Char('|'));
}

QString TLinuxPlatform::GetMacAddress()
{
    return JoinMacAddresses(ReadAdapters(), false);
}

QString TLinuxPlatform::GetUsingMacAddress()
{
    return JoinMacAddresses(ReadAdapters(), true);
}

QString TLinuxPlatform::GetUsingIPAddress()
{
    return JoinUsingIPAddresses(ReadAdapters());
}

bool TLinuxPlatform::GetConnectionState()
{
    // Connected as the desktop sees it: an adapter that is up, has an address and a way
    // out (a default gateway). Whether a far host answers is not part of the question.
    const QList<TAdapterInfo> adapters = ReadAdapters();
    // No hardware address is asked for here, so a tunnel without one can make this true while
    // GetUsingIPAddress gives an empty text.
    return std::any_of(adapters.begin(), adapters.end(),
                       [](const TAdapterInfo& a) { return !isUnset(a.FirstIP) && !isUnset(a.FirstGateway); });
}

void TLinuxPlatform::SetWindowTopMost(QWidget*)
{
    RaiseUnknownError();
}

QString TLinuxPlatform::GetAppVersionStr()
{
    return WirefoldVersion();
}

QString TLinuxPlatform::GetCPUID()
{
    return {};
}

QPointF TLinuxPlatform::GetAvailableScreenSize()
{
    // The cast is null when there is no application object or only a console one; the screen list
    // exists only with a GUI application.
    const QScreen* screen = qobject_cast<QGuiApplication*>(QCoreApplication::instance())
                                ? QGuiApplication::primaryScreen() : nullptr;
    if (!screen)
        return {};
    const QRect area = screen->availableGeometry();
    return QPointF(area.width(), area.height());
}

void TLinuxPlatform::GetSystemFonts(QStringList& list)
{
    list.clear();
    if (!qobject_cast<QGuiApplication*>(QCoreApplication::instance()))
        return;
    for (const QString& family : QFontDatabase::families()) {
        // Compares only with the name kept last, so names that differ just in case are merged when
        // they follow each other; the first spelling stays.
        if (!list.isEmpty() && list.last().compare(family, Qt::CaseInsensitive) == 0)
            continue;
        list.append(family);
    }
}

// Appends to the list without clearing it, unlike GetSystemFonts. A program running as several
// processes appears once for each.
void TLinuxPlatform::GetRuningApplication(QStringList& list)
{
    QList<qint64> pids;
    const QStringList entries = QDir(QStringLiteral("/proc")).entryList(QDir::Dirs | QDir::NoDotAndDotDot);
    for (const QString& entry : entries) {
        bool ok = false;
        const qint64 pid = entry.toLongLong(&ok);
        // Only the folders with a number as their name are processes; the others in /proc are
        // skipped. Sorting the numbers rather than the texts puts 9 before 10.
        if (ok)
            pids.append(pid);
    }
    std::sort(pids.begin(), pids.end());
    for (const qint64 pid : pids) {
        const QString base = QStringLiteral("/proc/%1/").arg(pid);
        // The executable's file name; the short command name where the link is not ours
        // to read (other users' processes, kernel threads).
        QString name = QFileInfo(QFile::symLinkTarget(base + QStringLiteral("exe"))).fileName();
        if (name.isEmpty())
            name = QString::fromUtf8(readProcFile(base + QStringLiteral("comm"))).trimmed();
        // Both names are empty when, for example, the process ended after the folder was listed.
        if (!name.isEmpty())
            list.append(name);
    }
}

// The first adapter in Qt's order that has a usable hardware address, connected or not; empty when
// there is none.
QString TLinuxPlatform::GetWindowMacAddress()
{
    const QStringList macs = GetMacAddress().split(QLatin1Char('|'), Qt::SkipEmptyParts);
    return macs.isEmpty() ? QString() : macs.first();
}

int TLinuxPlatform::GetScreenAvailableHeight()
{
    const QScreen* screen = qobject_cast<QGuiApplication*>(QCoreApplication::instance())
                                ? QGuiApplication::primaryScreen() : nullptr;
    if (!screen)
        return 0;
    // The style belongs to QApplication, so with a plain QGuiApplication the title bar counts as
    // 0.
    const int caption = qobject_cast<QApplication*>(QCoreApplication::instance())
                            ? QApplication::style()->pixelMetric(QStyle::PM_TitleBarHeight) : 0;
    // Starts from the full screen height, not the area left free by panels: 1080 with a title bar
    // of 30 gives 1010.
    return screen->geometry().height() - caption - 40;
}
