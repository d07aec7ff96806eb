#pragma once
// The shown main window with a project open on a page built from component XML, and the
// user's pointer and keys on its canvas, given in page content coordinates.
#include "WindowTestSupport.h"
#include "app/UWindowPreview.h"

#include "PCommon/Consts/UWirefoldOptions.h"

#include "components/model/UWireGroup.h"
#include "components/model/UWireRootGroup.h"
#include "editor/canvas/UUndoManager.h"
#include "editor/canvas/UWirePageWorkScrollArea.h"
#include "editor/canvas/UWirePageWorker.h"
#include "editor/canvas/UWireSelectFrame.h"
#include "editor/preview/UWirePreviewController.h"
#include "support/PageDom.h"

#include <QApplication>
#include <QMouseEvent>
#include <QTest>
#include <cmath>
#include <functional>
#include <string>

// A scroll view of AW x AH whose content panel is ACW x ACH and holds the controls given;
// it scrolls up and down, and sideways too when asked.
inline QString ScrollViewControlXml(const QString& AID, int AX, int AY, int AW, int AH, int ACW, int ACH,
                                    const QString& AInner = QString(), bool ACanHoriScroll = false, int AZ = 0)
{
    return QStringLiteral(
               R"(<control controlID="%1" controlTypeID="ScrollView" x="%2" y="%3" w="%4" h="%5" zOrder="%10">)"
               R"(<canHoriScroll>%9</canHoriScroll><groupChildrenDescriptors>)"
               R"(<control controlID="%1-c" controlTypeID="ScrollViewContentPanel" x="0" y="0" w="%6" h="%7" zOrder="0">)"
               R"(<alias>contentPanel</alias><groupChildrenDescriptors>%8</groupChildrenDescriptors></control>)"
               R"(<control controlID="%1-b" controlTypeID="Border" x="0" y="0" w="%4" h="%5" zOrder="1" thickness="1">)"
               R"(<alias>borderLayer</alias></control></groupChildrenDescriptors></control>)")
        .arg(AID)
        .arg(AX)
        .arg(AY)
        .arg(AW)
        .arg(AH)
        .arg(ACW)
        .arg(ACH)
        .arg(AInner)
        .arg(ACanHoriScroll ? QStringLiteral("True") : QStringLiteral("False"))
        .arg(AZ);
}

// Whether the widget, as painted, holds the colour somewhere.
inline bool PaintsColour(QWidget* AWidget, TAlphaColor AColor)
{
    const QImage img = AWidget->grab().toImage();
    for (int y = 0; y < img.height(); ++y)
        for (int x = 0; x < img.width(); ++x)
            if (img.pixel(x, y) == AColor)
                return true;
    return false;
}

class CanvasWindowTest : public MainWindowTest {
protected:
    // Opens a new project file whose first page holds the controls given.
    void OpenPageWith(const QString& AControls)
    {
        MainWindowTest::SetUp();
        // Rulers and guide lines start as a first run has them (the options outlive a window).
        TWorkerData* options = GetAppOption()->GetWorker();
        options->IsShowRuler = false;
        options->IsShowGuideLines = false;
        options->RulerMode = TWireRulerMode::rmPixel;
        StartSignedInWindow();
        FFile = OpenNewProject("Canvas.wf");
        ASSERT_FALSE(FFile.isEmpty());
        Root()->CreateComItemsByXMLStr("<c>" + AControls + "</c>", nullptr, {},
                                       TCreateComFromXMLZOrderMode::zmForceEqual, false);
        FocusPage();
    }
    TFrm_Main* W() const { return FWindow.get(); }
    // The window wide enough for every tool bar button to show (a narrower one folds some
    // into the bar's "»" menu).
    void WidenForWholeToolbar()
    {
        W()->resize(1920, 1080);
        ASSERT_TRUE(QTest::qWaitFor([this] { return W()->size() == QSize(1920, 1080); }, 5000));
        QApplication::processEvents();
    }
    TWirePageWorker* Worker() const { return W()->Parts().PageWorker; }
    TWirePageWorkScrollArea* Area() const { return W()->Parts().PageWorkArea; }
    TWireGroup* Root() const { return Worker()->RootGroup(); }
    TWireComponent* Com(const QString& AID) const { return Root()->GetComByID(AID, true); }
    QRectF Bounds(const QString& AID) const
    {
        TWireComponent* c = Com(AID);
        return QRectF(c->X(), c->Y(), c->Width(), c->Height());
    }
    QPoint ViewOf(const QPointF& AContent) const
    {
        return Area()->SceneToView(Worker()->ContentToScene(AContent)).toPoint();
    }
    void Mouse(QEvent::Type AType, const QPointF& AContent, Qt::MouseButtons AButtons,
               Qt::KeyboardModifiers AModifiers = Qt::NoModifier)
    {
        QWidget* vp = Area()->viewport();
        const QPointF local = ViewOf(AContent);
        QMouseEvent e(AType, local, vp->mapToGlobal(local), AType == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton,
                      AButtons, AModifiers);
        QApplication::sendEvent(vp, &e);
    }
    void Click(const QPointF& AContent, Qt::KeyboardModifiers AModifiers = Qt::NoModifier)
    {
        QTest::mouseClick(Area()->viewport(), Qt::LeftButton, AModifiers, ViewOf(AContent));
        QApplication::processEvents();
    }
    // A click, then a double click, at the point.
    void DoubleClick(const QPointF& AContent)
    {
        Click(AContent);
        QTest::mouseDClick(Area()->viewport(), Qt::LeftButton, Qt::NoModifier, ViewOf(AContent));
        // The test library keeps the button down after a double click.
        QTest::mouseRelease(Area()->viewport(), Qt::LeftButton, Qt::NoModifier, ViewOf(AContent));
        QApplication::processEvents();
    }
    // Press, the moves given, release at the last.
    void DragThrough(const QPointF& AFrom, const QList<QPointF>& AThrough, Qt::KeyboardModifiers AModifiers = Qt::NoModifier)
    {
        Mouse(QEvent::MouseMove, AFrom, Qt::NoButton, AModifiers);
        Mouse(QEvent::MouseButtonPress, AFrom, Qt::LeftButton, AModifiers);
        for (const QPointF& p : AThrough)
            Mouse(QEvent::MouseMove, p, Qt::LeftButton, AModifiers);
        Mouse(QEvent::MouseButtonRelease, AThrough.isEmpty() ? AFrom : AThrough.last(), Qt::NoButton, AModifiers);
        QApplication::processEvents();
    }
    void Key(Qt::Key AKey, Qt::KeyboardModifiers AModifiers = Qt::NoModifier)
    {
        QTest::keyClick(Area()->viewport(), AKey, AModifiers);
        QApplication::processEvents();
    }

    // F5, then the run's start is over and the page takes the pointer.
    void StartPreviewRun()
    {
        Key(Qt::Key_F5);
        ASSERT_TRUE(W()->Parts().Preview->Controller());
        ASSERT_TRUE(Worker()->IsPreview());
        ASSERT_TRUE(QTest::qWaitFor([&] { return !W()->Parts().Preview->Controller()->Prompt(); }, 5000));
        // The start's delayed load and its on-load step are over: presses reach the page.
        ASSERT_TRUE(QTest::qWaitFor([&] { return !W()->Parts().Preview->Controller()->IsLoadingFirstPage(); }, 10000));
    }
    // Esc, then the run is over.
    void StopPreviewRun()
    {
        QTest::keyClick(QApplication::focusWidget() ? QApplication::focusWidget() : W(), Qt::Key_Escape);
        ASSERT_TRUE(QTest::qWaitFor([&] { return !Worker()->IsPreview() && !W()->Parts().Preview->Controller(); }, 5000));
    }

    int Steps() const { return Worker()->GetUndoManager()->CurrentPage()->Header(); }
    // The edit is one step; Ctrl+Z gives back the page before it, Ctrl+Y the page after.
    void CheckUndoRedo(const std::string& AName, const std::function<void()>& AEdit)
    {
        const QString before = PageDom(Worker());
        const int steps = Steps();
        AEdit();
        const QString after = PageDom(Worker());
        EXPECT_NE(before, after) << AName << ": nothing changed";
        EXPECT_EQ(Steps(), steps + 1) << AName << ": one step";
        Area()->viewport()->setFocus();
        Key(Qt::Key_Z, Qt::ControlModifier);
        EXPECT_EQ(DomDifference(before, PageDom(Worker())).toStdString(), "") << AName << " (Ctrl+Z)";
        Key(Qt::Key_Y, Qt::ControlModifier);
        EXPECT_EQ(DomDifference(after, PageDom(Worker())).toStdString(), "") << AName << " (Ctrl+Y)";
    }

    // Ctrl+S, then the project closed and opened again: the page reads back the same.
    void SaveAndReopenEqual()
    {
        const QString page = PageDom(Worker());
        Key(Qt::Key_S, Qt::ControlModifier);
        ASSERT_TRUE(W()->Projects()->CloseProject(false));
        W()->OpenProjectFromFile(FFile, true);
        ASSERT_TRUE(Worker());
        EXPECT_EQ(DomDifference(page, PageDom(Worker())).toStdString(), "");
    }

    QString FFile;
};
