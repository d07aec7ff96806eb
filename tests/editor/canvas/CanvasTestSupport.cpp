/*
 * Sets up the canvas the page tests drive: the process-wide component model, a fixture that joins
 * a document, a scroll area and its page worker, and a check of undo and redo around an edit. A
 * test adds a page, has the worker load it, sends pointer input through the area's router and
 * reads the outcome from the worker's active group. Adding a page here stores its text but does
 * not load it into the worker. Pointer calls take view coordinates, so a content point goes
 * through ViewOf first.
 */
#include "CanvasTestSupport.h"

#include <QApplication>
#include <mutex>

#include "components/model/UWireFactory.h"
#include "support/ComponentEnvironment.h"
#include "support/EditingCanvas.h"
#include "support/PageDom.h"
#include "editor/canvas/UUndoManager.h"

#include <gtest/gtest.h>

void EnsureCanvasEnvironment()
{
    // Each fixture calls this, so the flag lets the first call do the registering and later calls
    // return at once.
    static std::once_flag once;
    std::call_once(once, [] {
        StartComponentModel();
        for (const char* id : {"HotSpot", "Label", "Image"})
            TWireFactory::RegisterComponentClass<TWireComponent>(QString::fromLatin1(id));
        TWireFactory::RegisterComponentClass<TWireGroup>(QStringLiteral("__group__"));
        TWireFactory::RegisterComponentClass<TWireGroup>(QStringLiteral("Master"));
    });
}

QString Ctl(const QString& id, const QString& type, int x, int y, int w, int h, int z, const QString& inner)
{
    // The numbers fill the lowest marker left, so their order must follow the attributes. The
    // inner text goes last, so a percent sign in it is not taken for a marker. Nothing is escaped:
    // the arguments must already be valid XML.
    return QStringLiteral(R"(<control controlID="%1" controlTypeID="%2" x="%3" y="%4" w="%5" h="%6" zOrder="%7">%8</control>)")
        .arg(id, type)
        .arg(x)
        .arg(y)
        .arg(w)
        .arg(h)
        .arg(z)
        .arg(inner);
}

TCanvasFixture::TCanvasFixture(TWirePlatform APlatform, QSize AViewSize, QSize ADefaultPageSize) : Platform(APlatform)
{
    EnsureCanvasEnvironment();
    testsupport::LoadFixtureProject(Doc);
    Worker = testsupport::MakeEditingCanvas(Area, APlatform, AViewSize, ADefaultPageSize);
    Worker->SetScaleList(Worker->ZoomRangeList());
}

TCanvasFixture::~TCanvasFixture()
{
    // The area goes before the document whose pages its worker shows, and this holds even if the
    // members are reordered.
    Area.reset();
}

TWirePage* TCanvasFixture::AddPage(const QByteArray& AData)
{
    TWirePage* page = Doc.AddPage(Doc.MainModule(), QStringLiteral("Test page"));
    Doc.Store().AddResource(page->GetPath(), AData);
    page->RecyclePage();
    // Stored again so that AData is the last text written at this path, whatever recycling the
    // page did there.
    Doc.Store().AddResource(page->GetPath(), AData);
    return page;
}

TWirePage* TCanvasFixture::AddPage(const QString& AControls, int AW, int AH)
{
    // The controls are filled in before the platform, so they must hold no percent sign followed
    // by a digit.
    const QString xml = QStringLiteral(R"(<wireup version="5.3" minAllowVersion="5.3" ID="P" platform="%4" )"
                                       R"(defaultW="%1" defaultH="%2" measureW="%1" measureH="%2" )"
                                       R"(screenOrientation="WoPortrait"><controls>%3</controls></wireup>)")
                            .arg(AW)
                            .arg(AH)
                            .arg(AControls)
                            .arg(WireEnumName(Platform));
    return AddPage(xml.toUtf8());
}

void TCanvasFixture::Press(QPointF v, TShiftState s) { Area->RouteMouseDown(Qt::LeftButton, s, v); }
void TCanvasFixture::Move(QPointF v, TShiftState s) { Area->RouteMouseMove(s, v); }
void TCanvasFixture::Release(QPointF v, TShiftState s) { Area->RouteMouseUp(Qt::LeftButton, s, v); }

void TCanvasFixture::Click(QPointF v, TShiftState s)
{
    Press(v, s);
    Release(v, s);
}

QPointF TCanvasFixture::ViewOf(QPointF AContent) const
{
    return Area->SceneToView(Worker->ContentToScene(AContent));
}

QStringList TCanvasFixture::SelectedIDs() const
{
    QStringList ids;
    for (TWireComponent* c : Worker->ActiveGroup()->SelItems())
        ids << c->ID();
    // Sorted so that tests can compare without depending on the order of selection. While a group
    // is edited, these are the ids selected in that group.
    ids.sort();
    return ids;
}

void CheckUndoRoundTrip(TWirePageWorker* AWorker, const char* AName, const std::function<void()>& AEdit)
{
    TUndoManager& m = *AWorker->GetUndoManager();
    const QString before = PageDom(AWorker);
    const int steps = m.CurrentPage()->Header();
    AEdit();
    const QString after = PageDom(AWorker);
    EXPECT_NE(before, after) << AName << ": the edit changed nothing";
    // Two recorded steps would fail here, and the single undo below would take back only part of
    // the edit.
    EXPECT_EQ(m.CurrentPage()->Header(), steps + 1) << AName << ": one step";
    m.Undo();
    EXPECT_EQ(DomDifference(before, PageDom(AWorker)), QString()) << AName << " (undo)";
    m.Redo();
    EXPECT_EQ(DomDifference(after, PageDom(AWorker)), QString()) << AName << " (redo)";
    // Undoing once more after the redo shows that the redo left the command able to undo its own
    // result.
    m.Undo();
    EXPECT_EQ(DomDifference(before, PageDom(AWorker)), QString()) << AName << " (undo again)";
    m.Redo();
}
