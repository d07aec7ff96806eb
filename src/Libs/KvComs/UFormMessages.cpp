/*
 * Translates Qt key, modifier and button values into the numbers the notices carry, and holds the
 * single channel they travel through. A sender converts its event with the two functions and emits
 * through the shared notifier, to which listeners connect.
 */
#include "Libs/KvComs/UFormMessages.h"

#include <QHash>

TFormMessageNotifier* GetFormMessageNotifier()
{
    static TFormMessageNotifier notifier;
    return &notifier;
}

quint16 VirtualKeyOf(int AQtKey)
{
    static const QHash<int, quint16> KKeys = {
        {Qt::Key_Backspace, VkBack}, {Qt::Key_Tab, VkTab},         {Qt::Key_Backtab, VkTab},
        {Qt::Key_Return, VkReturn},  {Qt::Key_Enter, VkReturn},    {Qt::Key_Shift, VkShift},
        {Qt::Key_Control, VkControl}, {Qt::Key_Alt, VkMenu},       {Qt::Key_Escape, VkEscape},
        {Qt::Key_PageUp, 33},        {Qt::Key_PageDown, 34},       {Qt::Key_End, 35},
        {Qt::Key_Home, 36},          {Qt::Key_Left, 37},           {Qt::Key_Up, 38},
        {Qt::Key_Right, 39},         {Qt::Key_Down, 40},           {Qt::Key_Insert, 45},
        {Qt::Key_Delete, 46},
    };
    if (const auto it = KKeys.constFind(AQtKey); it != KKeys.constEnd())
        return it.value();
    // Qt numbers its function keys in sequence, so one offset covers them: F5 gives 112 + 4 = 116.
    if (AQtKey >= Qt::Key_F1 && AQtKey <= Qt::Key_F24)
        return quint16(112 + (AQtKey - Qt::Key_F1));
    return quint16(AQtKey & 0xFFFF);
}

// Each modifier or button owns one bit, so they add up: Shift and Ctrl with the left button give 1
// + 4 + 8 = 13.
quint16 ShiftStateBitsOf(Qt::KeyboardModifiers AModifiers, Qt::MouseButtons AButtons)
{
    quint16 s = 0;
    if (AModifiers & Qt::ShiftModifier)
        s |= 1;
    if (AModifiers & Qt::AltModifier)
        s |= 2;
    if (AModifiers & Qt::ControlModifier)
        s |= 4;
    if (AButtons & Qt::LeftButton)
        s |= 8;
    if (AButtons & Qt::RightButton)
        s |= 16;
    if (AButtons & Qt::MiddleButton)
        s |= 32;
    return s;
}

#include "moc_UFormMessages.cpp"
