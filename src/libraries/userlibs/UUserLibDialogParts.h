#pragma once
// What the library dialogs share: the callout that says why a name is refused, and their
// content laid out above a row of buttons.
#include <QList>

class QLabel;
class QLayout;
class QWidget;
class TFrm_Dialog;

// The callout (hidden) under a name edit; its text is the refusal of the name.
QLabel* MakeNameCallout(QWidget* AParent);
// Puts AContent into the dialog's content area above a right-aligned row of the buttons,
// in the order given.
void LayOutLibDialog(TFrm_Dialog* ADialog, QLayout* AContent, const QList<QWidget*>& AButtons);
