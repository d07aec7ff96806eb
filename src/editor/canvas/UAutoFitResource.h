#pragma once
// Data fill's content side: the catalogue "resource.cfg" of the resource folder, read into
// categories per fit type, and the builders that make sample values from it (personal
// names, dates, e-mail addresses, filler text, pictures of the resource folder).
#include <QDateTime>
#include <QMetaType>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <functional>
#include <map>
#include <memory>
#include <vector>

#include "PCommon/Language/ULanguageTypes.h"
#include "Tavren/Tavren.JsonMembers.h"
#include "Tavren/UWireTypes.h"

// The content version of the packaged resources; an older or unreadable folder is replaced.
inline constexpr int AutoFitResourceVersion = 5;

struct TFitTextLength {
    int MinLength = 0;
    int MaxLength = 0;
};

// One fill request.
struct TAutoFitParams {
    TAutoFitType FitType = TAutoFitType::ftText;
    TAutoFitTextDataType StringDataType = TAutoFitTextDataType::dtPeopleName;
    // The image folder's key, for pictures.
    QString ImageCategory;
    // Names: the ordinal of a TAutoFitPeopleNameType; dates: the format text.
    QVariant AdditionalInfo;
    bool NeedMultiText = false;
    TFitTextLength TextLength;
};
Q_DECLARE_METATYPE(TAutoFitParams)

// The folder "autoFitResource2" of the user data folder.
QString GetAutoFitResourceDir();
// The key of captions and payloads in "resource.cfg" for a language ("zh", "en", "jp").
QString AutoFitLanguageKey(TWireLangCode ACode);
// The key of the language the program shows now.
QString CurrentAutoFitLanguageKey();

class TStringResourceAdditionlInfo {
public:
    QString FTitle;
    QString FInfo;
    QVariant FAdditionlInfo;
};

class TResourceChildCategory {
public:
    virtual ~TResourceChildCategory() = default;
    virtual void ParseJSON(const TWireJson& AObject, const QString& ALang);
    QString Title() const { return FTitle; }
    QString FTitle;
};

class TStringResourceChildCategory : public TResourceChildCategory {
public:
    explicit TStringResourceChildCategory(TAutoFitTextDataType AType) : FStringDateType(AType) {}
    void ParseJSON(const TWireJson& AObject, const QString& ALang) override;
    // The first entry whose lookup key equals AKey; none when there is none.
    TStringResourceAdditionlInfo* GetItem(const QVariant& AKey) const;
    TAutoFitTextDataType FStringDateType;
    std::vector<std::unique_ptr<TStringResourceAdditionlInfo>> FItems;
};

class TImageResourceChildCategory : public TResourceChildCategory {
public:
    explicit TImageResourceChildCategory(const QString& ACategory) : FCategory(ACategory) {}
    QString FCategory;
};

class TResourceCategory {
public:
    virtual ~TResourceCategory() = default;
    virtual void ParseJSON(const TWireJson& AObject, const QString& ALang);
    QString Title() const { return FTitle; }
    QString FTitle;
    std::vector<std::unique_ptr<TResourceChildCategory>> FItems;
};

class TStringResourceCategory : public TResourceCategory {
public:
    void ParseJSON(const TWireJson& AObject, const QString& ALang) override;
    // The first child of that data type; none when there is none.
    TStringResourceChildCategory* GetItem(TAutoFitTextDataType AType) const;
};

class TImageResourceCategory : public TResourceCategory {
public:
    void ParseJSON(const TWireJson& AObject, const QString& ALang) override;
};

// The catalogue read from "resource.cfg". Used on the main thread only.
class TAutoFitCategorys {
public:
    // A catalogue of that file, not yet loaded.
    explicit TAutoFitCategorys(const QString& AResourceConfigFile);
    // The process-wide catalogue of the resource folder, loaded on first use.
    static TAutoFitCategorys& I();

    // Reads the file again in the current language: a missing file changes nothing, a
    // damaged one leaves no category and version 0.
    void Reload();
    void Reload(const QString& ALang);
    // Writes the version into the file (when it exists); errors reach the caller.
    void Resave(int ANewVersion);
    // The category of the fit type; none when it was not loaded.
    TResourceCategory* GetResourceCfg(TAutoFitType AFitType) const;
    TStringResourceCategory* TextCategory() const;
    int Count() const { return int(FCfg.size()); }
    int Version() const { return FVersion; }
    bool IsLoaded() const { return FIsLoaded; }
    QString ResourceConfigFile() const { return FResourceConfigFile; }
    // Another file for the next Reload (the resource folder the start prepared).
    void SetResourceConfigFile(const QString& AValue) { FResourceConfigFile = AValue; }
    // What went wrong at the last load, for the log; empty after a good one.
    QString LastError() const { return FLastError; }

    // Parses a catalogue text into categories; raises on any fault of its form.
    static std::map<QString, std::unique_ptr<TResourceCategory>> ParseCatalogue(const TWireJson& ARoot,
                                                                                 const QString& ALang);
    // The "version" of a catalogue file: 0 when missing, unreadable or without one.
    static int ReadVersion(const QString& AFile);
    // Whether the file reads as a catalogue (form only, any language).
    static bool IsReadableCatalogue(const QString& AFile);

private:
    void Clear() { FCfg.clear(); }

    std::map<QString, std::unique_ptr<TResourceCategory>> FCfg;
    int FVersion = 0;
    bool FIsLoaded = false;
    QString FResourceConfigFile;
    QString FLastError;
};

// Chance and the clock, replaceable for tests: a number from 0 to ACount - 1, and now.
using TAutoFitRandom = std::function<int(int ACount)>;
using TAutoFitClock = std::function<QDateTime()>;
void SetAutoFitRandom(TAutoFitRandom ARandom);
TAutoFitRandom GetAutoFitRandom();
void SetAutoFitClock(TAutoFitClock AClock);

class TAutoFitResourceBuilder {
public:
    explicit TAutoFitResourceBuilder(TAutoFitCategorys* ACatalogue = nullptr);
    virtual ~TAutoFitResourceBuilder() = default;
    // One value; empty when nothing can be made.
    virtual QString GetResource(const TAutoFitParams& AParams);
    // Up to ACount values (fewer only when the resources cannot give more).
    virtual QStringList GetResources(const TAutoFitParams& AParams, int ACount);

protected:
    TAutoFitCategorys* Catalogue() const;
    static int Random(int ACount);

private:
    TAutoFitCategorys* FCatalogue;
};

class TAutoFitStringResourceBuilder : public TAutoFitResourceBuilder {
public:
    using TAutoFitResourceBuilder::TAutoFitResourceBuilder;
    QString GetResource(const TAutoFitParams& AParams) override;
    QStringList GetResources(const TAutoFitParams& AParams, int ACount) override;
    // The language whose date forms are used; the program's current one unless set.
    void SetLanguage(TWireLangCode ACode) { FLanguage = ACode; FHasLanguage = true; }

    // The filler text parts, exposed for tests.
    static QString FillerText(const TAutoFitParams& AParams);

private:
    QString PayloadOf(TAutoFitTextDataType AType, const QVariant& AKey) const;
    TWireLangCode FLanguage = TWireLangCode::en_US;
    bool FHasLanguage = false;
};

class TAutoFitImageResourceBuilder : public TAutoFitResourceBuilder {
public:
    // The pictures of the "image" folder beside the catalogue's file.
    explicit TAutoFitImageResourceBuilder(TAutoFitCategorys* ACatalogue = nullptr);
    QString GetResource(const TAutoFitParams& AParams) override;
    QStringList GetResources(const TAutoFitParams& AParams, int ACount) override;
    // The readable pictures of the category, in folder order.
    QStringList Candidates(const QString& ACategory) const;
    QString SourceDirectory() const { return FSourceDirectory; }

private:
    QString FSourceDirectory;
};

// A new builder for the fit type; raises "Unkown fitType" for any other value.
std::unique_ptr<TAutoFitResourceBuilder> CreateResourceBuilder(TAutoFitType AFitType,
                                                               TAutoFitCategorys* ACatalogue = nullptr);

// The date in a data-fill date format: the long forms of Chinese and Japanese when the
// language is one of them and the format asks for them ("N" or "S"), else the format's letters.
QString FormatAutoFitDate(const QDateTime& ADate, const QString& AFormat, TWireLangCode ALanguage);
