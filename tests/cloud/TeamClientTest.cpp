// The team service client against the real stand-in: what it sends, what it reads back,
// the stand-in's permission checks, and owners that go away before the reply.
#include "support/AccountFixture.h"

#include "cloud/teamadmin/UWireEnterpriseNetManager.h"

namespace {

// Waits for one of the two procedures.
template <class T>
struct TAnswer {
    // Set by whichever procedure runs. If neither does before the wait ends, it stays false, value
    // keeps its default and failure stays empty.
    bool done = false;
    T value {};
    QString failure;
};

} // namespace

// Each test starts with a registered team owner and makes its calls through Ask, which turns the
// client's two-procedure style into a plain return value. Requests go to FServer, whose record
// shows what was sent.
class TeamClientTest : public AccountTest {
protected:
    void SetUp() override
    {
        AccountTest::SetUp();
        // A failed ASSERT in the base SetUp leaves only that function. Without this check the
        // registration would go on without a working setup.
        if (HasFatalFailure())
            return;
        ASSERT_TRUE(RegisterTeamOwner(QStringLiteral("owner@example.com"), QStringLiteral("owner-pw1"), QStringLiteral("Team One")));
    }
    template <class T, class Call>
    TAnswer<T> Ask(Call call)
    {
        // Both procedures hold the shared pointer by value, so a reply that comes after the
        // ten-second wait still writes to living memory. T can't be deduced from the call, so
        // callers name it, as in Ask<QString>.
        auto a = std::make_shared<TAnswer<T>>();
        call([a](const T& v) { a->done = true; a->value = v; }, [a](const QString& m) { a->done = true; a->failure = m; });
        testsupport::waitUntil([a] { return a->done; }, 10000);
        return *a;
    }
    TEnterpriseMember AddMember(const QString& email, TEnterpriseRole role, qint32 group = 0)
    {
        TEnterpriseMember m;
        m.FEmail = email;
        m.FName = email.section('@', 0, 0);
        m.FPassword = "member-pw1";
        m.FRole = role;
        m.FGroupInfo.FGroupID = group;
        auto a = Ask<TEnterpriseMember>([&](auto ok, auto fail) { EnterpriseNetManager()->AddMember(&FOwner, m, ok, fail); });
        EXPECT_TRUE(a.failure.isEmpty()) << a.failure.toStdString();
        // LibAddMember is later given these records and sends their addresses, so the address is
        // put back on the returned copy.
        TEnterpriseMember added = a.value;
        added.FEmail = email;   // the reply does not carry it
        return added;
    }
    // Lives as long as the test, so replies to calls made for it are delivered. The test of an
    // early-gone owner uses a local object instead.
    QObject FOwner;
};

TEST_F(TeamClientTest, MembersGroupsAndRoles)
{
    auto group = Ask<TEnterpriseGroupInfo>([&](auto ok, auto fail) {
        // A new group is sent with ID 0 and the service assigns the real one. The test stops if
        // that isn't above 0, as the steps below need it.
        EnterpriseNetManager()->GroupAdd(&FOwner, { 0, "Design" }, ok, fail);
    });
    ASSERT_GT(group.value.FGroupID, 0);
    EXPECT_EQ(group.value.FGroupName, "Design");

    const TEnterpriseMember guest = AddMember("guest@example.com", erGuest, group.value.FGroupID);
    EXPECT_GT(guest.FID, 0);
    EXPECT_EQ(guest.FRole, erGuest);
    EXPECT_EQ(guest.FGroupInfo.FGroupID, group.value.FGroupID);
    // back() is the latest request, so it is read right after the call it belongs to and copied
    // before others follow.
    const StandInRequest sent = FServer->recorded().back();
    // Adding a member sends the role as a number, 4 for a guest, whereas SetMemberRole further
    // down sends the word "member".
    EXPECT_EQ(sent.fieldValue("role"), "4");
    EXPECT_EQ(sent.fieldValue("groupID"), std::to_string(group.value.FGroupID));
    EXPECT_FALSE(sent.queryValue("Token").empty());

    TEnterpriseMember admin = AddMember("admin@example.com", erAdmin);
    auto list = Ask<std::vector<TEnterpriseMember>>([&](auto ok, auto fail) { EnterpriseNetManager()->GetMemberList(&FOwner, ok, fail); });
    // The owner counts as a member, so two additions give three entries: the owner first, then the
    // others in the order they were added.
    ASSERT_EQ(list.value.size(), 3u);
    EXPECT_EQ(list.value[0].FRole, erOwner);
    EXPECT_EQ(list.value[1].FEmail, "guest@example.com");
    EXPECT_EQ(list.value[1].FGroupInfo.FGroupName, "Design");
    EXPECT_EQ(list.value[2].FRole, erAdmin);

    // Only the local record changes here. SetMemberRole takes the new role from the record it is
    // handed.
    admin.FRole = erMember;
    auto role = Ask<QString>([&](auto ok, auto fail) { EnterpriseNetManager()->SetMemberRole(&FOwner, admin, ok, fail); });
    EXPECT_EQ(role.value, MessageTexts[msgEnterpriseMemberSetRoleSucceedHint]);
    EXPECT_EQ(FServer->recorded().back().fieldValue("role"), "member");

    auto groups = Ask<std::vector<TEnterpriseGroupInfo>>([&](auto ok, auto fail) { EnterpriseNetManager()->GroupGetList(&FOwner, ok, fail); });
    ASSERT_EQ(groups.value.size(), 1u);
    // The guest was added to this group and is still on the team, which doesn't prevent the
    // group's removal.
    auto removed = Ask<QString>([&](auto ok, auto fail) { EnterpriseNetManager()->GroupRemove(&FOwner, group.value, ok, fail); });
    EXPECT_EQ(removed.value, MessageTexts[msgEnterpriseGroupRemoveSucceedHint]);
    // Removing it again: the service's own message.
    auto again = Ask<QString>([&](auto ok, auto fail) { EnterpriseNetManager()->GroupRemove(&FOwner, group.value, ok, fail); });
    EXPECT_EQ(again.failure, "No such group.");
}

TEST_F(TeamClientTest, TheServiceChecksWhoMayDoWhat)
{
    const TEnterpriseMember member = AddMember("member@example.com", erMember);
    AddMember("other@example.com", erMember);
    // Sign in as the plain member: team management is refused by the service itself.
    ASSERT_TRUE(SignIn("member@example.com", "member-pw1").ok);
    // From here on calls run with the plain member's sign-in. The client still sends the request,
    // and the refusal text comes back as the failure.
    auto add = Ask<TEnterpriseMember>([&](auto ok, auto fail) {
        TEnterpriseMember m;
        m.FEmail = "x@example.com";
        m.FPassword = "abcdef1";
        m.FRole = erMember;
        EnterpriseNetManager()->AddMember(&FOwner, m, ok, fail);
    });
    EXPECT_EQ(add.failure, "You don't have permission to manage the team.");
    // The record is the signed-in member's own: removing oneself is refused as well.
    TEnterpriseMember self = member;
    auto remove = Ask<QString>([&](auto ok, auto fail) { EnterpriseNetManager()->RemoveMember(&FOwner, self, ok, fail); });
    EXPECT_FALSE(remove.failure.isEmpty());
    auto link = Ask<QString>([&](auto ok, auto fail) { EnterpriseNetManager()->GetInvitationLink(&FOwner, ok, fail); });
    EXPECT_FALSE(link.failure.isEmpty());
    // Owner, member and other make three rows. The refused calls left that number unchanged.
    EXPECT_EQ(Accounts()->CountRows("users"), 3);
}

TEST_F(TeamClientTest, LibrarySharingAndTransportFailures)
{
    const TEnterpriseMember a = AddMember("a@example.com", erMember);
    const TEnterpriseMember b = AddMember("b@example.com", erGuest);
    auto shared = Ask<QString>([&](auto ok, auto fail) { EnterpriseNetManager()->LibAddMember(&FOwner, "lib-1", { a, b }, ok, fail); });
    EXPECT_EQ(shared.value, MessageTexts[msgEnterpriseLibShareSucceedHint]);
    // The addresses travel in one field, joined by commas in the order of the list.
    EXPECT_EQ(FServer->recorded().back().fieldValue("emails"), "a@example.com,b@example.com");
    auto users = Ask<std::vector<TEnterpriseMember>>([&](auto ok, auto fail) {
        EnterpriseNetManager()->GetLibShareMemberList(&FOwner, "lib-1", ok, fail);
    });
    ASSERT_EQ(users.value.size(), 2u);
    EXPECT_EQ(users.value[1].FRole, erGuest);

    // No reply at all: the operation's own text.
    FServer->injectFault(MakeFault(StandInFault::Drop));
    auto dropped = Ask<std::vector<TEnterpriseMember>>([&](auto ok, auto fail) { EnterpriseNetManager()->GetMemberList(&FOwner, ok, fail); });
    EXPECT_EQ(dropped.failure, MessageTexts[msgEnterpriseMemberGetListFailedHint]);

    // An owner that goes first: neither procedure runs.
    int calls = 0;
    {
        // The reply is held back by 300 ms, while the owner is destroyed at the end of this block,
        // so it arrives after its owner has gone.
        QObject shortLived;
        FServer->injectFault(MakeFault(StandInFault::Delay, 300));
        EnterpriseNetManager()->GetMemberList(&shortLived, [&](const auto&) { ++calls; }, [&](const QString&) { ++calls; });
    }
    // Waits until no network service is left. Checking the counter earlier would pass merely
    // because the reply was still on its way.
    testsupport::waitUntil([] { return TNetworkServiceGroup::Instance().Count() == 0; }, 5000);
    EXPECT_EQ(calls, 0);
}

TEST_F(TeamClientTest, PhoneCodeWithoutToken)
{
    auto code = Ask<QString>([&](auto ok, auto fail) { EnterpriseNetManager()->GetMobilePhoneCode(&FOwner, "13912345678", ok, fail); });
    EXPECT_EQ(code.value, MessageTexts[msgUserRegisterSendPhoneCodeSucceedHint]);
    // The owner is signed in at this point, yet the request must go out without a token.
    EXPECT_FALSE(FServer->recorded().back().hasQuery("Token"));
    EXPECT_EQ(Accounts()->LastCode("13912345678").size(), 6u);
}
