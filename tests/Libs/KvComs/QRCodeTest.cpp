// The QR-code control: module size and picture size from the control's size, the phone
// outline without a text, and a code that a real reader decodes to the text.
#include <gtest/gtest.h>

#include "Libs/KvComs/UKvQRCode.h"
#include "support/TestSupport.h"

#include <QProcess>
#include <QStandardPaths>

namespace {

TEST(QRCodeControl, ModuleSizeFollowsTheSmallerSideAndTheRows)
{
    // A text of 31 bytes takes version 2 at level L: 25 modules, 29 rows with the quiet zone.
    const QString text = QStringLiteral("http://192.168.1.4:6568/preview");
    const TQRMatrix m = EncodeQRText(text, 2);
    ASSERT_EQ(m.Size, 29);
    for (int i = 0; i < 29; ++i) // the quiet zone is light all round
        EXPECT_FALSE(m.IsDark(0, i) || m.IsDark(i, 0) || m.IsDark(28, i) || m.IsDark(i, 28) || m.IsDark(1, i));
    EXPECT_TRUE(m.IsDark(2, 2)); // the finder pattern's corner

    TKvQRCode control;
    control.resize(140, 140);
    control.SetText(text);
    EXPECT_EQ(control.Bitmap().size(), QSize(116, 116));
    control.resize(150, 120);
    control.SetText(text);
    EXPECT_EQ(control.Bitmap().size(), QSize(116, 116)); // 120 / 29 = 4
    const struct { double W, H; int Rows, Size; } cases[] = {
        {140, 140, 29, 4}, {140.9, 200, 29, 4}, {28, 28, 29, 0}, {100, 100, 0, 0}, {21, 300, 21, 1}};
    for (const auto& k : cases)
        EXPECT_EQ(QRModuleSize(k.W, k.H, k.Rows), k.Size) << k.W << "x" << k.H;
}

TEST(QRCodeControl, EmptyTextShowsThePhoneAndPixelsAreBlackOrWhite)
{
    TKvQRCode control;
    control.resize(140, 140);
    control.SetText(QString());
    EXPECT_TRUE(control.Bitmap().isNull());
    const QImage phone = control.grab().toImage();
    // The phone's outline is drawn in the stroke colour in the middle column.
    bool stroke = false;
    for (int y = 0; y < 140; ++y)
        stroke = stroke || qGray(phone.pixel(70, y)) < 200;
    EXPECT_TRUE(stroke);

    control.SetText(QStringLiteral("abc"));
    const QImage& code = control.Bitmap();
    ASSERT_FALSE(code.isNull());
    for (int y = 0; y < code.height(); ++y)
        for (int x = 0; x < code.width(); ++x)
            ASSERT_TRUE(code.pixel(x, y) == 0xFF000000u || code.pixel(x, y) == 0xFFFFFFFFu) << x << "," << y;
}

TEST(QRCodeControl, ARealReaderDecodesTheAddress)
{
    const QString reader = QStandardPaths::findExecutable(QStringLiteral("zbarimg"));
    if (reader.isEmpty())
        GTEST_SKIP() << "zbarimg (package zbar-tools) is not installed: the decoding check is skipped";
    testsupport::TempFolder dir;
    for (const QString& text : {QStringLiteral("http://192.168.1.4:6568/mobilepreview"),
                                QStringLiteral("https://share.example/p/Démo?x=1&y=ü")}) {
        TKvQRCode control;
        control.resize(200, 200);
        control.SetText(text);
        const QString file = dir.file(QStringLiteral("code.png"));
        ASSERT_TRUE(control.grab().toImage().save(file));
        QProcess zbar;
        zbar.start(reader, {QStringLiteral("--raw"), QStringLiteral("-q"), file});
        ASSERT_TRUE(zbar.waitForFinished(20000));
        EXPECT_EQ(QString::fromUtf8(zbar.readAllStandardOutput()).trimmed(), text);
    }
}

} // namespace
