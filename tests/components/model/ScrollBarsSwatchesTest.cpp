// Drawn scroll bars and the global colour swatches file.
#include "Libs/KvComs/UWireColorsManager.h"
#include "components/model/UWireScrollBars.h"
#include "support/TestSupport.h"

#include <QFile>
#include <QImage>
#include <QPainter>
#include <gtest/gtest.h>

TEST(ScrollBars, GeometryFollowsProgress)
{
    // The bar is 14 high, so each end button takes 14 of the 200, leaving a track of 172 that
    // starts at 14. The track is inset by 2 above and below. The thumb has 0.4 of the track's
    // length: 172 * 0.4 = 68.8.
    const TScrollBarGeometry g = HorizontalScrollBarGeometry(QRectF(0, 0, 200, 14), 0);
    EXPECT_EQ(g.Track, QRectF(14, 2, 172, 10));
    EXPECT_EQ(g.Thumb, QRectF(14, 2, 69, 10)); // 68.8 rounded
    // At full progress the offset is 172 - 69 = 103, so the thumb ends at 14 + 103 + 69 = 186,
    // exactly where the track does.
    EXPECT_EQ(HorizontalScrollBarGeometry(QRectF(0, 0, 200, 14), 100).Thumb.right(), g.Track.right());
    const TScrollBarGeometry v = VerticalScrollBarGeometry(QRectF(10, 0, 14, 100), 50);
    EXPECT_EQ(v.StartButton, QRectF(10, 0, 14, 14));
    EXPECT_EQ(v.EndButton, QRectF(10, 86, 14, 14));
    EXPECT_EQ(v.Track, QRectF(12, 14, 10, 72));
    // Length nearest(28.8) = 29, offset nearest(50 * 43 / 100) = nearest(21.5) = 22 (halves to even).
    EXPECT_EQ(v.Thumb, QRectF(12, 36, 10, 29));

    QImage img(200, 14, QImage::Format_ARGB32_Premultiplied);
    // A colour the bar does not use, so a spot left unpainted would show up as red.
    img.fill(Qt::red);
    QPainter p(&img);
    DrawHorizontalScrollBar(p, QRectF(0, 0, 200, 14), 0, 1);
    // Painting has to be finished before the pixels are read. At progress 0 the thumb covers x
    // from 14 to 83, which puts 20 on it and 150 on the bare track.
    p.end();
    EXPECT_EQ(img.pixelColor(20, 7), QColor::fromRgba(0xFF666666)); // thumb
    EXPECT_EQ(img.pixelColor(150, 7), QColor(Qt::white));           // track
    EXPECT_EQ(img.pixelColor(2, 2), QColor::fromRgba(0xFFDDDDDD));  // left button
}

TEST(ColorSwatches, SaveLoadAndBrokenFiles)
{
    testsupport::TempFolder dir;
    TWireColorsManager m;
    m.SetFileName(dir.file("cfg/GlobalColors.xml"));
    auto v = std::make_unique<TColorValue>();
    v->Color = 0xFF000000;
    v->FillKind = TColorFillKind::ftGradient;
    v->Gradient.Color = 0xFF112233;
    v->Gradient.Color1 = 0xFF445566;
    // A quarter and three quarters are exact in binary, so the loaded values can be compared for
    // equality after their trip through text.
    v->Gradient.ColorRatio = 0.25f;
    v->Gradient.ColorRatio1 = 0.75f;
    v->Gradient.Angle = 90;
    v->UseGradient = true;
    m.RecentColors().push_back(std::move(v));
    m.FavoriteColors().push_back(std::make_unique<TColorValue>());
    m.ExpandModes() = TKvColorBoxExpandMode::emAdvance;
    m.Save();
    const QByteArray saved = testsupport::readFile(m.FileName());
    // Colours are written as unsigned decimal numbers: 0xFF000000 is 4278190080.
    EXPECT_TRUE(saved.contains("color=\"4278190080\""));

    TWireColorsManager back;
    back.SetFileName(m.FileName());
    back.Load();
    ASSERT_EQ(back.RecentColors().size(), 1u);
    const TColorValue& r = *back.RecentColors()[0];
    EXPECT_EQ(r.Color, 0xFF000000u);
    EXPECT_EQ(r.FillKind, TColorFillKind::ftGradient);
    EXPECT_EQ(r.Gradient.ColorRatio, 0.25f);
    EXPECT_EQ(r.Gradient.ColorRatio1, 0.75f);
    EXPECT_EQ(r.Gradient.Angle, 90);
    // UseGradient was set to true before saving but does not come back; the fill kind is what
    // carries the gradient through the file.
    EXPECT_FALSE(r.UseGradient);
    EXPECT_EQ(back.FavoriteColors().size(), 1u);
    EXPECT_EQ(back.ExpandModes(), TKvColorBoxExpandModes(TKvColorBoxExpandMode::emAdvance));

    // Elements of any name count; unknown expand modes are skipped; no gradient is solid.
    const QString other = dir.write("other.xml", R"(<Wirefold version="1.0"><recentColors><x color="4294901760" fillKind="odd"/>
        <y color="1"/></recentColors><favoriteColors/><expandModes><expandMode>emAdvance</expandMode><expandMode>nope</expandMode></expandModes></Wirefold>)");
    TWireColorsManager loose;
    loose.SetFileName(other);
    loose.Load();
    ASSERT_EQ(loose.RecentColors().size(), 2u);
    // The unknown kind "odd" falls back to solid, and the element is still kept.
    EXPECT_EQ(loose.RecentColors()[0]->FillKind, TColorFillKind::ftSolid);
    EXPECT_EQ(loose.ExpandModes(), TKvColorBoxExpandModes(TKvColorBoxExpandMode::emAdvance));

    // A malformed file leaves nothing, even what was readable before the fault.
    const QString broken = dir.write("broken.xml", R"(<Wirefold><recentColors><c color="5"/><c color="abc"/></recentColors>)");
    TWireColorsManager bad;
    bad.SetFileName(broken);
    bad.Load();
    // The first colour, 5, is valid by itself, so an empty list shows that a failed load discards
    // what it had already taken in.
    EXPECT_TRUE(bad.RecentColors().empty());

    // An open colour pop-up is closed through its box.
    struct Box : IColorPopupBox {
        int Closed = 0;
        void ClosePopup() override { ++Closed; }
    } box;
    m.SetCurrentColorBox(&box);
    EXPECT_TRUE(m.IsPopup());
    m.Close();
    // The manager does not close anything itself; it calls the registered box, and exactly once.
    EXPECT_EQ(box.Closed, 1);
}
