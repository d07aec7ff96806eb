// The view fills the viewport's background itself, around the page only, while that fill
// is one opaque colour: what the window shows must be what Qt's own fill of the viewport
// gave, in every state of the page (zoomed, scrolled, a device, a see-through page colour,
// a hidden or faded frame), and nothing of an earlier picture may stay where the page no
// longer covers.
#include <gtest/gtest.h>

#include <QApplication>
#include <QImage>
#include <QPalette>
#include <QScreen>
#include <functional>

#include "CanvasTestSupport.h"
#include "editor/canvas/UWireShellFrame.h"

namespace {

constexpr QRgb kBase = 0xFF8090A0;
constexpr TAlphaColor kStale = 0xFF00FF00;

// The viewport's fill: the colour itself (the view fills it), or the same colour as a
// pattern, which Qt fills as it always did.
void SetViewportFill(TCanvasFixture& AC, bool AAsPattern)
{
    QWidget* vp = AC.Area->viewport();
    QPalette pal = vp->palette();
    if (AAsPattern) {
        QImage dot(1, 1, QImage::Format_ARGB32);
        dot.fill(QColor::fromRgba(kBase));
        pal.setBrush(vp->backgroundRole(), QBrush(dot));
    } else {
        pal.setBrush(vp->backgroundRole(), QColor::fromRgba(kBase));
    }
    vp->setPalette(pal);
}

// The window as shown once the viewport has painted all of itself by its own paint event.
QImage ShownWindow(TCanvasFixture& AC)
{
    TPaintCounter paints;
    AC.Area->viewport()->installEventFilter(&paints);
    AC.Area->viewport()->update();
    for (int i = 0; i < 100 && paints.Count == 0; ++i)
        QApplication::processEvents();
    QApplication::processEvents();
    AC.Area->viewport()->removeEventFilter(&paints);
    EXPECT_GT(paints.Count, 0) << "the viewport painted";
    return AC.Area->screen()->grabWindow(AC.Area->window()->winId()).toImage();
}

} // namespace

TEST(CanvasViewBackground, TheWindowShowsWhatTheViewportsOwnFillGave)
{
    struct Case {
        const char* Name;
        TWirePlatform Platform;
        std::function<void(TCanvasFixture&)> State;
    };
    const std::vector<Case> cases{
        {"web page", TWirePlatform::WtWeb, [](TCanvasFixture&) {}},
        {"zoomed out", TWirePlatform::WtWeb, [](TCanvasFixture& c) { c.Worker->SetScaleValue(0.66f); }},
        {"zoomed in", TWirePlatform::WtWeb, [](TCanvasFixture& c) { c.Worker->SetScaleValue(1.25f); }},
        {"scrolled", TWirePlatform::WtWeb, [](TCanvasFixture& c) { c.Area->ScrollBy(30, 45); }},
        {"phone", TWirePlatform::WtMobile, [](TCanvasFixture&) {}},
        {"desktop window", TWirePlatform::WtDesktop, [](TCanvasFixture&) {}},
        {"see-through page", TWirePlatform::WtWeb,
         [](TCanvasFixture& c) { c.Worker->ShellFrame()->SetPageColor(0x80FF2040); }},
        {"hidden frame", TWirePlatform::WtWeb, [](TCanvasFixture& c) { c.Worker->ShellFrame()->setVisible(false); }},
        {"faded frame", TWirePlatform::WtWeb, [](TCanvasFixture& c) { c.Worker->ShellFrame()->setOpacity(0.5); }},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.Name);
        TCanvasFixture c(k.Platform, QSize(800, 600), QSize(640, 480));
        ASSERT_TRUE(c.Worker->LoadPage(c.AddPage(Ctl("a", "Label", 40, 40, 120, 40, 0), 640, 480), false, false));
        // An earlier picture in another page colour, for whatever the view would leave unpainted.
        SetViewportFill(c, false);
        const TAlphaColor page = c.Worker->ShellFrame()->PageColor();
        c.Worker->ShellFrame()->SetPageColor(kStale);
        ShownWindow(c);
        c.Worker->ShellFrame()->SetPageColor(page);
        k.State(c);
        const QImage own = ShownWindow(c);
        SetViewportFill(c, true);
        const QImage qts = ShownWindow(c);
        ASSERT_FALSE(own.isNull());
        ASSERT_EQ(own.size(), qts.size());
        EXPECT_TRUE(own == qts) << "the window differs from Qt's fill of the viewport";
    }
}
