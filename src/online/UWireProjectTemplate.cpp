/*
 * Presents the service's templates and the built-in ones as one catalogue, and draws its entries
 * in a list. Replies of TTemplateSyncManager are merged into the file manager, which saves the
 * index, and FRevision goes up when the stored content changed. For a type without any served
 * template, the built-in templates and categories are used instead. One global manager serves the
 * callers; replies may arrive after it is freed, so they check GManager before touching it. List
 * items show a drawn picture first and replace it once their thumbnail is read or downloaded.
 */
#include "online/UWireProjectTemplate.h"

#include <QFileInfo>
#include <QIcon>
#include <QPainter>
#include <QPointer>

#include "Libs/KvLib/UKvGraphics.h"
#include "Libs/KvLib/UScaledPicture.h"
#include "PCommon/Language/UMessageID.h"
#include "Tavren/Tavren.Error.h"
#include "Tavren/Tavren.HandledException.h"

namespace {

// Owned here: made on first use by TemplateManager, deleted by FreeTemplateManager. There is no
// lock around it, so both belong on one thread.
TTemplateManager* GManager = nullptr;

// Layouts are a second way of grouping page templates, so they lead to the same type as page
// functions. CategoryKindOf therefore never returns tcLayout.
TWireTemplateType TemplateTypeOf(TTemplateCategory AKind)
{
    switch (AKind) {
    case TTemplateCategory::tcSample:
        return TWireTemplateType::ttSampleTemplate;
    case TTemplateCategory::tcPage:
    case TTemplateCategory::tcLayout:
        return TWireTemplateType::ttPageTemplate;
    case TTemplateCategory::tcTemplate:
        break;
    }
    return TWireTemplateType::ttProjectTemplate;
}

// What identifies the index's templates and their versions.
QStringList Signature(const QList<TAbstractTemplate>& AList)
{
    // Order counts too. Other fields do not: a changed title with the same update time gives the
    // same signature.
    QStringList out;
    for (const TAbstractTemplate& t : AList)
        out << TemplateTypeName(t.FTemplateType) + u'/' + t.FID + u'/' + t.FUpdateTime.toString(Qt::ISODateWithMs);
    return out;
}

} // namespace

TTemplateCategory CategoryKindOf(TWireTemplateType AType)
{
    switch (AType) {
    case TWireTemplateType::ttSampleTemplate:
        return TTemplateCategory::tcSample;
    case TWireTemplateType::ttPageTemplate:
        return TTemplateCategory::tcPage;
    case TWireTemplateType::ttProjectTemplate:
        break;
    }
    return TTemplateCategory::tcTemplate;
}

TTemplateManager* TemplateManager()
{
    // A call after FreeTemplateManager makes a new manager.
    if (!GManager)
        GManager = new TTemplateManager;
    return GManager;
}

void FreeTemplateManager()
{
    delete GManager;
    // Reset so that a second call deletes nothing and a late reply can tell that the manager is
    // gone.
    GManager = nullptr;
}

TTemplateManager::TTemplateManager() : FFile(std::make_unique<TTemplateFileManager>()) {}

TTemplateManager::~TTemplateManager() = default;

// Decides, per type, between the service's data and the built-in data. Templates, categories and
// title lookups all ask this, so they switch over together.
bool TTemplateManager::ServedAny(TWireTemplateType AType) const
{
    for (const TAbstractTemplate& t : FFile->TemplateList())
        if (t.FTemplateType == AType)
            return true;
    return false;
}

QList<TAbstractTemplate> TTemplateManager::TemplateList() const
{
    QList<TAbstractTemplate> out = FFile->TemplateList();
    // Decided per type: a single served page template hides the three built-in pages, while the
    // built-in projects and samples stay on offer.
    for (const TAbstractTemplate& t : BuiltInTemplateList())
        if (!ServedAny(t.FTemplateType))
            out.append(t);
    return out;
}

QList<TTemplateTypeIDItem> TTemplateManager::CategoriesOnOffer(TTemplateCategory AKind) const
{
    // The categories go with the templates on offer: the service's with its templates,
    // ours with the built-in ones.
    if (!ServedAny(TemplateTypeOf(AKind)))
        return BuiltInCategoryList(AKind);
    switch (AKind) {
    case TTemplateCategory::tcSample:
        return FFile->SampleCategoryList();
    case TTemplateCategory::tcPage:
        return FFile->PageFuncList();
    default:
        return FFile->ProjectCategoryList();
    }
}

QList<TTemplateTypeIDItem> TTemplateManager::ProjectCategoryList() const
{
    return CategoriesOnOffer(TTemplateCategory::tcTemplate);
}

QList<TTemplateTypeIDItem> TTemplateManager::SampleCategoryList() const
{
    return CategoriesOnOffer(TTemplateCategory::tcSample);
}

QList<TTemplateTypeIDItem> TTemplateManager::PageFunctionList() const
{
    return CategoriesOnOffer(TTemplateCategory::tcPage);
}

// Answers -2 for the "all" entry and -1 for an unknown title, which keeps both apart from the
// built-in IDs, as those start at 1.
int TTemplateManager::GetTemplateTypeIDByTitle(TTemplateCategory ATemplateType, const QString& ATitle) const
{
    if (ServedAny(TemplateTypeOf(ATemplateType)))
        return FFile->GetTemplateTypeIDByTitle(ATemplateType, ATitle);
    if (ATitle == MessageTexts[msgTemplateCategoryAll])
        return -2;
    for (const TTemplateTypeIDItem& item : BuiltInCategoryList(ATemplateType))
        if (item.TypeTitle == ATitle)
            return item.ID;
    return -1;
}

// The reverse lookup, with the same -2 for "all"; an unknown ID gives a null string.
QString TTemplateManager::GetTemplateTypeTileByID(TTemplateCategory ATemplateType, int AID) const
{
    if (ServedAny(TemplateTypeOf(ATemplateType)))
        return FFile->GetTemplateTypeTileByID(ATemplateType, AID);
    if (AID == -2)
        return MessageTexts[msgTemplateCategoryAll];
    for (const TTemplateTypeIDItem& item : BuiltInCategoryList(ATemplateType))
        if (item.ID == AID)
            return item.TypeTitle;
    return QString();
}

void TTemplateManager::Merge(TWireTemplateType AType, const QList<TAbstractTemplate>& AList)
{
    // Taken before the list is replaced, since the comparison below needs the old state.
    const QStringList before = Signature(FFile->TemplateList());
    try {
        FFile->SetTemplateList(AType, AList);
    } catch (const ETavrenError&) {
        // The entries handled before the file that stayed keep their change.
        LogHandledException(QStringLiteral("TTemplateManager.Merge"));
    }
    // Compared after the catch, so a merge that stopped halfway still counts as a change. An
    // identical list leaves the revision alone, and whoever watches it has nothing to redo.
    if (Signature(FFile->TemplateList()) != before)
        ++FRevision;
    // Saved even when the signature is the same, because fields outside it may have changed.
    if (!FFile->SaveIndex())
        LogHandledException(QStringLiteral("TTemplateManager.SaveIndex"));
}

void TTemplateManager::GetTemplateCategory(QObject* AComponent)
{
    // Makes the reply handler for one category list; ASet is the file manager's setter for it. The
    // handler captures no manager and goes through GManager, so it has no stale pointer to follow
    // when the reply comes late.
    const auto replace = [](void (TTemplateFileManager::*ASet)(const QList<TTemplateTypeIDItem>&)) {
        return [ASet](const QList<TTemplateTypeIDItem>& AList, const TCallbackInfo& AResult) {
            // A failed request leaves the stored categories as they were.
            if (AResult.Code != 0 || !GManager)
                return;
            // A copy of the whole list, compared by kind, ID and title, so a renamed category also
            // raises the revision.
            const QList<TTemplateTypeIDItem> before = GManager->FFile->TemplateTypeList();
            (GManager->FFile.get()->*ASet)(AList);
            if (GManager->FFile->TemplateTypeList() != before)
                ++GManager->FRevision;
            if (!GManager->FFile->SaveIndex())
                LogHandledException(QStringLiteral("TTemplateManager.SaveIndex"));
        };
    };
    // Three independent requests: each reply replaces its own list and saves the index, in
    // whatever order they arrive.
    TTemplateSyncManager::GetProjectCategory(AComponent, replace(&TTemplateFileManager::SetTemplateCategory));
    TTemplateSyncManager::GetSampleCategory(AComponent, replace(&TTemplateFileManager::SetSampleCategory));
    TTemplateSyncManager::GetPageCategory(AComponent, replace(&TTemplateFileManager::SetPageCategory));
}

void TTemplateManager::DoGetListFromServer(QObject* AComponent, TWireTemplateType AType, std::function<void()> ACallBackProc)
{
    TTemplateSyncManager::GetTemplateList(
        AComponent, AType, [this, AType, ACallBackProc](const QList<TAbstractTemplate>& AList, const TCallbackInfo& AResult) {
            // The captured manager is compared with the current one before it is used, as it may
            // have been freed while the request ran.
            if (AResult.Code == 0 && GManager == this)
                Merge(AType, AList);
            // Called after a failure as well and without the result code, so the caller must read
            // the list again rather than assume it is new.
            if (ACallBackProc)
                ACallBackProc();
        });
}

void TTemplateManager::GetTemplateListFromServer(QObject* AComponent, std::function<void()> ACallBackProc)
{
    DoGetListFromServer(AComponent, TWireTemplateType::ttProjectTemplate, std::move(ACallBackProc));
}

void TTemplateManager::GetSampleListFromServer(QObject* AComponent, std::function<void()> ACallBackProc)
{
    DoGetListFromServer(AComponent, TWireTemplateType::ttSampleTemplate, std::move(ACallBackProc));
}

// Page templates arrive in portions, so they take the paged route instead of DoGetListFromServer.
void TTemplateManager::GetPageListFromServer(QObject* AComponent, std::function<void()> ACallBackProc)
{
    DoGetPage(AComponent, std::move(ACallBackProc));
}

// Requests portion FIndex and, from the reply, calls itself for the next one. Portions gather in
// FPageList and are merged once at the end, so the stored list is not replaced by a part while
// more is being fetched.
void TTemplateManager::DoGetPage(QObject* AComponent, std::function<void()> ACallBackProc)
{
    // Without an owner the requests belong to the main window; with one, they end with it.
    const bool owned = AComponent != nullptr;
    // Turns null when the owner is destroyed. The flag above tells that case from a call that
    // never had an owner.
    QPointer<QObject> owner(AComponent);
    TTemplateSyncManager::GetPageList(
        AComponent, FIndex,
        [this, owned, owner, ACallBackProc](const QList<TAbstractTemplate>& AList, int AIndex, int ATotal, const TCallbackInfo& AResult) {
            if (GManager != this)
                return;
            // The portions fetched so far and FIndex are kept, so the next call resumes at the
            // portion that failed.
            if (AResult.Code != 0) {
                if (ACallBackProc)
                    ACallBackProc();
                return;
            }
            FPageList.append(AList);
            // Rounds up: a total of two full portions plus one entry gives 3, a total of 0 gives
            // 0. The sum is done in 64 bits, so a huge total cannot overflow it.
            const int pages = int((qint64(ATotal) + TTemplateSyncManager::KPageSize - 1) / TTemplateSyncManager::KPageSize);
            // The service's total alone never drives the requests: an empty page or the
            // hundredth ends the fetch.
            if (pages > AIndex && !AList.isEmpty() && AIndex < KMaxPageRequests && (!owned || owner)) {
                // Set before the call, because DoGetPage reads the portion to request from FIndex.
                FIndex = AIndex + 1;
                DoGetPage(owner, ACallBackProc);
                return;
            }
            Merge(TWireTemplateType::ttPageTemplate, FPageList);
            if (ACallBackProc)
                ACallBackProc();
        });
}

// Call this before a fetch that is to start over: after a finished one FIndex still names the last
// portion and FPageList still holds its entries.
void TTemplateManager::CleanPageTemplateInfo()
{
    FIndex = 1;
    FPageList.clear();
}

void TTemplateManager::DownloadTemplate(QObject* AComponent, const TAbstractTemplate& ATemplate,
                                        TTemplateSyncManager::TProcessProc AProcessProc,
                                        TTemplateSyncManager::TResultProc AResultProc)
{
    // A built-in template is written on the spot, so AResultProc runs before this method returns
    // and AProcessProc is not called. Callers must be ready for both the immediate and the later
    // answer.
    if (IsBuiltInTemplate(ATemplate)) {
        TCallbackInfo result;
        try {
            WriteBuiltInTemplate(ATemplate);
        } catch (const ETavrenError& e) {
            // Any code other than 0 means failure; the text is the message meant for the user.
            result = {1, e.Message()};
        }
        if (AResultProc)
            AResultProc(result);
        return;
    }
    TTemplateSyncManager::DownloadTemplate(AComponent, ATemplate, std::move(AProcessProc), std::move(AResultProc));
}

void TTemplateManager::DownloadThumb(QObject* AComponent, const TAbstractTemplate& ATemplate,
                                     TTemplateSyncManager::TProcessProc AProcessProc,
                                     TTemplateSyncManager::TResultProc AResultProc)
{
    TTemplateSyncManager::DownloadThumb(AComponent, ATemplate, std::move(AProcessProc), std::move(AResultProc));
}

void TTemplateManager::Upload(QObject* AComponent, const QString& AZipPath, const TTemplateUploadOptions& AOptions,
                              TTemplateSyncManager::TUploadProc ACallBackProc)
{
    TTemplateSyncManager::Upload(AComponent, AZipPath, AOptions, std::move(ACallBackProc));
}

// ---- list item ----------------------------------------------------------------------------

TTemplateListItem::TTemplateListItem(QListWidget* AList, const TAbstractTemplate& ATemplate)
    : QListWidgetItem(AList), FTemplate(ATemplate)
{
    setText(FTemplate.FTitle);
    // Must come before SetBitmap, which shows the FBitmap chosen here.
    LoadThumbBitmap();
    SetBitmap();
}

void TTemplateListItem::SetTemplate(const TAbstractTemplate& AValue)
{
    FTemplate = AValue;
    setText(FTemplate.FTitle);
    LoadThumbBitmap();
    SetBitmap();
}

void TTemplateListItem::SetProcess(int APercent)
{
    // The arg call applies to the literal alone, so a "%1" inside a title stays untouched. A value
    // of 130 shows as 100%.
    setText(FTemplate.FTitle + QStringLiteral(" (%1%)").arg(qBound(0, APercent, 100)));
}

// The blank entry's picture: a dashed frame and a plus sign whose two strokes of 40 cross at the
// centre, (80, 100).
QImage TTemplateListItem::EmptyPicture()
{
    QImage image(160, 200, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::white);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(QColor(0xB9, 0xB9, 0xB9), 2, Qt::DashLine));
    p.drawRoundedRect(QRectF(4, 4, 152, 192), 6, 6);
    p.setPen(QPen(QColor(0x41, 0xC7, 0xD6), 4));
    p.drawLine(QPointF(80, 80), QPointF(80, 120));
    p.drawLine(QPointF(60, 100), QPointF(100, 100));
    return image;
}

// Stands in for a thumbnail that is absent, still being read or unreadable. Same size as
// EmptyPicture, so entries line up.
QImage TTemplateListItem::PlaceholderPicture()
{
    QImage image(160, 200, QImage::Format_ARGB32_Premultiplied);
    image.fill(QColor(0xF2, 0xF4, 0xF7));
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(QColor(0xB9, 0xB9, 0xB9), 2));
    p.drawRect(QRectF(40, 60, 80, 64));
    p.setBrush(QColor(0xB9, 0xB9, 0xB9));
    p.drawPolygon(QPolygonF({QPointF(46, 118), QPointF(72, 88), QPointF(90, 108), QPointF(100, 98), QPointF(114, 118)}));
    p.drawEllipse(QPointF(100, 76), 6, 6);
    return image;
}

void TTemplateListItem::LoadThumbBitmap()
{
    // Raised on every load, before the early return, so that any read still running is outdated.
    // If SetTemplate comes while read 1 runs, the ticket becomes 2 and the result of read 1 is
    // dropped.
    const quint64 ticket = ++FLoadTicket;
    const QString thumb = FTemplate.LocalThumbPath();
    // The drawn picture shows until the thumbnail is read: on a worker, at the list's size,
    // so neither the whole picture is kept nor the window waits for it.
    FBitmap = FTemplate.FIsEmpty ? EmptyPicture() : PlaceholderPicture();
    if (FTemplate.FIsEmpty || thumb.isEmpty() || !QFileInfo(thumb).isFile())
        return;
    ReadPictureToFitAside(this, thumb, ThumbSize(), [this, ticket](const QImage& APicture) {
        // A null picture means the file could not be read; the placeholder then stays.
        if (ticket != FLoadTicket || APicture.isNull())
            return;
        FBitmap = APicture;
        ShowBitmap();
    });
}

void TTemplateListItem::ShowBitmap()
{
    // A list never enlarges an icon's picture itself: a small thumbnail is fitted here.
    setIcon(QIcon(QPixmap::fromImage(FitPictureToArea(FBitmap, ThumbSize()))));
}

void TTemplateListItem::SetBitmap()
{
    ShowBitmap();
    // FIsRequest stops a second request while one runs or after one has failed. Built-in templates
    // have no thumbnail address and keep the placeholder.
    if (FTemplate.FIsEmpty || FIsRequest || FTemplate.FThumbURL.isEmpty())
        return;
    const QString thumb = FTemplate.LocalThumbPath();
    // A thumbnail already on disk was picked up by LoadThumbBitmap.
    if (thumb.isEmpty() || QFileInfo(thumb).isFile())
        return;
    FIsRequest = true;
    // The item can be deleted before the reply comes, for example when its list is cleared; the
    // guarded pointer is then null.
    QPointer<TTemplateListItem> self(this);
    TemplateManager()->DownloadThumb(this, FTemplate, {}, [self](const TCallbackInfo& AResult) {
        // Success alone is not enough: the file is looked for under the template the item holds
        // now, which may have changed since the request.
        if (!self || AResult.Code != 0 || !QFileInfo(self->FTemplate.LocalThumbPath()).isFile())
            return;
        self->LoadThumbBitmap();
    });
}

#include "moc_UWireProjectTemplate.cpp"
