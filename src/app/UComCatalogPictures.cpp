#include "app/UComCatalogPictures.h"

#include "Libs/KvLib/UGlobalTypes.h"
#include "PCommon/Pages/UWireQuickPreviewWorkerLayer.h"
#include "Tavren/Tavren.Error.h"
#include "Tavren/Tavren.Logger.h"
#include "components/model/UAppRes.h"
#include "components/model/UWireComModels.h"
#include "components/model/UWireRootGroup.h"

#include <QPainter>
#include <cmath>
#include <memory>

namespace {

// A page that stores nothing of its own, on the catalogue's platform.
class TPlatformPage : public TWirePageDocument {
public:
    explicit TPlatformPage(TWirePlatform APlatform) : FPlatform(APlatform) {}
    TWireScreenOrientation GetScreenOrientation() const override { return TWireScreenOrientation::WoPortrait; }
    QSize PageSize() const override { return QSize(); }
    TWirePlatform GetWirePlatform() const override { return FPlatform; }
    int FontSize() const override { return 0; }
    QString FontFamily() const override { return QString(); }

private:
    TWirePlatform FPlatform;
};

// Everything of the page and the catalogue a kind's look may follow.
QString PictureKey(const QString& ATypeID, const TWirePageDocument& APage)
{
    TWireComModelManager& models = TWireComModelManager::Instance();
    QString title;
    if (TWireComModel* model = models.FindModel(ATypeID)) {
        try {
            title = model->GetDisplayName(); // follows the language, as the kinds' default texts do
        } catch (const std::exception& e) {
            TLogger::GetInstance()->Error(QStringLiteral("Catalogue picture of %1: %2").arg(ATypeID, ExceptionMessage(e)));
        }
    }
    const QSize size = APage.PageSize();
    return QStringLiteral("%1|%2|%3x%4|%5|%6|%7|%8|%9")
        .arg(ATypeID)
        .arg(int(APage.GetWirePlatform()))
        .arg(size.width())
        .arg(size.height())
        .arg(int(APage.GetScreenOrientation()))
        .arg(APage.FontSize())
        .arg(APage.FontFamily())
        .arg(int(models.ComponentSkinType()))
        .arg(title);
}

QImage DrawKind(const QString& ATypeID, const TWirePageDocument& APage)
{
    auto layer = std::make_unique<TQuickPreviewPageLayer>();
    layer->Assign(nullptr, &APage);
    std::unique_ptr<TWireRootGroup> root(TWireRootGroup::Create(nullptr, layer.get()));
    const QSize pageSize = APage.PageSize().isEmpty() ? QSize(1200, 800) : APage.PageSize();
    root->SetSize(QSizeF(pageSize));
    // Made as a placement on the page makes it: default size, default children.
    TWireComponent* com = root->CreateNewCom(ATypeID, QPointF(0, 0), QString());
    if (!com)
        return QImage();
    {
        // Off the editing canvas, text kinds measure (and auto-size) on their first paint:
        // one paint that nobody sees gives them the size the page gives them at once.
        QImage scratch(1, 1, QImage::Format_ARGB32_Premultiplied);
        QPainter measuring(&scratch);
        PaintItemTree(measuring, com);
    }
    const int w = int(std::ceil(com->Width()));
    const int h = int(std::ceil(com->Height()));
    if (w <= 0 || h <= 0)
        return QImage();
    QImage picture(w, h, QImage::Format_ARGB32_Premultiplied);
    picture.fill(Qt::white);
    {
        QPainter painter(&picture);
        // The canvas view's own hints: text smoothed, shapes as the kinds ask.
        painter.setRenderHint(QPainter::TextAntialiasing, true);
        painter.setRenderHint(QPainter::Antialiasing, false);
        painter.setClipRect(QRect(0, 0, w, h));
        PaintItemTree(painter, com);
    }
    return picture;
}

} // namespace

TComCatalogPictures& TComCatalogPictures::Instance()
{
    static TComCatalogPictures pictures;
    return pictures;
}

QImage TComCatalogPictures::KindPicture(const QString& ATypeID, const TWirePageDocument* ADocument) const
{
    const TPlatformPage platformPage(TWireComModelManager::Instance().Platforms());
    try {
        return DrawKind(ATypeID, ADocument ? *ADocument : platformPage);
    } catch (const std::exception& e) {
        // The entry stays without a picture; it can still be placed and fail visibly there.
        TLogger::GetInstance()->Error(QStringLiteral("Catalogue picture of %1: %2").arg(ATypeID, ExceptionMessage(e)));
    }
    return QImage();
}

QString TComCatalogPictures::TileKey(const QString& ATypeID, const TWirePageDocument* ADocument, const QSize& ATile)
{
    const TPlatformPage platformPage(TWireComModelManager::Instance().Platforms());
    return PictureKey(ATypeID, ADocument ? *ADocument : platformPage)
        + QStringLiteral("|%1x%2").arg(ATile.width()).arg(ATile.height());
}

bool TComCatalogPictures::HasTile(const QString& ATypeID, const TWirePageDocument* ADocument, const QSize& ATile) const
{
    return FTiles.contains(TileKey(ATypeID, ADocument, ATile));
}

QImage TComCatalogPictures::KindTile(const QString& ATypeID, const TWirePageDocument* ADocument, const QSize& ATile)
{
    const QString key = TileKey(ATypeID, ADocument, ATile);
    if (const auto it = FTiles.constFind(key); it != FTiles.constEnd())
        return *it;
    QImage tile;
    {
        // The kind's pictures serve this drawing only: the page components that need them
        // read them again.
        TResourceManager::TScope pictures(GetResourceManager());
        TWireComModel* model = TWireComModelManager::Instance().FindModel(ATypeID);
        const bool skinLoaded = model && model->IsAssetBitmapLoaded();
        tile = FitToTile(KindPicture(ATypeID, ADocument), ATile);
        if (model && !skinLoaded)
            model->ReleaseAssetBitmap();
    }
    FTiles.insert(key, tile);
    return tile;
}

qint64 TComCatalogPictures::KeptBytes() const
{
    qint64 bytes = 0;
    for (const QImage& tile : FTiles)
        bytes += tile.sizeInBytes();
    return bytes;
}

QImage TComCatalogPictures::FitToTile(const QImage& APicture, const QSize& ATile)
{
    if (ATile.isEmpty())
        return QImage();
    QImage tile(ATile, QImage::Format_ARGB32_Premultiplied);
    tile.fill(Qt::transparent);
    if (APicture.isNull())
        return tile;
    const QImage fitted = APicture.width() <= ATile.width() && APicture.height() <= ATile.height()
        ? APicture
        : APicture.scaled(ATile, Qt::KeepAspectRatio, Qt::SmoothTransformation);
    QPainter painter(&tile);
    painter.drawImage(QPoint((ATile.width() - fitted.width()) / 2, (ATile.height() - fitted.height()) / 2), fitted);
    return tile;
}
