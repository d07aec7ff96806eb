#pragma once
// Cropping and slicing an image component of the open page. The crop frame lies over the
// main window with a small tool bar at the top right of the page area; a crop replaces the
// picture by the part chosen ("Crop"), adds that part as a new image ("Clone") or puts it
// on the clipboard as an image component ("Copy"); a slice cuts the image at a point into
// two or four images that take its place. Each is one undo step of the image's page.
#include <QList>
#include <QObject>
#include <QPointF>
#include <QPointer>
#include <QRect>
#include <QRectF>
#include <QSizeF>
#include <QWidget>
#include <functional>

#include "components/model/UWireComBase.h"
#include "editor/canvas/UCropFrame.h"

class QPushButton;
class QToolButton;
class TWireComponent;
class TWirePageWorker;
class ICropImage;

// ---- the pure arithmetic of a crop and a slice, in the image's own units ----

// The part of the image (W x H) that the rectangle takes, clamped into it; empty when the
// rectangle does not overlap the image.
QRectF CropAreaInImage(const QRectF& ARect, const QSizeF& AImageSize);
// The source pixels of an area of the image: positions and sizes scaled by bitmap / image
// and rounded, kept inside the bitmap.
QRect CropSourceRect(const QRectF& AArea, const QSizeF& AImageSize, const QSize& ABitmapSize);

struct TBreakPiece {
    QRectF Bounds; // in the image's group
    QRect Source;  // in the (flipped) source bitmap
};
// The cut that remains for a slice point (x, y) in the image's own units, rounded half up:
// a point outside the image falls back from four pieces to the one cut it still allows;
// BmCancel when no cut remains.
TBreakMode EffectiveBreakMode(TBreakMode AMode, const QPoint& APoint, const QSizeF& AImageSize);
// The pieces of a slice at (x, y) of an image at ABounds with a bitmap of ABitmapSize.
QList<TBreakPiece> BreakPieces(TBreakMode AMode, const QPoint& APoint, const QRectF& ABounds, const QSize& ABitmapSize);

// ---- the tool bars ----

enum class TCropMode { CmCrop, CmClone, CmCopy, CmCancel };

class TFrmCropToolbar : public QWidget {
    Q_OBJECT
public:
    explicit TFrmCropToolbar(QWidget* AParent);
    QPushButton* Btn_Crop = nullptr;
    QPushButton* Btn_Clone = nullptr;
    QPushButton* Btn_Copy = nullptr;
    QPushButton* Btn_Cancel = nullptr;
    std::function<void(TCropMode)> OnChangeCropMode;

protected:
    void paintEvent(QPaintEvent* AEvent) override;
};

class TFrmBreakToolBar : public QWidget {
    Q_OBJECT
public:
    explicit TFrmBreakToolBar(QWidget* AParent);
    void SetBreakMode(TBreakMode AValue);
    QToolButton* Btn_HV = nullptr;
    QToolButton* Btn_H = nullptr;
    QToolButton* Btn_V = nullptr;
    QPushButton* Btn_Cancel = nullptr;
    std::function<void(TBreakMode)> OnChangeBreakMode;

protected:
    void paintEvent(QPaintEvent* AEvent) override;
};

// ---- the tool ----

class TImageCropManager : public QObject {
    Q_OBJECT
public:
    // The one tool; created on first use as a child of AOwner (the main window).
    static TImageCropManager* I(QWidget* AOwner = nullptr);
    explicit TImageCropManager(QWidget* AOwner);
    ~TImageCropManager() override;

    // Starts on an image component; anything else just ends a running crop or slice.
    void StartCrop(TWireComponent* ACom);
    void StartBreak(TWireComponent* ACom);
    void Stop() { Finish(); }
    bool IsRuning() const { return FIsRuning; }
    std::function<void()> OnFinish;

    TCropFrame* CropLayer() const { return FCropLayer; }
    TFrmCropToolbar* CropBar() const { return FCropBar; }
    TFrmBreakToolBar* BreakBar() const { return FBreakBar; }
    TWireComponent* Master() const;

    // The page changes behind the tool bar and the frame's ends (points and rectangles in
    // the frame's coordinates); public for the tool's own keys and tests.
    void DoCrop(const QRectF& ARect, TCropMode AMode);
    void DoBreak(const QPointF& APoint, TBreakMode AMode);

private:
    void DoStart(TCropType AType);
    void Finish();
    void UpdateLayout(bool AInit);
    TWirePageWorker* Worker() const;
    ICropImage* Image() const;
    // Between the frame and the image's own coordinates.
    QPointF FrameToImage(const QPointF& APoint) const;
    QPointF ImageToFrame(const QPointF& APoint) const;
    QRectF ViewportInFrame() const;
    QRectF ImageInFrame() const;
    void SelectMasterAlone();

    void OnCropLayerKeyDown(QKeyEvent* AEvent);
    void OnCropLayerKeyUp(QKeyEvent* AEvent);
    void OnCropLayerMouseWheel(QWheelEvent* AEvent);
    void OnCropLayerMouseMove(QMouseEvent* AEvent);
    void OnCropLayerMouseUp(QMouseEvent* AEvent);
    void DoEndCrop(const QRectF& ARect, bool ASubmit);
    void DoEndBreak(const QPointF& APoint, TBreakMode AMode, bool ASubmit);
    void OnCropModeChanged(TCropMode AMode);
    void OnBreakModeChanged(TBreakMode AMode);

    bool eventFilter(QObject* AWatched, QEvent* AEvent) override;

    TCropFrame* FCropLayer = nullptr;
    TFrmCropToolbar* FCropBar = nullptr;
    TFrmBreakToolBar* FBreakBar = nullptr;
    QPointer<TWireComponent> FMaster;
    bool FIsRuning = false;
    QPointF FOffset;
};
