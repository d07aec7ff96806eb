#pragma once
// The canvas's window commands: editing the selection, arranging it, and the view.
#include <QPointF>

class TCommandCatalogue;
class TWireComponent;

// What the editing commands ask of the window.
class IEditCommandHost {
public:
    virtual ~IEditCommandHost() = default;
    virtual void PasteIntoPage(const QPointF& APoint, bool AFromPoint) = 0;
    // A text edit of the window has the keyboard: it takes the clipboard's keys itself.
    virtual bool TextEditHasKeyboard() const = 0;
    // Where the page menu was opened, in the active group's content.
    virtual QPointF MenuPointInGroup() const = 0;
    // The locked component under the page menu's point, if any.
    virtual TWireComponent* LockedComponentUnderMenu() const = 0;
    virtual void SaveSelectionAsImage() = 0;
    virtual void StartFormatPainter() = 0;
    virtual void ToggleDataFill() = 0;
    virtual void AfterUndoRedo() = 0;
};

// What the view commands ask of the window.
class IViewCommandHost {
public:
    virtual ~IViewCommandHost() = default;
    virtual void ChangeScreenOrientation() = 0;
};

void RegisterEditCommands(TCommandCatalogue& ACatalogue, IEditCommandHost& AHost);
void RegisterArrangeCommands(TCommandCatalogue& ACatalogue);
void RegisterViewCommands(TCommandCatalogue& ACatalogue, IViewCommandHost& AHost);
