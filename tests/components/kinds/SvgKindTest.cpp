// The SVG picture: importing chosen files into the temporary folder, refusing unsafe or
// broken ones, the placeholder, the stored path, a double click that picks a file, and a
// page of pictures painted on a worker thread.
#include "InputKindsTestSupport.h"
#include "PictureKindsTestSupport.h"

#include "PCommon/Language/UMessageID.h"
#include "Tavren/Tavren.AppFolders.h"
#include "components/kinds/UWireSvg.h"
#include "editor/interaction/UWireInteractiveData.h"
#include "support/TestSupport.h"

#include <QDir>
#include <QDialog>
#include <QFile>
#include <QLabel>
#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>

namespace {
const char* const kGreenSquareSvg =
    R"(<svg xmlns="http://www.w3.org/2000/svg" width="10" height="10" viewBox="0 0 10 10">)"
    R"(<rect x="0" y="0" width="10" height="10" fill="#00ff00"/></svg>)";

class SvgKindFixture : public KindPageFixture<TWirePlatform::WtWeb> {
protected:
    void TearDown() override { SetSvgFilePicker({}); }
    TKindTempFiles Files;
    QString Write(const QString& AName, const QByteArray& AContent) { return Files.Write(AName, AContent); }
    // Paints twice: the first paint reads the file.
    static QImage Painted(TWireSvg* ASvg)
    {
        PaintKind(ASvg);
        return PaintKind(ASvg);
    }
};

// A preview-capable page that counts the undo steps recorded on it.
class CountingPage : public KindPreviewPage {
public:
    using KindPreviewPage::KindPreviewPage;
    void AddCommand(std::unique_ptr<TCommandBase>) override { ++UndoSteps; }
    int UndoSteps = 0;
};

TEST_F(SvgKindFixture, ImportsCopiesOfSvgFilesAndIgnoresOthers)
{
    auto* svg = Make<TWireSvg>("Svg");
    ASSERT_NE(svg, nullptr);
    EXPECT_FALSE(UnbuiltWireKindTypeIDs().contains(QStringLiteral("Svg")));
    EXPECT_EQ(svg->GetColor(), 0xFF666666u);
    EXPECT_TRUE(svg->IsProportionAlways());
    EXPECT_EQ(svg->MinSize(), QSizeF(8, 8));
    EXPECT_NE(svg->InteractiveCmdsSupported()->Count(), 0);

    const QString upper = Write(QStringLiteral("Shape.SVG"), kGreenSquareSvg);
    svg->SetSourceURL(upper);
    ASSERT_FALSE(svg->URL().isEmpty());
    EXPECT_NE(svg->URL(), upper);
    EXPECT_TRUE(svg->URL().startsWith(QDir(GetTempFolder()).absolutePath()) || svg->URL().startsWith(GetTempFolder()));
    EXPECT_TRUE(svg->URL().endsWith(QLatin1String(".svg")));
    EXPECT_EQ(svg->URL().size() - QFileInfo(svg->URL()).fileName().size() + 40, svg->URL().size()); // GUID + ".svg"

    const QString before = svg->URL();
    svg->ImportSvgFile(Write(QStringLiteral("picture.png"), kGreenSquareSvg));
    EXPECT_EQ(svg->URL(), before);
    // A URL is never cleared, nor taken when its file is missing.
    svg->SetURL(QString());
    svg->SetURL(Files.Dir.filePath(QStringLiteral("missing.svg")));
    EXPECT_EQ(svg->URL(), before);

    // The picture is drawn in the component's colour.
    QImage img = Painted(svg);
    img.save(QStringLiteral("%1/svg-picture.png").arg(QLatin1String(WIREFOLD_BINARY_DIR)));
    EXPECT_FALSE(svg->SvgData().isEmpty());
    EXPECT_TRUE(IsNearColor(img.pixel(75, 75), QColor(0x66, 0x66, 0x66), 4)) << std::hex << img.pixel(75, 75);
    svg->SetColor(0xFFFF0000);
    EXPECT_EQ(svg->PendingChanges() & TWireSvg::paSetColor, TWireSvg::paSetColor);
    img = Painted(svg);
    EXPECT_TRUE(IsNearColor(img.pixel(75, 75), Qt::red, 4));
    EXPECT_EQ(svg->PendingChanges(), 0);
}

TEST_F(SvgKindFixture, UnsafeBrokenAndEmptyFilesShowThePlaceholder)
{
    const struct {
        const char* Name;
        QByteArray Content;
        bool Bad;
    } cases[] = {
        {"entities.svg",
         R"(<?xml version="1.0"?><!DOCTYPE svg [<!ENTITY a "aaaaaaaaaa"><!ENTITY b "&a;&a;&a;&a;">]>)"
         R"(<svg xmlns="http://www.w3.org/2000/svg"><text>&b;</text></svg>)",
         true},
        {"outside.svg",
         R"(<svg xmlns="http://www.w3.org/2000/svg" xmlns:xlink="http://www.w3.org/1999/xlink">)"
         R"(<image xlink:href="file:///etc/passwd" width="10" height="10"/></svg>)",
         true},
        {"broken.svg", "<svg><rect", true},
        {"empty.svg", QByteArray(), false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        auto* svg = Make<TWireSvg>("Svg");
        svg->SetSourceURL(Write(QString::fromLatin1(c.Name), c.Content));
        ASSERT_FALSE(svg->URL().isEmpty());
        const QImage img = Painted(svg);
        img.save(QStringLiteral("%1/svg-%2.png").arg(QLatin1String(WIREFOLD_BINARY_DIR), QLatin1String(c.Name)));
        EXPECT_EQ(svg->IsBadSVG(), c.Bad);
        EXPECT_TRUE(svg->SvgData().isEmpty());
        // The label in the middle: red for a bad picture, white otherwise.
        EXPECT_TRUE(IsNearColor(img.pixel(75, 66), c.Bad ? Qt::red : Qt::white, 4)) << std::hex << img.pixel(75, 66);
        // The placeholder's diagonal.
        EXPECT_TRUE(IsNearColor(img.pixel(20, 20), QColor(0xFF, 0xFF, 0xFF), 200));
        EXPECT_LT(qGray(img.pixel(20, 20)), 250);
    }
    // A bad picture is not read again until another file is set.
    auto* svg = Make<TWireSvg>("Svg");
    svg->SetSourceURL(Write(QStringLiteral("again.svg"), "<svg"));
    Painted(svg);
    ASSERT_TRUE(svg->IsBadSVG());
    svg->SetSourceURL(Write(QStringLiteral("fine.svg"), kGreenSquareSvg));
    Painted(svg);
    EXPECT_FALSE(svg->IsBadSVG());
    EXPECT_FALSE(svg->SvgData().isEmpty());

    // Too small for the label: only the box and the border.
    auto* tiny = Make<TWireSvg>("Svg");
    tiny->SetSize(QSizeF(20, 20));
    const QImage small = Painted(tiny);
    EXPECT_TRUE(IsNearColor(small.pixel(10, 4), Qt::white, 4));
}

TEST_F(SvgKindFixture, ThePathIsStoredAndAMissingFileLoadsAsThePlaceholder)
{
    auto* svg = Make<TWireSvg>("Svg");
    TKindXml fresh(svg);
    EXPECT_EQ(fresh.Value("URL"), nullptr);
    svg->SetSourceURL(Write(QStringLiteral("a.svg"), kGreenSquareSvg));
    TKindXml written(svg);
    ASSERT_NE(written.Value("URL"), nullptr);
    EXPECT_EQ(QString::fromUtf8(written.Value("URL")), svg->URL());

    auto* back = Make<TWireSvg>("Svg");
    back->XMLToProperty(written.Node);
    EXPECT_EQ(back->URL(), svg->URL());
    EXPECT_FALSE(Painted(back).isNull());
    EXPECT_FALSE(back->SvgData().isEmpty());

    TKindXml missing;
    FillKindElement(missing, {{"URL", "/nowhere/gone.svg"}}, 150);
    auto* gone = Make<TWireSvg>("Svg");
    gone->XMLToProperty(missing.Node);
    EXPECT_TRUE(gone->URL().isEmpty());
    Painted(gone);
    EXPECT_FALSE(gone->IsBadSVG());
}

TEST_F(SvgKindFixture, ADoubleClickOnThePicturePicksAFileAsOneUndoStep)
{
    CountingPage page(TWirePlatform::WtWeb);
    auto* svg = Make<TWireSvg>("Svg", &page);
    svg->SetPoisition(100, 100);
    const QString chosen = Write(QStringLiteral("logo.svg"), kGreenSquareSvg);
    int asked = 0;
    SetSvgFilePicker([&] {
        ++asked;
        return chosen;
    });
    const QPoint at = page.View.mapFromScene(QPointF(175, 175));
    MovePointer(page.View.viewport(), at);
    QTest::mouseDClick(page.View.viewport(), Qt::LeftButton, Qt::NoModifier, at);
    // The button goes up again, as a user's does (the test library keeps it down otherwise).
    QTest::mouseRelease(page.View.viewport(), Qt::LeftButton, Qt::NoModifier, at);
    EXPECT_EQ(asked, 1);
    const QString first = svg->URL();
    EXPECT_FALSE(first.isEmpty());
    EXPECT_EQ(page.UndoSteps, 1);
    // The same file again: another copy and another undo step.
    QTest::qWait(500);
    QTest::mouseDClick(page.View.viewport(), Qt::LeftButton, Qt::NoModifier, at);
    // The button goes up again, as a user's does (the test library keeps it down otherwise).
    QTest::mouseRelease(page.View.viewport(), Qt::LeftButton, Qt::NoModifier, at);
    EXPECT_EQ(asked, 2);
    EXPECT_NE(svg->URL(), first);
    EXPECT_EQ(page.UndoSteps, 2);
    // A cancelled dialog changes nothing.
    SetSvgFilePicker([&] { return QString(); });
    QTest::qWait(500);
    const QString second = svg->URL();
    QTest::mouseDClick(page.View.viewport(), Qt::LeftButton, Qt::NoModifier, at);
    // The button goes up again, as a user's does (the test library keeps it down otherwise).
    QTest::mouseRelease(page.View.viewport(), Qt::LeftButton, Qt::NoModifier, at);
    EXPECT_EQ(svg->URL(), second);
    EXPECT_EQ(page.UndoSteps, 2);
    const QImage img = Painted(svg);
    EXPECT_TRUE(IsNearColor(img.pixel(75, 75), QColor(0x66, 0x66, 0x66), 4));
}

// A chosen file that cannot be copied (gone since the dialog listed it) leaves the picture
// as it was, records no undo step, and tells the user instead of doing nothing.
TEST_F(SvgKindFixture, ADoubleClickOnAFileThatCannotBeCopiedTellsTheUser)
{
    CountingPage page(TWirePlatform::WtWeb);
    auto* svg = Make<TWireSvg>("Svg", &page);
    svg->SetPoisition(100, 100);
    const QString kept = Write(QStringLiteral("kept.svg"), kGreenSquareSvg);
    svg->SetSourceURL(kept);
    const QString before = svg->URL();
    ASSERT_FALSE(before.isEmpty());
    const int steps = page.UndoSteps;
    const QString gone = Files.Dir.filePath(QStringLiteral("gone.svg"));
    SetSvgFilePicker([&] { return gone; });
    QStringList shown;
    testsupport::OnModal([&shown](QDialog* ABox) {
        for (QLabel* l : ABox->findChildren<QLabel*>())
            shown << l->text();
        ABox->accept();
    });
    const QPoint at = page.View.mapFromScene(QPointF(175, 175));
    MovePointer(page.View.viewport(), at);
    QTest::mouseDClick(page.View.viewport(), Qt::LeftButton, Qt::NoModifier, at);
    // The button goes up again, as a user's does (the test library keeps it down otherwise).
    QTest::mouseRelease(page.View.viewport(), Qt::LeftButton, Qt::NoModifier, at);
    EXPECT_TRUE(shown.contains(MessageTexts[msgCreateBitmapError])) << shown.join(QLatin1Char('|')).toStdString();
    EXPECT_EQ(svg->URL(), before);
    EXPECT_EQ(page.UndoSteps, steps);
}

// Pictures and placeholders read from a page and painted on a worker thread on every platform.
TEST_F(SvgKindFixture, PaintedOnAWorkerThreadOnEveryPlatform)
{
    const QString file = Write(QStringLiteral("page.svg"), kGreenSquareSvg);
    const QByteArray page = QStringLiteral(R"X(<controls>
      <control controlID="A" controlTypeID="Svg" x="10" y="10" w="100" h="100" zOrder="0">
        <URL>%1</URL><color>4278190335</color></control>
      <control controlID="B" controlTypeID="Svg" x="130" y="10" w="100" h="100" zOrder="1"></control>
    </controls>)X").arg(file).toUtf8();
    for (const TKindTestPlatform& p : KindTestPlatforms) {
        SCOPED_TRACE(p.Name);
        std::string failure;
        const QImage img = PaintPageXmlOnWorker(page.constData(), p.Platform, QSize(240, 120), failure);
        ASSERT_TRUE(failure.empty()) << failure;
        img.save(QStringLiteral("%1/svg-%2.png").arg(QLatin1String(WIREFOLD_BINARY_DIR), QLatin1String(p.Name)));
        EXPECT_TRUE(IsNearColor(img.pixel(60, 60), Qt::blue, 4)) << std::hex << img.pixel(60, 60);
        EXPECT_TRUE(IsNearColor(img.pixel(130 + 80, 10 + 30), Qt::white, 4)); // the placeholder's box
        EXPECT_LT(qGray(img.pixel(130 + 20, 10 + 20)), 230);                  // and its diagonal
        EXPECT_LT(qGray(img.pixel(130, 60)), 200);                  // its border
    }
}

} // namespace
