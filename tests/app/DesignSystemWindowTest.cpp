// "My design system" in the window, used as a user does against the stand-in's design
// service: the panel signs in and shows the first library; a colour, a text style, a
// picture and a component are added from the selected component; a colour and a text
// style are applied to the selection (one undo step each); a picture and a component
// package are dragged from their tiles onto the page (one undo step each), and what the
// package unpacked goes when the panel closes; and a reply
// that comes back after the user chose another library lands in the library it was made
// for.
#include "CanvasWindowFixture.h"
#include "TeamStandIn.h"

#include "PCommon/Language/UMessageID.h"
#include "components/kinds/UWireImages.h"
#include "online/design/FormColorSelect.h"
#include "online/design/UDesignCache.h"
#include "online/design/UDesignPluginComponents.h"
#include "online/design/UDesignSystemPluginManager.h"
#include "online/design/View.Design.h"
#include "support/ReplyGate.h"

#include <QAction>
#include <QDir>
#include <QFileInfo>
#include <QMenu>
#include <QPushButton>
#include <QLineEdit>
#include <QScrollArea>
#include <QScrollBar>
#include <QToolButton>
#include <nlohmann/json.hpp>

namespace {

const char* const KLabel =
    R"(<control controlID="L1" controlTypeID="Label" x="40" y="40" w="120" h="30" zOrder="0"><text>Hello</text></control>)";
const char* const KOther =
    R"(<control controlID="L2" controlTypeID="Label" x="40" y="120" w="120" h="30" zOrder="1"><text>World</text></control>)";

class DesignSystemWindowTest : public CanvasWindowTest {
protected:
    void SetUp() override
    {
        FService.Start();
        SetServiceAddress(TServiceAddress::saDesignApiHost, FService.Server()->baseUrl() + QStringLiteral("/design"));
        GetAppOption()->GetDesign()->LastToken.clear();
        GetAppOption()->GetDesign()->LastPosition = QPointF();
        FAnn = FService.Accounts()->AddUser("ann@example.org", "ann-pw1", "Ann");
        OpenPageWith(QString::fromLatin1(KLabel) + QString::fromLatin1(KOther));
        // Known only while someone is signed in; an empty path would name the working folder.
        FPluginFolder = GetPluginFolder();
        ASSERT_FALSE(FPluginFolder.isEmpty());
        QDir(FPluginFolder).removeRecursively();
    }
    void TearDown() override
    {
        CanvasWindowTest::TearDown();
        if (!FPluginFolder.isEmpty())
            QDir(FPluginFolder).removeRecursively();
        SetServiceAddress(TServiceAddress::saDesignApiHost, QString());
        FService.Stop();
    }

    // Opens the panel from the logo menu and waits until the first library shows.
    TFrameDesign* OpenPanel()
    {
        EXPECT_TRUE(ChooseFromLogoMenu(W(), QStringLiteral("Act_MyDesignSystem")));
        auto* panel = W()->findChild<TFrameDesign*>();
        EXPECT_TRUE(panel);
        if (!panel)
            return nullptr;
        EXPECT_TRUE(testsupport::waitUntil([panel] { return panel->CurrentLib() && !panel->IsMasked(); }, 30000));
        return panel;
    }
    void ShowKind(TFrameDesign* APanel, TEntityType AType)
    {
        QTest::mouseClick(APanel->EntityBar()->Item(AType), Qt::LeftButton);
        ASSERT_EQ(APanel->EntityBar()->SelectedType(), AType);
    }
    static TSection* SectionNamed(TFrameDesign* APanel, const QString& AName)
    {
        for (TSection* s : APanel->ResPanel()->Sections())
            if (s->Title() == AName)
                return s;
        return nullptr;
    }
    static int TileCount(TSection* ASection) { return ASection ? int(ASection->Tiles().size()) : -1; }
    // The tile's content, scrolled into view, in its own coordinates.
    static void Reveal(TFrameDesign* APanel, QWidget* ATile)
    {
        APanel->Scroll()->ensureWidgetVisible(ATile);
        QApplication::processEvents();
    }
    // Presses on the tile, drags it over the page and lets go at the content point, all
    // through the window as the pointer goes; whether the window's drag started.
    bool DragTileTo(TFrameDesign* APanel, TCustomResource* ATile, const QPointF& AContent)
    {
        Reveal(APanel, ATile);
        const QPoint start = ATile->mapToGlobal(QPoint(35, 35));
        const QPoint target = Area()->viewport()->mapToGlobal(ViewOf(AContent));
        // The floating panel covers part of the page: the point must show the page.
        QWidget* under = W()->childAt(W()->mapFromGlobal(target));
        EXPECT_TRUE(under && Area()->isAncestorOf(under)) << "the drop point is not covered by the panel";
        return DragFromTo(W(), ATile, start, target);
    }
    QStringList ComIDs() const
    {
        QStringList ids;
        for (TWireComponent* c : Root()->Items())
            ids << c->ID();
        return ids;
    }
    // A click on the empty page, then on the component: it alone is selected.
    void SelectOnly(const QString& AID)
    {
        Click(QPointF(700, 560));
        Click(Bounds(AID).center());
        ASSERT_EQ(Root()->SelItems().size(), 1);
    }
    std::int64_t FAnn = 0;
    QString FPluginFolder;
    TTeamStandIn FService;
};

TEST_F(DesignSystemWindowTest, AddsAndAppliesDesignResourcesThroughThePanel)
{
    TFrameDesign* panel = OpenPanel();
    ASSERT_TRUE(panel);
    EXPECT_TRUE(panel->Title()->text().endsWith(QStringLiteral("-Starter kit"))) << panel->Title()->text().toStdString();

    // ---- dragged by its title bar far to the left: the close button and 20 more stay in
    QWidget* bar = panel->TitleBar();
    const QPoint grip = bar->mapToGlobal(QPoint(60, 10));
    const QPoint startPos = panel->pos();
    SendMouse(bar, QEvent::MouseButtonPress, grip, Qt::LeftButton);
    SendMouse(bar, QEvent::MouseMove, grip + QPoint(-40, 15), Qt::LeftButton);
    EXPECT_EQ(panel->pos(), startPos + QPoint(-40, 15));
    SendMouse(bar, QEvent::MouseMove, grip + QPoint(-5000, 15), Qt::LeftButton);
    SendMouse(bar, QEvent::MouseButtonRelease, grip + QPoint(-5000, 15), Qt::NoButton);
    EXPECT_EQ(panel->x(), 20 + 20 - panel->width());
    EXPECT_EQ(GetAppOption()->GetDesign()->LastPosition, QPointF(panel->pos())) << "kept for the next time";
    // Back to the right, clear of the page.
    SendMouse(bar, QEvent::MouseButtonPress, bar->mapToGlobal(QPoint(60, 10)), Qt::LeftButton);
    SendMouse(bar, QEvent::MouseMove, bar->mapToGlobal(QPoint(60, 10)) + startPos - panel->pos(), Qt::LeftButton);
    SendMouse(bar, QEvent::MouseButtonRelease, bar->mapToGlobal(QPoint(60, 10)), Qt::NoButton);
    EXPECT_EQ(panel->pos(), startPos);

    // ---- a colour from the selected label, picked in the colour selector
    ShowKind(panel, TEntityType::rtColor);
    TSection* brand = SectionNamed(panel, QStringLiteral("Brand"));
    ASSERT_TRUE(brand);
    const int colours = TileCount(brand);
    TWireComponent* label = Com(QStringLiteral("L1"));
    label->SetComponentPropValue(QStringLiteral("Color"), QVariant::fromValue<quint32>(0xFF12AB34u));
    Click(Bounds(QStringLiteral("L1")).center());
    testsupport::OnModal([](QDialog* ADialog) {
        auto* selector = qobject_cast<TForm_ColorSelector*>(ADialog);
        ASSERT_TRUE(selector);
        QTest::mouseClick(selector->ColorControls().front(), Qt::LeftButton);
        QTest::mouseClick(selector->BtnOk(), Qt::LeftButton);
    });
    QTest::mouseClick(brand->AddButton(), Qt::LeftButton);
    ASSERT_TRUE(testsupport::waitUntil([&] { return TileCount(SectionNamed(panel, "Brand")) == colours + 1; }, 30000));
    auto* added = qobject_cast<TColorResource*>(SectionNamed(panel, "Brand")->Tiles().back());
    ASSERT_TRUE(added);
    EXPECT_EQ(added->TitleText(), QStringLiteral("FF12AB34")) << "named by its ARGB digits";

    // ---- the colour applied to two selected labels as text colour: one undo step
    Click(Bounds(QStringLiteral("L1")).center());
    Click(Bounds(QStringLiteral("L2")).center(), Qt::ShiftModifier);
    ASSERT_EQ(Root()->SelItems().size(), 2);
    const QVariant before1 = Com("L1")->GetComponentPropValue("TextColor");
    const QVariant before2 = Com("L2")->GetComponentPropValue("TextColor");
    const int stepsBefore = Steps();
    Reveal(panel, added);
    QTest::mouseMove(added, QPoint(35, 20));
    QTest::mouseClick(added, Qt::LeftButton, Qt::NoModifier, added->TextButtonRect().center());
    EXPECT_EQ(Com("L1")->GetComponentPropValue("TextColor").toUInt(), 0xFF12AB34u);
    EXPECT_EQ(Com("L2")->GetComponentPropValue("TextColor").toUInt(), 0xFF12AB34u);
    EXPECT_EQ(Steps(), stepsBefore + 1) << "one step for both labels";
    FocusPage();
    Key(Qt::Key_Z, Qt::ControlModifier);
    EXPECT_EQ(Com("L1")->GetComponentPropValue("TextColor"), before1);
    EXPECT_EQ(Com("L2")->GetComponentPropValue("TextColor"), before2);

    // ---- a text style taken from the label, then a text style applied to both
    ShowKind(panel, TEntityType::rtFontStyle);
    TSection* text = SectionNamed(panel, QStringLiteral("Text"));
    ASSERT_TRUE(text);
    const int styles = TileCount(text);
    SelectOnly(QStringLiteral("L1"));
    QTest::mouseClick(text->AddButton(), Qt::LeftButton);
    ASSERT_TRUE(testsupport::waitUntil([&] { return TileCount(SectionNamed(panel, "Text")) == styles + 1; }, 30000));
    Click(Bounds(QStringLiteral("L1")).center());
    Click(Bounds(QStringLiteral("L2")).center(), Qt::ShiftModifier);
    const QVariant sizeBefore = Com("L2")->GetComponentPropValue("TextSize");
    TCustomResource* heading = SectionNamed(panel, "Text")->Tiles().front();
    const int stepsBeforeStyle = Steps();
    Reveal(panel, heading);
    QTest::mouseClick(heading, Qt::LeftButton, Qt::NoModifier, QPoint(20, heading->height() / 2));
    EXPECT_EQ(Steps(), stepsBeforeStyle + 1) << "one step for the text style";
    EXPECT_NE(Com("L2")->GetComponentPropValue("TextSize"), sizeBefore);
    FocusPage();
    Key(Qt::Key_Z, Qt::ControlModifier);
    EXPECT_EQ(Com("L2")->GetComponentPropValue("TextSize"), sizeBefore);

    // ---- a picture of the label, and the label as a component package
    for (const auto& [kind, section] : {std::pair{TEntityType::rtImage, QStringLiteral("Pictures")},
                                        std::pair{TEntityType::rtComponent, QStringLiteral("Parts")}}) {
        ShowKind(panel, kind);
        TSection* s = SectionNamed(panel, section);
        ASSERT_TRUE(s) << section.toStdString();
        const int before = TileCount(s);
        SelectOnly(QStringLiteral("L1"));
        QTest::mouseClick(s->AddButton(), Qt::LeftButton);
        ASSERT_TRUE(testsupport::waitUntil([&] { return TileCount(SectionNamed(panel, section)) == before + 1; }, 30000))
            << section.toStdString();
        EXPECT_FALSE(panel->StatusLabel()->property("isError").toBool()) << panel->StatusLabel()->text().toStdString();
    }
}

TEST_F(DesignSystemWindowTest, AReplyLandsInTheLibraryItWasMadeForAfterTheUserChoseAnother)
{
    TFrameDesign* panel = OpenPanel();
    ASSERT_TRUE(panel);
    const QString firstID = panel->CurrentLib()->LibID();
    // A second library of the user's, with one colour section, listed after a refresh.
    TStandInStore& store = FService.Accounts()->Store();
    const std::string second = "64b0c0ffee00000000000b0b";
    store.Transaction([&] {
        store.Exec("INSERT INTO design_libs (id, owner, name, update_at) VALUES (?, ?, 'Second', '2026-01-01T00:00:00.000Z')",
                   {second, FAnn});
        store.Exec("INSERT INTO design_sections (id, lib_id, kind, name, description) VALUES (?, ?, 'color', 'Other', '')",
                   {std::string("64b0c0ffee00000000000c0c"), second});
    });
    QTest::mouseClick(panel->findChild<QPushButton*>(QStringLiteral("Btn_Refresh")), Qt::LeftButton);
    ASSERT_TRUE(testsupport::waitUntil([&] { return panel->LibMenu()->actions().size() == 2 && !panel->IsMasked(); }, 30000));
    EXPECT_EQ(panel->CurrentLib()->LibID(), firstID) << "the library on show stays chosen";
    auto* menuButton = panel->findChild<QToolButton*>(QStringLiteral("Btn_Menu"));
    const auto chooseLibrary = [&](const QString& AID) {
        return ChooseFromMenu([&] { QTest::mouseClick(menuButton, Qt::LeftButton); }, QStringLiteral("Mu_Lib_") + AID);
    };
    ShowKind(panel, TEntityType::rtColor);
    TSection* brand = SectionNamed(panel, QStringLiteral("Brand"));
    ASSERT_TRUE(brand);
    const int colours = TileCount(brand);

    // The colour's reply is held back until the user has chosen the second library.
    auto gate = std::make_shared<testsupport::ReplyGate>();
    testsupport::OpenGateAtEnd openAtEnd{gate};
    const std::string path = "/design/v1/lib/" + firstID.toStdString() + "/add/color/" + brand->SectionID().toStdString();
    const std::string sectionID = brand->SectionID().toStdString();
    const std::string libID = firstID.toStdString();
    FService.Server()->addRoute("PUT", path, {[gate, &store, sectionID, libID](const StandInRequest& ARequest, StandInServer&) {
                                    gate->Wait();
                                    // Stored as the service stores an added item.
                                    nlohmann::ordered_json item = nlohmann::ordered_json::parse(ARequest.body);
                                    item["_id"] = "64b0c0ffee00000000000d0d";
                                    item["libID"] = libID;
                                    store.Transaction([&] {
                                        store.Exec("INSERT INTO design_items (id, section_id, lib_id, body) VALUES (?, ?, ?, ?)",
                                                   {std::string("64b0c0ffee00000000000d0d"), sectionID, libID, item.dump()});
                                    });
                                    return StandInServer::envelope(item);
                                }});
    Com(QStringLiteral("L1"))->SetComponentPropValue(QStringLiteral("Color"), QVariant::fromValue<quint32>(0xFF445566u));
    Click(Bounds(QStringLiteral("L1")).center());
    testsupport::OnModal([](QDialog* ADialog) {
        auto* selector = qobject_cast<TForm_ColorSelector*>(ADialog);
        ASSERT_TRUE(selector);
        QTest::mouseClick(selector->ColorControls().front(), Qt::LeftButton);
        QTest::mouseClick(selector->BtnOk(), Qt::LeftButton);
    });
    const size_t asked = FService.Server()->recorded().size();
    QTest::mouseClick(brand->AddButton(), Qt::LeftButton);
    ASSERT_TRUE(FService.Server()->waitForRequests(asked + 1, 10000));

    // The user chooses "Second" in the library menu while the colour travels.
    ASSERT_TRUE(chooseLibrary(QString::fromStdString(second)));
    ASSERT_TRUE(testsupport::waitUntil(
        [&] { return panel->CurrentLib() && panel->CurrentLib()->LibID() == QString::fromStdString(second); }, 30000));
    EXPECT_TRUE(panel->Title()->text().endsWith(QStringLiteral("-Second")));
    gate->Open();
    ASSERT_TRUE(testsupport::waitUntil([&] { return !panel->IsMasked(); }, 30000));
    QApplication::processEvents();
    TSection* other = SectionNamed(panel, QStringLiteral("Other"));
    ASSERT_TRUE(other);
    EXPECT_EQ(TileCount(other), 0) << "the colour did not land in the library on show";

    // Back in the first library, after a refresh, the colour is there.
    ASSERT_TRUE(chooseLibrary(firstID));
    QTest::mouseClick(panel->findChild<QPushButton*>("Btn_Refresh"), Qt::LeftButton);
    ASSERT_TRUE(testsupport::waitUntil([&] { return TileCount(SectionNamed(panel, "Brand")) == colours + 1; }, 30000));
}

TEST_F(DesignSystemWindowTest, DraggingAPictureAndAComponentPackageOntoThePageMakesTheirComponents)
{
    TFrameDesign* panel = OpenPanel();
    ASSERT_TRUE(panel);

    // ---- the picture: an image component showing the resource's file, one undo step
    ShowKind(panel, TEntityType::rtImage);
    TSection* pictures = SectionNamed(panel, QStringLiteral("Pictures"));
    ASSERT_TRUE(pictures);
    auto* landscape = qobject_cast<TImageResource*>(pictures->Tiles().front());
    ASSERT_TRUE(landscape);
    ASSERT_TRUE(testsupport::waitUntil([&] { return !landscape->ImageFileName().isEmpty(); }, 30000));
    const QImage wanted = QImage(landscape->ImageFileName()).convertToFormat(QImage::Format_ARGB32);
    ASSERT_FALSE(wanted.isNull());
    QStringList before = ComIDs();
    FocusPage(); // the undo keys go to the active window
    CheckUndoRedo("picture drop", [&] {
        EXPECT_TRUE(DragTileTo(panel, landscape, QPointF(120, 240))) << "the drag started";
        ASSERT_EQ(Root()->SelItems().size(), 1) << "the new image alone is selected";
        EXPECT_FALSE(before.contains(Root()->SelItems().front()->ID()));
    });
    ASSERT_EQ(Root()->Count(), before.size() + 1);
    auto* image = qobject_cast<TWireImage*>(Root()->Items().back());
    ASSERT_TRUE(image) << "the drop made an image";
    EXPECT_EQ(QImage(image->URL()).convertToFormat(QImage::Format_ARGB32), wanted) << "it shows the resource's picture";
    EXPECT_EQ(QSizeF(image->Width(), image->Height()), QSizeF(wanted.size()));
    EXPECT_EQ(image->Caption(), QStringLiteral("Landscape")) << "named as the library names the picture";

    // ---- the animated picture: a GIF component of the picture's size, named as the picture
    auto* square = qobject_cast<TImageResource*>(pictures->Tiles().at(1));
    ASSERT_TRUE(square);
    ASSERT_TRUE(testsupport::waitUntil([&] { return !square->ImageFileName().isEmpty(); }, 30000));
    before = ComIDs();
    FocusPage();
    EXPECT_TRUE(DragTileTo(panel, square, QPointF(40, 520))) << "the drag started";
    ASSERT_EQ(Root()->Count(), before.size() + 1);
    auto* gif = qobject_cast<TWireGif*>(Root()->Items().back());
    ASSERT_TRUE(gif) << "the drop made a GIF";
    EXPECT_EQ(gif->Caption(), QStringLiteral("Square"));
    EXPECT_EQ(QSizeF(gif->Width(), gif->Height()), QSizeF(96, 96));

    // ---- the package: its label and picture, selected, one undo step
    ShowKind(panel, TEntityType::rtComponent);
    TSection* parts = SectionNamed(panel, QStringLiteral("Parts"));
    ASSERT_TRUE(parts);
    TCustomResource* part = parts->Tiles().front();
    ASSERT_TRUE(testsupport::waitUntil(
        [&] { return QFileInfo::exists(static_cast<TComResData*>(part->Data())->SourceFileName()); }, 30000));
    before = ComIDs();
    FocusPage();
    CheckUndoRedo("package drop", [&] {
        EXPECT_TRUE(DragTileTo(panel, part, QPointF(60, 400))) << "the drag started";
        QStringList types;
        for (TWireComponent* c : Root()->SelItems()) {
            types << c->TypeID();
            if (auto* picture = qobject_cast<TWireImage*>(c)) {
                EXPECT_FALSE(QImage(picture->URL()).isNull()) << "the package's picture is unpacked for the image";
            }
        }
        types.sort();
        EXPECT_EQ(types, (QStringList{QStringLiteral("Image"), QStringLiteral("Label")})) << "both come, selected";
    });
    EXPECT_EQ(Root()->Count(), before.size() + 2) << "a label and an image";

    // ---- the panel closes: what was unpacked goes, the page keeps its picture
    TWireImage* dropped = nullptr;
    for (TWireComponent* c : Root()->Items())
        if (!before.contains(c->ID()))
            if (auto* i = qobject_cast<TWireImage*>(c))
                dropped = i;
    ASSERT_TRUE(dropped);
    const QString unpacked = DesignUnpackFolder();
    ASSERT_FALSE(QDir(unpacked).entryList(QDir::Files).isEmpty()) << "the package's picture was unpacked there";
    EXPECT_NE(QFileInfo(dropped->URL()).absolutePath(), QDir(unpacked).absolutePath());
    QTest::mouseClick(panel->findChild<QToolButton*>(QStringLiteral("Btn_Close")), Qt::LeftButton);
    EXPECT_FALSE(panel->isVisible());
    EXPECT_FALSE(QFileInfo::exists(unpacked)) << "closing the panel removes what was unpacked";
    EXPECT_FALSE(QImage(dropped->URL()).isNull()) << "the page keeps its own copy of the picture";
}

TEST_F(DesignSystemWindowTest, TheToolBarsDesignButtonsShowTheirHintsAndOpenNothing)
{
    // The panel comes from the logo menu's entry; the tool bar's two design buttons only
    // name the service.
    WidenForWholeToolbar();
    auto* design = W()->Parts().ToolBar->findChild<QToolButton*>(QStringLiteral("Btn_Design"));
    auto* helper = W()->Parts().ToolBar->findChild<QToolButton*>(QStringLiteral("Btn_DesignHelper"));
    ASSERT_TRUE(design && design->isVisible() && helper && helper->isVisible());
    EXPECT_EQ(design->toolTip(), MessageTexts[msgDesignSystem]);
    EXPECT_EQ(helper->toolTip(), MessageTexts[msgDesignSystemAbout]);
    QTest::mouseClick(design, Qt::LeftButton);
    QTest::mouseClick(helper, Qt::LeftButton);
    QApplication::processEvents();
    const auto* panel = W()->findChild<TFrameDesign*>();
    EXPECT_TRUE(!panel || !panel->isVisible());
    EXPECT_FALSE(W()->Action(QStringLiteral("Act_MyDesignSystem"))->isChecked());
}

// The logo and picture tiles show their pictures (a picture that is its own thumbnail
// included) at the tile's size, a picture smaller than the tile grown to it.
TEST_F(DesignSystemWindowTest, LogoAndPictureTilesShowTheirPicturesAtTheTilesSize)
{
    TFrameDesign* panel = OpenPanel();
    ASSERT_TRUE(panel);
    int tiles = 0;
    for (const auto& [kind, section] : {std::pair{TEntityType::rtLogo, QStringLiteral("Logos")},
                                        std::pair{TEntityType::rtImage, QStringLiteral("Pictures")}}) {
        ShowKind(panel, kind);
        TSection* s = SectionNamed(panel, section);
        ASSERT_TRUE(s) << section.toStdString();
        for (TCustomResource* tile : s->Tiles()) {
            auto* picture = dynamic_cast<IBitmapResource*>(tile);
            ASSERT_TRUE(picture) << tile->ResName().toStdString();
            ++tiles;
            Reveal(panel, tile);
            EXPECT_TRUE(testsupport::waitUntil([picture] { return picture->HasImage(); }, 30000))
                << tile->ResName().toStdString() << " decoded no picture";
            // What the content square shows besides its own background: the picture's extent.
            const QImage drawn = tile->grab().toImage();
            const QRgb background = drawn.pixel(1, 1);
            const int side = TTileResourceBase::KContentSide;
            QRect extent;
            for (int y = 2; y < side - 2; ++y)
                for (int x = 2; x < side - 2; ++x)
                    if (drawn.pixel(x, y) != background)
                        extent |= QRect(x, y, 1, 1);
            EXPECT_GE(std::max(extent.width(), extent.height()), side - 14)
                << tile->ResName().toStdString() << " shows its picture " << extent.width() << "x" << extent.height()
                << " in a " << side << " px tile";
        }
    }
    EXPECT_EQ(tiles, 3) << "the mark, the landscape and the square";
}
// Pictures whose listing names another format than their file has: the still picture
// listed as ".gif" makes an image, the animated one listed as ".png" an animated picture.
TEST_F(DesignSystemWindowTest, ADroppedPictureIsOfTheKindItsFileReadsAs)
{
    TFrameDesign* panel = OpenPanel();
    ASSERT_TRUE(panel);
    ShowKind(panel, TEntityType::rtImage);
    TSection* pictures = SectionNamed(panel, QStringLiteral("Pictures"));
    ASSERT_TRUE(pictures);
    const std::string sectionID = pictures->SectionID().toStdString();
    const std::string libID = panel->CurrentLib()->LibID().toStdString();
    struct TCase {
        const char* From;
        const char* Name;
        const char* Extension;
        bool Animated;
    };
    const TCase cases[] = {{"Landscape", "Still", ".gif", false}, {"Square", "Moving", ".png", true}};
    TStandInStore& store = FService.Accounts()->Store();
    store.Transaction([&] {
        int n = 0;
        for (const TCase& c : cases) {
            bool found = false;
            for (const auto& row : store.Query("SELECT body FROM design_items WHERE section_id = ?", {sectionID})) {
                nlohmann::ordered_json item = nlohmann::ordered_json::parse(TStandInStore::Text(row[0]));
                if (item.value("name", std::string()) != c.From)
                    continue;
                found = true;
                const std::string id = "64b0c0ffee0000000000e0e" + std::to_string(n++);
                item["_id"] = id;
                item["name"] = c.Name;
                item["extension"] = c.Extension;
                item["fileName"] = std::string(c.Name) + c.Extension;
                store.Exec("INSERT INTO design_items (id, section_id, lib_id, body) VALUES (?, ?, ?, ?)",
                           {id, sectionID, libID, item.dump()});
                break;
            }
            ASSERT_TRUE(found) << c.From;
        }
    });
    QTest::mouseClick(panel->findChild<QPushButton*>(QStringLiteral("Btn_Refresh")), Qt::LeftButton);
    ASSERT_TRUE(testsupport::waitUntil(
        [&] { return !panel->IsMasked() && TileCount(SectionNamed(panel, QStringLiteral("Pictures"))) == 4; }, 30000));
    ShowKind(panel, TEntityType::rtImage);
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Name);
        pictures = SectionNamed(panel, QStringLiteral("Pictures"));
        ASSERT_TRUE(pictures);
        TImageResource* tile = nullptr;
        for (TCustomResource* t : pictures->Tiles())
            if (t->ResName() == QLatin1String(c.Name))
                tile = qobject_cast<TImageResource*>(t);
        ASSERT_TRUE(tile);
        ASSERT_TRUE(testsupport::waitUntil([&] { return !tile->ImageFileName().isEmpty(); }, 30000));
        const QStringList before = ComIDs();
        FocusPage();
        EXPECT_TRUE(DragTileTo(panel, tile, QPointF(120, c.Animated ? 520 : 240))) << "the drag started";
        ASSERT_EQ(Root()->Count(), before.size() + 1) << "the drop made a component";
        TWireComponent* made = Root()->Items().back();
        EXPECT_EQ(qobject_cast<TWireGif*>(made) != nullptr, c.Animated) << made->metaObject()->className();
        EXPECT_EQ(qobject_cast<TWireImage*>(made) != nullptr, !c.Animated) << made->metaObject()->className();
        EXPECT_EQ(made->Caption(), QLatin1String(c.Name));
    }
}

// A section of twenty thousand icons: its tiles are made for what the view reaches, not
// one per icon; scrolling to its end makes the tiles the view comes to, and the search
// still finds an icon whose tile was never made.
TEST_F(DesignSystemWindowTest, ALongIconSectionMakesTilesOnlyForWhatTheViewReaches)
{
    TFrameDesign* panel = OpenPanel();
    ASSERT_TRUE(panel);
    ShowKind(panel, TEntityType::rtIcon);
    TSection* icons = SectionNamed(panel, QStringLiteral("Icons"));
    ASSERT_TRUE(icons);
    const std::string sectionID = icons->SectionID().toStdString();
    const std::string libID = panel->CurrentLib()->LibID().toStdString();

    // The stored star, copied under new names into the section, as the service keeps items.
    constexpr int KIcons = 20000;
    TStandInStore& store = FService.Accounts()->Store();
    store.Transaction([&] {
        const auto row = store.QueryOne("SELECT body FROM design_items WHERE section_id = ? LIMIT 1", {sectionID});
        ASSERT_TRUE(row);
        nlohmann::ordered_json star = nlohmann::ordered_json::parse(TStandInStore::Text((*row)[0]));
        for (const char* unused : {"desc", "fileName"})
            star.erase(unused);
        for (int i = 0; i < KIcons; ++i) {
            const std::string id = QStringLiteral("64b0c0ffee%1").arg(i, 14, 10, QChar(u'0')).toStdString();
            star["_id"] = id;
            star["name"] = QStringLiteral("Icon %1").arg(i, 5, 10, QChar(u'0')).toStdString();
            store.Exec("INSERT INTO design_items (id, section_id, lib_id, body) VALUES (?, ?, ?, ?)",
                       {id, sectionID, libID, star.dump()});
        }
    });
    QTest::mouseClick(panel->findChild<QPushButton*>(QStringLiteral("Btn_Refresh")), Qt::LeftButton);
    const auto listed = [&] {
        const TEntity* entity = panel->CurrentLib() ? panel->CurrentLib()->GetEntity(TEntityType::rtIcon) : nullptr;
        if (!entity || panel->IsMasked())
            return false;
        for (const auto& section : entity->Sections())
            if (section->SectionID() == QString::fromStdString(sectionID))
                return section->Resources().size() == size_t(KIcons) + 2;
        return false;
    };
    ASSERT_TRUE(testsupport::waitUntil(listed, 120000)) << "the long section is listed";
    ShowKind(panel, TEntityType::rtIcon);
    icons = SectionNamed(panel, QStringLiteral("Icons"));
    ASSERT_TRUE(icons);
    ASSERT_GT(TileCount(icons), 0);

    // At most the tiles of the visible band and one band more, row by row, and one batch.
    QScrollBar* bar = panel->Scroll()->verticalScrollBar();
    const QSize tile = icons->Tiles().front()->size();
    const int perRow = std::max(1, panel->Scroll()->viewport()->width() / std::max(1, tile.width()));
    const int band = panel->Scroll()->viewport()->height();
    const auto bound = [&](int ATop) {
        return ((ATop + 2 * band) / std::max(1, tile.height()) + 2) * perRow + int(TSection::KTileBatch);
    };
    EXPECT_LE(TileCount(icons), bound(0)) << "of " << KIcons + 2;

    // Scrolling to the end by keys, again and again: the view keeps meeting tiles.
    bar->setFocus();
    int before = TileCount(icons);
    for (int step = 0; step < 4; ++step) {
        QTest::keyClick(bar, Qt::Key_End);
        QApplication::processEvents();
        SCOPED_TRACE(step);
        EXPECT_GT(TileCount(icons), before) << "tiles made as the view came to them";
        EXPECT_LE(TileCount(icons), bound(bar->value()));
        if (icons->HasWaitingTiles()) {
            EXPECT_GE(icons->y() + icons->height(), bar->value() + band) << "the view shows tiles, not a gap";
        }
        before = TileCount(icons);
    }

    // The search reaches an icon whose tile was never made.
    auto* search = panel->findChild<QLineEdit*>(QStringLiteral("Edt_Search"));
    ASSERT_TRUE(search);
    search->setFocus();
    QTest::keyClicks(search, QStringLiteral("icon 19999"));
    ASSERT_TRUE(testsupport::waitUntil(
        [&] {
            TSection* found = SectionNamed(panel, QStringLiteral("Icons"));
            return found && TileCount(found) == 1 && found->Tiles().front()->Data()->ResName() == QLatin1String("Icon 19999");
        },
        30000));
}

} // namespace
