#pragma once
// The controls inside the design-system panel: one tile per resource (a colour swatch, a
// text-style row, a picture), the sections that hold them, the resource panel that
// stacks the sections and decides which pictures are decoded, the entity bar that
// switches between the six kinds, and the add-section bar.
//
// Tiles paint themselves (no child controls), so that a library of a thousand pictures
// rebuilds quickly; a picture is decoded only while its tile meets the visible band.
#include "online/design/UDesignTypes.h"

#include <QImage>
#include <QMetaType>
#include <QPointer>
#include <QRectF>
#include <QWidget>
#include <memory>
#include <vector>

class QLabel;
class QPushButton;
class QSvgRenderer;
class QToolButton;
class TResPanel;

// A picture tile's decoded picture can be dropped and decoded again.
class IBitmapResource {
public:
    virtual ~IBitmapResource() = default;
    virtual void ReleaseImage() = 0;
    virtual void LoadImage() = 0;
    virtual bool HasImage() const = 0;
};

// What a tile's drag carries through the window's drag: the tile, watched, since a
// rebuild may free it (and its library the resource) while the drag runs.
struct TDesignDragSource {
    QPointer<QWidget> Tile;
};
Q_DECLARE_METATYPE(TDesignDragSource)

// The resource a drag from the design panel carries, or none (another drag, or a tile
// freed meanwhile).
TResDataBase* DesignResourceOfDrag(const QVariant& ASource);

// How many pictures the tiles have decoded since the program started (for the benchmark
// and the tests of the visible band).
qint64 DesignTileDecodeCount();

// Brings the design panel that holds the control to the front of its siblings.
void BringDesignPanelToFront(QWidget* AControl);

class TCustomResource : public QWidget {
    Q_OBJECT
public:
    explicit TCustomResource(QWidget* AParent);

    TResDataBase* Data() const { return FData; }
    void SetData(TResDataBase* AData);
    QString ResName() const { return FResName; }
    void SetResName(const QString& AValue);
    QString ResID() const { return FResID; }
    TResDataType ImgComType() const { return FImgComType; }
    bool IsSupportApplyWhenClick() const { return FIsSupportApplyWhenClick; }
    bool IsSupportDrag() const { return FIsSupportDrag; }

    TApplyResEvent OnApplyRes;

    // A new picture for the drag: the tile as drawn.
    virtual QImage GetDragBitmap();
    virtual QString GetApplyPropName() const { return {}; }
    // Sets the tile's size; the section calls it during layout.
    virtual void MeasureSize() {}

protected:
    virtual void DoSetData(TResDataBase*) {}
    void mousePressEvent(QMouseEvent* AEvent) override;
    void mouseMoveEvent(QMouseEvent* AEvent) override;
    void mouseReleaseEvent(QMouseEvent* AEvent) override;

    TResDataBase* FData = nullptr;
    QString FResName;
    QString FResID;
    TResDataType FImgComType = TResDataType::dtPNG;
    bool FIsSupportApplyWhenClick = false;
    bool FIsSupportDrag = false;

private:
    bool FPressed = false;
    QPoint FPressPos;
};

// A 70 x 100 tile: the content square above, the name below.
class TTileResourceBase : public TCustomResource {
    Q_OBJECT
public:
    static constexpr int KWidth = 70;
    static constexpr int KHeight = 100;
    static constexpr int KContentSide = 70;

    explicit TTileResourceBase(QWidget* AParent);
    void MeasureSize() override;
    // The content square, in tile coordinates.
    QRect ContentRect() const { return QRect(0, 0, KWidth, KContentSide); }
    QString TitleText() const { return FTitleText; }

protected:
    void DoSetData(TResDataBase* AData) override;
    void paintEvent(QPaintEvent* AEvent) override;
    virtual void PaintContent(QPainter& APainter, const QRect& AInner) = 0;

    QString FTitleText;
    TAlphaColor FContentFill = 0;
    int FContentPadding = 2;
};

class TColorResource : public TTileResourceBase {
    Q_OBJECT
public:
    explicit TColorResource(QWidget* AParent);
    QString GetApplyPropName() const override { return FApplyProp; }
    bool IsMaskVisible() const { return FMaskVisible; }
    // The mask's three buttons, in tile coordinates: border, text, fill.
    QRect BorderButtonRect() const;
    QRect TextButtonRect() const;
    QRect FillButtonRect() const;

protected:
    void DoSetData(TResDataBase* AData) override;
    void PaintContent(QPainter& APainter, const QRect& AInner) override;
    void mousePressEvent(QMouseEvent* AEvent) override;
    void mouseMoveEvent(QMouseEvent* AEvent) override;
    void leaveEvent(QEvent* AEvent) override;
    bool event(QEvent* AEvent) override;

private:
    void SetMaskVisible(bool AValue);
    QRect MaskRect() const;
    QString FApplyProp = QStringLiteral("Color");
    bool FMaskVisible = false;
};

// A text-style row, as wide as its section.
class TFontStyleResource : public TCustomResource {
    Q_OBJECT
public:
    explicit TFontStyleResource(QWidget* AParent);
    void MeasureSize() override;

protected:
    void DoSetData(TResDataBase* AData) override;
    void paintEvent(QPaintEvent* AEvent) override;

private:
    QFont TextFont() const;
    TAlphaColor FBackgroundColor = 0;
};

// A tile of a picture kept in the image cache.
class TImageResource : public TTileResourceBase {
    Q_OBJECT
public:
    explicit TImageResource(QWidget* AParent);
    ~TImageResource() override;
    QString ImageFileName() const { return FImageFileName; }
    QString ThumbFileName() const { return FThumbFileName; }
    bool IsLoaded() const { return FIsLoaded; }
    // Asks the image cache for the files; they come now or after a download.
    virtual void DownloadSource();
    virtual void LoadImage() { FIsLoaded = true; }
    // After a download: decodes when the tile meets the panel's visible band.
    void LoadIfInViewPort();
    QImage GetDragBitmap() override;

protected:
    void DoSetData(TResDataBase* AData) override;
    void PaintContent(QPainter& APainter, const QRect& AInner) override;
    // The file to show: the thumbnail, else the file itself.
    QString ShownFile() const { return FThumbFileName.isEmpty() ? FImageFileName : FThumbFileName; }
    // Decodes AFile (its first frame) into FPicture; false leaves the tile empty.
    bool DecodePicture(const QString& AFile);

    QString FThumbURL;
    QString FURL;
    QString FExtesion;
    QString FImageFileName;
    QString FThumbFileName;
    bool FIsDestory = false;
    bool FIsLoaded = false;
    QImage FPicture;
};

class TBitmapResource : public TImageResource, public IBitmapResource {
    Q_OBJECT
public:
    using TImageResource::TImageResource;
    void LoadImage() override;
    void ReleaseImage() override;
    bool HasImage() const override { return !FPicture.isNull(); }
};

class TGIFResource : public TBitmapResource {
    Q_OBJECT
public:
    using TBitmapResource::TBitmapResource;
};

class TComResource : public TBitmapResource {
    Q_OBJECT
public:
    using TBitmapResource::TBitmapResource;
    void DownloadSource() override;
    void LoadImage() override;
};

class TSVGResource : public TImageResource {
    Q_OBJECT
public:
    explicit TSVGResource(QWidget* AParent);
    ~TSVGResource() override;
    void LoadImage() override;
    bool IsInvalid() const { return FInvalid; }

protected:
    void PaintContent(QPainter& APainter, const QRect& AInner) override;

private:
    std::unique_ptr<QSvgRenderer> FSvg;
    bool FInvalid = false;
};

// The tile for a resource (by its class), made in AOwner; none for another class.
TCustomResource* CreateResourceTile(TResDataBase* AData, QWidget* AOwner);

// One section: a title bar with an add button, then its tiles.
class TSection : public QWidget {
    Q_OBJECT
public:
    static constexpr int KTitleHeight = 26;

    explicit TSection(QWidget* AParent);
    void AppendRes(TResDataBase* AData);
    // Makes tiles for the first resources only; the rest wait until the view comes near
    // the section's end (GrowTiles), so a section of tens of thousands of icons holds the
    // window no longer than a small one.
    void BuilderRes(const std::vector<TResDataBase*>& AResources);
    // Tiles for the next resources still waiting; false when none was waiting.
    bool GrowTiles();
    bool HasWaitingTiles() const { return FWaiting < FPending.size(); }
    static constexpr size_t KTileBatch = 60;
    void MeasureSize();
    void SetEditEnabled(bool AValue);
    void SetSectionName(const QString& AValue);
    void SetOnApplyRes(const TApplyResEvent& AValue);
    QString SectionID() const { return FSectionID; }
    QString Title() const;
    QWidget* Content() const { return FContent; }
    QToolButton* AddButton() const { return FAddBtn; }
    std::vector<TCustomResource*> Tiles() const;

    TAddResEvent FOnAddRes;
    QString FSectionID;
    TEntityType FResType = TEntityType::rtLogo;
    QString FLibID;

protected:
    void paintEvent(QPaintEvent* AEvent) override;

private:
    QToolButton* FAddBtn = nullptr;
    QLabel* FTitle = nullptr;
    QWidget* FContent = nullptr;
    QString FSectionName;
    TApplyResEvent FOnApplyRes;
    bool FEditEnabled = true;
    // Resources whose tiles are not made yet, from FWaiting on.
    std::vector<TResDataBase*> FPending;
    size_t FWaiting = 0;
};

// The bar under the last section that adds a section.
class TAddSectionBar : public QWidget {
    Q_OBJECT
public:
    explicit TAddSectionBar(QWidget* AParent);
    void Measure();
    QPushButton* Button() const { return FBtn; }
    std::function<void()> OnAddSection;

protected:
    void paintEvent(QPaintEvent* AEvent) override;

private:
    QPushButton* FBtn = nullptr;
    QLabel* FTitle = nullptr;
};

// A section to show: its data and the resources of it that pass the search.
struct TSectionShown {
    TSectionData* Data = nullptr;
    std::vector<TResDataBase*> Resources;
};

// The sections of one kind as the panel shows them: every section with all its resources
// while the search text is empty, else the sections with a match, holding only those.
std::vector<TSectionShown> SectionsShown(const TEntity* AEntity, const QString& ASearch);

class TResPanel : public QWidget {
    Q_OBJECT
public:
    explicit TResPanel(QWidget* AParent);

    void BuilderSections(const std::vector<TSectionShown>& ASections);
    void AppendSection(TSectionData* AData);
    void AppendRes(const QString& ASectionID, TResDataBase* AData);
    void Clear();
    void Measure();
    bool EditEnabled() const { return FEditEnabled; }
    void SetEditEnabled(bool AValue);
    TEntityType SelEntityType() const { return FSelEntityType; }
    void SetSelEntityType(TEntityType AValue);
    QString SelLibID() const { return FSelLibID; }
    void SetSelLibID(const QString& AValue) { FSelLibID = AValue; }
    QRectF ViewPort() const { return FViewPort; }
    void SetViewPort(const QRectF& AValue) { FViewPort = AValue; }
    // The visible band is [ATop, ATop + ABandHeight].
    void RecyclingResource(double ATop, double ABandHeight);
    void LoadResWhenInViewPort(double ATop, double ABandHeight);
    // Makes the waiting tiles of the sections whose end comes within a band below the
    // visible one, and lays the panel out again; true when any tile was made.
    bool GrowIntoView(double ATop, double ABandHeight);
    const std::vector<TSection*>& Sections() const { return FSections; }
    TAddSectionBar* AddBar() const { return FAdd; }

    TApplyResEvent FOnApplyResource;
    TAddResEvent FOnAddResource;
    TAddSectionEvent FOnAddSection;

private:
    TSection* NewSection(TSectionData* AData, const std::vector<TResDataBase*>& AResources);
    void UpdateAddBar();
    std::vector<TSection*> FSections;
    TAddSectionBar* FAdd = nullptr;
    TEntityType FSelEntityType = TEntityType::rtLogo;
    QString FSelLibID;
    bool FEditEnabled = true;
    QRectF FViewPort;
};

// The left bar with one item per kind.
class TEntityBar : public QWidget {
    Q_OBJECT
public:
    static constexpr int KItemHeight = 40;
    static constexpr int KFirstItemTop = 25;

    explicit TEntityBar(QWidget* AParent);
    TEntityType SelectedType() const { return FSelectedType; }
    void SetSelectedType(TEntityType AValue);
    // The item of a kind (for clicks).
    QWidget* Item(TEntityType AType) const;
    std::function<void()> OnChanged;

protected:
    void paintEvent(QPaintEvent* AEvent) override;
    void resizeEvent(QResizeEvent* AEvent) override;

private:
    class TEntityItem;
    std::vector<TEntityItem*> FItems;
    TEntityType FSelectedType = TEntityType::rtLogo;
    TEntityItem* FLastSelected = nullptr;
};
