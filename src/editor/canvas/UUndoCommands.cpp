/*
 * Records edits of components as undo commands and replays them on the page worker. Entries name a
 * component by group path and ID instead of holding a pointer, so they can still be resolved after
 * it was deleted and created again. Commands are filled either by the recording routines, which
 * pass them to the undo manager of the component's page, or by CommandFromComUndo, which
 * translates steps of the component model. Replaying needs a page worker set beforehand; without
 * one the commands here leave the page alone.
 */
#include "editor/canvas/UUndoCommands.h"

#include <QSet>
#include <sstream>

#include "Tavren/Tavren.Error.h"
#include "components/model/UWireGroup.h"
#include "editor/canvas/UCompressText.h"
#include "editor/canvas/UWirePageWorker.h"

// Numbers are compared by value across types, so int 5 equals double 5.0 and true equals 1. One
// numeric side is enough: the text "5" also equals 5, while text that does not convert falls
// through to the plain comparison. A null value differs from any value that is not null, 0
// included.
bool UndoValuesEqual(const QVariant& A, const QVariant& B)
{
    if (A.isNull() != B.isNull())
        return false;
    const auto isNumber = [](const QVariant& v) {
        switch (v.typeId()) {
        case QMetaType::Int: case QMetaType::UInt: case QMetaType::LongLong: case QMetaType::ULongLong:
        case QMetaType::Double: case QMetaType::Float: case QMetaType::Short: case QMetaType::UShort:
        case QMetaType::Long: case QMetaType::ULong: case QMetaType::Bool:
            return true;
        default:
            return false;
        }
    };
    if (isNumber(A) || isNumber(B)) {
        bool okA = false, okB = false;
        const double a = A.toDouble(&okA), b = B.toDouble(&okB);
        if (okA && okB)
            return a == b;
    }
    if (A.typeId() == QMetaType::QString && B.typeId() == QMetaType::QString)
        return A.toString() == B.toString();
    return A == B;
}

// ---- TComponentCommandBase ----

void TComponentCommandBase::AddComponent(TWireComponent* ACom, const QString& AContent)
{
    if (!ACom)
        return;
    AddEntry(ACom->TypeID(), ACom->GetGroupPathToRootGroup(), ACom->ID(), AContent);
}

// Files an entry in FList in ascending z-order; a new 3 put into 1, 3, 5 lands after the existing
// 3. Content is checked, wrapped in a WireAsset element and compressed. Bad content throws before
// the list is touched, so a failed call adds nothing. Empty content is allowed for commands that
// need only the path and ID, such as locks.
void TComponentCommandBase::AddEntry(const QString& ACtrlName, const QString& AGroupPath, const QString& AControlID,
                                     const QString& AContent)
{
    TComEntry e;
    e.CtrlName = ACtrlName;
    e.GroupPath = AGroupPath;
    e.ControlID = AControlID;
    if (!AContent.isEmpty()) {
        pugi::xml_document src;
        const QByteArray utf8 = AContent.toUtf8();
        if (!src.load_buffer(utf8.constData(), size_t(utf8.size()), pugi::parse_default, pugi::encoding_utf8)
            || !src.document_element())
            throw Exception(QStringLiteral("Invalid component XML."));
        pugi::xml_document wrapped;
        pugi::xml_node asset = wrapped.append_child("WireAsset");
        asset.append_copy(src.document_element());
        std::ostringstream out;
        wrapped.save(out, "  ", pugi::format_indent | pugi::format_no_declaration);
        // The root element of the content must be named control and carry an integer zOrder. With
        // another root name the lookup finds an empty attribute, and the check below throws.
        const pugi::xml_attribute z = asset.child("control").attribute("zOrder");
        bool ok = false;
        const int zOrder = QString::fromUtf8(z.value()).trimmed().toInt(&ok);
        if (!z || !ok)
            throw EConvertError(QStringLiteral("'%1' is not a valid integer value").arg(QString::fromUtf8(z.value())));
        e.ZOrder = zOrder;
        e.Source = CompressText(QString::fromStdString(out.str()));
    }
    auto it = FList.begin();
    while (it != FList.end() && it->ZOrder <= e.ZOrder)
        ++it;
    FList.insert(it, std::move(e));
}

// Reverses the packing of AddEntry: decompresses the text and prints the first child of the
// wrapper, without the wrapper itself. CreateEntries relies on this bare form, as it joins the XML
// of several entries into one string. An entry recorded without content gives an empty string.
QString TComponentCommandBase::EntryXml(const TComEntry& AEntry)
{
    if (AEntry.Source.isEmpty())
        return QString();
    const QString text = DecompressText(AEntry.Source);
    pugi::xml_document doc;
    const QByteArray utf8 = text.toUtf8();
    if (!doc.load_buffer(utf8.constData(), size_t(utf8.size())))
        throw Exception(QStringLiteral("Invalid component XML."));
    std::ostringstream out;
    doc.document_element().first_child().print(out, "", pugi::format_raw);
    return QString::fromStdString(out.str());
}

// ---- TCmdArray ----

void TCmdArray::SetPageWorker(QObject* AWorker)
{
    // The worker reaches only the commands held at this moment, so it has to be set again for ones
    // added later unless they get it another way.
    TCommandBase::SetPageWorker(AWorker);
    for (auto& c : FList)
        c->SetPageWorker(AWorker);
}

// Runs the list from back to front while UnExecute runs it from front to back, so undo visits the
// steps in exactly the reverse of the order in which they were done. Change the two directions
// only together.
void TCmdArray::Execute()
{
    for (auto it = FList.rbegin(); it != FList.rend(); ++it)
        (*it)->Execute();
}

void TCmdArray::UnExecute()
{
    for (auto& c : FList)
        c->UnExecute();
}

// ---- TPropertyCmd ----

bool TPropertyCmd::IsValid() const
{
    // One differing value makes the command worth keeping. Compressed entries count as changes
    // without being unpacked and compared.
    for (auto it = FPropContent.cbegin(); it != FPropContent.cend(); ++it)
        for (const TPropEntry& e : it.value())
            if (e.IsCompress || !UndoValuesEqual(e.Value, e.OldValue))
                return true;
    return false;
}

const std::vector<TPropEntry>& TPropertyCmd::EntriesOf(const QString& AKey) const
{
    // A shared empty list lets an unknown key be answered by reference too.
    static const std::vector<TPropEntry> none;
    auto it = FPropContent.constFind(AKey);
    return it == FPropContent.cend() ? none : it.value();
}

void TPropertyCmd::AddPropValue(TWireComponent* ACom, const QString& APropName, const QVariant& AOldValue,
                                const QVariant& ANewValue, bool AIsCompress, bool AIsCompareEqual)
{
    if (!ACom)
        return;
    AddPropValueByKey(ComKey(ACom->GetGroupPathToRootGroup(), ACom->ID()), ACom->TypeID(), APropName, AOldValue,
                      ANewValue, AIsCompress, AIsCompareEqual);
}

// Adds one property's old and new value under a component key. With AIsCompareEqual, equal values
// are dropped before the key is registered, so a component without real changes leaves no trace.
// Without it they are recorded all the same.
void TPropertyCmd::AddPropValueByKey(const QString& AKey, const QString& ACtrlName, const QString& APropName,
                                     const QVariant& AOldValue, const QVariant& ANewValue, bool AIsCompress,
                                     bool AIsCompareEqual)
{
    if (AIsCompareEqual && UndoValuesEqual(AOldValue, ANewValue))
        return;
    auto it = FPropContent.find(AKey);
    if (it == FPropContent.end()) {
        // FKeys gets each key once, together with its slot in FPropContent. Apply walks FKeys, so
        // components are replayed in the order in which they were first recorded.
        FKeys.append(AKey);
        it = FPropContent.insert(AKey, {});
    } else {
        for (const TPropEntry& e : it.value())
            if (e.PropName == APropName)
                return; // the first recorded values stand for the whole command
    }
    TPropEntry e;
    e.CtrlName = ACtrlName;
    e.PropName = APropName;
    e.IsCompress = AIsCompress;
    if (AIsCompress) {
        // Both values go through their text form, so compression suits only properties that can be
        // restored from a string. IsCompress tells Apply to unpack them.
        e.Value = CompressText(ANewValue.toString());
        e.OldValue = CompressText(AOldValue.toString());
    } else {
        e.Value = ANewValue;
        e.OldValue = AOldValue;
    }
    it.value().push_back(std::move(e));
}

// Serves both directions: AOld true writes the old values back, false writes the new ones.
// Components that can no longer be found are skipped and the rest are still applied.
void TPropertyCmd::Apply(bool AOld)
{
    TWirePageWorker* worker = PageWorker();
    if (!worker)
        return;
    QStringList ids;
    QString lastPath;
    for (const QString& key : FKeys) {
        QString path, id;
        ParseKey(key, path, id);
        // Ends up as the path of the last key, which is the group the selection at the end is made
        // in.
        lastPath = path;
        ids << id;
        TWireComponent* com = worker->GetComByGroupIDPath(path, id, false);
        if (!com)
            continue;
        for (const TPropEntry& e : FPropContent.value(key)) {
            const QVariant& stored = AOld ? e.OldValue : e.Value;
            const QVariant value = e.IsCompress ? QVariant(DecompressText(stored.toByteArray())) : stored;
            // The value is set before the event goes out, so listeners that read the component see
            // the restored state.
            com->SetComponentPropValue(e.PropName, value);
            // The bounds listeners (repeater mirroring among them) must see undo too: the
            // names the recorders use are the published ones.
            static const QStringList boundsNames{QStringLiteral("x"), QStringLiteral("y"), QStringLiteral("w"),
                                                 QStringLiteral("h"), QStringLiteral("width"), QStringLiteral("height")};
            // Names are compared in lower case, so "Width" counts as well. Such properties send
            // the bounds message in place of the property message.
            if (boundsNames.contains(e.PropName.toLower()))
                com->DispatchEvent(std::make_unique<TWireComBoundsChangeMessage>());
            else
                com->DispatchEvent(std::make_unique<TWireComPropertyChangeMessage>(e.PropName, value, nullptr, false));
        }
    }
    if (FIsAutoSelected && !FKeys.isEmpty())
        worker->SelComsInSpecifiedGroup(lastPath, ids.join(QLatin1Char(',')));
}

// ---- TAddCmd, TDeleteCmd ----

void TAddCmd::DeleteEntries()
{
    TWirePageWorker* worker = PageWorker();
    if (!worker)
        return;
    // Entries that name every child of the root group: one pass, as deleting a whole
    // selection of the page does (one at a time renumbers the page once per component).
    TWireGroup* root = worker->RootGroup();
    // Equal counts are only the first test. Every entry must also have an empty path, meaning the
    // root group, and every child's ID must be among the entries: A, B, C against children A, B, D
    // fails on D and takes the one by one way.
    bool allOfRoot = root && !FList.empty() && int(FList.size()) == root->Count();
    if (allOfRoot) {
        QSet<QString> ids;
        for (const TComEntry& e : FList) {
            if (!e.GroupPath.isEmpty())
                allOfRoot = false;
            ids.insert(e.ControlID);
        }
        for (TWireComponent* c : root->Items())
            allOfRoot = allOfRoot && ids.contains(c->ID());
    }
    if (allOfRoot) {
        root->DeleteAllComs(false, false);
    } else {
        // One index per group: looking each entry up among thousands of siblings is slow.
        QHash<QString, QHash<QString, TWireComponent*>> index;
        for (const TComEntry& e : FList) {
            auto it = index.find(e.GroupPath);
            if (it == index.end()) {
                QHash<QString, TWireComponent*> ids;
                // An empty ID asks for the group itself. If it is not found, an empty index is
                // stored for the path and its entries are skipped.
                if (auto* g = qobject_cast<TWireGroup*>(worker->GetComByGroupIDPath(e.GroupPath, QString(), false)))
                    for (TWireComponent* c : g->Items())
                        ids.insert(c->ID(), c);
                it = index.insert(e.GroupPath, ids);
            }
            TWireComponent* com = it->value(e.ControlID, nullptr);
            if (!com)
                continue;
            TWireGroup* from = FUseRootGroup ? root : com->ParentGroup();
            // Worked out before the deletion, because the group may itself be dissolved by
            // DeleteCom2 and must not be asked afterwards.
            const bool nested = from && !from->IsRootGroup();
            if (from)
                from->DeleteCom2(com, false, FAutoUnGroup, false);
            if (nested)
                index.clear(); // a group may have been dissolved: its children moved
        }
    }
    if (TWireGroup* active = worker->ActiveGroup())
        active->SelNone(true);
}

// Creates the recorded components again, with one creation call per run of neighbouring entries of
// the same group: paths A, A, B make two calls. AddEntry has sorted the entries, so within a run
// they are created from the lowest z-order up.
void TAddCmd::CreateEntries()
{
    TWirePageWorker* worker = PageWorker();
    if (!worker || FList.empty())
        return;
    TWireGroup* first = qobject_cast<TWireGroup*>(worker->GetComByGroupIDPath(FList.front().GroupPath, QString(), false));
    // Set on the group of the first entry for the whole pass and cleared again below, so its
    // z-order change is announced once at the end instead of during each creation.
    if (first)
        first->SetIsStopZOrdeChangedNotify(true);
    QList<TWireComponent*> created;
    QStringList ids;
    // Runs of entries of one group are created in one pass (each pass reorders the group).
    QString path, xml;
    const auto flush = [&] {
        if (!xml.isEmpty())
            worker->CreateComInSpecifiedGroup(path, xml, &created);
        xml.clear();
    };
    for (const TComEntry& e : FList) {
        // On the first entry the collected XML is still empty, so a flush does nothing. The path
        // may be replaced only after the flush, which creates the collected XML in the old group.
        if (e.GroupPath != path)
            flush();
        path = e.GroupPath;
        xml += EntryXml(e);
        ids << e.ControlID;
    }
    // The loop flushes only when the path changes, so the last run is still waiting here.
    flush();
    if (first) {
        first->NotificationComsAdd(created);
        // The flag has to be cleared before the z-order notification that follows, which is the
        // one meant to get through.
        first->SetIsStopZOrdeChangedNotify(false);
        first->NotificationComsZOrderChanged();
    }
    if (!ids.isEmpty())
        worker->SelComsInSpecifiedGroup(FList.back().GroupPath, ids.join(QLatin1Char(',')));
}

// ---- TLockCmd, TLockSizeCmd ----

void TLockCmd::Lock(TWireComponent* ACom, bool ARepaint)
{
    ACom->SetIsLocked(true, true);
    if (ARepaint)
        ACom->update();
}

// Unlocking goes through the active group rather than the component, so without an active group
// nothing is unlocked.
void TLockCmd::UnLock(TWireGroup* AActive, TWireComponent* ACom)
{
    if (AActive)
        AActive->UnLockCom(ACom, false);
}

void TLockSizeCmd::Lock(TWireComponent* ACom, bool ARepaint)
{
    ACom->SetSizeLocked(true);
    if (ARepaint)
        ACom->update();
}

void TLockSizeCmd::UnLock(TWireGroup* AActive, TWireComponent* ACom)
{
    if (AActive)
        AActive->UnLockComSize(ACom, false);
}

void TLockCmd::Apply(bool AUndo)
{
    TWirePageWorker* worker = PageWorker();
    if (!worker)
        return;
    // Undo inverts the recorded type: a lock locks when executed and unlocks when undone, while an
    // unlock does the opposite.
    const bool lock = (FLockType == TLockType::LtLock) != AUndo;
    QStringList found;
    for (const TComEntry& e : FList) {
        TWireComponent* com = worker->GetComByGroupIDPath(e.GroupPath, e.ControlID, false);
        if (!com)
            continue;
        found << e.ControlID;
        if (lock)
            Lock(com, !AUndo);
        else
            UnLock(worker->ActiveGroup(), com);
    }
    // Only undoing a lock selects the components again, and only those that were found. A
    // non-empty found list also guarantees that FList has a last entry.
    if (AUndo && FLockType == TLockType::LtLock && !found.isEmpty())
        worker->SelComsInSpecifiedGroup(FList.back().GroupPath, found.join(QLatin1Char(',')));
}

// ---- TOrderCmd ----

void TOrderCmd::AddComponent(TWireComponent* ACom, int AOldZOrder, int ANewZOrder)
{
    if (ACom)
        AddEntry(ACom->GetGroupPathToRootGroup(), ACom->ID(), AOldZOrder, ANewZOrder);
}

void TOrderCmd::AddEntry(const QString& AGroupPath, const QString& AControlID, int AOldZOrder, int ANewZOrder)
{
    // A component whose order did not change needs no step, so it is left out.
    if (AOldZOrder == ANewZOrder)
        return;
    FContentList.push_back(TOrderEntry{AGroupPath, AControlID, AOldZOrder, ANewZOrder});
}

void TOrderCmd::Apply(bool AUndo)
{
    TWirePageWorker* worker = PageWorker();
    if (!worker)
        return;
    QStringList ids;
    for (const TOrderEntry& e : FContentList) {
        TWireComponent* com = worker->GetComByGroupIDPath(e.GroupPath, e.ControlID, false);
        // A missing component ends the pass at once, before the selection below; the property and
        // lock commands skip such an entry and go on.
        if (!com)
            return;
        com->DoChangeZOrder(AUndo ? e.OldOrder : e.NewOrder, false);
        ids << e.ControlID;
    }
    if (!FContentList.empty())
        worker->SelComsInSpecifiedGroup(FContentList.back().GroupPath, ids.join(QLatin1Char(',')));
}

// ---- recording routines ----

namespace {
// Gives null for a null component, for one whose page layer is not a page worker, and for a worker
// without a manager. The recording routines take null to mean that nothing is recorded.
TUndoManager* ManagerOf(TWireComponent* ACom)
{
    auto* worker = ACom ? dynamic_cast<TWirePageWorker*>(ACom->PageLayer()) : nullptr;
    return worker ? worker->GetUndoManager() : nullptr;
}

// Fills and records a command; a failure drops it without a word, as callers expect.
template <typename TCmd, typename TFill>
void RecordQuietly(TWireComponent* ACom, TFill AFill)
{
    try {
        TUndoManager* undo = ManagerOf(ACom);
        if (!undo)
            return;
        auto cmd = std::make_unique<TCmd>();
        // The command is filled completely before the manager sees it, so an exception while
        // reading a component leaves the undo list as it was. The manager is looked up first, so
        // no XML is built when there is none.
        AFill(*cmd);
        undo->AddCommand(std::move(cmd));
    } catch (const std::exception&) {
    }
}
} // namespace

// Records one property change as its own command, with uncompressed values. Equal values and names
// that are not published properties are ignored. Unlike the routines built on RecordQuietly, it
// lets exceptions through to the caller.
void AddPropChangeUndo(TWireComponent* ACom, const QString& APropName, const QVariant& AOldValue,
                       const QVariant& ANewValue)
{
    if (!ACom || APropName.isEmpty() || UndoValuesEqual(AOldValue, ANewValue) || !ACom->HasPublishedProperty(APropName))
        return;
    TUndoManager* undo = ManagerOf(ACom);
    if (!undo)
        return;
    auto cmd = std::make_unique<TPropertyCmd>();
    cmd->AddPropValue(ACom, APropName, AOldValue, ANewValue, false, true);
    undo->AddCommand(std::move(cmd));
}

// Call it once the component is in place: its XML, zOrder included, is taken now, and it is what a
// redo creates again.
void AddComAddUndo(TWireComponent* ACom)
{
    RecordQuietly<TAddCmd>(ACom, [&](TAddCmd& c) { c.AddComponent(ACom, ComponentXmlText(ACom)); });
}

void AddComsAddUndo(const QList<TWireComponent*>& AComs)
{
    if (AComs.isEmpty())
        return;
    // The first component supplies the undo manager for the whole list, so all of them should
    // belong to the same page. They share one command and are undone in one step.
    RecordQuietly<TAddCmd>(AComs.first(), [&](TAddCmd& c) {
        for (TWireComponent* com : AComs)
            c.AddComponent(com, ComponentXmlText(com));
    });
}

void AddComLockUndo(TWireComponent* ACom, TLockType ALockType)
{
    RecordQuietly<TLockCmd>(ACom, [&](TLockCmd& c) {
        c.SetLockType(ALockType);
        // Locking needs no content, only the path and ID by which Apply finds the component.
        c.AddComponent(ACom, QString());
    });
}

void AddComsLockUndo(const QList<TWireComponent*>& AComs, TLockType ALockType)
{
    if (AComs.isEmpty())
        return;
    RecordQuietly<TLockCmd>(AComs.first(), [&](TLockCmd& c) {
        c.SetLockType(ALockType);
        for (TWireComponent* com : AComs)
            c.AddComponent(com, QString());
    });
}

void AddComLockSizeUndo(TWireComponent* ACom, TLockType ALockType)
{
    RecordQuietly<TLockSizeCmd>(ACom, [&](TLockSizeCmd& c) {
        c.SetLockType(ALockType);
        c.AddComponent(ACom, QString());
    });
}

// Call it after the order has changed, because the current ZOrder is taken as the new value: an
// old order of 2 and a component now at 5 are recorded as 2 to 5.
void AddComOrderUndo(TWireComponent* ACom, int AOldZOrder)
{
    RecordQuietly<TOrderCmd>(ACom, [&](TOrderCmd& c) { c.AddComponent(ACom, AOldZOrder, ACom->ZOrder()); });
}

// ---- the component model's steps ----

namespace {
// Reads the type from the root element of the component's XML. Unreadable XML gives an empty type
// here instead of an exception; AddEntry makes the strict check afterwards.
QString TypeOfXml(const QString& AXml)
{
    pugi::xml_document doc;
    const QByteArray utf8 = AXml.toUtf8();
    if (!doc.load_buffer(utf8.constData(), size_t(utf8.size())))
        return QString();
    return QString::fromUtf8(doc.document_element().attribute("controlTypeID").value());
}

// Builds any command whose AddEntry takes type, path, ID and content. With XML the type comes from
// the text, so the live component is not consulted; without it the type comes from the component,
// or stays empty when there is none.
template <typename TCmd>
std::unique_ptr<TCommandBase> EntriesCommand(const TComUndoCommand& A, bool AWithXml)
{
    auto cmd = std::make_unique<TCmd>();
    for (const TComUndoEntry& e : A.Entries)
        cmd->AddEntry(AWithXml ? TypeOfXml(e.Xml) : (e.Com ? e.Com->TypeID() : QString()), e.GroupPath, e.ComID,
                      AWithXml ? e.Xml : QString());
    return cmd;
}
} // namespace

// Translates a step of the component model into the editor's command, calling itself for nested
// arrays. Null means the step has no command, so callers must check for it. Invalid component XML
// in an add or delete step throws out of here, as nothing catches it.
std::unique_ptr<TCommandBase> CommandFromComUndo(const TComUndoCommand& A)
{
    switch (A.Kind) {
    case TComUndoKind::Add:
        return EntriesCommand<TAddCmd>(A, true);
    case TComUndoKind::Delete:
        return EntriesCommand<TDeleteCmd>(A, true);
    case TComUndoKind::Lock:
    case TComUndoKind::LockSize: {
        auto cmd = A.Kind == TComUndoKind::Lock ? EntriesCommand<TLockCmd>(A, false)
                                                : EntriesCommand<TLockSizeCmd>(A, false);
        // The cast relies on both lock commands being TLockCmd objects. A kind that shares this
        // case must keep to that.
        static_cast<TLockCmd*>(cmd.get())->SetLockType(A.LockType);
        return cmd;
    }
    case TComUndoKind::Order: {
        auto cmd = std::make_unique<TOrderCmd>();
        for (const TComUndoEntry& e : A.Entries)
            cmd->AddEntry(e.GroupPath, e.ComID, e.OldZOrder, e.NewZOrder);
        return cmd;
    }
    case TComUndoKind::Property: {
        auto cmd = std::make_unique<TPropertyCmd>();
        // Values are stored uncompressed and equal pairs are dropped, so the resulting command can
        // be empty. Several entries for one component come together under the same key.
        for (const TComUndoEntry& e : A.Entries)
            cmd->AddPropValueByKey(TCommandBase::ComKey(e.GroupPath, e.ComID), e.Com ? e.Com->TypeID() : QString(),
                                   e.PropName, e.OldValue, e.NewValue, false, true);
        return cmd;
    }
    case TComUndoKind::Array: {
        auto cmd = std::make_unique<TCmdArray>();
        for (const auto& sub : A.Commands) {
            std::unique_ptr<TCommandBase> c = CommandFromComUndo(*sub);
            if (!c)
                return nullptr; // a step that is only partly undoable is not recorded
            cmd->AddCommand(std::move(c));
        }
        return cmd;
    }
    // Group steps have no command, and through the check above an array that contains one at any
    // depth gives null as a whole.
    case TComUndoKind::Group:
        return nullptr;
    }
    return nullptr;
}
