// A JSON file read whole, keeping its members' order, for checking what was written.
#pragma once
#include <QString>
#include <nlohmann/json.hpp>

#include "support/TestSupport.h"

namespace testsupport {

inline nlohmann::ordered_json readJson(const QString& AFileName)
{
    const QByteArray bytes = readFile(AFileName);
    return nlohmann::ordered_json::parse(bytes.constBegin(), bytes.constEnd());
}

} // namespace testsupport
