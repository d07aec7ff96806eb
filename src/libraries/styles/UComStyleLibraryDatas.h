#pragma once
// Component style libraries on disk: a style is a named set of property values taken from
// one component (stored under style keys), kept in a library folder of the user's
// style-library folder:
//   index.xml                       the root index, one "lib" per library
//   <library ID>/index.xml          the library file, one "style" per style
//   <library ID>/styles/<ID>.xml    one style file per style (values that differ from
//                                   the type's defaults)
//   <library ID>/thumbs/<ID>.png    one thumbnail per style
// Identifiers read from files become file and folder names only when they are plain
// identifiers (IsPlainStyleID); anything else is skipped and logged.
#include <QDateTime>
#include <QImage>
#include <QList>
#include <QPair>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <memory>
#include <pugixml.hpp>
#include <vector>

class TStyleLibrary;

// Letters, digits, "-" and "_", 1 to 64 of them: what may name a style or library file.
bool IsPlainStyleID(const QString& AID);
// A property value in the text form that style files and the component defaults use
// (Booleans "True"/"False", numbers with a point, enumerations by name).
QString StyleValueText(const QVariant& AValue);
// The fixed date-time form of library files.
inline constexpr const char* kStyleDateTimeFormat = "yyyy-MM-dd HH:mm:ss";

struct TStyleProp {
    QString PropName;
    QVariant PropValue;
    TStyleProp Clone() const { return *this; }
};

class TComStyleEntry {
public:
    // A new style; for a library its library identifier and folders are taken over.
    explicit TComStyleEntry(const TStyleLibrary* ALibrary = nullptr);

    void Clear() { StylePropList.clear(); }
    // Identity and values; the thumbnail, cloud and state fields start as for a new entry.
    std::unique_ptr<TComStyleEntry> Clone() const;
    void AppendProp(const QString& APropName, const QVariant& APropValue);
    bool TryGetValue(const QString& AKey, QVariant& OValue) const;
    // The "style" element of a library file (values are not read).
    void ParseFromXML(const pugi::xml_node& ANode);
    void SaveToXML(pugi::xml_node ANode) const;
    // Loads the values once: the type's defaults, then the file's values over them.
    // Raises ETavrenError when the file cannot be read.
    void LoadFromFile();
    // Writes the values that differ from the defaults; the values are cleared afterwards,
    // also when writing fails (which raises ETavrenError).
    void SaveToFile();

    QString FileName() const { return LibStylePath + StyleID + QStringLiteral(".xml"); }
    QString ThumbFile() const { return LibThumbPath + StyleID + QStringLiteral(".png"); }

    std::vector<TStyleProp> StylePropList;
    QString StyleID;
    QString StyleName;
    QString Owner;
    QString LibID;
    QString LibStylePath;
    QString LibThumbPath;
    QString ComTypeID;
    QImage Thumb;
    QDateTime CreateTime;
    QString CloudID;
    bool IsDeleted = false;
    bool IsSync = false;
};

class TComStyleList {
public:
    explicit TComStyleList(const QString& AComTypeID = {}) : ComTypeID(AComTypeID) {}

    // Appends the entry, or with AIsForceReplace puts it in place of the entry with its
    // identifier. False (and AValue still held by the caller) when the identifier is there
    // and nothing is replaced.
    bool AppendStyle(std::unique_ptr<TComStyleEntry>& AValue, bool AIsForceReplace);
    bool ContainerStyleID(const QString& AStyleID, int& OIndex) const;
    TComStyleEntry* GetItemByIndex(int AIndex) const { return ComStyleEntryList.at(size_t(AIndex)).get(); }
    TComStyleEntry* Item(int AIndex) const { return GetItemByIndex(AIndex); }
    int Count() const { return int(ComStyleEntryList.size()); }
    // A synchronised style stays as a tombstone (marked deleted); any other is taken out
    // and handed to OTaken (freed when none is given). False when there is no such style.
    bool RemoveStyle(const QString& AStyleID, std::unique_ptr<TComStyleEntry>* OTaken = nullptr);
    void ParseFromXML(const pugi::xml_node& ANode, const TStyleLibrary* ALibrary);
    void SaveToXML(pugi::xml_node ANode) const;
    // Newest first.
    void Sort();
    std::unique_ptr<TComStyleList> Clone() const;
    void Assign(const TComStyleList* ASource);

    QString ComTypeID;
    std::vector<std::unique_ptr<TComStyleEntry>> ComStyleEntryList;
};

class TStyleLibrary {
public:
    TStyleLibrary() = default;

    // The folder, with a trailing separator; derives the file and sub-folder paths.
    void SetLibraryPath(const QString& AValue);
    const QString& LibraryPath() const { return FLibraryPath; }
    const QString& IndexFileName() const { return FIndexFileName; }
    const QString& ThumbsPath() const { return FThumbsPath; }
    const QString& StylesPath() const { return FStylesPath; }
    bool IsAll() const { return FIsAll; }

    // With an empty ID: the styles of every library below LibraryPath (a library that
    // cannot be read is left out and named in LoadProblems). Otherwise the library file;
    // a missing file loads nothing, a damaged one raises ETavrenError.
    void Load();
    // Reads a library file without checking that the style files exist.
    void ParseFromXML(const pugi::xml_document& AXMLDocument);
    // Makes the folders and writes the library file; raises ETavrenError on failure.
    void Save();
    // Writes the transfer zip into the program's temporary folder and returns its path.
    QString Zip() const;
    TComStyleList* FilterByComTypeID(const QString& AComTypeID) const;
    // Adds the entry to the list of its type (a duplicate identifier is dropped).
    TComStyleList* AppendComStyle(std::unique_ptr<TComStyleEntry> AStyleEntry);
    void IsSync();
    void Clear() { ComLibraryList.clear(); }
    std::unique_ptr<TStyleLibrary> Clone() const;

    QString ID;
    QString Name;
    QString LibID;
    QString Description;
    int Version = 0;
    std::vector<std::unique_ptr<TComStyleList>> ComLibraryList;
    // What could not be read by the last Load of the view of all libraries.
    QStringList LoadProblems;

private:
    void LoadFile(const QString& AFileName, bool AIsAllView, const QString& AFolderID);
    void ReadDocument(const pugi::xml_document& ADoc, bool ACheckFiles, bool AIsAllView, const QString& AFolderID);

    QString FLibraryPath;
    QString FIndexFileName;
    QString FThumbsPath;
    QString FStylesPath;
    bool FIsAll = false;
};

enum class TLibSyncType { lsNew, lsDel, lsSync, lsNone };

struct TLibraryRec {
    bool IsModify() const { return FIsModify; }
    // A library that was never uploaded has nothing to synchronise: it stays unmodified.
    void SetIsModify(bool AValue) { FIsModify = !LibID.isEmpty() && AValue; }
    QString LibraryDirectoryName() const { return ID + QLatin1Char('/'); }
    QString StylesDirectoryName() const { return ID + QStringLiteral("/styles/"); }
    QString ThumbsDirectoryName() const { return ID + QStringLiteral("/thumbs/"); }
    QString ToString() const { return ID; }
    std::unique_ptr<TLibraryRec> Clone() const { return std::make_unique<TLibraryRec>(*this); }

    QString ID;
    QString Name;
    QString OwnerEmail;
    QString LibID;
    int Version = 0;
    QString Description;
    int SharedCount = 0;
    bool IsDelete = false;
    bool IsNew = false;
    TLibSyncType SyncType = TLibSyncType::lsNew;

private:
    bool FIsModify = false;
};

class TLibraryRecList {
public:
    std::vector<std::unique_ptr<TLibraryRec>> Items;
    int Count() const { return int(Items.size()); }
    std::unique_ptr<TLibraryRecList> Clone() const;
    // The record with that cloud identifier (the last of several); false for an empty one.
    bool TryGetValue(const QString& ALibID, TLibraryRec*& OValue) const;
};

enum class TComStyleLibraryActionType { atLoadLibrarys, atAddLibrary, atChangeLibrary, atSwitchLibrary, atAddStyle,
                                        atRemoveStyle };

class TStyleLibraryIndex {
public:
    // The folder, or the user's style-library folder when empty.
    explicit TStyleLibraryIndex(const QString& ALibraryPath = {});

    const QString& LibraryPath() const { return FLibraryPath; }
    const QString& IndexFileName() const { return FIndexFileName; }
    int Count() const { return LibraryList.Count(); }
    TLibraryRec* Items(int AIndex) const;
    TLibraryRec* First() const { return Items(0); }
    bool IsNeedUpgradeDatas() const { return false; }

    // Loads the index file when it exists; a damaged one raises ETavrenError.
    void Load();
    void LoadFromStream(const QByteArray& ABytes);
    void LoadFromXML(const pugi::xml_document& AXMLDom);
    void Reload(const QString& ALibraryPath);
    // Raises ETavrenError when the file cannot be written.
    void Save();
    void Clear() { LibraryList.Items.clear(); SelectedItem = nullptr; }
    TLibraryRec* ItemByID(const QString& AID) const;
    int ItemIndexByID(const QString& AID) const;
    // The library of that folder, loaded; none when the folder is missing. An empty
    // identifier gives the view of all libraries.
    std::unique_ptr<TStyleLibrary> GetStyleLibrary(const QString& ALibraryID) const;
    std::unique_ptr<TStyleLibrary> StyleLibraryByID(const QString& AID) const { return GetStyleLibrary(AID); }
    int AppendLibrary(const TLibraryRec* ALibrary);
    std::unique_ptr<TLibraryRec> Remove(const QString& ALocalID);
    std::unique_ptr<TLibraryRec> DeleteLibSource(const TLibraryRec* ALib);
    void DeleteLibSource(const QString& AID);
    void UpdateCloudInfo(const QString& AID, const QString& ALibID, int AVersion);
    void UpdateLibraryName(const QString& ALibraryID, const QString& ANewName);
    // "All styles" (no record) followed by every library's name with its record.
    QList<QPair<QString, TLibraryRec*>> BuilderItems() const;

    TLibraryRecList LibraryList;
    QString Version = QStringLiteral("1.0");
    TLibraryRec* SelectedItem = nullptr;

private:
    void SetPath(const QString& ALibraryPath);

    QString FLibraryPath;
    QString FIndexFileName;
};
