#pragma once
// A page canvas for the benchmarks: plain rectangle components, a document of one page
// held in memory, and a page worker in a shown view over it.
#include <QCoreApplication>
#include <QEvent>
#include <QImage>
#include <QMap>
#include <QPainter>
#include <memory>

#include "BenchSupport.h"
#include "Libs/KvLib/UGlobalTypes.h"
#include "PCommon/Consts/UWirefoldOptions.h"
#include "PCommon/Pages/UWireAbstractDocument.h"
#include "components/model/UWireComModels.h"
#include "components/model/UWireFactory.h"
#include "components/model/UWireComBase.h"
#include "editor/canvas/UWirePageWorkScrollArea.h"
#include "editor/canvas/UWirePageWorker.h"

namespace benchcanvas {
class TBenchRect : public TWireComponent {
protected:
    void DrawComponent(QPainter& p) override { FillSolidRect(p, LocalRect(), QColor::fromRgba(GetColor())); }
};

class TBenchStore : public IDocumentDataStore {
public:
    bool IsExist(const QString& APath) const override { return FEntries.contains(APath); }
    QByteArray LoadResource(const QString& APath) const override { return FEntries.value(APath); }
    void AddResource(const QString& APath, const QByteArray& AData) override { FEntries.insert(APath, AData); }
    void RemoveResource(const QString& APath) override { FEntries.remove(APath); }

private:
    QMap<QString, QByteArray> FEntries;
};

class TBenchDocument : public TWireAbstractDocument {
public:
    TBenchDocument() { CreateModules(); }
    IDocumentDataStore* GetDataStore() override { return &FStore; }
    void ResolvePageImages(TWireAbstractPage*) override {}
    void SavePageToDataStore(TWireAbstractPage* APage) override { FStore.AddResource(APage->GetPath(), APage->SaveToStream()); }
    void SetLastOpenPage(TWirePage*) override {}
    TBenchStore FStore;
};

inline QString Controls(int ACount, int AWidth, int AHeight)
{
    QString s;
    for (int i = 0; i < ACount; ++i) {
        const int x = (i * 37) % (AWidth - 120), y = (i * 53) % (AHeight - 60);
        s += QStringLiteral(R"(<control controlID="c%1" controlTypeID="BenchRect" x="%2" y="%3" w="%4" h="%5" zOrder="%1"/>)")
                 .arg(i)
                 .arg(x)
                 .arg(y)
                 .arg(60 + i % 50)
                 .arg(20 + i % 30);
    }
    return s;
}

inline QByteArray PageXml(int ACount, int AWidth, int AHeight)
{
    return QStringLiteral(R"(<wireup version="5.3" ID="P" platform="WtWeb" defaultW="%1" defaultH="%2" measureW="%1" )"
                          R"(measureH="%2"><controls>%3</controls></wireup>)")
        .arg(AWidth)
        .arg(AHeight)
        .arg(Controls(ACount, AWidth, AHeight))
        .toUtf8();
}

// Counts the paint events of the widget it watches.
class TPaintCounter : public QObject {
public:
    int Paints = 0;
    bool eventFilter(QObject* AWatched, QEvent* AEvent) override
    {
        if (AEvent->type() == QEvent::Paint)
            ++Paints;
        return QObject::eventFilter(AWatched, AEvent);
    }
};

// A canvas in a view of the given size, over a document of one page.
struct TCanvas {
    TBenchDocument Doc;
    std::unique_ptr<TWirePageWorkScrollArea> Area;
    TWirePageWorker* Worker = nullptr;
    TWirePage* Page = nullptr;
    QImage Screen;
    TPaintCounter Counter;

    TCanvas(QSize AView, const QByteArray& AData)
    {
        Area = std::make_unique<TWirePageWorkScrollArea>();
        Area->resize(AView);
        Area->show();
        TWireProjectParams params;
        params.WirePlatform = TWirePlatform::WtWeb;
        params.FDefaultPageSize = QSize(1920, 1080);
        Worker = new TWirePageWorker(Area.get(), QSizeF(AView), params);
        Worker->setVisible(true);
        Worker->SetScaleList(Worker->ZoomRangeList());
        Page = Doc.AddPage(Doc.MainModule(), QStringLiteral("Bench"));
        Doc.FStore.AddResource(Page->GetPath(), AData);
        Page->RecyclePage();
        Doc.FStore.AddResource(Page->GetPath(), AData);
        Screen = QImage(AView, QImage::Format_ARGB32_Premultiplied);
        Area->viewport()->installEventFilter(&Counter);
    }
    ~TCanvas() { Area.reset(); }
    // The whole view rendered into a picture (QGraphicsView::render): not the window's path.
    void Show()
    {
        Screen.fill(Qt::white);
        QPainter p(&Screen);
        Area->render(&p);
    }
    // What changed shown as the window shows it: the event loop runs until the view's
    // viewport has painted what was marked dirty, by its own paint event (offscreen), and once
    // more for anything still pending; the number of viewport paints that took.
    int PaintAsTheWindow()
    {
        const int before = Counter.Paints;
        for (int i = 0; i < 100 && Counter.Paints == before; ++i)
            QCoreApplication::processEvents();
        QCoreApplication::processEvents();
        return Counter.Paints - before;
    }
};

// After the application object: the options, the component catalogue and the plain kind.
inline void PrepareCanvasBench()
{
    LoadWireframeCatalogue();
    TWireFactory::RegisterComponentClass<TBenchRect>(QStringLiteral("BenchRect"));
}
} // namespace benchcanvas
using namespace benchcanvas;
