#pragma once
// The layout tool bar at the top of the property area: eight buttons that align and
// distribute the selection, four that give it a common width or height, and four for its
// z-order. It is told the selection and forwards each click to the command facade.
#include <QList>
#include <QPointer>
#include <QWidget>

class QToolButton;
class TWireComponent;

class TLayoutPanel : public QWidget {
    Q_OBJECT
public:
    explicit TLayoutPanel(QWidget* AOwner);
    // Enables the buttons for the selection.
    void Update(const QList<TWireComponent*>& ASelComs);
    QToolButton* Button(const QString& AName) const;

private:
    QList<QPointer<TWireComponent>> FSelComs;
};
