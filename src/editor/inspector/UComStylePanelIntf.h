#pragma once
// The style panel at the top of the component view. It lives with the style libraries,
// above this layer: the window makes it and hands it to the property panel container,
// which tells it the selection and the page's undo manager.
#include <QList>

class IWireUndoSink;
class QWidget;
class TWireComponent;

class IComStylePanel {
public:
    virtual ~IComStylePanel() = default;
    virtual QWidget* PanelWidget() = 0;
    // The selected components (an empty list: none).
    virtual void SetComList(const QList<TWireComponent*>& AComs) = 0;
    // Where applied styles are recorded; none while no page worker is bound.
    virtual void SetUndoManager(IWireUndoSink* AUndoManager) = 0;
};
