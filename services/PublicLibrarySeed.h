#pragma once
// The public component libraries the stand-in offers from its first start: the library
// files of "seed/publiclibs" in its data folder, or else of the folder the build writes
// beside the stand-in, as the templates are seeded.
#include "StandInServer.h"

#include <QString>

class TAccountService;

namespace libraryroutes {
// Adds the library files ("*.wfl") of the folder as public libraries of a service account,
// unless public libraries exist already. Answers how many were added.
int SeedPublicLibraries(StandInServer& server, TAccountService& accounts, const QString& folder);
}

// Seeds from the first of the two folders that gives any library. Answers how many were added.
int SeedStandInPublicLibraries(StandInServer& server, TAccountService& accounts);
