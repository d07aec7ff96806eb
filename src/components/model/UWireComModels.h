#pragma once
// The built-in catalogue of component types: thumbnails, nine-slice skins, assets,
// default measures per page platform, text defaults, platforms offered on, panel
// category and search words; plus the recently used types and the quick search.
#include <QHash>
#include <QImage>
#include <QList>
#include <QMarginsF>
#include <QRectF>
#include <QString>
#include <atomic>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <vector>

#include "Libs/KvComs/UWireInterface.h"
#include "Tavren/UWireJson.h"
#include "Tavren/UWireTypes.h"

// An asset picture of a type with its own nine-slice rectangle.
class TWireModelAssetData {
public:
    explicit TWireModelAssetData(const TWireJson& AData);
    ~TWireModelAssetData();
    QString ID() const { return FSourceID; }
    // Left, top, right and bottom of the stretch band, as coordinates.
    QRectF Scale9() const { return FScale9; }
    const TWireJson& Data() const { return *FData; }
    // The asset picture; a null image when there is none.
    QImage GetResourceBitmap() const;
    // The asset picture with every opaque pixel in AColor (ARGB).
    QImage GetResourceBitmap(TAlphaColor AColor) const;

private:
    QString FSourceID;
    QRectF FScale9;
    // Held by pointer, so that the catalogue's users need not compile the JSON library.
    std::unique_ptr<const TWireJson> FData;
};

class TWireComModel {
public:
    explicit TWireComModel(const TWireJson& AData);
    ~TWireComModel();

    QString GetTypeID() const { return FTypeID; }
    // The localised title, cached; raises "Display name is null." without one.
    QString GetDisplayName();
    void ResetDisplayName();

    const TWireJson& Data() const { return *FData; }
    int GetMeasureWidthByPlatform(TWirePlatform APlatform) const;
    int GetMeasureHeightByPlatform(TWirePlatform APlatform) const;
    int GetTextSizeByPlatform(TWirePlatform APlatform) const;
    float GetBackgroundAlpha() const;
    float GetBorderAlpha() const;
    float GetTextAlpha() const;
    // Colours as the catalogue holds them: the hexadecimal digits read as a number.
    quint32 GetBackgroundColor() const;
    quint32 GetBorderColor() const;
    quint32 GetTextColor() const;
    quint32 GetInterlaceColor() const;
    bool GetIsParseText() const;
    bool GetIsMultilineText() const;
    QRectF GetScale9ContentRect() const;
    QMarginsF GetPadding();

    // The skin bitmap (loaded by LoadAssetBitmap) and its border pieces. Models are
    // shared by components built on worker threads: what they fill in on first use is
    // filled in under a lock, and the pieces are set before the bitmap counts as loaded.
    // Loads the skin first when it is not loaded (or was released).
    QImage AssetBmp() const;
    bool IsAssetBitmapLoaded() const { return FAssetLoaded.load(std::memory_order_acquire); }
    void LoadAssetBitmap();
    // Lets go of the skin picture unless someone else holds it; the next use loads it again.
    void ReleaseAssetBitmap();
    QRectF L() const { return FL; }
    QRectF LT() const { return FLT; }
    QRectF B() const { return FB; }
    QRectF LB() const { return FLB; }
    QRectF RT() const { return FRT; }
    QRectF R() const { return FR; }
    QRectF T() const { return FT; }
    QRectF RB() const { return FRB; }

    // Read from the resources on first use (few kinds draw them; all would be a megabyte).
    QImage ThumbBmp() const;
    QImage ThumbBmp2x() const;
    const std::vector<std::unique_ptr<TWireModelAssetData>>& ImageAssetData() const { return FAssetDatas; }
    TWirePlatforms SupportPlatforms() const { return FSupportPlatforms; }
    std::optional<TWireComsClassify> ComClassify() const { return FClassify; }

private:
    const TWireJson* SkinFamily() const;
    quint32 ReadColor(const char* AKey, quint32 ADefault) const;
    int ByPlatform(const char* AKey, TWirePlatform APlatform) const;

    QString FDisplayName;
    // FDisplayName once found, for reading without the lock: every component made asks
    // for it. A name once published stays (FPublishedNames) until the model goes, as a
    // reader may still be copying it after a language change withdrew it.
    std::atomic<const QString*> FPublishedName{nullptr};
    std::vector<std::unique_ptr<const QString>> FPublishedNames; // FLazyLock held
    std::unique_ptr<const TWireJson> FData; // by pointer, as in TWireModelAssetData
    mutable std::mutex FLazyLock;   // the display name, padding, thumbnails and skin bitmap
    QImage FAssetBmp;
    std::atomic<bool> FAssetLoaded { false };
    bool FPiecesSet = false; // the border pieces below, set once (they follow the skin's size)
    QRectF FL, FLT, FB, FLB, FRT, FR, FT, FRB;
    QMarginsF FPadding;
    static constexpr int kPlatformCount = int(TWirePlatform::WtCustom) + 1;
    int FMeasureW[kPlatformCount] = {};
    int FMeasureH[kPlatformCount] = {};
    // The skin type for which the model has no skin picture; -1 while none is known.
    std::atomic<int> FNoAssetSkin { -1 };
    void LoadThumbs() const; // FLazyLock held
    mutable bool FThumbsLoaded = false;
    mutable QImage FThumbBmp;
    mutable QImage FThumBmp2x;
    QString FTypeID;
    std::vector<std::unique_ptr<TWireModelAssetData>> FAssetDatas;
    TWirePlatforms FSupportPlatforms;
    std::optional<TWireComsClassify> FClassify;
};

// Language the search and titles follow.
enum class TWireInterfaceLanguage { Other, Chinese, Japanese };

class TWireComModelManager : public ISearchDataAdapter {
public:
    class TSearchData : public ISearchData {
    public:
        TSearchData(QString AMatchContent, TWireComModel* AComModel)
            : FMacthContent(std::move(AMatchContent)), FComModel(AComModel) {}
        QString GetMatchContent() const override { return FMacthContent; }
        QString GetDisplayName() const override { return FComModel->GetDisplayName(); }
        QString GetKey() const override { return FComModel->GetTypeID(); }
        QImage GetBitmap() const override { return FComModel->ThumbBmp(); }
        TWireComModel* ComModel() const { return FComModel; }
    private:
        QString FMacthContent;
        TWireComModel* FComModel;
    };

    static TWireComModelManager& Instance();

    void Init(TWireComponentSkinType AComponentSkinType);
    // Reads the built-in catalogue; false on any error.
    bool Load();
    // Reads a catalogue from JSON text (what Load does with the built-in one).
    bool LoadFromText(const QByteArray& AText);
    TWireComModel* GetModel(const QString& ATypeID);
    // The entry without loading its skin.
    TWireComModel* FindModel(const QString& ATypeID) const;
    // GetModel for a caller that keeps ASlot per type (zero at first): the entry found
    // is remembered there until the catalogue is cleared or loaded again.
    TWireComModel* GetModel(const QString& ATypeID, std::atomic<quint64>& ASlot);
    void AddHistory(TWireComModel* AModel);
    void AddHistory(const QString& ATypeID);
    void ResetComModelDispalyName();
    void LoadQuickSearchEntry();
    void Clear();

    QString FontFamily() const;
    TAlphaColor DefaultSelectedColor() const;
    QImage LoadCachedBitmap(const QString& AKey, const QString& APath) const;

    int GetCount() const override;
    ISearchDataPtr GetItem(int AIndex) const override;

    const std::vector<std::unique_ptr<TWireComModel>>& AllModels() const { return FAllModels; }
    const QList<TWireComModel*>& Models() const { return FModels; }
    const QList<TWireComModel*>& HistoryModels() const { return FHistoryModels; }
    TWireComponentSkinType ComponentSkinType() const { return FComponentSkinType; }
    TWirePlatform Platforms() const { return FPlatform; }
    void SetPlatforms(TWirePlatform APlatform);

    // The shared skin pieces ("separator", "CheckMark", "Dot", "HLine_1", "VLine_1").
    QImage CommonPiece(const QString& AName) const;

    // Title look-up in the message table by key ("ComTitleButton"); empty when none.
    using TTitleLookup = std::function<QString(const QString& AKey)>;
    void SetTitleLookup(TTitleLookup ALookup) { FTitleLookup = std::move(ALookup); }
    QString LookupTitle(const QString& AKey) const { return FTitleLookup ? FTitleLookup(AKey) : QString(); }
    void SetInterfaceLanguage(TWireInterfaceLanguage ALanguage) { FLanguage = ALanguage; }
    TWireInterfaceLanguage InterfaceLanguage() const { return FLanguage; }
    // Initials of Chinese readings used by the Chinese quick search.
    void SetPinyinInitials(std::function<QString(const QString&)> AFunc) { FPinyinInitials = std::move(AFunc); }

private:
    TWireComModelManager() = default;
    void FilterModels();
    QString MatchContentOf(TWireComModel* AModel) const;

    std::vector<std::unique_ptr<TWireComModel>> FAllModels;
    // FAllModels' index by type identifier (the first of a repeated one).
    QHash<QString, int> FModelByTypeID;
    // Counts the changes of FAllModels (clearing, loading): a remembered index holds
    // only in the generation it was found in.
    std::atomic<quint32> FGeneration{1};
    QList<TWireComModel*> FModels;
    QList<TWireComModel*> FHistoryModels;
    TWireComponentSkinType FComponentSkinType = TWireComponentSkinType::WcWireframe;
    TWirePlatform FPlatform = TWirePlatform::WtMobile;
    std::map<TWireComModel*, std::shared_ptr<TSearchData>> FSearchDict;
    QHash<QString, QImage> FCommonPieces;
    TTitleLookup FTitleLookup;
    TWireInterfaceLanguage FLanguage = TWireInterfaceLanguage::Other;
    std::function<QString(const QString&)> FPinyinInitials;
};

// The message key of a type's title: "ComTitle" + the type ID without "(", ")" and blanks.
QString ComTitleKey(const QString& ATypeID);
// Folder of the current skin family ("wireframe", "sketch"; empty for none).
QString SkinFamilyName(TWireComponentSkinType ASkin);
