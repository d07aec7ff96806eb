#pragma once
// Members of a JSON object by name without regard to case (the first of repeated members
// counts), as the services' replies and the built-in resources are read. A missing member
// or one of another kind reads as the default.
#include <QString>
#include <QtGlobal>
#include <nlohmann/json_fwd.hpp>

using TWireJson = nlohmann::ordered_json;

// The first member whose name equals AName without regard to case; null when none or
// when AObject is not an object.
const TWireJson* FindJsonMember(const TWireJson& AObject, const char* AName);

QString JsonMemberString(const TWireJson& AObject, const char* AName);
qint64 JsonMemberInt(const TWireJson& AObject, const char* AName, qint64 ADefault = 0);
double JsonMemberFloat(const TWireJson& AObject, const char* AName, double ADefault = 0);
bool JsonMemberBool(const TWireJson& AObject, const char* AName, bool ADefault = false);
