#pragma once
// The style panel at the top of the component view. It lives with the style libraries,
// above this layer: the window makes it and hands it to the property panel container,
// which tells it the selection and the page's undo manager.
#include <QList>

class QWidget;
class TWireComponent;

class IComStylePanel {
public:
    virtual ~IComStylePanel() = default;
    virtual QWidget* PanelWidget() = 0;
    // The selected components (an empty list: none).
    virtual void SetComList(const QList<TWireComponent*>& AComs) = 0;
};
