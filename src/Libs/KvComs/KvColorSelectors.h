#pragma once
// Rows and grids of small colour squares in the colour drop-down: the fixed palette,
// the recent colours and the two favourite rows. Colours here are Windows RGB values with
// the opacity carried apart (0..1, or -1 for squares without an opacity of their own).
// The recent and favourite rows show a list of fill values that somebody else owns and
// change that list in place.
#include <QList>
#include <QPointer>
#include <QWidget>
#include <memory>
#include <optional>
#include <vector>

#include "Libs/KvComs/KVControls.h"
#include "Libs/KvLib/UGlobalTypes.h"
#include "Libs/KvLib/UKvGraphics.h"

class QMenu;
class TColorSelectorBase;
class TFavColorSelector;
class TKvColorBox;

using TColorValueList = std::vector<std::unique_ptr<TColorValue>>;

class TColorBlock : public QWidget, public TControlScreenshots<TColorBlock> {
    Q_OBJECT
public:
    TColorBlock(TColorSelectorBase* AMaster, QWidget* AParent);
    TColorSelectorBase* ColorSelector() const { return FMaster; }
    TColorRef Color = 0;
    float Alpha = -1;
    bool Selected() const { return FSelected; }
    // True selects the square (and deselects the others) and reports it, not by mouse.
    void SetSelected(bool AValue);
    bool Hovered() const { return FHovered; }
    bool Hidden() const { return FHidden; }
    void SetHidden(bool AValue);
    // Marks the square selected without any report (the selector's SetColor).
    void MarkSelected(bool AValue);

protected:
    void paintEvent(QPaintEvent* AEvent) override;
    void enterEvent(QEnterEvent* AEvent) override;
    void leaveEvent(QEvent* AEvent) override;
    void mousePressEvent(QMouseEvent* AEvent) override;
    void mouseReleaseEvent(QMouseEvent* AEvent) override;
    void Choose(bool AIsCauseByMouse);

    TColorSelectorBase* FMaster;
    bool FSelected = false;
    bool FHovered = false;
    bool FHidden = false;
};

class TFavColorBlock : public TColorBlock {
    Q_OBJECT
public:
    TFavColorBlock(TFavColorSelector* ARow, QWidget* AParent);
    TFavColorSelector* FavColorSelector() const { return FFavColorSelector; }

protected:
    void mouseReleaseEvent(QMouseEvent* AEvent) override;

private:
    TFavColorSelector* FFavColorSelector;
};

class TColorSelectorBase : public QWidget {
    Q_OBJECT
public:
    explicit TColorSelectorBase(QWidget* AParent = nullptr);
    const QList<TColorBlock*>& Items() const;
    TColorRef Color() const { return FColor; }
    // Makes the colour current and selects its first square, without a report.
    virtual void SetColor(TColorRef AValue);
    TAlphaColor HoveredColor() const { return FHoveredColor; }
    virtual void SetHoveredColor(TAlphaColor AValue);
    TColorBlock* SelectedBlock() const;

Q_SIGNALS:
    void Changed(QObject* ASender, TColorRef AColor, float AAlpha, bool AIsCauseByMouse);
    void Hovered(QObject* ASender, TColorRef AColor, float AAlpha, bool AIsCauseByMouse);
    void ShowAlphaManager(QObject* ASender, bool AIsShow);

protected:
    friend class TColorBlock;
    virtual void CreateBlocks() = 0;
    // A selector whose squares wait until they are first shown or asked for makes them here.
    virtual void EnsureBlocks() {}
    void showEvent(QShowEvent* AEvent) override;
    void BlockChosen(TColorBlock* ABlock, bool AIsCauseByMouse);
    void BlockHover(TColorBlock* ABlock, bool AEnter);
    TColorBlock* AddBlock(TColorRef AColor, float AAlpha, const QPoint& APos, int ASize);

    QList<TColorBlock*> FItems;
    TColorRef FColor = 0;
    TAlphaColor FHoveredColor = 0;
};

// The palette's 248 squares are made when the grid is first shown or its squares are asked
// for: every colour drop-down owns a grid, and most are never opened.
class TColorSelector : public TColorSelectorBase {
    Q_OBJECT
public:
    explicit TColorSelector(QWidget* AParent = nullptr);
    void SetColor(TColorRef AValue) override;

protected:
    void CreateBlocks() override;
    void EnsureBlocks() override;

private:
    bool FBlocksMade = false;
    // The last colour set before the squares exist that has a square: it is the one marked.
    std::optional<TColorRef> FMarkedColor;
};

class TUsefulColorSelector : public TColorSelectorBase {
    Q_OBJECT
public:
    explicit TUsefulColorSelector(QWidget* AParent = nullptr);
    TColorValueList* Colors() const { return FColors; }
    void SetColors(TColorValueList* AValue);
    // Appends (taking ownership) while the row has room; returns whether it did.
    bool AddColor(std::unique_ptr<TColorValue> AValue);
    void RemoveBlock(TColorBlock* ABlock);
    void SetHoveredColor(TAlphaColor AValue) override;
    // The box whose colour the add button takes.
    TKvColorBox* ComboColorBox = nullptr;
    virtual void UpdateBlocks() = 0;

protected:
    void CreateBlocks() override { UpdateBlocks(); }
    int FColorBlockSize = 20;
    int FColorsColMaxlCount = 12;
    TColorValueList* FColors = nullptr;
};

class TFavoriteAddButton : public TKVSpeedButton {
    Q_OBJECT
public:
    using TKVSpeedButton::TKVSpeedButton;
};

class TFavColorSelector : public TUsefulColorSelector {
    Q_OBJECT
public:
    explicit TFavColorSelector(QWidget* AParent = nullptr);
    void UpdateBlocks() override;
    TFavoriteAddButton* AddButton() const { return FAddButton; }
    QMenu* PopupMenu() const { return FPopupMenu; }
    TColorBlock* CurrentBlock = nullptr;
    void OpenMenu(TColorBlock* ABlock, const QPoint& AGlobalPos);
    void RemoveCurrent();

private:
    TFavoriteAddButton* FAddButton;
    QMenu* FPopupMenu;
};

class TRecentColorSelector : public TUsefulColorSelector {
    Q_OBJECT
public:
    explicit TRecentColorSelector(QWidget* AParent = nullptr);
    void UpdateBlocks() override;
    void AddRecentColor(TAlphaColor AColor);
};

// The palette's squares: colour and place, in creation order.
struct TPaletteEntry {
    TColorRef Color;
    QPoint Pos;
};
QList<TPaletteEntry> PaletteLayout();
