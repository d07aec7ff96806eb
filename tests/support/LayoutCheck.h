#pragma once
// The layout check of a shown window, as a user would see it: walks the window's widget
// tree and reports, one line each naming the control, visible sibling controls drawn over
// each other, a control smaller than its minimum size hint or sticking out of its parent,
// a text cut without an elision mark or a tooltip holding the whole text, a button or label
// whose text stands for a picture but has no glyph in any font, a laid-out
// panel that scrolls sideways, and the window reaching past its screen's available area.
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

// The layout faults of the shown window (empty when it holds).
QStringList LayoutFaults(QWidget* AWindow);

// The folder of the screenshots a test run writes (<build>/screenshots), made on first use.
QString ScreenshotFolder();
// Saves the widget's picture (its window as drawn) as <ScreenshotFolder>/<AName>.png;
// false when it could not be drawn or written.
bool SaveScreenshot(QWidget* AWidget, const QString& AName);

} // namespace testsupport
