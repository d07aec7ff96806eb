#pragma once
// A control that draws the QR code of a text: the phone preview shows its run address
// with it, the publishing dialogs their share links. Without a text it draws the outline
// of a phone.
#include <QColor>
#include <QImage>
#include <QString>
#include <QWidget>
#include <vector>

// The modules of a QR code with its quiet zone: Size rows of Size columns, row by row.
struct TQRMatrix {
    int Size = 0;
    std::vector<bool> Dark;
    bool IsDark(int ARow, int AColumn) const { return Dark[std::size_t(ARow) * Size + AColumn]; }
};

// Encodes the UTF-8 bytes of the text (error correction L, the smallest version that
// holds it) with a quiet zone of AQuietZone modules; an empty matrix when the text is
// empty or too long for any version.
TQRMatrix EncodeQRText(const QString& AText, int AQuietZone = 2);
// The side of one module in pixels: the smaller side of the control, truncated, divided
// by the number of rows; 0 without rows.
int QRModuleSize(double AWidth, double AHeight, int ARows);
// The code drawn with modules of the size: opaque black and opaque white pixels.
QImage RenderQRMatrix(const TQRMatrix& AMatrix, int AModuleSize);

class TKvQRCode : public QWidget {
    Q_OBJECT
public:
    explicit TKvQRCode(QWidget* AParent = nullptr);

    QString Text() const { return FText; }
    // Stores the text and draws its code again at the control's current size.
    void SetText(const QString& AText);
    // The drawn code; null until a text that can be encoded is set.
    const QImage& Bitmap() const { return FBitmap; }
    QSize sizeHint() const override { return QSize(128, 128); }

protected:
    void paintEvent(QPaintEvent* AEvent) override;

private:
    QString FText;
    QImage FBitmap;
    QColor FFill = Qt::white;
    QColor FStroke = QColor::fromRgba(0xFF404040);
};
