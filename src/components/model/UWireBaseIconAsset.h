#pragma once
// What icon libraries hand out: the base of library assets and the library interface an
// asset talks to. The libraries themselves implement IIconAssetLib.
#include <QByteArray>
#include <QString>
#include <QStringList>

class TWireBaseIconAsset;

class IIconAssetLib {
public:
    virtual ~IIconAssetLib() = default;
    virtual QString GetLibName() const = 0;
    // Remembers the asset as recently used (nothing when the library is in no group).
    virtual void AddRecent(TWireBaseIconAsset* AAsset) = 0;
    // Extracts the asset's data by its internal code and passes it to the asset's Load.
    virtual void CallLoadResource(TWireBaseIconAsset* AAsset) = 0;
};

class TWireBaseIconAsset {
public:
    explicit TWireBaseIconAsset(IIconAssetLib* ALib = nullptr) : FLib(ALib) {}
    virtual ~TWireBaseIconAsset() = default;
    TWireBaseIconAsset(const TWireBaseIconAsset&) = delete;
    TWireBaseIconAsset& operator=(const TWireBaseIconAsset&) = delete;

    QString ID() const { return FID; }
    QString InternalCode() const { return FInternalCode; }
    IIconAssetLib* Lib() const { return FLib; }
    void SetLib(IIconAssetLib* ALib) { FLib = ALib; }
    QString LibName() const { return FLib ? FLib->GetLibName() : QString(); }

    QStringList ShowTags;
    int Priority = 0;
    QStringList SearchKeys;
    QString DisplaySearchKey;

    virtual void Clear()
    {
        FID.clear();
        ShowTags.clear();
        SearchKeys.clear();
        DisplaySearchKey.clear();
        Priority = 0;
    }
    virtual void SetID(const QString& AID)
    {
        FID = AID;
        FInternalCode = AID;
    }
    virtual void Assign(const TWireBaseIconAsset* ASource)
    {
        if (!ASource)
            return;
        FID = ASource->FID;
        ShowTags = ASource->ShowTags;
        Priority = ASource->Priority;
        SearchKeys = ASource->SearchKeys;
        DisplaySearchKey = ASource->DisplaySearchKey;
    }
    // Takes the asset's data.
    virtual void Load(const QByteArray& AStream) = 0;
    virtual void AddRecent() = 0;

protected:
    void SetIDOnly(const QString& AID) { FID = AID; }
    void SetInternalCode(const QString& ACode) { FInternalCode = ACode; }

private:
    QString FID;
    QString FInternalCode;
    IIconAssetLib* FLib = nullptr;
};
