/*
 * Keeps one list of handlers per input kind and replays the events forwarded to it to those
 * handlers. The Hook methods file a handler through Add, and the ExecHook methods pass an event
 * through Exec, which calls the handlers one by one until the list ends or one throws. IsStopHook
 * silences every dispatch. The manager lives in a global created together with the root object by
 * the first RootUI call, so Manager returns null before that and after Reset.
 */
#include "Libs/KvComs/URootUI.h"
#include "Tavren/Tavren.HandledException.h"

#include <memory>

template <typename T>
bool TFormUIManager::Add(QList<T>& AList, const T& AHandler, bool AtFront)
{
    // Equality looks at object and method only, so hooking the same method again keeps the old
    // entry and its place.
    if (AList.contains(AHandler))
        return false;
    // Exec walks from the end, so an entry at the front runs after those already listed.
    if (AtFront)
        AList.prepend(AHandler);
    else
        AList.append(AHandler);
    return true;
}

template <typename T, typename... Args>
void TFormUIManager::Exec(const QList<T>& AList, Args&&... AArgs)
{
    if (IsStopHook)
        return;
    // From the end: the hook registered last runs first. A hook may change the list, so
    // the index is checked against its current length each time.
    for (qsizetype i = AList.size() - 1; i >= 0; --i) {
        // With three hooks, if the one at index 2 removes itself and its neighbour, index 1 is
        // past the new length 1 and is skipped; index 0 still runs.
        if (i >= AList.size())
            continue;
        // A copy, because the hook may unhook itself and so destroy the list's entry during its
        // own call.
        const T hook = AList[i];
        try {
            if (hook.Call)
                hook.Call(nullptr, std::forward<Args>(AArgs)...);
        } catch (...) {
            LogHandledException(QStringLiteral("TFormUIManager.Exec"));
            return; // a failing hook ends this dispatch; the main window carries on
        }
    }
}

void TFormUIManager::HookMouseDown(bool IsPriority, bool, bool, const TMouseEvent& AHandler)
{
    // While IsStopHook is set the registration is dropped, not postponed; the caller gets no sign
    // of it.
    if (!IsStopHook)
        Add(FMouseDown, AHandler, IsPriority);
}

void TFormUIManager::HookFormResize(bool IsPriority, bool, bool, const TNotifyEvent& AHandler)
{
    if (!IsStopHook)
        Add(FFormResize, AHandler, IsPriority);
}

void TFormUIManager::HookKeyDown(bool, bool, bool, const TKeyEvent& AHandler)
{
    if (!IsStopHook)
        Add(FKeyDown, AHandler, false);
}

void TFormUIManager::HookKeyUp(bool, bool, bool, const TKeyEvent& AHandler)
{
    if (!IsStopHook)
        Add(FKeyUp, AHandler, false);
}

void TFormUIManager::HookMouseMove(bool, bool, bool, const TMouseMoveEvent& AHandler)
{
    // Unlike mouse-down, key and resize hooks, this one is registered even while IsStopHook is
    // set.
    Add(FMouseMove, AHandler, false);
}

void TFormUIManager::HookMouseUp(bool, bool, bool, const TMouseEvent& AHandler)
{
    Add(FMouseUp, AHandler, false);
}

void TFormUIManager::HookMouseWheel(bool, bool StopMain, bool, const TMouseWheelEvent& AHandler)
{
    // The latest newly added handler decides the flag; a duplicate leaves it as it was.
    if (Add(FMouseWheel, AHandler, false))
        StopMainMouseWheel = StopMain;
}

void TFormUIManager::ExecHookMouseDown(Qt::MouseButton AButton, TShiftState AShift, float X, float Y)
{
    Exec(FMouseDown, AButton, AShift, X, Y);
}

void TFormUIManager::ExecHookMouseUp(Qt::MouseButton AButton, TShiftState AShift, float X, float Y)
{
    Exec(FMouseUp, AButton, AShift, X, Y);
}

void TFormUIManager::ExecHookMouseMove(TShiftState AShift, float X, float Y)
{
    if (IsStopHook)
        return;
    // Stored before the dispatch, so hooks that read GlobalX and GlobalY see the new position.
    FGlobalX = X;
    FGlobalY = Y;
    Exec(FMouseMove, AShift, X, Y);
}

void TFormUIManager::ExecHookMouseWheel(TShiftState AShift, int AWheelDelta, bool& Handled)
{
    // Handled is shared by reference; setting it does not end the loop, so later hooks still run.
    Exec(FMouseWheel, AShift, AWheelDelta, Handled);
}

void TFormUIManager::ExecHookKeyDown(quint16& Key, QChar& KeyChar, TShiftState AShift)
{
    // A hook that changes Key or KeyChar changes them for the following hooks and for the caller.
    Exec(FKeyDown, Key, KeyChar, AShift);
}

void TFormUIManager::ExecHookKeyUp(quint16& Key, QChar& KeyChar, TShiftState AShift)
{
    Exec(FKeyUp, Key, KeyChar, AShift);
}

void TFormUIManager::ExecHookFormResize()
{
    Exec(FFormResize);
}

namespace {
std::unique_ptr<TFormUIManager> gManager;
std::unique_ptr<TRootUI> gRootUI;
} // namespace

TFormUIManager* TRootUI::Manager()
{
    return gManager.get();
}

void TRootUI::Reset()
{
    // Both must go: RootUI tests only gRootUI, so a surviving root object would keep a new manager
    // from being made.
    gManager.reset();
    gRootUI.reset();
}

TRootUI* RootUI()
{
    if (!gRootUI) {
        gRootUI = std::make_unique<TRootUI>();
        gManager = std::make_unique<TFormUIManager>();
    }
    return gRootUI.get();
}
