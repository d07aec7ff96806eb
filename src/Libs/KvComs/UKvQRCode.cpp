/*
 * Turns a text into a picture of its QR code in three steps and paints it. The text is encoded
 * into a matrix of modules, the widget's size decides how many whole pixels a module gets, and the
 * matrix is rendered to an image at that size. SetText runs all three and keeps the image;
 * painting only scales it to the present size, so a resize does not encode again. Whenever a step
 * yields nothing, the image stays null and painting falls back to the phone outline.
 */
#include "Libs/KvComs/UKvQRCode.h"

#include <QPainter>
#include <algorithm>
#include <QPainterPath>
#include <cmath>
#include <qrencode.h>

TQRMatrix EncodeQRText(const QString& AText, int AQuietZone)
{
    TQRMatrix m;
    const QByteArray bytes = AText.toUtf8();
    if (bytes.isEmpty())
        return m;
    // Eight-bit mode over the bytes as given. A text beyond ASCII is marked as UTF-8
    // (ECI 26), so readers do not guess another code page; ASCII stays unmarked, as every
    // reader takes it.
    QRinput* input = QRinput_new2(0, QR_ECLEVEL_L);
    if (!input)
        return m;
    const bool ascii = std::all_of(bytes.begin(), bytes.end(), [](char c) { return (unsigned char)c < 0x80; });
    QRcode* code = nullptr;
    if ((ascii || QRinput_appendECIheader(input, 26) == 0)
        && QRinput_append(input, QR_MODE_8, int(bytes.size()), reinterpret_cast<const unsigned char*>(bytes.constData())) == 0)
        code = QRcode_encodeInput(input);
    // The input is freed before the result is checked, so the failure path below does not leak it.
    QRinput_free(input);
    if (!code)
        return m;
    const int quiet = std::max(0, AQuietZone);
    // The quiet zone counts on both sides: a code 21 modules wide with a zone of 2 gives 25.
    m.Size = code->width + 2 * quiet;
    m.Dark.assign(std::size_t(m.Size) * m.Size, false);
    // The library stores one byte per module and only its lowest bit tells dark from light. The
    // offset by quiet leaves the border light, as assigned above.
    for (int r = 0; r < code->width; ++r)
        for (int c = 0; c < code->width; ++c)
            m.Dark[std::size_t(r + quiet) * m.Size + (c + quiet)] = (code->data[r * code->width + c] & 1) != 0;
    QRcode_free(code);
    return m;
}

int QRModuleSize(double AWidth, double AHeight, int ARows)
{
    if (ARows <= 0)
        return 0;
    // Whole pixels only: a 200 x 128 control with 25 rows gives 128 / 25 = 5, hence a picture 125
    // pixels wide. With more rows than pixels the result is 0.
    return int(std::trunc(std::min(AWidth, AHeight))) / ARows;
}

QImage RenderQRMatrix(const TQRMatrix& AMatrix, int AModuleSize)
{
    if (AMatrix.Size <= 0 || AModuleSize <= 0)
        return QImage();
    const int side = AMatrix.Size * AModuleSize;
    QImage image(side, side, QImage::Format_ARGB32);
    image.fill(QColor::fromRgba(0xFFFFFFFF));
    const QRgb black = 0xFF000000;
    for (int r = 0; r < AMatrix.Size; ++r)
        for (int c = 0; c < AMatrix.Size; ++c) {
            if (!AMatrix.IsDark(r, c))
                continue;
            for (int y = r * AModuleSize; y < (r + 1) * AModuleSize; ++y) {
                // Rows are written straight into the image memory, which works because ARGB32
                // stores each pixel as one QRgb.
                auto* line = reinterpret_cast<QRgb*>(image.scanLine(y));
                std::fill(line + c * AModuleSize, line + (c + 1) * AModuleSize, black);
            }
        }
    return image;
}

TKvQRCode::TKvQRCode(QWidget* AParent) : QWidget(AParent)
{
    resize(128, 128);
}

void TKvQRCode::SetText(const QString& AText)
{
    FText = AText;
    const TQRMatrix matrix = EncodeQRText(AText, 2);
    // An empty matrix has 0 rows and so gives module size 0, as does a control too small for the
    // code. Both leave a null picture.
    const int module = QRModuleSize(width(), height(), matrix.Size);
    FBitmap = module > 0 ? RenderQRMatrix(matrix, module) : QImage();
    update();
}

void TKvQRCode::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    const double W = width(), H = height();
    p.fillRect(rect(), FFill);
    QPen pen(FStroke, 1);
    if (FBitmap.isNull()) {
        // A phone: the body, its screen and the camera dot.
        p.setRenderHint(QPainter::Antialiasing, true);
        p.setPen(pen);
        p.setBrush(Qt::NoBrush);
        const double oh = H - 20, ow = oh / 2;
        const QRectF outer((W - ow) / 2 + 0.5, (H - oh) / 2 + 0.5, ow - 1, oh - 1);
        p.drawRoundedRect(outer, 12, 12);
        const QRectF screen(outer.center().x() - (outer.width() - 10) / 2, outer.center().y() - (outer.height() - 30) / 2,
                            outer.width() - 10, outer.height() - 30);
        p.drawRect(screen);
        p.drawEllipse(QPointF(W / 2, outer.top() + 17), 1.5, 1.5);
    } else {
        // Modules stay crisp: no smoothing when the picture is scaled.
        p.setRenderHint(QPainter::SmoothPixmapTransform, false);
        // The picture is square, so this scales it to the shorter side and keeps it at the top
        // left: 125 pixels in a 128 control give 1.024.
        const double k = W >= H ? std::min(W, H) / FBitmap.height() : std::min(W, H) / FBitmap.width();
        p.drawImage(QRectF(0, 0, FBitmap.width() * k, FBitmap.height() * k), FBitmap);
    }
    p.setRenderHint(QPainter::Antialiasing, false);
    p.setPen(pen);
    p.setBrush(Qt::NoBrush);
    // The half-pixel inset centres the one-pixel pen on the edge pixels, so the frame is not cut
    // off.
    p.drawRect(QRectF(0.5, 0.5, W - 1, H - 1));
}

#include "moc_UKvQRCode.cpp"
