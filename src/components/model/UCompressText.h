#pragma once
// Texts kept inside undo commands: UTF-16LE bytes in a zlib stream (RFC 1950) at the
// default level.
#include <QByteArray>
#include <QString>

QByteArray CompressText(const QString& AText);
// Raises on data that is not such a stream (or inflates beyond the bound).
QString DecompressText(const QByteArray& AData);
