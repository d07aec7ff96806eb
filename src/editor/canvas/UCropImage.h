#pragma once
// What the crop and slice tool asks of a picture component: its source picture, a new
// picture in its place, and its look handed to the pieces made of it.
#include <QImage>

class ICropImage {
public:
    virtual ~ICropImage() = default;
    // The picture as loaded (before flip, fit and clip); none while nothing is loaded.
    virtual const QImage* CropSourceBitmap() const = 0;
    virtual bool CropFlipHorizontal() const = 0;
    virtual bool CropFlipVertical() const = 0;
    // Stores the picture as a new file and shows it; false when it could not be stored.
    virtual bool SetCropBitmap(const QImage& ABitmap) = 0;
    // Takes the fit mode, and with AWholeLook the flips, clip shape, turn, corner radius,
    // text and opacity, of the other picture component.
    virtual void TakeCropLook(const ICropImage* AFrom, bool AWholeLook) = 0;
};
