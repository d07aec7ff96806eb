// The samples entry of the start page: its link opens the samples page, the very page the
// logo menu's samples entry opens; the open menu offers the sample-projects dialog.
#include "WindowTestSupport.h"

#include "Tavren/Service/UURLHelper.h"
#include "app/FormMain.h"
#include "app/FrameStartup.h"

#include <QAction>
#include <QLabel>
#include <QMenu>
#include <QTest>
#include <QUrl>

namespace {

class StartPageSamplesTest : public MainWindowTest {};

TEST_F(StartPageSamplesTest, TheSamplesLinkOpensTheSamplesPageOfTheLogoMenu)
{
    StartSignedInWindow();
    TFrameStartup* page = FWindow->Parts().StartPage;
    ASSERT_NE(page, nullptr);
    ASSERT_TRUE(page->isVisible());
    auto* samples = page->findChild<QLabel*>(QStringLiteral("Lab_SampleProjects"));
    ASSERT_NE(samples, nullptr);
    ASSERT_TRUE(samples->isVisible());
    EXPECT_EQ(samples->text().toStdString(), "Sample projects");

    TOpenedUrls opened;
    QTest::mouseClick(samples, Qt::LeftButton, Qt::NoModifier, samples->rect().center());
    ASSERT_TRUE(ChooseFromLogoMenu(FWindow.get(), QStringLiteral("Act_Sample")));
    ASSERT_EQ(opened.Urls.size(), 2);
    EXPECT_FALSE(WireAddress(TWireAddress::Sample).isEmpty());
    EXPECT_EQ(opened.Urls[0].toStdString(), QUrl(WireAddress(TWireAddress::Sample)).toString().toStdString())
        << "the start page link";
    EXPECT_EQ(opened.Urls[1], opened.Urls[0]) << "the logo menu's entry opens the same page";

    for (QAction* a : page->OpenMenu()->actions())
        if (a->objectName() == QLatin1String("Mu_Samples")) {
            EXPECT_TRUE(a->isVisible()) << "the sample-projects dialog";
        }
}

} // namespace
