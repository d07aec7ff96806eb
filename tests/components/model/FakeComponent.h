#pragma once
// Helpers shared by the component model tests.
#include <QString>
#include "support/QtPrinters.h"
#include <QStringList>
#include <ostream>

// The value types that belong to a component take the real one.
#include "components/model/UWireComBase.h"

