#pragma once
// Web requests: every request runs on a thread of its own, carries out one exchange
// through a transport on Qt Network, optionally signs its parameters and verifies a
// signed reply, and delivers its outcome through callbacks on the main thread.
#include <QByteArray>
#include <QHash>
#include <QString>
#include <atomic>
#include <functional>
#include <memory>
#include <mutex>
#include <stdexcept>
#include <vector>

class QIODevice;
class QObject;
class QThread;

enum THttpMethod { HmPOST, HmGET, HmDelete, HmPut, HmHeader };
enum TBodyType { btFormData, btFormUrlencoded, btRaw };
enum TFormHeaderType { FhText, FhFile, FhStream };
enum THttpError { hEUnKnown, hEConnectionTimeout, hEIdException };
enum TServiceWorkMode { wmRead, wmWrite };
enum TRequestMode { dmAsynchronous, dmSynchronize };
enum TSignatureMode { smNone, smSignParameter, smSignParameterAndContent };
enum TProxyType { PtNone, PtHttpProxy, PtSocksProxy };

// One name/value pair: a query parameter, a header or a form field.
class TParamPair {
public:
    TParamPair(const QString& header, const QString& value, bool isEncoding = false);
    virtual ~TParamPair() = default;
    QString Header;
    QString Value;
    // True: Value is already in URL form and goes into a URL unchanged.
    bool IsEncoding = false;
    // Header, the delimiter and the value (URL-encoded unless IsEncoding).
    QString ToValue(const QString& delimiter) const;
};

class TFormHeaderPair : public TParamPair {
public:
    TFormHeaderPair(const QString& header, const QString& value, TFormHeaderType headerType);
    TFormHeaderType HeaderType = FhText;
};

// An ordered list of pairs with unique names.
class TParamHeaders {
public:
    TParamHeaders() = default;
    TParamHeaders(const TParamHeaders&) = delete;
    TParamHeaders& operator=(const TParamHeaders&) = delete;

    // Trims the name, drops the first pair of that exact name and appends the new one.
    void Add(const QString& name, const QString& value, bool isEncoding = false);
    void AddFormHeader(const QString& name, const QString& value, TFormHeaderType headerType);
    // Empties the list, then adds every pair's name and value with IsEncoding false.
    void Assign(const TParamHeaders& other);
    void Clear()
    {
        FList.clear();
        FNames.clear();
        FReplaced = 0;
    }
    int Count() const
    {
        Compact();
        return int(FList.size());
    }
    // Throws std::out_of_range outside the list.
    const TParamPair& GetPairs(int index) const;
    QString GetValue(const QString& name) const;
    bool Contains(const QString& name) const;
    // "name=value&..." in list order; empty for an empty list.
    QString ToURL() const;

private:
    void Append(std::unique_ptr<TParamPair> pair);
    // Drops the places of replaced pairs (after a run of adds, before the list is read).
    void Compact() const;
    // A replaced pair leaves an empty place until the list is next read, and each name
    // maps to its place: adding n pairs stays linear, however many names repeat.
    mutable std::vector<std::unique_ptr<TParamPair>> FList;
    mutable QHash<QString, size_t> FNames;
    mutable size_t FReplaced = 0;
};

class TProxyParams {
public:
    TProxyType ProxyType = PtNone;
    QString IpAddress;
    int Port = 0;            // a SOCKS proxy uses the low 16 bits
    QString UserName;
    QString Password;
    void Assign(const TProxyParams& other) { *this = other; }
};

// Process-wide request settings.
class THttpRequestSetting {
public:
    static THttpRequestSetting& Instance();

    // The configured proxy, or none. Setting one of type PtNone (or none) removes it.
    std::shared_ptr<const TProxyParams> ProxyParams() const;
    void SetProxyParams(const TProxyParams* params);

    // The source of request nonces (a text of the given length); none restores the
    // system-seeded one. Tests install their own to drive the nonce.
    using TNonceSource = std::function<QString(int length)>;
    void SetNonceSource(TNonceSource source);
    QString NewNonce(int length) const;

    QString SignatureKey() const { return QStringLiteral("sign"); }
    QString SignatureNonceStr() const { return QStringLiteral("nonceStr"); }

private:
    mutable std::mutex FLock;
    std::shared_ptr<const TProxyParams> FProxyParams;
    TNonceSource FNonceSource;
};

// What a transport reads from a request.
class IRequest {
public:
    virtual ~IRequest() = default;
    virtual QString GetURL() const = 0;
    virtual const TParamHeaders* GetParameter() const = 0;
    virtual const TParamHeaders* GetHeader() const = 0;
    virtual const TParamHeaders* GetFormHeader() const = 0;
    virtual TBodyType GetBodyType() const = 0;
};

class TBaseRequest;

// A reply whose body went past the bound the request set.
class ETransferTooLarge : public std::runtime_error {
public:
    explicit ETransferTooLarge(qint64 limit);
    qint64 Limit;
};

// Why a request failed, for callers that tell the user more than that it failed.
// rfTooSlow: a download given up for its pace; rfEncoded: a reply in an encoding that
// was not asked for (FailureDetail names it).
enum class TRequestFailure { rfNone, rfHttpStatus, rfTooLarge, rfTimeout, rfTooSlow, rfEncoded, rfOther };

// Sees every request when it starts, before signing.
class IBeforeRequestCallback {
public:
    virtual ~IBeforeRequestCallback() = default;
    virtual void BeforeRequest(TBaseRequest* request) = 0;
};

// ---------------------------------------------------------------- transports

using TRequestReceiveDataCallBack = std::function<void(int percent)>;

// Carries out one HTTP exchange for a request.
class TAbstractClientRequest {
public:
    TAbstractClientRequest(TServiceWorkMode workMode, TSignatureMode signatureMode,
                           std::shared_ptr<const TProxyParams> proxyParams);
    virtual ~TAbstractClientRequest() = default;

    virtual void MakeRequest(const IRequest& request) = 0;
    virtual QString Get() = 0;
    virtual void Header() = 0;
    virtual void Get(QIODevice* target) = 0;
    virtual QString Post(QIODevice* stream) = 0;
    virtual QString Put(QIODevice* stream) = 0;
    virtual QString Delete() = 0;

    // Set from another thread; the transfer is aborted promptly.
    void SetCancel(bool cancel) { FIsCancel = cancel; }
    bool Cancel() const { return FIsCancel; }
    TRequestReceiveDataCallBack ReceiveDataCallBack;
    const TParamHeaders& ResponseHeaders() const { return FResponseHeaders; }
    int ConnectTimeout = 3000;
    int ReadTimeout = 3000;
    // A reply body larger than this (announced or received) ends the exchange with
    // ETransferTooLarge; 0 sets no bound.
    qint64 MaxReceiveBytes = 0;
    bool HandleRedirect = false;
    QString UserAgent;

protected:
    void DoReceiveData(int percent);

    TServiceWorkMode FWorkMode;
    TSignatureMode FSignatureMode;
    std::atomic<bool> FIsCancel { false };
    std::shared_ptr<const TProxyParams> FProxyParams;
    TParamHeaders FResponseHeaders;
};

// The transport on Qt Network; HTTP and SOCKS 5 proxies through QNetworkProxy.
class THttpClientRequest : public TAbstractClientRequest {
public:
    using TAbstractClientRequest::TAbstractClientRequest;
    ~THttpClientRequest() override;

    void MakeRequest(const IRequest& request) override;
    QString Get() override;
    void Header() override;
    void Get(QIODevice* target) override;
    QString Post(QIODevice* stream) override;
    QString Put(QIODevice* stream) override;
    QString Delete() override;

    // The bytes of the last text reply (before decoding).
    const QByteArray& ResponseBytes() const { return FResponseBytes; }

private:
    struct TFormPart { QString name, value; TFormHeaderType type; };
    enum class TVerb { Get, Head, Post, Put, Delete };
    QString Perform(TVerb verb, QIODevice* body, QIODevice* target);

    QString FURL;
    TBodyType FBodyType = btFormData;
    std::vector<std::pair<QString, QString>> FHeaders;
    std::vector<TFormPart> FFormParts;
    QByteArray FUrlEncodedBody;
    bool FHasUrlEncodedBody = false;
    QByteArray FResponseBytes;
};

// Builds the transport for one exchange. A SOCKS proxy keeps its own time-outs
// (8000 ms to connect, 60000 ms to read), whatever the request asks for.
std::unique_ptr<TAbstractClientRequest> NewClientRequest(TServiceWorkMode workMode, TSignatureMode signatureMode,
                                                         int connectTimeout, int readTimeout,
                                                         std::shared_ptr<const TProxyParams> proxyParams);

// Lets a transport run against a bare URL.
class TProxyRequest : public IRequest {
public:
    explicit TProxyRequest(const QString& url) : FURL(url) {}
    QString GetURL() const override { return FURL; }
    const TParamHeaders* GetParameter() const override { return nullptr; }
    const TParamHeaders* GetHeader() const override { return nullptr; }
    const TParamHeaders* GetFormHeader() const override { return nullptr; }
    TBodyType GetBodyType() const override { return btFormData; }

private:
    QString FURL;
};

class THttpService {
public:
    // A GET of the URL through the given proxy (3000 ms time-outs); empty on any error.
    static QString TestProxy(const TProxyParams& params, const QString& url);
    // A GET of "http://host:port" of the URL, waiting at most 3000 ms; empty on any error.
    static QString TestURLConnection(const QString& url);
    // UTF-8, every byte but letters, digits and "-._~" as %XX (upper-case hex).
    static QString URLEncode(const QString& text);
};

// ---------------------------------------------------------------- requests

// The transport of a request's running exchange: installed and freed on the request's
// thread, marked cancelled from the main thread.
class TTransportSlot {
public:
    // Takes the transport over; it starts cancelled when the request already is (the
    // flag is read under the lock that MarkCancelled takes).
    void Install(std::unique_ptr<TAbstractClientRequest> transport, const std::atomic<bool>& cancelled);
    void Free();
    void MarkCancelled();
    TAbstractClientRequest* Get() const { return FTransport.get(); }

private:
    std::mutex FLock;
    std::unique_ptr<TAbstractClientRequest> FTransport;
};


// The shared part of a request that outlives it: lets the owner's destruction and the
// shutdown cancel a request that may be finishing on its own thread at the same time.
struct TRequestControl;

class TBaseRequest : public IRequest {
public:
    explicit TBaseRequest(const QString& url = QString());
    TBaseRequest(const TBaseRequest&) = delete;
    TBaseRequest& operator=(const TBaseRequest&) = delete;
    ~TBaseRequest() override;

    // IRequest
    QString GetURL() const override;
    const TParamHeaders* GetParameter() const override { return &FParameter; }
    const TParamHeaders* GetHeader() const override { return &FHeader; }
    const TParamHeaders* GetFormHeader() const override { return &FFormHeader; }
    TBodyType GetBodyType() const override { return btFormData; }

    QString URL() const { return GetURL(); }
    // A query in the text becomes parameters that stay in URL form.
    void SetURL(const QString& url);
    void AddParameter(const QString& name, const QString& value, bool isEncoding = false);
    void AddHeader(const QString& name, const QString& value);
    void AddFormHeader(const QString& name, const QString& value, TFormHeaderType headerType);
    TParamHeaders& Parameters() { return FParameter; }
    TParamHeaders& FormHeaders() { return FFormHeader; }

    // The owner's destruction cancels the request (never the other way round).
    void AddFreeNotifySelf(QObject* owner);

    void Start();
    // Main thread: no callback runs afterwards; a running exchange is aborted.
    void Cancel();

    bool IsWorking() const { return FIsWorking; }
    bool IsCancel() const { return FIsCancel; }
    bool AutoRelease() const { return FAutoRelease; }
    void SetAutoRelease(bool value) { FAutoRelease = value; }
    TRequestMode RequestMode() const { return FRequestMode; }
    void SetRequestMode(TRequestMode value) { FRequestMode = value; }
    int ConnectTimeout() const { return FConnectTimeout; }
    void SetConnectTimeout(int ms) { FConnectTimeout = ms; }
    int ReadTimeout() const { return FReadTimeout; }
    void SetReadTimeout(int ms) { FReadTimeout = ms; }
    // Kept alive for the caller until the request is freed.
    std::shared_ptr<void> Ref;

    // The message of the failure being delivered (readable inside the failure callbacks).
    QString ErrorMessage() const { return FErrorMessage; }
    // Its kind and, for rfHttpStatus, the status the reply came with.
    TRequestFailure FailureKind() const { return FFailureKind; }
    int FailureStatus() const { return FFailureStatus; }
    // For rfEncoded, the encoding the reply came in (at most 40 characters).
    QString FailureDetail() const { return FFailureDetail; }

protected:
    virtual void Execute() = 0;
    virtual void FreeClientRequest() = 0;
    virtual void CreateClientRequest() = 0;
    virtual void DoCancel() {}
    virtual void DoFinished();

    // Runs the closure on the main thread and waits for it (at once in dmSynchronize or
    // on the main thread). A closure that throws is logged, never passed on. Skipped
    // when the request is cancelled or the program is shutting down.
    void Deliver(const std::function<void()>& delivery);
    // Whether a cancel may drop the callbacks at once: deliveries run on the main thread
    // (or, synchronously, on the caller's), so there they cannot be running meanwhile.
    bool CanDropCallbacks() const;
    // Logs "HttpRequest error. URL = ... info = ..." and keeps the message for the callbacks.
    void NoteFailure(const QString& message);

    std::atomic<bool> FIsWorking { false };
    std::atomic<bool> FIsCancel { false };
    TParamHeaders FParameter;
    TParamHeaders FHeader;
    TParamHeaders FFormHeader;
    QString FErrorMessage;
    TRequestFailure FFailureKind = TRequestFailure::rfNone;
    int FFailureStatus = 0;
    QString FFailureDetail;

private:
    friend class TNetworkServiceGroup;
    // Runs the exchange; true when the request is to be freed by its runner (it is
    // then already detached from its owner and the group).
    bool RunOnThisThread();
    void Detach();

    std::shared_ptr<TRequestControl> FControl;
    QString FURL;
    TRequestMode FRequestMode = dmAsynchronous;
    bool FAutoRelease = true;
    int FReadTimeout = 180000;
    int FConnectTimeout = 10000;
};

// The live requests and the one before-request hook.
class TNetworkServiceGroup {
public:
    static TNetworkServiceGroup& Instance();

    void RegisterCallback(std::shared_ptr<IBeforeRequestCallback> callback);
    // Has no effect: live requests keep running (their owners cancel them).
    void AbortAllRequest() {}
    int Count() const;

    // At quit: cancels every live request, aborts its exchange and joins its thread.
    // Later requests deliver nothing. Installed to run when the application ends.
    void Shutdown();
    bool IsShuttingDown() const { return FShuttingDown; }
    // Ends what is still live as Shutdown does, then takes requests again (between tests).
    // Joining without cancelling first would wait for good on a thread that waits for
    // the caller to run its delivery.
    void Reopen();
    // Runs the work on a thread of its own that Shutdown joins; work that reaches the
    // network ends promptly once shutting down.
    void RunTracked(std::function<void()> work);

private:
    friend class TBaseRequest;
    TNetworkServiceGroup();
    void DoBeforeRequest(TBaseRequest* request);
    void AddRequest(TBaseRequest* request);
    void RemoveRequest(TBaseRequest* request);
    void RunThread(TBaseRequest* request);
    void ReapFinishedThreads(bool all);

    mutable std::mutex FLock;
    std::vector<TBaseRequest*> FGroupList;
    std::vector<std::shared_ptr<TRequestControl>> FControls;
    std::shared_ptr<IBeforeRequestCallback> FCallback;
    std::vector<QThread*> FThreads;
    std::vector<QThread*> FFinished;
    std::atomic<bool> FShuttingDown { false };
};

// A request that returns the response text.
class THttpRequest : public TBaseRequest {
public:
    explicit THttpRequest(const QString& url = QString());
    ~THttpRequest() override;

    TBodyType GetBodyType() const override { return FBodyType; }
    void SetBodyType(TBodyType value) { FBodyType = value; }
    THttpMethod Method() const { return FMethod; }
    void SetMethod(THttpMethod value) { FMethod = value; }
    bool HandleRedirect() const { return FHandleRedirect; }
    void SetHandleRedirect(bool value) { FHandleRedirect = value; }
    QString UserAgent() const { return FUserAgent; }
    void SetUserAgent(const QString& value) { FUserAgent = value; }
    TSignatureMode SignatureMode() const { return FSignatureMode; }
    void SetSignatureMode(TSignatureMode value) { FSignatureMode = value; }
    // The response headers of a HEAD request.
    const TParamHeaders& ResponseHeader() const { return FResponseHeader; }

    // Copies the whole stream (from position 0) as the request body; the caller keeps it.
    void SetStream(QIODevice* stream);
    void SetBody(const QByteArray& body);

    // Runs on the request's own thread with the reply before it is delivered: the place
    // for reading a long reply without holding up the window.
    std::function<void(const QString& webSource)> ReadOnRequestThread;
    std::function<void(const QString& webSource)> OnLoadSuccess;
    std::function<void(THttpError error)> OnLoadFailed;
    std::function<void(const QString& webSource)> SuccessProc;
    std::function<void(THttpError error)> FailProc;

    void DispatchSuccess(const QString& webSource);
    void DispatchError(THttpError error);

protected:
    void Execute() override;
    void FreeClientRequest() override;
    void CreateClientRequest() override;
    void DoCancel() override;

private:
    void SignRequest();
    void VerifyContent(const QString& content);

    TTransportSlot FRequest;
    THttpMethod FMethod = HmGET;
    std::unique_ptr<QByteArray> FStream;
    TSignatureMode FSignatureMode = smNone;
    TParamHeaders FResponseHeader;
    TBodyType FBodyType = btFormData;
    bool FHandleRedirect = false;
    QString FUserAgent;
};

// ---------------------------------------------------------------- transfers

class TDownloader;
using TProgressEvent = std::function<void(TDownloader* sender, int percent)>;
using TFailedEvent = std::function<void(TDownloader* sender)>;
using TCompleteEvent = std::function<void(TDownloader* sender)>;
using TDownloadProgress = std::function<void(int percent)>;

// A transfer of a URL into a stream (or of form fields and files to a URL), with
// progress, completion and failure delivered on the main thread.
class TDownloader : public TBaseRequest {
public:
    explicit TDownloader(const QString& url = QString());
    ~TDownloader() override;

    TProgressEvent OnProgress;
    TFailedEvent OnFailed;
    TCompleteEvent OnComplete;
    TDownloadProgress OnProgressProc;
    std::function<void()> OnFailedProc;
    std::function<void()> OnCompleteProc;
    bool HandleRedirect() const { return FHandleRedirect; }
    void SetHandleRedirect(bool value) { FHandleRedirect = value; }
    // The most a reply may bring (0: no bound); a larger one fails as rfTooLarge.
    qint64 MaxBytes() const { return FMaxBytes; }
    void SetMaxBytes(qint64 value) { FMaxBytes = value; }
    // Runs on the request's thread with the whole data of a download into memory or into
    // a file, before the file takes its name and before completion is delivered; a throw
    // fails the download. It gets the data whole: for small downloads, with a bound set.
    std::function<void(const QByteArray& AData)> CheckData;

    void DispatchComplete();
    void DispatchFailed();
    void DispatchProgress(int percent);

protected:
    void Execute() override;
    void FreeClientRequest() override;
    void CreateClientRequest() override;
    void DoCancel() override;

    virtual void DoDownload();
    virtual void BeginDownload();
    virtual void TransferData();
    virtual void EndDownload();
    // Runs after a transfer that was not cancelled; a throw fails the download.
    virtual void AfterTransfer() {}
    virtual std::unique_ptr<QIODevice> CreateDownloadStream();

    // The transport of the running transfer (none between transfers).
    TAbstractClientRequest* Transport() const { return FRequest.Get(); }
    QIODevice* DownloadStream() const { return FDownloadStream.get(); }
    TServiceWorkMode FWorkMode = wmRead;

private:
    void ReceiveData(int percent);

    TTransportSlot FRequest;
    std::unique_ptr<QIODevice> FDownloadStream;
    bool FHandleRedirect = false;
    qint64 FMaxBytes = 0;
    int FLastPercent = -1;   // request thread only
};

enum TDownloaderSaveType { dmMemoryCache, dmImmediatelySave };

// Downloads a URL into a file. The data is written to a temporary file beside the
// target and renamed onto it once complete, so a failed or cancelled download never
// leaves a partial file under the target name.
class TFileDownloader : public TDownloader {
public:
    explicit TFileDownloader(const QString& url = QString());

    bool AutoRename() const { return FAutoRename; }
    void SetAutoRename(bool value) { FAutoRename = value; }
    // The target file; after a download that had to take a numbered name, that name.
    QString SavePath() const { return FSavePath; }
    void SetSavePath(const QString& value) { FSavePath = value; }
    TDownloaderSaveType DownloaderSaveType() const { return FDownloaderSaveType; }
    void SetDownloaderSaveType(TDownloaderSaveType value) { FDownloaderSaveType = value; }

    // "name(n).ext" beside the path, with the first n from 1 up that names no file.
    static QString NumberedFreePath(const QString& path);

protected:
    // The data goes straight into a hidden file beside the target, never into memory.
    std::unique_ptr<QIODevice> CreateDownloadStream() override;
    void AfterTransfer() override;
    // Removes the hidden file of a transfer that did not take the target's name.
    void EndDownload() override;

private:
    QString FPartPath;
    QString FSavePath;
    bool FAutoRename = true;
    TDownloaderSaveType FDownloaderSaveType = dmMemoryCache;
};

// Downloads a URL into memory.
class TMemoryDownload : public TDownloader {
public:
    explicit TMemoryDownload(const QString& url = QString());
    // The received data; valid until the request is freed.
    QByteArray MemoryStream() const;

protected:
    void AfterTransfer() override;
};

// Sends the form fields (text fields and files) as a multipart body; progress follows
// the sent data.
class TFileUploader : public TDownloader {
public:
    explicit TFileUploader(const QString& url = QString());
    QString Response() const { return FResponse; }

protected:
    void TransferData() override;

private:
    QString FResponse;
};

// The address as it may be written to the log: the values of sign-in tokens and
// passwords in its query are replaced by "***".
QString LoggableURL(const QString& url);

// ---------------------------------------------------------------- signing

// The shared signing secret: a setting, shared with the services. Its default is the
// built-in value; the environment variable WIREFOLD_SIGN_SECRET or SetSignSecret
// replaces it (an empty text restores the default).
QString GetSignSecret();
void SetSignSecret(const QString& secret);

class TMD5Signature {
public:
    // Upper-case hex MD5 of UTF-8(source + "&key=" + secret); empty for an empty
    // (trimmed) source or an empty secret.
    QString Signature(const QString& source, const QString& secret) const;
};

class TSortSignatureSource {
public:
    // "name=value" of every pair (values as stored), sorted by UTF-16 code units, joined "&".
    QString SortUriSource(const TParamHeaders& list) const;
    // The source of a JSON text; a top-level "sign" member is taken out into `signature`.
    // Throws the unknown error for text that is not a JSON object or array.
    virtual QString SortJsonSource(const QString& json, QString& signature) const;
    virtual ~TSortSignatureSource() = default;
};

class TSignature {
public:
    QString BuildRandcode() const;
    QString SignatureURI(const TParamHeaders& list) const;
    QString SignatureSource(const QString& json) const;
    bool IsValidSignature(const QString& json) const;
    QString Sign(const QString& source) const;

private:
    TMD5Signature FSignature;
    TSortSignatureSource FSortSource;
};
