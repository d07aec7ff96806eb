/*
 * Registers two window commands in the catalogue: one offers the selected component to a user
 * library, the other steps to the next library. The first installs OnAddComToLib on the library
 * manager and only then opens the dialog. The handler adds through the page worker and afterwards
 * tells the host which library to show.
 */
#include "libraries/ULibraryCommands.h"

#include "components/model/UWireGroup.h"
#include "editor/canvas/UCommandCatalogue.h"
#include "editor/canvas/UWirePageWorker.h"
#include "libraries/userlibs/UUserLibAssets.h"
#include "libraries/userlibs/UUserLibManager.h"

#include <QPointer>

void RegisterLibraryCommands(TCommandCatalogue& ACatalogue, ILibraryCommandHost& AHost)
{
    ILibraryCommandHost* host = &AHost;
    using S = TCommandSignal;
    ACatalogue.AddOnPage(QStringLiteral("Act_AddComToUserlib"), [host](const TCommandContext& C) {
        if (C.Selection.isEmpty())
            return;
        IWindowCommandHost* window = C.Host;
        // The page worker is fetched when the handler runs, so no worker pointer is kept while the
        // dialog is open.
        UserLibManager().OnAddComToLib = [window, host](TWireUserLibAsset* ALib, const QString& AName) {
            TWirePageWorker* worker = window->CommandPageWorker();
            if (worker && ALib && ALib->CheckPermission()) {
                worker->AddComToUserLib(ALib, AName);
                host->ShowAddedUserLib(ALib);
            }
        };
        UserLibManager().ShowAddComToMyLibDlg(window->CommandWindow(), C.Selection.first()->Caption());
    }, [](const TCommandContext& C) {
        TCommandState s = TCommandState::On(C.Count() > 0);
        // With nothing selected the command is both disabled and left out of the menu.
        s.MenuHidden = C.Count() == 0;
        return s;
    }, TCommandSignals(S::Selection) | S::ActiveGroup | S::Page);

    // Ctrl+Tab walks the libraries of the left panel: components, icons, user libraries, masters.
    TWindowCommand next;
    next.Name = QStringLiteral("Act_RightSwitchLib");
    next.Run = [host](const TCommandContext&) { host->SwitchToNextLibrary(); };
    next.State = [](const TCommandContext& C) { return TCommandState::On(C.Worker != nullptr); };
    next.Follows = S::Page;
    ACatalogue.Add(std::move(next));
}
