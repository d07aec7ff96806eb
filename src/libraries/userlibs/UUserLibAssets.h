#pragma once
// The signed-in user's component libraries on the local disk. One group folder per user
// holds the group index ("index.xml", root "libs", one "lib" element per library) and a
// folder per library: its index ("lib" with one "component" element per component), its
// thumbnail, one sheet per component (<ID>.xml), the components' thumbnails (thumbs/) and
// the picture files the sheets name (images/, named relative to the library folder).
// Every file is written whole or not at all.
#include <QDateTime>
#include <QImage>
#include <QList>
#include <QString>
#include <QStringList>
#include <functional>
#include <memory>
#include <vector>

#include "editor/canvas/UUserLibEntry.h"

namespace pugi {
class xml_document;
class xml_node;
}

class TWireUserLibGroup;
class TWireUserLibAsset;

// The most libraries one cloud listing takes in (of the public ones, of the user's own),
// and the most of the user's own cloud libraries the group keeps over all listings.
inline constexpr int MaxListedCloudLibs = 200;

// One library of the signed-in user's cloud list (own ones and those shared with them).
struct TWireUserLibSyncInfo {
    QString LibID;
    QString Name;
    QString Description;
    QString Version;
    QString OwnerEmail;
    int SharedCount = 0;
    bool isPublic = false;
};

// One library of the cloud's public list (texts as the service sent them).
struct TWirePublicLibInfo {
    QString LibID;
    QString Name;
    QString Description;
    QString Version;
    int ShareCount = 0;
    QString ThumbURL;
    QString OwnerID;
    QString OwnerEmail;
    QString OwnerName;
    bool IsAdd = false;
    QString PreviewURL;
};

// The in-memory mirror of one "lib" element of the group index (texts decoded).
struct TWireUserLibInfo {
    QString ID;
    QString Name;
    QString Description;
    QString LibID;
    QString Version;
    QString OwnerID;
    QString OwnerEmail;
    QString OwnerName;
    int ShareCount = 0;
    bool IsShared = false;
    bool IsShow = true;
    bool IsDeleted = false;
    bool IsMotified = false;
    bool IsNeedDownLoad = false;
    bool IsCloudDeleted = false;
    bool IsPublicLib = false;
    bool IsAddPublicLib = false;
    bool IsThumbMotified = false;
    // Where the service shows a public library in the web browser.
    QString PreviewURL;
    // The public thumbnail's address of the last public list; not stored.
    QString ThumbURL;
};

struct TWireComponentInfo {
    QString ID;
    QString Name;
    bool IsDeleted = false;
    QDateTime CreateTime;
    int Owner = 0;
};

// One component of a library: its sheet file, its name and its thumbnail.
class TWireUserLibComAsset {
public:
    explicit TWireUserLibComAsset(TWireUserLibAsset* ALib) : FLib(ALib) {}
    // False (and the thumbnail file removed) when the sheet file is missing; a thumbnail
    // that cannot be read leaves Thumb null.
    bool Load(const QString& AID);
    bool CheckAsset() const;
    QString SheetFile() const;
    // The sheet for insertion into a page: every picture it names is handed out as a
    // copy of its own in the temp folder; a picture named outside the library folder is
    // dropped. Raises ETavrenError when the sheet is gone or cannot be read.
    QString GetData() const;
    TWireUserLibAsset* Lib() const { return FLib; }

    TWireComponentInfo Info;
    QImage Thumb;

private:
    TWireUserLibAsset* FLib;
};

class TWireUserLibAsset : public IWireUserLibTarget {
public:
    // Reads the library's "lib" element from the group index; a new identifier when empty.
    TWireUserLibAsset(const QString& ALibID, TWireUserLibGroup* AGroup);
    ~TWireUserLibAsset() override;

    // Reads the components once (newest first); false when already loaded.
    bool Load();
    // Reads the library's element and its components again.
    bool ReLoad();
    TWireUserLibComAsset* FindComAsset(const QString& AID) const;
    // Takes the component out of the library: its entry stays in the library index
    // marked deleted, its files go. False when it is not one of this library's or the
    // index cannot be written (then nothing changed).
    bool Remove(TWireUserLibComAsset* ACom);
    // Gives the component a new name under a new identifier (the cloud sees one removed
    // and one added). Its files are copied to the new names first and the old ones
    // removed only once the index lists the new entry: a failure leaves it as it was.
    bool Rename(TWireUserLibComAsset* ACom, const QString& AName);
    // Stores the entry as a new component (pictures copied into the library) and answers
    // it; none when the library folder is missing. Raises EFileNotFoundError for a picture
    // file that cannot be copied, ETavrenError for other failures.
    TWireUserLibComAsset* Add(const TWireUserLibComAssetEntry& AEntry);
    void AddComAsset(const TWireUserLibComAssetEntry& AEntry) override;
    // While a batch lives (batches nest), components added are entered in the library index
    // together when the outermost one ends: their files are flushed to disk once and the
    // index written once (atomically, as always), not once per component. Any other change
    // of the index meanwhile enters those pending first.
    class TAddBatch {
    public:
        explicit TAddBatch(TWireUserLibAsset* ALib);
        ~TAddBatch();
        TAddBatch(const TAddBatch&) = delete;
        TAddBatch& operator=(const TAddBatch&) = delete;

    private:
        TWireUserLibAsset* FLib;
    };
    int GetAvailableComCount() const;
    // The most components a library holds.
    static constexpr int kMaxComs = 500;
    // Hands each picture file to AProc (which adds it to this library) until the library
    // is full; more than 100 files at once are refused whole. The user is told how it
    // went. Answers how many files were handed on.
    int ImportPictures(const QStringList& AFiles, const std::function<void(const QString&)>& AProc);
    // The signed-in user may change every library but a subscribed public one.
    bool CheckPermission() const { return !Info.IsPublicLib; }
    bool CheckUserLib() const;
    bool IsLoad() const { return FIsLoad; }
    const std::vector<std::unique_ptr<TWireUserLibComAsset>>& AssetList() const { return FAssetList; }

    QString GetPath() const;
    QString GetIndexPath() const;
    QString GetThumbFile() const;

    // ---- cloud sync ----
    // The patch a sync sends: "upload.zip" in the library folder, holding the index reduced
    // to the components AUpload names, their sheets, thumbnails and pictures, and the
    // library thumbnail when it changed. No file when there is nothing to send. False when
    // it cannot be written (then there is no file either).
    bool BuildUploadZip(const QStringList& AUpload);
    QString UploadZipPath() const;
    // Merges a downloaded patch: its components join the index, their files the folder
    // (only names inside the library folder). False, and the index as it was, when the
    // patch cannot be read.
    bool AfterDownloadUserLibPatch(const QByteArray& AZip);
    // Writes the library folder (its files, thumbnails and pictures; no zips) as a zip at
    // the path: a library file, or the publish zip. False, and the path as it was, on failure.
    bool CompressLib(const QString& APath) const;

    TWireUserLibInfo Info;

private:
    // A component added during a batch, not yet in the index.
    struct TPendingEntry {
        QString ID;
        QString Name;
        QString CreateTime;
        QString Owner;
    };
    void SortByTime();
    // Enters the components added but not yet listed in the index; ASync: their files were
    // written without waiting for the disk (a batch), and are flushed first.
    void EnterPending(bool ASync);
    TWireUserLibGroup* FGroup;
    std::vector<std::unique_ptr<TWireUserLibComAsset>> FAssetList;
    bool FIsLoad = false;
    int FBatchDepth = 0;
    std::vector<TPendingEntry> FPending;
};

// The slow part of importing a library file, done before the group changes: the file is
// read, checked whole (its size and number of entries, its index, a sheet for every
// component the index lists) and unpacked into a folder of its own beside the group's
// libraries. It touches nothing of the group, so Run may go on a worker thread; the
// folder goes with the object unless the group took it over (InstallLib).
class TWireUserLibFileImport {
public:
    // The most entries a library file holds: 500 components, each a sheet, a thumbnail
    // and its pictures, with room to spare.
    static constexpr qint64 kMaxEntries = 10000;

    TWireUserLibFileImport(const QString& AFileName, const QString& AGroupPath);
    ~TWireUserLibFileImport();
    TWireUserLibFileImport(const TWireUserLibFileImport&) = delete;
    TWireUserLibFileImport& operator=(const TWireUserLibFileImport&) = delete;

    // Reads, checks and unpacks the file; false when it is refused (nothing is left of it).
    bool Run();
    bool IsReady() const { return FReady; }
    QString FileName() const { return FFileName; }
    QString GroupPath() const { return FGroupPath; }
    QString Description() const { return FDescription; }
    // Why the file was refused: for the user (empty when the general "damaged file" hint
    // says it) and, always, for the log.
    QString Problem() const { return FProblem; }
    QString Detail() const { return FDetail; }
    // Moves the unpacked folder to the path (on the group's disk): one rename.
    bool MoveTo(const QString& AFolder);

private:
    bool Refuse(const QString& ADetail, const QString& AProblem = QString());
    QString FFileName;
    QString FGroupPath;
    QString FDescription;
    QString FProblem;
    QString FDetail;
    QString FFolder;
    bool FReady = false;
};

class TWireUserLibGroup {
public:
    // The group of the folder given (empty: no signed-in user, nothing is kept); makes the
    // folder and an empty group index when there is none.
    explicit TWireUserLibGroup(const QString& AGroupPath);
    ~TWireUserLibGroup();

    // The group folder of a user: Base64 of the e-mail address's UTF-8 bytes, made safe
    // as one folder name; empty without an address.
    static QString GroupFolderOf(const QString& AEmail);

    QString GetPath() const { return FPath; }
    QString GetIndexPath() const;
    // Reads the group index again; an index that cannot be read is kept aside as
    // Index_<time>.xml and replaced by an empty one. Always true.
    bool Load();
    void Clear();
    // Where the last Load kept an unreadable group index; empty when it was readable.
    QString IndexBackup() const { return FIndexBackup; }
    // Creates a library with the thumbnail given (the built-in one when null) and answers
    // its identifier (empty on failure). AWithFolder false makes only its entry: a public
    // library the service lists gets its folder once it is subscribed and downloaded.
    QString Add(const QString& AName, const QString& ADescription, const QImage& AThumb = QImage(), bool AWithFolder = true);
    TWireUserLibAsset* CreateLib(const QString& AName, const QString& ADescription, const QImage& AThumb = QImage());
    TWireUserLibAsset* FindLib(const QString& ALibGuid) const;
    const QList<TWireUserLibAsset*>& UserLibList() const { return FUserLibList; }
    const QList<TWireUserLibAsset*>& ShowUserLibList() const { return FShowUserLibList; }
    // Sets "ismotified" of the library's element; false when it cannot be written.
    bool MarkModified(const QString& ALibGuid);
    // New name and description (and a new thumbnail, already written to the library's
    // thumbnail file, when AIsThumbMotified); false when the group index cannot be written.
    bool EditLibInfo(const QString& ALibGuid, const QString& AName, const QString& ADescription, bool AIsThumbMotified);
    // Shows or hides the library in the side panel.
    bool ShowLib(const QString& ALibGuid, bool AIsShow);
    // Removes the library: its element leaves the group index (or is marked deleted) and
    // then its folder goes. False when the index cannot be written (nothing changed).
    bool RemoveLib(TWireUserLibAsset* ALib, bool AIsDeleteXmlNode);
    // Writes the library folder as a library file (a zip); false (and no file) on failure.
    bool ExportLib(const QString& ALibGuid, const QString& AFileName);
    // Makes a new library, named after the file, of a library file. None when the file is
    // not a library file or is damaged (ADetail tells why for the log, AProblem for the
    // user, empty when the general hint says it); nothing is left of a failed import.
    TWireUserLibAsset* ImportLib(const QString& AFileName, QString* ADetail = nullptr, QString* AProblem = nullptr);
    // The quick part of an import on the group: a new library, named after the file,
    // takes the folder that Run unpacked. None (and nothing changed) when Run refused the
    // file, it was unpacked for another group or the library cannot be made.
    TWireUserLibAsset* InstallLib(TWireUserLibFileImport& AImport, QString* ADetail = nullptr, QString* AProblem = nullptr);
    // The extension of library files.
    static QString LibFileExt() { return QStringLiteral(".wfl"); }

    // ---- what cloud operations record (false when no library has the ID or the group
    // index cannot be written) ----
    // The cloud list: new libraries become known (to download), own ones take their
    // share count. ADeleted gets the libraries shared before that the list lacks. New
    // ones are left out (and the log says how many) once the group holds
    // MaxListedCloudLibs libraries of the user's own cloud list.
    bool AfterGetAllCloudUserLibInfoComplete(const std::vector<TWireUserLibSyncInfo>& AList);
    // The library is gone from the cloud (or no longer shared): marked so, hidden, its
    // folder kept.
    bool AfterCheckSyncInfoDeleted(const QString& ALibGuid);
    // The downloaded library zip replaces the library folder's content.
    bool AfterDownloadUserLibComplete(const QString& ALibGuid, const QByteArray& AZip);
    // A sync reply: removes the components ADelete names, builds the upload patch of
    // AUpload, installs the merged index and the version. The library stays marked
    // changed while a patch is still to be sent.
    bool AfterGetUserLibSyncInfoComplete(const QString& ALibGuid, const QString& AVersion, const QString& ANewIndex,
                                         const QStringList& ADelete, const QStringList& AUpload);
    bool AfterUploadUserLibPatchComplete(const QString& ALibGuid, const QString& AVersion, const QString& ANewIndex);
    bool AfterPublishComplete(const QString& ALibGuid, const QString& ACloudID, const QString& AVersion);
    bool AfterUnpublishUserLibComplete(const QString& ALibGuid);
    bool AfterGetShareUsersComplete(const QString& ALibGuid, int ACount);
    // The public list: known libraries take the service's view of them (name, owner,
    // subscription, preview address), new ones become known, to download and hidden unless
    // the signed-in user owns them. The user's own local library stays their own. An entry
    // whose cloud identifier is not a plain one is skipped.
    bool AfterGetAllPublicLibInfoComplete(const std::vector<TWirePublicLibInfo>& AList);
    // A public library the service no longer lists: its entry and folder go.
    bool AfterCheckLocalPublicLibDeleted(const QString& ALibGuid);
    // The subscription is recorded (ASubscribed) or taken back after a failed download.
    bool AfterCheckDownloadPublicLibComplete(const QString& ALibGuid, bool ASubscribed = true);
    // Where the public libraries' thumbnails are kept, beside the users' groups.
    QString PublicThumbFolder() const;
    // The downloaded thumbnail of the public library with that cloud identifier; empty
    // when the identifier is not a plain one.
    QString PublicThumbFile(const QString& ACloudID) const;
    // The publish zip "templib.zip" of the library; empty when it cannot be made.
    QString CompressLib(const QString& ALibGuid);

    // Who owns what is added (the signed-in user).
    QString OwnerID;
    QString OwnerEmail;
    QString OwnerName;

private:
    void SortByName();
    // Changes the library's element of the group index; false when it is missing or the
    // index cannot be written.
    bool UpdateLibNode(const QString& ALibGuid, const std::function<bool(pugi::xml_node&)>& AChange);
    // Writes a public library's entry from the cloud's view of it and loads it again.
    bool RewritePublicLib(TWireUserLibAsset* ALib, const TWirePublicLibInfo& ACloud, bool AIsNew);
    // The entry of a new library of the signed-in user, appended to the group index.
    pugi::xml_node AppendLibNode(pugi::xml_document& ADoc, const QString& AID, const QString& AName,
                                 const QString& ADescription) const;
    // A public library's entry as the cloud sees it; a new one also to download, shown
    // only when the signed-in user owns it.
    void WritePublicLibNode(pugi::xml_node& ANode, const TWirePublicLibInfo& ACloud, bool AIsNew) const;
    // Loads a library whose entry was rewritten again, with the thumbnail address given.
    void ReloadRewritten(TWireUserLibAsset* ALib, const QString& AThumbURL);
    QString FPath;
    QString FIndexBackup;
    QList<TWireUserLibAsset*> FUserLibList; // owned
    QList<TWireUserLibAsset*> FShowUserLibList;
};
