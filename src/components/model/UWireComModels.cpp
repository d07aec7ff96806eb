/*
 * Builds component models from a JSON catalogue, owns them in a single manager and hands them out
 * by type ID. The order of calls is Init, which drops the old models and sets the skin, then Load,
 * which parses the entries, fills the ID index and rebuilds the search entries and the platform
 * list. Each model reads the skin back from the manager, so the skin must be set before models are
 * built. Titles, thumbnails and skin pictures are found on first use under a lock in the model,
 * with atomics for the quick checks made outside it. The manager's own lists have no lock, so
 * loading and clearing must not overlap with look-ups on other threads.
 */
#include "components/model/UWireComModels.h"
#include "components/model/UAppRes.h"
#include "Tavren/Tavren.Error.h"
#include "Tavren/Tavren.SystemUtils.h"
#include "Libs/KvComs/UPromptRoutines.h"
#include "Tavren/Tavren.HandledException.h"

#include <QFileInfo>
#include <nlohmann/json.hpp>
#include <QPainter>

// The name serves twice: as the member of a catalogue entry that holds the skin's pictures, and as
// a folder name in the resource paths. Renaming one therefore means renaming the other.
QString SkinFamilyName(TWireComponentSkinType ASkin)
{
    switch (ASkin) {
    case TWireComponentSkinType::WcSketch: return QStringLiteral("sketch");
    case TWireComponentSkinType::WcWireframe: return QStringLiteral("wireframe");
    default: return {};
    }
}

QString ComTitleKey(const QString& ATypeID)
{
    // Case is kept, so "Button (Round)" becomes "ComTitleButtonRound".
    QString id = ATypeID;
    id.remove('(').remove(')').remove(' ');
    return QStringLiteral("ComTitle") + id;
}

static QString WithoutExtension(const QString& AFile)
{
    // Only the last extension goes: "a.b.png" gives "a.b". A name whose only dot comes first, such
    // as ".png", is kept whole instead of becoming empty.
    const int dot = AFile.lastIndexOf('.');
    return dot > 0 ? AFile.left(dot) : AFile;
}

static QRectF RectOfLTRB(const TWireJson& AData)
{
    // Right and bottom are coordinates, not sizes: left 10 and right 90 give a width of 80.
    return QRectF(QPointF(double(JsonMemberInt(AData, "left")), double(JsonMemberInt(AData, "top"))),
                  QPointF(double(JsonMemberInt(AData, "right")), double(JsonMemberInt(AData, "bottom"))));
}

static QString SkinFolder()
{
    return QStringLiteral("components/") + SkinFamilyName(TWireComModelManager::Instance().ComponentSkinType());
}

// ---- TWireModelAssetData ----

TWireModelAssetData::TWireModelAssetData(const TWireJson& AData)
    : FSourceID(JsonMemberString(AData, "source")), FScale9(RectOfLTRB(AData)),
      FData(std::make_unique<const TWireJson>(AData))
{
}

// Defined here because destroying FData needs the full JSON type, which the header does not pull
// in.
TWireModelAssetData::~TWireModelAssetData() = default;

QImage TWireModelAssetData::GetResourceBitmap() const
{
    TResourceManager& cache = GetResourceManager();
    if (cache.Contains(FSourceID))
        return cache.GetBmpData(FSourceID);
    // Kept premultiplied: pages paint that format without converting it on every paint.
    const QImage img = LoadImageFromResourcePath(SkinFolder() + '/' + WithoutExtension(FSourceID))
                           .convertToFormat(QImage::Format_ARGB32_Premultiplied);
    // The result is stored whatever the load gave, a null image included.
    cache.AddBitmap(FSourceID, img);
    return img;
}

QImage TWireModelAssetData::GetResourceBitmap(TAlphaColor AColor) const
{
    // The recoloured picture has a key of its own: one shared key would hand every
    // caller the picture of whoever asked first.
    const QString key = FSourceID + QStringLiteral("#") + QString::number(AColor, 16).toUpper();
    TResourceManager& cache = GetResourceManager();
    if (cache.Contains(key))
        return cache.GetBmpData(key);
    // Starts from the picture in the resources, not from the cached plain one, which is
    // premultiplied.
    QImage img = LoadImageFromResourcePath(SkinFolder() + '/' + WithoutExtension(FSourceID));
    if (!img.isNull()) {
        // The loop below writes whole 32-bit pixels with plain, not premultiplied, colour values,
        // so the picture must be in this format before its lines are cast to QRgb.
        img = img.convertToFormat(QImage::Format_ARGB32);
        const QRgb c = QRgb(AColor);
        for (int y = 0; y < img.height(); ++y) {
            QRgb* line = reinterpret_cast<QRgb*>(img.scanLine(y));
            // Only fully opaque pixels change, and they take AColor's alpha as well.
            // Half-transparent pixels, such as smoothed edges, keep their own colour.
            for (int x = 0; x < img.width(); ++x)
                if (qAlpha(line[x]) == 255)
                    line[x] = c;
        }
    }
    cache.AddBitmap(key, img);
    return img;
}

// ---- TWireComModel ----

TWireComModel::TWireComModel(const TWireJson& AData) : FData(std::make_unique<const TWireJson>(AData))
{
    FTypeID = JsonMemberString(*FData, "ID");
    // Takes the assets of the skin current at this moment; they do not follow a later change of
    // skin. Elements without a "source" are passed over, among them a first element that only
    // carries the "bg" skin picture.
    if (const TWireJson* family = SkinFamily(); family && family->is_array())
        for (const TWireJson& el : *family)
            if (!JsonMemberString(el, "source").isEmpty())
                FAssetDatas.push_back(std::make_unique<TWireModelAssetData>(el));
    if (const TWireJson* platforms = FindJsonMember(*FData, "platform"); platforms && platforms->is_array()) {
        for (const TWireJson& el : *platforms) {
            const QString owner = JsonMemberString(el, "owner");
            // "all" replaces whatever was gathered before it and makes the rest of the list
            // irrelevant.
            if (owner == QLatin1String("all")) {
                FSupportPlatforms = TWirePlatforms::All();
                break;
            }
            // The flag tells a real "mobile" match from the fallback value, so an unknown owner
            // name adds no platform.
            bool ok = false;
            const TWirePlatform p = WireEnumFromName<TWirePlatform>(owner, TWirePlatform::WtMobile, &ok);
            if (ok)
                FSupportPlatforms.Include(p);
        }
    }
    if (const TWireJson* classify = FindJsonMember(*FData, "classify")) {
        // An unknown category leaves FClassify unset, which also keeps the model out of the quick
        // search.
        bool ok = false;
        const TWireComsClassify c =
            WireEnumFromName<TWireComsClassify>(JsonMemberString(*classify, "owner"), TWireComsClassify::WcBasic, &ok);
        if (ok)
            FClassify = c;
    }
    // Read once: every component made of this model asks for them.
    FPadding = QMarginsF(double(JsonMemberInt(*FData, "paddingLeft")), double(JsonMemberInt(*FData, "paddingTop")),
                         double(JsonMemberInt(*FData, "paddingRight")), double(JsonMemberInt(*FData, "paddingBottom")));
    // Resolves the fallbacks of ByPlatform once for each platform, so that later size queries are
    // plain array reads.
    for (int p = 0; p < kPlatformCount; ++p) {
        FMeasureW[p] = ByPlatform("measureWidth", TWirePlatform(p));
        FMeasureH[p] = ByPlatform("measureHeight", TWirePlatform(p));
    }
}

TWireComModel::~TWireComModel() = default;

const TWireJson* TWireComModel::SkinFamily() const
{
    // The result points into FData, so it stays valid as long as the model does. A skin without a
    // family name gives null, which callers treat like an entry without pictures.
    const QString name = SkinFamilyName(TWireComModelManager::Instance().ComponentSkinType());
    if (name.isEmpty())
        return nullptr;
    return FindJsonMember(*FData, name.toLatin1().constData());
}

QString TWireComModel::GetDisplayName()
{
    // The quick path takes no lock. Acquire here pairs with the release store below, so a thread
    // that sees the pointer also sees the finished string.
    if (const QString* published = FPublishedName.load(std::memory_order_acquire))
        return *published;
    std::lock_guard<std::mutex> lock(FLazyLock);
    if (FDisplayName.isEmpty()) {
        // The look-up runs while FLazyLock is held, and that mutex is not recursive: the title
        // function must not ask this same model for its name or pictures.
        QString text = TWireComModelManager::Instance().LookupTitle(ComTitleKey(FTypeID));
        if (text.isEmpty())
            text = JsonMemberString(*FData, "title"); // the built-in English title
        // Nothing has been cached at this point, so the next call tries the look-up again.
        if (text.isEmpty())
            throw Exception(QStringLiteral("Display name is null."));
        FDisplayName = text;
    }
    // A thread that waited for the lock may find the name already published; without this test it
    // would add a second copy. Relaxed order is enough because the pointer is only written under
    // the lock.
    if (!FPublishedName.load(std::memory_order_relaxed)) {
        FPublishedNames.push_back(std::make_unique<const QString>(FDisplayName));
        FPublishedName.store(FPublishedNames.back().get(), std::memory_order_release);
    }
    return FDisplayName;
}

int TWireComModel::ByPlatform(const char* AKey, TWirePlatform APlatform) const
{
    // Pads share the "mobile" group. Custom pages have no group and go straight to the value at
    // the top of the entry.
    const char* group = nullptr;
    switch (APlatform) {
    case TWirePlatform::WtMobile:
    case TWirePlatform::WtPad: group = "mobile"; break;
    case TWirePlatform::WtWeb: group = "web"; break;
    case TWirePlatform::WtDesktop: group = "desktop"; break;
    case TWirePlatform::WtBlank: group = "blank"; break;
    case TWirePlatform::WtCustom: break;
    }
    // Zero counts as not given: with measureWidth 0 under "mobile" and 120 at the top level, a
    // phone page gets 120. A group therefore cannot set a value back to zero.
    if (group)
        if (const TWireJson* g = FindJsonMember(*FData, group))
            if (const qint64 v = JsonMemberInt(*g, AKey))
                return int(v);
    return int(JsonMemberInt(*FData, AKey));
}

int TWireComModel::GetMeasureWidthByPlatform(TWirePlatform APlatform) const
{
    const int p = int(APlatform);
    // A platform value outside the table is still answered, from the top level of the entry,
    // rather than read past the array.
    return p >= 0 && p < kPlatformCount ? FMeasureW[p] : ByPlatform("measureWidth", APlatform);
}

int TWireComModel::GetMeasureHeightByPlatform(TWirePlatform APlatform) const
{
    const int p = int(APlatform);
    return p >= 0 && p < kPlatformCount ? FMeasureH[p] : ByPlatform("measureHeight", APlatform);
}

int TWireComModel::GetTextSizeByPlatform(TWirePlatform APlatform) const
{
    const int v = ByPlatform("textSize", APlatform);
    // An absent size and a size of zero both mean 12.
    return v == 0 ? 12 : v;
}

float TWireComModel::GetBackgroundAlpha() const { return float(JsonMemberFloat(*FData, "backgroundAlpha")); }
float TWireComModel::GetBorderAlpha() const { return float(JsonMemberFloat(*FData, "borderAlpha")); }

float TWireComModel::GetTextAlpha() const
{
    const double v = JsonMemberFloat(*FData, "textAlpha");
    // Zero means opaque here, so an entry cannot ask for invisible text. The background and border
    // alphas keep their zero.
    return v == 0 ? 1.0f : float(v);
}

quint32 TWireComModel::ReadColor(const char* AKey, quint32 ADefault) const
{
    // A missing member and an unreadable one differ: the first gives ADefault, the second 0.
    // "FF8000" reads as 0xFF8000, while "#FF8000" does not parse and gives 0, even for the
    // background whose default is white.
    const TWireJson* v = FindJsonMember(*FData, AKey);
    if (!v)
        return ADefault;
    bool ok = false;
    const quint32 c = JsonMemberString(*FData, AKey).trimmed().toUInt(&ok, 16);
    return ok ? c : 0;
}

quint32 TWireComModel::GetBackgroundColor() const { return ReadColor("backgroundColor", 0xFFFFFF); }
quint32 TWireComModel::GetBorderColor() const { return ReadColor("borderColor", 0); }
quint32 TWireComModel::GetTextColor() const { return ReadColor("textColor", 0); }
quint32 TWireComModel::GetInterlaceColor() const { return ReadColor("interlaceColor", 0); }
bool TWireComModel::GetIsParseText() const { return JsonMemberBool(*FData, "isParseText"); }
bool TWireComModel::GetIsMultilineText() const { return JsonMemberBool(*FData, "isMultilineText"); }

// Takes no lock, so LoadAssetBitmap can call it while holding FLazyLock. The rectangle comes from
// the same first element as the "bg" picture it divides; an empty result means the picture has no
// border pieces.
QRectF TWireComModel::GetScale9ContentRect() const
{
    const TWireJson* family = SkinFamily();
    if (!family || !family->is_array() || family->empty())
        return {};
    const TWireJson& first = family->front();
    if (JsonMemberString(first, "bg").isEmpty())
        return {};
    return RectOfLTRB(first);
}

void TWireComModel::ResetDisplayName()
{
    std::lock_guard<std::mutex> lock(FLazyLock);
    FDisplayName.clear();
    // Sends readers back to the locked path, where the title is looked up again. The old string
    // stays in FPublishedNames, so each reset followed by a new request adds one string to the
    // model.
    FPublishedName.store(nullptr, std::memory_order_release);
}

void TWireComModel::LoadThumbs() const
{
    if (FThumbsLoaded)
        return;
    // Type "Button" in the sketch skin gives "thumbs/sketch/button", and "thumbs/sketch/button_2x"
    // for the double size.
    const QString stem = QStringLiteral("thumbs/") + SkinFamilyName(TWireComModelManager::Instance().ComponentSkinType())
        + '/' + FTypeID.toLower();
    FThumbBmp = LoadImageFromResourcePath(stem);
    if (JsonMemberBool(*FData, "use-2x"))
        FThumBmp2x = LoadImageFromResourcePath(stem + QStringLiteral("_2x"));
    // Set whatever the loads gave, so a missing thumbnail is not searched for again at each paint.
    FThumbsLoaded = true;
}

QImage TWireComModel::ThumbBmp() const
{
    std::lock_guard<std::mutex> lock(FLazyLock);
    LoadThumbs();
    return FThumbBmp;
}

// Null unless the entry sets "use-2x"; callers have to fall back to ThumbBmp themselves.
QImage TWireComModel::ThumbBmp2x() const
{
    std::lock_guard<std::mutex> lock(FLazyLock);
    LoadThumbs();
    return FThumBmp2x;
}

QImage TWireComModel::AssetBmp() const
{
    // Must come before the lock: LoadAssetBitmap takes FLazyLock itself and would deadlock if it
    // were already held.
    if (!IsAssetBitmapLoaded())
        const_cast<TWireComModel*>(this)->LoadAssetBitmap();
    std::lock_guard<std::mutex> lock(FLazyLock);
    return FAssetBmp;
}

void TWireComModel::ReleaseAssetBitmap()
{
    std::lock_guard<std::mutex> lock(FLazyLock);
    // An image handed out by AssetBmp shares its pixels with FAssetBmp, so it is not detached
    // while a caller keeps that copy. Dropping it then would free no memory and only cost a second
    // load.
    if (!FAssetLoaded.load(std::memory_order_relaxed) || !FAssetBmp.isDetached())
        return;
    FAssetLoaded.store(false, std::memory_order_release);
    FAssetBmp = QImage();
}

QMarginsF TWireComModel::GetPadding()
{
    return FPadding;
}

void TWireComModel::LoadAssetBitmap()
{
    // A model without a skin picture for the current skin is asked again for every
    // component made of it: remember the answer for that skin.
    const int skin = int(TWireComModelManager::Instance().ComponentSkinType());
    // Compares with the current skin, so a "no picture" answer from one skin does not hold for
    // another. Such a model never counts as loaded, which is why GetModel comes here on each call.
    if (FNoAssetSkin.load(std::memory_order_acquire) == skin)
        return;
    std::lock_guard<std::mutex> lock(FLazyLock);
    // Asked again under the lock, as another thread may have finished the load while this one
    // waited.
    if (FAssetLoaded.load(std::memory_order_relaxed))
        return;
    const TWireJson* family = SkinFamily();
    if (!family || !family->is_array() || family->empty()) {
        FNoAssetSkin.store(skin, std::memory_order_release);
        return;
    }
    const QString bg = JsonMemberString(family->front(), "bg");
    if (bg.isEmpty()) {
        FNoAssetSkin.store(skin, std::memory_order_release);
        return;
    }
    // Kept premultiplied: pages paint that format without converting it on every paint.
    FAssetBmp = LoadImageFromResourcePath(SkinFolder() + '/' + WithoutExtension(bg))
                    .convertToFormat(QImage::Format_ARGB32_Premultiplied);
    const QRectF c = GetScale9ContentRect();
    // Loaded again after a release, the same picture gives the same pieces: they are not
    // written again under readers on other threads.
    if (c.width() == 0 || c.height() == 0 || FPiecesSet) {
        // Without a stretch rectangle the picture still counts as loaded; the border pieces just
        // stay empty.
        FAssetLoaded.store(true, std::memory_order_release);
        return;
    }
    // The sides come first because the corners borrow their sizes. For a 100 by 60 picture with
    // left 10, top 8, right 90 and bottom 50, FL is 10 by 42 at (0, 8), FR 10 by 42 at (90, 8), FT
    // 80 by 8 at (10, 0) and FB 80 by 10 at (10, 50). The corner FRB is then 10 by 10 at (90, 50).
    const double W = FAssetBmp.width(), H = FAssetBmp.height();
    FL = QRectF(0, c.top(), c.left(), c.bottom() - c.top());
    FR = QRectF(c.right(), c.top(), W - c.right(), FL.height());
    FT = QRectF(c.left(), 0, c.right() - c.left(), c.top());
    FB = QRectF(c.left(), c.bottom(), FT.width(), H - c.bottom());
    FLT = QRectF(0, 0, FL.width(), FT.height());
    FLB = QRectF(0, FB.top(), FL.width(), FB.height());
    FRT = QRectF(FR.left(), 0, FR.width(), FT.height());
    FRB = QRectF(FR.left(), FB.top(), FR.width(), FB.height());
    FPiecesSet = true;
    // Must stay the last write: a thread that sees the flag set without locking relies on the
    // bitmap and the pieces being complete.
    FAssetLoaded.store(true, std::memory_order_release);
}

// ---- TWireComModelManager ----

TWireComModelManager& TWireComModelManager::Instance()
{
    static TWireComModelManager manager;
    return manager;
}

void TWireComModelManager::Init(TWireComponentSkinType AComponentSkinType)
{
    // Comes first because it also empties FCommonPieces, filled below. Afterwards the catalogue is
    // empty, so a load has to follow before a type can be found.
    Clear();
    FComponentSkinType = AComponentSkinType;
    const QString folder = QStringLiteral("components/") + SkinFamilyName(AComponentSkinType) + QStringLiteral("/commons/");
    for (const char* name : {"separator", "CheckMark", "Dot", "HLine_1", "VLine_1"})
        FCommonPieces.insert(QLatin1String(name), LoadImageFromResourcePath(folder + QLatin1String(name)));
}

QImage TWireComModelManager::CommonPiece(const QString& AName) const
{
    return FCommonPieces.value(AName);
}

bool TWireComModelManager::Load()
{
    bool found = false;
    const QByteArray text = ReadBuiltInResource(QStringLiteral("COMSMODEL"), &found);
    // Without the resource, nothing is parsed and the present catalogue stays as it is.
    return found && LoadFromText(text);
}

bool TWireComModelManager::LoadFromText(const QByteArray& AText)
{
    try {
        const TWireJson root = TWireJson::parse(RelaxJsonText(AText).toStdString());
        const TWireJson* list = FindJsonMember(root, "comModels");
        if (!list || !list->is_array())
            return false;
        // Entries are added to those already held; only Clear empties the list.
        for (const TWireJson& el : *list) {
            if (!el.is_object())
                return false;
            FAllModels.push_back(std::make_unique<TWireComModel>(el));
            TWireComModel* added = FAllModels.back().get();
            // With the IDs Button, Label, Button the index keeps 0 for Button. The third entry
            // stays in FAllModels but cannot be reached by ID.
            if (!FModelByTypeID.contains(added->GetTypeID()))
                FModelByTypeID.insert(added->GetTypeID(), int(FAllModels.size()) - 1);
            // Makes remembered slots out of date, so that a type remembered as unknown is looked
            // up again now that it may exist.
            ++FGeneration;
        }
        // Asks each classified model for its title, which is then cached. The title look-up and
        // language should be set before loading; after a later change, reset the names and then
        // build these entries again.
        LoadQuickSearchEntry();
        FilterModels();
        return true;
    } catch (const std::exception&) {
        LogHandledException(QStringLiteral("TWireComModelManager.LoadFromText"));
        return false;
    }
}

TWireComModel* TWireComModelManager::FindModel(const QString& ATypeID) const
{
    // The pointer is borrowed from FAllModels. Adding models does not move them, but Clear
    // destroys them.
    const int index = FModelByTypeID.value(ATypeID, -1);
    return index >= 0 ? FAllModels[size_t(index)].get() : nullptr;
}

TWireComModel* TWireComModelManager::GetModel(const QString& ATypeID)
{
    TWireComModel* m = FindModel(ATypeID);
    if (m && !m->IsAssetBitmapLoaded())
        m->LoadAssetBitmap();
    return m;
}

// The slot does not record which type it was filled for, so using one slot for two types would
// return the first type's model for both.
TWireComModel* TWireComModelManager::GetModel(const QString& ATypeID, std::atomic<quint64>& ASlot)
{
    // The slot holds the generation (high half) and the index + 1 (0: no entry) in one
    // word, so a reader on another thread never pairs one generation with another's index.
    const quint64 generation = FGeneration.load(std::memory_order_acquire);
    const quint64 slot = ASlot.load(std::memory_order_acquire);
    int index = -1;
    // Index 2 found in generation 5 is kept as 0x0000000500000003. The generation starts at 1, so
    // a fresh zero slot does not match and leads to a look-up. A low half of 0 gives index -1, so
    // unknown types are remembered too.
    if ((slot >> 32) == generation) {
        index = int(quint32(slot)) - 1;
    } else {
        index = FModelByTypeID.value(ATypeID, -1);
        ASlot.store((generation << 32) | quint32(index + 1), std::memory_order_release);
    }
    TWireComModel* m = index >= 0 ? FAllModels[size_t(index)].get() : nullptr;
    if (m && !m->IsAssetBitmapLoaded())
        m->LoadAssetBitmap();
    return m;
}

void TWireComModelManager::AddHistory(TWireComModel* AModel)
{
    if (AModel)
        AddHistory(AModel->GetTypeID());
}

void TWireComModelManager::AddHistory(const QString& ATypeID)
{
    for (int i = 0; i < FHistoryModels.size(); ++i) {
        if (FHistoryModels[i]->GetTypeID() == ATypeID) {
            // Already the most recent, so the order does not change.
            if (i == 0)
                return;
            FHistoryModels.removeAt(i);
            break;
        }
    }
    // Room is made before the new entry goes in front, which keeps the list at 12 at most: a full
    // list drops to 11 and then grows back to 12.
    if (FHistoryModels.size() > 11)
        FHistoryModels.removeLast();
    if (TWireComModel* m = FindModel(ATypeID))
        FHistoryModels.prepend(m);
}

void TWireComModelManager::ResetComModelDispalyName()
{
    // The search entries hold their own text made from the old names, so LoadQuickSearchEntry has
    // to run after this for the search to follow.
    for (const auto& m : FAllModels)
        m->ResetDisplayName();
}

QString TWireComModelManager::MatchContentOf(TWireComModel* AModel) const
{
    const QString name = AModel->GetDisplayName();
    switch (FLanguage) {
    case TWireInterfaceLanguage::Chinese: {
        // Without a function for the initials, the name itself takes their place.
        const QString initials = FPinyinInitials ? FPinyinInitials(name) : name;
        QString s = AModel->GetTypeID() + ',' + initials;
        // Initials that begin with d can also be found under t: for type "Button" with initials
        // "dh" the text starts "Button,dh,th,".
        if (initials.startsWith('d', Qt::CaseInsensitive))
            s += ',' + QStringLiteral("t") + initials.mid(1);
        return s + ',' + name + ',' + JsonMemberString(AModel->Data(), "searchText");
    }
    case TWireInterfaceLanguage::Japanese:
        return AModel->GetTypeID() + ',' + name;
    case TWireInterfaceLanguage::Other:
        break;
    }
    return name;
}

void TWireComModelManager::LoadQuickSearchEntry()
{
    FSearchDict.clear();
    for (const auto& m : FAllModels)
        if (m->ComClassify())
            FSearchDict[m.get()] = std::make_shared<TSearchData>(MatchContentOf(m.get()), m.get());
}

void TWireComModelManager::FilterModels()
{
    // Rebuilt in catalogue order, so positions used with GetItem are valid only until the platform
    // changes or another load runs.
    FModels.clear();
    for (const auto& m : FAllModels)
        if (m->SupportPlatforms().Contains(FPlatform))
            FModels.append(m.get());
}

void TWireComModelManager::SetPlatforms(TWirePlatform APlatform)
{
    FPlatform = APlatform;
    FilterModels();
}

void TWireComModelManager::Clear()
{
    // The lists of borrowed pointers are emptied before the models they point to are destroyed.
    // Model pointers kept elsewhere, including those inside search entries still held, must not be
    // used after this. Skin, platform, language and look-up functions stay set.
    FHistoryModels.clear();
    FModels.clear();
    FSearchDict.clear();
    FModelByTypeID.clear();
    FAllModels.clear();
    ++FGeneration;
    FCommonPieces.clear();
}

QString TWireComModelManager::FontFamily() const
{
    // The handwritten font needs both conditions: a skin other than wireframe and a language other
    // than Chinese. Sketch pages in Chinese use the default font.
    if (FComponentSkinType != TWireComponentSkinType::WcWireframe && FLanguage != TWireInterfaceLanguage::Chinese)
        return QStringLiteral("Segoe Print");
    return QueryDefaultFontFamilyName();
}

TAlphaColor TWireComModelManager::DefaultSelectedColor() const
{
    return FComponentSkinType == TWireComponentSkinType::WcSketch ? 0xFFCCCCCC : 0xFF41C7DB;
}

QImage TWireComModelManager::LoadCachedBitmap(const QString& AKey, const QString& APath) const
{
    TResourceManager& cache = GetResourceManager();
    // The key alone decides: a second call with the same key and another path gets the first
    // picture. Asset pictures share this cache under their source names, so AKey must not collide
    // with those.
    if (cache.Contains(AKey))
        return cache.GetBmpData(AKey);
    const QImage img = LoadImageFromResourcePath(WithoutExtension(APath));
    cache.AddBitmap(AKey, img);
    return img;
}

int TWireComModelManager::GetCount() const
{
    return int(FModels.size());
}

ISearchDataPtr TWireComModelManager::GetItem(int AIndex) const
{
    if (AIndex < 0 || AIndex >= FModels.size())
        return nullptr;
    // A model without a category is counted by GetCount but has no entry, so callers must expect
    // null even for a valid index.
    const auto it = FSearchDict.find(FModels[AIndex]);
    return it == FSearchDict.end() ? nullptr : it->second;
}
