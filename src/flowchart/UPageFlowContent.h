#pragma once
// The page flow chart: every page as a card in rows, page links routed as lines between
// the cards on a thread of their own, selection by click, keys, and the double click that
// opens a page. The chart lives in a scene of its own shown by TPageFlowScrollView.
#include <QGraphicsObject>
#include <QGraphicsView>
#include <QImage>
#include <QList>
#include <QPointer>
#include <atomic>
#include <functional>
#include <memory>
#include <thread>
#include <vector>

#include "Tavren/UWireTypes.h"
#include "components/kinds/shells/UShellBox.h"
#include "editor/canvas/UWireShellFrame.h"
#include "flowchart/UFlowChartParams.h"
#include "flowchart/ULinkLinePath.h"
#include "flowchart/UPageFlowDataHelper.h"

class QGraphicsScene;
class QThreadPool;
class QTimer;
namespace pugi {
class xml_document;
}
class TWirePage;
class TLinkLineDrawingboard;
class TFlowChartImageCache;

enum class TFlowChartLoadingState { wsIdle, wsWorking };
using TLoadDoneProc = std::function<void()>;

// Where a card's picture stands.
enum class TNodeLoadState { wsNoneLoad = 0x1, wsLoading = 0x2, wsLoaded = 0x4, wsCancelLoading = 0x8 };
Q_DECLARE_FLAGS(TNodeLoadStates, TNodeLoadState)
Q_DECLARE_OPERATORS_FOR_FLAGS(TNodeLoadStates)

class TPageFlowItem;
class TPageFlowChartContent;

// The cards whose pictures are on their way, and the band loads in progress: the chart is
// load-done when neither is left.
class TPageFlowLoading : public QObject {
    Q_OBJECT
public:
    void Add(TPageFlowItem* AItem);
    void Remove(TPageFlowItem* AItem);
    void BeforeLoading() { ++FCounting; }
    void AfterLoading();
    bool IsLoadDone() const { return FCounting == 0 && FList.isEmpty(); }
    int Count() const { return int(FList.size()); }

signals:
    void LoadDone();

private:
    void Check();
    int FCounting = 0;
    QList<TPageFlowItem*> FList;
};

// One page's card: its outline number and title, the selection bar, and the display with the
// device frame and the page's picture. The picture is made only when the chart asks for it
// (the card came near the view) and dropped again when the card leaves that range.
class TPageFlowItem : public QGraphicsObject {
    Q_OBJECT
public:
    TPageFlowItem(TPageFlowChartContent* AContent, TWirePage* APage);
    ~TPageFlowItem() override;
    TWirePage* Page() const { return FPage; }
    int Row = -1;
    int Column = -1;

    // The page's size at the chart's scale (rounded half up).
    QSize GetPageLayerSize() const;
    // The card's size for the layout.
    QSizeF MeasureSize() const;
    // Places the titles, the bar, the frame and the picture for the card's width; the row's
    // height becomes the card's height.
    void RealignContent(double AWidth, double ARowHeight);
    void RefreshTitleParam() { update(); }
    void RefreshDeviceShellParam();

    // The page's picture at the chart's scale; null until loaded.
    const QImage& Picture() const { return FPicture; }
    TNodeLoadStates States() const { return FStates; }
    bool IsLoaded() const { return FStates.testFlag(TNodeLoadState::wsLoaded); }
    void StartLoadPage();
    void EndLoadPage();
    void RecylePage();

    // The card's place in the row, in content coordinates (the row's height).
    QRectF CardBounds() const { return QRectF(pos(), FSize); }
    // The display (frame and picture) in content coordinates.
    QRectF ContentBoundRect() const;
    // Where the page's top-left corner lies inside the display.
    QPointF ImagePos() const { return FImagePos; }
    QRectF DisplayRect() const { return FDisplayRect; }
    QRectF TitleRect() const { return FTitleRect; }
    QRectF SelectionBarRect() const { return FSelectionBarRect; }
    TShellBox* ShellBox() const { return FShellBox; }
    // The page's link areas in page and in content coordinates.
    const QList<TLinkArea>& PageLinkAreas() const { return FOrginalLinkAreaList; }
    QList<TLinkArea> ContentLinkAreas() const;
    bool IsSelected() const { return FSelected; }
    void SetSelected(bool AValue);

    QRectF boundingRect() const override;
    void paint(QPainter* APainter, const QStyleOptionGraphicsItem* AOption, QWidget* AWidget) override;

private:
    friend class TPageFlowChartContent;
    void LoadPageImage();
    void StartQuickPreview();
    void PictureArrived(quint64 ASequence, QImage AImage, QByteArray AEncoded, QPointF AOrigin, bool AFromCache,
                        const QString& AFailure);
    void FinishLoad();

    TPageFlowChartContent* FContent;
    TWirePage* FPage;
    TNodeLoadStates FStates = TNodeLoadState::wsNoneLoad;
    TShellPageFacts FFacts;
    QImage FPicture;
    QPointF FPictureOrigin;
    std::shared_ptr<const pugi::xml_document> FXmlDocument;
    QList<TLinkArea> FOrginalLinkAreaList;
    // Set to stop a picture that is still on its way.
    std::shared_ptr<std::atomic_bool> FCancel;
    // Tells the answer of the latest load from those of loads started before it.
    quint64 FLoadSequence = 0;
    TShellBox* FShellBox = nullptr;
    QRectF FIndexTitleRect, FTitleRect, FSelectionBarRect, FDisplayRect;
    QPointF FImagePos;
    QSizeF FSize;
    bool FSelected = false;
};

class TPageFlowChartContent : public QObject {
    Q_OBJECT
public:
    // ACacheFolder: where the cards' pictures are kept; empty: the user data's cache.
    explicit TPageFlowChartContent(QObject* AOwner = nullptr, const QString& ACacheFolder = QString());
    ~TPageFlowChartContent() override;

    QGraphicsScene* Scene() const { return FScene; }
    TFlowChartParams& Params() { return FParams; }
    TLinkLineDrawingboard* Drawingboard() const { return FBoard; }
    const TDocumentLinkLines& LinkLines() const { return *FLinkLines; }
    const std::vector<TPageFlowItem*>& Items() const { return FItems; }
    TFlowChartLoadingState LoadingState() const { return FLoadingState; }
    QSize ContentSize() const { return FContentSize; }
    int PageHorizontalInterval() const { return FPageHorizontalInterval; }
    int PageVerticalInterval() const { return FPageVerticalInterval; }
    QString RoutingFailure() const { return FRoutingFailure; }
    TFlowChartImageCache* ImageCache() const { return FImageCache.get(); }
    QSize DefaultPageSize() const { return FDefaultPageSize; }
    const TWireProjectParams& Project() const { return FProject; }
    // The cards that are making their pictures and the band loads in progress.
    const TPageFlowLoading& Loading() const { return FLoading; }
    // No card is making its picture and no line is being routed.
    bool IsPagesLoadDone() const;

    // The device frame's outer size around a page of the size (a phone for mobile pages, a
    // tablet for the others), and where the page lies inside it.
    static QSize CalcDeviceShellSize(QSize AContentSize, TWirePlatform APlatform, TWireScreenOrientation AOrientation,
                                     QRectF* AScreenRect = nullptr);

    // Builds the cards of the pages, lays them out for the available width, loads the
    // pictures of the cards near the view and starts routing the lines.
    // AIsReload: the same pages laid out again (a changed scale, frame or row choice), which
    // keeps the page scale the user chose.
    void LoadPages(const QList<TWirePage*>& APages, const TWireProjectParams& AProject, int AAvailableWidth,
                   bool AIsReload = false);
    TPageFlowItem* FindChartItemByPage(TWirePage* APage) const;
    TPageFlowItem* CurrentSelected() const { return FCurrentSelected; }
    void SetCurrentSelected(TPageFlowItem* AItem);
    void SelNone();
    // Blocks until the routing thread is done (tests, export).
    void WaitForRouting();

    // Cards whose bounds meet the band top ... bottom get their pictures; loaded cards outside
    // it drop theirs.
    void LoadPagesInRange(int ATop, int ABottom);
    // AProc runs once the chart is load-done (at once when it is); a later request replaces
    // a waiting one.
    void WaitLoadingDone(TLoadDoneProc AProc);
    // Loads the band and runs AProc once it is done.
    void LoadDataByBaseLine(int ATop, int ABottom, TLoadDoneProc AProc);
    // Stops every card's picture; AProc runs once nothing is loading any more.
    void TerminateLoadPages(TLoadDoneProc AProc);
    // The view moved or changed its size: the cards near it are loaded shortly.
    void ViewportChanged();
    // Loads the band of one screen above and below the view (no view: every card).
    void ScrollTimerTick();
    bool Enabled() const { return FEnable; }
    void SetEnabled(bool AValue) { FEnable = AValue; }

    // How large a band file and a painted tile of the picture export may be.
    struct TExportLimits {
        qint64 BandPixels = 40000000;
        int TileSide = 3000;
    };
    // A picture of the whole chart in bands of at most BandPixels pixels: the file itself,
    // or "<base>_1.png", "<base>_2.png" ... Each band is painted in tiles, each after the
    // cards it touches have their pictures. Returns the files written; raises on failure.
    QStringList ExportPicture(const QString& AFileName, bool ATransparent, bool AWithLines);
    QStringList ExportPicture(const QString& AFileName, bool ATransparent, bool AWithLines, const TExportLimits& ALimits);

signals:
    void PageDoubleClicked(TWirePage*);
    void SelectedPageChanged(TWirePage*);
    void CloseRequested();
    void RoutingDone();
    // Asks the owner to lay the chart out again from its page list (which pages show changed).
    void MakeFlowRequested();

public:
    // The scroll view that shows the content (Page Up and Down, Home and End).
    QPointer<QGraphicsView> View;

private:
    void StartRouting();
    void RoutingFinished(quint64 AGeneration, std::shared_ptr<TDocumentLinkLines> ALines, QString AFailure);
    void DrawingboardClick(QPointF APoint, bool ADouble);
    void DrawingboardKeyDown(QKeyEvent* AEvent);
    void DispatchDbClickPageEvent(TWirePage* APage);
    void ClearItems();
    void CheckLoadDone();
    // Waits, keeping the interface painted, until the loading requested by AStart is done.
    void RunUntilLoaded(const std::function<void(TLoadDoneProc)>& AStart);
    friend class TPageFlowItem;

    QGraphicsScene* FScene;
    TFlowChartParams FParams;
    TLinkLineDrawingboard* FBoard = nullptr;
    std::shared_ptr<TDocumentLinkLines> FLinkLines;
    std::unique_ptr<TFlowChartImageCache> FImageCache;
    std::vector<TPageFlowItem*> FItems;
    QList<TWirePage*> FPageList;
    TPageFlowItem* FCurrentSelected = nullptr;
    TFlowChartLoadingState FLoadingState = TFlowChartLoadingState::wsIdle;
    QSize FContentSize;
    QSize FDefaultPageSize;
    int FPageColumn = 0, FPageRow = 0;
    int FPageHorizontalInterval = 100, FPageVerticalInterval = 200;
    bool FEnable = true;
    quint64 FGeneration = 0;
    std::thread FRouting;
    QString FRoutingFailure;
    TWireProjectParams FProject;
    int FAvailableWidth = 0;
    bool FInLoad = false;
    TPageFlowLoading FLoading;
    bool FExporting = false;
    TLoadDoneProc FPageLoadDoneProc;
    QTimer* FScrollTimer = nullptr;
    // The cards' pictures are made here, never on the interface's thread.
    std::unique_ptr<QThreadPool> FLoadPool;
};

// The view of the chart: the scene with the drawing board in front.
class TPageFlowScrollView : public QGraphicsView {
    Q_OBJECT
public:
    TPageFlowScrollView(TPageFlowChartContent* AContent, QWidget* AParent);
    TPageFlowChartContent* Content() const { return FContent; }

protected:
    void resizeEvent(QResizeEvent* AEvent) override;

private:
    TPageFlowChartContent* FContent;
};
