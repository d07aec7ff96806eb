/*
 * Tries the data folder's seeds, then those beside the program, and stops at the first that adds
 * any; without a data folder it adds none.
 */
#include "PublicLibrarySeed.h"

#include "Tavren/Tavren.AppFolders.h"

int SeedStandInPublicLibraries(StandInServer& server, TAccountService& accounts)
{
    if (server.dataFolder().isEmpty())
        return 0;
    for (const QString& folder : { server.dataFolder() + QStringLiteral("/seed/publiclibs"),
                                   GetExeFolder() + QStringLiteral("/seed/publiclibs") })
        if (const int added = libraryroutes::SeedPublicLibraries(server, accounts, folder); added > 0)
            return added;
    return 0;
}
