#pragma once
// A cursor picture drawn on the main window for pointer shapes the system cursor cannot
// show (the hand pictures while the page canvas is dragged). The caller hides the system
// cursor, sets the picture with its hot spot and moves the drawn cursor with the mouse.
#include <QImage>
#include <QSizeF>
#include <QWidget>

class TCustomCursor : public QWidget {
    Q_OBJECT
public:
    // The one instance, made on first use as a child of the main window.
    static TCustomCursor* CustomCursor();
    static void SetCursor(const QImage& ABitmap, float AOffsetX, float AOffsetY);
    static void SetCursor(const QString& ABitmapFile, float AOffsetX, float AOffsetY);
    static void SetSize(const QSizeF& AValue);
    // Shows the picture with its hot spot at a screen point.
    static void Show(float X, float Y);
    static void Close();
    static void Release();

    QImage Picture() const { return FPicture; }
    static float OffsetX() { return FOffsetX; }
    static float OffsetY() { return FOffsetY; }
    static QSizeF Size() { return FSize; }

protected:
    void paintEvent(QPaintEvent* AEvent) override;

private:
    explicit TCustomCursor(QWidget* AParent);
    static void SetHotSpot(float AOffsetX, float AOffsetY);
    static TCustomCursor* Instance();
    QImage FPicture;
    static inline float FOffsetX = 0;
    static inline float FOffsetY = 0;
    static inline QSizeF FSize;
};
