// Template objects and the local index: where a template's file and thumbnail lie (names
// from the service never leave their folder), what "index.xml" keeps from one run to the
// next (times to the millisecond, so that a reload downloads nothing again), and how a
// service list merges into it.
#include "PCommon/DataFolderScope.h"
#include "PCommon/Language/UMessageID.h"
#include "Tavren/Tavren.AppFolders.h"
#include "online/UWireTemplateFileManager.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTimeZone>
#include <gtest/gtest.h>

namespace {

// The added and updated times are the same instant, built in UTC so that it does not depend on the
// machine's zone; the default is one second after the epoch. Tests pass another value to make the
// service's copy newer.
TAbstractTemplate Template(TWireTemplateType AType, const QString& AID, const QString& ATitle, qint64 AUpdateMs = 1000)
{
    TAbstractTemplate t;
    t.FTemplateType = AType;
    t.FID = AID;
    t.FTitle = ATitle;
    t.FUpdateTime = QDateTime::fromMSecsSinceEpoch(AUpdateMs, QTimeZone::utc());
    t.FAddTime = t.FUpdateTime;
    return t;
}

// Makes the template's file and thumbnail as a download would.
void Touch(const TAbstractTemplate& ATemplate)
{
    for (const QString& path : {ATemplate.LocalFilePath(), ATemplate.LocalThumbPath()}) {
        QDir().mkpath(QFileInfo(path).absolutePath());
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly)) << path.toStdString();
        f.write("x");
    }
}

// Both paths are cleaned first, so ".." steps are resolved before the comparison. The slash added
// to the folder keeps a sibling out: "/d/templates2/x" begins with "/d/templates" but not with
// "/d/templates/".
bool Inside(const QString& APath, const QString& AFolder)
{
    return QDir::cleanPath(APath).startsWith(QDir::cleanPath(AFolder) + u'/');
}

// Gives each template as kind and ID, for instance "Proj:b": four letters are taken from the type
// name after its leading "tt", which keeps apart a project and a sample with the same ID.
QStringList IDs(const QList<TAbstractTemplate>& AList)
{
    QStringList out;
    for (const TAbstractTemplate& t : AList)
        out << TemplateTypeName(t.FTemplateType).mid(2, 4) + u':' + t.FID;
    return out;
}

} // namespace

TEST(TemplateObject, FilesLieInTheFolderOfTheirKindWhateverTheServiceNamesThem)
{
    DataFolderScope scope;
    const QString root = GetTemplatesFolder();
    // ID and title are cleaned alike. "../../../evil" loses its slashes and leading dots and
    // becomes "evil"; the title with x, y and z becomes "x..yz", as dots inside a name may stay.
    // Where nothing is left, as with "..." or an empty ID, "_" stands in. Projects and samples end
    // in ".wf", page templates in ".wz".
    const struct {
        TWireTemplateType Type;
        QString ID, Title, File, Thumb;
    } cases[] = {
        {TWireTemplateType::ttProjectTemplate, "abc", "Shop", "project/abc/Shop.wf", "project/thumb/abc.png"},
        {TWireTemplateType::ttSampleTemplate, "abc", "Shop", "sample/abc/Shop.wf", "sample/thumb/abc.png"},
        {TWireTemplateType::ttPageTemplate, "p1", "Sign in", "page/p1/Sign in.wz", "page/thumb/p1.png"},
        // Separators, parent steps, control characters and leading dots never reach the disk.
        {TWireTemplateType::ttProjectTemplate, "../../..", "../../../evil", "project/_/evil.wf", "project/thumb/_.png"},
        {TWireTemplateType::ttProjectTemplate, "a/b\\c", "x\\..\\y/z\n", "project/abc/x..yz.wf", "project/thumb/abc.png"},
        {TWireTemplateType::ttPageTemplate, "", "...", "page/_/_.wz", "page/thumb/_.png"},
    };
    for (const auto& c : cases) {
        const TAbstractTemplate t = Template(c.Type, c.ID, c.Title);
        EXPECT_EQ(t.LocalFilePath(), QDir(root).filePath(c.File)) << c.Title.toStdString();
        EXPECT_EQ(t.LocalThumbPath(), QDir(root).filePath(c.Thumb)) << c.Title.toStdString();
        EXPECT_TRUE(Inside(t.LocalFilePath(), root));
    }
    // A title far too long for a file name is cut, whole characters kept.
    const TAbstractTemplate longTitle = Template(TWireTemplateType::ttProjectTemplate, "id", QString(300, QChar(0x00E9)));
    // The title takes 300 * 2 = 600 bytes in UTF-8. The limit checked is 200 bytes, here 100
    // characters, plus 3 for ".wf"; it is counted in bytes because file systems commonly limit
    // names that way.
    EXPECT_LE(QFileInfo(longTitle.LocalFilePath()).fileName().toUtf8().size(), 203);

    TAbstractTemplate blank;
    blank.FIsEmpty = true;
    EXPECT_TRUE(blank.LocalFilePath().isEmpty());
    EXPECT_TRUE(blank.LocalThumbPath().isEmpty());
    EXPECT_FALSE(blank.IsDownload());

    // IsDownload() follows what is on disk, so the same unchanged object answers differently
    // before and after Touch().
    const TAbstractTemplate t = Template(TWireTemplateType::ttProjectTemplate, "id", "Shop");
    EXPECT_FALSE(t.IsDownload());
    Touch(t);
    EXPECT_TRUE(t.IsDownload());
}

TEST(TemplateObject, VersionsCompareAsNumbers)
{
    // As text "2.10" would sort before "2.9", and "5.10" before "5.3"; as numbers they are newer
    // and refused. One version that is too new is enough to refuse the template, and a missing
    // version counts as supported.
    const struct {
        const char* Project;
        const char* Page;
        bool Offered;
    } cases[] = {{"2.9", "5.3", true}, {"", "", true}, {"2.10", "5.3", false}, {"10.0", "5.3", false},
                 {"3.0", "5.3", false}, {"2.9", "5.10", false}, {"2.8", "5.2", true}, {"1.0", "", true}};
    for (const auto& c : cases) {
        TAbstractTemplate t;
        t.FProjectVersion = QString::fromLatin1(c.Project);
        t.FPageVersion = QString::fromLatin1(c.Page);
        EXPECT_EQ(IsTemplateVersionSupported(t), c.Offered) << c.Project << " " << c.Page;
    }
}

class TemplateIndexTest : public ::testing::Test {
protected:
    DataFolderScope FScope;
};

TEST_F(TemplateIndexTest, AReloadKeepsEveryFieldAndTheTimesToTheMillisecond)
{
    // The odd milliseconds, 123 and 999, would be lost if the index kept whole seconds. The
    // description below holds quotes, angle brackets and an ampersand, which need escaping in XML
    // to come back unchanged.
    TAbstractTemplate project = Template(TWireTemplateType::ttProjectTemplate, "p", "Shop", 1700000000123);
    project.FIsLandscape = true;
    project.FPlatform = TWirePlatform::WtWeb;
    project.FWidth = 1200;
    project.FHeight = 900;
    project.FPageCount = 4;
    project.FCategoryID = 7;
    project.FDescription = QStringLiteral("A \"shop\" <site> & more");
    project.FThumbURL = QStringLiteral("http://example.com/t.png");
    project.FViewURL = QStringLiteral("http://example.com/v");
    project.FProjectVersion = QStringLiteral("2.9");
    TAbstractTemplate page = Template(TWireTemplateType::ttPageTemplate, "g", "Sign in", 1700000000999);
    page.FLayoutID = 3;
    page.FFuncID = 5;
    {
        // This manager is gone before the next is made, so what the second one shows can come from
        // the written index alone.
        TTemplateFileManager index;
        index.SetTemplateList(TWireTemplateType::ttProjectTemplate, {project});
        index.SetTemplateList(TWireTemplateType::ttPageTemplate, {page});
        // The record says tcTemplate although it is given as a sample category; the list it is set
        // in decides the kind read back below.
        index.SetSampleCategory({{TTemplateCategory::tcTemplate, 4, QStringLiteral("Games")}});
        index.SetTemplateCategory({{TTemplateCategory::tcTemplate, 7, QStringLiteral("Shops")}});
    }
    Touch(project);
    TTemplateFileManager index;
    ASSERT_EQ(index.TemplateList().size(), 2);
    const TAbstractTemplate& back = index.TemplateList()[0];
    EXPECT_EQ(back.FUpdateTime, project.FUpdateTime);
    EXPECT_EQ(back.FAddTime, project.FAddTime);
    EXPECT_TRUE(back.FIsLandscape);
    EXPECT_EQ(back.FPlatform, TWirePlatform::WtWeb);
    EXPECT_EQ(back.FWidth, 1200);
    EXPECT_EQ(back.FPageCount, 4);
    EXPECT_EQ(back.FCategoryID, 7);
    EXPECT_EQ(back.FDescription, project.FDescription);
    EXPECT_EQ(back.FViewURL, project.FViewURL);
    const TAbstractTemplate& pageBack = index.TemplateList()[1];
    EXPECT_EQ(pageBack.FTemplateType, TWireTemplateType::ttPageTemplate);
    EXPECT_EQ(pageBack.FLayoutID, 3);
    EXPECT_EQ(pageBack.FFuncID, 5);
    EXPECT_EQ(pageBack.FUpdateTime, page.FUpdateTime);
    // The sample category is a sample's, whatever kind the caller's record said.
    ASSERT_EQ(index.SampleCategoryList().size(), 1);
    EXPECT_EQ(index.SampleCategoryList()[0].ItemType, TTemplateCategory::tcSample);
    EXPECT_EQ(index.ProjectCategoryList().size(), 1);
    EXPECT_EQ(index.GetTemplateTypeIDByTitle(TTemplateCategory::tcSample, QStringLiteral("Games")), 4);

    // The service lists the same template again: the download is kept, nothing to fetch anew.
    index.SetTemplateList(TWireTemplateType::ttProjectTemplate, {project});
    // The merge compares update times. Were 1700000000123 read back as 1700000000000, the template
    // would look renewed and its download would be removed, as the merge test below shows for a
    // changed time.
    EXPECT_TRUE(index.TemplateList()[0].IsDownload());
    EXPECT_TRUE(QFileInfo(project.LocalThumbPath()).isFile());
}

TEST_F(TemplateIndexTest, TheIndexReadsTheWrittenFormAndToleratesOddEntries)
{
    // An unknown template type is read as a sample and an unknown platform as mobile, instead of
    // the entry being dropped. The pageCount of 9 is ignored, as it stands on a page template.
    FScope.Write(QStringLiteral("templates/index.xml"),
                 "<templates>"
                 "<templateItem templateType=\"ttPageTemplate\" pageCount=\"9\" layoutID=\"2\" functionID=\"6\" ID=\"g\" "
                 "title=\"G\" isLandscape=\"True\" platform=\"WtPad\" updateTime=\"2024-03-01T10:20:30.456Z\"/>"
                 "<templateItem templateType=\"ttSomethingNew\" ID=\"n\" title=\"N\" platform=\"WtMars\"/>"
                 "<sampleCategoryItem ID=\"3\" title=\"Games\"/>"
                 "<projectCategoryItem ID=\"3\" title=\"Shops\"/>"
                 "<pageFunctionItem ID=\"6\" title=\"Login\"/>"
                 "</templates>");
    TTemplateFileManager index;
    ASSERT_EQ(index.TemplateList().size(), 2);
    const TAbstractTemplate& page = index.TemplateList()[0];
    EXPECT_EQ(page.FTemplateType, TWireTemplateType::ttPageTemplate);
    EXPECT_EQ(page.FLayoutID, 2);
    EXPECT_EQ(page.FFuncID, 6);
    EXPECT_EQ(page.FPageCount, 0) << "a page template has no page count";
    EXPECT_TRUE(page.FIsLandscape);
    EXPECT_EQ(page.FPlatform, TWirePlatform::WtPad);
    EXPECT_EQ(page.FUpdateTime, QDateTime(QDate(2024, 3, 1), QTime(10, 20, 30, 456), QTimeZone::utc()));
    EXPECT_EQ(index.TemplateList()[1].FTemplateType, TWireTemplateType::ttSampleTemplate);
    EXPECT_EQ(index.TemplateList()[1].FPlatform, TWirePlatform::WtMobile);
    EXPECT_EQ(index.SampleCategoryList().size(), 1);
    EXPECT_EQ(index.ProjectCategoryList().size(), 1);
    // One sample category, one project category and one page function: the list spans the kinds.
    EXPECT_EQ(index.TemplateTypeList().size(), 3);
    // "All" is every category, a title no category has is none.
    EXPECT_EQ(index.GetTemplateTypeIDByTitle(TTemplateCategory::tcSample, MessageTexts[msgTemplateCategoryAll]), -2);
    // Titles and IDs are looked up within one kind. "Shops" exists for projects but not for
    // samples, so the sample lookup gives -1, while -2 is kept for the "all" entry.
    EXPECT_EQ(index.GetTemplateTypeIDByTitle(TTemplateCategory::tcSample, QStringLiteral("Shops")), -1);
    EXPECT_EQ(index.GetTemplateTypeIDByTitle(TTemplateCategory::tcTemplate, QStringLiteral("Shops")), 3);
    EXPECT_EQ(index.GetTemplateTypeTileByID(TTemplateCategory::tcSample, -2), MessageTexts[msgTemplateCategoryAll]);
    EXPECT_EQ(index.GetTemplateTypeTileByID(TTemplateCategory::tcPage, 6), QStringLiteral("Login"));
    EXPECT_EQ(index.GetTemplateTypeTileByID(TTemplateCategory::tcPage, 7), QString());

    // A damaged index gives an empty catalogue, and is written whole the next time.
    FScope.Write(QStringLiteral("templates/index.xml"), "<templates><templateItem");
    // The text ends in the middle of an element, so nothing of it may be taken over and the
    // constructor must still finish.
    TTemplateFileManager damaged;
    EXPECT_TRUE(damaged.TemplateList().isEmpty());
}

TEST_F(TemplateIndexTest, AMergeRenewsChangedTemplatesDropsUnlistedOnesAndLeavesOtherKinds)
{
    const TAbstractTemplate a = Template(TWireTemplateType::ttProjectTemplate, "a", "A", 1000);
    const TAbstractTemplate b = Template(TWireTemplateType::ttProjectTemplate, "b", "B", 1000);
    // Same ID as b but another kind: kind and ID together identify a template, so changes to the
    // project list must leave this one and its files alone.
    const TAbstractTemplate sampleB = Template(TWireTemplateType::ttSampleTemplate, "b", "B", 1000);
    TTemplateFileManager index;
    index.SetTemplateList(TWireTemplateType::ttProjectTemplate, {a, b});
    index.SetTemplateList(TWireTemplateType::ttSampleTemplate, {sampleB});
    for (const TAbstractTemplate& t : {a, b, sampleB})
        Touch(t);
    // The service's list is taken from its end, so new entries come in reverse.
    EXPECT_EQ(IDs(index.TemplateList()), QStringList({"Proj:b", "Proj:a", "Samp:b"}));

    // The same list twice: nothing changes, no file goes.
    index.SetTemplateList(TWireTemplateType::ttProjectTemplate, {a, b});
    EXPECT_EQ(IDs(index.TemplateList()), QStringList({"Proj:b", "Proj:a", "Samp:b"}));
    EXPECT_TRUE(a.IsDownload());

    // "a" renewed, "b" no longer listed: a's old download goes, b goes with its files; the
    // sample with b's ID stays.
    const TAbstractTemplate renewed = Template(TWireTemplateType::ttProjectTemplate, "a", "A", 2000);
    index.SetTemplateList(TWireTemplateType::ttProjectTemplate, {renewed});
    // The renewed entry is not updated in place: it moves behind the sample, so "a" is now at
    // index 1. a and renewed share ID and title and thus the same paths, so the checks on a look
    // at where the new download would go.
    EXPECT_EQ(IDs(index.TemplateList()), QStringList({"Samp:b", "Proj:a"}));
    EXPECT_FALSE(a.IsDownload());
    EXPECT_FALSE(QFileInfo(a.LocalThumbPath()).exists());
    EXPECT_FALSE(b.IsDownload());
    EXPECT_FALSE(QFileInfo(b.LocalThumbPath()).exists());
    EXPECT_TRUE(sampleB.IsDownload());
    EXPECT_EQ(index.TemplateList()[1].FUpdateTime, renewed.FUpdateTime);
}

TEST(TemplateIndexTime, TimesAreWrittenInUtcWithMilliseconds)
{
    const QDateTime at(QDate(2024, 3, 1), QTime(10, 20, 30, 456), QTimeZone::utc());
    EXPECT_EQ(TemplateIndexTimeText(at), QStringLiteral("2024-03-01T10:20:30.456Z"));
    EXPECT_EQ(TemplateIndexTimeFromText(TemplateIndexTimeText(at)), at);
    // The same instant given in another zone is the same time.
    EXPECT_EQ(TemplateIndexTimeFromText(QStringLiteral("2024-03-01T12:20:30.456+02:00")), at);
    // Text that is no time gives an invalid time, and an invalid time is written as empty text, so
    // a missing time stays missing on a reload.
    EXPECT_FALSE(TemplateIndexTimeFromText(QStringLiteral("soon")).isValid());
    EXPECT_TRUE(TemplateIndexTimeText(QDateTime()).isEmpty());
}
