/*
 * Turns a design library's JSON into objects and back, and works out where its files lie in the
 * user's cache. TLibData::Parse reads the ID and the font and color stores, then hands each kind's
 * array to its TEntity, which builds sections, which in turn create resources through
 * CreateResData. Resources resolve store references and derive cache paths through their library,
 * so the library pointer must be set and the stores read before a resource reads its JSON.
 * Ownership runs downwards through unique_ptr, while the pointers back up to the library are
 * plain. The cache paths share gCacheUser, and a path that cannot be formed is an empty string
 * that the callers pass on.
 */
#include "online/design/UDesignTypes.h"

#include "Tavren/Service/UUserAccess.h"
#include "Tavren/Tavren.AppFolders.h"
#include "Tavren/Tavren.Error.h"
#include "Tavren/Tavren.HandledException.h"
#include "Tavren/Tavren.SystemUtils.h"
#include "Tavren/Service/UHttpUtilsEx.h"
#include "Tavren/USysUtils.h"
#include "components/model/Tavren.Fonts.h"

#include <QDir>
#include <QFileInfo>
#include <QLocale>
#include <QRegularExpression>
#include <algorithm>
#include <cmath>
#include <nlohmann/json.hpp>

namespace {

// One row per kind: Segment is the key under which a library document holds the kind's sections,
// Name the text that EntityTypeFromName looks up.
struct TEntityTypeInfo {
    TEntityType Type;
    const char* Segment;
    const char* Name;
};
// EntityTypeSegment and EntityTypeName index this table with the enum value itself, so the rows
// must stay in the order of the enumerators. A new kind also needs its place in AllEntityTypes.
constexpr TEntityTypeInfo KEntityTypes[KEntityTypeCount] = {
    {TEntityType::rtLogo, "logo", "rtLogo"},
    {TEntityType::rtColor, "color", "rtColor"},
    {TEntityType::rtIcon, "icon", "rtIcon"},
    {TEntityType::rtImage, "image", "rtImage"},
    {TEntityType::rtFontStyle, "fontStyle", "rtFontStyle"},
    {TEntityType::rtComponent, "component", "rtComponent"},
};

// The email whose folder the cache uses. While it is empty, GetPluginFolder asks for the current
// user's email instead.
QString gCacheUser;

// An empty folder means that no path can be formed, and it stays empty here. Without this check a
// missing user would turn "index.json" into a path relative to the working directory.
QString JoinFolder(const QString& AFolder, const QString& AName)
{
    if (AFolder.isEmpty())
        return {};
    return AFolder + AName;
}

// An empty text does not match, since at least one digit is required.
bool IsHexText(const QString& AText)
{
    static const QRegularExpression re(QStringLiteral("^[0-9A-Fa-f]+$"));
    return re.match(AText).hasMatch();
}

// The extension of an address: its text from the last full stop on.
QString ExtensionOfURL(const QString& AURL)
{
    // Everything after the last full stop is taken, a query included: "a.png?x=1" gives
    // ".png?x=1". TImageResData::DoReadJSON therefore checks the result with IsPlainExtension
    // before it builds a file name.
    const int dot = AURL.lastIndexOf(u'.');
    return dot < 0 ? QString() : AURL.mid(dot);
}

// An extension that may end a file name: a full stop and up to 16 letters or digits.
bool IsPlainExtension(const QString& AExt)
{
    static const QRegularExpression re(QStringLiteral("^\\.[A-Za-z0-9]{1,16}$"));
    return re.match(AExt).hasMatch();
}

// A local path from a cache file, kept only when it lies inside the user's cache folder
// (a hand-edited or foreign cache must not point the downloads and deletions elsewhere);
// otherwise the path derived from the IDs.
QString CachedPathOr(const TWireJson& AObject, const char* AKey, TDesignJsonSource ASource, const QString& ADerived)
{
    // A path in a service reply is ignored whatever it says, because only the cache stores local
    // paths.
    if (ASource != TDesignJsonSource::Cache || !FindJsonMember(AObject, AKey))
        return ADerived;
    const QString stored = JsonMemberString(AObject, AKey);
    const QString root = GetPluginFolder();
    if (stored.isEmpty() || root.isEmpty())
        return ADerived;
    // Cleaning comes before the comparison, so that ".." steps are folded away and cannot lead out
    // of the folder behind a matching beginning.
    const QString clean = QDir::cleanPath(stored);
    // cleanPath drops the trailing slash, so it is put back. Without it the root "plugin/ab" would
    // also accept a path in the neighbouring folder "plugin/abc".
    const QString cleanRoot = QDir::cleanPath(root) + u'/';
    return clean.startsWith(cleanRoot) ? clean : ADerived;
}

// Rgb holds no alpha; ParseColorText adds the opaque FF when it returns a named colour.
struct TNamedColor {
    const char* Name;
    TAlphaColor Rgb;
};
// The 52 colour names the service may send: the 16 basic colours, four extra ones and
// the desktop's element colours with their usual default values.
constexpr TNamedColor KNamedColors[] = {
    {"clBlack", 0x000000}, {"clMaroon", 0x800000}, {"clGreen", 0x008000}, {"clOlive", 0x808000},
    {"clNavy", 0x000080}, {"clPurple", 0x800080}, {"clTeal", 0x008080}, {"clGray", 0x808080},
    {"clSilver", 0xC0C0C0}, {"clRed", 0xFF0000}, {"clLime", 0x00FF00}, {"clYellow", 0xFFFF00},
    {"clBlue", 0x0000FF}, {"clFuchsia", 0xFF00FF}, {"clAqua", 0x00FFFF}, {"clWhite", 0xFFFFFF},
    {"clMoneyGreen", 0xC0DCC0}, {"clSkyBlue", 0xA6CAF0}, {"clCream", 0xFFFBF0}, {"clMedGray", 0xA4A0A0},
    {"clActiveBorder", 0xB4B4B4}, {"clActiveCaption", 0x99B4D1}, {"clAppWorkSpace", 0xABABAB},
    {"clBackground", 0x000000}, {"clBtnFace", 0xF0F0F0}, {"clBtnHighlight", 0xFFFFFF},
    {"clBtnShadow", 0xA0A0A0}, {"clBtnText", 0x000000}, {"clCaptionText", 0x000000},
    {"clDefault", 0x000000}, {"clGradientActiveCaption", 0xB9D1EA}, {"clGradientInactiveCaption", 0xD7E4F2},
    {"clGrayText", 0x6D6D6D}, {"clHighlight", 0x0078D7}, {"clHighlightText", 0xFFFFFF},
    {"clHotLight", 0x0066CC}, {"clInactiveBorder", 0xF4F7FC}, {"clInactiveCaption", 0xBFCDDB},
    {"clInactiveCaptionText", 0x000000}, {"clInfoBk", 0xFFFFE1}, {"clInfoText", 0x000000},
    {"clMenu", 0xF0F0F0}, {"clMenuBar", 0xF0F0F0}, {"clMenuHighlight", 0x3399FF}, {"clMenuText", 0x000000},
    {"clNone", 0xFFFFFF}, {"clScrollBar", 0xC8C8C8}, {"cl3DDkShadow", 0x696969}, {"cl3DLight", 0xE3E3E3},
    {"clWindow", 0xFFFFFF}, {"clWindowFrame", 0x646464}, {"clWindowText", 0x000000},
};
// Stops the build when a row is added or lost without the count being changed too.
static_assert(std::size(KNamedColors) == 52);

// r, g, b (0..255) and, with AWithAlpha, a fraction; false when a part is missing or
// unreadable.
bool ReadColorParts(QString AText, const QString& ARemove, int ACount, TAlphaColor& AColor)
{
    // Strips the function name and brackets character by character, leaving the numbers and
    // commas: "rgba(255, 0, 0, 0.5)" becomes "255, 0, 0, 0.5". Spaces remain and are trimmed from
    // each part later.
    for (const QChar c : ARemove)
        AText.remove(c);
    const QStringList parts = AText.split(u',');
    // Parts beyond ACount are ignored. On every false return AColor is left as the caller set it.
    if (parts.size() < ACount)
        return false;
    int rgb[3];
    for (int i = 0; i < 3; ++i) {
        bool ok = false;
        rgb[i] = parts[i].trimmed().toInt(&ok);
        if (!ok)
            return false;
        // A number out of range is pulled to the nearest limit, not refused: 300 becomes 255 and
        // -5 becomes 0.
        rgb[i] = std::clamp(rgb[i], 0, 255);
    }
    int alpha = 255;
    if (ACount == 4) {
        bool ok = false;
        const double a = parts[3].trimmed().toDouble(&ok);
        if (!ok || !std::isfinite(a))
            return false;
        // The fraction is scaled to a byte: 0.5 gives 127.5, rounded to 128, so "rgba(255, 0, 0,
        // 0.5)" ends as 0x80FF0000.
        alpha = std::clamp(int(std::lround(std::clamp(a, 0.0, 1.0) * 255)), 0, 255);
    }
    AColor = (TAlphaColor(alpha) << 24) | (TAlphaColor(rgb[0]) << 16) | (TAlphaColor(rgb[1]) << 8) | TAlphaColor(rgb[2]);
    return true;
}

// Center leaves the switch and shares the final return, which also answers for a value outside the
// enum. TFontStyleResData::DoReadJSON likewise takes any text but "left" and "right" as centred.
QString AlignText(TDesignTextAlign AAlign)
{
    switch (AAlign) {
    case TDesignTextAlign::Leading:
        return QStringLiteral("left");
    case TDesignTextAlign::Trailing:
        return QStringLiteral("right");
    case TDesignTextAlign::Center:
        break;
    }
    return QStringLiteral("center");
}

// Two characters, slant and then weight: plain text is "n4", bold "n7", italic "i4" and bold
// italic "i7". TFontStyleResData::DoReadJSON takes the same two positions apart.
QString FontVariantOf(TFontStyles AStyles)
{
    return QString(AStyles.testFlag(TFontStyle::fsItalic) ? u'i' : u'n') + QString(AStyles.testFlag(TFontStyle::fsBold) ? u'7' : u'4');
}

// The class of an item of a picture kind: by "extension", else by the address's ending.
TResDataType PictureTypeOf(const TWireJson& AItem)
{
    // Any ending other than the two tested below, or none at all, counts as a bitmap.
    QString ext = JsonMemberString(AItem, "extension");
    if (ext.isEmpty())
        ext = ExtensionOfURL(JsonMemberString(AItem, "URL"));
    if (ext == QLatin1String(".svg"))
        return TResDataType::dtSVG;
    if (ext == QLatin1String(".gif"))
        return TResDataType::dtGIF;
    return TResDataType::dtPNG;
}

} // namespace

// ---- kinds ----

const std::vector<TEntityType>& AllEntityTypes()
{
    // The TLibData constructor creates its entities in this order and GetEntity indexes them by
    // enum value, so the order must match the enumerators.
    static const std::vector<TEntityType> all = {TEntityType::rtLogo, TEntityType::rtColor, TEntityType::rtIcon,
                                                 TEntityType::rtImage, TEntityType::rtFontStyle, TEntityType::rtComponent};
    return all;
}

QString EntityTypeSegment(TEntityType AType)
{
    return QString::fromLatin1(KEntityTypes[int(AType)].Segment);
}

QString EntityTypeName(TEntityType AType)
{
    return QString::fromLatin1(KEntityTypes[int(AType)].Name);
}

bool EntityTypeFromName(const QString& AName, TEntityType& AType)
{
    // The name must match exactly, case included. AType is left untouched when nothing matches.
    for (const auto& info : KEntityTypes)
        if (AName == QLatin1String(info.Name)) {
            AType = info.Type;
            return true;
        }
    return false;
}

QString ComResourceTypeName(TComResourceType AType)
{
    // Image has no branch of its own: it shares the last return with values outside the enum.
    switch (AType) {
    case TComResourceType::Wirefold:
        return QStringLiteral("Wirefold");
    case TComResourceType::Sketch:
        return QStringLiteral("Sketch");
    case TComResourceType::Image:
        break;
    }
    return QStringLiteral("Image");
}

TComResourceType ComResourceTypeFromName(const QString& AName)
{
    // Only the two special names are tried, in any case. An empty or unknown name gives Image, so
    // an item without a "source" is handled as a plain picture.
    for (const TComResourceType t : {TComResourceType::Wirefold, TComResourceType::Sketch})
        if (AName.compare(ComResourceTypeName(t), Qt::CaseInsensitive) == 0)
            return t;
    return TComResourceType::Image;
}

// These IDs become file and folder names in the cache. Full stops and slashes are refused, so an
// ID such as "../x" cannot climb out of its folder.
bool IsPlainDesignID(const QString& AID)
{
    static const QRegularExpression re(QStringLiteral("^[A-Za-z0-9_-]{1,64}$"));
    return re.match(AID).hasMatch();
}

// Tells a reference into a store from a literal value by its form alone: exactly 24 hex digits. A
// colour such as "#FF8000" has 7 characters and passes through as itself.
bool IsStoreReference(const QString& AText)
{
    return AText.size() == 24 && IsHexText(AText);
}

// Without a font manager or a family name the answer is false, so the font counts as not
// installed.
bool IsFontInstalled(const QString& AFamily)
{
    TFontManager* fonts = GetFontManager();
    return fonts && !AFamily.isEmpty() && fonts->ContainFamily(AFamily);
}

// ---- colour texts ----

TAlphaColor ParseColorText(const QString& AText)
{
    // Each text that cannot be read gives 0, which is also fully transparent black, so a caller
    // cannot tell the two apart from the result.
    if (AText.startsWith(u'#') || AText.startsWith(u'$')) {
        QString digits = AText;
        digits.remove(u'#').remove(u'$');
        // Six digits carry no alpha and are made opaque: "#FF8000" becomes "FFFF8000". Eight
        // digits are taken with the alpha first.
        if (digits.size() == 6)
            digits.prepend(QStringLiteral("FF"));
        // At most eight hex digits fit the 32 bits of the colour, so the conversion below can
        // neither fail nor overflow.
        if (digits.isEmpty() || digits.size() > 8 || !IsHexText(digits))
            return 0;
        return TAlphaColor(digits.toUpper().toUInt(nullptr, 16));
    }
    TAlphaColor color = 0;
    if (AText.startsWith(QLatin1String("rgba(")))
        return ReadColorParts(AText, QStringLiteral("()rgba"), 4, color) ? color : 0;
    if (AText.startsWith(QLatin1String("rgb(")))
        return ReadColorParts(AText, QStringLiteral("()rgb"), 3, color) ? color : 0;
    QString name = AText.trimmed();
    if (name.isEmpty())
        return 0;
    // The prefix may be left out and case does not matter: "red" becomes "clred", matches clRed
    // and gives 0xFFFF0000.
    if (!name.startsWith(QLatin1String("cl"), Qt::CaseInsensitive))
        name.prepend(QStringLiteral("cl"));
    for (const auto& named : KNamedColors)
        if (name.compare(QLatin1String(named.Name), Qt::CaseInsensitive) == 0)
            return 0xFF000000u | named.Rgb;
    return 0;
}

QString ColorToHex(TAlphaColor AColor, const QString& APrefix)
{
    // Always eight digits, alpha first and padded with zeros: 0x00FF8000 with the prefix "#" gives
    // "#00FF8000". Only the digits are raised to upper case; the prefix stays as given.
    return APrefix + QStringLiteral("%1").arg(AColor, 8, 16, QChar(u'0')).toUpper();
}

QString ColorToRGBA(TAlphaColor AColor)
{
    return ColorToWebText(AColor, true);
}

// ---- cache folders ----

void SetDesignCacheUser(const QString& AEmail)
{
    // An empty email lifts the override, and the cache follows the current user again.
    gCacheUser = AEmail;
}

QString GetPluginFolder()
{
    QString email = gCacheUser;
    if (email.isEmpty()) {
        // Asked through the registry: the cache must not bring the user manager to life.
        if (const auto access = GetUserAccess())
            email = access->CurrentUserEmail();
    }
    // With no known user there is no cache folder. The empty result travels through JoinFolder, so
    // each path below becomes empty as well.
    if (email.isEmpty())
        return {};
    // The closing slash is part of the contract, since JoinFolder only puts the texts one after
    // the other.
    return GetUserDataFolder() + QStringLiteral("/plugin/") + UserFolderKey(email) + u'/';
}

QString GetIndexFile()
{
    return JoinFolder(GetPluginFolder(), QStringLiteral("index.json"));
}

QString GetLibFolder(const QString& ALibID)
{
    // A refused ID gives an empty folder, and with it empty index, thumbnail and component paths.
    // That is how TLibData::Save finds out that it has nowhere to write.
    if (!IsPlainDesignID(ALibID))
        return {};
    return JoinFolder(GetPluginFolder(), ALibID + u'/');
}

QString GetLibIndexFile(const QString& ALibID)
{
    return JoinFolder(GetLibFolder(ALibID), QStringLiteral("index.json"));
}

QString GetLibThumbFolder(const QString& ALibID)
{
    return JoinFolder(GetLibFolder(ALibID), QStringLiteral("thumb/"));
}

QString GetLibComFolder(const QString& ALibID)
{
    return JoinFolder(GetLibFolder(ALibID), QStringLiteral("component/"));
}

// AExt is appended as it comes, so the caller answers for it; only the two IDs are checked.
QString GetThumbFile(const QString& ALibID, const QString& AResID, const QString& AExt)
{
    if (!IsPlainDesignID(AResID))
        return {};
    return JoinFolder(GetLibThumbFolder(ALibID), AResID + AExt);
}

QString GetComSourceFile(const QString& ALibID, const QString& AResID)
{
    if (!IsPlainDesignID(AResID))
        return {};
    return JoinFolder(GetLibComFolder(ALibID), AResID + QStringLiteral(".zip"));
}

// AExt is not checked here. TImageResData::DoReadJSON passes one that went through
// IsPlainExtension, or the fixed ".png".
QString GetResFile(const QString& ALibID, const QString& AResID, const QString& AExt)
{
    if (!IsPlainDesignID(AResID))
        return {};
    return JoinFolder(GetLibFolder(ALibID), AResID + AExt);
}

QDateTime ParseDesignDateTime(const QString& AText)
{
    return QDateTime::fromString(AText.trimmed(), Qt::ISODateWithMs);
}

// The time is converted to UTC before it is written. An invalid time becomes an empty text, which
// ParseDesignDateTime reads back as invalid.
QString DesignDateTimeText(const QDateTime& AValue)
{
    return AValue.isValid() ? AValue.toUTC().toString(Qt::ISODateWithMs) : QString();
}

// ---- records ----

QString TFontStyleRec::ToJSONString() const
{
    // Builds a font style as a JSON text. Colours are written as rgba text here, whereas
    // TFontStyleResData::DoWriteJSON writes them as "#" and eight hex digits.
    TWireJson o = TWireJson::object();
    o["name"] = Name.toStdString();
    o["fontFamily"] = FontFamily.toStdString();
    o["sampleText"] = Text.toStdString();
    o["strikeThrough"] = FontStyles.testFlag(TFontStyle::fsStrikeOut);
    o["underline"] = FontStyles.testFlag(TFontStyle::fsUnderline);
    o["backgroundColor"] = ColorToRGBA(BackgroundColor).toStdString();
    o["textColor"] = ColorToRGBA(TextColor).toStdString();
    o["fontSize"] = FontSize;
    o["lineHeight"] = LineHeight;
    o["alignment"] = AlignText(Align).toStdString();
    o["fontVariant"] = FontVariantOf(FontStyles).toStdString();
    return QString::fromStdString(o.dump());
}

QString NewSectionJSON(const TSectionRec& ASection)
{
    TWireJson o = TWireJson::object();
    o["name"] = ASection.SectionName.toStdString();
    o["desc"] = ASection.Desc.toStdString();
    return QString::fromStdString(o.dump());
}

// ---- stores ----

void TOtherStroe::Parse(const TWireJson& AArray)
{
    // A new reading replaces the old content, even when AArray turns out to be no array and the
    // store stays empty.
    FItems.clear();
    if (!AArray.is_array())
        return;
    for (const auto& element : AArray) {
        const TWireJson* items = FindJsonMember(element, "items");
        if (!items || !items->is_array())
            continue;
        // The outer array holds groups and the pairs sit in each group's "items". FKeyName names
        // the member that supplies the value.
        for (const auto& item : *items)
            FItems.push_back({JsonMemberString(item, "_id"), JsonMemberString(item, FKeyName.c_str())});
    }
}

// The search is linear and the first entry wins. An unknown ID gives an empty text.
QString TOtherStroe::GetValue(const QString& AID) const
{
    for (const auto& rec : FItems)
        if (rec.ID == AID)
            return rec.Value;
    return {};
}

void TOtherStroe::AppendData(const QString& AID, const QString& AValue)
{
    // Duplicates are not looked for: an entry added under an existing ID stays hidden behind the
    // earlier one in GetValue.
    FItems.push_back({AID, AValue});
}

QString TOtherStroe::Resolve(const QString& AText) const
{
    // A reference that the store does not hold resolves to an empty text, not to the ID. For a
    // colour this ends as 0 in ParseColorText.
    return IsStoreReference(AText) ? GetValue(AText) : AText;
}

IObservable& DesignMessages()
{
    // One observable for the whole program, created at the first call.
    static TTavrenObservable observable;
    return observable;
}

// ---- resources ----

void TResDataBase::AssignedFromJSON(const TWireJson& AObject, TDesignJsonSource ASource)
{
    // The IDs must be set before DoReadJSON runs, because the picture classes build their file
    // paths from them. The library must already be assigned by SetLib, or neither its ID nor its
    // stores can be reached.
    FResID = JsonMemberString(AObject, "_id");
    FLibID = JsonMemberString(AObject, "libID");
    // The cache stores no "libID" per resource: the library's own ID stands in.
    if (FLibID.isEmpty() && FLib)
        FLibID = FLib->LibID();
    FResName = JsonMemberString(AObject, "name");
    FDesc = JsonMemberString(AObject, "desc");
    DoReadJSON(AObject, ASource);
}

TWireJson TResDataBase::ToJSON() const
{
    TWireJson o = TWireJson::object();
    o["_id"] = FResID.toStdString();
    o["name"] = FResName.toStdString();
    o["desc"] = FDesc.toStdString();
    DoWriteJSON(o);
    return o;
}

bool TResDataBase::IsMatch(const QString& APattern) const
{
    // An empty text is found in no text.
    if (APattern.isEmpty())
        return false;
    // Only the resource's texts are lowered, not the pattern, so the caller has to pass it in
    // lower case: "Logo" would not find a resource named "Logo", but "logo" does.
    if (QLocale().toLower(FResName).contains(APattern))
        return true;
    return !FDesc.isEmpty() && QLocale().toLower(FDesc).contains(APattern);
}

void TResDataBase::DoReadJSON(const TWireJson&, TDesignJsonSource) {}

void TResDataBase::DoWriteJSON(TWireJson&) const {}

QString TResDataBase::ResolveFont(const QString& AText) const
{
    // Without a library a reference cannot be looked up and becomes empty, while a literal family
    // name is still used.
    return FLib ? FLib->FontStore().Resolve(AText) : (IsStoreReference(AText) ? QString() : AText);
}

QString TResDataBase::ResolveColor(const QString& AText) const
{
    return FLib ? FLib->ColroStore().Resolve(AText) : (IsStoreReference(AText) ? QString() : AText);
}

bool TColorResData::IsMatch(const QString& APattern) const
{
    if (TResDataBase::IsMatch(APattern))
        return true;
    return !APattern.isEmpty() && ColorToHex(FColor, QString()).contains(APattern);
}

void TColorResData::DoReadJSON(const TWireJson& AObject, TDesignJsonSource)
{
    FColor = ParseColorText(ResolveColor(JsonMemberString(AObject, "value")));
}

void TColorResData::DoWriteJSON(TWireJson& AObject) const
{
    // The resolved colour is written, not the reference it may have come from. It has nine
    // characters, so on the next reading it counts as a literal and needs no store.
    AObject["value"] = ColorToHex(FColor, QStringLiteral("#")).toStdString();
}

void TFontStyleResData::DoReadJSON(const TWireJson& AObject, TDesignJsonSource)
{
    FFontFamily = ResolveFont(JsonMemberString(AObject, "fontFamily"));
    FTextColor = ParseColorText(ResolveColor(JsonMemberString(AObject, "textColor")));
    FBackgroundColor = ParseColorText(ResolveColor(JsonMemberString(AObject, "backgroundColor")));
    FFontSize = int(JsonMemberInt(AObject, "fontSize"));
    FText = JsonMemberString(AObject, "sampleText");
    FLineHeight = float(JsonMemberFloat(AObject, "lineHeight"));
    const QString align = JsonMemberString(AObject, "alignment");
    FTextAlign = align == QLatin1String("left")    ? TDesignTextAlign::Leading
                 : align == QLatin1String("right") ? TDesignTextAlign::Trailing
                                                   : TDesignTextAlign::Center;
    FFontStyles = {};
    if (JsonMemberBool(AObject, "strikeThrough"))
        FFontStyles |= TFontStyle::fsStrikeOut;
    if (JsonMemberBool(AObject, "underline"))
        FFontStyles |= TFontStyle::fsUnderline;
    FUpperCase = JsonMemberBool(AObject, "uppercase");
    // The variant text is kept beside the flags, so a weight such as "n3" is written back
    // unchanged although the flags only know bold or not.
    FFontVariant = JsonMemberString(AObject, "fontVariant").toLower();
    if (FFontVariant.size() > 0 && FFontVariant[0] == u'i')
        FFontStyles |= TFontStyle::fsItalic;
    // Weight digits above 4 count as bold: "n7" and "n5" set the flag, "n4" does not. The size
    // checks cover empty and one-character texts.
    if (FFontVariant.size() > 1 && FFontVariant[1] > u'4')
        FFontStyles |= TFontStyle::fsBold;
    // Worked out at each reading and not written by DoWriteJSON, since it depends on the fonts of
    // the machine at hand.
    FExistFont = IsFontInstalled(FFontFamily);
}

void TFontStyleResData::DoWriteJSON(TWireJson& AObject) const
{
    AObject["fontFamily"] = FFontFamily.toStdString();
    AObject["sampleText"] = FText.toStdString();
    AObject["fontSize"] = FFontSize;
    AObject["lineHeight"] = qint64(std::lround(FLineHeight));
    AObject["textColor"] = ColorToHex(FTextColor, QStringLiteral("#")).toStdString();
    AObject["backgroundColor"] = ColorToHex(FBackgroundColor, QStringLiteral("#")).toStdString();
    AObject["alignment"] = AlignText(FTextAlign).toStdString();
    AObject["underline"] = FFontStyles.testFlag(TFontStyle::fsUnderline);
    AObject["strikeThrough"] = FFontStyles.testFlag(TFontStyle::fsStrikeOut);
    // A style made here (not read) has no variant text: its styles give one.
    AObject["fontVariant"] = (FFontVariant.isEmpty() ? FontVariantOf(FFontStyles) : FFontVariant).toStdString();
    AObject["uppercase"] = FUpperCase;
}

void TImageResData::DoReadJSON(const TWireJson& AObject, TDesignJsonSource ASource)
{
    FDisplayName = JsonMemberString(AObject, "fileName");
    FExtension = JsonMemberString(AObject, "extension");
    FURL = JsonMemberString(AObject, "URL");
    FThumbURL = JsonMemberString(AObject, "thumbURL");
    FSize = {};
    if (const TWireJson* dims = FindJsonMember(AObject, "dimensions"))
        FSize = QSizeF(std::round(JsonMemberFloat(*dims, "width")), std::round(JsonMemberFloat(*dims, "height")));
    if (FindJsonMember(AObject, "backgroundColor"))
        FBackgroundColor = ParseColorText(ResolveColor(JsonMemberString(AObject, "backgroundColor")));
    // The extension is settled in steps: the "extension" member, the address's ending, then
    // ".png". It must be final before FFileName is built from it.
    if (FExtension.isEmpty())
        FExtension = ExtensionOfURL(FURL);
    if (FExtension.isEmpty())
        FExtension = QStringLiteral(".png");
    // For an item that names a source other than Wirefold the file is cached as ".png", whatever
    // extension the reply gives. This agrees with TSectionData::Parse, which creates such
    // component items as bitmaps.
    if (FindJsonMember(AObject, "source")
        && ComResourceTypeFromName(JsonMemberString(AObject, "source")) != TComResourceType::Wirefold)
        FExtension = QStringLiteral(".png");
    // The extension ends a cached file's name: one that is no plain ending (an address's
    // query, a path) must not shape the path.
    if (!IsPlainExtension(FExtension))
        FExtension = QStringLiteral(".png");
    const QString libID = Lib() ? Lib()->LibID() : LibID();
    // A path stored in the cache wins if it lies inside the user's folder; otherwise the path is
    // built from the IDs, and it is empty if one of them is refused or no user is known.
    FFileName = CachedPathOr(AObject, "file", ASource, GetResFile(libID, ResID(), FExtension));
    switch (ResType()) {
    case TResDataType::dtSVG:
    case TResDataType::dtGIF:
        // Shown from their own file.
        FThumbFile = FFileName;
        break;
    case TResDataType::dtCOM:
        // A package's picture is its thumbnail, kept beside the package.
        if (FThumbURL.isEmpty())
            FThumbURL = FURL;
        // The thumbnail's name always ends in ".png" and is independent of FExtension.
        FThumbFile = CachedPathOr(AObject, "thumbFile", ASource, GetThumbFile(libID, ResID(), QStringLiteral(".png")));
        break;
    default:
        // A picture without a thumbnail of its own shows its file.
        FThumbFile = CachedPathOr(AObject, "thumbFile", ASource, QString());
        break;
    }
}

void TImageResData::DoWriteJSON(TWireJson& AObject) const
{
    AObject["fileName"] = FDisplayName.toStdString();
    AObject["extension"] = FExtension.toStdString();
    AObject["url"] = FURL.toStdString();
    AObject["thumbURL"] = FThumbURL.toStdString();
    AObject["dimensions"] = {{"width", qint64(std::lround(FSize.width()))}, {"height", qint64(std::lround(FSize.height()))}};
    AObject["file"] = FFileName.toStdString();
    AObject["thumbFile"] = FThumbFile.toStdString();
    // Zero stands for no background, so the member is left out.
    if (FBackgroundColor != 0)
        AObject["backgroundColor"] = ColorToHex(FBackgroundColor, QStringLiteral("#")).toStdString();
}

void TComResData::DoReadJSON(const TWireJson& AObject, TDesignJsonSource ASource)
{
    // The base class reads first and settles the picture and thumbnail paths; the package's own
    // address and ".zip" path are added after it.
    TImageResData::DoReadJSON(AObject, ASource);
    const QString libID = Lib() ? Lib()->LibID() : LibID();
    FSourceURL = JsonMemberString(AObject, "fileURL");
    FSourceType = ComResourceTypeFromName(JsonMemberString(AObject, "source"));
    FSourceFileName = CachedPathOr(AObject, "sourceFileName", ASource, GetComSourceFile(libID, ResID()));
}

void TComResData::DoWriteJSON(TWireJson& AObject) const
{
    TImageResData::DoWriteJSON(AObject);
    AObject["fileURL"] = FSourceURL.toStdString();
    AObject["sourceFileName"] = FSourceFileName.toStdString();
    AObject["source"] = ComResourceTypeName(FSourceType).toStdString();
}

// The result is empty. The caller must call SetLib before AssignedFromJSON, as TSectionData::Parse
// and TEntity::AppendRes do. A value outside the enum gives a bitmap.
std::unique_ptr<TResDataBase> CreateResData(TResDataType AType)
{
    switch (AType) {
    case TResDataType::dtPNG:
        return std::make_unique<TBitmapResData>();
    case TResDataType::dtSVG:
        return std::make_unique<TSVGResData>();
    case TResDataType::dtGIF:
        return std::make_unique<TGIFResData>();
    case TResDataType::dtTEXT:
        return std::make_unique<TFontStyleResData>();
    case TResDataType::dtCOM:
        return std::make_unique<TComResData>();
    case TResDataType::dtCOLOR:
        return std::make_unique<TColorResData>();
    }
    return std::make_unique<TBitmapResData>();
}

// ---- sections ----

TSectionData::TSectionData(TLibData* ALib, TEntityType AType, const QString& ALibID)
    : FEntityType(AType), FLibID(ALibID), FLib(ALib)
{
}

TSectionData::~TSectionData() = default;

void TSectionData::Parse(const TWireJson& AObject, TDesignJsonSource ASource)
{
    // The section's ID has to be known before the items are read, because AppendResource stamps it
    // on each resource.
    FSectionID = JsonMemberString(AObject, "_id");
    FSectionName = JsonMemberString(AObject, "name");
    FLibID = JsonMemberString(AObject, "libID");
    const TWireJson* items = FindJsonMember(AObject, "items");
    // A section without a usable "items" array stays in the library with its name and ID and
    // simply has no resources read.
    if (!items || !items->is_array())
        return;
    for (const auto& item : *items) {
        TResDataType type = TResDataType::dtPNG;
        switch (FEntityType) {
        case TEntityType::rtColor:
            type = TResDataType::dtCOLOR;
            break;
        case TEntityType::rtFontStyle:
            type = TResDataType::dtTEXT;
            break;
        case TEntityType::rtComponent:
            // Only a Wirefold component has a package to open and becomes dtCOM. One from another
            // source, or without a "source", is shown as a plain bitmap.
            type = ComResourceTypeFromName(JsonMemberString(item, "source")) == TComResourceType::Wirefold
                       ? TResDataType::dtCOM
                       : TResDataType::dtPNG;
            break;
        case TEntityType::rtLogo:
        case TEntityType::rtIcon:
        case TEntityType::rtImage:
            type = PictureTypeOf(item);
            break;
        }
        auto res = CreateResData(type);
        // This has to come before AssignedFromJSON, which resolves fonts and colours through the
        // library's stores. AppendResource sets the library again for resources that were built
        // elsewhere.
        res->SetLib(FLib);
        res->AssignedFromJSON(item, ASource);
        AppendResource(std::move(res));
    }
}

TWireJson TSectionData::ToJSON() const
{
    TWireJson items = TWireJson::array();
    for (const auto& res : FResources)
        items.push_back(res->ToJSON());
    TWireJson o = TWireJson::object();
    o["_id"] = FSectionID.toStdString();
    o["name"] = FSectionName.toStdString();
    o["items"] = std::move(items);
    return o;
}

// The section keeps ownership. Of several resources with the same ID the first is returned, and
// null if there is none.
TResDataBase* TSectionData::GetResource(const QString& AID) const
{
    for (const auto& res : FResources)
        if (res->ResID() == AID)
            return res.get();
    return nullptr;
}

// The pointers are borrowed and end with the section's resources, for instance when Clear is
// called.
std::vector<TResDataBase*> TSectionData::GetFilterResources(const QString& APattern) const
{
    std::vector<TResDataBase*> result;
    for (const auto& res : FResources)
        if (res->IsMatch(APattern))
            result.push_back(res.get());
    return result;
}

// Copies the section's identity but none of its resources. The clone keeps the same library
// pointer, so it must not be used after that library is gone.
std::unique_ptr<TSectionData> TSectionData::Clone() const
{
    auto copy = std::make_unique<TSectionData>(FLib, FEntityType, FLibID);
    copy->FSectionID = FSectionID;
    copy->FSectionName = FSectionName;
    return copy;
}

void TSectionData::Clear()
{
    FResources.clear();
}

void TSectionData::AppendResource(std::unique_ptr<TResDataBase> ARes)
{
    // Whatever section or library the resource had before is overwritten. ARes must not be null.
    ARes->SetSectionID(FSectionID);
    ARes->SetLib(FLib);
    FResources.push_back(std::move(ARes));
}

// ---- entities ----

void TEntity::Parse(const TWireJson& AArray, TDesignJsonSource ASource, const std::function<void()>& ASectionRead)
{
    if (!AArray.is_array())
        return;
    for (const auto& element : AArray) {
        // The section joins the list before it is read. The raw pointer stays good because the
        // section itself does not move when the vector grows. Sections already present are kept,
        // so parsing twice adds to them.
        auto section = std::make_unique<TSectionData>(FLib, FEntityType, FLibID);
        TSectionData* raw = section.get();
        FSections.push_back(std::move(section));
        raw->Parse(element, ASource);
        // Called once per element, also for one that held no resources, so that the count in
        // TLibData::Parse reaches its total.
        if (ASectionRead)
            ASectionRead();
    }
}

TWireJson TEntity::ToJSON() const
{
    TWireJson result = TWireJson::array();
    for (const auto& section : FSections)
        result.push_back(section->ToJSON());
    return result;
}

void TEntity::AppendSection(std::unique_ptr<TSectionData> ASection)
{
    ASection->SetLib(FLib);
    FSections.push_back(std::move(ASection));
}

// Takes ownership in every case: if no section has the ID, the resource is destroyed and false is
// returned.
bool TEntity::AppendRes(const QString& ASectionID, std::unique_ptr<TResDataBase> ARes)
{
    bool appended = false;
    TWireJson form;
    // Both the type and the JSON form are taken while ARes is still held, since the first matching
    // section moves it away and later ones need them to build copies.
    const TResDataType type = ARes->ResType();
    for (const auto& section : FSections) {
        if (section->SectionID() != ASectionID)
            continue;
        if (!appended) {
            ARes->SetLib(FLib);
            form = ARes->ToJSON();
            section->AppendResource(std::move(ARes));
            appended = true;
            continue;
        }
        // A second section of the same ID gets its own copy.
        auto copy = CreateResData(type);
        copy->SetLib(FLib);
        // Reading the form as Cache lets CachedPathOr keep the stored local paths. The form has no
        // "libID", so the copy takes it from the library set just before.
        copy->AssignedFromJSON(form, TDesignJsonSource::Cache);
        section->AppendResource(std::move(copy));
    }
    return appended;
}

TSectionData* TEntity::GetSection(const QString& AID) const
{
    for (const auto& section : FSections)
        if (section->SectionID() == AID)
            return section.get();
    return nullptr;
}

// ---- libraries ----

TLibData::TLibData()
{
    for (const TEntityType type : AllEntityTypes())
        FEntities.push_back(std::make_unique<TEntity>(this, type));
}

TLibData::~TLibData() = default;

void TLibData::Parse(const TWireJson& AObject, TDesignJsonSource ASource, const std::function<void(int)>& AProgress)
{
    FLibID = JsonMemberString(AObject, "_id");
    FName = JsonMemberString(AObject, "name");
    FUpdateAt = ParseDesignDateTime(JsonMemberString(AObject, "updateAt"));
    // The stores first, so that the resources' references resolve.
    if (const TWireJson* fonts = FindJsonMember(AObject, "font"))
        FFontStore.Parse(*fonts);
    else
        FFontStore.Parse(TWireJson::array());
    // The "color" array serves twice: here as a list of IDs and values for references, and further
    // down as the sections of the rtColor kind.
    if (const TWireJson* colors = FindJsonMember(AObject, "color"))
        FColroStore.Parse(*colors);
    else
        FColroStore.Parse(TWireJson::array());
    // The returned pointer leads into AObject and is valid as long as that document. Counting and
    // reading both use this lambda, so a member that is no array is skipped in both.
    const auto sectionsOf = [&AObject](const TEntity& AEntity) {
        const TWireJson* sections = FindJsonMember(AObject, EntityTypeSegment(AEntity.EntityType()).toLatin1().constData());
        return sections && sections->is_array() ? sections : nullptr;
    };
    // How far the reading has come is told by the sections read of all.
    qint64 total = 0, read = 0;
    int told = -1;
    for (const auto& entity : FEntities)
        if (const TWireJson* sections = sectionsOf(*entity))
            total += qint64(sections->size());
    const auto sectionRead = [&] {
        // With three sections the values are 33, 66 and 100. In a large library many sections
        // share a percentage, and the comparison with told passes each value on once. Since told
        // starts at -1, a first value of 0 is reported too.
        const int percent = int(++read * 100 / std::max<qint64>(total, 1));
        if (percent != told) {
            told = percent;
            AProgress(percent);
        }
    };
    for (const auto& entity : FEntities) {
        entity->SetLibID(FLibID);
        // Without a progress closure an empty function is passed, so that TEntity::Parse does not
        // call sectionRead, which would invoke the empty AProgress and throw.
        if (const TWireJson* sections = sectionsOf(*entity))
            entity->Parse(*sections, ASource, AProgress ? std::function<void()>(sectionRead) : std::function<void()>());
    }
}

// Fills the library from its cache file. An empty name or a missing file gives false quietly,
// while bad JSON or a program error while reading is logged and also gives false.
bool TLibData::Parse(const QString& AFileName)
{
    if (AFileName.isEmpty() || !QFileInfo::exists(AFileName))
        return false;
    try {
        const TWireJson doc = TWireJson::parse(ReadFileBytes(AFileName).toStdString());
        if (!doc.is_object())
            return false;
        // Marked as Cache, so that stored local paths are considered.
        Parse(doc, TDesignJsonSource::Cache);
        return true;
    } catch (const TWireJson::exception&) {
        LogHandledException(QStringLiteral("TLibData.Parse"));
    } catch (const ETavrenError&) {
        LogHandledException(QStringLiteral("TLibData.Parse"));
    }
    return false;
}

TWireJson TLibData::ToJSON() const
{
    TWireJson doc = TWireJson::object();
    doc["_id"] = FLibID.toStdString();
    doc["name"] = FName.toStdString();
    doc["updateAt"] = DesignDateTimeText(FUpdateAt).toStdString();
    for (const auto& entity : FEntities)
        doc[EntityTypeName(entity->EntityType()).mid(2).toLower().toStdString()] = entity->ToJSON();
    return doc;
}

bool TLibData::Save() const
{
    // Empty when the library's ID is refused or no user is known; nothing is written then.
    const QString file = GetLibIndexFile(FLibID);
    if (file.isEmpty())
        return false;
    try {
        // The library's folder may not exist yet at the first save, so it is made before the file
        // is written.
        EnsureFileDirectory(file);
        WriteFileAtomically(file, QByteArray::fromStdString(ToJSON().dump(2)));
        return true;
    } catch (const ETavrenError&) {
        LogHandledException(QStringLiteral("TLibData.Save"));
    }
    return false;
}

TEntity* TLibData::GetEntity(TEntityType AType) const
{
    // Relies on the constructor having added one entity per kind in enum order. The library keeps
    // ownership, so the pointer is valid only while the library lives.
    return FEntities[size_t(AType)].get();
}
