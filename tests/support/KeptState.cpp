#include "KeptState.h"

#include "Libs/KvComs/UAppStatus.h"
#include "Libs/KvLib/UGlobalTypes.h"
#include "PCommon/Consts/UWirefoldOptions.h"
#include "PCommon/Pages/UWireAbstractDocument.h"
#include "PCommon/Pages/UWireProjectFile.h"
#include "PWirefold/Caches/UWireCache.h"
#include "Tavren/Service/UHttpUtilsEx.h"
#include "Tavren/Tavren.AppFolders.h"
#include "Tavren/Tavren.HttpUtils.h"
#include "Tavren/Tavren.Logger.h"
#include "Tavren/Tavren.SystemUtils.h"
#include "Tavren/UAppMode.h"
#include "Tavren/UWireServices.h"
#include "app/FormMain.h"
#include "app/FormMainHelper.h"
#include "cloud/View.EnterpriseLoginRegister.h"
#include "components/kinds/FormMultiImgSelected.h"
#include "components/kinds/UWireImages.h"
#include "components/model/UWireComBase.h"
#include "editor/canvas/UAutoFitResource.h"
#include "editor/preview/UWireInteractiveCmdParse.h"
#include "editor/preview/UWirePreviewController.h"

namespace testsupport {

namespace {
std::vector<TStateSaver>& Savers()
{
    static std::vector<TStateSaver> savers;
    return savers;
}

// Reads the state when a test starts and gives it back when the test has ended (after its
// TearDown and its fixture's destructor).
class TStateKeeper : public ::testing::EmptyTestEventListener {
    void OnTestStart(const ::testing::TestInfo&) override { FKept = std::make_unique<TKeptState>(); }
    void OnTestEnd(const ::testing::TestInfo&) override
    {
        if (FKept)
            FKept->Restore();
        FKept.reset();
    }
    std::unique_ptr<TKeptState> FKept;
};

// The options are replaced only when the test changed them: replacing frees the object
// that the program's pointers lead to.
void KeepOptions()
{
    KeepAcrossTests([]() -> std::function<void()> {
        QByteArray before = AppOptionText();
        return [before = std::move(before)] {
            if (AppOptionText() != before)
                RestoreAppOption(before);
        };
    });
}

// The app status lives in a manager made on first use: a test that made or changed one
// leaves none behind, as the program starts with none.
void KeepAppStatus()
{
    KeepAcrossTests([]() -> std::function<void()> {
        const TWireAppStatus before = CurrentAppStatus();
        return [before] {
            if (CurrentAppStatus() == before)
                return;
            ReleaseAppStatusManager();
            if (before != TWireAppStatus::asNormal)
                SetAppStatus(before);
        };
    });
}
} // namespace

void KeepAcrossTests(TStateSaver saver)
{
    Savers().push_back(std::move(saver));
}

TKeptState::TKeptState()
{
    FRestores.reserve(Savers().size());
    for (const TStateSaver& save : Savers())
        FRestores.push_back(save());
}

void TKeptState::Restore()
{
    for (auto it = FRestores.rbegin(); it != FRestores.rend(); ++it)
        (*it)();
    FRestores.clear();
}

void KeepProgramState()
{
    // Clocks, run modes and base folders.
    KeepAcrossTests(GetNowFunction, SetNowFunction);
    KeepAcrossTests(GetNodeClock, SetNodeClock);
    KeepAcrossTests(GetWireTickSource, SetWireTickSource);
    KeepAcrossTests(IsPreviewAppMode, SetPreviewAppMode);
    KeepAcrossTests(PreviewAppRestoreParams, SetPreviewAppRestoreParams);
    KeepAcrossTests(IsDemoPlayerMode, SetDemoPlayerMode);
    KeepAcrossTests(PreviewPauses, SetPreviewPauses);
    KeepAcrossTests(GetTempBaseFolder, SetTempBaseFolder);
    KeepAcrossTests(GetIconsBaseFolder, SetIconsBaseFolder);
    KeepAcrossTests(GetDemoProjectIDs, SetDemoProjectIDs);
    // The team flag after the project type, which sets it too: given back in the other order.
    KeepAcrossTests(IsTeamProject, SetTeamProject);
    KeepAcrossTests(CurrentProjectType, SetCurrentProjectType);
    KeepAppStatus();
    // The log.
    // The log keeps the level it is given by address: one of TLevel's own, never a copy.
    KeepAcrossTests([] { return &GetDefaultLogLevel(); }, [](const TLevel* level) { SetDefaultLogLevel(*level); });
    KeepAcrossTests(GetLogFolder, SetLogFolder);
    KeepAcrossTests(GetLogProcessId, SetLogProcessId);
    // Not the message texts: suites load a language once, from the first test that needs
    // it (StartComponentModel), and a test that changes a text puts it back itself
    // (MessageOverride).
    // Services, requests and caches.
    KeepAcrossTests(TWireServices::Registered, TWireServices::Restore);
    KeepAcrossTests(GetHttpToken, SetHttpToken);
    KeepAcrossTests([] { return THttpRequestSetting::Instance().ProxyParams(); },
                    [](const std::shared_ptr<const TProxyParams>& params) { THttpRequestSetting::Instance().SetProxyParams(params.get()); });
    KeepAcrossTests(CacheManager, SetCacheManager);
    KeepAcrossTests(GetWireDeferredCaller, SetWireDeferredCaller);
    KeepOptions();
    // Hooks that tests set to stand in for dialogs, pickers and clocks. Those the program
    // itself installs once, when a part of it first starts (the interaction player's
    // starter, the icon library's lookups, the start-up pickers, the error report's
    // handler), are not given back: the part would not install them again.
    KeepAcrossTests([] { return MainFormDialogs(); }, SetMainFormDialogs);
    KeepAcrossTests(GetAutoFitRandom, SetAutoFitRandom);
    KeepAcrossTests(GetGifFilePicker, SetGifFilePicker);
    KeepAcrossTests(GetMultiImgFileChooser, SetMultiImgFileChooser);
    KeepAcrossTests(GetInteractiveToastHook, SetInteractiveToastHook);
    KeepAcrossTests(GetCountdownTickerFactory, SetCountdownTickerFactory);
    KeepAcrossTests(GetFileWriteFault, SetFileWriteFault);
}

::testing::TestEventListener* NewStateKeeper()
{
    return new TStateKeeper;
}

} // namespace testsupport
