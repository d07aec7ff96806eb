/*
 * Shows the notices and alerts of an opening project to the desktop user through popup and alert
 * windows, and supplies the factory method that makes this prompt object.
 */
#include "PCommon/Pages/UWirePages.Desktop.h"

#include <QFileInfo>

#include "Libs/KvComs/UAlert.h"
#include "Libs/KvComs/UPromptWindows.h"
#include "Tavren/Tavren.Error.h"
#include "Tavren/USysUtils.h"

bool TProjectDesktopManagerAlert::IsOpenProjectShowPrompt(const QString& AFilename)
{
    const QFileInfo info(AFilename);
    // The limit is inclusive: 204800 bytes asks for the notice, 204799 does not, and a missing
    // file gives false.
    return info.exists() && info.size() >= PromptFileSize;
}

void TProjectDesktopManagerAlert::ShowOpenPropInfo(const QString& AContent)
{
    TPopInfo::ShowPopInfo(MainWindowOrNone(), AContent, QString());
}

void TProjectDesktopManagerAlert::ShowOpenProgressPropInfo(const QString&, int)
{
    throw Exception(QStringLiteral("UnKnown Error."));
}

void TProjectDesktopManagerAlert::HideOpenPropInfo() { TPopInfo::ReleaseSelf(); }

void TProjectDesktopManagerAlert::Alert(const QString& AContent) { TAlert::Ok(AContent); }

std::unique_ptr<IProjectAlert> TProjectDesktopManagerFactory::CreateProjectAlert()
{
    return std::make_unique<TProjectDesktopManagerAlert>();
}
