/*
 * Turns a request description into a transport request, runs it and hands its outcome to one
 * answer closure. TServiceRequest collects settings through chained calls, and TServiceCall::Start
 * derives the address and the transport object from them. An envelope is read on the request's
 * thread into a TServiceReply and then a TServiceResult, while a transport failure gets its
 * message in HandleFailure; both end in Answer. Answer lets the first outcome through, announces
 * an ended session, runs the closure and releases the call. A closure may destroy the owner and
 * the call, so Answer works from local copies.
 */
#include "Tavren/Service/UServiceClient.h"

#include "PCommon/Language/UMessageID.h"
#include "Tavren/Tavren.Error.h"
#include "Tavren/Tavren.Logger.h"
#include "Tavren/Tavren.TransferLimits.h"
#include "Tavren/USysUtils.h"

#include <QCoreApplication>
#include <optional>

// ---- results ----

TServiceResult TServiceResult::Failure(int ACode, const QString& AMessage)
{
    TServiceResult result;
    // Succeeded() tests for code 0, so a failure handed in with 0 must get another code or it
    // would pass as a success.
    result.Code = ACode == 0 ? KServiceUnreadable : ACode;
    result.Message = AMessage;
    return result;
}

namespace {

TServiceResult ResultOf(TServiceReply AReply)
{
    TServiceResult result;
    result.Code = AReply.Succeeded ? 0 : (AReply.Code == 0 ? KServiceUnreadable : AReply.Code);
    result.Message = AReply.Message;
    if (AReply.Succeeded) {
        // The payload is copied out before the envelope is moved into Reply below; the other order
        // would search an emptied object. Without a "payload" member, Payload stays null.
        if (const TWireJson* payload = FindJsonMember(AReply.Envelope, "payload"))
            result.Payload = *payload;
        result.Reply = std::move(AReply.Envelope);
    }
    return result;
}

// The result of a reply as its caller gets it: a reply that could not be read is logged
// (AURL names the request), and says what the call's own failure text says; a refusal
// of the service (whatever its code) keeps the service's words.
TServiceResult ResultOfReply(TServiceReply AReply, const QString& AURL, const std::optional<QString>& AFailText)
{
    if (!AReply.Succeeded && AReply.Code < 0)
        TLogger::GetInstance()->Error(QStringLiteral("Service reply error. URL = ") + AURL + QStringLiteral(" info = ")
                                      + AReply.Detail);
    // A Detail that begins with "code " marks a refusal by the service itself. Its message
    // survives even when the request has a failure text; any other failed reply takes that text.
    const bool refused = AReply.Detail.startsWith(QLatin1String("code "));
    if (!AReply.Succeeded && !refused && AFailText)
        AReply.Message = *AFailText;
    return ResultOf(std::move(AReply));
}

} // namespace

TServiceResult ServiceResultOf(const QString& AText)
{
    // Nothing is logged on this path and no failure text replaces the message, unlike
    // ResultOfReply.
    return ResultOf(ReadServiceReply(AText));
}

TServiceAnswer ServiceAnswer(std::function<void(const TWireJson&)> AOnReply,
                             std::function<void(const QString&, int)> AOnFailure)
{
    // Either part may be empty, and its outcome is then dropped silently. The success part gets
    // the whole reply object, not the payload.
    return [AOnReply = std::move(AOnReply), AOnFailure = std::move(AOnFailure)](const TServiceResult& AResult) {
        if (!AResult.Succeeded()) {
            if (AOnFailure)
                AOnFailure(AResult.Message, AResult.Code);
        } else if (AOnReply) {
            AOnReply(AResult.Reply);
        }
    };
}

std::function<void(const QString&, int)> MessageOnly(std::function<void(const QString&)> AOnFailure)
{
    return [AOnFailure = std::move(AOnFailure)](const QString& AMessage, int) {
        if (AOnFailure)
            AOnFailure(AMessage);
    };
}

// ---- requests ----

TServiceRequest::TServiceRequest(TWireAddress AAddress, std::initializer_list<QString> AValues)
    : FBase(WireAddress(AAddress, AValues))
{
}

TServiceRequest::TServiceRequest(TServiceAddress AHost, const QString& APath)
    : FBase(GetServiceAddress(AHost) + APath)
{
}

TServiceRequest TServiceRequest::Below(TWireAddress ABase, const QString& APath)
{
    TServiceRequest request(ABase);
    // An empty base stays empty, so that URL() returns nothing and Start answers with a failure
    // instead of requesting a bare path.
    if (!request.FBase.isEmpty())
        request.FBase += APath;
    return request;
}

TServiceRequest& TServiceRequest::Method(THttpMethod AMethod)
{
    FMethod = AMethod;
    return *this;
}

TServiceRequest& TServiceRequest::Param(const QString& AName, const QVariant& AValue, TParamValueKind AKind)
{
    FParams.push_back(MakeHeaderParam(AName, AValue, AKind));
    return *this;
}

TServiceRequest& TServiceRequest::Params(const THeaderParams& AParams)
{
    // Appends to the parameters already there, so calls to Param, Params and Fields can be mixed
    // and keep their order.
    FParams.insert(FParams.end(), AParams.begin(), AParams.end());
    return *this;
}

TServiceRequest& TServiceRequest::Fields(const TServicePairs& APairs)
{
    for (const auto& [name, value] : APairs)
        Param(name, value);
    return *this;
}

TServiceRequest& TServiceRequest::Queries(const TServicePairs& APairs)
{
    FQuery.insert(FQuery.end(), APairs.begin(), APairs.end());
    return *this;
}

TServiceRequest& TServiceRequest::Query(const QString& AName, const QString& AValue)
{
    FQuery.emplace_back(AName, AValue);
    return *this;
}

TServiceRequest& TServiceRequest::Header(const QString& AName, const QString& AValue)
{
    FHeaders.emplace_back(AName, AValue);
    return *this;
}

TServiceRequest& TServiceRequest::Body(TServiceBody ABody)
{
    FBody = ABody;
    return *this;
}

TServiceRequest& TServiceRequest::Raw(const QByteArray& ABytes)
{
    // Sets the body kind along with the bytes. A later call of Body with another kind would leave
    // these bytes unused.
    FBody = TServiceBody::Raw;
    FRaw = ABytes;
    return *this;
}

TServiceRequest& TServiceRequest::Auth(TServiceAuth AAuth, const QString& ABearerToken)
{
    // The bearer token matters for TServiceAuth::Bearer alone, and an empty one adds no header.
    FAuth = AAuth;
    FBearer = ABearerToken;
    return *this;
}

TServiceRequest& TServiceRequest::Signed(TSignatureMode AMode)
{
    FSignature = AMode;
    return *this;
}

TServiceRequest& TServiceRequest::ClientVersion(bool AValue)
{
    FClientVersion = AValue;
    return *this;
}

TServiceRequest& TServiceRequest::Busy(bool AValue)
{
    FBusy = AValue;
    return *this;
}

TServiceRequest& TServiceRequest::FailText(const QString& AText)
{
    FFailText = AText;
    // Kept apart from the text so that an empty text still counts as given: such a failure carries
    // an empty message, and ShowFailure then shows nothing.
    FHasFailText = true;
    return *this;
}

TServiceRequest& TServiceRequest::TextReply()
{
    FTextReply = true;
    return *this;
}

TServiceRequest& TServiceRequest::Timeouts(int AConnectMs, int AReadMs)
{
    // Start passes on values above 0 only; 0 or less leaves the transport's own time-out in force.
    FConnectTimeout = AConnectMs;
    FReadTimeout = AReadMs;
    return *this;
}

TServiceRequest& TServiceRequest::Progress(std::function<void(int)> AProc)
{
    FProgress = std::move(AProc);
    return *this;
}

TServiceRequest& TServiceRequest::Prepare(std::function<void(const TServiceResult&)> AWork)
{
    FPrepare = std::move(AWork);
    return *this;
}

QString TServiceRequest::URL() const
{
    if (FBase.isEmpty())
        return QString();
    // Pairs of Query come first, then the parameters of a GET. For base "a/b" with Query x=1 and
    // Param y=2 the text grows from "a/b?" to "a/b?x=1&" and "a/b?x=1&y=2&", and ends as
    // "a/b?x=1&y=2". A pair that is already there is not added twice.
    QString url = PrepareQueryURL(FBase);
    for (const auto& [name, value] : FQuery)
        AppendQueryPair(url, name, value);
    // For other methods the parameters travel in the body, where Start adds them under the same
    // condition on blank names.
    if (FMethod == HmGET)
        for (const THeaderParam& param : FParams)
            if (!param.Key.trimmed().isEmpty())
                AppendQueryPair(url, param.Key, param.ValueText());
    // PrepareQueryURL adds a "?" even when no pair follows, and each pair leaves a "&" behind;
    // both go here.
    while (url.endsWith(u'&') || url.endsWith(u'?'))
        url.chop(1);
    return url;
}

// ---- the client ----

TServiceSession& TServiceSession::Instance()
{
    static TServiceSession* session = new TServiceSession;
    return *session;
}

// No pointer to the call is kept: its parent owns it while it runs, and Release frees it after the
// answer. The answer can run before Send returns, when the request has no address or cannot be
// built.
void TServiceClient::Send(QObject* AOwner, TServiceRequest ARequest, TServiceAnswer AAnswer)
{
    (new TServiceCall(AOwner, std::move(ARequest), std::move(AAnswer)))->Start();
}

void TServiceClient::ShowFailure(const TServiceResult& AResult)
{
    // A blank message shows nothing, and neither does a program without a registered
    // ICallFeedback.
    if (AResult.Succeeded() || AResult.Message.trimmed().isEmpty())
        return;
    if (const auto feedback = TWireServices::Support<ICallFeedback>())
        feedback->ShowNotice(AResult.Message);
}

// FOwner is read from parent(), so it also tracks the default owner when the caller gave none.
// Answer checks it before running the closure.
TServiceCall::TServiceCall(QObject* AOwner, TServiceRequest ARequest, TServiceAnswer AAnswer)
    : QObject(AOwner ? AOwner : DefaultOwner())
    , FRequest(std::move(ARequest))
    , FAnswer(std::move(AAnswer))
    , FOwner(parent())
{
}

TServiceCall::~TServiceCall()
{
    // Makes Release a no-op from here on, so that nothing schedules a second deletion of an object
    // already being destroyed.
    FReleased = true;
    // A call that ends with its owner takes its busy indicator along; the request is
    // cancelled by its tie to this object.
    if (!QCoreApplication::closingDown())
        FIndicator.Hide();
}

// Builds the whole request before showing the indicator or starting anything, so a failure while
// building has nothing on screen to undo.
void TServiceCall::Start()
{
    const TServiceRequest& r = FRequest;
    QString url = r.URL();
    if (url.isEmpty()) {
        Answer(TServiceResult::Failure(KServiceNoReply,
                                       r.FHasFailText ? r.FFailText : MessageTexts[msgConnectionNetworkError]));
        return;
    }
    // URL() has stripped its final separator, so one is put back before the token and the version
    // are appended.
    url = PrepareQueryURL(url);
    // Noted now because another sign-in may follow before the reply arrives. Answer reports this
    // token as the refused one, not the one current by then.
    FToken = GetHttpToken();
    if (r.FAuth == TServiceAuth::QueryToken && !GetHttpToken().isEmpty())
        AppendQueryPair(url, QStringLiteral("Token"), GetHttpToken());
    if (r.FClientVersion)
        AppendQueryPair(url, QStringLiteral("clientversion"), ::ClientVersion(), false);
    // A separator left over would become an empty parameter.
    while (url.endsWith(u'&') || url.endsWith(u'?'))
        url.chop(1);

    // Stays null until a unique_ptr gives up its request. If building throws earlier, the
    // unique_ptr frees the request and the delete in the handler does nothing; after the release,
    // that delete frees it.
    TBaseRequest* started = nullptr;
    try {
        // Settings that both kinds of transport request share. It must run before Start of the
        // request, and it works on FRequest by reference, without a copy.
        const auto addCommon = [&r](TBaseRequest& ARequest) {
            if (r.FConnectTimeout > 0)
                ARequest.SetConnectTimeout(r.FConnectTimeout);
            if (r.FReadTimeout > 0)
                ARequest.SetReadTimeout(r.FReadTimeout);
            for (const auto& [name, value] : r.FHeaders)
                ARequest.AddHeader(name, value);
            if (r.FAuth == TServiceAuth::Bearer && !r.FBearer.isEmpty())
                ARequest.AddHeader(QStringLiteral("Authorization"), QStringLiteral("Bearer ") + r.FBearer);
            // The parameters of a GET are in the address already; adding them here would send them
            // twice.
            if (r.FMethod != HmGET)
                for (const THeaderParam& param : r.FParams)
                    if (!param.Key.trimmed().isEmpty())
                        ARequest.AddFormHeader(param.Key, param.ValueText(),
                                               param.HeaderType == TParamValueKind::FhFile ? FhFile : FhText);
        };
        if (r.FBody == TServiceBody::Upload) {
            auto uploader = std::make_unique<TFileUploader>();
            uploader->SetURL(url);
            addCommon(*uploader);
            TFileUploader* sent = uploader.get();
            // Each report calls Hide, but only the first has an effect, since the indicator hides
            // only what it has shown.
            uploader->OnProgressProc = [this](int APercent) {
                // Sending has begun: the busy indicator gives way to the caller's progress.
                FIndicator.Hide();
                if (FRequest.FProgress)
                    FRequest.FProgress(APercent);
            };
            uploader->OnCompleteProc = [this, sent] { HandleText(sent->Response()); };
            // An upload offers no THttpError here, so hEUnKnown stands in and HandleFailure
            // chooses by the failure kind and the Upload body.
            uploader->OnFailedProc = [this, sent] { HandleFailure(sent->FailureKind(), sent->FailureDetail(), hEUnKnown); };
            started = uploader.release();
        } else {
            auto request = std::make_unique<THttpRequest>();
            request->SetURL(url);
            request->SetMethod(r.FMethod);
            request->SetSignatureMode(r.FSignature);
            if (r.FBody == TServiceBody::UrlEncoded)
                request->SetBodyType(btFormUrlencoded);
            if (r.FBody == TServiceBody::Raw) {
                request->SetBodyType(btRaw);
                request->SetBody(r.FRaw);
            }
            addCommon(*request);
            if (r.FTextReply) {
                // No envelope is read, so the code stays 0 and Reply stays null; the text becomes
                // a JSON string in UTF-8.
                request->SuccessProc = [this](const QString& AText) {
                    TServiceResult result;
                    result.Payload = AText.toStdString();
                    Answer(std::move(result));
                };
            } else {
                // The reply is read, and prepared, on the request's thread: a long one never
                // holds up the window. The work there reaches nothing of this call, which
                // may go with its owner meanwhile.
                auto read = std::make_shared<std::optional<TServiceResult>>();
                // Address, failure text and preparing work are captured as copies, so this closure
                // needs no access to the call. The shared slot carries the result to SuccessProc
                // and lives as long as either closure holds it.
                request->ReadOnRequestThread = [read, url = LoggableURL(r.URL()), failText = FailText(),
                                                prepare = r.FPrepare](const QString& AText) {
                    TServiceResult result = ResultOfReply(ReadServiceReply(AText), url, failText);
                    if (result.Succeeded() && prepare) {
                        try {
                            prepare(result);
                        } catch (const std::exception& e) {
                            const QString problem = ExceptionMessage(e);
                            TLogger::GetInstance()->Error(QStringLiteral("Service reply not prepared. URL = ") + url
                                                          + QStringLiteral(" info = ") + problem);
                            // The reply itself was readable, but the caller gets a failure without
                            // payload, so it cannot use data whose preparation stopped halfway.
                            result = TServiceResult::Failure(KServiceUnreadable, failText ? *failText : problem);
                        }
                    }
                    *read = std::move(result);
                };
                request->SuccessProc = [this, read](const QString& AText) {
                    // An empty slot means that the request's thread left no result; the text is
                    // then read here.
                    if (*read)
                        Answer(std::move(**read));
                    else
                        HandleText(AText);
                };
            }
            THttpRequest* sent = request.get();
            request->FailProc = [this, sent](THttpError AError) {
                HandleFailure(sent->FailureKind(), sent->FailureDetail(), AError);
            };
            started = request.release();
        }
        // Tied to this call, which its owner takes along when it goes.
        started->AddFreeNotifySelf(this);
    } catch (const std::exception& e) {
        TLogger::GetInstance()->Error(QStringLiteral("Service request not built. URL = ") + LoggableURL(url)
                                      + QStringLiteral(" info = ") + ExceptionMessage(e));
        // The request has not started yet, so it is deleted directly and does not have to free
        // itself.
        delete started;
        HandleFailure(TRequestFailure::rfOther, QString(), hEUnKnown);
        return;
    }
    // Shown before the start, so that an outcome arriving at once finds an indicator to hide.
    if (r.FBusy)
        FIndicator.Show(parent());
    started->Start();
}

void TServiceCall::HandleText(const QString& AText)
{
    Answer(ReadServiceReply(AText));
}

void TServiceCall::HandleFailure(TRequestFailure AKind, const QString& ADetail, THttpError AError)
{
    QString message;
    // The order decides which text wins. Too large a reply and the failures named by
    // TransferFailureText come before the caller's own text, because they tell the user what
    // happened; the caller's text comes before the general ones. The shift by 20 turns bytes into
    // mebibytes: a bound of 67108864 would read as 64.
    if (AKind == TRequestFailure::rfTooLarge)
        message = QString(MessageTexts[msgReplyTooLarge])
                      .replace(QLatin1String("%d"), QString::number(MaxReplyBytes >> 20));
    else if (const QString named = TransferFailureText(AKind, ADetail); !named.isEmpty())
        message = named;
    else if (FRequest.FHasFailText)
        message = FRequest.FFailText;
    else if (AKind == TRequestFailure::rfTimeout || AError == hEConnectionTimeout)
        message = MessageTexts[msgRequestConnectTimeOut];
    else if (FRequest.FBody == TServiceBody::Upload)
        message = MessageTexts[msgConnectionNetworkError];
    else if (AError == hEIdException)
        message = MessageTexts[msgRequestURLNotFound];
    else
        message = MessageTexts[msgRequestUnKownError];
    Answer(TServiceResult::Failure(KServiceNoReply, message));
}

void TServiceCall::Answer(TServiceReply AReply)
{
    // Takes a reply read on this thread through the same logging and wording as one read on the
    // request's thread.
    Answer(ResultOfReply(std::move(AReply), LoggableURL(FRequest.URL()), FailText()));
}

std::optional<QString> TServiceCall::FailText() const
{
    // An empty optional means no text was set; an optional holding an empty string means the
    // caller asked for an empty message.
    return FRequest.FHasFailText ? std::optional<QString>(FRequest.FFailText) : std::nullopt;
}

void TServiceCall::Answer(TServiceResult AResult)
{
    // The first outcome wins. The flag is set before any foreign code runs, so a second delivery,
    // even one from within the answer, ends here.
    if (FAnswered)
        return;
    FAnswered = true;
    FIndicator.Hide();
    // The answer may destroy the owner and with it this call: it runs from copies.
    const QPointer<TServiceCall> self(this);
    const QPointer<QObject> owner = FOwner;
    const TServiceAnswer answer = std::move(FAnswer);
    FAnswer = nullptr;
    // Both values are derived from FRequest, which may be gone once the signal or the answer has
    // run.
    const QString url = LoggableURL(FRequest.URL());
    const std::optional<QString> failText = FailText();
    // The session is gone at the service: told before the caller's answer, so that the
    // caller finds the user signed out (what it tells may free this call: copies only).
    if (AResult.Code == KServiceSessionEnded && !FToken.isEmpty())
        Q_EMIT TServiceSession::Instance().SessionEnded(QString(FToken));

    // Returns an empty text when the answer ran through or was skipped for want of a closure or a
    // living owner, else the problem. It touches nothing of the call, only the locals above.
    const auto run = [&answer, &owner, &url](const TServiceResult& AOutcome) -> QString {
        if (!answer || !owner)
            return QString();
        try {
            answer(AOutcome);
            return QString();
        } catch (const std::exception& e) {
            const QString problem = ExceptionMessage(e);
            TLogger::GetInstance()->Error(QStringLiteral("Service answer failed. URL = ") + url
                                          + QStringLiteral(" info = ") + problem);
            // An exception without a message must still count as a problem, and an empty text
            // would mean success.
            return problem.isEmpty() ? QStringLiteral("?") : problem;
        }
    };
    const QString problem = run(AResult);
    if (!problem.isEmpty()) {
        // If a success answer throws "x" and there is no failure text, the closure runs again with
        // code -2 and message "x"; a second throw ends in a notice. A failure answer that throws
        // is not run again, its own message is shown.
        if (AResult.Succeeded()) {
            // The caller's failure path ends what it began for this call.
            const TServiceResult failure = TServiceResult::Failure(KServiceUnreadable, failText ? *failText : problem);
            if (!run(failure).isEmpty())
                TServiceClient::ShowFailure(failure);
        } else {
            TServiceClient::ShowFailure(AResult);
        }
    }
    // Null when the signal or the answer destroyed the call; then no member may be touched.
    if (self)
        Release();
}

void TServiceCall::Release()
{
    // Lets the deletion be scheduled once only.
    if (FReleased)
        return;
    FReleased = true;
    // One owner at a time: the owner holds a running call, a finished call frees itself
    // once the delivery that finished it has returned.
    setParent(nullptr);
    // Deferred, because this usually runs inside a closure of the request, and deleting the call
    // at once would pull away objects still in use further up the stack.
    deleteLater();
}

#include "moc_UServiceClient.cpp"
