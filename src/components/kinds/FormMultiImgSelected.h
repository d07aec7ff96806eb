#pragma once
// The dialog in which the user collects and orders the pictures of an image carousel: a
// strip of square tiles, one per picture, and a last "add" tile that opens a file
// chooser. Tiles are reordered by dragging, removed by their delete button or the Delete
// key, and one tile is marked as the picture to show. At most eight pictures; files above
// 3,000,000 bytes are refused.
#include <QImage>
#include <QPointer>
#include <QStringList>
#include <QWidget>
#include <functional>

#include "Libs/KvComs/UDialogForm.h"

class TKVSpeedButton;
class TForm_MultiImgSelected;

// Asks the user for picture files (the dialog's parent given); empty when cancelled.
using TMultiImgFileChooser = std::function<QStringList(QWidget* AParent)>;
// Replaces the chooser (tests answer without a system dialog); none restores the default.
void SetMultiImgFileChooser(TMultiImgFileChooser AChooser);
TMultiImgFileChooser GetMultiImgFileChooser();

class TImgItem : public QWidget {
    Q_OBJECT
public:
    // AIsAdd: the add tile, which never holds a picture.
    TImgItem(QWidget* AParent, bool AIsAdd);

    bool IsAdd() const { return FIsAdd; }
    // The path, only when its picture could be read.
    QString URL() const { return FBitmap.isNull() ? QString() : FURL; }
    void SetURL(const QString& AValue);
    bool HasPicture() const { return !FBitmap.isNull(); }
    int ItemIndex() const { return FItemIndex; }
    // A tile is usable only below the limit (the add tile is not once eight are held); it
    // stays an enabled widget so that presses on it still reach the strip.
    void SetItemIndex(int AValue);
    bool IsUsable() const { return FUsable; }
    bool IsChecked() const { return FIsChecked; }
    void SetIsChecked(bool AValue);
    TKVSpeedButton* DeleteButton() const { return Btn_Del; }

signals:
    void DeleteRequested(TImgItem* AItem);

protected:
    void paintEvent(QPaintEvent* AEvent) override;
    void resizeEvent(QResizeEvent* AEvent) override;

private:
    bool FIsAdd;
    QString FURL;
    QImage FBitmap;
    TKVSpeedButton* Btn_Del = nullptr;
    int FItemIndex = 0;
    bool FUsable = true;
    bool FIsChecked = false;
};

// The strip of tiles: lays them out left to right, scrolls with the wheel, selects the
// pressed tile and moves a dragged one to where it is let go.
class TImgBox : public QWidget {
    Q_OBJECT
public:
    explicit TImgBox(TForm_MultiImgSelected* AForm);
    QList<TImgItem*> Tiles() const { return FTiles; }
    void InsertTile(int AIndex, TImgItem* ATile);
    void RemoveTile(TImgItem* ATile);
    void MoveTile(int AFrom, int ATo);
    TImgItem* TileAt(const QPoint& APos) const;
    int TileSide() const { return FTileSide; }
    static int SideFor(int AWidth);
    void SetTileSide(int AValue);
    int Selected() const { return FSelected; }
    void SetSelected(int AValue);
    int FirstShown() const { return FFirst; }
    void ScrollToTile(int AIndex);
    void LayoutTiles();
    bool IsDragging() const { return FDragging; }

protected:
    void mousePressEvent(QMouseEvent* AEvent) override;
    void mouseMoveEvent(QMouseEvent* AEvent) override;
    void mouseReleaseEvent(QMouseEvent* AEvent) override;
    void wheelEvent(QWheelEvent* AEvent) override;
    void resizeEvent(QResizeEvent* AEvent) override;
    void paintEvent(QPaintEvent* AEvent) override;

private:
    int IndexAt(const QPoint& APos) const;

    TForm_MultiImgSelected* FForm;
    QList<TImgItem*> FTiles;
    int FTileSide = 100;
    int FSelected = -1;
    int FFirst = 0;
    QPoint FDownPos;
    bool FPressed = false;
    bool FDragging = false;
    int FDropAt = -1;
};

class TForm_MultiImgSelected : public TFrm_Dialog {
    Q_OBJECT
public:
    static constexpr int KMaxCount = 8;
    static constexpr qint64 KMaxFileBytes = 3000000;

    explicit TForm_MultiImgSelected(QWidget* AOwner = nullptr);

    int Count() const { return FCount; }
    void SetCount(int AValue) { FCount = AValue; }
    int ItemIndex() const { return FItemIndex; }
    void SetItemIndex(int AValue);
    // The paths of the tiles that hold a picture, in tile order.
    QStringList ImgList() const;
    void SetImgList(const QStringList& AValue);
    TImgBox* ImgBox() const { return FImgBox; }
    QWidget* Layout2() const { return FLayout2; }
    TImgItem* AddTile() const { return FAddItm; }
    // The picture tiles, in order.
    QList<TImgItem*> PictureTiles() const;

    // What the strip reports of the user's mouse.
    void ImgBoxItemClick(TImgItem* ATile);
    void ImgBoxChange(int AIndex);
    // False when the tile may not be dropped there (onto the add tile).
    bool ImgBoxDragChange(int AFrom, int ATo) const;
    void ImgBoxDragDrop();
    // Adds the chosen files in order; a too-large file stops it with an alert.
    void AddFiles(const QStringList& AFiles);
    void RemoveTile(TImgItem* ATile);

protected:
    void InitStringResource() override;
    // Delete removes the selected picture tile.
    void keyPressEvent(QKeyEvent* AEvent) override;
    void showEvent(QShowEvent* AEvent) override;

private:
    // A new picture tile for the path (none for a missing, foreign or too large file).
    TImgItem* AddImgItem(const QString& APath, bool& AIsTooLarge);
    void SetTileSize();
    void RefreshItems();
    void ShowLimitToast();

    QWidget* FLayout2 = nullptr;
    TImgBox* FImgBox = nullptr;
    TImgItem* FAddItm = nullptr;
    int FCount = 0;
    int FItemIndex = -1;
};
