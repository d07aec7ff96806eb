/*
 * Plays the change from one page to the next with two page images. Skip stores the transition and
 * calls Play, at once or through a delayed timeline call; Play starts both images, and each
 * animates its x, its y or its opacity. Each image reports its end to ImageFinished, and the
 * second report since the last Skip emits PageSkipped. Both bitmaps should be set before Skip,
 * since an image without one paints nothing.
 */
#include "editor/preview/UPreview.h"

#include <QPainter>

#include "components/model/UWireGroup.h"
#include "components/model/UWireGroupPictures.h"
#include <cmath>

// A null root gives a null image, which TPreviewImg paints as nothing.
QImage MakePageSnapshot(TWireGroup* ARoot, TAlphaColor ABackground)
{
    if (!ARoot)
        return {};
    // Opaque: a transparent page would show the page below it through the moving image.
    return PaintGroupToBitmap(ARoot, QRectF(), ABackground | 0xFF000000u, 1);
}

// ---- image ----

TPreviewImg::TPreviewImg(QWidget* AParent) : QWidget(AParent) {}

void TPreviewImg::SetBitmap(const QImage& ABitmap)
{
    FBitmap = ABitmap;
    update();
}

void TPreviewImg::SetOpacity(double AValue)
{
    FOpacity = AValue;
    update();
}

void TPreviewImg::Clear()
{
    FBitmap = QImage();
    update();
}

void TPreviewImg::Stop()
{
    if (FAni)
        FAni->Stop();
}

void TPreviewImg::Start(TWireLinkAnimateType AAniType, int ADurationMs, bool AIsTarget)
{
    using A = TWireLinkAnimateType;
    const double w = width(), h = height();
    enum class P { X = 0, Y = 1, Opacity = 2 } prop;
    double from = 0, to = 0;
    switch (AAniType) {
    // In a push both images travel the full width together: at width 400 the next page goes from
    // 400 to 0 while the current one goes from 0 to -400, so their edges stay joined.
    case A::AmPushLeft: prop = P::X, from = AIsTarget ? w : 0, to = AIsTarget ? 0 : -w; break;
    case A::AmPushRight: prop = P::X, from = AIsTarget ? -w : 0, to = AIsTarget ? 0 : w; break;
    case A::AmPushUp: prop = P::Y, from = AIsTarget ? h : 0, to = AIsTarget ? 0 : -h; break;
    case A::AmPushDown: prop = P::Y, from = AIsTarget ? -h : 0, to = AIsTarget ? 0 : h; break;
    case A::AmSlideLeft: prop = P::X, from = w; break;
    case A::AmSlideRight: prop = P::X, from = -w; break;
    case A::AmSlideUp: prop = P::Y, from = h; break;
    case A::AmSlideDown: prop = P::Y, from = -h; break;
    case A::AmFade: prop = P::Opacity, from = AIsTarget ? 0 : 1, to = AIsTarget ? 1 : 0; break;
    default:
        // Emitted inside the call: with such a type and no delay, PageSkipped fires before Skip
        // returns.
        emit AnimationFinished(this);
        return;
    }
    // The range test needs the slide types to lie together in the enum, from AmSlideLeft to
    // AmSlideDown.
    const bool slide = AAniType >= A::AmSlideLeft && AAniType <= A::AmSlideDown;
    if (slide && !AIsTarget) {
        // A slide leaves the current page where it is.
        emit AnimationFinished(this);
        return;
    }
    Stop();
    FProp = int(prop);
    // One animation for the image's life, reused: a transition may start from the end
    // report of the one before.
    if (!FAni) {
        // Both callbacks read FProp at each call instead of capturing prop, so one animation can
        // fade in one transition and move in the next.
        FAni = new TWireFloatAni(
            this,
            [this] { return FProp == int(P::Opacity) ? FOpacity : double(FProp == int(P::X) ? x() : y()); },
            [this](double v) {
                if (FProp == int(P::Opacity))
                    SetOpacity(v);
                else if (FProp == int(P::X))
                    move(int(std::lround(v)), y());
                else
                    move(x(), int(std::lround(v)));
            });
        connect(FAni, &TWireFloatAni::Finished, this, [this] { emit AnimationFinished(this); });
    }
    FAni->StartFromCurrent = false;
    FAni->StartValue = from;
    FAni->StopValue = to;
    FAni->DurationMs = std::max(1, ADurationMs);
    FAni->Start();
}

QRectF TPreviewImg::SourceRect(const QSizeF& ABitmap, const QSizeF& AControl)
{
    if (AControl.isEmpty())
        return {};
    // The smaller ratio keeps the source inside the bitmap and in the control's proportions. A
    // bitmap of 800 by 1200 in a control of 400 by 300 has ratios 2 and 4, so the top 800 by 600
    // is drawn.
    const double r = std::min(ABitmap.width() / AControl.width(), ABitmap.height() / AControl.height());
    return QRectF(0, 0, AControl.width() * r, AControl.height() * r);
}

void TPreviewImg::paintEvent(QPaintEvent*)
{
    if (width() * height() == 0 || FBitmap.isNull())
        return;
    QPainter p(this);
    p.setRenderHint(QPainter::SmoothPixmapTransform);
    p.setOpacity(FOpacity);
    p.drawImage(QRectF(rect()), FBitmap, SourceRect(FBitmap.size(), size()));
}

// ---- view ----

TPageView::TPageView(QWidget* AParent)
    : QWidget(AParent), FCurrentImg(new TPreviewImg(this)), FNextImg(new TPreviewImg(this))
{
    // Children are clipped to the view: the images slide in from outside.
    connect(FCurrentImg, &TPreviewImg::AnimationFinished, this, [this] { ImageFinished(); });
    connect(FNextImg, &TPreviewImg::AnimationFinished, this, [this] { ImageFinished(); });
}

TPageView::~TPageView()
{
    Stop();
}

void TPageView::resizeEvent(QResizeEvent* AEvent)
{
    QWidget::resizeEvent(AEvent);
    FCurrentImg->resize(size());
    FNextImg->resize(size());
}

void TPageView::Skip(TWireLinkAnimateType AAniType, int ADurationMs, int ADelayMs)
{
    Stop();
    FAniCount = 0;
    FAniType = AAniType;
    FDuration = ADurationMs;
    FDelay = ADelayMs;
    if (ADelayMs != 0) {
        FDelayCall = TWireTimeline::Instance()->CallLater(ADelayMs, [this] {
            // Zeroed before Play, so IsWaiting turns false and Stop does not try to cancel a call
            // that has already run.
            FDelayCall = 0;
            Play();
        }, this);
        return;
    }
    Play();
}

void TPageView::Play()
{
    FNextImg->show();
    FCurrentImg->show();
    FNextImg->raise();
    FCurrentImg->Start(FAniType, FDuration, false);
    FNextImg->Start(FAniType, FDuration, true);
}

void TPageView::ImageFinished()
{
    ++FAniCount;
    if (FAniCount == 2)
        emit PageSkipped(this);
}

void TPageView::Stop()
{
    FCurrentImg->Stop();
    FNextImg->Stop();
    if (FDelayCall != 0) {
        if (TWireTimeline* t = TWireTimeline::Existing())
            t->Cancel(FDelayCall);
        FDelayCall = 0;
    }
}

void TPageView::Clear()
{
    FCurrentImg->Clear();
    FNextImg->Clear();
    // A push leaves the current image outside the view and a fade leaves it at opacity 0; both are
    // undone here.
    FCurrentImg->move(0, 0);
    FCurrentImg->SetOpacity(1);
    FNextImg->hide();
}

#include "moc_UPreview.cpp"
