/*
 * Runs an export from start to finish and writes project pages as picture files. TExportBase fixes
 * the order of steps and callbacks, TExportAlertBase puts a cancellable prompt round them, and
 * TExportPicture does the work. It first plans a path for each page, then writes the pictures into
 * a staging folder, and moves them to their final paths once they are all there. Cancelling is a
 * flag, FIsCancel, tested between pages, while errors travel as exceptions. Inside DoExport both
 * end in Rollback, which clears the staging folder away.
 */
#include "PWirefold/Export/UExportUtils.h"

#include <QApplication>
#include <QBuffer>
#include <QDir>
#include <QDirIterator>
#include <QGraphicsScene>
#include <QGraphicsView>
#include <QThread>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QPainter>
#include <QRandomGenerator>
#include <QWidget>
#include <algorithm>
#include <cerrno>
#include <cmath>

#include "Libs/KvComs/UAppStatus.h"
#include "Libs/KvComs/UPromptWindows.h"
#include "PCommon/Language/UMessageID.h"
#include "PCommon/Pages/UWireAbstractDocument.h"
#include "PCommon/Pages/UWirePageDocument.h"
#include "PWirefold/Caches/UWireCache.h"
#include "PWirefold/Caches/UWireCacheAdapter.h"
#include "PWirefold/Export/UPageRenderPool.h"
#include "PWirefold/Export/UPngEncoder.h"
#include "Libs/KvComs/UAlert.h"
#include "Tavren/Service/UWireLoggers.h"
#include "Tavren/Tavren.Error.h"
#include "Tavren/Tavren.Logger.h"
#include "Tavren/Tavren.SystemUtils.h"
#include "Tavren/USysUtils.h"
#include "editor/canvas/UWirePageWorker.h"

namespace {

// The writer is a function static, made on first use and shared by the whole process. While it is
// empty, WriteExportFile uses PicDefaultWrite.
ExportPictures::TFileWriter& PicFileWriter()
{
    static ExportPictures::TFileWriter writer;
    return writer;
}

std::function<void(const QString&)>& PicShowFolderProc()
{
    static std::function<void(const QString&)> proc;
    return proc;
}

[[noreturn]] void PicRaiseWriteError(const QString& AFileName, int AErrno)
{
    if (LastErrorTypeOf(AErrno) == TLastErrorType::ertNotEnoughDiskSpace)
        RaiseTavrenError(FillPercent(MessageTexts[msgExportErrorByNotEnoughDiskSpace], {AFileName}));
    RaiseTavrenError(FillPercent(MessageTexts[msgExportFileCannotWrite], {AFileName}));
}

// Returns 0 on success and a nonzero error code otherwise. A writer given to SetFileWriter must
// keep the same contract, since WriteExportFile raises on anything but 0.
int PicDefaultWrite(const QString& AFileName, const QByteArray& AData)
{
    QFile f(AFileName);
    // A stale errno from an earlier call would be taken for this one's, so it is cleared first. A
    // failure that leaves it at 0 becomes EIO, because 0 would read as success.
    errno = 0;
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return errno ? errno : EIO;
    errno = 0;
    // QFile buffers its data, so a full disk may show only at the flush. A short write counts as a
    // failure too.
    if (f.write(AData) != AData.size() || !f.flush()) {
        // Taken before close, which can change errno.
        const int error = errno ? errno : EIO;
        f.close();
        return error;
    }
    f.close();
    return f.error() == QFileDevice::NoError ? 0 : EIO;
}

// The width for zero-padded page numbers, at least two: 7 pages give 2, 42 give 2 and 150 give 3.
int PicDigitsOf(int ACount)
{
    const int digits = int(QString::number(std::max(ACount, 0)).size());
    return digits == 1 ? 2 : digits;
}

int PicPagesBelow(const TWireAbstractNode* ANode)
{
    return ANode->GetAllNodeCount(false, false, TNodeDataTypes{TNodeDataType::ndtPageData});
}

QString PicJoinPath(const QString& AFolder, const QString& AName) { return AFolder + QLatin1Char('/') + AName; }

// The deepest existing folder above APath, so that folders made for the export can be
// taken away again.
QString PicFirstMissingFolder(const QString& APath)
{
    // Ends as the topmost missing folder: when only /a exists, /a/b/c gives /a/b. It stays empty
    // when APath itself exists.
    QString missing;
    QString path = QFileInfo(APath).absoluteFilePath();
    while (!path.isEmpty() && !QFileInfo(path).exists()) {
        missing = path;
        const QString parent = QFileInfo(path).absolutePath();
        // A root is its own parent, so without this test a path on a missing drive would loop
        // forever.
        if (parent == path)
            break;
        path = parent;
    }
    return missing;
}

} // namespace

// ---- helpers ---------------------------------------------------------------------------

namespace ExportPictures {

// Lowers the scale of large phone and tablet pages so that neither side passes 6000 pixels. A 375
// x 8000 page at scale 2 would be 16000 high, so the result is min(6000 / 375, 6000 / 8000) =
// 0.75, which gives about 281 x 6000. Other platforms keep AScale whatever the size.
float AdjustPageScale(TWirePlatform APlatform, float AScale, QSizeF ASize, const TBounds& APadding, bool AShowFacade,
                      bool AIncludOutComs, const QRectF& AValidRect)
{
    if (APlatform != TWirePlatform::WtMobile && APlatform != TWirePlatform::WtPad)
        return AScale;
    if (AShowFacade)
        // Right and Bottom hold the shell's whole extra width and height.
        ASize += QSizeF(std::round(APadding.Left) + std::round(APadding.Width()),
                        std::round(APadding.Top) + std::round(APadding.Height()));
    // Components outside the page can only enlarge the measured size: a 375 x 800 page with a
    // valid area of 500 x 600 counts as 500 x 800.
    if (AIncludOutComs)
        ASize = QSizeF(std::max(ASize.width(), std::round(AValidRect.width())),
                       std::max(ASize.height(), std::round(AValidRect.height())));
    if (ASize.width() <= 0 || ASize.height() <= 0)
        return AScale;
    if (ASize.width() * AScale > 6000 || ASize.height() * AScale > 6000)
        return float(std::min(6000 / ASize.width(), 6000 / ASize.height()));
    return AScale;
}

// The node's place in the tree, counted from 1: the third child of the root's second child gives
// 2.3. An index title on the node itself takes precedence, and a null node or the root gives an
// empty string.
QString OutlineNumber(const TWireAbstractNode* ANode)
{
    if (!ANode || !ANode->ParentNode())
        return QString();
    if (!ANode->IndexTitle().isEmpty())
        return ANode->IndexTitle();
    QStringList parts;
    // The walk goes upwards, so each number is put in front of those found before. It stops at the
    // root, which has no parent and adds no number.
    for (const TWireAbstractNode* n = ANode; n && n->ParentNode(); n = n->ParentNode())
        parts.prepend(QString::number(n->ParentNode()->NodeItems().indexOf(const_cast<TWireAbstractNode*>(n)) + 1));
    return parts.join(QLatin1Char('.'));
}

void SetFileWriter(TFileWriter AWriter) { PicFileWriter() = std::move(AWriter); }

void WriteExportFile(const QString& AFileName, const QByteArray& AData)
{
    const int error = PicFileWriter() ? PicFileWriter()(AFileName, AData) : PicDefaultWrite(AFileName, AData);
    if (error != 0)
        PicRaiseWriteError(AFileName, error);
}

void SetShowFolder(std::function<void(const QString&)> AProc) { PicShowFolderProc() = std::move(AProc); }

} // namespace ExportPictures

// ---- TExportBase -----------------------------------------------------------------------

TExportBase::TExportBase(TWirePageWorker* APageWorker, const QList<TWireAbstractNode*>& AList)
    : FPageWorker(APageWorker), FList(AList)
{
    // Refused here because the later steps use FPageWorker without testing it.
    if (!APageWorker)
        throw Exception(QStringLiteral("Parameter is null."));
}

TExportBase::~TExportBase() = default;

void TExportBase::ProcessMessages() { QApplication::processEvents(); }

// With an empty list none of the steps or callbacks run, and the object is not released either.
void TExportBase::Start()
{
    if (!FList.isEmpty())
        DoStart();
}

// Only sets the flag; a running export stops at its next test of it. AProc is called at the end of
// DoStart and replaces one given earlier.
void TExportBase::Cancel(std::function<void()> AProc)
{
    FIsCancel = true;
    FCancelProc = std::move(AProc);
}

// Runs the steps in order and then reports the outcome. A cancelled run reports neither success
// nor failure, only FCancelProc, because the other two callbacks require FIsCancel to be false.
void TExportBase::DoStart()
{
    SetAppStatus(TWireAppStatus::asExporting);
    FIsRuning = true;
    // Used on the failure paths, where the page and the prompt still have to be put back. An error
    // in that clean-up is only logged, so that it does not replace the one being reported.
    const auto afterExport = [this] {
        try {
            DoAfterExport();
        } catch (const std::exception& e) {
            TLogger::GetInstance()->Error(QStringLiteral("TExportBase.DoAfterExport: ") + ExceptionMessage(e));
        }
    };
    bool done = false;
    QString failure;
    bool failed = false;
    try {
        DoBeforeExport();
        DoCountPages();
        DoExport();
        DoAfterExport();
        done = true;
    } catch (const ETavrenError& e) {
        afterExport();
        failed = true;
        // Only an ETavrenError hands its text to FailProc. For other exceptions the details go to
        // the logs and FailProc gets an empty string.
        failure = e.Message();
    } catch (const std::exception& e) {
        TWireLogger::Submit(QStringLiteral("TExportBase.DoStart"), ExceptionMessage(e));
        TLogger::GetInstance()->Error(QStringLiteral("TExportBase.DoStart: ") + ExceptionMessage(e));
        afterExport();
        failed = true;
    }
    FIsRuning = false;
    if (done && !FIsCancel && SuccessProc) {
        ProcessMessages();
        SuccessProc();
    }
    if (failed && !FIsCancel && FailProc)
        FailProc(failure);
    if (FIsCancel && FCancelProc)
        FCancelProc();
    // Restored after the callbacks, which therefore still run under asExporting.
    RestoreAppStatus(TWireAppStatus::asExporting);
    // Must stay the last statement, as no member may be touched after it. With FAutoRelease the
    // object has to be made with new, and the caller must not use it once a started export
    // returns.
    if (FAutoRelease)
        delete this;
}

void TExportBase::DoBeforeExport()
{
    if (BeforeProc)
        BeforeProc();
    FCurrentExportIndex = 0;
    // Remembered so that DoAfterExport can reopen this page if the export has loaded another.
    FCurrentPage = FPageWorker->CurrentPage();
}

void TExportBase::DoCountPages()
{
    FPageTotalCount = 0;
    // A listed page counts itself and the pages below it, so one with three pages below adds 4; a
    // folder adds only the pages below it.
    for (TWireAbstractNode* node : FList)
        FPageTotalCount += (node->IsPage() ? 1 : 0) + PicPagesBelow(node);
}

void TExportBase::DoAfterExport()
{
    if (FCurrentPage && FPageWorker->CurrentPage() != FCurrentPage) {
        // The page being left is saved before LoadPage puts another in its place.
        FPageWorker->SavePageComsData(true);
        FPageWorker->LoadPage(FCurrentPage, false, false);
    }
    if (CacheManager())
        CacheManager()->Save();
    if (AfterProc)
        AfterProc();
}

QString TExportBase::GetExportFileName(const QString&, const QString&, int) { return QString(); }

void TExportBase::DoProgress(TWireAbstractNode* ANode)
{
    if (!FIsCancel && ProgressProc)
        ProgressProc(FPageTotalCount, FCurrentExportIndex, ANode);
}

// ---- TExportAlertBase ------------------------------------------------------------------

TExportAlertBase::~TExportAlertBase() { delete FPromptAlert.data(); }

TFullScreenAlertWindow* TExportAlertBase::PromptAlert() const { return FPromptAlert.data(); }

void TExportAlertBase::DoBeforeExport()
{
    // The prompt is shown and painted before the base step, so that BeforeProc already runs with
    // it on screen.
    DoShowPrompt();
    ProcessMessages();
    TExportBase::DoBeforeExport();
}

void TExportAlertBase::DoAfterExport()
{
    // The reverse of DoBeforeExport: the page is reloaded while the prompt is still up, and the
    // prompt goes last.
    TExportBase::DoAfterExport();
    DoHidePrompt();
    ProcessMessages();
}

void TExportAlertBase::DoShowPrompt()
{
    if (!FShowPrompt || FPromptAlert)
        return;
    QWidget* owner = FPageWorker->scene() && !FPageWorker->scene()->views().isEmpty()
                         ? FPageWorker->scene()->views().first()->window()
                         : nullptr;
    FPromptAlert = new TFullScreenAlertWindow(owner);
    FPromptAlert->SetPrompt(MessageTexts[msgExportPictureProgressStart], QString());
    FPromptAlert->SetCanCancel(true);
    // The click is delivered while ProcessMessages runs inside DoProgress, which is why the page
    // loops test FIsCancel straight after that call.
    FPromptAlert->SetOnCancel([this] { Cancel(); });
    FPromptAlert->show();
    FPromptAlert->raise();
    FPromptAlert->repaint();
}

void TExportAlertBase::DoHidePrompt()
{
    if (!FPromptAlert)
        return;
    // Read before the delete, since the prompt cannot be asked for its parent afterwards.
    QWidget* host = FPromptAlert->parentWidget();
    delete FPromptAlert.data();
    if (host)
        host->update();
}

void TExportAlertBase::DoUpdatePrompt(const QString& ATitle, const QString& AInfo)
{
    if (FPromptAlert)
        FPromptAlert->SetPrompt(ATitle, AInfo);
}

// ---- TExportPicture --------------------------------------------------------------------

TExportPicture::~TExportPicture() = default;

void TExportPicture::Start()
{
    ProcessMessages();
    TExportBase::Start();
}

void TExportPicture::DoStart()
{
    ProcessMessages();
    TExportAlertBase::DoStart();
}

// Gives each path of a run once. Three pages titled "a" in one folder become a.png, a(1).png and
// a(2).png, because FFileCounter holds how often the plain path was asked for. FHandedOut holds
// the results themselves, so a number already taken by a page with that very title is skipped.
QString TExportPicture::MakeUniqueName(const QString& APath, bool AIsFile)
{
    const int n = FFileCounter.value(APath, 0);
    FFileCounter.insert(APath, n + 1);
    QString result = APath;
    if (n > 0 || FHandedOut.contains(APath)) {
        const int cut = int(APath.lastIndexOf(QLatin1Char('/')));
        QString name = APath.mid(cut + 1);
        const QString ext = AIsFile ? FSetting.FileExtension : QString();
        if (!ext.isEmpty())
            name.remove(ext);
        // A name that an earlier page took (a page titled "a(1)" beside two pages "a") is
        // passed over, so that no picture of the run replaces another.
        int k = std::max(n, 1);
        // Starting at the count and not at 1 saves trying the numbers given to earlier twins. For
        // files the number goes before the extension, for folders at the end.
        do {
            result = PicJoinPath(APath.left(cut), name + QLatin1Char('(') + QString::number(k++) + QLatin1Char(')') + ext);
        } while (FHandedOut.contains(result));
    }
    FHandedOut.insert(result);
    return result;
}

// With FDigits at 2, index 3 and title Home give 03-Home plus the extension. Under AutoSortPage
// the number is left out here, because ExportPage has already put the outline number into the
// name.
QString TExportPicture::GetExportFileName(const QString& AFolder, const QString& AName, int AIndex)
{
    const QString name = WireCache::SafeTitle(AName);
    if (FSetting.AutoAddSerialNumber && !FSetting.AutoSortPage)
        return PicJoinPath(AFolder, QStringLiteral("%1-%2").arg(AIndex, FDigits, 10, QLatin1Char('0')).arg(name)
                                     + FSetting.FileExtension);
    return PicJoinPath(AFolder, name + FSetting.FileExtension);
}

void TExportPicture::DoProgress(TWireAbstractNode* ANode)
{
    if (FShowPrompt)
        DoUpdatePrompt(FillPercent(MessageTexts[msgExportExportingTitle], {QString::number(FSetting.TotalPages)}),
                       FillPercent(MessageTexts[msgExportExportingInfo],
                                   {QString::number(FCurrentExportIndex), ANode->GetTreePath(QStringLiteral("/"))}));
    // Keeps the window alive during a long export and lets a click on the prompt's cancel button
    // through.
    ProcessMessages();
}

void TExportPicture::DoExport()
{
    // Names left from an earlier run would push this run's files to numbered ones, so the
    // bookkeeping starts empty.
    FFileCounter.clear();
    FHandedOut.clear();
    FPlan.clear();
    FWritten.clear();
    FStaging.clear();
    FCreatedTarget.clear();
    const QString target = QDir::cleanPath(FSetting.FilePath);
    try {
        // Only fills FPlan. A name conflict is thus found before a folder is made or a picture
        // drawn.
        ExportNodes(FList, target);
        if (!FIsCancel && !FPlan.empty()) {
            // Has to be asked before mkpath, after which nothing is missing any more. Rollback
            // uses it to take away only folders that this run made.
            FCreatedTarget = PicFirstMissingFolder(target);
            if (!QDir().mkpath(target))
                PicRaiseWriteError(target, errno);
            // A hidden folder beside the pictures: same file system, so moving in is a rename.
            const QString name = QStringLiteral(".wirefold-export-%1").arg(QRandomGenerator::global()->generate(), 8, 16, QLatin1Char('0'));
            FStaging = QDir(target).filePath(name);
            if (!QDir().mkpath(FStaging))
                PicRaiseWriteError(target, errno);
            WritePages();
            if (!FIsCancel)
                Commit();
        }
    } catch (...) {
        // If Commit failed, it has already moved the replaced pictures back out of the staging
        // folder, which is deleted here.
        Rollback();
        FFileCounter.clear();
        throw;
    }
    // Cancelling arrives here without an exception. After a successful Commit the staging folder
    // holds at most the replaced pictures, and they go with it.
    if (FIsCancel)
        Rollback();
    else if (!FStaging.isEmpty())
        QDir(FStaging).removeRecursively();
    FStaging.clear();
    FFileCounter.clear();
    ProcessMessages();
    if (!FIsCancel && FSetting.CompleteOpenFolder) {
        if (PicShowFolderProc())
            PicShowFolderProc()(target);
        else
            ShowInExplorer(target);
    }
}

// Walks the tree and mirrors it as folder paths, without creating them. The index counts only the
// pages of one level, so folders between them leave no gaps in the numbers.
void TExportPicture::ExportNodes(const QList<TWireAbstractNode*>& AList, const QString& AFolder)
{
    int i = 0;
    for (TWireAbstractNode* node : AList) {
        if (FIsCancel)
            return;
        // With IsShowPageParentHidden the walk goes on into hidden nodes to reach visible pages
        // below them; ExportPage still turns away the hidden page itself.
        if (!node->IsShowNode() && !FSetting.IShowHidePage && !FSetting.IsShowPageParentHidden)
            continue;
        if (node->IsPage()) {
            ++i;
            if (!FSetting.IncludeChildPage) {
                ExportPage(node, AFolder, i);
            } else if (const int below = PicPagesBelow(node); below > 0) {
                // A page with pages below it moves into the folder named after it, with index 0 so
                // that it sorts before its children. Home with 12 pages below gives Home/00-Home,
                // and its childless children follow as Home/01- and so on. With outline numbers it
                // stays beside the folder.
                FDigits = PicDigitsOf(below);
                if (FSetting.AutoAddSerialNumber && FSetting.AutoSortPage)
                    ExportPage(node, AFolder, 0);
                else
                    ExportPage(node, PicJoinPath(AFolder, WireCache::SafeTitle(node->Title())), 0);
            } else {
                ExportPage(node, AFolder, i);
            }
        }
        if (FSetting.IncludeChildPage || !node->IsPageOrMaster()) {
            FDigits = PicDigitsOf(PicPagesBelow(node));
            // Folders go through MakeUniqueName too, so that two siblings with the same title do
            // not mix their children.
            const QString sub = MakeUniqueName(PicJoinPath(AFolder, WireCache::SafeTitle(node->Title())), false);
            // The node's expanded state is put back after the recursion, so the export leaves the
            // tree as the user had it.
            const bool expanded = node->IsExpanded();
            ExportNodes(node->NodeItems(), sub);
            node->SetIsExpanded(expanded);
        }
    }
}

// Plans one page; drawing and writing come later in WritePages. ANode must be a page, as the cast
// below is unchecked, and ExportNodes calls this only after IsPage.
void TExportPicture::ExportPage(TWireAbstractNode* ANode, const QString& AFolder, int AIndex)
{
    if (!FSetting.IShowHidePage && !ANode->IsShowNode())
        return;
    auto* page = static_cast<TWirePage*>(ANode);
    QString name = ANode->Title();
    if (FSetting.AutoAddSerialNumber && FSetting.AutoSortPage) {
        const QString number = ExportPictures::OutlineNumber(ANode);
        if (!number.isEmpty())
            name = number + QLatin1Char(' ') + name;
    }
    const QString path = MakeUniqueName(GetExportFileName(AFolder, name, AIndex), true);
    // Only a file can be replaced by the new picture.
    const QFileInfo existing(path);
    if (existing.exists() && !existing.isFile())
        RaiseTavrenError(FillPercent(MessageTexts[msgFileIsBeingUsed], {path}));
    FPlan.push_back({page, path});
}

// Worked out per page, because a long page may get a smaller scale than its neighbours. The cache
// query and the grouping in DrawPages both take it from here, so they agree on the size.
float TExportPicture::PageScaleOf(TWirePage* APage) const
{
    Pages::TWirePageDocument* doc = APage->PageDocument();
    return ExportPictures::AdjustPageScale(
        FPageWorker->ProjectParams().WirePlatform, FSetting.Scale, doc ? QSizeF(doc->PageSize()) : QSizeF(),
        FPageWorker->ShellFrame() ? FPageWorker->ShellFrame()->FramePadding() : TBounds(), FSetting.ShowFacade,
        FSetting.IncludOutComs, doc ? doc->GetValidRectWithXML() : QRectF());
}

// The one place that turns the settings into a query, used for the cache lookup and for the
// drawing options alike. A setting that changes the picture has to be added here, or a cached page
// and a drawn one would differ.
void TExportPicture::FillQuery(TWirePageCacheQueryParameter& q, float AScale) const
{
    q.Transparent = FSetting.Transprant;
    q.OnlyContent = !FSetting.ShowFacade;
    q.Scale = AScale;
    q.IncludeBorder = FSetting.AddBorder;
    q.IncludeOverBoundsCom = FSetting.IncludOutComs;
    q.IncludeComment = FSetting.IncludeCommentComs;
    q.IncludeOverBoundsCommentCom = FSetting.IncludeOutCommentComs;
    q.IsEffectiveArea = FSetting.IsEffectiveArea;
    q.Margin = FSetting.Margin;
    q.ShellOS = FSetting.ShellOS;
    q.ShellDrawMode = FSetting.ShellDrawMode;
    q.Width = float(FSetting.CustomWidth);
}

namespace {
// Raised from the writing of a drawn page to end the drawing when the export is cancelled.
struct TExportCancelled {};

// JPEG has no transparency, so the picture is laid on white first. A failed encoding gives an
// empty array, which the callers treat as an error.
QByteArray JpegOnWhite(const QImage& ASource, int AQuality)
{
    QImage white(ASource.size(), QImage::Format_RGB32);
    white.fill(Qt::white);
    {
        // The painter must end before the image is saved, hence the inner block.
        QPainter p(&white);
        p.drawImage(0, 0, ASource);
    }
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    return white.save(&buffer, "JPG", AQuality) ? bytes : QByteArray();
}
} // namespace

// Keeps the path relative to the target: for target /out, /out/A/b.png becomes A/b.png inside the
// staging folder. Commit works out the same path to find the file again, so the two must stay
// alike.
QString TExportPicture::StagedPath(const TPlannedPage& APlanned) const
{
    return QDir(FStaging).filePath(QDir(QDir::cleanPath(FSetting.FilePath)).relativeFilePath(APlanned.Path));
}

void TExportPicture::WritePages()
{
    // The pages the cache holds and the canvas's own page (it may hold edits its XML does
    // not have yet) are written from the cache; the others are drawn and encoded on the
    // render threads and each is written as it comes, while the threads draw the next.
    std::vector<const TPlannedPage*> toDraw;
    for (const TPlannedPage& planned : FPlan) {
        if (FIsCancel)
            return;
        const bool onCanvas = FPageWorker->CurrentPage() == planned.Page;
        std::unique_ptr<TWirePageCache> entry;
        if (CacheManager()) {
            TWirePageCacheQueryParameter q(planned.Page);
            FillQuery(q, PageScaleOf(planned.Page));
            entry = CacheManager()->FindPageCache(q, onCanvas);
        }
        // The open page is not passed to the render threads, which would miss its unsaved edits;
        // without a cache entry the export fails instead.
        if (onCanvas && !entry)
            throw Exception(MessageTexts[msgCreateBitmapError] + QLatin1Char(' ') + planned.Page->Title());
        if (!entry) {
            // These are pointers into FPlan, so FPlan must not change until DrawPages has
            // returned.
            toDraw.push_back(&planned);
            continue;
        }
        ++FCurrentExportIndex;
        DoProgress(planned.Page);
        if (FIsCancel)
            return;
        WriteCachedPage(planned, *entry);
    }
    try {
        DrawPages(toDraw);
    } catch (const TExportCancelled&) {
        // The pages in flight are dropped; DoExport rolls the staging folder back.
        FIsCancel = true;
    }
}

void TExportPicture::DrawPages(const std::vector<const TPlannedPage*>& APages)
{
    if (APages.empty())
        return;
    if (!FPool)
        FPool = std::make_unique<TPageRenderPool>();
    const int quality = FSetting.Quality;
    // Runs on the render threads, so it captures only the quality, by value, and touches no
    // member. Errors come back in Failure and are raised by the result handler below.
    const TPageRenderPool::TRenderer render = [quality](const TPageRenderInput& AInput, const TExportOptions& AOptions) {
        TPageRenderResult r = TPageRenderPool::RenderOne(AInput, AOptions);
        if (r.Failed())
            return r;
        try {
            // A negative quality means PNG; zero and above is the JPEG quality.
            r.Encoded = quality < 0 ? PngEncoder::Encode(r.Image) : JpegOnWhite(r.Image, quality);
        } catch (const std::exception& e) {
            r.Failure = ExceptionMessage(e);
        }
        if (r.Encoded.isEmpty() && !r.Failed())
            r.Failure = QStringLiteral("The picture could not be encoded.");
        // The file's bytes are all that is kept of the page.
        r.Image = QImage();
        return r;
    };
    const TWireProjectParams params = FPageWorker->ProjectParams();
    // One run per scale (phone pages of different heights may be drawn at different
    // ones), in pieces, so that only a piece of the pages' documents is copied at once.
    QHash<float, std::vector<const TPlannedPage*>> byScale;
    // QHash has no fixed order, so the scales are kept in the order in which the plan first uses
    // them.
    QList<float> order;
    for (const TPlannedPage* planned : APages) {
        const float scale = PageScaleOf(planned->Page);
        if (!byScale.contains(scale))
            order.append(scale);
        byScale[scale].push_back(planned);
    }
    // At least 32 pages, or 16 for each thread: 4 threads give pieces of 64, so 100 pages of one
    // scale run as 64 and then 36.
    const size_t piece = size_t(std::max(32, FPool->ThreadCount() * 16));
    for (float scale : order) {
        const std::vector<const TPlannedPage*>& pages = byScale[scale];
        TWirePageCacheQueryParameter q(QString{});
        FillQuery(q, scale);
        const TExportOptions options = TWireCacheAdapter::OptionsOf(q);
        for (size_t from = 0; from < pages.size(); from += piece) {
            std::vector<TPageRenderInput> inputs;
            // Results are matched to their pages by ID, so they may arrive in another order than
            // the inputs.
            QHash<QString, const TPlannedPage*> byID;
            for (size_t i = from; i < std::min(pages.size(), from + piece); ++i) {
                inputs.push_back(TPageRenderInput::FromPage(pages[i]->Page, params, &FPageWorker->Params()));
                byID.insert(pages[i]->Page->ID(), pages[i]);
            }
            FPool->Render(inputs, options, [&](TPageRenderResult&& r) {
                const TPlannedPage* planned = byID.value(r.PageID);
                if (!planned)
                    return;
                // One page that cannot be drawn ends the whole export, and DoExport then rolls
                // back.
                if (r.Failed())
                    throw Exception(MessageTexts[msgCreateBitmapError] + QLatin1Char(' ') + planned->Page->Title());
                ++FCurrentExportIndex;
                FPageScale = scale;
                DoProgress(planned->Page);
                // DoProgress has just processed messages, so a cancel may have come in. The
                // exception leaves Render at once, and WritePages catches it.
                if (FIsCancel)
                    throw TExportCancelled();
                WriteStaged(StagedPath(*planned), r.Encoded);
            }, render);
        }
    }
}

void TExportPicture::WriteCachedPage(const TPlannedPage& APlanned, TWirePageCache& AEntry)
{
    TWirePage* page = APlanned.Page;
    FPageScale = PageScaleOf(page);
    const QString failure = MessageTexts[msgCreateBitmapError] + QLatin1Char(' ') + page->Title();
    QByteArray bytes;
    if (FSetting.Quality < 0) {
        // The cache entry's own stream is written as it is; only JPEG needs the bitmap to be
        // encoded again.
        bytes = AEntry.GetResourceStream();
    } else {
        const QImage source = AEntry.Bitmap();
        if (source.isNull())
            throw Exception(failure);
        bytes = JpegOnWhite(source, FSetting.Quality);
    }
    if (bytes.isEmpty())
        throw Exception(failure);
    WriteStaged(StagedPath(APlanned), bytes);
}

void TExportPicture::WriteStaged(const QString& AStaged, const QByteArray& ABytes)
{
    // Pages of subfolders need the same subfolder inside the staging folder before the file can be
    // opened.
    if (!QDir().mkpath(QFileInfo(AStaged).absolutePath()))
        PicRaiseWriteError(AStaged, errno);
    ExportPictures::WriteExportFile(AStaged, ABytes);
}

// Moves the staged pictures to their final paths one by one. An old picture in the way is first
// moved aside, because QFile::rename does not overwrite, and it stays restorable until all pages
// are in.
void TExportPicture::Commit()
{
    struct TStep {
        QString Final;
        QString Backup;
    };
    std::vector<TStep> steps;
    QStringList createdFolders;
    const QString target = QDir::cleanPath(FSetting.FilePath);
    // Inside the staging folder, so the replaced pictures stay on the same file system and
    // disappear with it on success.
    const QString backups = QDir(FStaging).filePath(QStringLiteral(".replaced"));
    try {
        int n = 0;
        for (const TPlannedPage& planned : FPlan) {
            const QString staged = QDir(FStaging).filePath(QDir(target).relativeFilePath(planned.Path));
            const QString folder = QFileInfo(planned.Path).absolutePath();
            const QString missing = PicFirstMissingFolder(folder);
            if (!missing.isEmpty()) {
                if (!QDir().mkpath(folder))
                    PicRaiseWriteError(planned.Path, errno);
                // Put in front, so that undoing starts with the folders made last: a folder made
                // inside an earlier one has to go before the outer one can be empty.
                createdFolders.prepend(missing);
            }
            TStep step{planned.Path, QString()};
            if (QFileInfo::exists(planned.Path)) {
                QDir().mkpath(backups);
                // Numbers serve as names because pictures from different folders may share a file
                // name.
                step.Backup = QDir(backups).filePath(QString::number(n++));
                if (!QFile::rename(planned.Path, step.Backup))
                    RaiseTavrenError(FillPercent(MessageTexts[msgFileIsBeingUsed], {planned.Path}));
            }
            // Recorded before the new picture is moved in, so that a failure of that very move
            // also brings the old picture back.
            steps.push_back(step);
            if (!QFile::rename(staged, planned.Path))
                PicRaiseWriteError(planned.Path, errno);
            FWritten.append(planned.Path);
        }
    } catch (...) {
        // Every picture moved in goes out again and the replaced ones come back.
        for (auto it = steps.rbegin(); it != steps.rend(); ++it) {
            // The new picture has to go first, or the old one could not be renamed back onto its
            // path.
            QFile::remove(it->Final);
            if (!it->Backup.isEmpty())
                QFile::rename(it->Backup, it->Final);
        }
        for (const QString& folder : createdFolders)
            if (QDir(folder).isEmpty())
                QDir(folder).removeRecursively();
        FWritten.clear();
        throw;
    }
}

void TExportPicture::Rollback()
{
    // The staging folder goes first: it lies inside the target, and its files would make a folder
    // made by this run look used.
    if (!FStaging.isEmpty())
        QDir(FStaging).removeRecursively();
    FStaging.clear();
    if (!FCreatedTarget.isEmpty() && QDir(FCreatedTarget).exists()) {
        // Only folders this export made, and only while nothing else is in them.
        QDir dir(FCreatedTarget);
        if (dir.entryList(QDir::Files | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot, QDir::Name).isEmpty()) {
            bool onlyEmptyFolders = true;
            // The filter lists files only, at any depth, so a tree of empty subfolders is still
            // removed while a single file anywhere in it keeps the whole tree.
            QDirIterator it(FCreatedTarget, QDir::Files | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                            QDirIterator::Subdirectories);
            if (it.hasNext())
                onlyEmptyFolders = false;
            if (onlyEmptyFolders)
                dir.removeRecursively();
        }
    }
    FCreatedTarget.clear();
    FWritten.clear();
}

// Runs a command's work and turns the exceptions derived from std::exception into a message box.
// The order of the handlers decides what is logged and which text the user sees.
void RunExportCommand(const QString& ALogKey, const QString& AGenericFailure, const std::function<void()>& AWork)
{
    try {
        AWork();
    } catch (const EIngoreInfoError& e) {
        // Shown to the user but not logged, unlike the two cases below.
        TAlert::Ok(e.Message());
    } catch (const ETavrenError& e) {
        TWireLogger::Submit(ALogKey, e.Message());
        TAlert::Ok(e.Message());
    } catch (const std::exception&) {
        // The technical text goes only to the log; the user gets the caller's general message.
        TWireLogger::Submit(ALogKey, ExceptionMessage(std::current_exception()));
        TAlert::Ok(AGenericFailure);
    }
}
