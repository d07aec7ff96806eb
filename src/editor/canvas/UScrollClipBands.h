#pragma once
// The fixed top and bottom bands of long phone and tablet pages on the open page: the
// markers show what the page document keeps, a marker let go is one step of the page's
// history, the bottom band keeps its height when the page grows, and a turned page starts
// again without bands.
#include <QList>
#include <QMetaObject>
#include <QObject>
#include <QPointer>
#include <QRectF>

class TScrollClipManager;
class TWirePageWorker;

class TScrollClipBands : public QObject {
    Q_OBJECT
public:
    explicit TScrollClipBands(QObject* AParent = nullptr) : QObject(AParent) {}
    ~TScrollClipBands() override;

    // Binds the worker of a phone or tablet project (the markers are made the first time);
    // the worker of any other project, or none, unbinds.
    void SetPageWorker(TWirePageWorker* AWorker);
    // The markers; none before the first phone or tablet project.
    TScrollClipManager* Manager() const { return FManager; }
    // A preview hides the markers while it runs and shows the stored bands after.
    void SetPreview(bool AEntering);
    // A marker was let go: a clip area other than the stored one is one step of the history.
    void StoreClipArea(const QRectF& AValue);

private:
    bool HasBands() const;
    void BeforePageLoad();
    void AfterPageLoad();
    void ContentSizeChanged(float AOldHeight, float ANewHeight);
    void OrientationChanged();
    void Unbind();

    TScrollClipManager* FManager = nullptr;
    QPointer<TWirePageWorker> FWorker;
    QList<QMetaObject::Connection> FConnections;
};
