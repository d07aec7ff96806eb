/*
 * Reads a JSON catalogue of sample data and draws values from it: names, e-mail addresses, dates,
 * filler text and picture paths. TAutoFitCategorys parses the file for one language into a tree of
 * categories, kinds and entries; a builder made by CreateResourceBuilder finds what the parameters
 * ask for and picks from it. Random picks go through Draw and the current time through Now, so
 * replacing those two sources makes the results repeatable. Names and e-mail parts need a loaded
 * catalogue, while pictures are listed from the "image" folder beside the catalogue file at each
 * request.
 */
#include "editor/canvas/UAutoFitResource.h"

#include "PCommon/Language/UWireLanguage.h"
#include "Tavren/Tavren.AppFolders.h"
#include "Tavren/Tavren.Error.h"
#include "Tavren/Tavren.HandledException.h"
#include "Tavren/Tavren.Logger.h"
#include "Tavren/USysUtils.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImageReader>
#include <QLocale>
#include <QMetaEnum>
#include <QRandomGenerator>
#include <QSaveFile>
#include <algorithm>
#include <cstdlib>
#include <nlohmann/json.hpp>

namespace {

// A catalogue larger than this is not a catalogue; it is refused before it is parsed.
constexpr qint64 kMaxCatalogueSize = qint64(4) << 20;
// Draws of a value already in the list before a repeat is let through: a source with
// fewer different values than asked for still gives the count asked for.
constexpr int kRetriesPerValue = 50;

// One source for the whole process, made on first use and empty until SetAutoFitRandom fills it;
// while it is empty, Draw takes Qt's global generator.
TAutoFitRandom& RandomSource()
{
    static TAutoFitRandom source;
    return source;
}

TAutoFitClock& ClockSource()
{
    static TAutoFitClock source;
    return source;
}

// Gives an index from 0 to ACount - 1. A count of 1 or less gives 0 without asking the source, so
// a scripted source does not use up an answer on it.
int Draw(int ACount)
{
    if (ACount <= 1)
        return 0;
    if (const TAutoFitRandom& r = RandomSource()) {
        const int v = r(ACount);
        // A replaced source may answer out of range. The answer 7 for a count of 5 becomes 4, so
        // callers can index with the result unchecked.
        return std::clamp(v, 0, ACount - 1);
    }
    return int(QRandomGenerator::global()->bounded(quint32(ACount)));
}

// A random integer from ALow to AHigh, both included.
int DrawRange(int ALow, int AHigh)
{
    // Both ends count: 0 to 14 asks Draw for 15 values. With AHigh below ALow the count is 0 or
    // less and the result is ALow.
    return ALow + Draw(AHigh - ALow + 1);
}

QDateTime Now()
{
    if (const TAutoFitClock& c = ClockSource())
        return c();
    return QDateTime::currentDateTime();
}

QString ToQString(const std::string& AText)
{
    return QString::fromUtf8(AText.data(), qsizetype(AText.size()));
}

// The value as text: strings as they are, numbers and the like in their JSON form.
QString ValueText(const TWireJson& AValue)
{
    // Strings are taken out directly because dump would add quotes and escapes. The number 42
    // becomes "42" by way of dump.
    if (AValue.is_string())
        return ToQString(AValue.get<std::string>());
    if (AValue.is_null())
        return QString();
    return ToQString(AValue.dump());
}

const TWireJson& Member(const TWireJson& AObject, const char* AName)
{
    if (!AObject.is_object())
        throw Exception(QStringLiteral("A catalogue entry is not an object."));
    // A missing name throws here, which makes the whole catalogue count as unreadable. The
    // reference points into AObject and lives no longer than it.
    return AObject.at(AName);
}

// A language-keyed text object's entry for the language; empty when missing.
QString Localised(const TWireJson& ATexts, const QString& ALang)
{
    if (!ATexts.is_object())
        throw Exception(QStringLiteral("A caption is not an object of languages."));
    const auto it = ATexts.find(ALang.toStdString());
    return it == ATexts.end() ? QString() : ValueText(*it);
}

QString TitleOf(const TWireJson& AObject, const QString& ALang)
{
    if (!AObject.is_object())
        throw Exception(QStringLiteral("A catalogue entry is not an object."));
    // A missing title is allowed and gives an empty caption; an entry of the wrong shape is not,
    // and throws.
    const auto it = AObject.find("title");
    return it == AObject.end() ? QString() : Localised(*it, ALang);
}

// The object's "items": none when missing, an error when it is no object.
const TWireJson* ItemsOf(const TWireJson& AObject, const char* AFault)
{
    // The ParseJSON methods read the title of the same value first, which has already refused
    // anything but an object. The returned pointer leads into AObject.
    const auto items = AObject.find("items");
    if (items == AObject.end())
        return nullptr;
    if (!items->is_object())
        throw Exception(QString::fromLatin1(AFault));
    return &*items;
}

// The enumerator names are also the keys of the catalogue file, so renaming an enumerator makes
// its entries unfindable. A value without a name gives an empty text.
template <class E>
QString EnumName(E AValue)
{
    return QString::fromLatin1(QMetaEnum::fromType<E>().valueToKey(int(AValue)));
}

// A category name that is one plain folder name: keys of the file cannot reach outside
// the image folder.
bool IsPlainFolderName(const QString& AName)
{
    return !AName.isEmpty() && AName != QLatin1String(".") && AName != QLatin1String("..")
           && !AName.contains(QLatin1Char('/')) && !AName.contains(QLatin1Char('\\'))
           && !AName.contains(QChar(0));
}

// Blanks around a part and empty parts are dropped: "a, ,b" gives "a" and "b". A lone comma
// therefore gives an empty list.
QStringList SplitList(const QString& AText)
{
    QStringList parts;
    for (const QString& p : AText.split(QLatin1Char(',')))
        if (const QString t = p.trimmed(); !t.isEmpty())
            parts << t;
    return parts;
}

QString PickOne(const QStringList& AList)
{
    return AList.isEmpty() ? QString() : AList.at(Draw(int(AList.size())));
}

// ---- filler text ------------------------------------------------------------------------

const char kLetters[] =
    "loremipsumdolorsitametconsectetueradipiscingelitnullamfeugiatturpisatpulvinarvulputateeratliberotristique"
    "tellusnecbibendumodiorisussitametantealiquameratvolutpatnuncauctormaurispretiumquameturnafuscenibhduisrisus"
    "curabitursagittishendreritantealiquameratvolutpatvestibulumeratnullaullamcorpernecrutrumnonnonummyaceratduis"
    "condimentumaugueidmagnasemperrutrumnullamjustoenimconsectetuernecullamcorperacvestibuluminelitproinpedemetus"
    "vulputatenecfermentumfringillavehiculavitaejustofusceconsectetuerrisusanuncaliquamornarewisieumetusinteger"
    "pellentesquequamvelvelitduispulvinar";
// sizeof counts the terminating zero, which is no letter.
constexpr int kLetterCount = int(sizeof(kLetters)) - 1;
static_assert(kLetterCount == 570, "the filler source has 570 letters");
// Draws of a paragraph that came out empty before the text is taken as it stands.
constexpr int kMaxEmptyParagraphs = 1000;

// Each round adds one or two letters until the goal is reached, so a word can be one letter longer
// than its goal: 3 is passed by two pairs, giving 4. A goal of 0 gives an empty word.
QString Word(bool ACapital)
{
    const int goal = DrawRange(0, 14);
    QString word;
    while (word.size() < goal) {
        const int p = DrawRange(1, kLetterCount);
        QString letter = QString(QChar::fromLatin1(kLetters[p - 1]));
        if (ACapital && word.isEmpty())
            letter = QLocale::system().toUpper(letter);
        word += letter;
        // The positions are counted from 1. Up to 568 the following letter comes along, so p = 1
        // gives "lo". Positions 569 and 570 give a single letter, and the terminating zero is not
        // reached.
        if (p <= kLetterCount - 2)
            word += QChar::fromLatin1(kLetters[p]);
    }
    return word;
}

QString Sentence(bool ACapital, bool& ANextCapital)
{
    static const char kMarks[] = {'?', ';', ',', '.', '!'};
    // Gives 2 to 10 words. Some of them may be empty, which shows as several blanks in a row.
    const int n = DrawRange(1, 9) + 1;
    QStringList words;
    for (int i = 0; i < n; ++i)
        words << Word(ACapital && i == 0);
    const char mark = kMarks[Draw(5)];
    // A semicolon or a comma carries the text on, so the next piece starts in lower case.
    ANextCapital = mark == '.' || mark == '?' || mark == '!';
    return words.join(QLatin1Char(' ')) + QChar::fromLatin1(mark) + QLatin1Char(' ');
}

QString Paragraph()
{
    // Gives 0 to 9 sentences. With 0 the text stays empty and gets no indent, which is how
    // NonEmptyParagraph knows that it must draw again.
    const int count = Draw(10);
    QString text;
    bool capital = true;
    for (int i = 0; i < count; ++i) {
        bool next = false;
        text += Sentence(capital, next);
        capital = next;
    }
    text = text.trimmed();
    if (!text.isEmpty())
        text.prepend(QStringLiteral("    "));
    return text;
}

QString NonEmptyParagraph()
{
    QString p;
    // A replaced source that answers 0 each time gives nothing but empty paragraphs. The bound
    // ends the loop then, and the result is empty.
    for (int i = 0; i < kMaxEmptyParagraphs && p.isEmpty(); ++i)
        p = Paragraph();
    return p;
}

// Joins one to five paragraphs and stops early once ALength is reached. The result can stay
// shorter than ALength, so FillerText calls again for the rest.
QString Text(int ALength)
{
    const int slotCount = DrawRange(1, 5);
    QString text;
    for (int i = 0; i < slotCount; ++i) {
        text += NonEmptyParagraph();
        if (text.size() >= ALength)
            break;
    }
    // The lengths are compared without the outer blanks, but a text that fits is returned with its
    // indent, which parts it from text appended before it. With ALength 100, an indent of 4 and 99
    // characters come back as 103; FillerText trims later.
    const QString trimmed = text.trimmed();
    if (trimmed.size() > ALength) {
        QString cut = trimmed.left(ALength);
        // The cut can fall right behind a word. Dropping the blanks there may leave the result
        // shorter than ALength.
        while (!cut.isEmpty() && cut.back().isSpace())
            cut.chop(1);
        return cut;
    }
    return text;
}

} // namespace

// An empty function brings back the built-in generator. Together with GetAutoFitRandom, which
// hands out a copy, a caller can put its own source in for a while and restore the former one.
void SetAutoFitRandom(TAutoFitRandom ARandom) { RandomSource() = std::move(ARandom); }
TAutoFitRandom GetAutoFitRandom() { return RandomSource(); }
void SetAutoFitClock(TAutoFitClock AClock) { ClockSource() = std::move(AClock); }

QString GetAutoFitResourceDir() { return GetAutoFitResource2Folder(); }

// These are the keys under which the catalogue keeps its texts, so they must match the file: "jp"
// stands there, not the ISO code "ja", and both Chinese codes share "zh".
QString AutoFitLanguageKey(TWireLangCode ACode)
{
    switch (ACode) {
    case TWireLangCode::zh_CN:
    case TWireLangCode::zh_TW: return QStringLiteral("zh");
    case TWireLangCode::ja_JP: return QStringLiteral("jp");
    case TWireLangCode::en_US: break;
    }
    return QStringLiteral("en");
}

QString CurrentAutoFitLanguageKey() { return AutoFitLanguageKey(LanguageManager()->CurrentLanguageCode()); }

// ---- categories -----------------------------------------------------------------------

void TResourceChildCategory::ParseJSON(const TWireJson& AObject, const QString& ALang)
{
    FTitle = TitleOf(AObject, ALang);
}

// An entry comes in one of three forms: an object with "items" by language, an object with the
// languages as its own keys, or a plain value for all languages. For "en",
// {"items":{"en":"Tom,Bob"}}, {"en":"Tom,Bob"} and "Tom,Bob" all give the payload "Tom,Bob".
void TStringResourceChildCategory::ParseJSON(const TWireJson& AObject, const QString& ALang)
{
    TResourceChildCategory::ParseJSON(AObject, ALang);
    FItems.clear();
    const TWireJson* items = ItemsOf(AObject, "The entries of a text kind are not an object.");
    if (!items)
        return;
    const QMetaEnum people = QMetaEnum::fromType<TAutoFitPeopleNameType>();
    for (auto it = items->begin(); it != items->end(); ++it) {
        auto entry = std::make_unique<TStringResourceAdditionlInfo>();
        const TWireJson& value = it.value();
        if (value.is_object()) {
            if (value.contains("title"))
                entry->FTitle = Localised(value.at("title"), ALang);
            // Once "items" is there it decides alone: a language missing in it leaves the payload
            // empty, and the entry's own keys are not tried.
            if (const auto payload = value.find("items"); payload != value.end())
                entry->FInfo = Localised(*payload, ALang);
            else if (const auto own = value.find(ALang.toStdString()); own != value.end())
                entry->FInfo = ValueText(*own);
        } else {
            entry->FInfo = ValueText(value);
        }
        const QString key = ToQString(it.key());
        if (FStringDateType == TAutoFitTextDataType::dtPeopleName) {
            // The file names the people kinds by enumerator, while a request carries the number,
            // so the number is stored as the key. An unknown name gives -1 and is stored as 0.
            const int ordinal = people.keyToValue(key.toLatin1().constData());
            entry->FAdditionlInfo = ordinal < 0 ? 0 : ordinal;
        } else {
            entry->FAdditionlInfo = key;
        }
        FItems.push_back(std::move(entry));
    }
}

// A key stored as an int is compared as a number, others as case-sensitive text. The first match
// wins, and nullptr means that there is none. The entry still belongs to this kind.
TStringResourceAdditionlInfo* TStringResourceChildCategory::GetItem(const QVariant& AKey) const
{
    for (const auto& item : FItems) {
        const QVariant& k = item->FAdditionlInfo;
        const bool numeric = k.typeId() == QMetaType::Int;
        if (numeric ? (AKey.canConvert<int>() && AKey.toInt() == k.toInt()) : k.toString() == AKey.toString())
            return item.get();
    }
    return nullptr;
}

void TResourceCategory::ParseJSON(const TWireJson& AObject, const QString& ALang)
{
    FTitle = TitleOf(AObject, ALang);
}

void TStringResourceCategory::ParseJSON(const TWireJson& AObject, const QString& ALang)
{
    TResourceCategory::ParseJSON(AObject, ALang);
    const TWireJson* items = ItemsOf(AObject, "The kinds of a category are not an object.");
    if (!items)
        return;
    // The kinds are looked up by name in this fixed order, which becomes the order of FItems. A
    // kind missing in the file is passed over, and a key that names none of the four is ignored.
    for (TAutoFitTextDataType type : {TAutoFitTextDataType::dtPeopleName, TAutoFitTextDataType::dtDates,
                                      TAutoFitTextDataType::dtEmail, TAutoFitTextDataType::dtText}) {
        const auto it = items->find(EnumName(type).toStdString());
        if (it == items->end())
            continue;
        // The type has to be set before parsing, because ParseJSON chooses number or text keys by
        // it.
        auto child = std::make_unique<TStringResourceChildCategory>(type);
        child->ParseJSON(*it, ALang);
        FItems.push_back(std::move(child));
    }
}

TStringResourceChildCategory* TStringResourceCategory::GetItem(TAutoFitTextDataType AType) const
{
    for (const auto& item : FItems)
        if (auto* child = dynamic_cast<TStringResourceChildCategory*>(item.get()); child && child->FStringDateType == AType)
            return child;
    return nullptr;
}

void TImageResourceCategory::ParseJSON(const TWireJson& AObject, const QString& ALang)
{
    TResourceCategory::ParseJSON(AObject, ALang);
    const TWireJson* items = ItemsOf(AObject, "The kinds of a category are not an object.");
    if (!items)
        return;
    // Unlike the text kinds, the picture kinds are not a fixed set: each key of the file becomes
    // one, under that key as its name.
    for (auto it = items->begin(); it != items->end(); ++it) {
        auto child = std::make_unique<TImageResourceChildCategory>(ToQString(it.key()));
        // The qualified name calls the base version without virtual dispatch, so just the title is
        // read and the child's other content is ignored.
        child->TResourceChildCategory::ParseJSON(it.value(), ALang);
        FItems.push_back(std::move(child));
    }
}

// ---- the catalogue --------------------------------------------------------------------

TAutoFitCategorys::TAutoFitCategorys(const QString& AResourceConfigFile) : FResourceConfigFile(AResourceConfigFile) {}

// Made and loaded on the first call. The test for the instance takes no lock, so the calls belong
// on one thread; DoExtractResource keeps to the static functions for that reason.
TAutoFitCategorys& TAutoFitCategorys::I()
{
    static std::unique_ptr<TAutoFitCategorys> instance;
    if (!instance) {
        instance = std::make_unique<TAutoFitCategorys>(QDir(GetAutoFitResourceDir()).filePath(QStringLiteral("resource.cfg")));
        instance->Reload();
    }
    return *instance;
}

namespace {
// Each failure is an exception: no access, too large, broken JSON or a root that is no object.
// Reload, ReadVersion and IsReadableCatalogue turn it into a result, while Resave passes it on to
// its caller.
TWireJson ReadCatalogueJson(const QString& AFile)
{
    QFile f(AFile);
    if (!f.open(QIODevice::ReadOnly))
        throw Exception(QStringLiteral("Cannot read %1: %2").arg(AFile, f.errorString()));
    // Tested before readAll takes the file into memory. The limit is 4 * 1,048,576 = 4,194,304
    // bytes.
    if (f.size() > kMaxCatalogueSize)
        throw Exception(QStringLiteral("%1 is too large to be a catalogue.").arg(AFile));
    const QByteArray bytes = f.readAll();
    TWireJson root = TWireJson::parse(bytes.constData(), bytes.constData() + bytes.size());
    if (!root.is_object())
        throw Exception(QStringLiteral("%1 holds no object.").arg(AFile));
    return root;
}
} // namespace

// Builds a map of its own and changes no catalogue object. This lets IsReadableCatalogue run it on
// the extraction thread, and an exception halfway leaves no half-filled catalogue behind.
std::map<QString, std::unique_ptr<TResourceCategory>> TAutoFitCategorys::ParseCatalogue(const TWireJson& ARoot,
                                                                                           const QString& ALang)
{
    std::map<QString, std::unique_ptr<TResourceCategory>> cfg;
    // The key is spelled "categorys" in the file as well. It is the one required member; a missing
    // category below it merely has nothing to offer.
    const TWireJson& categories = Member(ARoot, "categorys");
    if (!categories.is_object())
        throw Exception(QStringLiteral("\"categorys\" is not an object."));
    for (TAutoFitType type : {TAutoFitType::ftText, TAutoFitType::ftImage}) {
        const QString key = EnumName(type);
        const auto it = categories.find(key.toStdString());
        if (it == categories.end())
            continue;
        std::unique_ptr<TResourceCategory> category;
        switch (type) {
        case TAutoFitType::ftText: category = std::make_unique<TStringResourceCategory>(); break;
        case TAutoFitType::ftImage: category = std::make_unique<TImageResourceCategory>(); break;
        default: throw Exception(QStringLiteral("No match FitType"));
        }
        category->ParseJSON(*it, ALang);
        cfg[key] = std::move(category);
    }
    return cfg;
}

void TAutoFitCategorys::Reload() { Reload(CurrentAutoFitLanguageKey()); }

// Replaces the whole tree, so pointers taken from GetResourceCfg or TextCategory must not be kept
// across a call. A damaged file is logged and kept in FLastError rather than thrown.
void TAutoFitCategorys::Reload(const QString& ALang)
{
    Clear();
    if (!QFileInfo::exists(FResourceConfigFile))
        return;
    try {
        const TWireJson root = ReadCatalogueJson(FResourceConfigFile);
        if (const auto v = root.find("version"); v != root.end() && v->is_number_integer())
            FVersion = v->get<int>();
        // FCfg changes only after the whole file has parsed, and FIsLoaded is set after that, so a
        // loaded catalogue is a complete one.
        FCfg = ParseCatalogue(root, ALang);
        FIsLoaded = true;
        FLastError.clear();
    } catch (const std::exception& e) {
        // A damaged catalogue offers nothing; the next start puts the packaged one back.
        FVersion = 0;
        Clear();
        FLastError = QString::fromUtf8(e.what());
        TLogger::GetInstance()->Error(QStringLiteral("TAutoFitCategorys.Reload: %1 cannot be read: %2")
                                          .arg(FResourceConfigFile, FLastError));
    }
}

// Reads the file again and changes the version alone, so members that the parser ignores survive.
// A missing file is no error, but one that cannot be read or written throws.
void TAutoFitCategorys::Resave(int ANewVersion)
{
    if (!QFileInfo::exists(FResourceConfigFile))
        return;
    TWireJson root = ReadCatalogueJson(FResourceConfigFile);
    root["version"] = ANewVersion;
    const std::string text = root.dump(2);
    // The old catalogue stays in place until commit succeeds, so a failed write does not damage
    // it.
    QSaveFile f(FResourceConfigFile);
    if (!f.open(QIODevice::WriteOnly) || f.write(text.data(), qint64(text.size())) != qint64(text.size()) || !f.commit())
        throw Exception(QStringLiteral("Cannot write %1: %2").arg(FResourceConfigFile, f.errorString()));
    // Set after the commit, so that the version in memory does not run ahead of the one on disk.
    FVersion = ANewVersion;
}

TResourceCategory* TAutoFitCategorys::GetResourceCfg(TAutoFitType AFitType) const
{
    const auto it = FCfg.find(EnumName(AFitType));
    return it == FCfg.end() ? nullptr : it->second.get();
}

TStringResourceCategory* TAutoFitCategorys::TextCategory() const
{
    // A missing category arrives as nullptr, and dynamic_cast passes that on, so callers need just
    // one test.
    return dynamic_cast<TStringResourceCategory*>(GetResourceCfg(TAutoFitType::ftText));
}

// No version, a version that is no integer and a file that cannot be read all give 0.
int TAutoFitCategorys::ReadVersion(const QString& AFile)
{
    try {
        const TWireJson root = ReadCatalogueJson(AFile);
        const auto v = root.find("version");
        return v != root.end() && v->is_number_integer() ? v->get<int>() : 0;
    } catch (const std::exception&) {
        // A file that does not read has no version: the built-in one wins.
        LogHandledException(QStringLiteral("TAutoFitCategorys.ReadVersion"), TLevel::Debug());
        return 0;
    }
}

bool TAutoFitCategorys::IsReadableCatalogue(const QString& AFile)
{
    try {
        // The whole tree is built and thrown away, so faults deep inside an entry are found too. A
        // text missing in "en" is no fault, as it merely comes out empty.
        ParseCatalogue(ReadCatalogueJson(AFile), QStringLiteral("en"));
        return true;
    } catch (const std::exception&) {
        // The documented answer for a file that does not read.
        LogHandledException(QStringLiteral("TAutoFitCategorys.IsReadableCatalogue"), TLevel::Debug());
        return false;
    }
}

// ---- builders -------------------------------------------------------------------------

TAutoFitResourceBuilder::TAutoFitResourceBuilder(TAutoFitCategorys* ACatalogue) : FCatalogue(ACatalogue) {}

TAutoFitCategorys* TAutoFitResourceBuilder::Catalogue() const
{
    // Without a catalogue of its own the builder asks for the shared one at each call, so it sees
    // what a reload has brought.
    return FCatalogue ? FCatalogue : &TAutoFitCategorys::I();
}

int TAutoFitResourceBuilder::Random(int ACount) { return Draw(ACount); }

QString TAutoFitResourceBuilder::GetResource(const TAutoFitParams&) { return QString(); }

QStringList TAutoFitResourceBuilder::GetResources(const TAutoFitParams&, int) { return {}; }

// Goes from the category to the kind to the entry, and a gap at any level gives an empty text.
// AKey is an int for people's names and a text for the other kinds.
QString TAutoFitStringResourceBuilder::PayloadOf(TAutoFitTextDataType AType, const QVariant& AKey) const
{
    TStringResourceCategory* text = Catalogue()->TextCategory();
    TStringResourceChildCategory* child = text ? text->GetItem(AType) : nullptr;
    TStringResourceAdditionlInfo* entry = child ? child->GetItem(AKey) : nullptr;
    return entry ? entry->FInfo : QString();
}

// An empty result means that there is nothing to put in for this request; the callers test for it
// and leave the component as it is.
QString TAutoFitStringResourceBuilder::GetResource(const TAutoFitParams& AParams)
{
    switch (AParams.StringDataType) {
    case TAutoFitTextDataType::dtPeopleName: {
        const int kind = AParams.AdditionalInfo.toInt();
        // Both lists are pooled before the pick, so three male names and one female name give a
        // male one in 3 of 4 draws. If one list is missing, the comma left over is dropped by
        // SplitList.
        const QString names = kind == int(TAutoFitPeopleNameType::ptBoth)
                                  ? PayloadOf(AParams.StringDataType, int(TAutoFitPeopleNameType::ptMale)) + QLatin1Char(',')
                                        + PayloadOf(AParams.StringDataType, int(TAutoFitPeopleNameType::ptFamale))
                                  : PayloadOf(AParams.StringDataType, kind);
        return PickOne(SplitList(names));
    }
    case TAutoFitTextDataType::dtDates: {
        const QString format = AParams.AdditionalInfo.toString();
        if (format.isEmpty())
            return QString();
        QDateTime d = Now();
        // Goes back from now by up to 9 years, 11 months, 29 days, 23 hours, 59 minutes and 59
        // seconds. Draws of 2, 3 and 5 take off 24 months, 3 months and 5 days. When the month
        // reached is too short, addMonths takes its last day: 31 May less 3 months is the end of
        // February.
        d = d.addMonths(-12 * Draw(10));
        d = d.addMonths(-Draw(12));
        d = d.addSecs(-qint64(86400) * Draw(30));
        d = d.addSecs(-qint64(3600) * Draw(24));
        d = d.addSecs(-qint64(60) * Draw(60));
        d = d.addSecs(-qint64(Draw(60)));
        return FormatAutoFitDate(d, format, FHasLanguage ? FLanguage : LanguageManager()->CurrentLanguageCode());
    }
    case TAutoFitTextDataType::dtEmail: {
        const QString name = PickOne(SplitList(PayloadOf(AParams.StringDataType, QStringLiteral("names"))));
        QString pattern = PickOne(SplitList(PayloadOf(AParams.StringDataType, QStringLiteral("domain"))));
        // A pattern without "%s" has no place for the name and gives nothing. For "a%sb" the place
        // is 1, and the name "Tom" makes it "atomb".
        const qsizetype at = pattern.indexOf(QLatin1String("%s"));
        if (name.isEmpty() || at < 0)
            return QString();
        // The name goes where "%s" stands; nothing else of the pattern is read as a format.
        return pattern.replace(at, 2, QLocale::system().toLower(name));
    }
    case TAutoFitTextDataType::dtText: return FillerText(AParams);
    }
    return QString();
}

QString TAutoFitStringResourceBuilder::FillerText(const TAutoFitParams& AParams)
{
    const int maxLength = AParams.TextLength.MaxLength;
    const int low = std::min(AParams.TextLength.MinLength, maxLength);
    // The upper end is left out: 10 and 20 give 10 to 19. Swapped limits of 20 and 10 give the
    // same, and the cut to MaxLength below then brings the text down to 10. Equal limits give that
    // length itself.
    const int target = low + Draw(std::abs(maxLength - AParams.TextLength.MinLength));
    // Also keeps a negative length from left(), which would return the whole text for it.
    if (maxLength <= 0)
        return QString();
    QString text;
    // The drawn target counts for this branch alone. A single paragraph keeps its own length and
    // is limited by MaxLength only.
    if (AParams.NeedMultiText) {
        text = Text(target);
        // Each round asks for just what is still missing. The bound ends the loop when a replaced
        // source keeps giving empty paragraphs.
        for (int i = 0; i < kMaxEmptyParagraphs && text.size() < target; ++i)
            text += Text(target - int(text.size()));
        text = text.trimmed();
        // Cutting can leave a blank at the end, hence the second trim.
        if (text.size() > maxLength)
            text = text.left(maxLength).trimmed();
    } else {
        // A paragraph of no sentence would empty the component: draw one with words.
        text = NonEmptyParagraph().trimmed();
        if (text.size() >= maxLength)
            text = text.left(maxLength);
    }
    return text;
}

// Gives different values as long as the source has them, then lets repeats in to reach the count.
// With three names and five components, three different names come first, then repeats are refused
// until the allowance is used up, and two of them fill the list.
QStringList TAutoFitStringResourceBuilder::GetResources(const TAutoFitParams& AParams, int ACount)
{
    QStringList list;
    int refused = 0;
    // One allowance for the whole list: a count of 4 allows 200 refused draws, shared by repeats
    // and empty values.
    const int maxRefused = kRetriesPerValue * std::max(ACount, 1);
    while (list.size() < ACount) {
        const QString value = GetResource(AParams);
        if (value.isEmpty()) {
            // The resources give nothing for this request.
            if (++refused > maxRefused || list.isEmpty())
                break;
            continue;
        }
        const bool repeat = list.contains(value);
        // Below a count of 30 all values should differ. From 30 on only the first 30 must, so for
        // 100 components repeats are free after the thirtieth value.
        const bool refuse = repeat && (ACount < 30 ? true : list.size() < 30);
        if (refuse && ++refused <= maxRefused)
            continue;
        list << value;
    }
    return list;
}

TAutoFitImageResourceBuilder::TAutoFitImageResourceBuilder(TAutoFitCategorys* ACatalogue)
    : TAutoFitResourceBuilder(ACatalogue)
{
    // Fixed when the builder is made; one made earlier keeps its folder when the catalogue moves
    // to another file.
    FSourceDirectory = QFileInfo(Catalogue()->ResourceConfigFile()).dir().filePath(QStringLiteral("image"));
}

QStringList TAutoFitImageResourceBuilder::Candidates(const QString& ACategory) const
{
    QStringList files;
    // The category becomes part of a path, so its name is tested before any folder is opened.
    if (!IsPlainFolderName(ACategory) || !QFileInfo(FSourceDirectory).isDir())
        return files;
    const QDir source(FSourceDirectory);
    // Pictures of the folder and of its "_e" companion go into one list, and either folder may be
    // missing.
    for (const QString& folder : {ACategory, ACategory + QStringLiteral("_e")}) {
        const QDir dir(source.filePath(folder));
        if (!dir.exists())
            continue;
        // Sorted by name, so the same draw gives the same picture whatever order the file system
        // lists them in.
        for (const QFileInfo& f : dir.entryInfoList(QDir::Files, QDir::Name)) {
            // A damaged or foreign file would leave the component without its picture.
            if (QImageReader(f.absoluteFilePath()).canRead())
                files << f.absoluteFilePath();
            else
                TLogger::GetInstance()->Error(
                    QStringLiteral("TAutoFitImageResourceBuilder: %1 is no readable picture.").arg(f.absoluteFilePath()));
        }
    }
    return files;
}

QString TAutoFitImageResourceBuilder::GetResource(const TAutoFitParams& AParams)
{
    return PickOne(Candidates(AParams.ImageCategory));
}

QStringList TAutoFitImageResourceBuilder::GetResources(const TAutoFitParams& AParams, int ACount)
{
    // Listed once for the whole request, since Candidates opens each picture file to test it.
    const QStringList candidates = Candidates(AParams.ImageCategory);
    QStringList list;
    if (candidates.isEmpty())
        return list;
    // Every picture once, in random order, before any comes again.
    QStringList unused;
    // With 3 pictures and 7 components, two full rounds of three are followed by one picture from
    // a third. The last picture of a round can also be the first of the next.
    while (list.size() < ACount) {
        if (unused.isEmpty())
            unused = candidates;
        list << unused.takeAt(Draw(int(unused.size())));
    }
    return list;
}

// A null ACatalogue makes the builder use the shared catalogue. A value outside the two fit types
// throws, so the result is not null.
std::unique_ptr<TAutoFitResourceBuilder> CreateResourceBuilder(TAutoFitType AFitType, TAutoFitCategorys* ACatalogue)
{
    switch (AFitType) {
    case TAutoFitType::ftText: return std::make_unique<TAutoFitStringResourceBuilder>(ACatalogue);
    case TAutoFitType::ftImage: return std::make_unique<TAutoFitImageResourceBuilder>(ACatalogue);
    }
    throw Exception(QStringLiteral("Unkown fitType"));
}

// ---- dates ----------------------------------------------------------------------------

QString FormatAutoFitDate(const QDateTime& ADate, const QString& AFormat, TWireLangCode ALanguage)
{
    const bool eastern = ALanguage == TWireLangCode::zh_CN || ALanguage == TWireLangCode::zh_TW
                         || ALanguage == TWireLangCode::ja_JP;
    // Only whether these capital letters occur matters here. The rest of the format, its order
    // included, is not used: the output runs year, month, then the day with "R" and the weekday
    // with "X".
    if (eastern && (AFormat.contains(QLatin1Char('N')) || AFormat.contains(QLatin1Char('S')))) {
        const auto list = [](TWireMessageID AId) { return MessageTexts[AId].split(QLatin1Char(',')); };
        // The index counts from 0. Where a translated list is too short, the plain number stands
        // in: index 4 in a list of 3 gives "5".
        const auto entry = [](const QStringList& AList, int AIndex) {
            return AIndex >= 0 && AIndex < AList.size() ? AList.at(AIndex) : QString::number(AIndex + 1);
        };
        const QStringList digits = list(msgAutoFitTextNum);
        QString text;
        // The year is spelled digit by digit, so 2024 takes the entries 2, 0, 2 and 4. The list
        // must therefore begin with zero; a missing entry leaves the plain digit.
        for (QChar c : QString::number(ADate.date().year()))
            text += digits.value(c.digitValue(), QString(c));
        text += MessageTexts[msgAutoFitYearUnit];
        text += entry(list(msgAutoFitMonthText), ADate.date().month() - 1) + MessageTexts[msgAutoFitMothUnit];
        if (AFormat.contains(QLatin1Char('R')))
            text += entry(list(msgAutoFitDateText), ADate.date().day() - 1) + MessageTexts[msgAutoFitDateUnit];
        // Qt counts Monday as 1, so the list of weekdays has to begin with Monday.
        if (AFormat.contains(QLatin1Char('X')))
            text += entry(list(msgAutoFitWeekText), ADate.date().dayOfWeek() - 1);
        return text;
    }
    // One rendering in every case: a format with both a date and a time already holds the
    // time, and a second, appended time would only repeat it.
    return FormatDateTimeClassic(AFormat, ADate);
}
