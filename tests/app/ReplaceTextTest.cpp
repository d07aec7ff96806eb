// Text search and replace from the logo menu on the shown window: the texts of the open
// page's components, and of stored pages in the all-pages scope; counts, case, the result
// line and when the Replace button is offered.
#include "CanvasWindowFixture.h"
#include "PCommon/Pages/UWirePageDocument.h"
#include "PCommon/Pages/UWirePages.h"
#include "Tavren/Tavren.SystemUtils.h"
#include "app/FormTextSearchAndReplace.h"
#include "components/model/UWireTextComponent.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>

namespace {

// The texts are stored percent-encoded, so %20 is a space and the label reads "Save the Button".
// The button's "aaaa" holds "aa" at three overlapping places, of which only two can be replaced.
const QString kReplaceControls = QStringLiteral(
    R"(<control controlID="a" controlTypeID="Label" x="20" y="20" w="200" h="20" zOrder="0"><text>Save%20the%20Button</text></control>)"
    R"(<control controlID="b" controlTypeID="Button" x="20" y="60" w="100" h="30" zOrder="1"><text>aaaa</text></control>)");

class ReplaceTextTest : public CanvasWindowTest {
protected:
    void SetUp() override { OpenPageWith(kReplaceControls); }
    // AID must name a text component on the open page; for anything else the cast gives null.
    QString TextOf(const char* AID) const
    {
        return qobject_cast<TWireTextComponent*>(Com(QLatin1String(AID)))->MultilineText();
    }
    // What the dialog showed, copied out while it was open because it is closed when Run returns.
    // ReplaceEnabledAfter starts as true, so a test expecting false fails if the dialog never came
    // up.
    struct TRun {
        QString Prompt;
        bool ReplaceEnabledBefore = false, ReplaceEnabledAfter = true, PromptVisible = false;
        QString AllPagesText;
    };
    // Opens the dialog from the logo menu, types the texts, picks the scope, presses Return
    // (or clicks Replace) and closes it with Escape.
    TRun Run(const QString& AFind, const QString& AReplace, bool AAllPages, bool AReturn = false)
    {
        TRun run;
        // Set up before the menu command below, since the steps have to run while the modal dialog
        // is open. The lambda fills run by reference.
        testsupport::OnModal([&](QDialog* ADialog) {
            auto* dialog = qobject_cast<TFrm_TextSearchAndReplace*>(ADialog);
            // An unexpected dialog is dismissed so that its modal loop ends; run then keeps its
            // defaults.
            if (!dialog) {
                ADialog->reject();
                return;
            }
            run.AllPagesText = dialog->RadioAllProject()->text();
            QTest::keyClicks(dialog->EdtFind(), AFind);
            QTest::keyClicks(dialog->EdtReplace(), AReplace);
            if (AAllPages)
                QTest::mouseClick(dialog->RadioAllProject(), Qt::LeftButton, Qt::NoModifier, QPoint(5, 5));
            // Read after both texts and the scope are set, as these decide whether Replace is
            // offered.
            run.ReplaceEnabledBefore = dialog->BtnReplace()->isEnabled();
            if (AReturn)
                QTest::keyClick(dialog->EdtFind(), Qt::Key_Return);
            else
                QTest::mouseClick(dialog->BtnReplace(), Qt::LeftButton);
            run.Prompt = dialog->TxtReplacePrompt()->text();
            // isVisibleTo asks whether the label itself is hidden within the dialog, whatever the
            // state of the dialog's own window.
            run.PromptVisible = dialog->TxtReplacePrompt()->isVisibleTo(dialog);
            run.ReplaceEnabledAfter = dialog->BtnReplace()->isEnabled();
            QTest::keyClick(dialog->EdtFind(), Qt::Key_Escape);
        });
        // EXPECT and not ASSERT, because a fatal assertion needs a function returning void.
        EXPECT_TRUE(ChooseFromLogoMenu(W(), QStringLiteral("Act_Replace")));
        // The window takes its commands back when it is active again.
        EXPECT_TRUE(ActivateAnew(W()));
        return run;
    }
};

TEST(ReplaceCounting, CaseSensitiveWithoutOverlapsAndInStoredTexts)
{
    // In "aaaa" the matches start at 0 and 2, as the search goes on behind each match; in "aaa"
    // the one left over "a" is too short for a second.
    const struct {
        const char* Text;
        const char* Find;
        int Count;
    } cases[] = {{"aaaa", "aa", 2}, {"aaa", "aa", 1}, {"Button", "button", 0}, {"a Button, a Button", "Button", 2}, {"", "x", 0}};
    for (const auto& c : cases)
        EXPECT_EQ(TFrm_TextSearchAndReplace::CountOccurrences(QString::fromLatin1(c.Text), QString::fromLatin1(c.Find)),
                  c.Count)
            << c.Text << " / " << c.Find;

    // One control is nested in another's controls, one differs only in case, and the last has no
    // text element.
    pugi::xml_document doc;
    doc.load_string("<controls>"
                    "<control><text>Go%20Button</text></control>"
                    "<control><controls><control><text>Button%20Button</text></control></controls></control>"
                    "<control><text>button</text></control><control/>"
                    "</controls>");
    // The result counts occurrences, not controls: one in "Go Button" and two in the nested
    // "Button Button" make 3.
    EXPECT_EQ(TFrm_TextSearchAndReplace::ReplaceInControls(doc.child("controls"), QStringLiteral("Button"),
                                                           QStringLiteral("Knob & Co")),
              3);
    // Decoded before comparing, so the check covers the space and the ampersand however they are
    // escaped in storage.
    const pugi::xml_node first = doc.child("controls").child("control");
    EXPECT_EQ(UrlDecodeSafe(QString::fromUtf8(first.child("text").text().get())), QStringLiteral("Go Knob & Co"));
    EXPECT_STREQ(first.next_sibling().next_sibling().child("text").text().get(), "button");
}

TEST_F(ReplaceTextTest, CurrentPageScopeReplacesTheOpenPagesTexts)
{
    const TRun run = Run(QStringLiteral("aa"), QStringLiteral("b"), false, true);
    EXPECT_TRUE(run.ReplaceEnabledBefore);
    // "aaaa" becomes "bb": two matches, each replaced by one "b".
    EXPECT_EQ(TextOf("b"), QStringLiteral("bb"));
    EXPECT_EQ(TextOf("a"), QStringLiteral("Save the Button"));
    EXPECT_EQ(run.Prompt, QStringLiteral("Made 2 replacements."));
    EXPECT_TRUE(run.PromptVisible);
    // Offered again only when a text or the scope changes.
    EXPECT_FALSE(run.ReplaceEnabledAfter);
    EXPECT_TRUE(Worker()->CurrentPage()->IsModified());
    EXPECT_EQ(run.AllPagesText, QStringLiteral("All pages"));

    // Case-sensitive: nothing found, nothing changed.
    const TRun none = Run(QStringLiteral("button"), QStringLiteral("knob"), false);
    EXPECT_EQ(none.Prompt, QStringLiteral("Cannot find the text you're searching for."));
    EXPECT_EQ(TextOf("a"), QStringLiteral("Save the Button"));
    // Equal texts are no replacement: the button is not offered and Return does nothing.
    const TRun same = Run(QStringLiteral("Save"), QStringLiteral("Save"), false);
    // With Replace disabled the click in Run has no effect, so no result line appears either.
    EXPECT_FALSE(same.ReplaceEnabledBefore);
    EXPECT_FALSE(same.PromptVisible);
}

TEST_F(ReplaceTextTest, AllPagesScopeReplacesStoredPagesToo)
{
    TWireDocument* document = W()->Parts().ProjectManager->GetDocument();
    TWirePage* second = document->AddPage(document->MainModule(), QStringLiteral("Second"));
    pugi::xml_document add;
    add.load_string(R"(<control controlID="c" controlTypeID="Label"><text>Button%20and%20Button</text></control>)");
    // The control goes straight into the second page's stored data, while the first page stays
    // open. append_copy makes a deep copy, so the page doesn't depend on add.
    second->PageDocument()->GetControlsData().append_copy(add.document_element());
    // Cleared so that the flag checked at the end can only come from the replacement.
    second->SetIsModified(false);

    const TRun run = Run(QStringLiteral("Button"), QStringLiteral("Knob"), true);
    // One match in the open page's label and two in the second page's text give 3 in 2 pages.
    EXPECT_EQ(run.Prompt, QStringLiteral("Made 3 replacement(s) in 2 page(s) or master(s)."));
    EXPECT_EQ(TextOf("a"), QStringLiteral("Save the Knob"));
    const pugi::xml_node stored = second->PageDocument()->GetControlsData().child("control").child("text");
    EXPECT_EQ(UrlDecodeSafe(QString::fromUtf8(stored.text().get())), QStringLiteral("Knob and Knob"));
    EXPECT_TRUE(second->IsModified());
}

} // namespace
