/*
 * Sets up and paints components that show a catalogue picture. Each Initialize runs the base
 * initialization first, then reads the picture and its stretch band where the class holds them,
 * and then sets the starting size. The calendar stretches its picture whole, the volume slider
 * cuts it into three columns, and the video player cuts it into nine parts with
 * DrawNineSlicePicture. The QR code, media control and map have no drawing code here and rely on
 * the base class. The two tool bars share InitToolbar and paint the model skin over white
 * themselves.
 */
#include "components/kinds/UWireStaticPictures.h"
#include "Libs/KvLib/UGlobalTypes.h"

#include "components/kinds/UWireItemKinds.h"
#include "components/model/UWireComModels.h"

#include <QPainter>
#include <algorithm>

namespace {
// The stretch band of the entry's first asset picture, when the catalogue gives one.
QRectF AssetInsets(const TWireComponent* ACom, const QRectF& AFallback)
{
    if (const TWireComModel* model = ACom->Model())
        if (!model->ImageAssetData().empty()) {
            const QRectF s9 = model->ImageAssetData().front()->Scale9();
            // Only the right edge is tested. An unset QRectF has a right edge of 0, so it counts
            // as no band and the caller's fallback is used.
            if (s9.right() > 0)
                return s9;
        }
    return AFallback;
}

void DrawSlice(QPainter& ACanvas, const QRectF& ATarget, const QImage& APicture, const QRectF& ASource)
{
    // Insets that touch the picture's border, such as a left inset of 0, make slices without width
    // or height. These are skipped here, so callers need not test for them.
    if (!ATarget.isEmpty() && !ASource.isEmpty())
        ACanvas.drawImage(ATarget, APicture, ASource);
}
} // namespace

void DrawNineSlicePicture(QPainter& ACanvas, const QRectF& ATarget, const QImage& APicture, const QRectF& AInsets)
{
    if (APicture.isNull() || ATarget.isEmpty())
        return;
    const double pw = APicture.width(), ph = APicture.height();
    // Insets beyond the picture are cut to it.
    const double l = std::clamp(AInsets.left(), 0.0, pw), r = std::clamp(AInsets.right(), l, pw);
    const double t = std::clamp(AInsets.top(), 0.0, ph), b = std::clamp(AInsets.bottom(), t, ph);
    const double xs[] = {0, l, r, pw};
    const double ys[] = {0, t, b, ph};
    // The right and bottom slices are measured from the far edges. With insets 146, 2, 148, 166
    // and a picture of 295 by 197 they are 147 wide and 31 high; a target 400 by 300 at the origin
    // is then cut at x 146 and 253 and at y 2 and 269.
    const double right = pw - r, bottom = ph - b;
    // When the target is too narrow for both ends, max() holds the second cut at the first one.
    // The middle column is then empty and gets skipped, and the right column takes what width is
    // left.
    const double dx[] = {ATarget.left(), ATarget.left() + l, std::max(ATarget.left() + l, ATarget.right() - right),
                         ATarget.right()};
    const double dy[] = {ATarget.top(), ATarget.top() + t, std::max(ATarget.top() + t, ATarget.bottom() - bottom),
                         ATarget.bottom()};
    for (int row = 0; row < 3; ++row)
        for (int col = 0; col < 3; ++col)
            DrawSlice(ACanvas, QRectF(QPointF(dx[col], dy[row]), QPointF(dx[col + 1], dy[row + 1])), APicture,
                      QRectF(QPointF(xs[col], ys[row]), QPointF(xs[col + 1], ys[row + 1])));
}

// ---- pictures drawn by the base skin ----

void TWireQRCode::Initialize(TWireGroup* AParentGroup, const QString& AComTypeID, IPageWorkerLayer* APageLayer,
                             int AZOrder)
{
    TWireComponent::Initialize(AParentGroup, AComTypeID, APageLayer, AZOrder);
    SetSize(QSizeF(120, 120));
}

void TWireMediaControl::Initialize(TWireGroup* AParentGroup, const QString& AComTypeID, IPageWorkerLayer* APageLayer,
                                   int AZOrder)
{
    TWireComponent::Initialize(AParentGroup, AComTypeID, APageLayer, AZOrder);
    SetSize(QSizeF(108, 34));
}

void TWireMap::Initialize(TWireGroup* AParentGroup, const QString& AComTypeID, IPageWorkerLayer* APageLayer,
                          int AZOrder)
{
    TWireComponent::Initialize(AParentGroup, AComTypeID, APageLayer, AZOrder);
    SetSize(QSizeF(200, 180));
}

// ---- calendar ----

void TWireCalendar::Initialize(TWireGroup* AParentGroup, const QString& AComTypeID, IPageWorkerLayer* APageLayer,
                               int AZOrder)
{
    TWireComponent::Initialize(AParentGroup, AComTypeID, APageLayer, AZOrder);
    FBgBmp = WireFirstAssetPicture(this);
    SetSize(QSizeF(180, 150));
}

void TWireCalendar::DrawComponent(QPainter& ACanvas)
{
    if (!FBgBmp.isNull())
        ACanvas.drawImage(LocalRect(), FBgBmp);
}

// ---- volume slider ----

void TWireVolumeSlider::Initialize(TWireGroup* AParentGroup, const QString& AComTypeID, IPageWorkerLayer* APageLayer,
                                   int AZOrder)
{
    TWireComponent::Initialize(AParentGroup, AComTypeID, APageLayer, AZOrder);
    FVolumeBmp = WireFirstAssetPicture(this);
    // The fallback is built from the fields' initial values, 49 and 65, so they stand when the
    // catalogue gives no band. Top and bottom are not used, as the slider is cut in columns only.
    const QRectF insets = AssetInsets(this, QRectF(QPointF(FLeftInset, 0), QPointF(FRightInset, 0)));
    FLeftInset = float(insets.left());
    FRightInset = float(insets.right());
    SetSize(QSizeF(70, 18));
    SetSizeModes(TDirection::SmHori);
}

void TWireVolumeSlider::DrawComponent(QPainter& ACanvas)
{
    if (FVolumeBmp.isNull())
        return;
    const QRectF r = LocalRect();
    const double pw = FVolumeBmp.width(), ph = FVolumeBmp.height();
    // The same clamping as in DrawNineSlicePicture: 0 <= l <= rr <= pw, so no slice gets a
    // negative width.
    const double l = std::clamp(double(FLeftInset), 0.0, pw), rr = std::clamp(double(FRightInset), l, pw);
    const double rightW = pw - rr;
    ACanvas.save();
    // Smoothing is off while the slices are drawn; restore() gives the painter its former hint
    // back.
    ACanvas.setRenderHint(QPainter::SmoothPixmapTransform, false);
    // With a picture 70 wide, insets 49 and 65 and a component 100 wide, the left end covers 0 to
    // 49, the right end 95 to 100 and the middle 48 to 96.
    DrawSlice(ACanvas, QRectF(r.left(), r.top(), l, r.height()), FVolumeBmp, QRectF(0, 0, l, ph));
    DrawSlice(ACanvas, QRectF(r.right() - rightW, r.top(), rightW, r.height()), FVolumeBmp,
              QRectF(rr, 0, rightW, ph));
    // The middle stretched between the ends, one unit over each.
    DrawSlice(ACanvas, QRectF(QPointF(r.left() + l - 1, r.top()), QPointF(r.right() - rightW + 1, r.bottom())),
              FVolumeBmp, QRectF(l, 0, rr - l, ph));
    ACanvas.restore();
}

// ---- video player ----

void TWireVideoPlayer::Initialize(TWireGroup* AParentGroup, const QString& AComTypeID, IPageWorkerLayer* APageLayer,
                                  int AZOrder)
{
    TWireComponent::Initialize(AParentGroup, AComTypeID, APageLayer, AZOrder);
    FBmp = WireFirstAssetPicture(this);
    // The field is its own fallback: the band set in the class stays when the catalogue has none.
    FInsets = AssetInsets(this, FInsets);
    SetSize(QSizeF(295, 197));
}

void TWireVideoPlayer::DrawComponent(QPainter& ACanvas)
{
    const QRectF r = LocalRect();
    // The screen, white above the 31-unit control strip.
    FillSolidRect(ACanvas, QRectF(QPointF(2, 2), QPointF(r.width() - 2, r.height() - 31)), Qt::white);
    // Drawn after the white, so that the white shows through where the picture is transparent.
    // Without a picture this call returns at once and the white screen is all that is seen.
    DrawNineSlicePicture(ACanvas, r, FBmp, FInsets);
}

// ---- tool bars ----

void TWireToolbarPicture::InitToolbar(const QSizeF& ASize)
{
    SetSize(ASize);
    // The starting size is also the minimum, so the bar can grow but not shrink below it.
    SetMinSize(ASize);
    SetSizeModes(TDirection::SmHori);
    // The skin is drawn here, on white.
    FIsAutoDrawlSkin = false;
}

void TWireToolbarPicture::DrawCustomSkin(QPainter& ACanvas)
{
    // The fill has to come before the skin, which it would otherwise cover.
    FillSolidRect(ACanvas, LocalRect(), Qt::white);
    DrawModelSkin(ACanvas);
}

void TWireEditToolbar::Initialize(TWireGroup* AParentGroup, const QString& AComTypeID, IPageWorkerLayer* APageLayer,
                                  int AZOrder)
{
    TWireToolbarPicture::Initialize(AParentGroup, AComTypeID, APageLayer, AZOrder);
    InitToolbar(QSizeF(142, 27));
}

void TWireFormatToolbar::Initialize(TWireGroup* AParentGroup, const QString& AComTypeID, IPageWorkerLayer* APageLayer,
                                    int AZOrder)
{
    TWireToolbarPicture::Initialize(AParentGroup, AComTypeID, APageLayer, AZOrder);
    InitToolbar(QSizeF(258, 27));
}

#include "moc_UWireStaticPictures.cpp"
