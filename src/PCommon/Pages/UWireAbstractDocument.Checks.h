// The document's own assertion and its last-resort error, shared by its units.
#pragma once
#include <QString>

#include "Tavren/Tavren.Error.h"

namespace DocumentChecks {

inline void Check(bool ACondition)
{
    if (!ACondition)
        throw EAssertionFailed(QStringLiteral("Assertion failure (PCommon/Pages/UWireAbstractDocument)"));
}

[[noreturn]] inline void RaiseUnknown()
{
    throw Exception(QStringLiteral("UnKnown Error."));
}

} // namespace DocumentChecks
