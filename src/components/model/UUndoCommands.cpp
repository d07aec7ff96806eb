/*
 * These commands change a page and take the change back, so the editor's history replays the same
 * code that made it. A command is bound to a worker by SetPageWorker, asked CanApply, run once
 * through Make, and from then on driven by Undo and Redo. Components are remembered by group path
 * and identifier, or by identifier alone, and looked up again on each run, because undo and redo
 * delete components and build new ones from their XML. Make raises a first-run flag that
 * Apply-style methods read to leave the user's selection alone or to keep what already stands.
 * TCmdArray and TDissolveCmd are built from other commands and pass the worker on to them.
 */
#include "components/model/UUndoCommands.h"
#include "components/model/UWireComStates.h"

#include <QScopeGuard>
#include <QSet>
#include <algorithm>
#include <sstream>
#include <utility>

#include "Tavren/Tavren.Error.h"
#include "Tavren/USysUtils.h"
#include "components/model/UComLookup.h"
#include "components/model/UCompressText.h"
#include "components/model/UWireDispatchMessage.h"
#include "components/model/UWireGroup.h"
#include "components/model/UWorkerCanvas.h"

namespace {
const QString kNotAWorker = QStringLiteral("\"Worker\" not a TWirePageWorker object.");
} // namespace

// ---- TCommandBase ----

void TCommandBase::SetPageWorker(QObject* AWorker)
{
    // A null worker fails this cast as well, so it raises too. The check comes before the
    // assignment: a refused worker leaves the command bound to whatever it had before.
    if (!dynamic_cast<IPageWorkerCanvas*>(AWorker))
        throw Exception(kNotAWorker);
    FPageWorker = AWorker;
}

// Finds the canvas interface of the bound worker anew at each call. The result is null when no
// worker is bound or the worker is gone, so callers test it and then do nothing.
IPageWorkerCanvas* TCommandBase::Canvas() const
{
    return dynamic_cast<IPageWorkerCanvas*>(FPageWorker.data());
}

// Runs Redo with the first-run flag up. Code below reads the flag through IsFirstRun to tell a
// fresh push from a later redo, mostly to keep the user's selection and components that already
// stand as they are.
void TCommandBase::Make()
{
    // Cleared again should the redo raise: a later undo or redo selects as usual.
    struct TFirstRun {
        bool& Flag;
        explicit TFirstRun(bool& AFlag) : Flag(AFlag) { Flag = true; }
        ~TFirstRun() { Flag = false; }
    } first(FFirstRun);
    Redo();
}

// Splits at the first bar, so "a|b|c" gives the path "a" and the identifier "b|c", and "|12" gives
// an empty path, which stands for the root group. Without a bar the outputs are set to an empty
// path and "-1" before the exception leaves, so a caller that catches it holds defined values.
void TCommandBase::ParseKey(const QString& AKey, QString& AGroupPath, QString& AControlID)
{
    const qsizetype bar = AKey.indexOf(QLatin1Char('|'));
    if (bar < 0) {
        AGroupPath.clear();
        AControlID = QStringLiteral("-1");
        throw Exception(QStringLiteral("Invalid component key \"%1\".").arg(AKey));
    }
    AGroupPath = AKey.left(bar);
    AControlID = AKey.mid(bar + 1);
}

// No component gives an empty key. ComOfKey answers an empty key with null before it reaches
// ParseKey, which would raise on it, so "no component" survives the way through a key and back.
QString TCommandBase::ComKey(const TWireComponent* ACom)
{
    return ACom ? ComKey(ACom->GetGroupPathToRootGroup(), ACom->ID()) : QString();
}

TWireComponent* TCommandBase::ComOfKey(const QString& AKey) const
{
    IPageWorkerCanvas* canvas = Canvas();
    if (!canvas || AKey.isEmpty())
        return nullptr;
    QString path, id;
    ParseKey(AKey, path, id);
    return canvas->GetComByGroupIDPath(path, id, false);
}

// ---- TComponentCommandBase ----

void TComponentCommandBase::AddComponent(TWireComponent* ACom, const QString& AContent)
{
    if (!ACom)
        return;
    AddEntry(ACom->TypeID(), ACom->GetGroupPathToRootGroup(), ACom->ID(), AContent);
}

// Adds one entry in its place by z-order. With content, the z-order is read from the element's
// start tag and the XML is kept plain until Compact. Without content the entry only names a
// component, which is enough to delete it later (TDissolveCmd records its freed components so).
void TComponentCommandBase::AddEntry(const QString& ACtrlName, const QString& AGroupPath, const QString& AControlID,
                                     const QString& AContent)
{
    TComEntry e;
    e.CtrlName = ACtrlName;
    e.GroupPath = AGroupPath;
    e.ControlID = AControlID;
    if (!AContent.isEmpty()) {
        // The component's own start tag carries its z-order; the element is kept whole
        // inside a "WireAsset" wrapper (read back by EntryXml, which parses it).
        const qsizetype open = AContent.indexOf(QLatin1Char('<'));
        const qsizetype close = open < 0 ? -1 : AContent.indexOf(QLatin1Char('>'), open);
        if (close < 0)
            throw Exception(QStringLiteral("Invalid component XML."));
        const QStringView tag = QStringView(AContent).mid(open, close - open);
        // The search covers only the first start tag, so the z-order of a nested child is not
        // taken for the component's own. The leading space keeps an attribute whose name merely
        // ends in zOrder from matching. The pattern is 9 characters long, hence the step of 9 to
        // the first digit.
        const qsizetype at = tag.indexOf(QLatin1String(" zOrder=\""));
        const qsizetype from = at < 0 ? -1 : at + 9;
        const qsizetype to = from < 0 ? -1 : tag.indexOf(QLatin1Char('"'), from);
        bool ok = false;
        // A missing attribute skips the conversion and leaves ok false, so it raises just as a
        // value that is no number does. Nothing is in the list yet at that point, so a failed
        // entry leaves the command as it was.
        const int zOrder = to < 0 ? 0 : tag.mid(from, to - from).trimmed().toInt(&ok);
        if (!ok)
            throw EConvertError(QStringLiteral("'%1' is not a valid integer value")
                                    .arg(to < 0 ? QString() : tag.mid(from, to - from).toString()));
        e.ZOrder = zOrder;
        e.Plain = AContent;
    }
    // Before the first entry of a greater z-order (the list is kept sorted, so a binary
    // search finds it; components mostly come in ascending order and go to the end).
    const auto it = std::upper_bound(FList.begin(), FList.end(), e.ZOrder,
                                     [](int AZOrder, const TComEntry& AEntry) { return AZOrder < AEntry.ZOrder; });
    // Entries of equal z-order keep the order in which they were added: adding 5, 2, 5 gives 2, 5,
    // 5 with the second 5 last. CreateEntries walks the list in this order, so lower components
    // are made before higher ones.
    FList.insert(it, std::move(e));
}

// Trades the plain XML of each entry for a compressed, wrapped copy. An entry already compacted
// has no plain text left and is skipped, so a second call does no harm, and entries added in
// between are picked up.
void TComponentCommandBase::Compact()
{
    for (TComEntry& e : FList)
        if (!e.Plain.isEmpty()) {
            e.Source = CompressText(QStringLiteral("<WireAsset>\n") + e.Plain + QStringLiteral("\n</WireAsset>"));
            e.Plain = QString();
        }
}

// Gives an entry's element from wherever it is kept: the plain text before Compact, the compressed
// text after it, and an empty string for an entry that was added without content.
QString TComponentCommandBase::EntryXml(const TComEntry& AEntry)
{
    if (!AEntry.Plain.isEmpty())
        return AEntry.Plain;
    if (AEntry.Source.isEmpty())
        return QString();
    const QString text = DecompressText(AEntry.Source);
    static const QString head = QStringLiteral("<WireAsset>\n"), tail = QStringLiteral("\n</WireAsset>");
    // Text wrapped by Compact is unwrapped by cutting, without a parse: the head has 12 characters
    // and the tail 13, so an element of 100 characters is stored as 125 and cut back to 100. A
    // wrapper of another form goes through the parser below.
    if (text.startsWith(head) && text.endsWith(tail))
        return text.mid(head.size(), text.size() - head.size() - tail.size());
    pugi::xml_document doc;
    if (const TXmlReadResult r = ParseBoundedXml(doc, text.toUtf8(), pugi::parse_default, pugi::encoding_utf8); !r)
        throw Exception(QStringLiteral("Invalid component XML: %1").arg(r.Reason()));
    std::ostringstream out;
    // Only the first child of the wrapper is printed, raw, so no indentation or line breaks are
    // added to the element.
    doc.document_element().first_child().print(out, "", pugi::format_raw);
    return QString::fromStdString(out.str());
}

// ---- TCmdArray ----

void TCmdArray::AddCommand(std::unique_ptr<TCommandBase> ACmdBase)
{
    // A null command is dropped here, so the loops that call the parts without a test meet none
    // that came in by this way.
    if (ACmdBase)
        FList.push_back(std::move(ACmdBase));
}

void TCmdArray::SetPageWorker(QObject* AWorker)
{
    // The base call comes first because it raises on an unfit worker, before any part has been
    // bound to it.
    TCommandBase::SetPageWorker(AWorker);
    for (auto& c : FList)
        c->SetPageWorker(AWorker);
}

// Asks the parts about the page as it stands now, before any of them has run. An empty array
// answers false: there is nothing it could apply.
bool TCmdArray::CanApply() const
{
    for (const auto& c : FList)
        if (c && !c->CanApply())
            return false;
    return !FList.empty();
}

// Calls Make on the parts rather than Redo, so that each part raises its own first-run flag. The
// array's own flag stays down and the parts do not read it.
void TCmdArray::Make()
{
    for (auto& c : FList)
        if (c)
            c->Make();
}

// Goes backwards because a later part was made on the page the earlier ones left. For a removal
// followed by an addition, the added component is taken off first and only then does the removed
// one come back under the same identifier.
void TCmdArray::Undo()
{
    for (auto it = FList.rbegin(); it != FList.rend(); ++it)
        (*it)->Undo();
}

void TCmdArray::Redo()
{
    for (auto& c : FList)
        c->Redo();
}

void TCmdArray::Compact()
{
    for (auto& c : FList)
        if (c)
            c->Compact();
}

// ---- looking components up by key ----

namespace {
// Whether every component the entries name (AKeyOf gives group path and identifier) is on
// the canvas's page.
template <typename TRange, typename TKeyOf>
bool AllOnPage(IPageWorkerCanvas* ACanvas, const TRange& AEntries, TKeyOf AKeyOf)
{
    // No canvas means no page to look on, so the answer is false even for an empty list. With a
    // canvas an empty list gives true, as no component is missing.
    if (!ACanvas)
        return false;
    // One look-up object serves the whole run of entries, instead of a fresh search of the page
    // for each of them.
    TComLookup lookup(ACanvas);
    for (const auto& e : AEntries) {
        const auto [path, id] = AKeyOf(e);
        if (!lookup.Find(path, id))
            return false;
    }
    return true;
}
} // namespace

// ---- TPropertyCmd ----

bool TPropertyCmd::CanApply() const
{
    return AllOnPage(Canvas(), FComs, [](const TComRecord& r) { return std::pair(r.GroupPath, r.ControlID); });
}

// A compressed entry counts as a change without being compared, since what it holds are the packed
// bytes and not the values. For the others a single differing pair is enough to make the command
// worth recording.
bool TPropertyCmd::IsValid() const
{
    for (const TPropEntry& e : FEntries)
        if (e.IsCompress || !UndoValuesEqual(e.Value, e.OldValue))
            return true;
    return false;
}

QStringList TPropertyCmd::Keys() const
{
    QStringList keys;
    keys.reserve(qsizetype(FComs.size()));
    for (const TComRecord& r : FComs)
        keys << ComKey(r.GroupPath, r.ControlID);
    return keys;
}

// Gives copies of the component's own slice of FEntries. The entries of one component lie side by
// side from First on, Count of them, which Add keeps true. An unknown key gives an empty list.
std::vector<TPropEntry> TPropertyCmd::EntriesOf(const QString& AKey) const
{
    for (const TComRecord& r : FComs)
        if (ComKey(r.GroupPath, r.ControlID) == AKey)
            return {FEntries.begin() + r.First, FEntries.begin() + r.First + r.Count};
    return {};
}

void TPropertyCmd::AddPropValue(TWireComponent* ACom, const QString& APropName, const QVariant& AOldValue,
                                const QVariant& ANewValue, bool AIsCompress, bool AIsCompareEqual)
{
    if (!ACom)
        return;
    // The selection's components mostly share their group: its path is taken once. A
    // group freed since leaves the guard empty, so a new one at its address is not taken
    // for it.
    QObject* parent = ACom->ParentGroup();
    if (!parent || FLastParent.data() != parent) {
        FLastParent = parent;
        FLastParentPath = ACom->GetGroupPathToRootGroup();
    }
    Add(FLastParentPath, ACom->ID(), ACom->TypeID(), APropName, AOldValue, ANewValue, AIsCompress, AIsCompareEqual);
}

void TPropertyCmd::AddPropValueByKey(const QString& AKey, const QString& ACtrlName, const QString& APropName,
                                     const QVariant& AOldValue, const QVariant& ANewValue, bool AIsCompress,
                                     bool AIsCompareEqual)
{
    QString path, id;
    ParseKey(AKey, path, id);
    Add(path, id, ACtrlName, APropName, AOldValue, ANewValue, AIsCompress, AIsCompareEqual);
}

// Makes room before a large selection is recorded. Negative counts are taken as zero, and the
// look-up table is only laid out while no record exists, because filling it with -1 would lose the
// places of records already entered.
void TPropertyCmd::Reserve(qsizetype AComs, qsizetype AEntries)
{
    FComs.reserve(size_t(std::max<qsizetype>(0, AComs)));
    FEntries.reserve(size_t(std::max<qsizetype>(0, AEntries)));
    if (FComs.empty() && AComs > 0) {
        // The look-up table at the size RecordOf would grow it to, so it is made once.
        size_t size = 16;
        // For 10 components the bound is 44, so the size doubles from 16 to 64. RecordOf rebuilds
        // only when the slots fall below twice the records plus two, at most 20 while the tenth is
        // being entered, so this table lasts.
        while (size < 4 * size_t(AComs) + 4)
            size *= 2;
        FSlots.assign(size, -1);
    }
}

// Gives the index of the component's record and makes the record if there is none. The last record
// is tried first, since the properties of one component usually come in a row. Otherwise a hash
// table with linear probing finds it, where -1 marks a free slot and other values are indexes into
// FComs.
int TPropertyCmd::RecordOf(const QString& AGroupPath, const QString& AControlID)
{
    const int last = int(FComs.size()) - 1;
    if (last >= 0 && FComs.back().ControlID == AControlID && FComs.back().GroupPath == AGroupPath)
        return last;
    const size_t hash = qHash(AControlID);
    // The first call finds no slots and makes 16. With 8 records the test asks for 18, so the
    // table is rebuilt with 64, the first doubling to reach 36. The table therefore keeps free
    // slots, without which the probing loops would not end.
    if (FSlots.size() < 2 * FComs.size() + 2) {
        // Kept at most half full; made again from the records when it grows.
        size_t size = 16;
        while (size < 4 * FComs.size() + 4)
            size *= 2;
        std::vector<int> table(size, -1);
        for (int i = 0; i <= last; ++i) {
            // The size is a power of two, so masking with size - 1 keeps the index inside the
            // table. The hash kept in the record saves hashing the identifier again, and no
            // comparison is needed because the records are already distinct.
            size_t at = FComs[size_t(i)].Hash & (size - 1);
            while (table[at] >= 0)
                at = (at + 1) & (size - 1);
            table[at] = i;
        }
        FSlots = std::move(table);
    }
    const size_t mask = FSlots.size() - 1;
    size_t at = hash & mask;
    for (; FSlots[at] >= 0; at = (at + 1) & mask) {
        const TComRecord& r = FComs[size_t(FSlots[at])];
        // The hash covers the identifier alone, so components of different groups with the same
        // identifier share a starting slot. The comparison of the group path tells them apart and
        // the probing goes on.
        if (r.Hash == hash && r.ControlID == AControlID && r.GroupPath == AGroupPath)
            return FSlots[at];
    }
    FSlots[at] = last + 1;
    // The new record starts at the end of FEntries with no entries yet. Add must put its value in
    // straight after this, or a record made later would start at the same place.
    FComs.push_back(TComRecord{AGroupPath, AControlID, hash, int(FEntries.size()), 0});
    return last + 1;
}

// Records one value change under its component. Compared values that are equal return before
// RecordOf, so a component with nothing changed gets no record and is not selected by a later
// undo.
void TPropertyCmd::Add(const QString& AGroupPath, const QString& AControlID, const QString& ACtrlName,
                       const QString& APropName, const QVariant& AOldValue, const QVariant& ANewValue,
                       bool AIsCompress, bool AIsCompareEqual)
{
    if (AIsCompareEqual && UndoValuesEqual(AOldValue, ANewValue))
        return;
    const int index = RecordOf(AGroupPath, AControlID);
    TComRecord& r = FComs[size_t(index)];
    for (int i = r.First; i < r.First + r.Count; ++i)
        if (FEntries[size_t(i)].PropName == APropName)
            return; // the first recorded values stand for the whole command
    TPropEntry e = AIsCompress ? TPropEntry{ACtrlName, APropName, CompressText(ANewValue.toString()),
                                            CompressText(AOldValue.toString()), true}
                               : TPropEntry{ACtrlName, APropName, ANewValue, AOldValue, false};
    // This is the place just behind the component's last entry. For the newest record it is the
    // end of the list and a plain append will do.
    const int at = r.First + r.Count;
    ++r.Count;
    if (at == int(FEntries.size())) {
        FEntries.push_back(std::move(e));
        return;
    }
    // A component recorded again after others: its entries stay together.
    FEntries.insert(FEntries.begin() + at, std::move(e));
    // Records behind this one start one entry later now. With A at 0 holding two entries and B at
    // 2 holding one, a third value for A goes in at 2 and B's First becomes 3.
    for (size_t i = size_t(index) + 1; i < FComs.size(); ++i)
        ++FComs[i].First;
}

// Writes the old or the new values to the components that are found and tells their listeners
// about each one. A component no longer on the page is passed over, and the rest still get their
// values.
void TPropertyCmd::Apply(bool AOld)
{
    IPageWorkerCanvas* worker = Canvas();
    if (!worker)
        return;
    // Recording is over: its look-ups are made again should anything be added still.
    FSlots = {};
    FLastParent = nullptr;
    QStringList ids;
    ids.reserve(qsizetype(FComs.size()));
    QString lastPath;
    TComLookup lookup(worker);
    for (const TComRecord& r : FComs) {
        lastPath = r.GroupPath;
        ids << r.ControlID;
        TWireComponent* com = lookup.Find(r.GroupPath, r.ControlID);
        if (!com)
            continue;
        for (int i = r.First; i < r.First + r.Count; ++i) {
            const TPropEntry& e = FEntries[size_t(i)];
            const QVariant& stored = AOld ? e.OldValue : e.Value;
            // Compressed values are unpacked only here, one at a time, so the long texts stay
            // packed in the history. The unpacked value is also the one the change message
            // carries.
            const QVariant value = e.IsCompress ? QVariant(DecompressText(stored.toByteArray())) : stored;
            com->SetComponentPropValue(e.PropName, value);
            // The bounds listeners (repeater mirroring among them) must see undo too: the
            // names the recorders use are the published ones.
            if (IsBoundsPropName(e.PropName))
                com->DispatchEvent(std::make_unique<TWireComBoundsChangeMessage>());
            else
                com->DispatchEvent(std::make_unique<TWireComPropertyChangeMessage>(e.PropName, value, nullptr, false));
        }
    }
    // The group is that of the last record while the identifiers come from all of them, so the
    // selection is meant for components of one group. A first run skips it, and so does a command
    // with auto-selection switched off.
    if (FIsAutoSelected && !FComs.empty() && !IsFirstRun())
        worker->SelComsInSpecifiedGroup(lastPath, ids.join(QLatin1Char(',')));
}

// ---- TBoundsCmd ----

TBoundsCmd::TBoundsCmd(int ASides, qsizetype AReserve) : FSides(ASides)
{
    FEntries.reserve(size_t(std::max<qsizetype>(0, AReserve)));
}

namespace {
// Compares just the sides named in the mask, and exactly, without a tolerance. With BsX alone, two
// rectangles that differ only in y count as equal, because Apply would not write y either.
bool SidesDiffer(int ASides, const QRectF& A, const QRectF& B)
{
    return ((ASides & TBoundsCmd::BsX) && A.x() != B.x()) || ((ASides & TBoundsCmd::BsY) && A.y() != B.y())
        || ((ASides & TBoundsCmd::BsWidth) && A.width() != B.width())
        || ((ASides & TBoundsCmd::BsHeight) && A.height() != B.height());
}
} // namespace

bool TBoundsCmd::IsValid() const
{
    for (const TEntry& e : FEntries)
        if (SidesDiffer(FSides, e.Old, e.New))
            return true;
    return false;
}

void TBoundsCmd::AddBounds(TWireComponent* ACom, const QRectF& AOld, const QRectF& ANew)
{
    if (!ACom)
        return;
    // As in TPropertyCmd: a group freed since leaves the guard empty.
    QObject* parent = ACom->ParentGroup();
    // Entries keep an index into FPaths instead of a path each. A path is compared with the last
    // one only: components in groups P, P, Q, P give the paths P, Q, P and the indexes 0, 0, 1, 2.
    // A repeated path costs a little room and changes nothing.
    if (FPaths.isEmpty() || !parent || FLastParent.data() != parent) {
        FLastParent = parent;
        const QString path = ACom->GetGroupPathToRootGroup();
        if (FPaths.isEmpty() || FPaths.constLast() != path)
            FPaths << path;
    }
    FEntries.push_back(TEntry{int(FPaths.size()) - 1, ACom->ID(), AOld, ANew});
}

bool TBoundsCmd::CanApply() const
{
    return AllOnPage(Canvas(), FEntries, [this](const TEntry& e) { return std::pair(FPaths.at(e.Path), e.ControlID); });
}

QStringList TBoundsCmd::Keys() const
{
    QStringList keys;
    keys.reserve(qsizetype(FEntries.size()));
    for (const TEntry& e : FEntries)
        keys << ComKey(FPaths.at(e.Path), e.ControlID);
    return keys;
}

// Writes only the sides in the mask, so a step that moved components leaves their present size
// alone. The look-ups of the recording are dropped first, and components no longer found are
// skipped.
void TBoundsCmd::Apply(bool AOld)
{
    IPageWorkerCanvas* worker = Canvas();
    if (!worker || FEntries.empty())
        return;
    FLastParent = nullptr;
    QStringList ids;
    ids.reserve(qsizetype(FEntries.size()));
    TComLookup lookup(worker);
    for (const TEntry& e : FEntries) {
        ids << e.ControlID;
        TWireComponent* com = lookup.Find(FPaths.at(e.Path), e.ControlID);
        if (!com)
            continue;
        const QRectF& r = AOld ? e.Old : e.New;
        if (FSides & BsX)
            com->SetX(float(r.x()));
        if (FSides & BsY)
            com->SetY(float(r.y()));
        if (FSides & BsWidth)
            com->SetWidth(float(r.width()));
        if (FSides & BsHeight)
            com->SetHeight(float(r.height()));
        // Sent once after all sides are set, so that listeners see the finished rectangle and not
        // one that has moved but not yet been resized.
        com->DispatchEvent(std::make_unique<TWireComBoundsChangeMessage>());
    }
    // As a property step does: the touched components end up selected, in the group of
    // the last one.
    if (!IsFirstRun())
        worker->SelComsInSpecifiedGroup(FPaths.at(FEntries.back().Path), ids.join(QLatin1Char(',')));
}

// ---- TPageClipAreaCmd ----

void TPageClipAreaCmd::Undo()
{
    if (IPageWorkerCanvas* canvas = Canvas())
        canvas->SetPageClipArea(FOld);
}

void TPageClipAreaCmd::Redo()
{
    if (IPageWorkerCanvas* canvas = Canvas())
        canvas->SetPageClipArea(FNew);
}

// ---- TColorCmd ----

bool TColorCmd::IsValid() const
{
    return std::any_of(FList.begin(), FList.end(), [](const TEntry& e) { return e.Old != e.New; });
}

void TColorCmd::AddColor(TWireComponent* ACom, quint32 AOld, quint32 ANew)
{
    if (ACom)
        FList.push_back({ComKey(ACom), AOld, ANew});
}

// The last line matters for an empty list, which has no key to fail on: it still needs a bound
// canvas to be applicable.
bool TColorCmd::CanApply() const
{
    for (const TEntry& e : FList)
        if (!ComOfKey(e.Key))
            return false;
    return Canvas() != nullptr;
}

// Sets the colour and sends the change under the name "Color", so listeners are told of undo and
// redo as well. Unlike a property step, this one leaves the selection as it is.
void TColorCmd::Apply(bool AOld)
{
    for (const TEntry& e : FList)
        if (TWireComponent* com = ComOfKey(e.Key)) {
            const quint32 value = AOld ? e.Old : e.New;
            com->SetColor(TAlphaColor(value));
            com->DispatchEvent(std::make_unique<TWireComPropertyChangeMessage>(QStringLiteral("Color"),
                                                                               QVariant::fromValue(value), nullptr, false));
        }
}

// ---- TComStateCmd ----

void TComStateCmd::AddState(TWireComponent* ACom, const QString& APropName, const QString& AStateType, bool AOldExists,
                            const QVariant& AOldValue, bool ANewExists, const QVariant& ANewValue)
{
    FList.push_back({ComKey(ACom), APropName, AStateType, AOldExists, AOldValue, ANewExists, ANewValue});
}

bool TComStateCmd::CanApply() const
{
    return AllOnPage(Canvas(), FList, [](const TStateEntry& e) {
        QString path, id;
        ParseKey(e.Key, path, id);
        return std::pair(path, id);
    });
}

void TComStateCmd::Apply(bool AOld)
{
    IPageWorkerCanvas* worker = Canvas();
    if (!worker)
        return;
    TComLookup lookup(worker);
    QStringList ids;
    QString lastPath;
    for (const TStateEntry& e : FList) {
        QString path, id;
        ParseKey(e.Key, path, id);
        lastPath = path;
        ids << id;
        TWireComponent* com = lookup.Find(path, id);
        if (!com)
            continue;
        TWireComState state(e.PropName, e.StateType);
        // Whether the state existed travels as the checked flag next to the value. Undoing a state
        // that was not there before thus passes false, which a value alone could not express.
        state.SetIsChecked(AOld ? e.OldExists : e.NewExists);
        state.SetValue(AOld ? e.OldValue : e.NewValue);
        com->States()->UpdateItem(&state);
        // Those that follow the component's states (a repeater's other cells) follow undo too.
        com->DispatchEvent(std::make_unique<TWireComStateChangedMessage>(&state));
    }
    if (!ids.isEmpty() && !IsFirstRun())
        worker->SelComsInSpecifiedGroup(lastPath, ids.join(QLatin1Char(',')));
}

// ---- TAddCmd, TDeleteCmd ----

bool TAddCmd::CanApply() const
{
    // The components are not expected on the page yet, so only the groups that will take them are
    // looked for. A delete step, in contrast, needs the components themselves.
    IPageWorkerCanvas* worker = Canvas();
    if (!worker)
        return false;
    TComLookup lookup(worker);
    for (const TComEntry& e : FList)
        if (!lookup.Group(e.GroupPath))
            return false;
    return true;
}

bool TDeleteCmd::CanApply() const
{
    return AllOnPage(Canvas(), Entries(), [](const TComEntry& e) { return std::pair(e.GroupPath, e.ControlID); });
}

// Takes the recorded components off the page. When they are exactly the children of the root
// group, one whole-page delete does it. Otherwise they are gathered into batches by parent group,
// and the batches are deleted in turn with a fresh check before each one after the first.
void TAddCmd::DeleteEntries()
{
    IPageWorkerCanvas* worker = Canvas();
    if (!worker)
        return;
    // Entries that name every child of the root group: one pass, as deleting a whole
    // selection of the page does (one at a time renumbers the page once per component).
    TWireGroup* root = worker->RootGroup();
    // The whole-page delete acts on a selection only (it serves the delete command too):
    // with nothing selected the entries go one group at a time instead, or the undo of an
    // insertion would silently leave the component on the page.
    bool allOfRoot = root && !FList.empty() && int(FList.size()) == root->Count() && root->CanDeleteChildCom();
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
        root->DeleteAllComs(false);
    } else {
        // The components of each group go together (a group renumbers once). A component
        // found among the children of its entry's group is one of them; whether it is a
        // child of another group is asked of a set of that group's children, taken once
        // per group: asking the list would walk the siblings once per component.
        const auto childrenOf = [](const TWireGroup* AGroup) {
            return QSet<TWireComponent*>(AGroup->Items().cbegin(), AGroup->Items().cend());
        };
        TComLookup lookup(worker);
        QHash<TWireGroup*, QSet<TWireComponent*>> children;
        QList<QPair<TWireGroup*, TWireComList>> batches;
        for (const TComEntry& e : FList) {
            TWireComponent* com = lookup.Find(e.GroupPath, e.ControlID);
            TWireGroup* from = com ? com->ParentGroup() : nullptr;
            if (!from)
                continue;
            // The look-up may give a component whose parent is not the group its entry names. It
            // is then accepted only if that parent really lists it among its children.
            if (from != lookup.Group(e.GroupPath)) {
                auto known = children.find(from);
                if (known == children.end())
                    known = children.insert(from, childrenOf(from));
                if (!known->contains(com))
                    continue;
            }
            // Only neighbouring entries are joined. As the list is sorted by z-order and not by
            // group, entries from A, A, B, A make three batches, and the later batch for A is
            // checked again before it is deleted.
            if (batches.isEmpty() || batches.last().first != from)
                batches.append(qMakePair(from, TWireComList()));
            batches.last().second.append(com);
        }
        // Guarded pointers, since deleting one batch may free a group that a later batch belongs
        // to. The guard then reads as null and that batch is skipped.
        QList<QPointer<TWireGroup>> groups;
        for (const auto& b : batches)
            groups.append(b.first);
        for (int i = 0; i < batches.size(); ++i) {
            if (!groups[i])
                continue; // dissolved by an earlier batch
            // The first batch finds the page as checked above; a later one after earlier
            // deletions, which may have dissolved groups and moved their children.
            TWireComList alive;
            if (i == 0) {
                alive = batches[i].second;
            } else {
                // The component pointers are only compared by address with the present children
                // and not followed, because an earlier batch may have freed the objects they point
                // to.
                const QSet<TWireComponent*> now = childrenOf(groups[i]);
                for (TWireComponent* c : batches[i].second)
                    if (now.contains(c))
                        alive.append(c);
            }
            groups[i]->DeleteComs2(alive, FAutoUnGroup);
        }
    }
    if (TWireGroup* active = worker->ActiveGroup())
        active->SelNone(true);
}

// Makes the components from their XML, group by group, and selects them unless this is the first
// run. Z-order notices of the first entry's group are held back meanwhile and sent once at the
// end.
void TAddCmd::CreateEntries()
{
    IPageWorkerCanvas* worker = Canvas();
    if (!worker || FList.empty())
        return;
    if (IsFirstRun()) {
        // Pushed once its components stand (made on the page by the insertion itself): there
        // is nothing to make, and the components stay as they were made.
        TComLookup lookup(worker);
        if (std::all_of(FList.begin(), FList.end(),
                        [&](const TComEntry& e) { return lookup.Find(e.GroupPath, e.ControlID) != nullptr; }))
            return;
    }
    // An empty identifier asks for the group at the path itself. If it is not a group the pointer
    // is null, and the creation goes on without holding notices back.
    TWireGroup* first = qobject_cast<TWireGroup*>(worker->GetComByGroupIDPath(FList.front().GroupPath, QString(), false));
    if (first)
        first->SetIsStopZOrdeChangedNotify(true);
    QList<TWireComponent*> created;
    QStringList ids;
    // Held until the function ends. The history knows the components by their recorded
    // identifiers, so those made again must carry the same ones or later steps would not find
    // them.
    const TKeepControlIDs sameComponents;
    // Runs of entries of one group are created in one pass (each pass reorders the group).
    QString path, xml;
    const auto flush = [&] {
        if (!xml.isEmpty())
            worker->CreateComInSpecifiedGroup(path, xml, &created);
        xml.clear();
    };
    for (const TComEntry& e : FList) {
        // Flushed before path changes, because flush creates the gathered XML in the group path
        // still names. Entries with the paths P, P, Q are thus made in two passes, the second by
        // the flush after the loop.
        if (e.GroupPath != path)
            flush();
        path = e.GroupPath;
        xml += EntryXml(e);
        ids << e.ControlID;
    }
    flush();
    if (first) {
        first->NotificationComsAdd(created);
        first->SetIsStopZOrdeChangedNotify(false);
        first->NotificationComsZOrderChanged();
    }
    if (!ids.isEmpty() && !IsFirstRun())
        worker->SelComsInSpecifiedGroup(FList.back().GroupPath, ids.join(QLatin1Char(',')));
}

// Records an in-place change as a removal of the old element followed by an addition of the new
// one. Undo runs them backwards, so the new component goes before the old one returns. Automatic
// ungrouping is off for both, so the moment between them does not dissolve the group around the
// component.
void AddReplacedRecord(TCmdArray& AStep, TWireComponent* ACom, const QString& ABefore)
{
    const QString after = ComponentXmlText(ACom);
    if (after == ABefore)
        return;
    auto gone = std::make_unique<TDeleteCmd>();
    gone->SetIsAutoUnGroup(false);
    gone->AddComponent(ACom, ABefore);
    auto made = std::make_unique<TAddCmd>();
    made->SetIsAutoUnGroup(false);
    made->AddComponent(ACom, after);
    AStep.AddCommand(std::move(gone));
    AStep.AddCommand(std::move(made));
}

// ---- TWorkedOutPropertyCmd ----

void TWorkedOutPropertyCmd::Make()
{
    // From here on Undo is a step of the history and may select the components. Before this point
    // it only takes the worked-out change back ahead of the push.
    FMade = true;
    TPropertyCmd::Make();
}

void TWorkedOutPropertyCmd::Undo()
{
    if (FMade) {
        TPropertyCmd::Undo();
        return;
    }
    // Taking the work back before the push: the user's selection stays.
    const bool selects = IsAutoSelected();
    SetIsAutoSelected(false);
    const auto restore = qScopeGuard([&] { SetIsAutoSelected(selects); });
    TPropertyCmd::Undo();
}

// ---- TReplaceCmd ----

TReplaceCmd::TReplaceCmd(TWireComponent* ACom, const QString& ABefore, const QString& AAfter)
    : FKey(ComKey(ACom)), FBefore(ABefore), FAfter(AAfter)
{
}

bool TReplaceCmd::CanApply() const
{
    TWireComponent* com = ComOfKey(FKey);
    return com && com->ParentGroup();
}

// Swaps the component for one built from the given element, in the same parent and under the same
// identifier. On the first run nothing is done if the component already matches the element.
void TReplaceCmd::Apply(const QString& AXml)
{
    TWireComponent* com = ComOfKey(FKey);
    TWireGroup* parent = com ? com->ParentGroup() : nullptr;
    if (!parent)
        return;
    // Pushed once the change stands: the component the user works on stays itself.
    if (IsFirstRun() && ComponentXmlText(com) == AXml)
        return;
    // Noted before the deletion, and the component is taken out of the selection first, so that
    // the selection list does not keep a pointer to a deleted object. The new component takes its
    // place there afterwards.
    const bool selected = parent->SelItems().contains(com);
    if (selected)
        parent->RemoveComToSelItems(com);
    parent->DeleteCom2(com, false, false);
    TWireComList made;
    {
        // FKey is fixed when the command is made, so the replacement has to keep the identifier in
        // its XML for the next undo or redo to find it.
        const TKeepControlIDs keep;
        parent->CreateComItemsByXMLStr(QStringLiteral("<Sheet>") + AXml + QStringLiteral("</Sheet>"), &made,
                                       QPointF(0, 0), TCreateComFromXMLZOrderMode::zmForceEqual, false);
    }
    if (selected && !made.isEmpty()) {
        parent->AddComToSelItems(made.first());
        parent->SelCurrentItems();
    }
    if (IPageWorkerCanvas* canvas = Canvas())
        canvas->RefreshSelFrame();
}

// ---- TLockCmd, TLockSizeCmd ----

void TLockCmd::Lock(TWireComponent* ACom, bool ARepaint)
{
    ACom->SetIsLocked(true, true);
    if (ARepaint)
        ACom->update();
}

void TLockCmd::UnLock(TWireGroup*, TWireComponent* ACom)
{
    // Made for the first time, an unlock leaves the selection as the user has it; undo and
    // redo select what they unlock.
    ACom->SetIsLocked(false, !IsFirstRun());
}

void TLockSizeCmd::Lock(TWireComponent* ACom, bool ARepaint)
{
    ACom->SetSizeLocked(true);
    if (ARepaint)
        ACom->update();
}

void TLockSizeCmd::UnLock(TWireGroup*, TWireComponent* ACom)
{
    ACom->SetSizeLocked(false);
}

void TLockCmd::Apply(bool AUndo)
{
    IPageWorkerCanvas* worker = Canvas();
    if (!worker)
        return;
    // The command's kind and the direction decide together: redo of a lock and undo of an unlock
    // both lock, while undo of a lock and redo of an unlock both unlock.
    const bool lock = (FLockType == TLockType::LtLock) != AUndo;
    QStringList found;
    TComLookup lookup(worker);
    for (const TComEntry& e : FList) {
        TWireComponent* com = lookup.Find(e.GroupPath, e.ControlID);
        if (!com)
            continue;
        found << e.ControlID;
        if (lock)
            Lock(com, !AUndo);
        else
            UnLock(worker->ActiveGroup(), com);
    }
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
    if (AOldZOrder == ANewZOrder)
        return;
    FContentList.push_back(TOrderEntry{AGroupPath, AControlID, AOldZOrder, ANewZOrder});
}

void TOrderCmd::Apply(bool AUndo)
{
    IPageWorkerCanvas* worker = Canvas();
    if (!worker)
        return;
    struct TPlace {
        TWireComponent* Com;
        int To;
    };
    std::vector<TPlace> places;
    QStringList ids;
    for (const TOrderEntry& e : FContentList) {
        TWireComponent* com = worker->GetComByGroupIDPath(e.GroupPath, e.ControlID, false);
        // One missing component ends the whole step. All are looked up before the first is moved,
        // so the order on the page is still untouched at this point.
        if (!com || !com->ParentGroup())
            return;
        places.push_back(TPlace{com, AUndo ? e.OldOrder : e.NewOrder});
        ids << e.ControlID;
    }
    // All leave their places for the top first, then each takes its own, lowest first: moved
    // one by one, each would shift those placed before it.
    for (const TPlace& p : places)
        p.Com->DoChangeZOrder(p.Com->ParentGroup()->Count() - 1);
    // Take A, B, C, D at 0 to 3, with A going to 2 and B to 0. Sent to the top in turn they leave
    // C, D, A, B. Then B takes 0, giving B, C, D, A, and A takes 2, giving B, C, A, D.
    std::stable_sort(places.begin(), places.end(), [](const TPlace& a, const TPlace& b) { return a.To < b.To; });
    for (const TPlace& p : places)
        p.Com->DoChangeZOrder(p.To);
    if (!FContentList.empty() && !IsFirstRun())
        worker->SelComsInSpecifiedGroup(FContentList.back().GroupPath, ids.join(QLatin1Char(',')));
}

bool IsBoundsPropName(const QString& APropName)
{
    return APropName.compare(QLatin1String("X"), Qt::CaseInsensitive) == 0
        || APropName.compare(QLatin1String("Y"), Qt::CaseInsensitive) == 0
        || APropName.compare(QLatin1String("Width"), Qt::CaseInsensitive) == 0
        || APropName.compare(QLatin1String("Height"), Qt::CaseInsensitive) == 0;
}

// ---- TGroupCmd ----

void TGroupCmd::SetGroupCom(TWireComponent* ACom)
{
    FGroupComKey = ComKey(ACom);
    if (auto* g = qobject_cast<TWireGroup*>(ACom))
        FMasterID = g->MasterID();
}

// Keeps the members sorted by the z-order they have now, before they are grouped. Dissolve relies
// on this when it puts them back from the lowest up.
void TGroupCmd::AddMember(TWireComponent* ACom)
{
    if (!ACom)
        return;
    TComEntry e;
    e.CtrlName = ACom->TypeID();
    e.GroupPath = ACom->GetGroupPathToRootGroup();
    e.ControlID = ACom->ID();
    e.ZOrder = ACom->ZOrder();
    auto it = FList.begin();
    while (it != FList.end() && it->ZOrder <= e.ZOrder)
        ++it;
    FList.insert(it, std::move(e));
}

void TGroupCmd::Undo()
{
    switch (FGroupType) {
    case TGroupType::GtGroup: Dissolve(false); break;
    case TGroupType::GtUnGroup: Regroup(false); break;
    case TGroupType::GtEditGroup: SetEditing(false); break;
    case TGroupType::GtUnEditGroup: SetEditing(true); break;
    case TGroupType::GtMaster: Dissolve(true); break;
    case TGroupType::GtUnMaster: Regroup(true); break;
    }
}

void TGroupCmd::Redo()
{
    switch (FGroupType) {
    case TGroupType::GtGroup: Regroup(false); break;
    case TGroupType::GtUnGroup: Dissolve(false); break;
    case TGroupType::GtEditGroup: SetEditing(true); break;
    case TGroupType::GtUnEditGroup: SetEditing(false); break;
    case TGroupType::GtMaster: Regroup(true); break;
    case TGroupType::GtUnMaster: Dissolve(true); break;
    }
}

// Groups the members again by selecting them and letting the canvas group its selection. All of
// them must be found in the parent of the first, or no group is made.
void TGroupCmd::Regroup(bool AMaster)
{
    IPageWorkerCanvas* canvas = Canvas();
    TWireGroup* active = canvas ? canvas->ActiveGroup() : nullptr;
    if (!active || FList.empty())
        return;
    active->SelNone(false);
    // Members are selected where they lie (their group is the active one when the step
    // was recorded; an undo of an edit step before this one made it so again).
    TWireComponent* first = canvas->GetComByGroupIDPath(FList.front().GroupPath, FList.front().ControlID, false);
    if (!first || !first->ParentGroup())
        return;
    TWireGroup* owner = first->ParentGroup();
    owner->SelOneItem(first);
    for (size_t i = 1; i < FList.size(); ++i) {
        TWireComponent* c = canvas->GetComByGroupIDPath(FList[i].GroupPath, FList[i].ControlID, false);
        if (!c || c->ParentGroup() != owner)
            return;
        owner->AddComToSelItems(c);
    }
    owner->SelCurrentItems();
    canvas->RefreshSelFrame();
    QString path, id;
    ParseKey(FGroupComKey, path, id);
    if (AMaster) {
        TWireGroup* m = canvas->DoMaster(id);
        // Only a first run without a master identifier asks for a new master page. Later runs take
        // the other branch and give the instance its recorded master back, so redo does not make a
        // second page.
        if (m && IsFirstRun() && FMasterID.isEmpty()) {
            // A new master instance: it gets its master page, which the step keeps from now on.
            canvas->NewMasterMade(m);
            SetGroupCom(m);
        } else if (m) {
            m->SetMasterID(FMasterID);
        }
    } else if (TWireGroup* group = canvas->DoGroup(id); group && id.isEmpty()) {
        // Made for the first time without a name asked for: the group keeps the one it got.
        SetGroupCom(group);
    }
}

void TGroupCmd::Dissolve(bool AMaster)
{
    IPageWorkerCanvas* canvas = Canvas();
    auto* group = qobject_cast<TWireGroup*>(ComOfKey(FGroupComKey));
    if (!canvas || !group || !group->ParentGroup())
        return;
    // Taken before ungrouping, since the group is no longer there to ask afterwards.
    TWireGroup* owner = group->ParentGroup();
    owner->SelOneItem(group);
    if (AMaster)
        canvas->DoUnMaster(true, nullptr);
    else
        canvas->DoUnGroup(true, nullptr);
    // Only the undo of a grouping goes on to restore places. For a redo of an ungroup or unmaster,
    // the order the canvas gives the freed components is the wanted result.
    if (FGroupType != TGroupType::GtGroup && FGroupType != TGroupType::GtMaster)
        return;
    // The members were taken from places that need not have been next to each other.
    bool moved = false;
    // The list runs from the lowest place up, so a member once placed is not shifted by the next:
    // with recorded places 1 and 4, the first goes to 1 and the second is then put above it.
    for (const TComEntry& e : FList)
        if (TWireComponent* c = canvas->GetComByGroupIDPath(e.GroupPath, e.ControlID, false);
            c && c->ParentGroup() == owner && c->ZOrder() != e.ZOrder) {
            c->DoChangeZOrder(e.ZOrder);
            moved = true;
        }
    if (moved)
        owner->SelCurrentItems();
}

void TGroupCmd::SetEditing(bool AEnter)
{
    IPageWorkerCanvas* canvas = Canvas();
    auto* group = qobject_cast<TWireGroup*>(ComOfKey(FGroupComKey));
    if (!canvas || !group)
        return;
    if (AEnter)
        canvas->DoEditGroup(group, nullptr);
    else
        canvas->DoEndEditGroup(group, nullptr);
}

// ---- TDissolveCmd ----

TDissolveCmd::TDissolveCmd(TWireGroup* AContainer, bool AMaster) : FMaster(AMaster)
{
    // The container's whole element, children included, is taken while it still stands, because
    // undo rebuilds it from this text. Automatic ungrouping is off so that exchanging container
    // and children does not dissolve the group that holds them.
    FContainer.SetIsAutoUnGroup(false);
    FContainer.AddComponent(AContainer, ComponentXmlText(AContainer));
    FFreed.SetIsAutoUnGroup(false);
}

void TDissolveCmd::SetPageWorker(QObject* AWorker)
{
    TCommandBase::SetPageWorker(AWorker);
    FContainer.SetPageWorker(AWorker);
    FFreed.SetPageWorker(AWorker);
}

// Only the container has to be on the page. The list of freed components is filled by Redo, so
// there is nothing in it to check before the first run.
bool TDissolveCmd::CanApply() const
{
    return FContainer.CanApply();
}

void TDissolveCmd::Compact()
{
    FContainer.Compact();
    FFreed.Compact();
}

void TDissolveCmd::Redo()
{
    IPageWorkerCanvas* canvas = Canvas();
    const TComEntry& e = FContainer.Entries().front();
    auto* container = canvas ? qobject_cast<TWireGroup*>(canvas->GetComByGroupIDPath(e.GroupPath, e.ControlID, false))
                             : nullptr;
    if (!container || !container->ParentGroup())
        return;
    // The canvas ungroups what is selected, so the container has to be the one selected item
    // before the call.
    container->ParentGroup()->SelOneItem(container);
    QList<TWireComponent*> freed;
    if (FMaster)
        canvas->DoUnMaster(true, &freed);
    else
        canvas->DoUnGroup(true, &freed);
    // Filled anew by each redo with the components that run has freed. They go in without content,
    // since undo only has to delete them and the container's element brings them back.
    FFreed.ClearEntries();
    for (TWireComponent* c : freed)
        FFreed.AddComponent(c, QString());
}

// The freed components go first and then the container is made with its children inside. The other
// way round, both sets would be on the page at once under the same identifiers.
void TDissolveCmd::Undo()
{
    FFreed.Undo();
    FContainer.Undo();
}

// ---- TEditGroupCmd ----

void TEditGroupCmd::Enter(const QString& AKey)
{
    IPageWorkerCanvas* canvas = Canvas();
    auto* group = qobject_cast<TWireGroup*>(ComOfKey(AKey));
    if (!canvas || !group)
        return;
    canvas->DoEditGroup(group, nullptr);
    // Entering goes on into the groups that are edited with their parent: undo leaves the
    // innermost one that the first run ended in.
    if (IsFirstRun() && FUnEditGroupKey.isEmpty() && canvas->ActiveGroup())
        FUnEditGroupKey = ComKey(canvas->ActiveGroup());
}

void TEditGroupCmd::Leave(const QString& AKey)
{
    IPageWorkerCanvas* canvas = Canvas();
    if (auto* group = qobject_cast<TWireGroup*>(ComOfKey(AKey)); canvas && group)
        canvas->DoEndEditGroup(group, nullptr);
}

void TEditGroupCmd::Undo()
{
    if (FEditGroupType == TEditGroupType::egtEditGroup)
        Leave(FUnEditGroupKey);
    else
        Enter(FEditGroupKey);
}

void TEditGroupCmd::Redo()
{
    if (FEditGroupType == TEditGroupType::egtEditGroup)
        Enter(FEditGroupKey);
    else
        Leave(FUnEditGroupKey);
}

// ---- TInteractiveCmd ----

namespace {
TInteractiveTarget* FirstTargetOf(const TInteractiveEvent* AEvent)
{
    if (!AEvent || AEvent->FBehaviourItems.empty() || AEvent->FBehaviourItems.front()->FTargetItems.empty())
        return nullptr;
    return AEvent->FBehaviourItems.front()->FTargetItems.front().get();
}
} // namespace

// Holds a copy of the data before the edit, to be exchanged with the entry's data later. It also
// notes by name the event, target and command the interaction panel showed, as pointers would not
// outlive the exchange.
TInteractiveCmd::TInteractiveCmd(TWireComponent* ACom, const TInteractiveData& AOldData, const TInteractiveEntry* AEntry)
{
    AOldData.AssignTo(&FHeld);
    if (AEntry)
        FEntryTitle = AEntry->FTitle;
    if (!ACom)
        return;
    FComID = ACom->ID();
    FLastEntryIndex = std::max(0, ACom->LastInteractiveRec.EntryIndex);
    // Where the interaction panel stood: kept so that undo and redo show the same spot.
    const TInteractiveRecord& rec = ACom->LastInteractiveRec;
    TInteractiveEntries* entries = ACom->InteractiveEntries();
    const TInteractiveData* first = entries->Count() > 0 ? &entries->Item(0)->FData : nullptr;
    const TInteractiveEvent* event = nullptr;
    const TInteractiveTarget* target = nullptr;
    // The event shown last is preferred, then the first event of the first entry. Where neither
    // exists the names stay empty, and a later exchange restores no event.
    if (rec.Event) {
        FLastEventType = rec.Event->FEventType;
        target = rec.Target;
    } else if (first && !first->FEventItems.Items.empty()) {
        FLastEventType = first->FEventItems.Items.front()->FEventType;
    } else {
        return;
    }
    // Without a recorded target, the first target of that event type in the first entry stands in.
    // If there is none, the type is cleared too, so that no half-filled spot is kept.
    if (!target) {
        event = first ? first->GetEvent(FLastEventType) : nullptr;
        target = FirstTargetOf(event);
        if (!target) {
            FLastEventType.clear();
            return;
        }
    }
    FLastTargetID = target->FTargetID;
    if (rec.Event && rec.Target && rec.Command)
        FLastCmdName = rec.Command->FCmdName;
    else if (!target->FCommandItems.Items.empty())
        FLastCmdName = target->FCommandItems.Items.front()->FCmdName;
}

bool TInteractiveCmd::CanApply() const
{
    IPageWorkerCanvas* canvas = Canvas();
    TWireComponent* com = canvas && canvas->RootGroup() ? canvas->RootGroup()->GetComByID(FComID, true) : nullptr;
    if (!com)
        return false;
    TInteractiveEntries* entries = com->InteractiveEntries();
    for (int i = 0; i < entries->Count(); ++i)
        if (entries->Item(i)->FTitle == FEntryTitle)
            return true;
    return false;
}

// Swaps the two states, so one routine serves both undo and redo: after each run the command holds
// what the entry held before. The event objects change hands without being copied, so pointers to
// them stay good.
void TInteractiveCmd::ExchangeWith(TInteractiveData& AData)
{
    AData.FEventItems.Items.swap(FHeld.FEventItems.Items);
    AData.FTitle.swap(FHeld.FTitle);
}

void TInteractiveCmd::Exchange()
{
    IPageWorkerCanvas* canvas = Canvas();
    TWireComponent* com = canvas && canvas->RootGroup() ? canvas->RootGroup()->GetComByID(FComID, true) : nullptr;
    if (!com)
        return;
    TInteractiveEntries* entries = com->InteractiveEntries();
    for (int i = 0; i < entries->Count(); ++i) {
        TInteractiveEntry* entry = entries->Item(i);
        if (entry->FTitle != FEntryTitle)
            continue;
        ExchangeWith(entry->FData);
        // Stops at the first entry with the title. Going on could swap the same held data into a
        // second entry of that name.
        break;
    }
    // Built again from the stored names, because the old record may point at event objects that
    // have just moved into the command. If the entry index is past the end, only the index is set
    // and the pointers stay empty.
    TInteractiveRecord rec;
    rec.EntryIndex = FLastEntryIndex;
    if (FLastEntryIndex < entries->Count()) {
        const TInteractiveData& data = entries->Item(FLastEntryIndex)->FData;
        rec.Event = data.GetEvent(FLastEventType);
        if (rec.Event && !rec.Event->FBehaviourItems.empty()) {
            rec.Behaviour = rec.Event->FBehaviourItems.front().get();
            rec.Target = data.FindTarget(FLastEventType, FLastTargetID);
            if (rec.Target)
                rec.Command = rec.Target->FCommandItems.FindByName(FLastCmdName);
        }
    }
    com->LastInteractiveRec = rec;
    TWireGroup* parent = com->ParentGroup();
    // The component is selected alone so the panel shows its interactions. If it is already the
    // only one selected, nothing is done.
    if (parent && !IsFirstRun() && (!com->IsSelected() || parent->SelItems().size() > 1))
        parent->SelOneItem(com);
    canvas->UpdateInteractiveFaceData();
}

// ---- TMultiPanelAddCmd, TMultiPanelDelCmd ----

void TMultiPanelAddCmd::AddComponent(TWireComponent* ACom, const QString& AContent)
{
    if (!ACom)
        return;
    TComponentCommandBase::AddComponent(ACom, AContent);
    // The entry just made names the sub-panel's own parent group.
    for (TComEntry& e : FList)
        if (e.ControlID == ACom->ID())
            e.GroupPath = ACom->ParentGroup() ? ACom->ParentGroup()->ID() : QString();
}

// Finds the panel component by identifier from the root at each use, as it may have been deleted
// and made again by other steps. A result that is not a group counts as not found.
TWireGroup* TMultiPanelAddCmd::MultiPanel() const
{
    IPageWorkerCanvas* canvas = Canvas();
    TWireGroup* root = canvas ? canvas->RootGroup() : nullptr;
    return root ? qobject_cast<TWireGroup*>(root->GetComByID(FParentGroupID, true)) : nullptr;
}

// Deletes the recorded items wherever they lie inside the panel component, refreshes it once after
// the last, and leaves the panel component itself selected.
void TMultiPanelAddCmd::DeletePanels()
{
    TWireGroup* multi = MultiPanel();
    if (!multi)
        return;
    for (const TComEntry& e : FList) {
        TWireComponent* com = multi->GetComByID(e.ControlID, true);
        if (com && com->ParentGroup())
            com->ParentGroup()->DeleteCom2(com, false, false);
    }
    if (auto* panels = dynamic_cast<IMultiPanelRefresh*>(multi))
        panels->RefreshPanels();
    if (TWireGroup* parent = multi->ParentGroup()) {
        parent->SelOneItem(multi);
        if (IPageWorkerCanvas* canvas = Canvas())
            canvas->RefreshSelFrame();
    }
}

void TMultiPanelAddCmd::CreatePanels()
{
    TWireGroup* multi = MultiPanel();
    if (!multi)
        return;
    for (const TComEntry& e : FList) {
        // An entry names its parent by identifier alone. If that is the panel component itself it
        // is used directly; otherwise the parent is looked for among the groups inside it, and an
        // entry whose parent is gone is skipped.
        TWireGroup* target = e.GroupPath == FParentGroupID ? multi
                                                            : qobject_cast<TWireGroup*>(multi->GetComByID(e.GroupPath, true));
        if (!target)
            continue;
        target->CreateComItemsByXMLStr(QStringLiteral("<controls>") + EntryXml(e) + QStringLiteral("</controls>"),
                                       nullptr, QPointF(0, 0), TCreateComFromXMLZOrderMode::zmForceEqual, false);
    }
    if (auto* panels = dynamic_cast<IMultiPanelRefresh*>(multi))
        panels->RefreshPanels();
    if (TWireGroup* parent = multi->ParentGroup())
        parent->SelOneItem(multi);
}

// ---- TTranstateToRepeaterCmd ----

TTranstateToRepeaterCmd::TTranstateToRepeaterCmd(const QString& ARepeatParentID, const QString& AOldEditGroupID,
                                                 const QString& AOldData, const QString& ARepeatData,
                                                 const QStringList& ASelComIDs, const QString& ARepeatID)
    : FGroupID(ARepeatParentID), FRepeatID(ARepeatID), FOldData(AOldData), FRepeatData(ARepeatData),
      FSelComIDs(ASelComIDs), FOldEditGroupID(AOldEditGroupID)
{
}

// The root is compared directly, because the look-up below searches inside it.
TWireGroup* TTranstateToRepeaterCmd::HoldingGroup() const
{
    IPageWorkerCanvas* canvas = Canvas();
    TWireGroup* root = canvas ? canvas->RootGroup() : nullptr;
    if (!root || FGroupID == root->ID())
        return root;
    return qobject_cast<TWireGroup*>(root->GetComByID(FGroupID, true));
}

// Enters or leaves groups until the wanted one is being edited. Undo and redo use it so that the
// selection they make afterwards falls in the group the user was in at the time.
void TTranstateToRepeaterCmd::RestoreEditState(const QString& AGroupID)
{
    IPageWorkerCanvas* canvas = Canvas();
    TWireGroup* root = canvas ? canvas->RootGroup() : nullptr;
    if (!root)
        return;
    TWireGroup* target = AGroupID == root->ID() ? root : qobject_cast<TWireGroup*>(root->GetComByID(AGroupID, true));
    if (!target)
        return;
    // Walk one group at a time between the active group and the target; a step that does
    // not move the active group, or more steps than there are levels, ends the walk.
    int depth = 0;
    for (TWireGroup* g = target; g; g = g->ParentGroup())
        ++depth;
    for (TWireGroup* active = canvas->ActiveGroup(); active; ++depth) {
        if (active == target || active->ID() == AGroupID || depth > 2 * TWireGroup::kMaxNestingDepth)
            return;
        bool inside = false;
        // If the target is above the active group, the way there is to leave the active one.
        // Otherwise the walk goes downwards.
        for (TWireGroup* g = active->ParentGroup(); g; g = g->ParentGroup())
            inside = inside || g == target;
        if (inside) {
            canvas->DoEndEditGroup(active, nullptr);
        } else {
            TWireGroup* step = target;
            // Climbs from the target to the child of the active group that contains it. With the
            // root active and the target C in B in A, this finds A; the next turns find B and then
            // C.
            while (step->ParentGroup() && step->ParentGroup() != active)
                step = step->ParentGroup();
            // The climb reached the top without meeting the active group, so the target lies on
            // another branch and is entered directly.
            if (!step->ParentGroup() && step != target)
                step = target;
            canvas->DoEditGroup(step, nullptr);
        }
        TWireGroup* now = canvas->ActiveGroup();
        if (now == active)
            return;
        active = now;
    }
}

// Deletes the repeater, makes the components again from their old sheet, and then returns to the
// group edited before the conversion. The selection comes last, since it needs both the components
// and the right active group.
void TTranstateToRepeaterCmd::Undo()
{
    IPageWorkerCanvas* canvas = Canvas();
    TWireGroup* holder = HoldingGroup();
    if (!canvas || !holder)
        return;
    if (TWireComponent* repeater = holder->GetComByID(FRepeatID, false))
        holder->DeleteCom2(repeater, false, false);
    TWireComList created;
    holder->CreateComItemsByXMLStr(FOldData, &created, QPointF(0, 0), TCreateComFromXMLZOrderMode::zmForceEqual, false);
    holder->NotificationComsAdd(created);
    RestoreEditState(FOldEditGroupID);
    TWireGroup* active = canvas->ActiveGroup();
    if (!active)
        return;
    active->SelNone(false);
    for (const QString& id : FSelComIDs)
        if (TWireComponent* c = active->GetComByID(id, false))
            active->AddComToSelItems(c);
    // None of the recorded components lies in the active group, for instance when an outer group
    // was being edited, so everything in it is selected instead.
    if (active->SelItems().isEmpty())
        active->SelAll();
    else
        active->SelCurrentItems();
}

// Goes to the holding group first, then removes the chosen components by way of the selection and
// makes the repeater from its sheet. The repeater ends up selected.
void TTranstateToRepeaterCmd::Redo()
{
    RestoreEditState(FGroupID);
    TWireGroup* holder = HoldingGroup();
    if (!holder)
        return;
    holder->SelNone(false);
    for (const QString& id : FSelComIDs)
        if (TWireComponent* c = holder->GetComByID(id, false))
            holder->AddComToSelItems(c);
    holder->SelCurrentItems();
    const bool allowEmpty = holder->IsAllowEmpty();
    // The chosen components may be all the group has. It is allowed to be empty between the
    // removal and the creation of the repeater, and its own setting is put back right after the
    // removal.
    holder->SetIsAllowEmpty(true);
    holder->RemoveSelComs();
    holder->SetIsAllowEmpty(allowEmpty);
    TWireComList created;
    holder->CreateComItemsByXMLStr(FRepeatData, &created, QPointF(0, 0), TCreateComFromXMLZOrderMode::zmForceEqual,
                                   false);
    holder->NotificationComsAdd(created);
    holder->SelNone(false);
    for (TWireComponent* c : created)
        holder->AddComToSelItems(c);
    holder->SelCurrentItems();
}

// ---- TContentCmd ----

TContentCmd::TContentCmd(const TWireComponent* ACom, TContentStatePtr ABefore, TContentStatePtr AAfter)
    : FKey(ComKey(ACom)), FBefore(std::move(ABefore)), FAfter(std::move(AAfter))
{
}

// A missing state on either side makes the command invalid. Component types that keep no content
// of their own thus give nothing to record, and two equal states are no change.
bool TContentCmd::IsValid() const
{
    return FBefore && FAfter && !FBefore->SameAs(*FAfter);
}

IContentHolder* TContentCmd::Holder() const
{
    return dynamic_cast<IContentHolder*>(ComOfKey(FKey));
}

// Puts the given content in place and marks the page as modified. On the first run, content that
// already equals the state is left alone, and the page is not marked here either.
void TContentCmd::Apply(const TContentState& AState)
{
    IContentHolder* holder = Holder();
    if (!holder)
        return;
    // Made by the edit that was pushed: taking the content anew would drop what the user
    // works on (the cells selected, the cell open).
    if (IsFirstRun() && holder->TakeContentState()->SameAs(AState))
        return;
    holder->RestoreContentState(AState);
    if (IPageWorkerCanvas* canvas = Canvas(); canvas && canvas->HasCurrentPage())
        canvas->SetCurrentPageModified();
}

// ---- undo sink ----

IWireUndoSink* UndoSinkOf(const TWireComponent* ACom)
{
    // A component that is not on an editing canvas has no sink. Callers take null to mean that
    // nothing is recorded.
    IPageWorkerCanvas* canvas = WorkerCanvas(ACom);
    return canvas ? canvas->UndoManager() : nullptr;
}
