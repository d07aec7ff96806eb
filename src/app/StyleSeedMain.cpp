// wirefold-style-seed <zip file>: writes our built-in style libraries, shipped beside the
// editor as "dat/comStyleLibrarys.zip".
#include "Tavren/Tavren.Error.h"
#include "app/USeedTool.h"
#include "libraries/styles/UComStyleDefaultLibrarys.h"

#include <QSaveFile>

int main(int argc, char** argv)
{
    return RunSeedTool(argc, argv, "wirefold-style-seed", "zip file", [](const QString& AFile) {
        const QByteArray zip = BuildDefaultStyleLibrarysZip();
        QSaveFile out(AFile);
        if (!out.open(QIODevice::WriteOnly) || out.write(zip) != zip.size() || !out.commit())
            throw ETavrenError(QStringLiteral("cannot write ") + AFile);
    });
}
