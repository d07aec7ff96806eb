#pragma once
// Export jobs: the frame that walks project tree nodes and ends with exactly one outcome
// (success, failure with a text, or cancellation), the same frame with a full-screen
// progress prompt, and the picture export that writes one image per page into a folder
// tree mirroring the project tree.
//
// A picture export never leaves half an output behind: every picture is written into a
// staging folder beside the target first and only moved into place once all pages are
// done. A cancelled or failed export leaves the target folder as it was.
#include <QByteArray>
#include <QHash>
#include <QList>
#include <QPointer>
#include <QSet>
#include <QString>
#include <functional>
#include <memory>
#include <vector>

#include "Tavren/UWireTypes.h"
#include "editor/canvas/UWireShellFrame.h"

class QWidget;
class TFullScreenAlertWindow;
class TPageRenderPool;
class TWirePageCache;
class TWirePageCacheQueryParameter;
class TWireAbstractNode;
class TWirePage;
class TWirePageWorker;

using TExportProgress = std::function<void(int ATotal, int ACurrent, TWireAbstractNode* ANode)>;

class TExportBase {
public:
    // Both are required ("Parameter is null." otherwise).
    TExportBase(TWirePageWorker* APageWorker, const QList<TWireAbstractNode*>& AList);
    virtual ~TExportBase();
    TExportBase(const TExportBase&) = delete;
    TExportBase& operator=(const TExportBase&) = delete;

    // Runs the job to its end (nothing for an empty list). With AutoRelease the job is
    // freed when it returns: the caller must not touch it afterwards.
    virtual void Start();
    // Stops before the next page; AProc runs once the job has ended.
    void Cancel(std::function<void()> AProc = nullptr);

    bool IsRunning() const { return FIsRuning; }
    bool IsCancel() const { return FIsCancel; }
    bool AutoRelease() const { return FAutoRelease; }
    void SetAutoRelease(bool AValue) { FAutoRelease = AValue; }
    std::function<void()> SuccessProc;
    std::function<void(const QString&)> FailProc;
    TExportProgress ProgressProc;
    std::function<void()> BeforeProc;
    std::function<void()> AfterProc;

protected:
    virtual void DoStart();
    virtual void DoBeforeExport();
    virtual void DoAfterExport();
    virtual void DoExport() = 0;
    virtual QString GetExportFileName(const QString& AFolder, const QString& AName, int AIndex);
    virtual void DoCountPages();
    virtual void DoProgress(TWireAbstractNode* ANode);
    static void ProcessMessages();

    TWirePageWorker* FPageWorker;
    QList<TWireAbstractNode*> FList;
    bool FIsRuning = false;
    bool FIsCancel = false;
    bool FAutoRelease = false;
    TWirePage* FCurrentPage = nullptr;
    std::function<void()> FCancelProc;
    int FPageTotalCount = 0;
    int FCurrentExportIndex = 0;
};

class TExportAlertBase : public TExportBase {
public:
    using TExportBase::TExportBase;
    ~TExportAlertBase() override;
    bool ShowPrompt() const { return FShowPrompt; }
    void SetShowPrompt(bool AValue) { FShowPrompt = AValue; }
    TFullScreenAlertWindow* PromptAlert() const;

protected:
    void DoBeforeExport() override;
    void DoAfterExport() override;
    virtual void DoShowPrompt();
    virtual void DoHidePrompt();
    virtual void DoUpdatePrompt(const QString& ATitle, const QString& AInfo);

    bool FShowPrompt = false;
    QPointer<TFullScreenAlertWindow> FPromptAlert;
    float FPageScale = 1.0f;
};


struct TExportPictureSetting {
    TProjectTreeScope Scope{};
    QString FilePath;
    float Scale = 1.0f;
    int CustomWidth = 0;
    bool Transprant = false;
    bool CompleteOpenFolder = false;
    bool ShowFacade = false;
    bool AutoAddSerialNumber = false;
    bool AutoSortPage = false;
    bool AddBorder = false;
    bool IncludOutComs = false;
    bool IncludeCommentComs = false;
    bool IncludeOutCommentComs = false;
    int TotalPages = 0;
    QString FileExtension = QStringLiteral(".png");
    int Quality = -1;
    bool IncludeChildPage = false;
    bool OverrideSave = false;
    bool IsEffectiveArea = false;
    TBounds Margin;
    TShellOS ShellOS = TShellOS::SoIOS;
    TShellDrawMode ShellDrawMode = TShellDrawMode::SmNormal;
    bool IShowHidePage = false;
    bool IsShowPageParentHidden = false;
};

namespace ExportPictures {
// The scale a page is exported at: phone and pad pages are kept within 6,000 pixels a side.
float AdjustPageScale(TWirePlatform APlatform, float AScale, QSizeF APageSize, const TBounds& AShellPadding,
                      bool AShowFacade, bool AIncludOutComs, const QRectF& AValidRect);
// The node's outline number such as 1.2.3 (from its place in the tree when the page tree
// has not numbered it); empty for the tree's root.
QString OutlineNumber(const TWireAbstractNode* ANode);
// Writes a file of the export; raises ETavrenError with a message for the user (a full
// disk, a file that cannot be written).
void WriteExportFile(const QString& AFileName, const QByteArray& AData);
// What writes the bytes: 0, or the errno of the failing call. Tests replace it to
// simulate failures such as a full disk; an empty function restores the default.
using TFileWriter = std::function<int(const QString& AFileName, const QByteArray& AData)>;
void SetFileWriter(TFileWriter AWriter);
// How the finished export's folder is shown; tests replace it.
void SetShowFolder(std::function<void(const QString&)> AProc);
} // namespace ExportPictures

class TExportPicture : public TExportAlertBase {
public:
    using TExportAlertBase::TExportAlertBase;
    ~TExportPicture() override;

    void Start() override;
    const TExportPictureSetting& Setting() const { return FSetting; }
    void SetSetting(const TExportPictureSetting& AValue) { FSetting = AValue; }
    // The files the last run wrote (final paths), in page order.
    const QStringList& WrittenFiles() const { return FWritten; }

    // A path not handed out before in this run: a.png, a(1).png, a(2).png...
    QString MakeUniqueName(const QString& APath, bool AIsFile);

protected:
    void DoStart() override;
    void DoExport() override;
    QString GetExportFileName(const QString& AFolder, const QString& AName, int AIndex) override;
    void DoProgress(TWireAbstractNode* ANode) override;

private:
    struct TPlannedPage {
        TWirePage* Page = nullptr;
        QString Path;
    };
    void ExportNodes(const QList<TWireAbstractNode*>& AList, const QString& AFolder);
    void ExportPage(TWireAbstractNode* ANode, const QString& AFolder, int AIndex);
    void WritePages();
    void DrawPages(const std::vector<const TPlannedPage*>& APages);
    void WriteCachedPage(const TPlannedPage& APlanned, TWirePageCache& AEntry);
    void WriteStaged(const QString& AStaged, const QByteArray& ABytes);
    QString StagedPath(const TPlannedPage& APlanned) const;
    void Commit();
    float PageScaleOf(TWirePage* APage) const;
    void FillQuery(TWirePageCacheQueryParameter& AQuery, float AScale) const;
    void Rollback();

    TExportPictureSetting FSetting;
    int FDigits = 2;
    QHash<QString, int> FFileCounter;
    QSet<QString> FHandedOut;
    std::vector<TPlannedPage> FPlan;
    QString FStaging;
    QString FCreatedTarget;
    QStringList FWritten;
    std::unique_ptr<TPageRenderPool> FPool;
};

// Runs an export command with the three tiers of its errors: a plain notice is shown; an
// error fit to show is shown and reported under the log key; anything else is reported and
// the generic failure text shown.
void RunExportCommand(const QString& ALogKey, const QString& AGenericFailure, const std::function<void()>& AWork);
