#pragma once
// Covering layers over what a team page lock closes to editing: while locked, the layer
// lies over its parent and swallows every press. The page work area's form adds a small
// panel that says why and offers to take the lock.
#include <QWidget>
#include <functional>

#include "Tavren/UWireTypes.h"

class QLabel;

class TWireLockLayer : public QWidget {
    Q_OBJECT
public:
    explicit TWireLockLayer(QWidget* AParent);
    bool IsLocked() const { return FIsLocked; }
    void SetIsLocked(bool AValue);

protected:
    virtual void DoLockedChanged(bool) {}
    bool eventFilter(QObject* AWatched, QEvent* AEvent) override;
    void mousePressEvent(QMouseEvent* AEvent) override;
    void mouseReleaseEvent(QMouseEvent* AEvent) override;
    void mouseDoubleClickEvent(QMouseEvent* AEvent) override;
    void wheelEvent(QWheelEvent* AEvent) override;
    void contextMenuEvent(QContextMenuEvent* AEvent) override;

private:
    bool FIsLocked = false;
};

class TWirePageWorkerLockLayer : public TWireLockLayer {
    Q_OBJECT
public:
    explicit TWirePageWorkerLockLayer(QWidget* AParent);
    ~TWirePageWorkerLockLayer() override;
    bool IsCanUnLock() const { return FIsCanUnlock; }
    void SetIsCanUnlock(bool AValue);
    void ShowInfo();
    void HideInfo();
    bool IsInfoShown() const;
    QWidget* Panel() const { return FBackground; }
    QWidget* CloseIcon() const { return FCloseIcon; }
    QWidget* LockSign() const { return FIcon; }
    QLabel* LockText() const { return FLockText; }
    QLabel* MessageText() const { return FText; }
    // The colour the lock sign is drawn in.
    TAlphaColor SignColor() const { return FIsCanUnlock ? 0xFF444444 : 0xFFFD5402; }

    // The user asks for the lock.
    std::function<void(QObject*)> OnChangeLock;

protected:
    void DoLockedChanged(bool AValue) override;
    void mousePressEvent(QMouseEvent* AEvent) override;
    void mouseMoveEvent(QMouseEvent* AEvent) override;
    void resizeEvent(QResizeEvent* AEvent) override;
    void dragEnterEvent(QDragEnterEvent* AEvent) override;
    void dropEvent(QDropEvent* AEvent) override;
    bool eventFilter(QObject* AWatched, QEvent* AEvent) override;

private:
    void CreatePanel();
    QWidget* FBackground = nullptr;
    QWidget* FIcon = nullptr;
    QWidget* FCloseIcon = nullptr;
    QLabel* FText = nullptr;
    QLabel* FLockText = nullptr;
    bool FIsCanUnlock = false;
};
