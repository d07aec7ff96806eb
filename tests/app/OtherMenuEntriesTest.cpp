// Menu entries of the main window outside its edit commands: a new program window from the
// logo menu, and the sample text of a single text area from the component menu.
#include "CanvasWindowFixture.h"

#include "components/kinds/UWireAutoFiller.h"
#include "components/model/UWireTextComponent.h"

#include <QAction>
#include <QCoreApplication>
#include <QMenu>
#include <QTemporaryDir>
#include <QTest>

namespace {

// Drives popup menus with simulated mouse input and checks what the page, the undo steps or a
// replaced dialog hook show afterwards. Each test starts from a page with one text area "ta" and
// one shape "sh", and from a paragraph list loaded from a file in the fixture's temporary
// directory. That list belongs to the filler class, not to the window, so it outlives a test and
// TearDown has to replace it. The helpers work in page coordinates and map them to the window only
// when clicking.
class OtherMenuEntriesTest : public CanvasWindowTest {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(FDir.isValid());
        const QString file = FDir.filePath(QStringLiteral("paraDemo.dat"));
        QFile out(file);
        ASSERT_TRUE(out.open(QIODevice::WriteOnly));
        // The third line is there to be left out: the random fill may yield only one of the first
        // two.
        out.write("Fresh sample one.\nFresh sample two.\nNever the last line.\n");
        out.close();
        TWireAutoFillTexter::LoadParagraphs(file);
        // The text is percent-encoded, so it reads back as "Old words". The controls span x 20 to
        // 260 and 320 to 400, so a click on one's centre cannot hit the other.
        OpenPageWith(QStringLiteral(
            R"(<control controlID="ta" controlTypeID="TextArea" x="20" y="100" w="240" h="66" zOrder="0"><text>Old%20words</text></control>)"
            R"(<control controlID="sh" controlTypeID="Shape" x="320" y="100" w="80" h="40" zOrder="1"/>)"));
    }
    void TearDown() override
    {
        // New text areas of other tests start empty again.
        TWireAutoFillTexter::LoadParagraphs(FDir.filePath(QStringLiteral("none.dat")));
        CanvasWindowTest::TearDown();
    }
    QString TextOf(const QString& AID) const
    {
        // The cast gives null for a component without text, and the result is then a null string.
        auto* text = dynamic_cast<TWireTextComponent*>(Com(AID));
        return text ? Com(AID)->GetComponentPropValue(text->GetTextPropName()).toString() : QString();
    }
    void RightClickOn(const QPointF& AAt)
    {
        QWidget* vp = Area()->viewport();
        // The click goes to the native window, so the viewport point must first be mapped to
        // window coordinates.
        QTest::mouseClick(W()->windowHandle(), Qt::RightButton, Qt::NoModifier, vp->mapTo(W(), ViewOf(AAt)));
    }
    // The component menu at the point, its auto-fill submenu, then the entry in it.
    bool ChooseSampleText(const QPointF& AAt, const char* AEntry)
    {
        if (!ChooseFromMenu([&] { RightClickOn(AAt); }, QStringLiteral("Mu_AutoFill")))
            return false;
        // Nothing has to be opened here, because choosing the submenu's entry above has already
        // brought it up.
        return ChooseFromMenu([] {}, QString::fromLatin1(AEntry));
    }

    QTemporaryDir FDir;
};

TEST_F(OtherMenuEntriesTest, TheSampleTextEntriesShowOnlyForASingleTextArea)
{
    struct TCase {
        const char* What;
        QStringList Select;
        bool Shown;
    };
    const TCase cases[] = {
        {"a text area", {"ta"}, true},
        {"a shape", {"sh"}, false},
        {"a text area and a shape", {"ta", "sh"}, false},
    };
    for (const TCase& c : cases) {
        Click(Bounds(c.Select.first()).center());
        // The plain click on the first component starts the selection and each Shift+click extends
        // it, so {"ta", "sh"} ends with two selected.
        for (qsizetype i = 1; i < c.Select.size(); ++i)
            Click(Bounds(c.Select.at(i)).center(), Qt::ShiftModifier);
        ASSERT_EQ(Worker()->ActiveGroup()->SelItems().size(), c.Select.size()) << c.What;
        RightClickOn(Bounds(c.Select.first()).center());
        ASSERT_TRUE(testsupport::waitUntil([] { return qobject_cast<QMenu*>(QApplication::activePopupWidget()); }))
            << c.What;
        auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
        EXPECT_EQ(menu, W()->Parts().ComponentMenu) << c.What;
        for (const char* name : {"Mu_AutoFill", "Mu_Sp_AutoFill"})
            EXPECT_EQ(menu->findChild<QAction*>(QLatin1String(name))->isVisible(), c.Shown) << c.What << ": " << name;
        // Closed before the next case, whose wait would otherwise be met at once by this popup.
        menu->close();
        QApplication::processEvents();
    }
}

TEST_F(OtherMenuEntriesTest, RandomFillAndClearEachChangeTheTextAreaAsOneUndoStep)
{
    const QPointF at = Bounds("ta").center();
    Click(at);
    ASSERT_EQ(TextOf("ta"), QStringLiteral("Old words"));
    // ASSERT_TRUE inside the lambda leaves only the lambda; the test itself runs on to the checks
    // below.
    CheckUndoRedo("random fill", [&] { ASSERT_TRUE(ChooseSampleText(at, "Mu_AutoFillAgain")); });
    // One of the file's paragraphs, never its last line.
    const QString filled = TextOf("ta").trimmed();
    EXPECT_TRUE(filled == QLatin1String("Fresh sample one.") || filled == QLatin1String("Fresh sample two."))
        << filled.toStdString();
    CheckUndoRedo("clear", [&] { ASSERT_TRUE(ChooseSampleText(at, "Mu_AutoFIllClear")); });
    // QString() equals any empty string, null or not.
    EXPECT_EQ(TextOf("ta"), QString());
    // Cleared once more, nothing changes and no empty step is kept.
    const int steps = Steps();
    ASSERT_TRUE(ChooseSampleText(at, "Mu_AutoFIllClear"));
    EXPECT_EQ(Steps(), steps);
}

TEST_F(OtherMenuEntriesTest, NewWindowStartsTheProgramsOwnExecutableAndSaysWhenItCannot)
{
    QStringList started;
    bool starts = true;
    // Stands in for launching a process. Both locals are captured by reference, so setting starts
    // to false later makes this same hook report a failure.
    MainFormDialogs().StartProgram = [&](const QString& AProgram) {
        started << AProgram;
        return starts;
    };
    ASSERT_TRUE(ChooseFromLogoMenu(W(), QStringLiteral("Mu_NewWindowApp")));
    EXPECT_EQ(started, QStringList{QCoreApplication::applicationFilePath()});

    starts = false;
    QString said;
    // Set up before the entry is chosen, since the box appears as a result of that choice.
    AnswerNextBox(&said, "BtnOk");
    ASSERT_TRUE(ChooseFromLogoMenu(W(), QStringLiteral("Mu_NewWindowApp")));
    testsupport::waitUntil([&] { return !said.isEmpty(); });
    EXPECT_EQ(said, QStringLiteral("A new window could not be started."));
    // The hook records a call before answering, so the failed attempt counts too: one success and
    // one failure make two.
    EXPECT_EQ(started.size(), 2);
    EXPECT_TRUE(W()->Parts().ProjectManager->GetDocument()) << "the open project stays";
}

} // namespace
