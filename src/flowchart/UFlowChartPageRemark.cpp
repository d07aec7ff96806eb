/*
 * Shows a page's remark in a small titled editor and reports edits to whoever set the callback.
 * The presenter creates the view inside a given parent and hands itself to it; typed text then
 * goes from the memo through the view to the presenter and on to its callback, if one is set.
 * CreateBinding has to come first, since SetPageRemarkText does nothing without a view.
 */
#include "flowchart/UFlowChartPageRemark.h"

#include <QBoxLayout>
#include <QEvent>
#include <QLabel>
#include <QPlainTextEdit>
#include <QToolButton>

#include "PCommon/Language/UMessageID.h"

TFrameFlowChartPageRemark::TFrameFlowChartPageRemark(QWidget* AParent) : QWidget(AParent)
{
    setObjectName(QStringLiteral("FrameFlowChartPageRemark"));
    auto* title = new QWidget(this);
    title->setObjectName(QStringLiteral("Rect_Remark_Title"));
    FTitle = new QLabel(title);
    FTitle->setObjectName(QStringLiteral("Txt_PageRemark_Title"));
    FBtnClose = new QToolButton(title);
    FBtnClose->setObjectName(QStringLiteral("Btn_Close"));
    FBtnClose->setText(QStringLiteral("\u00D7"));
    FBtnClose->setAutoRaise(true);
    auto* bar = new QHBoxLayout(title);
    bar->setContentsMargins(8, 2, 2, 2);
    bar->addWidget(FTitle, 1);
    bar->addWidget(FBtnClose);
    FMemo = new QPlainTextEdit(this);
    FMemo->setObjectName(QStringLiteral("Memo_Remark"));
    // Lets eventFilter see the memo lose the focus.
    FMemo->installEventFilter(this);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(title);
    layout->addWidget(FMemo, 1);
    connect(FMemo, &QPlainTextEdit::textChanged, this, [this] {
        if (!FSetting)
            CallTextChange();
    });
    // The panel lives in the chart's remark area: closing hides that area.
    connect(FBtnClose, &QToolButton::clicked, this, [this] {
        if (parentWidget())
            parentWidget()->setVisible(false);
    });
}

// The title and the tooltip get their texts here, not in the constructor, so the view has no
// captions until a presenter is set.
void TFrameFlowChartPageRemark::SetPresenter(TFlowChartPageRemarkPresenter* APresenter)
{
    FPageRemarkPresenter = APresenter;
    FTitle->setText(MessageTexts[msgPagePropertyRemark]);
    FBtnClose->setToolTip(MessageTexts[msgClose]);
}

void TFrameFlowChartPageRemark::SetPageRemarkText(const QString& AText)
{
    // Putting a page's remark in is no edit of it.
    FSetting = true;
    FMemo->setPlainText(AText);
    FSetting = false;
}

QString TFrameFlowChartPageRemark::GetPageRemarkText() const
{
    return FMemo->toPlainText();
}

void TFrameFlowChartPageRemark::CallTextChange()
{
    if (FPageRemarkPresenter)
        FPageRemarkPresenter->CallPageRemarkTextChange(FMemo->toPlainText());
}

bool TFrameFlowChartPageRemark::eventFilter(QObject* AWatched, QEvent* AEvent)
{
    // Leaving the memo sends the text again even if nothing was typed, so the callback must cope
    // with the same text twice. The event still goes on to the base class, and the memo handles it
    // as usual.
    if (AWatched == FMemo && AEvent->type() == QEvent::FocusOut)
        CallTextChange();
    return QWidget::eventFilter(AWatched, AEvent);
}

TFlowChartPageRemarkPresenter::TFlowChartPageRemarkPresenter(QObject* AOwner) : QObject(AOwner) {}

void TFlowChartPageRemarkPresenter::CreateBinding(QWidget* AParent)
{
    // Binding again replaces the earlier view; on the first call the pointer is null and the
    // delete does nothing.
    delete FRemarkView.data();
    FRemarkView = new TFrameFlowChartPageRemark(AParent);
    if (AParent) {
        // A widget can have only one layout, so one that the parent already has is used as it is.
        if (!AParent->layout()) {
            auto* layout = new QVBoxLayout(AParent);
            layout->setContentsMargins(0, 0, 0, 0);
        }
        AParent->layout()->addWidget(FRemarkView);
    }
    FRemarkView->SetPresenter(this);
}

void TFlowChartPageRemarkPresenter::SetPageRemarkText(const QString& AText)
{
    if (FRemarkView)
        FRemarkView->SetPageRemarkText(AText);
}

void TFlowChartPageRemarkPresenter::CallPageRemarkTextChange(const QString& AText)
{
    if (FTextChangeProc)
        FTextChangeProc(AText);
}

#include "moc_UFlowChartPageRemark.cpp"
