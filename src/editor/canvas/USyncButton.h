#pragma once
// The sync-state picture drawn over a sync button: finished, pending (something to pull,
// push or resolve, or unsynced changes) or nothing. It lets every click through to the
// button under it and keeps to the button's top right corner.
#include "Tavren/UWireTypes.h"

#include <QImage>
#include <QWidget>

class TSyncButton : public QWidget {
    Q_OBJECT
public:
    explicit TSyncButton(QWidget* AButton);
    TSyncState SyncState() const { return FSyncState; }
    void SetSyncState(TSyncState AValue);

protected:
    void paintEvent(QPaintEvent* AEvent) override;
    bool eventFilter(QObject* AWatched, QEvent* AEvent) override;

private:
    void Place();
    TSyncState FSyncState = TSyncState::SyNone;
    QImage FPicture;
};
