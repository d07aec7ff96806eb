// Reading member lists from the team service's replies.
#include "PCommon/Access/UWireEnterpriseType.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

// The full entry comes first on purpose: a parser that carried one member object from entry to
// entry would give Bob Ann's admin role and group.
TEST(MemberList, AFieldAnEntryLeavesOutKeepsItsDefaultNotThePreviousEntrysValue)
{
    const auto reply = nlohmann::ordered_json::parse(R"([
        {"id": 1, "name": "Ann", "email": "ann@example.com", "teamRole": "admin",
         "teamGroup": 7, "teamGroupName": "Design", "role": "owner"},
        {"id": 2, "name": "Bob", "email": "bob@example.com"}
    ])");
    std::vector<TEnterpriseMember> list;
    ParseMemberList(list, reply);
    // Stops the test here on a wrong count, before the entries are indexed.
    ASSERT_EQ(list.size(), 2u);

    // "teamRole" feeds FRole, while "role" with the value "owner" sets the project owner flag.
    EXPECT_EQ(list[0].FRole, erAdmin);
    EXPECT_EQ(list[0].FGroupInfo.FGroupID, 7);
    EXPECT_TRUE(list[0].FIsProjectOwner);

    // Compared with a fresh member, so changed defaults do not break the test.
    const TEnterpriseMember blank;
    EXPECT_EQ(list[1].FID, 2);
    EXPECT_EQ(list[1].FEmail, QStringLiteral("bob@example.com"));
    EXPECT_EQ(list[1].FRole, blank.FRole);
    EXPECT_EQ(list[1].FGroupInfo.FGroupID, blank.FGroupInfo.FGroupID);
    EXPECT_EQ(list[1].FGroupInfo.FGroupName, blank.FGroupInfo.FGroupName);
    EXPECT_EQ(list[1].FIsProjectOwner, blank.FIsProjectOwner);
    EXPECT_EQ(list[1].FProjectRole, blank.FProjectRole);
}
