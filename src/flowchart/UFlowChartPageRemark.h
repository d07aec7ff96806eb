#pragma once
// The side panel beside the flow chart that shows and edits the remark of the page whose
// card is selected: a title bar with a close button over a text box.
#include <QObject>
#include <QPointer>
#include <QWidget>
#include <functional>

class QLabel;
class QPlainTextEdit;
class QToolButton;
class TFlowChartPageRemarkPresenter;

class TFrameFlowChartPageRemark : public QWidget {
    Q_OBJECT
public:
    explicit TFrameFlowChartPageRemark(QWidget* AParent);
    void SetPresenter(TFlowChartPageRemarkPresenter* APresenter);
    void SetPageRemarkText(const QString& AText);
    QString GetPageRemarkText() const;

    QLabel* Txt_PageRemark_Title() const { return FTitle; }
    QToolButton* Btn_Close() const { return FBtnClose; }
    QPlainTextEdit* Memo_Remark() const { return FMemo; }

protected:
    bool eventFilter(QObject* AWatched, QEvent* AEvent) override;

private:
    void CallTextChange();

    QPointer<TFlowChartPageRemarkPresenter> FPageRemarkPresenter;
    QLabel* FTitle;
    QToolButton* FBtnClose;
    QPlainTextEdit* FMemo;
    bool FSetting = false;
};

class TFlowChartPageRemarkPresenter : public QObject {
    Q_OBJECT
public:
    explicit TFlowChartPageRemarkPresenter(QObject* AOwner = nullptr);
    // Creates the panel under the parent, filling it.
    void CreateBinding(QWidget* AParent);
    TFrameFlowChartPageRemark* RemarkView() const { return FRemarkView; }
    void SetPageRemarkText(const QString& AText);
    void CallPageRemarkTextChange(const QString& AText);
    std::function<void(const QString&)> FTextChangeProc;

private:
    QPointer<TFrameFlowChartPageRemark> FRemarkView;
};
