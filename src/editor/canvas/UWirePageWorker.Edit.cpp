// Property and keyboard edits of the selection: every one applies its change, tells the
// window and is recorded as one property step.
#include "editor/canvas/UWirePageWorker.h"

#include <algorithm>
#include <cmath>

#include "PCommon/Consts/UWirefoldOptions.h"
#include "Tavren/USysUtils.h"
#include "PCommon/Language/UMessageID.h"
#include "Libs/KvComs/UAlert.h"
#include "components/model/UWireIconAssets.h"
#include "components/model/UEditSession.h"
#include "components/model/UUndoCommands.h"
#include "components/model/UWireDispatchMessage.h"
#include "components/model/UWireComStates.h"
#include "components/model/UWireGroup.h"
#include "components/model/UWirePropConsts.h"
#include "components/model/UWireRootGroup.h"
#include "components/model/UWireTextComponent.h"
#include "editor/canvas/UUndoManager.h"
#include "editor/canvas/UWireSelectFrame.h"

namespace {
// These four names send AssignComPropValue down its worked-out path and are each other's
// companions, so setting any one of them notes all four for undo.
const QStringList kBoundsNames{QStringLiteral("X"), QStringLiteral("Y"), QStringLiteral("Width"),
                               QStringLiteral("Height")};

// Names whose values an undo step keeps compressed (long texts).
bool IsCompressedProp(const QString& AName)
{
    static const QStringList names{QStringLiteral("LinkContent"), QStringLiteral("PointListContent"),
                                   QStringLiteral("Text"),        QStringLiteral("MultilineText"),
                                   QStringLiteral("RemarkText"),  QStringLiteral("CoordinateContent")};
    return names.contains(AName);
}

// The names whose values change together with the one set, in the order they are noted.
QStringList CompanionNames(const QString& AName)
{
    // One side can change others: a proportional component copies its new width to its height. All
    // four are noted so undo puts the whole rectangle back. The list contains the name being set
    // as well; AssignComPropValue skips that one because it has already noted it.
    if (AName == QLatin1String("IsAutoSize") || AName == QLatin1String("SizeLocked") || kBoundsNames.contains(AName))
        return kBoundsNames;
    // ApplyComPropValue clears the default-size flag whenever a text size is set, so the flag's
    // old value must be noted with the size.
    if (AName == QLatin1String("TextSize"))
        return {QStringLiteral("UseDefaultTextSize")};
    if (AName == QLatin1String("Text") || AName == QLatin1String("MultilineText"))
        return {QStringLiteral("LinkContent")};
    if (AName == QLatin1String("FontWeightStyle") || AName == QLatin1String("TextFontFamily")
        || AName == QLatin1String("TextFontStyles"))
        return {QStringLiteral("FontWeightStyle"), QStringLiteral("TextFontFamily"), QStringLiteral("TextFontStyles")};
    return {};
}

// Looks at the parent of the active group, not at the group itself. When true, ClampBoundsValue
// and MoveCom let components go past the available area. The match is by class name, so classes
// derived from the scroll view count too.
bool InScrollView(const TWireGroup* AActive)
{
    return AActive && AActive->ParentGroup() && AActive->ParentGroup()->inherits("TWireScrollView");
}

void NotifyBounds(TWireComponent* ACom)
{
    ACom->DispatchEvent(std::make_unique<TWireComBoundsChangeMessage>());
}

// Tells the inspector the named sides and those the component does not size: it may show
// another value for them.
void NotifyFixedSides(TWirePageWorker* AWorker, TWireComponent* ACom, QStringList AForced)
{
    // A missing size mode flag means the component does not let that side be set freely, so the
    // inspector may be holding a value the component did not take.
    const TComSizeModes m = ACom->SizeModes();
    if (!m.testFlag(TDirection::SmVert))
        AForced << QStringLiteral("Height");
    if (!m.testFlag(TDirection::SmHori))
        AForced << QStringLiteral("Width");
    // A proportional component without the vertical mode gets Height from ApplyComPropValue and
    // again from the test above; one mention is enough.
    AForced.removeDuplicates();
    if (!AForced.isEmpty())
        AWorker->NotifyPropertiesChange(ACom, AForced, true);
}
} // namespace

// ---- general property assignment ----

QVariant TWirePageWorker::ClampBoundsValue(const QString& APropName, const QVariant& AValue, const QRectF& B) const
{
    // Values other than bounds, values inside a scroll view and values that are not numbers come
    // back untouched.
    if (!kBoundsNames.contains(APropName) || InScrollView(FActiveGroup))
        return AValue;
    bool ok = false;
    const double v = AValue.toDouble(&ok);
    if (!ok)
        return AValue;
    const QRectF A = GetComsAvailablePositionArea();
    double r = v;
    if (APropName == QLatin1String("X")) {
        // Both tests look at the value asked for. With an area from 0 to 800 and a component 100
        // wide, -5 becomes 0 and 750 becomes 700. A component 900 wide would give -100 as its
        // right limit, which the lower bound of 0 turns into 0.
        if (v < A.left())
            r = A.left();
        if (v > A.right() - B.width())
            r = std::max(0.0, A.right() - B.width());
    } else if (APropName == QLatin1String("Y")) {
        if (v < A.top())
            r = A.top();
        if (v > A.bottom() - B.height())
            r = std::max(0.0, A.bottom() - B.height());
    } else if (APropName == QLatin1String("Width")) {
        // A size is cut at the far edge while the near edge stays put: with the left at 300 and
        // the area ending at 800, a width of 600 becomes 500. Small sizes are not raised here.
        if (B.left() + v > A.right())
            r = A.right() - B.left();
    } else if (B.top() + v > A.bottom()) {
        r = A.bottom() - B.top();
    }
    // An unchanged value is returned as the very variant that came in, keeping its type. Callers
    // compare the result with their input to learn whether it was clamped.
    return r == v ? AValue : QVariant(r);
}

// Sets the value directly on one component and sends the notices, without recording anything. Undo
// is the business of the caller, or of the component itself when it records its own edit.
void TWirePageWorker::ApplyComPropValue(TWireComponent* ACom, const QString& APropName, const QVariant& AValue)
{
    ACom->SetComponentPropValue(APropName, AValue);
    QStringList forced;
    // The other side is copied from what the component reports after the assignment, not from the
    // value asked for, so both sides agree even if the setter adjusted it. Setting Width to 80
    // gives Height 80.
    if (ACom->IsProportionAlways()) {
        if (APropName == QLatin1String("Width")) {
            ACom->SetHeight(ACom->Width());
            forced << QStringLiteral("Height");
        } else if (APropName == QLatin1String("Height")) {
            ACom->SetWidth(ACom->Height());
            forced << QStringLiteral("Width");
        }
    }
    NotifyFixedSides(this, ACom, forced);
    // Bounds go out as one message without a name or value; other properties carry theirs in the
    // message.
    if (IsBoundsPropName(APropName))
        NotifyBounds(ACom);
    else
        ACom->DispatchEvent(std::make_unique<TWireComPropertyChangeMessage>(APropName, AValue, nullptr, false));
    // An explicitly set size ends the use of the default size. CompanionNames lists the flag for
    // TextSize so that undo can restore it.
    if (auto* text = qobject_cast<TWireTextComponent*>(ACom); text && APropName == QLatin1String("TextSize"))
        text->SetUseDefaultTextSize(false);
}

// Takes one of two paths. A plain property is packed into a step first, and pushing the step sets
// it. Bounds and properties with companions are applied first and read back afterwards, because
// the final values are known only then.
void TWirePageWorker::AssignComPropValue(const QList<TWireComponent*>& AComList, const QString& APropName,
                                         const QVariant& AValue, const IUndoValuePtr& AUndoValue,
                                         bool AIsUpdateComSelection)
{
    if (AComList.isEmpty())
        return;
    // Before-values, one list per component. A caller that applied the change itself
    // hands the previous values over.
    const bool hasUndoValues = AUndoValue && !AUndoValue->GetValues().isEmpty();
    const QStringList companions = CompanionNames(APropName);
    // Has to be called before the component changes, since without a handed-over value it reads
    // the current one. Handed-over values are matched by position in the component list;
    // components beyond the end of that list also fall back to the current value.
    const auto oldValue = [&](int AIndex) {
        return hasUndoValues && AIndex < AUndoValue->GetValues().size() ? AUndoValue->GetValues()[AIndex]
                                                                         : AComList[AIndex]->GetComponentPropValue(APropName);
    };
    if (!kBoundsNames.contains(APropName) && companions.isEmpty()) {
        // A value that works nothing else out (no bounds kept on the page, no companion
        // following it) is one property step whose redo sets it.
        const bool linkContent = APropName == QLatin1String("LinkContent");
        const bool compressed = IsCompressedProp(APropName);
        auto cmd = std::make_unique<TPropertyCmd>();
        cmd->Reserve(AComList.size(), AComList.size());
        QList<TWireComponent*> own;
        for (int i = 0; i < AComList.size(); ++i) {
            TWireComponent* c = AComList[i];
            // A component that records the change itself makes it outside the step.
            if (c->RecordsOwnEdit(APropName)) {
                // Adding such a component to the step as well would record the same change twice,
                // so it is set aside and handled through ApplyComPropValue below.
                own << c;
                continue;
            }
            // The link content is set by the caller: the step keeps what it set.
            cmd->AddPropValue(c, APropName, oldValue(i), linkContent ? c->GetComponentPropValue(APropName) : AValue,
                              compressed, false);
        }
        // The flag covers both the assignments and the notices they cause, and is cleared before
        // ContentChanged. A return added between setting and clearing it would leave it on.
        FIsValueFromInspector = true;
        for (TWireComponent* c : own)
            if (!linkContent)
                ApplyComPropValue(c, APropName, AValue);
        FEditSession->Push(std::move(cmd));
        if (!linkContent) {
            // Runs after the push because the step is what puts the value on the components. Link
            // content needs none of this, as the caller has set it already.
            for (TWireComponent* c : AComList)
                NotifyFixedSides(this, c, {});
            if (AIsUpdateComSelection)
                UpdateSelection(false);
        }
        FIsValueFromInspector = false;
        ContentChanged(this, TPageContentChangedType::CcComProperyChanged);
        return;
    }
    // Bounds kept on the page and values that others follow are worked out on the
    // components first and recorded as they arrived.
    struct TBefore {
        int Com;
        // Points either at APropName or at an entry of companions, both of which outlive the list.
        // The address also tells the property being set from its companions when the step is
        // built, so companions must not be changed in between.
        const QString* Name;
        QVariant Value;
    };
    std::vector<TBefore> before;
    // Nothing is gathered for a step that would not be kept.
    const bool record = FUndoManager->IsRecording();
    if (record)
        before.reserve(size_t(AComList.size()) * size_t(1 + companions.size()));
    // All old values, companions included, are gathered here before the first component is
    // touched. A companion is noted only where the component publishes it.
    for (int i = 0; record && i < AComList.size(); ++i) {
        TWireComponent* c = AComList[i];
        before.push_back({i, &APropName, oldValue(i)});
        for (const QString& n : companions)
            if (n != APropName && c->HasPublishedProperty(n))
                before.push_back({i, &n, c->GetComponentPropValue(n)});
    }
    FIsValueFromInspector = true;
    // Link content arrives here already set by the caller, so there is nothing to apply, only to
    // record.
    if (APropName != QLatin1String("LinkContent")) {
        // With several components selected and the option set to whole, the value applies to the
        // selection frame as one box. Otherwise each component gets the value separately, clamped
        // against its own rectangle.
        const bool whole = kBoundsNames.contains(APropName) && FActiveGroup && FActiveGroup->SelItems().size() > 1
            && GetAppOption()->GetWorker()->MultiComAdjustBoundMode == TMultiComAdjustBoundMode::csmWhole;
        bool clamped = false;
        if (whole) {
            const QVariant v = ClampBoundsValue(APropName, AValue, FSelFrame->Rect());
            clamped = v != AValue;
            // The frame takes whole numbers, so a fraction is dropped: 12.7 becomes 12.
            FSelFrame->ChangeSelComBound(APropName, int(v.toDouble()));
            // The components may not end up filling the frame exactly. When the rectangle they
            // cover differs in size, the frame is given that size.
            const QRectF r = FActiveGroup->GetSelComsRect();
            if (r.width() != FSelFrame->Rect().width() || r.height() != FSelFrame->Rect().height()) {
                FSelFrame->ChangeSelComBound(QStringLiteral("Width"), int(r.width()));
                FSelFrame->ChangeSelComBound(QStringLiteral("Height"), int(r.height()));
            }
        } else {
            for (TWireComponent* c : AComList) {
                const QVariant v = ClampBoundsValue(APropName, AValue, QRectF(c->X(), c->Y(), c->Width(), c->Height()));
                clamped = clamped || v != AValue;
                ApplyComPropValue(c, APropName, v);
            }
        }
        // The inspector still shows the value that was typed, so it is told to read the bounds
        // again. Even one clamped component is enough to trigger this.
        if (clamped)
            NotifyPropertiesChange(nullptr, kBoundsNames, true);
        if (AIsUpdateComSelection)
            UpdateSelection(false);
    }
    FIsValueFromInspector = false;
    if (record) {
        // The values as they arrived, made again by the step's redo.
        auto cmd = std::make_unique<TWorkedOutPropertyCmd>();
        // The components hold their final values by now. The current value of each property is
        // therefore the new one, and the list gathered earlier supplies the old one.
        cmd->Reserve(AComList.size(), qsizetype(before.size()));
        // Whether a name's values are kept compressed, asked once per name, not per component.
        const bool compressed = IsCompressedProp(APropName);
        for (const TBefore& b : before) {
            TWireComponent* c = AComList[b.Com];
            // A component that recorded the change itself has its step already.
            if (!c->RecordsOwnEdit(*b.Name))
                cmd->AddPropValue(c, *b.Name, b.Value, c->GetComponentPropValue(*b.Name),
                                  b.Name == &APropName ? compressed : IsCompressedProp(*b.Name), false);
        }
        // Unlike the push in the short path, this hands over a step whose values are already on
        // the components.
        FEditSession->Replay(std::move(cmd));
    }
    ContentChanged(this, TPageContentChangedType::CcComProperyChanged);
}

// Builds one step for all components; nothing is changed directly, the push does that.
void TWirePageWorker::AssignComStateValue(const QList<TWireComponent*>& AComList, const TWireComState& AState)
{
    if (AComList.isEmpty())
        return;
    // An unchecked state is taken off the component; a checked one holds the value.
    const bool exists = AState.IsChecked();
    const QVariant value = exists ? AState.Value() : QVariant();
    auto cmd = std::make_unique<TComStateCmd>();
    for (TWireComponent* c : AComList) {
        // Read before the push, so it is the earlier state. Null means the component had no such
        // state, which is recorded as absent with an empty value, so undo can take the state off
        // again.
        const TWireComState* before = c->States()->FindItem(AState.PropName(), AState.StateType());
        cmd->AddState(c, AState.PropName(), AState.StateType(), before != nullptr,
                      before ? before->Value() : QVariant(), exists, value);
    }
    FEditSession->Push(std::move(cmd));
    ContentChanged(this, TPageContentChangedType::CcComProperyChanged);
}

// ---- keyboard edits ----

void TWirePageWorker::MoveCom(TPosDirection ADirection, bool AIsSnapGridStep)
{
    TWireGroup* g = FActiveGroup;
    if (!g || g->SelItems().isEmpty())
        return;
    // One component that cannot move stops the whole selection, which keeps the distances between
    // the components.
    for (TWireComponent* c : g->SelItems())
        if (!c->CanMove())
            return;
    const float step = AIsSnapGridStep ? float(FParams->SnapGridSize()) : 1.0f;
    const QRectF A = GetComsAvailablePositionArea();
    const QRectF F = FSelFrame->Rect();
    QPointF p = F.topLeft();
    switch (ADirection) {
    case TPosDirection::DtLeft: p.rx() -= step; break;
    case TPosDirection::DtRight: p.rx() += step; break;
    case TPosDirection::DtUp: p.ry() -= step; break;
    case TPosDirection::DtDown: p.ry() += step; break;
    }
    // The frame is held inside the area as one box. With an area from 0 to 800 and a frame 100
    // wide at 695, a step of 10 to the right asks for 705 and gets 700, so the components move by
    // 5.
    if (!A.isEmpty() && !InScrollView(g)) {
        p.setX(std::max(p.x(), A.left()));
        p.setY(std::max(p.y(), A.top()));
        p.setX(std::min(p.x(), A.right() - F.width()));
        p.setY(std::min(p.y(), A.bottom() - F.height()));
    }
    // Only the axis of the key counts. The limits above work on both coordinates, and without this
    // choice a left or right key could also shift the selection vertically.
    const bool hori = ADirection == TPosDirection::DtLeft || ADirection == TPosDirection::DtRight;
    const double d = hori ? p.x() - F.left() : p.y() - F.top();
    FSelFrame->SmSetPosition(hori ? QPointF(p.x(), F.top()) : QPointF(F.left(), p.y()));
    // At the edge the distance is zero: no step is recorded and the page is not marked as
    // modified.
    if (d != 0) {
        // One bounds step of the side that moved.
        const TWireComList& sel = g->SelItems();
        auto cmd = std::make_unique<TBoundsCmd>(hori ? TBoundsCmd::BsX : TBoundsCmd::BsY, sel.size());
        for (TWireComponent* c : sel) {
            const QRectF old(c->X(), c->Y(), c->Width(), c->Height());
            // Every component moves by the distance the frame really moved, not by the full step.
            cmd->AddBounds(c, old, old.translated(hori ? d : 0, hori ? 0 : d));
        }
        FEditSession->Push(std::move(cmd));
        SetCurrentPageModified();
    }
    NotifyPropertiesChange(nullptr, {QStringLiteral("X"), QStringLiteral("Y")}, false);
}

// Left and up shrink, right and down grow; the top left corner stays where it is. Pushing the step
// applies the sizes.
void TWirePageWorker::SizeComByOnePixel(TPosDirection ADirection)
{
    TWireGroup* g = FActiveGroup;
    if (!g || g->SelItems().isEmpty())
        return;
    const bool hori = ADirection == TPosDirection::DtLeft || ADirection == TPosDirection::DtRight;
    const TDirection axis = hori ? TDirection::SmHori : TDirection::SmVert;
    const auto sizable = [axis](const TWireComponent* c) {
        return c->SizeModes().testFlag(axis) && !c->IsAutoSize() && !c->SizeLocked() && !c->Locked();
    };
    // In contrast to MoveCom, one component that can be sized is enough. The others are recorded
    // with equal old and new bounds and so keep their size.
    if (std::none_of(g->SelItems().begin(), g->SelItems().end(), sizable))
        return;
    const QRectF A = GetComsAvailablePositionArea();
    // Width and height of every selected component, as one bounds step.
    auto cmd = std::make_unique<TBoundsCmd>(TBoundsCmd::BsWidth | TBoundsCmd::BsHeight, g->SelItems().size());
    for (TWireComponent* c : g->SelItems()) {
        const QRectF old(c->X(), c->Y(), c->Width(), c->Height());
        QRectF next = old;
        if (sizable(c)) {
            const QSizeF min = c->GetMinSize();
            switch (ADirection) {
            case TPosDirection::DtLeft:
                // A component already at its minimum stays: with width 40 and minimum 40, 39 is
                // refused.
                if (old.width() - 1 >= min.width())
                    next.setWidth(old.width() - 1);
                break;
            case TPosDirection::DtRight:
                if (old.right() + 1 <= A.right())
                    next.setWidth(old.width() + 1);
                break;
            case TPosDirection::DtUp:
                if (old.height() - 1 >= min.height())
                    next.setHeight(old.height() - 1);
                break;
            case TPosDirection::DtDown:
                if (old.bottom() + 1 <= A.bottom())
                    next.setHeight(old.height() + 1);
                break;
            }
        }
        cmd->AddBounds(c, old, next);
    }
    const bool changed = FEditSession->Push(std::move(cmd)) == TEditResult::Applied;
    // One notice for the selection: the window reads the values from the selection anyway.
    NotifyPropertiesChange(nullptr, {hori ? QStringLiteral("Width") : QStringLiteral("Height")}, false);
    // The selection frame is fitted again only when the step took effect, since the components
    // were resized without going through the frame.
    if (changed) {
        SetCurrentPageModified();
        ResetSelFrameSize();
    }
}

void TWirePageWorker::ChangeTextSize(int ADelta)
{
    TWireGroup* g = FActiveGroup;
    if (!g || g->SelItems().isEmpty())
        return;
    // Gives null for anything that is not a text component publishing TextSize, so the loop below
    // passes over such components in a mixed selection.
    const auto textOf = [](TWireComponent* c) {
        auto* t = qobject_cast<TWireTextComponent*>(c);
        return t && t->HasPublishedProperty(QStringLiteral("TextSize")) ? t : nullptr;
    };
    if (std::none_of(g->SelItems().begin(), g->SelItems().end(),
                     [&](TWireComponent* c) { return textOf(c) && !c->Locked(); }))
        return;
    // The size and the leaving of the default size, as one property step.
    auto cmd = std::make_unique<TPropertyCmd>();
    for (TWireComponent* c : g->SelItems()) {
        TWireTextComponent* t = textOf(c);
        if (!t)
            continue;
        const int old = t->TextSize(), next = old + ADelta;
        // Sizes from 8 to 72 are accepted. A result outside is skipped, not cut to the limit: 71
        // plus 2 leaves that component at 71 while the others still change.
        if (next < 8 || next > 72)
            continue;
        cmd->AddPropValue(c, QStringLiteral("TextSize"), old, next, false, false);
        // The flag goes into the same step as the size, so one undo restores both.
        if (c->HasPublishedProperty(QStringLiteral("UseDefaultTextSize")))
            cmd->AddPropValue(c, QStringLiteral("UseDefaultTextSize"), t->UseDefaultTextSize(), false, false, false);
    }
    if (FEditSession->Push(std::move(cmd)) == TEditResult::Applied) {
        SetCurrentPageModified();
        UpdateSelection(true);
    }
}

void TWirePageWorker::SetSelectedTextComponentFontStyle(TFontStyle AStyle)
{
    TWireGroup* g = FActiveGroup;
    if (!g || g->SelItems().isEmpty())
        return;
    QList<TWireTextComponent*> texts;
    for (TWireComponent* c : g->SelItems()) {
        auto* t = qobject_cast<TWireTextComponent*>(c);
        // One selected component without this property cancels the command for all. It also means
        // the list below has one entry per selected component and is never empty.
        if (!t || !t->HasPublishedProperty(QStringLiteral("StylesEnum")))
            return;
        texts << t;
    }
    // The first component decides for all: if it has the style, the style is removed everywhere,
    // otherwise it is added everywhere. A mixed selection becomes uniform after one call.
    const bool remove = texts.first()->TextFontStyles().testFlag(AStyle);
    if (FEditSession->SetFontStyle({texts.begin(), texts.end()}, AStyle, !remove) == TEditResult::Applied)
        SetCurrentPageModified();
}

void TWirePageWorker::SetComsIconAsset(TWireBaseIconAsset* AAsset, const QList<TWireComponent*>& ASelComList)
{
    // Any other kind of asset, and a null one, leaves both pointers null and ends the method.
    auto* svg = dynamic_cast<TWireSvgAsset*>(AAsset);
    auto* png = dynamic_cast<TWireIconAsset*>(AAsset);
    if (!svg && !png)
        return;
    // Both pointers are kept because the icon interface is reached by a cast from the component,
    // while the undo step and the repaint need the component itself.
    QList<QPair<TWireComponent*, IComIconAsset*>> takers;
    for (TWireComponent* c : ASelComList)
        if (auto* i = dynamic_cast<IComIconAsset*>(c))
            takers.append(qMakePair(c, i));
    if (takers.isEmpty())
        return;
    // Kinds of earlier versions take no vector icon: the user is told, they keep theirs.
    if (svg)
        takers.removeIf([](const QPair<TWireComponent*, IComIconAsset*>& ATaker) {
            // The test has a side effect: it shows the message once for each component it removes
            // from the list.
            if (ATaker.second->TakesVectorIcons())
                return false;
            TAlert::Ok(MessageTexts[msgOldVersionIcon] + QStringLiteral("\n\n")
                       + FillPercent(MessageTexts[msgReplaceOldVersionIcon], {ATaker.first->DisplayName()}));
            return true;
        });
    // The icon lives in the component's element only: each component's element before and
    // after is the step.
    QList<TWireComponent*> coms;
    for (const auto& taker : std::as_const(takers))
        coms << taker.first;
    // Only defined here and run by ReplaceWorkedOut, so that the change falls between the two
    // states it compares. Calling it earlier would put the new icon into the before state.
    const auto work = [&] {
        for (const auto& [com, taker] : std::as_const(takers)) {
            if (svg) {
                // The adapter lives on the stack until the end of this block, so a component must
                // take what it needs from it during the call.
                TSvgAssetAdapter adapter(svg);
                taker->SetSvgAsset(&adapter);
            } else {
                TIconAssetAdapter adapter(png);
                taker->SetIconAsset(&adapter);
            }
            com->update();
        }
    };
    if (FEditSession->ReplaceWorkedOut(coms, work) == TEditResult::Applied) {
        SetCurrentPageModified();
        // An asset counts as recently used only if at least the step was applied.
        AAsset->AddRecent();
    }
    FocusSelFrame();
}

// ---- proportional layout in a container ----

void TWirePageWorker::RecordComLayoutRatios(TWireComponent* ACom, TWireGroup* AControl)
{
    if (!ACom || !AControl)
        return;
    RecordComLayoutRatios(ACom, 0, 0, QSizeF(AControl->Width(), AControl->Height()));
}

void TWirePageWorker::RecordComLayoutRatios(TWireComponent* ACom, float AOffsetX, float AOffsetY, const QSizeF& AControl)
{
    // Avoids a division by zero; the ratios recorded earlier stay as they are.
    if (AControl.width() == 0 || AControl.height() == 0)
        return;
    // A reference, so the component's own ratios are written. In a container 400 wide, a component
    // at X 100 with width 100 gets 0.25 for both XRatio and WRatio, which PlanComBound later
    // multiplies by the new size.
    TRectRatios& r = ACom->RectRatios();
    r.XRatio = float((ACom->X() - AOffsetX) / AControl.width());
    r.YRatio = float((ACom->Y() - AOffsetY) / AControl.height());
    r.WRatio = float(ACom->Width() / AControl.width());
    r.HRatio = float(ACom->Height() / AControl.height());
    // True only when the component touches the right edge exactly: width 100 at X 300 in a
    // container 400 wide. PlanComBound then keeps it on that edge instead of using XRatio.
    r.isMostRight = float(AControl.width() - ACom->Width()) == ACom->X() - AOffsetX;
    r.isMostBottom = float(AControl.height() - ACom->Height()) == ACom->Y() - AOffsetY;
}

void TWirePageWorker::AdjustComBound(TWireComponent* ACom, TWireGroup* AControl)
{
    if (ACom && AControl)
        AdjustComBound(ACom, 0, 0, QSizeF(AControl->Width(), AControl->Height()));
}

void TWirePageWorker::AdjustComBound(TWireComponent* ACom, float AOffsetX, float AOffsetY, const QSizeF& AControl)
{
    // The whole plan is worked out from the present bounds before any setter runs; the setters
    // below would otherwise change its input.
    const TComBoundPlan plan = PlanComBound(ACom->RectRatios(), QRectF(ACom->X(), ACom->Y(), ACom->Width(), ACom->Height()),
                                            ACom->SizeModes(), ACom->GetMinSize(), ACom->IsProportionAlways(),
                                            QPointF(AOffsetX, AOffsetY), AControl);
    if (!ACom->SizeLocked()) {
        // A side the component does not let be sized is left alone, and a locked size skips both.
        // The position is set in every case.
        if (ACom->SizeModes().testFlag(TDirection::SmHori))
            ACom->SetWidth(float(plan.Rect.width()));
        if (ACom->SizeModes().testFlag(TDirection::SmVert))
            ACom->SetHeight(float(plan.Rect.height()));
    }
    ACom->SetPoisition(float(plan.Rect.x()), float(plan.Rect.y()));
}

// Works on its arguments alone and touches no component. With WRatio and XRatio at 0.25 and a
// container grown to 800, the width is 200 and X is 200; a component held to the right edge gets X
// 600 instead.
TComBoundPlan PlanComBound(const TRectRatios& R, const QRectF& ABounds, TComSizeModes AModes, const QSizeF& AMin,
                           bool AProportionAlways, const QPointF& AOffset, const QSizeF& AControl)
{
    // Taken from the old bounds before the sides are scaled. A height of zero counts as an aspect
    // of 1, avoiding the division.
    const double aspect = ABounds.height() != 0 ? ABounds.width() / ABounds.height() : 1;
    double w = ABounds.width(), h = ABounds.height();
    if (AModes.testFlag(TDirection::SmHori))
        w = std::min(6000.0, AControl.width() * R.WRatio);
    if (AModes.testFlag(TDirection::SmVert))
        h = std::min(6000.0, AControl.height() * R.HRatio);
    // The minimum comes after the cap of 6000 and also applies to sides that are not scaled.
    w = std::max(w, AMin.width());
    h = std::max(h, AMin.height());
    // The width leads and the height worked out above is replaced. With aspect 0.5 and width 4000
    // the height would be 8000, so both are scaled down to 3000 by 6000 and the aspect survives.
    if (AProportionAlways && aspect != 0) {
        h = w / aspect;
        if (h > 6000) {
            w = w / (h / 6000);
            h = 6000;
        }
    }
    // Rounded before the position is worked out, so that a component held to the right or bottom
    // edge is placed by its final size.
    w = std::nearbyint(w);
    h = std::nearbyint(h);
    double x, y;
    // The old position is tested against the new limit. If the container shrinks to 400 and the
    // component is 100 wide, an old X of 700 lies beyond 300, so it is put at 300 on the right
    // edge.
    if (!R.isMostRight && ABounds.x() < AOffset.x() + AControl.width() - w)
        x = AOffset.x() + AControl.width() * R.XRatio;
    else
        x = AOffset.x() + AControl.width() - w;
    if (!R.isMostBottom && ABounds.y() < AOffset.y() + AControl.height() - h)
        y = AOffset.y() + AControl.height() * R.YRatio;
    else
        y = AOffset.y() + AControl.height() - h;
    return TComBoundPlan{QRectF(std::nearbyint(x), std::nearbyint(y), w, h)};
}

// ---- style copy ----

void TWirePageWorker::CopyComStyle(TWireComponent* ASourceCom, const QList<TWireComponent*>& ADestComList,
                                   bool AIsNotifyPropertiesChange)
{
    if (!ASourceCom)
        return;
    QList<TWireComponent*> dests;
    // The component chosen as style source is dropped, as it may itself be part of the selection
    // when PasteComStyleFromCurrent passes the selected items.
    for (TWireComponent* c : ADestComList)
        if (c && c != FCurrentSourceStyleCom.data())
            dests << c;
    if (dests.isEmpty())
        return;
    // The style properties of the source's class, by name (the table is built on first use).
    if (TPropMap::Count() == 0)
        TPropMap::Initialize();
    QStringList names;
    const QMetaObject* meta = ASourceCom->metaObject();
    // Starting at this offset leaves out what the base classes of TWireComponent declare, such as
    // objectName of QObject.
    for (int i = TWireComponent::staticMetaObject.propertyOffset(); i < meta->propertyCount(); ++i) {
        const QString name = QString::fromLatin1(meta->property(i).name());
        if (TPropMap::GetIsSupportStyleCopy(name) && !names.contains(name))
            names << name;
    }
    // Sorting makes the order of assignment independent of the order in which the classes declare
    // their properties.
    names.sort();
    static const QStringList secondPass{QStringLiteral("Radius"), QStringLiteral("FontWeightStyle"),
                                        QStringLiteral("ColumnCount")};
    // One property step; the values that others reset are set after them.
    auto cmd = std::make_unique<TPropertyCmd>();
    cmd->SetIsAutoSelected(false);
    for (TWireComponent* dest : dests) {
        QStringList last;
        for (const QString& name : names) {
            // Source and destination may be of different classes; only properties the destination
            // publishes are copied.
            if (!dest->HasPublishedProperty(name))
                continue;
            if (secondPass.contains(name))
                last << name;
            else
                cmd->AddPropValue(dest, name, dest->GetComponentPropValue(name), ASourceCom->GetComponentPropValue(name),
                                  false, true);
        }
        // These go to the end of each component's own entries, after the properties that would
        // reset them.
        for (const QString& name : last)
            cmd->AddPropValue(dest, name, dest->GetComponentPropValue(name), ASourceCom->GetComponentPropValue(name),
                              false, true);
    }
    FEditSession->Push(std::move(cmd));
    if (AIsNotifyPropertiesChange)
        UpdateSelection(true);
    SetCurrentPageModified();
}

// With no source chosen, or one deleted since, the pointer is null and CopyComStyle returns at
// once.
void TWirePageWorker::PasteComStyleFromCurrent()
{
    if (FActiveGroup)
        CopyComStyle(FCurrentSourceStyleCom.data(), FActiveGroup->SelItems(), true);
}

// ---- keys ----

void TWirePageWorker::ExecuteReturnKey()
{
    // A component that takes text opens the in-place editor; a group is entered.
    if (TWireComponent* one = FActiveGroup ? FActiveGroup->GetSelOneItem() : nullptr) {
        auto* inputer = dynamic_cast<IComTextInputer*>(one);
        // The order matters: DoExecuteReturnKey is asked only after the component has said it can
        // take text. If any test fails, control goes on to the group case below.
        if (inputer && inputer->CanInputText() && one->DoExecuteReturnKey()) {
            ShowTextInputer();
            return;
        }
    }
    auto* group = FActiveGroup && FActiveGroup->SelItems().size() == 1
        ? qobject_cast<TWireGroup*>(FActiveGroup->SelItems().first())
        : nullptr;
    // The root group, a group already being edited and a read-only group are not entered;
    // DoExecuteReturnKey has the last word.
    if (group && !group->IsRootGroup() && !group->IsEditing() && group->EditMode() != TModeGroupEditMode::emReadonly
        && group->DoExecuteReturnKey())
        EditGroup(group);
}
