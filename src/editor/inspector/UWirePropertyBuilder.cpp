/*
 * Turns the properties of the selected components into editor rows and carries edits made there
 * back to the program. SetCurrentComList takes the selection, BuildComPropjects derives one
 * property object per editable property, CreatePropControl makes an editor, and
 * AssignValueToPropControl fills it and hands it to a Bind method for its type. Binding connects a
 * control's signals once. Their handlers find the property object through the control, put the new
 * value into FValue and call DoPropertyValueChange, which passes it to OnPropertyValueChange.
 * While a value is being assigned, FIsAssginValueDoing keeps the controls' own signals from
 * counting as edits.
 */
#include "editor/inspector/UWirePropertyBuilder.h"

#include "Libs/KvComs/KvSetControls.h"

#include <QCheckBox>
#include <QFontDatabase>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QMetaProperty>
#include <QPushButton>
#include <QSet>
#include <algorithm>
#include <cmath>

#include "Libs/KvComs/KVControls.h"
#include "Libs/KvComs/KvIconEnumGroup.h"
#include "Libs/KvComs/KvNumbers.h"
#include "Libs/KvComs/UAlert.h"
#include "Libs/KvComs/UWireColorsManager.h"
#include "Libs/KvComs/WireColorboxs.h"
#include "PCommon/Consts/UWirefoldOptions.h"
#include "PCommon/Language/UMessageID.h"
#include "PCommon/Language/UWireStrArrays.h"
#include "Tavren/Tavren.Error.h"
#include "Tavren/Tavren.HandledException.h"
#include "Tavren/Tavren.Logger.h"
#include "components/model/UWireComBase.h"
#include "components/model/UWireGroup.h"
#include "components/model/UWireTextComponent.h"
#include "editor/canvas/UWirePageWorker.h"

namespace {
// Dynamic property names kept on the controls themselves, so each mark lives exactly as long as
// its control. This one says that the signal handlers are already connected; see Wire.
const char* const kWired = "wfWired";
// A spin box that shows nothing because the selected components differ.
const char* const kBlank = "wfBlank";
// Set when the user edits the text of a spin box, cleared when a value is shown or committed.
// Together with kBlank it tells a typed number from one the box merely holds.
const char* const kTyped = "wfTyped";
// The whole text behind a button whose caption shows just its first line.
const char* const kFullText = "wfFullText";

// One list for all builders. While it is empty, UsableFontFamilies fills it from the font database
// on request.
QStringList gUsableFamilies;

// The four geometry names get their range from the page area and the component's minimum size, and
// can show the bounds of the whole selection. They are matched with exact case.
const QStringList& BoundsNames()
{
    static const QStringList names{QStringLiteral("X"), QStringLiteral("Y"), QStringLiteral("Width"),
                                   QStringLiteral("Height")};
    return names;
}

bool ContainsName(const QStringList& AList, const QString& AName)
{
    return AList.contains(AName, Qt::CaseInsensitive);
}

// The search stops at the first property declared by TWireComponent, so those inherited from
// QObject, such as objectName, are not found. The result is an invalid property when the name is
// unknown; callers test it or rely on a caller that did.
QMetaProperty FindMetaProperty(const QObject* AObject, const QString& AName)
{
    const QMetaObject* meta = AObject->metaObject();
    // Later declarations (a kind's own) win over the base's.
    for (int i = meta->propertyCount() - 1; i >= TWireComponent::staticMetaObject.propertyOffset(); --i)
        if (AName.compare(QLatin1String(meta->property(i).name()), Qt::CaseInsensitive) == 0)
            return meta->property(i);
    return QMetaProperty();
}

// Enumerations and bool have type ids of their own and do not count as numbers. UInt is included,
// which lets colours held as numbers reach the number branch of AssignValueToPropControl.
bool IsNumberType(const QMetaProperty& AProp)
{
    switch (AProp.metaType().id()) {
    case QMetaType::Float:
    case QMetaType::Double:
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::UChar:
        return true;
    default:
        return false;
    }
}

// Caption for a button that stands for a longer text: "ab\r\ncd" gives "ab", with the carriage
// return cut off as well. Just an entirely empty text gives the dots, so the button still has
// something to show.
QString FirstLine(const QString& AText)
{
    if (AText.isEmpty())
        return QStringLiteral("...");
    const int lf = AText.indexOf(QLatin1Char('\n'));
    QString line = lf < 0 ? AText : AText.left(lf);
    if (line.endsWith(QLatin1Char('\r')))
        line.chop(1);
    return line;
}

QString EnumText(const QMetaEnum& AEnum, int AValue)
{
    try {
        return EnumNameStr(AEnum, AValue);
    } catch (const std::exception&) {
        // A value the enumeration has no name for is shown by its key.
        LogHandledException(QStringLiteral("EnumText"), TLevel::Debug());
        return QString::fromLatin1(AEnum.valueToKey(AValue));
    }
}

// Rows are rebuilt as the selection changes, so the same warning would otherwise repeat each time.
// The set of texts already logged lasts for the whole run.
void LogOnce(const QString& AText)
{
    static QSet<QString> logged;
    if (logged.contains(AText))
        return;
    logged.insert(AText);
    TLogger::GetInstance()->Warn(AText);
}
} // namespace

void TWirePropObject::SetPropHiddenEnumEntry(const THiddenEnumEntry& AHiddenEntry)
{
    if (!AHiddenEntry.PropName.startsWith(FPropName))
        return;
    PropHiddenEnumRecord.PropName = FPropName;
    // A new entry replaces the earlier ids instead of adding to them.
    PropHiddenEnumRecord.Ids.clear();
    // "2,1" becomes the ids 2 and 1. Blanks around a number are trimmed, and a part that is not a
    // whole number is skipped.
    for (const QString& part : AHiddenEntry.Ids.split(QLatin1Char(','), Qt::SkipEmptyParts)) {
        bool ok = false;
        const int v = part.trimmed().toInt(&ok);
        if (ok)
            PropHiddenEnumRecord.Ids.append(v);
    }
}

// ---------------------------------------------------------------- builder

TPropertyValueBuidler::TPropertyValueBuidler()
{
    // Names that get no row whatever is selected: BuildComPropjects tests this list for selections
    // of one class and for mixed ones. The comparison ignores case.
    ExcludeDefaultPropsList = QStringLiteral(
        "Name,StyleName,Tag,Touch,Position,Items,RotateAngle,RotationCenter,ScaleX,ScaleY,Hint,IconAsset,"
        "PointListContent,CoordinateContent,LinkContent,URL,HiddenEnumList,Visible,SvgData,IconData")
                                  .split(QLatin1Char(','));
}

TPropertyValueBuidler::~TPropertyValueBuidler() = default;

// Affects font boxes created afterwards; CreatePropControl copies the list into a box once, when
// it makes it. An empty list brings back the families of the font database.
void TPropertyValueBuidler::SetUsableFontFamilies(const QStringList& AFamilies)
{
    gUsableFamilies = AFamilies;
}

QStringList TPropertyValueBuidler::UsableFontFamilies()
{
    if (gUsableFamilies.isEmpty())
        gUsableFamilies = QFontDatabase::families();
    return gUsableFamilies;
}

// The components are held by weak pointers, and those deleted since the selection was set are left
// out. The result can therefore be shorter than FComList, and its indexes need not match.
QList<TWireComponent*> TPropertyValueBuidler::ComList() const
{
    QList<TWireComponent*> list;
    list.reserve(FComList.size());
    for (const QPointer<TWireComponent>& c : FComList)
        if (c)
            list.append(c);
    return list;
}

// The last selected component that still exists, or null when none does. Its values and limits are
// the ones the editors are filled from.
TWireComponent* TPropertyValueBuidler::CurrentCom() const
{
    for (int i = int(FComList.size()) - 1; i >= 0; --i)
        if (FComList[i])
            return FComList[i];
    return nullptr;
}

// Keeps weak pointers to the components, not the caller's list, so the list itself may go away
// after the call. A null list clears the selection.
void TPropertyValueBuidler::SetCurrentComList(const QList<TWireComponent*>* AComList)
{
    FComList.clear();
    if (!AComList)
        return;
    FComList.reserve(AComList->size());
    for (TWireComponent* c : *AComList)
        FComList.append(c);
}

// Compares TypeID, whereas BuildComPropjects compares class names. For an empty selection or mixed
// types the result is false and ASameTypeID is left empty.
bool TPropertyValueBuidler::IsSelSameTypeCom(QString& ASameTypeID) const
{
    ASameTypeID.clear();
    const QList<TWireComponent*> coms = ComList();
    if (coms.isEmpty())
        return false;
    const QString id = coms.front()->TypeID();
    for (TWireComponent* c : coms)
        if (c->TypeID() != id)
            return false;
    ASameTypeID = id;
    return true;
}

// Needs a selection set before and throws when no component of it is left. It adds to FPropObjects
// without clearing it. One class in the selection means its published properties are taken;
// several classes mean only the properties they have in common.
void TPropertyValueBuidler::BuildComPropjects()
{
    const QList<TWireComponent*> coms = ComList();
    if (coms.isEmpty())
        throw Exception(QStringLiteral("Com list count is zero."));
    TWireComponent* last = coms.back();
    bool sameClass = true;
    const char* cls = coms.front()->metaObject()->className();
    // The names are compared as text against the first component's, and one difference is enough
    // to switch to the common-properties path below.
    for (TWireComponent* c : coms)
        if (qstrcmp(c->metaObject()->className(), cls) != 0) {
            sameClass = false;
            break;
        }
    if (sameClass) {
        // Sorted by name here, which decides the order of rows that share an Index after the
        // stable sort at the end.
        QStringList names = last->PublishedPropertyNames();
        names.sort(Qt::CaseInsensitive);
        const bool lineLike = last->inherits("TWireArrowBase") || last->inherits("TWireLine");
        for (const QString& name : names) {
            // A name must pass every list: the built-in exclusions, then the include list and the
            // extra exclusions where these are not empty. Names with a leading underscore are
            // dropped too, as is SizeLocked for arrows and lines.
            if (ContainsName(ExcludeDefaultPropsList, name)
                || (!IncludeOnlyPropsList.isEmpty() && !ContainsName(IncludeOnlyPropsList, name))
                || (!ExcludePropsList.isEmpty() && ContainsName(ExcludePropsList, name))
                || name.startsWith(QLatin1Char('_')) || (lineLike && name == QLatin1String("SizeLocked")))
                continue;
            TPropMapEntry entry;
            // Skipped before the map is asked, so it cannot cause the warning below.
            if (name == QLatin1String("UseDefaultTextSize"))
                continue;
            if (!TPropMap::GetItem(name, entry)) {
                // One property without a row must not hide every later one.
                LogOnce(QStringLiteral("Property name '") + name + QStringLiteral("' not found, please check the TPropMap."));
                continue;
            }
            // The map is known to hold the name at this point, so the exception AddPropObject
            // throws for an unknown one cannot cut the loop short.
            AddPropObject(last, name);
        }
    } else {
        // Starts from the include list, or from each distinct name of the map, and then strikes
        // out what some component does not publish. With classes publishing {A, B} and {B, C},
        // only B is left.
        QStringList candidates;
        if (!IncludeOnlyPropsList.isEmpty())
            candidates = IncludeOnlyPropsList;
        else
            for (const TPropMapEntry& e : TPropMap::GetItems())
                if (!candidates.contains(e.Name))
                    candidates << e.Name;
        // The inner loop runs backwards because removeAt shifts the later entries down; going
        // forwards would skip the one after each removal.
        for (TWireComponent* c : coms)
            for (int i = int(candidates.size()) - 1; i >= 0; --i) {
                const QString& n = candidates[i];
                if (!c->HasPublishedProperty(n) || ContainsName(ExcludePropsList, n)
                    || ContainsName(ExcludeDefaultPropsList, n))
                    candidates.removeAt(i);
            }
        // A name from the include list that the map does not know makes AddPropObject throw here;
        // names taken from the map cannot.
        for (const QString& n : candidates)
            AddPropObject(last, n);
    }
    // Rows are ordered by the map's Index. Being stable, the sort leaves entries with the same
    // Index in the order they were added.
    std::stable_sort(FPropObjects.begin(), FPropObjects.end(),
                     [](const auto& A, const auto& B) { return A->Entry.Index < B->Entry.Index; });
}

// The object belongs to FPropObjects and the returned pointer is only borrowed. It stays valid
// while the list grows or is sorted, because just the owning pointers move, not the objects.
TWirePropObject* TPropertyValueBuidler::AddPropObject(TWireComponent* ACom, const QString& APropName)
{
    TPropMapEntry entry;
    if (!TPropMap::GetItem(APropName, entry))
        throw Exception(QStringLiteral("Property name ''APropName'' not found, please check the TPropMap."));
    auto obj = std::make_unique<TWirePropObject>(APropName);
    obj->Entry = entry;
    // On mobile platforms the values 2 and 1 of LinkEvent are not offered; BindEnum leaves them
    // out of its list. ACom may be null, and then nothing is hidden.
    if (APropName == QLatin1String("LinkEvent") && ACom && IsMobilePlatform(ACom->PagePlatform()))
        obj->SetPropHiddenEnumEntry({QStringLiteral("LinkEvent"), QStringLiteral("2,1")});
    FPropObjects.push_back(std::move(obj));
    return FPropObjects.back().get();
}

// Matches with exact case, unlike the include and exclude lists. Null when there is no such row.
TWirePropObject* TPropertyValueBuidler::FindPropObject(const QString& APropName) const
{
    for (const auto& o : FPropObjects)
        if (o->PropName() == APropName)
            return o.get();
    return nullptr;
}

// Signal handlers keep the control and look the property object up at the moment of the edit, so
// they go on working when a control is bound to another object. Null means the control belongs to
// no row now, and the handlers then do nothing.
TWirePropObject* TPropertyValueBuidler::GetPropObjectFromControl(const QObject* AControl) const
{
    for (const auto& o : FPropObjects)
        if (o->PropControl == AControl)
            return o.get();
    return nullptr;
}

// Reports the present FValue and state without writing FValue into the state first, which is the
// difference from DoPropertyValueChange. It passes no undo value, and false as the last argument.
void TPropertyValueBuidler::__DispatchPropStateChange(TWirePropObject* AObj)
{
    if (OnPropertyValueChange)
        OnPropertyValueChange(ComList(), AObj->PropName(), AObj->FValue, AObj->FState.get(), nullptr, false);
}

// Common end of every edit; the caller has put the new value into FValue before. Nothing is sent
// while IsUpdateProperties is set, without a listener, or when no selected component is left.
void TPropertyValueBuidler::DoPropertyValueChange(TWirePropObject* AProp, const IUndoValuePtr& AUndoValue)
{
    if (IsUpdateProperties || !OnPropertyValueChange)
        return;
    const QList<TWireComponent*> coms = ComList();
    if (coms.isEmpty())
        return;
    // The state takes the value before the listener runs, so the listener already finds it there.
    // The last argument of the call is true only for a property object without a state.
    if (AProp->FState)
        AProp->FState->SetValue(AProp->FValue);
    OnPropertyValueChange(coms, AProp->PropName(), AProp->FValue, AProp->FState.get(), AUndoValue, !AProp->FState);
}

// Decides what a number box shows for the selection: the given value for one component, the common
// value when several agree, otherwise nothing. The range must be set before, since setValue clamps
// to it.
void TPropertyValueBuidler::ValidateBoundValue(TKvSpinBox* ASpnBox, const QString& APropName, const QVariant& APropValue)
{
    const QList<TWireComponent*> coms = ComList();
    ASpnBox->setProperty(kBlank, false);
    ASpnBox->setProperty(kTyped, false);
    // The text is written explicitly as well, so an edit emptied for a mixed selection shows its
    // number again even if the number did not change.
    const auto show = [ASpnBox](double AValue) {
        ASpnBox->setValue(AValue);
        ASpnBox->Edit()->setText(ASpnBox->textFromValue(ASpnBox->value()));
    };
    if (coms.size() <= 1) {
        show(APropValue.toDouble());
        return;
    }
    const bool bounds = BoundsNames().contains(APropName);
    // In whole mode several components are edited as one block, so X, Y, Width and Height come
    // from the rectangle of the active group. If that starts at 10 and is 60 wide, X shows 10 and
    // Width 60, however much the components differ.
    if (bounds && PageWorker && PageWorker->ActiveGroup()
        && GetAppOption()->GetWorker()->MultiComAdjustBoundMode == TMultiComAdjustBoundMode::csmWhole) {
        const QRectF r = PageWorker->ActiveGroup()->GetSelComsRect();
        const double v = APropName == QLatin1String("X") ? r.left()
            : APropName == QLatin1String("Y")            ? r.top()
            : APropName == QLatin1String("Width")        ? r.width()
                                                         : r.height();
        show(v);
        return;
    }
    // Per component: one value when all agree, an empty box when they differ.
    const auto valueOf = [&APropName](TWireComponent* C) -> double {
        if (APropName == QLatin1String("X"))
            return C->X();
        if (APropName == QLatin1String("Y"))
            return C->Y();
        if (APropName == QLatin1String("Width"))
            return C->Width();
        if (APropName == QLatin1String("Height"))
            return C->Height();
        return C->GetComponentPropValue(APropName).toDouble();
    };
    // The comparison is exact: 10 and 10.4 count as different although a box without decimals
    // would show both as 10.
    const double first = valueOf(coms.front());
    bool same = true;
    for (TWireComponent* c : coms)
        if (valueOf(c) != first) {
            same = false;
            break;
        }
    // The box gets the first component's number even when they differ, and only its text is
    // cleared. That hidden number is why CommitSpin has to look at kBlank and kTyped.
    show(first);
    if (!same) {
        ASpnBox->setProperty(kBlank, true);
        ASpnBox->Edit()->clear();
    }
}

// ---------------------------------------------------------------- editor controls

QWidget* TPropertyValueBuidler::CreatePropControl(QWidget* APropLayout, const QString& APropName)
{
    // Class names are compared without regard to case.
    const QString cls = TPropMap::FindPropControlClassName(APropName);
    const auto is = [&cls](const char* AName) { return cls.compare(QLatin1String(AName), Qt::CaseInsensitive) == 0; };
    QWidget* control = nullptr;
    bool fill = true;
    if (is("TButton")) {
        control = new QPushButton(APropLayout);
    } else if (is("TEdit")) {
        auto* edit = new QLineEdit(APropLayout);
        // A line edit cuts text beyond its maximum length, including text set from code, so
        // external addresses keep the larger default limit.
        if (APropName != QLatin1String("ExternalURL"))
            edit->setMaxLength(256);
        control = edit;
    } else if (is("TCheckBox")) {
        auto* box = new TKvCheckBox(APropLayout);
        box->setFixedWidth(16);
        control = box;
        fill = false;
    } else if (is("TKvComboBox")) {
        auto* box = new TKvComboBox(APropLayout);
        // A choice longer than the row's box is cut there: its hint shows it whole.
        QObject::connect(box, &QComboBox::currentTextChanged, box, &QWidget::setToolTip);
        control = box;
    } else if (is("TKvComboColorBox")) {
        auto* box = new TKvComboColorBox(APropLayout);
        box->SetShowPicker(true);
        box->ShowRecentColors = true;
        box->ShowFavoriteolors = true;
        box->SetShowArrow(false);
        box->SetIsUseGradient(false);
        box->setFixedWidth(APropName == QLatin1String("TextColor") ? 22 : 44);
        control = box;
        fill = false;
    } else if (is("TKvSpinBox")) {
        auto* box = new TKvSpinBox(APropLayout);
        box->setDecimals(0);
        // A wide range to begin with; BindSpin and BindRange set the real one each time the box is
        // bound.
        box->setRange(-1e9, 1e9);
        box->setSingleStep(1);
        // Without this, typing 120 would report 1, 12 and 120 as three separate edits. Now the
        // value is reported when the entry is finished.
        box->setKeyboardTracking(false);
        // Seven characters are just enough for 9999999, the upper limit BindSpin sets for plain
        // numbers.
        box->Edit()->setMaxLength(7);
        box->setButtonSymbols(QAbstractSpinBox::NoButtons);
        control = box;
    } else if (is("TNumberComboEdit")) {
        // The sizes and limits below suit a text size only, so another property mapped to this
        // class gets no editor.
        if (APropName != QLatin1String("TextSize"))
            return nullptr;
        auto* edit = new TNumberComboEdit(APropLayout);
        edit->addItems(QStringLiteral("8,9,10,11,12,13,14,16,18,20,24,28,32,40,60,72").split(QLatin1Char(',')));
        // The list has 16 sizes, so it opens without scrolling.
        edit->setMaxVisibleItems(17);
        edit->Model.MinValue = 8;
        edit->Model.MaxValue = 300;
        control = edit;
    } else if (is("TIconEnumGroup")) {
        auto* group = new TIconEnumGroup(APropLayout);
        group->ButtonSize = 20;
        group->HorzGap = 0;
        group->ButtonPictureSize = 16;
        group->setFixedSize(400, 20);
        control = group;
        fill = false;
    } else if (is("TFontSelector")) {
        auto* box = new TKvComboBox(APropLayout);
        box->addItems(UsableFontFamilies());
        // The row gives the box its width; the longest family name does not widen the row.
        box->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
        box->setMinimumContentsLength(4);
        // As high as the row, as the other boxes are (the icon room of the policy above would
        // ask for more).
        box->setMinimumHeight(22);
        control = box;
    } else if (is("TRectangleBorderModeSelector")) {
        control = new TRectangleBorderModeSelector(APropLayout);
        fill = false;
    } else if (is("TSetPropPanel")) {
        auto* panel = new TSetPropPanel(APropLayout);
        // The heads of an arrow: the only set edited here so far.
        if (APropName == QLatin1String("ArrowPointShowModes"))
            panel->SetElements({QStringLiteral("waStartArrow"), QStringLiteral("waEndArrow")},
                               {MessageTexts[msgPropArrowShowModeStartArrow], MessageTexts[msgPropArrowShowModeEndArrow]});
        control = panel;
        fill = false;
    } else {
        // Editors this program has none of yet.
        return nullptr;
    }
    // The object name lets a control be found by its property name.
    control->setObjectName(APropName);
    // False for the check box, the colour box, the icon group and the two selectors, true for the
    // remaining editors.
    control->setProperty("wfFill", fill);
    return control;
}

// True only on the first call for a control. Binding is repeated with every refresh, and
// connecting again each time would send one edit several times.
bool TPropertyValueBuidler::Wire(QWidget* AControl)
{
    if (AControl->property(kWired).toBool())
        return false;
    AControl->setProperty(kWired, true);
    return true;
}

// Fills the control from the current component and links it to the property object. False means
// there is no component or control, no such property, an unsupported type or a control that does
// not fit; a control that does not fit is also logged. The order of the tests matters, since
// several types would match a later branch too.
bool TPropertyValueBuidler::AssignValueToPropControl(QWidget* APropControl, TWirePropObject* APropObject)
{
    TWireComponent* com = CurrentCom();
    if (!com || !APropControl)
        return false;
    // Filling a control emits the same signals as a user's edit. The flag makes the handlers
    // ignore them; otherwise showing a value would write it back to the components.
    FIsAssginValueDoing = true;
    // Clears the flag on each way out, including the many early returns and an exception from a
    // Bind method.
    const struct Reset {
        bool& Flag;
        ~Reset() { Flag = false; }
    } reset{FIsAssginValueDoing};
    const QMetaProperty prop = FindMetaProperty(com, APropObject->PropName());
    if (!prop.isValid())
        return false;
    QVariant value = com->GetComponentPropValue(APropObject->PropName());
    // A state's valid value replaces the component's. For properties that hold an object the value
    // stays as read, and BindRange looks at the state itself.
    const bool classTyped = prop.metaType().flags() & QMetaType::PointerToQObject;
    if (APropObject->FState && !classTyped && APropObject->FState->Value().isValid())
        value = APropObject->FState->Value();
    APropControl->setVisible(true);
    APropControl->setEnabled(true);
    // The handlers find the property object by this pointer; without it a later edit would be
    // dropped.
    APropObject->PropControl = APropControl;
    const QString name = APropObject->PropName();
    const auto mismatch = [&] {
        TLogger::GetInstance()->Error(QStringLiteral("Property type and control do not match！ Com classname: ")
                                      + QString::fromLatin1(com->metaObject()->className()) + QStringLiteral(", Propname: ")
                                      + name + QStringLiteral(", LControl classname: ")
                                      + QString::fromLatin1(APropControl->metaObject()->className()));
        return false;
    };
    // The border sides are a set, which the enumeration branch below refuses, so this control is
    // handled before it.
    if (auto* selector = qobject_cast<TRectangleBorderModeSelector*>(APropControl)) {
        const QMetaEnum sides = PropertyEnum(prop);
        if (!sides.isValid() || !sides.isFlag())
            return mismatch();
        BindBorderSides(selector, APropObject, value, sides);
        return true;
    }
    // The arrow heads are stored as a number. Tested after the number branch, the panel would be
    // rejected there for not being a spin box. BoxOf checks that the panel was given the arrow
    // elements.
    if (auto* panel = qobject_cast<TSetPropPanel*>(APropControl)) {
        if (!IsNumberType(prop) || !panel->BoxOf(QStringLiteral("waStartArrow")))
            return mismatch();
        BindHeadSet(panel, APropObject, value);
        return true;
    }
    // Sets are left out here because a combo box can hold one choice only.
    if (const QMetaEnum e = PropertyEnum(prop); e.isValid() && !e.isFlag()) {
        if (qobject_cast<QCheckBox*>(APropControl))
            return mismatch();
        auto* combo = qobject_cast<TKvComboBox*>(APropControl);
        if (!combo)
            return mismatch();
        BindEnum(combo, APropObject, value);
        return true;
    }
    if (prop.metaType().id() == QMetaType::Bool) {
        auto* box = qobject_cast<QCheckBox*>(APropControl);
        if (!box)
            return mismatch();
        box->setChecked(value.toBool());
        APropObject->FValue = box->isChecked();
        if (Wire(box))
            QObject::connect(box, &QCheckBox::toggled, box, [this, box](bool AChecked) {
                if (FIsAssginValueDoing)
                    return;
                if (TWirePropObject* o = GetPropObjectFromControl(box)) {
                    o->FValue = AChecked;
                    DoPropertyValueChange(o, nullptr);
                }
            });
        return true;
    }
    // Must come before the range branch, which takes every remaining property that holds an
    // object. A null object fails both casts and ends as a mismatch.
    if (classTyped && dynamic_cast<TIconEnum*>(prop.read(com).value<QObject*>())) {
        auto* group = qobject_cast<TIconEnumGroup*>(APropControl);
        if (!group)
            return mismatch();
        BindIconEnum(group, APropObject, value);
        return true;
    }
    if (classTyped) {
        auto* spin = qobject_cast<TKvSpinBox*>(APropControl);
        if (!spin || !qobject_cast<TRange*>(prop.read(com).value<QObject*>()))
            return mismatch();
        BindRange(spin, APropObject);
        return true;
    }
    if (IsNumberType(prop)) {
        if (name == QLatin1String("TextSize")) {
            auto* edit = qobject_cast<TNumberComboEdit*>(APropControl);
            if (!edit)
                return mismatch();
            // The size is shown as a whole number: 13.5 becomes 14. One that is not in the list,
            // such as 15, has no entry to select and is shown through SetText alone.
            const QString text = QString::number(qRound(value.toDouble()));
            const int i = edit->findText(text);
            if (i >= 0)
                edit->setCurrentIndex(i);
            edit->SetText(text);
            APropObject->FValue = edit->Value();
            if (Wire(edit)) {
                QObject::connect(edit, &TNumberComboEdit::Change, edit, [this, edit](QObject*) {
                    if (FIsAssginValueDoing)
                        return;
                    if (TWirePropObject* o = GetPropObjectFromControl(edit)) {
                        edit->Model.SetOldText(edit->CommittedText());
                        o->FValue = edit->Value();
                        DoPropertyValueChange(o, nullptr);
                    }
                });
                // A choice from the list or the wheel applies at once.
                QObject::connect(edit, &QComboBox::currentIndexChanged, edit, [this, edit](int) {
                    if (!FIsAssginValueDoing)
                        edit->Commit();
                });
            }
            return true;
        }
        if (name == QLatin1String("SelectedIndex")) {
            auto* combo = qobject_cast<TKvComboBox*>(APropControl);
            // The item list comes from a text component; another kind publishing the name
            // gets no row rather than an error in the middle of a selection change.
            if (!combo || !qobject_cast<TWireTextComponent*>(CurrentCom()))
                return mismatch();
            BindSelectedIndex(combo, APropObject, value);
            return true;
        }
        auto* spin = qobject_cast<TKvSpinBox*>(APropControl);
        if (!spin) {
            // Colours are numbers too, so the control decides: a spin box edits the number, a
            // colour box shows it as a colour.
            if (auto* color = qobject_cast<TKvComboColorBox*>(APropControl)) {
                BindColor(color, APropObject, value);
                return true;
            }
            return mismatch();
        }
        BindSpin(spin, APropObject, value);
        return true;
    }
    if (prop.metaType().id() == QMetaType::QString) {
        if (name == QLatin1String("TextFontFamily")) {
            auto* combo = qobject_cast<TKvComboBox*>(APropControl);
            if (!combo)
                return mismatch();
            const QString family = value.toString();
            int i = combo->findText(family);
            // A family missing from the list is added so the box can show what the component uses.
            // An empty family selects nothing.
            if (i < 0 && !family.isEmpty()) {
                combo->addItem(family);
                i = combo->count() - 1;
            }
            combo->setCurrentIndex(i);
            APropObject->FValue = combo->currentText();
            WireComboText(combo);
            return true;
        }
        if (name == QLatin1String("MultilineText") || name == QLatin1String("RemarkText")) {
            if (!qobject_cast<QPushButton*>(APropControl))
                return mismatch();
            BindMultiLine(APropControl, APropObject, value);
            return true;
        }
        if (name == QLatin1String("FontWeightStyle")) {
            auto* combo = qobject_cast<TKvComboBox*>(APropControl);
            if (!combo || !qobject_cast<TWireTextComponent*>(com))
                return mismatch();
            BindWeightStyle(combo, APropObject, value);
            return true;
        }
        if (!qobject_cast<QLineEdit*>(APropControl))
            return mismatch();
        BindText(APropControl, APropObject, value);
        return true;
    }
    // Types without a branch above end here, and unlike a mismatch this is not logged.
    return false;
}

// Rebuilds the list each time, since the enumeration and the hidden ids can change with the
// component. Each entry carries its number under Qt::UserRole and its key one role higher.
void TPropertyValueBuidler::BindEnum(QWidget* AControl, TWirePropObject* AObj, const QVariant& AValue)
{
    auto* combo = static_cast<TKvComboBox*>(AControl);
    TWireComponent* com = CurrentCom();
    const QMetaEnum e = PropertyEnum(FindMetaProperty(com, AObj->PropName()));
    const QList<int> hidden = AObj->PropHiddenEnumRecord.PropName == AObj->PropName() ? AObj->PropHiddenEnumRecord.Ids
                                                                                     : QList<int>();
    combo->clear();
    const QString current = AValue.toString();
    bool isNumber = false;
    // The value can come as a number or as a key: "2" selects the entry with value 2, any other
    // text the entry with that key, whatever its case.
    const int currentValue = current.toInt(&isNumber);
    int selected = -1;
    for (int i = 0; i < e.keyCount(); ++i) {
        const int v = e.value(i);
        // A hidden value is not listed even if it is the present one; nothing is selected then,
        // and FValue stays empty.
        if (hidden.contains(v))
            continue;
        combo->addItem(EnumText(e, v), v);
        combo->setItemData(combo->count() - 1, QString::fromLatin1(e.key(i)), Qt::UserRole + 1);
        if (isNumber ? v == currentValue : current.compare(QLatin1String(e.key(i)), Qt::CaseInsensitive) == 0)
            selected = combo->count() - 1;
    }
    combo->setCurrentIndex(selected);
    if (combo->view())
        combo->view()->setMinimumWidth(std::max(140, combo->width()));
    AObj->FValue = combo->currentData(Qt::UserRole + 1);
    // The activated signal comes only from a user's choice, not from setCurrentIndex.
    if (Wire(combo))
        QObject::connect(combo, &QComboBox::activated, combo, [this, combo](int AIndex) {
            if (FIsAssginValueDoing || AIndex < 0)
                return;
            if (TWirePropObject* o = GetPropObjectFromControl(combo)) {
                // By name: the component sets enumerations from their stored names.
                o->FValue = combo->itemData(AIndex, Qt::UserRole + 1).toString();
                DoPropertyValueChange(o, nullptr);
            }
        });
}

// For plain numbers and the four bounds. Relies on AssignValueToPropControl having checked that
// there is a current component.
void TPropertyValueBuidler::BindSpin(QWidget* AControl, TWirePropObject* AObj, const QVariant& AValue)
{
    auto* spin = static_cast<TKvSpinBox*>(AControl);
    const QString name = AObj->PropName();
    TWireComponent* com = CurrentCom();
    spin->setSingleStep(1);
    spin->setDecimals(0);
    // The limits are set before the value, because a box still holding the range of an earlier
    // binding would clamp the new number.
    if (BoundsNames().contains(name)) {
        // Stands in when there is no page worker or its area is empty.
        QRectF area(0, 0, 6000, 6000);
        if (PageWorker) {
            const QRectF a = PageWorker->GetComsAvailablePositionArea();
            if (!a.isEmpty())
                area = a;
        }
        if (name == QLatin1String("X"))
            spin->setRange(area.left(), area.right());
        else if (name == QLatin1String("Y"))
            spin->setRange(area.top(), area.bottom());
        else if (name == QLatin1String("Width"))
            spin->setRange(std::trunc(com->GetMinSize().width()), area.right());
        else
            spin->setRange(std::trunc(com->GetMinSize().height()), area.bottom());
    } else {
        spin->setRange(0, 9999999);
    }
    ValidateBoundValue(spin, name, AValue);
    spin->PrevList().clear();
    for (int i = 0; i < ComList().size(); ++i)
        spin->PrevList().append(spin->Value());
    AObj->FValue = spin->value();
    spin->SetPreValue(AValue.toFloat());
    WireSpin(spin);
}

// Reached from two signals, so one entry can arrive twice. The first call stores the number as
// PreValue, and the second finds it unchanged and stops.
void TPropertyValueBuidler::CommitSpin(TKvSpinBox* ABox)
{
    if (FIsAssginValueDoing)
        return;
    TWirePropObject* o = GetPropObjectFromControl(ABox);
    if (!o)
        return;
    // An empty box (the components differ) changes nothing until a number is typed.
    const bool blank = ABox->property(kBlank).toBool();
    // Example: X is 10 and 50, so the box is empty but holds 10. Leaving it untouched stops here.
    // Typing 10 sets kTyped and goes on, and because the box was blank the comparison with
    // PreValue is skipped, so both components get 10.
    if (blank && !ABox->property(kTyped).toBool())
        return;
    if (!blank && ABox->Value() == ABox->PreValue())
        return;
    ABox->setProperty(kBlank, false);
    ABox->setProperty(kTyped, false);
    ABox->SetPreValue(ABox->Value());
    // For a range the number itself is sent, not a range object.
    if (qobject_cast<TRange*>(FindMetaProperty(CurrentCom(), o->PropName()).read(CurrentCom()).value<QObject*>()))
        o->FValue = double(ABox->Value());
    else
        o->FValue = ABox->value();
    DoPropertyValueChange(o, nullptr);
}

// Limits, step and decimals come from the component's own range object, which the caller has
// checked to exist.
void TPropertyValueBuidler::BindRange(QWidget* AControl, TWirePropObject* AObj)
{
    auto* spin = static_cast<TKvSpinBox*>(AControl);
    TWireComponent* com = CurrentCom();
    auto* range = qobject_cast<TRange*>(FindMetaProperty(com, AObj->PropName()).read(com).value<QObject*>());
    // A step of 0.5 gives two decimals, a step of 1 none. A step of 0 counts as whole and is
    // replaced by 1 below. Decimals go first because the box rounds its limits to them: with none,
    // a maximum of 0.75 would become 1.
    const bool whole = std::trunc(range->Frequency()) == range->Frequency();
    spin->setDecimals(whole ? 0 : 2);
    spin->setRange(range->Min(), range->Max());
    spin->setSingleStep(range->Frequency() > 0 ? range->Frequency() : 1);
    double shown = range->Value();
    if (AObj->FState && AObj->FState->Value().isValid())
        shown = AObj->FState->Value().toDouble();
    ValidateBoundValue(spin, AObj->PropName(), shown);
    spin->PrevList().clear();
    // One earlier value per component, in the order of ComList. These are the components' own
    // values even when a state is being edited.
    for (TWireComponent* c : ComList())
        spin->PrevList().append(c->GetComponentPropValue(AObj->PropName()).toFloat());
    spin->SetPreValue(float(shown));
    // A value, not a new range object per edit: the setter copies it into the component's range.
    AObj->FValue = shown;
    WireSpin(spin);
}

// The picker's value: its first enumeration or set property.
static QMetaEnum IconEnumMeta(const QObject* AObject)
{
    const QMetaObject* meta = AObject->metaObject();
    for (int i = QObject::staticMetaObject.propertyCount(); i < meta->propertyCount(); ++i)
        if (const QMetaEnum e = PropertyEnum(meta->property(i)); e.isValid())
            return e;
    return QMetaEnum();
}

// Shows an icon enumeration or set as a row of buttons, where several can be down only for a set.
// The caller has checked that the object is a TIconEnum.
void TPropertyValueBuidler::BindIconEnum(QWidget* AControl, TWirePropObject* AObj, const QVariant& AValue)
{
    auto* group = static_cast<TIconEnumGroup*>(AControl);
    TWireComponent* com = CurrentCom();
    QObject* object = FindMetaProperty(com, AObj->PropName()).read(com).value<QObject*>();
    const QMetaEnum e = IconEnumMeta(object);
    QStringList names;
    // The zero member of a set means that nothing is chosen and gets no button. Button indexes
    // therefore follow names, not the keys of the enumeration.
    for (int i = 0; i < e.keyCount(); ++i)
        if (!e.isFlag() || e.value(i) != 0)
            names << QString::fromLatin1(e.key(i));
    group->SetItems(names, dynamic_cast<TIconEnum*>(object)->Icons, e.isFlag());
    QString text = AValue.toString();
    QStringList chosen;
    if (e.isFlag()) {
        // A set arrives as "[a, b]"; without brackets and blanks that leaves a and b.
        text.remove(QLatin1Char('[')).remove(QLatin1Char(']'));
        for (const QString& n : text.split(QLatin1Char(','), Qt::SkipEmptyParts))
            chosen << n.trimmed();
    } else {
        chosen << text.trimmed();
    }
    QList<int> selected;
    for (int i = 0; i < names.size(); ++i)
        if (chosen.contains(names[i], Qt::CaseInsensitive))
            selected << i;
    group->SetSelected(selected);
    // The handler is connected once, but the names can change with each binding. It reads them
    // from the control to turn button indexes into the current names.
    group->setProperty("wfNames", names);
    AObj->FValue = AValue;
    if (!Wire(group))
        return;
    QObject::connect(group, &TIconEnumGroup::Changed, group, [this, group](QObject*) {
        if (FIsAssginValueDoing)
            return;
        TWirePropObject* o = GetPropObjectFromControl(group);
        if (!o)
            return;
        const QStringList names = group->property("wfNames").toStringList();
        QStringList on;
        for (int i : group->Selected())
            on << names.value(i);
        // The text form the component reads: a name, or the set's names in brackets.
        o->FValue = group->IsMulti() ? QLatin1Char('[') + on.join(QLatin1Char(',')) + QLatin1Char(']') : on.value(0);
        DoPropertyValueChange(o, nullptr);
    });
}

// The combo row and the stored index differ by one, in a direction that depends on the kind of
// component.
void TPropertyValueBuidler::BindSelectedIndex(QWidget* AControl, TWirePropObject* AObj, const QVariant& AValue)
{
    auto* combo = static_cast<TKvComboBox*>(AControl);
    TWireComponent* com = CurrentCom();
    QStringList items;
    if (auto* text = qobject_cast<TWireTextComponent*>(com))
        items = text->Items();
    else
        throw Exception(QStringLiteral(
            "Text Component must have a ''Items'' property, and ''Items'' must be TStringList type."));
    const bool isCombo = com->inherits("TWireComboBox");
    const int v = AValue.toInt();
    combo->clear();
    // A combo box component's first item is not offered, so index 3 is row 2 and choosing row 2
    // stores 3 again. Index 0 selects no row.
    if (isCombo) {
        if (!items.isEmpty())
            items.removeFirst();
        combo->addItems(items);
        combo->setCurrentIndex(v - 1);
    } else {
        // Other kinds get a row for no selection on top: index -1 is row 0, index 0 is row 1.
        combo->addItem(MessageTexts[msgNone]);
        combo->addItems(items);
        combo->setCurrentIndex(v + 1);
    }
    // Kept on the control because the handler is connected once, while a later binding may be for
    // the other kind.
    combo->setProperty("wfIsComboCom", isCombo);
    AObj->FValue = v;
    if (Wire(combo))
        QObject::connect(combo, &QComboBox::activated, combo, [this, combo](int AIndex) {
            if (FIsAssginValueDoing || AIndex < 0)
                return;
            if (TWirePropObject* o = GetPropObjectFromControl(combo)) {
                o->FValue = combo->property("wfIsComboCom").toBool() ? AIndex + 1 : AIndex - 1;
                DoPropertyValueChange(o, nullptr);
            }
        });
}

// The styles on offer depend on the component, so the list is built anew each time. A style that
// is not among them is added at the end so it can still be shown. The caller has checked that the
// component is a text component.
void TPropertyValueBuidler::BindWeightStyle(QWidget* AControl, TWirePropObject* AObj, const QVariant& AValue)
{
    auto* combo = static_cast<TKvComboBox*>(AControl);
    auto* text = qobject_cast<TWireTextComponent*>(CurrentCom());
    combo->clear();
    combo->addItems(text->FontWeightStyleList());
    int i = combo->findText(AValue.toString());
    if (i < 0 && !AValue.toString().isEmpty()) {
        combo->addItem(AValue.toString());
        i = combo->count() - 1;
    }
    combo->setCurrentIndex(i);
    AObj->FValue = combo->currentText();
    WireComboText(combo);
}

// For combo boxes whose entries are the value itself, as for font families and weight styles. Only
// a user's choice triggers it.
void TPropertyValueBuidler::WireComboText(QWidget* ACombo)
{
    auto* combo = static_cast<QComboBox*>(ACombo);
    if (Wire(combo))
        QObject::connect(combo, &QComboBox::activated, combo, [this, combo](int AIndex) {
            if (FIsAssginValueDoing || AIndex < 0)
                return;
            if (TWirePropObject* o = GetPropObjectFromControl(combo)) {
                o->FValue = combo->itemText(AIndex);
                DoPropertyValueChange(o, nullptr);
            }
        });
}

void TPropertyValueBuidler::WireSpin(TKvSpinBox* ASpin)
{
    if (!Wire(ASpin))
        return;
    // Both signals are needed. valueChanged reports a new number; editingFinished also catches a
    // typed number equal to the one hidden in an empty box, which changes no value.
    QObject::connect(ASpin, &QDoubleSpinBox::valueChanged, ASpin, [this, ASpin](double) { CommitSpin(ASpin); });
    QObject::connect(ASpin, &QAbstractSpinBox::editingFinished, ASpin, [this, ASpin] { CommitSpin(ASpin); });
    // textEdited comes from the user's typing only, so text set by ValidateBoundValue does not
    // count as typed.
    QObject::connect(ASpin->Edit(), &QLineEdit::textEdited, ASpin, [ASpin] { ASpin->setProperty(kTyped, true); });
}

void TPropertyValueBuidler::BindText(QWidget* AControl, TWirePropObject* AObj, const QVariant& AValue)
{
    auto* edit = static_cast<QLineEdit*>(AControl);
    edit->setText(AValue.toString());
    // Shows a long text from its beginning instead of its end.
    edit->setCursorPosition(0);
    AObj->FValue = edit->text();
    if (!Wire(edit))
        return;
    // Enter emits both signals connected below, and the listener may take the focus away, which
    // ends the edit once more. IsPropNotifyPageWorker stops such a nested call while the first is
    // still being handled.
    const auto commit = [this, edit] {
        if (FIsAssginValueDoing || IsPropNotifyPageWorker)
            return;
        TWirePropObject* o = GetPropObjectFromControl(edit);
        if (!o)
            return;
        // A commit that repeats the shown value changes nothing.
        if (TWireComponent* c = CurrentCom(); c && ComList().size() == 1
            && c->GetComponentPropValue(o->PropName()).toString() == edit->text())
            return;
        IsPropNotifyPageWorker = true;
        const struct Reset {
            bool& Flag;
            ~Reset() { Flag = false; }
        } reset{IsPropNotifyPageWorker};
        o->FValue = edit->text();
        DoPropertyValueChange(o, nullptr);
    };
    QObject::connect(edit, &QLineEdit::returnPressed, edit, commit);
    QObject::connect(edit, &QLineEdit::editingFinished, edit, commit);
}

// The button shows the first line and opens an input box for the whole text, which is kept in a
// property of the button because the caption cannot give it back.
void TPropertyValueBuidler::BindMultiLine(QWidget* AControl, TWirePropObject* AObj, const QVariant& AValue)
{
    auto* button = static_cast<QPushButton*>(AControl);
    button->setText(FirstLine(AValue.toString()));
    button->setProperty(kFullText, AValue.toString());
    AObj->FValue = AValue.toString();
    if (!Wire(button))
        return;
    QObject::connect(button, &QPushButton::clicked, button, [this, button] {
        TWirePropObject* o = GetPropObjectFromControl(button);
        TWireComponent* com = CurrentCom();
        if (!o || !com)
            return;
        // Several lines may be entered for a remark, or when the component publishes
        // MultilineText; otherwise the input is a single line.
        const bool multi = com->HasPublishedProperty(QStringLiteral("MultilineText"))
            || o->PropName() == QLatin1String("RemarkText");
        const QString old = button->property(kFullText).toString();
        // The result is a shared variable, cleared first so that a 1 left by an earlier dialog is
        // not taken for a confirmation of this one.
        AlertModalResult = 0;
        const QString text = TAlert::InputText(multi, old, QString(), MessageTexts[msgPleaseInput]);
        if (AlertModalResult != 1)
            return;
        button->setText(FirstLine(text));
        button->setProperty(kFullText, text);
        o->FValue = text;
        DoPropertyValueChange(o, nullptr);
    });
}

void TPropertyValueBuidler::BindColor(QWidget* AControl, TWirePropObject* AObj, const QVariant& AValue)
{
    auto* box = static_cast<TKvComboColorBox*>(AControl);
    const TAlphaColor color = TAlphaColor(AValue.toULongLong());
    box->SetColor(color);
    // The handler compares against this colour, so it must follow each value that is shown.
    box->PrevColor = color;
    AObj->FValue = QVariant::fromValue<quint32>(color);
    if (QWidget* row = box->parentWidget())
        row->setProperty("wfNoClip", true);
    if (!Wire(box))
        return;
    // Serves both Changing and Changed. The final Changed with a colour already sent by Changing
    // equals PrevColor and is ignored.
    const auto changed = [this, box](QObject*) {
        if (FIsAssginValueDoing || box->Color() == box->PrevColor)
            return;
        TWirePropObject* o = GetPropObjectFromControl(box);
        if (!o)
            return;
        box->PrevColor = box->Color();
        // The old colours are collected before DoPropertyValueChange, since afterwards the
        // components may already hold the new one. There is one value per component, in the order
        // of ComList.
        auto undo = std::make_shared<TUndoValueImpl>(o->PropName());
        for (TWireComponent* c : ComList())
            undo->AddValue(QVariant::fromValue<quint32>(quint32(c->GetComponentPropValue(o->PropName()).toULongLong())));
        o->FValue = QVariant::fromValue<quint32>(box->Color());
        DoPropertyValueChange(o, undo);
    };
    QObject::connect(box, &TKvComboColorBox::Changing, box, changed);
    QObject::connect(box, &TKvComboColorBox::Changed, box, changed);
    // The same callback runs when the picker opens and when it closes, with the box as its
    // argument.
    QObject::connect(box, &TKvComboColorBox::PopupBox, box, [this, box](QObject*) {
        if (OnDeactiveShortCut)
            OnDeactiveShortCut(box);
    });
    QObject::connect(box, &TKvComboColorBox::CloseBox, box, [this, box](QObject*) {
        if (OnDeactiveShortCut)
            OnDeactiveShortCut(box);
    });
}

// Goes through the full assignment again, so FValue and the limits are renewed along with what is
// shown. A row without a control is left alone.
void TPropertyValueBuidler::RefreshControlValue(TWirePropObject* AObj)
{
    if (AObj->PropControl)
        AssignValueToPropControl(AObj->PropControl, AObj);
}

void TPropertyValueBuidler::BindBorderSides(TRectangleBorderModeSelector* ASelector, TWirePropObject* AObj,
                                            const QVariant& AValue, const QMetaEnum& AFlags)
{
    // Read by name, the sides come as their names joined by "|".
    bool ok = false;
    // Text is read as key names and anything else as a number. If neither can be read, no side is
    // shown; keysToValue would otherwise leave -1, which has every bit set.
    int bits = AValue.metaType().id() == QMetaType::QString
        ? AFlags.keysToValue(AValue.toString().toLatin1().constData(), &ok)
        : AValue.toInt(&ok);
    if (!ok)
        bits = 0;
    ASelector->SetBorder(bits);
    AObj->FValue = bits;
    if (!Wire(ASelector))
        return;
    QObject::connect(ASelector, &TRectangleBorderModeSelector::Changed, ASelector,
                     [this](TRectangleBorderModeSelector* ASender) {
                         if (FIsAssginValueDoing)
                             return;
                         if (TWirePropObject* o = GetPropObjectFromControl(ASender)) {
                             o->FValue = ASender->Border();
                             DoPropertyValueChange(o, nullptr);
                         }
                     });
}

// Translates between the stored number and the element names given to the panel in
// CreatePropControl; the names must be the same in both places.
void TPropertyValueBuidler::BindHeadSet(TSetPropPanel* APanel, TWirePropObject* AObj, const QVariant& AValue)
{
    // The heads are bits by their order: start 1, end 2.
    const int bits = AValue.toInt();
    QStringList on;
    if (bits & 1)
        on << QStringLiteral("waStartArrow");
    if (bits & 2)
        on << QStringLiteral("waEndArrow");
    // The number 3 becomes "waStartArrow,waEndArrow", 2 just the end and 0 an empty text.
    APanel->SetValue(on.join(QLatin1Char(',')));
    AObj->FValue = bits;
    if (!Wire(APanel))
        return;
    QObject::connect(APanel, &TSetPropPanel::ValueChanged, APanel, [this](TSetPropPanel* ASender) {
        if (FIsAssginValueDoing)
            return;
        if (TWirePropObject* o = GetPropObjectFromControl(ASender)) {
            const QStringList on = ASender->Value().split(QLatin1Char(','), Qt::SkipEmptyParts);
            // The reverse of the above: each name found adds its bit, so both heads give 3.
            o->FValue = (on.contains(QStringLiteral("waStartArrow")) ? 1 : 0) | (on.contains(QStringLiteral("waEndArrow")) ? 2 : 0);
            DoPropertyValueChange(o, nullptr);
        }
    });
}
