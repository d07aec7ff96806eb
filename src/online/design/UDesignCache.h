#pragma once
// The design panel's local copy: the user's library list and the selected library (JSON
// index files in the user's plug-in folder), the cached pictures and packages (fetched
// through the download queue), which cached files went stale when a library came again,
// and the component package, the zip in which components travel to and from the service.
#include "online/design/UDesignTypes.h"

#include <QObject>
#include <QString>
#include <QStringList>
#include <memory>
#include <vector>

class TWireComponent;

class TDesignResourceCache {
public:
    TDesignResourceCache() = default;
    ~TDesignResourceCache();
    TDesignResourceCache(const TDesignResourceCache&) = delete;
    TDesignResourceCache& operator=(const TDesignResourceCache&) = delete;

    // The list file, then the selected library's file.
    void Load();
    // The library's file becomes the selected library; false when it cannot be read.
    bool LoadLib(const QString& ALibID);
    // Writes the list file (nothing while the list is empty); false on failure.
    bool SaveLibs();
    // Writes the selected library's file, when there is one.
    bool SaveLib();
    void Clear();

    const std::vector<TLibRec>& Libs() const { return FLibs; }
    // Replaces the list; the folders of libraries that left it are deleted.
    void SetLibs(const std::vector<TLibRec>& ALibs);
    TLibData* SelectedLib() const { return FSelectedLib.get(); }
    // Takes the library (freeing the previous one) and, when given, its ID as the selected ID.
    void SetSelectedLib(std::unique_ptr<TLibData> ALib);
    TEntityType SelectedType() const { return FSelectedType; }
    void SetSelectedType(TEntityType AValue) { FSelectedType = AValue; }
    QString SelectedLibID() const { return FSelectedLibID; }
    void SetSelectedLibID(const QString& AValue) { FSelectedLibID = AValue; }

private:
    void LoadLibIndex();
    bool LoadLibData(const QString& ALibID);

    std::vector<TLibRec> FLibs;
    std::unique_ptr<TLibData> FSelectedLib;
    TEntityType FSelectedType = TEntityType::rtLogo;
    QString FSelectedLibID;
    QString FIndexFile;
};

class TDesignImgCache : public QObject {
public:
    static TDesignImgCache* I();

    // Hands the callback the local file and thumbnail, fetching them first when needed
    // (the callback then runs later, unless AOwner went first).
    void QueryImageCache(QObject* AOwner, TImageResData* ARes, TCacheCallBack ACallback);
    void QueryComCache(QObject* AOwner, TComResData* ARes, TCacheCallBack ACallback);
    // Deletes the cached files of the resources of LibID.
    void ClearCacheByDelIDs(const QStringList& AIDs);
    void Clear();

    QString LibID() const { return FLibID; }
    void SetLibID(const QString& AValue) { FLibID = AValue; }
    QString UserName() const { return FUserName; }
    void SetUserName(const QString& AValue) { FUserName = AValue; }

private:
    TDesignImgCache() = default;
    QString FLibID;
    QString FUserName;
};

// Marks which pictures of the new library must be fetched again and lists the IDs whose
// cached files are to go (resources and sections that left the library).
void CompareLibImages(const TLibData* AOld, TLibData* ANew, QStringList& AIDs);
// Every picture resource is current (after loading a library from the cache).
void ResetImageUpdateFlags(TLibData* ALib);

// The picture folder inside a component package.
inline constexpr const char* KComPackagePictureFolder = "0EDCD3EB-42DB-412B-9411-E5DD751EB4BA";
// A new package (in the temporary folder) of the selection of the component's group;
// empty when there is nothing to pack. Raises ETavrenError when it cannot be written.
QString WriteComPackage(TWireComponent* ACom);
// The component sheet of a package, its pictures unpacked into DesignUnpackFolder() and
// named by copies in the page's picture store (which outlive that folder); empty for a
// missing file. The package is read through the bounded archive reader and only bare
// picture names are accepted. Raises EZipArchiveError for an unreadable package or a
// missing entry, Exception for a picture name with a path.
QString ReadComPackage(const QString& APackage);
// The temporary folder that packages are unpacked into while the panel is open (a new
// one after each clearing), and its removal, when the panel closes.
QString DesignUnpackFolder();
void ClearDesignUnpackFolder();
