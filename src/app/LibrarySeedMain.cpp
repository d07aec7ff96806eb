// wirefold-library-seed <folder>: writes our public component libraries as library files,
// which the service stand-in offers as public libraries from its first start.
#include "app/USeedTool.h"
#include "libraries/userlibs/UPublicLibSeed.h"

int main(int argc, char** argv)
{
    return RunSeedTool(argc, argv, "wirefold-library-seed", "folder",
                       [](const QString& AFolder) { WritePublicLibrarySeed(AFolder); });
}
