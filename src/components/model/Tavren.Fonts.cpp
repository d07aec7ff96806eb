/*
 * Lists the font families a loader reports and builds the faces of one family the first time it is
 * asked for. Load fills the sorted family list and then resolves the default family; before it has
 * run, and again after Clear, each lookup finds nothing. FindLocked is the central path: default
 * member, then kept members, then a new loader whose faces CompleteMember sorts, fills up to the
 * four basic styles and marks with a default. One recursive lock guards the lists, and the member
 * pointers handed out outlive both Load and Clear.
 */
#include "components/model/Tavren.Fonts.h"
#include "Tavren/Tavren.HandledException.h"

#include <QFontDatabase>
#include <QStringList>
#include <algorithm>
#include <exception>

// ---- TFontInfo ----

TFontWeight TFontInfo::ConverFontWeight(int AWeight)
{
    // Only the nine exact hundreds are mapped, with no rounding to the nearest: 400 gives Regular,
    // while 0, 350 and 950 all give UltraBlack. That agrees with a fresh TFontInfo, whose number
    // is 0 and whose FontWeight is UltraBlack.
    switch (AWeight) {
    case 100: return TFontWeight::Thin;
    case 200: return TFontWeight::UltraLight;
    case 300: return TFontWeight::Light;
    case 400: return TFontWeight::Regular;
    case 500: return TFontWeight::Medium;
    case 600: return TFontWeight::Semibold;
    case 700: return TFontWeight::Bold;
    case 800: return TFontWeight::UltraBold;
    case 900: return TFontWeight::Black;
    default: return TFontWeight::UltraBlack;
    }
}

void TFontInfo::SetWeight(int AValue)
{
    FWeight = AValue;
    FontWeight = ConverFontWeight(AValue);
}

void TFontInfo::Assign(const TFontInfo* AFontInfo)
{
    if (!AFontInfo)
        return;
    Family = AFontInfo->Family;
    Family2 = AFontInfo->Family2;
    DisplayName = AFontInfo->DisplayName;
    PostScript = AFontInfo->PostScript;
    StyleName = AFontInfo->StyleName;
    // Going through SetWeight keeps the number and FontWeight in step; the private number has no
    // other writer.
    SetWeight(AFontInfo->FWeight);
    IsBold = AFontInfo->IsBold;
    IsItalic = AFontInfo->IsItalic;
    IsDefault = AFontInfo->IsDefault;
    IsUser = AFontInfo->IsUser;
}

bool TFontInfo::IsEqual(const TFontInfo* AFontInfo) const
{
    // IsDefault stays out of the comparison because CompleteMember sets it only after the faces
    // have been gathered. A null argument is unequal.
    return AFontInfo && Family == AFontInfo->Family && Family2 == AFontInfo->Family2
        && DisplayName == AFontInfo->DisplayName && PostScript == AFontInfo->PostScript
        && StyleName == AFontInfo->StyleName && FWeight == AFontInfo->FWeight && FontWeight == AFontInfo->FontWeight
        && IsBold == AFontInfo->IsBold && IsItalic == AFontInfo->IsItalic && IsUser == AFontInfo->IsUser;
}

QString TFontInfo::ToString() const
{
    auto b = [](bool v) { return v ? QStringLiteral("True") : QStringLiteral("False"); };
    return QStringList { Family, Family2, PostScript, StyleName, QString::number(FWeight), b(IsBold), b(IsItalic),
                         DisplayName }
        .join(QStringLiteral(", "));
}

// ---- TFontFamilyMember ----

const TFontInfo* TFontFamilyMember::Default() const
{
    // CompleteMember may flag several faces, for instance every system face of weight 400, so the
    // list order decides which one is returned.
    for (const auto& f : FList)
        if (f->IsDefault)
            return f.get();
    return FList.empty() ? nullptr : FList.front().get();
}

const TFontInfo* TFontFamilyMember::GetFontInfoByStyle(TFontStyles AStyles) const
{
    const bool bold = AStyles.testFlag(TFontStyle::fsBold);
    const bool italic = AStyles.testFlag(TFontStyle::fsItalic);
    // Both flags must match exactly: asking for bold does not accept a bold italic face. Once
    // CompleteMember has run, each of the four combinations finds a face.
    for (const auto& f : FList)
        if (f->IsBold == bold && f->IsItalic == italic)
            return f.get();
    return nullptr;
}

const TFontInfo* TFontFamilyMember::GetFontInfoByWeightStyle(const QString& AWeightStyle) const
{
    for (const auto& f : FList)
        if (f->StyleName == AWeightStyle)
            return f.get();
    return nullptr;
}

bool TFontFamilyMember::IsContainFontStyle(TFontStyle AStyle) const
{
    // A single style is looked up as a whole set, so asking for fsBold needs a face that is bold
    // and not italic.
    return GetFontInfoByStyle(TFontStyles(AStyle)) != nullptr;
}

// ---- loaders ----

QString DeriveFontStyleName(const QString& AFamily, const QString& AFullName, const QString& ASystemStyle)
{
    // With family "Arial", "Arial Bold Italic" leaves "Bold Italic". "Roboto-Bold" loses its six
    // letters, leaving "-Bold" and then "Bold". "Roboto Condensed Light" gives "Condensed Light"
    // even when the family is "Roboto Condensed", since the Roboto test comes first. A full name
    // with neither prefix is kept whole.
    QString style;
    if (AFullName.startsWith(QLatin1String("Roboto"), Qt::CaseSensitive))
        style = AFullName.mid(6).trimmed();
    else if (AFullName.startsWith(AFamily, Qt::CaseInsensitive))
        style = AFullName.mid(AFamily.size()).trimmed();
    else
        style = AFullName;
    if (style.startsWith(QLatin1Char('-')))
        style.remove(0, 1);
    return style.isEmpty() ? ASystemStyle : style;
}

void AppendFontFace(std::vector<std::unique_ptr<TFontInfo>>& AList, std::unique_ptr<TFontInfo> AFace)
{
    // The list takes ownership of the face; a duplicate is destroyed on return and the listed one
    // stays.
    for (const auto& f : AList)
        if (f->IsEqual(AFace.get()))
            return;
    AList.push_back(std::move(AFace));
}

QString TSystemFamilyLoader::GetDefaultFamily()
{
    return QFontDatabase::systemFont(QFontDatabase::GeneralFont).family();
}

void TSystemFamilyLoader::GetAvailableFontFamilies(QStringList& AList)
{
    // Names are added to what the caller's list already holds, and the contains test also drops
    // names repeated by the database.
    for (const QString& name : QFontDatabase::families()) {
        // Vertical-writing variants are no families of their own.
        if (name.startsWith(QLatin1Char('@')) || AList.contains(name))
            continue;
        AList.append(name);
    }
}

void TSystemFamilyLoader::GetAvailableFamilyMembers(const QString& AFamily, std::vector<std::unique_ptr<TFontInfo>>& AList)
{
    for (const QString& style : QFontDatabase::styles(AFamily)) {
        auto face = std::make_unique<TFontInfo>();
        face->Family = AFamily;
        // The database gives no full names; family plus style is what they would read.
        face->DisplayName = AFamily + QLatin1Char(' ') + style;
        face->StyleName = DeriveFontStyleName(AFamily, face->DisplayName, style);
        face->SetWeight(QFontDatabase::weight(AFamily, style));
        face->IsItalic = QFontDatabase::italic(AFamily, style);
        // The test reads the derived style name, not the weight, and minds case: "SemiBold" counts
        // as bold, "Semibold" does not.
        face->IsBold = face->StyleName.contains(QLatin1String("Bold"), Qt::CaseSensitive);
        AppendFontFace(AList, std::move(face));
    }
}

// ---- TFontManager ----

TFontManager::TFontManager() = default;
TFontManager::~TFontManager() = default;

std::unique_ptr<TFamilyLoader> TFontManager::NewLoader() const
{
    // Reads the factory without locking, so callers must hold FLock, as Load and FindLocked do.
    if (FLoaderFactory)
        return FLoaderFactory();
    return std::make_unique<TSystemFamilyLoader>();
}

void TFontManager::SetLoaderFactory(TLoaderFactory AFactory)
{
    std::lock_guard<std::recursive_mutex> lock(FLock);
    // Only later loaders are affected. Members already built stay as they are until Load or Clear
    // drops them.
    FLoaderFactory = std::move(AFactory);
}

void TFontManager::Clear()
{
    std::lock_guard<std::recursive_mutex> lock(FLock);
    FFamilyList.clear();
    // Ownership moves to FRetired before the map is emptied, so pointers given out earlier stay
    // valid for the life of the manager. The price is that each reload of used families adds to
    // the memory held.
    for (auto& [name, member] : FFamilyMembers)
        FRetired.push_back(std::move(member));
    FFamilyMembers.clear();
    FDefaultFamilyMember = nullptr;
}

void TFontManager::Load()
{
    std::lock_guard<std::recursive_mutex> lock(FLock);
    // Clear locks FLock a second time on this thread, which is why the mutex is recursive.
    Clear();
    QString defaultFamily;
    {
        std::unique_ptr<TFamilyLoader> loader = NewLoader();
        loader->GetAvailableFontFamilies(FFamilyList);
        defaultFamily = loader->GetDefaultFamily();
    }
    std::sort(FFamilyList.begin(), FFamilyList.end(),
              [](const QString& a, const QString& b) { return QString::compare(a, b, Qt::CaseSensitive) < 0; });
    // This must follow the filling of FFamilyList, because FindLocked refuses a family that is not
    // listed. The default stays null when the loader names none, names an unlisted one, or its
    // faces fail to load.
    FDefaultFamilyMember = defaultFamily.isEmpty() ? nullptr : FindLocked(defaultFamily);
}

QStringList TFontManager::AvailableFamilies() const
{
    std::lock_guard<std::recursive_mutex> lock(FLock);
    // Returns a copy, so a caller can walk it without the lock while another thread reloads.
    return FFamilyList;
}

bool TFontManager::ContainFamily(const QString& AFamily) const
{
    std::lock_guard<std::recursive_mutex> lock(FLock);
    return FFamilyList.contains(AFamily, Qt::CaseSensitive);
}

const TFontFamilyMember* TFontManager::DefaultFamilyMember() const
{
    std::lock_guard<std::recursive_mutex> lock(FLock);
    return FDefaultFamilyMember;
}

const TFontFamilyMember* TFontManager::FindFamilyMember(const QString& AFamily)
{
    std::lock_guard<std::recursive_mutex> lock(FLock);
    return FindLocked(AFamily);
}

const TFontFamilyMember* TFontManager::FindLocked(const QString& AFamily)
{
    // The caller holds FLock. The default member also sits in the map, so this test is just a
    // shorter way to it.
    if (FDefaultFamilyMember && FDefaultFamilyMember->Family() == AFamily)
        return FDefaultFamilyMember;
    if (auto it = FFamilyMembers.find(AFamily); it != FFamilyMembers.end())
        return it->second.get();
    if (!FFamilyList.contains(AFamily, Qt::CaseSensitive))
        return nullptr;
    auto member = std::make_unique<TFontFamilyMember>(AFamily);
    // The member enters the map only after loading and completing succeed. After an exception
    // nothing is kept, so the next request for the family tries again.
    try {
        NewLoader()->GetAvailableFamilyMembers(AFamily, member->List());
        CompleteMember(*member);
    } catch (const std::exception&) {
        LogHandledException(QStringLiteral("TFontManager.FindLocked"));
        return nullptr;
    }
    // The address is taken before the move; the object itself does not move with its owner, so the
    // pointer stays good.
    const TFontFamilyMember* result = member.get();
    FFamilyMembers[AFamily] = std::move(member);
    return result;
}

namespace {
// Ascending weight; at equal weight "Regular…" before "Italic…", otherwise by name.
bool FaceBefore(const TFontInfo& a, const TFontInfo& b)
{
    if (a.Weight() != b.Weight())
        return a.Weight() < b.Weight();
    // This exception to name order can form a cycle: at equal weight "Italic" comes before
    // "Medium" and "Medium" before "Regular" by name, yet "Regular" comes before "Italic" here.
    if (a.StyleName.startsWith(QLatin1String("Regular")) && b.StyleName.startsWith(QLatin1String("Italic")))
        return true;
    if (a.StyleName.startsWith(QLatin1String("Italic")) && b.StyleName.startsWith(QLatin1String("Regular")))
        return false;
    return QString::compare(a.StyleName, b.StyleName, Qt::CaseSensitive) < 0;
}
} // namespace

void TFontManager::CompleteMember(TFontFamilyMember& AMember)
{
    auto& list = AMember.List();
    // An insertion sort: the order above is not a strict weak ordering in every case, which
    // the library sorts do not allow.
    for (size_t i = 1; i < list.size(); ++i)
        for (size_t j = i; j > 0 && FaceBefore(*list[j], *list[j - 1]); --j)
            std::swap(list[j], list[j - 1]);

    struct TBasic { const char* Name; int Weight; bool Bold; bool Italic; };
    // A family with only a Regular face gains Bold, Italic and Bold Italic and ends with four. The
    // additions go behind the sorted faces, so an added Italic of 400 can follow a system face of
    // 700.
    static const TBasic basics[] = { { "Regular", 400, false, false }, { "Bold", 700, true, false },
                                     { "Italic", 400, false, true }, { "Bold Italic", 700, true, true } };
    for (const TBasic& b : basics) {
        TFontStyles styles;
        if (b.Bold)
            styles |= TFontStyle::fsBold;
        if (b.Italic)
            styles |= TFontStyle::fsItalic;
        if (AMember.GetFontInfoByStyle(styles))
            continue;
        auto face = std::make_unique<TFontInfo>();
        face->Family = AMember.Family();
        face->StyleName = QString::fromLatin1(b.Name);
        face->SetWeight(b.Weight);
        face->IsBold = b.Bold;
        face->IsItalic = b.Italic;
        // IsUser marks a face made here rather than reported by the loader; the choice of the
        // default below relies on it.
        face->IsUser = true;
        face->DisplayName = AMember.Family() + QStringLiteral("_&_") + face->StyleName;
        list.push_back(std::move(face));
    }

    // Built after sorting and adding, so entry i names the style of face i. Changing the face list
    // later would break that match.
    AMember.WeightStyles().clear();
    for (const auto& f : list)
        AMember.WeightStyles().append(f->StyleName);

    bool any = false;
    // Added faces are passed over here, so a family with only a Light system face gets that as its
    // default and not the added Regular. The first added face is the default only when the loader
    // reported none.
    for (auto& f : list)
        if (!f->IsUser && f->Weight() == 400)
            f->IsDefault = any = true;
    if (!any) {
        auto firstSystem = std::find_if(list.begin(), list.end(), [](const auto& f) { return !f->IsUser; });
        if (firstSystem != list.end())
            (*firstSystem)->IsDefault = true;
        else if (!list.empty())
            list.front()->IsDefault = true;
    }
}

TFontManager* GetFontManager()
{
    // Created on first use, safely across threads, but left empty: someone must call Load before
    // lookups succeed.
    static TFontManager manager;
    return &manager;
}

QFont::Weight ToQFontWeight(TFontWeight AWeight)
{
    // QFont names no weight for SemiLight or UltraBlack, so they share Light and Black. A face of
    // weight 950 therefore becomes UltraBlack and is drawn as Black.
    switch (AWeight) {
    case TFontWeight::Thin: return QFont::Thin;
    case TFontWeight::UltraLight: return QFont::ExtraLight;
    case TFontWeight::Light: return QFont::Light;
    case TFontWeight::SemiLight: return QFont::Light;
    case TFontWeight::Regular: return QFont::Normal;
    case TFontWeight::Medium: return QFont::Medium;
    case TFontWeight::Semibold: return QFont::DemiBold;
    case TFontWeight::Bold: return QFont::Bold;
    case TFontWeight::UltraBold: return QFont::ExtraBold;
    case TFontWeight::Black: return QFont::Black;
    case TFontWeight::UltraBlack: return QFont::Black;
    }
    return QFont::Normal;
}
