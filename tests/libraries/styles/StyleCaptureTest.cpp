// Capturing a component's style, applying it (what is recorded, the second pass, repeater
// items, the page editor's notice), the thumbnail, and the style library manager over a
// user folder: first start, adding and removing styles and libraries, applying as one
// step, and damaged files that are reported while the rest stays usable.
#include <gtest/gtest.h>

#include "PCommon/Access/UUserManager.h"
#include "PCommon/Consts/UWirefoldOptions.h"
#include "PCommon/Pages/UWireZipArchive.h"
#include "Tavren/Tavren.AppFolders.h"
#include "Tavren/Tavren.Error.h"
#include "components/kinds/KindsTestSupport.h"
#include "components/kinds/UWireButtons.h"
#include "components/model/UUndoCommands.h"
#include "components/model/UWireDispatchMessage.h"
#include "components/model/UWorkerCanvas.h"
#include "editor/canvas/UUndoManager.h"
#include "editor/canvas/UWirePageWorkScrollArea.h"
#include "editor/canvas/UWirePageWorker.h"
#include "libraries/styles/UComStyleDefaultLibrarys.h"
#include "libraries/styles/UComStyleLibraryDatas.h"
#include "libraries/styles/UComStyleLibraryUtils.h"
#include "libraries/styles/UComStyleLibrarysManager.h"
#include "support/EditingCanvas.h"
#include "support/ProjectFixture.h"
#include "support/TestSupport.h"

#include <QDir>
#include <QFile>
#include <QImage>
#include <QScopeGuard>

// A page on an editing canvas holding buttons, as the window hands the style panel its
// selection: an applied style is a step of the page's history.
struct EditingPage {
    testsupport::TTestDocument Doc;
    std::unique_ptr<TWirePageWorkScrollArea> Area;
    // A plain pointer obtained along with Area and never deleted here. It must not be used once
    // Area has been reset.
    TWirePageWorker* Worker = nullptr;

    // Builds the page as XML and loads it through the worker. The buttons stand in one row at
    // steps of 100: with three of them, b0 is at x 10, b1 at 110 and b2 at 210, each 80 wide, so
    // they never overlap. The index also serves as the zOrder.
    explicit EditingPage(int AButtons)
    {
        testsupport::LoadFixtureProject(Doc);
        Worker = testsupport::MakeEditingCanvas(Area, TWirePlatform::WtWeb);
        QString controls;
        for (int i = 0; i < AButtons; ++i)
            controls += QStringLiteral(R"(<control controlID="b%1" controlTypeID="Button" x="%2" y="10" w="80" h="30" zOrder="%1"/>)")
                            .arg(i)
                            .arg(10 + i * 100);
        const QByteArray xml = QStringLiteral(R"(<wireup version="5.3" minAllowVersion="5.3" ID="P" platform="WtWeb" )"
                                              R"(defaultW="1024" defaultH="768" measureW="1024" measureH="768" )"
                                              R"(screenOrientation="WoPortrait"><controls>%1</controls></wireup>)")
                                   .arg(controls)
                                   .toUtf8();
        TWirePage* page = Doc.AddPage(Doc.MainModule(), QStringLiteral("Styled"));
        Doc.Store().AddResource(page->GetPath(), xml);
        // The XML is stored once more after recycling, so LoadPage reads this text whatever
        // recycling did to the stored resource.
        page->RecyclePage();
        Doc.Store().AddResource(page->GetPath(), xml);
        // A fatal ASSERT cannot be used in a constructor, so a failed load is recorded here and
        // the test carries on.
        EXPECT_TRUE(Worker->LoadPage(page, false, false));
    }
    // The canvas must go before the document it shows. Resetting it here keeps that order even if
    // the members are rearranged.
    ~EditingPage() { Area.reset(); }
    TUndoManager& History() { return *Worker->GetUndoManager(); }
    // Tests read this before and after an action and compare the two, so the absolute value does
    // not matter.
    int Steps() { return History().CurrentPage()->Header(); }
    // Looks the button up by its ID on every call, so a test can ask again after undo or redo and
    // need not trust an older pointer. The result is null if the component found is not a button.
    TWireButton* Button(int AIndex)
    {
        return qobject_cast<TWireButton*>(Worker->RootGroup()->GetComByID(QStringLiteral("b%1").arg(AIndex), true));
    }
    // Gives a button its starting look directly. Take the Steps() baseline after this call, as the
    // tests do, so that the set-up can never be counted as part of the action under test.
    TWireButton* Styled(int AIndex, TAlphaColor AColor, float ARadius)
    {
        TWireButton* b = Button(AIndex);
        b->SetComponentPropValue(QStringLiteral("Color"), QVariant::fromValue<quint32>(AColor));
        b->SetComponentPropValue(QStringLiteral("Radius"), double(ARadius));
        return b;
    }
};

// The counterpart of EditingPage::Styled for a page layer without undo history. Colours go in as
// quint32 and the radius as double, the forms the tests later read back.
static TWireButton* MakeButton(KindPageLayer& APage, TAlphaColor AColor, float ARadius)
{
    auto* b = qobject_cast<TWireButton*>(APage.Add(QStringLiteral("Button")));
    b->SetComponentPropValue(QStringLiteral("Color"), QVariant::fromValue<quint32>(AColor));
    b->SetComponentPropValue(QStringLiteral("Radius"), double(ARadius));
    return b;
}

// An entry holding the component's style as its file would give it back (texts).
static TComStyleEntry TextStyleOf(TWireComponent* ACom)
{
    TComStyleEntry e;
    BuilderComStyleEntry(ACom, &e);
    // Every captured value is replaced by its text, so applying has to parse it as it would after
    // a reload. The colour 0xFF336699, for example, becomes "4281558681".
    for (TStyleProp& p : e.StylePropList)
        p.PropValue = StyleValueText(p.PropValue);
    return e;
}

class StyleCaptureTest : public ::testing::Test {
protected:
    void SetUp() override { EnsureKindEnvironment(); }
};

TEST_F(StyleCaptureTest, KeyTableHasEveryRowWithItsExceptions)
{
    // Guards against rows that are added or dropped unnoticed. A deliberate change to the table
    // needs this number changed with it.
    EXPECT_EQ(StyleKeyTable().size(), 144);
    // Picks rows that a simple lower-casing of the first letter would get wrong, next to some that
    // follow it: TextColor gives textColor, but Alpha100 gives opacity and ForegroundColor keeps
    // its capital. RowCount and an unknown name both give an empty key. Keys are compared letter
    // by letter, so their spelling must stay as it is.
    const std::pair<const char*, const char*> rows[] = {
        {"TextColor", "textColor"}, {"Alpha100", "opacity"}, {"CellLineWidth", "cellBorderThinckness"},
        {"PointyDirection", "direction"}, {"ForegroundColor", "ForegroundColor"}, {"RowCount", ""},
        {"IconBorderMode", "buttonStyle"}, {"ShowScrollBars", "showScrollBars"}, {"NoSuchProperty", ""}};
    for (const auto& [name, key] : rows)
        EXPECT_EQ(StyleKeyOf(QString::fromLatin1(name)), QString::fromLatin1(key)) << name;
}

TEST_F(StyleCaptureTest, CaptureThenApplyRecordsOnlyWhatDiffersAndSetsTheRadiusTwice)
{
    KindPageLayer page;
    TWireButton* source = MakeButton(page, 0xFF336699, 9);
    source->SetComponentPropValue(QStringLiteral("TextColor"), QVariant::fromValue<quint32>(0xFFAA0000));
    TComStyleEntry style = TextStyleOf(source);
    EXPECT_EQ(style.ComTypeID, QStringLiteral("Button"));
    EXPECT_TRUE(IsPlainStyleID(style.StyleID));
    QVariant v;
    // Entries are asked by style key, here "color", and not by the property name "Color".
    ASSERT_TRUE(style.TryGetValue(QStringLiteral("color"), v));
    EXPECT_EQ(v.toString(), QString::number(0xFF336699u));
    EXPECT_FALSE(style.TryGetValue(QStringLiteral("text"), v));   // not a style property

    // The same look records nothing.
    TWireButton* same = MakeButton(page, 0xFF336699, 9);
    same->SetComponentPropValue(QStringLiteral("TextColor"), QVariant::fromValue<quint32>(0xFFAA0000));
    // Setting up the button may itself notify the editor, so the record is emptied right before
    // the call under test.
    page.Editor.Calls.clear();
    ApplyStyleToCom(same, &style, false, nullptr);
    EXPECT_TRUE(page.Editor.Calls.isEmpty()) << page.Editor.Calls.join(',').toStdString();

    // Only the radius differs: one entry, and the value stands.
    TWireButton* radiusOnly = MakeButton(page, 0xFF336699, 2);
    radiusOnly->SetComponentPropValue(QStringLiteral("TextColor"), QVariant::fromValue<quint32>(0xFFAA0000));
    page.Editor.Calls.clear();
    ApplyStyleToCom(radiusOnly, &style, true, nullptr);
    // The number of notices is left open, since the radius may be set in a second pass; what
    // counts is that no other property is named. The loop also passes on an empty list, which is
    // why the list is checked for emptiness further down.
    for (const QString& call : page.Editor.Calls)
        EXPECT_EQ(call, QStringLiteral("changed:Radius")) << "only the radius differs";
    EXPECT_DOUBLE_EQ(radiusOnly->GetComponentPropValue(QStringLiteral("Radius")).toDouble(), 9);
    // The page editor hears of the change last, from the application itself.
    ASSERT_FALSE(page.Editor.Calls.isEmpty());
    EXPECT_EQ(page.Editor.Calls.last(), QStringLiteral("changed:Radius"));

    // A plain button takes every value.
    TWireButton* plain = qobject_cast<TWireButton*>(page.Add(QStringLiteral("Button")));
    ApplyStyleToCom(plain, &style, false, nullptr);
    // The entry holds text, so getting the same number back shows that the colour survives the way
    // through its decimal form.
    EXPECT_EQ(plain->GetComponentPropValue(QStringLiteral("Color")).toUInt(), 0xFF336699u);
    EXPECT_EQ(plain->TextColor(), 0xFFAA0000u);
}

TEST_F(StyleCaptureTest, AnItemOfARepeaterPassesEachChangeOnAndAnotherPassesNothing)
{
    KindPageLayer page;
    TWireButton* source = MakeButton(page, 0xFF123456, 3);
    TComStyleEntry style = TextStyleOf(source);
    // Both passes use the same style and the same starting look; only the repeat ID differs. The
    // radius is 3 on both sides, so Color is the change to look for.
    for (bool inRepeater : {false, true}) {
        SCOPED_TRACE(inRepeater);
        TWireButton* target = MakeButton(page, 0xFF000000, 3);
        if (inRepeater)
            target->SetRepeatID(QStringLiteral("R1"));
        QStringList seen;
        // The handler is registered as a plain member pointer, so this local class works without
        // the Q_OBJECT macro, which a local class could not carry.
        struct TListener : QObject {
            QStringList* Seen = nullptr;
            void On(TWireComPropertyChangeMessage* AMessage) { *Seen << AMessage->PropName(); }
        } listener;
        listener.Seen = &seen;
        target->AddEventListener<TWireComPropertyChangeMessage>(&listener, &TListener::On);
        ApplyStyleToCom(target, &style, false, nullptr);
        // The listener ends with this pass while the target stays on the page, so it has to be
        // removed first or the target would keep a dangling pointer.
        target->RemoveEventListener<TWireComPropertyChangeMessage>(&listener, &TListener::On);
        // Checks both directions at once: the notice must arrive for a repeater item and must be
        // absent for any other button.
        EXPECT_EQ(seen.contains(QStringLiteral("Color")), inRepeater) << seen.join(',').toStdString();
    }
}

TEST_F(StyleCaptureTest, ThumbnailIsFittedWithoutEnlargingAndTheSampleIsGone)
{
    KindPageLayer page;
    TWireButton* small = MakeButton(page, 0xFF336699, 4);
    small->SetSize(QSizeF(120, 40));
    TComStyleEntry style = TextStyleOf(small);
    // The thumbnail is drawn from a sample component. Comparing the count before and after shows
    // that the sample does not stay on the page, where it would become part of the user's design.
    const int before = page.Root->Count();
    const QImage thumb = BuildStyleThumb(small, &style);
    ASSERT_FALSE(thumb.isNull());
    EXPECT_EQ(page.Root->Count(), before);
    // A fresh button of the type is no larger than the box, so it keeps its size.
    TWireComponent* fresh = page.Add(QStringLiteral("Button"));
    // The width is rounded up and given two pixels of slack: a component 80.5 wide would allow a
    // thumbnail of up to 81 + 2 = 83.
    EXPECT_LE(thumb.width(), int(std::ceil(fresh->Width())) + 2);
    EXPECT_EQ(page.Root->Count(), before + 1);
}

// A text kind sizes itself on its first paint: its thumbnail is drawn all the same, also
// off the editing canvas.
TEST_F(StyleCaptureTest, ThumbnailOfATextKindIsDrawn)
{
    KindPageLayer page;
    TWireComponent* label = page.Add(QStringLiteral("Label"));
    ASSERT_NE(label, nullptr);
    label->SetComponentPropValue(QStringLiteral("TextColor"), QVariant::fromValue<quint32>(0xFFAA0000));
    TComStyleEntry style = TextStyleOf(label);
    const QImage thumb = BuildStyleThumb(label, &style);
    EXPECT_FALSE(thumb.isNull());
}

// ---- the manager ----

class StyleManagerTest : public ::testing::Test {
protected:
    // The order matters. Instances left by an earlier test go first, then the user is set, and
    // that user's folder and last-used entry are cleared. Only then is the manager touched, so
    // that ValidateLoad meets a true first start.
    void SetUp() override
    {
        EnsureKindEnvironment();
        TComStyleLibraryManager::FreeInstance();
        FreeUserManager();
        // A short address of each test's own (addresses are bounded).
        FEmail = QStringLiteral("t%1@example.org")
                     .arg(qHash(QString::fromLatin1(::testing::UnitTest::GetInstance()->current_test_info()->name())));
        TUserInfo user;
        user.SetEmail(FEmail);
        UserManager()->SetCurrentUser(&user);
        QDir(GetComStyleLibrarysFolder() + UserFolderKey(FEmail)).removeRecursively();
        // The last-used library is remembered in the application options and not in the user's
        // folder, so removing the folder alone would leave it behind.
        GetAppOption()->GetComStyleLibrary()->GetLastUsedLibrary()->Clear();
        // The connection belongs to this one manager. FreeInstance ends it, so a test that frees
        // the manager and still wants to collect problems must connect again.
        QObject::connect(Manager(), &TComStyleLibraryManager::ProblemReported, Manager(),
                         [this](const QString& AText) { FProblems << AText; });
    }
    // The manager goes while the fixture still exists, because its connection captures this
    // fixture and writes to FProblems.
    void TearDown() override
    {
        TComStyleLibraryManager::FreeInstance();
        FreeUserManager();
    }
    // Fetches the instance on every call. After FreeInstance the next call works on a new manager,
    // so tests should not keep the returned pointer across it.
    TComStyleLibraryManager* Manager() { return TComStyleLibraryManager::I(); }
    QString Folder() const { return GetComStyleLibrarysFolder() + UserFolderKey(FEmail); }
    // Asked anew each time because the current library changes during a test. The result can be
    // null, so tests assert on it before the first use.
    TComStyleList* Buttons() { return Manager()->CurrentLibrary()->FilterByComTypeID(QStringLiteral("Button")); }

    // Built from a hash of the test's name, which keeps it short and gives tests with different
    // names different folders, barring a hash collision.
    QString FEmail;
    QStringList FProblems;
};

TEST_F(StyleManagerTest, FirstStartWithoutDefaultsMakesOneEmptyDefaultLibrary)
{
    Manager()->ValidateLoad();
    ASSERT_TRUE(Manager()->IsLoaded());
    EXPECT_EQ(Manager()->CurrentUser(), FEmail);
    // No default archive lies in the dat folder here, so the manager has to make the single
    // library itself.
    ASSERT_EQ(Manager()->LibraryIndex()->Count(), 1);
    EXPECT_EQ(Manager()->LibraryIndex()->First()->Name, QStringLiteral("Default style library"));
    EXPECT_EQ(Manager()->LibraryIndex()->First()->OwnerEmail, FEmail);
    EXPECT_EQ(Manager()->CurrentLibrary()->ID, Manager()->LibraryIndex()->First()->ID);
    EXPECT_TRUE(QFile::exists(Folder() + QStringLiteral("/index.xml")));
    // Each library has a folder named by its ID below the user's folder, with the style files in
    // "styles".
    EXPECT_TRUE(QFileInfo(Folder() + QLatin1Char('/') + Manager()->CurrentLibrary()->ID + QStringLiteral("/styles")).isDir());
    EXPECT_TRUE(FProblems.isEmpty()) << FProblems.join('\n').toStdString();
}

TEST_F(StyleManagerTest, FirstStartExtractsTheDefaultZipUnderNewIdentifiersOwnedByTheUser)
{
    // The archive mirrors the layout on disk: a root index naming the libraries, then one folder
    // per library with its own index, styles/<id>.xml and thumbs/<id>.png. Owner and isSync are
    // set to values that the import has to replace.
    TZipArchive zip;
    zip.Write(QStringLiteral("index.xml"), "<libs version=\"1.0\"><lib id=\"OLD1\" name=\"x\" owner=\"maker\"/>"
                                           "<lib id=\"OLD2\" name=\"Second\" owner=\"maker\"/></libs>");
    for (const char* lib : {"OLD1", "OLD2"}) {
        const QString l = QString::fromLatin1(lib);
        zip.Write(l + QStringLiteral("/index.xml"),
                  "<lib id=\"" + QByteArray(lib) + "\"><style id=\"st-" + QByteArray(lib)
                      + "\" owner=\"maker\" comTypeID=\"Button\" isSync=\"True\"/></lib>");
        // The colour is decimal text: 4278190335 is 0xFF0000FF.
        zip.Write(l + QStringLiteral("/styles/st-") + l + QStringLiteral(".xml"), "<style><color>4278190335</color></style>");
        // These bytes are no real picture; this test only checks that the thumbnail file exists.
        zip.Write(l + QStringLiteral("/thumbs/st-") + l + QStringLiteral(".png"), "png");
    }
    const QString dat = GetDatFolder() + QStringLiteral("/comStyleLibrarys.zip");
    // The guard below deletes the file at this path, so the test stops if one is already there.
    ASSERT_FALSE(QFile::exists(dat));
    testsupport::TempFolder scratch;
    QDir().mkpath(GetDatFolder());
    {
        // The block closes the file, and so flushes it, before ValidateLoad reads the archive.
        QFile f(dat);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(zip.Commit());
    }
    // Removes the archive even when an assertion leaves the test early. Otherwise a later test
    // that expects a first start without defaults would find it.
    const auto removeZip = qScopeGuard([dat] { QFile::remove(dat); });

    Manager()->ValidateLoad();
    TStyleLibraryIndex* index = Manager()->LibraryIndex();
    ASSERT_EQ(index->Count(), 2);
    // The first library was called "x" in the archive but comes out under the default name, while
    // the second keeps its own.
    EXPECT_EQ(index->Items(0)->Name, QStringLiteral("Default style library"));
    EXPECT_EQ(index->Items(1)->Name, QStringLiteral("Second"));
    for (int i = 0; i < 2; ++i) {
        const QString id = index->Items(i)->ID;
        EXPECT_NE(id, QStringLiteral("OLD%1").arg(i + 1));
        std::unique_ptr<TStyleLibrary> lib = index->GetStyleLibrary(id);
        ASSERT_TRUE(lib);
        // Styles are grouped in one list per component type, so a library with a single button
        // style has exactly one list.
        ASSERT_EQ(lib->ComLibraryList.size(), 1u);
        const TComStyleEntry* e = lib->ComLibraryList[0]->Item(0);
        // The archive said "maker" and isSync="True". The extracted copy belongs to the current
        // user and counts as not synchronised.
        EXPECT_EQ(e->Owner, FEmail);
        EXPECT_FALSE(e->IsSync);
        EXPECT_TRUE(QFile::exists(e->FileName()));
        EXPECT_TRUE(QFile::exists(e->ThumbFile()));
    }
    // The folder has to go under the new ID as well, with nothing left under the old one.
    EXPECT_FALSE(QFileInfo::exists(Folder() + QStringLiteral("/OLD1")));
}

// Our shipped default libraries: a first start extracts them without a problem, every
// style has its file and thumbnail, and a style of them applies to a button.
TEST_F(StyleManagerTest, ShippedDefaultLibrariesLoadAndApply)
{
    const QByteArray shipped = BuildDefaultStyleLibrarysZip();
    const QString dat = GetDatFolder() + QStringLiteral("/comStyleLibrarys.zip");
    ASSERT_FALSE(QFile::exists(dat));
    QDir().mkpath(GetDatFolder());
    {
        QFile f(dat);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(shipped);
    }
    const auto removeZip = qScopeGuard([dat] { QFile::remove(dat); });

    Manager()->ValidateLoad();
    EXPECT_TRUE(FProblems.isEmpty()) << FProblems.join('\n').toStdString();
    TStyleLibraryIndex* index = Manager()->LibraryIndex();
    ASSERT_EQ(index->Count(), 2);
    EXPECT_EQ(index->Items(0)->Name, QStringLiteral("Default style library"));
    EXPECT_EQ(index->Items(1)->Name, QStringLiteral("Accent styles"));
    int styles = 0;
    const TComStyleEntry* primary = nullptr;
    // Keeps the loaded libraries alive until the end of the test, because primary points to an
    // entry inside one of them.
    std::vector<std::unique_ptr<TStyleLibrary>> libs;
    for (int i = 0; i < index->Count(); ++i) {
        libs.push_back(index->GetStyleLibrary(index->Items(i)->ID));
        ASSERT_TRUE(libs.back());
        for (const auto& list : libs.back()->ComLibraryList)
            for (const auto& e : list->ComStyleEntryList) {
                ++styles;
                EXPECT_EQ(e->Owner, FEmail);
                EXPECT_FALSE(e->IsSync);
                // Decodes the picture, which is stricter than checking that the file exists.
                EXPECT_FALSE(QImage(e->ThumbFile()).isNull()) << e->StyleID.toStdString();
                if (e->StyleName == QStringLiteral("Primary button"))
                    primary = e.get();
            }
    }
    // The total over both libraries; adding or dropping a shipped style means changing this
    // number.
    EXPECT_EQ(styles, 11);
    ASSERT_NE(primary, nullptr);
    KindPageLayer page;
    // Starts with another colour and radius 0, so both values checked below can only come from the
    // style.
    TWireButton* target = MakeButton(page, 0xFF000000, 0);
    ASSERT_TRUE(Manager()->ApplyStyle2Com({target}, primary));
    EXPECT_EQ(target->GetComponentPropValue(QStringLiteral("Color")).toUInt(), 0xFF3D5A80u);
    EXPECT_DOUBLE_EQ(target->GetComponentPropValue(QStringLiteral("Radius")).toDouble(), 6);
}

TEST_F(StyleManagerTest, AddApplyAndRemoveStylesAsTheUserDoes)
{
    Manager()->ValidateLoad();
    int adds = 0;
    // Only its address matters: it is the key under which the callback is registered and later
    // removed.
    int dummy = 0;
    Manager()->RegisterChanges(&dummy, [&adds](TComStyleLibraryManager*, TComStyleLibraryActionType a) {
        adds += a == TComStyleLibraryActionType::atAddStyle;
    });
    KindPageLayer page;
    TWireButton* source = MakeButton(page, 0xFF00AA00, 7);
    Manager()->AddComStyle(source);
    EXPECT_EQ(adds, 1);
    ASSERT_NE(Buttons(), nullptr);
    ASSERT_EQ(Buttons()->Count(), 1);
    // Points into the library held by the manager and is valid only until the manager is freed
    // further down.
    const TComStyleEntry* shown = Buttons()->Item(0);
    EXPECT_EQ(shown->Owner, FEmail);
    EXPECT_TRUE(QFile::exists(shown->FileName()));
    EXPECT_FALSE(QImage(shown->ThumbFile()).isNull());

    // Three buttons of an editing page take the style in one step of its history, which
    // undo takes back whole and redo makes again.
    {
        // The inner block ends the editing page before the manager is freed.
        EditingPage editing(3);
        QList<TWireComponent*> targets;
        // Each button starts with its own colour, 0xFF000000, 0xFF000001 and 0xFF000002, so undo
        // must bring back each button's own value and not one shared value.
        for (int i = 0; i < 3; ++i)
            targets << editing.Styled(i, 0xFF000000 + i, 1);
        const int steps = editing.Steps();
        ASSERT_TRUE(Manager()->ApplyStyle2Com(targets, shown));
        EXPECT_EQ(editing.Steps(), steps + 1);
        // Fetches the buttons again on each call. For button 1 it expects 0xFF00AA00 and radius 7
        // when styled, and 0xFF000001 and radius 1 when not.
        const auto styled = [&](bool AStyled) {
            for (int i = 0; i < 3; ++i) {
                TWireButton* t = editing.Button(i);
                EXPECT_EQ(t->GetComponentPropValue(QStringLiteral("Color")).toUInt(), AStyled ? 0xFF00AA00u : 0xFF000000u + i) << i;
                EXPECT_DOUBLE_EQ(t->GetComponentPropValue(QStringLiteral("Radius")).toDouble(), AStyled ? 7 : 1) << i;
            }
        };
        styled(true);
        editing.History().Undo();
        styled(false);
        editing.History().Redo();
        styled(true);
    }

    // Saved and reloaded, the style is still there.
    const QString styleID = shown->StyleID;
    // The ID was copied out beforehand because shown dangles from here on. The new manager has to
    // read the style back from disk.
    TComStyleLibraryManager::FreeInstance();
    QObject::connect(Manager(), &TComStyleLibraryManager::ProblemReported, Manager(),
                     [this](const QString& AText) { FProblems << AText; });
    Manager()->ValidateLoad();
    ASSERT_NE(Buttons(), nullptr);
    ASSERT_EQ(Buttons()->Count(), 1);
    EXPECT_EQ(Buttons()->Item(0)->StyleID, styleID);

    // Another user's style is refused; the own one goes with its files.
    Buttons()->Item(0)->Owner = QStringLiteral("other@example.org");
    // The refusal comes as a reported problem and not as an exception, and the style stays in the
    // list.
    Manager()->RemoveComStyle(Buttons()->Item(0));
    ASSERT_EQ(FProblems.size(), 1);
    EXPECT_EQ(FProblems[0], QStringLiteral("You cannot delete the style created by other people."));
    EXPECT_EQ(Buttons()->Count(), 1);
    Buttons()->Item(0)->Owner = FEmail;
    // The path is copied first, since the entry no longer exists after the removal.
    const QString file = Buttons()->Item(0)->FileName();
    Manager()->RemoveComStyle(Buttons()->Item(0));
    // The list for the type remains after its last style is gone; it is merely empty.
    EXPECT_EQ(Buttons()->Count(), 0);
    EXPECT_FALSE(QFile::exists(file));
    Manager()->UnRegisterChangeEvent(&dummy);
}

TEST_F(StyleManagerTest, LibrariesAreAddedSwitchedRenamedAndTheLastUsedOneReopens)
{
    Manager()->ValidateLoad();
    TLibraryRec rec;
    rec.Name = QStringLiteral("Second");
    // Fills in rec.ID and makes the new library the current one, so the ID can be used from here
    // on.
    Manager()->AddLibrary(&rec);
    EXPECT_EQ(Manager()->CurrentLibrary()->ID, rec.ID);
    EXPECT_EQ(Manager()->LibraryIndex()->Count(), 2);
    Manager()->SwitchLibrary(QString());   // all styles
    EXPECT_TRUE(Manager()->CurrentLibrary()->IsAll());
    Manager()->SwitchLibrary(rec.ID);
    // The copy keeps the ID, which tells UpdateLibrary which library is meant; only the name
    // changes.
    TLibraryRec renamed = rec;
    renamed.Name = QStringLiteral("Renamed");
    Manager()->UpdateLibrary(&renamed);
    EXPECT_EQ(Manager()->CurrentLibrary()->Name, QStringLiteral("Renamed"));

    TComStyleLibraryManager::FreeInstance();
    Manager()->ValidateLoad();
    // The choice outlives the manager, because the ID of the last library is kept per user outside
    // it.
    EXPECT_EQ(Manager()->CurrentLibrary()->ID, rec.ID);
    EXPECT_EQ(Manager()->LibraryIndex()->ItemByID(rec.ID)->Name, QStringLiteral("Renamed"));
    // A last-used library that no longer exists opens the view of all libraries.
    GetAppOption()->GetComStyleLibrary()->GetLastUsedLibrary()->Push(FEmail, QStringLiteral("gone"));
    // The remembered ID is looked up while loading, so a new manager is needed to see the effect
    // of the entry just pushed.
    TComStyleLibraryManager::FreeInstance();
    Manager()->ValidateLoad();
    EXPECT_TRUE(Manager()->CurrentLibrary()->ID.isEmpty());

    // Deleting every library leaves a new one named with the date.
    const QStringList ids = {Manager()->LibraryIndex()->Items(0)->ID, Manager()->LibraryIndex()->Items(1)->ID};
    // The IDs were copied before the loop, because each removal destroys the record they came from
    // and shifts the index.
    for (const QString& id : ids) {
        // Never uploaded: removed at once, without a request.
        bool removed = false;
        // The first callback receives an error text and fails the test, the second reports
        // success. The flag is checked right after the call, so the success callback has to run
        // before RemoveLibrary returns.
        Manager()->RemoveLibrary(
            nullptr, Manager()->LibraryIndex()->ItemByID(id), [](const QString& AText) { ADD_FAILURE() << AText.toStdString(); },
            [&removed](const QString&, const QString&) { removed = true; });
        EXPECT_TRUE(removed);
    }
    // Two libraries were removed and yet one is listed: taking away the last one makes a
    // replacement, so the index is never left empty.
    ASSERT_EQ(Manager()->LibraryIndex()->Count(), 1);
    EXPECT_FALSE(ids.contains(Manager()->LibraryIndex()->First()->ID));
    for (const QString& id : ids)
        EXPECT_FALSE(QFileInfo::exists(Folder() + QLatin1Char('/') + id));
    // Only the beginning of the name is compared, because the date after it changes from day to
    // day.
    EXPECT_TRUE(Manager()->LibraryIndex()->First()->Name.startsWith(QStringLiteral("New style library ")));
}

TEST_F(StyleManagerTest, DamagedFilesAreReportedAndTheLibrariesStayUsable)
{
    // Tells which of three files a case damages: the user's list of libraries, one library's list
    // of styles, or a single style. Each has its own expected outcome in the branches below.
    enum class TWhere { RootIndex, LibraryFile, StyleFile };
    // The binary case passes its length, 4 control bytes plus the 7 letters of "garbage" = 11.
    // Without it the text would end at the leading zero byte and the case would test an empty
    // file.
    const struct {
        const char* Name;
        TWhere Where;
        QByteArray Bytes;
    } cases[] = {
        {"root index truncated", TWhere::RootIndex, "<libs version=\"1.0\"><lib id="},
        {"root index binary", TWhere::RootIndex, QByteArray("\0\1\2\3garbage", 11)},
        {"root index wrong root", TWhere::RootIndex, "<html/>"},
        {"library file truncated", TWhere::LibraryFile, "<lib id=\"x\"><style id=\"a\""},
        {"library file empty", TWhere::LibraryFile, ""},
        {"style file truncated", TWhere::StyleFile, "<style><color>12"},
        {"style file wrong root", TWhere::StyleFile, "<lib/>"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        // Every case starts with a new manager, an empty folder and no recorded problems, so the
        // damage of one case cannot reach the next.
        TComStyleLibraryManager::FreeInstance();
        QDir(Folder()).removeRecursively();
        FProblems.clear();
        QObject::connect(Manager(), &TComStyleLibraryManager::ProblemReported, Manager(),
                         [this](const QString& AText) { FProblems << AText; });
        Manager()->ValidateLoad();
        KindPageLayer page;
        Manager()->AddComStyle(MakeButton(page, 0xFF0000FF, 5));
        // The ID and the path are taken while the library is still intact, as they may not be
        // readable after the damage.
        const QString libID = Manager()->CurrentLibrary()->ID;
        const QString styleFile = Buttons()->Item(0)->FileName();
        const QString damaged = c.Where == TWhere::RootIndex     ? Folder() + QStringLiteral("/index.xml")
                                : c.Where == TWhere::LibraryFile ? Folder() + QLatin1Char('/') + libID + QStringLiteral("/index.xml")
                                                                 : styleFile;
        {
            QFile f(damaged);
            ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
            f.write(c.Bytes);
        }
        // The running manager still holds good data in memory. Only a new one has to read the
        // damaged file.
        TComStyleLibraryManager::FreeInstance();
        QObject::connect(Manager(), &TComStyleLibraryManager::ProblemReported, Manager(),
                         [this](const QString& AText) { FProblems << AText; });
        Manager()->ValidateLoad();
        ASSERT_TRUE(Manager()->IsLoaded());

        if (c.Where == TWhere::StyleFile) {
            // The style lists; applying it is refused with a message, nothing changes.
            ASSERT_NE(Buttons(), nullptr);
            EditingPage editing(1);
            TWireButton* target = editing.Styled(0, 0xFF000000, 1);
            // The baseline comes after the button got its look. A refused style must not leave an
            // empty step in the history either.
            const int steps = editing.Steps();
            EXPECT_FALSE(Manager()->ApplyStyle2Com({target}, Buttons()->Item(0)));
            EXPECT_EQ(editing.Steps(), steps);
            EXPECT_EQ(target->GetComponentPropValue(QStringLiteral("Color")).toUInt(), 0xFF000000u);
            // The single message is the one about applying, so loading reported nothing: damage in
            // a style file shows only when the style is used.
            ASSERT_EQ(FProblems.size(), 1);
            EXPECT_TRUE(FProblems[0].startsWith(QStringLiteral("The style could not be applied")));
            EXPECT_EQ(testsupport::readFile(damaged), c.Bytes);
        } else if (c.Where == TWhere::LibraryFile) {
            ASSERT_EQ(FProblems.size(), 1) << FProblems.join('\n').toStdString();
            EXPECT_TRUE(FProblems[0].startsWith(QStringLiteral("The style library \"Default style library\" could not be read")));
            // Saving into it is refused and leaves the file as it is.
            EXPECT_THROW(Manager()->AddComStyle(MakeButton(page, 0xFF00FF00, 2)), ETavrenError);
            // Comparing the bytes shows that the refused save did not overwrite a file that could
            // perhaps still be repaired by hand.
            EXPECT_EQ(testsupport::readFile(damaged), c.Bytes);
        } else {
            ASSERT_EQ(FProblems.size(), 1) << FProblems.join('\n').toStdString();
            EXPECT_TRUE(FProblems[0].startsWith(QStringLiteral("The list of style libraries could not be read")));
            // Rebuilt from the folders: the library and its style are back; the damaged
            // file is kept beside.
            ASSERT_EQ(Manager()->LibraryIndex()->Count(), 1);
            // The rebuilt list has the original ID, which is also the name of the library's
            // folder, so the style files still match.
            EXPECT_EQ(Manager()->LibraryIndex()->First()->ID, libID);
            EXPECT_EQ(Manager()->LibraryIndex()->First()->Name, QStringLiteral("Default style library"));
            // The part between "damaged-" and the extension varies, hence the pattern; exactly one
            // copy must be there.
            const QStringList kept = QDir(Folder()).entryList({QStringLiteral("index.damaged-*.xml")}, QDir::Files);
            ASSERT_EQ(kept.size(), 1);
            EXPECT_EQ(testsupport::readFile(Folder() + QLatin1Char('/') + kept[0]), c.Bytes);
        }
        // Still usable: a new library takes a new style, which applies.
        TLibraryRec rec;
        rec.Name = QStringLiteral("Fresh");
        // The new library becomes the current one, so the style added next goes there and not into
        // a library whose file may be damaged.
        Manager()->AddLibrary(&rec);
        Manager()->AddComStyle(MakeButton(page, 0xFF00FF00, 2));
        ASSERT_NE(Buttons(), nullptr);
        EditingPage editing(1);
        TWireButton* target = editing.Styled(0, 0xFF000000, 1);
        EXPECT_TRUE(Manager()->ApplyStyle2Com({target}, Buttons()->Item(0)));
        EXPECT_EQ(target->GetComponentPropValue(QStringLiteral("Color")).toUInt(), 0xFF00FF00u);
    }
}
