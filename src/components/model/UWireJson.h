#pragma once
// Reading the built-in JSON resources: members by name without regard to case (the
// first of repeated members counts), and the lenient text the resources may hold.
#include <QByteArray>
#include <QString>
#include "Tavren/Tavren.JsonMembers.h"

// Removes commas before a closing brace or bracket and lower-cases bare True/False
// outside strings, so that hand-edited resources still parse.
QByteArray RelaxJsonText(const QByteArray& AText);

// The bytes of a built-in resource by name; empty when missing.
QByteArray ReadBuiltInResource(const QString& AName, bool* AFound = nullptr);
