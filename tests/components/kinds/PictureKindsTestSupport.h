#pragma once
// Helpers of the shape and picture kind tests: painting a component tree through the
// subtree renderer (optionally on a worker thread), pixel probes, and small picture files
// written byte by byte (PNG headers, animated GIFs).
#include <QBuffer>
#include <QByteArray>
#include <QColor>
#include <QFile>
#include <QTemporaryDir>
#include <QImage>
#include <QList>
#include <QPainter>
#include <QString>
#include <functional>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "KindsTestSupport.h"
#include "Libs/KvLib/UGlobalTypes.h"

#include <pugixml.hpp>

// The item tree painted at its own origin onto an image of that size, filled with ABackground.
inline QImage PaintTreeImage(QGraphicsItem* AItem, const QSize& ASize, QColor ABackground = Qt::white)
{
    QImage img(ASize, QImage::Format_ARGB32_Premultiplied);
    img.fill(ABackground);
    QPainter p(&img);
    PaintItemTree(p, AItem);
    return img;
}

// Files written into a temporary folder of the test's own.
struct TKindTempFiles {
    QTemporaryDir Dir;
    QString Write(const QString& AName, const QByteArray& AContent)
    {
        const QString path = Dir.filePath(AName);
        QFile f(path);
        if (f.open(QIODevice::WriteOnly))
            f.write(AContent);
        return path;
    }
};

// Runs AWork on a thread of its own and waits; the text of an exception that escaped, else empty.
inline std::string RunOnWorkerThread(const std::function<void()>& AWork)
{
    std::string failure;
    std::thread worker([&] {
        try {
            AWork();
        } catch (const std::exception& e) {
            failure = e.what();
        } catch (...) {
            failure = "unknown exception";
        }
    });
    worker.join();
    return failure;
}

// The "control" elements of APageXml ("controls" root) created on a page of APlatform in
// preview and painted, all on a worker thread as quick previews do; AFailure receives the
// text of an exception that escaped, or of a type the factory refused.
inline QImage PaintPageXmlOnWorker(const char* APageXml, TWirePlatform APlatform, const QSize& ASize,
                                   std::string& AFailure)
{
    QImage img;
    AFailure = RunOnWorkerThread([&] {
        KindPageLayer layer(APlatform);
        layer.Preview = true;
        pugi::xml_document doc;
        doc.load_string(APageXml);
        for (pugi::xml_node c = doc.child("controls").child("control"); c; c = c.next_sibling("control")) {
            TWireComponent* com = layer.Add(QString::fromUtf8(c.attribute("controlTypeID").value()));
            if (!com)
                throw std::runtime_error(std::string("not created: ") + c.attribute("controlTypeID").value());
            com->XMLToProperty(c);
        }
        img = PaintTreeImage(layer.Root.get(), ASize);
    });
    return img;
}

// The page's components (their groups' children too) read on a page of APlatform, in the
// preview or not, and painted, all on a worker thread; AFailure as above.
inline QImage PaintGroupXmlOnWorker(const QString& AControls, TWirePlatform APlatform, const QSize& ASize, bool APreview,
                                    std::string& AFailure)
{
    QImage img;
    AFailure = RunOnWorkerThread([&] {
        KindPageLayer layer(APlatform);
        layer.Preview = APreview;
        layer.Root->CreateComItemsByXMLStr(AControls, nullptr, QPointF(), TCreateComFromXMLZOrderMode::zmForceEqual, false);
        img = PaintTreeImage(layer.Root.get(), ASize);
    });
    return img;
}

// An asymmetric 3 x 2 bitmap with one opaque pixel at the top left: shows how a picture
// was turned and mirrored.
inline QImage CornerPixelBitmap()
{
    QImage img(3, 2, QImage::Format_ARGB32);
    img.fill(Qt::transparent);
    img.setPixel(0, 0, 0xFF000000);
    return img;
}

inline bool IsNearColor(QRgb APixel, QColor AColor, int ATolerance = 40)
{
    const QColor c = QColor::fromRgba(APixel);
    return std::abs(c.red() - AColor.red()) <= ATolerance && std::abs(c.green() - AColor.green()) <= ATolerance
        && std::abs(c.blue() - AColor.blue()) <= ATolerance && std::abs(c.alpha() - AColor.alpha()) <= ATolerance;
}

// True when a pixel within ARadius of the point is near the colour (thin, smoothed lines).
inline bool NearbyColor(const QImage& AImage, QPoint AAt, QColor AColor, int ARadius = 1, int ATolerance = 40)
{
    for (int dy = -ARadius; dy <= ARadius; ++dy)
        for (int dx = -ARadius; dx <= ARadius; ++dx)
            if (AImage.valid(AAt + QPoint(dx, dy)) && IsNearColor(AImage.pixel(AAt + QPoint(dx, dy)), AColor, ATolerance))
                return true;
    return false;
}

// One expected pixel of a painted page: where, its colour, and what it shows.
struct TPixelProbe {
    int x, y;
    QColor color;
    const char* what;
};

inline void ExpectPixelProbes(const QImage& AImage, const std::vector<TPixelProbe>& AProbes, int ATolerance = 40)
{
    for (const TPixelProbe& p : AProbes)
        EXPECT_TRUE(IsNearColor(AImage.pixel(p.x, p.y), p.color, ATolerance))
            << p.what << " at " << p.x << "," << p.y << ": " << std::hex << AImage.pixel(p.x, p.y);
}

// A GIF89a of the given frames (each frame one solid colour index over the whole screen).
// The pixel data is coded with a clear code before every pixel, so the coder needs no table.
inline QByteArray MakeSolidGif(int AWidth, int AHeight, const QList<QColor>& APalette, const QList<int>& AFrameColors,
                               int ADelayHundredths = 10)
{
    QByteArray g("GIF89a");
    auto u16 = [&g](int v) {
        g.append(char(v & 0xFF));
        g.append(char((v >> 8) & 0xFF));
    };
    u16(AWidth);
    u16(AHeight);
    g.append(char(0xF1)); // global table of 4 colours
    g.append(char(0));
    g.append(char(0));
    for (int i = 0; i < 4; ++i) {
        const QColor c = i < APalette.size() ? APalette[i] : QColor(Qt::black);
        g.append(char(c.red()));
        g.append(char(c.green()));
        g.append(char(c.blue()));
    }
    // Loop forever.
    g.append("\x21\xFF\x0BNETSCAPE2.0\x03\x01\x00\x00\x00", 19);
    for (int color : AFrameColors) {
        g.append("\x21\xF9\x04\x00", 4);
        u16(ADelayHundredths);
        g.append(char(0));
        g.append(char(0));
        g.append(char(0x2C));
        u16(0);
        u16(0);
        u16(AWidth);
        u16(AHeight);
        g.append(char(0));
        g.append(char(2)); // minimum code size: codes of 3 bits, clear 4, end 5
        QByteArray data;
        quint32 acc = 0;
        int bits = 0;
        auto put = [&](int code) {
            acc |= quint32(code) << bits;
            bits += 3;
            while (bits >= 8) {
                data.append(char(acc & 0xFF));
                acc >>= 8;
                bits -= 8;
            }
        };
        for (int i = 0; i < AWidth * AHeight; ++i) {
            put(4);
            put(color);
        }
        put(5);
        if (bits > 0)
            data.append(char(acc & 0xFF));
        for (int i = 0; i < data.size(); i += 255) {
            const QByteArray block = data.mid(i, 255);
            g.append(char(block.size()));
            g.append(block);
        }
        g.append(char(0));
    }
    g.append(char(0x3B));
    return g;
}

// The GIF padded with comment blocks before its trailer to exactly ASize bytes (ASize must
// leave room for at least one block).
inline QByteArray PadGifTo(const QByteArray& AGif, int ASize)
{
    QByteArray body = AGif.left(AGif.size() - 1); // without the trailer
    int missing = ASize - int(body.size()) - 1 - 3; // trailer, extension header and terminator
    body.append("\x21\xFE", 2);
    while (missing > 0) {
        // A block of n data bytes costs n + 1; never leave a remainder of exactly one byte.
        int n = std::min(255, missing - 1);
        if (missing - (n + 1) == 1)
            n -= 1;
        body.append(char(n));
        body.append(QByteArray(n, 'x'));
        missing -= n + 1;
    }
    body.append(char(0));
    body.append(char(0x3B));
    return body;
}

// A PNG whose header announces AWidth x AHeight RGBA pixels, followed by a few bytes of
// image data that do not hold them.
inline QByteArray MakePngHeaderOnly(quint32 AWidth, quint32 AHeight)
{
    auto crc32 = [](const QByteArray& AData) {
        quint32 c = 0xFFFFFFFFu;
        for (char ch : AData) {
            c ^= quint8(ch);
            for (int k = 0; k < 8; ++k)
                c = (c & 1) ? (0xEDB88320u ^ (c >> 1)) : (c >> 1);
        }
        return c ^ 0xFFFFFFFFu;
    };
    auto be32 = [](quint32 v) {
        QByteArray b;
        for (int s = 24; s >= 0; s -= 8)
            b.append(char((v >> s) & 0xFF));
        return b;
    };
    auto chunk = [&](const char* AType, const QByteArray& AData) {
        const QByteArray typed = QByteArray(AType) + AData;
        return be32(quint32(AData.size())) + typed + be32(crc32(typed));
    };
    QByteArray ihdr = be32(AWidth) + be32(AHeight);
    ihdr.append(char(8));
    ihdr.append(char(6));
    ihdr.append(QByteArray(3, '\0'));
    return QByteArray("\x89PNG\r\n\x1a\n", 8) + chunk("IHDR", ihdr) + chunk("IDAT", QByteArray("\x78\x9c\x03\x00", 4))
        + chunk("IEND", QByteArray());
}

// A PNG file of a solid colour, or of four quadrant colours when AQuadrants is set.
inline QByteArray MakePng(int AWidth, int AHeight, QColor AColor, const QList<QColor>& AQuadrants = {})
{
    QImage img(AWidth, AHeight, QImage::Format_ARGB32);
    img.fill(AColor);
    if (AQuadrants.size() == 4) {
        QPainter p(&img);
        p.fillRect(QRect(0, 0, AWidth / 2, AHeight / 2), AQuadrants[0]);
        p.fillRect(QRect(AWidth / 2, 0, AWidth - AWidth / 2, AHeight / 2), AQuadrants[1]);
        p.fillRect(QRect(0, AHeight / 2, AWidth / 2, AHeight - AHeight / 2), AQuadrants[2]);
        p.fillRect(QRect(AWidth / 2, AHeight / 2, AWidth - AWidth / 2, AHeight - AHeight / 2), AQuadrants[3]);
    }
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    img.save(&buffer, "PNG");
    return bytes;
}
