// Input checks, the switchable-shortcut action, shadows, folders and dash names.
#include <gtest/gtest.h>

#include "Libs/KvComs/KvAction.h"
#include "Libs/KvComs/UKvRoutines.h"
#include "PCommon/Access/UInputChecks.h"
#include "Tavren/Tavren.AppFolders.h"

#include <QDir>
#include <QGraphicsDropShadowEffect>
#include <QWidget>

// Checks small shared helpers that have little in common: input validation, an action whose
// shortcut can be switched off, a widget shadow, a folder path and dash names. Most checks sit on
// a limit or pair an accepted value with a nearly equal refused one. The tests are independent and
// can run in any order.
TEST(InputChecks, EmailTable)
{
    const QString local40 = QString(40, 'a');
    const std::pair<QString, bool> cases[] = {
        {local40 + "@abcde.com", true},          // exactly 50 characters
        {local40 + "@abcdef.com", false},        // 51
        {"user@example.cn", true},               // two-letter last label
        {"user@example.c", false},               // single letter
        {"user@[192.168.1.20]", true},           // bracketed dotted IPv4 number
        {"\"odd name\"@example.org", true},
        {"first.last@sub.example.org", true},
        {"no-at-sign.example.org", false},
        {"two@@example.org", false},
        {"dot.@example.org", false},
    };
    for (const auto& [text, valid] : cases)
        EXPECT_EQ(IsValidEmail(text), valid) << text.toStdString();
}

TEST(InputChecks, MobileDigitsAndPassword)
{
    EXPECT_TRUE(IsValidMobileNumber("13812345678"));
    // Accepted numbers have 11 digits and start with 1, so a plus sign, a leading 2 and a
    // ten-digit number each fail.
    EXPECT_FALSE(IsValidMobileNumber("+13812345678"));
    EXPECT_FALSE(IsValidMobileNumber("23812345678"));
    EXPECT_FALSE(IsValidMobileNumber("1381234567"));
    // One digit anywhere in the text is enough; it need not consist of digits alone.
    EXPECT_TRUE(IsDigits("abc7def"));
    EXPECT_FALSE(IsDigits("abcdef"));
    EXPECT_FALSE(IsDigits(""));
    // Six characters is the shortest accepted length.
    EXPECT_TRUE(IsPasswordLongEnough("abcdef"));
    EXPECT_FALSE(IsPasswordLongEnough("abcde"));
}

TEST(AcrossAction, SwitchingTheShortcutOffAndOnRestoresTheWindowsOne)
{
    TAcrossAction action;
    EXPECT_TRUE(action.IsUseShortCut());
    action.SetWinShortCut(QKeySequence("Ctrl+D"));
    // Differs from the Windows shortcut on purpose: switching back on must bring Ctrl+D, not the
    // Ctrl+Q that was active before.
    action.setShortcut(QKeySequence("Ctrl+Q"));
    action.SetIsUseShortCut(false);
    EXPECT_TRUE(action.shortcut().isEmpty());
    EXPECT_EQ(action.ShortCutText(), "");
    action.SetIsUseShortCut(true);
    EXPECT_EQ(action.shortcut(), QKeySequence("Ctrl+D"));
    EXPECT_FALSE(action.ShortCutText().isEmpty());
}

TEST(SharedRoutines, ShadowIsAddedOnce)
{
    QWidget w;
    QGraphicsDropShadowEffect* made = CreateShadowEffect(&w);
    EXPECT_EQ(made->parent(), &w);
    EXPECT_EQ(made->offset(), QPointF(0, 24));
    EXPECT_NEAR(made->color().alphaF(), 0.15, 0.01);
    // Removed before AddShadowEffect is tried, so that the widget starts without this effect.
    delete made;
    AddShadowEffect(&w);
    auto* first = qobject_cast<QGraphicsDropShadowEffect*>(w.graphicsEffect());
    ASSERT_NE(first, nullptr);
    // Disabled so that the second call has something to do: it must keep the same effect object
    // and switch it on again.
    first->setEnabled(false);
    AddShadowEffect(&w);
    EXPECT_EQ(w.graphicsEffect(), first);
    EXPECT_TRUE(first->isEnabled());
}

TEST(SharedRoutines, ThumbFolderAndDashNames)
{
    EXPECT_EQ(GetPublicThumbDir(), QDir(GetUserLibsFolder()).filePath("publicthumb"));
    EXPECT_EQ(StrToStrokeDash("SdDot"), TWireStrokeDash::SdDot);
    EXPECT_EQ(StrToStrokeDash("sddashdot"), TWireStrokeDash::SdDashDot);
    // Names match in any letter case, and an unknown one gives the solid line.
    EXPECT_EQ(StrToStrokeDash("wavy"), TWireStrokeDash::SdSolid);
}
