#pragma once
// Reading the built-in JSON resources: members by name without regard to case (the
// first of repeated members counts), and the lenient text the resources may hold.
#include <QByteArray>
#include <QString>
#include <string_view>

#include "Tavren/Tavren.JsonMembers.h"

// Removes commas before a closing brace or bracket and lower-cases bare True/False
// outside strings, so that hand-edited resources still parse.
QByteArray RelaxJsonText(const QByteArray& AText);


// How deep arrays and objects may nest in JSON read from outside (replies, serializer
// texts); deeper texts are refused before parsing, as copying, saving and freeing such
// a document recurses once per level.
constexpr int KMaxJsonDepth = 512;

// The deepest nesting of arrays and objects in the text (brackets inside strings do
// not count); stops counting once past ALimit.
int JsonNestingDepth(std::string_view AText, int ALimit = KMaxJsonDepth);
// Throws ETavrenError when the text nests deeper than AMaxDepth.
void CheckJsonDepth(std::string_view AText, int AMaxDepth = KMaxJsonDepth);

// The compact JSON text of the value in plain ASCII: every character below U+0020 or
// above U+007F is written as a \u escape (never as \t, \n and the like).
std::string DumpJsonAscii(const TWireJson& AValue);
