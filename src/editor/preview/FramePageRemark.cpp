/*
 * Builds a panel with a title, a close button and a read-only memo, and slides it over its
 * parent's right edge. FIsShow holds the wanted state and flips at once, while the widget itself
 * stays visible until a slide out has ended. Animated shows and hides go through SlideTo, which
 * keeps a single animation in FAni and replaces the one before it. InitBounds has to place the
 * panel before the first animated show, since a slide starts from the current x.
 */
#include "editor/preview/FramePageRemark.h"

#include <QLabel>
#include <QPauseAnimation>
#include <QPlainTextEdit>
#include <QSequentialAnimationGroup>
#include <QToolButton>
#include <QVBoxLayout>
#include <QVariantAnimation>

#include "PCommon/Consts/UWirefoldOptions.h"
#include "PCommon/Language/UMessageID.h"

TFrm_PageRemark::TFrm_PageRemark(QWidget* AParent) : QWidget(AParent)
{
    setObjectName(QStringLiteral("Frm_PageRemark"));
    setAttribute(Qt::WA_StyledBackground, true);
    setStyleSheet(QStringLiteral("#Frm_PageRemark { background: #F2F2F2; border-left: 1px solid gray; }"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(12, 0, 12, 12);
    auto* head = new QWidget(this);
    head->setFixedHeight(80);
    auto* headLayout = new QHBoxLayout(head);
    headLayout->setContentsMargins(0, 0, 0, 5);
    FTitle = new QLabel(MessageTexts[msgPagePropertyRemark], head);
    FTitle->setObjectName(QStringLiteral("Lab_Remark"));
    QFont bold = FTitle->font();
    bold.setBold(true);
    FTitle->setFont(bold);
    FTitle->setAlignment(Qt::AlignLeft | Qt::AlignBottom);
    FClose = new QToolButton(head);
    FClose->setObjectName(QStringLiteral("KVSpeedButton1"));
    FClose->setText(QStringLiteral("\u2715"));
    FClose->setAutoRaise(true);
    FClose->setFixedSize(20, 20);
    headLayout->addWidget(FTitle, 1, Qt::AlignBottom);
    headLayout->addWidget(FClose, 0, Qt::AlignBottom);
    layout->addWidget(head);
    FMemo = new QPlainTextEdit(this);
    FMemo->setObjectName(QStringLiteral("Memo_Remark"));
    FMemo->setReadOnly(true);
    FMemo->setFocusPolicy(Qt::NoFocus);
    FMemo->setFrameShape(QFrame::NoFrame);
    FMemo->setStyleSheet(QStringLiteral("background: transparent;"));
    layout->addWidget(FMemo, 1);
    // The button also clears the stored choice; HidePageRemark alone leaves the option as it was.
    connect(FClose, &QToolButton::clicked, this, [this] {
        HidePageRemark();
        GetAppOption()->GetPreview()->IsPreviewDisplayPageRemark = false;
    });
    Reset();
}

void TFrm_PageRemark::Reset()
{
    // Deleting a running animation raises no finished signal, so the panel is hidden here
    // directly.
    delete FAni;
    FAni = nullptr;
    FIsShow = false;
    FText.clear();
    FMemo->clear();
    hide();
}

TFrm_PageRemark::~TFrm_PageRemark() = default;

void TFrm_PageRemark::SetText(const QString& AValue)
{
    if (AValue == FText)
        return;
    FText = AValue;
    FMemo->setPlainText(AValue);
}

// Follows FIsShow: in a parent 1000 wide the panel stands at x 720 when shown and at 1000 when
// hidden.
void TFrm_PageRemark::InitBounds()
{
    if (QWidget* p = parentWidget())
        setGeometry(FIsShow ? p->width() - KWidth : p->width(), 0, KWidth, p->height());
}

void TFrm_PageRemark::SlideTo(int AX, int APauseMs)
{
    delete FAni;
    FAni = nullptr;
    auto* slide = new QVariantAnimation;
    slide->setDuration(200);
    slide->setStartValue(x());
    slide->setEndValue(AX);
    connect(slide, &QVariantAnimation::valueChanged, this, [this](const QVariant& AValue) {
        move(AValue.toInt(), y());
        emit PositionChanged();
    });
    QAbstractAnimation* ani = slide;
    if (APauseMs > 0) {
        // Hiding waits first; a show during the wait cancels both steps.
        auto* group = new QSequentialAnimationGroup;
        group->addAnimation(new QPauseAnimation(APauseMs));
        group->addAnimation(slide);
        ani = group;
    }
    // The panel owns the animation and a group owns its steps, so one delete of FAni ends pause
    // and slide together.
    ani->setParent(this);
    FAni = ani;
    connect(ani, &QAbstractAnimation::finished, this, [this] {
        if (!FIsShow)
            hide();
        emit PositionChanged();
    });
    ani->start();
}

void TFrm_PageRemark::ShowPageRemark(bool AUseAnimation)
{
    if (FIsShow)
        return;
    FIsShow = true;
    QWidget* p = parentWidget();
    const int target = p ? p->width() - KWidth : 0;
    // A hide still waiting or sliding must go first, or it would carry the panel out again.
    delete FAni;
    FAni = nullptr;
    if (p)
        resize(KWidth, p->height());
    show();
    raise();
    if (AUseAnimation) {
        // During the pause of a hide the panel still stands at the target, so there is nothing to
        // slide and nothing is reported.
        if (x() != target)
            SlideTo(target, 0);
        return;
    }
    move(target, 0);
    emit PositionChanged();
}

void TFrm_PageRemark::HidePageRemark()
{
    if (!FIsShow)
        return;
    FIsShow = false;
    QWidget* p = parentWidget();
    SlideTo(p ? p->width() : x() + width(), 200);
}
