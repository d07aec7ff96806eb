#pragma once
// INI files kept whole in memory: sections of key=value lines, typed access, loading and
// saving through streams. Written by hand rather than on QSettings, whose dialect,
// escaping, ordering and handling of repeated sections differ from the files we read.
#include "Tavren/USysUtils.h"

#include <QHash>
#include <QIODevice>
#include <QString>
#include <QStringList>
#include <QTime>
#include <optional>
#include <vector>

class TCusIniFile {
public:
    virtual ~TCusIniFile() = default;

    virtual void ListSectionNames(const QString& section, QStringList& list, bool namesOnly, bool recurse);

    virtual QString ReadString(const QString& section, const QString& key, const QString& def) = 0;
    virtual void WriteString(const QString& section, const QString& key, const QString& value) = 0;
    virtual int ReadInteger(const QString& section, const QString& key, int def);
    virtual void WriteInteger(const QString& section, const QString& key, int value);
    virtual bool ReadBool(const QString& section, const QString& key, bool def);
    virtual void WriteBool(const QString& section, const QString& key, bool value);
    virtual double ReadFloat(const QString& section, const QString& key, double def);
    virtual QTime ReadTime(const QString& section, const QString& key, const QTime& def);
    virtual void WriteFloat(const QString& section, const QString& key, double value);
    virtual void WriteTime(const QString& section, const QString& key, const QTime& value);

    // The key names of a section.
    virtual void ReadSection(const QString& section, QStringList& list) = 0;
    // The names of all sections, in file order.
    virtual void ReadSections(QStringList& list) = 0;
    // Sections below the given one ("a\b" is below "a"), with full names.
    virtual void ReadSections(const QString& section, QStringList& list);
    // Sections below the given one, by the part of their name after it.
    virtual void ReadSubSections(const QString& section, QStringList& list, bool recurse);
    // The key=value lines of a section.
    virtual void ReadSectionValues(const QString& section, QStringList& list) = 0;
    virtual void EraseSection(const QString& section) = 0;
    virtual void DeleteKey(const QString& section, const QString& key) = 0;
    virtual bool ValueExists(const QString& section, const QString& key);

    // Replaces the file as a whole (atomically); errors raise.
    void SaveToFile(const QString& fileName);
    // Writes at the stream's current position.
    void SaveToStream(QIODevice& stream);
    // Errors raise; a missing file raises EFileNotFoundError.
    void LoadFromFile(const QString& fileName);
    // Reads from the stream's current position to its end.
    void LoadFromStream(QIODevice& stream);
    bool SectionExists(const QString& section);

protected:
    virtual void DoSaveToStream(QIODevice& stream) = 0;
    virtual void DoLoadFromStream(QIODevice& stream) = 0;
};

class TMemoryIniFile : public TCusIniFile {
public:
    TMemoryIniFile() = default;
    explicit TMemoryIniFile(TTextEncoding encoding) : FEncoding(encoding) {}

    using TCusIniFile::ReadSections;

    QString ReadString(const QString& section, const QString& key, const QString& def) override;
    void WriteString(const QString& section, const QString& key, const QString& value) override;
    void ReadSection(const QString& section, QStringList& list) override;
    void ReadSections(QStringList& list) override;
    void ReadSectionValues(const QString& section, QStringList& list) override;
    void EraseSection(const QString& section) override;
    void DeleteKey(const QString& section, const QString& key) override;

    void Clear();
    bool CaseSensitive() const { return FCaseSensitive; }
    void SetCaseSensitive(bool value);
    // The encoding used for saving: the one given, or the one found when loading.
    std::optional<TTextEncoding> Encoding() const { return FEncoding; }

protected:
    void DoSaveToStream(QIODevice& stream) override;
    void DoLoadFromStream(QIODevice& stream) override;

private:
    struct TSection {
        QString Name;
        QStringList Lines;
        QHash<QString, qsizetype> KeyIndex; // folded key -> first line with it
    };

    QString Fold(const QString& name) const;
    static QString NameOfLine(const QString& line);
    void Reindex(TSection& section) const;
    void ReindexAll();
    TSection* FindSection(const QString& name);
    qsizetype FindSectionIndex(const QString& name) const;
    TSection& AddSection(const QString& name);
    qsizetype FindLine(const TSection& section, const QString& key) const;

    std::vector<TSection> FSections;
    QHash<QString, qsizetype> FSectionIndex; // folded name -> first section with it
    std::optional<TTextEncoding> FEncoding;
    bool FCaseSensitive = false;
};
