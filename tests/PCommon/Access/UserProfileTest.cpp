// The enciphered profile of known users: order, round trip, and damaged files.
#include "PCommon/Access/UUserManager.h"
#include "PCommon/DataFolderScope.h"
#include "Tavren/Tavren.SecurityOption.h"

#include <QDir>
#include <QFile>
#include <gtest/gtest.h>

namespace {

// Saves profiles of known users and reads them back through fresh TUserProfile objects, as
// successive runs of the program would. Each profile test works in a DataFolderScope of its own
// and ends the writing profile's block before it looks at the file. MakeUser fills the fields with
// recognisable values, so a lost or swapped one shows up after the round trip. The other tests
// read the file with a wrong passphrase or damaged bytes, where the result must be an empty
// profile and not an error.
TUserInfo MakeUser(const QString& email, const QString& password)
{
    TUserInfo u;
    u.SetEmail(email);
    u.FPassword = password;
    u.FNickName = QStringLiteral("Nick & Co %");
    u.FID = QStringLiteral("42");
    u.FSID = QStringLiteral("token-") + email;
    u.FRandCount = 3;
    u.FMedal = 2;
    u.FEnterpriseInfo.FRole = erAdmin;
    u.FEnterpriseInfo.FID = 9;
    u.FEnterpriseInfo.FGroupInfo = { 4, QStringLiteral("Design team") };
    u.FEnterpriseInfo.FCompanyInfo.FName = QStringLiteral("Acme, Inc.");
    return u;
}

// Worked out at each call and not kept, because the data folder depends on the test's
// DataFolderScope.
QString ProfilePath() { return QDir(GetUserDataFolder()).filePath(QStringLiteral("Wirefold.dat")); }

} // namespace

TEST(UserProfile, KeepsUsersMostRecentFirstAcrossRuns)
{
    DataFolderScope home;
    {
        auto profile = TUserProfile::CreateProfile();
        EXPECT_TRUE(profile->UserList().empty());
        EXPECT_TRUE(QFile::exists(ProfilePath())) << "a missing file is created at once";
        const TUserInfo a = MakeUser("a@example.com", "pw-a-123");
        const TUserInfo b = MakeUser("b@example.com", "pw-b-123");
        // The list goes from [a] to [b, a] and then to [a, b]: a known user moves to the front, so
        // two entries remain after three calls.
        profile->SetLastUser(&a);
        profile->SetLastUser(&b);
        profile->SetLastUser(&a);   // to the front, not twice
        // Users are told apart by their address, so one without an address cannot be listed.
        TUserInfo noMail;
        profile->SetLastUser(&noMail);   // changes nothing
        profile->Save();
    }
    auto profile = TUserProfile::CreateProfile();
    ASSERT_EQ(profile->UserList().size(), 2u);
    EXPECT_EQ(profile->UserList()[0]->Email(), "a@example.com");
    EXPECT_EQ(profile->UserList()[1]->Email(), "b@example.com");
    ASSERT_NE(profile->LastUser(), nullptr);
    const TUserInfo& a = *profile->LastUser();
    EXPECT_EQ(a.Email(), "a@example.com");
    EXPECT_EQ(a.FPassword, "pw-a-123");
    EXPECT_EQ(a.FNickName, "Nick & Co %");
    EXPECT_EQ(a.FID, "42");
    EXPECT_EQ(a.FSID, "token-a@example.com");
    EXPECT_EQ(a.FRandCount, 3);
    EXPECT_EQ(a.FMedal, 2u);
    EXPECT_EQ(a.FEnterpriseInfo.FRole, erAdmin);
    EXPECT_EQ(a.FEnterpriseInfo.FID, 9);
    EXPECT_EQ(a.FEnterpriseInfo.FGroupInfo.FGroupID, 4);
    EXPECT_EQ(a.FEnterpriseInfo.FGroupInfo.FGroupName, "Design team");
    EXPECT_EQ(a.FEnterpriseInfo.FCompanyInfo.FName, "Acme, Inc.");

    // Clearing the last user writes no "lastUser": nobody is signed in at the next start.
    profile->SetLastUser(nullptr);
    profile->Save();
    EXPECT_EQ(TUserProfile::CreateProfile()->LastUser(), nullptr);
}

TEST(UserProfile, IsUnreadableWithoutTheKey)
{
    DataFolderScope home;
    {
        auto profile = TUserProfile::CreateProfile();
        const TUserInfo a = MakeUser("secret-user@example.com", "VeryPrivate1");
        profile->SetLastUser(&a);
        profile->Save();
    }
    const QByteArray bytes = testsupport::readFile(ProfilePath());
    // Besides the values, this looks for "users", a key of the stored text, so the structure has
    // to be hidden as well.
    for (const char* clear : { "secret-user", "VeryPrivate1", "token-", "users", "Design" })
        EXPECT_FALSE(bytes.contains(clear)) << clear;

    // The passphrase holds for the whole process: it is changed after the save and before the
    // read, and set again as soon as the profile has been read.
    SetOptionFilePassphrase(QStringLiteral("another passphrase entirely"));
    auto other = TUserProfile::CreateProfile();
    SetOptionFilePassphrase(QString());
    EXPECT_TRUE(other->UserList().empty());
    EXPECT_EQ(other->LastUser(), nullptr);
}

TEST(UserProfile, DamagedFilesStartSignedOut)
{
    DataFolderScope home;
    {
        auto profile = TUserProfile::CreateProfile();
        const TUserInfo a = MakeUser("a@example.com", "pw-a-123");
        profile->SetLastUser(&a);
        profile->Save();
    }
    const QByteArray good = testsupport::readFile(ProfilePath());
    // Keeps the offsets below inside the file: with at least 65 bytes, size - 20 is 45 or more.
    ASSERT_GT(good.size(), 64);
    std::vector<QByteArray> damaged;
    for (int at : { 5, 20, 40, int(good.size()) / 2, int(good.size()) - 20, int(good.size()) - 1 }) {
        QByteArray flipped = good;
        // XOR with a non-zero value changes the byte whatever it was, so no case leaves the file
        // intact.
        flipped[at] = char(flipped[at] ^ 0x5A);
        damaged.push_back(flipped);
    }
    damaged.push_back(good.left(good.size() / 2));
    damaged.push_back(good.left(good.size() - 16));
    damaged.push_back(QByteArray());
    // Readable text that was never enciphered, with a number where the address should be, must not
    // be taken for a profile.
    damaged.push_back(QByteArray("{\"users\":[{\"email\":1}]}"));
    for (size_t i = 0; i < damaged.size(); ++i) {
        // Each round overwrites the file, so nothing that the previous round's profile left there
        // carries over.
        home.Write(QStringLiteral("Wirefold.dat"), damaged[i]);
        auto profile = TUserProfile::CreateProfile();
        EXPECT_EQ(profile->LastUser(), nullptr) << "case " << i;
        EXPECT_TRUE(profile->UserList().empty()) << "case " << i;
    }
}

TEST(UserInfo, EmailSetterKeepsOnlyValidAddresses)
{
    // "a@b" fails for want of a dot in the domain. The longest address kept here has 30 characters
    // and the refused one 52, so the length limit lies between them and is not pinned down.
    const struct { const char* text; bool kept; } cases[] = {
        { "a@example.com", true },
        { "first.last+tag@sub.example.org", true },
        { "no-at-sign.example.com", false },
        { "a@b", false },
        { "", false },
        { "aaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaa@example.com", false },   // 52 characters
    };
    for (const auto& c : cases) {
        // A new user each round: SetEmail drops a bad address without an error, and only a user
        // that starts empty shows it.
        TUserInfo u;
        u.SetEmail(QString::fromLatin1(c.text));
        EXPECT_EQ(u.Email().isEmpty(), !c.kept) << c.text;
    }
}
