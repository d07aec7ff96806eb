/*
 * Draws a small translucent toolbar over its parent, which can be dragged and folded, and turns
 * its button clicks into signals. It navigates nothing itself. The title strip's mouse events
 * reach eventFilter, which moves the bar and folds it on a double click. The folded state and the
 * position live in the preview options, written on a toggle and, for the position, at the end of a
 * drag. Reset reads back the first and InitPosition the second, in that order, because the
 * position depends on the width.
 */
#include "editor/preview/FramePreviewNavigateBar.h"

#include <QMouseEvent>
#include <QPainter>
#include <QToolButton>
#include <cmath>
#include <map>

#include "PCommon/Consts/UWirefoldOptions.h"
#include "PCommon/Language/UMessageID.h"
#include "Tavren/UAppMode.h"

namespace {
constexpr int kExpandedWidth = 344;
constexpr int kHeight = 48;
constexpr int kTitleHeight = 13;
constexpr int kButtonWidth = 28;
// The folded bar keeps the panel button alone: its width and left margin, the exit
// button's right margin.
constexpr int kFoldedWidth = kButtonWidth + 8 + 8;
} // namespace

TFrame_navigateBar::TFrame_navigateBar(QWidget* AParent) : QWidget(AParent)
{
    setObjectName(QStringLiteral("Frame_navigateBar"));
    setAttribute(Qt::WA_StyledBackground, false);
    FTitleBar = new QWidget(this);
    FTitleBar->setObjectName(QStringLiteral("Rect_Titlebar"));
    FTitleBar->installEventFilter(this);
    FBtnSys = new QToolButton(this);
    FBtnSys->setObjectName(QStringLiteral("Btn_Sys"));
    FBtnSys->setAutoRaise(true);
    FBtnSys->setFixedSize(14, 11);
    connect(FBtnSys, &QToolButton::clicked, this, [this] { ToggleExpanded(); });

    const auto& T = MessageTexts;
    // Each call places its button to the right of the last one, so the order here is the order on
    // the bar.
    AddButton("Btn_TogglePanel", T[msgPreviewControlPanel] + QStringLiteral("( W )"), 8, 6);
    AddButton("Btn_home", T[msgHome] + QStringLiteral(" ( Home )"), 6, 6);
    AddButton("Btn_back", T[msgBack] + QStringLiteral(" ( Left )"), 0, 6);
    AddButton("Btn_Forward", T[msgForward] + QStringLiteral(" ( Right )"), 0, 6);
    AddButton("Btn_Playback", T[msgPlayback] + QStringLiteral(" ( Return )"), 0, 6);
    AddButton("Btn_copySelText", T[msgPreviewCopySelText], 6, 6);
    AddButton("Btn_copyAllText", T[msgPreviewCopyAllText] + QStringLiteral("( C )"), 0, 6);
    AddButton("Btn_PageRemark", T[msgPagePropertyRemark] + QStringLiteral("( P )"), 6, 6);
    AddButton("Btn_FullScreen", QString(), 6, 0);
    AddButton("Btn_Exit", T[msgExit] + QStringLiteral(" ( Esc )"), 6, 8);

    connect(Button("Btn_TogglePanel"), &QToolButton::clicked, this, [this] { emit ControllerPanelRequested(); });
    const auto nav = [this](TNavigateType AType) { return [this, AType] { emit NavigateRequested(AType); }; };
    connect(Button("Btn_home"), &QToolButton::clicked, this, nav(TNavigateType::stHome));
    connect(Button("Btn_back"), &QToolButton::clicked, this, nav(TNavigateType::stBack));
    connect(Button("Btn_Forward"), &QToolButton::clicked, this, nav(TNavigateType::stForward));
    connect(Button("Btn_Playback"), &QToolButton::clicked, this, nav(TNavigateType::stPlayback));
    connect(Button("Btn_copySelText"), &QToolButton::clicked, this, [this] { emit CopySelTextRequested(); });
    connect(Button("Btn_copyAllText"), &QToolButton::clicked, this, [this] { emit CopyAllTextRequested(); });
    connect(Button("Btn_PageRemark"), &QToolButton::clicked, this, [this] { emit PageRemarkRequested(); });
    connect(Button("Btn_FullScreen"), &QToolButton::clicked, this, [this] {
        // The state changes first. SetIsFullScreen raises no signal, so it can also be called from
        // outside without an echo.
        SetIsFullScreen(!FIsFullScreen);
        emit FullScreenChanged(FIsFullScreen);
    });
    // Exit acts on the press: the preview ends even when the button is released elsewhere.
    connect(Button("Btn_Exit"), &QToolButton::pressed, this, [this] { emit ExitRequested(); });
    // The two exclude each other; UpdateExpandedSize repeats the choice, or unfolding would bring
    // both up.
    Button("Btn_FullScreen")->setVisible(IsPreviewAppMode());
    Button("Btn_Exit")->setVisible(!IsPreviewAppMode());
    Reset();
}

// Leaves the position alone; InitPosition has to follow, as it needs the width set here.
void TFrame_navigateBar::Reset()
{
    FIsDrag = false;
    FIsExpanded = GetAppOption()->GetPreview()->IsControllerQuickToolbarExpanded;
    UpdateExpandedSize();
    SetIsFullScreen(false);
}

// FNextX carries the right edge plus margin from call to call, and neighbouring margins add up:
// home starts 6 + 6 = 12 after the panel button, back only 6 after home. The height comes to 48 -
// 13 - 8 = 27, which leaves 4 above and below.
QToolButton* TFrame_navigateBar::AddButton(const char* AName, const QString& AHint, int ALeft, int ARight)
{
    auto* b = new QToolButton(this);
    b->setObjectName(QString::fromLatin1(AName));
    b->setAutoRaise(true);
    b->setToolTip(AHint);
    // Drawn glyphs stand for the button pictures.
    static const std::map<QString, QString> glyphs = {
        {"Btn_TogglePanel", QStringLiteral("\u2630")}, {"Btn_home", QStringLiteral("\u2302")},
        {"Btn_back", QStringLiteral("\u25C0")},        {"Btn_Forward", QStringLiteral("\u25B6")},
        {"Btn_Playback", QStringLiteral("\u21BA")},    {"Btn_copySelText", QStringLiteral("\u2B1A")},
        {"Btn_copyAllText", QStringLiteral("\u2398")}, {"Btn_PageRemark", QStringLiteral("\u270E")},
        {"Btn_FullScreen", QStringLiteral("\u26F6")},  {"Btn_Exit", QStringLiteral("\u2715")}};
    if (const auto it = glyphs.find(QString::fromLatin1(AName)); it != glyphs.end())
        b->setText(it->second);
    b->setStyleSheet(QStringLiteral("QToolButton { color: white; border: none; }"
                                    "QToolButton:hover { background: rgba(0, 0, 0, 26); }"));
    b->setFocusPolicy(Qt::NoFocus);
    FNextX += ALeft;
    b->setGeometry(FNextX, kTitleHeight + 4, kButtonWidth, kHeight - kTitleHeight - 8);
    FNextX += kButtonWidth + ARight;
    return b;
}

QToolButton* TFrame_navigateBar::Button(const char* AName) const
{
    return findChild<QToolButton*>(QString::fromLatin1(AName), Qt::FindDirectChildrenOnly);
}

// Keeps the state and changes the hint; the window itself is not touched here.
void TFrame_navigateBar::SetIsFullScreen(bool AValue)
{
    FIsFullScreen = AValue;
    if (QToolButton* b = Button("Btn_FullScreen"))
        b->setToolTip(AValue ? MessageTexts[msgExitFullscreen] + QStringLiteral(" (F11)")
                             : MessageTexts[msgFullscreen] + QStringLiteral(" (F11)"));
}

// Resizes with the left edge fixed; ToggleExpanded corrects the place afterwards.
void TFrame_navigateBar::UpdateExpandedSize()
{
    const int w = FIsExpanded ? kExpandedWidth : kFoldedWidth;
    resize(w, kHeight);
    FTitleBar->setGeometry(0, 0, w, kTitleHeight);
    FBtnSys->move(w - FBtnSys->width(), 0);
    FBtnSys->raise();
    // Folded, only the panel button shows; the exit button follows it.
    for (QToolButton* b : findChildren<QToolButton*>(QString(), Qt::FindDirectChildrenOnly)) {
        if (b == FBtnSys || b->objectName() == QLatin1String("Btn_TogglePanel"))
            continue;
        const bool own = b->objectName() == QLatin1String("Btn_FullScreen") ? IsPreviewAppMode()
            : b->objectName() == QLatin1String("Btn_Exit")                   ? !IsPreviewAppMode()
                                                                             : true;
        b->setVisible(FIsExpanded && own);
    }
    update();
}

// Folding at x 600 gives 600 + 344 - 44 = 900, and unfolding there leads back to 600. Close to the
// left edge the x stops at 0, so unfolding at 100 moves the right edge from 144 to 344.
void TFrame_navigateBar::ToggleExpanded()
{
    const int oldWidth = width();
    FIsExpanded = !FIsExpanded;
    UpdateExpandedSize();
    // The right edge stays where it was.
    move(std::max(0, x() + oldWidth - width()), y());
    GetAppOption()->GetPreview()->IsControllerQuickToolbarExpanded = FIsExpanded;
    SavePosition();
}

// The far edge is applied last and wins: a bar 344 wide in an area of 300 gets x -44. In an area
// of 1000 a wanted x of 700 becomes 656.
QPointF TFrame_navigateBar::ClampedPos(const QPointF& APos, const QSizeF& ABar, const QSizeF& AArea)
{
    double x = std::max(0.0, APos.x()), y = std::max(0.0, APos.y());
    if (x + ABar.width() > AArea.width())
        x = AArea.width() - ABar.width();
    if (y + ABar.height() > AArea.height())
        y = AArea.height() - ABar.height();
    return QPointF(x, y);
}

// A stored 0 stands for no place yet, for each coordinate on its own. In a parent 1000 wide an
// expanded bar then starts at 1000 - 344 - 30 = 626. A place kept from a larger window is pulled
// back inside, but the result is not stored.
void TFrame_navigateBar::InitPosition()
{
    QWidget* p = parentWidget();
    if (!p)
        return;
    QPointF pos = GetAppOption()->GetPreview()->ControllerQuickToolBarPos;
    if (pos.x() == 0)
        pos.setX(p->width() - width() - 30);
    if (pos.y() == 0)
        pos.setY(100);
    pos = QPointF(std::max(0.0, pos.x()), std::max(0.0, pos.y()));
    if (pos.x() + width() > p->width())
        pos.setX(p->width() - width());
    if (pos.y() + height() > p->height())
        pos.setY(p->height() - height());
    move(pos.toPoint());
}

void TFrame_navigateBar::SavePosition()
{
    GetAppOption()->GetPreview()->ControllerQuickToolBarPos =
        QPointF(std::nearbyint(double(x())), std::nearbyint(double(y())));
}

bool TFrame_navigateBar::eventFilter(QObject* AWatched, QEvent* AEvent)
{
    if (AWatched != FTitleBar)
        return QWidget::eventFilter(AWatched, AEvent);
    switch (AEvent->type()) {
    // The press before it was already released, so no drag is under way; the release that follows
    // finds FIsDrag false and saves nothing more.
    case QEvent::MouseButtonDblClick:
        ToggleExpanded();
        return true;
    case QEvent::MouseButtonPress: {
        auto* e = static_cast<QMouseEvent*>(AEvent);
        FIsDrag = true;
        FDragPos = e->position();
        return true;
    }
    case QEvent::MouseMove: {
        if (!FIsDrag)
            break;
        auto* e = static_cast<QMouseEvent*>(AEvent);
        // The pointer is measured in the strip, which moves along with the bar: pressed at 10 and
        // now at 25, the bar at 600 goes to 615 and the pointer is at 10 again.
        const QPointF want = e->position() - FDragPos + QPointF(pos());
        const QSizeF area = parentWidget() ? QSizeF(parentWidget()->size()) : QSizeF(size());
        move(ClampedPos(want, QSizeF(size()), area).toPoint());
        return true;
    }
    case QEvent::MouseButtonRelease:
        if (FIsDrag) {
            FIsDrag = false;
            SavePosition();
        }
        return true;
    default:
        break;
    }
    return QWidget::eventFilter(AWatched, AEvent);
}

void TFrame_navigateBar::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    // The half pixel puts the one pixel frame on pixel centres, inside the widget.
    const QRectF r = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    // fromRgba keeps the alpha, which makes the fills see-through. The strip gets both fills and
    // is therefore darker than the rest.
    p.fillRect(rect().adjusted(1, 1, -1, -1), QColor::fromRgba(0x30000000));
    p.fillRect(QRect(1, 1, width() - 2, kTitleHeight - 1), QColor::fromRgba(0x80000000));
    p.setPen(QColor::fromRgba(0x80FFFFFF));
    p.drawRect(r);
}
