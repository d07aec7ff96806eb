#pragma once
// The page flow chart: every page as a card in rows, page links routed as lines between
// the cards on a thread of their own, selection by click, keys, and the double click that
// opens a page. The chart lives in a scene of its own shown by TPageFlowScrollView.
#include <QGraphicsObject>
#include <QGraphicsView>
#include <QImage>
#include <QList>
#include <QPointer>
#include <functional>
#include <memory>
#include <thread>
#include <vector>

#include "Tavren/UWireTypes.h"
#include "flowchart/UFlowChartParams.h"
#include "flowchart/ULinkLinePath.h"
#include "flowchart/UPageFlowDataHelper.h"

class QGraphicsScene;
class TWirePage;
class TLinkLineDrawingboard;
class TFlowChartImageCache;

enum class TFlowChartLoadingState { wsIdle, wsWorking };

// One page's card: its title above its picture.
class TPageFlowItem : public QGraphicsObject {
    Q_OBJECT
public:
    static constexpr int TitleHeight = 30;
    TPageFlowItem(TWirePage* APage, const QString& ATitle, const QImage& APicture, QPointF APageOrigin, float APageScale,
                  QList<TLinkArea> ALinkAreas, const TFlowChartParams* AParams);
    TWirePage* Page() const { return FPage; }
    int Row = 0;
    int Column = 0;
    QSizeF MeasureSize() const;
    const QImage& Picture() const { return FPicture; }
    void SetRowHeight(double AHeight);
    // The picture's rectangle in content coordinates.
    QRectF ContentBoundRect() const;
    // The page's link areas in content coordinates.
    QList<TLinkArea> ContentLinkAreas() const;
    bool IsSelected() const { return FSelected; }
    void SetSelected(bool AValue);

    QRectF boundingRect() const override;
    void paint(QPainter* APainter, const QStyleOptionGraphicsItem* AOption, QWidget* AWidget) override;

private:
    TWirePage* FPage;
    QString FTitle;
    QImage FPicture;
    QPointF FPageOrigin;
    float FPageScale;
    QList<TLinkArea> FLinkAreas;
    const TFlowChartParams* FParams;
    double FRowHeight = 0;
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

    // Builds the cards of the pages (their pictures drawn on the render pool), lays them out
    // for the available width and starts routing the lines.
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
    bool Enabled() const { return FEnable; }
    void SetEnabled(bool AValue) { FEnable = AValue; }

    // A picture of the whole chart in bands of at most 40 million pixels: the file itself,
    // or "<base>_1.png", "<base>_2.png" ... Returns the files written; raises on failure.
    QStringList ExportPicture(const QString& AFileName, bool ATransparent, bool AWithLines);

    std::function<void(TWirePage*)> OnPageDbClick;
    std::function<void(TWirePage*)> OnSelectedPageChangeEvent;
    std::function<void()> OnCloseEvent;
    std::function<void()> OnRoutingDone;
    // Asks the owner to lay the chart out again from its page list (which pages show changed).
    std::function<void()> OnMakeFlow;

    // The scroll view that shows the content (Page Up and Down, Home and End).
    QPointer<QGraphicsView> View;

private:
    void StartRouting();
    void RoutingFinished(quint64 AGeneration, std::shared_ptr<TDocumentLinkLines> ALines, QString AFailure);
    void DrawingboardClick(QPointF APoint, bool ADouble);
    void DrawingboardKeyDown(QKeyEvent* AEvent);
    void DispatchDbClickPageEvent(TWirePage* APage);
    void ClearItems();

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
};

// The view of the chart: the scene with the drawing board in front.
class TPageFlowScrollView : public QGraphicsView {
    Q_OBJECT
public:
    TPageFlowScrollView(TPageFlowChartContent* AContent, QWidget* AParent);
    TPageFlowChartContent* Content() const { return FContent; }

private:
    TPageFlowChartContent* FContent;
};
