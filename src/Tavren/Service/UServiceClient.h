#pragma once
// The one client of the web services. A request names its address in the address table
// and says how its values travel; the client builds it in one place (sign-in token or
// bearer header, client version, signature, body), shows the busy indicator over its
// owner, reads the reply (bounded by the transport, parsed in linear time on the
// request's thread) and answers once, on the main thread, with one result.
//
//   TServiceClient::Send(form, TServiceRequest(TWireAddress::UserRefresh).Param("id", id),
//       [](const TServiceResult& AResult) {
//           if (!AResult.Succeeded()) { ... AResult.Message ... return; }
//           ... AResult.Payload ...
//       });
#include "Tavren/Service/UHttpUtilsEx.h"
#include "Tavren/Service/UURLHelper.h"
#include <QByteArray>
#include <QObject>
#include <QPointer>
#include <QString>
#include <functional>
#include <initializer_list>
#include <optional>
#include <nlohmann/json.hpp>
#include <utility>
#include <vector>

// What a reply of the services says. Their replies are JSON objects
// {"code", "message", "payload", ...}; code 0 (or none) means success.
struct TServiceReply {
    bool Succeeded = false;
    // 0 on success; else the service's own code, -1 for an empty reply, -2 for a reply
    // that is no readable envelope (not JSON, not an object, members of the wrong type).
    int Code = 0;
    // For the user, when the call failed: the service's message, or a text of ours.
    QString Message;
    // Why a reply could not be read, for the log.
    QString Detail;
    // The whole reply object on success; the caller reads "payload" and what else it needs.
    TWireJson Envelope;
};
// Reads a reply text. Never throws: whatever arrives becomes success or a failure with a
// message that can be shown.
TServiceReply ReadServiceReply(const QString& AText);

// What a request came back with. Code 0 is success; another code is the service's own,
// or one of the two below when no readable reply came.
struct TServiceResult {
    int Code = 0;
    // For the user when the request failed; the service's text on success.
    QString Message;
    // The reply's "payload" member (null when it has none).
    TWireJson Payload;
    // The whole reply object, for the few calls that read members beside the payload.
    TWireJson Reply;
    bool Succeeded() const { return Code == 0; }

    static TServiceResult Failure(int ACode, const QString& AMessage);
};

// No reply came (no connection, a time-out, a reply too large, a refused address).
inline constexpr int KServiceNoReply = -1;
// The services' code for a sign-in token they no longer know: they ended the session
// (signed out elsewhere, a new password, a member taken out of a team).
inline constexpr int KServiceSessionEnded = 10001;
// A reply came that is no readable envelope, or its handler failed on it.
inline constexpr int KServiceUnreadable = -2;

using TServiceAnswer = std::function<void(const TServiceResult& AResult)>;
using TServicePairs = std::vector<std::pair<QString, QString>>;

// How the signed-in user goes with a request.
enum class TServiceAuth {
    QueryToken, // "Token" in the address, when somebody is signed in
    Bearer, // an "Authorization: Bearer" header with the token given
    None,
};

// How the body of a request is written.
enum class TServiceBody {
    FormData, // multipart fields (a POST's parameters)
    UrlEncoded, // one form-urlencoded body
    Raw, // the bytes given, as they are
    Upload, // multipart fields and files, with progress as the data goes out
};

// One request, built by its caller and handed to TServiceClient::Send.
class TServiceRequest {
public:
    // An address of the table; AValues fill its "%s" placeholders, encoded.
    explicit TServiceRequest(TWireAddress AAddress, std::initializer_list<QString> AValues = {});
    // A path below a configured host (services that are addressed by path).
    TServiceRequest(TServiceAddress AHost, const QString& APath);
    // A path below an address of the table.
    static TServiceRequest Below(TWireAddress ABase, const QString& APath);

    // GET sends the parameters in the address; any other method in the body.
    TServiceRequest& Method(THttpMethod AMethod);
    TServiceRequest& Post() { return Method(HmPOST); }
    // A parameter: in the address for GET, a body field otherwise.
    TServiceRequest& Param(const QString& AName, const QVariant& AValue,
                           TParamValueKind AKind = TParamValueKind::FhText);
    TServiceRequest& Params(const THeaderParams& AParams);
    // Text parameters, as Param.
    TServiceRequest& Fields(const TServicePairs& APairs);
    // Pairs that go into the address whatever the method.
    TServiceRequest& Queries(const TServicePairs& APairs);
    // A pair that goes into the address whatever the method.
    TServiceRequest& Query(const QString& AName, const QString& AValue);
    TServiceRequest& Header(const QString& AName, const QString& AValue);
    TServiceRequest& Body(TServiceBody ABody);
    TServiceRequest& Raw(const QByteArray& ABytes);
    TServiceRequest& Auth(TServiceAuth AAuth, const QString& ABearerToken = QString());
    TServiceRequest& Signed(TSignatureMode AMode);
    // Off for services that do not take it: "clientversion" in the address.
    TServiceRequest& ClientVersion(bool AValue);
    // The busy indicator over the owner (or the active form) until the answer; on by default.
    TServiceRequest& Busy(bool AValue);
    // The message of a failure without a readable reply, in place of the transport's own.
    TServiceRequest& FailText(const QString& AText);
    // For a service whose replies are no envelope: any reply succeeds, its text (read up
    // to the bound of a reply) as the payload, a JSON string.
    TServiceRequest& TextReply();
    TServiceRequest& Timeouts(int AConnectMs, int AReadMs);
    // The percentage sent so far (uploads); the busy indicator gives way to it.
    TServiceRequest& Progress(std::function<void(int APercent)> AProc);
    // Works on a successful reply on the request's thread, before the answer: the place
    // for what a long reply needs done (its records made, a cache written), so that the
    // window does not wait for it. A throw makes the answer a failure (code
    // KServiceUnreadable, the failure text or the exception's message). Not for replies
    // read as text (TextReply).
    TServiceRequest& Prepare(std::function<void(const TServiceResult& AResult)> AWork);

    // The address with the parameters that go into it (no token, no client version).
    QString URL() const;
    THttpMethod GetMethod() const { return FMethod; }

private:
    friend class TServiceCall;
    QString FBase;
    THttpMethod FMethod = HmGET;
    THeaderParams FParams;
    std::vector<std::pair<QString, QString>> FQuery;
    std::vector<std::pair<QString, QString>> FHeaders;
    TServiceBody FBody = TServiceBody::FormData;
    QByteArray FRaw;
    TServiceAuth FAuth = TServiceAuth::QueryToken;
    QString FBearer;
    TSignatureMode FSignature = smNone;
    bool FClientVersion = true;
    bool FBusy = true;
    QString FFailText;
    bool FHasFailText = false;
    bool FTextReply = false;
    int FConnectTimeout = 0;
    int FReadTimeout = 0;
    std::function<void(int)> FProgress;
    std::function<void(const TServiceResult&)> FPrepare;
};

class TServiceClient {
public:
    // Sends the request for AOwner (the main window, or the application, when none). The
    // answer runs once on the main thread; when the owner is destroyed first the request
    // is cancelled and the answer never runs. A success answer that throws is answered
    // once more, with the failure it became (code KServiceUnreadable, the request's
    // failure text or the exception's), so that the caller's failure path ends what it
    // started; a failure answer that throws is logged and shown. The busy indicator ends
    // before the answer runs, and with the owner.
    static void Send(QObject* AOwner, TServiceRequest ARequest, TServiceAnswer AAnswer);
    // The one way a failure is shown when its caller has no view of its own to show it in.
    static void ShowFailure(const TServiceResult& AResult);
};

// Tells of sessions the services ended while a request still carried their token; the
// accounts layer signs out and offers the sign-in.
class TServiceSession : public QObject {
    Q_OBJECT
public:
    static TServiceSession& Instance();
Q_SIGNALS:
    // ARefusedToken is the sign-in token the refused request went with.
    void SessionEnded(const QString& ARefusedToken);
};

// The running request of one Send; it belongs to its owner and frees itself once it has
// answered.
class TServiceCall : public QObject {
    Q_OBJECT
public:
    TServiceCall(QObject* AOwner, TServiceRequest ARequest, TServiceAnswer AAnswer);
    ~TServiceCall() override;
    void Start();

private:
    void HandleText(const QString& AText);
    void HandleFailure(TRequestFailure AKind, const QString& ADetail, THttpError AError);
    void Answer(TServiceReply AReply);
    void Answer(TServiceResult AResult);
    // The request's failure text, when it has one of its own.
    std::optional<QString> FailText() const;
    void Release();

    TServiceRequest FRequest;
    TServiceAnswer FAnswer;
    QPointer<QObject> FOwner;
    TCallIndicator FIndicator;
    bool FAnswered = false;
    bool FReleased = false;
    // The sign-in token of the process when the request went out.
    QString FToken;
};

// An answer in two parts, for callers that keep them apart: the whole reply on success,
// else the message and code.
TServiceAnswer ServiceAnswer(std::function<void(const TWireJson& AReply)> AOnReply,
                             std::function<void(const QString& AMessage, int ACode)> AOnFailure);

// A failure part that wants the message alone.
std::function<void(const QString& AMessage, int ACode)>
MessageOnly(std::function<void(const QString& AMessage)> AOnFailure);

// The result of a reply text: never throws.
TServiceResult ServiceResultOf(const QString& AText);
