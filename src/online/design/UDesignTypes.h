#pragma once
// The in-memory model of one online design library and the small records the design
// panel, its service client and its caches exchange. A library holds six kinds of
// resources (logos, colours, icons, images, text styles, components), each kind divided
// into named sections. The same reader takes the service's replies and the local cache
// files; only cache files may name local paths, since those are downloaded to and
// deleted (see TDesignJsonSource).
#include "Tavren/Tavren.JsonMembers.h"
#include "Tavren/Tavren.Types.h"
#include "Tavren/UWireTypes.h"

#include <QDateTime>
#include <QSizeF>
#include <QString>
#include <QStringList>
#include <functional>
#include <memory>
#include <vector>

// The six resource kinds of a library, in the order the panel and the files use.
enum class TEntityType { rtLogo, rtColor, rtIcon, rtImage, rtFontStyle, rtComponent };
inline constexpr int KEntityTypeCount = 6;
// The class of a resource object.
enum class TResDataType { dtPNG, dtSVG, dtGIF, dtTEXT, dtCOM, dtCOLOR };
// Where a component resource comes from; Wirefold is a component package of ours.
enum class TComResourceType { Image, Wirefold, Sketch };
// Horizontal alignment of a text style.
enum class TDesignTextAlign { Center, Leading, Trailing };

// Every kind in order, for loops.
const std::vector<TEntityType>& AllEntityTypes();
// The kind's path segment in service addresses and its key in a library's JSON:
// "logo", "color", "icon", "image", "fontStyle", "component".
QString EntityTypeSegment(TEntityType AType);
// The value name ("rtLogo" ...), as the library list file stores the selected kind.
QString EntityTypeName(TEntityType AType);
// The kind of a value name (exact); false when the text names none.
bool EntityTypeFromName(const QString& AName, TEntityType& AType);
// The value name of a component source ("Image", "Wirefold", "Sketch"), and the source a
// name gives without regard to case; any other name gives Image.
QString ComResourceTypeName(TComResourceType AType);
TComResourceType ComResourceTypeFromName(const QString& AName);

// Whether a service ID may become a folder or file name: 1 to 64 characters of
// A-Z, a-z, 0-9, "_" and "-". Library folders and cached files are deleted by ID, so an
// ID of any other form is never turned into a path.
bool IsPlainDesignID(const QString& AID);
// Whether a text is a reference into a library's font or colour store: exactly 24
// hexadecimal characters, either case.
bool IsStoreReference(const QString& AText);
// Whether the font family is installed (asks the font manager).
bool IsFontInstalled(const QString& AFamily);

// ---- colour texts ----
// An ARGB colour from "#"/"$" hex (six digits get alpha FF), "rgba(r,g,b,a)" (alpha a
// fraction), "rgb(r,g,b)" or a colour name ("clRed" or "Red"). Anything unreadable, a
// form with too few parts included, gives 0: one bad value must not fail a library.
TAlphaColor ParseColorText(const QString& AText);
// The prefix and eight upper-case hex digits, alpha first: ColorToHex(c, "#") = "#FF336699".
QString ColorToHex(TAlphaColor AColor, const QString& APrefix);
// "rgba(r,g,b,a)" with the alpha as a fraction with two decimals and a full stop.
QString ColorToRGBA(TAlphaColor AColor);

// ---- cache folders (one per signed-in user) ----
// "<data>/plugin/<key of the signed-in user's e-mail>/"; empty while nobody is signed in.
// Every path below is empty when the plug-in folder is, or when an ID is not plain.
QString GetPluginFolder();
// Tests and the panel may name the user themselves; empty asks the user manager.
void SetDesignCacheUser(const QString& AEmail);
QString GetIndexFile();
QString GetLibFolder(const QString& ALibID);
QString GetLibIndexFile(const QString& ALibID);
QString GetLibThumbFolder(const QString& ALibID);
QString GetLibComFolder(const QString& ALibID);
QString GetThumbFile(const QString& ALibID, const QString& AResID, const QString& AExt);
QString GetComSourceFile(const QString& ALibID, const QString& AResID);
// The cached picture of a resource: library folder + ID + extension.
QString GetResFile(const QString& ALibID, const QString& AResID, const QString& AExt);

// Where a JSON document came from. Replies of the service may not set local paths
// ("file", "thumbFile", "sourceFileName"): those are derived from the IDs. Only the
// cache files, written by this program, carry them.
enum class TDesignJsonSource { Reply, Cache };

// ---- records ----
struct TLibRec {
    QString ID;
    QString Name;
    QDateTime UpdateAt;
    bool IsChecked = false;
};

struct TSectionRec {
    QString SectionName;
    QString Desc;
    TEntityType EntityType = TEntityType::rtLogo;
    QString LibID;
};

struct TResponseResDataRec {
    QString LibID;
    QString SectionID;
    TEntityType EntityType = TEntityType::rtLogo;
    QString Data;
};

// A text style read from a page component, as the body of a new text-style resource.
struct TFontStyleRec {
    QString Name;
    QString FontFamily;
    qint32 FontSize = 0;
    TAlphaColor TextColor = 0;
    TAlphaColor BackgroundColor = 0;
    qint32 LineHeight = 0;
    QString Text;
    TDesignTextAlign Align = TDesignTextAlign::Center;
    TFontStyles FontStyles;
    // Compact JSON: name, fontFamily, sampleText, strikeThrough, underline, colours as
    // rgba texts, fontSize, lineHeight, alignment, fontVariant ("i"/"n" then "7"/"4").
    QString ToJSONString() const;
};

// The body of a new section: {"name", "desc"}.
QString NewSectionJSON(const TSectionRec& ASection);

class TLibData;

// An ordered list of (ID, value) pairs that font families and colours of a library may
// refer to by ID.
class TOtherStroe {
public:
    struct TDataRec {
        QString ID;
        QString Value;
    };
    explicit TOtherStroe(const char* AKeyName) : FKeyName(AKeyName) {}
    // Empties the list, then adds ("_id", value under the key name) of every item of every
    // element that has "items".
    void Parse(const TWireJson& AArray);
    // The value of the first pair with exactly that ID; empty when none.
    QString GetValue(const QString& AID) const;
    void AppendData(const QString& AID, const QString& AValue);
    const std::vector<TDataRec>& Items() const { return FItems; }
    // The text itself, or the stored value when the text is a store reference.
    QString Resolve(const QString& AText) const;

private:
    std::string FKeyName;
    std::vector<TDataRec> FItems;
};

// A message for the user (a missing font, say), sent to the observers of DesignMessages().
class TDesignMessage : public TMessageBase {
public:
    explicit TDesignMessage(const QString& AText) : FMessageText(AText) {}
    QString MessageText() const { return FMessageText; }

private:
    QString FMessageText;
};
// The design system's notices; the presenter observes them and shows their text.
IObservable& DesignMessages();

// ---- resources ----
class TResDataBase {
public:
    explicit TResDataBase(TResDataType AType) : FResType(AType) {}
    virtual ~TResDataBase() = default;
    TResDataBase(const TResDataBase&) = delete;
    TResDataBase& operator=(const TResDataBase&) = delete;

    // "_id", "libID", "name", "desc", then the kind's own keys. Set the library first:
    // store references resolve through it.
    void AssignedFromJSON(const TWireJson& AObject, TDesignJsonSource ASource = TDesignJsonSource::Reply);
    // The cache form: "_id", "name", "desc" and the kind's keys (no "libID").
    TWireJson ToJSON() const;
    // Whether the lower-cased name (or description) holds the pattern, which is used as given.
    virtual bool IsMatch(const QString& APattern) const;

    QString ResID() const { return FResID; }
    void SetResID(const QString& AValue) { FResID = AValue; }
    QString ResName() const { return FResName; }
    void SetResName(const QString& AValue) { FResName = AValue; }
    QString SectionID() const { return FSectionID; }
    void SetSectionID(const QString& AValue) { FSectionID = AValue; }
    TResDataType ResType() const { return FResType; }
    QString Desc() const { return FDesc; }
    void SetDesc(const QString& AValue) { FDesc = AValue; }
    QString LibID() const { return FLibID; }
    void SetLibID(const QString& AValue) { FLibID = AValue; }
    TLibData* Lib() const { return FLib; }
    void SetLib(TLibData* AValue) { FLib = AValue; }

protected:
    virtual void DoReadJSON(const TWireJson& AObject, TDesignJsonSource ASource);
    virtual void DoWriteJSON(TWireJson& AObject) const;
    // A colour or family text of the reply with store references resolved.
    QString ResolveFont(const QString& AText) const;
    QString ResolveColor(const QString& AText) const;

private:
    QString FResID;
    QString FResName;
    QString FSectionID;
    TResDataType FResType;
    QString FDesc;
    QString FLibID;
    TLibData* FLib = nullptr;
};

class TColorResData : public TResDataBase {
public:
    TColorResData() : TResDataBase(TResDataType::dtCOLOR) {}
    bool IsMatch(const QString& APattern) const override;
    TAlphaColor Color() const { return FColor; }
    void SetColor(TAlphaColor AValue) { FColor = AValue; }

protected:
    void DoReadJSON(const TWireJson& AObject, TDesignJsonSource ASource) override;
    void DoWriteJSON(TWireJson& AObject) const override;

private:
    TAlphaColor FColor = 0;
};

class TFontStyleResData : public TResDataBase {
public:
    TFontStyleResData() : TResDataBase(TResDataType::dtTEXT) {}

    QString FontFamily() const { return FFontFamily; }
    void SetFontFamily(const QString& AValue) { FFontFamily = AValue; }
    int FontSize() const { return FFontSize; }
    void SetFontSize(int AValue) { FFontSize = AValue; }
    TFontStyles FontStyles() const { return FFontStyles; }
    void SetFontStyles(TFontStyles AValue) { FFontStyles = AValue; }
    float LineHeight() const { return FLineHeight; }
    void SetLineHeight(float AValue) { FLineHeight = AValue; }
    TAlphaColor BackgroundColor() const { return FBackgroundColor; }
    void SetBackgroundColor(TAlphaColor AValue) { FBackgroundColor = AValue; }
    TAlphaColor TextColor() const { return FTextColor; }
    void SetTextColor(TAlphaColor AValue) { FTextColor = AValue; }
    TDesignTextAlign TextAlign() const { return FTextAlign; }
    void SetTextAlign(TDesignTextAlign AValue) { FTextAlign = AValue; }
    QString Text() const { return FText; }
    void SetText(const QString& AValue) { FText = AValue; }
    QString FontVariant() const { return FFontVariant; }
    bool UpperCase() const { return FUpperCase; }
    bool ExistFont() const { return FExistFont; }
    void SetExistFont(bool AValue) { FExistFont = AValue; }
    // The height of the sample as drawn; set by the panel's tile.
    float MeasureHeight() const { return FMeasureHeight; }
    void SetMeasureHeight(float AValue) { FMeasureHeight = AValue; }

protected:
    void DoReadJSON(const TWireJson& AObject, TDesignJsonSource ASource) override;
    void DoWriteJSON(TWireJson& AObject) const override;

private:
    QString FFontFamily;
    int FFontSize = 0;
    TFontStyles FFontStyles;
    float FLineHeight = 0;
    TAlphaColor FBackgroundColor = 0;
    TAlphaColor FTextColor = 0;
    TDesignTextAlign FTextAlign = TDesignTextAlign::Center;
    QString FText;
    QString FFontVariant;
    bool FUpperCase = false;
    bool FExistFont = false;
    float FMeasureHeight = 0;
};

// A resource with a picture (or package) file on the service and in the cache. One
// reader and one writer serve every picture kind; they differ only in their thumbnail
// (an SVG or GIF is its own) and in a package's own keys.
class TImageResData : public TResDataBase {
public:
    // With its leading full stop (".png").
    QString Extension() const { return FExtension; }
    void SetExtension(const QString& AValue) { FExtension = AValue; }
    QString URL() const { return FURL; }
    void SetURL(const QString& AValue) { FURL = AValue; }
    // The thumbnail's address on the service (a component's falls back to its URL).
    QString ThumbURL() const { return FThumbURL; }
    void SetThumbURL(const QString& AValue) { FThumbURL = AValue; }
    QSizeF Size() const { return FSize; }
    void SetSize(const QSizeF& AValue) { FSize = AValue; }
    // The local file; empty when the IDs cannot name one.
    QString FileName() const { return FFileName; }
    void SetFileName(const QString& AValue) { FFileName = AValue; }
    // The file name the service reports.
    QString DisplayName() const { return FDisplayName; }
    void SetDisplayName(const QString& AValue) { FDisplayName = AValue; }
    TAlphaColor BackgroundColor() const { return FBackgroundColor; }
    void SetBackgroundColor(TAlphaColor AValue) { FBackgroundColor = AValue; }
    // True until the cache comparison finds the local files current.
    bool NeedUpdate() const { return FNeedUpdate; }
    void SetNeedUpdate(bool AValue) { FNeedUpdate = AValue; }
    // The local thumbnail (the file itself for SVG and GIF).
    QString ThumbFile() const { return FThumbFile; }
    void SetThumbFile(const QString& AValue) { FThumbFile = AValue; }

protected:
    using TResDataBase::TResDataBase;
    void DoReadJSON(const TWireJson& AObject, TDesignJsonSource ASource) override;
    void DoWriteJSON(TWireJson& AObject) const override;

private:
    QString FExtension;
    QString FURL;
    QString FThumbURL;
    QSizeF FSize;
    QString FFileName;
    QString FDisplayName;
    TAlphaColor FBackgroundColor = 0;
    bool FNeedUpdate = true;
    QString FThumbFile;
};

class TBitmapResData : public TImageResData {
public:
    TBitmapResData() : TImageResData(TResDataType::dtPNG) {}
};

class TSVGResData : public TImageResData {
public:
    TSVGResData() : TImageResData(TResDataType::dtSVG) {}
};

class TGIFResData : public TImageResData {
public:
    TGIFResData() : TImageResData(TResDataType::dtGIF) {}
};

class TComResData : public TImageResData {
public:
    TComResData() : TImageResData(TResDataType::dtCOM) {}
    // The package on the service.
    QString SourceURL() const { return FSourceURL; }
    void SetSourceURL(const QString& AValue) { FSourceURL = AValue; }
    TComResourceType SourceType() const { return FSourceType; }
    void SetSourceType(TComResourceType AValue) { FSourceType = AValue; }
    // The local package.
    QString SourceFileName() const { return FSourceFileName; }
    void SetSourceFileName(const QString& AValue) { FSourceFileName = AValue; }

protected:
    void DoReadJSON(const TWireJson& AObject, TDesignJsonSource ASource) override;
    void DoWriteJSON(TWireJson& AObject) const override;

private:
    QString FSourceURL;
    TComResourceType FSourceType = TComResourceType::Image;
    QString FSourceFileName;
};

// A new resource object of the class for the type.
std::unique_ptr<TResDataBase> CreateResData(TResDataType AType);

// ---- sections, entities, libraries ----
class TSectionData {
public:
    TSectionData(TLibData* ALib, TEntityType AType, const QString& ALibID);
    ~TSectionData();
    TSectionData(const TSectionData&) = delete;
    TSectionData& operator=(const TSectionData&) = delete;

    void Parse(const TWireJson& AObject, TDesignJsonSource ASource = TDesignJsonSource::Reply);
    TWireJson ToJSON() const;
    TResDataBase* GetResource(const QString& AID) const;
    // The resources that match, in order; they stay owned by the section.
    std::vector<TResDataBase*> GetFilterResources(const QString& APattern) const;
    // A new section with this ID, name, kind and library and no resources.
    std::unique_ptr<TSectionData> Clone() const;
    void Clear();
    // Takes the resource, setting its section and library.
    void AppendResource(std::unique_ptr<TResDataBase> ARes);

    QString SectionID() const { return FSectionID; }
    void SetSectionID(const QString& AValue) { FSectionID = AValue; }
    QString SectionName() const { return FSectionName; }
    void SetSectionName(const QString& AValue) { FSectionName = AValue; }
    const std::vector<std::unique_ptr<TResDataBase>>& Resources() const { return FResources; }
    TEntityType EntityType() const { return FEntityType; }
    QString LibID() const { return FLibID; }
    void SetLibID(const QString& AValue) { FLibID = AValue; }
    TLibData* Lib() const { return FLib; }
    void SetLib(TLibData* AValue) { FLib = AValue; }

private:
    QString FSectionID;
    QString FSectionName;
    std::vector<std::unique_ptr<TResDataBase>> FResources;
    TEntityType FEntityType;
    QString FLibID;
    TLibData* FLib;
};

class TEntity {
public:
    TEntity(TLibData* ALib, TEntityType AType) : FLib(ALib), FEntityType(AType) {}
    TEntity(const TEntity&) = delete;
    TEntity& operator=(const TEntity&) = delete;

    // Appends one section per element; ASectionRead runs after each.
    void Parse(const TWireJson& AArray, TDesignJsonSource ASource = TDesignJsonSource::Reply,
               const std::function<void()>& ASectionRead = {});
    TWireJson ToJSON() const;
    void AppendSection(std::unique_ptr<TSectionData> ASection);
    // Appends the resource to every section of that ID (a copy for each after the first,
    // read back from its JSON); false when no section has the ID.
    bool AppendRes(const QString& ASectionID, std::unique_ptr<TResDataBase> ARes);
    TSectionData* GetSection(const QString& AID) const;

    const std::vector<std::unique_ptr<TSectionData>>& Sections() const { return FSections; }
    TEntityType EntityType() const { return FEntityType; }
    QString LibID() const { return FLibID; }
    void SetLibID(const QString& AValue) { FLibID = AValue; }
    TLibData* Lib() const { return FLib; }

private:
    TLibData* FLib;
    TEntityType FEntityType;
    QString FLibID;
    std::vector<std::unique_ptr<TSectionData>> FSections;
};

class TLibData {
public:
    TLibData();
    ~TLibData();
    TLibData(const TLibData&) = delete;
    TLibData& operator=(const TLibData&) = delete;

    // AProgress gets how far the reading has come, in percent, each time that changes.
    void Parse(const TWireJson& AObject, TDesignJsonSource ASource = TDesignJsonSource::Reply,
               const std::function<void(int APercent)>& AProgress = {});
    // Reads a cache file; false when it is missing or no JSON object (nothing is read then).
    bool Parse(const QString& AFileName);
    // Writes the cache file GetLibIndexFile(LibID) atomically; false when there is no
    // such path or the write failed.
    bool Save() const;
    // The cache document (written by Save).
    TWireJson ToJSON() const;
    TEntity* GetEntity(TEntityType AType) const;

    const std::vector<std::unique_ptr<TEntity>>& Entities() const { return FEntities; }
    TOtherStroe& FontStore() { return FFontStore; }
    const TOtherStroe& FontStore() const { return FFontStore; }
    TOtherStroe& ColroStore() { return FColroStore; }
    const TOtherStroe& ColroStore() const { return FColroStore; }
    QString LibID() const { return FLibID; }
    void SetLibID(const QString& AValue) { FLibID = AValue; }
    QString Name() const { return FName; }
    void SetName(const QString& AValue) { FName = AValue; }
    QDateTime UpdateAt() const { return FUpdateAt; }
    void SetUpdateAt(const QDateTime& AValue) { FUpdateAt = AValue; }
    bool CanEdit() const { return FCanEdit; }
    void SetCanEdit(bool AValue) { FCanEdit = AValue; }

private:
    std::vector<std::unique_ptr<TEntity>> FEntities;
    TOtherStroe FFontStore{"family"};
    TOtherStroe FColroStore{"value"};
    QString FLibID;
    QString FName;
    QDateTime FUpdateAt;
    bool FCanEdit = false;
};

// Date-times as the files and the service write them (ISO 8601, UTC); invalid reads as
// an invalid date-time.
QDateTime ParseDesignDateTime(const QString& AText);
QString DesignDateTimeText(const QDateTime& AValue);

// ---- events and closures between the panel's parts ----
using TApplyResEvent = std::function<void(TResDataBase* AData, const QString& APropName)>;
using TAddResEvent = std::function<void(const QString& ASectionID, const QString& ALibID, TEntityType AResType)>;
using TAddSectionEvent = std::function<void(const QString& ALibID, TEntityType AResType)>;
using TCacheCallBack = std::function<void(const QString& AFileName, const QString& AThumbFileName)>;
using TOnlineRequest = std::function<void(const TWireJson& AObject)>;
using TRequestError = std::function<void(const QString& AMessage)>;
