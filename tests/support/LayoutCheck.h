#pragma once
// The layout check of a shown window, as a user would see it: walks the window's widget
// tree and reports, one line each naming the control, visible sibling controls drawn over
// each other, a control smaller than its minimum size hint or sticking out of its parent,
// a text cut without an elision mark or a tooltip holding the whole text, a label showing
// part of its picture, a button or label whose text stands for a picture but has no glyph
// in any font, a laid-out panel that scrolls sideways, a control cut off by a scrolled
// area that cannot scroll to the rest, and the window reaching past its screen's available
// area. The widgets in the rows of lists, trees and tables are checked as well, and so is
// what the view draws itself under them (a row's text, check box or picture drawn twice),
// and more than one tick box in a row (the view's own and the row widget's).
//
// A widget drawn over its siblings on purpose (a badge, a floating handle) says so with
// the dynamic property "layoutOverlay" set to true; mouse-transparent widgets (pure
// decorations and layout rectangles) are not compared with their siblings either.
#include <QString>
#include <QStringList>

class QFont;
class QWidget;

namespace testsupport {

// Whether the text lays out without a single glyph of the font or its fallbacks (a
// character no installed font has draws nothing, or a box).
bool TextDrawsNoGlyph(const QString& AText, const QFont& AFont);

// A readable name of a control: its object name, or its class, and its text when it has one.
QString ControlName(const QWidget* AWidget);

// The layout faults of the shown window (empty when it holds); for a dialog also the
// controls that touch its edges (DialogEdgeFaults).
QStringList LayoutFaults(QWidget* AWindow);

// The controls of a dialog closer than ARoom pixels to the left, right or bottom edge of
// what the user sees of it (its panel "RectBack" where it draws one, else the window), one
// line each: text on the border or buttons on the bottom edge look cramped. A control
// meant to span the dialog edge to edge says so with the dynamic property
// "layoutEdgeToEdge" set to true.
QStringList DialogEdgeFaults(QWidget* ADialog, int ARoom = 8);

// The shown controls of a dialog's content area (its direct children) closer than ARoom
// pixels to its left or right edge, one line each: a control against a dialog's edge looks
// cramped.
QStringList EdgeRoomFaults(QWidget* AContentArea, int ARoom = 12);

// The folder of the screenshots a test run writes (<build>/screenshots), made on first use.
QString ScreenshotFolder();
// Saves the widget's picture (its window as drawn) as <ScreenshotFolder>/<AName>.png;
// false when it could not be drawn or written.
bool SaveScreenshot(QWidget* AWidget, const QString& AName);

} // namespace testsupport
