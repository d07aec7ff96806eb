/*
 * Helpers the item kinds use for loading, measuring and painting. Some guard stored input:
 * separators are counted before a text is split, and a range value that fails its check gives way
 * to the current one. Others keep derived pictures in a store guarded by one mutex:
 * WireContrastingPicture picks a colour and goes through WireRecolouredPicture, which goes through
 * WireSharedPicture. The rest work directly on the component, painter or size passed in.
 */
#include "components/kinds/UWireItemKinds.h"

#include "Tavren/USysUtils.h"
#include "components/model/UWireComModels.h"
#include "components/model/UUndoCommands.h"
#include "components/model/UWireGroup.h"
#include "editor/interaction/UWireInteractiveData.h"
#include "editor/interaction/UWireLinksData.h"

#include <QFontMetricsF>
#include <QHash>
#include <atomic>
#include <cmath>
#include <mutex>

#include "Libs/KvLib/UKvGraphics.h"

bool WireItemCountAcceptable(const QString& AText, int AMode)
{
    // Items number one more than separators, so the strict comparison below lets 999 commas (1000
    // items) pass and refuses 1000 commas. Full-width commas are counted only when the text has no
    // ASCII comma.
    qsizetype n = 0;
    if (AMode == SplitModeLines) {
        n = AText.count(QLatin1Char('\n'));
    } else {
        n = AText.count(QLatin1Char(','));
        if (n == 0)
            n = AText.count(QChar(0xFF0C));
    }
    return n < kMaxWireItems;
}

void SetWireCommaItems(TWireTextComponent* ACom, const QString& AValue, const QString& AText)
{
    // An empty text has no separators and would pass the count, hence its own test. The default
    // must be in place before links and entries are rebuilt.
    if (AValue.isEmpty() || !WireItemCountAcceptable(AText, SplitModeCommas))
        ACom->SetDefaultText();
    ACom->UpdateItemLinksAndEntries(SplitModeCommas, true);
}

void DrawWireItemLine(QPainter& ACanvas, const TWireTextComponent* ACom, const QRectF& ARect, THoriAlign AHAlign,
                      TVertAlign AVAlign, const QString& AText)
{
    TWireTextLayout layout = ACom->TextLayout();
    layout.Font = ACanvas.font();
    layout.WordWrap = false;
    layout.HAlign = AHAlign;
    layout.VAlign = AVAlign;
    layout.LineHeight = 0;
    DrawWireText(ACanvas, ARect, layout, AText);
}

void ReadWireRangeKeeping(TWireComXmlReader& AReader, const QString& AKey, const TRange& ATarget,
                          const std::function<void(TRange*)>& ASetter)
{
    TRange v(ATarget.Value(), ATarget.Min(), ATarget.Max(), ATarget.Frequency());
    AReader.ReadXmlRange(AKey, v);
    // Checked against the bounds v holds after the read: with 0 to 100 and a present value of 40,
    // a read 250 goes back to 40 before the setter runs.
    if (!std::isfinite(v.Value()) || v.Value() < v.Min() || v.Value() > v.Max())
        v.SetValue(ATarget.Value());
    ASetter(&v);
}

QImage WireFirstAssetPicture(const TWireComponent* ACom)
{
    if (TWireComModel* model = ACom->Model())
        if (!model->ImageAssetData().empty())
            return model->ImageAssetData().front()->GetResourceBitmap();
    return QImage();
}

namespace {
struct TSharedPictureKey {
    qint64 Source;
    int Recipe;
    quint64 Argument;
    bool operator==(const TSharedPictureKey&) const = default;
};

size_t qHash(const TSharedPictureKey& AKey, size_t ASeed = 0)
{
    return qHashMulti(ASeed, AKey.Source, AKey.Recipe, AKey.Argument);
}

// Past this many pictures the store starts again: a page uses a few dozen.
constexpr qsizetype kMaxSharedPictures = 512;
std::mutex gSharedPicturesLock;
QHash<TSharedPictureKey, QImage>& SharedPictures()
{
    // Built on first use. Callers hold gSharedPicturesLock while they use the reference or an
    // iterator into it.
    static QHash<TSharedPictureKey, QImage> pictures;
    return pictures;
}
std::atomic<int> gSharedPicturesMade{0};
} // namespace

QImage WireSharedPicture(const QImage& ASource, TWirePictureRecipe ARecipe, quint64 ARecipeArgument,
                         const std::function<QImage()>& AMake)
{
    // A null QImage has cache key 0, so all null sources would share one entry; they bypass the
    // store and the counter.
    if (ASource.isNull())
        return AMake();
    const TSharedPictureKey key{ASource.cacheKey(), int(ARecipe), ARecipeArgument};
    {
        // The lock ends with this block, so a slow AMake holds up no other thread's lookup.
        std::lock_guard<std::mutex> lock(gSharedPicturesLock);
        const auto it = SharedPictures().constFind(key);
        if (it != SharedPictures().cend())
            return *it;
    }
    // Two threads may both make it; they store the same picture.
    QImage made = AMake();
    ++gSharedPicturesMade;
    std::lock_guard<std::mutex> lock(gSharedPicturesLock);
    QHash<TSharedPictureKey, QImage>& pictures = SharedPictures();
    // Clearing before the insert keeps the picture just made. Images handed out earlier stay
    // valid, because each QImage holds its own reference to the pixels.
    if (pictures.size() >= kMaxSharedPictures)
        pictures.clear();
    pictures.insert(key, made);
    return made;
}

QImage WireRecolouredPicture(const QImage& ASource, TAlphaColor AColor)
{
    return WireSharedPicture(ASource, TWirePictureRecipe::Recoloured, AColor,
                             [&] { return ReplaceBitmapColor(ASource, AColor); });
}

QImage WireContrastingPicture(const QImage& ASource, TAlphaColor ABackground)
{
    return WireRecolouredPicture(ASource, IsLightColor(ABackground) ? 0xFF000000 : 0xFFFFFFFF);
}

int WireSharedPicturesMade()
{
    return gSharedPicturesMade;
}

float WireTextWidth(const QFont& AFont, const QString& AText)
{
    return float(QFontMetricsF(AFont).horizontalAdvance(AText));
}

float WireTextHeight(const QFont& AFont, const QString&)
{
    return float(TextLineHeight(QFontMetricsF(AFont)));
}

bool SetWireItemHotArea(TWireComponent* ACom, int AIndex, const QRectF& AArea)
{
    if (AIndex < 0 || AIndex >= ACom->Links()->Count() || AIndex >= ACom->InteractiveEntries()->Count())
        return false;
    ACom->Links()->Item(AIndex)->FArea.SetCoords(AArea);
    ACom->SyncEntryAreaFromLink(AIndex);
    return true;
}

QSizeF WirePageRootSize(TWireGroup* AParent)
{
    if (!AParent)
        return QSizeF();
    TWireComponent* root = AParent;
    while (root->ParentGroup())
        root = root->ParentGroup();
    return root->Size();
}

QRectF WireAlignedLineRect(const QSizeF& ASize, float AActualWidth, THoriAlign AAlign)
{
    QRectF r(0, 0, AActualWidth, ASize.height());
    // Centring rounds to a whole pixel: a text 41 wide in a width of 100 moves by 29.5, rounded to
    // 30. A text wider than the component gets a negative shift.
    if (AAlign == THoriAlign::HaCenter)
        r.translate(std::nearbyint((ASize.width() - AActualWidth) / 2), 0);
    else if (AAlign == THoriAlign::HaRight)
        r.translate(ASize.width() - AActualWidth, 0);
    return r;
}

void ApplyWireAutoSizeModes(TWireComponent* ACom, bool AValue)
{
    // Turning auto-size on clears the sizing modes even when the size is locked; turning it off
    // under a lock leaves the modes as they are.
    if (AValue)
        ACom->SetSizeModes(TComSizeModes());
    else if (!ACom->SizeLocked())
        ACom->SetSizeModes(TDirection::SmHori | TDirection::SmVert);
}

void InitWirePlacementCmds(TInteractiveCommandList* ACmds)
{
    ACmds->InitVisibilityCmd();
    ACmds->InitMoveCmd();
    ACmds->InitScaleCmd();
    ACmds->InitResizeCmd();
}

QString WireDirectionName(TDirection ADirection)
{
    return ADirection == TDirection::SmHori ? QStringLiteral("SmHori") : QStringLiteral("SmVert");
}

TDirection WireDirectionOfName(const QString& AName)
{
    return AName.trimmed().compare(QLatin1String("SmVert"), Qt::CaseInsensitive) == 0 ? TDirection::SmVert
                                                                                        : TDirection::SmHori;
}
