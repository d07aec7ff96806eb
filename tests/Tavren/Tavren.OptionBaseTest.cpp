/*
 * Checks option objects that keep JSON settings in a file, plain or enciphered, and the cipher
 * helpers beneath them. Opening goes through TAppOptionBase::Create, which reads the file, or
 * falls back to the class's defaults and writes them out; a file that can't be read is first
 * renamed with ".bad" added. Setters change the data in memory, and Save puts it on disk, where a
 * second Create reads it back. The file passphrase and the field key text are process-wide
 * settings, so a test that changes one must put it back before it ends.
 */
#include <gtest/gtest.h>
#include "support/QtPrinters.h"

#include "Tavren/Tavren.EncryptUtils.h"
#include "Tavren/Tavren.Error.h"
#include "Tavren/Tavren.OptionBase.h"
#include "Tavren/Tavren.SecurityOption.h"
#include "LogCapture.h"
#include "support/TestSupport.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QTimeZone>
#include <clocale>
#include <nlohmann/json.hpp>


namespace {

// The member order is not alphabetical on purpose: a store that sorted its keys would write
// "alpha" before "zeta" and be noticed. Files made by the tests give "zeta" other values, such as
// 5 or 7, so reading 1 proves that the defaults were taken.
const char* const kDefaults = R"({"zeta": 1, "alpha": "a", "list": [1, 2], "ratio": 0.5})";

// Smallest concrete option class: the base asks it for the path and the default text through the
// two overrides, so each test can choose its own file.
class TTestOption : public TAppOptionBase {
public:
    explicit TTestOption(QString file) : FFile(std::move(file)) {}
    QString GetOptionFileName() const override { return FFile; }
    QString GetDefaultJSON() const override { return QString::fromUtf8(kDefaults); }
private:
    QString FFile;
};

// Same path and defaults as TTestOption on the enciphering base, so a difference in behaviour
// between the two comes from the base class alone.
class TTestSecureOption : public TSecurityOptionBase {
public:
    explicit TTestSecureOption(QString file) : FFile(std::move(file)) {}
    QString GetOptionFileName() const override { return FFile; }
    QString GetDefaultJSON() const override { return QString::fromUtf8(kDefaults); }
private:
    QString FFile;
};

// An option object with properties of its own, for AsJSON.
class TPropertyOption : public TTestOption {
    Q_OBJECT
    Q_PROPERTY(QString Name MEMBER FName)
    Q_PROPERTY(int Count MEMBER FCount)
    Q_PROPERTY(bool Enabled MEMBER FEnabled)
    Q_PROPERTY(QDateTime When MEMBER FWhen)
public:
    using TTestOption::TTestOption;
    // The four initial values cover a string, a number, a boolean and a date, and PropertiesAsJson
    // expects them literally. Changing one here means changing the expected text there.
    QString FName = QStringLiteral("n");
    int FCount = 3;
    bool FEnabled = true;
    // The zone is 3600 seconds ahead of UTC, so the local and the UTC form of this moment differ
    // and can't be mistaken for one another.
    QDateTime FWhen = QDateTime(QDate(2024, 1, 2), QTime(3, 4, 5), QTimeZone(3600));
};

using testsupport::CommaLocale;

} // namespace

TEST(TAppOptionBase, MissingFileCreatesFolderAndWritesDefaults)
{
    testsupport::TempFolder tmp;
    // Two folder levels below the temporary folder, so writing the defaults needs the whole path
    // and not just its last folder.
    const QString file = tmp.file(QStringLiteral("deep/er/options.wfo"));
    auto option = TAppOptionBase::Create<TTestOption>(file);
    ASSERT_TRUE(option->HasData());
    EXPECT_EQ(option->GetInteger("zeta"), 1);
    EXPECT_TRUE(QFile::exists(file));
    EXPECT_FALSE(QFile::exists(file + QStringLiteral(".bad")));
    // Written in the defaults' member order, without a byte-order mark.
    const QByteArray written = testsupport::readFile(file);
    EXPECT_LT(written.indexOf("zeta"), written.indexOf("alpha"));
    EXPECT_FALSE(written.startsWith("\xEF\xBB\xBF"));
}

TEST(TAppOptionBase, DamagedFilesTurnIntoDefaultsAndAreKeptAside)
{
    testsupport::TempFolder tmp;
    // Opening brackets without a single closing one, far past the nesting bound. The reader has to
    // give up on it without recursing once per bracket, which could exhaust the stack.
    QByteArray deep(100000, '[');
    // The garbled case passes its length, 6, because its first byte is zero and a conversion from
    // a plain C string would stop there and give an empty array.
    const struct { const char* name; QByteArray bytes; } cases[] = {
        {"empty", ""},
        {"truncated", R"({"zeta": 5, "alpha": "b)"},
        {"garbled", QByteArray("\x00\xFF\x13{}\x80", 6)},
        {"not an object", "[1, 2, 3]"},
        {"deeply nested", deep},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const QString file = tmp.write(QStringLiteral("o.wfo"), c.bytes);
        auto option = TAppOptionBase::Create<TTestOption>(file);
        ASSERT_TRUE(option->HasData());
        EXPECT_EQ(option->GetInteger("zeta"), 1);
        // Every case uses the same file name and nothing removes the ".bad" file in between. From
        // the second case on, setting the file aside must therefore replace an older copy, or this
        // would compare against the previous case's bytes.
        EXPECT_EQ(testsupport::readFile(file + QStringLiteral(".bad")), c.bytes);
        // The defaults are on disk again.
        auto reopened = TAppOptionBase::Create<TTestOption>(file);
        EXPECT_EQ(reopened->GetString("alpha"), QStringLiteral("a"));
    }
}

// {"zeta": 7, "deep": [[...[]...]]}: arrays and objects nested `depth` levels in all.
static QByteArray NestedOptionText(int depth)
{
    // The enclosing object counts as one level, hence depth - 1 brackets. A depth of 3 gives
    // {"zeta": 7, "deep": [[]]}, and 32 gives 31 arrays inside the object.
    return QByteArray("{\"zeta\": 7, \"deep\": ") + QByteArray(depth - 1, '[') + QByteArray(depth - 1, ']') + "}";
}

// Runs the same steps on both kinds of option file, since the bound has to hold for the deciphered
// text as well as for plain JSON.
TEST(TAppOptionBase, NestingIsBoundedAtThirtyTwoLevels)
{
    testsupport::TempFolder tmp;
    for (const bool secure : { false, true }) {
        SCOPED_TRACE(secure ? "enciphered" : "plain");
        // Enciphers with the passphrase currently in force, the one the secure option must also
        // use when it opens the file.
        const auto store = [&](const QByteArray& plain) {
            return tmp.write(QStringLiteral("o.wfo"),
                             secure ? TDesUtil::EncryptBytes(plain, GetOptionFilePassphrase()) : plain);
        };
        // Returns the base type so that the steps below need not know which of the two classes
        // they are working on.
        const auto open = [&](const QString& file) -> std::unique_ptr<TAppOptionBase> {
            if (secure)
                return TAppOptionBase::Create<TTestSecureOption>(file);
            return TAppOptionBase::Create<TTestOption>(file);
        };
        // At the bound the file is read, changed and saved as it is.
        QString file = store(NestedOptionText(32));
        auto option = open(file);
        EXPECT_EQ(option->GetInteger("zeta"), 7);
        // Saving and reopening shows that writing accepts 32 levels too. If the writer were
        // stricter than the reader, a file could be opened but its changes lost.
        option->SetInteger("fresh", 3);
        option->Save();
        EXPECT_FALSE(QFile::exists(file + QStringLiteral(".bad")));
        EXPECT_EQ(open(file)->GetInteger("fresh"), 3);
        // One level more is a damaged file: kept aside, defaults in its place.
        file = store(NestedOptionText(33));
        option = open(file);
        EXPECT_EQ(option->GetInteger("zeta"), 1);
        EXPECT_TRUE(QFile::exists(file + QStringLiteral(".bad")));
        // Both rounds use the name o.wfo, so a ".bad" file left by the plain round would fail the
        // check for its absence in the enciphered round.
        QFile::remove(file + QStringLiteral(".bad"));
    }
}

// When the rename fails, the unreadable file is the only copy of the user's settings. Writing the
// defaults over it would destroy that copy, so they stay in memory.
TEST(TAppOptionBase, ABadFileThatCannotBeMovedAsideStaysUntouched)
{
    testsupport::TempFolder tmp;
    const QString file = tmp.write(QStringLiteral("o.wfo"), "{broken");
    // A folder in the way of "<file>.bad".
    tmp.write(QStringLiteral("o.wfo.bad/keep"), "x");
    auto option = TAppOptionBase::Create<TTestOption>(file);
    EXPECT_EQ(option->GetInteger("zeta"), 1); // defaults in memory
    EXPECT_EQ(testsupport::readFile(file), QByteArray("{broken"));
}

TEST(TAppOptionBase, ReadsAnyEncodingAndSavesInvariantNumbersInOrder)
{
    // Declared first so that it lasts to the end of the test: both the reading of 2.25 and the
    // saving of 1.5 happen under it, and neither may follow the locale's decimal sign.
    CommaLocale comma;
    testsupport::TempFolder tmp;
    const QString json = QStringLiteral(R"({"b": "äö 中", "a": 2.25, "when": "2024-05-06T07:08:09.010Z"})");
    // The UTF-16 case copies the string's units in the machine's byte order, two bytes each, which
    // agrees with the FF FE mark on a little-endian machine.
    const struct { const char* name; QByteArray bytes; } cases[] = {
        {"plain", json.toUtf8()},
        {"utf8 bom", QByteArray("\xEF\xBB\xBF") + json.toUtf8()},
        {"utf16le bom", QByteArray("\xFF\xFE") + QByteArray(reinterpret_cast<const char*>(json.utf16()), json.size() * 2)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const QString file = tmp.write(QStringLiteral("o.wfo"), c.bytes);
        auto option = TAppOptionBase::Create<TTestOption>(file);
        EXPECT_EQ(option->GetString("b"), QStringLiteral("äö 中"));
        EXPECT_DOUBLE_EQ(option->GetFloat("a"), 2.25);
        EXPECT_EQ(option->GetDateTime("when"), QDateTime(QDate(2024, 5, 6), QTime(7, 8, 9, 10), Qt::UTC));
        EXPECT_FALSE(QFile::exists(file + QStringLiteral(".bad")));
    }

    // The file still holds the UTF-16 bytes of the last case. Reading the saved result as UTF-8
    // below thus also shows that Save writes UTF-8 whatever encoding it was loaded from.
    const QString file = tmp.file(QStringLiteral("o.wfo"));
    auto option = TAppOptionBase::Create<TTestOption>(file);
    option->SetFloat("c", 1.5);
    option->SetBool("flag", true);
    // Replaces a number with a string under an existing name. The member has to keep its place, so
    // the saved order is "b", "a", "c" and not "b", "c", "a".
    option->SetString("a", QStringLiteral("replaced"));
    option->Save();
    const QString saved = QString::fromUtf8(testsupport::readFile(file));
    EXPECT_TRUE(saved.contains(QStringLiteral("1.5")));
    EXPECT_LT(saved.indexOf(QStringLiteral("\"b\"")), saved.indexOf(QStringLiteral("\"a\"")));
    EXPECT_LT(saved.indexOf(QStringLiteral("\"a\"")), saved.indexOf(QStringLiteral("\"c\"")));

    option->Clear();
    EXPECT_TRUE(option->Data().empty());
    option->RestoreDefault();
    EXPECT_EQ(option->GetString("alpha"), QStringLiteral("a"));
    // "zeta" holds the number 1. A getter of another kind returns the caller's fallback instead of
    // converting the value to "1".
    EXPECT_EQ(option->GetString("zeta", QStringLiteral("wrong kind")), QStringLiteral("wrong kind"));
}

TEST(TAppOptionBase, FailedSavesAreSwallowedAndLeaveTheOldFile)
{
    testsupport::TempFolder tmp;
    const QString blocker = tmp.write(QStringLiteral("blocker"), "a file, not a folder");
    // The parent of this path is an ordinary file, so neither the folder nor the file can be
    // created. Create already tries to write the defaults here and must still return a usable
    // object.
    auto option = TAppOptionBase::Create<TTestOption>(blocker + QStringLiteral("/o.wfo"));
    EXPECT_TRUE(option->HasData());
    option->Save();
    EXPECT_EQ(testsupport::readFile(blocker), QByteArray("a file, not a folder"));
}

TEST(TAppOptionBase, PropertiesAsJson)
{
    testsupport::TempFolder tmp;
    auto option = TAppOptionBase::Create<TPropertyOption>(tmp.file(QStringLiteral("p.wfo")));
    // Members come in the order of the Q_PROPERTY declarations, and the date keeps its own offset
    // and milliseconds.
    EXPECT_EQ(option->AsJSON(), QStringLiteral(
        R"({"Name":"n","Count":3,"Enabled":true,"When":"2024-01-02T03:04:05.000+01:00"})"));
    // With true the date is converted to UTC: 03:04:05 at +01:00 becomes 02:04:05Z.
    EXPECT_EQ(option->AsJSONObject(true)["When"], "2024-01-02T02:04:05.000Z");
}

TEST(TSecurityOptionBase, RoundTripIsEncipheredWithFreshRandomness)
{
    testsupport::TempFolder tmp;
    const QString file = tmp.file(QStringLiteral("Wirefold.dat"));
    auto option = TAppOptionBase::Create<TTestSecureOption>(file);
    option->SetString("token", QStringLiteral("secret-token-ü"));
    option->Save();
    const QByteArray first = testsupport::readFile(file);
    // Neither the values nor the member names may be readable in the file, hence the second check
    // for "zeta", which came from the defaults.
    EXPECT_FALSE(first.contains("secret-token"));
    EXPECT_FALSE(first.contains("zeta"));
    option->Save();
    EXPECT_NE(testsupport::readFile(file), first); // a new IV each time

    auto reopened = TAppOptionBase::Create<TTestSecureOption>(file);
    EXPECT_EQ(reopened->GetString("token"), QStringLiteral("secret-token-ü"));
    EXPECT_FALSE(QFile::exists(file + QStringLiteral(".bad")));
}

TEST(TSecurityOptionBase, WrongPassphraseOrDamageGivesDefaultsAndKeepsTheFile)
{
    testsupport::TempFolder tmp;
    const QString file = tmp.file(QStringLiteral("Wirefold.dat"));
    SetOptionFilePassphrase(QStringLiteral("the first passphrase"));
    auto option = TAppOptionBase::Create<TTestSecureOption>(file);
    option->SetString("token", QStringLiteral("t"));
    option->Save();
    const QByteArray good = testsupport::readFile(file);

    SetOptionFilePassphrase(QStringLiteral("another passphrase"));
    // Opening with a different passphrase is handled like damage: the file is moved aside byte for
    // byte, so it can still be opened later with the right passphrase, and the defaults take its
    // place.
    auto other = TAppOptionBase::Create<TTestSecureOption>(file);
    EXPECT_EQ(other->GetString("token", QStringLiteral("none")), QStringLiteral("none"));
    EXPECT_EQ(testsupport::readFile(file + QStringLiteral(".bad")), good);
    // The setting outlives the option objects, so without this the later tests would run under
    // "another passphrase".
    SetOptionFilePassphrase(QString());

    // Plain JSON is in the list because a secure option must not accept an unenciphered file, even
    // a well-formed one. The flipped byte keeps the length, and XOR with 0x55 always changes the
    // value, so only a check of the content can notice it.
    const struct { const char* name; QByteArray bytes; } cases[] = {
        {"empty", ""},
        {"truncated", good.left(good.size() - 5)},
        {"header only", good.left(41)},
        {"plain json", R"({"token": "t"})"},
        {"flipped byte", [&] { QByteArray b = good; b[b.size() - 20] = char(b[b.size() - 20] ^ 0x55); return b; }()},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        tmp.write(QStringLiteral("Wirefold.dat"), c.bytes);
        auto damaged = TAppOptionBase::Create<TTestSecureOption>(file);
        ASSERT_TRUE(damaged->HasData());
        EXPECT_EQ(damaged->GetString("token", QStringLiteral("none")), QStringLiteral("none"));
        EXPECT_EQ(testsupport::readFile(file + QStringLiteral(".bad")), c.bytes);
    }
}

TEST(TSecurityOptionBase, AFailedSaveIsLoggedNotRaised)
{
    testsupport::TempFolder tmp;
    const QString blocker = tmp.write(QStringLiteral("blocker"), "a file, not a folder");
    const QString file = blocker + QStringLiteral("/Wirefold.dat");
    // Must exist before Create, because the first failing save happens while the option is being
    // opened.
    TLogCapture log;
    auto option = TAppOptionBase::Create<TTestSecureOption>(file);
    option->Save();
    const QStringList lines = log.Messages().filter(QStringLiteral("TSecurityOptionBase.Save ") + file + QStringLiteral("  "));
    EXPECT_GE(lines.size(), 2); // the defaults written at open, and the explicit save
    EXPECT_EQ(testsupport::readFile(blocker), QByteArray("a file, not a folder"));
}

TEST(TSecurityOptionBase, FieldCipher)
{
    // The key text is process-wide, so it is set just around the body and then reset, leaving the
    // other checks in this test under the usual key.
    auto withKey = [](const QString& key, const auto& body) {
        SetOptionFieldKeyText(key);
        body();
        SetOptionFieldKeyText(QString());
    };
    testsupport::TempFolder tmp;
    auto option = TAppOptionBase::Create<TTestSecureOption>(tmp.file(QStringLiteral("f.dat")));

    // The standard's worked example: key 133457799BBCDFF1, block 0123456789ABCDEF.
    const QChar key[] = {QChar(0x13), QChar(0x34), QChar(0x57), QChar(0x79), QChar(0x9B), QChar(0xBC), QChar(0xDF), QChar(0xF1)};
    const QChar block[] = {QChar(0x01), QChar(0x23), QChar(0x45), QChar(0x67), QChar(0x89), QChar(0xAB), QChar(0xCD), QChar(0xEF)};
    // The result has to match the standard's although more text follows the key, which shows that
    // only the first eight characters count.
    withKey(QString(key, 8) + QStringLiteral("ignored tail"), [&] {
        const QString hex = option->EncryptText(QString(block, 8));
        EXPECT_EQ(hex.size(), 32); // a full block of padding follows
        EXPECT_TRUE(hex.startsWith(QStringLiteral("85E813540F0AB405")));
        // Lower-case digits are accepted on the way in, although EncryptText writes upper case.
        EXPECT_EQ(option->DecryptText(hex.toLower()), QString(block, 8));
    });

    // Each 8-byte block gives 16 hex digits, and padding adds between 1 and 8 bytes. So an empty
    // text takes one block (16), 8 characters take two (32) and 16 characters take three (48).
    // Characters count as one byte each, which is why the three umlauts still fit in one block.
    const struct { QString text; int hexLength; QString back; } roundTrips[] = {
        {QString(), 16, QString()},
        {QStringLiteral("12345678"), 32, QStringLiteral("12345678")},
        {QStringLiteral("user@example.org"), 48, QStringLiteral("user@example.org")},
        {QStringLiteral("äöü"), 16, QStringLiteral("äöü")},
        {QStringLiteral("中"), 16, QString(QChar(0x2D))}, // only the low byte survives
        {QStringLiteral("ab") + QChar(5) + QChar(0) + QStringLiteral("c"), 16, QStringLiteral("ab") + QChar(5) + QChar(0) + QStringLiteral("c")},
        {QStringLiteral("ab") + QChar(5), 16, QStringLiteral("ab")}, // trailing codes up to 8 go
    };
    for (const auto& c : roundTrips) {
        SCOPED_TRACE(c.text.toStdString());
        const QString hex = option->EncryptText(c.text);
        EXPECT_EQ(hex.size(), c.hexLength);
        EXPECT_EQ(hex, hex.toUpper());
        EXPECT_EQ(option->DecryptText(hex), c.back);
        EXPECT_EQ(option->DecryptText(hex + QStringLiteral("A")), c.back); // odd digit ignored
        EXPECT_EQ(option->DecryptText(hex + QStringLiteral("ABCD")), c.back); // short block ignored
    }

    // A text ending in a zero code is refused with an empty result. That can't be confused with
    // real output, because even an empty text enciphers to 16 digits.
    EXPECT_EQ(option->EncryptText(QStringLiteral("ends with nul") + QChar(0)), QString());
    EXPECT_EQ(option->DecryptText(QStringLiteral("0g")), QString());
    // Sixteen characters make a full block, so it is the invalid digits that cause the refusal
    // here and not the length.
    EXPECT_EQ(option->DecryptText(QStringLiteral("zz00112233445566")), QString());
    EXPECT_EQ(option->DecryptText(QString()), QString());
    // Another key text gives another cipher text.
    const QString withDefaultKey = option->EncryptText(QStringLiteral("abc"));
    withKey(QStringLiteral("other key"), [&] { EXPECT_NE(option->EncryptText(QStringLiteral("abc")), withDefaultKey); });
}

TEST(TDesUtil, StreamsAndStrings)
{
    const QByteArray plainBytes = "{\"k\": \"v\"}";
    QBuffer plain;
    plain.setData(plainBytes);
    plain.open(QIODevice::ReadWrite);
    // Leaves the source in the middle. The whole text must come back below, so enciphering has to
    // start from the beginning and not from the current position.
    plain.seek(5);
    QBuffer cipher;
    cipher.open(QIODevice::ReadWrite);
    ASSERT_TRUE(TDesUtil::EntryptStream(plain, cipher, QStringLiteral("pw")));
    // The output is rewound, so it can be handed straight to DecryptStream.
    EXPECT_EQ(cipher.pos(), 0);

    QBuffer back;
    back.open(QIODevice::ReadWrite);
    // The plain stream comes first in both calls: it is the source when enciphering and the target
    // when deciphering.
    ASSERT_TRUE(TDesUtil::DecryptStream(back, cipher, QStringLiteral("pw")));
    EXPECT_EQ(back.pos(), 0);
    EXPECT_EQ(back.readAll(), plainBytes);

    QBuffer wrong;
    wrong.open(QIODevice::ReadWrite);
    // The stream form reports a wrong passphrase by returning false, whereas DecryptBytes throws
    // ETavrenError.
    EXPECT_FALSE(TDesUtil::DecryptStream(wrong, cipher, QStringLiteral("not pw")));

    const QString text = QStringLiteral("Grüße 中文");
    const QString enciphered = TDesUtil::EncryptString(text, QStringLiteral("pw"));
    EXPECT_FALSE(enciphered.isEmpty());
    EXPECT_EQ(TDesUtil::DecryptString(enciphered, QStringLiteral("pw")), text);
    // The string form neither throws nor reports: text it can't decipher gives an empty string.
    EXPECT_EQ(TDesUtil::DecryptString(QStringLiteral("not base64 of ours"), QStringLiteral("pw")), QString());
}

// Derived keys are kept for the process, so the cipher texts of one passphrase share a
// salt: they must still differ (their own IV), the passphrase must still decide, and
// files written with a salt of their own (by an earlier run) must still open.
TEST(TDesUtil, KeptKeysStillTellPassphrasesAndFilesApart)
{
    const QByteArray plain = "{\"k\": \"v\"}";
    const QByteArray first = TDesUtil::EncryptBytes(plain, QStringLiteral("one"));
    const QByteArray second = TDesUtil::EncryptBytes(plain, QStringLiteral("one"));
    EXPECT_NE(first, second);
    EXPECT_EQ(TDesUtil::DecryptBytes(first, QStringLiteral("one")), plain);
    EXPECT_EQ(TDesUtil::DecryptBytes(second, QStringLiteral("one")), plain);
    // The key of "one" is already kept at this point. If kept keys were looked up by salt alone,
    // this call would find that key and succeed with the wrong passphrase.
    EXPECT_THROW(TDesUtil::DecryptBytes(first, QStringLiteral("two")), ETavrenError);
    const QByteArray other = TDesUtil::EncryptBytes(plain, QStringLiteral("two"));
    EXPECT_EQ(TDesUtil::DecryptBytes(other, QStringLiteral("two")), plain);
    // The same check the other way round, now that keys for both passphrases are kept.
    EXPECT_THROW(TDesUtil::DecryptBytes(other, QStringLiteral("one")), ETavrenError);

    // Written with its own salt and IV under "earlier pw" (PBKDF2 rounds 100000, tagged).
    const QByteArray earlier = QByteArray::fromHex(
        "5746534f02a0860100000102030405060708090a0b0c0d0e0f6465666768696a6b6c6d6e6f70717273c59c39"
        "3a557258f1ad170dfde66437f58cb09bd0ddd04d7d9a2e6db8f9067fdf25f93a54761a150bbba4a4286d0870"
        "c5b2be47dc7ebd877e028b8a88b8414c20");
    EXPECT_EQ(TDesUtil::DecryptBytes(earlier, QStringLiteral("earlier pw")), QByteArray("{\"written\": \"before\"}"));
    // Comes after the successful call, so the key for this salt is already known and must still
    // not be given to another passphrase.
    EXPECT_THROW(TDesUtil::DecryptBytes(earlier, QStringLiteral("one")), ETavrenError);
}

#include "Tavren.OptionBaseTest.moc"
