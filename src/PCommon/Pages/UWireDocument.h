#pragma once
// The project document: the one code that reads and writes the project archive. While a
// project is open it keeps three stores apart: the archive (reached through the strategy
// only during an open or a write), the in-memory data store of page entries, and the
// image cache folder on disk into which the archive's pictures are extracted.
#include <QByteArray>
#include <QString>
#include <QStringList>
#include <functional>
#include <memory>
#include <optional>
#include <pugixml.hpp>

#include "PCommon/Pages/UWireAbstractDocument.h"
#include "PCommon/Pages/UWirePageInterface.h"

enum class TDocumentOpenPlatform { opDesktop, opMobile };
enum class TDocumentType { dtNormal, dtBackup, dtFragment };
enum class TDocumentStatus { dsNormal, dsOpening, dsSaving };

// The archive folders of thumbnails and image assets.
inline const QString ThumbFolderName = QStringLiteral("9A5BF20F-8912-4F74-9E2A-3A99ECE6F33E");
inline const QString AssetFolderName = QStringLiteral("0EDCD3EB-42DB-412B-9411-E5DD751EB4BA");
inline const QString IndexEntryName = QStringLiteral("Main.wfk");
inline const QString PreviewEntryName = QStringLiteral("Config/Preview.xml");
inline const QString ColorsEntryName = QStringLiteral("Config/Colors.xml");
inline const QString LinkSourceEntryName = QStringLiteral("Config/ComLinkSource.xml");

class TWireDocument : public TWireAbstractDocument {
public:
    TWireDocument();
    ~TWireDocument() override;

    IDocumentDataStore* GetDataStore() override { return FDocumentDataStore.get(); }
    void ResolvePageImages(TWireAbstractPage* APage) override;
    void SavePageToDataStore(TWireAbstractPage* APage) override;
    void SetLastOpenPage(TWirePage* APage) override;
    void UpdateTitleByFileName(const QString& AFileName);

    // Reads a backup or other file by path; failures raise EIngoreInfoError with the
    // read-error text and the reason.
    void Open(const QString& AFilename);
    // Reads the whole project from the archive in AStream. With omReadWrite the archive
    // may be rewritten (version stamps), so AStream then receives its new bytes.
    void Open(QByteArray* AStream, TDocumentOpenMode AOpenMode, const QString& AWithoutExtensionFilename);
    // Writes the project into the archive in AStream: every page and master with
    // IsAlwaySave, else only the modified ones. IsUpdateModified makes the save final.
    void Write(QByteArray* AStream, bool IsAlwaySave, bool IsUpdateModified);
    // Only the listed pages and masters, with the whole index; modified flags stay.
    void ExtractPagesData(QByteArray* AStream, const QStringList& APageArray, const QStringList& AMasterArray);
    void RestoreBeforeSaveNodeModified();

    // ---- team merges (the archive in AStream is rewritten)
    // The archive's index with the deleted records moved back into the tree lists; none
    // when the archive has no readable index.
    std::optional<QByteArray> EnterpriseGetMainIndexFilePath(QByteArray* AStream);
    // Replaces the archive's index by AIndexStream, with its deleted records moved into
    // "deletes" and the archive's own trash kept.
    void EnterpriseUpdateIndexData(QByteArray* AStream, const QByteArray& AIndexStream);
    // Stores every entry of the archive in AUpdateStream (an index is merged as above),
    // then deletes the page files and thumbnails of the removed pages outside the trash.
    // AProgress, when given, hears the entries stored so far and their number.
    void EnterpriseUpdatePagesData(QByteArray* AStream, const QByteArray& AUpdateStream,
                                   const QStringList& ARemovePages, bool AIsIndexFile,
                                   const std::function<void(int ADone, int ATotal)>& AProgress = {});
    void MergeLocalTrash(QByteArray& AIndexStream);
    void ExtractDeleteData(QByteArray& AIndexStream);
    static void MergeDeletedIntoIndex(QByteArray& AStream);

    bool IsNeedUpdateIndexData() const;
    bool IsNeedUpgradePageData() const;

    TDocumentOpenMode OpenMode() const { return FOpenMode; }
    TDocumentOpenPlatform OpenPlatform() const { return FOpenPlatform; }
    void SetOpenPlatform(TDocumentOpenPlatform AValue) { FOpenPlatform = AValue; }
    TDocumentType DocumentType() const { return FDocumentType; }
    void SetDocumentType(TDocumentType AValue) { FDocumentType = AValue; }
    TDocumentStatus DocumentStatus() const { return FDocumentStatus; }
    // The page and master entries the index lists that the archive lacked at the last
    // open: each opened as a new blank page.
    const QStringList& MissingPageEntries() const { return FMissingPageEntries; }

    // ---- image assets
    TDocumentImageList* ImageList() const { return FImageList.get(); }
    TImageCacheEntity* FindImageEntity(const QString& AKey) const { return FImageList->Items(AKey); }
    // A new entity for a picture file: its key and a copy of the file in the cache.
    std::shared_ptr<TImageCacheEntity> CreateImageEntity(const QString& AFileName);
    void SavePageImages(TWireAbstractPage* APage, bool IsAlwaySave);
    void SaveImageEntityToZip(const TImageCacheEntity& AEntity);
    void CleanupUnusedImages();
    void ClearImages() { FImageList->Clear(); }

    // The shared folder into which assets are extracted.
    static QString ImageCacheFolder();
    // Keys are an upper-case MD5 digest and an extension; only such a key may name a
    // file in the cache (any other text could reach outside it).
    static bool IsValidImageKey(const QString& AKey);
    static QString ImageKeyOfFile(const QString& AFileName);
    // The progress an upgrade stage reports: stage 0 fills 0-52, 1 52-70, 2 70-85, 3
    // 85-100. Raises for another stage.
    static int StagePercent(int AStage, int ATotal, int ACurrent);

private:
    void BeginArchiveAccess(QByteArray* AStream);
    void EndArchiveAccess(bool ACommit);
    void SetDocumentStatus(TDocumentStatus AValue);
    void OpenOnce(QByteArray* AStream, TDocumentOpenMode AOpenMode, const QString& AWithoutExtensionFilename);
    void InternalOpen(const QString& AWithoutExtensionFilename);
    // The receiver of upgrade events: none while older data is converted only in memory.
    IDocumentUpdateNotify* UpgradeNotify() const;
    void LoadIndexXml();
    QStringList UpgradePageData();
    void LoadUpgradedPages(const QStringList& AIDs);
    void SaveIndexXml(bool AMerge);
    void ReadImagesIndex();
    void LoadResourcesToDataStore();
    void CheckEmptyPageSourceAndNewPageSource();
    void ReadConfigFiles();
    void DoOpenAfterSaveAllPageToDataStore();
    void StorePageToDataStore(TWireAbstractPage* APage);
    void ResetAllNodeModified();
    void DoUpdateProgress(int AStage, int ATotal, int ACurrent);

    QList<TWireAbstractNode*> InternalExtractSaveNodes(bool IsAlwaySave) const;
    void InternalWrite(QByteArray* AStream, bool IsAlwaySave, bool AExtractMode, const QList<TWireAbstractNode*>& ANodes,
                       bool IsUpdateModified);
    void SaveNodeData(TWireAbstractPage* APage, bool IsAlwaySave);
    void RemoveDeletedEntries();
    void CreateIndexXml(const QString& AID, const QString& ATitle);
    void WriteIndexAndConfig(bool AExtractMode);
    void ExtractAssetToCache(const QString& AKey, const QString& APath);
    std::optional<QByteArray> LoadIndexStream();
    void MergeIndex(QByteArray AIndexStream);

    std::unique_ptr<TDocumentImageList> FImageList;
    // By ID: a node may be freed before the next save.
    QStringList FPreviousModified;
    QStringList FPreviousRemoved;
    std::unique_ptr<IDocumentStrategy> FDocumentStrategy;
    std::unique_ptr<IDocumentDataStore> FDocumentDataStore;
    std::unique_ptr<pugi::xml_document> FXmlDocument;
    TDocumentOpenMode FOpenMode = TDocumentOpenMode::omRead;
    TDocumentOpenPlatform FOpenPlatform = TDocumentOpenPlatform::opDesktop;
    TDocumentType FDocumentType = TDocumentType::dtNormal;
    TDocumentStatus FDocumentStatus = TDocumentStatus::dsNormal;
    bool FArchiveOpen = false;
    // A read-only open converts older data in a copy of the archive, telling nobody.
    bool FConvertingInMemory = false;
    // StartUpdate was sent during this open: EndUpdate follows however it ends.
    bool FUpgradeAnnounced = false;
    QStringList FMissingPageEntries;
};
