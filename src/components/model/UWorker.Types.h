#pragma once
// The corner radius of shaped components: a range in pixels or in percent of the
// largest radius the component allows.
#include "Tavren/Tavren.Types.h"
#include "Tavren/UWireTypes.h"
#include <QImage>
#include <QString>
#include <memory>
#include <mutex>

class QObject;

class TRadiusObject {
public:
    // ACom must be a component (a TWireComponent publishing "Width" and "Height").
    explicit TRadiusObject(QObject* ACom);
    ~TRadiusObject();
    // Owns its range and belongs to one component: not copied.
    TRadiusObject(const TRadiusObject&) = delete;
    TRadiusObject& operator=(const TRadiusObject&) = delete;

    TRange* Radius() const { return FRadius.get(); }
    void SetRadius(const TRange* AValue);
    bool IsPercent() const { return FIsPercent; }
    void SetIsPercent(bool AValue);

    void InitValue(float ARadius, bool AIsPercent);
    float UsedRadiusValue() const;
    void VerifyRadius();

private:
    float LargestRadius() const;

    std::unique_ptr<TRange> FRadius;
    bool FIsPercent = false;
    QObject* FCom;
};

// Icon files larger than this are refused (never read into memory whole).
inline constexpr qint64 kMaxIconFileBytes = 32 * 1024 * 1024;

// The icon a component keeps: a picture of an icon library by ID and file path.
class IIconAssetData {
public:
    virtual ~IIconAssetData() = default;
    virtual QString GetURL() const = 0;
    virtual QString GetID() const = 0;
    virtual QImage GetBitmap() = 0;
};

// The icon-font glyph a component keeps: the SVG file, the font (library) and the code.
class ISvgAssetData {
public:
    virtual ~ISvgAssetData() = default;
    virtual QString GetURL() const = 0;
    virtual QString GetIconFontName() const = 0;
    virtual int GetIconFontCode() const = 0;
};

// A component that takes an icon of the icon libraries.
class IComIconAsset {
public:
    virtual ~IComIconAsset() = default;
    virtual void SetIconAsset(IIconAssetData* AValue) = 0;
    virtual void SetSvgAsset(const ISvgAssetData* AValue) = 0;
    // Kinds of earlier versions take bitmap icons only.
    virtual bool TakesVectorIcons() const { return true; }
};

// Text form (undo): ID + "#" + URL.
class TIconAssetData : public TCommonInterfaced, public IUndoObject, public IIconAssetData {
public:
    // Loaded from the URL on first use (files above the icon size limit are refused);
    // a file that cannot be read empties the URL.
    QImage GetBitmap() override;
    QString GetID() const override { return FID; }
    QString GetURL() const override { return FURL; }
    void SetBitmap(const QImage& AValue);
    void SetID(const QString& AValue) { FID = AValue; }
    void SetURL(const QString& AValue) { FURL = AValue; }
    void Assign(IIconAssetData* AAsset);
    void Clear();
    bool IsEmpty() const { return FID.isEmpty(); }
    QVariant ToValue() const override;
    void ParseValue(const QVariant& AValue) override;
    [[noreturn]] QString ToString() const;

private:
    mutable std::mutex FLock;
    QImage FBitmap;
    QString FID;
    QString FURL;
};

// Text form (undo): font name + "#" + decimal code + "#" + URL.
class TSvgAssetData : public TCommonInterfaced, public IUndoObject, public ISvgAssetData {
public:
    QString GetURL() const override { return FURL; }
    virtual int GetIconFontCode() const override { return FFontCode; }
    virtual QString GetIconFontName() const override { return FFontName; }
    void SetURL(const QString& AValue) { FURL = AValue; }
    void SetFontName(const QString& AValue) { FFontName = AValue; }
    void SetFontCode(int AValue) { FFontCode = AValue; }
    void Assign(const ISvgAssetData* AAsset);
    void Clear();
    bool IsEmpty() const { return GetIconFontName().isEmpty() || GetIconFontCode() == -1; }
    QVariant ToValue() const override;
    void ParseValue(const QVariant& AValue) override;
    [[noreturn]] QString ToString() const;

private:
    QString FURL;
    QString FFontName;
    int FFontCode = -1;
};
