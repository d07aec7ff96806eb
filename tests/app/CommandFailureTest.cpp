// A command the user gives that fails on the way tells the user so in a message box,
// instead of ending without a word, and leaves what was on the page untouched.
#include "CanvasWindowFixture.h"

#include "Tavren/Tavren.Error.h"
#include "components/kinds/UWireShapes.h"
#include "components/model/UWireFactory.h"
#include "support/TestSupport.h"

#include <QDialog>
#include <QLabel>
#include <QTest>

namespace {
const char* const kRefusal = "This shape cannot be read back.";

// A shape that cannot be read from its XML while Refusing is set: a copy made of it fails
// half way, the original already on the page stays as it is.
class TRefusingShape : public TWireShape {
public:
    static inline bool Refusing = false;
    void XMLToProperty(const pugi::xml_node& AComNode) override
    {
        if (Refusing)
            throw Exception(QString::fromLatin1(kRefusal));
        TWireShape::XMLToProperty(AComNode);
    }
};

class CommandFailureTest : public CanvasWindowTest {
protected:
    void SetUp() override
    {
        TWireFactory::RegisterComponentClass<TRefusingShape>(QStringLiteral("Shape"));
        OpenPageWith(QStringLiteral(R"(<control controlID="a" controlTypeID="Shape" x="20" y="100" w="80" h="30" zOrder="0"/>)"));
    }
    void TearDown() override
    {
        TRefusingShape::Refusing = false;
        TWireFactory::RegisterComponentClass<TWireShape>(QStringLiteral("Shape"));
        CanvasWindowTest::TearDown();
    }
    // The texts of the next message box, answered with OK.
    QStringList* WatchMessageBox()
    {
        auto* texts = &FShown;
        testsupport::OnModal([texts](QDialog* ABox) {
            for (QLabel* l : ABox->findChildren<QLabel*>())
                *texts << l->text();
            ABox->accept();
        });
        return texts;
    }

private:
    QStringList FShown;
};
} // namespace

TEST_F(CommandFailureTest, ADuplicateThatFailsTellsTheUserAndKeepsTheOriginal)
{
    TWireComponent* original = Com(QStringLiteral("a"));
    ASSERT_NE(original, nullptr);
    const QRectF where = Bounds(QStringLiteral("a"));
    Click(where.center());
    ASSERT_EQ(Root()->SelItems(), TWireComList{original});
    TRefusingShape::Refusing = true;
    QStringList* shown = WatchMessageBox();
    Key(Qt::Key_D, Qt::ControlModifier);
    EXPECT_TRUE(shown->join(QLatin1Char('|')).contains(QString::fromLatin1(kRefusal)))
        << shown->join(QLatin1Char('|')).toStdString();
    EXPECT_EQ(Com(QStringLiteral("a")), original);
    EXPECT_EQ(Bounds(QStringLiteral("a")), where);
    // The window goes on working: with the shape readable again, Ctrl+D duplicates it.
    TRefusingShape::Refusing = false;
    const int before = Root()->Count();
    Click(where.center());
    Key(Qt::Key_D, Qt::ControlModifier);
    EXPECT_EQ(Root()->Count(), before + 1);
}
