#pragma once
// Calls to the maker's JSON services and the values callers hand to them: the parameter
// record, the sign-in token, the client version on every call, and the publishing
// options of a prototype as the sharing service expects them.
#include "components/model/UWireTypes.h"
#include <QString>
#include <QVariant>
#include <vector>


// The version every call carries as "clientversion".
QString ClientVersion();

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

// Makes an endpoint ready for query parameters: it keeps a final "?" or "&", else gets
// "&" when it has a query already, else "?".
QString PrepareQueryURL(const QString& AURL);
// Appends key=value (both URL-encoded) and, when AWithAmpersand, a final "&" - unless the
// query already holds that very pair. Keeps the order in which pairs are added.
void AppendQueryPair(QString& AURL, const QString& AKey, const QString& AValue, bool AWithAmpersand = true);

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

// "#RRGGBB", or "rgba(r,g,b,a)" with the alpha as a fraction with two decimals.
QString ColorToWebText(TAlphaColor AColor, bool AAsRgba);
// The options as the compact JSON object the sharing service reads.
QString BuildShareOptionsJson(const THtmlOptions& AOptions);
// The platform of that name; the first platform for an unknown name.
TWirePlatform StrToWirePlatform(const QString& AText);
