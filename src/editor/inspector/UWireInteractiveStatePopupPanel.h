#pragma once
// The per-state values of a property: a state button beside a property row opens a dark
// call-out below it with one line per interaction state the component offers, each with a
// check box that switches the state's own value on or off and an editor for that value.
// One popup and one shared builder serve the whole program.
#include <QCheckBox>
#include <QPoint>
#include <QPointer>
#include <QString>
#include <QWidget>
#include <functional>
#include <memory>

#include "editor/inspector/UWirePropertyBuilder.h"

class QLabel;
class TWireComponent;

// The flag beside a row that supports states: coloured when the component has a value
// of the property in some state.
class TStateButton : public QWidget {
    Q_OBJECT
public:
    explicit TStateButton(QWidget* AParent);
    QString PropName;
    bool HasState() const { return FHasState; }
    void RefreshFlag(TWireComponent* ACom);
    std::function<void(TStateButton*)> OnClick;

protected:
    void paintEvent(QPaintEvent* AEvent) override;
    void mouseReleaseEvent(QMouseEvent* AEvent) override;

private:
    bool FHasState = false;
};

class TStateCheckBox : public QCheckBox {
    Q_OBJECT
public:
    explicit TStateCheckBox(QWidget* AParent) : QCheckBox(AParent) {}
    TWirePropObject* Obj = nullptr;
    QWidget* PropLayout = nullptr;
};

class TWirePropStateManager : public QObject {
    Q_OBJECT
public:
    TWirePropStateManager();
    ~TWirePropStateManager() override;
    TPropertyValueBuidler* Builder() const { return FBuilder.get(); }
    // Opens the popup for the property below the button (a point of the button's window);
    // the same button again closes it.
    void Popup(const QString& APropName, TStateButton* ASourceBtn, const QPoint& APos);
    void Close();
    bool IsPopup() const { return FMainPanel && FMainPanel->isVisible(); }
    QWidget* Panel() const { return FMainPanel; }
    QString PropertyName;
    // After a state was switched or edited (the flags of the rows show it).
    std::function<void()> OnStateChanged;

protected:
    bool eventFilter(QObject* AWatched, QEvent* AEvent) override;

private:
    void Place(QWidget* AForm, const QPoint& APos);
    std::unique_ptr<TPropertyValueBuidler> FBuilder;
    QPointer<QWidget> FMainPanel;
    QPointer<TStateButton> FSourceButton;
    bool IsNeedCheckBoxChange = true;
};

TWirePropStateManager* GetPropStateManager();
