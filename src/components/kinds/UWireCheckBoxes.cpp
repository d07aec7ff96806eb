/*
 * Implements a single check box and a group of them whose ticks and disabled states are written as
 * marks in the item text. A press in the preview first changes the state and then fires the
 * matching check event; a disabled box or item ignores it. The single box keeps its state in
 * FCheckBoxStatus, while the group keeps the parsed marks and the current ticks in two lists that
 * ItemsChanged rebuilds together. Both hand their state to DrawCheckBoxItem as a number.
 */
#include "components/kinds/UWireCheckBoxes.h"

#include "Libs/KvLib/UKvGraphics.h"
#include "PCommon/Language/UMessageID.h"
#include "components/kinds/UWireItemKinds.h"
#include "components/model/UBasicComReader.h"
#include "editor/interaction/UWireInteractiveData.h"
#include "editor/interaction/UWireLinksData.h"

#include <QFontMetricsF>
#include <QPainter>
#include <algorithm>
#include <cmath>

namespace {
// "Check" and "Uncheck", which an interaction of a check kind must offer, and "OnLoad".
void AddCheckEvents(std::vector<std::unique_ptr<TEventReco>>& AEvents)
{
    auto add = [&](const char* AType, TWireMessageID ACaption, bool AMust) {
        auto reco = std::make_unique<TEventReco>();
        reco->EventType = QString::fromLatin1(AType);
        reco->EventCaption = MessageTexts[ACaption];
        reco->IsMust = AMust;
        AEvents.push_back(std::move(reco));
    };
    // These two type names must stay equal to the ones FireCheckChange sends, or an interaction
    // set up from this list would not match the event that is fired.
    add("atCheckedChangeTrue", msgEventCheckTrue, true);
    add("atCheckedChangeFalse", msgEventCheckFalse, true);
    add("atLoad", msgEventLoad, false);
}

// Fires the event of the new tick state on the item under the press.
void FireCheckChange(TWireComponent* ACom, bool AChecked)
{
    // Callers change the state first and pass the new one, so whatever the event sets off finds
    // the box already updated.
    TTriggerRecord trigger;
    ACom->FillTrigger(trigger, ACom->MousePos());
    ACom->TriggerInteraction(AChecked ? QStringLiteral("atCheckedChangeTrue") : QStringLiteral("atCheckedChangeFalse"),
                             trigger, false);
}

// One status value carries both tick and disabled, so the combined state has to answer yes here
// and in IsDisabledState.
bool IsCheckedState(TWireComStatus AState)
{
    return AState == TWireComStatus::WfSelected || AState == TWireComStatus::WfSelectedAndDisabled;
}

bool IsDisabledState(TWireComStatus AState)
{
    return AState == TWireComStatus::WfDisabled || AState == TWireComStatus::WfSelectedAndDisabled;
}

// A stored or handed value outside the range's own bounds changes nothing.
bool InOwnRange(const TRange& ARange, float AValue)
{
    // Both bounds are included: for a range of 1 to 64, the value 64 is taken and 65 is refused.
    // The bounds carried by the caller's own range object play no part.
    return std::isfinite(AValue) && AValue >= ARange.Min() && AValue <= ARange.Max();
}
} // namespace

// Splits an item line into its state and the text to show. "[x] Tea" is ticked, "[ ] Tea" and "[]
// Tea" are not, and "-[x] Tea-" is ticked and disabled, each with the text "Tea". Marks are
// matched without regard to case. A line with no complete mark, such as "-[x] Tea" without the
// closing dash, is enabled and keeps its whole text.
TCheckItemMarks ParseItemMarks(const QString& ALine)
{
    const QString s = ALine.trimmed();
    auto startsWith = [&](const char* AMark) { return s.startsWith(QLatin1String(AMark), Qt::CaseInsensitive); };
    // Takes the characters from AFrom up to but not including ATo and strips leading spaces only,
    // so in the disabled form a space before the closing dash stays in the text.
    auto rest = [&](int AFrom, int ATo) {
        QString t = s.mid(AFrom, ATo - AFrom);
        while (!t.isEmpty() && t.front().isSpace())
            t.remove(0, 1);
        return t;
    };
    if (startsWith("[x]"))
        return {TWireComStatus::WfSelected, rest(3, int(s.size()))};
    if (startsWith("[ ]"))
        return {TWireComStatus::WfEnabled, rest(3, int(s.size()))};
    if (startsWith("[]"))
        return {TWireComStatus::WfEnabled, rest(2, int(s.size()))};
    if (s.endsWith(QLatin1Char('-'))) {
        const struct {
            const char* Mark;
            TWireComStatus State;
        } disabled[] = {{"-[ ]", TWireComStatus::WfDisabled},
                        {"-[]", TWireComStatus::WfDisabled},
                        {"-[x]", TWireComStatus::WfSelectedAndDisabled}};
        for (const auto& d : disabled) {
            const int len = int(qstrlen(d.Mark));
            // The final "-" must be one of its own, not the mark's.
            if (startsWith(d.Mark) && s.size() > len)
                return {d.State, rest(len, int(s.size()) - 1)};
        }
    }
    return {TWireComStatus::WfEnabled, s};
}

// ---- single check box ----

TWireCheckBox::TWireCheckBox() : TWireChoiceButton(6, 64), FGap(std::make_unique<TRange>(5.f, 1.f, 64.f, 1.f)) {}

TWireCheckBox::~TWireCheckBox() = default;

void TWireCheckBox::Initialize(TWireGroup* AParentGroup, const QString& AComTypeID, IPageWorkerLayer* APageLayer,
                               int AZOrder)
{
    TWireChoiceButton::Initialize(AParentGroup, AComTypeID, APageLayer, AZOrder);
    InitChoiceButton(140);
}

void TWireCheckBox::SetDefaultText()
{
    // The base runs first, so its default caption is replaced by the one for check boxes.
    TWireChoiceButton::SetDefaultText();
    FText = MessageTexts[msgComDefaultTextCheckBox];
}

// Only the number is taken over; the pointer is not kept. A null or out-of-range value leaves size
// and layout as they were.
void TWireCheckBox::SetGlyphSize(TRange* AValue)
{
    if (!AValue || !InOwnRange(*FSize, AValue->Value()))
        return;
    FSize->SetValue(AValue->Value());
    UpdateLayout();
    Repaint();
}

void TWireCheckBox::SetGap(TRange* AValue)
{
    if (!AValue || !InOwnRange(*FGap, AValue->Value()))
        return;
    FGap->SetValue(AValue->Value());
    UpdateLayout();
    Repaint();
}

// With a text the box only ever grows. Size 16, gap 5 and text width 60 need 81, so a box already
// 140 wide stays at 140. Without a text it becomes a square of the glyph size, whatever its size
// was before.
void TWireCheckBox::UpdateLayout()
{
    if (!FIsCanUpdateLayout)
        return;
    const float size = FSize->Value();
    if (Text().isEmpty()) {
        SetSize(QSizeF(size, size));
        return;
    }
    const QFont font = CanvasFont();
    FTextWidth = float(TextWidthWithPadding(font, Text()));
    const float textH = float(std::ceil(TextLineHeight(QFontMetricsF(font))));
    SetSize(QSizeF(std::max(Width(), size + FGap->Value() + FTextWidth), std::max({size, textH, float(Height())})));
}

void TWireCheckBox::DoPreviewMouseDown()
{
    TWireChoiceButton::DoPreviewMouseDown();
    if (IsDisabledState(FCheckBoxStatus))
        return;
    // Disabled states have already returned, so the box is either enabled or selected here, and
    // "was enabled" means "is now ticked".
    const bool checked = FCheckBoxStatus == TWireComStatus::WfEnabled;
    SetCheckBoxStatus(checked ? TWireComStatus::WfSelected : TWireComStatus::WfEnabled);
    FireCheckChange(this, checked);
}

void TWireCheckBox::DrawComponent(QPainter& ACanvas)
{
    DrawCheckBoxItem(ACanvas, this, LocalRect(), FSize.get(), int(FCheckBoxStatus), TextColor(), GetTextHAlign(),
                     FTextDirection, Text(), BorderColor(), FGap->Value());
}

void TWireCheckBox::DoQueryInteractiveEvents(std::vector<std::unique_ptr<TEventReco>>& AEvents)
{
    AddCheckEvents(AEvents);
}

// Calls the TWireComponent version by name, so the check events offered above are not part of the
// target's list.
void TWireCheckBox::DoQueryTargetInteractiveEvents(std::vector<std::unique_ptr<TEventReco>>& AEvents)
{
    TWireComponent::DoQueryInteractiveEvents(AEvents);
}

void TWireCheckBox::PropertyToXML(pugi::xml_node AComNode)
{
    TWireChoiceButton::PropertyToXML(AComNode);
    TWireComXmlReader& r = *XmlReader();
    r.SetComXmlNode(AComNode);
    // States and directions are stored by name, not by number, and XMLToProperty must read the
    // same keys.
    r.WriteXmlString(QStringLiteral("state"), WireEnumName(FCheckBoxStatus));
    r.WriteXmlString(QStringLiteral("textDirection"), WireEnumName(FTextDirection));
    r.WriteXmlFloat(QStringLiteral("gap"), FGap->Value());
    r.WriteXmlFloat(QStringLiteral("size"), FSize->Value());
}

void TWireCheckBox::XMLToProperty(const pugi::xml_node& AComNode)
{
    // Layout is held back while the values arrive one by one. Otherwise each setter could enlarge
    // the box from a half-loaded mix of text, size and gap, and UpdateLayout would not shrink it
    // again. One layout at the end sees the final values.
    FIsCanUpdateLayout = false;
    TWireChoiceButton::XMLToProperty(AComNode);
    TWireComXmlReader& r = *XmlReader();
    r.SetComXmlNode(AComNode);
    SetCheckBoxStatus(r.ReadXmlEnum<TWireComStatus>(QStringLiteral("state")));
    SetTextDirection(r.ReadXmlEnum<TWireTextDirection>(QStringLiteral("textDirection")));
    ReadWireRangeKeeping(r, QStringLiteral("size"), *FSize, [this](TRange* AValue) { SetGlyphSize(AValue); });
    ReadWireRangeKeeping(r, QStringLiteral("gap"), *FGap, [this](TRange* AValue) { SetGap(AValue); });
    FIsCanUpdateLayout = true;
    UpdateLayout();
}

// ---- check box group ----

void TWireCheckBoxGroup::Initialize(TWireGroup* AParentGroup, const QString& AComTypeID,
                                    IPageWorkerLayer* APageLayer, int AZOrder)
{
    TWireChoiceGroup::Initialize(AParentGroup, AComTypeID, APageLayer, AZOrder);
    FCanDrawModelSkin = false;
    SetSelectedIndex(-1);
    InitChoiceGroup(150, GetDefaultCheckBoxHeight());
}

void TWireCheckBoxGroup::SetDefaultText()
{
    FText = MessageTexts[msgComDefaultTextCheckBoxGroup];
}

// Unlike the setters of the single box, this one pulls a value into range instead of refusing it:
// with three items, a request for 8 columns gives 3. The adjusted range is a local object that
// lives only for the call.
void TWireCheckBoxGroup::SetColumnCount(TRange* AValue)
{
    if (!AValue || !std::isfinite(AValue->Value()))
        return;
    TRange v(std::clamp(AValue->Value(), FColumnCount->Min(), FColumnCount->Max()), FColumnCount->Min(),
             FColumnCount->Max(), FColumnCount->Frequency());
    TWireChoiceGroup::SetColumnCount(&v);
}

// Gives the state written in the item's text, not the current tick, which is in FSelectedList. An
// index out of range counts as enabled.
TWireComStatus TWireCheckBoxGroup::ItemState(int AIndex) const
{
    return AIndex >= 0 && AIndex < FMarks.size() ? FMarks[AIndex].State : TWireComStatus::WfEnabled;
}

// Both lists get one entry an item, in the same order, because the other methods use one index for
// both. Ticks made by pressing are lost here and start again from the marks in the text.
void TWireCheckBoxGroup::ItemsChanged()
{
    FMarks.clear();
    FSelectedList.clear();
    const QStringList items = Items();
    FMarks.reserve(items.size());
    FSelectedList.reserve(items.size());
    for (const QString& item : items) {
        FMarks.append(ParseItemMarks(item));
        FSelectedList.append(IsCheckedState(FMarks.back().State));
    }
    // The maximum is at least 1, so a group without items still has a valid column range. If 5
    // columns were set and 3 items remain, both the maximum and the value become 3.
    const int n = std::max(1, int(items.size()));
    FColumnCount->SetMax(float(n));
    FColumnCount->SetValue(std::min(FColumnCount->Value(), float(n)));
}

void TWireCheckBoxGroup::DoSetSelectedIndex()
{
    // Only a press in the preview ticks: a stored selection does not flip an item at load.
    const int i = SelectedIndex();
    if (!GetIsPreview() || i < 0 || i >= FSelectedList.size() || IsDisabledState(ItemState(i)))
        return;
    // The tick is flipped before the event, which reports the new state. The mark in the item's
    // text is left alone.
    FSelectedList[i] = !FSelectedList[i];
    Repaint();
    FireCheckChange(this, FSelectedList[i]);
}

QString TWireCheckBoxGroup::ShownItemText(int AIndex) const
{
    return AIndex >= 0 && AIndex < FMarks.size() ? FMarks[AIndex].Text : QString();
}

void TWireCheckBoxGroup::DrawItem(QPainter& ACanvas, const QRectF& AItemRect, int AIndex, const QString& AShown)
{
    const bool checked = AIndex < FSelectedList.size() && FSelectedList[AIndex];
    // Disabled comes from the text's mark and the tick from the live list: ticked gives 1,
    // disabled 2 and both 3. The single box passes its enum value in the same place, so the enum's
    // numbers have to agree with this sum.
    const int status = (IsDisabledState(ItemState(AIndex)) ? 2 : 0) + (checked ? 1 : 0);
    DrawCheckBoxItem(ACanvas, this, AItemRect, FSize.get(), status, TextColor(), GetTextHAlign(), FTextDirection,
                     AShown, BorderColor(), FTextIconGap);
}

void TWireCheckBoxGroup::DoQueryInteractiveEvents(std::vector<std::unique_ptr<TEventReco>>& AEvents)
{
    AddCheckEvents(AEvents);
}

void TWireCheckBoxGroup::DoQueryTargetInteractiveEvents(std::vector<std::unique_ptr<TEventReco>>& AEvents)
{
    TWireComponent::DoQueryInteractiveEvents(AEvents);
}

#include "moc_UWireCheckBoxes.cpp"
