#pragma once
// One process-wide manager through which controls see input outside their own bounds:
// the main window forwards its raw mouse, keyboard and resize events, and the manager
// calls every registered hook, the most recently registered first.
#include <QByteArray>
#include <QChar>
#include <QList>
#include <functional>
#include <typeinfo>

#include "Tavren/UWireTypes.h"

class QObject;

// A method bound to an object; equal when both the object and the method are the same.
template <typename... Args>
struct TMethodPointer {
    const void* Object = nullptr;
    QByteArray Method;
    std::function<void(Args...)> Call;
    bool operator==(const TMethodPointer& o) const { return Object == o.Object && Method == o.Method; }
};

template <typename TObj, typename... Args>
TMethodPointer<Args...> MakeMethodPointer(TObj* AObject, void (TObj::*AMethod)(Args...))
{
    TMethodPointer<Args...> p;
    p.Object = AObject;
    p.Method = QByteArray(reinterpret_cast<const char*>(&AMethod), int(sizeof(AMethod)));
    p.Method.append(typeid(TObj).name());
    p.Call = [AObject, AMethod](Args... a) { (AObject->*AMethod)(std::forward<Args>(a)...); };
    return p;
}

using TMouseEvent = TMethodPointer<QObject*, Qt::MouseButton, TShiftState, float, float>;
using TMouseMoveEvent = TMethodPointer<QObject*, TShiftState, float, float>;
using TMouseWheelEvent = TMethodPointer<QObject*, TShiftState, int, bool&>;
using TKeyEvent = TMethodPointer<QObject*, quint16&, QChar&, TShiftState>;
using TNotifyEvent = TMethodPointer<QObject*>;

class TFormUIManager {
public:
    void HookMouseDown(bool IsPriority, bool StopMain, bool StopOther, const TMouseEvent& AHandler);
    void HookMouseUp(bool IsPriority, bool StopMain, bool StopOther, const TMouseEvent& AHandler);
    void HookMouseMove(bool IsPriority, bool StopMain, bool StopOther, const TMouseMoveEvent& AHandler);
    void HookMouseWheel(bool IsPriority, bool StopMain, bool StopOther, const TMouseWheelEvent& AHandler);
    void HookKeyDown(bool IsPriority, bool StopMain, bool StopOther, const TKeyEvent& AHandler);
    void HookKeyUp(bool IsPriority, bool StopMain, bool StopOther, const TKeyEvent& AHandler);
    void HookFormResize(bool IsPriority, bool StopMain, bool StopOther, const TNotifyEvent& AHandler);

    void UnHookMouseDown(const TMouseEvent& AHandler) { Remove(FMouseDown, AHandler); }
    void UnHookMouseUp(const TMouseEvent& AHandler) { Remove(FMouseUp, AHandler); }
    void UnHookMouseMove(const TMouseMoveEvent& AHandler) { Remove(FMouseMove, AHandler); }
    void UnHookMouseWheel(const TMouseWheelEvent& AHandler) { Remove(FMouseWheel, AHandler); }
    void UnHookKeyDown(const TKeyEvent& AHandler) { Remove(FKeyDown, AHandler); }
    void UnHookKeyUp(const TKeyEvent& AHandler) { Remove(FKeyUp, AHandler); }
    void UnHookFormResize(const TNotifyEvent& AHandler) { Remove(FFormResize, AHandler); }
    // Kept for callers that clear a form's hooks; there is nothing to clear per form.
    void CleerHooks(QObject* AForm) { Q_UNUSED(AForm); }

    void ExecHookMouseDown(Qt::MouseButton AButton, TShiftState AShift, float X, float Y);
    void ExecHookMouseUp(Qt::MouseButton AButton, TShiftState AShift, float X, float Y);
    void ExecHookMouseMove(TShiftState AShift, float X, float Y);
    void ExecHookMouseWheel(TShiftState AShift, int AWheelDelta, bool& Handled);
    void ExecHookKeyDown(quint16& Key, QChar& KeyChar, TShiftState AShift);
    void ExecHookKeyUp(quint16& Key, QChar& KeyChar, TShiftState AShift);
    void ExecHookFormResize();

    float GlobalX() const { return FGlobalX; }
    float GlobalY() const { return FGlobalY; }
    bool IsStopHook = false;
    bool StopMainMouseWheel = false;
    bool StopContentMouseWheel = false;
    bool StopScrollWhenDrag = false;

private:
    template <typename T>
    static bool Add(QList<T>& AList, const T& AHandler, bool AtFront);
    template <typename T>
    static void Remove(QList<T>& AList, const T& AHandler)
    {
        const qsizetype i = AList.indexOf(AHandler);
        if (i >= 0)
            AList.removeAt(i);
    }
    template <typename T, typename... Args>
    void Exec(const QList<T>& AList, Args&&... AArgs);

    QList<TMouseEvent> FMouseDown, FMouseUp;
    QList<TMouseMoveEvent> FMouseMove;
    QList<TMouseWheelEvent> FMouseWheel;
    QList<TKeyEvent> FKeyDown, FKeyUp;
    QList<TNotifyEvent> FFormResize;
    float FGlobalX = 0;
    float FGlobalY = 0;
};

class TRootUI {
public:
    // The global manager, or none before the first RootUI call.
    static TFormUIManager* Manager();
};

// The holder of the global manager; its first call creates the manager.
TRootUI* RootUI();
