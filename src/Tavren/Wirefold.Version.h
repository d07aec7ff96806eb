#pragma once
#include <QString>

// The program's version: compiled in, since Linux executables carry no version resource.
inline QString WirefoldVersion() { return QStringLiteral(WIREFOLD_VERSION); }
