#pragma once
// The previewed page's remark, in a panel that slides in at the right edge of the window.
// Each step of the slide is reported, so that the page can be centred anew.
#include <QWidget>
#include <functional>

class QLabel;
class QPlainTextEdit;
class QToolButton;
class QAbstractAnimation;

class TFrm_PageRemark : public QWidget {
    Q_OBJECT
public:
    explicit TFrm_PageRemark(QWidget* AParent);
    ~TFrm_PageRemark() override;
    static constexpr int KWidth = 280;
    // As built anew: hidden, not sliding, no text, no listener.
    void Reset();
    bool IsShow() const { return FIsShow; }
    QString Text() const { return FText; }
    void SetText(const QString& AValue);
    // At the parent's right edge, just outside it, the parent's height.
    void InitBounds();
    void ShowPageRemark(bool AUseAnimation);
    void HidePageRemark();
    QPlainTextEdit* Memo() const { return FMemo; }
    QToolButton* CloseButton() const { return FClose; }

signals:
    void PositionChanged();

private:
    void SlideTo(int AX, int APauseMs);
    QLabel* FTitle = nullptr;
    QToolButton* FClose = nullptr;
    QPlainTextEdit* FMemo = nullptr;
    QAbstractAnimation* FAni = nullptr;
    bool FIsShow = false;
    QString FText;
};
