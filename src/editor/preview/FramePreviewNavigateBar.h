#pragma once
// The preview's small floating tool bar: history, copying text, the page remark, full
// screen and exit. It only raises events; the preview controller acts on them. Dragged by
// its title strip; a double click there (or its corner button) folds it to one button.
#include <QPointF>
#include <QWidget>
#include <functional>

#include "editor/preview/UPreviewHistory.h"

class QToolButton;

class TFrame_navigateBar : public QWidget {
    Q_OBJECT
public:
    explicit TFrame_navigateBar(QWidget* AParent);
    // As built anew: expanded or folded as the options say, not full screen, no drag under
    // way, no listeners.
    void Reset();
    bool IsExpanded() const { return FIsExpanded; }
    bool IsFullScreen() const { return FIsFullScreen; }
    void SetIsFullScreen(bool AValue);
    void ToggleExpanded();
    // Where a drag to the point (the bar's top-left, in the parent) leaves the bar.
    static QPointF ClampedPos(const QPointF& APos, const QSizeF& ABar, const QSizeF& AArea);
    // The bar's place from the stored position (X 0 means "not set").
    void InitPosition();
    QToolButton* Button(const char* AName) const;

signals:
    void NavigateRequested(TNavigateType AType);
    void CopySelTextRequested();
    void CopyAllTextRequested();
    void ExitRequested();
    void ControllerPanelRequested();
    void PageRemarkRequested();
    void FullScreenChanged(bool AIsFullScreen);

protected:
    void paintEvent(QPaintEvent* AEvent) override;
    bool eventFilter(QObject* AWatched, QEvent* AEvent) override;

private:
    QToolButton* AddButton(const char* AName, const QString& AHint, int ALeft, int ARight);
    void UpdateExpandedSize();
    void SavePosition();

    QWidget* FTitleBar = nullptr;
    QToolButton* FBtnSys = nullptr;
    bool FIsDrag = false;
    QPointF FDragPos;
    bool FIsExpanded = true;
    bool FIsFullScreen = false;
    int FNextX = 0;
};
