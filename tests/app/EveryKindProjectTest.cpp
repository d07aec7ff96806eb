// A project with one page for every type identifier of the kind table, each page holding a
// component of that kind: saved, it opens in the window with every page as it was; saved
// again with every page written anew from its components, it reopens equal.
#include "CanvasWindowFixture.h"

#include "PCommon/Pages/UWireAbstractDocument.h"
#include "PCommon/Pages/UWirePages.h"
#include "components/kinds/factory/UWireKindTable.h"

#include <QApplication>
#include <QAction>
#include <QHash>

namespace {

// Kinds that live only inside their own container are stored there, as a page holds them.
QString KindPageControls(const QString& ATypeID)
{
    const QString shape = QStringLiteral(R"(<control controlID="k-s" controlTypeID="Shape" x="0" y="0" w="40" h="20" zOrder="0"/>)");
    if (ATypeID == QLatin1String("RepeaterItem"))
        return QStringLiteral(R"(<control controlID="k" controlTypeID="Repeater" x="40" y="40" w="100" h="50" zOrder="0">)"
                              R"(<itemWidth>100</itemWidth><itemHeight>50</itemHeight><groupChildrenDescriptors>)"
                              R"(<control controlID="k-c" controlTypeID="RepeaterItem" x="0" y="0" w="100" h="50" zOrder="0">)"
                              R"(<groupChildrenDescriptors>%1</groupChildrenDescriptors></control>)"
                              R"(</groupChildrenDescriptors></control>)")
            .arg(shape);
    if (ATypeID == QLatin1String("__group__") || ATypeID == QLatin1String("CanEmptyGroup"))
        return QStringLiteral(R"(<control controlID="k" controlTypeID="%1" x="40" y="40" w="100" h="60" zOrder="0">)"
                              R"(<groupChildrenDescriptors>%2)"
                              R"(<control controlID="k-t" controlTypeID="Label" x="0" y="30" w="60" h="20" zOrder="1"/>)"
                              R"(</groupChildrenDescriptors></control>)")
            .arg(ATypeID, shape);
    return QStringLiteral(R"(<control controlID="k" controlTypeID="%1" x="40" y="40" w="120" h="80" zOrder="0"/>)")
        .arg(ATypeID.toHtmlEscaped());
}

class EveryKindProjectTest : public CanvasWindowTest {
protected:
    void SetUp() override
    {
        MainWindowTest::SetUp();
        StartSignedInWindow();
    }
    TWireDocument* Document() const { return W()->Parts().ProjectManager->GetDocument(); }
    // The page of each type identifier, by its title.
    QHash<QString, TWirePage*> PagesByTitle() const
    {
        QHash<QString, TWirePage*> pages;
        for (TWirePage* page : Document()->GetAllPages())
            pages.insert(page->Title(), page);
        return pages;
    }
    void Save()
    {
        W()->Action(QStringLiteral("Act_ProjectSave"))->trigger();
        QApplication::processEvents();
    }
    void Reopen(const QString& AFile)
    {
        ASSERT_TRUE(W()->Projects()->CloseProject(true));
        W()->OpenProjectFromFile(AFile, true);
        ASSERT_NE(W()->Parts().ProjectManager, nullptr);
        ASSERT_NE(Worker(), nullptr);
    }
};

TEST_F(EveryKindProjectTest, OnePageOfEveryKindOpensSavesAndReopensEqual)
{
    ASSERT_TRUE(UnbuiltWireKindTypeIDs().isEmpty());
    QStringList kinds;
    for (const TWireKindRow& r : WireKindTable())
        kinds << r.TypeID;
    const QString file = WriteProject(QStringLiteral("EveryKind.wf"), kinds);
    ASSERT_FALSE(file.isEmpty());
    W()->OpenProjectFromFile(file, true);
    ASSERT_NE(Worker(), nullptr);

    // Each page gets its component through the canvas, which writes it in its stored form.
    QHash<QString, QString> stored;
    QHash<QString, TWirePage*> pages = PagesByTitle();
    for (const QString& kind : kinds) {
        SCOPED_TRACE(kind.toStdString());
        TWirePage* page = pages.value(kind);
        ASSERT_NE(page, nullptr);
        ASSERT_TRUE(OpenPageFromTree(page));
        QList<TWireComponent*> created;
        Worker()->CreateComInSpecifiedGroup(QString(), KindPageControls(kind), &created);
        ASSERT_EQ(created.size(), 1);
        // Shown once, as the user sees it: some kinds lay out their items when painted.
        QApplication::processEvents();
        Worker()->SetCurrentPageModified();
        stored.insert(kind, PageDom(Worker()));
        EXPECT_TRUE(stored.value(kind).contains(QStringLiteral("controlTypeID=\"%1\"").arg(kind))) << "the kind is on its page";
    }
    Save();
    ASSERT_FALSE(Document()->IsModified());

    // Opened again, every page shows what was saved; every page is then written anew.
    Reopen(file);
    pages = PagesByTitle();
    ASSERT_EQ(pages.size(), kinds.size() + 1) << "the home page and one page a kind";
    for (const QString& kind : kinds) {
        SCOPED_TRACE(kind.toStdString());
        ASSERT_TRUE(OpenPageFromTree(pages.value(kind)));
        EXPECT_EQ(DomDifference(stored.value(kind), PageDom(Worker())).toStdString(), "");
        Worker()->SetCurrentPageModified();
    }
    Save();

    Reopen(file);
    pages = PagesByTitle();
    for (const QString& kind : kinds) {
        SCOPED_TRACE(kind.toStdString());
        ASSERT_TRUE(OpenPageFromTree(pages.value(kind)));
        EXPECT_EQ(DomDifference(stored.value(kind), PageDom(Worker())).toStdString(), "");
    }
}

} // namespace
