/*
 * Sets up a list widget as an icon grid, fits its columns to its width, paints a pop-up's
 * background and builds the search text of a title.
 */
#include "PCommon/PageTree/UThumbTileList.h"

#include <QPainter>

#include "Libs/KvComs/UPinyin.h"
#include "PCommon/Language/UWireLanguage.h"

void SetUpThumbTileList(TKVListBox* AList, int AIconSide)
{
    AList->setViewMode(QListView::IconMode);
    AList->setMovement(QListView::Static);
    AList->setResizeMode(QListView::Adjust);
    AList->setWrapping(true);
    AList->setSelectionMode(QAbstractItemView::SingleSelection);
    AList->setIconSize(QSize(AIconSide, AIconSide));
    AList->setFrameShape(QFrame::NoFrame);
    AList->setMouseTracking(true);
    AList->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    AList->SetAllowDrag(true);
}

void LayoutThumbTileColumns(QListWidget* AList, int ATileHeight)
{
    const int columns = ThumbTileColumns(AList->width());
    // A list 300 wide gets 300 / 120 + 1 = 3 columns. The floor of 1 keeps the cell valid while
    // the viewport has almost no width.
    AList->setGridSize(QSize(qMax(1, AList->viewport()->width() / columns), ATileHeight));
}

void PaintThumbPopupFrame(QPainter& APainter, const QRect& ARect)
{
    APainter.save();
    APainter.setOpacity(0.8);
    APainter.setPen(QColor::fromRgba(0xFF393939));
    APainter.setBrush(QColor::fromRgba(0xFFF3F3F3));
    // A pen outline reaches one pixel past the rectangle's width and height, hence the adjustment.
    APainter.drawRect(ARect.adjusted(0, 0, -1, -1));
    APainter.restore();
}

QString TitleSearchText(const QString& ATitle)
{
    if (LanguageManager()->CurrentLocale() != mslChinese)
        return ATitle;
    return ATitle + QLatin1Char(',') + GetPinyin(ATitle, false, false);
}
