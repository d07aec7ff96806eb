/*
 * Two editors of set values that tell their owner about user changes and stay silent when the
 * value is set through SetBorder() or SetValue(). In the border selector a press on a strip flips
 * it, the panel redraws and passes the news on, and the selector repaints and emits its own
 * signal; the side mask is not stored but read from the four strips each time. The check-box panel
 * must be given its elements first, since reading or setting its value without boxes throws.
 */
#include "Libs/KvComs/KvSetControls.h"
#include "Libs/KvLib/UKvGraphics.h"

#include <QCheckBox>
#include <QFrame>
#include <QMouseEvent>
#include <QPainter>
#include <QVBoxLayout>
#include <stdexcept>

namespace {
constexpr QRgb kSideColor = 0xFF666666;
// Thickness of a strip. The sides are drawn 12 inside the panel, so each line runs along the
// middle of its strip; change the two numbers together.
constexpr int kStrip = 24;

// A comma text: commas and blanks separate entries, double quotes group them.
QStringList CommaText(const QString& AText)
{
    QStringList out;
    QString cur;
    // any records that a quote was seen, so an entry written as two quotes counts although it is
    // empty, while two commas in a row add nothing: a,,b "" gives a, b and an empty entry.
    bool quoted = false, any = false;
    for (const QChar ch : AText) {
        if (ch == QLatin1Char('"')) {
            quoted = !quoted;
            any = true;
        } else if (!quoted && (ch == QLatin1Char(',') || ch.isSpace())) {
            if (any || !cur.isEmpty())
                out << cur;
            cur.clear();
            any = false;
        } else {
            cur += ch;
        }
    }
    // The last entry has no separator behind it. An unclosed quote ends here too, with the rest of
    // the text as one entry.
    if (any || !cur.isEmpty())
        out << cur;
    return out;
}
} // namespace

// ---- side strip ----

TRectangleBorderShower::TRectangleBorderShower(QWidget* AParent) : QWidget(AParent)
{
    setCursor(Qt::PointingHandCursor);
    setAttribute(Qt::WA_Hover);
}

// A strip paints nothing itself; the panel below draws its line, so the parent is what needs
// repainting. No signal goes out, which keeps SetBorder() silent.
void TRectangleBorderShower::SetSelected(bool AValue)
{
    FSelected = AValue;
    if (parentWidget())
        parentWidget()->update();
}

// The state flips before Chosen is emitted, so a listener already reads the new one. Any mouse
// button counts.
void TRectangleBorderShower::mousePressEvent(QMouseEvent*)
{
    SetSelected(!FSelected);
    emit Chosen(this);
}

void TRectangleBorderShower::enterEvent(QEnterEvent*)
{
    FHovered = true;
    if (parentWidget())
        parentWidget()->update();
}

void TRectangleBorderShower::leaveEvent(QEvent*)
{
    FHovered = false;
    if (parentWidget())
        parentWidget()->update();
}

// ---- pop-up panel ----

TRectanglePanel::TRectanglePanel(QWidget* AParent) : QWidget(AParent)
{
    // The order fixes the indexes 0 to 3 by which resizeEvent(), paintEvent() and the selector
    // address the strips.
    for (const char* name : {"LeftBorder", "RightBorder", "TopBorder", "BottomBorder"}) {
        auto* s = new TRectangleBorderShower(this);
        s->setObjectName(QString::fromLatin1(name));
        connect(s, &TRectangleBorderShower::Chosen, this, [this] {
            update();
            emit Changed();
        });
        FItems << s;
    }
}

void TRectanglePanel::resizeEvent(QResizeEvent*)
{
    const int w = width(), h = height();
    // Top and bottom take the full width with the corners, and the side strips fit between them.
    // In a panel of 100 x 100 the left strip covers y 24 to 76.
    FItems[0]->setGeometry(0, kStrip, kStrip, h - 2 * kStrip);
    FItems[1]->setGeometry(w - kStrip, kStrip, kStrip, h - 2 * kStrip);
    FItems[2]->setGeometry(0, 0, w, kStrip);
    FItems[3]->setGeometry(0, h - kStrip, w, kStrip);
}

void TRectanglePanel::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.fillRect(rect(), Qt::white);
    p.setPen(QColor::fromRgba(kSideColor));
    // A one-pixel outline reaches one pixel beyond the rectangle's width and height, so both are
    // reduced to keep the right and bottom edges inside.
    p.drawRect(rect().adjusted(0, 0, -1, -1));
    const QRectF r = QRectF(rect()).adjusted(12, 12, -12, -12);
    // Listed in the order of FItems, since the loop pairs them by index.
    const QLineF sides[] = {{r.topLeft(), r.bottomLeft()}, {r.topRight(), r.bottomRight()},
                            {r.topLeft(), r.topRight()}, {r.bottomLeft(), r.bottomRight()}};
    for (int i = 0; i < 4; ++i) {
        const TRectangleBorderShower* s = FItems[i];
        // Solid when on; a faint dash shows where an off side would go.
        QColor c = QColor::fromRgba(s->Hovered() ? 0xFF41C7D6 : (s->Selected() ? 0xFF000000 : 0x33000000));
        // The line style still tells on from off under the mouse, where the colour is the same for
        // both.
        p.setPen(QPen(c, 1, s->Selected() ? Qt::SolidLine : Qt::DashLine));
        p.drawLine(sides[i]);
    }
}

// ---- selector ----

TRectangleBorderModeSelector::TRectangleBorderModeSelector(QWidget* AParent) : QWidget(AParent)
{
    setFixedSize(20, 20);
    // The popup flag makes the frame a window of its own that Qt closes on a click outside; having
    // the selector as parent, it is deleted with it.
    FPopup = new QFrame(this, Qt::Popup);
    FPopup->setObjectName(QStringLiteral("BorderPopup"));
    auto* l = new QVBoxLayout(FPopup);
    l->setContentsMargins(0, 0, 0, 0);
    FPanel = new TRectanglePanel(FPopup);
    l->addWidget(FPanel);
    // The panel offers no size hint, so the size has to be given here.
    FPopup->resize(100, 100);
    connect(FPanel, &TRectanglePanel::Changed, this, [this] {
        update();
        emit Changed(this);
    });
}

int TRectangleBorderModeSelector::Border() const
{
    // Bits: left 1, top 2, right 4, bottom 8 (the strips are left, right, top, bottom).
    const auto& s = FPanel->Items();
    // Strip order and bit order differ: right is strip 1 but bit 4, top is strip 2 and bit 2. Left
    // and bottom alone give 1 + 8 = 9.
    return (s[0]->Selected() ? 1 : 0) | (s[2]->Selected() ? 2 : 0) | (s[1]->Selected() ? 4 : 0)
         | (s[3]->Selected() ? 8 : 0);
}

// Sets all four sides, so 0 clears them, and higher bits are ignored: 17 reads back as 1. Strips
// start switched on, so an untouched selector reports 15.
void TRectangleBorderModeSelector::SetBorder(int AValue)
{
    const auto& s = FPanel->Items();
    s[0]->SetSelected(AValue & 1);
    s[2]->SetSelected(AValue & 2);
    s[1]->SetSelected(AValue & 4);
    s[3]->SetSelected(AValue & 8);
    update();
}

bool TRectangleBorderModeSelector::IsPopup() const
{
    return FPopup->isVisible();
}

void TRectangleBorderModeSelector::mousePressEvent(QMouseEvent* AEvent)
{
    if (AEvent->button() != Qt::LeftButton)
        return;
    if (FPopup->isVisible()) {
        FPopup->hide();
        return;
    }
    // Placed before it is shown, so it does not appear at its old position first.
    PlacePopupOnScreen(FPopup, GlobalRect(this));
    FPopup->show();
}

void TRectangleBorderModeSelector::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    // The half pixel puts a one-pixel line exactly on a pixel row: in the 20 x 20 button the sides
    // run at 1.5 and 18.5.
    const QRectF r = QRectF(rect()).adjusted(1.5, 1.5, -1.5, -1.5);
    p.fillRect(r, QColor::fromRgba(isEnabled() ? 0xFFF0F0F0 : 0xFFEDEDED));
    p.setPen(QPen(QColor::fromRgba(isEnabled() ? kSideColor : 0xFFA0A0A0), 1));
    const int b = Border();
    if (b & 1)
        p.drawLine(r.topLeft(), r.bottomLeft());
    if (b & 2)
        p.drawLine(r.topLeft(), r.topRight());
    if (b & 4)
        p.drawLine(r.topRight(), r.bottomRight());
    if (b & 8)
        p.drawLine(r.bottomLeft(), r.bottomRight());
}

// ---- set panel ----

TSetPropPanel::TSetPropPanel(QWidget* AParent) : QWidget(AParent) {}

// Takes the keys in order of declaration, including those that share a value with another key.
void TSetPropPanel::SetTypeInfo(const QMetaEnum& AEnum, const QStringList& ATexts)
{
    QStringList names;
    for (int i = 0; i < AEnum.keyCount(); ++i)
        names << QString::fromLatin1(AEnum.key(i));
    SetElements(names, ATexts);
}

// Deletes the old boxes, so pointers from BoxOf() become invalid, and the new ones start
// unchecked. Do not call it from a ValueChanged handler, where the box that was toggled is still
// emitting.
void TSetPropPanel::SetElements(const QStringList& ANames, const QStringList& ATexts)
{
    for (auto& [name, box] : FSetObjectList)
        delete box;
    FSetObjectList.clear();
    int y = 0;
    for (int i = 0; i < ANames.size(); ++i) {
        // ATexts may be shorter than ANames or hold empty entries; such an element shows its name.
        const QString text = i < ATexts.size() && !ATexts.at(i).isEmpty() ? ATexts.at(i) : ANames.at(i);
        auto* box = new QCheckBox(text, this);
        box->setObjectName(ANames.at(i));
        box->setProperty("ordinal", i);
        box->adjustSize();
        box->move(0, y);
        // A child added to a parent that is already visible stays hidden until shown explicitly.
        box->show();
        y += box->height() + 4;
        connect(box, &QCheckBox::toggled, this, [this] {
            if (!FSetting)
                emit ValueChanged(this);
        });
        FSetObjectList.append({ANames.at(i), box});
    }
    setFixedHeight(y);
}

QString TSetPropPanel::Value() const
{
    // Separates a panel without elements from one with nothing checked, which returns an empty
    // text.
    if (FSetObjectList.isEmpty())
        throw std::runtime_error("SetPropPanel''checkbox list has not built.");
    QStringList on;
    for (const auto& [name, box] : FSetObjectList)
        if (box->isChecked())
            on << name;
    return on.join(QLatin1Char(','));
}

void TSetPropPanel::SetValue(const QString& AValue)
{
    if (FSetObjectList.isEmpty())
        throw std::runtime_error("SetPropPanel can not build, typeinfo need.");
    const QStringList names = CommaText(AValue);
    // Each setChecked() that changes a box fires toggled; the flag silences those, so listeners
    // never see a half-applied set.
    FSetting = true;
    // Names are compared with case, and names in the text that match no box are ignored.
    for (const auto& [name, box] : FSetObjectList)
        box->setChecked(names.contains(name));
    FSetting = false;
}

QCheckBox* TSetPropPanel::BoxOf(const QString& AName) const
{
    for (const auto& [name, box] : FSetObjectList)
        if (name == AName)
            return box;
    return nullptr;
}
