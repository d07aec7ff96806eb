#pragma once
// The one entry point of the template catalogue: fetches categories and lists from the
// template service and merges them into the local index, fetches the page-template list
// page by page, and forwards downloads and uploads. While the service has listed no
// template of a kind (offline, or before its first answer), the program's own built-in
// templates of that kind and their categories stand in; their files are written on the
// spot. TTemplateListItem shows one template in a list: its thumbnail (asked for once when
// missing), its title and its download progress.
#include "online/UWireTemplateFileManager.h"
#include "online/UWireTemplateSyncManager.h"

#include <QImage>
#include <QListWidgetItem>
#include <QObject>
#include <memory>

class TTemplateManager {
public:
    // The page-template list is asked for page by page: never more pages than this, and
    // never past a page that brought nothing, whatever total the service reports.
    static constexpr int KMaxPageRequests = 100;

    TTemplateManager();
    ~TTemplateManager();

    // Every template on offer: the index's, with the built-in ones of each kind the index
    // holds none of.
    QList<TAbstractTemplate> TemplateList() const;
    QList<TTemplateTypeIDItem> ProjectCategoryList() const;
    QList<TTemplateTypeIDItem> SampleCategoryList() const;
    QList<TTemplateTypeIDItem> PageFunctionList() const;

    // Asks for the project, sample and page categories at once; each answer replaces its
    // kind in the index. Failures change nothing and are not reported.
    void GetTemplateCategory(QObject* AComponent);
    // Fetches the list of the kind and merges it; ACallBackProc runs in every case.
    void GetTemplateListFromServer(QObject* AComponent, std::function<void()> ACallBackProc);
    void GetSampleListFromServer(QObject* AComponent, std::function<void()> ACallBackProc);
    // Fetches the page-template list from page PageIndex() on, then merges it; a failure
    // ends the fetch without merging. One fetch at a time.
    void GetPageListFromServer(QObject* AComponent, std::function<void()> ACallBackProc);
    // The next fetch starts again at page 1.
    void CleanPageTemplateInfo();
    int PageIndex() const { return FIndex; }

    void DownloadTemplate(QObject* AComponent, const TAbstractTemplate& ATemplate,
                          TTemplateSyncManager::TProcessProc AProcessProc, TTemplateSyncManager::TResultProc AResultProc);
    void DownloadThumb(QObject* AComponent, const TAbstractTemplate& ATemplate,
                       TTemplateSyncManager::TProcessProc AProcessProc, TTemplateSyncManager::TResultProc AResultProc);
    void Upload(QObject* AComponent, const QString& AZipPath, const TTemplateUploadOptions& AOptions,
                TTemplateSyncManager::TUploadProc ACallBackProc);

    // -2 for the "All" title, -1 when no category of the kind on offer has the title.
    int GetTemplateTypeIDByTitle(TTemplateCategory ATemplateType, const QString& ATitle) const;
    QString GetTemplateTypeTileByID(TTemplateCategory ATemplateType, int AID) const;

    TTemplateFileManager& FileManager() { return *FFile; }
    // Grows whenever what is on offer changes, so that a dialog lists anew only then.
    int Revision() const { return FRevision; }

private:
    void DoGetListFromServer(QObject* AComponent, TWireTemplateType AType, std::function<void()> ACallBackProc);
    void DoGetPage(QObject* AComponent, std::function<void()> ACallBackProc);
    // Merges into the index and saves it; a file that cannot be deleted ends the merge
    // and is logged.
    void Merge(TWireTemplateType AType, const QList<TAbstractTemplate>& AList);
    bool ServedAny(TWireTemplateType AType) const;
    QList<TTemplateTypeIDItem> CategoriesOnOffer(TTemplateCategory AKind) const;

    int FIndex = 1;
    int FRevision = 0;
    QList<TAbstractTemplate> FPageList;
    std::unique_ptr<TTemplateFileManager> FFile;
};

// The single manager, made on first use; FreeTemplateManager writes its index and frees
// it (the main window does when it closes).
TTemplateManager* TemplateManager();
void FreeTemplateManager();

// The kind of categories a template of this type is listed under.
TTemplateCategory CategoryKindOf(TWireTemplateType AType);

// One template in a list: its thumbnail when downloaded, else a picture of ours while the
// thumbnail is asked for (once per item, and only when the template names one).
class TTemplateListItem : public QObject, public QListWidgetItem {
    Q_OBJECT
public:
    TTemplateListItem(QListWidget* AList, const TAbstractTemplate& ATemplate);

    const TAbstractTemplate& Template() const { return FTemplate; }
    void SetTemplate(const TAbstractTemplate& AValue);
    // Download progress in percent, shown after the title.
    void SetProcess(int APercent);
    bool IsRequest() const { return FIsRequest; }
    const QImage& Bitmap() const { return FBitmap; }

    // The room a list gives each template's picture (the pictures are drawn this size).
    static QSize ThumbSize() { return QSize(160, 200); }
    // The pictures of the blank entry and of a template without a thumbnail.
    static QImage EmptyPicture();
    static QImage PlaceholderPicture();

private:
    void LoadThumbBitmap();
    void SetBitmap();
    // The icon: the bitmap fitted to the room a list gives it.
    void ShowBitmap();

    TAbstractTemplate FTemplate;
    bool FIsRequest = false;
    QImage FBitmap;
    // Counts the reads of the thumbnail: a read that a newer one overtook is not shown.
    quint64 FLoadTicket = 0;
};
