/*
 * Puts a small flag button beside a property and, on request, a popup that edits the property's
 * value for each state the component supports. A button reports clicks through OnClick and takes
 * its colour from RefreshFlag, while one shared manager owns the popup. Popup builds a title bar
 * and a line per state, positions the panel with Place and then listens to the whole application
 * for presses outside. Ticking a line writes into that line's property object and hands it to the
 * builder for dispatch. Every way out goes through Close, which also drops the builder's property
 * objects, so the lines' objects last only as long as one popup.
 */
#include "editor/inspector/UWireInteractiveStatePopupPanel.h"

#include <QApplication>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>
#include <QVBoxLayout>

#include "PCommon/Language/UMessageID.h"
#include "components/model/UWireComBase.h"
#include "components/model/UWireComStates.h"

namespace {
constexpr int kPanelWidth = 280;
constexpr int kPanelHeight = 98;
// Height of the pointed tip and half its width. It is part of kPanelHeight, so a 98 pixel panel
// has a 90 pixel body.
constexpr int kCallout = 8;
} // namespace

// ---------------------------------------------------------------- state button

TStateButton::TStateButton(QWidget* AParent) : QWidget(AParent)
{
    setFixedWidth(18);
    setToolTip(MessageTexts[msgStateSetState]);
    setCursor(Qt::ArrowCursor);
}

// A null component counts as having no state, which greys the flag. The repaint is requested only
// when the answer changes, so frequent refreshes cost little.
void TStateButton::RefreshFlag(TWireComponent* ACom)
{
    const bool has = ACom && ACom->States()->ExistItem(PropName);
    if (has != FHasState) {
        FHasState = has;
        update();
    }
}

// Acts on release and only if the pointer is still over the button, so dragging off before letting
// go cancels the click.
void TStateButton::mouseReleaseEvent(QMouseEvent* AEvent)
{
    if (AEvent->button() == Qt::LeftButton && rect().contains(AEvent->position().toPoint()) && OnClick)
        OnClick(this);
}

void TStateButton::paintEvent(QPaintEvent*)
{
    // A small flag: the accent colour when some state holds a value of the property.
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QColor ink = QColor::fromRgba(FHasState ? 0xFFFE4066 : 0xFFB0B0B0);
    const QRectF r((width() - 14) / 2.0, (height() - 14) / 2.0, 14, 14);
    p.setPen(QPen(ink, 1.2));
    p.drawLine(QPointF(r.left() + 3, r.top() + 2), QPointF(r.left() + 3, r.bottom() - 1));
    QPolygonF flag;
    flag << QPointF(r.left() + 3, r.top() + 2) << QPointF(r.right() - 2, r.top() + 4.5) << QPointF(r.left() + 3, r.top() + 8);
    p.setBrush(ink);
    p.drawPolygon(flag);
}

// ---------------------------------------------------------------- the popup

namespace {
// Draws a rounded body with a triangular tip on its top or bottom edge. Place sets both fields
// before the panel is shown; CalloutOffset is the left end of the tip's base, so the point lies
// kCallout further right.
class TMainPanel : public QFrame {
public:
    explicit TMainPanel(QWidget* AParent) : QFrame(AParent) {}
    bool CalloutAtTop = true;
    int CalloutOffset = 20;

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        const QRectF body = CalloutAtTop ? QRectF(0, kCallout, width(), height() - kCallout)
                                         : QRectF(0, 0, width(), height() - kCallout);
        QPainterPath path;
        path.addRoundedRect(body, 3, 3);
        QPolygonF tip;
        if (CalloutAtTop)
            tip << QPointF(CalloutOffset, kCallout) << QPointF(CalloutOffset + kCallout, 0)
                << QPointF(CalloutOffset + 2 * kCallout, kCallout);
        else
            tip << QPointF(CalloutOffset, body.bottom()) << QPointF(CalloutOffset + kCallout, height())
                << QPointF(CalloutOffset + 2 * kCallout, body.bottom());
        // The tip's base lies on the body's edge, and simplified() merges the two shapes into one
        // outline before filling.
        path.addPolygon(tip);
        p.fillPath(path.simplified(), QColor::fromRgba(0xFF333333));
    }
};
} // namespace

TWirePropStateManager::TWirePropStateManager() : FBuilder(std::make_unique<TPropertyValueBuidler>()) {}

TWirePropStateManager::~TWirePropStateManager()
{
    // The one manager outlives the application object at exit.
    if (qApp)
        qApp->removeEventFilter(this);
    FBuilder->ClearPropObjects();
}

// The manager is built on the first call and shared by all callers, so at most one state popup is
// open at a time.
TWirePropStateManager* GetPropStateManager()
{
    static TWirePropStateManager manager;
    return &manager;
}

// Can be called with nothing open. The panel is deleted later rather than at once because this may
// run from the click handler of the panel's own close button, or while a mouse press is still
// being delivered.
void TWirePropStateManager::Close()
{
    if (qApp)
        qApp->removeEventFilter(this);
    if (FMainPanel) {
        FMainPanel->hide();
        FMainPanel->deleteLater();
    }
    FMainPanel = nullptr;
    FBuilder->ClearPropObjects();
    PropertyName.clear();
}

void TWirePropStateManager::Popup(const QString& APropName, TStateButton* ASourceBtn, const QPoint& APos)
{
    TWireComponent* com = FBuilder->CurrentCom();
    if (!com)
        return;
    // A second click on the same button for the same property closes the popup. This test must
    // come before the Close below, which empties PropertyName.
    if (IsPopup() && PropertyName == APropName && FSourceButton == ASourceBtn) {
        Close();
        return;
    }
    Close();
    PropertyName = APropName;
    FSourceButton = ASourceBtn;
    QWidget* form = ASourceBtn ? ASourceBtn->window() : nullptr;
    auto* panel = new TMainPanel(form);
    panel->setObjectName(QStringLiteral("StatePopup"));
    FMainPanel = panel;
    FBuilder->MasterPanel = panel;
    auto* v = new QVBoxLayout(panel);
    // The extra top margin keeps the content clear of the tip; Place moves it to the bottom if the
    // panel opens upwards.
    v->setContentsMargins(1, 1 + kCallout, 1, 1);
    v->setSpacing(4);
    auto* bar = new QWidget(panel);
    bar->setFixedHeight(20);
    auto* bl = new QHBoxLayout(bar);
    bl->setContentsMargins(6, 0, 0, 0);
    TPropMapEntry entry;
    TPropMap::GetItem(APropName, entry);
    auto* title = new QLabel(MessageTexts[msgState] + QStringLiteral(" - ") + entry.Title, bar);
    title->setObjectName(QStringLiteral("StateTitle"));
    title->setStyleSheet(QStringLiteral("color: white"));
    auto* close = new QPushButton(QStringLiteral("\u00D7"), bar);
    close->setObjectName(QStringLiteral("StateClose"));
    close->setFixedWidth(22);
    close->setFlat(true);
    QObject::connect(close, &QPushButton::clicked, this, [this] { Close(); });
    bl->addWidget(title, 1);
    bl->addWidget(close);
    v->addWidget(bar);
    // While this is false the toggle handlers return early, so building the lines can't be taken
    // for a user's edit.
    IsNeedCheckBoxChange = false;
    for (const auto& support : com->StatesSupported()) {
        auto* line = new QWidget(panel);
        line->setFixedHeight(22);
        line->setObjectName(QStringLiteral("Line_") + support.StateType);
        auto* ll = new QHBoxLayout(line);
        ll->setContentsMargins(4, 0, 8, 0);
        auto* check = new TStateCheckBox(line);
        check->setObjectName(QStringLiteral("Check_") + support.StateType);
        check->setFixedWidth(24);
        auto* row = new QWidget(line);
        auto* rl = new QHBoxLayout(row);
        rl->setContentsMargins(0, 0, 0, 0);
        auto* caption = new QLabel(support.Caption, row);
        caption->setFixedWidth(90);
        caption->setStyleSheet(QStringLiteral("color: white"));
        rl->addWidget(caption);
        TWirePropObject* obj = FBuilder->AddPropObject(com, APropName);
        // The object gets its own state, filled from the component's stored one if there is one.
        // Edits act on this copy and reach the builder only through the dispatch in the toggle
        // handler.
        obj->FState = std::make_unique<TWireComState>(APropName, support.StateType);
        const TWireComState* existing = com->States()->FindItem(APropName, support.StateType);
        if (existing) {
            obj->FState->SetIsChecked(existing->IsChecked());
            obj->FState->SetValue(existing->Value());
        }
        QWidget* editor = FBuilder->CreatePropControl(row, APropName);
        if (editor) {
            // An editor marked wfFill takes the spare width of the row; otherwise the stretch
            // added after it does, keeping the editor at the left.
            rl->addWidget(editor, editor->property("wfFill").toBool() ? 1 : 0);
            FBuilder->AssignValueToPropControl(editor, obj);
        }
        rl->addStretch(editor && editor->property("wfFill").toBool() ? 0 : 1);
        // A state the component doesn't hold yet starts unticked with the object's current value,
        // so ticking it has a value to begin from.
        if (!existing) {
            obj->FState->SetIsChecked(false);
            obj->FState->SetValue(obj->FValue);
        }
        check->Obj = obj;
        check->PropLayout = row;
        check->setChecked(obj->FState->IsChecked());
        row->setEnabled(check->isChecked());
        QObject::connect(check, &QCheckBox::toggled, this, [this, check](bool AChecked) {
            if (!IsNeedCheckBoxChange)
                return;
            // The tick and the value are both stored before the dispatch, so the builder sees the
            // finished state. Unticking takes the same path, with the row disabled.
            check->PropLayout->setEnabled(AChecked);
            check->Obj->FState->SetIsChecked(AChecked);
            check->Obj->FState->SetValue(check->Obj->FValue);
            FBuilder->__DispatchPropStateChange(check->Obj);
            if (OnStateChanged)
                OnStateChanged();
        });
        ll->addWidget(check);
        ll->addWidget(row, 1);
        v->addWidget(line);
    }
    v->addStretch(1);
    IsNeedCheckBoxChange = true;
    // The size must be set before Place, which reads the panel's width and height to fit it into
    // the form.
    panel->resize(kPanelWidth, kPanelHeight);
    Place(form, APos);
    panel->show();
    panel->raise();
    qApp->installEventFilter(this);
}

// APos is the point just below the button's left edge, in the form's coordinates. With no form the
// fitting steps are skipped.
void TWirePropStateManager::Place(QWidget* AForm, const QPoint& APos)
{
    auto* panel = static_cast<TMainPanel*>(FMainPanel.data());
    const int buttonHeight = FSourceButton ? FSourceButton->height() : 0;
    const int buttonLeft = APos.x();
    QPoint at = APos;
    panel->CalloutAtTop = true;
    // Opens upwards when the space below is too small. In a form 700 high with APos.y 650 and a
    // button 20 high, 650 + 98 passes 698, so the top becomes 650 - 98 - 20 = 532 and the panel
    // ends at 630, the button's top edge.
    if (AForm && at.y() + panel->height() > AForm->height() - 2) {
        at.setY(APos.y() - panel->height() - buttonHeight);
        panel->CalloutAtTop = false;
        panel->layout()->setContentsMargins(1, 1, 1, 1 + kCallout);
    }
    if (AForm && at.x() + panel->width() > AForm->width() - 4)
        at.setX(AForm->width() - panel->width() - 4);
    const int buttonWidth = FSourceButton ? FSourceButton->width() : 0;
    // How far the button lies from the panel's left side after any shift. In a form 1000 wide with
    // APos.x 900, the panel moves to 716 and edge is 184; an 18 pixel button gives offset 185,
    // putting the point at 716 + 185 + 8 = 909, the button's middle.
    int edge = buttonLeft - at.x();
    // An unshifted panel would have its tip almost at the rounded corner, so it moves 12 pixels
    // left and the tip 12 right, which leaves the point on the button.
    if (edge == 0) {
        at.rx() -= 12;
        edge = 12;
    }
    panel->CalloutOffset = edge + (buttonWidth - 2 * kCallout) / 2;
    panel->move(at);
}

// Sees events of the whole application while the popup is open. Presses are passed on, so the
// click that closes the popup still reaches the widget under it.
bool TWirePropStateManager::eventFilter(QObject* AWatched, QEvent* AEvent)
{
    // A press outside the popup closes it (its own state button toggles it instead; a
    // line's colour drop-down stands on the form beside it).
    if (AEvent->type() == QEvent::MouseButtonPress && FMainPanel && AWatched->isWidgetType()) {
        const QPoint at = static_cast<QMouseEvent*>(AEvent)->globalPosition().toPoint();
        const auto over = [&at](const QWidget* W) {
            return W && W->isVisible() && W->rect().contains(W->mapFromGlobal(at));
        };
        // The source button counts as inside because it acts on release: closing on the press
        // would let the release open the popup again.
        bool inside = over(FMainPanel) || over(FSourceButton);
        if (QWidget* form = FMainPanel->parentWidget())
            for (QWidget* w : form->findChildren<QWidget*>())
                if (!inside && w->inherits("TRectPopup"))
                    inside = over(w);
        if (!inside)
            Close();
    }
    return QObject::eventFilter(AWatched, AEvent);
}
