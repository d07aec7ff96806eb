// The shared state of running instances, with several managers in one process: each one
// stands for an instance of its own (its handle), and the test decides which are alive.
#include "app/UMultiInstanceService.h"
#include "support/TestSupport.h"
#include "Tavren/Service/UUserAccess.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QtEndian>
#include <gtest/gtest.h>
#include <pugixml.hpp>

#include <set>

namespace {

// One runtime folder that several instances share, and which of them are alive.
class InstanceWorld {
public:
    // The returned manager keeps a callback into this object, so the world must outlive it. Tests
    // declare the world first, which makes it the last to be destroyed.
    std::unique_ptr<TMultiInstanceManager> Start(qint64 AHandle, bool AHasMainForm = true)
    {
        FAlive.insert(AHandle);
        TMultiInstanceOptions options;
        // Equal folders are what make the managers share one block; the handle is what tells them
        // apart.
        options.Folder = FFolder.path();
        options.ConfigFolder = ConfigFolder();
        options.Handle = AHandle;
        options.IsAlive = [this](qint64 h) { return FAlive.count(h) > 0; };
        options.HasMainForm = [AHasMainForm] { return AHasMainForm; };
        return std::make_unique<TMultiInstanceManager>(options);
    }
    // The instance ends without cleaning up, as after a kill.
    void Crash(qint64 AHandle) { FAlive.erase(AHandle); }
    QString Folder() const { return FFolder.path(); }
    QString ConfigFolder() const { return FFolder.file(QStringLiteral("config")); }
    QString BlockPath() const { return FFolder.file(QLatin1String(KSharedBlockName)); }
    QString Project(const QString& AName) const { return FFolder.write(AName, "PK"); }

    // Writes a block as an earlier run left it.
    void WriteBlock(const QByteArray& AText) const
    {
        // The layout is the text from offset 0, zeros up to KSharedTextCapacity, then the text's
        // length as a little-endian 32-bit number. The text must fit below that offset, since the
        // copy checks no bounds and the length is written over whatever lies there.
        QByteArray block(KSharedBlockSize, '\0');
        std::copy(AText.begin(), AText.end(), block.begin());
        // The length counts UTF-8 bytes, not characters.
        qToLittleEndian<qint32>(qint32(AText.size()), block.data() + KSharedTextCapacity);
        QFile file(BlockPath());
        // A failed ASSERT leaves only this helper; the calling test runs on with the block
        // unwritten.
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(block);
    }

private:
    testsupport::TempFolder FFolder;
    // Liveness is looked up here at each call, so erasing a handle makes an instance dead for all
    // managers while its object still exists.
    std::set<qint64> FAlive;
};

// The block's text as a document (empty when the block holds none).
struct BlockDoc {
    pugi::xml_document doc;
    // Takes a snapshot: later writes do not show in it, so tests build a new BlockDoc after each
    // change they want to see.
    explicit BlockDoc(const TMultiInstanceManager& AManager)
    {
        const QByteArray text = AManager.ReadBlockText().toUtf8();
        // The parse result is not checked. With an empty or broken text, lookups of missing nodes
        // give empty nodes and Handles returns an empty list.
        doc.load_buffer(text.constData(), size_t(text.size()));
    }
    pugi::xml_node root() const { return doc.document_element(); }
    // Reads one integer attribute from each child of the named list, in document order. With
    // "webs" and "port" it returns port numbers instead of handles; a missing or non-numeric value
    // comes back as 0.
    std::vector<qint64> Handles(const char* AList, const char* AAttr = "handle") const
    {
        std::vector<qint64> out;
        for (pugi::xml_node n : root().child(AList).children())
            out.push_back(n.attribute(AAttr).as_llong());
        return out;
    }
};

// Stands in for the code that reloads the user, so that a test can tell exactly how often a
// manager asked for it.
class CountingReload : public IUserInfoChange {
public:
    int Calls = 0;
    void ReloadUserInfo() override { ++Calls; }
};

} // namespace

TEST(MultiInstanceBlock, FirstInstanceWritesTheFourPartsInOrderIntoTheFixedBlock)
{
    InstanceWorld world;
    auto first = world.Start(101);
    // Constructing a manager creates the block at full size but registers nothing; the text
    // appears with IncrementProcessCount.
    EXPECT_TRUE(first->ReadBlockText().isEmpty()) << "a fresh block holds no text";
    EXPECT_EQ(QFileInfo(world.BlockPath()).size(), KSharedBlockSize);

    first->IncrementProcessCount();
    const QString text = first->ReadBlockText();
    EXPECT_FALSE(text.startsWith(QLatin1String("<?xml"))) << "no declaration";
    EXPECT_TRUE(text.contains(QLatin1String("\n  <"))) << "indented";

    QFile file(world.BlockPath());
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    // The raw file is read past the manager, so that the layout is checked on its own and not
    // through the code that wrote it.
    const QByteArray bytes = file.readAll();
    ASSERT_EQ(bytes.size(), KSharedBlockSize);
    EXPECT_EQ(qFromLittleEndian<qint32>(bytes.constData() + KSharedTextCapacity), text.toUtf8().size());
    EXPECT_EQ(bytes.left(text.toUtf8().size()), text.toUtf8());

    BlockDoc block(*first);
    EXPECT_STREQ(block.root().name(), "Wirefold");
    std::vector<std::string> order;
    for (pugi::xml_node n : block.root().children())
        order.push_back(n.name());
    EXPECT_EQ(order, (std::vector<std::string>{"multiProcess", "user", "projects", "webs"}));
    EXPECT_EQ(block.root().child("multiProcess").attribute("count").as_int(), 1);
    EXPECT_EQ(block.Handles("multiProcess"), std::vector<qint64>{101});
    EXPECT_STREQ(block.root().child("user").attribute("hasLogin").value(), "False");
    EXPECT_EQ(std::string(block.root().child("user").attribute("rand").value()).size(), 10u);
    // A missing element would look just as empty here; the order check above is what proves that
    // both lists exist.
    EXPECT_TRUE(block.root().child("projects").children().begin() == block.root().child("projects").children().end());
    EXPECT_TRUE(block.root().child("webs").children().begin() == block.root().child("webs").children().end());
}

TEST(MultiInstanceBlock, AProjectHeldByAnotherLiveInstanceCountsAsOpen)
{
    InstanceWorld world;
    // The blank in the name matters: the encoding check further down looks for it in the stored
    // path.
    const QString project = world.Project(QStringLiteral("Shop App.wfp"));
    QFile::link(project, world.Folder() + QStringLiteral("/alias.wfp"));
    auto holder = world.Start(101);
    holder->IncrementProcessCount();
    holder->SetOpenProject(project);
    // The start-up check runs before the new instance has a main window.
    auto starter = world.Start(102, false);
    auto other = world.Start(103, true);

    // The cases settle when two paths mean one file. The folder x does not exist, so that path has
    // to be tidied as text before the disk is asked, while the alias has to be followed as a link.
    // The holder gets false for its own project, because only the hold of another instance counts.
    const struct {
        const char* what;
        TMultiInstanceManager* asker;
        QString path;
        bool open;
    } cases[] = {
        {"the starter asks for the held file", starter.get(), project, true},
        {"another spelling of the same file", starter.get(), world.Folder() + QStringLiteral("/./x/../Shop App.wfp"), true},
        {"a link to the same file", starter.get(), world.Folder() + QStringLiteral("/alias.wfp"), true},
        {"another letter case is another file here", starter.get(), world.Folder() + QStringLiteral("/shop app.wfp"), false},
        {"a running instance asks", other.get(), project, true},
        {"the holder itself asks", holder.get(), project, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(c.asker->IsProjectOpened(c.path), c.open);
    }

    // The path travels encoded, so that any character survives the text.
    BlockDoc block(*holder);
    // Percent encoding is the form used, as in the stale block further down, where "/tmp/old.wfp"
    // is stored as "%2Ftmp%2Fold.wfp".
    const std::string stored = block.root().child("projects").first_child().attribute("path").value();
    EXPECT_EQ(stored.find(' '), std::string::npos) << stored;
    EXPECT_EQ(block.Handles("projects"), std::vector<qint64>{101});

    // The holder's object and its entry in the block are still there; only the liveness check
    // changes the answer.
    world.Crash(101);
    EXPECT_FALSE(starter->IsProjectOpened(project)) << "a dead holder's entry is dropped";
    starter->SetOpenProject(project);
    EXPECT_TRUE(other->IsProjectOpened(project));
    starter->SetCloseProject(project);
    EXPECT_FALSE(other->IsProjectOpened(project));
}

// Each manager has its own lists in memory and writes the whole text. Had b written without first
// taking in what a stored, the entries of 101 would be gone from the block.
TEST(MultiInstanceBlock, ChangesOfSeveralInstancesAreMergedNotOverwritten)
{
    InstanceWorld world;
    const QString p1 = world.Project(QStringLiteral("one.wfp"));
    const QString p2 = world.Project(QStringLiteral("two.wfp"));
    auto a = world.Start(101);
    auto b = world.Start(102);
    // Both read the block before the other wrote anything.
    a->IncrementProcessCount();
    b->IncrementProcessCount();
    a->SetOpenProject(p1);
    b->SetOpenProject(p2);
    a->SetUsePort(6568);
    b->SetUsePort(6569);

    BlockDoc block(*a);
    EXPECT_EQ(block.Handles("multiProcess"), (std::vector<qint64>{101, 102}));
    EXPECT_EQ(block.Handles("projects"), (std::vector<qint64>{101, 102}));
    EXPECT_EQ(block.Handles("webs", "port"), (std::vector<qint64>{6568, 6569}));
    EXPECT_TRUE(a->IsProjectOpened(p2));
    EXPECT_TRUE(b->IsProjectOpened(p1));
    // Ports 6568 and 6569 are both taken by now, one by each manager, so the third candidate is
    // returned.
    EXPECT_EQ(a->GetAvailablePort(), 6560) << "the read before the choice sees the other's port";
    EXPECT_EQ(a->GetProcessCount(), 2);

    b->ReleaseProt(6569);
    b->DecrementProcessCount();
    // Port 6568 is still in use by a, so the port b gave back is the first free one.
    EXPECT_EQ(a->GetAvailablePort(), 6569);
    EXPECT_EQ(a->GetProcessCount(), 1);
    EXPECT_TRUE(a->IsNeedCleanTemp());
}

TEST(MultiInstanceBlock, PortsAreTakenInTheCandidateOrder)
{
    const QList<int>& candidates = TWebServiceImp::CandidatePorts();
    ASSERT_EQ(candidates.size(), 40);
    EXPECT_EQ(candidates.at(25), 6485);
    const struct {
        const char* what;
        QList<int> used;
        int expected;
    } cases[] = {
        {"none in use", {}, 6568},
        {"the first in use", {6568}, 6569},
        {"both repeated ones in use", {6568, 6569}, 6560},
        {"a port outside the list in use", {8456, 7000}, 6568},
        {"every candidate in use", candidates, KFallbackWebPort},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // A new world for each case keeps the ports marked in one case out of the next.
        InstanceWorld world;
        auto a = world.Start(101);
        a->IncrementProcessCount();
        for (int port : c.used)
            a->SetUsePort(port);
        // This manager marked no port itself, so what it knows of used ports comes from the shared
        // block.
        auto b = world.Start(102);
        EXPECT_EQ(b->GetAvailablePort(), c.expected);
        // Asking twice gives the same port, because a port counts as used only after SetUsePort. A
        // caller has to mark the port it takes, or another instance may be offered it too.
        EXPECT_EQ(b->GetAvailablePort(), c.expected) << "asking reserves nothing";
    }
}

TEST(MultiInstanceBlock, CrashedInstancesDropOutOfTheCount)
{
    InstanceWorld world;
    auto a = world.Start(101);
    auto b = world.Start(102);
    auto c = world.Start(103);
    for (auto* m : {a.get(), b.get(), c.get()})
        m->IncrementProcessCount();
    // Registration goes by handle: a second call for 101 adds no entry, so the count stays at
    // three.
    a->IncrementProcessCount();
    EXPECT_EQ(a->GetProcessCount(), 3) << "registering twice counts once";
    EXPECT_FALSE(a->IsNeedCleanTemp());
    world.Crash(102);
    world.Crash(103);
    // The dead are left out when counting, even before any write has removed their entries from
    // the block.
    EXPECT_EQ(a->GetProcessCount(), 1);
    EXPECT_TRUE(a->IsNeedCleanTemp());
    // Any change will do here; the port only serves to make the manager write the block anew.
    a->SetUsePort(6600);
    EXPECT_EQ(BlockDoc(*a).Handles("multiProcess"), std::vector<qint64>{101}) << "a write drops the dead";
}

TEST(MultiInstanceBlock, ABlockLeftByEndedInstancesStartsEmpty)
{
    const QString stale = QStringLiteral(
        "<Wirefold><multiProcess count=\"2\"><process handle=\"901\"/></multiProcess>"
        "<user hasLogin=\"True\" rand=\"abcdefghij\"/>"
        "<projects><project path=\"%2Ftmp%2Fold.wfp\" handle=\"901\"/></projects>"
        "<webs><web port=\"6568\"/></webs></Wirefold>");
    {
        InstanceWorld world;
        // The stale block has to be in place before Start, since the new manager decides at
        // construction whether to keep it. Handle 901 is not alive in this world, so the port, the
        // project and the sign-in of the old run are all dropped.
        world.WriteBlock(stale.toUtf8());
        auto next = world.Start(101);
        EXPECT_TRUE(next->ReadBlockText().isEmpty());
        EXPECT_EQ(next->GetAvailablePort(), 6568);
        EXPECT_FALSE(next->IsProjectOpened(QStringLiteral("/tmp/old.wfp")));
    }
    {
        // With a live instance listed the block is kept and read.
        InstanceWorld world;
        // Starting 901 makes it alive. Its manager never registers, and the block is written after
        // it, so the stale text is what the next manager finds.
        auto running = world.Start(901);
        world.WriteBlock(stale.toUtf8());
        auto next = world.Start(101, false);
        // The old entry for 6568 still counts here, which moves the choice on to 6569.
        EXPECT_EQ(next->GetAvailablePort(), 6569);
        EXPECT_TRUE(next->IsProjectOpened(QStringLiteral("/tmp/old.wfp")));
        // The count attribute says 2, but one live handle is listed and 101 has not registered, so
        // the answer comes from the handles and not from the attribute.
        EXPECT_EQ(next->GetProcessCount(), 1);
    }
}

TEST(MultiInstanceBlock, UnreadableBlockContentKeepsWhatWasKnown)
{
    const struct {
        const char* what;
        const char* text;
        int processes;
        int port;
    } cases[] = {
        {"not XML at all", "this is not xml", 1, 6568},
        {"numbers that are not numbers", "<Wirefold><multiProcess count=\"x\"><process handle=\"101\"/><process handle=\"abc\"/>"
                                          "</multiProcess><webs><web port=\"6568x\"/></webs></Wirefold>", 1, 6568},
        {"a cut text", "<Wirefold><multiProcess count=\"1\"><process handle=\"101\"/></multiProcess><webs><web port=\"65", 1, 6568},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        InstanceWorld world;
        auto a = world.Start(101);
        a->IncrementProcessCount();
        // Replaces the good block behind the manager's back, while the manager still remembers its
        // own registration.
        world.WriteBlock(QByteArray(c.text));
        a->CheckService();
        EXPECT_EQ(a->GetProcessCount(), c.processes);
        // Had "6568x" been read as 6568, the answer would be 6569. The same port for all three
        // texts shows that the damaged entries were ignored.
        EXPECT_EQ(a->GetAvailablePort(), c.port);
    }
}

TEST(MultiInstanceBlock, AStateTooLargeForTheBlockIsNotWritten)
{
    InstanceWorld world;
    auto a = world.Start(101);
    a->IncrementProcessCount();
    // Each path is over 700 characters long, so 60 of them would need more than 42,000 bytes. The
    // paths need not exist on disk.
    const QString longName = QString(700, QLatin1Char('n'));
    int stored = 0;
    for (int i = 0; i < 60; ++i) {
        a->SetOpenProject(QStringLiteral("/projects/%1/%2.wfp").arg(i).arg(longName));
        const int now = int(BlockDoc(*a).Handles("projects").size());
        // The first entry that leaves the stored number unchanged is the one that did not fit, and
        // the loop ends there.
        if (now == stored)
            break;
        stored = now;
    }
    EXPECT_GT(stored, 10);
    EXPECT_LT(stored, 60) << "the later entries did not fit";
    // The block still parses and still lists 101, so the refused write left no half-written text
    // behind.
    EXPECT_LE(a->ReadBlockText().toUtf8().size(), KSharedTextCapacity);
    EXPECT_EQ(BlockDoc(*a).Handles("multiProcess"), std::vector<qint64>{101}) << "the last state that fit stands";
}

TEST(MultiInstanceBlock, ASignInElsewhereReloadsTheUserOnceWithoutPingPong)
{
    InstanceWorld world;
    auto a = world.Start(101);
    auto b = world.Start(102);
    CountingReload reloadA, reloadB;
    a->RegisterUserNotification(&reloadA);
    b->RegisterUserNotification(&reloadB);

    // Signing in draws a new stamp and stores it in the block. Another manager recognises the
    // change by comparing that stamp with its own.
    a->SetUserLogin(true);
    const QString stamp = a->UserService()->RandCode();
    EXPECT_EQ(QString::fromUtf8(BlockDoc(*a).root().child("user").attribute("rand").value()), stamp);
    EXPECT_STREQ(BlockDoc(*a).root().child("user").attribute("hasLogin").value(), "True");

    b->CheckService();
    // The reload is called once, and b takes over the stamp it has just seen.
    EXPECT_EQ(reloadB.Calls, 1);
    EXPECT_EQ(b->UserService()->RandCode(), stamp);
    // The reload signs the user in here too, which adopts the stamp instead of drawing one.
    b->SetUserLogin(true);
    EXPECT_EQ(b->UserService()->RandCode(), stamp);
    b->CheckService();
    a->CheckService();
    // If b's own sign-in had drawn a new stamp, a would have reloaded, signed in again and set b
    // off in turn. With one shared stamp neither side sees a change.
    EXPECT_EQ(reloadB.Calls, 1);
    EXPECT_EQ(reloadA.Calls, 0);

    // A sign-out draws a new stamp, which the other instance notices.
    a->SetUserLogin(false);
    EXPECT_NE(a->UserService()->RandCode(), stamp);
    b->CheckService();
    EXPECT_EQ(reloadB.Calls, 2);
    EXPECT_FALSE(b->GetUserLogin()) << "the block says nobody is signed in";
}

TEST(MultiInstanceBlock, ADisabledManagerNeitherReadsNorWritesNorListens)
{
    InstanceWorld world;
    auto running = world.Start(101);
    running->IncrementProcessCount();
    running->SetUsePort(6568);
    const QString before = running->ReadBlockText();

    auto player = world.Start(102);
    // Disabled before it registers anything, but after construction, when it had already read the
    // block.
    player->SetEnable(false);
    player->IncrementProcessCount();
    player->SetOpenProject(world.Project(QStringLiteral("demo.wfp")));
    player->SetUsePort(6570);
    EXPECT_EQ(running->ReadBlockText(), before);
    EXPECT_FALSE(player->Messages()->IsListening());
    // The two are 101, known from that first read, and 102 itself. The running instance still
    // counts one, because the registration of 102 never reached the block.
    EXPECT_EQ(player->GetProcessCount(), 2) << "its own lists go on in memory";
    EXPECT_EQ(running->GetProcessCount(), 1);
}

TEST(MultiInstanceBlock, TheLastInstanceToEndRemovesTheMessageFile)
{
    InstanceWorld world;
    const QString msgFile = QDir(world.ConfigFolder()).filePath(QLatin1String(KLastInstanceMsgFile));
    auto a = world.Start(101);
    auto b = world.Start(102);
    a->IncrementProcessCount();
    b->IncrementProcessCount();
    // The world only names the config folder; without creating it the message file could not be
    // made.
    QDir().mkpath(world.ConfigFolder());
    QFile(msgFile).open(QIODevice::WriteOnly);

    b->DecrementProcessCount();
    // Ending an instance takes two steps here: giving up its registration and destroying the
    // manager. The file has to survive both while a is still registered.
    b.reset();
    EXPECT_TRUE(QFile::exists(msgFile)) << "another instance still runs";
    a->DecrementProcessCount();
    a.reset();
    EXPECT_FALSE(QFile::exists(msgFile));
}

TEST(MultiInstanceBlock, TheManagerIsTheRegisteredService)
{
    InstanceWorld world;
    {
        auto a = world.Start(101);
        EXPECT_EQ(TWireServices::Support<IMultiInstanceService>().get(), static_cast<IMultiInstanceService*>(a.get()));
    }
    // The destroyed manager must withdraw its registration, or a later lookup would return a
    // pointer to a dead object.
    EXPECT_EQ(TWireServices::Support<IMultiInstanceService>(), nullptr);
}
