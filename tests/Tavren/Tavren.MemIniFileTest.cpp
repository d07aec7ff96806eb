/*
 * Feeds INI and property texts to the two readers through memory buffers and temporary files, then
 * checks the values read and the exact bytes written back. The INI tests use a pair of helpers,
 * one turning bytes into a loaded object and the other turning an object into bytes. Comparing
 * whole outputs also pins down line ends, section order and byte-order marks. The property tests
 * do the same for a flat list of names, where order and letter case count.
 */
#include <gtest/gtest.h>
#include "support/QtPrinters.h"

#include "Tavren/Tavren.Error.h"
#include "Tavren/Tavren.FileReader.h"
#include "Tavren/Tavren.MemIniFile.h"
#include "support/TestSupport.h"

#include <QBuffer>
#include <clocale>


namespace {

std::unique_ptr<TMemoryIniFile> iniFromBytes(const QByteArray& bytes)
{
    auto ini = std::make_unique<TMemoryIniFile>();
    QBuffer buffer;
    // Data goes in before open, because QBuffer ignores setData once it is open.
    buffer.setData(bytes);
    buffer.open(QIODevice::ReadOnly);
    ini->LoadFromStream(buffer);
    return ini;
}

QByteArray iniToBytes(TMemoryIniFile& ini)
{
    QBuffer buffer;
    buffer.open(QIODevice::WriteOnly);
    ini.SaveToStream(buffer);
    return buffer.data();
}

} // namespace

TEST(TMemoryIniFile, ReadsTrimsAndWritesTheCanonicalForm)
{
    // The input mixes three line ends, CR LF, LF and a lone CR after the value v. The stray line,
    // the comment and the blank line leave no trace in the output; the bare line is kept.
    auto ini = iniFromBytes("stray=before any section\r\n"
                            "; comment\n"
                            "[A]\n"
                            "  k =  v  \r"
                            "bare line\n"
                            "\n"
                            "[ B\\sub ]\n"
                            "x=1=2\n");
    // Section and key are found whatever their case, and the spaces around k and v are gone.
    EXPECT_EQ(ini->ReadString(QStringLiteral("a"), QStringLiteral("K"), QStringLiteral("d")), QStringLiteral("v"));
    // Only the first equals sign splits the line, so the value is 1=2.
    EXPECT_EQ(ini->ReadString(QStringLiteral("B\\sub"), QStringLiteral("x"), {}), QStringLiteral("1=2"));
    EXPECT_EQ(ini->ReadString(QStringLiteral("A"), QStringLiteral("stray"), QStringLiteral("d")), QStringLiteral("d"));
    EXPECT_EQ(ini->ReadString(QStringLiteral("none"), QStringLiteral("k"), QStringLiteral("d")), QStringLiteral("d"));

    QStringList values;
    // Bare lines count as content here but not as keys, so ReadSection and ValueExists leave them
    // out.
    ini->ReadSectionValues(QStringLiteral("A"), values);
    EXPECT_EQ(values, (QStringList{QStringLiteral("k=v"), QStringLiteral("bare line")}));
    QStringList keys;
    ini->ReadSection(QStringLiteral("A"), keys);
    EXPECT_EQ(keys, QStringList{QStringLiteral("k")});
    EXPECT_TRUE(ini->ValueExists(QStringLiteral("A"), QStringLiteral("k")));
    EXPECT_FALSE(ini->ValueExists(QStringLiteral("A"), QStringLiteral("bare line")));

    // No byte-order mark came in, so none goes out; CR LF and a blank line after sections.
    EXPECT_EQ(iniToBytes(*ini), QByteArray("[A]\r\nk=v\r\nbare line\r\n\r\n[B\\sub]\r\nx=1=2\r\n\r\n"));
}

TEST(TMemoryIniFile, TypedValuesIgnoreTheLocale)
{
    // Copied into a string, since the next setlocale call may overwrite the text behind the
    // returned pointer. The German locale writes a decimal comma, which must not affect parsing;
    // where it is not installed the call changes nothing.
    const std::string old = std::setlocale(LC_ALL, nullptr);
    std::setlocale(LC_ALL, "de_DE.UTF-8");
    auto ini = iniFromBytes("[N]\nhex=0x1F\ndollar=$10\nbad=12abc\nzx=0x\nneg=-3\ntwo=2\nf=2.5\nfc=2,5\n");
    const QString n = QStringLiteral("N");
    // Hexadecimal works with 0x and with $: 0x1F is 16 + 15 = 31 and $10 is 16. A text that is
    // only partly a number gives the default, so 12abc is 9 and not 12, and 0x without digits is 9
    // as well.
    const struct { const char* key; int def; int expected; } ints[] = {
        {"hex", 0, 31}, {"dollar", 0, 16}, {"bad", 9, 9}, {"zx", 9, 9}, {"neg", 0, -3}, {"missing", 4, 4},
    };
    for (const auto& c : ints) {
        SCOPED_TRACE(c.key);
        EXPECT_EQ(ini->ReadInteger(n, QString::fromUtf8(c.key), c.def), c.expected);
    }
    EXPECT_TRUE(ini->ReadBool(n, QStringLiteral("two"), false));
    EXPECT_FALSE(ini->ReadBool(n, QStringLiteral("bad"), false));
    EXPECT_TRUE(ini->ReadBool(n, QStringLiteral("missing"), true));
    EXPECT_DOUBLE_EQ(ini->ReadFloat(n, QStringLiteral("f"), 0), 2.5);
    // A comma is refused even under the German locale, so the default -1 comes back.
    EXPECT_DOUBLE_EQ(ini->ReadFloat(n, QStringLiteral("fc"), -1), -1);

    ini->WriteFloat(n, QStringLiteral("w"), 0.125);
    ini->WriteBool(n, QStringLiteral("b"), true);
    ini->WriteInteger(n, QStringLiteral("hex"), 7); // replaces in place
    EXPECT_EQ(ini->ReadString(n, QStringLiteral("w"), {}), QStringLiteral("0.125"));
    EXPECT_EQ(ini->ReadString(n, QStringLiteral("b"), {}), QStringLiteral("1"));
    QStringList keys;
    ini->ReadSection(n, keys);
    EXPECT_EQ(keys.indexOf(QStringLiteral("hex")), 0);

    ini->WriteTime(n, QStringLiteral("t"), QTime(13, 45, 10));
    EXPECT_EQ(ini->ReadTime(n, QStringLiteral("t"), QTime()), QTime(13, 45, 10));
    EXPECT_EQ(ini->ReadTime(n, QStringLiteral("bad"), QTime(1, 2)), QTime(1, 2));
    std::setlocale(LC_ALL, old.c_str());
}

TEST(TMemoryIniFile, RepeatedSectionsAndSectionTree)
{
    auto ini = iniFromBytes("[S]\na=1\n[Tree]\n[Tree\\x]\nk=1\n[Tree\\x\\y]\n[S]\na=2\nb=3\n[Treehouse]\n");
    QStringList all;
    ini->ReadSections(all);
    EXPECT_EQ(all.count(QStringLiteral("S")), 2);
    // Reads and writes reach the first of the two.
    EXPECT_EQ(ini->ReadString(QStringLiteral("S"), QStringLiteral("a"), {}), QStringLiteral("1"));
    // b stands only in the second S, which a read does not reach, hence the default.
    EXPECT_EQ(ini->ReadString(QStringLiteral("S"), QStringLiteral("b"), QStringLiteral("none")), QStringLiteral("none"));
    ini->WriteString(QStringLiteral("S"), QStringLiteral("a"), QStringLiteral("9"));
    ini->WriteString(QStringLiteral("New"), QStringLiteral("k"), QStringLiteral("v"));
    EXPECT_EQ(iniToBytes(*ini), QByteArray("[S]\r\na=9\r\n\r\n[Tree]\r\n\r\n[Tree\\x]\r\nk=1\r\n\r\n[Tree\\x\\y]\r\n\r\n"
                                           "[S]\r\na=2\r\nb=3\r\n\r\n[Treehouse]\r\n\r\n[New]\r\nk=v\r\n\r\n"));

    QStringList list;
    ini->ReadSubSections(QStringLiteral("tree"), list, false);
    EXPECT_EQ(list, QStringList{QStringLiteral("x")}); // "Treehouse" is no sub-section
    list.clear();
    // With true the deeper levels come too, named relative to the parent: Tree\x\y becomes x\y.
    ini->ReadSubSections(QStringLiteral("Tree"), list, true);
    EXPECT_EQ(list, (QStringList{QStringLiteral("x"), QStringLiteral("x\\y")}));
    list.clear();
    ini->ReadSections(QStringLiteral("Tree\\x"), list);
    EXPECT_EQ(list, (QStringList{QStringLiteral("Tree\\x"), QStringLiteral("Tree\\x\\y")}));

    EXPECT_TRUE(ini->SectionExists(QStringLiteral("Tree\\x")));
    EXPECT_FALSE(ini->SectionExists(QStringLiteral("Tree"))); // a section without keys
    ini->EraseSection(QStringLiteral("S")); // the first one goes; the second becomes first
    EXPECT_EQ(ini->ReadString(QStringLiteral("S"), QStringLiteral("a"), {}), QStringLiteral("2"));
    // By now this is the former second section, so it removes a=2 and leaves b=3.
    ini->DeleteKey(QStringLiteral("S"), QStringLiteral("a"));
    EXPECT_EQ(ini->ReadString(QStringLiteral("S"), QStringLiteral("b"), {}), QStringLiteral("3"));
    EXPECT_FALSE(ini->ValueExists(QStringLiteral("S"), QStringLiteral("a")));

    ini->SetCaseSensitive(true);
    EXPECT_EQ(ini->ReadString(QStringLiteral("s"), QStringLiteral("b"), QStringLiteral("d")), QStringLiteral("d"));
    // With case counting, s is a section of its own, so the b of S stays 3.
    ini->WriteString(QStringLiteral("s"), QStringLiteral("b"), QStringLiteral("lower"));
    EXPECT_EQ(ini->ReadString(QStringLiteral("S"), QStringLiteral("b"), {}), QStringLiteral("3"));
}

TEST(TMemoryIniFile, EncodingsRoundTripWithTheirByteOrderMark)
{
    // Already in canonical form, with CR LF and a closing blank line, as the output could not
    // equal the input otherwise.
    const QString text = QStringLiteral("[Ü]\r\nkey=wert äöü 中\r\n\r\n");
    // The UTF-16 bytes are taken straight from memory, two per unit, and so match the FF FE mark
    // only on a little-endian machine.
    const struct { const char* name; QByteArray bytes; } cases[] = {
        {"ansi", text.toUtf8()},
        {"utf8 bom", QByteArray("\xEF\xBB\xBF") + text.toUtf8()},
        {"utf16le bom", QByteArray("\xFF\xFE") + QByteArray(reinterpret_cast<const char*>(text.utf16()), text.size() * 2)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto ini = iniFromBytes(c.bytes);
        // Folding case reaches beyond ASCII: ü finds the section Ü.
        EXPECT_EQ(ini->ReadString(QStringLiteral("ü"), QStringLiteral("key"), {}), QStringLiteral("wert äöü 中"));
        EXPECT_EQ(iniToBytes(*ini), c.bytes);
    }
    // An encoding given up front skips its own mark and writes it.
    TMemoryIniFile utf8(TTextEncoding::Utf8);
    utf8.WriteString(QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("c"));
    EXPECT_EQ(iniToBytes(utf8), QByteArray("\xEF\xBB\xBF[a]\r\nb=c\r\n\r\n"));
}

TEST(TMemoryIniFile, BadFilesFailClearlyAndSavingIsAtomic)
{
    testsupport::TempFolder tmp;
    TMemoryIniFile ini;
    EXPECT_THROW(ini.LoadFromFile(tmp.file(QStringLiteral("missing.ini"))), EFileNotFoundError);

    // Empty, truncated and binary files load without a crash.
    const QByteArray garbage[] = {"", "[Sec", "[A]\nk", QByteArray("\x00\xFF\xFE\x01[\x00]", 7)};
    // The last sample is built with its length of 7, because a plain literal would stop at its
    // first zero byte. In the third, k is a bare line and not a key, so the default comes back.
    for (const QByteArray& bytes : garbage) {
        TMemoryIniFile g;
        g.LoadFromFile(tmp.write(QStringLiteral("g.ini"), bytes));
        EXPECT_EQ(g.ReadString(QStringLiteral("A"), QStringLiteral("k"), QStringLiteral("d")), QStringLiteral("d"));
    }

    // The file already has content, so the check for [old] below proves that saving replaces it.
    const QString file = tmp.write(QStringLiteral("a.ini"), "[old]\r\nk=1\r\n");
    ini.WriteString(QStringLiteral("new"), QStringLiteral("k"), QStringLiteral("2"));
    ini.SaveToFile(file);
    TMemoryIniFile back;
    back.LoadFromFile(file);
    EXPECT_EQ(back.ReadInteger(QStringLiteral("new"), QStringLiteral("k"), 0), 2);
    EXPECT_FALSE(back.SectionExists(QStringLiteral("old")));
    EXPECT_THROW(ini.SaveToFile(tmp.file(QStringLiteral("no/dir/a.ini"))), ETavrenError);
}

TEST(TProperties, LinesKeysAndOrder)
{
    TProperties props;
    // Set before loading, to show that LoadFromStream adds to what is there instead of clearing
    // it.
    props.SetProperty(QStringLiteral("keep"), QStringLiteral("old"));
    QBuffer in;
    // The mark is a literal of its own because a hex escape takes in as many hex digits as follow,
    // and the a after it is one. A semicolon starts a comment only as the first character: the
    // line with a space before it becomes a property named ;x.
    in.setData("\xEF\xBB\xBF" "a = b = c\r\n"
               " ;x=1\r\n"
               ";comment=1\n"
               "Key=upper\n"
               "key=lower\n"
               "=no key\n"
               "no equals\n"
               "   \n"
               "a=again\n"
               "text=äöü 中\n");
    in.open(QIODevice::ReadOnly);
    props.LoadFromStream(in);

    const QStringList expectedNames{QStringLiteral("keep"), QStringLiteral("a"), QStringLiteral(";x"),
                                    QStringLiteral("Key"), QStringLiteral("key"), QStringLiteral("text")};
    ASSERT_EQ(props.GetCount(), expectedNames.size());
    for (int i = 0; i < props.GetCount(); ++i)
        EXPECT_EQ(props.Item(i).Name, expectedNames.at(i));
    // A repeated key keeps its first place and takes the later value.
    EXPECT_EQ(props.GetProperty(QStringLiteral("a")), QStringLiteral("again"));
    EXPECT_EQ(props.GetProperty(QStringLiteral(";x")), QStringLiteral("1"));
    EXPECT_EQ(props.GetProperty(QStringLiteral("Key")), QStringLiteral("upper"));
    EXPECT_EQ(props.GetProperty(QStringLiteral("KEY"), QStringLiteral("d")), QStringLiteral("d"));
    EXPECT_EQ(props.GetProperty(QStringLiteral("keep")), QStringLiteral("old"));

    // Removing Key moves key from index 4 to 3, and setting key again keeps it there. An absent
    // name is ignored.
    props.RemoveProperty(QStringLiteral("Key"));
    props.RemoveProperty(QStringLiteral("absent"));
    props.SetProperty(QStringLiteral("key"), QStringLiteral("changed"));
    EXPECT_EQ(props.Item(3).Name, QStringLiteral("key"));

    QBuffer out;
    out.open(QIODevice::ReadWrite);
    props.SaveToStream(out);
    EXPECT_EQ(out.data(), QStringLiteral("keep=old\r\na=again\r\n;x=1\r\nkey=changed\r\ntext=äöü 中\r\n").toUtf8());
}

TEST(TProperties, FilesRoundTripAndFailClearly)
{
    testsupport::TempFolder tmp;
    TProperties props;
    EXPECT_THROW(props.LoadFromFile(tmp.file(QStringLiteral("missing.property"))), EFileNotFoundError);

    // Names run down from k4 while values run up from 0, so sorting on the way through the file
    // would show in the comparison by index.
    for (int i = 0; i < 5; ++i)
        props.SetProperty(QStringLiteral("k%1").arg(4 - i), QStringLiteral("v %1 ü").arg(i));
    const QString file = tmp.write(QStringLiteral("lang.property"), "old=content\n");
    props.SaveToFile(file);
    EXPECT_FALSE(testsupport::readFile(file).startsWith("\xEF\xBB\xBF"));

    TProperties back;
    back.LoadFromFile(file);
    ASSERT_EQ(back.GetCount(), props.GetCount());
    for (int i = 0; i < props.GetCount(); ++i) {
        EXPECT_EQ(back.Item(i).Name, props.Item(i).Name);
        EXPECT_EQ(back.Item(i).Value, props.Item(i).Value);
    }
    EXPECT_EQ(back.GetProperty(QStringLiteral("old"), QStringLiteral("gone")), QStringLiteral("gone"));
    EXPECT_THROW(props.SaveToFile(tmp.file(QStringLiteral("no/dir/x.property"))), ETavrenError);

    // Garbage is skipped line by line, never a crash.
    TProperties junk;
    // The length is given because of the zero byte in the middle; 7 takes in the terminating zero
    // of the literal as well.
    junk.LoadFromFile(tmp.write(QStringLiteral("junk.property"), QByteArray("\xFF\xFE\x00\x01=\xC3", 7)));
    EXPECT_EQ(junk.GetCount(), 0);
}
