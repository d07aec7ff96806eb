#pragma once
// Helpers of the label, input and button kind tests: painting one component into an image,
// its written element, and a page in preview shown in a real view, so that presses arrive
// as Qt events.
#include <QObject>
#include <QGraphicsScene>
#include <QGraphicsView>
#include <QImage>
#include <QPainter>
#include <QTest>
#include <algorithm>
#include <cmath>
#include <memory>
#include <gtest/gtest.h>
#include <pugixml.hpp>
#include <vector>

#include "KindsTestSupport.h"
#include "components/model/UUndoCommands.h"
#include "components/model/UUndoCommands.h"
#include "components/model/UWorkerCanvas.h"
#include "support/PointerMoves.h"

// The component painted at its own origin onto a transparent image of its size.
inline QImage PaintKind(TWireComponent* ACom)
{
    QImage img(std::max(1, int(std::ceil(ACom->Width()))), std::max(1, int(std::ceil(ACom->Height()))),
               QImage::Format_ARGB32);
    img.fill(Qt::transparent);
    QPainter p(&img);
    ACom->paint(&p, nullptr, nullptr);
    return img;
}

// The component's stored form: a "control" element of its own document.
struct TKindXml {
    pugi::xml_document Doc;
    pugi::xml_node Node;
    explicit TKindXml(TWireComponent* ACom = nullptr)
    {
        Node = Doc.append_child("control");
        if (ACom)
            ACom->PropertyToXML(Node);
    }
    TKindXml(const TKindXml&) = delete;
    TKindXml& operator=(const TKindXml&) = delete;
    // The value element's text; null when the key was not written.
    const char* Value(const char* AKey) const
    {
        pugi::xml_node c = Node.child(AKey);
        return c ? c.text().get() : nullptr;
    }
    void Set(const char* AKey, const char* AValue)
    {
        pugi::xml_node c = Node.child(AKey);
        if (!c)
            c = Node.append_child(AKey);
        c.text().set(AValue);
    }
};

// One stored key of a kind's fixture element, and a kind's case for the key tables.
struct TKindKey {
    const char* Key;
    const char* Value;
};

struct TKindCase {
    const char* TypeID;
    TWirePlatform Platform; // where the kind's own defaults are also its construction values
    std::vector<TKindKey> NonDefault;
    std::vector<const char*> DefaultKeys;
};

// A fixture element of a component 200 wide at (10, 10) with the keys.
inline void FillKindElement(TKindXml& AXml, const std::vector<TKindKey>& AKeys, int AHeight)
{
    AXml.Node.append_attribute("x").set_value(10);
    AXml.Node.append_attribute("y").set_value(10);
    AXml.Node.append_attribute("w").set_value(200);
    AXml.Node.append_attribute("h").set_value(AHeight);
    for (const TKindKey& k : AKeys)
        AXml.Set(k.Key, k.Value);
}

// A fresh component writes none of its default keys; one that read non-default values
// and then an element without them is back at its defaults.
inline void ExpectDefaultsLeftOut(const TKindCase& ACase, int AHeight)
{
    SCOPED_TRACE(ACase.TypeID);
    KindPageLayer page(ACase.Platform);
    TWireComponent* fresh = page.Add(QString::fromLatin1(ACase.TypeID));
    TKindXml freshXml(fresh);
    for (const char* key : ACase.DefaultKeys)
        EXPECT_EQ(freshXml.Value(key), nullptr) << key << " = " << freshXml.Value(key);

    TWireComponent* com = page.Add(QString::fromLatin1(ACase.TypeID));
    TKindXml fixture;
    FillKindElement(fixture, ACase.NonDefault, AHeight);
    com->XMLToProperty(fixture.Node);
    TKindXml empty;
    FillKindElement(empty, {}, AHeight);
    com->XMLToProperty(empty.Node);
    TKindXml back(com);
    for (const char* key : ACase.DefaultKeys)
        EXPECT_EQ(back.Value(key), nullptr) << key << " = " << back.Value(key);
}

// The kind reads every non-default key of the case and writes each back as it was, and
// leaves its defaults out (ExpectDefaultsLeftOut).
inline void ExpectKeysRoundTrip(const TKindCase& ACase, int AHeight)
{
    SCOPED_TRACE(ACase.TypeID);
    KindPageLayer page(ACase.Platform);
    TKindXml fixture;
    FillKindElement(fixture, ACase.NonDefault, AHeight);
    TWireComponent* com = page.Add(QString::fromLatin1(ACase.TypeID));
    ASSERT_NE(com, nullptr);
    com->XMLToProperty(fixture.Node);
    PaintKind(com);
    TKindXml written(com);
    for (const TKindKey& k : ACase.NonDefault)
        EXPECT_STREQ(written.Value(k.Key), k.Value) << k.Key;
    ExpectDefaultsLeftOut(ACase, AHeight);
}

// A kind test's fixture: the built kinds registered and one page of the platform.
template <TWirePlatform APlatform>
class KindPageFixture : public ::testing::Test {
protected:
    void SetUp() override { EnsureKindEnvironment(); }
    KindPageLayer Page{APlatform};

    // A component of the type, as the kind's class; a failure when it is not one.
    template <typename T>
    T* Make(const char* AType, KindPageLayer* APage = nullptr)
    {
        auto* com = qobject_cast<T*>((APage ? APage : &Page)->Add(QString::fromLatin1(AType)));
        EXPECT_NE(com, nullptr) << AType;
        return com;
    }

    // A component of the type, as the kind's class; null when it is not one.
    template <typename T>
    T* AddKind(const char* ATypeID, KindPageLayer* APage = nullptr)
    {
        return qobject_cast<T*>((APage ? APage : &Page)->Add(QString::fromLatin1(ATypeID)));
    }

    // Placed as the user places it (with its fixed children), into the group or the page.
    template <typename T>
    T* Place(const char* AType, TWireGroup* AIn = nullptr)
    {
        TWireGroup* g = AIn ? AIn : Page.Root.get();
        auto* com = qobject_cast<T*>(g->CreateNewCom(QString::fromLatin1(AType), QPointF(20, 30), QString()));
        EXPECT_NE(com, nullptr) << AType;
        return com;
    }
    // Written and read back into a new component of the same page.
    TWireComponent* Reloaded(TWireComponent* ACom)
    {
        const QString text = QStringLiteral("<c>%1</c>").arg(ComponentXmlText(ACom));
        TWireComList made;
        Page.Root->CreateComItemsByXMLStr(text, &made, QPointF(), TCreateComFromXMLZOrderMode::zmAuto, false);
        return made.size() == 1 ? made.first() : nullptr;
    }
};

// A test of kinds on a web page.
using KindFixture = KindPageFixture<TWirePlatform::WtWeb>;

// A page in preview on an editing canvas, its root group shown in an offscreen view at
// scale 1 with the scene's origin in the view's top-left corner.
// A QObject as the page worker is: commands bind to the canvas they act through.
class KindPreviewPage : public QObject, public KindPageLayer, public IPageWorkerCanvas, public IWireUndoSink {
public:
    explicit KindPreviewPage(TWirePlatform APlatform = TWirePlatform::WtWeb) : KindPageLayer(APlatform)
    {
        Scene.setSceneRect(0, 0, 1200, 800);
        Scene.addItem(Root.get());
        View.setScene(&Scene);
        View.setFrameShape(QFrame::NoFrame);
        View.setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        View.setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        View.setAlignment(Qt::AlignLeft | Qt::AlignTop);
        View.resize(1200, 800);
        View.show();
    }
    ~KindPreviewPage() override
    {
        Scene.removeItem(Root.get());
    }
    // Switches the page and every component on it into preview.
    void StartPreview()
    {
        Preview = true;
        for (TWireComponent* c : Root->Items())
            c->SetIsPreview(true);
    }
    // A left click at a point of the page, as the pointer gives it.
    void ClickAt(const QPointF& APagePoint)
    {
        const QPoint at = View.mapFromScene(APagePoint);
        MovePointer(View.viewport(), at);
        QTest::mouseClick(View.viewport(), Qt::LeftButton, Qt::NoModifier, at);
    }

    QGraphicsScene Scene;
    QGraphicsView View;

    // IWireUndoSink: a page without owners of their own recording takes their records as any other.
    void AddCommand(std::unique_ptr<TCommandBase>) override {}
    void AddOwnRecord(std::unique_ptr<TCommandBase> ACommand) override { AddCommand(std::move(ACommand)); }
    // IPageWorkerCanvas
    TWireGroup* RootGroup() const override { return Root.get(); }
    TWireGroup* ActiveGroup() const override { return Root.get(); }
    bool HasCurrentPage() const override { return true; }
    void SetCurrentPageModified() override {}
    TPageWorkerStatus WorkerStatus() const override { return TPageWorkerStatus::WsNormal; }
    bool IsLoadingContentPanelData() const override { return false; }
    IWireUndoSink* UndoManager() const override { return const_cast<KindPreviewPage*>(this); }
    void ContentChanged(QObject*, TPageContentChangedType) override {}
    bool SelFrameHitAvailable(Qt::MouseButton, TShiftState) override { return true; }
    void SelFrameMouseDownFromCom(Qt::MouseButton, TShiftState, const QPointF&) override {}
    void RefreshSelFrame() override {}
    bool CurveAdjusterNotSelfAreaMouseDown(TWireComponent*, Qt::MouseButton, TShiftState, const QPointF&) override
    {
        return true;
    }
    void TopLayerMouseDown(Qt::MouseButton, TShiftState, const QPointF&) override {}
    void MouseDown(Qt::MouseButton, TShiftState, const QPointF&) override {}
    // Components are addressed by key as on the editing canvas: the changes a kind makes
    // through its page's edit session find what they change.
    TWireComponent* GetComByGroupIDPath(const QString& APath, const QString& AID, bool) override
    {
        TWireGroup* group = Root.get();
        QStringList path = APath.split(QLatin1Char(','), Qt::SkipEmptyParts);
        // A root that is no page's own root group is part of the path.
        if (!path.isEmpty() && path.first() == Root->ID())
            path.removeFirst();
        for (const QString& id : path)
            if (!(group = group ? qobject_cast<TWireGroup*>(group->GetComByID(id, false)) : nullptr))
                return nullptr;
        return AID.isEmpty() ? group : group->GetComByID(AID, false);
    }
    void CreateComInSpecifiedGroup(const QString&, const QString&, QList<TWireComponent*>*) override {}
    void SelComsInSpecifiedGroup(const QString&, const QString&) override {}
    TWireGroup* DoGroup(const QString&) override { return nullptr; }
    TWireGroup* DoMaster(const QString&) override { return nullptr; }
    void DoUnGroup(bool, QList<TWireComponent*>*) override {}
    void DoUnMaster(bool, QList<TWireComponent*>*) override {}
    void UnGroupItem(TWireGroup*, bool) override {}
    void DoEditGroup(TWireGroup*, TWireGroup*) override {}
    void DoEndEditGroup(TWireGroup*, TWireGroup*) override {}
    void EndEditGroup(TWireGroup*) override {}
    void UpdateInteractiveFaceData() override {}
    QPointF VerifyComPos(float x, float y, float, float) override { return QPointF(x, y); }
    QRectF GetComsAvailablePositionArea() const override { return QRectF(0, 0, 1200, 800); }
    void RecordComLayoutRatios(TWireComponent*, TWireGroup*) override {}
    void AdjustComBound(TWireComponent*, TWireGroup*) override {}
    void ClearInvalidInteractiveTarget(const QList<TWireComponent*>&) override {}
    void StartOnLoadInteraction(TWireGroup*) override {}
    void CloseCurveAdjuster() override {}
    void HideTextInputer(int) override {}
    QString PackCopyData(const QList<TWireComponent*>&) override { return QString(); }
    QString AdjustComsXMLDataToWorkSpace(const QString& s, bool, const QPoint&, bool) override { return s; }
    pugi::xml_node FindMasterControlNode(const QString&) override { return pugi::xml_node(); }
};

// Pixels of the image whose colour is within ATolerance of AColor in every channel.
inline int CountPixels(const QImage& AImage, QRgb AColor, int ATolerance = 0)
{
    int n = 0;
    for (int y = 0; y < AImage.height(); ++y)
        for (int x = 0; x < AImage.width(); ++x) {
            const QRgb p = AImage.pixel(x, y);
            if (std::abs(qRed(p) - qRed(AColor)) <= ATolerance && std::abs(qGreen(p) - qGreen(AColor)) <= ATolerance
                && std::abs(qBlue(p) - qBlue(AColor)) <= ATolerance && std::abs(qAlpha(p) - qAlpha(AColor)) <= ATolerance)
                ++n;
        }
    return n;
}

// Runs of dark opaque pixels along one row (separate dots, letters, glyphs).
inline int InkRuns(const QImage& AImage, int AY, int ALeft = 0, int ARight = -1)
{
    if (ARight < 0)
        ARight = AImage.width() - 1;
    int runs = 0;
    bool in = false;
    for (int x = ALeft; x <= ARight; ++x) {
        const QRgb p = AImage.pixel(x, AY);
        const bool ink = qAlpha(p) > 128 && qGray(p) < 128;
        if (ink && !in)
            ++runs;
        in = ink;
    }
    return runs;
}

// One "control" element of a page text, its keys given as inner XML.
inline QString KindPageControl(const char* AID, const char* AType, int AX, int AY, int AW, int AH, int AZ,
                               const QString& AInner)
{
    return QStringLiteral(R"(<control controlID="%1" controlTypeID="%2" x="%3" y="%4" w="%5" h="%6" zOrder="%7">%8</control>)")
        .arg(QLatin1String(AID), QLatin1String(AType))
        .arg(AX)
        .arg(AY)
        .arg(AW)
        .arg(AH)
        .arg(AZ)
        .arg(AInner);
}
