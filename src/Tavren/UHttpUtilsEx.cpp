/*
 * Builds the texts that go into service calls: query strings, parameter values, web colours and
 * the JSON of the publishing options. A query URL is made by PrepareQueryURL, which leaves it open
 * for a pair, and then by one AppendQueryPair per parameter. The sign-in token is the only state
 * kept between calls.
 */
#include "Tavren/UHttpUtilsEx.h"
#include "Tavren/Tavren.SystemUtils.h"
#include "app/Wirefold.Version.h"
#include "components/model/UWireJson.h"

#include <QUrl>

namespace {

// Created on first use and returned by reference, so that the setter and the getter work on the
// same string.
QString& HttpToken()
{
    static QString token;
    return token;
}

QString UrlEncoded(const QString& AText)
{
    // The encoded form is plain ASCII, so reading it as Latin-1 loses nothing: "a b&c" becomes
    // "a%20b%26c".
    return QString::fromLatin1(QUrl::toPercentEncoding(AText));
}

// True when the query part of AURL holds exactly the pair APair ("key=value").
bool QueryHoldsPair(const QString& AURL, const QString& APair)
{
    const int queryStart = AURL.indexOf(u'?');
    if (queryStart < 0)
        return false;
    // The query ends where a fragment starts: in "x?a=1&b=2#c=3" only "a=1&b=2" is searched. Whole
    // pairs are compared, so "a=1" is not found in "a=12".
    int end = AURL.indexOf(u'#', queryStart);
    if (end < 0)
        end = AURL.size();
    const QStringView query = QStringView(AURL).mid(queryStart + 1, end - queryStart - 1);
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

QString PrepareQueryURL(const QString& AURL)
{
    // "x" becomes "x?" and "x?a=1" becomes "x?a=1&", while "x?" stays as it is.
    if (AURL.endsWith(u'?') || AURL.endsWith(u'&'))
        return AURL;
    return AURL + (AURL.contains(u'?') ? u'&' : u'?');
}

void AppendQueryPair(QString& AURL, const QString& AKey, const QString& AValue, bool AWithAmpersand)
{
    // Values go in encoded: a raw "&", "#", "+" or blank would cut or change the query.
    const QString pair = UrlEncoded(AKey) + u'=' + UrlEncoded(AValue);
    // Only an identical pair is skipped; the same key with another value is added again. The final
    // "&" is not added on this path, which does no harm because the next call puts in a missing
    // separator itself.
    if (QueryHoldsPair(AURL, pair))
        return;
    // An empty text gets no leading "&".
    if (!AURL.isEmpty() && !AURL.endsWith(u'?') && !AURL.endsWith(u'&'))
        AURL += u'&';
    AURL += pair;
    if (AWithAmpersand)
        AURL += u'&';
}

QString ColorToWebText(TAlphaColor AColor, bool AAsRgba)
{
    // The colour holds alpha, red, green and blue from the highest byte down. 0x80FF0000 gives
    // "#FF0000", where the alpha is dropped, or "rgba(255,0,0,0.50)", since 128 / 255 is 0.502.
    const int r = (AColor >> 16) & 0xFF;
    const int g = (AColor >> 8) & 0xFF;
    const int b = AColor & 0xFF;
    if (!AAsRgba)
        return QStringLiteral("#%1%2%3")
            .arg(r, 2, 16, QChar(u'0'))
            .arg(g, 2, 16, QChar(u'0'))
            .arg(b, 2, 16, QChar(u'0'))
            .toUpper();
    const double alpha = ((AColor >> 24) & 0xFF) / 255.0;
    // QString::number ignores the locale, so the fraction always has a point.
    return QStringLiteral("rgba(%1,%2,%3,%4)").arg(r).arg(g).arg(b).arg(QString::number(alpha, 'f', 2));
}

QString BuildShareOptionsJson(const THtmlOptions& AOptions)
{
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
    // Written without line breaks or indentation, and with characters outside ASCII escaped, so
    // the text does not depend on the encoding used to send it.
    return QString::fromStdString(j.dump(-1, ' ', true));
}

TWirePlatform StrToWirePlatform(const QString& AText)
{
    return WireEnumFromName<TWirePlatform>(AText, TWirePlatform::WtMobile);
}
