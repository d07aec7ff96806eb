/*
 * Implements INI storage in two layers. TCusIniFile turns typed reads and writes into ReadString
 * and WriteString calls and moves whole files through memory buffers; TMemoryIniFile supplies the
 * storage. That keeps sections and their "name=value" lines in file order, with one index from
 * folded section name to position and one per section from folded key to line. The indexes hold
 * positions, so whatever removes a section or line, or changes the folding, must rebuild them. The
 * encoding found on loading is used again on saving.
 */
#include "Tavren/Tavren.MemIniFile.h"

#include "Tavren/Tavren.Error.h"
#include "Tavren/Tavren.SystemUtils.h"

#include <QBuffer>
#include <QLocale>

// ---- TCusIniFile -----------------------------------------------------------------------

void TCusIniFile::ListSectionNames(const QString& section, QStringList& list, bool namesOnly, bool recurse)
{
    QStringList all;
    ReadSections(all);
    const qsizetype length = section.size();
    for (const QString& name : all) {
        // An empty section name stands for the root, which takes in all sections.
        bool match = section.isEmpty();
        if (!match && name.startsWith(section, Qt::CaseInsensitive)) {
            // Only a "\" after the given name makes a sub-section: "Treehouse" is not
            // below "Tree".
            if (name.size() == length)
                match = !namesOnly;
            else
                match = name.at(length) == QLatin1Char('\\');
        }
        if (!match)
            continue;
        // The extra 1 skips the "\". With "Tree" given, "Tree\A\B" becomes "A\B", which is left
        // out unless recurse is set; "Tree" itself becomes empty and passes that test.
        const QString subName = section.isEmpty() ? name : name.mid(length + 1);
        if (!recurse && subName.contains(QLatin1Char('\\')))
            continue;
        // Entries are added to the caller's list, which is not cleared first.
        list.append(namesOnly ? subName : name);
    }
}

int TCusIniFile::ReadInteger(const QString& section, const QString& key, int def)
{
    const QString text = ReadString(section, key, QString());
    // "0x" alone is no number; a longer text with that prefix is hexadecimal.
    if (text.size() <= 2 && text.startsWith(QLatin1String("0x"), Qt::CaseInsensitive))
        return def;
    int value;
    return TryTextToInt(text, value) ? value : def;
}

void TCusIniFile::WriteInteger(const QString& section, const QString& key, int value)
{
    WriteString(section, key, QString::number(value));
}

bool TCusIniFile::ReadBool(const QString& section, const QString& key, bool def)
{
    // Goes through the integer reader, so any number but 0 is true, and a text that is no number
    // gives def.
    return ReadInteger(section, key, def ? 1 : 0) != 0;
}

void TCusIniFile::WriteBool(const QString& section, const QString& key, bool value)
{
    WriteString(section, key, value ? QStringLiteral("1") : QStringLiteral("0"));
}

double TCusIniFile::ReadFloat(const QString& section, const QString& key, double def)
{
    return StrToFloatDefInv(ReadString(section, key, QString()), def);
}

QTime TCusIniFile::ReadTime(const QString& section, const QString& key, const QTime& def)
{
    const QString text = ReadString(section, key, QString());
    if (text.isEmpty())
        return def;
    const QLocale locale = QLocale::system();
    // The format WriteTime uses is tried first, then the short one. Both follow the system locale,
    // so a time saved under another locale may not parse and then gives def.
    QTime value = locale.toTime(text, UserLongTimeFormat());
    if (!value.isValid())
        value = locale.toTime(text, QLocale::ShortFormat);
    return value.isValid() ? value : def;
}

void TCusIniFile::WriteFloat(const QString& section, const QString& key, double value)
{
    WriteString(section, key, FloatToStrInv(value));
}

void TCusIniFile::WriteTime(const QString& section, const QString& key, const QTime& value)
{
    WriteString(section, key, QLocale::system().toString(value, UserLongTimeFormat()));
}

void TCusIniFile::ReadSections(const QString& section, QStringList& list)
{
    ListSectionNames(section, list, false, true);
}

void TCusIniFile::ReadSubSections(const QString& section, QStringList& list, bool recurse)
{
    ListSectionNames(section, list, true, recurse);
}

bool TCusIniFile::ValueExists(const QString& section, const QString& key)
{
    QStringList keys;
    ReadSection(section, keys);
    return keys.contains(key, Qt::CaseInsensitive);
}

void TCusIniFile::SaveToFile(const QString& fileName)
{
    QBuffer buffer;
    buffer.open(QIODevice::WriteOnly);
    // The text is complete in memory before the target file is touched, so a failure here leaves
    // the old file alone.
    SaveToStream(buffer);
    WriteFileAtomically(fileName, buffer.data());
}

void TCusIniFile::SaveToStream(QIODevice& stream)
{
    DoSaveToStream(stream);
}

void TCusIniFile::LoadFromFile(const QString& fileName)
{
    // The whole file is read first, so the object never sees half a file.
    QBuffer buffer;
    buffer.setData(ReadFileBytes(fileName));
    buffer.open(QIODevice::ReadOnly);
    LoadFromStream(buffer);
}

void TCusIniFile::LoadFromStream(QIODevice& stream)
{
    DoLoadFromStream(stream);
}

bool TCusIniFile::SectionExists(const QString& section)
{
    QStringList keys;
    ReadSection(section, keys);
    // A section counts as present only if ReadSection finds a named line in it: a header with
    // nothing below it does not exist by this test.
    return !keys.isEmpty();
}

// ---- TMemoryIniFile --------------------------------------------------------------------

QString TMemoryIniFile::Fold(const QString& name) const
{
    // The keys of both indexes pass through here, and so must each look-up.
    return FCaseSensitive ? name : name.toLower();
}

QString TMemoryIniFile::NameOfLine(const QString& line)
{
    const qsizetype eq = line.indexOf(QLatin1Char('='));
    // A line without "=" and one that starts with it both give an empty name, which ReadSection
    // leaves out.
    return eq < 0 ? QString() : line.left(eq);
}

void TMemoryIniFile::Reindex(TSection& section) const
{
    section.KeyIndex.clear();
    for (qsizetype i = 0; i < section.Lines.size(); ++i) {
        const qsizetype eq = section.Lines.at(i).indexOf(QLatin1Char('='));
        if (eq >= 0) {
            const QString key = Fold(section.Lines.at(i).left(eq));
            // The first of repeated keys keeps its place in the index, so with "A=1" and "A=2"
            // reads and writes reach "A=1".
            if (!section.KeyIndex.contains(key))
                section.KeyIndex.insert(key, i);
        }
    }
}

void TMemoryIniFile::ReindexAll()
{
    FSectionIndex.clear();
    for (qsizetype i = 0; i < static_cast<qsizetype>(FSections.size()); ++i) {
        const QString name = Fold(FSections[i].Name);
        if (!FSectionIndex.contains(name))
            FSectionIndex.insert(name, i);
        Reindex(FSections[i]);
    }
}

qsizetype TMemoryIniFile::FindSectionIndex(const QString& name) const
{
    return FSectionIndex.value(Fold(name), -1);
}

TMemoryIniFile::TSection* TMemoryIniFile::FindSection(const QString& name)
{
    const qsizetype i = FindSectionIndex(name);
    // The pointer leads into FSections and may go stale once a section is added or erased, so use
    // it before either.
    return i < 0 ? nullptr : &FSections[static_cast<size_t>(i)];
}

TMemoryIniFile::TSection& TMemoryIniFile::AddSection(const QString& name)
{
    FSections.push_back(TSection{name, {}, {}});
    const QString folded = Fold(name);
    // For a repeated name the index keeps pointing to the earlier section; the new one is reached
    // only through the returned reference.
    if (!FSectionIndex.contains(folded))
        FSectionIndex.insert(folded, static_cast<qsizetype>(FSections.size()) - 1);
    return FSections.back();
}

qsizetype TMemoryIniFile::FindLine(const TSection& section, const QString& key) const
{
    return section.KeyIndex.value(Fold(key), -1);
}

QString TMemoryIniFile::ReadString(const QString& section, const QString& key, const QString& def)
{
    const TSection* s = FindSection(section);
    if (!s)
        return def;
    const qsizetype line = FindLine(*s, key);
    if (line < 0)
        return def;
    // Only the first "=" parts name and value: for "Path=a=b" the cut after 5 characters gives
    // "a=b".
    return s->Lines.at(line).mid(key.size() + 1);
}

void TMemoryIniFile::WriteString(const QString& section, const QString& key, const QString& value)
{
    TSection* s = FindSection(section);
    if (!s)
        s = &AddSection(section);
    const QString text = key + QLatin1Char('=') + value;
    const qsizetype line = FindLine(*s, key);
    if (line >= 0) {
        // The line keeps its place, so the index stays right; the name takes the spelling of this
        // call.
        s->Lines[line] = text;
        return;
    }
    s->Lines.append(text);
    // Appending moves no other line, so one new entry is enough and no Reindex is needed.
    s->KeyIndex.insert(Fold(key), s->Lines.size() - 1);
}

void TMemoryIniFile::ReadSection(const QString& section, QStringList& list)
{
    list.clear();
    const TSection* s = FindSection(section);
    if (!s)
        return;
    // Repeated keys are listed as often as they occur, in line order.
    for (const QString& line : s->Lines) {
        const QString name = NameOfLine(line);
        if (!name.isEmpty())
            list.append(name);
    }
}

void TMemoryIniFile::ReadSections(QStringList& list)
{
    list.clear();
    for (const TSection& s : FSections)
        list.append(s.Name);
}

void TMemoryIniFile::ReadSectionValues(const QString& section, QStringList& list)
{
    list.clear();
    // Hands over the raw lines, including those without "=".
    if (const TSection* s = FindSection(section))
        list = s->Lines;
}

void TMemoryIniFile::EraseSection(const QString& section)
{
    const qsizetype i = FindSectionIndex(section);
    if (i < 0)
        return;
    FSections.erase(FSections.begin() + i);
    // Later sections have moved down by one. If another section had the erased name, the rebuilt
    // index now leads to it.
    ReindexAll();
}

void TMemoryIniFile::DeleteKey(const QString& section, const QString& key)
{
    TSection* s = FindSection(section);
    if (!s)
        return;
    const qsizetype line = FindLine(*s, key);
    if (line < 0)
        return;
    s->Lines.removeAt(line);
    // The lines after the removed one have moved, and a later line with the same key now becomes
    // the one found.
    Reindex(*s);
}

void TMemoryIniFile::Clear()
{
    FSections.clear();
    FSectionIndex.clear();
}

void TMemoryIniFile::SetCaseSensitive(bool value)
{
    if (FCaseSensitive == value)
        return;
    FCaseSensitive = value;
    // Sections and lines keep their original spelling; only the index keys were folded under the
    // old rule, so rebuilding them is enough.
    ReindexAll();
}

void TMemoryIniFile::DoLoadFromStream(QIODevice& stream)
{
    const QByteArray bytes = stream.readAll();
    TTextEncoding found = TTextEncoding::Ansi;
    int mark = 0;
    if (FEncoding) {
        TTextEncoding marked;
        int length;
        // With the encoding already set, only its own mark is skipped; another mark is not obeyed
        // and stays in the bytes to be decoded.
        if (DetectByteOrderMark(bytes, marked, length) && marked == *FEncoding)
            mark = length;
        found = *FEncoding;
    } else if (!DetectByteOrderMark(bytes, found, mark)) {
        found = TTextEncoding::Ansi;
    }
    // Remembered for DoSaveToStream, and it also fixes the encoding for later loads, since Clear
    // does not reset it.
    FEncoding = found;
    const QStringList lines = SplitTextLines(DecodeText(bytes, found, mark));

    // Comes after reading and decoding, so an exception from those steps leaves the old content in
    // place.
    Clear();
    TSection* current = nullptr;
    for (const QString& raw : lines) {
        const QString line = raw.trimmed();
        // Blank lines and comments are not stored, so a later save does not write them back.
        if (line.isEmpty() || line.startsWith(QLatin1Char(';')))
            continue;
        if (line.startsWith(QLatin1Char('[')) && line.endsWith(QLatin1Char(']'))) {
            // A repeated header still starts a section of its own; look-ups reach the first.
            current = &AddSection(line.mid(1, line.size() - 2).trimmed());
            continue;
        }
        // Lines before the first header belong to no section and are dropped.
        if (!current)
            continue;
        // Blanks go from around the first "=" only: "a = b = c" is stored as "a=b = c".
        const qsizetype eq = line.indexOf(QLatin1Char('='));
        if (eq < 0)
            current->Lines.append(line);
        else
            current->Lines.append(line.left(eq).trimmed() + QLatin1Char('=') + line.mid(eq + 1).trimmed());
    }
    // The loop appended lines without indexing them, so keys can be found only after this.
    // AddSection has already entered the section names.
    for (TSection& s : FSections)
        Reindex(s);
}

void TMemoryIniFile::DoSaveToStream(QIODevice& stream)
{
    const QString crlf = QStringLiteral("\r\n");
    QString text;
    for (const TSection& s : FSections) {
        text += QLatin1Char('[') + s.Name + QLatin1Char(']') + crlf;
        for (const QString& line : s.Lines)
            text += line + crlf;
        // The blank line after each section is skipped on loading, so repeated saves do not pile
        // them up.
        text += crlf;
    }
    // Without a load or a set encoding the text is written as ANSI.
    const TTextEncoding encoding = FEncoding.value_or(TTextEncoding::Ansi);
    const QByteArray bytes = ByteOrderMark(encoding) + EncodeText(text, encoding);
    // A short write counts as a failure just like the -1 of an error.
    if (stream.write(bytes) != bytes.size())
        throw ETavrenError(QStringLiteral("Can not write the INI text: %1").arg(stream.errorString()));
}
