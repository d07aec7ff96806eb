#pragma once
// The transition view of the preview: two snapshots, the page left and the page reached,
// laid over the page content and moved or faded by the link's transition. It takes the
// pointer while it shows, so clicks during a transition do not reach the page.
#include <QImage>
#include <QPointer>
#include <QWidget>
#include <functional>

#include "PCommon/Consts/UWireInteractiveTypes.h"
#include "Tavren/UWireTypes.h"
#include "editor/preview/UWireTimeline.h"

class TWireGroup;

// A transition's snapshot of a page: its content at scale 1 on the opaque background,
// without the device shell, the selection or the flags.
QImage MakePageSnapshot(TWireGroup* ARoot, TAlphaColor ABackground);

class TPreviewImg : public QWidget {
    Q_OBJECT
public:
    explicit TPreviewImg(QWidget* AParent);
    const QImage& Bitmap() const { return FBitmap; }
    void SetBitmap(const QImage& ABitmap);
    double Opacity() const { return FOpacity; }
    void SetOpacity(double AValue);
    // Moves or fades the image for the transition; the next page's image (AIsTarget)
    // comes in, the current one goes. Types without a move end at once.
    void Start(TWireLinkAnimateType AAniType, int ADurationMs, bool AIsTarget);
    void Stop();
    void Clear();
    bool IsAnimating() const { return FAni && FAni->IsRunning(); }

signals:
    void AnimationFinished(TPreviewImg*);

public:
    // The part of the bitmap drawn into the image: its local rectangle scaled by the
    // smaller of the two bitmap-to-image ratios, at the bitmap's top-left.
    static QRectF SourceRect(const QSizeF& ABitmap, const QSizeF& AControl);

protected:
    void paintEvent(QPaintEvent* AEvent) override;

private:
    QImage FBitmap;
    double FOpacity = 1;
    int FProp = 0; // what the animation moves: 0 X, 1 Y, 2 opacity
    QPointer<TWireFloatAni> FAni;
};

class TPageView : public QWidget {
    Q_OBJECT
public:
    explicit TPageView(QWidget* AParent);
    ~TPageView() override;
    TPreviewImg* CurrentImg() const { return FCurrentImg; }
    TPreviewImg* NextImg() const { return FNextImg; }
    void SetCurrentPageBmp(const QImage& ABitmap) { FCurrentImg->SetBitmap(ABitmap); }
    void SetNextPageBmp(const QImage& ABitmap) { FNextImg->SetBitmap(ABitmap); }
    // Plays the transition after ADelayMs (the old page stays that long); the end is
    // reported once, when both images are done. A new Skip or Stop cancels a waiting one.
    void Skip(TWireLinkAnimateType AAniType, int ADurationMs, int ADelayMs);
    void Stop();
    void Clear();
    void HideSelf() { hide(); }
    bool IsWaiting() const { return FDelayCall != 0; }

signals:
    void PageSkipped(TPageView*);

protected:
    void resizeEvent(QResizeEvent* AEvent) override;

private:
    void Play();
    void ImageFinished();

    TPreviewImg* FCurrentImg;
    TPreviewImg* FNextImg;
    TWireLinkAnimateType FAniType = TWireLinkAnimateType::AmNone;
    int FDuration = 0;
    int FDelay = 0;
    int FAniCount = 0;
    quint64 FDelayCall = 0;
};
