#include "app/UMultiInstanceService.h"
#include "app/UStartupServices.h"
#include "app/UWireErrorFeedBack.h"
#include "Tavren/Tavren.AppFolders.h"
#include "Tavren/Tavren.Logger.h"
#include "editor/canvas/UAutoFitManager.h"
#include "editor/canvas/UMeasurementManager.h"

#include <QDir>

int main(int argc, char** argv)
{
    // Every event delivery is guarded: an exception escaping a slot reaches the handler.
    TWireApplication app(argc, argv);
    // Files shipped in "StartUp" beside the program go to the user's data once; a copy that
    // fails is logged and the program starts all the same.
    QString failed;
    if (!CopyStartUpFolder(QDir(GetExeFolder()).filePath(QStringLiteral("StartUp")), GetRoamingAppDataFolder(), &failed))
        TLogger::GetInstance()->Error(QStringLiteral("Start-up copy failed: ") + failed);
    // Data fill's resources are prepared beside the start; the quit waits for them.
    TAutoFitManager::I().ExtractResource();
    // The shared state of running instances exists before anything asks for it.
    InitMultiInstanceManager();
    const int code = RunApplication();
    FreeMultiInstanceManager();
    return code;
}
