// Fitting an image to its picture from the component menu's fit sub-menu, and a
// component's remark edited with Ctrl+M, on the real window: each change is undone and
// redone exactly, and the menu offers fitting only where it works.
#include "CanvasWindowFixture.h"

#include "Libs/KvComs/FormMemStrInput.h"

#include <QPlainTextEdit>
#include <QPushButton>

namespace {

class ImageFitRemarkTest : public CanvasWindowTest {
public:
    // Three images whose picture is 200 x 100 (150 x 40, 150 x 40 and 150 x 40), an image
    // without a picture, a label and a sticky note.
    void Open()
    {
        QImage picture(200, 100, QImage::Format_ARGB32);
        picture.fill(Qt::darkCyan);
        const QString file = FFiles.file("picture.png").toHtmlEscaped();
        ASSERT_TRUE(picture.save(FFiles.file("picture.png")));
        const auto image = [&file](const char* AID, int AX, int AY, int AZ) {
            return QStringLiteral(R"(<control controlID="%1" controlTypeID="Image" x="%2" y="%3" w="150" h="40" zOrder="%4"><URL>%5</URL></control>)")
                .arg(QLatin1String(AID)).arg(AX).arg(AY).arg(AZ).arg(file);
        };
        OpenPageWith(image("i1", 20, 20, 0) + image("i2", 200, 20, 1) + image("i3", 20, 120, 2)
                     + QStringLiteral(R"(<control controlID="e" controlTypeID="Image" x="250" y="120" w="80" h="60" zOrder="3"/>)"
                                      R"(<control controlID="l" controlTypeID="Label" x="20" y="254" w="38" h="17" zOrder="4"/>)"
                                      R"(<control controlID="n" controlTypeID="StickyNote" x="200" y="250" w="100" h="100" zOrder="5"/>)"));
        ASSERT_EQ(Worker()->ScaleValue(), 1.0f);
    }
    QString Bounds(const QString& AID) const
    {
        TWireComponent* c = Com(AID);
        return QStringLiteral("%1,%2 %3x%4").arg(c->X()).arg(c->Y()).arg(c->Width()).arg(c->Height());
    }
    void OpenMenuOn(const QPointF& AAt)
    {
        QTest::mouseClick(W()->windowHandle(), Qt::RightButton, Qt::NoModifier,
                          Area()->viewport()->mapTo(W(), ViewOf(AAt)));
    }
    // Clicks the component, opens its menu with a right click and reads the fit
    // sub-menu's entry: whether it shows and whether it is enabled.
    std::pair<bool, bool> FitEntryOn(const QPointF& AAt)
    {
        Click(AAt);
        auto seen = std::make_shared<std::pair<bool, bool>>(false, false);
        auto done = std::make_shared<bool>(false);
        QTimer* poll = testsupport::NewModalWatch();
        poll->setInterval(5);
        QObject::connect(poll, &QTimer::timeout, [poll, seen, done] {
            auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
            if (!menu || !menu->isVisible())
                return;
            poll->stop();
            for (QAction* a : menu->actions())
                if (a->objectName() == QLatin1String("Mu_ImageFit"))
                    *seen = {a->isVisible(), a->isEnabled()};
            menu->close();
            *done = true;
        });
        poll->start();
        OpenMenuOn(AAt);
        testsupport::waitUntil([done] { return *done; }, 20000);
        return *seen;
    }
    // Chooses the entry of the fit sub-menu: the sub-menu opens from its entry, then the
    // command is clicked in it.
    bool ChooseFit(const QPointF& AAt, const QString& AAction)
    {
        Click(AAt);
        auto chosen = std::make_shared<bool>(false);
        auto done = std::make_shared<bool>(false);
        QTimer* poll = testsupport::NewModalWatch();
        poll->setInterval(5);
        QObject::connect(poll, &QTimer::timeout, [poll, chosen, done, AAction] {
            auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
            if (!menu || !menu->isVisible())
                return;
            for (QAction* a : menu->actions()) {
                if (a->objectName() == AAction && a->isVisible() && a->isEnabled()) {
                    poll->stop();
                    const QRect place = menu->actionGeometry(a);
                    QTest::mouseMove(menu, place.center());
                    QTest::mouseClick(menu, Qt::LeftButton, Qt::NoModifier, place.center());
                    *chosen = *done = true;
                    return;
                }
                if (a->objectName() == QLatin1String("Mu_ImageFit") && a->menu() && !a->menu()->isVisible()) {
                    if (!a->isVisible() || !a->isEnabled())
                        break;
                    const QRect place = menu->actionGeometry(a);
                    QTest::mouseMove(menu, place.center());
                    QTest::mouseClick(menu, Qt::LeftButton, Qt::NoModifier, place.center());
                    return; // the sub-menu shows on a later tick
                }
            }
            poll->stop();
            menu->close();
            *done = true;
        });
        poll->start();
        OpenMenuOn(AAt);
        testsupport::waitUntil([done] { return *done; }, 20000);
        // The menu may still be closing.
        if (QWidget* open = QApplication::activePopupWidget())
            open->close();
        QApplication::processEvents();
        return *chosen;
    }
    // While it lives, answers the remark box: replaces its text and presses OK, or
    // cancels it after typing; counts the boxes and keeps the text they came up with.
    struct TRemarkAnswer {
        TRemarkAnswer(const QString& AText, bool AOk)
        {
            poll = testsupport::NewModalWatch();
            poll->setInterval(5);
            QObject::connect(poll, &QTimer::timeout, [this, AText, AOk] {
                auto* box = qobject_cast<TFrm_Input*>(QApplication::activeModalWidget());
                if (!box || !box->isVisible())
                    return;
                ++Count;
                Shown = box->Memo()->toPlainText();
                box->Memo()->selectAll();
                QTest::keyClicks(box->Memo(), AText);
                if (AOk)
                    QTest::mouseClick(box->findChild<QPushButton*>(QStringLiteral("BtnOk")), Qt::LeftButton);
                else
                    static_cast<QDialog*>(box)->reject();
            });
            poll->start();
        }
        ~TRemarkAnswer() { poll->stop(); }
        QTimer* poll = nullptr;
        int Count = 0;
        QString Shown;
    };
    QString Remark(const QString& AID) const { return Com(AID)->GetComponentPropValue(QStringLiteral("RemarkText")).toString(); }
};

TEST_F(ImageFitRemarkTest, FittingKeepsOneSideAndTakesThePicturesRatioAndIsUndoneExactly)
{
    struct TCase {
        const char* ID;
        QPointF At;
        const char* Action;
        const char* After;
    };
    // 150 x 40 images of a 200 x 100 picture.
    const TCase cases[] = {
        {"i1", {90, 40}, "Act_ImageComFitToWidth", "20,20 150x75"},
        {"i2", {270, 40}, "Act_ImageComFitToHeight", "200,20 80x40"},
        {"i3", {90, 140}, "Act_ImageComFitToActualSize", "20,120 200x100"},
    };
    Open();
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Action);
        // Each of these changes one bound, or the actual size's width and height together:
        // one step.
        CheckUndoRedo(c.Action, [&] { ASSERT_TRUE(ChooseFit(c.At, QString::fromLatin1(c.Action))); });
        EXPECT_EQ(Bounds(QLatin1String(c.ID)).toStdString(), c.After);
    }
    // The pictures are read from the project's files after reopening: compare the bounds.
    Key(Qt::Key_S, Qt::ControlModifier);
    ASSERT_TRUE(W()->Projects()->CloseProject(false));
    W()->OpenProjectFromFile(FFile, true);
    ASSERT_TRUE(Worker());
    for (const TCase& c : cases)
        EXPECT_EQ(Bounds(QLatin1String(c.ID)).toStdString(), c.After) << "read back";
}

TEST_F(ImageFitRemarkTest, TheFitMenuShowsForImagesOnlyAndWorksOnceThereIsAPicture)
{
    Open();
    EXPECT_EQ(FitEntryOn(QPointF(90, 40)), std::make_pair(true, true)) << "an image with its picture";
    EXPECT_EQ(FitEntryOn(QPointF(290, 150)), std::make_pair(true, false)) << "an image without a picture";
    EXPECT_FALSE(FitEntryOn(QPointF(35, 262)).first) << "a label";
    // Nothing to fit: a stray trigger changes nothing.
    Click(QPointF(290, 150));
    const QString page = PageDom(Worker());
    W()->Action(QStringLiteral("Act_ImageComFitToActualSize"))->trigger();
    EXPECT_EQ(DomDifference(page, PageDom(Worker())).toStdString(), "");
}

TEST_F(ImageFitRemarkTest, CtrlMEditsTheRemarkAsOneStepAndCancellingKeepsIt)
{
    Open();
    Click(QPointF(35, 262));
    ASSERT_EQ(Worker()->ActiveGroup()->SelItems(), QList<TWireComponent*>{Com("l")});
    ASSERT_TRUE(W()->Action(QStringLiteral("Act_Remark"))->isEnabled());
    {
        TRemarkAnswer answer(QStringLiteral("Checks the name first"), true);
        CheckUndoRedo("remark", [&] {
            Key(Qt::Key_M, Qt::ControlModifier);
            // The desktop hands the window its activation back when the box closes.
            ASSERT_TRUE(ActivateAnew(W()));
        });
        EXPECT_EQ(answer.Count, 1);
        EXPECT_EQ(answer.Shown, QString());
    }
    EXPECT_EQ(Remark("l"), QStringLiteral("Checks the name first"));
    {
        TRemarkAnswer answer(QStringLiteral("thrown away"), false);
        const int steps = Steps();
        Key(Qt::Key_M, Qt::ControlModifier);
        ASSERT_TRUE(ActivateAnew(W()));
        EXPECT_EQ(answer.Count, 1);
        EXPECT_EQ(answer.Shown, QStringLiteral("Checks the name first")) << "the box shows the remark";
        EXPECT_EQ(Steps(), steps);
    }
    EXPECT_EQ(Remark("l"), QStringLiteral("Checks the name first"));
    // Undone, the remark is gone from what is saved too.
    Key(Qt::Key_Z, Qt::ControlModifier);
    EXPECT_EQ(Remark("l"), QString());
    Key(Qt::Key_S, Qt::ControlModifier);
    ASSERT_TRUE(W()->Projects()->CloseProject(false));
    W()->OpenProjectFromFile(FFile, true);
    ASSERT_TRUE(Worker());
    EXPECT_EQ(Remark("l"), QString()) << "read back";
    // A sticky note is a remark itself, and several components have no one remark.
    for (const std::function<void()>& select :
         std::initializer_list<std::function<void()>>{[&] { Click(QPointF(250, 300)); },
                                                      [&] {
                                                          Click(QPointF(35, 262));
                                                          Click(QPointF(90, 40), Qt::ShiftModifier);
                                                      }}) {
        select();
        TRemarkAnswer answer(QStringLiteral("never"), true);
        Key(Qt::Key_M, Qt::ControlModifier);
        QTest::qWait(50);
        EXPECT_EQ(answer.Count, 0);
    }
}

} // namespace
