#pragma once
// Catalogue pictures drawn by the kinds themselves: a kind is made off the page, on a page
// like the open one, at its default size, and painted by the same item painting the canvas
// runs, over the page's white. A picture therefore never shows a kind otherwise than a page
// does. The catalogue shows tiles only: they are kept per kind, page look and tile size for
// the life of the process, while the whole picture (megabytes for a page-wide kind) is
// drawn when asked and not kept.
#include <QHash>
#include <QImage>
#include <QSize>
#include <QString>

class TWirePageDocument;

class TComCatalogPictures {
public:
    static TComCatalogPictures& Instance();

    // The kind at its default size on a page like ADocument (without one: a page of the
    // catalogue's platform); a null image when the kind cannot be made there.
    QImage KindPicture(const QString& ATypeID, const TWirePageDocument* ADocument) const;
    // FitToTile of KindPicture, drawn once and kept.
    QImage KindTile(const QString& ATypeID, const TWirePageDocument* ADocument, const QSize& ATile);
    // The picture scaled down (never up) into ATile, keeping its proportions, centred on a
    // transparent ground of exactly ATile.
    static QImage FitToTile(const QImage& APicture, const QSize& ATile);
    // Whether KindTile has drawn and kept that tile.
    bool HasTile(const QString& ATypeID, const TWirePageDocument* ADocument, const QSize& ATile) const;
    void Clear() { FTiles.clear(); }
    // The bytes of every kept tile.
    qint64 KeptBytes() const;

private:
    TComCatalogPictures() = default;
    static QString TileKey(const QString& ATypeID, const TWirePageDocument* ADocument, const QSize& ATile);
    QHash<QString, QImage> FTiles;
};
