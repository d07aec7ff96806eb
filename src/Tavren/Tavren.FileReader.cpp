/*
 * Keeps key=value pairs in a vector, whose order is the order they are saved in, and a hash from
 * each key to its position there, so that a lookup needs no scan. Setting, removing and clearing
 * must change both together, since a stale position would give another key's value. Loading
 * decodes the text and passes each pair through SetProperty; both ways of saving share ToBytes.
 */
#include "Tavren/Tavren.FileReader.h"

#include "Tavren/Tavren.Error.h"

#include <QBuffer>

QString TProperties::GetProperty(const QString& name, const QString& def) const
{
    const auto it = FHashMap.constFind(name);
    return it == FHashMap.constEnd() ? def : FList[*it].Value;
}

void TProperties::SetProperty(const QString& key, const QString& value)
{
    const auto it = FHashMap.constFind(key);
    if (it != FHashMap.constEnd()) {
        FList[*it].Value = value;
        return;
    }
    FList.push_back(TPropertyItem{key, value});
    FHashMap.insert(key, FList.size() - 1);
}

void TProperties::RemoveProperty(const QString& key)
{
    const auto it = FHashMap.constFind(key);
    if (it == FHashMap.constEnd())
        return;
    const size_t index = *it;
    FList.erase(FList.begin() + static_cast<std::ptrdiff_t>(index));
    FHashMap.remove(key);
    // The items behind the erased one moved down a place, so their positions must follow: with a,
    // b, c, removing b (1) turns c's 2 into 1.
    for (auto& position : FHashMap)
        if (position > index)
            --position;
}

void TProperties::Clear()
{
    FList.clear();
    FHashMap.clear();
}

void TProperties::LoadFromFile(const QString& fileName)
{
    QBuffer buffer;
    buffer.setData(ReadFileBytes(fileName));
    buffer.open(QIODevice::ReadOnly);
    LoadFromStream(buffer);
}

void TProperties::LoadFromStream(QIODevice& stream)
{
    const QString text = DecodeTextDetectingBOM(stream.readAll(), FDefaultEncoding);
    for (const QString& line : SplitTextLines(text)) {
        // Only a semicolon that is the very first character makes a comment.
        if (line.startsWith(QLatin1Char(';')) || line.trimmed().isEmpty())
            continue;
        // The first "=" splits the line, so "a=b=c" gives the key "a" and the value "b=c".
        const qsizetype eq = line.indexOf(QLatin1Char('='));
        if (eq < 0)
            continue;
        const QString key = line.left(eq).trimmed();
        if (key.isEmpty())
            continue;
        QString value = line.mid(eq + 1);
        if (FKeepTrailingBlanks) {
            qsizetype first = 0;
            while (first < value.size() && value.at(first).isSpace())
                ++first;
            value.remove(0, first);
        } else {
            value = value.trimmed();
        }
        // A key repeated in the text keeps its first place and takes its last value.
        SetProperty(key, value);
    }
}

QByteArray TProperties::ToBytes() const
{
    QString text;
    for (const TPropertyItem& item : FList)
        text += item.Name + QLatin1Char('=') + item.Value + QStringLiteral("\r\n");
    return EncodeText(text, FDefaultEncoding);
}

void TProperties::SaveToFile(const QString& fileName) const
{
    WriteFileAtomically(fileName, ToBytes());
}

void TProperties::SaveToStream(QIODevice& stream) const
{
    const QByteArray bytes = ToBytes();
    // A short write counts as a failure too.
    if (!stream.seek(0) || stream.write(bytes) != bytes.size())
        throw ETavrenError(QStringLiteral("Can not write the properties: %1").arg(stream.errorString()));
}
