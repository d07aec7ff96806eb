#pragma once
// The side panel's icon page: the vector (icon-font) and classic (bitmap) icon groups, each
// with a search box, a row of tag chips and a grid of icons. Icons are dragged from the
// grid onto the page (the grid's items carry their asset), and a chosen search result is
// reported through the icon manager's events.
#include <QListWidget>
#include <QMenu>
#include <QPointer>
#include <QStackedWidget>
#include <QToolButton>
#include <QWidget>
#include <functional>
#include <memory>

#include "Libs/KvComs/KVControls.h"
#include "Libs/KvComs/KvSearchEdit.h"
#include "libraries/icons/UIconTags.h"

class TIconManager;
class TWireBaseIconAsset;
class TWireSvgAsset;

// The chips of the tags above a grid; tags that do not fit go to the "More" menu.
class TWireIconTagPanel : public QWidget {
    Q_OBJECT
public:
    explicit TWireIconTagPanel(QWidget* AParent = nullptr);
    void SetIconTags(TIconTags* ATags);
    QList<QToolButton*> Chips() const { return FChips; }
    QToolButton* MoreButton() const { return FMore; }
    QMenu* MoreMenu() const { return FMenu; }
    int MeasureHeight() const { return FMeasureHeight; }

signals:
    void TagChanged(TIconTagSource*);

protected:
    void resizeEvent(QResizeEvent* AEvent) override;

private:
    void Relayout();
    void Choose(TIconTagSource* ATag);

    TIconTags* FTags = nullptr;
    QList<QToolButton*> FChips;
    QToolButton* FMore = nullptr;
    QMenu* FMenu = nullptr;
    QString FCurrentTitle;
    int FMeasureHeight = 0;
    bool FIsChanging = false;
};

// The keywords under a magnified icon: the first five comma-separated words, one a line.
class TIconZoomerText : public QWidget {
public:
    explicit TIconZoomerText(QWidget* AParent);
    QString Text() const { return FText; }
    void SetText(const QString& AText);
    // The lines painted: at most five.
    QStringList Lines() const;

protected:
    void paintEvent(QPaintEvent* AEvent) override;

private:
    QString FText;
};

// The magnifier that floats beside an icon grid while the pointer is over it: the icon
// large (a bitmap, or the glyph in its font) above its keywords. It lives in the window.
class TIconZoomer : public QWidget {
public:
    explicit TIconZoomer(QWidget* AParent);
    // A bitmap icon with its keywords; a null bitmap only repaints.
    void SetSourceData(const QImage& ABmp, const QString& AName);
    // A vector glyph; none only repaints.
    void SetSourceData(TWireSvgAsset* AAsset);
    QImage Bitmap() const { return FBitmap; }
    QString GlyphFamily() const { return FFamily; }
    QString Glyph() const { return FGlyph; }
    TIconZoomerText* KeywordText() const { return FText; }

protected:
    void paintEvent(QPaintEvent* AEvent) override;

private:
    QImage FBitmap;
    QString FFamily;
    QString FGlyph;
    TIconZoomerText* FText;
};

// A grid of icons: 80-pixel columns plus one, items carrying their asset.
class TIconList : public TKVListBox {
    Q_OBJECT
public:
    TIconList(QWidget* AParent, bool AIsVector);
    bool IsVector() const { return FIsVector; }
    int Columns() const { return FColumns; }
    void SetAssets(const QList<TWireBaseIconAsset*>& AAssets);

signals:
    // Raised with the asset under a click (null after a move of more than 4 pixels or
    // over empty space), and with the selected asset on Enter.
    void DragEnded(TWireBaseIconAsset*);
    void DragStarted(TWireBaseIconAsset*);
    // The pointer came into the grid, left it, or moved over an icon.
    void Entered();
    void Left();
    void Hovered(TWireBaseIconAsset*);

protected:
    void enterEvent(QEnterEvent* AEvent) override;
    void leaveEvent(QEvent* AEvent) override;
    void mouseMoveEvent(QMouseEvent* AEvent) override;
    void resizeEvent(QResizeEvent* AEvent) override;
    void mousePressEvent(QMouseEvent* AEvent) override;
    void mouseReleaseEvent(QMouseEvent* AEvent) override;
    void keyPressEvent(QKeyEvent* AEvent) override;

private:
    bool FIsVector;
    int FColumns = 1;
    QRect FDownRange;
};

// One group's page: search box, chip row and grid.
class TFrame_IconGroup : public QWidget {
    Q_OBJECT
public:
    TFrame_IconGroup(QWidget* AParent, TIconManager* AManager, bool AIsVector);
    ~TFrame_IconGroup() override;
    void BuildLibrary();
    void SetSearchFocus();
    TKvSearchEdit* SearchEdit() const { return FSearch; }
    TWireIconTagPanel* TagPanel() const { return FTagPanel; }
    TIconList* List() const { return FList; }
    // How often the grid was filled (the all tag's grid is filled once).
    int BuildCount() const { return FBuildCount; }
    TIconZoomer* Zoomer() const { return FZoomer; }

private:
    TIconTags* Tags() const;
    QList<TWireBaseIconAsset*> AllAssets() const;
    void SearchResultChosen(const QString& AKey);

    TIconManager* FManager;
    bool FIsVector;
    TKvSearchEdit* FSearch;
    TWireIconTagPanel* FTagPanel;
    TIconList* FList;
    // Lives in the window once shown, as long as this frame.
    QPointer<TIconZoomer> FZoomer;
    TIconTagSource* FShownTag = nullptr;
    bool FAllBuilt = false;
    int FBuildCount = 0;
};

class TFrame_IconPanel : public QWidget {
    Q_OBJECT
public:
    TFrame_IconPanel(QWidget* AParent, TIconManager* AManager);
    void BuildLibrary();
    void SetSearchFocus();
    bool IsVectorShown() const { return FStack->currentIndex() == 0; }
    // Switches between the vector and the classic icons (as the library menu does).
    void ShowVector(bool AVector);
    TFrame_IconGroup* VectorFrame() const { return FVector; }
    TFrame_IconGroup* ClassicFrame() const { return FClassic; }
    QToolButton* LibraryButton() const { return FLibButton; }
    QMenu* LibraryMenu() const { return FLibMenu; }
    // The asset an icon grid item carries; null for other items.
    static TWireBaseIconAsset* AssetOfItem(const QListWidgetItem* AItem);

private:
    TIconManager* FManager;
    QStackedWidget* FStack;
    TFrame_IconGroup* FVector;
    TFrame_IconGroup* FClassic;
    QToolButton* FLibButton;
    QMenu* FLibMenu;
    QAction* FVectorAction;
    QAction* FClassicAction;
};
