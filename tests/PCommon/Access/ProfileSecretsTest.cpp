// Where the profile keeps passwords and session tokens: without a Secret Service in the
// enciphered file that only its owner may read, with one in the service and not the file.
// The second case runs this very test inside a private session bus with a keyring of its
// own (dbus-run-session and gnome-keyring-daemon), never the desktop's.
#include "PCommon/Access/UProfileSecrets.h"
#include "PCommon/Access/UUserManager.h"
#include "PCommon/DataFolderScope.h"

#include <QCoreApplication>
#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

TUserInfo MakeSignedUser(const QString& AEmail, const QString& APassword, const QString& AToken)
{
    TUserInfo u;
    u.SetEmail(AEmail);
    u.FPassword = APassword;
    u.FSID = AToken;
    u.FNickName = QStringLiteral("Nick");
    return u;
}

QString ProfileFile() { return QDir(GetUserDataFolder()).filePath(QStringLiteral("Wirefold.dat")); }

// Saves a profile whose last user is the one given.
void SaveProfileWith(const TUserInfo& AUser)
{
    auto profile = TUserProfile::CreateProfile();
    profile->SetLastUser(&AUser);
    profile->Save();
}

// The last user as a fresh profile reads it.
TUserInfo ReadLastUser()
{
    auto profile = TUserProfile::CreateProfile();
    TUserInfo copy;
    if (profile->LastUser())
        copy.Assign(*profile->LastUser());
    return copy;
}

constexpr QFileDevice::Permissions KOwnerFile = QFileDevice::ReadOwner | QFileDevice::WriteOwner;
constexpr QFileDevice::Permissions KOwnerFolder = QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner;

// The permission bits of the owner, group and others (Qt repeats the owner's as "user").
QFileDevice::Permissions ModeOf(const QString& APath)
{
    return QFileInfo(APath).permissions() & ~(QFileDevice::ReadUser | QFileDevice::WriteUser | QFileDevice::ExeUser);
}

} // namespace

TEST(ProfileSecrets, WithoutASecretServiceTheFileKeepsThemForItsOwnerOnly)
{
    DataFolderScope home;
    ASSERT_FALSE(TProfileSecrets::SecretServiceRunning()) << "test runs never use the desktop's keyring";
    EXPECT_FALSE(TProfileSecrets::Read(TProfileSecrets::PasswordKey("a@example.com")).has_value());
    EXPECT_FALSE(TProfileSecrets::Write(TProfileSecrets::PasswordKey("a@example.com"), "x"));

    // An earlier version left the file and its folder open to everybody.
    const QString folder = GetUserDataFolder();
    ASSERT_TRUE(QFile::setPermissions(folder, KOwnerFolder | QFileDevice::ReadGroup | QFileDevice::ExeGroup
                                                  | QFileDevice::ReadOther | QFileDevice::ExeOther));
    home.Write(QStringLiteral("Wirefold.dat"), QByteArray());
    ASSERT_TRUE(QFile::setPermissions(ProfileFile(), KOwnerFile | QFileDevice::ReadGroup | QFileDevice::ReadOther));

    SaveProfileWith(MakeSignedUser("a@example.com", "Pass-word-1", "token-abc-123"));
    EXPECT_EQ(ModeOf(ProfileFile()), KOwnerFile);
    EXPECT_EQ(ModeOf(folder), KOwnerFolder);
    const QByteArray bytes = testsupport::readFile(ProfileFile());
    EXPECT_FALSE(bytes.isEmpty());
    EXPECT_FALSE(bytes.contains("Pass-word-1"));
    EXPECT_FALSE(bytes.contains("token-abc-123"));

    const TUserInfo read = ReadLastUser();
    EXPECT_EQ(read.Email(), "a@example.com");
    EXPECT_EQ(read.FPassword, "Pass-word-1");
    EXPECT_EQ(read.FSID, "token-abc-123");
    EXPECT_TRUE(read.HasCredentials());

    // A new file is never readable by others, not even for a moment: the mode is set on
    // the open file before anything is written.
    QFile::remove(ProfileFile());
    SaveProfileWith(MakeSignedUser("b@example.com", "Pass-word-2", "token-2"));
    EXPECT_EQ(ModeOf(ProfileFile()), KOwnerFile);
}

TEST(ProfileSecrets, ASecretServiceKeepsThemOutOfTheFile)
{
    if (qEnvironmentVariable("WIREFOLD_TEST_OWN_SECRET_SERVICE") != QLatin1String("1")) {
        // Outside: run this test again inside a private session bus, in folders of its own.
        const QString runSession = QStandardPaths::findExecutable(QStringLiteral("dbus-run-session"));
        const QString keyring = QStandardPaths::findExecutable(QStringLiteral("gnome-keyring-daemon"));
        if (runSession.isEmpty() || keyring.isEmpty())
            GTEST_SKIP() << "needs dbus-run-session and gnome-keyring-daemon to start a Secret Service headless";
        // Short paths: the keyring's control socket lies below XDG_RUNTIME_DIR, and a
        // socket path may not pass 107 bytes (the test sandbox's folders are deep).
        QTemporaryDir root(QStringLiteral("/tmp/wf-keyring-XXXXXX"));
        ASSERT_TRUE(root.isValid());
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.remove(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"));
        env.remove(QStringLiteral("WIREFOLD_TEST_SANDBOX"));   // the child must not empty ours
        env.insert(QStringLiteral("WIREFOLD_TEST_OWN_SECRET_SERVICE"), QStringLiteral("1"));
        // One pass in one private session: a repeat of this test starts a new session.
        env.insert(QStringLiteral("GTEST_REPEAT"), QStringLiteral("1"));
        for (const char* name : {"HOME", "XDG_DATA_HOME", "XDG_CONFIG_HOME", "XDG_CACHE_HOME", "XDG_RUNTIME_DIR"}) {
            const QString folder = root.filePath(QString::fromLatin1(name).toLower());
            QDir().mkpath(folder);
            QFile::setPermissions(folder, KOwnerFolder);
            env.insert(QString::fromLatin1(name), folder);
        }
        QProcess child;
        child.setProcessEnvironment(env);
        child.setProcessChannelMode(QProcess::MergedChannels);
        child.start(runSession, {QStringLiteral("--"), QCoreApplication::applicationFilePath(),
                                 QStringLiteral("--gtest_filter=ProfileSecrets.ASecretServiceKeepsThemOutOfTheFile")});
        ASSERT_TRUE(child.waitForStarted(10000));
        const bool ended = child.waitForFinished(120000);
        const QString output = QString::fromLocal8Bit(child.readAll());
        if (!ended)
            child.kill();
        ASSERT_TRUE(ended) << output.toStdString();
        if (output.contains(QLatin1String("[  SKIPPED ]")) && !output.contains(QLatin1String("[  FAILED  ]")))
            GTEST_SKIP() << "inside the private session: " << output.section(QLatin1String("Skipped"), 1).left(300).trimmed().toStdString();
        EXPECT_EQ(child.exitCode(), 0) << output.toStdString();
        EXPECT_TRUE(output.contains(QLatin1String("[  PASSED  ] 1 test"))) << output.toStdString();
        return;
    }

    // Inside the private session bus: a keyring of our own, unlocked with a password on
    // its standard input, in the foreground so that this test ends it.
    QProcess daemon;
    daemon.start(QStringLiteral("gnome-keyring-daemon"),
                 {QStringLiteral("--foreground"), QStringLiteral("--unlock"), QStringLiteral("--components=secrets")});
    ASSERT_TRUE(daemon.waitForStarted(10000));
    daemon.write("keyring-pw");
    daemon.closeWriteChannel();
    struct TStop {
        QProcess& P;
        ~TStop() { P.terminate(); if (!P.waitForFinished(5000)) P.kill(); P.waitForFinished(5000); }
    } stop{daemon};
    // Registered on the bus, not merely startable: a service the bus would start on the
    // first call would come up locked, without our keyring's password.
    const auto registered = [] {
        QDBusConnectionInterface* names = QDBusConnection::sessionBus().interface();
        return names && names->isServiceRegistered(QStringLiteral("org.freedesktop.secrets")).value();
    };
    if (!testsupport::waitUntil(registered, 15000) || !TProfileSecrets::SecretServiceRunning())
        GTEST_SKIP() << "gnome-keyring-daemon did not come up on the private session bus";

    DataFolderScope home;
    const QString email = QStringLiteral("k@example.com");
    if (!TProfileSecrets::Write(QStringLiteral("probe"), QStringLiteral("x")))
        GTEST_SKIP() << "the private keyring refuses to store (no login collection could be made)";
    SaveProfileWith(MakeSignedUser(email, "Key-ring-pw1", "token-keyring-1"));
    EXPECT_EQ(TProfileSecrets::Read(TProfileSecrets::PasswordKey(email)).value_or("<none>"), "Key-ring-pw1");
    EXPECT_EQ(TProfileSecrets::Read(TProfileSecrets::TokenKey(email)).value_or("<none>"), "token-keyring-1");
    EXPECT_EQ(ModeOf(ProfileFile()), KOwnerFile);

    const TUserInfo read = ReadLastUser();
    EXPECT_EQ(read.FPassword, "Key-ring-pw1");
    EXPECT_EQ(read.FSID, "token-keyring-1");

    // The file itself holds neither: read without the service, the account has none.
    TProfileSecrets::SetSecretServiceAllowed(false);
    const TUserInfo withoutService = ReadLastUser();
    TProfileSecrets::SetSecretServiceAllowed(true);
    EXPECT_EQ(withoutService.Email(), email);
    EXPECT_TRUE(withoutService.FPassword.isEmpty());
    EXPECT_TRUE(withoutService.FSID.isEmpty());
    EXPECT_FALSE(withoutService.HasCredentials()) << "the user signs in again";

    // A logout forgets the password: its entry goes from the keyring too.
    TUserInfo loggedOut = MakeSignedUser(email, QString(), QString());
    SaveProfileWith(loggedOut);
    EXPECT_EQ(TProfileSecrets::Read(TProfileSecrets::PasswordKey(email)).value_or("<none>"), "");
    EXPECT_EQ(TProfileSecrets::Read(TProfileSecrets::TokenKey(email)).value_or("<none>"), "");
}
