/*
 * Finds toasts by casting the application's widgets, hidden ones included, so a test can read
 * their text and duration or remove them without holding pointers to them.
 */
#pragma once
// The toasts on screen, as the user reads them.
#include "Libs/KvComs/UPromptWindows.h"

#include <QApplication>
#include <QLabel>
#include <QList>
#include <QString>

namespace testsupport {

struct TToastSeen {
    QString Text;
    int Duration = 0;
};

inline QList<TToastSeen> ShownToasts()
{
    QList<TToastSeen> out;
    for (QWidget* w : QApplication::allWidgets())
        if (auto* toast = qobject_cast<TToast*>(w))
            out.append({ toast->Label()->text(), toast->Duration() });
    return out;
}

inline void ClearToasts()
{
    for (QWidget* w : QApplication::allWidgets())
        if (auto* toast = qobject_cast<TToast*>(w))
            toast->deleteLater();
    // Runs the deferred deletions now, so a following ShownToasts no longer finds these toasts.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

} // namespace testsupport
