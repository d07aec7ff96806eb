#pragma once
// Vector outlines given as path-data text ("M0,0 L1,0 L1,1Z"), the form the light shapes
// and the stored outlines use, and their stretching onto a control's bounds.
#include <QPainterPath>
#include <QRectF>
#include <QString>

// Longest path-data text read; longer text is refused before parsing.
inline constexpr int kMaxPathDataChars = 256 * 1024;

// Parses path data into APath: the commands M L H V C S Q T A Z in absolute (upper case) and
// relative (lower case) form, numbers separated by commas and/or blanks, repeated argument
// groups continuing the last command (after M as L). Malformed or oversized text leaves
// APath empty and answers false.
bool ParseWirePathData(const QString& AText, QPainterPath& APath);

// The path with its bounding box scaled and moved onto ATarget. A side of zero extent is
// only moved (a straight line stays straight).
QPainterPath StretchPathToRect(const QPainterPath& APath, const QRectF& ATarget);
