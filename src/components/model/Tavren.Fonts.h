#pragma once
// The font catalogue of the process: the installed families (listed once at start-up)
// and, on demand, the faces of one family with their weights and style names. Text
// components, the font selector and the page properties resolve a family plus a style
// into one face through it.
//
// The catalogue is read by components built on worker threads (quick previews), so its
// lists are guarded; a family's faces never change once loaded.
#include <QFont>
#include <QString>
#include <QStringList>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <vector>

#include "Tavren/UWireTypes.h"

// Weights as the platform names them (SemiLight is never produced from a number).
enum class TFontWeight { Thin, UltraLight, Light, SemiLight, Regular, Medium, Semibold, Bold, UltraBold, Black, UltraBlack };

// One face of a family.
class TFontInfo {
public:
    QString Family;
    QString Family2;
    QString DisplayName;
    QString PostScript;
    QString StyleName;
    TFontWeight FontWeight = TFontWeight::UltraBlack;
    bool IsBold = false;
    bool IsItalic = false;
    bool IsDefault = false;
    bool IsUser = false;

    int Weight() const { return FWeight; }
    // Also recomputes FontWeight.
    void SetWeight(int AValue);
    // Copies every field; none changes nothing.
    void Assign(const TFontInfo* AFontInfo);
    // All fields but IsDefault.
    bool IsEqual(const TFontInfo* AFontInfo) const;
    QString ToString() const;
    static TFontWeight ConverFontWeight(int AWeight);

private:
    int FWeight = 0;
};

// The faces of one family.
class TFontFamilyMember {
public:
    explicit TFontFamilyMember(const QString& AFamily) : FFamily(AFamily) {}
    QString Family() const { return FFamily; }
    std::vector<std::unique_ptr<TFontInfo>>& List() { return FList; }
    const std::vector<std::unique_ptr<TFontInfo>>& List() const { return FList; }
    const QStringList& WeightStyles() const { return FWeigthStyles; }
    QStringList& WeightStyles() { return FWeigthStyles; }
    // The first default face, else the first face; none for an empty family.
    const TFontInfo* Default() const;
    // The first face whose bold and italic flags match the set (other flags ignored).
    const TFontInfo* GetFontInfoByStyle(TFontStyles AStyles) const;
    const TFontInfo* GetFontInfoByWeightStyle(const QString& AWeightStyle) const;
    bool IsContainFontStyle(TFontStyle AStyle) const;

private:
    QString FFamily;
    std::vector<std::unique_ptr<TFontInfo>> FList;
    QStringList FWeigthStyles;
};

// Where the catalogue's facts come from; one loader is made per loading step.
class TFamilyLoader {
public:
    virtual ~TFamilyLoader() = default;
    virtual QString GetDefaultFamily() = 0;
    virtual void GetAvailableFontFamilies(QStringList& AList) = 0;
    virtual void GetAvailableFamilyMembers(const QString& AFamily, std::vector<std::unique_ptr<TFontInfo>>& AList) = 0;
};

// The installed fonts, through the platform's font database.
class TSystemFamilyLoader : public TFamilyLoader {
public:
    QString GetDefaultFamily() override;
    void GetAvailableFontFamilies(QStringList& AList) override;
    void GetAvailableFamilyMembers(const QString& AFamily, std::vector<std::unique_ptr<TFontInfo>>& AList) override;
};

// The style name of a face from its full name: the family prefix removed (a "Roboto"
// prefix whatever the family), then one leading "-"; ASystemStyle when nothing is left.
QString DeriveFontStyleName(const QString& AFamily, const QString& AFullName, const QString& ASystemStyle);

// Appends a face unless an equal one is listed already.
void AppendFontFace(std::vector<std::unique_ptr<TFontInfo>>& AList, std::unique_ptr<TFontInfo> AFace);

class TFontManager {
public:
    using TLoaderFactory = std::function<std::unique_ptr<TFamilyLoader>()>;

    TFontManager();
    ~TFontManager();

    // Lists the installed families again, sorted, and sets the default member.
    void Load();
    void Clear();
    QStringList AvailableFamilies() const;
    bool ContainFamily(const QString& AFamily) const;
    // The faces of a family, loaded on first request and kept; none when the family is
    // not installed (exact, case-sensitive name).
    const TFontFamilyMember* FindFamilyMember(const QString& AFamily);
    const TFontFamilyMember* DefaultFamilyMember() const;

    // Tests put a loader of their own here; none restores the system's.
    void SetLoaderFactory(TLoaderFactory AFactory);

private:
    std::unique_ptr<TFamilyLoader> NewLoader() const;
    const TFontFamilyMember* FindLocked(const QString& AFamily);
    static void CompleteMember(TFontFamilyMember& AMember);

    mutable std::recursive_mutex FLock;
    QStringList FFamilyList;
    const TFontFamilyMember* FDefaultFamilyMember = nullptr;
    std::map<QString, std::unique_ptr<TFontFamilyMember>> FFamilyMembers;
    // Members dropped by Load and Clear stay alive: font infos may still point at them.
    std::vector<std::unique_ptr<TFontFamilyMember>> FRetired;
    TLoaderFactory FLoaderFactory;
};

TFontManager* GetFontManager();

// The platform font weight of a catalogue weight.
QFont::Weight ToQFontWeight(TFontWeight AWeight);
