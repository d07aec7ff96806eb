#include "Libs/KvComs/UDialogForm.h"

#include <QApplication>
#include <algorithm>
#include <QCloseEvent>
#include <QComboBox>
#include <QFrame>
#include <QGraphicsDropShadowEffect>
#include <QKeyEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QPushButton>
#include <QRegion>
#include <QScreen>
#include <QToolButton>
#include <QVBoxLayout>
#include <QWindow>

#include "Libs/KvComs/UFormMessages.h"
#include "Libs/KvLib/UKvGraphics.h"
#include "PCommon/Language/UMessageID.h"
#include "PCommon/Language/UWireLanguage.h"
#include "Tavren/USysUtils.h"

namespace {

constexpr int KBottomBarHeight = 66;
constexpr int KBottomBarMargin = 18; // left and right
// The content's room from the border, left and right: as the bottom bar's buttons keep.
constexpr int KContentMarginH = KBottomBarMargin;
constexpr int KBottomBarPadding = 18; // top and bottom
constexpr int KButtonMargin = 10;
constexpr int KTitleBarHeight = 48;
constexpr int KResizeGrip = 12;
constexpr TAlphaColor KAccentLine = 0x8041C7D6;
constexpr TAlphaColor KPlainLine = 0xFFE7E7E7;

QString CssColor(TAlphaColor c)
{
    return QStringLiteral("rgba(%1,%2,%3,%4)")
        .arg((c >> 16) & 0xFF)
        .arg((c >> 8) & 0xFF)
        .arg(c & 0xFF)
        .arg((c >> 24) & 0xFF);
}

QPushButton* NewDialogButton(QWidget* AParent, int AWidth, int AResult, bool APrimary, const char* AName)
{
    auto* b = new QPushButton(AParent);
    b->setObjectName(QString::fromLatin1(AName));
    b->setAutoDefault(false); // Return belongs to the dialog, not to the focused button
    b->setDefault(false);
    b->setFixedWidth(AWidth);
    b->setProperty("designWidth", AWidth);
    b->setProperty("modalResult", AResult);
    b->setStyleSheet(APrimary
                         ? QStringLiteral("QPushButton{background:#41C7D6;color:white;border:none;border-radius:2px;}"
                                          "QPushButton:disabled{background:#A8E4EB;}")
                         : QStringLiteral("QPushButton{background:white;color:#333333;border:1px solid #D0D0D0;"
                                          "border-radius:2px;}"));
    return b;
}

QIcon KitIcon(const QString& AName)
{
    QImage img;
    TryLoadBitmapFromResource(&img, QStringLiteral("kit/") + AName);
    return QIcon(QPixmap::fromImage(img));
}

} // namespace

QWidget* GetMainForm()
{
    return MainWindowOrNone();
}

QLabel* NewMessageLabel(QWidget* AParent, const QString& AName, int ABottomMargin)
{
    auto* label = new QLabel(AParent);
    label->setObjectName(AName);
    label->setWordWrap(true);
    label->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    label->setContentsMargins(24, 16, 24, ABottomMargin);
    return label;
}

// ---- TFrmDialogBase ----

TFrmDialogBase::TFrmDialogBase(QWidget* AOwner)
    : QDialog(AOwner)
{
    CreateDialogControls();
    // Form-level key and mouse handling sees the input before the focused control does.
    qApp->installEventFilter(this);
    connect(GetLanguageNotifier(), &TLanguageNotifier::LanguageChanged, this,
            &TFrmDialogBase::HandleLanguageChanged);
}

TFrmDialogBase::~TFrmDialogBase()
{
    qApp->removeEventFilter(this);
}

void TFrmDialogBase::CreateDialogControls()
{
    FLay_Bottom = new QWidget(this);
    FLay_Bottom->setObjectName(QStringLiteral("Lay_Bottom"));
    FLay_Bottom->setFixedHeight(KBottomBarHeight);
    FLay_Btns = new QWidget(FLay_Bottom);
    FLay_Btns->setObjectName(QStringLiteral("Lay_Btns"));
    FLay_Btns->setAttribute(Qt::WA_TransparentForMouseEvents);
    // The buttons are laid out over the button layout's rectangle but belong to the bar,
    // so that a row wider than the layout is not cut.
    FBtnOk = NewDialogButton(FLay_Bottom, 66, mrOk, true, "BtnOk");
    FBtnYes = NewDialogButton(FLay_Bottom, 66, mrYes, true, "BtnYes");
    FBtnNo = NewDialogButton(FLay_Bottom, 86, mrNo, false, "BtnNo");
    FBtnCancel = NewDialogButton(FLay_Bottom, 86, mrCancel, false, "BtnCancel");
    FBtnCancel->hide();
    for (QPushButton* b : {FBtnOk, FBtnYes, FBtnNo, FBtnCancel})
        connect(b, &QPushButton::clicked, this, [this, b] { SetModalResult(b->property("modalResult").toInt()); });
    SetButtonTexts();
}

void TFrmDialogBase::SetButtonTexts()
{
    FBtnOk->setText(MessageTexts[msgOK]);
    FBtnYes->setText(MessageTexts[msgYes]);
    FBtnNo->setText(MessageTexts[msgNo]);
    FBtnCancel->setText(MessageTexts[msgCancel]);
}

void TFrmDialogBase::DoCreateInitia(TDialogButtonTypes AButtonTypes, TDialogShortKeyTypes AShortKeyTypes,
                                    bool AButtonsAtCenter)
{
    InitStringResource();
    FButtonTypes = AButtonTypes;
    FShortKeyTypes = AShortKeyTypes;
    FButtonsAtCenter = AButtonsAtCenter;
    if (AButtonTypes) {
        FLay_Bottom->show();
        FLay_Bottom->raise();
    } else {
        FLay_Bottom->hide();
    }
    LayoutDialogButtons();
    AfterCreateInitia();
}

void TFrmDialogBase::LayoutDialogButtons()
{
    FBtnOk->setVisible(FButtonTypes.testFlag(BtOk));
    FBtnCancel->setVisible(FButtonTypes.testFlag(BtCancel));
    FBtnYes->setVisible(FButtonTypes.testFlag(BtYes));
    FBtnNo->setVisible(FButtonTypes.testFlag(BtNo));
    int total = 0;
    for (QPushButton* b : {FBtnOk, FBtnYes, FBtnNo, FBtnCancel}) {
        b->setProperty("rightMargin", KButtonMargin);
        if (b->isHidden())
            continue;
        if (FButtonsAtCenter) {
            b->setProperty("designWidth", 86);
            b->setFixedWidth(86);
        }
        total += b->width();
    }
    if (FButtonTypes == BtOk || FButtonTypes == BtCancel || FButtonTypes == BtYes || FButtonTypes == BtNo) {
        for (QPushButton* b : {FBtnOk, FBtnYes, FBtnNo, FBtnCancel})
            if (!b->isHidden()) {
                b->setProperty("rightMargin", 0);
                b->setProperty("designWidth", 86);
                b->setFixedWidth(86);
                total = 86;
            }
    }
    FLay_Btns->resize(total, KBottomBarHeight - 2 * KBottomBarPadding);
    PlaceDialogButtons();
}

void TFrmDialogBase::PlaceDialogButtons()
{
    // A longer text (another language, a renamed button) widens its button.
    int total = 0;
    for (QPushButton* b : {FBtnOk, FBtnYes, FBtnNo, FBtnCancel}) {
        if (b->isHidden())
            continue;
        const int text = b->fontMetrics().horizontalAdvance(b->text()) + 24;
        b->setFixedWidth(std::max(b->property("designWidth").toInt(), text));
        // The layout spans the buttons; their gaps reach left of it, as the bar has always placed them.
        total += b->width();
    }
    if (total > 0)
        FLay_Btns->resize(total, FLay_Btns->height());
    const int barWidth = FLay_Bottom->width();
    const int h = KBottomBarHeight - 2 * KBottomBarPadding;
    const int x0 = FButtonsAtCenter ? (barWidth - FLay_Btns->width()) / 2 : barWidth - FLay_Btns->width();
    FLay_Btns->move(x0, KBottomBarPadding);
    // Right to left: Cancel stays rightmost, then OK, No, Yes.
    int x = x0 + FLay_Btns->width();
    for (QPushButton* b : {FBtnCancel, FBtnOk, FBtnNo, FBtnYes}) {
        if (b->isHidden())
            continue;
        x -= b->property("rightMargin").toInt() + b->width();
        b->setGeometry(x, KBottomBarPadding, b->width(), h);
    }
}

void TFrmDialogBase::SetTitle(const QString& AValue)
{
    FTitle = AValue;
    setWindowTitle(AValue);
}

void TFrmDialogBase::SetModalResult(int AResult)
{
    if (AResult == mrNone)
        setResult(mrNone);
    else
        done(AResult);
}

void TFrmDialogBase::HandleLanguageChanged()
{
    SetButtonTexts();
    InitStringResource();
}

void TFrmDialogBase::FormKeyDown(int AKey, const QString& AText, Qt::KeyboardModifiers AShift)
{
    const TFormKeyDownMessage msg(VirtualKeyOf(AKey), AText.isEmpty() ? QChar() : AText.at(0), ShiftStateBitsOf(AShift));
    GetFormMessageNotifier()->SendKeyDown(this, msg);
}

void TFrmDialogBase::FormMouseDown(Qt::MouseButton AButton, Qt::KeyboardModifiers AShift, const QPointF& APos)
{
    const TFormMouseDownMessage msg(AButton, ShiftStateBitsOf(AShift, AButton), float(APos.x()), float(APos.y()));
    GetFormMessageNotifier()->SendMouseDown(this, msg);
}

void TFrmDialogBase::keyPressEvent(QKeyEvent* AEvent)
{
    // Reached only when the focused control left the key alone.
    if (AEvent->key() == Qt::Key_Escape) {
        if (FShortKeyTypes.testFlag(StEscape))
            SetModalResult(mrCancel);
        AEvent->accept();
        return;
    }
    if (AEvent->key() == Qt::Key_Return || AEvent->key() == Qt::Key_Enter) {
        // A disabled OK is not bypassed by the key.
        const bool okRefused = FButtonTypes.testFlag(BtOk) && FBtnOk && !FBtnOk->isEnabled();
        if (FShortKeyTypes.testFlag(StReturn) && !okRefused)
            SetModalResult(mrOk);
        AEvent->accept();
        return;
    }
    QWidget::keyPressEvent(AEvent);
}

bool TFrmDialogBase::IsOwnWidget(QObject* AObject) const
{
    auto* w = qobject_cast<QWidget*>(AObject);
    return w && w->window() == this;
}

bool TFrmDialogBase::eventFilter(QObject* AWatched, QEvent* AEvent)
{
    // The key press last answered stays marked only until another event comes this way:
    // every new press is preceded at least by its shortcut override.
    if (AEvent != FKeyInTransit)
        FKeyInTransit = nullptr;
    const QEvent::Type t = AEvent->type();
    if (t == QEvent::Show) {
        // A drop-down list of ours opens at its box even where the window manager moved the
        // dialog without telling us (the list is placed from where we last heard it stood).
        auto* list = qobject_cast<QWidget*>(AWatched);
        if (list && list->isWindow() && qobject_cast<QComboBox*>(list->parentWidget()) && IsOwnWidget(list->parentWidget()))
            FollowOwnerOnDisplay(list);
        return QDialog::eventFilter(AWatched, AEvent);
    }
    if ((t != QEvent::KeyPress && t != QEvent::MouseButtonPress && t != QEvent::MouseMove) ||
        !IsOwnWidget(AWatched))
        return QDialog::eventFilter(AWatched, AEvent);
    // An event that a child ignores travels on to its parents; only its first receiver
    // (the focused control for keys, the control under the pointer for presses) reports it.
    auto* widget = static_cast<QWidget*>(AWatched);
    if (t == QEvent::KeyPress) {
        // The answered press shown again, to the same control (Qt runs a filter twice when
        // answering the key added a filter, as any dialog on top does) or to a parent as
        // it travels on, is not a new key, even if answering it moved the focus.
        if (FKeyInTransit && FKeyLastReceiver
            && (widget == FKeyLastReceiver || widget->isAncestorOf(FKeyLastReceiver))) {
            FKeyLastReceiver = widget;
            return false;
        }
        QWidget* first = focusWidget() ? focusWidget() : this;
        if (widget != first)
            return false;
        auto* k = static_cast<QKeyEvent*>(AEvent);
        FormKeyDown(k->key(), k->text(), k->modifiers());
        FKeyInTransit = AEvent;
        FKeyLastReceiver = widget;
        return false;
    }
    auto* m = static_cast<QMouseEvent*>(AEvent);
    const QPointF pos = widget->mapTo(this, m->position());
    if (t == QEvent::MouseButtonPress) {
        QWidget* under = childAt(pos.toPoint());
        if (widget != (under ? under : this))
            return false;
        FormMouseDown(m->button(), m->modifiers(), pos);
    } else {
        // A move without buttons goes first to the nearest control that tracks the pointer;
        // over a control that does not track it, Qt hands the move only to the event filters.
        QWidget* under = childAt(pos.toPoint());
        if (!under)
            under = this;
        QWidget* first = under;
        while (first != this && !first->hasMouseTracking() && m->buttons() == Qt::NoButton)
            first = first->parentWidget();
        if (widget == first || (widget == under && !under->hasMouseTracking()))
            FormMouseMove(pos);
    }
    return false;
}

void TFrmDialogBase::resizeEvent(QResizeEvent* AEvent)
{
    QDialog::resizeEvent(AEvent);
    if (!FLay_Bottom->parentWidget() || FLay_Bottom->parentWidget() == this)
        FLay_Bottom->setGeometry(KBottomBarMargin, height() - KBottomBarHeight, width() - 2 * KBottomBarMargin,
                                 KBottomBarHeight);
    PlaceDialogButtons();
}

// ---- TFrm_Dialog ----

TFrm_Dialog::TFrm_Dialog(QWidget* AOwner)
    : TFrmDialogBase(AOwner)
{
    CreateDialogControls();
    SetFormCanClose(true);
}

void TFrm_Dialog::CreateDialogControls()
{
    // The base's bottom bar already exists; this adds the panel around it.
    FRectBack = new QFrame(this);
    FRectBack->setObjectName(QStringLiteral("RectBack"));
    FRectBack->setStyleSheet(QStringLiteral("#RectBack{background:#FFFFFF;border:1px solid #909090;}"));

    FRectTitleBar = new QWidget(FRectBack);
    FRectTitleBar->setObjectName(QStringLiteral("RectTitleBar"));
    FLabTitle = new QLabel(FRectTitleBar);
    FLabTitle->setObjectName(QStringLiteral("LabTitle"));
    FLabTitle->setWordWrap(false);
    FLabTitle->move(14, 15);

    auto titleButton = [this](int width, const char* name) {
        auto* b = new QToolButton(FRectTitleBar);
        b->setObjectName(QString::fromLatin1(name));
        b->setAutoRaise(true);
        b->setCheckable(false);
        b->setIconSize(QSize(16, 16));
        b->setFixedWidth(width);
        b->setStyleSheet(QStringLiteral("QToolButton{border:none;background:transparent;}"
                                        "QToolButton:hover{background:rgba(0,0,0,26);}"));
        return b;
    };
    FBtnAddition = titleButton(30, "BtnAddition");
    FBtnAddition->hide();
    FBtnMinWin = titleButton(30, "BtnMinWin");
    FBtnCloseWin = titleButton(26, "BtnCloseWin");
    connect(FBtnCloseWin, &QToolButton::clicked, this, [this] {
        SetModalResult(mrNone);
        close(); // a closed modal dialog ends with Cancel
    });
    connect(FBtnMinWin, &QToolButton::clicked, this, [this] { showMinimized(); });
    connect(FBtnAddition, &QToolButton::clicked, this, [this] { DoAdditionClick(); });

    FRectTopLine = new QFrame(FRectBack);
    FRectTopLine->setObjectName(QStringLiteral("RectTopLine"));
    FRectTopLine->setFixedHeight(1);

    FContent = new QWidget(FRectBack);
    FContent->setObjectName(QStringLiteral("Content"));
    FContentLayout = new QVBoxLayout(FContent);
    // The dialog's own controls keep the room from the border that its title and buttons
    // keep: text on the border and buttons on the bottom edge look cramped.
    FContentLayout->setContentsMargins(KContentMarginH, 4, KContentMarginH, 12);
    FContentLayout->setSpacing(0);

    FShadowEffect = new QGraphicsDropShadowEffect(FRectBack);
    FShadowEffect->setOffset(0, 24); // direction 90 (down), distance 24
    FShadowEffect->setBlurRadius(24 * 1.2);
    FShadowEffect->setColor(QColor(0, 0, 0, RoundEven(0.15 * 255)));
    FRectBack->setGraphicsEffect(FShadowEffect);

    FLay_Bottom->setParent(FRectBack);
    LayoutPanel();
}

void TFrm_Dialog::SetFormCanClose(bool AValue)
{
    if (AValue == FFormCanClose)
        return;
    FFormCanClose = AValue;
    FBtnCloseWin->setEnabled(AValue);
}

void TFrm_Dialog::SetTitle(const QString& AValue)
{
    if (!FLabTitle)
        return;
    TFrmDialogBase::SetTitle(AValue);
    FLabTitle->setText(AValue);
    FLabTitle->adjustSize();
}

void TFrm_Dialog::SetTitleBarModeValue(TTitleBarMode AValue)
{
    TFrmDialogBase::SetTitleBarModeValue(AValue);
    LayoutPanel();
    FRectTitleBar->raise();
}

void TFrm_Dialog::SetSkinValue(TDialogSkin AValue)
{
    TFrmDialogBase::SetSkinValue(AValue);
    TAlphaColor line = KPlainLine, title = 0xFF999999;
    switch (AValue) {
    case TDialogSkin::DsDefault:
        FBtnCloseWin->setIcon(KitIcon(QStringLiteral("winClose")));
        FRectTopLine->setVisible(true);
        line = KAccentLine;
        break;
    case TDialogSkin::DsLight:
        FBtnCloseWin->setIcon(KitIcon(QStringLiteral("winClose")));
        FRectTopLine->setVisible(false);
        break;
    case TDialogSkin::DsDark:
        FBtnCloseWin->setIcon(KitIcon(QStringLiteral("winClose_b")));
        FRectTopLine->setVisible(false);
        title = 0xFFD0D0D0;
        FBtnAddition->setIcon(KitIcon(QStringLiteral("winMenuDown")));
        break;
    }
    FRectTopLine->setProperty("strokeColor", line);
    FRectTopLine->setStyleSheet(QStringLiteral("background:%1;border:none;").arg(CssColor(line)));
    FLabTitle->setProperty("titleColor", title);
    FLabTitle->setStyleSheet(QStringLiteral("color:%1;").arg(CssColor(title)));
    LayoutPanel();
}

void TFrm_Dialog::AfterCreateInitia()
{
    const bool wasVisible = isVisible();
    setWindowFlag(Qt::FramelessWindowHint, true);
    FBtnMinWin->hide();
    SetTitle(windowTitle());
    FDisplayComposed = DisplayComposesTranslucentWindows();
    FShadowEffect->setEnabled(FShadowVisible && FDisplayComposed);
    SetSkin(TDialogSkin::DsDefault);
    setAttribute(Qt::WA_TranslucentBackground);
    // The dialog's own controls were made on the form; they belong in the panel.
    const QList<QWidget*> children = findChildren<QWidget*>(Qt::FindDirectChildrenOnly);
    for (int i = children.size() - 1; i >= 0; --i) {
        QWidget* c = children[i];
        if (c == FRectBack || c->isWindow())
            continue;
        FContentLayout->insertWidget(0, c);
    }
    if (FIsAdjustSize) {
        AdjustFormSize(width(), height());
        FIsAdjustSize = false;
    }
    FitContent();
    LayoutPanel();
    if (wasVisible)
        show(); // changing the window flags hid it
}

void TFrm_Dialog::AdjustFormSize(int AWidth, int AHeight)
{
    int w = width(), h = height();
    if (AWidth != 0)
        w = AWidth + KMarginLeft + KMarginRight;
    if (AHeight != 0) {
        h = AHeight + KMarginTop + KMarginBottom;
        if (FButtonTypes)
            h += 50;
    }
    resize(w, h);
    LayoutPanel(); // a hidden dialog gets no resize event until it shows
}

void TFrm_Dialog::FitContent()
{
    // The panel's frame around the content: margins, title bar, accent line, bottom bar.
    const QMargins margins = PanelMargins();
    int frameH = margins.top() + margins.bottom();
    if (FTitleBarMode == TTitleBarMode::tmNormal)
        frameH += KTitleBarHeight;
    if (!FRectTopLine->isHidden())
        frameH += 12 + 1 + 12;
    if (!FLay_Bottom->isHidden())
        frameH += KBottomBarHeight;
    const int frameW = margins.left() + margins.right();
    QSize content = FContent->minimumSizeHint().expandedTo(QSize(0, 0));
    // Wrapped texts need the height their lines take at the panel's width.
    const int contentW = std::max(content.width(), width() - frameW);
    if (FContent->hasHeightForWidth())
        content.setHeight(std::max(content.height(), FContent->heightForWidth(contentW)));
    // The title and the title bar's buttons stay readable too.
    int titleW = 14 + FLabTitle->sizeHint().width() + 12 + FBtnCloseWin->width() + 12;
    for (QToolButton* b : {FBtnMinWin, FBtnAddition})
        if (!b->isHidden())
            titleW += 12 + b->width() + 12;
    // The bottom bar's buttons, and what a dialog put beside them, stay side by side.
    int barW = 0;
    if (!FLay_Bottom->isHidden()) {
        int beside = 0;
        for (QObject* o : FLay_Bottom->children()) {
            auto* w = qobject_cast<QWidget*>(o);
            if (w && !w->isHidden() && w != FLay_Btns && w->property("modalResult").isNull())
                beside += w->sizeHint().width() + KButtonMargin;
        }
        int buttons = 0;
        for (QPushButton* b : {FBtnOk, FBtnYes, FBtnNo, FBtnCancel})
            if (!b->isHidden())
                buttons += b->width() + b->property("rightMargin").toInt();
        barW = 2 * KBottomBarMargin + beside + buttons;
    }
    const QSize least(frameW + std::max({content.width(), titleW, barW}), frameH + content.height());
    setMinimumSize(least.expandedTo(minimumSize()));
    if (width() < least.width() || height() < least.height())
        resize(size().expandedTo(least));
}

void TFrm_Dialog::LayoutPanel()
{
    if (!FRectBack)
        return;
    const QMargins margins = PanelMargins();
    FRectBack->setGeometry(margins.left(), margins.top(), std::max(0, width() - margins.left() - margins.right()),
                           std::max(0, height() - margins.top() - margins.bottom()));
    const int pw = FRectBack->width(), ph = FRectBack->height();
    int top = 0;
    FRectTitleBar->setGeometry(0, 0, pw, KTitleBarHeight);
    if (FTitleBarMode == TTitleBarMode::tmNormal)
        top = KTitleBarHeight;
    if (!FRectTopLine->isHidden()) {
        FRectTopLine->setGeometry(0, top + 12, pw, 1);
        top += 12 + 1 + 12;
    }
    int bottom = ph;
    if (!FLay_Bottom->isHidden()) {
        bottom -= KBottomBarHeight;
        FLay_Bottom->setGeometry(KBottomBarMargin, bottom, std::max(0, pw - 2 * KBottomBarMargin), KBottomBarHeight);
        PlaceDialogButtons();
    }
    FContent->setGeometry(0, top, pw, std::max(0, bottom - top));

    // Title bar buttons from the right: close (margins 12,12,12,4), then minimise and extra.
    int x = pw - 12 - FBtnCloseWin->width();
    FBtnCloseWin->setGeometry(x, 12, FBtnCloseWin->width(), KTitleBarHeight - 12 - 4);
    x -= 12;
    for (QToolButton* b : {FBtnMinWin, FBtnAddition}) {
        if (b->isHidden())
            continue;
        x -= 12 + b->width();
        b->setGeometry(x, 0, b->width(), KTitleBarHeight - 4);
        x -= 12;
    }
    if (FTitleBarMode == TTitleBarMode::tmFloat)
        FRectTitleBar->raise();
    ApplyShadowMargin();
}

void TFrm_Dialog::ApplyShadowMargin()
{
    if (!testAttribute(Qt::WA_TranslucentBackground))
        return;
    if (FDisplayComposed)
        clearMask();
    else
        setMask(QRegion(FRectBack->geometry()));
}

void TFrm_Dialog::resizeEvent(QResizeEvent* AEvent)
{
    QDialog::resizeEvent(AEvent);
    LayoutPanel();
}

void TFrm_Dialog::showEvent(QShowEvent* AEvent)
{
    TFrmDialogBase::showEvent(AEvent);
    // A compositing manager may have started or stopped since the dialog was made.
    FDisplayComposed = DisplayComposesTranslucentWindows();
    FShadowEffect->setEnabled(FShadowVisible && FDisplayComposed && !FMarginDropped);
    FitContent();
    FitScreen();
    ApplyShadowMargin();
    if (IsCenterAlign)
        CentreOnMainScreen();
    SetFormCanClose(true);
}

QScreen* TFrm_Dialog::ShowingScreen() const
{
    QWidget* main = GetMainForm();
    return main ? main->screen() : screen();
}

QMargins TFrm_Dialog::PanelMargins() const
{
    return FMarginDropped ? QMargins() : QMargins(KMarginLeft, KMarginTop, KMarginRight, KMarginBottom);
}

void TFrm_Dialog::SetMarginDropped(bool AValue)
{
    if (AValue == FMarginDropped)
        return;
    const QSize margin(KMarginLeft + KMarginRight, KMarginTop + KMarginBottom);
    const QSize change = AValue ? QSize(-margin.width(), -margin.height()) : margin;
    FMarginDropped = AValue;
    FShadowEffect->setEnabled(FShadowVisible && FDisplayComposed && !FMarginDropped);
    setMinimumSize((minimumSize() + change).expandedTo(QSize(0, 0)));
    resize((size() + change).expandedTo(QSize(1, 1)));
    FitContent();
    LayoutPanel();
}

void TFrm_Dialog::FitScreen()
{
    QScreen* screen = ShowingScreen();
    if (!screen)
        return;
    // The whole window fits, shadow margin included: a window manager keeps a window that
    // does not fit from its edges by moving the panel off the screen. Where the content
    // needs more than the screen leaves beside the margin, the margin goes.
    SetMarginDropped(false);
    const QSize most = screen->availableGeometry().size() - (frameGeometry().size() - size()).expandedTo(QSize(0, 0));
    if (minimumWidth() > most.width() || minimumHeight() > most.height())
        SetMarginDropped(true);
    FitWindowToScreen(this, screen);
}

void TFrm_Dialog::CentreOnMainScreen()
{
    QScreen* screen = ShowingScreen();
    if (!screen)
        return;
    const QRect area = screen->availableGeometry();
    move(area.left() + (area.width() - width()) / 2, area.top() + (area.height() - height()) / 2);
    KeepWindowOnScreen(this, screen);
}

void TFrm_Dialog::closeEvent(QCloseEvent* AEvent)
{
    if (!FFormCanClose) {
        AEvent->ignore();
        return;
    }
    TFrmDialogBase::closeEvent(AEvent);
}

void TFrm_Dialog::done(int AResult)
{
    if (FFormCanClose)
        TFrmDialogBase::done(AResult);
}

bool TFrm_Dialog::InResizeGrip(const QPointF& APos) const
{
    // The grip is the window's corner, or the panel's where the window is cut to it.
    const QPoint corner = FDisplayComposed ? QPoint(width(), height())
                                           : FRectBack->geometry().bottomRight() + QPoint(1, 1);
    return APos.x() > corner.x() - KResizeGrip && APos.y() > corner.y() - KResizeGrip &&
           APos.x() <= corner.x() && APos.y() <= corner.y();
}

void TFrm_Dialog::FormMouseDown(Qt::MouseButton AButton, Qt::KeyboardModifiers AShift, const QPointF& APos)
{
    TFrmDialogBase::FormMouseDown(AButton, AShift, APos);
    if (FFormResizable && InResizeGrip(APos)) {
        StartSystemResize();
        return;
    }
    QWidget* hit = childAt(APos.toPoint());
    if (FCanMove && AButton == Qt::LeftButton &&
        (hit == FRectTitleBar || hit == FLabTitle || hit == FRectTopLine))
        StartSystemMove();
}

void TFrm_Dialog::FormMouseMove(const QPointF& APos)
{
    if (!FFormResizable || APos.x() == -1 || APos.y() == -1)
        return;
    const bool inGrip = InResizeGrip(APos);
    if (inGrip && !FIsSetCursorResize) {
        FResizeCursorWidgets.clear();
        for (QWidget* w = this; w;) {
            w->setCursor(Qt::SizeFDiagCursor);
            FResizeCursorWidgets << w;
            w = w->childAt(w->mapFrom(this, APos.toPoint()));
        }
        FIsSetCursorResize = true;
    } else if (!inGrip && FIsSetCursorResize) {
        for (const QPointer<QWidget>& w : FResizeCursorWidgets)
            if (w)
                w->unsetCursor();
        FResizeCursorWidgets.clear();
        FIsSetCursorResize = false;
    }
}

void TFrm_Dialog::StartSystemMove()
{
    if (QWindow* w = windowHandle())
        w->startSystemMove();
}

void TFrm_Dialog::StartSystemResize()
{
    if (QWindow* w = windowHandle())
        w->startSystemResize(Qt::BottomEdge | Qt::RightEdge);
}

#include "moc_UDialogForm.cpp"
