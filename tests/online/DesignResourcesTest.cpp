// Design resources on a page of an editing canvas: a colour or text style given to a
// selection is one step of the page's history, components made from resources are one
// add step, a package brings its components selected at the drop point, and a picture too
// large for the canvas is scaled down keeping its proportions.
#include "components/kinds/KindsTestSupport.h"
#include "components/model/UWireGroup.h"
#include "components/model/UWireTextComponent.h"
#include "editor/canvas/UUndoManager.h"
#include "editor/canvas/UWirePageWorkScrollArea.h"
#include "editor/canvas/UWirePageWorker.h"
#include "online/design/UDesignCache.h"
#include "online/design/UDesignResources.h"
#include "support/EditingCanvas.h"
#include "support/PageDom.h"
#include "support/ProjectFixture.h"
#include "support/TestSupport.h"

#include "PCommon/Pages/UComSheetArchive.h"
#include "PCommon/Pages/UWireZipArchive.h"
#include "Tavren/Tavren.Error.h"
#include "Tavren/Tavren.SystemUtils.h"
#include "Tavren/USysUtils.h"

#include <QFontMetricsF>
#include <QImage>
#include <cmath>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

namespace {

// A page holding a text area and a shape on an editing canvas.
struct DesignPage {
    // Doc is declared before Area, so it outlives the canvas whose worker has one of its pages
    // loaded.
    testsupport::TTestDocument Doc;
    std::unique_ptr<TWirePageWorkScrollArea> Area;
    TWirePageWorker* Worker = nullptr;

    // The kind environment is set up before the canvas and page, since loading the XML creates a
    // TextArea and a Shape. The tests find these two as t1 and s1.
    DesignPage()
    {
        EnsureKindEnvironment();
        testsupport::LoadFixtureProject(Doc);
        Worker = testsupport::MakeEditingCanvas(Area, TWirePlatform::WtWeb);
        const QByteArray xml = QByteArrayLiteral(
            R"X(<wireup version="5.3" minAllowVersion="5.3" ID="P" platform="WtWeb" defaultW="1024" defaultH="768" )X"
            R"X(measureW="1024" measureH="768" screenOrientation="WoPortrait"><controls>)X"
            R"X(<control controlID="t1" controlTypeID="TextArea" x="10" y="10" w="200" h="60" zOrder="0"><text>Keep+me</text></control>)X"
            R"X(<control controlID="s1" controlTypeID="Shape" x="300" y="10" w="100" h="60" zOrder="1"/>)X"
            R"X(</controls></wireup>)X");
        TWirePage* page = Doc.AddPage(Doc.MainModule(), QStringLiteral("Design"));
        // The same XML is stored again after RecyclePage, so what LoadPage finds does not depend
        // on what recycling does to the stored resource.
        Doc.Store().AddResource(page->GetPath(), xml);
        page->RecyclePage();
        Doc.Store().AddResource(page->GetPath(), xml);
        // A constructor cannot use ASSERT_TRUE, which returns from a void function. A failed load
        // is therefore only recorded, and the test body goes on.
        EXPECT_TRUE(Worker->LoadPage(page, false, false));
    }
    // Worker was handed out together with Area and must not be used once Area is reset.
    ~DesignPage() { Area.reset(); }
    TUndoManager& History() { return *Worker->GetUndoManager(); }
    // Tests compare this position with one taken earlier and do not rely on its absolute value, so
    // steps recorded while loading would not matter.
    int Steps() { return History().CurrentPage()->Header(); }
    // Gives null when no component has the ID, which the creation test uses to prove that an undo
    // removed one.
    TWireComponent* Com(const char* AID) { return Worker->RootGroup()->GetComByID(QString::fromLatin1(AID), true); }
};

// Builds a style that belongs to no library, so its font and colours are given as literal values
// and not as resource IDs. Malformed JSON throws from parse and fails the test.
std::unique_ptr<TFontStyleResData> Style(const char* AJson)
{
    auto style = std::make_unique<TFontStyleResData>();
    style->AssignedFromJSON(TWireJson::parse(AJson));
    return style;
}

} // namespace

TEST(DesignResourcesApply, StyleAndColourOnASelectionAreOneStepEach)
{
    DesignPage page;
    TWireComponent* text = page.Com("t1");
    TWireComponent* shape = page.Com("s1");
    ASSERT_TRUE(text && shape);
    // The starting values are read from the components and not written as constants, so the undo
    // checks hold whatever the defaults of a kind are.
    const QVariant textColorBefore = text->GetComponentPropValue(QStringLiteral("TextColor"));
    const QVariant sizeBefore = text->GetComponentPropValue(QStringLiteral("TextSize"));
    const QVariant shapeColorBefore = shape->GetComponentPropValue(QStringLiteral("Color"));
    const QString textBefore = qobject_cast<TWireTextComponent*>(text)->Text();
    // The two colours differ on purpose: the text area must take textColor, while the shape takes
    // backgroundColor as its fill.
    const auto style = Style(R"J({"name":"H","fontFamily":"DejaVu Sans","textColor":"#FF336699","backgroundColor":"#FFEEEEEE",
        "fontSize":31,"lineHeight":6,"alignment":"right","fontVariant":"n7","sampleText":"Sample"})J");

    const int steps = page.Steps();
    // Both components go into one call. The step count must rise by one and not by two, and a
    // single Undo below must restore them both.
    ASSERT_TRUE(DesignResources::ApplyResToComs(style.get(), {text, shape}));
    EXPECT_EQ(page.Steps(), steps + 1);
    EXPECT_EQ(text->GetComponentPropValue(QStringLiteral("TextColor")).toUInt(), 0xFF336699u);
    EXPECT_EQ(text->GetComponentPropValue(QStringLiteral("TextSize")).toInt(), 31);
    EXPECT_EQ(shape->GetComponentPropValue(QStringLiteral("Color")).toUInt(), 0xFFEEEEEEu);
    // An existing text keeps its words.
    EXPECT_EQ(qobject_cast<TWireTextComponent*>(text)->Text(), textBefore);
    // Line height 6 over one line of h: (h + 6) / h.
    auto* textCom = qobject_cast<TWireTextComponent*>(text);
    ASSERT_NE(textCom, nullptr);
    // The height is read after the style was applied, so it belongs to the new font and not to the
    // old one. If h were 37, the expected multiple would be 43 / 37 = 1.16, and the tolerance of
    // 0.11 would still accept a stored 1.2.
    const int h = int(std::ceil(QFontMetricsF(textCom->CanvasFont()).boundingRect(QStringLiteral("^p")).height()));
    // Guards the division by h on the next line.
    ASSERT_GT(h, 0);
    EXPECT_NEAR(text->GetComponentPropValue(QStringLiteral("LineSpacingMultiple")).toDouble(), (h + 6.0) / h, 0.11);

    page.History().Undo();
    EXPECT_EQ(text->GetComponentPropValue(QStringLiteral("TextColor")), textColorBefore);
    EXPECT_EQ(text->GetComponentPropValue(QStringLiteral("TextSize")), sizeBefore);
    EXPECT_EQ(shape->GetComponentPropValue(QStringLiteral("Color")), shapeColorBefore);

    // A colour to a named property, one more step.
    TColorResData color;
    color.SetColor(0xFF123456u);
    // The third argument names the property that receives the colour, in place of the one chosen
    // by default.
    ASSERT_TRUE(DesignResources::ApplyResToComs(&color, {shape}, QStringLiteral("BorderColor")));
    EXPECT_EQ(shape->GetComponentPropValue(QStringLiteral("BorderColor")).toUInt(), 0xFF123456u);
    page.History().Undo();
    // Only shows that the applied colour is gone; the earlier border colour was not recorded for
    // comparison.
    EXPECT_NE(shape->GetComponentPropValue(QStringLiteral("BorderColor")).toUInt(), 0xFF123456u);

    // Pictures are never applied to a selection.
    TBitmapResData bitmap;
    // An unsuitable resource is refused here with an exception, whereas CreateComFromRes answers a
    // colour with null.
    EXPECT_THROW(DesignResources::ApplyResToComs(&bitmap, {shape}), ETavrenError);
}

TEST(DesignResourcesCreate, ATextStyleMakesATextAreaWithItsSampleInOneStep)
{
    DesignPage page;
    auto style = Style(R"J({"fontFamily":"DejaVu Sans","textColor":"#FF000000","fontSize":20,"sampleText":"Sample",
        "alignment":"left"})J");
    // The measured height decides the height of the new text area: 44 set here comes back as
    // Height() 44 below.
    style->SetMeasureHeight(44);
    const int steps = page.Steps();
    TWireComponent* made = DesignResources::CreateComFromRes(style.get(), page.Worker->ActiveGroup(), QPointF(40, 200));
    ASSERT_NE(made, nullptr);
    EXPECT_EQ(made->TypeID(), QStringLiteral("TextArea"));
    ASSERT_NE(qobject_cast<TWireTextComponent*>(made), nullptr);
    EXPECT_EQ(qobject_cast<TWireTextComponent*>(made)->Text(), QStringLiteral("Sample"));
    EXPECT_FLOAT_EQ(made->Height(), 44);
    EXPECT_EQ(page.Worker->ActiveGroup()->GetSelOneItem(), made);
    EXPECT_EQ(page.Steps(), steps + 1);
    // The ID is copied before the undo because the undo takes the component off the page, after
    // which the pointer should not be followed.
    const QString id = made->ID();
    page.History().Undo();
    EXPECT_EQ(page.Worker->RootGroup()->GetComByID(id, true), nullptr);

    TColorResData color;
    // A colour has no component form, so nothing is created and the result is null.
    EXPECT_EQ(DesignResources::CreateComFromRes(&color, page.Worker->ActiveGroup(), QPointF(0, 0)), nullptr);
}

TEST(DesignResourcesCreate, APackageBringsItsComponentsSelectedInOneStep)
{
    DesignPage page;
    QTemporaryDir dir;
    const QString picture = dir.filePath(QStringLiteral("p.png"));
    // The picture is 20 by 10, the same size the sheet gives to its Image control.
    QImage image(20, 10, QImage::Format_ARGB32);
    image.fill(Qt::red);
    ASSERT_TRUE(image.save(picture));
    // The sheet names the picture by its path in the temporary directory, filled in for %1, so the
    // file has to exist when the sheet is packed.
    const QString sheet = QStringLiteral(
        R"X(<wireupfold_coms_sheet_EF393D76-9776-46DC-8480-5D1348813801 version="5.3" minAllowVersion="5.3" platform="WtWeb">)X"
        R"X(<control controlID="a" controlTypeID="Label" x="0" y="0" w="80" h="20" zOrder="0"/>)X"
        R"X(<control controlID="b" controlTypeID="Image" x="0" y="30" w="20" h="10" zOrder="1"><URL>%1</URL></control>)X"
        R"X(</wireupfold_coms_sheet_EF393D76-9776-46DC-8480-5D1348813801>)X").arg(picture);
    TZipArchive zip;
    PackComSheet(zip, sheet);
    const QString package = dir.filePath(QStringLiteral("com.zip"));
    WriteFileAtomically(package, zip.Commit());

    TComResData res;
    // The Wirefold source type selects the package route, which reads SourceFileName. The Image
    // source at the end of this test sets FileName instead.
    res.SetSourceType(TComResourceType::Wirefold);
    res.SetSourceFileName(package);
    const int steps = page.Steps();
    const int before = page.Worker->RootGroup()->Count();
    // The page's DOM is kept before and after the drop, so that undo and redo are compared over
    // the whole page and not just by component count.
    const QString pageBefore = PageDom(page.Worker);
    TWireComponent* first = DesignResources::CreateComFromRes(&res, page.Worker->ActiveGroup(), QPointF(500, 400));
    ASSERT_NE(first, nullptr);
    // The sheet holds two top-level controls, a Label and an Image, hence two more in the root
    // group and two selected.
    EXPECT_EQ(page.Worker->RootGroup()->Count(), before + 2);
    EXPECT_EQ(page.Worker->ActiveGroup()->SelItems().size(), 2);
    EXPECT_TRUE(page.Worker->ActiveGroup()->SelItems().contains(first)) << "the component given back is on the page";
    EXPECT_EQ(page.Steps(), steps + 1);
    const QString pageAfter = PageDom(page.Worker);
    page.History().Undo();
    EXPECT_EQ(page.Worker->RootGroup()->Count(), before);
    EXPECT_EQ(DomDifference(pageBefore, PageDom(page.Worker)).toStdString(), "");
    // Redo has to bring back the same DOM as the first drop, which also covers the IDs and
    // positions written there.
    page.History().Redo();
    EXPECT_EQ(page.Worker->RootGroup()->Count(), before + 2);
    EXPECT_EQ(DomDifference(pageAfter, PageDom(page.Worker)).toStdString(), "");

    // A component of another source becomes an Image sized to its picture.
    TComResData shot;
    shot.SetSourceType(TComResourceType::Image);
    shot.SetFileName(picture);
    TWireComponent* made = DesignResources::CreateComFromRes(&shot, page.Worker->ActiveGroup(), QPointF(10, 300));
    ASSERT_NE(made, nullptr);
    EXPECT_EQ(made->TypeID(), QStringLiteral("Image"));
}

TEST(DesignResourcesBitmap, TooLargeIsScaledKeepingItsProportions)
{
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("wide.png"));
    QImage image(400, 100, QImage::Format_ARGB32);
    image.fill(Qt::blue);
    ASSERT_TRUE(image.save(file));
    // The limit bounds the longer side and the other side follows. For 400 by 100, a limit of 200
    // halves both to 200 by 50; 150 gives a factor of 0.375, and the height 37.5 is cut to 37. A
    // limit of 1000 leaves the picture as it is, without enlarging it.
    const struct {
        int Limit;
        QSize Size;
    } cases[] = {{1000, QSize(400, 100)}, {200, QSize(200, 50)}, {150, QSize(150, 37)}};
    for (const auto& c : cases)
        EXPECT_EQ(DesignResources::LoadScaledBitmap(file, c.Limit).size(), c.Size) << c.Limit;
    // A file that does not exist gives a null image and no exception; the limit is left at its
    // default here.
    EXPECT_TRUE(DesignResources::LoadScaledBitmap(dir.filePath(QStringLiteral("none.png"))).isNull());
}
