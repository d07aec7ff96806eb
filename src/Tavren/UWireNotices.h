#pragma once
// The editor's program-wide notices, as signals: any number of listeners connect, and a
// listener's connections end with it. Main thread only.
#include "Tavren/UWireTypes.h"

#include <QObject>

class TWireNotices : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;
Q_SIGNALS:
    // The open page may be edited or not: the canvas, the inspector, the outline and the
    // window open or close their editors.
    void PageLocked(const TWirePageLockedMessage& AMessage);
    // A page worker takes its page off the canvas: kinds that run timers stop them.
    void PageWorkerClearing(QObject* AWorker);
};
TWireNotices* WireNotices();
