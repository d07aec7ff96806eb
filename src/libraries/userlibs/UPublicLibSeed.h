#pragma once
// The public component libraries the service stand-in offers from its first start: a few
// libraries of our own, made from our kinds as a user's "Add to library" makes them, and
// written as library files (".wfl") that the stand-in takes as it starts.
#include <QString>
#include <QStringList>

// Writes the libraries as files into the folder (made when missing) and answers their
// file names. Raises ETavrenError when a library cannot be made or written.
QStringList WritePublicLibrarySeed(const QString& AFolder);

// The names of the libraries WritePublicLibrarySeed writes, in their order.
QStringList PublicLibrarySeedNames();
