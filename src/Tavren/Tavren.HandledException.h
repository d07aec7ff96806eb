#pragma once
// Logging the exception a handler caught, so that no catch block loses an error unseen.
#include "Tavren/Tavren.Level.h"

#include <QString>

// Logs the exception being handled to the ROOT logger as "AWhere: <its message>"; call
// it inside a handler. A handler that falls back on a documented value for an expected
// failure logs at Debug.
void LogHandledException(const QString& AWhere, const TLevel& ALevel = TLevel::Warn());
