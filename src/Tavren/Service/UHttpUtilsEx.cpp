/*
 * Composes query URLs, turns the text of a service answer into a checked TServiceReply, maps the
 * application's export and preview options to HTML options and JSON, and runs one-shot downloads.
 * A reply passes from ReadServiceReply through TLinearJsonReader, and its envelope is handed on
 * when the code is 0. A transfer component makes one request, sets its handlers and then starts
 * it, since a handler has to be in place before an answer can arrive. Callers' functions run
 * through RunCallerProc, which schedules the component's deletion after a success or a failure but
 * not after progress. The session token is one string shared by the whole process.
 */
#include "Tavren/Service/UHttpUtilsEx.h"
#include "Tavren/Service/UServiceClient.h"
#include "PCommon/Consts/UWirefoldOptions.h"
#include "PCommon/Language/UMessageID.h"
#include "Tavren/Tavren.Error.h"
#include "Tavren/Tavren.Logger.h"
#include "Tavren/Tavren.SystemUtils.h"
#include "Tavren/Tavren.TransferLimits.h"
#include "Tavren/USysUtils.h"
#include "Tavren/Wirefold.Version.h"

#include <QApplication>
#include <QBuffer>
#include <QCryptographicHash>
#include <QImageReader>
#include <QPointer>
#include <QWidget>
#include <cmath>
#include <unordered_map>
#include <limits>

namespace {

// Built on first use, so code running before main also finds a constructed string. The reference
// lets SetHttpToken assign to the same object that GetHttpToken copies.
QString& HttpToken()
{
    static QString token;
    return token;
}

// True when the query part of AURL holds exactly the pair APair ("key=value").
bool QueryHoldsPair(const QString& AURL, const QString& APair)
{
    const int queryStart = AURL.indexOf(u'?');
    if (queryStart < 0)
        return false;
    // A fragment is no part of the query. For "p?a=1&b=2#f" the "?" is at 1 and the "#" at 9, so
    // the 7 characters from index 2 are taken: "a=1&b=2".
    int end = AURL.indexOf(u'#', queryStart);
    if (end < 0)
        end = AURL.size();
    const QStringView query = QStringView(AURL).mid(queryStart + 1, end - queryStart - 1);
    // Whole pairs are compared, so "a=1" is not found in "a=12". The comparison is by case and on
    // the text as encoded, so the pair has to be encoded the same way as the URL.
    for (QStringView pair : query.split(u'&'))
        if (pair == APair)
            return true;
    return false;
}

} // namespace

QString ClientVersion()
{
    return WirefoldVersion();
}

// An empty result means the failure has no text of its own here, and StartDownload then chooses
// one. A download that is too large also ends in the default branch, because its text needs the
// limit of the particular request.
QString TransferFailureText(TRequestFailure AKind, const QString& ADetail)
{
    switch (AKind) {
    case TRequestFailure::rfEncoded:
        return QString(MessageTexts[msgReplyEncodedNotAsked]).replace(QLatin1String("%s"), ADetail);
    case TRequestFailure::rfTooSlow:
        return MessageTexts[msgDownloadTooSlow];
    default:
        return QString();
    }
}

// A particular text, such as the one for a slow download, passes through unchanged; an empty or
// general one gives way to the caller's wording. The general ones are recognised by their exact
// text.
QString DownloadFailureText(const QString& AMessage, const QString& AOtherwise)
{
    // The texts of a download that failed without saying how (or was never started).
    const bool plain = AMessage.isEmpty() || AMessage == MessageTexts[msgRequestFileDownloadError]
                       || AMessage == MessageTexts[msgCloudProjectDownloadFailedHint];
    return plain ? AOtherwise : AMessage;
}

QString THeaderParam::ValueText() const
{
    return VarToStrInv(Value);
}

THeaderParam MakeHeaderParam(const QString& AKey, const QVariant& AValue, TParamValueKind AHeaderType)
{
    return THeaderParam { AKey, AValue, AHeaderType };
}

void SetHttpToken(const QString& AToken)
{
    HttpToken() = AToken;
}

QString GetHttpToken()
{
    return HttpToken();
}

QString SessionTokenHash(const QString& AToken)
{
    // No token gives no hash, so the absence of a session stays distinguishable; SHA-256 of an
    // empty string would be 64 ordinary hex digits.
    if (AToken.isEmpty())
        return {};
    return QString::fromLatin1(QCryptographicHash::hash(AToken.toUtf8(), QCryptographicHash::Sha256).toHex());
}

// Leaves the URL ready for a pair to be appended directly: "p" becomes "p?", "p?a=1" becomes
// "p?a=1&", and "p?" stays as it is.
QString PrepareQueryURL(const QString& AURL)
{
    if (AURL.endsWith(u'?') || AURL.endsWith(u'&'))
        return AURL;
    return AURL + (AURL.contains(u'?') ? u'&' : u'?');
}

// Adds the separating "&" but not the "?", so a URL without a query goes through PrepareQueryURL
// first. "p?a=1" with b and 2 becomes "p?a=1&b=2"; an empty AURL simply becomes the pair.
void AppendQueryPair(QString& AURL, const QString& AKey, const QString& AValue, bool AWithAmpersand)
{
    // Values go in encoded: a raw "&", "#", "+" or blank would cut or change the query.
    const QString pair = THttpService::URLEncode(AKey) + u'=' + THttpService::URLEncode(AValue);
    // A repeated pair leaves the URL untouched, without even the trailing "&" that AWithAmpersand
    // asks for. The same key with another value is still appended. Text without a "?" counts as
    // having no query, so repeats are not noticed there.
    if (QueryHoldsPair(AURL, pair))
        return;
    if (!AURL.isEmpty() && !AURL.endsWith(u'?') && !AURL.endsWith(u'&'))
        AURL += u'&';
    AURL += pair;
    if (AWithAmpersand)
        AURL += u'&';
}

// ---- service replies ----

namespace {

// The code -2 tells an answer that could not be understood from an empty one, which gets -1.
// Message holds the general text and Detail the exact reason.
TServiceReply Unreadable(const QString& ADetail)
{
    TServiceReply reply;
    reply.Code = -2;
    reply.Message = MessageTexts[msgServiceReplyUnreadable];
    reply.Detail = ADetail;
    return reply;
}

// An integral JSON number that fits an int.
bool JsonToInt(const TWireJson& AValue, int& AResult)
{
    if (AValue.is_number_integer()) {
        // The library counts unsigned numbers as integers too, so they are picked out first and
        // read as 64-bit unsigned: a value above the signed 64-bit range would otherwise turn
        // negative before the range check.
        if (AValue.is_number_unsigned()) {
            const auto v = AValue.get<std::uint64_t>();
            if (v > std::uint64_t(std::numeric_limits<int>::max()))
                return false;
            AResult = int(v);
            return true;
        }
        const auto v = AValue.get<std::int64_t>();
        if (v < std::numeric_limits<int>::min() || v > std::numeric_limits<int>::max())
            return false;
        AResult = int(v);
        return true;
    }
    // A float counts when it has no fraction: 200.0 gives 200, while 200.5 is refused. The range
    // test is written as a negation so that NaN, for which both comparisons are false, is refused
    // as well.
    if (AValue.is_number_float()) {
        const double v = AValue.get<double>();
        // The range first: converting a huge number to an integer is undefined.
        if (!(v >= std::numeric_limits<int>::min() && v <= std::numeric_limits<int>::max()) || v != std::trunc(v))
            return false;
        AResult = int(v);
        return true;
    }
    return false;
}

// Builds the document as the text is read, in time linear in its length. The ordered
// JSON type's own insert looks through every earlier member of the object, so a reply of
// many members would take the square of their number; here each object keeps an index of
// its names. A repeated name replaces the earlier value in its place, as the library does.
class TLinearJsonReader : public nlohmann::json_sax<TWireJson> {
public:
    // Scalars go straight to Put, which places them in the innermost open container. Returning
    // true lets the parser go on; false stops it.
    bool null() override { return Put(TWireJson(nullptr)); }
    bool boolean(bool AValue) override { return Put(TWireJson(AValue)); }
    bool number_integer(number_integer_t AValue) override { return Put(TWireJson(AValue)); }
    bool number_unsigned(number_unsigned_t AValue) override { return Put(TWireJson(AValue)); }
    bool number_float(number_float_t AValue, const string_t&) override { return Put(TWireJson(AValue)); }
    bool string(string_t& AValue) override { return Put(TWireJson(std::move(AValue))); }
    bool binary(binary_t& AValue) override { return Put(TWireJson::binary(std::move(AValue))); }
    bool start_object(std::size_t) override
    {
        // The size the parser passes is ignored, since it is unknown for JSON text. The container
        // is built in its own frame and joins its parent when Close runs.
        FOpen.push_back(TFrame { TWireJson::object(), {}, {} });
        return true;
    }
    bool key(string_t& AName) override
    {
        // The name waits in the frame until its value is complete. A nested object has a frame of
        // its own, so its keys do not overwrite this one.
        FOpen.back().Key = std::move(AName);
        return true;
    }
    bool end_object() override { return Close(); }
    bool start_array(std::size_t) override
    {
        FOpen.push_back(TFrame { TWireJson::array(), {}, {} });
        return true;
    }
    bool end_array() override { return Close(); }
    bool parse_error(std::size_t, const std::string&, const nlohmann::detail::exception& AError) override
    {
        // The parser's explanation is kept for ReadServiceReply, which puts it into the reply's
        // Detail; returning false makes sax_parse fail.
        FError = QString::fromUtf8(AError.what());
        return false;
    }

    // Moves the document out, so it is to be called once, after a successful parse.
    TWireJson TakeResult() { return std::move(FResult); }
    const QString& Error() const { return FError; }

private:
    // A container under construction. Names gives the position of a member in the object's vector;
    // positions stay valid because members are appended or replaced in place, not removed. Arrays
    // leave Names and Key unused.
    struct TFrame {
        TWireJson Value;
        std::unordered_map<std::string, std::size_t> Names;
        std::string Key;
    };

    bool Put(TWireJson&& AValue)
    {
        // With no container open, the value is the root and becomes the whole result, be it an
        // object or a bare scalar.
        if (FOpen.empty()) {
            FResult = std::move(AValue);
            return true;
        }
        TFrame& frame = FOpen.back();
        if (frame.Value.is_array()) {
            frame.Value.get_ref<TWireJson::array_t&>().push_back(std::move(AValue));
            return true;
        }
        // The ordered map is a vector of members underneath: appended to as such.
        auto& members = static_cast<TWireJson::object_t::Container&>(frame.Value.get_ref<TWireJson::object_t&>());
        // For {"a":1,"b":2,"a":3} the index holds a at 0 and b at 1; the second "a" finds 0 and
        // overwrites that member, which gives {"a":3,"b":2}.
        if (const auto it = frame.Names.find(frame.Key); it != frame.Names.end()) {
            members[it->second].second = std::move(AValue);
            return true;
        }
        // The order matters: the size before appending is the new member's position, and the index
        // takes its copy of the key before the next line moves it away.
        frame.Names.emplace(frame.Key, members.size());
        members.emplace_back(std::move(frame.Key), std::move(AValue));
        return true;
    }

    bool Close()
    {
        // The value is moved out before its frame is destroyed. After the pop, Put sees the
        // parent, whose Key still holds the name this value belongs under, or an empty stack if
        // this was the root.
        TWireJson value = std::move(FOpen.back().Value);
        FOpen.pop_back();
        return Put(std::move(value));
    }

    // The innermost open container is last; the stack is empty again once the root is closed.
    std::vector<TFrame> FOpen;
    TWireJson FResult;
    QString FError;
};

} // namespace

// Sorts an answer into four outcomes: blank text gives -1, text of the wrong form gives -2, a
// nonzero code from the service is passed on with its message, and code 0 succeeds. Envelope is
// filled on success alone.
TServiceReply ReadServiceReply(const QString& AText)
{
    if (AText.trimmed().isEmpty()) {
        TServiceReply reply;
        reply.Code = -1;
        reply.Message = MessageTexts[msgRequestUnKownError];
        reply.Detail = QStringLiteral("empty reply");
        return reply;
    }
    TWireJson json;
    try {
        const std::string text = AText.toUtf8().toStdString();
        // The nesting is checked before the parser sees the text, and inside the try, so an
        // exception from the check also ends as an unreadable reply.
        CheckJsonDepth(text);
        TLinearJsonReader reader;
        // A syntax error comes back as false with its text in the reader, while other exceptions
        // reach the catch below. Text following the document is a syntax error too.
        if (!TWireJson::sax_parse(text, &reader))
            return Unreadable(QStringLiteral("not JSON: ") + reader.Error());
        json = reader.TakeResult();
    } catch (const std::exception& e) {
        return Unreadable(QStringLiteral("not JSON: ") + QString::fromUtf8(e.what()));
    }
    if (!json.is_object())
        return Unreadable(QStringLiteral("not a JSON object"));

    // A missing or null code counts as 0, so {} is a success. A code of 0.0 passes as 0, but the
    // string "0" makes the reply unreadable.
    int code = 0;
    const auto codeMember = json.find("code");
    if (codeMember != json.end() && !codeMember->is_null() && !JsonToInt(*codeMember, code))
        return Unreadable(QStringLiteral("\"code\" is no integer"));
    QString message;
    const auto messageMember = json.find("message");
    if (messageMember != json.end() && !messageMember->is_null()) {
        if (!messageMember->is_string())
            return Unreadable(QStringLiteral("\"message\" is no text"));
        message = QString::fromStdString(messageMember->get<std::string>());
    }

    TServiceReply reply;
    reply.Code = code;
    if (code != 0) {
        // A blank message from the service would leave the user with nothing to read, so a text
        // naming the code takes its place.
        reply.Message = !message.trimmed().isEmpty()
            ? message
            : QString(MessageTexts[msgServiceReplyErrorCode]).replace(QLatin1String("%d"), QString::number(code));
        reply.Detail = QStringLiteral("code ") + QString::number(code);
        return reply;
    }
    reply.Succeeded = true;
    reply.Message = message;
    reply.Envelope = std::move(json);
    return reply;
}

namespace {
// The bound a transfer ran with: its own, or the common one of its kind.
qint64 TransferLimitOf(const TDownloader* ARequest)
{
    return ARequest->MaxBytes() > 0 ? ARequest->MaxBytes() : DownloadByteLimit();
}
} // namespace

void TCallIndicator::Show(QObject* AOwner)
{
    // ShowBusy runs on every call that finds the service, and a true result from an earlier call
    // is kept even if this one returns false, so Hide still knows there is something to take down.
    if (const auto feedback = TWireServices::Support<ICallFeedback>())
        FShown = feedback->ShowBusy(AOwner) || FShown;
}

void TCallIndicator::Hide()
{
    if (!FShown)
        return;
    // Cleared first, so a second Hide without a new Show does nothing.
    FShown = false;
    if (const auto feedback = TWireServices::Support<ICallFeedback>())
        feedback->HideBusy();
}

// ---- publishing options ----

void FillHtmlOptions(TShellOS AShellOS, TWirePlatform APlatform, THtmlOptions& AOptions)
{
    FillHtmlOptions(AShellOS, APlatform, AOptions, *GetAppOption());
}

void FillHtmlOptions(TShellOS AShellOS, TWirePlatform APlatform, THtmlOptions& AOptions, const TAppOption& AAppOption)
{
    // LogoURL is not set here, so what the caller put there stays.
    const TExportData& exportData = *AAppOption.GetExportData();
    AOptions.ShowControlPanel = exportData.IsHtmlShowControllerPanel;
    AOptions.ShowQRCode = exportData.IsHtmlShowQRCode;
    AOptions.ShowInvitationInfo = exportData.IsHtmlShowInvitationInfo;
    AOptions.ShowIOSGuide = exportData.IsHtmlShowIOSGuide;
    AOptions.IsShowAllPageNode = exportData.IsHtmlShowAllPageNode;
    AOptions.IsShowPreviewTools = exportData.IsAppShowPreviewTools;

    const TPreviewData& preview = *AAppOption.GetPreview();
    AOptions.HintLinks = preview.IsHintLinksWhenClick;
    AOptions.ScrollRemarks = preview.IsScrollComments;
    AOptions.BackgroundColor = preview.PreviewBackgroundColor;
    AOptions.AlwayDisplayLink = preview.IsPreviewDisplayLinkArea;
    AOptions.DisplayLinkWhenMouseOver = preview.IsPreviewLinkAreaWhenHover;
    AOptions.DisplayMarkupCom = preview.IsPreviewDisplayCommentComs;
    AOptions.DisplayRemarkWhenMouseOver = preview.IsPreviewDisplayRemark;
    AOptions.DisplayRemarkFlag = preview.IsShowRemarkFlag;

    // Any shell other than Android takes the Apple name: a pad gives "Tablet" or "iPad". A
    // platform that is neither mobile nor pad gets an empty shell name.
    const bool android = AShellOS == TShellOS::SoAndroid;
    if (APlatform == TWirePlatform::WtMobile)
        AOptions.ShellOS = android ? QStringLiteral("Android") : QStringLiteral("iPhone");
    else if (APlatform == TWirePlatform::WtPad)
        AOptions.ShellOS = android ? QStringLiteral("Tablet") : QStringLiteral("iPad");
    else
        AOptions.ShellOS.clear();
}

// The colour is laid out as alpha, red, green, blue from the highest byte down. 0x80FF8000 gives
// 255, 128 and 0, hence "#FF8000"; the alpha is dropped in this form. The padding to two digits
// keeps the 0 as "00".
QString ColorToWebText(TAlphaColor AColor, bool AAsRgba)
{
    const int r = (AColor >> 16) & 0xFF;
    const int g = (AColor >> 8) & 0xFF;
    const int b = AColor & 0xFF;
    if (!AAsRgba)
        return QStringLiteral("#%1%2%3")
            .arg(r, 2, 16, QChar(u'0'))
            .arg(g, 2, 16, QChar(u'0'))
            .arg(b, 2, 16, QChar(u'0'))
            .toUpper();
    // Scales the byte to 0 to 1: 0x80 is 128 / 255, written as 0.50, so 0x80FF8000 becomes
    // "rgba(255,128,0,0.50)".
    const double alpha = ((AColor >> 24) & 0xFF) / 255.0;
    // QString::number ignores the locale, so the fraction always has a point.
    return QStringLiteral("rgba(%1,%2,%3,%4)").arg(r).arg(g).arg(b).arg(QString::number(alpha, 'f', 2));
}

QString BuildShareOptionsJson(const THtmlOptions& AOptions)
{
    // The keys are spelled independently of the C++ fields, for instance showComments is filled
    // from DisplayMarkupCom, so renaming a field must not change its key.
    TWireJson j = TWireJson::object();
    j["logo"] = AOptions.LogoURL.toStdString();
    j["background"] = ColorToWebText(AOptions.BackgroundColor, false).toStdString();
    j["shell"] = AOptions.ShellOS.toStdString();
    j["showControlPanel"] = AOptions.ShowControlPanel;
    j["iOSGuide"] = AOptions.ShowIOSGuide;
    j["alwaysShowLinks"] = AOptions.AlwayDisplayLink;
    j["hoverShowLinks"] = AOptions.DisplayLinkWhenMouseOver;
    j["hoverShowRemarks"] = AOptions.DisplayRemarkWhenMouseOver;
    j["showComments"] = AOptions.DisplayMarkupCom;
    j["showQRCode"] = AOptions.ShowQRCode;
    j["hintLinks"] = AOptions.HintLinks;
    j["scrollRemarks"] = AOptions.ScrollRemarks;
    j["isShowAllPageNode"] = AOptions.IsShowAllPageNode;
    j["isShowPreviewTools"] = AOptions.IsShowPreviewTools;
    j["showRemarkFlag"] = AOptions.DisplayRemarkFlag;
    // The -1 writes everything on one line, and the true escapes characters beyond ASCII, so the
    // text survives embedding in any encoding that contains ASCII.
    return QString::fromStdString(j.dump(-1, ' ', true));
}

TWirePlatform StrToWirePlatform(const QString& AText)
{
    // Unlike stored enumeration names, a platform name here must match exactly.
    bool found = false;
    const TWirePlatform platform = WireEnumFromName<TWirePlatform>(AText, TWirePlatform::WtMobile, &found);
    // The value is turned back into its name and compared with the input, which rejects a spelling
    // the look-up accepts but that differs from the real name. Whatever fails ends as WtMobile.
    return found && WireEnumName(platform) == AText ? platform : TWirePlatform::WtMobile;
}

// ---- one-shot transfers -----------------------------------------------------------

QImage ReadPicture(const QByteArray& ABytes, QString* AProblem)
{
    // Gives the null image that marks a refusal; the reason is stored if the caller asked for one.
    const auto refuse = [AProblem](const QString& AWhy) {
        if (AProblem)
            *AProblem = AWhy;
        return QImage();
    };
    // The reader works on a pointer to this buffer, so the buffer is declared first and outlives
    // it.
    QBuffer buffer;
    buffer.setData(ABytes);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer);
    // Only the pictures a thumbnail or an avatar comes as; the format is read from the bytes.
    static const QList<QByteArray> formats { "png", "jpeg", "jpg", "gif", "bmp", "webp" };
    if (!reader.canRead() || !formats.contains(reader.format().toLower()))
        return refuse(QStringLiteral("The data is no picture."));
    // Its size is read from the header, before any pixel memory is taken.
    const QSize size = reader.size();
    // A size the header does not tell is invalid and refused as well. The width is widened to 64
    // bits before multiplying, so the product is not computed in int.
    if (!size.isValid() || size.width() > MaxPictureSide || size.height() > MaxPictureSide
        || qint64(size.width()) * size.height() > MaxPicturePixels)
        return refuse(QStringLiteral("The picture is %1 x %2 pixels, more than a picture may have.")
                          .arg(size.width())
                          .arg(size.height()));
    QImage picture;
    // The decoded picture must have the size that was checked, otherwise the limits above would
    // have been applied to something else.
    if (!reader.read(&picture) || picture.size() != size)
        return refuse(QStringLiteral("The picture does not read: ") + reader.errorString());
    return picture;
}

// Bounds the download and makes undecodable data fail it, by throwing from the check. A null
// APicture means check only; otherwise the decoded picture is left there for the completion
// handler, which shares the pointer.
void ExpectPicture(TDownloader* ARequest, std::shared_ptr<QImage> APicture)
{
    ARequest->SetMaxBytes(MaxPictureBytes);
    ARequest->CheckData = [APicture](const QByteArray& AData) {
        QString problem;
        QImage picture = ReadPicture(AData, &problem);
        if (picture.isNull())
            throw ETavrenError(problem);
        if (APicture)
            *APicture = std::move(picture);
    };
}


// Without an owner the main window becomes the parent; if there is none either, the component
// lives until RunCallerProc schedules its deletion.
TTransferComponent::TTransferComponent(QObject* AOwner) : QObject(AOwner ? AOwner : MainWindowOrNone()) {}

TTransferComponent::~TTransferComponent() = default;

// Comes last in a derived class's set-up: the handlers must already be set, because nothing after
// Start may be relied on to run before the request answers.
void TTransferComponent::StartRequest(TDownloader* ARequest)
{
    ARequest->SetAutoRelease(true);
    // The component is its owner's child, so the owner's destruction ends it too.
    ARequest->AddFreeNotifySelf(this);
    ARequest->Start();
}

// Sets the failure and progress handlers and starts the request; the caller has to set
// OnCompleteProc beforehand.
void TTransferComponent::StartDownload(TDownloader* ARequest, TTransferFail AOnFail, TTransferProgress AOnProgress)
{
    ARequest->AddParameter(QStringLiteral("clientversion"), ClientVersion());
    ARequest->OnFailedProc = [this, ARequest, proc = std::move(AOnFail)] {
        // A download beyond its bound, given up for its pace or sent in a form not asked
        // for says so: the user can tell whether trying again may help.
        QString message = TransferFailureText(ARequest->FailureKind(), ARequest->FailureDetail());
        // The shift turns bytes into whole MiB, rounded down: 209715200 >> 20 is 200.
        if (ARequest->FailureKind() == TRequestFailure::rfTooLarge)
            message = QString(MessageTexts[msgDownloadTooLarge])
                          .replace(QLatin1String("%d"), QString::number(TransferLimitOf(ARequest) >> 20));
        else if (message.isEmpty())
            message = MessageTexts[msgRequestFileDownloadError];
        RunCallerProc([proc, message] { if (proc) proc(message); }, true);
    };
    ARequest->OnProgressProc = [this, proc = std::move(AOnProgress)](int APercent) {
        RunCallerProc([proc, APercent] { if (proc) proc(APercent); }, false);
    };
    StartRequest(ARequest);
}

void TTransferComponent::RunCallerProc(const std::function<void()>& AProc, bool AFinish)
{
    // The caller's function may destroy this component, for example by closing its owner. The
    // guarded pointer then becomes null, and it is tested before FFinished so that no member of a
    // destroyed object is read.
    const QPointer<TTransferComponent> self(this);
    if (AProc)
        AProc();
    if (!AFinish || !self || FFinished)
        return;
    // Set once, so a later finishing callback does not schedule the deletion again.
    FFinished = true;
    // Not at once: the delivery that called this belongs to the request and is running.
    deleteLater();
}

TImageLoader::TImageLoader(QObject* AOwner) : TTransferComponent(AOwner) {}

void TImageLoader::Load(const QString& AURL, std::function<void(const QImage&)> AOnSuccess, TTransferFail AOnFail)
{
    FOnSuccess = std::move(AOnSuccess);
    FOnFail = std::move(AOnFail);
    // Yields the function to run on failure. Without a failure handler it shows the notice at once
    // and returns an empty function, which RunCallerProc skips while still finishing the
    // component.
    auto fail = [this] {
        const QString text = MessageTexts[msgImportDesignDownloadImageError];
        if (!FOnFail) {
            if (const auto feedback = TWireServices::Support<ICallFeedback>())
                feedback->ShowNotice(text);
            return std::function<void()>();
        }
        return std::function<void()>([proc = FOnFail, text] { proc(text); });
    };
    FLoader = new TMemoryDownload(AURL);
    // Bytes that are no picture fail like a failed transfer; a picture is read off the
    // window's thread.
    auto picture = std::make_shared<QImage>();
    // The check fills the shared picture and the completion handler reads it, so the bytes are
    // decoded once.
    ExpectPicture(FLoader, picture);
    FLoader->OnCompleteProc = [this, picture] {
        RunCallerProc([proc = FOnSuccess, image = *picture] { if (proc) proc(image); }, true);
    };
    FLoader->OnFailedProc = [this, fail] { RunCallerProc(fail(), true); };
    // Goes past StartDownload, so no client version is added and a failure gives the one image
    // text whatever its kind.
    StartRequest(FLoader);
}

TFileDownload::TFileDownload(QObject* AOwner) : TTransferComponent(AOwner) {}

void TFileDownload::Download(const QString& AURL, const QString& AFileName, std::function<void(const QString&)> AOnSuccess,
                             TTransferFail AOnFail, TTransferProgress AOnProgress)
{
    FOnSuccess = std::move(AOnSuccess);
    FFileDownload = new TFileDownloader(AURL);
    FFileDownload->SetDownloaderSaveType(dmMemoryCache);
    FFileDownload->SetSavePath(AFileName);
    // The function and the name are copied into the inner lambda before it runs, so they stay
    // valid even if the caller's function destroys this component.
    FFileDownload->OnCompleteProc = [this] {
        // The name really written, which differs from the one asked for after a clash.
        RunCallerProc([proc = FOnSuccess, name = FFileDownload->SavePath()] { if (proc) proc(name); }, true);
    };
    StartDownload(FFileDownload, std::move(AOnFail), std::move(AOnProgress));
}

TMemoryDownloader::TMemoryDownloader(QObject* AOwner) : TTransferComponent(AOwner) {}

void TMemoryDownloader::Download(const QString& AURL, std::function<void(const QByteArray&)> ASuccess, TTransferFail AFail,
                                 TTransferProgress AProgress, TDownloadKind AKind)
{
    FSuccess = std::move(ASuccess);
    FDownloader = new TMemoryDownload(AURL);
    // The picture check decides between success and failure here; the success function still
    // receives the raw bytes, not the decoded image.
    if (AKind == TDownloadKind::Picture)
        ExpectPicture(FDownloader);
    FDownloader->OnCompleteProc = [this] {
        RunCallerProc([proc = FSuccess, data = FDownloader->MemoryStream()] { if (proc) proc(data); }, true);
    };
    StartDownload(FDownloader, std::move(AFail), std::move(AProgress));
}
