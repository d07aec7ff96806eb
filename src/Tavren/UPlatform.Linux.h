#pragma once
// The platform questions answered on Linux: /proc, the network interfaces, the screens and
// fonts of Qt and the compiled-in program version.
#include "Tavren/UPlatform.h"

#include <QHash>
#include <QList>

class TLinuxPlatform : public TCustomPlatform {
public:
    // One network adapter as far as the address questions need it.
    struct TAdapterInfo {
        QString HardwareAddress; // as Qt writes it ("aa:bb:..."); empty when none
        QString FirstIP;         // first IPv4 address; empty while disconnected
        QString FirstGateway;    // first default gateway; empty when none
    };

    // The process-wide instance, made on first use.
    static TLinuxPlatform& GetInstance();

    QString GetComputerName() override;
    QString GetMacAddress() override;
    QString GetUsingMacAddress() override;
    QString GetUsingIPAddress() override;
    bool GetConnectionState() override;
    // Never called by the program; raises.
    void SetWindowTopMost(QWidget* form) override;
    QString GetAppVersionStr() override;
    QString GetCPUID() override;
    QPointF GetAvailableScreenSize() override;
    void GetSystemFonts(QStringList& list) override;
    void GetRuningApplication(QStringList& list) override;

    // The address of the first adapter with one (there is no adapter address hidden in
    // generated UUIDs here); empty when none.
    QString GetWindowMacAddress();
    // The screen height less a window caption and 40 (main thread only).
    int GetScreenAvailableHeight();

    // The adapters in the order the system lists them; loopback left out.
    static QList<TAdapterInfo> ReadAdapters();
    // Interface name -> first default gateway, from the text of /proc/net/route.
    static QHash<QString, QString> ParseDefaultGateways(const QByteArray& routeTable);
    // "aa:bb:cc:dd:ee:ff" -> "AA-BB-CC-DD-EE-FF"; empty for none or all zeros.
    static QString MacAddressText(const QString& hardwareAddress);
    static QString JoinMacAddresses(const QList<TAdapterInfo>& adapters, bool connectedOnly);
    static QString JoinUsingIPAddresses(const QList<TAdapterInfo>& adapters);
};
