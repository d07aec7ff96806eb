#pragma once
// The program-wide channel of key and mouse press notices from the program's forms. The
// dialogs (and the main window) send them; pop-ups that must close on a press anywhere,
// such as the prompt bubble, listen to them.
#include <QObject>

#include "Libs/KvLib/UGlobalTypes.h"

// Key codes in notices are the 16-bit virtual-key codes (Tab 9, Return 13, Escape 27,
// letters and digits as their upper-case character).
enum : quint16 { VkBack = 8, VkTab = 9, VkReturn = 13, VkShift = 16, VkControl = 17, VkMenu = 18, VkEscape = 27 };
quint16 VirtualKeyOf(int AQtKey);
// Shift 1, Alt 2, Ctrl 4 of the notices' shift state.
quint16 ShiftStateBitsOf(Qt::KeyboardModifiers AModifiers, Qt::MouseButtons AButtons = Qt::NoButton);

class TFormMessageNotifier : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;
    void SendKeyDown(QObject* ASender, const TFormKeyDownMessage& AMessage) { Q_EMIT FormKeyDown(ASender, AMessage); }
    void SendMouseDown(QObject* ASender, const TFormMouseDownMessage& AMessage)
    {
        Q_EMIT FormMouseDown(ASender, AMessage);
    }
Q_SIGNALS:
    void FormKeyDown(QObject* ASender, const TFormKeyDownMessage& AMessage);
    void FormMouseDown(QObject* ASender, const TFormMouseDownMessage& AMessage);
};

// The one channel of form notices, made on first use.
TFormMessageNotifier* GetFormMessageNotifier();
