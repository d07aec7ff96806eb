// The keyboard shortcut list: opened with Ctrl+F1 on the shown window, the built-in list in
// the window's language, closed by the user, and the reading of the list document.
#include "WindowTestSupport.h"
#include "app/FormShortCuts.h"

#include <QFile>
#include <QPushButton>
#include <QScreen>
#include <QTableWidget>
#include <QTest>
#include <cmath>

namespace {

// Checks the shortcut list in two ways: as a dialog opened from the signed-in window, and by
// calling the reading of the list document directly, without a window. OpenAndClose copies what
// the modal dialog shows into a TShown, because the dialog is closed by the time the test compares
// anything. A row count of -1 means that no list was read, as opposed to an empty one. The reading
// tests use the built-in resource for real content and small documents of their own for gaps and
// damage.
struct TShown {
    QString Title;
    int Rows = -1;
    QStringList Names, Values;
    int GridWidth = 0, Column0 = 0, Column1 = 0;
    int PanelWidth = 0, PanelHeight = 0, ScreenHeight = 0;
};

class ShortcutListTest : public MainWindowTest {
protected:
    void SetUp() override
    {
        // The base fixture is set up first, as the window is started on top of it.
        MainWindowTest::SetUp();
        StartSignedInWindow();
    }
    TFrm_Main* W() const { return FWindow.get(); }

    // Presses Ctrl+F1 on the window, reads the list and closes it the way AClose does.
    TShown OpenAndClose(const std::function<void(TFrm_ShortCuts*)>& AClose, bool* AClosed)
    {
        TShown shown;
        // Tells whether the right dialog appeared; without it a missing list would only show as
        // odd values in the result.
        bool seen = false;
        testsupport::OnModal([&](QDialog* ADialog) {
            auto* dialog = qobject_cast<TFrm_ShortCuts*>(ADialog);
            if (!dialog) {
                // Another dialog is dismissed so that it does not block the test; seen stays false
                // and fails the check below.
                ADialog->reject();
                return;
            }
            seen = true;
            shown.Title = dialog->Title();
            QTableWidget* grid = dialog->StringGrid1();
            shown.Rows = grid->rowCount();
            // Copies the texts, not the items, since the items belong to the grid.
            for (int r = 0; r < grid->rowCount(); ++r) {
                shown.Names << grid->item(r, 0)->text();
                shown.Values << grid->item(r, 1)->text();
            }
            shown.GridWidth = grid->width();
            shown.Column0 = grid->columnWidth(0);
            shown.Column1 = grid->columnWidth(1);
            shown.PanelWidth = dialog->RectBack()->width();
            shown.PanelHeight = dialog->RectBack()->height();
            shown.ScreenHeight = W()->screen()->geometry().height();
            AClose(dialog);
            *AClosed = dialog->isHidden();
            // When AClose had no effect the dialog is ended here, so the test cannot hang. AClosed
            // keeps the false reading for the caller to report.
            if (!*AClosed)
                dialog->SetModalResult(mrCancel);
        });
        EXPECT_TRUE(ActivateAnew(W()));
        // The key click returns only after the modal dialog has closed, so the result is filled in
        // by the next line.
        QTest::keyClick(W(), Qt::Key_F1, Qt::ControlModifier);
        EXPECT_TRUE(seen) << "Ctrl+F1 showed no shortcut list";
        // The window takes its commands back when it is active again.
        EXPECT_TRUE(ActivateAnew(W()));
        return shown;
    }
};

// Gives the list document from the program's Qt resources, or an empty array if it cannot be
// opened.
QByteArray BuiltInList()
{
    QFile file(QStringLiteral(":/SHORT_CUT"));
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

TEST_F(ShortcutListTest, CtrlF1ShowsTheBuiltInListAndTheUserClosesIt)
{
    // The keys go to the grid, not to the dialog, so Escape and Return must close the list even
    // when the table receives them.
    const std::pair<const char*, std::function<void(TFrm_ShortCuts*)>> closings[] = {
        {"Escape", [](TFrm_ShortCuts* d) { QTest::keyClick(d->StringGrid1(), Qt::Key_Escape); }},
        {"Return", [](TFrm_ShortCuts* d) { QTest::keyClick(d->StringGrid1(), Qt::Key_Return); }},
        {"OK", [](TFrm_ShortCuts* d) { QTest::mouseClick(d->ButtonOK(), Qt::LeftButton); }},
    };
    for (const auto& [how, close] : closings) {
        // Names the way of closing in each failure message from this round.
        SCOPED_TRACE(how);
        bool closed = false;
        const TShown shown = OpenAndClose(close, &closed);
        EXPECT_TRUE(closed);
        EXPECT_EQ(shown.Title, QStringLiteral("Wirefold Keyboard shortcuts"));
        // Ends the test on a wrong count, as the row numbers below would then point at other
        // entries.
        ASSERT_EQ(shown.Rows, 65);
        // Rows in the list's order, with the data's own blanks.
        const std::tuple<int, const char*, const char*> rows[] = {
            {0, "New project", "Ctrl + Shift + N"},
            {12, "Move page or folder up(or down)", " Ctrl + Up / Down"},
            {18, "Clone", "Ctrl + D / Alt + Mouse drag"},
            {33, " End editing group", "Esc"},
            {53, "Zoom In", "Ctrl + + / Ctrl + Scroll up"},
            {64, "View keyboard shortcuts", "Ctrl + F1"},
        };
        for (const auto& [row, name, value] : rows) {
            // QStringList::value gives an empty string for a row that does not exist, so a short
            // list fails the comparison instead of reading out of bounds.
            EXPECT_EQ(shown.Names.value(row), QString::fromUtf8(name)) << row;
            EXPECT_EQ(shown.Values.value(row), QString::fromUtf8(value)) << row;
        }
        // The Windows variant: no "Command" keys.
        EXPECT_FALSE(shown.Values.join(QLatin1Char('|')).contains(QLatin1String("Command")));
        // Half the grid for what, the rest less the scroll bar's room for the keys.
        EXPECT_EQ(shown.Column0, shown.GridWidth / 2);
        // The halving rounds down and the second column takes the odd pixel: a grid 601 wide gives
        // 300 and 601 - 300 - 20 = 281.
        EXPECT_EQ(shown.Column1, shown.GridWidth - shown.GridWidth / 2 - 20);
        EXPECT_EQ(shown.PanelWidth, 640);
        // Three quarters of the screen, and the bottom bar with its OK button below.
        EXPECT_EQ(shown.PanelHeight, int(std::lround(shown.ScreenHeight * 0.75)) + 50);
    }
}

TEST(ShortcutListReading, EachLanguageAndPlatformOfTheBuiltInList)
{
    const QByteArray xml = BuiltInList();
    // An unreadable resource is reported here, not as a wrong count in each case below.
    ASSERT_FALSE(xml.isEmpty());
    const struct {
        TShortLanguageType Language;
        TShortLocaleType Locale;
        size_t Count;
        // The row counts within the list read for that platform. Left-out items move later ones
        // up, so the last row is 64 of 65 for Windows and 60 of 61 for macOS.
        int Row;
        const char* Name;
        const char* Value;
    } cases[] = {
        {TShortLanguageType::sltEN, TShortLocaleType::sltWIN, 65, 10, "Rename page", "F2"},
        {TShortLanguageType::sltJP, TShortLocaleType::sltWIN, 65, 0, "新規プロジェクト", "Ctrl + Shift + N"},
        {TShortLanguageType::sltZH, TShortLocaleType::sltWIN, 65, 3, "保存", "Ctrl + S"},
        {TShortLanguageType::sltTW, TShortLocaleType::sltWIN, 65, 64, "檢視快速鍵", "Ctrl + F1"},
        // Four items have no macOS variant.
        {TShortLanguageType::sltEN, TShortLocaleType::sltMAC, 61, 10, "Rename page", "Enter"},
        {TShortLanguageType::sltEN, TShortLocaleType::sltMAC, 61, 32, "Edit  group", "Command + Shift + G"},
        {TShortLanguageType::sltEN, TShortLocaleType::sltMAC, 61, 34, "Align left", "Command + Option + L"},
        {TShortLanguageType::sltEN, TShortLocaleType::sltMAC, 61, 60, "Full screen", "Control + Command + F"},
    };
    for (const auto& c : cases) {
        const auto pairs = TFrm_ShortCuts::ReadShortCuts(xml, c.Language, c.Locale);
        // Must be fatal, because the indexing below is unchecked; with the right count each row in
        // the table is in range.
        ASSERT_EQ(pairs.size(), c.Count) << c.Name;
        EXPECT_EQ(pairs[size_t(c.Row)]->Name, QString::fromUtf8(c.Name));
        EXPECT_EQ(pairs[size_t(c.Row)]->Value, QString::fromUtf8(c.Value));
    }
}

TEST(ShortcutListReading, ItemsWithoutTheLanguageAreLeftOutAndADamagedListGivesNone)
{
    // A has English and Japanese for Windows, B only English, and the third item only Japanese for
    // macOS. The comment between the items must not count as an item.
    const QByteArray xml = R"(<shortcut>
  <item><win><enUS><name>A</name><value>Ctrl + A</value></enUS><jaJP><name>エー</name><value>Ctrl + A</value></jaJP></win></item>
  <!-- a note between items -->
  <item><win><enUS><name>B</name><value>Ctrl + B</value></enUS></win></item>
  <item><mac><jaJP><name>シー</name><value>Command + C</value></jaJP></mac></item>
</shortcut>)";
    // Joins each pair as "name=value", so one comparison covers names, keys and order.
    const auto names = [&](TShortLanguageType ALanguage, TShortLocaleType ALocale) {
        QStringList out;
        for (const auto& p : TFrm_ShortCuts::ReadShortCuts(xml, ALanguage, ALocale))
            out << p->Name + QLatin1Char('=') + p->Value;
        return out;
    };
    EXPECT_EQ(names(TShortLanguageType::sltEN, TShortLocaleType::sltWIN), (QStringList{"A=Ctrl + A", "B=Ctrl + B"}));
    EXPECT_EQ(names(TShortLanguageType::sltJP, TShortLocaleType::sltWIN), QStringList{QString::fromUtf8("エー=Ctrl + A")});
    EXPECT_EQ(names(TShortLanguageType::sltJP, TShortLocaleType::sltMAC),
              QStringList{QString::fromUtf8("シー=Command + C")});
    // A well-formed document without the language gives an empty list, with no fallback to another
    // language.
    EXPECT_TRUE(names(TShortLanguageType::sltZH, TShortLocaleType::sltWIN).isEmpty());

    // A document cut off inside an item, an empty one, plain text, and the built-in list cut after
    // 5000 bytes. Reading is all or nothing: items before the break are not handed out either.
    for (const QByteArray& damaged : {QByteArray("<shortcut><item><win><enUS><name>A</name>"), QByteArray(),
                                      QByteArray("not xml at all"), BuiltInList().left(5000)})
        EXPECT_TRUE(TFrm_ShortCuts::ReadShortCuts(damaged, TShortLanguageType::sltEN, TShortLocaleType::sltWIN).empty())
            << damaged.left(40).toStdString();
}

TEST(ShortcutListReading, TheListFollowsTheProgramLanguage)
{
    // Each of these program languages has its own entry in the list document; the code is printed
    // on a failure to tell which pairing broke.
    const std::pair<TWireLangCode, TShortLanguageType> cases[] = {
        {TWireLangCode::zh_CN, TShortLanguageType::sltZH}, {TWireLangCode::zh_TW, TShortLanguageType::sltTW},
        {TWireLangCode::ja_JP, TShortLanguageType::sltJP}, {TWireLangCode::en_US, TShortLanguageType::sltEN}};
    for (const auto& [code, type] : cases)
        EXPECT_EQ(TFrm_ShortCuts::ShortLanguageOf(code), type) << int(code);
}

} // namespace
