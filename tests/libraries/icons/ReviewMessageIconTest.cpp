// The blinking picture button: ticks alternate the picture, Stop shows it again, a new
// picture while blinking is shown at once.
#include <gtest/gtest.h>

#include "libraries/icons/UWireReviewMessageIcon.h"

namespace {
QImage Filled(QColor AColor)
{
    QImage img(8, 8, QImage::Format_ARGB32);
    img.fill(AColor);
    return img;
}
} // namespace

TEST(ReviewMessageIcon, BlinksEveryIntervalAndStopShowsThePicture)
{
    TWireReviewMessageIcon icon;
    EXPECT_EQ(icon.Timer()->interval(), 600);
    EXPECT_FALSE(icon.Timer()->isActive());
    // Blinking without a picture shows nothing and raises nothing.
    icon.Play();
    icon.Tick();
    EXPECT_TRUE(icon.Bitmap().isNull());
    icon.Stop();

    icon.SetIconBmp(Filled(Qt::red));
    EXPECT_EQ(icon.Bitmap().pixelColor(0, 0), QColor(Qt::red));
    icon.SetPlayMode(TWireReviewMessageIcon::TPlayMode::PmReview);
    icon.Play();
    EXPECT_TRUE(icon.IsPlay());
    EXPECT_TRUE(icon.Timer()->isActive());
    icon.Tick();
    EXPECT_TRUE(icon.Bitmap().isNull());
    icon.Tick();
    EXPECT_EQ(icon.Bitmap().pixelColor(0, 0), QColor(Qt::red));
    icon.Tick();
    // A new picture during the off phase shows at once; blinking goes on.
    icon.SetIconBmp(Filled(Qt::blue));
    EXPECT_EQ(icon.Bitmap().pixelColor(0, 0), QColor(Qt::blue));
    EXPECT_TRUE(icon.IsPlay());
    icon.Tick();
    EXPECT_TRUE(icon.Bitmap().isNull());
    // Stop in the off phase shows the picture and forgets the mode.
    icon.Stop();
    EXPECT_FALSE(icon.IsPlay());
    EXPECT_FALSE(icon.Timer()->isActive());
    EXPECT_EQ(icon.PlayMode(), TWireReviewMessageIcon::TPlayMode::PmNone);
    EXPECT_EQ(icon.Bitmap().pixelColor(0, 0), QColor(Qt::blue));
    icon.SetInterval(250);
    EXPECT_EQ(icon.Timer()->interval(), 250);
}
