/*
 * Turns the stored parameters of an interaction command into work on its target component.
 * ParseCommand calls the doParseCommand of the command's kind, which records the properties it
 * will change, works out start and end values, and leaves either float animations in the list or
 * closures to be run later. A forward run also stores recovery values with start and end swapped,
 * and a run with FIsDoRecovery set reads those instead of the parameters. The Plan functions do
 * the geometry from plain numbers and a parameter reader, without touching a component.
 * RegisterInteractiveCommandParsers ties each command name to its parser and has to run before
 * commands can be looked up by name.
 */
#include "editor/preview/UWireInteractiveCmdParse.h"

#include <QLocale>
#include <QMetaProperty>
#include <cmath>
#include <memory>

#include "Libs/KvComs/UPromptWindows.h"
#include "PCommon/Language/UMessageID.h"
#include "Tavren/Tavren.Error.h"
#include "components/model/UWireInteractiveTargets.h"
#include "components/model/UWireTextComponent.h"
#include "editor/interaction/UWireInteractiveCommands.h"
#include "editor/preview/UWireInteractiveWorker.h"
#include "Tavren/Tavren.HandledException.h"

namespace {

std::function<void(const QString&)>& ToastHook()
{
    // A function-local static exists from its first use on, whatever the order in which other
    // statics are set up.
    static std::function<void(const QString&)> hook;
    return hook;
}

void ShowInteractiveToast(const QString& AText)
{
    // A hook that is set takes the text in place of the on-screen toast; both never happen for the
    // same message.
    if (ToastHook())
        ToastHook()(AText);
    else
        TToast::ShowToast(AText);
}

QVariant U32(quint32 AValue)
{
    // Keeps the variant unsigned, so a colour with a high alpha is not stored as a negative
    // number.
    return QVariant::fromValue<quint32>(AValue);
}

quint32 ColourOf(const QVariant& AValue, const QString& AName)
{
    // The step through qint64 lets a colour stored as a signed number wrap to its 32 bits:
    // -16777216 becomes 0xFF000000. A negative double cast straight to an unsigned type would be
    // undefined.
    return quint32(qint64(InteractiveNumber(AValue, AName)));
}

// The panel's first interaction entry; none when it has no entry.
TInteractiveEntry* FirstEntry(TWireComponent* ACom)
{
    TInteractiveEntries* entries = ACom->InteractiveEntries();
    return entries && entries->Count() > 0 ? entries->Item(0) : nullptr;
}

// Switches a stack or content panel to the index and lets it run its "atFire"; an index
// outside the items only shows the toast.
void SwitchPanel(TWireComponent* ATarget, int AIndex, int ACount, int ACurrent, const std::function<void()>& ASet,
                 TInteractiveEntry* ASwitchEntry = nullptr)
{
    // With 3 items the valid indexes are 0 to 2, so 3 gives the toast. This test comes first: a
    // bad index is reported even when the panel has no entry.
    if (AIndex < 0 || AIndex >= ACount) {
        ShowInteractiveToast(MessageTexts[msgInteractionTargetLayerNotExist]);
        return;
    }
    // An entry handed in by the caller goes before the panel's first one. Without either, or with
    // the index already current, nothing is set and nothing fires.
    TInteractiveEntry* entry = ASwitchEntry ? ASwitchEntry : FirstEntry(ATarget);
    if (AIndex == ACurrent || !entry)
        return;
    // The index is set before "atFire" starts, so the interaction finds the new value in place.
    ASet();
    ATarget->StartInteraction(QStringLiteral("atFire"), entry, nullptr);
}

// The reverse of a visibility or pop-up state: show and hide swap, toggle stays.
int ReverseState(int AValue)
{
    // 0 becomes 1 and 1 becomes 0; any other value gives 2, so an unknown state is reversed as a
    // toggle.
    return AValue == 0 ? 1 : (AValue == 1 ? 0 : 2);
}

} // namespace

// Reads a number from whatever type the parameter was stored as and throws an exception naming the
// parameter when there is none. Callers therefore never go on with a silent zero for a missing
// value.
double InteractiveNumber(const QVariant& AValue, const QString& AName)
{
    bool ok = false;
    double value = 0;
    if (AValue.isValid() && !AValue.isNull()) {
        // Text is read in the C locale, so "1.5" means the same under a system language that
        // writes a decimal comma.
        if (AValue.metaType().id() == QMetaType::QString)
            value = QLocale::c().toDouble(AValue.toString().trimmed(), &ok);
        else if (AValue.metaType().id() == QMetaType::Bool)
            value = AValue.toBool() ? 1 : 0, ok = true;
        else
            value = AValue.toDouble(&ok);
    }
    // Infinity and NaN are refused too, as they would spread through the geometry sums unnoticed.
    if (!ok || !std::isfinite(value))
        throw Exception(QStringLiteral("Interaction parameter \"%1\" is missing or not a number.").arg(AName));
    return value;
}

// ---- geometry ----

namespace {
// Where a two-valued change starts (the current values or the stored "From" pair) and ends
// (the stored "To" pair as it stands, or added to the start).
struct TSpan {
    // A and B stand for width and height in a resize and for the two scale factors in a scaling.
    double FromA, FromB, ToA, ToB;
};
// Value mode 1 takes the stored end as it is; any other mode adds it to the start. From a width of
// 100 with "ToWidth" 20, mode 1 ends at 20 and the others at 120. The "From" keys are read only
// when the change does not start from the current values, so they may be absent otherwise.
TSpan StoredSpan(bool AFromCurrent, double ACurrentA, double ACurrentB, int AValueMode, const char* AFromA,
                 const char* AFromB, const char* AToA, const char* AToB, const TParamReader& AParam)
{
    TSpan s;
    s.FromA = AFromCurrent ? ACurrentA : AParam(AFromA);
    s.FromB = AFromCurrent ? ACurrentB : AParam(AFromB);
    s.ToA = AValueMode == 1 ? AParam(AToA) : s.FromA + AParam(AToA);
    s.ToB = AValueMode == 1 ? AParam(AToB) : s.FromB + AParam(AToB);
    return s;
}
} // namespace

// Works out the start and end position of a move. Mode 0 adds an offset to the start, mode 1 goes
// to a stored point, mode 2 shifts sideways by the component's own width, and any other mode
// shifts vertically by its own height. Only the parameters of the chosen mode are read, so the
// rest may be missing.
TMovePlan PlanMove(const QRectF& ABounds, bool AFromCurrent, int AMoveMode, const TParamReader& AParam)
{
    const double x = ABounds.x(), y = ABounds.y(), w = ABounds.width(), h = ABounds.height();
    TMovePlan p;
    p.FromX = AFromCurrent ? x : AParam("FromX");
    p.FromY = AFromCurrent ? y : AParam("FromY");
    switch (AMoveMode) {
    case 0:
        p.ToX = p.FromX + AParam("ByX");
        p.ToY = p.FromY + AParam("ByY");
        break;
    case 1:
        p.ToX = AParam("ToX");
        p.ToY = AParam("ToY");
        break;
    case 2:
        p.ToY = y;
        // The end is counted from the current bounds and not from a stored start: at x 40 with
        // width 100 it is 140, or -60 when "MovePlaceHori" is 0.
        p.ToX = AParam("MovePlaceHori") != 0 ? x + w : x - w;
        break;
    default:
        p.ToX = x;
        // Only the value 2 moves up. At y 10 with height 30 that ends at -20, and every other
        // value ends at 40.
        p.ToY = AParam("MovePlaceVert") != 2 ? y + h : y - h;
        break;
    }
    return p;
}

// Works out sizes and positions so that the point chosen by ADirection stays where it is. Starting
// from the current size, the position shifts by a share of the size change; with a stored start
// size, both ends are placed against the current bounds.
TResizePlan PlanResize(const QRectF& ABounds, bool AFromCurrent, int ADirection, int AValueMode, const QSizeF& AMinSize,
                       const TParamReader& AParam)
{
    const double x = ABounds.x(), y = ABounds.y(), w = ABounds.width(), h = ABounds.height();
    TResizePlan p;
    const TSpan span = StoredSpan(AFromCurrent, w, h, AValueMode, "FromWidth", "FromHeight", "ToWidth", "ToHeight", AParam);
    p.FromW = span.FromA;
    p.FromH = span.FromB;
    p.ToW = span.ToA;
    p.ToH = span.ToB;
    // The minimum size is applied before the differences are taken. Otherwise the position would
    // shift for a size the component never reaches, and the fixed edge would drift.
    p.ToW = std::max(p.ToW, AMinSize.width());
    p.ToH = std::max(p.ToH, AMinSize.height());
    const double dw = p.FromW - p.ToW, dh = p.FromH - p.ToH;
    if (AFromCurrent) {
        p.FromX = x;
        p.FromY = y;
        // Which edge or point stays put.
        const double hx[] = {0, 1, 0, 1, 0.5, 0, 1, 0.5, 0.5};
        const double vy[] = {0, 0, 1, 1, 0.5, 0.5, 0.5, 0, 1};
        // A direction outside 0 to 8 is treated as 0, the fixed top left corner, which also keeps
        // the table access in range.
        const int d = ADirection >= 0 && ADirection <= 8 ? ADirection : 0;
        p.ToX = x + dw * hx[d];
        p.ToY = y + dh * vy[d];
    } else {
        const double right = x + w, bottom = y + h, cx = x + w / 2, cy = y + h / 2;
        // Places a rectangle of the given size at the fixed point of the current bounds. With x 0,
        // width 100 and direction 1, a start width of 50 sits at 50 and an end width of 80 at 20.
        auto place = [&](double AW, double AH, double& AX, double& AY) {
            switch (ADirection) {
            case 1: AX = right - AW; AY = y; break;
            case 2: AX = x; AY = bottom - AH; break;
            case 3: AX = right - AW; AY = bottom - AH; break;
            case 4: AX = cx - AW / 2; AY = cy - AH / 2; break;
            case 5: AX = x; AY = cy - AH / 2; break;
            case 6: AX = right - AW; AY = cy - AH / 2; break;
            case 7: AX = cx - AW / 2; AY = y; break;
            case 8: AX = cx - AW / 2; AY = bottom - AH; break;
            default: AX = x; AY = y; break;
            }
        };
        place(p.FromW, p.FromH, p.FromX, p.FromY);
        place(p.ToW, p.ToH, p.ToX, p.ToY);
    }
    return p;
}

// Like PlanResize for scale factors, but with another numbering: 0 fixes the centre, 1 the top
// left corner, and 9 takes the position from the parameters. Width and height are the unscaled
// ones, so the drawn width is w times the scale.
TScalePlan PlanScale(const QRectF& ABounds, const QPointF& AScale, bool AFromCurrent, int ADirection, int AValueMode,
                     const TParamReader& AParam)
{
    const double x = ABounds.x(), y = ABounds.y(), w = ABounds.width(), h = ABounds.height();
    const double sx = AScale.x(), sy = AScale.y();
    TScalePlan p;
    const TSpan span =
        StoredSpan(AFromCurrent, sx, sy, AValueMode, "FromScaleX", "FromScaleY", "ToScaleX", "ToScaleY", AParam);
    p.FromScaleX = span.FromA;
    p.FromScaleY = span.FromB;
    p.ToScaleX = span.ToA;
    p.ToScaleY = span.ToB;
    const double tsx = p.ToScaleX, tsy = p.ToScaleY, fsx = p.FromScaleX, fsy = p.FromScaleY;
    // The size as drawn at the end scale, used below to line up the right and bottom edges.
    const double ew = w * tsx, eh = h * tsy;
    if (AFromCurrent) {
        p.FromX = x;
        p.FromY = y;
        switch (ADirection) {
        // Half the growth goes to each side: x 0, width 100 and scale 1 to 2 gives x -50, so the
        // drawn span of -50 to 150 keeps its middle at 50.
        case 0: p.ToX = x + (sx - tsx) * w / 2; p.ToY = y + (sy - tsy) * h / 2; break;
        case 1: p.ToX = x; p.ToY = y; break;
        case 2: p.ToX = x + w * sx - ew; p.ToY = y; break;
        case 3: p.ToX = x; p.ToY = y + h * sy - eh; break;
        case 4: p.ToX = x + w * sx - ew; p.ToY = y + h * sy - eh; break;
        case 5: p.ToX = x; p.ToY = y + (h * sy - eh) / 2; break;
        case 6: p.ToX = x + w * sx - ew; p.ToY = y + (h * sy - eh) / 2; break;
        case 7: p.ToX = x + (w * sx - ew) / 2; p.ToY = y; break;
        case 8: p.ToX = x + (w * sx - ew) / 2; p.ToY = y + h * sy - eh; break;
        case 9: p.ToX = AParam("ToX"); p.ToY = AParam("ToY"); break;
        default: p.ToX = x; p.ToY = y; break;
        }
    } else {
        // With a stored start scale the move ends at the current position, and the start position
        // is what gets worked out.
        p.ToX = x;
        p.ToY = y;
        // The difference between the drawn size now and at the start scale. With width 100,
        // current scale 1 and start 0.5 it is 50; direction 2 then starts at x + 50, so the right
        // edge matches the current one.
        const double ddx = (sx - fsx) * w, ddy = (sy - fsy) * h;
        switch (ADirection) {
        case 0: p.FromX = x + ddx / 2; p.FromY = y + ddy / 2; break;
        case 1: p.FromX = x; p.FromY = y; break;
        case 2: p.FromX = x + ddx; p.FromY = y; break;
        case 3: p.FromX = x; p.FromY = y + ddy; break;
        case 4: p.FromX = x + ddx; p.FromY = y + ddy; break;
        case 5: p.FromX = x; p.FromY = y + ddy / 2; break;
        case 6: p.FromX = x + ddx; p.FromY = y + ddy / 2; break;
        case 7: p.FromX = x + ddx / 2; p.FromY = y; break;
        case 8: p.FromX = x + ddx / 2; p.FromY = y + ddy; break;
        case 9: p.FromX = AParam("FromX"); p.FromY = AParam("FromY"); break;
        default: p.FromX = x; p.FromY = y; break;
        }
    }
    return p;
}

TRotatePlan PlanRotate(double ACurrentAngle, bool AFromCurrent, int ADirection, int AValueMode,
                       const TParamReader& AParam)
{
    TRotatePlan p;
    p.From = AFromCurrent ? ACurrentAngle : AParam("FromAngle");
    // Read for every direction, so a missing "ToAngle" throws even where the result does not use
    // it.
    const double a = AParam("ToAngle");
    if (ADirection == 0)
        p.To = AValueMode != 0 ? a : p.From + a;
    else if (ADirection == 1)
        p.To = AValueMode != 0 ? a : p.From - a;
    else
        p.To = 0;
    return p;
}

// Gives the rotation centre as fractions of the size: 0 to 3 are the corners, 5 to 8 the middles
// of the edges, and 9 a stored point. Mode 4 and unknown modes take the middle. A stored x of 30
// on a width of 120 gives 0.25, and a point outside the component is not clamped.
QPointF RotateCenterFraction(int ACenterMode, const QSizeF& ASize, const TParamReader& AParam)
{
    switch (ACenterMode) {
    case 0: return {0, 0};
    case 1: return {1, 0};
    case 2: return {0, 1};
    case 3: return {1, 1};
    case 5: return {0, 0.5};
    case 6: return {1, 0.5};
    case 7: return {0.5, 0};
    case 8: return {0.5, 1};
    case 9:
        // A zero side leaves that fraction at the middle instead of dividing by zero.
        return {ASize.width() > 0 ? AParam("RotateCenterX") / ASize.width() : 0.5,
                ASize.height() > 0 ? AParam("RotateCenterY") / ASize.height() : 0.5};
    default: return {0.5, 0.5};
    }
}

// ---- the base ----

void TWireInteractiveCmdParser::ParseCommand(TWireFloatAniList& AAniItems)
{
    // The parameter readers below use FCommand without testing it, so this check is what lets
    // every doParseCommand rely on it.
    if (FCommand)
        doParseCommand(AAniItems);
}

bool TWireInteractiveCmdParser::IsNeedAniWork() const
{
    if (!FCommand)
        return false;
    const QVariant v = FCommand->GetValue(QStringLiteral("AniInterpolation"));
    bool ok = false;
    const double d = v.isNull() ? 1 : v.toDouble(&ok);
    // Only a readable 0 switches the animation off. With a null value ok stays false, so a missing
    // or unreadable interpolation still animates.
    return !ok || d != 0;
}

// Remembers the values the named properties had before any command changed them, so it has to be
// called before the target is touched. An executed flag marks the earlier records as finished:
// they are dropped and a new set begins.
void TWireInteractiveCmdParser::RecordInteractiveProps(TWireComponent* ATarget, const QStringList& ANames)
{
    if (!ATarget)
        return;
    auto& dict = ATarget->InteractivePropDictionary();
    if (ATarget->InteractionHasExecuted()) {
        ATarget->SetInteractionHasExecuted(false);
        dict.clear();
    }
    for (const QString& name : ANames) {
        // The first record of a name wins. If two commands move X from 10 to 50 and then to 90
        // within one set, 10 stays on record.
        const bool held = std::any_of(dict.begin(), dict.end(), [&](const auto& pv) { return pv->PropName == name; });
        if (held)
            continue;
        auto pv = std::make_unique<TPropNameValue>();
        pv->PropName = name;
        pv->Value = ATarget->GetComponentPropValue(name);
        dict.push_back(std::move(pv));
    }
}

QVariant TWireInteractiveCmdParser::Param(const char* AName) const
{
    return FCommand->GetValue(QLatin1String(AName));
}

double TWireInteractiveCmdParser::Number(const char* AName) const
{
    return InteractiveNumber(Param(AName), QLatin1String(AName));
}

int TWireInteractiveCmdParser::Integer(const char* AName) const
{
    // Rounds to the nearest whole number instead of cutting off, so a stored 1.9999 reads as 2.
    return int(std::nearbyint(Number(AName)));
}

bool TWireInteractiveCmdParser::Flag(const char* AName) const
{
    const QVariant v = Param(AName);
    // Text goes through ParseBool because QVariant would take nearly any non-empty text as true.
    // Unlike Number, a missing value does not throw here but reads false.
    if (v.metaType().id() == QMetaType::QString)
        return TInteractiveText::ParseBool(v.toString());
    return v.toBool();
}

bool TWireInteractiveCmdParser::ValueFromCurrent() const
{
    return Flag("ValueFromCurrent");
}

QVariant TWireInteractiveCmdParser::Recovery(const char* AKey) const
{
    return FCommand->GetRecoveryValue(QLatin1String(AKey));
}

double TWireInteractiveCmdParser::RecoveryNumber(const char* AKey) const
{
    return InteractiveNumber(Recovery(AKey), QLatin1String(AKey));
}

void TWireInteractiveCmdParser::ReadRecovery(std::initializer_list<std::pair<const char*, double*>> AKeys) const
{
    // Stops with an exception at the first key that is missing, leaving the later outputs unset.
    for (const auto& [key, out] : AKeys)
        *out = RecoveryNumber(key);
}

void TWireInteractiveCmdParser::SetRecovery(std::vector<std::pair<QString, QVariant>> AValues)
{
    // Replaces the whole set, so values from an earlier run of the command cannot mix with the new
    // ones.
    FCommand->RecoveryValueArray = std::move(AValues);
}

TParamReader TWireInteractiveCmdParser::Reader() const
{
    // The closure holds this parser's address and may be used only while the parser exists; the
    // Plan functions call it at once and do not keep it.
    return [this](const char* AName) { return Number(AName); };
}

// Adds one animation for each name, all sharing the command's duration, easing, reverse and loop
// settings. The end values must match the names in number. The start values may be fewer or empty,
// and a property without one starts from its current value.
void TWireInteractiveCmdParser::AddFloatAnimations(TWireFloatAniList& AAniItems, const QStringList& ANames,
                                                   const std::vector<std::optional<double>>& AStartValues,
                                                   const std::vector<double>& AEndValues)
{
    if (size_t(ANames.size()) != AEndValues.size())
        throw Exception(QStringLiteral("Invalid Params!"));
    if (!FCommand || !FTargetCom)
        return;
    const bool fromCurrent = ValueFromCurrent();
    // The shared settings are read before the loop, so a missing duration throws while the list is
    // still unchanged.
    const int duration = int(std::nearbyint(Number("AniDuration")));
    const bool out = Flag("AniInterpolationTypeOut");
    const QVariant interpolation = Param("AniInterpolation");
    const QEasingCurve easing = ToInterpolationType(interpolation.isNull() ? 1 : interpolation.toInt(), out);
    const bool autoReverse = Flag("AniAutoReverse");
    const bool loop = Flag("AniLoop");
    for (int i = 0; i < ANames.size(); ++i) {
        auto* ani = new TWireFloatAni(FTargetCom);
        AAniItems.emplace_back(ani);
        ani->PropertyName = ToAnimationPropName(ANames[i]);
        ani->DurationMs = duration;
        const bool hasStart = size_t(i) < AStartValues.size() && AStartValues[size_t(i)].has_value();
        // "ValueFromCurrent" overrides a start value that was passed in.
        ani->StartFromCurrent = fromCurrent || !hasStart;
        ani->StartValue = hasStart ? *AStartValues[size_t(i)] : 0;
        ani->StopValue = AEndValues[size_t(i)];
        ani->Easing = easing;
        ani->AutoReverse = autoReverse;
        ani->Loop = loop;
    }
}

// ---- geometry parsers ----

namespace {
// Animations of the named properties whose start and end differ.
struct TChangedAnimations {
    // The three lists run in parallel: entry i of each belongs to the same property, and Add is
    // what keeps them the same length.
    QStringList Names;
    std::vector<std::optional<double>> Starts;
    std::vector<double> Ends;
    void Add(const char* AName, double AFrom, double ATo)
    {
        // A resize from 100 x 40 to 150 x 40 thus animates the width alone. If nothing differs the
        // lists stay empty and no animation is added.
        if (AFrom == ATo)
            return;
        Names << QLatin1String(AName);
        Starts.push_back(AFrom);
        Ends.push_back(ATo);
    }
};
} // namespace

void TParser_CmdMove::doParseCommand(TWireFloatAniList& AAniItems)
{
    TWireComponent* t = FTargetCom;
    // Comes before the plan and the closure so that the record holds the values from before the
    // move.
    RecordInteractiveProps(t, {QStringLiteral("X"), QStringLiteral("Y")});
    TMovePlan p;
    if (FIsDoRecovery) {
        p = {RecoveryNumber("FromX"), RecoveryNumber("FromY"), RecoveryNumber("ToX"), RecoveryNumber("ToY")};
    } else {
        p = PlanMove(QRectF(t->X(), t->Y(), t->Width(), t->Height()), ValueFromCurrent(), Integer("MoveMode"), Reader());
        // Start and end are stored swapped: a move from 10 to 60 keeps 60 as "FromX" and 10 as
        // "ToX". The reverse run can then use the values as they stand.
        SetRecovery({{QStringLiteral("FromX"), p.ToX}, {QStringLiteral("FromY"), p.ToY},
                     {QStringLiteral("ToX"), p.FromX}, {QStringLiteral("ToY"), p.FromY}});
    }
    if (IsNeedAniWork()) {
        AddFloatAnimations(AAniItems, {QStringLiteral("X"), QStringLiteral("Y")}, {p.FromX, p.FromY}, {p.ToX, p.ToY});
    } else {
        // The closure runs after the parse, when the component may already be gone, hence the
        // QPointer.
        QPointer<TWireComponent> target = t;
        FDirectProc = [target, p] {
            if (target)
                target->SetPoisition(float(p.ToX), float(p.ToY));
        };
    }
}

// "Resize" and "Scale" change the position and a pair of values (width and height, or the
// two scales); each has one direction that keeps the position.
struct TPairCommand {
    // The properties to animate. The four names after them serve both as parameter keys and as
    // recovery keys, which is why one table is enough for both runs.
    const char* A;
    const char* B;
    const char* FromA;
    const char* FromB;
    const char* ToA;
    const char* ToB;
    void (*Apply)(TWireComponent*, double, double);
};

static const TPairCommand KResizePair{"Width", "Height", "FromWidth", "FromHeight", "ToWidth", "ToHeight",
                               [](TWireComponent* c, double w, double h) {
                                   c->SetWidth(float(w));
                                   c->SetHeight(float(h));
                               }};
static const TPairCommand KScalePair{"ScaleX", "ScaleY", "FromScaleX", "FromScaleY", "ToScaleX", "ToScaleY",
                              [](TWireComponent* c, double x, double y) {
                                  c->SetScaleX(float(x));
                                  c->SetScaleY(float(y));
                              }};

// Shared by resize and scale. The caller's plan is called only in a forward run; a reverse run
// takes all eight values from the recovery set and does not need the plan's parameters.
void TWireInteractiveCmdParser::ParsePositionAndPair(TWireFloatAniList& AAniItems, const TPairCommand& AKind,
                                                     bool AKeepsPosition, const std::function<TPositionPair()>& APlan)
{
    TPositionPair p;
    if (FIsDoRecovery) {
        ReadRecovery({{"FromX", &p.FromX}, {"FromY", &p.FromY}, {"ToX", &p.ToX}, {"ToY", &p.ToY},
                      {AKind.FromA, &p.FromA}, {AKind.FromB, &p.FromB}, {AKind.ToA, &p.ToA}, {AKind.ToB, &p.ToB}});
    } else {
        p = APlan();
        SetRecovery({{QStringLiteral("FromX"), p.ToX}, {QStringLiteral("FromY"), p.ToY},
                     {QStringLiteral("ToX"), p.FromX}, {QStringLiteral("ToY"), p.FromY},
                     {QLatin1String(AKind.FromA), p.ToA}, {QLatin1String(AKind.FromB), p.ToB},
                     {QLatin1String(AKind.ToA), p.FromA}, {QLatin1String(AKind.ToB), p.FromB}});
    }
    if (IsNeedAniWork()) {
        TChangedAnimations changed;
        // When the top left corner is the fixed point, X and Y get no animation, so this command
        // does not compete with another one that moves the component meanwhile.
        if (!AKeepsPosition) {
            changed.Add("X", p.FromX, p.ToX);
            changed.Add("Y", p.FromY, p.ToY);
        }
        changed.Add(AKind.A, p.FromA, p.ToA);
        changed.Add(AKind.B, p.FromB, p.ToB);
        AddFloatAnimations(AAniItems, changed.Names, changed.Starts, changed.Ends);
        return;
    }
    QPointer<TWireComponent> target = FTargetCom;
    const auto apply = AKind.Apply;
    FDirectProc = [target, p, AKeepsPosition, apply] {
        if (!target)
            return;
        if (!AKeepsPosition)
            target->SetPoisition(float(p.ToX), float(p.ToY));
        apply(target, p.ToA, p.ToB);
    };
}

void TParser_CmdResizeState::doParseCommand(TWireFloatAniList& AAniItems)
{
    TWireComponent* t = FTargetCom;
    RecordInteractiveProps(t, {QStringLiteral("X"), QStringLiteral("Y"), QStringLiteral("Width"), QStringLiteral("Height")});
    const int dir = Integer("ResizeDirection");
    // Direction 0 is the fixed top left corner here. The direction is read in a reverse run as
    // well, so that run leaves the position alone in the same case.
    ParsePositionAndPair(AAniItems, KResizePair, dir == 0, [&] {
        const TResizePlan r = PlanResize(QRectF(t->X(), t->Y(), t->Width(), t->Height()), ValueFromCurrent(), dir,
                                         Integer("ValueMode"), t->GetMinSize(), Reader());
        return TPositionPair{r.FromX, r.FromY, r.ToX, r.ToY, r.FromW, r.FromH, r.ToW, r.ToH};
    });
}

void TParser_CmdScaleState::doParseCommand(TWireFloatAniList& AAniItems)
{
    TWireComponent* t = FTargetCom;
    RecordInteractiveProps(t, {QStringLiteral("X"), QStringLiteral("Y"), QStringLiteral("ScaleX"), QStringLiteral("ScaleY")});
    const int dir = Integer("ScaleDirection");
    // The scale numbering puts the fixed top left corner at 1, not at 0 as in a resize. The
    // closure borrows local variables, which holds because it is called before
    // ParsePositionAndPair returns.
    ParsePositionAndPair(AAniItems, KScalePair, dir == 1, [&] {
        const TScalePlan r = PlanScale(QRectF(t->X(), t->Y(), t->Width(), t->Height()), QPointF(t->ScaleX(), t->ScaleY()),
                                       ValueFromCurrent(), dir, Integer("ValueMode"), Reader());
        return TPositionPair{r.FromX, r.FromY, r.ToX, r.ToY, r.FromScaleX, r.FromScaleY, r.ToScaleX, r.ToScaleY};
    });
}

void TParser_CmdRotateState::doParseCommand(TWireFloatAniList& AAniItems)
{
    TWireComponent* t = FTargetCom;
    RecordInteractiveProps(t, {QStringLiteral("RotateAngle"), QStringLiteral("RotationCenter.X"),
                               QStringLiteral("RotationCenter.Y")});
    TRotatePlan p;
    if (FIsDoRecovery) {
        p = {RecoveryNumber("FromAngle"), RecoveryNumber("ToAngle")};
    } else {
        p = PlanRotate(t->RotateAngle(), ValueFromCurrent(), Integer("RotateDirection"), Integer("ValueMode"), Reader());
        const QPointF centre = RotateCenterFraction(Integer("CenterMode"), t->Size(), Reader());
        // The start angle and the centre are set during the parse, not when the command's work
        // runs. A reverse run changes neither here and turns about whatever centre the component
        // has.
        t->SetRotateAngle(float(p.From));
        t->SetRotationCenter(centre);
        SetRecovery({{QStringLiteral("FromAngle"), p.To}, {QStringLiteral("ToAngle"), p.From}});
    }
    if (IsNeedAniWork()) {
        AddFloatAnimations(AAniItems, {QStringLiteral("RotateAngle")}, {p.From}, {p.To});
    } else {
        QPointer<TWireComponent> target = t;
        FDirectProc = [target, p] {
            if (target)
                target->SetRotateAngle(float(p.To));
        };
    }
}

// ---- state, look and text ----

void TParser_CmdVisibility::doParseCommand(TWireFloatAniList& AAniItems)
{
    TWireComponent* t = FTargetCom;
    RecordInteractiveProps(t, {QStringLiteral("Visible"), QStringLiteral("IsShow"), QStringLiteral("Alpha100")});
    const bool forceFromInit = Flag("ForceFromInitValue");
    // A missing "ForceSetVisible" reads false (older files lack it).
    const bool forceSetVisible = Flag("ForceSetVisible");
    int v;
    if (FIsDoRecovery) {
        // Value 0 shows, 1 hides and 2 toggles; the recovery value was already reversed when it
        // was stored.
        v = int(std::nearbyint(RecoveryNumber("ToValue")));
    } else {
        v = Integer("Value");
        SetRecovery({{QStringLiteral("ToValue"), ReverseState(v)}});
    }
    // The opacity the component has on its page (its stored "opacity").
    const double initialOpacity = t->Alpha()->Value();
    const bool animate = IsNeedAniWork();
    QPointer<TWireComponent> target = t;
    // Sets the final state, either as the direct work or once the animation has ended. It tests
    // the target first, since both moments come after the parse.
    auto apply = [target, v, animate, initialOpacity, forceSetVisible] {
        if (!target)
            return;
        if (v == 2) {
            // After a fade the opacity tells which way the toggle went: 0 means it faded out and
            // is now hidden. Without a fade the current state is simply flipped.
            target->SetIsShow(animate ? target->opacity() != 0 : !target->IsShow());
        } else if (v == 1) {
            target->SetIsShow(false);
        } else {
            target->SetIsShow(true);
            target->setOpacity(initialOpacity);
        }
        if (forceSetVisible)
            target->SetVisible(target->IsShow());
    };
    if (!animate) {
        FDirectProc = apply;
        return;
    }
    double end;
    // Picks the opacity to fade to. A hidden component with a stored opacity of 0.8 is put at 0
    // first and then fades to 0.8, while a shown one fades to 0.
    if (v == 2) {
        if (t->IsShow()) {
            end = 0;
        } else {
            t->setOpacity(0);
            end = initialOpacity;
        }
    } else if (v == 1) {
        // "ForceFromInitValue" makes the fade start from the opposite state: a hide begins shown
        // and a show begins hidden, whatever the component was before.
        if (forceFromInit)
            t->SetIsShow(true);
        end = 0;
    } else {
        if (forceFromInit)
            t->SetIsShow(false);
        if (!t->IsShow())
            t->setOpacity(0);
        end = initialOpacity;
    }
    // No start value is passed, so the fade begins at the current opacity. That is why the opacity
    // has to be set to 0 above before a component fades in.
    AddFloatAnimations(AAniItems, {QStringLiteral("Alpha")}, {}, {end});
    // A hidden component has to be made visible as the fade in begins, or the animation would run
    // unseen. A hide needs no such step.
    if (v == 0 || v == 2)
        FAniBeginProc = [target] {
            if (target && !target->IsShow()) {
                target->SetVisible(true);
                target->SetIsShow(true);
            }
        };
    FAniEndProc = apply;
}

void TParser_CmdColor::doParseCommand(TWireFloatAniList&)
{
    TWireComponent* t = FTargetCom;
    RecordInteractiveProps(t, {QStringLiteral("Color")});
    // The command does nothing on a kind without a published colour; this comes before the
    // parameter is read, so a bad value does not throw there.
    if (!t->HasPublishedProperty(QStringLiteral("Color")))
        return;
    quint32 c;
    if (FIsDoRecovery) {
        c = ColourOf(Recovery("ToValue"), QStringLiteral("ToValue"));
    } else {
        c = ColourOf(Param("ToValue"), QStringLiteral("ToValue"));
        // The old colour is taken during the parse, not when the closure runs.
        SetRecovery({{QStringLiteral("FromValue"), U32(c)}, {QStringLiteral("ToValue"), U32(t->GetColor())}});
    }
    QPointer<TWireComponent> target = t;
    FDirectProc = [target, c] {
        if (target && target->GetColor() != c)
            target->SetColor(c);
    };
}

namespace {
// The "TextColor" property when it holds an ordinal (an integer or an enumeration).
std::optional<QMetaProperty> OrdinalTextColor(const TWireComponent* ACom)
{
    const int index = ACom->metaObject()->indexOfProperty("TextColor");
    if (index < 0)
        return std::nullopt;
    const QMetaProperty prop = ACom->metaObject()->property(index);
    const int id = prop.metaType().id();
    // A property of another type, such as a QColor, gives no result, and the caller then leaves
    // the colour unchanged.
    const bool ordinal = prop.isEnumType() || id == QMetaType::Int || id == QMetaType::UInt
        || id == QMetaType::LongLong || id == QMetaType::ULongLong || id == QMetaType::Short
        || id == QMetaType::UShort || id == QMetaType::UChar || id == QMetaType::Char;
    if (!ordinal)
        return std::nullopt;
    return prop;
}
} // namespace

void TParser_CmdTextColor::doParseCommand(TWireFloatAniList&)
{
    TWireComponent* t = FTargetCom;
    RecordInteractiveProps(t, {QStringLiteral("TextColor")});
    if (t->metaObject()->indexOfProperty("TextColor") < 0)
        return;
    const std::optional<QMetaProperty> prop = OrdinalTextColor(t);
    quint32 c;
    if (FIsDoRecovery) {
        c = ColourOf(Recovery("ToValue"), QStringLiteral("ToValue"));
    } else {
        // Stays 0 when the property cannot be read as a number, and 0 is then what the recovery
        // set holds as the old colour.
        quint32 current = 0;
        if (prop && prop->isReadable()) {
            bool ok = false;
            const qint64 v = prop->read(t).toLongLong(&ok);
            current = ok ? quint32(v) : 0;
        }
        c = ColourOf(Param("ToValue"), QStringLiteral("ToValue"));
        SetRecovery({{QStringLiteral("FromValue"), U32(c)}, {QStringLiteral("ToValue"), U32(current)}});
    }
    QPointer<TWireComponent> target = t;
    FDirectProc = [target, prop, c] {
        if (!target || !prop || !prop->isWritable())
            return;
        try {
            // The variant matches an unsigned property exactly; for the other ordinal types it
            // carries a 64-bit value, so the colour is not turned negative before Qt converts it.
            prop->write(target, prop->metaType().id() == QMetaType::UInt ? QVariant::fromValue<quint32>(c)
                                                                        : QVariant::fromValue<qint64>(qint64(c)));
        } catch (...) {
            // A kind that refuses the colour keeps its own.
            LogHandledException(QStringLiteral("TParser_CmdTextColor.DirectProc"));
        }
    };
}

void TParser_CmdText::doParseCommand(TWireFloatAniList&)
{
    TWireComponent* t = FTargetCom;
    // Kinds publish their text as "Text" or as "MultilineText": remember it under the name
    // the kind knows, or the preview's end could not put it back.
    const bool hasText = t->HasPublishedProperty(QStringLiteral("Text"));
    RecordInteractiveProps(t, {hasText || !t->HasPublishedProperty(QStringLiteral("MultilineText"))
                                   ? QStringLiteral("Text")
                                   : QStringLiteral("MultilineText")});
    auto* textCom = dynamic_cast<TWireTextComponent*>(t);
    if (!textCom || (!hasText && !t->HasPublishedProperty(QStringLiteral("MultilineText"))))
        return;
    QString text;
    if (FIsDoRecovery) {
        // Text is taken as it is: unlike the numeric values, a missing one gives an empty string
        // and no exception.
        text = Recovery("ToValue").toString();
    } else {
        text = Param("ToValue").toString();
        SetRecovery({{QStringLiteral("FromValue"), text}, {QStringLiteral("ToValue"), textCom->Text()}});
    }
    QPointer<TWireComponent> target = t;
    FDirectProc = [target, text] {
        // Both kinds are written through SetMultilineText, whichever name their text is published
        // under.
        if (auto* c = dynamic_cast<TWireTextComponent*>(target.data()))
            c->SetMultilineText(text);
    };
}

void TParser_CmdScroll::doParseCommand(TWireFloatAniList&)
{
    TWireComponent* t = FTargetCom;
    auto* view = dynamic_cast<IInteractiveScrollView*>(t);
    if (!view)
        throw Exception(QStringLiteral("This command''s target component must be a TWireScrollView type."));
    RecordInteractiveProps(t, {QStringLiteral("VertPosition")});
    if (!view->CanScrollVert())
        return;
    double pos;
    if (FIsDoRecovery) {
        pos = RecoveryNumber("ToValue");
    } else {
        // Saved before the position changes, since this command acts within the parse itself.
        SetRecovery({{QStringLiteral("ToValue"), double(view->VertPosition())}});
        // The furthest scroll position: content 1000 high in a view of 400 gives 600 for the
        // bottom, 300 for the middle and 0 for the top.
        const double range = double(view->ContentHeight()) - double(t->Height());
        switch (Integer("ScrollTo")) {
        case 1: pos = std::nearbyint(range / 2); break;
        case 2: pos = range; break;
        default: pos = 0; break;
        }
    }
    // The view scrolls during the parse, before the command's delay.
    view->SetVertPosition(float(pos));
}

void TParser_CmdStackState::doParseCommand(TWireFloatAniList&)
{
    TWireComponent* t = FTargetCom;
    QPointer<TWireComponent> target = t;
    if (dynamic_cast<IInteractiveStackPanel*>(t)) {
        RecordInteractiveProps(t, {QStringLiteral("ItemIndex")});
        const int index = Integer("SelecedIndex");
        // The item count and the current index are read when the closure runs, so a switch made by
        // an earlier command is taken into account.
        FDirectProc = [target, index] {
            if (auto* panel = dynamic_cast<IInteractiveStackPanel*>(target.data()))
                SwitchPanel(target, index, panel->ItemCount(), panel->ItemIndex(),
                            [panel, index] { panel->SetCurrentCmdParamValue(index); });
        };
        return;
    }
    auto* content = dynamic_cast<IInteractiveContentPanel*>(t);
    // Other kinds cannot switch content: the command does nothing on them.
    if (!content)
        return;
    RecordInteractiveProps(t, {QStringLiteral("SelectedIndex")});
    int index;
    if (FIsDoRecovery) {
        index = int(std::nearbyint(RecoveryNumber("ToValue")));
    } else {
        // The index shown now is kept, so a reverse run returns to it.
        SetRecovery({{QStringLiteral("ToValue"), content->SelectedIndex()}});
        index = Integer("SelecedIndex");
    }
    FDirectProc = [target, index] {
        // The panel's own switch entry is used when it has one; SwitchPanel falls back to the
        // first entry on null.
        if (auto* panel = dynamic_cast<IInteractiveContentPanel*>(target.data()))
            SwitchPanel(target, index, panel->ItemCount(), panel->SelectedIndex(),
                        [panel, index] { panel->SetSelectedIndex(index); }, panel->SwitchEntry());
    };
}

void TParser_CmdPopupState::doParseCommand(TWireFloatAniList&)
{
    TWireComponent* t = FTargetCom;
    if (!dynamic_cast<IInteractivePopupPanel*>(t))
        throw Exception(QStringLiteral("This command''s target component must be a TWirePopupPanelBase type."));
    // The empty list records nothing, but the call still drops a finished set of records and
    // clears the executed flag.
    RecordInteractiveProps(t, {});
    QPointer<TWireComponent> target = t;
    // A plain pointer that the closure writes through later, so the command must still exist when
    // the closure runs.
    TInteractiveCommand* cmd = FCommand;
    const bool reverse = FIsDoRecovery;
    const int value = reverse ? int(std::nearbyint(RecoveryNumber("ToValue"))) : Integer("Value");
    QPointer<TWireComponent> source = FCommand->FSourceCom;
    FDirectProc = [target, cmd, reverse, value, source] {
        auto* panel = dynamic_cast<IInteractivePopupPanel*>(target.data());
        TInteractiveEntry* entry = target ? FirstEntry(target) : nullptr;
        if (!panel || !entry)
            return;
        // Stored only when the panel really fires, not during the parse: a run that finds no panel
        // or entry leaves the earlier recovery values as they were.
        if (!reverse)
            cmd->RecoveryValueArray = {{QStringLiteral("ToValue"), ReverseState(value)}};
        // Source and value are handed over before "atFire" starts, so the interaction it triggers
        // can read them.
        panel->SetCommandSource(source);
        panel->SetCurrentCmdParamValue(value);
        target->StartInteraction(QStringLiteral("atFire"), entry, nullptr);
    };
}

void TParser_CmdHover::doParseCommand(TWireFloatAniList&)
{
    TWireComponent* t = FTargetCom;
    if (!dynamic_cast<IInteractiveHoverPanel*>(t))
        throw Exception(QStringLiteral("This command''s target component must be a TWireHoverPanel type."));
    RecordInteractiveProps(t, {});
    QPointer<TWireComponent> target = t;
    QPointer<TWireComponent> source = FCommand->FSourceCom;
    // Passed on as the raw variant, without a number check, so a missing value does not throw
    // here. No recovery value is stored for this command.
    const QVariant value = Param("Value");
    FDirectProc = [target, source, value] {
        auto* panel = dynamic_cast<IInteractiveHoverPanel*>(target.data());
        TInteractiveEntry* entry = target ? FirstEntry(target) : nullptr;
        if (!panel || !entry)
            return;
        panel->SetCommandSource(source);
        panel->SetCurrentCmdParamValue(value);
        target->StartInteraction(QStringLiteral("atFire"), entry, source);
    };
}

void TParser_CmdTerminate::doParseCommand(TWireFloatAniList&)
{
    QPointer<TWireComponent> target = FTargetCom;
    QPointer<TWireComponent> source = FCommand->FSourceCom;
    FDirectProc = [target, source] {
        // Both ends are needed to find the running work, so nothing is ended once either component
        // is gone.
        if (target && source)
            GetInteractiveManager()->TerminateWorkerByTargetCom(source, target);
    };
}

// ---- registration ----

void RegisterInteractiveCommandParsers()
{
    // Each factory returns a new parser, so the command, target and closures held by one are not
    // shared with another.
    auto reg = [](const char* AName, auto AMake) { RegisterInteractiveCommandParser(QLatin1String(AName), AMake); };
    reg("Change Visibility", [] { return std::unique_ptr<TWireInteractiveCmdParser>(new TParser_CmdVisibility); });
    reg("Move", [] { return std::unique_ptr<TWireInteractiveCmdParser>(new TParser_CmdMove); });
    reg("Resize", [] { return std::unique_ptr<TWireInteractiveCmdParser>(new TParser_CmdResizeState); });
    reg("Scale", [] { return std::unique_ptr<TWireInteractiveCmdParser>(new TParser_CmdScaleState); });
    reg("Rotate", [] { return std::unique_ptr<TWireInteractiveCmdParser>(new TParser_CmdRotateState); });
    reg("Terminate", [] { return std::unique_ptr<TWireInteractiveCmdParser>(new TParser_CmdTerminate); });
    reg("Popup State Change", [] { return std::unique_ptr<TWireInteractiveCmdParser>(new TParser_CmdPopupState); });
    reg("Hover", [] { return std::unique_ptr<TWireInteractiveCmdParser>(new TParser_CmdHover); });
    // One parser serves stack panels and content panels and tells them apart by the interface the
    // target implements.
    reg("Switch Stack Panel", [] { return std::unique_ptr<TWireInteractiveCmdParser>(new TParser_CmdStackState); });
    reg("Scroll Position", [] { return std::unique_ptr<TWireInteractiveCmdParser>(new TParser_CmdScroll); });
    reg("Set Color", [] { return std::unique_ptr<TWireInteractiveCmdParser>(new TParser_CmdColor); });
    reg("Set Text Color", [] { return std::unique_ptr<TWireInteractiveCmdParser>(new TParser_CmdTextColor); });
    reg("Set Text", [] { return std::unique_ptr<TWireInteractiveCmdParser>(new TParser_CmdText); });
}

void SetInteractiveToastHook(std::function<void(const QString&)> AHook)
{
    // Replaces the earlier hook; an empty function brings the normal toast back.
    ToastHook() = std::move(AHook);
}

std::function<void(const QString&)> GetInteractiveToastHook()
{
    // Returns a copy, so a caller can keep the present hook, set its own and put the first one
    // back afterwards.
    return ToastHook();
}
