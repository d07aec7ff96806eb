#pragma once
// Property files: an ordered list of key=value lines with case-sensitive keys. Language
// packs and the language configuration are kept in this form.
#include "Tavren/USysUtils.h"

#include <QHash>
#include <QIODevice>
#include <QString>
#include <memory>
#include <vector>

class TProperties {
public:
    struct TPropertyItem {
        QString Name;
        QString Value;
    };

    TProperties() = default;

    QString GetProperty(const QString& name, const QString& def = QString()) const;
    // Replaces the value of an existing key in place, else appends the key.
    void SetProperty(const QString& key, const QString& value);
    void RemoveProperty(const QString& key);
    int GetCount() const { return static_cast<int>(FList.size()); }
    const TPropertyItem& Item(int index) const { return FList.at(static_cast<size_t>(index)); }
    void Clear();

    // File errors raise (a missing file: EFileNotFoundError); malformed lines are skipped.
    void LoadFromFile(const QString& fileName);
    // Keys already present and absent from the stream stay.
    void LoadFromStream(QIODevice& stream);
    // Replaces the file atomically.
    void SaveToFile(const QString& fileName) const;
    // Every item as key=value CR LF, without a byte-order mark, from position 0.
    void SaveToStream(QIODevice& stream) const;

    // Values lose the blanks after "=" and, unless kept, those at their end. Texts such as
    // the language packs' keep theirs: a message followed by a reason ends in a blank.
    bool KeepTrailingBlanks() const { return FKeepTrailingBlanks; }
    void SetKeepTrailingBlanks(bool keep) { FKeepTrailingBlanks = keep; }

    // Reads files without a byte-order mark and writes; UTF-8 unless set.
    TTextEncoding DefaultEncoding() const { return FDefaultEncoding; }
    void SetDefaultEncoding(TTextEncoding encoding) { FDefaultEncoding = encoding; }

private:
    QByteArray ToBytes() const;

    QHash<QString, size_t> FHashMap;
    std::vector<TPropertyItem> FList;
    TTextEncoding FDefaultEncoding = TTextEncoding::Utf8;
    bool FKeepTrailingBlanks = false;
};
