/*
 * Loads built-in pictures and keeps them by name, and turns colour names or hex text into colours.
 * GetPicRes answers from the kept pictures or loads through Add; each store gets a rising serial
 * number, which lets a TScope drop, when it ends, the pictures stored since its start that nobody
 * else shares. One lock guards the pictures and counters. The colour functions share one fixed
 * table, whose row order matters both to lookup and to the palette walk.
 */
#include "components/model/UAppRes.h"
#include "Tavren/USysUtils.h"

#include <QFile>
#include <QMutexLocker>

QString ResourceKeyOfPath(const QString& APath)
{
    return ResourceKeyFromPath(APath);
}

QString ResourceFileOfKey(const QString& AKey)
{
    return QStringLiteral(":/") + AKey;
}

QImage LoadImageFromResourceKey(const QString& AKey)
{
    const QString file = ResourceFileOfKey(AKey);
    // An empty key would name the resource root, not a picture. A missing or undecodable file
    // likewise ends in a null image.
    if (AKey.isEmpty() || !QFile::exists(file))
        return {};
    QImage img(file);
    return img;
}

QByteArray ReadBuiltInResource(const QString& AName, bool* AFound)
{
    QFile f(ResourceFileOfKey(AName));
    const bool ok = f.open(QIODevice::ReadOnly);
    // The flag tells a missing resource from an empty one, as both return no bytes. AFound may be
    // null.
    if (AFound)
        *AFound = ok;
    return ok ? f.readAll() : QByteArray();
}

QImage LoadImageFromResourcePath(const QString& APath)
{
    return LoadImageFromResourceKey(ResourceKeyOfPath(APath));
}

QImage TResourceManager::GetPicRes(const QString& AName)
{
    {
        // The lock ends with this block because Add takes it itself, and loading then does not
        // hold up other threads. Two threads missing the same name may both load it; the later
        // store replaces the earlier.
        QMutexLocker lock(&FLock);
        const auto it = FBitmapRes.constFind(AName);
        if (it != FBitmapRes.constEnd())
            return it->Image;
    }
    Add(AName);
    QMutexLocker lock(&FLock);
    // Yields a null image if another thread cleared the entry in between.
    return FBitmapRes.value(AName).Image;
}

void TResourceManager::Store(const QString& AKey, const QImage& AImage)
{
    // Callers must hold FLock. Replacing a picture also gives it a new serial, so it counts as new
    // to an open scope.
    FBitmapRes.insert(AKey, TEntry{AImage, ++FSerial});
}

void TResourceManager::Add(const QString& ResName)
{
    const QImage img = LoadImageFromResourcePath(QStringLiteral("Resource/images/") + ResName);
    QMutexLocker lock(&FLock);
    ++FLoadCount;
    // A miss is stored as a null picture so that later requests do not load again.
    Store(ResName, img);
}

void TResourceManager::AddBitmap(const QString& AKey, const QImage& AValue)
{
    QMutexLocker lock(&FLock);
    Store(AKey, AValue);
}

QImage TResourceManager::GetBmpData(const QString& AKey) const
{
    QMutexLocker lock(&FLock);
    return FBitmapRes.value(AKey).Image;
}

bool TResourceManager::Contains(const QString& AKey) const
{
    QMutexLocker lock(&FLock);
    return FBitmapRes.contains(AKey);
}

void TResourceManager::Clear()
{
    QMutexLocker lock(&FLock);
    // FSerial runs on, so the start noted by an open scope still separates older entries from
    // newer ones.
    FBitmapRes.clear();
}

int TResourceManager::LoadCount() const
{
    QMutexLocker lock(&FLock);
    return FLoadCount;
}

int TResourceManager::Count() const
{
    QMutexLocker lock(&FLock);
    return int(FBitmapRes.size());
}

qint64 TResourceManager::KeptBytes() const
{
    QMutexLocker lock(&FLock);
    // A picture shared with others is counted in full, and a remembered miss adds 0.
    qint64 bytes = 0;
    for (const TEntry& e : FBitmapRes)
        bytes += e.Image.sizeInBytes();
    return bytes;
}

void TResourceManager::DropUnheldSince(quint64 ASerial)
{
    QMutexLocker lock(&FLock);
    // A picture that a component, another cache or a caller still shares is kept: dropping
    // it would free nothing. Misses stay remembered.
    FBitmapRes.removeIf([ASerial](decltype(FBitmapRes)::iterator AIt) {
        // This must stay a reference: a copy would share the picture, and isDetached would then be
        // false for each entry. With a start of 10, serials 11 and up may go, while 10 and below
        // stay.
        const TEntry& e = AIt.value();
        return e.Serial > ASerial && !e.Image.isNull() && e.Image.isDetached();
    });
}

TResourceManager::TScope::TScope(TResourceManager& AManager) : FManager(AManager)
{
    QMutexLocker lock(&FManager.FLock);
    FStart = FManager.FSerial;
}

TResourceManager::TScope::~TScope()
{
    // Pictures stored by other threads during the scope are judged too. The manager must outlive
    // the scope.
    FManager.DropUnheldSince(FStart);
}

TResourceManager& GetResourceManager()
{
    static TResourceManager manager;
    return manager;
}

QList<QImage> PicResRow(std::initializer_list<const char*> ANames)
{
    QList<QImage> row;
    row.reserve(qsizetype(ANames.size()));
    // A name without a picture still adds a null image, so positions in the row match the names.
    for (const char* name : ANames)
        row.append(GetResourceManager().GetPicRes(QString::fromLatin1(name)));
    return row;
}

const QList<TColorRecd>& ColorTable()
{
    // Where a name occurs twice the earlier row wins: "青" stands in the fifth and sixth rows, so a
    // lookup gives 48CFAE.
    static const QList<TColorRecd> table = {
        {0xFFED5555, {"赤", "赤色", "红", "红色", "紅", "紅色", "red", "ED5555"}},
        {0xFFFC8D52, {"オレンジ", "，オレンジ色", "橙", "橙色", "橙", "橙色", "orange", "FC8D52"}},
        {0xFFFFCE55, {"黄", "黄色", "黄", "黄色", "黃", "黃色", "yellow", "FFCE55"}},
        {0xFFA0D468, {"緑", "緑色", "绿", "绿色", "綠", "綠色", "green", "A0D468"}},
        {0xFF48CFAE, {"青緑", "水色", "青", "青色", "青", "青色", "cyan", "48CFAE"}},
        {0xFF5D9CEC, {"青", "青色", "蓝", "蓝色", "兰", "兰色", "藍", "藍色", "蘭", "蘭色", "blue", "5D9CEC"}},
        {0xFFAC92ED, {"紫", "紫色", "紫", "紫色", "紫", "紫色", "purple", "AC92ED"}},
        {0xFFEC87BF, {"ピンク", "ピンク色", "粉", "粉色", "粉", "粉色", "pink", "EC87BF"}},
        {0xFFFFFFFF, {"白", "白色", "白", "白色", "白", "白色", "white", "FFFFFF"}},
        {0xFFE6E6E6, {"薄灰", "薄灰色", "浅灰", "浅灰色", "淺灰", "淺灰色", "lightgray", "lightgrey", "E6E6E6"}},
        {0xFFC0C0C0, {"銀", "銀白色", "银灰", "银灰色", "銀灰", "銀灰色", "silver", "C0C0C0"}},
        {0xFFA0A0A0, {"灰", "灰色", "灰", "灰色", "灰", "灰色", "gray", "grey", "A0A0A0"}},
    };
    return table;
}

static bool IsHexDigits(const QString& s)
{
    // Empty text passes, so the caller checks the length first.
    for (const QChar c : s)
        if (!((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F')))
            return false;
    return true;
}

bool IsHexColorText(const QString& AText)
{
    const QString t = AText.toLower().trimmed();
    if (!t.startsWith('#'))
        return false;
    const QString digits = t.mid(1);
    return (digits.size() == 6 || digits.size() == 3) && IsHexDigits(digits);
}

TAlphaColor FindColorByKey(const QString& AText)
{
    QString t = AText.toLower().trimmed();
    // Dropping the sign lets "#ED5555" and "$red" both match the first row. 0 means no match.
    if (t.startsWith('#') || t.startsWith('$'))
        t.remove(0, 1);
    for (const TColorRecd& rec : ColorTable())
        for (const QString& name : rec.FKey)
            if (name.toLower().trimmed() == t)
                return rec.FColor < 0x01000000u ? rec.FColor | 0xFF000000u : rec.FColor;
    return 0;
}

TAlphaColor GetColorByText(const QString& AText)
{
    if (const TAlphaColor c = FindColorByKey(AText))
        return c;
    if (!IsHexColorText(AText))
        return 0;
    QString digits = AText.trimmed().mid(1);
    // "#1af" becomes "11aaff" here, and the two leading F digits added below make it opaque:
    // FF11AAFF.
    if (digits.size() == 3) {
        QString doubled;
        for (const QChar c : digits)
            doubled += QString(2, c);
        digits = doubled;
    }
    while (digits.size() < 8)
        digits.prepend('F');
    bool ok = false;
    const uint v = digits.toUInt(&ok, 16);
    return ok ? TAlphaColor(v) : 0;
}

TAlphaColor NextPaletteColor(TAlphaColor Exclude1, TAlphaColor Exclude2, int& Index)
{
    const QList<TColorRecd>& table = ColorTable();
    // Index carries the walk between calls; after the last row it is 12, and this test brings it
    // back to 0. With Index 0 and the first colour excluded, the second is returned and Index
    // becomes 2.
    if (Index < 0 || Index >= table.size())
        Index = 0;
    const int start = Index;
    TAlphaColor result = table[start].FColor;
    for (int i = start; i < table.size(); ++i) {
        const TAlphaColor c = table[i].FColor;
        if (c != Exclude1 && c != Exclude2) {
            result = c;
            Index = i;
            break;
        }
    }
    ++Index;
    return result;
}

QImage SyncStatePicture(TSyncState AState)
{
    switch (AState) {
    // SyNone shows no picture at all; states other than these two share one picture.
    case TSyncState::SyFinish:
        return GetResourceManager().GetPicRes(QStringLiteral("sync_state_none"));
    case TSyncState::SyNone:
        return {};
    default:
        return GetResourceManager().GetPicRes(QStringLiteral("sync_state_except"));
    }
}
