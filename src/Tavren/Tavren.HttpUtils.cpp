/*
 * Runs HTTP exchanges on Qt's network classes for requests, downloads and uploads. A request
 * object gathers parameters, headers and form fields; its transport copies them and performs one
 * blocking exchange inside a local event loop; the result or the failure then goes to the
 * request's callbacks, on the main thread unless the request is synchronous. A process-wide group
 * knows the started requests and their threads, so that quitting can cancel the requests and join
 * the threads. Cancelling works through flags that the running exchange polls, and a small control
 * block shared with the owner and the group lets them reach a request that may be ending at that
 * moment. The last part builds the sorted text that signatures are computed over, for outgoing
 * parameters and for JSON replies.
 */
#include "Tavren/Tavren.HttpUtils.h"
#include "Tavren/Tavren.HandledException.h"
#include "Tavren/Tavren.Error.h"
#include "Tavren/Tavren.JsonScanner.h"
#include "Tavren/Tavren.Logger.h"
#include <QRegularExpression>
#include "Tavren/Tavren.SystemUtils.h"
#include "Tavren/Tavren.TransferLimits.h"
#include "Tavren/UQueuedCall.h"

#include <QBuffer>
#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QFileInfo>
#include <QHttpMultiPart>
#include <QMetaObject>
#include <QNetworkAccessManager>
#include <QNetworkProxy>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QPointer>
#include <QStringDecoder>
#include <QThread>
#include <QTimer>
#include <QUrl>
#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <condition_variable>
#include <filesystem>
#include <stdexcept>

ETransferTooLarge::ETransferTooLarge(qint64 limit)
    : std::runtime_error("The reply is larger than " + std::to_string(limit) + " bytes."), Limit(limit)
{
}

namespace {
// Zero means that no limit was set by code. The value is atomic because request threads read it
// while another thread may set it.
std::atomic<qint64>& DownloadLimitOverride()
{
    static std::atomic<qint64> value { 0 };
    return value;
}
} // namespace

// The limit set by code comes first, then the environment variable in megabytes, then 4 GiB. A
// variable of 500 gives 500 << 20 = 524288000 bytes.
qint64 DownloadByteLimit()
{
    if (const qint64 set = DownloadLimitOverride().load(); set > 0)
        return set;
    bool ok = false;
    const qint64 megabytes = qEnvironmentVariable("WIREFOLD_MAX_DOWNLOAD_MB").toLongLong(&ok);
    // A missing, non-numeric, zero or negative setting falls through to the default. The upper
    // bound keeps the shift below from overflowing: less than 2^40 megabytes stays under 2^60
    // bytes.
    if (ok && megabytes > 0 && megabytes < (qint64(1) << 40))
        return megabytes << 20;
    return qint64(4) << 30;
}

// Zero or a negative value removes the override, and the environment variable or the default
// counts again.
void SetDownloadByteLimit(qint64 ABytes)
{
    DownloadLimitOverride() = qMax<qint64>(0, ABytes);
}

namespace {
std::atomic<int>& DownloadReadTimeoutOverride()
{
    static std::atomic<int> value { 0 };
    return value;
}
} // namespace

// Three minutes unless an override is set. A downloader reads this in its constructor, so a later
// change does not reach downloaders that already exist.
int DownloadReadTimeoutMs()
{
    const int set = DownloadReadTimeoutOverride().load();
    return set > 0 ? set : 180000;
}

void SetDownloadReadTimeout(int AMs)
{
    DownloadReadTimeoutOverride() = qMax(0, AMs);
}

namespace {

// No connection, or no data, within the request's time-out.
class ETransferTimeout : public ETavrenError {
public:
    using ETavrenError::ETavrenError;
};

// A download that kept too slow a pace past its read time-out.
class ETransferTooSlow : public ETransferTimeout {
public:
    using ETransferTimeout::ETransferTimeout;
};

// A reply in an encoding that was not asked for.
class EReplyEncoded : public ETavrenError {
public:
    // The encoding is kept apart from the message so that NoteFailure can hand it on as the
    // failure's detail.
    EReplyEncoded(const QString& AEncoding, const QString& AURL)
        : ETavrenError(QStringLiteral("The reply came encoded as \"%1\", which was not asked for: ").arg(AEncoding) + AURL),
          Encoding(AEncoding)
    {
    }
    QString Encoding;
};

const char* const KDesktopUserAgent =
    "Mozilla/5.0 (Windows NT 6.1; WOW64) AppleWebKit/537.36 (KHTML, like Gecko) Chrome/43.0.2357.130 Safari/537.36";

// Blanks and control characters off both ends (code units up to U+0020).
QString TrimControl(const QString& text)
{
    // Both ends move inwards: for a blank, a tab, "ab" and a line feed, b stops at 2 and e at 4,
    // which leaves "ab". A text of blanks alone ends with b equal to e and gives an empty string.
    qsizetype b = 0, e = text.size();
    while (b < e && text.at(b).unicode() <= 0x20) ++b;
    while (e > b && text.at(e - 1).unicode() <= 0x20) --e;
    return text.mid(b, e - b);
}

// Ordinal comparison by UTF-16 code units; a prefix sorts first.
bool CodeUnitLess(const QString& a, const QString& b)
{
    // Plain code units are compared, with no locale, so every machine gets the same order: "B"
    // (0x42) comes before "a" (0x61), and "a" before "ab".
    const auto* pa = a.utf16();
    const auto* pb = b.utf16();
    return std::lexicographical_compare(pa, pa + a.size(), pb, pb + b.size());
}

// The pieces in code-unit order, joined by "&": the source a signature is computed over.
QString SortedSource(QStringList pieces)
{
    // Whole "name=value" pieces are sorted, not the names alone. "a=1" and "a1=2" become
    // "a1=2&a=1", because "1" (0x31) is below "=" (0x3D). The other end of a signature must sort
    // the same way.
    std::sort(pieces.begin(), pieces.end(), CodeUnitLess);
    return pieces.join(QLatin1Char('&'));
}

// The message of the exception being handled; call it inside a handler.
QString HandledExceptionMessage()
{
    // Throwing again lets the handlers below pick out the type. With no exception in flight the
    // bare throw would end the process.
    try {
        throw;
    } catch (const std::exception& e) {
        return ExceptionMessage(e);
    } catch (...) {
        return QStringLiteral("UnKnown Error.");
    }
}

void LogRequestError(const QString& text)
{
    TLogger::GetInstance()->Error(text);
}


// False as well when there is no application object; callers that need to tell the two cases apart
// check the instance themselves.
bool IsMainThread()
{
    const QCoreApplication* app = QCoreApplication::instance();
    return app && QThread::currentThread() == app->thread();
}

// A quote or a line break inside the name would end the quoted text or begin a new header line, so
// these are written as percent codes: a"b becomes "a%22b" with the outer quotes added.
QString QuotedPartName(const QString& text)
{
    QString s = text;
    s.replace(QLatin1Char('"'), QStringLiteral("%22")).replace(QLatin1Char('\r'), QStringLiteral("%0D"))
        .replace(QLatin1Char('\n'), QStringLiteral("%0A"));
    return QLatin1Char('"') + s + QLatin1Char('"');
}

// Takes the charset from the Content-Type and decodes with it; UTF-8 is used when none is named or
// Qt does not know the one named. For text/html; charset="gbk" the eight characters of "charset="
// are cut off, then the quotes, which leaves gbk.
QString DecodeByCharset(const QByteArray& bytes, const QByteArray& contentType)
{
    QByteArray charset;
    for (const QByteArray& piece : contentType.split(';')) {
        const QByteArray p = piece.trimmed();
        // The lower-case copy serves the comparison alone; the value is cut from the piece as it
        // came. If several charsets are named, the last one counts.
        if (p.toLower().startsWith("charset=")) {
            charset = p.mid(8).trimmed();
            if (charset.size() >= 2 && charset.startsWith('"') && charset.endsWith('"'))
                charset = charset.mid(1, charset.size() - 2);
        }
    }
    if (!charset.isEmpty()) {
        QStringDecoder decoder(charset.constData());
        if (decoder.isValid())
            return decoder.decode(bytes);
    }
    return QString::fromUtf8(bytes);
}

// A length of zero or less, as Qt reports for a reply of unknown size, gives 0, which also avoids
// the division. Halves round to the even number: 1 of 8 is 12.5 and gives 12, 3 of 8 is 37.5 and
// gives 38. 999 of 1000 already gives 100.
int Percent(qint64 count, qint64 length)
{
    if (length <= 0)
        return 0;
    if (count >= length)
        return 100;
    return int(std::nearbyint(double(count) * 100.0 / double(length)));
}

} // namespace

// Masks the values of token, sid and password before an address goes into the log: "?sid=12&x=1"
// becomes "?sid=***&x=1". A value ends at the next "&" or "#", and the name keeps the letter case
// it was written in.
QString LoggableURL(const QString& url)
{
    static const QRegularExpression secret(QStringLiteral("([?&](?:token|sid|password)=)[^&#]*"),
                                           QRegularExpression::CaseInsensitiveOption);
    QString out = url;
    return out.replace(secret, QStringLiteral("\\1***"));
}


// ================================================================ pairs and lists

TParamPair::TParamPair(const QString& header, const QString& value, bool isEncoding)
    : Header(header), Value(value), IsEncoding(isEncoding)
{
}

// IsEncoding says that the value is already percent-encoded. "a b" is written as "a%20b", while
// "a%20b" with the flag set passes unchanged instead of becoming "a%2520b". The name is never
// encoded here.
QString TParamPair::ToValue(const QString& delimiter) const
{
    return Header + delimiter + (IsEncoding ? Value : THttpService::URLEncode(Value));
}

TFormHeaderPair::TFormHeaderPair(const QString& header, const QString& value, TFormHeaderType headerType)
    : TParamPair(header, value, false), HeaderType(headerType)
{
}

// A name occurs once: adding it again drops the earlier pair and puts the new one at the end. The
// old slot stays behind as null so that the other indexes in FNames remain right. Adding a, b, a
// leaves null, b, a with FReplaced at 1, and Compact later makes that b, a.
void TParamHeaders::Append(std::unique_ptr<TParamPair> pair)
{
    const auto it = FNames.find(pair->Header);
    if (it != FNames.end()) {
        FList[it.value()].reset();
        ++FReplaced;
        it.value() = FList.size();
    } else {
        FNames.insert(pair->Header, FList.size());
    }
    // The move must come last, since the lookups above still read the name through the pair.
    FList.push_back(std::move(pair));
}

// Removes the null slots that Append left and numbers the names anew. Const readers call it, so
// even reading can rewrite the list; two threads must not read one list at the same time without a
// lock.
void TParamHeaders::Compact() const
{
    if (FReplaced == 0)
        return;
    FList.erase(std::remove(FList.begin(), FList.end(), nullptr), FList.end());
    for (size_t i = 0; i < FList.size(); ++i)
        FNames[FList[i]->Header] = i;
    FReplaced = 0;
}

void TParamHeaders::Add(const QString& name, const QString& value, bool isEncoding)
{
    Append(std::make_unique<TParamPair>(TrimControl(name), value, isEncoding));
}

void TParamHeaders::AddFormHeader(const QString& name, const QString& value, TFormHeaderType headerType)
{
    Append(std::make_unique<TFormHeaderPair>(TrimControl(name), value, headerType));
}

// Copies names and values as plain, not yet encoded pairs; a form field's type and the encoded
// flag are not carried over.
void TParamHeaders::Assign(const TParamHeaders& other)
{
    // Clearing first would empty the source when a list is assigned to itself.
    if (&other == this)
        return;
    Clear();
    // The loop below dereferences each slot, so the nulls of replaced pairs must be gone first.
    other.Compact();
    for (const auto& p : other.FList)
        Add(p->Header, p->Value, false);
}

// The reference points into a pair held on the heap: it survives the adding of other names, but
// not the replacing of this one or the clearing of the list.
const TParamPair& TParamHeaders::GetPairs(int index) const
{
    if (index < 0 || index >= Count())
        throw std::out_of_range("Argument out of range");
    return *FList[size_t(index)];
}

// An absent name and an empty value both give an empty string; Contains tells them apart.
QString TParamHeaders::GetValue(const QString& name) const
{
    const auto it = FNames.find(name);
    return it == FNames.end() ? QString() : FList[it.value()]->Value;
}

bool TParamHeaders::Contains(const QString& name) const
{
    return FNames.contains(name);
}

QString TParamHeaders::ToURL() const
{
    Compact();
    QStringList parts;
    for (const auto& p : FList)
        parts << p->ToValue(QStringLiteral("="));
    return parts.join(QLatin1Char('&'));
}

// ================================================================ settings

THttpRequestSetting& THttpRequestSetting::Instance()
{
    static THttpRequestSetting setting;
    return setting;
}

// The caller gets a share of an object that is never changed. An exchange under way keeps its
// settings while SetProxyParams puts a new object in place.
std::shared_ptr<const TProxyParams> THttpRequestSetting::ProxyParams() const
{
    std::lock_guard<std::mutex> lock(FLock);
    return FProxyParams;
}

// Null or the type PtNone removes the proxy. The copy is made before the lock is taken, so readers
// wait for the pointer's exchange and no longer.
void THttpRequestSetting::SetProxyParams(const TProxyParams* params)
{
    std::shared_ptr<const TProxyParams> copy;
    if (params && params->ProxyType != PtNone)
        copy = std::make_shared<const TProxyParams>(*params);
    std::lock_guard<std::mutex> lock(FLock);
    FProxyParams = std::move(copy);
}

void THttpRequestSetting::SetNonceSource(TNonceSource source)
{
    std::lock_guard<std::mutex> lock(FLock);
    FNonceSource = std::move(source);
}

// The source is copied under the lock and called outside it, so it may use these settings itself
// without blocking on FLock. Without a source the nonce is a random string.
QString THttpRequestSetting::NewNonce(int length) const
{
    TNonceSource source;
    {
        std::lock_guard<std::mutex> lock(FLock);
        source = FNonceSource;
    }
    return source ? source(length) : RandomString(length);
}

// ================================================================ transports

TAbstractClientRequest::TAbstractClientRequest(TServiceWorkMode workMode, TSignatureMode signatureMode,
                                               std::shared_ptr<const TProxyParams> proxyParams)
    : FWorkMode(workMode), FSignatureMode(signatureMode), FProxyParams(std::move(proxyParams))
{
}

void TAbstractClientRequest::DoReceiveData(int percent)
{
    if (ReceiveDataCallBack)
        ReceiveDataCallBack(percent);
}

THttpClientRequest::~THttpClientRequest() = default;

// Copies the address, headers and form out of the request, so that Perform works on the
// transport's own data. A transport can be filled again, since what the previous request left is
// cleared first.
void THttpClientRequest::MakeRequest(const IRequest& request)
{
    FHeaders.clear();
    FFormParts.clear();
    FUrlEncodedBody.clear();
    FHasUrlEncodedBody = false;

    FURL = request.GetURL();
    FBodyType = request.GetBodyType();

    const TParamHeaders* form = request.GetFormHeader();
    if (form && form->Count() > 0) {
        // Fields of a body that is not form data are joined into one text here. Form data is kept
        // field by field, and Perform builds the multipart body from it.
        if (FBodyType != btFormData) {
            QStringList pieces;
            for (int i = 0; i < form->Count(); ++i)
                pieces << form->GetPairs(i).Header + QLatin1Char('=') + UrlEncodeSafe(form->GetPairs(i).Value);
            FUrlEncodedBody = pieces.join(QLatin1Char('&')).toUtf8();
            FHasUrlEncodedBody = true;
        } else {
            for (int i = 0; i < form->Count(); ++i) {
                const TParamPair& p = form->GetPairs(i);
                // A pair that was added without a form type counts as text.
                const auto* fp = dynamic_cast<const TFormHeaderPair*>(&p);
                const TFormHeaderType type = fp ? fp->HeaderType : FhText;
                if (type != FhText && type != FhFile && type != FhStream)
                    RaiseUnknownError();
                if (type != FhStream)
                    FFormParts.push_back({ p.Header, p.Value, type });
            }
        }
    }

    if (const TParamHeaders* headers = request.GetHeader()) {
        for (int i = 0; i < headers->Count(); ++i)
            FHeaders.emplace_back(headers->GetPairs(i).Header, headers->GetPairs(i).Value);
        // For form data this stays empty: Qt writes that Content-Type itself, because it has to
        // name the boundary between the parts.
        QString contentType;
        if (FBodyType == btFormUrlencoded)
            contentType = QStringLiteral("application/x-www-form-urlencoded; charset=UTF-8");
        else if (FBodyType == btRaw)
            contentType = QStringLiteral("application/json");
        if (!contentType.isEmpty()) {
            // A Content-Type given by the caller, in any letter case, gives way to the one that
            // fits the body, so the list holds a single one.
            FHeaders.erase(std::remove_if(FHeaders.begin(), FHeaders.end(), [](const auto& h) {
                return h.first.compare(QLatin1String("Content-Type"), Qt::CaseInsensitive) == 0;
            }), FHeaders.end());
            FHeaders.emplace_back(QStringLiteral("Content-Type"), contentType);
        }
    }
}

QString THttpClientRequest::Get() { return Perform(TVerb::Get, nullptr, nullptr); }
void THttpClientRequest::Header() { Perform(TVerb::Head, nullptr, nullptr); }
void THttpClientRequest::Get(QIODevice* target) { Perform(TVerb::Get, nullptr, target); }
QString THttpClientRequest::Post(QIODevice* stream) { return Perform(TVerb::Post, stream, nullptr); }
QString THttpClientRequest::Put(QIODevice* stream) { return Perform(TVerb::Put, stream, nullptr); }
QString THttpClientRequest::Delete() { return Perform(TVerb::Delete, nullptr, nullptr); }

// Performs one exchange and returns when it is over. The handlers run in the local event loop; to
// stop, they set a flag and abort the reply, whose finished signal ends the loop. After the loop
// the flags are turned into exceptions. With a target the body goes there and the returned text is
// empty.
QString THttpClientRequest::Perform(TVerb verb, QIODevice* body, QIODevice* target)
{
    // Cleared before anything can throw, so that a failed exchange does not show the reply of the
    // one before.
    FResponseHeaders.Clear();
    FResponseBytes.clear();
    if (FWorkMode != wmRead && FWorkMode != wmWrite)
        RaiseUnknownError();

    const QUrl url = QUrl::fromEncoded(FURL.toUtf8());
    if (!url.isValid() || url.scheme().isEmpty())
        throw ETavrenError(QStringLiteral("Invalid URL: ") + FURL);

    QNetworkAccessManager nam;
    // Never the system's or the environment's proxy: only what the user configured.
    QNetworkProxy proxy(QNetworkProxy::NoProxy);
    // The transport's own parameters win over the general settings. If they name neither of the
    // two proxy types, the connection is direct, even when the settings hold a proxy.
    const std::shared_ptr<const TProxyParams> pp = FProxyParams ? FProxyParams : THttpRequestSetting::Instance().ProxyParams();
    if (pp && pp->ProxyType == PtHttpProxy)
        proxy = QNetworkProxy(QNetworkProxy::HttpProxy, pp->IpAddress, quint16(pp->Port), pp->UserName, pp->Password);
    else if (pp && pp->ProxyType == PtSocksProxy)
        proxy = QNetworkProxy(QNetworkProxy::Socks5Proxy, pp->IpAddress, quint16(pp->Port & 0xFFFF), pp->UserName, pp->Password);
    nam.setProxy(proxy);

    QNetworkRequest request(url);
    for (const auto& h : FHeaders)
        request.setRawHeader(h.first.toUtf8(), h.second.toUtf8());
    // Set after the caller's headers on purpose: setting a raw header replaces one of the same
    // name, so these values hold whatever the request carried.
    request.setRawHeader("User-Agent", UserAgent.isEmpty() ? QByteArray(KDesktopUserAgent) : UserAgent.toUtf8());
    request.setRawHeader("Accept-Charset", "utf-8");
    // Bodies come as they are: an encoding unpacked on the way could inflate far beyond
    // every bound (and Qt's own check of that stalls the reply until its deadline).
    request.setRawHeader("Accept-Encoding", "identity");
    // When redirects are followed, Qt still refuses one that leads from https to http. When they
    // are not, the redirect's own status arrives and ends as a server error below, because it is
    // not 200.
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute,
                         HandleRedirect ? QNetworkRequest::NoLessSafeRedirectPolicy : QNetworkRequest::ManualRedirectPolicy);
    // One exchange per connection set-up: the manager lives only for this call.
    request.setAttribute(QNetworkRequest::Http2AllowedAttribute, false);

    QByteArray payload;
    std::unique_ptr<QHttpMultiPart> multipart;
    bool useMultipart = false;
    // The first source that exists supplies the body: the stream, then the joined fields, then,
    // for a POST of form data, the multipart. If there is none the payload is empty.
    if (verb == TVerb::Post || verb == TVerb::Put) {
        if (body) {
            // The stream may have been read before; its whole content is sent, not the rest from
            // its present position.
            body->seek(0);
            payload = body->readAll();
        } else if (FHasUrlEncodedBody) {
            payload = FUrlEncodedBody;
        } else if (verb == TVerb::Post && FBodyType == btFormData) {
            useMultipart = true;
            multipart = std::make_unique<QHttpMultiPart>(QHttpMultiPart::FormDataType);
            for (const TFormPart& part : FFormParts) {
                QHttpPart p;
                QString disposition = QStringLiteral("form-data; name=") + QuotedPartName(part.name);
                if (part.type == FhFile) {
                    // The file belongs to the multipart because Qt reads it while sending: it must
                    // stay open until the exchange ends, and it is closed and freed together with
                    // the multipart, also when a later part throws.
                    auto* file = new QFile(part.value, multipart.get());
                    if (!file->open(QIODevice::ReadOnly))
                        throw ETavrenError(QStringLiteral("Cannot read the file to upload: ") + part.value);
                    // The bare file name is sent; the local folder stays out of the request.
                    disposition += QStringLiteral("; filename=") + QuotedPartName(QFileInfo(part.value).fileName());
                    p.setBodyDevice(file);
                } else {
                    p.setBody(part.value.toUtf8());
                }
                p.setHeader(QNetworkRequest::ContentDispositionHeader, disposition);
                multipart->append(p);
            }
        }
    }

    QNetworkReply* reply = nullptr;
    switch (verb) {
    case TVerb::Get: reply = nam.get(request); break;
    case TVerb::Head: reply = nam.head(request); break;
    case TVerb::Delete: reply = nam.deleteResource(request); break;
    case TVerb::Post: reply = useMultipart ? nam.post(request, multipart.get()) : nam.post(request, payload); break;
    case TVerb::Put: reply = nam.put(request, payload); break;
    }
    // Declared after the manager and the multipart, so it is destroyed before both. The manager
    // would otherwise delete the reply as its child and the guard would delete it a second time.
    std::unique_ptr<QNetworkReply> replyGuard(reply);
    // The reply is read as it comes, through a bounded buffer: without one the network
    // reads ahead into memory, and a body without a length was held whole before its
    // bound could stop it.
    reply->setReadBufferSize(qint64(1) << 20);

    // Also the context object of the connections below. It goes before the reply does, and the
    // connections go with it, so no handler is called for a reply that is being destroyed.
    QEventLoop loop;
    QTimer connectTimer, readTimer, pollTimer;
    bool connectTimedOut = false, readTimedOut = false, tooSlow = false, cancelled = false;
    // From the moment the request is out: a reply that keeps sending a byte now and then
    // would restart the read time-out for ever, so the whole reply has a deadline too.
    QElapsedTimer sinceSent;
    // The first call starts the clock and later ones change nothing, so the deadline counts from
    // the first sign that the request is out.
    const auto markSent = [&] {
        if (!sinceSent.isValid())
            sinceSent.start();
    };
    qint64 written = 0;
    connectTimer.setSingleShot(true);
    readTimer.setSingleShot(true);
    // Each sign of life ends the wait for a connection and gives the read timer its full time
    // again. A read time-out of zero or less counts as 1 ms.
    auto connected = [&] {
        connectTimer.stop();
        readTimer.start(std::max(1, ReadTimeout));
    };
    QObject::connect(&connectTimer, &QTimer::timeout, &loop, [&] { connectTimedOut = true; reply->abort(); });
    QObject::connect(&readTimer, &QTimer::timeout, &loop, [&] { readTimedOut = true; reply->abort(); });
    // The cancel flag is set from the main thread; look at it often so that a cancelled
    // exchange, or one in flight at quit, ends at once instead of at its time-out.
    QObject::connect(&pollTimer, &QTimer::timeout, &loop, [&] {
        if (FIsCancel || TNetworkServiceGroup::Instance().IsShuttingDown()) {
            cancelled = true;
            reply->abort();
            return;
        }
        if (!sinceSent.isValid() || readTimedOut)
            return;
        // The pace is compared as a product, which needs no division: with a minimum of 1000 bytes
        // a second and 200000 ms gone, a download is late when it has brought fewer than 200000
        // bytes. Before the read time-out has passed it is never late, however slow its start.
        const qint64 elapsed = sinceSent.elapsed();
        const qint64 allowed = std::max(1, ReadTimeout);
        // A text reply is whole within the read time-out; a download may take longer, as
        // long as it keeps a modest pace on average.
        const bool late = target ? elapsed > allowed && written * 1000 < MinDownloadBytesPerSecond * elapsed
                                 : elapsed > allowed;
        if (late) {
            readTimedOut = true;
            tooSlow = target != nullptr;
            reply->abort();
        }
    });
    const auto requestOut = [&] {
        markSent();
        connected();
    };
    // A body being sent takes as long as it takes: the deadline starts once the reply
    // begins, or once a request without a body is out.
    const bool withBody = verb == TVerb::Post || verb == TVerb::Put;
    QObject::connect(reply, &QNetworkReply::requestSent, &loop, withBody ? std::function<void()>(connected)
                                                                         : std::function<void()>(requestOut));
    QObject::connect(reply, &QNetworkReply::metaDataChanged, &loop, requestOut);
    QObject::connect(reply, &QNetworkReply::downloadProgress, &loop, [&](qint64 received, qint64 total) {
        requestOut();
        if (FIsCancel) { cancelled = true; reply->abort(); return; }
        if (FWorkMode == wmRead)
            DoReceiveData(Percent(received, total));
    });
    bool uploadBegun = false;
    QObject::connect(reply, &QNetworkReply::uploadProgress, &loop, [&](qint64 sent, qint64 total) {
        // Qt closes a finished upload with a (0, 0) notice: no step back to 0 %.
        if (sent == 0 && total == 0 && uploadBegun)
            return;
        // Sent bytes renew the read time-out, so an upload that stands still is cut while one that
        // moves goes on. The deadline for the whole reply is not started here.
        if (sent > 0) {
            uploadBegun = true;
            connected();
        }
        if (FIsCancel) { cancelled = true; reply->abort(); return; }
        if (FWorkMode == wmWrite)
            DoReceiveData(Percent(sent, total));
    });
    bool tooLarge = false, encoded = false;
    // Refuses a reply by its headers, before its body is taken in. The announced length can be
    // absent or wrong, so receive counts the real bytes as well. A limit of zero or less means
    // none.
    QObject::connect(reply, &QNetworkReply::metaDataChanged, &loop, [&] {
        const QVariant announced = reply->header(QNetworkRequest::ContentLengthHeader);
        if (MaxReceiveBytes > 0 && announced.isValid() && announced.toLongLong() > MaxReceiveBytes) {
            tooLarge = true;
            reply->abort();
        }
        // Only the bytes as they are were asked for.
        const QByteArray encoding = reply->rawHeader("Content-Encoding").trimmed();
        if (!encoding.isEmpty() && encoding.compare("identity", Qt::CaseInsensitive) != 0) {
            encoded = true;
            reply->abort();
        }
    });
    // Takes one piece of the body into the target or into memory. False means that the exchange
    // must end: the limit was passed, or the target took fewer bytes than it was given, as on a
    // full disk. The refused piece is counted in written but not stored.
    const auto receive = [&](const QByteArray& chunk) {
        written += chunk.size();
        if (MaxReceiveBytes > 0 && written > MaxReceiveBytes) {
            tooLarge = true;
            reply->abort();
            return false;
        }
        if (!target) {
            FResponseBytes.append(chunk);
            return true;
        }
        return target->write(chunk) == chunk.size();
    };
    QObject::connect(reply, &QNetworkReply::readyRead, &loop, [&] {
        if (!tooLarge && !encoded && !receive(reply->readAll()))
            reply->abort();
    });
    QObject::connect(reply, &QNetworkReply::finished, &loop, &QEventLoop::quit);
    connectTimer.start(std::max(1, ConnectTimeout));
    pollTimer.start(20);
    // A reply that has already finished will not send its signal again, and the loop would then
    // wait for ever.
    if (!reply->isFinished())
        loop.exec();
    connectTimer.stop();
    readTimer.stop();
    pollTimer.stop();

    // The flags come before Qt's own error, because an aborted reply would merely say that the
    // operation was cancelled. A cancel comes first of all, so a request that was given up is not
    // reported as a time-out.
    if (cancelled)
        throw ETavrenError(QStringLiteral("The request was cancelled: ") + FURL);
    if (tooLarge)
        throw ETransferTooLarge(MaxReceiveBytes);
    // The header's text comes from the server and goes into a message, so no more than 40
    // characters of it are kept.
    if (encoded)
        throw EReplyEncoded(QString::fromLatin1(reply->rawHeader("Content-Encoding").trimmed().left(40)), FURL);
    if (connectTimedOut)
        throw ETransferTimeout(QStringLiteral("No connection within %1 ms: ").arg(ConnectTimeout) + FURL);
    // A slow download sets readTimedOut too, so this test must stand before the general one.
    if (tooSlow)
        throw ETransferTooSlow(QStringLiteral("Less than %1 bytes a second after %2 ms: ")
                                   .arg(MinDownloadBytesPerSecond)
                                   .arg(ReadTimeout)
                               + FURL);
    if (readTimedOut)
        throw ETransferTimeout(QStringLiteral("No reply within %1 ms: ").arg(ReadTimeout) + FURL);
    // No status means that no HTTP reply came at all, for example because the name was not found
    // or the connection was refused; Qt's text then says why.
    const QVariant status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute);
    if (!status.isValid())
        throw ETavrenError(reply->errorString());
    // Nothing but 200 counts as success; a 204 or 206 also ends as a server error.
    if (status.toInt() != 200)
        throw ENetworkServerError(status.toInt());
    if (reply->error() != QNetworkReply::NoError)
        throw ETavrenError(reply->errorString());
    // Bytes may still lie in the reply's buffer after its last readyRead. They pass through the
    // same limit and the same check of the write.
    if (!receive(reply->readAll())) {
        if (tooLarge)
            throw ETransferTooLarge(MaxReceiveBytes);
        throw ETavrenError(QStringLiteral("Cannot write the downloaded data."));
    }

    for (const auto& h : reply->rawHeaderPairs())
        FResponseHeaders.Add(QString::fromUtf8(h.first), QString::fromUtf8(h.second));
    // The reply to HEAD announces the length of a body that is not sent, so it must leave before
    // the lengths are compared.
    if (verb == TVerb::Head)
        return QString();
    // Qt does not always report a connection closed before the announced length as an
    // error: a cut-off body must not pass for the whole one. Bodies come as they are
    // (an encoded one was refused), so the announced length is the one received.
    const QVariant declared = reply->header(QNetworkRequest::ContentLengthHeader);
    if (declared.isValid() && written != declared.toLongLong())
        throw ETavrenError(QStringLiteral("The reply ended after %1 of %2 bytes: ").arg(written).arg(declared.toLongLong())
                           + FURL);
    if (target)
        return QString();
    return DecodeByCharset(FResponseBytes, reply->rawHeader("Content-Type"));
}

// Through a SOCKS proxy the time-outs are fixed at 8 s to connect and 60 s to read, whatever the
// caller asked for. This looks at the parameters passed in, not at those Perform may later take
// from the settings.
std::unique_ptr<TAbstractClientRequest> NewClientRequest(TServiceWorkMode workMode, TSignatureMode signatureMode,
                                                         int connectTimeout, int readTimeout,
                                                         std::shared_ptr<const TProxyParams> proxyParams)
{
    // Has to be read before the next line, which moves the pointer away and leaves it empty.
    const bool socks = proxyParams && proxyParams->ProxyType == PtSocksProxy;
    auto transport = std::make_unique<THttpClientRequest>(workMode, signatureMode, std::move(proxyParams));
    transport->ConnectTimeout = socks ? 8000 : connectTimeout;
    transport->ReadTimeout = socks ? 60000 : readTimeout;
    return transport;
}

// The text is encoded as UTF-8 and a blank becomes %20, not a plus sign. Letters, digits and "-",
// ".", "_", "~" stay as they are.
QString THttpService::URLEncode(const QString& text)
{
    return QString::fromLatin1(QUrl::toPercentEncoding(text));
}

// Fetches the address through the given proxy and returns the reply's text. The 3000 ms hold for
// an HTTP proxy; for a SOCKS proxy NewClientRequest puts its longer times in their place.
QString THttpService::TestProxy(const TProxyParams& params, const QString& url)
{
    try {
        auto transport = NewClientRequest(wmRead, smNone, 3000, 3000, std::make_shared<const TProxyParams>(params));
        transport->MakeRequest(TProxyRequest(url));
        return transport->Get();
    } catch (...) {
        // The caller reports the empty answer as a failed test.
        LogHandledException(QStringLiteral("THttpService.TestProxy"));
        return QString();
    }
}

// Asks the root of the address's host and port on a thread of its own and blocks the caller for at
// most 3 seconds. The answer is the reply's text, or empty after a failure or when the time is up.
QString THttpService::TestURLConnection(const QString& url)
{
    struct TProbe {
        std::mutex lock;
        std::condition_variable done;
        bool finished = false;
        QString text;
    };
    // Shared by both threads: when the caller has given up after its 3 seconds, the worker still
    // finds the lock and the fields alive when it writes its result.
    auto probe = std::make_shared<TProbe>();
    const QUrl parsed(url);
    const QString root = QStringLiteral("http://") + parsed.host() + QLatin1Char(':')
        + QString::number(parsed.port(parsed.scheme() == QLatin1String("https") ? 443 : 80));
    // Tracked by the request group, so that quit aborts and joins it.
    TNetworkServiceGroup::Instance().RunTracked([probe, root] {
        QString text;
        try {
            auto transport = NewClientRequest(wmRead, smNone, 3000, 3000, nullptr);
            transport->MakeRequest(TProxyRequest(root));
            text = transport->Get();
        } catch (...) {
            text.clear();
        }
        std::lock_guard<std::mutex> lock(probe->lock);
        probe->text = text;
        probe->finished = true;
        probe->done.notify_all();
    });
    std::unique_lock<std::mutex> lock(probe->lock);
    // The condition is tested before the first wait, so a probe that finished before the caller
    // got here is not missed.
    probe->done.wait_for(lock, std::chrono::milliseconds(3000), [&] { return probe->finished; });
    return probe->text;
}

// ================================================================ requests

struct TRequestControl {
    // Guards both fields, and is held for as long as someone uses the request through this block.
    // Detach takes it too, so a request cannot be destroyed in the middle of a cancel. The block
    // is shared and can outlive its request.
    std::mutex lock;
    TBaseRequest* request = nullptr;       // cleared when the request is freed
    QMetaObject::Connection ownerConnection;
};

TBaseRequest::TBaseRequest(const QString& url) : FControl(std::make_shared<TRequestControl>())
{
    FControl->request = this;
    if (!url.isEmpty())
        SetURL(url);
}

// An auto-released request has been detached before; the second call finds no tie and no entry and
// changes nothing. For other requests this is where they leave the owner and the group.
TBaseRequest::~TBaseRequest()
{
    Detach();
}

void TBaseRequest::Detach()
{
    // Waits for a cancel from the owner or the shutdown that is running right now; no
    // one reaches the request afterwards, so it can go while still whole.
    QMetaObject::Connection connection;
    {
        std::lock_guard<std::mutex> lock(FControl->lock);
        FControl->request = nullptr;
        // The connection is taken out under the lock and cut after it is released, because the
        // handler at its other end takes the same lock.
        connection = FControl->ownerConnection;
        FControl->ownerConnection = {};
    }
    // The owner lives on the main thread and may be going away right now: cut the tie
    // there, never on this worker. The tie holds only a weak reference, and a connection
    // whose owner is already gone disconnects as a no-op.
    if (connection) {
        if (QCoreApplication* app = QCoreApplication::instance(); app && QThread::currentThread() != app->thread())
            QueueCall(app, [connection] { QObject::disconnect(connection); });
        else
            QObject::disconnect(connection);
    }
    TNetworkServiceGroup::Instance().RemoveRequest(this);
}

// Splits the query off and keeps its pieces as parameters marked as already encoded, so GetURL
// writes them as they came. "p?a=1&b" gives the address p with a as "1" and b empty, and is
// written back as "p?a=1&b=". Parameters added earlier stay, except where a name occurs again.
void TBaseRequest::SetURL(const QString& url)
{
    const qsizetype q = url.indexOf(QLatin1Char('?'));
    if (q < 0) {
        FURL = url;
        return;
    }
    FURL = url.left(q);
    const QString query = url.mid(q + 1);
    if (query.isEmpty())
        return;
    for (const QString& piece : query.split(QLatin1Char('&'))) {
        // The first "=" divides name and value, so a value may contain more of them: "x=1=2" gives
        // x the value "1=2".
        const qsizetype eq = piece.indexOf(QLatin1Char('='));
        if (eq < 0)
            AddParameter(piece, QString(), true);
        else
            AddParameter(piece.left(eq), piece.mid(eq + 1), true);
    }
}

QString TBaseRequest::GetURL() const
{
    if (FParameter.Count() == 0)
        return FURL;
    return FURL + QLatin1Char('?') + FParameter.ToURL();
}

void TBaseRequest::AddParameter(const QString& name, const QString& value, bool isEncoding)
{
    FParameter.Add(name, value, isEncoding);
}

void TBaseRequest::AddHeader(const QString& name, const QString& value)
{
    FHeader.Add(name, value, false);
}

void TBaseRequest::AddFormHeader(const QString& name, const QString& value, TFormHeaderType headerType)
{
    FFormHeader.AddFormHeader(name, value, headerType);
}

// Ties the request to an owner whose destruction cancels it. A new owner replaces the old one, and
// null just removes the tie.
void TBaseRequest::AddFreeNotifySelf(QObject* owner)
{
    std::lock_guard<std::mutex> lock(FControl->lock);
    QObject::disconnect(FControl->ownerConnection);
    FControl->ownerConnection = {};
    if (!owner)
        return;
    std::weak_ptr<TRequestControl> weak = FControl;
    FControl->ownerConnection = QObject::connect(owner, &QObject::destroyed, [weak] {
        if (const auto control = weak.lock()) {
            std::lock_guard<std::mutex> guard(control->lock);
            // Cancel runs with the control's lock held, and that lock cannot be taken twice by one
            // thread: a DoCancel must not call Detach or AddFreeNotifySelf.
            if (control->request)
                control->request->Cancel();
        }
    });
}

// Runs the request on a thread of its own, or right here when it is synchronous. An auto-released
// request may be deleted before this returns, in either mode, so the caller must not touch it
// afterwards.
void TBaseRequest::Start()
{
    TNetworkServiceGroup& group = TNetworkServiceGroup::Instance();
    group.AddRequest(this);
    group.DoBeforeRequest(this);
    if (FIsWorking)
        return;
    // Started during shutdown, the request still goes through its normal steps and is released as
    // usual, but as a cancelled one it delivers nothing.
    if (group.IsShuttingDown())
        FIsCancel = true;
    if (FRequestMode == dmAsynchronous) {
        group.RunThread(this);
    } else if (RunOnThisThread()) {
        delete this;   // released by its runner, once unreachable
    }
}

// Returns true when the request is auto-released and the caller has to delete it, false when it
// still belongs to someone else.
bool TBaseRequest::RunOnThisThread()
{
    Execute();
    DoFinished();
    if (!FAutoRelease)
        return false;
    // Unreachable from the owner and the group before any part of it is destroyed.
    Detach();
    return true;
}

void TBaseRequest::Cancel()
{
    // Set before DoCancel: a transport installed at this very moment then reads the flag, and the
    // cancel holds even if DoCancel throws.
    FIsCancel = true;
    try {
        DoCancel();
    } catch (...) {
        LogHandledException(QStringLiteral("TBaseRequest.Cancel"));
    }
    FIsWorking = false;
}

void TBaseRequest::DoFinished()
{
    try {
        TNetworkServiceGroup::Instance().RemoveRequest(this);
    } catch (...) {
        LogHandledException(QStringLiteral("TBaseRequest.DoFinished"));
    }
}

// Records what went wrong and logs it with the address masked. It must be called inside the
// handler; outside one the kind stays rfOther.
void TBaseRequest::NoteFailure(const QString& message)
{
    FErrorMessage = message;
    FFailureKind = TRequestFailure::rfOther;
    FFailureStatus = 0;
    FFailureDetail.clear();
    // Called from the handler of the failure: its kind is the exception in flight.
    if (const std::exception_ptr current = std::current_exception()) {
        // Too slow is a kind of time-out by inheritance, so its handler has to stand before the
        // one for time-outs, or it would never be reached. A server error without a status counts
        // as rfOther.
        try {
            std::rethrow_exception(current);
        } catch (const ENetworkServerError& e) {
            FFailureKind = e.HttpStatus ? TRequestFailure::rfHttpStatus : TRequestFailure::rfOther;
            FFailureStatus = e.HttpStatus;
        } catch (const ETransferTooSlow&) {
            FFailureKind = TRequestFailure::rfTooSlow;
        } catch (const ETransferTimeout&) {
            FFailureKind = TRequestFailure::rfTimeout;
        } catch (const EReplyEncoded& e) {
            FFailureKind = TRequestFailure::rfEncoded;
            FFailureDetail = e.Encoding;
        } catch (const ETransferTooLarge&) {
            FFailureKind = TRequestFailure::rfTooLarge;
        } catch (...) {
        }
    }
    LogRequestError(QStringLiteral("HttpRequest error. URL = ") + LoggableURL(GetURL()) + QStringLiteral(" info = ") + message);
}

// Reads the request's cancel flag and installs the transport under one lock. A cancel sets the
// flag first and then calls MarkCancelled: if that runs before the installation, the flag is seen
// here; if after, it finds the transport. No cancel falls between the two.
void TTransportSlot::Install(std::unique_ptr<TAbstractClientRequest> transport, const std::atomic<bool>& cancelled)
{
    std::lock_guard<std::mutex> lock(FLock);
    transport->SetCancel(cancelled);
    FTransport = std::move(transport);
}

// Under the lock, so that a cancel from another thread does not use the transport while it is
// being destroyed.
void TTransportSlot::Free()
{
    std::lock_guard<std::mutex> lock(FLock);
    FTransport.reset();
}

void TTransportSlot::MarkCancelled()
{
    std::lock_guard<std::mutex> lock(FLock);
    if (FTransport)
        FTransport->SetCancel(true);
}

// Callbacks may be cleared by the thread that runs them: the main thread, or for a synchronous
// request the thread it runs on. From another thread, clearing would collide with a callback being
// copied or called.
bool TBaseRequest::CanDropCallbacks() const
{
    return IsMainThread() || FRequestMode == dmSynchronize;
}

// Runs a callback step on the main thread and holds the request's thread until it is done. A
// synchronous request, or a process without an application object, runs it at once on the present
// thread. A cancelled request delivers nothing.
void TBaseRequest::Deliver(const std::function<void()>& delivery)
{
    if (FIsCancel)
        return;
    auto guarded = [delivery] { RunGuarded(delivery); };
    QCoreApplication* app = QCoreApplication::instance();
    if (FRequestMode == dmSynchronize || !app || IsMainThread()) {
        guarded();
        return;
    }
    // Like a blocking hand-over, but one that can be given up while it has not begun:
    // a cancelled request, or one in flight at quit, must not wait for a main thread
    // that will never run the delivery.
    struct THandOver {
        std::mutex lock;
        std::condition_variable changed;
        bool running = false, done = false, abandoned = false;
    };
    auto handOver = std::make_shared<THandOver>();
    // Points into the request. The queued call reads it after setting running under the lock, and
    // from then on the loop below does not return before done is set.
    const std::atomic<bool>* cancelled = &FIsCancel;
    QueueCall(app, [handOver, guarded, cancelled] {
        {
            std::lock_guard<std::mutex> lock(handOver->lock);
            if (handOver->abandoned)
                return;
            handOver->running = true;
        }
        // The request's thread waits while this runs, so the request is alive.
        if (!*cancelled)
            guarded();
        {
            std::lock_guard<std::mutex> lock(handOver->lock);
            handOver->done = true;
        }
        handOver->changed.notify_all();
    });

    const TNetworkServiceGroup& group = TNetworkServiceGroup::Instance();
    std::unique_lock<std::mutex> lock(handOver->lock);
    // Looks again every 10 ms. A cancel or a shutdown gives the delivery up if it has not begun;
    // once it runs it must be waited for, because it uses the request.
    while (!handOver->done) {
        handOver->changed.wait_for(lock, std::chrono::milliseconds(10));
        if (!handOver->done && !handOver->running && (FIsCancel || group.IsShuttingDown())) {
            handOver->abandoned = true;
            return;
        }
    }
}

// ================================================================ the request group

TNetworkServiceGroup& TNetworkServiceGroup::Instance()
{
    // Lives until the process ends: request threads may still reach it while statics go.
    static TNetworkServiceGroup* group = new TNetworkServiceGroup;
    return *group;
}

TNetworkServiceGroup::TNetworkServiceGroup()
{
    // Two ways lead to Shutdown, as a program can end without its event loop announcing it: the
    // routine runs when the application object is destroyed. If both happen, the second finds
    // nothing left to cancel or join.
    qAddPostRoutine([] { TNetworkServiceGroup::Instance().Shutdown(); });
    if (QCoreApplication* app = QCoreApplication::instance())
        QObject::connect(app, &QCoreApplication::aboutToQuit, app, [] { TNetworkServiceGroup::Instance().Shutdown(); });
}

void TNetworkServiceGroup::RegisterCallback(std::shared_ptr<IBeforeRequestCallback> callback)
{
    std::lock_guard<std::mutex> lock(FLock);
    FCallback = std::move(callback);
}

int TNetworkServiceGroup::Count() const
{
    std::lock_guard<std::mutex> lock(FLock);
    return int(FGroupList.size());
}

void TNetworkServiceGroup::DoBeforeRequest(TBaseRequest* request)
{
    // The callback is called outside the lock, so it may use the group itself, and this share
    // keeps it alive if another one is registered meanwhile.
    std::shared_ptr<IBeforeRequestCallback> callback;
    {
        std::lock_guard<std::mutex> lock(FLock);
        callback = FCallback;
    }
    if (callback)
        callback->BeforeRequest(request);
}

// A request that is started again is not listed twice.
void TNetworkServiceGroup::AddRequest(TBaseRequest* request)
{
    std::lock_guard<std::mutex> lock(FLock);
    if (std::find(FGroupList.begin(), FGroupList.end(), request) == FGroupList.end())
        FGroupList.push_back(request);
}

void TNetworkServiceGroup::RemoveRequest(TBaseRequest* request)
{
    std::lock_guard<std::mutex> lock(FLock);
    FGroupList.erase(std::remove(FGroupList.begin(), FGroupList.end(), request), FGroupList.end());
}

void TNetworkServiceGroup::RunThread(TBaseRequest* request)
{
    RunTracked([request] {
        if (request->RunOnThisThread())
            delete request;   // an auto-released request belongs to the thread that ran it
    });
}

// Runs work on a new thread that Shutdown will join. An exception must not leave work: nothing
// here catches it, and it would end the process.
void TNetworkServiceGroup::RunTracked(std::function<void()> work)
{
    if (IsMainThread())
        ReapFinishedThreads(false);
    QThread* thread = QThread::create([this, work = std::move(work)] {
        work();
        {
            std::lock_guard<std::mutex> lock(FLock);
            // A thread that Shutdown already took over is joined there, not here.
            QThread* self = QThread::currentThread();
            // A thread cannot wait for or delete itself, so it moves its entry to the finished
            // list and asks the main thread to clear it away.
            const auto it = std::find(FThreads.begin(), FThreads.end(), self);
            if (it != FThreads.end()) {
                FThreads.erase(it);
                FFinished.push_back(self);
            }
        }
        if (QCoreApplication* app = QCoreApplication::instance())
            QueueCall(app, [this] { ReapFinishedThreads(false); });
    });
    {
        // Entered before the start: a short piece of work could otherwise end before its thread is
        // listed, and would then not be moved to the finished list.
        std::lock_guard<std::mutex> lock(FLock);
        FThreads.push_back(thread);
    }
    thread->start();
}

// Joins and deletes threads. With false it takes those that have finished and makes one pass; with
// true it takes the running ones too and repeats until none is left, because a thread being waited
// for may have started another.
void TNetworkServiceGroup::ReapFinishedThreads(bool all)
{
    for (;;) {
        std::vector<QThread*> batch;
        {
            std::lock_guard<std::mutex> lock(FLock);
            batch.swap(FFinished);
            if (all) {
                batch.insert(batch.end(), FThreads.begin(), FThreads.end());
                FThreads.clear();
            }
        }
        if (batch.empty())
            return;
        // The waiting is done without the lock, since an ending thread needs that lock for its
        // last step and both would otherwise wait for ever.
        for (QThread* t : batch) {
            t->wait();
            delete t;
        }
        if (!all)
            return;
    }
}

// The old requests are cancelled and joined while the flag is still set; cleared earlier, it would
// let them go on as if nothing had happened.
void TNetworkServiceGroup::Reopen()
{
    Shutdown();
    FShuttingDown = false;
}

// Cancels the listed requests and waits until their threads have ended.
void TNetworkServiceGroup::Shutdown()
{
    // Set first, because the exchanges and the waiting deliveries poll it. A worker that waits for
    // the main thread gives up on seeing it; without that, the main thread would join a worker
    // that is waiting for the main thread.
    FShuttingDown = true;
    std::vector<std::shared_ptr<TRequestControl>> controls;
    {
        std::lock_guard<std::mutex> lock(FLock);
        // A listed request is still alive here: before it is destroyed, Detach has to take this
        // lock to remove it. After the lock is released its control block alone is relied on,
        // where a null pointer says that the request has gone.
        for (TBaseRequest* r : FGroupList)
            controls.push_back(r->FControl);
    }
    for (const auto& control : controls) {
        std::lock_guard<std::mutex> lock(control->lock);
        if (control->request)
            control->request->Cancel();
    }
    ReapFinishedThreads(true);
}

// ================================================================ THttpRequest

THttpRequest::THttpRequest(const QString& url) : TBaseRequest(url) {}

THttpRequest::~THttpRequest() = default;

// Copies the whole stream from its beginning, so the caller may close or free it afterwards. Once
// this was called the request has a body, even an empty one, and Perform prefers that body to the
// form fields.
void THttpRequest::SetStream(QIODevice* stream)
{
    if (!FStream)
        FStream = std::make_unique<QByteArray>();
    FStream->clear();
    if (!stream)
        return;
    stream->seek(0);
    constexpr qint64 KChunk = 1048576;
    for (;;) {
        const QByteArray chunk = stream->read(KChunk);
        if (chunk.isEmpty())
            break;
        FStream->append(chunk);
    }
}

// The local buffer may go when this returns, as SetStream has copied it by then.
void THttpRequest::SetBody(const QByteArray& body)
{
    QByteArray copy = body;
    QBuffer buffer(&copy);
    buffer.open(QIODevice::ReadOnly);
    SetStream(&buffer);
}

// The transport is filled completely before it is installed, because from then on a cancel on
// another thread can reach it.
void THttpRequest::CreateClientRequest()
{
    auto transport = NewClientRequest(wmRead, FSignatureMode, ConnectTimeout(), ReadTimeout(),
                                      THttpRequestSetting::Instance().ProxyParams());
    transport->MaxReceiveBytes = MaxReplyBytes;
    transport->HandleRedirect = FHandleRedirect;
    transport->UserAgent = FUserAgent;
    transport->MakeRequest(*this);
    FRequest.Install(std::move(transport), FIsCancel);
}

void THttpRequest::FreeClientRequest()
{
    FRequest.Free();
}

void THttpRequest::DoCancel()
{
    FRequest.MarkCancelled();
    if (CanDropCallbacks()) {
        OnLoadSuccess = nullptr;
        OnLoadFailed = nullptr;
        SuccessProc = nullptr;
        FailProc = nullptr;
    }
}

// Signs, exchanges, verifies and delivers, all on the request's thread except the callbacks.
// ReadOnRequestThread can do slow work on the verified reply there; if it throws, the request
// fails like any other.
void THttpRequest::Execute()
{
    FIsWorking = true;
    QString response;
    bool failed = false;
    try {
        // Comes before the transport is made, since the transport copies the parameters and would
        // go out without the signature.
        SignRequest();
        CreateClientRequest();
        if (!FIsCancel) {
            TAbstractClientRequest* transport = FRequest.Get();
            std::unique_ptr<QBuffer> body;
            if (FStream) {
                // The buffer reads FStream in place and keeps no copy, so FStream must stay
                // unchanged until the exchange is over.
                body = std::make_unique<QBuffer>(FStream.get());
                body->open(QIODevice::ReadOnly);
            }
            switch (FMethod) {
            case HmPOST: response = transport->Post(body.get()); break;
            case HmGET: response = transport->Get(); break;
            case HmDelete: response = transport->Delete(); break;
            case HmPut: response = transport->Put(body.get()); break;
            case HmHeader:
                transport->Header();
                FResponseHeader.Assign(transport->ResponseHeaders());
                break;
            default: RaiseUnknownError();
            }
            VerifyContent(response);
            if (ReadOnRequestThread && !FIsCancel)
                ReadOnRequestThread(response);
        }
        FreeClientRequest();
    } catch (...) {
        // The failure's details are stored before the callback is called, so the callback can read
        // them from the request.
        NoteFailure(HandledExceptionMessage());
        FreeClientRequest();
        // A time-out says so: the caller tells the user that the service did not answer.
        DispatchError(FFailureKind == TRequestFailure::rfTimeout || FFailureKind == TRequestFailure::rfTooSlow
                          ? hEConnectionTimeout
                          : hEUnKnown);
        failed = true;
    }
    // Cleared before the success is delivered, so a callback already finds the request idle.
    FIsWorking = false;
    if (!failed && !FIsCancel)
        DispatchSuccess(response);
}

void THttpRequest::DispatchSuccess(const QString& webSource)
{
    // Copies run: a callback that destroys the owner cancels this request, and the
    // cancel drops the callbacks while they run.
    Deliver([this, webSource] {
        const auto onLoadSuccess = OnLoadSuccess;
        const auto successProc = SuccessProc;
        if (onLoadSuccess) onLoadSuccess(webSource);
        // The first callback may have cancelled the request, for instance by destroying its owner;
        // the second is then left out.
        if (successProc && !FIsCancel) successProc(webSource);
    });
}

void THttpRequest::DispatchError(THttpError error)
{
    Deliver([this, error] {
        const auto onLoadFailed = OnLoadFailed;
        const auto failProc = FailProc;
        if (onLoadFailed) onLoadFailed(error);
        if (failProc && !FIsCancel) failProc(error);
    });
}

// Adds a nonce and a signature, to the form for a POST and to the address for the other methods.
// The nonce goes in first so that the signature covers it; the signature is computed before it is
// added, so it does not cover itself.
void THttpRequest::SignRequest()
{
    if (FSignatureMode == smNone)
        return;
    if (FMethod == HmHeader)
        throw ETavrenError(QStringLiteral("UnKnown Error. A HEAD request cannot be signed."));
    const THttpRequestSetting& setting = THttpRequestSetting::Instance();
    TSignature signature;
    if (FMethod == HmPOST) {
        AddFormHeader(setting.SignatureNonceStr(), signature.BuildRandcode(), FhText);
        AddFormHeader(setting.SignatureKey(), signature.SignatureURI(FFormHeader), FhText);
    } else {
        AddParameter(setting.SignatureNonceStr(), signature.BuildRandcode(), false);
        AddParameter(setting.SignatureKey(), signature.SignatureURI(FParameter), false);
    }
}

// Checks the reply in the mode that signs content as well. A reply that fails counts as a failed
// request and does not reach the success callbacks.
void THttpRequest::VerifyContent(const QString& content)
{
    if (FSignatureMode != smSignParameterAndContent)
        return;
    if (!TSignature().IsValidSignature(content))
        throw ETavrenError(QStringLiteral("UnKnown Error. The reply's signature does not verify."));
}

// ================================================================ transfers

TDownloader::TDownloader(const QString& url) : TBaseRequest(url)
{
    SetReadTimeout(DownloadReadTimeoutMs());
}

TDownloader::~TDownloader() = default;

void TDownloader::Execute()
{
    DoDownload();
}

// The receive limit is the downloader's own if one is set, else the short reply limit for an
// upload or the general download limit. The progress callback holds a bare pointer to this object,
// which owns the transport's slot.
void TDownloader::CreateClientRequest()
{
    auto transport = NewClientRequest(FWorkMode, smNone, ConnectTimeout(), ReadTimeout(),
                                      THttpRequestSetting::Instance().ProxyParams());
    transport->HandleRedirect = FHandleRedirect;
    // A download keeps what it brings; an upload only reads the service's reply.
    transport->MaxReceiveBytes = FMaxBytes > 0 ? FMaxBytes : FWorkMode == wmWrite ? MaxReplyBytes : DownloadByteLimit();
    transport->ReceiveDataCallBack = [this](int percent) { ReceiveData(percent); };
    transport->MakeRequest(*this);
    FRequest.Install(std::move(transport), FIsCancel);
}

void TDownloader::FreeClientRequest()
{
    FRequest.Free();
}

void TDownloader::DoCancel()
{
    FRequest.MarkCancelled();
    if (CanDropCallbacks()) {
        OnProgress = nullptr;
        OnFailed = nullptr;
        OnComplete = nullptr;
        OnProgressProc = nullptr;
        OnFailedProc = nullptr;
        OnCompleteProc = nullptr;
    }
}

std::unique_ptr<QIODevice> TDownloader::CreateDownloadStream()
{
    return std::make_unique<QBuffer>();
}

// Runs the fixed steps of a transfer, which subclasses fill in. An empty address fails at once,
// without an exchange.
void TDownloader::DoDownload()
{
    // Parameters alone (such as the client version) make no address.
    const QString url = GetURL();
    if (url.isEmpty() || url.startsWith(QLatin1Char('?'))) {
        FIsWorking = false;
        DispatchFailed();
        return;
    }
    try {
        BeginDownload();
        // The inner block lets EndDownload run after a failed transfer too, before the failure is
        // reported, so that callbacks find the stream closed and a partial file removed.
        try {
            TransferData();
            if (!FIsCancel)
                AfterTransfer();
        } catch (...) {
            EndDownload();
            throw;
        }
        EndDownload();
    } catch (...) {
        NoteFailure(HandledExceptionMessage());
        FIsWorking = false;
        DispatchFailed();
    }
    // FIsWorking is already false after a failure or a cancel, so a transfer is not reported as
    // both failed and complete.
    if (!FIsCancel && FIsWorking) {
        FIsWorking = false;
        DispatchComplete();
    }
}

void TDownloader::BeginDownload()
{
    FIsWorking = true;
    // No percentage equals -1, so the first report gets through even when it is 0.
    FLastPercent = -1;
    CreateClientRequest();
    FDownloadStream.reset();
    FDownloadStream = CreateDownloadStream();
    // A subclass may return a stream that is already open, as the file download does; one still
    // closed is opened here, and null is accepted.
    if (FDownloadStream && !FDownloadStream->isOpen() && !FDownloadStream->open(QIODevice::ReadWrite))
        throw ETavrenError(QStringLiteral("Cannot open the download stream."));
}

void TDownloader::TransferData()
{
    Transport()->Get(FDownloadStream.get());
}

void TDownloader::EndDownload()
{
    FreeClientRequest();
}

void TDownloader::ReceiveData(int percent)
{
    // The same percentage again tells nothing new; every hand-over holds the transfer.
    if (percent == FLastPercent)
        return;
    FLastPercent = percent;
    DispatchProgress(percent);
}

// The deliveries call copies of the callbacks: a callback may destroy the owner, whose
// cancel clears the callbacks while one of them runs. A cancel between the two stops
// the second.
void TDownloader::DispatchComplete()
{
    Deliver([this] {
        const TCompleteEvent event = OnComplete;
        if (event) event(this);
        const std::function<void()> proc = OnCompleteProc;
        if (proc && !FIsCancel) proc();
    });
}

void TDownloader::DispatchFailed()
{
    Deliver([this] {
        const TFailedEvent event = OnFailed;
        if (event) event(this);
        const std::function<void()> proc = OnFailedProc;
        if (proc && !FIsCancel) proc();
    });
}

void TDownloader::DispatchProgress(int percent)
{
    Deliver([this, percent] {
        const TProgressEvent event = OnProgress;
        if (event) event(this, percent);
        const TDownloadProgress proc = OnProgressProc;
        if (proc && !FIsCancel) proc(percent);
    });
}

// ---------------------------------------------------------------- file downloads

TFileDownloader::TFileDownloader(const QString& url) : TDownloader(url) {}

// Finds the first free name with a number before the last suffix: "a.tar.gz" becomes
// "a.tar(1).gz", then "a.tar(2).gz"; "readme" becomes "readme(1)". The name is free at the time of
// the test and may be taken a moment later.
QString TFileDownloader::NumberedFreePath(const QString& path)
{
    const QFileInfo info(path);
    const QString suffix = info.suffix().isEmpty() ? QString() : QLatin1Char('.') + info.suffix();
    const QString stem = info.fileName().left(info.fileName().size() - suffix.size());
    for (int n = 1;; ++n) {
        const QString candidate = info.dir().filePath(stem + QLatin1Char('(') + QString::number(n) + QLatin1Char(')') + suffix);
        const QFileInfo c(candidate);
        // A link whose target is gone does not count as existing, but its name is taken all the
        // same.
        if (!c.exists() && !c.isSymLink())
            return candidate;
    }
}

// The type dmMemoryCache gets a file here; the others get the memory buffer of the base class. The
// file lies in the target's own folder, so that the final rename stays within one file system.
std::unique_ptr<QIODevice> TFileDownloader::CreateDownloadStream()
{
    FPartPath.clear();
    if (FDownloaderSaveType != dmMemoryCache)
        return TDownloader::CreateDownloadStream();
    const QFileInfo target(FSavePath);
    const QString folder = target.absolutePath();
    QDir().mkdir(folder);   // one level: its parent must exist
    // The whole data goes to a temporary file first; only a complete file takes the name.
    auto temp = std::make_unique<QFile>();
    // NewOnly refuses a name that exists, so no other file is overwritten. A taken name is tried
    // again with new random letters, up to 21 times; any other cause, such as a missing folder,
    // fails at once.
    for (int attempt = 0;; ++attempt) {
        temp->setFileName(folder + QStringLiteral("/.") + target.fileName().left(100) + QLatin1Char('.') + RandomString(8)
                          + QStringLiteral(".part"));
        if (temp->open(QIODevice::WriteOnly | QIODevice::NewOnly))
            break;
        if (attempt >= 20 || !temp->exists())
            throw ETavrenError(QStringLiteral("Cannot write the file ") + FSavePath + QStringLiteral(": ") + temp->errorString());
    }
    // From here on a non-empty path means that there is a partial file for EndDownload to remove.
    FPartPath = temp->fileName();
    return temp;
}

// Runs after success and after failure. The file is closed first because Windows does not delete
// an open one; after success the path is empty and nothing is removed.
void TFileDownloader::EndDownload()
{
    if (QIODevice* stream = DownloadStream())
        stream->close();
    if (!FPartPath.isEmpty()) {
        QFile::remove(FPartPath);
        FPartPath.clear();
    }
    TDownloader::EndDownload();
}

// Gives the finished file its final name. An exception before the rename leaves the target as it
// was, and EndDownload then removes the partial file.
void TFileDownloader::AfterTransfer()
{
    if (FDownloaderSaveType != dmMemoryCache || FPartPath.isEmpty())
        return;
    // The cast holds because FPartPath is set in one place, where the stream that is returned is a
    // QFile.
    auto* temp = static_cast<QFile*>(DownloadStream());
    if (!temp->flush())
        throw ETavrenError(QStringLiteral("Cannot write the file ") + FSavePath + QStringLiteral(": ") + temp->errorString());
    temp->close();
    // Closing can still write, so an error such as a full disk may show up here for the first
    // time.
    if (temp->error() != QFileDevice::NoError)
        throw ETavrenError(QStringLiteral("Cannot write the file ") + FSavePath + QStringLiteral(": ") + temp->errorString());
    if (FIsCancel)
        return;
    if (CheckData) {
        QFile written(FPartPath);
        if (!written.open(QIODevice::ReadOnly))
            throw ETavrenError(QStringLiteral("Cannot read the file ") + FPartPath + QStringLiteral(": ") + written.errorString());
        // CheckData rejects the data by throwing; this happens before the rename, so rejected data
        // never takes the target's place.
        CheckData(written.readAll());
    }

    // Renaming onto an existing file replaces it in one step, so the old file stays
    // until the new one is complete; where it cannot be replaced, it cannot be deleted.
    std::error_code error;
    std::filesystem::rename(std::filesystem::path(QFile::encodeName(FPartPath).toStdString()),
                            std::filesystem::path(QFile::encodeName(FSavePath).toStdString()), error);
    if (!error) {
        FPartPath.clear();
        return;
    }
    // When nothing stands at the target, the rename failed for another reason, and a numbered name
    // in the same folder would not help.
    const QFileInfo existing(FSavePath);
    if (!existing.exists() && !existing.isSymLink())
        throw ETavrenError(QStringLiteral("Cannot write the file ") + FSavePath + QStringLiteral(": ")
                           + QString::fromStdString(error.message()));
    if (!FAutoRename)
        throw ETavrenError(QStringLiteral("Cannot replace the file ") + FSavePath + QStringLiteral(": ")
                           + QString::fromStdString(error.message()));
    // Another program can take the free name between the search and the rename, so each attempt
    // searches again.
    for (int attempt = 0; attempt < 20; ++attempt) {
        const QString numbered = NumberedFreePath(FSavePath);
        // Never onto a file that appeared meanwhile: QFile::rename does not overwrite.
        if (QFile::rename(FPartPath, numbered)) {
            FPartPath.clear();
            // The path is changed to the name really used, so that the completion callbacks find
            // the file.
            FSavePath = numbered;
            return;
        }
    }
    throw ETavrenError(QStringLiteral("Cannot write the file ") + FSavePath + QStringLiteral(" under another name."));
}

// ---------------------------------------------------------------- memory downloads and uploads

TMemoryDownload::TMemoryDownload(const QString& url) : TDownloader(url) {}

QByteArray TMemoryDownload::MemoryStream() const
{
    const auto* buffer = dynamic_cast<const QBuffer*>(DownloadStream());
    return buffer ? buffer->data() : QByteArray();
}

// The data is checked while the transfer still counts as running: a throw turns it into a failure
// instead of a completion.
void TMemoryDownload::AfterTransfer()
{
    if (CheckData)
        CheckData(MemoryStream());
}

// With wmWrite the progress follows the bytes sent instead of those received, and the reply falls
// under the smaller limit for replies.
TFileUploader::TFileUploader(const QString& url) : TDownloader(url)
{
    FWorkMode = wmWrite;
}

// No stream is passed, so the body is built from the form fields, files included. The reply's text
// is kept for the completion callback.
void TFileUploader::TransferData()
{
    FResponse = Transport()->Post(nullptr);
}

// ================================================================ signing

namespace {

// The built-in secret is never stored whole: the table holds it reversed, in upper
// case, each code raised by an offset that depends on its position.
QString BuiltInSignSecret()
{
    static const int KTable[40] = { 71, 76, 60, 85, 65, 83, 60, 85, 69, 83, 86, 75, 96, 75, 61, 66, 70, 85, 77, 86,
                                    78, 61, 90, 88, 77, 81, 74, 73, 84, 93, 82, 98, 73, 75, 61, 58, 68, 92, 92, 95 };
    QString text;
    // The offset is (i * 7) % 11 + 3, which lies between 3 and 13: position 0 has 3, position 1
    // has 10, position 2 has 6. The loop's bound must match the table's length.
    for (int i = 0; i < 40; ++i)
        text.append(QChar(KTable[i] - ((i * 7) % 11 + 3)));
    std::reverse(text.begin(), text.end());
    return text.toLower();
}

std::mutex GSecretLock;
QString GSecret;

// Declared ahead because objects and values call each other for nested data.
QString PlainText(const TJsonRawValue& v);

// Items keep their order and are joined by commas, nested arrays in place. The text 1, an array of
// 2 and 3, and an object give "1,2,3,": an object inside an array adds an empty piece, so its
// content is not covered by the signature.
QString ArraySource(const TJsonRawValue& array)
{
    QStringList parts;
    for (const TJsonRawValue& item : array.items) {
        if (item.isArray())
            parts << ArraySource(item);
        else if (item.isObject())
            parts << QString();
        else
            parts << item.text;
    }
    return parts.join(QLatin1Char(','));
}

// Members are sorted at each level, so their order in the JSON does not matter: b as 2 and a as 1
// give "a=1&b=2". An object inside an object is put in as its own sorted text.
QString ObjectSource(const std::vector<std::pair<QString, TJsonRawValue>>& members)
{
    QStringList parts;
    for (const auto& m : members)
        parts << m.first + QLatin1Char('=') + PlainText(m.second);
    return SortedSource(parts);
}

QString PlainText(const TJsonRawValue& v)
{
    if (v.isArray())
        return ArraySource(v);
    if (v.isObject())
        return ObjectSource(v.members);
    return v.text;
}

} // namespace

// A secret set by code wins, then the environment variable, then the built-in one. Setting an
// empty secret therefore returns to the other two.
QString GetSignSecret()
{
    {
        std::lock_guard<std::mutex> lock(GSecretLock);
        if (!GSecret.isEmpty())
            return GSecret;
    }
    const QString fromEnvironment = qEnvironmentVariable("WIREFOLD_SIGN_SECRET");
    return fromEnvironment.isEmpty() ? BuiltInSignSecret() : fromEnvironment;
}

void SetSignSecret(const QString& secret)
{
    std::lock_guard<std::mutex> lock(GSecretLock);
    GSecret = secret;
}

// The digest is taken over the source with the secret attached: "a=1" and the secret S make
// "a=1&key=S". A blank source or an empty secret gives an empty signature, which callers must not
// take for a valid one.
QString TMD5Signature::Signature(const QString& source, const QString& secret) const
{
    if (TrimControl(source).isEmpty() || secret.isEmpty())
        return QString();
    return GetStringMD5(source + QStringLiteral("&key=") + secret);
}

// Signs the values as the list holds them; percent-encoding for the address is applied later, in
// ToURL.
QString TSortSignatureSource::SortUriSource(const TParamHeaders& list) const
{
    QStringList parts;
    for (int i = 0; i < list.Count(); ++i)
        parts << list.GetPairs(i).Header + QLatin1Char('=') + list.GetPairs(i).Value;
    return SortedSource(parts);
}

// Builds the text that a JSON reply's signature covers and hands out the signature found in it. An
// array at the top has no place for a signature, so that stays empty; a single value or broken
// JSON throws.
QString TSortSignatureSource::SortJsonSource(const QString& json, QString& signature) const
{
    signature.clear();
    TJsonRawValue root;
    try {
        root = ScanJson(json.toUtf8());
    } catch (const EJsonScanError&) {
        RaiseUnknownError();
    }
    if (root.isArray())
        return ArraySource(root);
    if (!root.isObject())
        RaiseUnknownError();
    const QString key = THttpRequestSetting::Instance().SignatureKey();
    auto& members = root.members;
    const auto it = std::find_if(members.begin(), members.end(), [&](const auto& m) { return m.first == key; });
    if (it != members.end()) {
        // A signature that is not a string counts as absent. It is read before the member is
        // erased, since erasing ends the iterator, and the member must go because a signature
        // cannot cover itself.
        signature = it->second.kind == TJsonRawValue::String ? it->second.text : QString();
        members.erase(it);
    }
    return ObjectSource(members);
}

QString TSignature::BuildRandcode() const { return THttpRequestSetting::Instance().NewNonce(10); }

QString TSignature::SignatureURI(const TParamHeaders& list) const
{
    return Sign(FSortSource.SortUriSource(list));
}

QString TSignature::SignatureSource(const QString& json) const
{
    QString received;
    return Sign(FSortSource.SortJsonSource(json, received));
}

// Computes the signature anew and compares it with the one received. Any exception, such as broken
// JSON, is logged and counts as not valid.
bool TSignature::IsValidSignature(const QString& json) const
{
    try {
        QString received;
        const QString source = FSortSource.SortJsonSource(json, received);
        // The test for empty is needed: Sign returns an empty string for a blank source, which
        // would otherwise equal a signature that is absent.
        return !received.isEmpty() && Sign(source) == received;
    } catch (...) {
        LogHandledException(QStringLiteral("TSignature.IsValidSignature"));
        return false;
    }
}

// The secret is fetched for each signature, so a change by SetSignSecret holds from the next one
// on.
QString TSignature::Sign(const QString& source) const
{
    return FSignature.Signature(source, GetSignSecret());
}
