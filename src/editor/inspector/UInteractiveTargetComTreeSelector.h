#pragma once
// The pop-up from which the user picks the component an interaction acts on: a tree of
// the page's components that may be targets, and a link at its top that picks the source
// component itself. Items carry component IDs, looked up again at the pick, so a
// component removed meanwhile (by an undo) is never handed on.
#include <QFrame>
#include <QLabel>
#include <QPointer>
#include <QTreeWidget>
#include <functional>

#include "Libs/KvComs/KVControls.h"

class TWireComponent;
class TWireGroup;
class TWirePageWorker;

// A link label that reports a click of the left button.
class TClickLabel : public TKvlabel {
    Q_OBJECT
public:
    using TKvlabel::TKvlabel;
Q_SIGNALS:
    void Clicked();

protected:
    void mouseReleaseEvent(QMouseEvent* AEvent) override;
};

class TComponentTreeView : public QTreeWidget {
    Q_OBJECT
public:
    explicit TComponentTreeView(QWidget* AOwner);
    // Storing the page worker rebuilds the whole tree.
    void SetPageWorker(TWirePageWorker* AWorker);
    std::function<void(TWireComponent*)> FClickProc;
    // The item of the component, or none.
    QTreeWidgetItem* ItemOf(const QString& AComID) const;
    // The component of the item, looked up by its ID (none when it is gone).
    TWireComponent* ComOf(QTreeWidgetItem* AItem) const;

private:
    void AddChildren(TWireGroup* AGroup, QTreeWidgetItem* AParentItem, TWireComponent* ASource);
    void ItemDoubleClicked(QTreeWidgetItem* AItem);
    QPointer<TWirePageWorker> FPageWorker;
};

class TInteractiveComSelector : public QObject {
    Q_OBJECT
public:
    TInteractiveComSelector();
    ~TInteractiveComSelector() override;

    // Builds the pop-up in AParent above APlacementTarget and opens it.
    void Popup(QWidget* AParent, QWidget* APlacementTarget, const QString& AEventType, TWirePageWorker* APageWorker);
    // Closes without releasing the selector.
    void ClosePopup();
    // Runs the close-self action.
    void Release();

    std::function<void()> FCloseSelf;
    std::function<void(QObject* ASender, TWireComponent* ACom)> FOnSelected;
    QFrame* PopupFrame() const { return FPopup; }
    TComponentTreeView* Tree() const { return FTree; }
    TClickLabel* SelfLink() const { return FSelfLink; }
    QLabel* HintLabel() const { return FHint; }

protected:
    bool eventFilter(QObject* AWatched, QEvent* AEvent) override;

private:
    void HandOn(TWireComponent* ACom);
    bool FAutoRelease = true;
    QPointer<QFrame> FPopup;
    TComponentTreeView* FTree = nullptr;
    TClickLabel* FSelfLink = nullptr;
    QLabel* FHint = nullptr;
    QPointer<TWirePageWorker> FPageWorker;
};
