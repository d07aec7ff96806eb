/*
 * Lets a test build a page of groups, act on it and read back what happened. Ctl writes the XML of
 * a control and Load has the root group create components from it. Calls into the canvas then
 * leave a tag in Calls, edits of groups move Active, and recorded commands collect in Undo, where
 * Step fetches one by index and type. ChildIDs and TreeFault look at the resulting tree, so a test
 * can check both the notifications and the structure after each step.
 */
#pragma once
// An editing canvas for group tests: a page layer that is also the canvas, with an undo
// sink that records every step, a root group, press hand-overs that are recorded, and the
// tree side of ungrouping. Being an object, it gets an edit session over its sink: changes
// are pushed through it and made by their commands' redo, as on a page worker.
#include <QStringList>
#include <map>
#include <memory>
#include <vector>

#include "PageTestSupport.h"
#include "Tavren/Tavren.Error.h"
#include "support/TestSupport.h"
#include "components/model/UUndoCommands.h"
#include "components/model/UWireGroup.h"
#include "components/model/UWireRootGroup.h"
#include "components/model/UWorkerCanvas.h"

// One object plays layer, canvas and undo sink, so UndoManager simply hands out the object itself.
// Its public fields work in two directions: Status, LoadingContentPanel, CurveMissed and Area are
// answers a test can set beforehand, while Calls, Undo and PageModified are records it reads
// afterwards.
class FakeCanvasLayer : public QObject, public FakePageLayer, public IPageWorkerCanvas, public IWireUndoSink {
public:
    explicit FakeCanvasLayer(TWirePlatform p = TWirePlatform::WtWeb) : FakePageLayer(p)
    {
        // Done in the body, when all members are initialised, so a call back into the canvas
        // during creation finds them ready.
        Root.reset(TWireRootGroup::Create(nullptr, static_cast<IPageWorkerLayer*>(this)));
        Root->SetSize(QSizeF(1200, 800));
        Active = Root.get();
    }
    // Members die in reverse order of declaration, so without this reset Undo, Calls and Masters
    // would be gone before the tree. Here the components go first, while the canvas is still
    // whole.
    ~FakeCanvasLayer() override { Root.reset(); }

    std::unique_ptr<TWireRootGroup> Root;
    // Not owned. It starts at the root, and DoUnGroup uses it without a null check, so a test must
    // not clear it.
    TWireGroup* Active = nullptr;
    std::vector<std::unique_ptr<TCommandBase>> Undo;
    QStringList Calls;
    TPageWorkerStatus Status = TPageWorkerStatus::WsNormal;
    bool LoadingContentPanel = false;
    bool PageModified = false;
    bool CurveMissed = true;
    QRectF Area{0, 0, 1200, 800};
    // Master pages by ID: each a document with a "control" root element.
    std::map<QString, std::unique_ptr<pugi::xml_document>> Masters;

    void AddMaster(const QString& AID, const char* AControlXml)
    {
        auto doc = std::make_unique<pugi::xml_document>();
        doc->load_string(AControlXml);
        // Adding an ID a second time frees the earlier document, and nodes handed out from it by
        // FindMasterControlNode become invalid.
        Masters[AID] = std::move(doc);
    }

    // IWireUndoSink: keeps what a history would keep (invalid commands are dropped, and
    // so is what a pushed command hands over while it makes its change).
    int Held = 0;
    // Ownership comes in with the call, so a command that is not kept is destroyed on return.
    void AddCommand(std::unique_ptr<TCommandBase> ACommand) override
    {
        if (ACommand->IsValid() && Held == 0)
            Undo.push_back(std::move(ACommand));
    }
    void AddOwnRecord(std::unique_ptr<TCommandBase> ACommand) override { AddCommand(std::move(ACommand)); }
    // A count, not a flag, so holds may nest: after two holds and one release recording is still
    // off. Each hold needs exactly one release, since any count other than 0 blocks recording.
    void HoldRecording() override { ++Held; }
    void ReleaseRecording() override { --Held; }
    template <typename T>
    T* Step(size_t AIndex) const
    {
        // Null stands for both an index past the end and a command of another type. The pointer
        // stays owned by Undo.
        return AIndex < Undo.size() ? dynamic_cast<T*>(Undo[AIndex].get()) : nullptr;
    }

    // IPageWorkerCanvas
    TWireGroup* RootGroup() const override { return Root.get(); }
    TWireGroup* ActiveGroup() const override { return Active; }
    bool HasCurrentPage() const override { return true; }
    void SetCurrentPageModified() override { PageModified = true; }
    TPageWorkerStatus WorkerStatus() const override { return Status; }
    bool IsLoadingContentPanelData() const override { return LoadingContentPanel; }
    // The interface asks for a changeable sink from a const method, hence the cast; it is valid as
    // long as the canvas itself was not created const.
    IWireUndoSink* UndoManager() const override { return const_cast<FakeCanvasLayer*>(this); }
    // The tag holds the enumerator's number, such as "content:2", so reordering
    // TPageContentChangedType changes what tests must expect.
    void ContentChanged(QObject*, TPageContentChangedType t) override { Calls << QStringLiteral("content:%1").arg(int(t)); }
    bool SelFrameHitAvailable(Qt::MouseButton, TShiftState) override { return true; }
    void SelFrameMouseDownFromCom(Qt::MouseButton, TShiftState, const QPointF&) override { Calls << QStringLiteral("selframe"); }
    void RefreshSelFrame() override { Calls << QStringLiteral("refreshframe"); }
    bool CurveAdjusterNotSelfAreaMouseDown(TWireComponent*, Qt::MouseButton, TShiftState, const QPointF&) override
    {
        return CurveMissed;
    }
    void TopLayerMouseDown(Qt::MouseButton, TShiftState, const QPointF&) override { Calls << QStringLiteral("toplayer"); }
    void MouseDown(Qt::MouseButton, TShiftState, const QPointF&) override { Calls << QStringLiteral("workerdown"); }
    // Walks down from the root, one group per comma-separated ID: path "5,8" with id "9" finds
    // group 5, group 8 inside it, then item 9. A part that is missing or no group turns the result
    // null for the rest of the walk. An empty path means the root, and an empty id returns the
    // group itself.
    TWireComponent* GetComByGroupIDPath(const QString& path, const QString& id, bool) override
    {
        TWireGroup* g = Root.get();
        for (const QString& part : path.split(QLatin1Char(','), Qt::SkipEmptyParts))
            g = g ? qobject_cast<TWireGroup*>(g->GetComByID(part, false)) : nullptr;
        return !g || id.isEmpty() ? g : g->GetComByID(id, false);
    }
    void CreateComInSpecifiedGroup(const QString& path, const QString& xml, QList<TWireComponent*>* made) override
    {
        auto* g = qobject_cast<TWireGroup*>(GetComByGroupIDPath(path, QString(), false));
        if (!g || xml.isEmpty())
            return;
        // Collected separately so that the new components are appended to the caller's list, which
        // may already hold others.
        TWireComList created;
        g->CreateComItemsByXMLStr("<controls>" + xml + "</controls>", &created, {}, TCreateComFromXMLZOrderMode::zmForceEqual,
                                  false);
        if (made)
            *made += created;
    }
    void SelComsInSpecifiedGroup(const QString&, const QString&) override {}
    TWireGroup* DoGroup(const QString&) override { return nullptr; }
    TWireGroup* DoMaster(const QString&) override { return nullptr; }
    void DoUnMaster(bool, QList<TWireComponent*>*) override {}
    void DoEditGroup(TWireGroup* g, TWireGroup*) override
    {
        Calls << QStringLiteral("editgroup");
        // Null and the root group leave only the tag; Active stays as it was.
        if (g && !g->IsRootGroup()) {
            g->SetIsEditing(true);
            Active = g;
        }
    }
    void UpdateInteractiveFaceData() override {}
    void EndEditGroup(TWireGroup* g) override { DoEndEditGroup(g, nullptr); }
    void DoEndEditGroup(TWireGroup* g, TWireGroup*) override
    {
        Calls << QStringLiteral("endedit");
        if (g && g->IsEditing() && !g->IsRootGroup())
            g->SetIsEditing(false);
        // Active moves up only if the group being left is the active one; ending another group
        // does not disturb it.
        if (Active == g && g && g->ParentGroup())
            Active = g->ParentGroup();
        // Leaving a group selects it in its parent again.
        if (g && g->ParentGroup())
            g->ParentGroup()->SelOneItem(g);
    }
    void DoUnGroup(bool, QList<TWireComponent*>*) override
    {
        Calls << QStringLiteral("ungroup");
        // Acts on the active group's single selected item. If there is none, or it is no group,
        // the cast gives null and only the tag remains.
        if (auto* g = qobject_cast<TWireGroup*>(Active->GetSelOneItem()))
            TWireGroup::DissolveGroup(g);
    }
    void UnGroupItem(TWireGroup* g, bool) override
    {
        Calls << QStringLiteral("ungroupitem");
        // Moves Active to the parent while the group is still intact; after DissolveGroup the
        // parent link could no longer be relied on.
        if (Active == g)
            Active = g->ParentGroup();
        TWireGroup::DissolveGroup(g);
    }
    QPointF VerifyComPos(float x, float y, float, float) override { return QPointF(x, y); }
    QRectF GetComsAvailablePositionArea() const override { return Area; }
    void RecordComLayoutRatios(TWireComponent*, TWireGroup*) override {}
    void AdjustComBound(TWireComponent*, TWireGroup*) override {}
    void ClearInvalidInteractiveTarget(const QList<TWireComponent*>&) override {}
    void StartOnLoadInteraction(TWireGroup*) override { Calls << QStringLiteral("onload"); }
    void CloseCurveAdjuster() override {}
    void HideTextInputer(int) override {}
    QString PackCopyData(const QList<TWireComponent*>& coms) override
    {
        QString s = QStringLiteral("<sheet>");
        for (TWireComponent* c : coms)
            s += ComponentXmlText(c);
        return s + QStringLiteral("</sheet>");
    }
    QString AdjustComsXMLDataToWorkSpace(const QString& s, bool, const QPoint&, bool) override { return s; }
    pugi::xml_node FindMasterControlNode(const QString& id) override
    {
        auto it = Masters.find(id);
        // An unknown ID gives an empty node, which tests as false; a found node lives only as long
        // as its document in Masters.
        return it == Masters.end() ? pugi::xml_node() : it->second->document_element();
    }
};

// A "control" element of a fixture.
inline QString Ctl(const QString& id, const QString& type, int x, int y, int w, int h, int z, const QString& inner = {})
{
    // The inner text is filled in last, so a percent sign with a digit inside nested controls is
    // not taken for a marker. Nothing is escaped: the strings must already be valid in XML.
    return QStringLiteral(R"(<control controlID="%1" controlTypeID="%2" x="%3" y="%4" w="%5" h="%6" zOrder="%7">%8</control>)")
        .arg(id, type).arg(x).arg(y).arg(w).arg(h).arg(z).arg(inner);
}

inline QStringList ChildIDs(const TWireGroup* g)
{
    // Direct children in the order of Items, so one comparison covers both membership and
    // stacking.
    QStringList ids;
    for (TWireComponent* c : g->Items())
        ids << c->ID();
    return ids;
}

// Reads the controls into the page's root group as a page load does.
inline void Load(FakeCanvasLayer& ACanvas, const QString& AControls)
{
    // The wrapper element gives several sibling controls the single root that the parser needs.
    ACanvas.Root->CreateComItemsByXMLStr("<c>" + AControls + "</c>", nullptr, {}, TCreateComFromXMLZOrderMode::zmForceEqual, false);
}

// Checks the tree below a group: parent links, graphics parents, z-orders equal to the
// positions, selections inside the children. Returns the first fault, empty when sound.
inline QString TreeFault(const TWireGroup* g)
{
    for (int i = 0; i < g->Count(); ++i) {
        TWireComponent* c = g->Items()[i];
        if (c->ParentGroup() != g)
            return QStringLiteral("parent link of %1").arg(c->ID());
        // ParentGroup and Qt's parentItem are separate links, and moving a component between
        // groups has to change both.
        if (c->parentItem() != g)
            return QStringLiteral("graphics parent of %1").arg(c->ID());
        // Positions run from 0 without gaps, in the component's own order and in Qt's z value.
        // Taking the middle one of three children without renumbering leaves 0 and 2, reported as
        // 2 at 1.
        if (c->ZOrder() != i || c->zValue() != i)
            return QStringLiteral("z-order of %1: %2 at %3").arg(c->ID()).arg(c->ZOrder()).arg(i);
        if (auto* cg = qobject_cast<TWireGroup*>(c)) {
            // Goes through the whole subtree before the next sibling and passes the first fault up
            // unchanged.
            const QString f = TreeFault(cg);
            if (!f.isEmpty())
                return f;
        }
    }
    // Each group may select only its direct children, so a component that was moved out but is
    // still selected shows up here.
    for (TWireComponent* s : g->SelItems())
        if (!g->Items().contains(s))
            return QStringLiteral("selection holds a stranger");
    return QString();
}
