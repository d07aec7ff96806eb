#pragma once
// Questions about the machine and the running program that account, update and report
// code send to the services or use for layout.
#include <QPointF>
#include <QString>
#include <QStringList>

class QWidget;

class TCustomPlatform {
public:
    virtual ~TCustomPlatform() = default;
    virtual QString GetComputerName() = 0;
    // Hardware addresses as "00-1A-2B-3C-4D-5E", joined by "|".
    virtual QString GetMacAddress() = 0;
    virtual QString GetUsingMacAddress() = 0;
    virtual QString GetUsingIPAddress() = 0;
    virtual bool GetConnectionState() = 0;
    virtual void SetWindowTopMost(QWidget* form) = 0;
    virtual QString GetAppVersionStr() = 0;
    virtual QString GetCPUID() = 0;
    // Width and height of the usable screen area (main thread only).
    virtual QPointF GetAvailableScreenSize() = 0;
    virtual void GetSystemFonts(QStringList& list) = 0;
    virtual void GetRuningApplication(QStringList& list) = 0;
};
