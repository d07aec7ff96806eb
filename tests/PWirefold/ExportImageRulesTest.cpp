// The export-image dialog's platform rules as pure functions over the six platforms, the
// target folder it settles on, the hub's list of modal dialogs and the three tiers of its
// failure reports.
#include <QCoreApplication>
#include <QDialog>
#include <QEvent>
#include <QPointer>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <QLabel>
#include <functional>
#include <stdexcept>

#include "PCommon/Language/UMessageID.h"
#include "PWirefold/Export/FormExportImage.h"
#include "PWirefold/Export/UExportUtils.h"
#include "PWirefold/Export/UFunctionModules.h"
#include "Tavren/Tavren.Error.h"
#include "Tavren/Tavren.SystemUtils.h"
#include "support/TestSupport.h"

namespace {

// Checks how an export picture's settings follow from the platform and the user's choices, which
// folder an export goes to, how the hub tracks its modal dialogs and what a failed command shows.
// AllOn returns one fixed set of choices; the first test runs it through SettingOf for the final
// picture and PreviewOptionsOf for the preview, platform by platform, and compares both with a
// table. The dialog tests use real Qt dialogs and close them from code.
TExportImageChoices AllOn()
{
    TExportImageChoices c;
    c.FilePath = QStringLiteral("/tmp/x");
    c.Scope = TProjectTreeScope::esSelNodes;
    c.PageNumbers = 7;
    c.ZoomScale = 3;
    c.Transparent = true;
    c.ShowFrame = true;
    // False asks for the Android shell, which the mobile and pad rows of the table expect; the
    // other rows expect SoIOS all the same.
    c.IOS = false;
    c.AddBorder = true;
    // Off while comments are on. For the web platform the setting still includes outside
    // components, but for the others it includes neither.
    c.IncludeOverComs = false;
    c.IncludeComment = true;
    c.EffectiveArea = true;
    c.Margin = TBounds{1, 2, 3, 4};
    c.ShowIndexTitle = true;
    return c;
}

TEST(ExportImageRules, ThePlatformDecidesScaleShellBorderAndOutsideComponents)
{
    struct TCase {
        TWirePlatform Platform;
        float Scale;
        bool Facade;
        bool Border;
        bool OutComs;
        bool OutComments;
        TShellOS Shell;
        // Kept apart from Facade because the custom platform has the shell in its picture but not
        // in its preview.
        bool PreviewShell;
    };
    // Choices: 3x, shell on (Android), border on, outside components off, comments on.
    const TCase cases[] = {
        {TWirePlatform::WtMobile, 3, true, true, false, false, TShellOS::SoAndroid, true},
        {TWirePlatform::WtPad, 3, true, true, false, false, TShellOS::SoAndroid, true},
        {TWirePlatform::WtWeb, 3, false, false, true, true, TShellOS::SoIOS, false},
        {TWirePlatform::WtDesktop, 3, true, false, false, false, TShellOS::SoIOS, true},
        {TWirePlatform::WtBlank, 1, false, false, false, false, TShellOS::SoIOS, false},
        {TWirePlatform::WtCustom, 1, true, false, false, false, TShellOS::SoIOS, false},
    };
    const TExportImageChoices c = AllOn();
    for (const TCase& t : cases) {
        SCOPED_TRACE(int(t.Platform));
        const TExportPictureSetting s = ExportImage::SettingOf(t.Platform, c);
        EXPECT_FLOAT_EQ(s.Scale, t.Scale);
        EXPECT_EQ(s.ShowFacade, t.Facade);
        EXPECT_EQ(s.AddBorder, t.Border);
        EXPECT_EQ(s.IncludOutComs, t.OutComs);
        EXPECT_EQ(s.IncludeOutCommentComs, t.OutComments);
        EXPECT_EQ(s.ShellOS, t.Shell);
        EXPECT_TRUE(s.AutoAddSerialNumber);
        EXPECT_TRUE(s.AutoSortPage);
        EXPECT_EQ(s.TotalPages, 7);
        EXPECT_EQ(s.FileExtension, QStringLiteral(".png"));
        EXPECT_EQ(s.Quality, -1);
        EXPECT_FALSE(s.IncludeChildPage);
        EXPECT_EQ(s.Margin.Bottom, 4.0f);
        // The preview's scale is the argument, 0.5, and not the 3 among the choices.
        const TExportOptions o = ExportImage::PreviewOptionsOf(t.Platform, c, 0.5f);
        EXPECT_FLOAT_EQ(o.Scale, 0.5f);
        EXPECT_EQ(o.IsIncludeDeviceShell, t.PreviewShell);
        EXPECT_EQ(o.IsIncludeBorderLine, t.Border);
        EXPECT_EQ(o.IsIncludeOverBoundsComs, t.Platform == TWirePlatform::WtWeb);
        // The web preview takes outside comments from the comment box alone.
        EXPECT_EQ(o.IsIncludeOverBoundsCommentComs, t.Platform == TWirePlatform::WtWeb);
        EXPECT_TRUE(o.IsTransparentBackground());
    }

    // JPEG: its quality, no transparency; a custom width at scale 1; the whole project
    // always takes the child pages.
    TExportImageChoices j = AllOn();
    j.Jpg = true;
    // Fractions are rounded to the nearest whole number: 72.6 gives 73, and the width 1242.4 gives
    // 1242.
    j.Quality = 72.6f;
    j.Custom = true;
    j.CustomWidth = 1242.4f;
    j.Scope = TProjectTreeScope::esWhole;
    const TExportPictureSetting s = ExportImage::SettingOf(TWirePlatform::WtMobile, j);
    EXPECT_EQ(s.FileExtension, QStringLiteral(".jpg"));
    EXPECT_EQ(s.Quality, 73);
    EXPECT_FLOAT_EQ(s.Scale, 1);
    EXPECT_EQ(s.CustomWidth, 1242);
    EXPECT_TRUE(s.IncludeChildPage);
    EXPECT_FALSE(ExportImage::PreviewOptionsOf(TWirePlatform::WtMobile, j, 1).IsTransparentBackground());
}

TEST(ExportImageRules, TheTargetIsAnExistingFolder)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString docs = GetDocumentsFolder();
    EXPECT_EQ(ExportImage::ResolveTargetFolder(dir.path(), QString()), dir.path());
    EXPECT_EQ(ExportImage::ResolveTargetFolder(QString(), dir.path()), dir.path());
    // The picture does not exist, but the folder it would be in does, so that folder is used.
    EXPECT_EQ(ExportImage::ResolveTargetFolder(dir.path() + QStringLiteral("/picture.png"), QString()), dir.path());
    EXPECT_EQ(ExportImage::ResolveTargetFolder(QStringLiteral("/no/such/folder"), QString()), docs);
    // The parent of /gone is the root folder, which exists, yet the result is the documents
    // folder: the second path must itself be a folder.
    EXPECT_EQ(ExportImage::ResolveTargetFolder(QString(), QStringLiteral("/gone")), docs);
}

TEST(FunctionModules, ListsItsModalFormsOnceAndClosesThemAll)
{
    TFunctionModules hub;
    auto* a = new QDialog;
    a->setAttribute(Qt::WA_DeleteOnClose);
    QPointer<QDialog> aa(a);
    auto* b = new QDialog;
    hub.AddModalForm(a);
    // Neither the second add of a nor the null one leaves an entry.
    hub.AddModalForm(a);
    hub.AddModalForm(nullptr);
    hub.AddModalForm(b);
    EXPECT_EQ(hub.ModalForms(), (QList<QWidget*>{a, b}));
    // A dialog destroyed elsewhere leaves the list by itself, so the list holds no dangling
    // pointer to b.
    delete b;
    EXPECT_EQ(hub.ModalForms(), (QList<QWidget*>{a}));
    a->show();
    hub.CloseModalForms();
    EXPECT_TRUE(hub.ModalForms().isEmpty());
    // Closing only schedules the deletion of a dialog with WA_DeleteOnClose. No event loop runs
    // here, so the deferred deletion has to be sent by hand before the pointer turns null.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(aa.isNull());
    // Without a project the hub has no adapter; a null one removes the registered one.
    EXPECT_EQ(hub.Adapter(), nullptr);
    hub.RegisterAdapter(nullptr);
    EXPECT_EQ(hub.Adapter(), nullptr);
}

TEST(FunctionModules, AFailureIsShownByItsTier)
{
    // The first two kinds show their own text. The out_of_range text, index 3 of 2, must not reach
    // the user, who gets the general message instead.
    const struct {
        const char* Tier;
        std::function<void()> Fail;
        QString Shown;
    } cases[] = {
        {"a notice for the user", [] { throw EIngoreInfoError(QStringLiteral("Choose another folder.")); },
         QStringLiteral("Choose another folder.")},
        {"an error fit to show", [] { throw ETavrenError(QStringLiteral("The template is missing.")); },
         QStringLiteral("The template is missing.")},
        {"any other failure", [] { throw std::out_of_range("index 3 of 2"); }, MessageTexts[msgExportAppError]},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Tier);
        QString shown;
        // Set up before the command runs, because the command does not return until its modal box
        // is closed; reject does that.
        testsupport::OnModal([&shown](QDialog* ABox) {
            // The box's message is its longest wrapped label.
            for (QLabel* label : ABox->findChildren<QLabel*>())
                if (label->wordWrap() && label->text().size() > shown.size())
                    shown = label->text();
            ABox->reject();
        });
        EXPECT_NO_THROW(RunExportCommand(QStringLiteral("ExportApp"), MessageTexts[msgExportAppError], c.Fail));
        EXPECT_EQ(shown, c.Shown);
    }
    // What is not an exception goes on to the caller untouched.
    EXPECT_THROW(RunExportCommand(QStringLiteral("ExportApp"), MessageTexts[msgExportAppError], [] { throw 42; }), int);
}

} // namespace
