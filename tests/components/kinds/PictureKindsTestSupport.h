#pragma once
// Helpers of the shape and picture kind tests: painting a component tree through the
// subtree renderer (optionally on a worker thread), pixel probes, and small picture files
// written byte by byte (PNG headers, animated GIFs).
#include <QByteArray>
#include <QColor>
#include <QImage>
#include <QList>
#include <QPainter>
#include <QString>
#include <functional>
#include <string>
#include <thread>

#include "Libs/KvLib/UGlobalTypes.h"

// The item tree painted at its own origin onto an image of that size, filled with ABackground.
inline QImage PaintTreeImage(QGraphicsItem* AItem, const QSize& ASize, QColor ABackground = Qt::white)
{
    QImage img(ASize, QImage::Format_ARGB32_Premultiplied);
    img.fill(ABackground);
    QPainter p(&img);
    PaintItemTree(p, AItem);
    return img;
}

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

inline bool IsNearColor(QRgb APixel, QColor AColor, int ATolerance = 40)
{
    const QColor c = QColor::fromRgba(APixel);
    return std::abs(c.red() - AColor.red()) <= ATolerance && std::abs(c.green() - AColor.green()) <= ATolerance
        && std::abs(c.blue() - AColor.blue()) <= ATolerance && std::abs(c.alpha() - AColor.alpha()) <= ATolerance;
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
