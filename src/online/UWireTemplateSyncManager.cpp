/*
 * Asks the service for template categories, lists and files, and reports each outcome through a
 * callback as a TCallbackInfo, where code 0 means success. List calls go through
 * TServiceClient::Send with one handler for a reply, which turns JSON into typed entries, and one
 * for a failure, which answers with an empty list. A template download takes two steps: the
 * service first names a URL, then that file is fetched to disk and checked. Thumbnails skip the
 * first step and go through the shared picture queue. Nothing is kept between calls, so the
 * handlers capture by value what they need later.
 */
#include "online/UWireTemplateSyncManager.h"

#include <QDir>
#include <QFileInfo>
#include <QPointer>
#include <QSaveFile>
#include <QUrl>

#include "PCommon/Language/UMessageID.h"
#include "PCommon/Pages/UWireProjectCheck.h"
#include "Tavren/Service/UPictureQueue.h"
#include "Tavren/Service/UServiceClient.h"
#include "Tavren/Tavren.TransferLimits.h"
#include "Tavren/Service/UURLHelper.h"
#include "Tavren/Tavren.Logger.h"
#include "cloud/personal/UCloudData.h"
#include "cloud/personal/UCloudUtils.h"

namespace {

// Service IDs are short; titles are shown in a list and name a file.
constexpr qsizetype KMaxTemplateIDLength = 128;
// Too long a title is cut to this, while too long an ID is dropped altogether.
constexpr qsizetype KMaxTemplateTitleLength = 256;

// Text that fits neither ISO form gives an invalid time, not the current one. The merge into the
// local index compares update times to decide whether a downloaded template is out of date, so a
// made-up time would cost it its files.
QDateTime UtcTime(const QString& AText)
{
    QDateTime at = QDateTime::fromString(AText, Qt::ISODateWithMs);
    if (!at.isValid())
        at = QDateTime::fromString(AText, Qt::ISODate);
    return at.isValid() ? at.toUTC() : QDateTime();
}

// The result may be null or of any JSON kind, so the callers test both before they read from it.
const TWireJson* Payload(const TWireJson& AReply) { return FindJsonMember(AReply, "payload"); }

// The array under "payload"."AName" (or "payload" itself when AName is null).
const TWireJson* PayloadArray(const TWireJson& AReply, const char* AName)
{
    // A payload of the wrong shape comes back as null, the same as a missing one, so callers need
    // a single test. With a name given, a payload that is itself an array is refused, since only
    // an object has members.
    const TWireJson* payload = Payload(AReply);
    if (payload && AName)
        payload = payload->is_object() ? FindJsonMember(*payload, AName) : nullptr;
    return payload && payload->is_array() ? payload : nullptr;
}

// A failed call: the service's own code and message, else a code of 1 with our text.
TCallbackInfo Failure(int ACode, const QString& AMessage, const QString& AOurText)
{
    // Code 0 stands for success in these answers, so a failure must never carry it. ACode 403 with
    // "No access" is passed on as it is; ACode 0 or -1 becomes 1 with AOurText, and AMessage is
    // dropped.
    return ACode > 0 ? TCallbackInfo{ACode, AMessage} : TCallbackInfo{1, AOurText};
}

// These words are sent to the service as the "type" parameter. The switch names each kind and has
// no default, so a compiler can warn when a kind is added to the enum without a word here.
const char* CategoryTypeName(TTemplateCategory AKind)
{
    switch (AKind) {
    case TTemplateCategory::tcTemplate:
        return "template";
    case TTemplateCategory::tcSample:
        return "sample";
    case TTemplateCategory::tcPage:
        return "page";
    case TTemplateCategory::tcLayout:
        break;
    }
    return "layout";
}

} // namespace

// Builds one entry from one row of a reply. The kind comes from the caller, because it decides
// which members are read. An entry is returned even when its ID ended up empty.
TAbstractTemplate TTemplateSyncManager::TemplateFromJson(TWireTemplateType AType, const TWireJson& AObject)
{
    TAbstractTemplate t;
    t.FTemplateType = AType;
    t.FID = JsonMemberString(AObject, "id");
    if (t.FID.isEmpty()) {
        // Some services send numeric IDs.
        const qint64 id = JsonMemberInt(AObject, "id");
        // An ID sent as the number 42 becomes the text "42". Zero counts as no ID and leaves the
        // field empty.
        if (id != 0)
            t.FID = QString::number(id);
    }
    t.FTitle = JsonMemberString(AObject, "name");
    // Both name files on disk: bounded before anything else reads them. An ID cut short
    // could name another template's files, so an overlong one names none.
    if (t.FID.size() > KMaxTemplateIDLength)
        t.FID.clear();
    // A title only labels the template, so a cut one still serves: 300 characters become 256. An
    // ID must match exactly, so it cannot be shortened in the same way.
    t.FTitle.truncate(KMaxTemplateTitleLength);
    t.FPlatform = StrToWirePlatform(JsonMemberString(AObject, "platform"));
    t.FWidth = int(JsonMemberInt(AObject, "width"));
    t.FHeight = int(JsonMemberInt(AObject, "height"));
    // The flag arrives as a number, and only 1 means landscape. Upload sends its own flag as the
    // text "True" or "False", so the two directions differ.
    t.FIsLandscape = JsonMemberInt(AObject, "is_landscape") == 1;
    t.FDescription = JsonMemberString(AObject, "description");
    t.FAuthor = JsonMemberString(AObject, "author_name");
    t.FProjectVersion = JsonMemberString(AObject, "project_version");
    t.FPageVersion = JsonMemberString(AObject, "page_version");
    t.FThumbURL = JsonMemberString(AObject, "thumb_URL");
    t.FAddTime = UtcTime(JsonMemberString(AObject, "addtime"));
    t.FUpdateTime = UtcTime(JsonMemberString(AObject, "updatetime"));
    // The same split as in the index file: a page template has a function and a layout, the other
    // kinds have a category, a page count and a preview address. Fields of the other group keep
    // their defaults.
    if (AType == TWireTemplateType::ttPageTemplate) {
        t.FFuncID = int(JsonMemberInt(AObject, "content_category_id"));
        t.FLayoutID = int(JsonMemberInt(AObject, "layout_category_id"));
    } else {
        t.FViewURL = JsonMemberString(AObject, "preview_URL");
        t.FCategoryID = int(JsonMemberInt(AObject, "category_id"));
        t.FPageCount = int(JsonMemberInt(AObject, "page_count"));
    }
    return t;
}

namespace {

} // namespace

void TTemplateSyncManager::GetProjectCategory(QObject* AComponent, TCategoryProc ACallBackProc)
{
    DoGetCategory(AComponent, TTemplateCategory::tcTemplate, std::move(ACallBackProc));
}

void TTemplateSyncManager::GetSampleCategory(QObject* AComponent, TCategoryProc ACallBackProc)
{
    DoGetCategory(AComponent, TTemplateCategory::tcSample, std::move(ACallBackProc));
}

void TTemplateSyncManager::GetPageCategory(QObject* AComponent, TCategoryProc ACallBackProc)
{
    DoGetCategory(AComponent, TTemplateCategory::tcPage, std::move(ACallBackProc));
}

// Shared by the three category calls, which differ only in AKind: it picks the word sent to the
// service and is stamped on each item of the reply.
void TTemplateSyncManager::DoGetCategory(QObject* AComponent, TTemplateCategory AKind, TCategoryProc ACallBackProc)
{
    // The callback is moved into answer here, so ACallBackProc must not be used after this line.
    // Both handlers below capture answer instead.
    const TAnswerOnce<const QList<TTemplateTypeIDItem>&, const TCallbackInfo&> answer(std::move(ACallBackProc));
    TServiceClient::Send(
        AComponent,
        TServiceRequest(TWireAddress::TemplateCategories)
            .Params({ MakeHeaderParam(QStringLiteral("type"), QString::fromLatin1(CategoryTypeName(AKind))) })
            .Busy(false),
        ServiceAnswer(
            [answer, AKind](const TWireJson& AReply) {
                QList<TTemplateTypeIDItem> list;
                // Rows that are not objects are skipped. A reply without the array still answers
                // with code 0 and an empty list, so the code alone does not tell it from a service
                // that has no categories.
                if (const TWireJson* items = PayloadArray(AReply, nullptr))
                    for (const TWireJson& item : *items)
                        if (item.is_object())
                            list.append({ AKind, int(JsonMemberInt(item, "id")), JsonMemberString(item, "name") });
                answer(list, TCallbackInfo { 0, JsonMemberString(AReply, "message") });
            },
            [answer](const QString& AMessage, int ACode) {
                answer({}, Failure(ACode, AMessage, MessageTexts[msgTemplateGetCategoryFailedHint]));
            }));
}

void TTemplateSyncManager::GetTemplateList(QObject* AComponent, TWireTemplateType ATemplateType,
                                           TTemplateListProc ACallBackProc)
{
    const TAnswerOnce<const QList<TAbstractTemplate>&, const TCallbackInfo&> answer(std::move(ACallBackProc));
    // Samples have their own address and their own array name in the reply. Any other kind is
    // asked for as a project template, so page templates have to come through GetPageList.
    const bool samples = ATemplateType == TWireTemplateType::ttSampleTemplate;
    TServiceClient::Send(
        AComponent, TServiceRequest(samples ? TWireAddress::TemplateSamples : TWireAddress::TemplateList).Busy(false),
        ServiceAnswer(
            [answer, ATemplateType, samples](const TWireJson& AReply) {
                QList<TAbstractTemplate> list;
                // Rows past MaxReplyListRows are ignored, which bounds the list however long the
                // reply is. The entries get the kind that was asked for, not one read from the
                // row.
                if (const TWireJson* items = PayloadArray(AReply, samples ? "samples" : "templates"))
                    for (const TWireJson& item : *items)
                        if (item.is_object() && list.size() < MaxReplyListRows)
                            list.append(TemplateFromJson(ATemplateType, item));
                answer(list, TCallbackInfo { 0, JsonMemberString(AReply, "message") });
            },
            [answer](const QString& AMessage, int ACode) {
                answer({}, Failure(ACode, AMessage, MessageTexts[msgTemplateGetProjectListFailedHint]));
            }));
}

// Fetches a single page of KPageSize rows; going on to the next page is up to the caller. AIndex
// is handed back with the answer, so the caller can tell which page it belongs to.
void TTemplateSyncManager::GetPageList(QObject* AComponent, int AIndex, TPageListProc ACallBackProc)
{
    const TAnswerOnce<const QList<TAbstractTemplate>&, int, int, const TCallbackInfo&> answer(std::move(ACallBackProc));
    TServiceClient::Send(
        AComponent,
        TServiceRequest(TWireAddress::SamplePages)
            .Params({ MakeHeaderParam(QStringLiteral("type"), QStringLiteral("template")),
                      MakeHeaderParam(QStringLiteral("index"), QString::number(AIndex)),
                      MakeHeaderParam(QStringLiteral("size"), QString::number(KPageSize)) })
            .Busy(false),
        ServiceAnswer(
            [answer, AIndex](const TWireJson& AReply) {
                QList<TAbstractTemplate> list;
                int total = 0;
                if (const TWireJson* payload = Payload(AReply); payload && payload->is_object()) {
                    // The total arrives as a 64-bit number and is clamped before it is narrowed.
                    // 5000000000 becomes INT_MAX, where a plain cast would commonly give
                    // 705032704, and -3 becomes 0.
                    total = int(std::clamp<qint64>(JsonMemberInt(*payload, "total"), 0, INT_MAX));
                    if (const TWireJson* pages = FindJsonMember(*payload, "pages"); pages && pages->is_array())
                        for (const TWireJson& item : *pages)
                            if (item.is_object() && list.size() < MaxReplyListRows)
                                list.append(TemplateFromJson(TWireTemplateType::ttPageTemplate, item));
                }
                answer(list, AIndex, total, TCallbackInfo { 0, JsonMemberString(AReply, "message") });
            },
            [answer, AIndex](const QString& AMessage, int ACode) {
                // A failure reports a total of 1 with an empty list, so the code, not the total,
                // tells it from a page without rows.
                answer({}, AIndex, 1, Failure(ACode, AMessage, MessageTexts[msgTemplateGetPageListFailedHint]));
            }));
}

// The kind picks the service address and the text shown when the request fails; both branches end
// in DoDownload and store the file at the template's LocalFilePath().
void TTemplateSyncManager::DownloadTemplate(QObject* AComponent, const TAbstractTemplate& ATemplate,
                                            TProcessProc AProcessProc, TResultProc AResultProc)
{
    if (ATemplate.FTemplateType == TWireTemplateType::ttPageTemplate)
        DownloadPage(AComponent, ATemplate, std::move(AProcessProc), std::move(AResultProc));
    else
        DoDownload(AComponent, TWireAddress::TemplateDownload, MessageTexts[msgTemplateDownloadProjectFailedHint],
                   ATemplate, std::move(AProcessProc), std::move(AResultProc));
}

void TTemplateSyncManager::DownloadPage(QObject* AComponent, const TAbstractTemplate& ATemplate,
                                        TProcessProc AProcessProc, TResultProc AResultProc)
{
    DoDownload(AComponent, TWireAddress::SamplePageDownload, MessageTexts[msgTemplateDownloadPageFailedHint], ATemplate,
               std::move(AProcessProc), std::move(AResultProc));
}

// AProcessProc is never called, so no progress is reported. A template without a thumbnail address
// gets no answer either; a caller that waits for one has to look at FThumbURL first.
void TTemplateSyncManager::DownloadThumb(QObject* AComponent, const TAbstractTemplate& ATemplate,
                                         TProcessProc AProcessProc, TResultProc AResultProc)
{
    Q_UNUSED(AProcessProc);
    // A list asks for every template's picture at once: they come through the one small
    // queue of the lists' pictures.
    if (ATemplate.FThumbURL.isEmpty())
        return;
    TPictureQueue::I().Fetch(ATemplate.FThumbURL, ATemplate.LocalThumbPath(), AComponent,
                             [answer = TAnswerOnce<const TCallbackInfo&>(std::move(AResultProc))](bool AOk) {
                                 answer(AOk ? TCallbackInfo{0, MessageTexts[msgCloudDownloadFinish]}
                                            : TCallbackInfo{1, MessageTexts[msgCloudProjectDownloadFailedHint]});
                             });
}

// First asks the service for the file's address, then fetches that address into the target.
// AFailText is used only when the first step fails; the second has its own texts.
void TTemplateSyncManager::DoDownload(QObject* AComponent, TWireAddress AEndpoint, const QString& AFailText,
                                      const TAbstractTemplate& ATemplate, TProcessProc AProcessProc,
                                      TResultProc AResultProc)
{
    const TAnswerOnce<const TCallbackInfo&> answer(std::move(AResultProc));
    // Worked out before the request is sent: ATemplate is a reference and may be gone by the time
    // the reply arrives, while the handler keeps its own copy of this path.
    const QString target = ATemplate.LocalFilePath();
    // A null QPointer cannot tell an owner that was destroyed from one that never existed, so this
    // records which it was. With AComponent null the download goes on; with an owner deleted
    // before the reply it stops without an answer.
    const bool owned = AComponent != nullptr;
    QPointer<QObject> owner(AComponent);
    TServiceClient::Send(
        AComponent,
        TServiceRequest(AEndpoint).Params({ MakeHeaderParam(QStringLiteral("id"), ATemplate.FID) }).Busy(false),
        ServiceAnswer(
            [answer, owned, owner, target, AProcessProc](const TWireJson& AReply) {
                QString url;
                if (const TWireJson* payload = Payload(AReply); payload && payload->is_object())
                    url = JsonMemberString(*payload, "URL");
                // The call itself succeeded but named no file, so this counts as a failure with
                // code 1 and carries the service's message.
                if (url.isEmpty()) {
                    answer(TCallbackInfo { 1, JsonMemberString(AReply, "message") });
                    return;
                }
                // The owner went with its request: nobody waits for the file any more.
                if (owned && !owner)
                    return;
                if (target.isEmpty()) {
                    answer(TCallbackInfo { 1, MessageTexts[msgCloudProjectDownloadFailedHint] });
                    return;
                }
                // Templates of every kind are project archives, written into a file beside the
                // target (never whole into memory): one that is not a whole project that opens
                // is not kept, nor fetched from the file later as if it were.
                QDir().mkpath(QFileInfo(target).absolutePath());
                // DownloadedProjectFileProblem is the check the fetched file has to pass. The
                // handlers after it are, in order, for a finished file, one the check refused, a
                // failed transfer and progress.
                TCloudRequest::DownloadFileTo(
                    owner, url, target, DownloadedProjectFileProblem,
                    [answer] { answer(TCallbackInfo { 0, MessageTexts[msgCloudDownloadFinish] }); },
                    [answer, target](const QString& AProblem) {
                        // The user gets a text made for display; the log also keeps the target
                        // path and the problem as the check reported it.
                        TLogger::GetInstance()->Error(QStringLiteral("TTemplateSyncManager.DoDownload: ") + target
                                                      + QStringLiteral(" refused: ") + AProblem);
                        answer(TCallbackInfo { 1, DownloadRefusalText(AProblem, MessageTexts[msgCloudProjectDownloadFailedHint]) });
                    },
                    [answer](const QString& AMessage) {
                        answer(TCallbackInfo { 1, DownloadFailureText(AMessage, MessageTexts[msgCloudProjectDownloadFailedHint]) });
                    },
                    [AProcessProc](int APercent) {
                        // Progress is optional: a caller may pass an empty function, which must
                        // not be called.
                        if (AProcessProc)
                            AProcessProc(APercent);
                    });
            },
            [answer, AFailText](const QString& AMessage, int ACode) { answer(Failure(ACode, AMessage, AFailText)); }));
}

// Fetches a known address into memory and then writes it to ATarget, so the whole file is held at
// once, unlike in DoDownload. An empty address returns without an answer, while an address that
// may not be fetched or an empty target answers with code 1.
void TTemplateSyncManager::DoDownloadURL(QObject* AComponent, const QString& AURL, const QString& ATarget,
                                         TDownloadKind AKind, TProcessProc AProcessProc, TResultProc AResultProc)
{
    if (AURL.isEmpty())
        return;
    const TAnswerOnce<const TCallbackInfo&> answer(std::move(AResultProc));
    if (!IsFetchableAddress(AURL) || ATarget.isEmpty()) {
        answer(TCallbackInfo{1, MessageTexts[msgCloudProjectDownloadFailedHint]});
        return;
    }
    auto* download = new TMemoryDownloader(AComponent);
    download->Download(
        AURL,
        [answer, ATarget](const QByteArray& AData) {
            // Written aside and renamed: a download cut short never passes for a template.
            QDir().mkpath(QFileInfo(ATarget).absolutePath());
            QSaveFile file(ATarget);
            // Any of the three can fail, for instance on a full disk, and a short write counts as
            // failure too. Leaving without commit() keeps whatever was at ATarget before.
            if (!file.open(QIODevice::WriteOnly) || file.write(AData) != AData.size() || !file.commit()) {
                TLogger::GetInstance()->Error(QStringLiteral("TTemplateSyncManager.DoDownloadURL: ") + ATarget + QStringLiteral(": ") + file.errorString());
                answer(TCallbackInfo{1, MessageTexts[msgCloudProjectDownloadFailedHint]});
                return;
            }
            // Success is reported only after commit() has put the file in place, so the receiver
            // can open ATarget at once.
            answer(TCallbackInfo{0, MessageTexts[msgCloudDownloadFinish]});
        },
        [answer](const QString& AMessage) {
            // The transfer itself failed, so nothing has been written and ATarget is untouched.
            answer(TCallbackInfo{1, DownloadFailureText(AMessage, MessageTexts[msgCloudProjectDownloadFailedHint])});
        },
        [AProcessProc](int APercent) {
            if (AProcessProc)
                AProcessProc(APercent);
        },
        AKind);
}

// Sends the archive as a file parameter, with its description as text fields beside it. The
// parameter names are the ones the service reads, so they are not free to change here; their
// spelling differs from the reply's, as in "islandscape" against "is_landscape".
void TTemplateSyncManager::Upload(QObject* AComponent, const QString& AZipPath, const TTemplateUploadOptions& AOptions,
                                  TUploadProc ACallBackProc)
{
    const TAnswerOnce<const QString&, const QString&, const TCallbackInfo&> answer(std::move(ACallBackProc));
    const THeaderParams params{
        MakeHeaderParam(QStringLiteral("file"), AZipPath, TParamValueKind::FhFile),
        MakeHeaderParam(QStringLiteral("name"), AOptions.Title),
        MakeHeaderParam(QStringLiteral("platform"), WireEnumName(AOptions.Platform)),
        MakeHeaderParam(QStringLiteral("width"), QString::number(AOptions.Width)),
        MakeHeaderParam(QStringLiteral("height"), QString::number(AOptions.Height)),
        MakeHeaderParam(QStringLiteral("islandscape"), AOptions.Landscape ? QStringLiteral("True") : QStringLiteral("False")),
        MakeHeaderParam(QStringLiteral("categoryID"), QString::number(AOptions.ProjectCategory)),
        MakeHeaderParam(QStringLiteral("type"), TemplateTypeName(AOptions.TemplateType)),
        MakeHeaderParam(QStringLiteral("description"), AOptions.Description),
        MakeHeaderParam(QStringLiteral("pageCount"), QString::number(AOptions.PageCount)),
        MakeHeaderParam(QStringLiteral("author"), QStringLiteral("0")),
        MakeHeaderParam(QStringLiteral("projectVersion"), QStringLiteral("2.9")),
        MakeHeaderParam(QStringLiteral("pageVersion"), QStringLiteral("5.3"))};
    TServiceClient::Send(
        AComponent,
        TServiceRequest(TWireAddress::TemplateUpload).Post().Body(TServiceBody::Upload).Busy(false).Params(params),
        ServiceAnswer(
            [answer, AZipPath](const TWireJson& AReply) {
                // The address may stay empty: a reply without a "URL" still counts as a successful
                // upload, so the receiver has to test it before use.
                QString address;
                if (const TWireJson* payload = Payload(AReply); payload && payload->is_object())
                    address = JsonMemberString(*payload, "URL");
                answer(AZipPath, address, TCallbackInfo { 0, JsonMemberString(AReply, "message") });
            },
            [answer, AZipPath](const QString& AMessage, int) {
                // Unlike Failure, this drops the service's code and prefers its message: code 507
                // with "Quota exceeded" becomes code 1 with "Quota exceeded", and our hint appears
                // only when the message is empty. AZipPath comes back here as on success, so the
                // caller knows which archive is meant.
                answer(AZipPath, QString(),
                       TCallbackInfo { 1, AMessage.isEmpty() ? MessageTexts[msgTemplateUploadFailedHint] : AMessage });
            }));
}
