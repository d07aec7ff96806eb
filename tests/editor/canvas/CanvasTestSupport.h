#pragma once
// A page canvas for the tests: a scroll area shown offscreen at a fixed size holding a
// page worker over the fixture project (or pages made from given controls).
#include <QEvent>
#include <QObject>
#include <QStringList>
#include <functional>
#include <memory>
#include <ostream>

#include "PCommon/Pages/UWireAbstractDocument.h"
#include "components/model/UWireGroup.h"
#include "editor/canvas/UWirePageWorkScrollArea.h"
#include "editor/canvas/UWirePageWorker.h"
#include "support/ProjectFixture.h"

// Registers the kinds the pages use (the base kind stands in for plain kinds) and loads
// the component catalogue, once per process.
void EnsureCanvasEnvironment();

// A "control" element.
QString Ctl(const QString& AID, const QString& AType, int AX, int AY, int AW, int AH, int AZ,
            const QString& AInner = QString());

// Counts the paint events of the widget it watches (the view's viewport): what the window
// shows is read once the view has painted by itself.
class TPaintCounter : public QObject {
public:
    int Count = 0;
    bool eventFilter(QObject*, QEvent* AEvent) override
    {
        Count += AEvent->type() == QEvent::Paint ? 1 : 0;
        return false;
    }
};

struct TCanvasFixture {
    explicit TCanvasFixture(TWirePlatform APlatform = TWirePlatform::WtWeb, QSize AViewSize = QSize(800, 600),
                            QSize ADefaultPageSize = QSize(1024, 768));
    ~TCanvasFixture();

    // A new page of the document whose stored data is the text (read when first needed).
    TWirePage* AddPage(const QByteArray& AData);
    // A page with the controls, sized W x H.
    TWirePage* AddPage(const QString& AControls, int AW, int AH);

    // Pointer input through the router, in view coordinates.
    void Press(QPointF AView, TShiftState AShift = TShiftStateFlag::ssLeft);
    void Move(QPointF AView, TShiftState AShift = TShiftStateFlag::ssLeft);
    void Release(QPointF AView, TShiftState AShift = TShiftStateFlag::ssLeft);
    void Click(QPointF AView, TShiftState AShift = TShiftStateFlag::ssLeft);
    // The view position of a content point.
    QPointF ViewOf(QPointF AContent) const;

    QStringList SelectedIDs() const;

    testsupport::TTestDocument Doc;
    // The project's platform, which its pages store too.
    TWirePlatform Platform;
    std::unique_ptr<TWirePageWorkScrollArea> Area;
    TWirePageWorker* Worker = nullptr;
};

// Runs the edit on the worker's page and checks that it is one step, that undo gives the
// page before it, redo the page after it, and a second undo again the page before it;
// ends redone.
void CheckUndoRoundTrip(TWirePageWorker* AWorker, const char* AName, const std::function<void()>& AEdit);

inline void PrintTo(const QString& AText, std::ostream* AOut)
{
    *AOut << '"' << AText.toStdString() << '"';
}
