// Libraries of older versions moved into the signed-in user's store: the oldest layout
// copied under free " Merge" names, every intermediate folder made a library of the user
// once (its marker keeps it from a second conversion), unreadable sheets dropped, a sheet
// without a creation date dated now, and older template sheets turned into current ones.
#include <gtest/gtest.h>

#include "Tavren/Tavren.SystemUtils.h"
#include "libraries/userlibs/UUserAssetsCompatible.h"
#include "libraries/userlibs/UUserLibAssets.h"
#include "support/TestSupport.h"

#include <QDate>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <pugixml.hpp>

namespace {

void Write(const QString& AFile, const QByteArray& AData)
{
    QDir().mkpath(QFileInfo(AFile).absolutePath());
    QFile f(AFile);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(AData);
}

class UserAssetsCompatibleTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        Upgrade.UserEmail = QStringLiteral("ann@example.com");
        Upgrade.UserID = QStringLiteral("7");
        Upgrade.UserName = QStringLiteral("Ann");
        Upgrade.OldestRoot = FRoot.file(QStringLiteral("old/libs"));
        Upgrade.IntermediateRoot = FRoot.file(QStringLiteral("mid/libs"));
        Upgrade.StoreRoot = FRoot.file(QStringLiteral("store"));
    }
    QString Mid(const QString& APath) const { return FRoot.file(QStringLiteral("mid/libs/") + APath); }
    QString Group() const
    {
        return FRoot.file(QStringLiteral("store/") + TWireUserLibGroup::GroupFolderOf(QStringLiteral("ann@example.com")));
    }
    // The group's libraries: name -> folder identifier.
    QMap<QString, QString> Libraries() const
    {
        pugi::xml_document doc;
        doc.load_file(QDir(Group()).filePath(QStringLiteral("index.xml")).toUtf8().constData());
        QMap<QString, QString> out;
        for (pugi::xml_node n : doc.document_element().children("lib"))
            out.insert(UrlDecodeSafe(QString::fromUtf8(n.attribute("name").value())), QString::fromUtf8(n.attribute("id").value()));
        return out;
    }

    testsupport::TempFolder FRoot;
    TUserAssetsCompatible Upgrade;
};

TEST_F(UserAssetsCompatibleTest, OldLibrariesBecomeTheUsersOnceWithTheirComponents)
{
    EXPECT_FALSE(Upgrade.CanUpdateAsset());
    // The oldest layout: two folders whose copies meet at one name.
    Write(FRoot.file(QStringLiteral("old/libs/coms/Forms/a.xml")), "<c name=\"Field\" createDate=\"2015-02-03 04:05:06\"/>");
    Write(FRoot.file(QStringLiteral("old/libs/coms/Forms.v2/b.xml")), "<c name=\"Other\"/>");
    // The intermediate layout: a library with a good, a dateless and a broken sheet, one
    // converted before, and a template library of an older sheet and a current one.
    Write(Mid(QStringLiteral("coms/Kit/one.xml")), "<c name=\"One%\" createDate=\"2016-01-01 10:00:00\"/>");
    Write(Mid(QStringLiteral("coms/Kit/two.xml")), "<c name=\"Two\"/>");
    Write(Mid(QStringLiteral("coms/Kit/broken.xml")), "<c name=");
    Write(Mid(QStringLiteral("coms/Kit/wireup.property")), "x");
    Write(Mid(QStringLiteral("coms/Done/x.xml")), "<c name=\"X\"/>");
    Write(Mid(QStringLiteral("coms/Done/compatible.dat")), "<lib id=\"old\"/>");
    Write(Mid(QStringLiteral("templates/Pages/t1.xml")),
          "<template><wireup version=\"5.3\" platform=\"WtWeb\"><controls><control controlID=\"a\"/>"
          "<control controlID=\"b\"/></controls></wireup></template>");
    Write(Mid(QStringLiteral("templates/Pages/t2.xml")), "<ComponentLib version=\"5.3\"/>");
    ASSERT_TRUE(Upgrade.CanUpdateAsset());

    EXPECT_TRUE(Upgrade.ExecUpdateAsset());
    EXPECT_TRUE(QFileInfo::exists(Mid(QStringLiteral("coms/Forms Merge/a.xml"))));
    EXPECT_TRUE(QFileInfo::exists(Mid(QStringLiteral("coms/Forms Merge1/b.xml"))));
    EXPECT_TRUE(QFileInfo::exists(FRoot.file(QStringLiteral("old/libs/coms/Forms/a.xml"))));   // the old stay

    const QMap<QString, QString> libs = Libraries();
    EXPECT_EQ(libs.keys(), QStringList({QStringLiteral("Forms Merge"), QStringLiteral("Forms Merge1"), QStringLiteral("Kit"),
                                        QStringLiteral("Pages")}));
    // The library of "Kit": its readable sheets listed, the broken one gone from the old
    // folder, the property file left behind, and the marker naming the new library.
    const QDir kit(QDir(Group()).filePath(libs.value(QStringLiteral("Kit"))));
    pugi::xml_document index;
    ASSERT_TRUE(index.load_file(kit.filePath(QStringLiteral("index.xml")).toUtf8().constData()));
    QMap<QString, QString> components;
    for (pugi::xml_node c : index.document_element().children("component"))
        components.insert(QString::fromUtf8(c.attribute("id").value()),
                          UrlDecodeSafe(QString::fromUtf8(c.attribute("name").value())) + QLatin1Char('|')
                              + QString::fromUtf8(c.attribute("createtime").value()).left(10));
    const QString today = QDate::currentDate().toString(QStringLiteral("yyyy-MM-dd"));
    EXPECT_EQ(components, (QMap<QString, QString>{{QStringLiteral("one"), QStringLiteral("One%|2016-01-01")},
                                                  {QStringLiteral("two"), QStringLiteral("Two|") + today}}));
    EXPECT_TRUE(QFileInfo::exists(kit.filePath(QStringLiteral("one.xml"))));
    EXPECT_FALSE(QFileInfo::exists(kit.filePath(QStringLiteral("wireup.property"))));
    EXPECT_FALSE(QFileInfo::exists(Mid(QStringLiteral("coms/Kit/broken.xml"))));
    EXPECT_FALSE(QFileInfo::exists(Mid(QStringLiteral("coms/Kit/index.xml"))));
    pugi::xml_document marker;
    ASSERT_TRUE(marker.load_file(Mid(QStringLiteral("coms/Kit/compatible.dat")).toUtf8().constData()));
    EXPECT_EQ(QString::fromUtf8(marker.document_element().attribute("id").value()), libs.value(QStringLiteral("Kit")));
    // The older template sheet is a current one holding its controls; the current stays.
    const QDir pages(QDir(Group()).filePath(libs.value(QStringLiteral("Pages"))));
    pugi::xml_document sheet;
    ASSERT_TRUE(sheet.load_file(pages.filePath(QStringLiteral("t1.xml")).toUtf8().constData()));
    const pugi::xml_node root = sheet.document_element();
    EXPECT_STREQ(root.name(), "ComponentLib");
    EXPECT_STREQ(root.attribute("platform").value(), "WtWeb");
    EXPECT_STREQ(root.attribute("minAllowVersion").value(), "4.3");
    EXPECT_EQ(std::distance(root.children("control").begin(), root.children("control").end()), 2);
    EXPECT_EQ(testsupport::readFile(pages.filePath(QStringLiteral("t2.xml"))), QByteArray("<ComponentLib version=\"5.3\"/>"));

    // Everything of the intermediate layout is marked; only the oldest copy could repeat.
    QDir(FRoot.file(QStringLiteral("old"))).removeRecursively();
    EXPECT_FALSE(Upgrade.CanUpdateAsset());
    Upgrade.ExecUpdateAsset();
    EXPECT_EQ(Libraries().size(), 4);
}

} // namespace
