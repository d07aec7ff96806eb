// The design panel's controls driven with the mouse: colour tiles apply as fill, text or
// border colour, sections and the add-section bar follow the kind and the edit right, the
// entity bar reports only real changes, and picture tiles hold decoded pictures only
// while they meet the visible band.
#include "online/design/UDesignPluginComponents.h"

#include "PCommon/Language/UWireStrArrays.h"
#include "online/design/UDesignLayout.h"

#include "support/TestSupport.h"

#include <QScrollArea>
#include <QScrollBar>
#include <QMouseEvent>
#include <QApplication>
#include <QTest>
#include <QPushButton>
#include <QToolButton>
#include <gtest/gtest.h>

namespace {

// Builds a library of sections and resources in memory, shows it in a real TResPanel inside a
// scroll box, and checks what mouse clicks and scrolling do. FLib owns the sections and they own
// their resources; the helpers and the panel work with plain pointers into them. A test sets the
// library ID, adds its data, calls NewPanel, then BuilderSections and Measure, and only then looks
// at tiles or sizes. The panel reports requests through callbacks, which the tests record and
// compare.
class DesignPanel : public ::testing::Test {
protected:
    void SetUp() override
    {
        SetDesignCacheUser(QStringLiteral("panel@example.com"));
        // A section without a name shows its kind's display text.
        EnumStrManager()->RegisterEnumTexts();
    }
    // The cache user is set outside the fixture object, so it has to be put back here or later
    // tests would run with it.
    void TearDown() override { SetDesignCacheUser(QString()); }

    TSectionData* AddSection(TEntityType AType, const QString& AID, const QString& AName = QString())
    {
        // The library ID is read at this moment, which is why the tests call SetLibID before they
        // add a section.
        auto section = std::make_unique<TSectionData>(&FLib, AType, FLib.LibID());
        section->SetSectionID(AID);
        section->SetSectionName(AName);
        // The plain pointer is taken before the move, since the unique_ptr is null afterwards. It
        // stays usable as long as FLib keeps the section.
        TSectionData* out = section.get();
        FLib.GetEntity(AType)->AppendSection(std::move(section));
        return out;
    }
    TColorResData* AddColor(TSectionData* ASection, TAlphaColor AColor, const QString& AName = QString())
    {
        auto c = std::make_unique<TColorResData>();
        c->SetColor(AColor);
        c->SetResName(AName);
        TColorResData* out = c.get();
        ASection->AppendResource(std::move(c));
        return out;
    }
    // A cached picture: its file exists and is current, so the tile gets it at once.
    TBitmapResData* AddPicture(TSectionData* ASection, int AIndex)
    {
        auto p = std::make_unique<TBitmapResData>();
        // The index makes the ID and the name distinct, while the pictures share one file on disk.
        // Callers pass a different index for each picture in a section.
        p->SetResID(QStringLiteral("pic%1").arg(AIndex));
        p->SetResName(QStringLiteral("Picture %1").arg(AIndex));
        p->SetExtension(QStringLiteral(".png"));
        p->SetFileName(FPng);
        p->SetNeedUpdate(false);
        TBitmapResData* out = p.get();
        ASection->AppendResource(std::move(p));
        return out;
    }
    // Lists the section's resources in their stored order, in the form BuilderSections takes. The
    // pointers own nothing.
    static std::vector<TResDataBase*> All(TSectionData* ASection)
    {
        std::vector<TResDataBase*> out;
        for (const auto& r : ASection->Resources())
            out.push_back(r.get());
        return out;
    }
    // The panel in a 320 x 300 scroll box, as the frame holds it.
    TResPanel* NewPanel(TEntityType AType, bool AEditable = true)
    {
        // Replacing the scroll box also deletes the panel of an earlier call, because a
        // QScrollArea owns the widget set on it.
        FScroll = std::make_unique<QScrollArea>();
        FScroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        FScroll->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
        FScroll->setFrameShape(QFrame::NoFrame);
        // The vertical bar is permanently on, so its width is added to leave 320 for the panel
        // itself. With a narrower viewport fewer tiles would fit in a row and the expected
        // positions would change.
        FScroll->resize(320 + FScroll->verticalScrollBar()->sizeHint().width(), 300);
        auto* panel = new TResPanel(nullptr);
        FScroll->setWidget(panel);
        // The edit right, kind and library are set before any section is built, so the first build
        // already follows them.
        panel->SetEditEnabled(AEditable);
        panel->SetSelEntityType(AType);
        panel->SetSelLibID(FLib.LibID());
        FScroll->show();
        // An EXPECT is used because ASSERT macros return without a value and do not compile in a
        // function that returns a pointer.
        EXPECT_TRUE(QTest::qWaitForWindowExposed(FScroll.get()));
        return panel;
    }
    // Counts the tiles that hold a decoded picture now, over all sections. The cast goes sideways
    // from the tile to the picture interface; tiles without that interface are skipped.
    static int Decoded(TResPanel* APanel)
    {
        int n = 0;
        for (TSection* s : APanel->Sections())
            for (TCustomResource* t : s->Tiles())
                if (auto* b = dynamic_cast<IBitmapResource*>(t))
                    n += b->HasImage() ? 1 : 0;
        return n;
    }

    testsupport::TempFolder FFiles;
    // Initialised from FFiles, so it must stay declared after it.
    QString FPng = FFiles.write(QStringLiteral("p.png"), testsupport::SolidPngBytes(Qt::red, 40));
    TLibData FLib;
    // Declared last and therefore destroyed first: the panel and its tiles go before the library
    // data they point to.
    std::unique_ptr<QScrollArea> FScroll;
};

TEST_F(DesignPanel, AColourTileAppliesAsFillTextOrBorderColourAndNamesItselfByItsDigits)
{
    FLib.SetLibID(QStringLiteral("lib1"));
    TSectionData* section = AddSection(TEntityType::rtColor, QStringLiteral("s1"), QStringLiteral("Brand"));
    TColorResData* unnamed = AddColor(section, 0x80336699);
    TResPanel* panel = NewPanel(TEntityType::rtColor);
    std::vector<std::pair<TResDataBase*, QString>> applied;
    panel->FOnApplyResource = [&](TResDataBase* AData, const QString& AProp) { applied.emplace_back(AData, AProp); };
    panel->BuilderSections({{section, All(section)}});
    panel->Measure();
    ASSERT_EQ(panel->Sections().size(), 1u);
    auto* tile = qobject_cast<TColorResource*>(panel->Sections()[0]->Tiles().at(0));
    ASSERT_TRUE(tile);
    EXPECT_EQ(tile->TitleText(), QStringLiteral("80336699")) << "alpha first, upper case, no prefix";

    // A point on the colour itself, away from the three buttons: a plain click here applies the
    // fill colour, and Shift turns it into the border colour.
    const QPoint swatch(35, 20);
    // A plain move event: moving the test cursor sends nothing when an earlier test left it
    // at the same screen point.
    QMouseEvent move(QEvent::MouseMove, QPointF(swatch), QPointF(tile->mapToGlobal(swatch)), Qt::NoButton, Qt::NoButton,
                     Qt::NoModifier);
    // sendEvent delivers the event before it returns, so the mask can be checked on the next line
    // without waiting.
    QApplication::sendEvent(tile, &move);
    EXPECT_TRUE(tile->IsMaskVisible()) << "the pointer over the swatch shows the buttons";
    QTest::mouseClick(tile, Qt::LeftButton, Qt::NoModifier, swatch);
    QTest::mouseClick(tile, Qt::LeftButton, Qt::ShiftModifier, swatch);
    QTest::mouseClick(tile, Qt::LeftButton, Qt::NoModifier, tile->TextButtonRect().center());
    QTest::mouseClick(tile, Qt::LeftButton, Qt::NoModifier, tile->BorderButtonRect().center());
    QTest::mouseClick(tile, Qt::LeftButton, Qt::NoModifier, tile->FillButtonRect().center());
    // One entry per click, in click order: plain and Shift on the swatch, then the text, border
    // and fill buttons. A lost or doubled report changes the length and fails too.
    const std::vector<std::pair<TResDataBase*, QString>> expected = {
        {unnamed, "Color"}, {unnamed, "BorderColor"}, {unnamed, "TextColor"}, {unnamed, "BorderColor"},
        {unnamed, "Color"}};
    EXPECT_EQ(applied, expected);
}

TEST_F(DesignPanel, SectionsFollowTheKindAndTheEditRight)
{
    FLib.SetLibID(QStringLiteral("lib1"));
    TSectionData* empty = AddSection(TEntityType::rtLogo, QStringLiteral("s1"));
    TSectionData* twinA = AddSection(TEntityType::rtLogo, QStringLiteral("twin"), QStringLiteral("A"));
    TSectionData* twinB = AddSection(TEntityType::rtLogo, QStringLiteral("twin"), QStringLiteral("B"));
    TResPanel* panel = NewPanel(TEntityType::rtLogo);
    // The middle and last sections share the ID "twin" on purpose; they are told apart by their
    // position in Sections(), not by ID.
    panel->BuilderSections({{empty, {}}, {twinA, {}}, {twinB, {}}});
    panel->Measure();
    TSection* first = panel->Sections().at(0);
    EXPECT_EQ(first->height(), TSection::KTitleHeight) << "a section without resources is its title bar";
    EXPECT_EQ(first->Title(), QStringLiteral("Logo")) << "no name: the kind's display text";
    EXPECT_TRUE(panel->AddBar()->isVisible());

    // A resource for the ID two sections share goes to both.
    TBitmapResData* pic = AddPicture(twinA, 1);
    panel->AppendRes(QStringLiteral("twin"), pic);
    EXPECT_EQ(panel->Sections()[1]->Tiles().size(), 1u);
    EXPECT_EQ(panel->Sections()[2]->Tiles().size(), 1u);
    // One row of tiles adds 124: 12 above, a tile of 100, and 12 below. Measure is not called
    // again, so AppendRes has to bring the height up to date itself.
    EXPECT_EQ(panel->Sections()[1]->height(), TSection::KTitleHeight + 124);

    // The add button of a section asks for a resource of its section, library and kind.
    std::tuple<QString, QString, TEntityType> asked;
    // The callback stores its arguments, so the check below covers the three values together and
    // also fails if the click reports nothing.
    panel->FOnAddResource = [&](const QString& S, const QString& L, TEntityType T) { asked = {S, L, T}; };
    QTest::mouseClick(first->AddButton(), Qt::LeftButton);
    EXPECT_EQ(asked, std::make_tuple(QStringLiteral("s1"), QStringLiteral("lib1"), TEntityType::rtLogo));
    bool sectionAsked = false;
    panel->FOnAddSection = [&](const QString& L, TEntityType T) {
        sectionAsked = L == QStringLiteral("lib1") && T == TEntityType::rtLogo;
    };
    QTest::mouseClick(panel->AddBar()->Button(), Qt::LeftButton);
    EXPECT_TRUE(sectionAsked);

    // Text styles never get the add-section bar; a library that may not be edited shows no add control.
    panel->SetSelEntityType(TEntityType::rtFontStyle);
    // isVisibleTo asks whether the bar would show if the panel did, so the answer depends on the
    // bar's own state and not on the window.
    EXPECT_FALSE(panel->AddBar()->isVisibleTo(panel));
    panel->SetSelEntityType(TEntityType::rtLogo);
    panel->SetEditEnabled(false);
    // The sections are thrown away and built again after the right is withdrawn, so the check is
    // on an add button made without the edit right.
    panel->Clear();
    panel->BuilderSections({{empty, {}}});
    panel->Measure();
    EXPECT_FALSE(panel->AddBar()->isVisibleTo(panel));
    EXPECT_FALSE(panel->Sections()[0]->AddButton()->isVisibleTo(panel));
}

TEST_F(DesignPanel, TheEntityBarReportsOnlyARealChange)
{
    TEntityBar bar(nullptr);
    bar.resize(22, 300);
    bar.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&bar));
    int changes = 0;
    bar.OnChanged = [&] { ++changes; };
    // A new bar starts with the logo item selected, so this click selects what is already selected
    // and must stay silent.
    QTest::mouseClick(bar.Item(TEntityType::rtLogo), Qt::LeftButton);
    EXPECT_EQ(changes, 0) << "the selected item clicked again";
    QTest::mouseClick(bar.Item(TEntityType::rtFontStyle), Qt::LeftButton);
    EXPECT_EQ(changes, 1);
    EXPECT_EQ(bar.SelectedType(), TEntityType::rtFontStyle);
    // Items are 40 high and start at 25. Text styles have four items above them, so theirs starts
    // at 25 + 160 = 185 and fills the bar's width of 22.
    EXPECT_EQ(bar.Item(TEntityType::rtFontStyle)->geometry(), QRect(0, 25 + 4 * 40, 22, 40));
}

TEST_F(DesignPanel, PicturesAreDecodedOnlyWhileTheirTilesMeetTheVisibleBand)
{
    FLib.SetLibID(QStringLiteral("lib1"));
    TSectionData* section = AddSection(TEntityType::rtImage, QStringLiteral("s1"), QStringLiteral("Photos"));
    // Sixty pictures make 20 rows, about 2278 high with title and margins, so scrolling to 1000
    // lands well inside the panel.
    for (int i = 0; i < 60; ++i)
        AddPicture(section, i);
    TResPanel* panel = NewPanel(TEntityType::rtImage);
    panel->SetViewPort(QRectF(0, 0, 320, 300));
    panel->BuilderSections({{section, All(section)}});
    panel->Measure();
    // Three tiles a row, rows 112 apart from 26 + 12: the band [0, 300] meets rows 0 to 2.
    const auto inBand = [&](double ATop, double ABottom) {
        int n = 0;
        for (TCustomResource* t : panel->Sections()[0]->Tiles()) {
            // Tile positions are relative to their parent, while the band is in panel coordinates,
            // so the top is mapped before the comparison.
            const double top = t->mapTo(panel, QPoint(0, 0)).y();
            n += TileMeetsBand(top, t->height(), ATop, ABottom) ? 1 : 0;
        }
        return n;
    };
    // The second argument is a height, whereas inBand takes a bottom edge; they agree here only
    // because the band starts at 0.
    panel->LoadResWhenInViewPort(0, 300);
    EXPECT_EQ(Decoded(panel), inBand(0, 300));
    // Rows start at 38, 150, 262 and 374. The first three begin above 300, which gives 3 x 3
    // tiles. The fixed number guards against inBand and the panel being wrong in the same way.
    EXPECT_EQ(Decoded(panel), 9);

    // Scrolled down: the pictures above go, the new ones come once loading runs.
    FScroll->verticalScrollBar()->setValue(1000);
    // The value is read back because a scroll bar limits what it is given to its range.
    const int top = FScroll->verticalScrollBar()->value();
    panel->SetViewPort(QRectF(0, top, 320, 300));
    // Recycling only lets go of pictures outside the band; it decodes nothing. Running it before
    // the load makes the count of 0 below possible.
    panel->RecyclingResource(top, 300);
    EXPECT_EQ(Decoded(panel), 0) << "nothing decoded before lies in the new band";
    // The counter keeps running across loads and tests, so only its difference says what this load
    // did.
    const qint64 before = DesignTileDecodeCount();
    panel->LoadResWhenInViewPort(top, 300);
    EXPECT_EQ(Decoded(panel), inBand(top, top + 300));
    // With the top at 1000 the band meets the rows starting at 934, 1046, 1158 and 1270, so 12
    // tiles. An equal decode count shows that no tile was decoded twice.
    EXPECT_EQ(DesignTileDecodeCount() - before, inBand(top, top + 300));
}

TEST_F(DesignPanel, AnInvalidSvgShowsItsNoteAndCanStillBeDragged)
{
    FLib.SetLibID(QStringLiteral("lib1"));
    TSectionData* section = AddSection(TEntityType::rtIcon, QStringLiteral("s1"));
    auto svg = std::make_unique<TSVGResData>();
    svg->SetResID(QStringLiteral("bad"));
    // The file exists and counts as current, so the failure comes from its content and not from a
    // missing download.
    svg->SetFileName(FFiles.write(QStringLiteral("bad.svg"), "<svg this is not"));
    svg->SetNeedUpdate(false);
    section->AppendResource(std::move(svg));
    TResPanel* panel = NewPanel(TEntityType::rtIcon);
    panel->BuilderSections({{section, All(section)}});
    panel->Measure();
    auto* tile = qobject_cast<TSVGResource*>(panel->Sections()[0]->Tiles().at(0));
    ASSERT_TRUE(tile);
    // Loads the tile directly, without a band, so the invalid state is known before the checks.
    tile->LoadImage();
    EXPECT_TRUE(tile->IsInvalid());
    EXPECT_TRUE(tile->IsSupportDrag());
    // A drag needs something to show under the pointer, so even a tile without a usable picture
    // must supply a bitmap.
    EXPECT_FALSE(tile->GetDragBitmap().isNull());
}

} // namespace
