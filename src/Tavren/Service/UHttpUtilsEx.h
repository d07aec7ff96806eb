#pragma once
// The values calls to the maker's JSON services are made of: the parameter record, the
// sign-in token, the client version on every call, the reply envelope, the busy
// indicator, and the publishing options of a prototype as the sharing service expects
// them; and the one-shot downloads (image, file, memory) the rest of the program uses.
// Requests themselves go through TServiceClient (UServiceClient.h).
#include "Tavren/Tavren.HttpUtils.h"
#include "Tavren/UWireServices.h"
#include "Tavren/UWireJson.h"
#include "Tavren/UWireTypes.h"
#include <QByteArray>
#include <QImage>
#include <QObject>
#include <QString>
#include <QVariant>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

class TAppOption;


// The version every call carries as "clientversion".
QString ClientVersion();

// What the user reads of a failure the transport can name: a reply in an encoding that
// was not asked for (ADetail names it), a download given up for its pace. Empty for
// any other failure, which the caller words itself.
QString TransferFailureText(TRequestFailure AKind, const QString& ADetail);
// What the caller of a failed download shows: the download's own message when it said
// what happened (too large, too slow, a form not asked for), else AOtherwise (for the
// plain "download failed" texts too).
QString DownloadFailureText(const QString& AMessage, const QString& AOtherwise);

// One parameter of a call: a text field, or a file whose path is the value.
enum class TParamValueKind { FhText, FhFile };

struct THeaderParam {
    QString Key;
    QVariant Value;   // text, number or Boolean
    TParamValueKind HeaderType = TParamValueKind::FhText;
    // The value as it goes into a query or a form field (Booleans "True"/"False",
    // numbers with a point whatever the locale).
    QString ValueText() const;
};
using THeaderParams = std::vector<THeaderParam>;

THeaderParam MakeHeaderParam(const QString& AKey, const QVariant& AValue,
                             TParamValueKind AHeaderType = TParamValueKind::FhText);

// The sign-in token; empty while nobody is signed in. The account code sets it when a
// user becomes the current user.
void SetHttpToken(const QString& AToken);
QString GetHttpToken();
// How another service is told which sign-in a token of its own is taken under: the
// SHA-256 of the sign-in token in lower-case hexadecimal, as the account service keeps it.
// The token itself goes to the account service alone. Empty for an empty token.
QString SessionTokenHash(const QString& AToken);

// Makes an endpoint ready for query parameters: it keeps a final "?" or "&", else gets
// "&" when it has a query already, else "?".
QString PrepareQueryURL(const QString& AURL);
// Appends key=value (both URL-encoded) and, when AWithAmpersand, a final "&" - unless the
// query already holds that very pair. Keeps the order in which pairs are added.
void AppendQueryPair(QString& AURL, const QString& AKey, const QString& AValue, bool AWithAmpersand = true);

// What calls and transfers show the user: the busy indicator over a form and a short
// notice. The control kit registers its own in the service registry; without one,
// nothing is shown.
class ICallFeedback : public virtual IServiceBase {
public:
    // Over AOwner when it is a widget, else over the active form; false when neither.
    virtual bool ShowBusy(QObject* AOwner) = 0;
    virtual void HideBusy() = 0;
    virtual void ShowNotice(const QString& AText) = 0;
};

// The busy indicator of one call or transfer: shown over the calling form, hidden once.
class TCallIndicator {
public:
    // Over AOwner when it is a widget, else over the active form; nothing without either.
    void Show(QObject* AOwner);
    // Hides it when this call showed it.
    void Hide();
    bool Shown() const { return FShown; }

private:
    bool FShown = false;
};

// The publishing options of a prototype.
struct THtmlOptions {
    bool ShowControlPanel = false;
    bool ShowQRCode = false;
    bool ShowInvitationInfo = false;
    bool ShowIOSGuide = false;
    QString ShellOS;
    TAlphaColor BackgroundColor = 0;
    QString BrowserIcon;
    bool HintLinks = false;
    bool ScrollRemarks = false;
    bool IsShowAllPageNode = false;
    bool IsShowPreviewTools = false;
    bool AlwayDisplayLink = false;
    bool DisplayLinkWhenMouseOver = false;
    bool DisplayRemarkWhenMouseOver = false;
    bool DisplayMarkupCom = false;
    bool DisplayRemarkFlag = false;
    QString LogoURL;
};

// The user's export and preview options as publishing options. ShellOS names the device
// of a phone or pad project ("iPhone"/"Android", "iPad"/"Tablet"), else stays empty;
// BrowserIcon and LogoURL keep their values.
void FillHtmlOptions(TShellOS AShellOS, TWirePlatform APlatform, THtmlOptions& AOptions);
void FillHtmlOptions(TShellOS AShellOS, TWirePlatform APlatform, THtmlOptions& AOptions, const TAppOption& AAppOption);

// "#RRGGBB", or "rgba(r,g,b,a)" with the alpha as a fraction with two decimals.
QString ColorToWebText(TAlphaColor AColor, bool AAsRgba);
// The options as the compact JSON object the sharing service reads.
QString BuildShareOptionsJson(const THtmlOptions& AOptions);
// The platform of that name; the first platform for an unknown name.
TWirePlatform StrToWirePlatform(const QString& AText);

// ---- one-shot transfers -----------------------------------------------------------
// Each belongs to the owner given at creation (the main form when there is none), runs
// one transfer, calls the caller's closures on the main thread and then frees itself.
// Destroying the owner first cancels the transfer: no closure runs afterwards.
class TDownloader;
class TFileDownloader;
class TMemoryDownload;

using TTransferFail = std::function<void(const QString& AMessage)>;
using TTransferProgress = std::function<void(int APercent)>;

// What a download claims to be: data of any kind, bounded as downloads are; or a picture,
// bounded as pictures are (MaxPictureBytes) and read as one before it is handed over.
enum class TDownloadKind { Data, Picture };

// The picture in the bytes, read within the picture bounds (a raster format, MaxPicturePixels,
// MaxPictureSide); a null picture, and the reason in AProblem, for anything else.
QImage ReadPicture(const QByteArray& ABytes, QString* AProblem = nullptr);
// Makes the download one of a picture: bounded as pictures are and read as one on its
// request's thread, so that anything else fails the download there; the picture read goes
// to APicture when one is given.
void ExpectPicture(TDownloader* ARequest, std::shared_ptr<QImage> APicture = nullptr);

// What the four transfer components share: ownership, the tie to their request and
// freeing themselves once it has delivered.
class TTransferComponent : public QObject {
public:
    explicit TTransferComponent(QObject* AOwner);
    ~TTransferComponent() override;

protected:
    // Ties the request to this component (so that its destruction, or its owner's,
    // cancels the request), makes it free itself and starts it.
    void StartRequest(TDownloader* ARequest);
    // Starts a download that carries the client version and hands its failure (as the
    // download error) and its progress to the caller's closures.
    void StartDownload(TDownloader* ARequest, TTransferFail AOnFail, TTransferProgress AOnProgress);
    // Runs a caller's closure from a delivery of the request and, with AFinish, frees the
    // component afterwards (once the delivery has returned; the request frees itself).
    // The closure may destroy the component through its owner.
    void RunCallerProc(const std::function<void()>& AProc, bool AFinish);

private:
    bool FFinished = false;
};

// An image from a URL, bounded and read as a picture (TDownloadKind::Picture).
class TImageLoader : public TTransferComponent {
public:
    explicit TImageLoader(QObject* AOwner = nullptr);
    // Without a failure closure a failure shows a toast.
    void Load(const QString& AURL, std::function<void(const QImage& ABitmap)> AOnSuccess,
              TTransferFail AOnFail = {});

private:
    TMemoryDownload* FLoader = nullptr;
    std::function<void(const QImage&)> FOnSuccess;
    TTransferFail FOnFail;
};

// A URL into a file. The success closure receives the path really written: the file
// name given, or its numbered form when the existing file could not be replaced.
class TFileDownload : public TTransferComponent {
public:
    explicit TFileDownload(QObject* AOwner = nullptr);
    void Download(const QString& AURL, const QString& AFileName, std::function<void(const QString& AFileName)> AOnSuccess,
                  TTransferFail AOnFail = {}, TTransferProgress AOnProgress = {});

private:
    TFileDownloader* FFileDownload = nullptr;
    std::function<void(const QString&)> FOnSuccess;
};

// A URL into memory. The data handed to the success closure is the closure's to keep.
class TMemoryDownloader : public TTransferComponent {
public:
    explicit TMemoryDownloader(QObject* AOwner = nullptr);
    void Download(const QString& AURL, std::function<void(const QByteArray& AData)> ASuccess,
                  TTransferFail AFail = {}, TTransferProgress AProgress = {},
                  TDownloadKind AKind = TDownloadKind::Data);

private:
    TMemoryDownload* FDownloader = nullptr;
    std::function<void(const QByteArray&)> FSuccess;
};
