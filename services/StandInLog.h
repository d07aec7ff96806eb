#pragma once
// The stand-in's log is its error output (and its standard output when both go to one
// file), which the run script sends to "wirefold-services.log". It holds the verification
// codes the stand-in "sends", so it is kept, but within a size: past it the file moves to
// "<log>.1" (replacing the one before) and a new one starts at the log's name.
#include <QtGlobal>

namespace standinlog {

// The size a log grows to by default before it moves aside.
constexpr qint64 KDefaultMaxBytes = qint64(8) << 20;

// Keeps the file behind the error output within maxBytes from now on; nothing when the
// error output is no file of its own (a terminal, a pipe). The stand-in's main calls it
// once: servers of the tests in the same process leave their runner's output alone.
void KeepBounded(qint64 maxBytes);

// Moves the log aside when it has grown past its bound; called before each request is
// served, so that what the request writes (its code) lands in the log under its name.
void Bound();

} // namespace standinlog
