#pragma once
// Reading the built-in JSON resources: members by name without regard to case (the
// first of repeated members counts), and the lenient text the resources may hold.
#include <QByteArray>
#include <QString>
#include <nlohmann/json.hpp>

using TWireJson = nlohmann::ordered_json;

// The first member whose name equals AName without regard to case; null when none or
// when AObject is not an object.
const TWireJson* FindJsonMember(const TWireJson& AObject, const char* AName);

QString JsonMemberString(const TWireJson& AObject, const char* AName);
qint64 JsonMemberInt(const TWireJson& AObject, const char* AName, qint64 ADefault = 0);
double JsonMemberFloat(const TWireJson& AObject, const char* AName, double ADefault = 0);
bool JsonMemberBool(const TWireJson& AObject, const char* AName, bool ADefault = false);

// Removes commas before a closing brace or bracket and lower-cases bare True/False
// outside strings, so that hand-edited resources still parse.
QByteArray RelaxJsonText(const QByteArray& AText);

