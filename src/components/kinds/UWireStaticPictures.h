#pragma once
// Fixed pictures of familiar widgets without behaviour of their own: a QR code, a calendar,
// a volume slider, a video player, media controls, a map and two editor tool bars. Each
// shows its catalogue picture, whole, stretched, or in slices so that its ends keep their
// shape when it is resized.
#include <QImage>

#include "components/model/UWireComBase.h"

class TWireQRCode : public TWireComponent {
    Q_OBJECT
public:
    void Initialize(TWireGroup* AParentGroup, const QString& AComTypeID, IPageWorkerLayer* APageLayer,
                    int AZOrder) override;
};

class TWireCalendar : public TWireComponent {
    Q_OBJECT
public:
    void Initialize(TWireGroup* AParentGroup, const QString& AComTypeID, IPageWorkerLayer* APageLayer,
                    int AZOrder) override;

protected:
    void DrawComponent(QPainter& ACanvas) override;

private:
    QImage FBgBmp;
};

class TWireVolumeSlider : public TWireComponent {
    Q_OBJECT
public:
    void Initialize(TWireGroup* AParentGroup, const QString& AComTypeID, IPageWorkerLayer* APageLayer,
                    int AZOrder) override;

protected:
    void DrawComponent(QPainter& ACanvas) override;

private:
    QImage FVolumeBmp;
    float FLeftInset = 49, FRightInset = 65;
};

class TWireVideoPlayer : public TWireComponent {
    Q_OBJECT
public:
    void Initialize(TWireGroup* AParentGroup, const QString& AComTypeID, IPageWorkerLayer* APageLayer,
                    int AZOrder) override;

protected:
    void DrawComponent(QPainter& ACanvas) override;

private:
    QImage FBmp;
    QRectF FInsets{QPointF(146, 2), QPointF(148, 166)};
};

class TWireMediaControl : public TWireComponent {
    Q_OBJECT
public:
    void Initialize(TWireGroup* AParentGroup, const QString& AComTypeID, IPageWorkerLayer* APageLayer,
                    int AZOrder) override;
};

class TWireMap : public TWireComponent {
    Q_OBJECT
public:
    void Initialize(TWireGroup* AParentGroup, const QString& AComTypeID, IPageWorkerLayer* APageLayer,
                    int AZOrder) override;
};

// A tool bar picture on white: it widens, and is never smaller than the picture.
class TWireToolbarPicture : public TWireComponent {
    Q_OBJECT
protected:
    void InitToolbar(const QSizeF& ASize);
    void DrawCustomSkin(QPainter& ACanvas) override;
};

class TWireEditToolbar : public TWireToolbarPicture {
    Q_OBJECT
public:
    void Initialize(TWireGroup* AParentGroup, const QString& AComTypeID, IPageWorkerLayer* APageLayer,
                    int AZOrder) override;
};

class TWireFormatToolbar : public TWireToolbarPicture {
    Q_OBJECT
public:
    void Initialize(TWireGroup* AParentGroup, const QString& AComTypeID, IPageWorkerLayer* APageLayer,
                    int AZOrder) override;
};

// The picture drawn into ATarget in nine slices: the corners at their own size, the edges
// stretched along, the middle both ways. AInsets holds the stretch band's left, top, right
// and bottom in picture coordinates.
void DrawNineSlicePicture(QPainter& ACanvas, const QRectF& ATarget, const QImage& APicture, const QRectF& AInsets);
