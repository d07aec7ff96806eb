/*
 * Builds a component, keeps its geometry and look, and moves its values to and from XML and a
 * by-name property interface. Initialize sets the defaults and AfterConstruction ends the
 * creation; links, entries, states and supported commands are made at first use. XMLToProperty
 * reads an element through the reader object, largely by the setters the editor uses, and
 * PropertyToXML writes it back; XmlNode and SetXmlNode wrap both around a document the component
 * owns. Access by name goes through Qt's meta-object with one name index per class, and the states
 * read and write their properties that way.
 */
#include "components/model/UWireComBase.h"
#include "components/model/UUndoCommands.h"

#include "PCommon/Consts/UEnumStrUtils.h"
#include "PCommon/Consts/UWirefoldOptions.h"
#include "PCommon/Language/UMessageID.h"
#include "components/model/UWirePageDocument_new.h"
#include "components/model/UWireFactory.h"
#include "components/model/UBasicComReader.h"
#include "components/model/UWirePropTable.h"
#include "components/model/UWireComModels.h"
#include "components/model/UWireComStates.h"
#include "components/model/UWireCreationOptions.h"
#include "Tavren/Tavren.Error.h"
#include "Tavren/Tavren.HandledException.h"
#include "Tavren/Tavren.Logger.h"
#include "Tavren/USysUtils.h"
#include "Tavren/UPlainNumbers.h"
#include "components/model/UWireGroup.h"
#include "components/model/UWorkerInterface.h"
#include "components/model/UWorkerCanvas.h"

#include <QDir>
#include <QFileInfo>
#include <QHash>
#include <QMetaProperty>
#include <QMutex>
#include <QPainter>
#include <QUrl>
#include <cctype>
#include <cstring>
#include <charconv>
#include <cmath>
#include <optional>
#include <string_view>

// Finds the enumeration behind a property even when the property itself is not marked as an enum;
// an invalid QMetaEnum means there is none.
QMetaEnum PropertyEnum(const QMetaProperty& AProp)
{
    if (AProp.isEnumType())
        return AProp.enumerator();
    const QMetaType type = AProp.metaType();
    // Sets (QFlags) are no enumeration to the meta type, but registered all the same.
    if (!type.metaObject() || (type.flags() & (QMetaType::PointerToQObject | QMetaType::IsGadget)))
        return QMetaEnum();
    QByteArray name = type.name();
    const bool flags = name.startsWith("QFlags<");
    // Drops the seven characters "QFlags<" and the closing ">". "QFlags<TBox::TSide>" has 19
    // characters, so 11 are taken from position 7: "TBox::TSide", which the colon search below
    // shortens to "TSide".
    if (flags)
        name = name.mid(7, name.size() - 8);
    const int colon = name.lastIndexOf(':');
    if (colon >= 0)
        name = name.mid(colon + 1);
    const QMetaObject* meta = type.metaObject();
    for (int i = 0; i < meta->enumeratorCount(); ++i) {
        const QMetaEnum e = meta->enumerator(i);
        // A set is registered under its own name; its values are the enumeration's.
        if (flags ? (e.isFlag() && name == e.enumName()) : name == e.name())
            return e;
    }
    return QMetaEnum();
}

namespace {
using X = TInteractiveText;


// Case-insensitive index of the published properties of each component class, built once
// per class (components are built on worker threads too). The names as declared have an
// index of their own: looking them up needs no lower-case copy.
struct PublishedNames {
    QHash<QString, int> Lower;
    QHash<QString, int> Exact;
};

// Shared by all threads under Lock. An index does not change once it is stored, so a caller may go
// on reading its shared pointer after the lock is released.
struct PropertyIndexCache {
    QMutex Lock;
    QHash<const QMetaObject*, std::shared_ptr<const PublishedNames>> ByClass;
};

// The lock is held while an index is built, so two threads asking for a new class at once do not
// build it twice.
std::shared_ptr<const PublishedNames> PublishedIndex(const QMetaObject* meta)
{
    static PropertyIndexCache cache;
    QMutexLocker lock(&cache.Lock);
    auto it = cache.ByClass.constFind(meta);
    if (it != cache.ByClass.constEnd())
        return it.value();
    auto index = std::make_shared<PublishedNames>();
    // The graphics item's own properties (x, y, width, visible, ...) are left out: they would
    // collide with the published names that differ only in case.
    for (int i = TWireComponent::staticMetaObject.propertyOffset(); i < meta->propertyCount(); ++i)
        index->Lower.insert(QString::fromLatin1(meta->property(i).name()).toLower(), i);
    // A declared name finds what its lower-case form finds (the last of names that differ
    // only in case).
    for (int i = TWireComponent::staticMetaObject.propertyOffset(); i < meta->propertyCount(); ++i) {
        const QString name = QString::fromLatin1(meta->property(i).name());
        index->Exact.insert(name, index->Lower.value(name.toLower()));
    }
    cache.ByClass.insert(meta, index);
    return index;
}

// Ties go to the even neighbour in the default rounding mode: 2.5 gives 2 and 3.5 gives 4.
qint64 RoundHalfEven(double v)
{
    return qint64(std::nearbyint(v));
}

// A decimal integer attribute's text (surrounding blanks allowed); 0 when missing or
// unreadable.
int AttrInt(const char* AText)
{
    // Plain numbers take the quick way; a text it refuses goes through the tolerant reading below.
    // AText must not be null, which XMLToProperty sees to by testing the attribute first.
    if (int plain = 0; ReadPlainInt(AText, true, plain))
        return plain;
    std::string_view t(AText);
    // The cast matters: isspace is undefined for negative values, which a plain char of a UTF-8
    // text may have.
    while (!t.empty() && std::isspace(static_cast<unsigned char>(t.front())))
        t.remove_prefix(1);
    while (!t.empty() && std::isspace(static_cast<unsigned char>(t.back())))
        t.remove_suffix(1);
    // from_chars accepts a minus but no plus, so the plus is taken off here.
    if (!t.empty() && t.front() == '+')
        t.remove_prefix(1);
    int v = 0;
    const auto r = std::from_chars(t.data(), t.data() + t.size(), v);
    // The whole text has to be used up: " +12 " gives 12, while "12px", an empty text and a number
    // too large for int give 0.
    return (!t.empty() && r.ec == std::errc() && r.ptr == t.data() + t.size()) ? v : 0;
}

// The value of a picker model (a TIconEnum) is its first enumeration or set property.
QMetaProperty IconEnumValueProperty(const QObject* AObject)
{
    const QMetaObject* meta = AObject->metaObject();
    // Starts behind QObject's own properties, so that objectName is not examined.
    for (int i = QObject::staticMetaObject.propertyCount(); i < meta->propertyCount(); ++i)
        if (PropertyEnum(meta->property(i)).isValid())
            return meta->property(i);
    return QMetaProperty();
}

// The picker's value as the text files store: the value's name, or "[a,b]" for a set.
QVariant IconEnumText(const QObject* AObject)
{
    const QMetaProperty prop = IconEnumValueProperty(AObject);
    if (!prop.isValid())
        return QVariant();
    const QMetaEnum meta = PropertyEnum(prop);
    const int value = prop.read(AObject).toInt();
    if (!meta.isFlag())
        return QString::fromLatin1(meta.valueToKey(value));
    QStringList names;
    // A key counts when all its bits are set: with a=1, b=2 and c=4 the value 5 gives "[a,c]". A
    // key of value 0 is left out, as it would match every value.
    for (int i = 0; i < meta.keyCount(); ++i)
        if (meta.value(i) != 0 && (value & meta.value(i)) == meta.value(i))
            names << QString::fromLatin1(meta.key(i));
    return QLatin1Char('[') + names.join(QLatin1Char(',')) + QLatin1Char(']');
}

// Sets the picker's value from such a text; a name the type does not know raises.
void SetIconEnumText(QObject* AObject, const QString& AText)
{
    const QMetaProperty prop = IconEnumValueProperty(AObject);
    if (!prop.isValid())
        return;
    const QMetaEnum meta = PropertyEnum(prop);
    // Collected first and written at the end, so a text with an unknown name leaves the picker as
    // it was.
    int value = 0;
    if (meta.isFlag()) {
        for (const QString& name : enumstr_detail::SplitSetText(AText)) {
            const int index = enumstr_detail::FindKeyIndex(meta, name);
            if (index < 0)
                enumstr_detail::RaiseInvalidElement(name);
            value |= meta.value(index);
        }
    } else {
        const int index = enumstr_detail::FindKeyIndex(meta, AText.trimmed());
        if (index < 0)
            throw EConvertError(QStringLiteral("'%1' is not a value of %2").arg(AText, QString::fromLatin1(meta.name())));
        value = meta.value(index);
    }
    prop.write(AObject, value);
}

// The status the element names. A page's components store few different texts (mostly
// their type's default): the last one read on this thread is kept with its value.
TWireComStatus2 StatusOf(const QString& AText)
{
    thread_local QString lastText;
    thread_local TWireComStatus2 lastStatus{};
    thread_local bool known = false;
    // The flag is needed because lastText starts out empty: an empty text would otherwise match it
    // before anything had been read.
    if (!known || AText != lastText) {
        lastStatus = WireEnumFromName<TWireComStatus2>(AText);
        lastText = AText;
        known = true;
    }
    return lastStatus;
}

// The properties whose state values are URL-encoded in XML. WriteStates and ReadStates both ask
// here and must agree, or texts would come back encoded.
bool IsTextStateProp(const QString& APropName)
{
    return APropName == QLatin1String("Text") || APropName == QLatin1String("MultilineText");
}

} // namespace

namespace {
// The innermost scope on this thread. Each scope remembers the one it covers, which makes them a
// stack.
thread_local TCreationOptionsScope* tCreationOptions = nullptr;
}

TCreationOptionsScope::TCreationOptionsScope(IPageWorkerLayer* ALayer)
    : FOuter(tCreationOptions), FLayer(ALayer), FOptions(ALayer ? ALayer->GetComponentOptions() : nullptr)
{
    // No layer, or a layer without options of its own: the current options are held instead, so
    // FOptions is asked for once per scope.
    if (!FOptions)
        FOptions = CurrentComponentOptions();
    tCreationOptions = this;
}

// Puts the covered scope back, so scopes must end in the reverse order of their making and on the
// thread that made them.
TCreationOptionsScope::~TCreationOptionsScope()
{
    tCreationOptions = FOuter;
}

// Looks at the innermost scope alone and just for the same layer; null tells the caller to get the
// options itself. The pointer is good as long as that scope lives.
const TComponentOptions* TCreationOptionsScope::Held(const IPageWorkerLayer* ALayer)
{
    const TCreationOptionsScope* scope = tCreationOptions;
    return scope && scope->FLayer == ALayer ? scope->FOptions.get() : nullptr;
}

// Marks the root group: Initialize gives it to a component made without a parent, and comparisons
// with it decide what is the root.
const QString TWireComponent::RootGroupID = QStringLiteral("621CFE42-60CC-48BB-A615-C257C072AFEF");

TWireComponent::TWireComponent() = default;

// The area is repainted while the component still has its place on the page. Derived classes are
// already destroyed at this point, so OnBeforeDestroy may use just what this class holds.
TWireComponent::~TWireComponent()
{
    RepaintAreaOnPage();
    if (OnBeforeDestroy)
        OnBeforeDestroy(this);
    if (FParentGroup)
        FParentGroup->RemoveItem(this);
    // RemoveItem takes the component out of its group first; the group must not be left with a
    // pointer to it.
    FParentGroup = nullptr;
}

// ---- construction ----

void TWireComponent::Initialize(TWireGroup* AParentGroup, const QString& AComTypeID, IPageWorkerLayer* APageLayer,
                                int AZOrder)
{
    if (AComTypeID.isEmpty())
        throw Exception(QStringLiteral("Com type ID error. "));
    // Stays set until AfterConstruction, so code running in between can tell that the component is
    // unfinished.
    FIsCreateRunning = true;
    FIsCanTransToOtherCom = true;
    FIsShowInView = true;
    FParentGroup = AParentGroup;
    FColor = 0xFFFFFFFF;
    FBorderColor = 0xFF666666;
    FIsShowInParent = true;
    FPageLayer = APageLayer;
    FTypeID = AComTypeID;

    // Made through the factory, the kind has found the catalogue entry and the defaults once
    // for all its components.
    const TWireComKind* kind = TWireFactory::CreatingKind(FTypeID);
    // Without a kind the model is looked up by type ID. FModel may end up null, which the methods
    // using it test for.
    FModel = kind ? kind->Model() : TWireComModelManager::Instance().GetModel(FTypeID);
    // A caption equal to the display name counts as not set: PropertyToXML writes it as empty and
    // XMLToProperty fills the name in again.
    FCaption = GetDisplayName();
    FIsDrawNoShowState = true;

    if (AParentGroup) {
        // The identifier is made when ID() is first called, which saves the work for components
        // nobody asks.
        FIDPending = true;
        // -1 appends. Other positions are cut to the number of children: with 3 of them, 7 becomes
        // 3. Below -1 the parent is remembered but the component is not inserted.
        if (AZOrder == -1)
            AParentGroup->InsertItem(AParentGroup->Count(), this);
        else if (AZOrder >= 0)
            AParentGroup->InsertItem(qMin(AZOrder, AParentGroup->Count()), this);
    } else {
        FID = RootGroupID;
    }

    // The ranges (rotation, opacity, scroll progress, link timing, shadow) start at their
    // member initialisers and become objects only when asked for.

    // Links: the flags follow the user's choice; one link with no target covers the
    // component. Transitions are kept only where the page can show them.
    // The options come as a snapshot: this may run on a worker thread. A creation walk
    // holds one for all it makes.
    std::shared_ptr<const TComponentOptions> options;
    // The scope's options are borrowed; otherwise the local shared pointer keeps the snapshot
    // alive while the plain pointer is used.
    const TComponentOptions* workerOptions = TCreationOptionsScope::Held(APageLayer);
    if (!workerOptions) {
        options = APageLayer ? APageLayer->GetComponentOptions() : nullptr;
        if (!options)
            options = CurrentComponentOptions();
        workerOptions = options.get();
    }
    FLinkFlagVisible = workerOptions->IsShowComLinkFlag;
    FInteractiveFlagVisible = workerOptions->IsShowComLinkFlag;
    FRemarkTextFlagVisible = workerOptions->IsShowComLinkFlag;
    // Both are made on first use (see Links()), from what holds now.
    FLinks.reset();
    FDefaultLinkAnimate = (!AParentGroup || IsMobileDocument()) ? workerOptions->LastLinkAnimateType
                                                                : TWireLinkAnimateType::AmNone;
    // Links and entries made later cover the size the component has now, not the one it has grown
    // to by then.
    FDefaultAreaSize = FSize;

    // Interaction data: one entry covering the component.
    LastInteractiveRec.Clear();
    FInteractiveEntries.reset();
    FInteractiveCmdsSupported.reset();
    // The commands list is made later but offers the colour of this moment as its start value.
    FCmdsInitialColor = GetColor();
    if (FInteraction)
        FInteraction->FInteractivePropDictionary.clear();

    FStates.reset();

    // Reading and writing XML use this optional without testing it, so Initialize has to run
    // before either.
    FXmlReader.emplace(FTypeID, kind ? kind->Defaults() : nullptr);

    InitModelProperties();
    // SetWidth and SetHeight refuse anything below this, so a width of 3 is not taken.
    FMinSize = QSizeF(4, 4);
    FSizeModes = TDirection::SmHori | TDirection::SmVert;
    FStatus = TWireComStatus2::WsEnabled;
    FCanMove = true;
    FIsCommentCom = ClassDerivesFrom<ICommentCom>(this);
    FCanEdited = true;
    FShadowColor = 0xFF000000;
    FIsUseShadowEffect = false;
}

std::vector<TWireComStateSupport> TWireComponent::StatesSupported() const
{
    // Both captions from one look at the message table.
    const std::shared_ptr<const TWireMessageTexts> texts = MessageTexts.Snapshot();
    return {TWireComStateSupport{kStateMouseOver, (*texts)[msgStateMouseOver]},
            TWireComStateSupport{kStateMouseDown, (*texts)[msgStateMouseDown]}};
}

TWireComStateList* TWireComponent::States() const
{
    // Asking makes the list. Code that merely wants to know whether there are states tests
    // FStates, as PropertyToXML does.
    if (!FStates)
        FStates = std::make_unique<TWireComStateList>(const_cast<TWireComponent*>(this));
    return FStates.get();
}

QString TWireComponent::ID() const
{
    // The first call fixes the identifier and later calls return the same one. The method is
    // const, yet it writes FID.
    if (FIDPending) {
        FID = NewGuidStr();
        FIDPending = false;
    }
    return FID;
}

void TWireComponent::AfterConstruction()
{
    // Remembers the sizing directions as construction left them, before the hook runs;
    // DoSetSizeLocked returns to them when the lock is lifted.
    FNormalSizeMode = FSizeModes;
    AfterConstructionHook();
    FIsCreateRunning = false;
}

QString TWireComponent::DisplayName() const
{
    return GetDisplayName();
}

QString TWireComponent::GetDisplayName() const
{
    return FModel ? FModel->GetDisplayName() : QString();
}

QMarginsF TWireComponent::CanvasPadding() const
{
    return FModel ? FModel->GetPadding() : QMarginsF();
}

void TWireComponent::InitModelProperties()
{
    if (!FModel)
        return;
    // These measured sizes stand in for a width or height stored as -1 (see XMLToProperty).
    FMeasuredW = FModel->GetMeasureWidthByPlatform(PagePlatform());
    FMeasuredH = FModel->GetMeasureHeightByPlatform(PagePlatform());
}

TInteractiveCommandList* TWireComponent::InteractiveCmdsSupported() const
{
    if (!FInteractiveCmdsSupported) {
        // Stored before it is filled, because InitInteractiveCmdsSupported writes through the
        // member.
        FInteractiveCmdsSupported = std::make_unique<TInteractiveCommandList>();
        const_cast<TWireComponent*>(this)->InitInteractiveCmdsSupported();
    }
    return FInteractiveCmdsSupported.get();
}

void TWireComponent::InitInteractiveCmdsSupported()
{
    FInteractiveCmdsSupported->InitVisibilityCmd();
    FInteractiveCmdsSupported->InitMoveCmd();
    FInteractiveCmdsSupported->InitScaleCmd();
    FInteractiveCmdsSupported->InitResizeCmd();
    FInteractiveCmdsSupported->InitRotateCmd();
    FInteractiveCmdsSupported->InitSetColorCmd(FCmdsInitialColor);
}

// ---- page and platform ----

bool TWireComponent::GetIsPreview() const
{
    // Asks the page layer, not FIsPreview. A component without a parent group, such as the root,
    // is not in preview by this test.
    return FParentGroup && FPageLayer && FPageLayer->GetIsPreview();
}

TWirePlatform TWireComponent::PagePlatform() const
{
    // Without a layer the page counts as mobile, and the default sizes below follow from that.
    return FPageLayer ? FPageLayer->GetPageDocumentPlatform() : TWirePlatform::WtMobile;
}

bool TWireComponent::IsMobileDocument() const
{
    return IsMobilePlatform(PagePlatform());
}

bool TWireComponent::IsWebDocument() const
{
    return PagePlatform() == TWirePlatform::WtWeb;
}

bool TWireComponent::IsLandscapeDocument() const
{
    const TWirePageDocument* doc = FPageLayer ? FPageLayer->GetPageDocument() : nullptr;
    return doc && doc->GetScreenOrientation() == TWireScreenOrientation::WoLandscape;
}

float TWireComponent::GetDefaultButtonHeight() const
{
    return IsMobileDocument() ? 48 : 28;
}

float TWireComponent::GetDefaultCheckBoxHeight() const
{
    // 36 on mobile pages, 19 on web pages and 16 on the rest; radio buttons take the same value.
    return IsMobileDocument() ? 36 : IsWebDocument() ? 19 : 16;
}

float TWireComponent::GetDefaultRadioButtonHeight() const
{
    return GetDefaultCheckBoxHeight();
}

float TWireComponent::GetDefaultInputHeight() const
{
    return IsMobileDocument() ? 39 : 24;
}

float TWireComponent::GetDefaultItemHeight() const
{
    return IsMobileDocument() ? 48 : 25;
}

int TWireComponent::GetDefaultTextSize() const
{
    return (IsMobileDocument() || IsWebDocument()) ? 14 : 12;
}

// ---- geometry ----

void TWireComponent::SetX(float AValue)
{
    MoveTo(QPointF(AValue, pos().y()));
}

void TWireComponent::SetY(float AValue)
{
    MoveTo(QPointF(pos().x(), AValue));
}

void TWireComponent::SetPoisition(float AX, float AY)
{
    MoveTo(QPointF(AX, AY));
}

void TWireComponent::MoveTo(const QPointF& APos)
{
    // The old place is kept to tell afterwards whether the item moved: the position it ends up
    // with is compared, not the one asked for.
    const QPointF old = pos();
    if (APos == old)
        return;
    // Where it was and where it is, on the page that draws it.
    RepaintAreaOnPage();
    setPos(APos);
    RepaintAreaOnPage();
    if (pos() != old)
        DoPositionChanged();
}

void TWireComponent::SetWidth(float AValue)
{
    // Too small a width is refused, not raised to the minimum: the old width stays. A minimum with
    // either side 0 switches the test off.
    if (FMinSize.width() != 0 && FMinSize.height() != 0 && AValue < FMinSize.width())
        return;
    if (FSize.width() == AValue)
        return;
    PrepareResize();
    FSize.setWidth(AValue);
    // The rotation centre is a fraction of the size, so a new width moves the origin of a turned
    // item.
    UpdateItemTransform();
    RepaintResized();
    DoSizeChanged();
}

void TWireComponent::SetHeight(float AValue)
{
    // The same rules as for the width: below the minimum nothing changes, and the notice goes out
    // last, when size, transform and display agree.
    if (FMinSize.width() != 0 && FMinSize.height() != 0 && AValue < FMinSize.height())
        return;
    if (FSize.height() == AValue)
        return;
    PrepareResize();
    FSize.setHeight(AValue);
    UpdateItemTransform();
    RepaintResized();
    DoSizeChanged();
}

void TWireComponent::SetSize(const QSizeF& ASize)
{
    PrepareResize();
    // Unlike the two single setters this one applies no minimum and repaints for an equal size as
    // well; just DoSizeChanged depends on a real change.
    const bool changed = FSize != ASize;
    FSize = ASize;
    UpdateItemTransform();
    RepaintResized();
    if (changed)
        DoSizeChanged();
}

void TWireComponent::SetScaleX(float AValue)
{
    FScaleX = AValue;
    UpdateItemTransform();
}

void TWireComponent::SetScaleY(float AValue)
{
    FScaleY = AValue;
    UpdateItemTransform();
}

void TWireComponent::SetRotateAngle(float AValue)
{
    SetItemRotation(AValue);
}

void TWireComponent::SetRotationCenter(const QPointF& AValue)
{
    FRotationCenter = AValue;
    UpdateItemTransform();
}

void TWireComponent::UpdateItemTransform()
{
    // Qt keeps an item's transform, rotation and origin in a block it makes at the first
    // of those setters. Unscaled and unrotated (most components of a page), the item
    // draws the same without it: the block is made when a scale or an angle comes.
    if (!FItemTransformMade) {
        // This shortcut ends once a transform has been made: going back to scale 1 must then reach
        // the item, or the old scale would stay.
        if (FScaleX == 1 && FScaleY == 1)
            return;
        FItemTransformMade = true;
    }
    // Scale is taken about the position; rotation about the rotation centre. The centre goes
    // to the item only once it is turned: an item given an origin has its whole transform
    // worked out again at every paint, while without a turn the origin changes nothing.
    // The page repaints where it showed and where it shows (moves of an item are not told
    // to itemChange: that would cost every component of a page as it is placed).
    RepaintAreaOnPage();
    setTransform(QTransform::fromScale(FScaleX, FScaleY));
    // The centre is a fraction of the size: (0.5, 0.5) on 200 by 100 gives the origin (100, 50).
    // An origin set before is also kept up to date after the angle has gone back to 0.
    if (rotation() != 0 || transformOriginPoint() != QPointF())
        setTransformOriginPoint(FRotationCenter.x() * FSize.width(), FRotationCenter.y() * FSize.height());
    RepaintAreaOnPage();
}

void TWireComponent::SetItemRotation(qreal AAngle)
{
    if (!FItemTransformMade) {
        if (AAngle == 0)
            return; // unrotated it stays: rotation() is 0 until an angle is set
        // Set before the call below: with scale 1, UpdateItemTransform would otherwise return
        // early and the turned item would keep the origin (0, 0).
        FItemTransformMade = true;
    }
    // The angle first: the centre goes to the item only once it is turned.
    RepaintAreaOnPage();
    setRotation(AAngle);
    UpdateItemTransform();
}

void TWireComponent::Repaint()
{
    // While drawing is suspended the request is dropped, not queued; ResumeDrawing makes up for it
    // with a single repaint.
    if (IsDrawingEnabled())
        update();
}

// ---- look and state ----

void TWireComponent::SetColor(TAlphaColor AValue)
{
    if (FColor == AValue)
        return;
    FColor = AValue;
    Repaint();
}

void TWireComponent::SetBorderColor(TAlphaColor AValue)
{
    if (FBorderColor == AValue)
        return;
    FBorderColor = AValue;
    Repaint();
}

void TWireComponent::SetBorderVisible(bool AValue)
{
    if (FBorderVisible == AValue)
        return;
    FBorderVisible = AValue;
    DoSetBorderVisible(AValue);
}

void TWireComponent::SetStatus(TWireComStatus2 AValue)
{
    if (FStatus == AValue)
        return;
    FStatus = AValue;
    Repaint();
}

void TWireComponent::SetAlpha(const TRange* AValue)
{
    // Null applies the present values once more instead of clearing them.
    if (AValue)
        ApplyAlpha(AValue->Value(), AValue->Min(), AValue->Max(), AValue->Frequency());
    else
        ApplyAlpha(FAlpha.Value(), FAlpha.Min(), FAlpha.Max(), FAlpha.Frequency());
}

void TWireComponent::ApplyAlpha(float AValue, float AMin, float AMax, float AFrequency)
{
    FAlpha.CopyFromNewDatas(AValue, AMin, AMax, AFrequency);
    // The item takes no change of an equal value; asking first spares the change notices
    // each page load would send for every opaque component.
    if (opacity() != qreal(FAlpha.Value()))
        setOpacity(FAlpha.Value());
    Repaint();
}

TRange* TWireComponent::GetAlpha100() const
{
    // One object, refilled from FAlpha at each call: an opacity of 0.5 reads as 50. Changing it
    // has no effect until it is handed to SetAlpha100, and the next read overwrites it.
    FAlpha100->CopyFromNewDatas(FAlpha.Value() * 100, FAlpha.Min() * 100, FAlpha.Max() * 100,
                                FAlpha.Frequency() * 100);
    return FAlpha100.Get();
}

void TWireComponent::SetAlpha100(TRange* AValue)
{
    if (!AValue)
        return;
    // Converts back to the 0 to 1 scale: 50 in a range from 0 to 100 with step 10 becomes 0.5 from
    // 0 to 1 with step 0.1.
    TRange alpha(AValue->Value() / 100, AValue->Min() / 100, AValue->Max() / 100, AValue->Frequency() / 100);
    SetAlpha(&alpha);
}

void TWireComponent::SetRotation(const TRange* AValue)
{
    FRotation.CopyFrom(AValue);
    // The angle is read back from FRotation, so the item shows the value the range has kept.
    SetItemRotation(FRotation.Value());
}

void TWireComponent::SetAlias(const QString& AValue)
{
    FAlias = AValue;
    Repaint();
}

void TWireComponent::SetRemarkText(const QString& AValue)
{
    if (FRemarkText == AValue)
        return;
    FRemarkText = AValue;
    UpdateRemarkFlag();
}

void TWireComponent::SetExternalURL(const QString& AValue)
{
    if (AValue.isEmpty()) {
        FExternalURL.clear();
        return;
    }
    QString slashed = AValue;
    // Backslashes become slashes for file addresses alone; the web branches below start again from
    // the text as given.
    slashed.replace(QLatin1Char('\\'), QLatin1Char('/'));
    if (AValue.startsWith(QLatin1String("file:///"))) {
        FExternalURL = slashed;
        return;
    }
    // Comes before the URL parsing, as a path with a drive letter could be taken for a scheme.
    if (QFileInfo::exists(AValue)) {
        FExternalURL = QStringLiteral("file:///") + slashed;
        return;
    }
    const QUrl url(AValue, QUrl::TolerantMode);
    // What has no scheme, no host or no "://" is taken for a bare web address and gets http in
    // front, otherwise unchanged.
    if (url.scheme().isEmpty() || url.host().isEmpty() || !AValue.contains(QLatin1String("://"))) {
        FExternalURL = QStringLiteral("http://") + AValue;
        return;
    }
    QString rebuilt = url.scheme() + QStringLiteral("://");
    // QUrl gives the host of an IPv6 address without its brackets; they are put back, or its
    // colons would run into the port.
    rebuilt += url.host().contains(QLatin1Char(':')) ? QLatin1Char('[') + url.host() + QLatin1Char(']') : url.host();
    const int port = url.port();
    const QString scheme = url.scheme().toLower();
    // The usual port of a scheme is left out and others are written: 443 disappears from an https
    // address, while 8443 stays.
    const bool defaultPort = port < 0 || (scheme == QLatin1String("http") && port == 80)
        || (scheme == QLatin1String("https") && port == 443) || (scheme == QLatin1String("ftp") && port == 21);
    if (!defaultPort)
        rebuilt += QLatin1Char(':') + QString::number(port);
    rebuilt += url.path(QUrl::FullyEncoded);
    if (url.hasQuery())
        rebuilt += QLatin1Char('?') + url.query(QUrl::FullyEncoded);
    if (url.hasFragment())
        rebuilt += QLatin1Char('#') + url.fragment(QUrl::FullyEncoded);
    // Kept decoded: "%20" is stored as a blank.
    FExternalURL = QUrl::fromPercentEncoding(rebuilt.toUtf8());
}

void TWireComponent::SetIsCommentCom(bool AValue)
{
    FIsCommentCom = AValue;
    Repaint();
}

void TWireComponent::SetIsShow(bool AValue)
{
    // Set first, because DoSetIsShowInParent combines the value it gets with FIsShow.
    FIsShow = AValue;
    DoSetIsShowInParent(FParentGroup ? AValue && FParentGroup->IsShowInParent() : AValue);
    DoSetIsShow(AValue);
    Repaint();
}

void TWireComponent::DoSetIsShowInParent(bool AValue)
{
    // Shown needs both: the component's own wish and a visible parent.
    FIsShowInParent = AValue && FIsShow;
    // In preview the hit test follows the visibility, but only for components marked for it. One
    // that comes into view goes through the full check again, since it may be locked or passed
    // over.
    if (GetIsPreview() && FHitTestChangedByIsShow) {
        if (FIsShowInParent)
            UpdatePreviewHitTest();
        else
            SetHitTest(false);
    }
}

void TWireComponent::SetHitTest(bool AValue)
{
    // In preview a hidden component never takes hits.
    FHitTest = FIsPreview ? AValue && FIsShowInParent : AValue;
    AValue = FHitTest;
    // With no accepted buttons Qt offers the press to the items below, which is how a component is
    // passed over.
    setAcceptedMouseButtons(AValue ? Qt::AllButtons : Qt::NoButton);
}

void TWireComponent::SetIsLocked(bool AValue, bool AIsUpdateSel)
{
    FIsLocked = AValue;
    // A locked component takes no presses while its group is edited. Outside that, the hit test
    // belongs to the preview or to the group's own state.
    if (!GetIsPreview() && FParentGroup && FParentGroup->IsEditing())
        SetHitTest(!AValue);
    // Locking drops the group's whole selection; unlocking selects this component alone.
    if (AIsUpdateSel && FParentGroup) {
        if (AValue)
            FParentGroup->SelNone(true);
        else
            FParentGroup->SelOneItem(this);
    }
    // There is no test for an equal value above, so listeners hear each call, including one that
    // changes nothing.
    NotifyPropertyChange(QStringLiteral("Locked"), AValue);
    DispatchEvent(std::make_unique<TWireComPropertyChangeMessage>(QStringLiteral("Locked"), AValue, nullptr, false));
}

void TWireComponent::DoSetSizeLocked(bool AValue)
{
    if (FSizeLocked == AValue)
        return;
    FSizeLocked = AValue;
    if (AValue) {
        // The directions in force are saved before they are cleared; the equality test above keeps
        // a second lock from saving the cleared ones.
        FNormalSizeMode = FSizeModes;
        FSizeModes = {};
    } else if (!FIsAutoSize) {
        // Under automatic size the directions stay cleared when the lock goes, as the size is not
        // the user's to change then.
        FSizeModes = FNormalSizeMode;
    }
    DispatchEvent(std::make_unique<TWireComPropertyChangeMessage>(QStringLiteral("SizeLocked"), AValue, nullptr, false));
    if (HasPublishedProperty(QStringLiteral("SizeLocked")))
        NotifyWorkerPropertyChanged(QStringLiteral("SizeLocked"));
    EnablePropertyInInspector(QStringLiteral("IsAutoSize"), !AValue);
    EnablePropertyInInspector(QStringLiteral("Width"), !AValue);
    EnablePropertyInInspector(QStringLiteral("Height"), !AValue);
}

void TWireComponent::SetIsAutoSize(bool AValue)
{
    FIsAutoSize = AValue;
    DoSetIsAutoSize(AValue);
    // Every component read from a page comes here: the editor is asked for once.
    if (IWorkerEditor* editor = WorkerEditor()) {
        editor->EnabledPropertiesInInspector(QStringLiteral("SizeLocked"), !AValue);
        editor->EnabledPropertiesInInspector(QStringLiteral("Width"), !AValue);
        editor->EnabledPropertiesInInspector(QStringLiteral("Height"), !AValue);
    }
}

void TWireComponent::SetCanMove(bool AValue)
{
    if (FCanMove == AValue)
        return;
    FCanMove = AValue;
    Repaint();
}

void TWireComponent::SetSizeModes(TComSizeModes AValue)
{
    if (FSizeModes == AValue)
        return;
    FSizeModes = AValue;
    Repaint();
}

void TWireComponent::SetShowHorizontalScrollBar(bool AValue)
{
    FIsShowHorizontalBar = AValue;
    SetPropInitiaToInspector();
    Repaint();
}

void TWireComponent::SetShowVerticalScrollBar(bool AValue)
{
    FIsShowVerticalbar = AValue;
    SetPropInitiaToInspector();
    Repaint();
}

void TWireComponent::SetHScrollProgress(const TRange* AValue)
{
    FHorizontalProgress.CopyFrom(AValue);
    Repaint();
}

void TWireComponent::SetVScrollProgress(const TRange* AValue)
{
    FVerticalProgress.CopyFrom(AValue);
    Repaint();
}

void TWireComponent::SetHorizontalScrollBarRect(const QRectF& ARect)
{
    // Made at the first rectangle set, so components without scroll bars do without the block.
    if (!FScrollBarRects)
        FScrollBarRects = std::make_unique<TScrollBarRects>();
    FScrollBarRects->Horizontal = ARect;
}

void TWireComponent::SetNewVerticalRectF(const QRectF& ARect)
{
    if (!FScrollBarRects)
        FScrollBarRects = std::make_unique<TScrollBarRects>();
    FScrollBarRects->Vertical = ARect;
}

void TWireComponent::SetUseShadowEffect(bool AValue)
{
    if (FIsUseShadowEffect == AValue)
        return;
    FIsUseShadowEffect = AValue;
    ApplyShadowEffect();
}

void TWireComponent::SetShadowColor(TAlphaColor AValue)
{
    if (FShadowColor == AValue)
        return;
    FShadowColor = AValue;
    ApplyShadowEffect();
}

void TWireComponent::SetShadowOffset(const TRange* AValue)
{
    // The range setters do not compare: each call applies the effect again, even with equal
    // values.
    FShadowOffset.CopyFrom(AValue);
    ApplyShadowEffect();
}

void TWireComponent::SetShadowAngle(const TRange* AValue)
{
    FShadowAngle.CopyFrom(AValue);
    ApplyShadowEffect();
}

void TWireComponent::SetShadowBlur(const TRange* AValue)
{
    FShadowBlur.CopyFrom(AValue);
    ApplyShadowEffect();
}

void TWireComponent::SetIsEditing(bool AValue)
{
    FIsEditing = AValue;
    // The item can take the keyboard focus only while it is edited.
    setFlag(QGraphicsItem::ItemIsFocusable, AValue);
    doSetIsEditing(AValue);
}

void TWireComponent::SetIsHovered(bool AValue)
{
    FIsHovered = AValue;
    // The group hears of a gained hover but not of a lost one.
    if (AValue && FParentGroup)
        FParentGroup->ChildHovered(this);
    Repaint();
}

void TWireComponent::SetLinkFlagVisible(bool AValue)
{
    FLinkFlagVisible = AValue;
    Repaint();
}

void TWireComponent::SetInteractiveFlagVisible(bool AValue)
{
    FInteractiveFlagVisible = AValue;
    Repaint();
}

void TWireComponent::SetRemarkFlagVisible(bool AValue)
{
    FRemarkTextFlagVisible = AValue;
    UpdateRemarkFlag();
}

void TWireComponent::SetLinkAreaOpacity(float AValue)
{
    FLinkAreaOpacity = AValue;
    DoSetLinkAreaOpacity();
    Repaint();
}

void TWireComponent::SetIsMakingSnapShot(bool AValue)
{
    FIsMakeSnapshot = AValue;
    Repaint();
}

void TWireComponent::SetIsDrawNoShowState(bool AValue)
{
    FIsDrawNoShowState = AValue;
    Repaint();
}

void TWireComponent::ResumeDrawing()
{
    // Suspensions nest: after two of them the first resume just counts down and the second one
    // repaints. A resume without a suspension does nothing.
    if (FSuspendDrawingCounter > 0 && --FSuspendDrawingCounter == 0) {
        DoDrawingResumed();
        Repaint();
    }
}

TRange* TWireComponent::GetLinkAniDuration() const
{
    // The duration lives in the links list; the range is refreshed from it at each read. Asking
    // therefore makes the default links if there are none yet.
    FLinkAniDuration->SetValue(float(Links()->AnimateDuration()));
    return FLinkAniDuration.Get();
}

void TWireComponent::SetLinkAniDuration(TRange* AValue)
{
    if (!AValue)
        return;
    // Stored in whole units, ties to the even number: 300.5 becomes 300.
    Links()->SetAnimateDuration(int(RoundHalfEven(AValue->Value())));
    // The caller may hand back the very object the getter gave out, as SetComponentPropValue does
    // with object properties; copying it onto itself is avoided.
    if (AValue != FLinkAniDuration.Get())
        FLinkAniDuration.CopyFrom(AValue);
}

void TWireComponent::SetLinkContent(const QString& AValue)
{
    Links()->ImportFromXMLStr(AValue);
    // The import brings new link objects, which know nothing of this component; each needs the
    // handler, or its changes would not be drawn.
    for (const auto& l : Links()->FItems)
        l->FonLinkChange = [this](TWireLink*) { Repaint(); };
    if (HasPublishedProperty(QStringLiteral("LinkContent")))
        NotifyWorkerPropertyChanged(QStringLiteral("LinkContent"));
}

// ---- inspector hooks ----

IWorkerEditor* TWireComponent::WorkerEditor() const
{
    return FPageLayer ? FPageLayer->GetWorkerEditor() : nullptr;
}

void TWireComponent::NotifyWorkerPropertyChanged(const QString& APropName, bool AForce)
{
    // Without a page layer or an editor the call does nothing, so setters may use it while a page
    // is loading on its own.
    if (IWorkerEditor* editor = WorkerEditor())
        editor->NotifyPropertiesChange(this, QStringList{APropName}, AForce);
}

void TWireComponent::DisplayPropertyInInspector(const QString& APropName, bool AVisible, bool AFlag)
{
    if (IWorkerEditor* editor = WorkerEditor())
        editor->DisplayPropertiesInInspector(APropName, AVisible, AFlag);
}

void TWireComponent::EnablePropertyInInspector(const QString& APropName, bool AEnabled)
{
    if (IWorkerEditor* editor = WorkerEditor())
        editor->EnabledPropertiesInInspector(APropName, AEnabled);
}

void TWireComponent::DoSetPropInitiaToInspector()
{
    // Locked size and automatic size exclude each other: each can be edited only while the other
    // is off. The scroll progress fields need their bar to be shown.
    EnablePropertyInInspector(QStringLiteral("SizeLocked"), !FIsAutoSize);
    EnablePropertyInInspector(QStringLiteral("IsAutoSize"), !FSizeLocked);
    EnablePropertyInInspector(QStringLiteral("VScrollProgress"), FIsShowVerticalbar);
    EnablePropertyInInspector(QStringLiteral("HScrollProgress"), FIsShowHorizontalBar);
}

// ---- containment, z-order, way up ----

bool TWireComponent::CanContainComType(const QString& ATypeID) const
{
    // A master goes into the root and nowhere else. A root outside a popup takes the other kinds
    // too; everywhere else the floating kinds listed below are refused.
    const bool isRoot = FID == RootGroupID;
    if (ATypeID == QLatin1String("Master"))
        return isRoot;
    if (isRoot && !TWireFactory::HasPopupParentGroup(this))
        return true;
    static const QStringList refused{QStringLiteral("PopupPanel"), QStringLiteral("PopupMenu"),
                                     QStringLiteral("SlidingDrawer"), QStringLiteral("AlertWindow"),
                                     QStringLiteral("HoverPanel")};
    return !refused.contains(ATypeID);
}

void TWireComponent::DoChangeZOrder(int ANewIndex)
{
    if (!FParentGroup)
        return;
    const int oldIndex = FParentGroup->IndexOf(this);
    if (oldIndex < 0)
        return;
    // The group's list decides the order. Moving the entry does not change the stored numbers, so
    // they are given out again afterwards.
    FParentGroup->MoveItem(oldIndex, ANewIndex);
    FParentGroup->ResetComsZOrder();
}

void TWireComponent::BringtoFrontSelf()
{
    // The last child is drawn on top, so the front is Count() - 1.
    if (FParentGroup)
        DoChangeZOrder(FParentGroup->Count() - 1);
}

void TWireComponent::SendToBackSelf()
{
    DoChangeZOrder(0);
}

void TWireComponent::SendBackwardSelf(int AStep)
{
    if (FZOrder == 0)
        return;
    // The step is added as given, so moving back takes a negative one: from position 3, -1 leads
    // to 2.
    DoChangeZOrder(FZOrder + AStep);
}

void TWireComponent::BringForwardSelf(int AStep)
{
    // Already on top, or without a group: nothing to do. The index is not limited here for larger
    // steps.
    if (!FParentGroup || FZOrder >= FParentGroup->Count() - 1)
        return;
    DoChangeZOrder(FZOrder + AStep);
}

TWireGroup* TWireComponent::GetGroupGroup()
{
    TWireGroup* group = FParentGroup ? FParentGroup : qobject_cast<TWireGroup*>(this);
    // Climbs to the outermost group. One that is not the root means the component hangs in a
    // detached tree, which raises.
    while (group && group->ParentGroup())
        group = group->ParentGroup();
    if (!group || !group->IsRootGroup())
        throw Exception(QStringLiteral("Root group can not be found."));
    return group;
}

QString TWireComponent::GetGroupPathToRootGroup() const
{
    QStringList ids;
    // Built from the inside out and prepended, so the outermost group comes first. For a component
    // in B, itself in A under the root, the result is "A,B"; the root and the component are left
    // out.
    for (const TWireGroup* g = FParentGroup; g && g->ID() != RootGroupID; g = g->ParentGroup())
        ids.prepend(g->ID());
    return ids.join(QLatin1Char(','));
}

// ---- properties by name ----

int TWireComponent::PropertyIndex(const QString& APropName) const
{
    // Edits look up many components of one class in a row: the last class's index is kept
    // (indexes are never dropped once built).
    thread_local const QMetaObject* lastMeta = nullptr;
    thread_local std::shared_ptr<const PublishedNames> lastIndex;
    const QMetaObject* meta = metaObject();
    if (meta != lastMeta) {
        lastIndex = PublishedIndex(meta);
        lastMeta = meta;
    }
    // The declared spelling is tried first, as it needs no lower-case copy. Other spellings go
    // through the second table, and -1 stands for an unknown name.
    const auto exact = lastIndex->Exact.constFind(APropName);
    if (exact != lastIndex->Exact.cend())
        return *exact;
    return lastIndex->Lower.value(APropName.toLower(), -1);
}

bool TWireComponent::HasPublishedProperty(const QString& APropName) const
{
    return PropertyIndex(APropName) >= 0;
}

QStringList TWireComponent::PublishedPropertyNames() const
{
    QStringList names;
    const QMetaObject* meta = metaObject();
    for (int i = TWireComponent::staticMetaObject.propertyOffset(); i < meta->propertyCount(); ++i) {
        const QString name = QString::fromLatin1(meta->property(i).name());
        // Of names that differ only in case the first one is listed.
        if (!names.contains(name, Qt::CaseInsensitive))
            names << name;
    }
    return names;
}

namespace {
// A sub-field of a point or size value ("RotationCenter.X"); invalid for any other name.
QVariant SubFieldOf(const QVariant& AValue, const QString& AField)
{
    if (AValue.metaType().id() == QMetaType::QPointF) {
        const QPointF p = AValue.toPointF();
        if (AField.compare(QLatin1String("X"), Qt::CaseInsensitive) == 0)
            return p.x();
        if (AField.compare(QLatin1String("Y"), Qt::CaseInsensitive) == 0)
            return p.y();
    } else if (AValue.metaType().id() == QMetaType::QSizeF) {
        const QSizeF s = AValue.toSizeF();
        if (AField.compare(QLatin1String("Width"), Qt::CaseInsensitive) == 0)
            return s.width();
        if (AField.compare(QLatin1String("Height"), Qt::CaseInsensitive) == 0)
            return s.height();
    }
    return QVariant();
}

// The value with its sub-field replaced; invalid when the field does not apply.
QVariant WithSubField(const QVariant& AValue, const QString& AField, double ANumber)
{
    if (AValue.metaType().id() == QMetaType::QPointF) {
        QPointF p = AValue.toPointF();
        if (AField.compare(QLatin1String("X"), Qt::CaseInsensitive) == 0)
            p.setX(ANumber);
        else if (AField.compare(QLatin1String("Y"), Qt::CaseInsensitive) == 0)
            p.setY(ANumber);
        else
            return QVariant();
        return p;
    }
    if (AValue.metaType().id() == QMetaType::QSizeF) {
        QSizeF s = AValue.toSizeF();
        if (AField.compare(QLatin1String("Width"), Qt::CaseInsensitive) == 0)
            s.setWidth(ANumber);
        else if (AField.compare(QLatin1String("Height"), Qt::CaseInsensitive) == 0)
            s.setHeight(ANumber);
        else
            return QVariant();
        return s;
    }
    return QVariant();
}
} // namespace

QVariant TWireComponent::GetComponentPropValue(const QString& APropName)
{
    // Splits at the first dot and reads the whole value first: "RotationCenter.X" of a centre
    // (0.5, 0.25) gives 0.5. A leading dot is not taken for a path.
    if (const int dot = APropName.indexOf(QLatin1Char('.')); dot > 0) {
        // A dotted path reaches a field of a point or size property.
        return SubFieldOf(GetComponentPropValue(APropName.left(dot)), APropName.mid(dot + 1));
    }
    const int index = PropertyIndex(APropName);
    if (index < 0)
        return QVariant();
    const QMetaProperty prop = metaObject()->property(index);
    try {
        const QVariant value = prop.read(this);
        // Enumerations leave as names, so a stored value survives a renumbering; sets are joined
        // with "|", the form SetComponentPropValue reads.
        if (prop.isEnumType()) {
            const QMetaEnum e = prop.enumerator();
            const int v = value.toInt();
            return QString::fromLatin1(prop.isFlagType() ? e.valueToKeys(v) : QByteArray(e.valueToKey(v)));
        }
        // A property holding an object gives that object's value, not its pointer, which would say
        // nothing once stored.
        if (prop.metaType().flags() & QMetaType::PointerToQObject) {
            QObject* object = value.value<QObject*>();
            if (!object)
                return QVariant();
            if (auto* undo = dynamic_cast<IUndoObject*>(object))
                return undo->ToValue();
            if (dynamic_cast<TIconEnum*>(object))
                return IconEnumText(object);
            throw Exception(QStringLiteral("please check TypeID: ") + FTypeID + QStringLiteral(", PropName: ")
                                  + QString::fromLatin1(prop.name()));
        }
        return value;
    } catch (const std::exception&) {
        TLogger::GetInstance()->Error(QStringLiteral("GetComponentPropValue error: TypeID = ") + FTypeID
                                      + QStringLiteral(" PropName = ") + APropName);
        return QVariant();
    }
}

void TWireComponent::SetComponentPropValue(const QString& APropName, const QVariant& AValue)
{
    if (const int dot = APropName.indexOf(QLatin1Char('.')); dot > 0) {
        bool ok = false;
        // A field takes numbers only; anything else leaves the property untouched.
        const double number = AValue.toDouble(&ok);
        const QString base = APropName.left(dot);
        // Reads the whole value, replaces one field and writes all of it back: X = 0.2 on a centre
        // (0.5, 0.5) writes (0.2, 0.5). The property's setter thus runs as for any other change.
        const QVariant whole = ok ? WithSubField(GetComponentPropValue(base), APropName.mid(dot + 1), number) : QVariant();
        if (whole.isValid())
            SetComponentPropValue(base, whole);
        return;
    }
    const int index = PropertyIndex(APropName);
    if (index < 0)
        return;
    const QMetaProperty prop = metaObject()->property(index);
    try {
        // The object stays where it is and takes the new value in. An object of neither known kind
        // is left alone.
        if (prop.metaType().flags() & QMetaType::PointerToQObject) {
            QObject* object = prop.read(this).value<QObject*>();
            if (auto* undo = dynamic_cast<IUndoObject*>(object)) {
                undo->ParseValue(AValue);
                // Assigning the object again runs the property's setter.
                prop.write(this, QVariant::fromValue(object));
            } else if (object && dynamic_cast<TIconEnum*>(object)) {
                SetIconEnumText(object, AValue.toString());
                prop.write(this, QVariant::fromValue(object));
            }
            return;
        }
        if (const QMetaEnum flags = PropertyEnum(prop);
            flags.isValid() && flags.isFlag() && AValue.metaType().id() == QMetaType::QString) {
            // Flags read by name come back as their names joined by "|".
            bool ok = false;
            // Written only when every name is known, so a text with one wrong name changes
            // nothing.
            const int bits = flags.keysToValue(AValue.toString().toLatin1().constData(), &ok);
            if (ok)
                prop.write(this, bits);
            return;
        }
        if (prop.isEnumType() && AValue.metaType().id() == QMetaType::QString) {
            const QMetaEnum e = prop.enumerator();
            const QString name = AValue.toString();
            // Names match in any case, and an unknown one writes nothing. Numbers do not come this
            // way but go to the plain write at the end.
            for (int i = 0; i < e.keyCount(); ++i)
                if (name.compare(QLatin1String(e.key(i)), Qt::CaseInsensitive) == 0) {
                    prop.write(this, e.value(i));
                    return;
                }
            return;
        }
        if (prop.metaType().id() == QMetaType::UInt) {
            // Colours: decimal texts above the signed 32-bit range are common.
            bool ok = false;
            // Read with 64 bits and cut to 32: "4294967295" does not fit an int but gives
            // 0xFFFFFFFF here, and so does -1.
            const qint64 v = AValue.toLongLong(&ok);
            if (ok)
                prop.write(this, QVariant::fromValue<quint32>(quint32(v)));
            return;
        }
        prop.write(this, AValue);
    } catch (const std::exception&) {
        // Writing by name never fails outward.
        LogHandledException(QStringLiteral("TWireComponent.SetComponentPropValue"));
    }
}

void TWireComponent::PropChangedProc(const QString& APropName, const QVariant& AValue, TWireComState* AState,
                                     IUndoValuePtr AUndoValue)
{
    QVariant value = AValue;
    const int index = PropertyIndex(APropName);
    if (index >= 0) {
        const QMetaProperty prop = metaObject()->property(index);
        // For object properties the listeners get the object's address as a number, whatever value
        // was passed in; it identifies the object and is no value to store.
        if (prop.metaType().flags() & QMetaType::PointerToQObject)
            value = QVariant::fromValue<qulonglong>(quintptr(prop.read(this).value<QObject*>()));
    }
    if (OnPropChanged)
        OnPropChanged(this, APropName, value, AState, AUndoValue, false);
    NotifyPropertyChange(APropName, value);
}

void TWireComponent::AddPropertyChangeNotify(const TWireComPropertyChangeEvent& AEvent)
{
    if (!FPropertyChangeEventList)
        FPropertyChangeEventList = std::make_unique<std::vector<TWireComPropertyChangeEvent>>();
    auto& list = *FPropertyChangeEventList;
    // The same event is entered once, so a listener registering twice is called once and needs one
    // removal.
    if (std::find(list.begin(), list.end(), AEvent) == list.end())
        list.push_back(AEvent);
}

void TWireComponent::RemovePropertyChangeNotify(const TWireComPropertyChangeEvent& AEvent)
{
    if (!FPropertyChangeEventList)
        return;
    auto& list = *FPropertyChangeEventList;
    auto it = std::find(list.begin(), list.end(), AEvent);
    if (it != list.end())
        list.erase(it);
}

void TWireComponent::NotifyPropertyChange(const QString& APropName, const QVariant& AValue)
{
    // The most recently registered listener hears first; a snapshot keeps removals safe.
    if (!FPropertyChangeEventList || FPropertyChangeEventList->empty())
        return;
    // The round runs over a copy: a listener may add or remove entries meanwhile. One removed
    // during the round still hears this change.
    const auto listeners = *FPropertyChangeEventList;
    for (auto it = listeners.rbegin(); it != listeners.rend(); ++it)
        if (it->Call)
            it->Call(this, APropName, AValue);
}

// ---- links and entries ----

TWireLink* TWireComponent::AddLink(const QString& ATargetPageID, const TWireLinkArea* AArea)
{
    // Covers the component at its present size, while the default link covers the size it had on
    // creation.
    return AddLinkCovering(ATargetPageID, AArea, LocalRect());
}

TWireLink* TWireComponent::AddLinkCovering(const QString& ATargetPageID, const TWireLinkArea* AArea,
                                           const QRectF& ARect)
{
    auto link = std::make_unique<TWireLink>();
    link->SetTargetPageID(ATargetPageID);
    if (AArea)
        link->FArea.Assign(*AArea);
    else
        link->FArea.SetCoords(ARect);
    // Set before the link joins the list, so changes made by DoInitNewLink already reach the
    // component.
    link->FonLinkChange = [this](TWireLink*) { Repaint(); };
    TWireLink* added = Links()->Add(std::move(link));
    DoInitNewLink(added);
    return added;
}

void TWireComponent::MakeDefaultLinks() const
{
    auto* self = const_cast<TWireComponent*>(this);
    // The list has to be in place before the link is added, because AddLinkCovering fetches it
    // through Links() and would ask for the defaults again.
    FLinks = std::make_unique<TWireLinks>();
    FLinks->SetAnimate(FDefaultLinkAnimate);
    self->AddLinkCovering(QString(), nullptr, QRectF(QPointF(0, 0), FDefaultAreaSize));
}

void TWireComponent::MakeDefaultEntries() const
{
    auto* self = const_cast<TWireComponent*>(this);
    // Stored first for the same reason as the links: AddEntryCovering goes through
    // InteractiveEntries().
    FInteractiveEntries = std::make_unique<TInteractiveEntries>();
    self->AddEntryCovering(nullptr, QRectF(QPointF(0, 0), FDefaultAreaSize));
}

void TWireComponent::DoInitNewLink(TWireLink* ALink)
{
    ALink->FLinkType = TWireLinkType::ltPageLink;
}

TInteractiveEntry* TWireComponent::AddEntry(const TWireLinkArea* AArea)
{
    return AddEntryCovering(AArea, LocalRect());
}

TInteractiveEntry* TWireComponent::AddEntryCovering(const TWireLinkArea* AArea, const QRectF& ARect)
{
    auto entry = std::make_unique<TInteractiveEntry>();
    if (AArea)
        entry->FArea.Assign(*AArea);
    else
        entry->FArea.SetCoords(ARect);
    return InteractiveEntries()->Add(std::move(entry));
}

void TWireComponent::EmptyLink(const QString& ALinkTargetPageID)
{
    // Without this test an empty ID would match all links that have no target and shrink their
    // areas to nothing.
    if (ALinkTargetPageID.isEmpty())
        return;
    for (const auto& l : Links()->FItems)
        if (l->FTargetPageID == ALinkTargetPageID) {
            // The link stays in the list with no target and no area, so the positions of the
            // others, which pair links with entries, do not shift.
            l->SetTargetPageID(QString());
            l->FArea.SetCoords(0, 0, 0, 0);
        }
    Repaint();
}

void TWireComponent::ClearInteractiveDatas()
{
    InteractiveEntries()->Clear();
    // A component keeps at least one entry; code that fetches the entry under the pointer counts
    // on finding one.
    AddEntry();
}

TInteractiveRecord TWireComponent::AddInteractiveCmd(TInteractiveEntry* AEntry, const QString& AEventType,
                                                     TWireComponent* ATargetCom, const QString& ACmdName,
                                                     bool AIsChecked)
{
    if (!AEntry || !ATargetCom)
        throw Exception(QStringLiteral("A entry parameter must be assigned."));
    TInteractiveRecord rec;
    // Fills in rec, whose target is used below. The entry's position is added separately, as the
    // entry does not know it.
    AEntry->CreateNewTarget(AEventType, ATargetCom->ID(), rec, AIsChecked);
    rec.EntryIndex = InteractiveEntries()->GetIndexByItem(AEntry);
    auto cmd = std::make_unique<TInteractiveCommand>(ACmdName);
    // Takes the defaults of the command as the target offers it; a command the target does not
    // offer keeps just its name.
    if (const TInteractiveCommand* supported = ATargetCom->InteractiveCmdsSupported()->FindByName(ACmdName))
        cmd->Assign(*supported);
    // After Assign, which may have copied the flag of the supported command.
    cmd->FIsChecked = AIsChecked;
    rec.Target->SetTargetCom(ATargetCom);
    rec.Target->FIsAutoRecovery = false;
    // The target's list owns the command from here on; the record holds a plain pointer to it.
    rec.Command = rec.Target->FCommandItems.Append(std::move(cmd));
    rec.Command->FTargetCom = ATargetCom;
    return rec;
}

void TWireComponent::RemoveInteractiveTargetByID(const QString& ATargetID)
{
    // Checked before the entries drop the target: the test reads the target's ID, and the record
    // must not keep pointing to a removed one.
    if (!LastInteractiveRec.Target || LastInteractiveRec.Target->FTargetID == ATargetID)
        LastInteractiveRec.Clear();
    for (const auto& e : InteractiveEntries()->FItems)
        e->RemoveTargetByID(ATargetID);
}

bool TWireComponent::HasTerminteCmd(const TWireComponent* ATargetCom) const
{
    return InteractiveEntries()->HasTerminateCmd(ATargetCom);
}

bool TWireComponent::HasPageLinkOrComInteraction(const TTriggerRecord& ATrigger) const
{
    // A link counts when it is valid and leads to a page; otherwise a valid entry under the
    // pointer is enough.
    if (ATrigger.Link && ATrigger.Link->IsValidLink() && ATrigger.Link->FLinkType == TWireLinkType::ltPageLink)
        return true;
    return ATrigger.Entry && ATrigger.Entry->IsValidEntry();
}

TWireLink* TWireComponent::GetPageLinkByPoint(const QPointF& ALocalPoint) const
{
    return Links()->GetLinkByPoint(ALocalPoint);
}

void TWireComponent::FillTrigger(TTriggerRecord& ATrigger, const QPointF& AMousePos) const
{
    ATrigger.Entry = InteractiveEntries()->GetEntryByMousePoint(AMousePos);
    ATrigger.Link = Links()->GetLinkByPoint(AMousePos);
    if (ATrigger.Link) {
        // Animation and duration are kept once for the whole list; the link handed out gets its
        // copy here, so a handler finds them in the link alone.
        ATrigger.Link->FAnimate = Links()->Animate();
        ATrigger.Link->FAnimateDuration = Links()->AnimateDuration();
    }
}

void TWireComponent::SyncEntryAreaFromLink(int AIndex)
{
    // Links and entries belong together by position, so the index has to exist in both lists.
    if (AIndex < 0 || AIndex >= Links()->Count() || AIndex >= InteractiveEntries()->Count())
        throw std::out_of_range("List index out of bounds");
    const TWireLinkArea& area = Links()->Item(AIndex)->FArea;
    TWireLinkArea& entryArea = InteractiveEntries()->Item(AIndex)->FArea;
    entryArea.SetCoords(area.Left, area.Top, area.Right, area.Bottom);
    entryArea.Shape = area.Shape;
}

void TWireComponent::AddDefaultInteractiveEvents(std::vector<std::unique_ptr<TEventReco>>& AEvents)
{
    auto add = [&](const char* type, TWireMessageID caption) {
        auto reco = std::make_unique<TEventReco>();
        reco->EventType = QString::fromLatin1(type);
        reco->EventCaption = MessageTexts[caption];
        AEvents.push_back(std::move(reco));
    };
    add("atClick", msgEventClick);
    // A touch page offers the long press where the others offer right click and double click,
    // matching what HandlePreviewClick can send.
    if (IsMobileDocument()) {
        add("atLongPress", msgEventLongPress);
    } else {
        add("atRightClick", msgEventRightClick);
        add("atDoubleClick", msgEventDoubleClick);
    }
    add("atLoad", msgEventLoad);
}

void TWireComponent::DoQueryInteractiveEvents(std::vector<std::unique_ptr<TEventReco>>& AEvents)
{
    AddDefaultInteractiveEvents(AEvents);
}

void TWireComponent::DoQueryTargetInteractiveEvents(std::vector<std::unique_ptr<TEventReco>>& AEvents)
{
    // Kinds that accept fewer events as a target than they send replace this one; by default both
    // lists are equal.
    DoQueryInteractiveEvents(AEvents);
}

void TWireComponent::QueryInteractiveEventsSupported(std::vector<std::unique_ptr<TEventReco>>& AEvents,
                                                     TWireComponent* ATargetCom)
{
    AEvents.clear();
    DoQueryInteractiveEvents(AEvents);
    if (!ATargetCom)
        return;
    std::vector<std::unique_ptr<TEventReco>> accepted;
    ATargetCom->DoQueryTargetInteractiveEvents(accepted);
    // Keeps the events both sides know, compared by caption, plus those marked as a must. It runs
    // from the end, so erasing does not move the ones still to be looked at.
    for (int i = int(AEvents.size()) - 1; i >= 0; --i) {
        const TEventReco* reco = AEvents[size_t(i)].get();
        const bool isAccepted = std::any_of(accepted.begin(), accepted.end(), [&](const auto& a) {
            return a->EventCaption == reco->EventCaption;
        });
        if (!isAccepted && !reco->IsMust)
            AEvents.erase(AEvents.begin() + i);
    }
}

QString TWireComponent::QueryCanSetAsInteractiveTarget(TInteractiveEntry* AEntry, const QString& AEventType,
                                                       TWireComponent* ATargetCom, const QString& ACmdName)
{
    Q_UNUSED(ACmdName);
    // An empty text means the target is allowed, which is also the answer for no target at all.
    QString result;
    if (!ATargetCom)
        return result;
    if (!ATargetCom->IsSupportSetAsTarget())
        result = MessageTexts[msgInteractionNotSuportAsTarget];
    // A popup panel may be the target of one event of an entry only once. This message replaces
    // the one above when both apply.
    if (ATargetCom->IsPopupPanelKind() && AEntry && AEntry->FData.FindTarget(AEventType, ATargetCom->ID())) {
        if (InteractiveEntries()->Count() == 1)
            result = MessageTexts[msgInteractionNotSupportPopupPanelUnique].arg(DisplayName());
        else
            result = MessageTexts[msgInteractionNotSupportPopupPanelUniqueEntry].arg(DisplayName(), AEntry->FTitle);
    }
    return result;
}

// ---- XML form ----

void TWireComponent::PropertyToXML(pugi::xml_node AComNode)
{
    // The element is reused between calls, so what the last writing left must go first, or
    // attributes and children would pile up.
    X::EmptyNode(AComNode);
    X::SetAttr(AComNode, "controlID", ID());
    X::SetAttr(AComNode, "controlTypeID", FTypeID);
    // Place and size are stored as whole numbers, ties to the even one: 10.5 is written as 10 and
    // 11.5 as 12. A fraction is therefore lost on reading back.
    AComNode.append_attribute("x").set_value(RoundHalfEven(X()));
    AComNode.append_attribute("y").set_value(RoundHalfEven(Y()));
    AComNode.append_attribute("w").set_value(RoundHalfEven(Width()));
    AComNode.append_attribute("h").set_value(RoundHalfEven(Height()));
    AComNode.append_attribute("zOrder").set_value(FZOrder);
    if (!FRepeatID.isEmpty())
        X::SetAttr(AComNode, "repeatID", FRepeatID);

    // Binds the reader to this element; the WriteXml calls below, and those of derived classes,
    // write into whatever is bound.
    FXmlReader->SetComXmlNode(AComNode);
    if (FStates && FStates->Count() > 0)
        WriteStates(AComNode);

    TWireComXmlReader& r = *FXmlReader;
    r.WriteXmlBoolean(TComBaseProp::isShow, FIsShow);
    // A default caption is written as empty, so that on reading it takes the display name current
    // at that time.
    r.WriteXmlString(TComBaseProp::caption, FCaption == GetDisplayName() ? QString() : X::UrlEncode(FCaption));
    r.WriteXmlBoolean(TComBaseProp::locked, FIsLocked);
    r.WriteXmlBoolean(TComBaseProp::sizeLocked, FSizeLocked);
    r.WriteXmlInteger(TComBaseProp::color, GetColor());
    r.WriteXmlInteger(TComBaseProp::borderColor, FBorderColor);
    r.WriteXmlBoolean(TComBaseProp::borderVisible, FBorderVisible);
    r.WriteXmlBoolean(TComBaseProp::isAutoSize, FIsAutoSize);
    r.WriteXmlString(TComBaseProp::status, WireEnumName(FStatus));
    r.WriteXmlFloat(TComBaseProp::opacity, FAlpha.Value());
    r.WriteXmlBoolean(TComBaseProp::isCommentCom, FIsCommentCom);
    r.WriteXmlBoolean(TComBaseProp::canMove, FCanMove);
    r.WriteXmlString(TComBaseProp::alias, X::UrlEncode(FAlias));
    r.WriteXmlFloat(TComBaseProp::rotation, FRotation.Value());
    r.WriteXmlString(TComBaseProp::externalURL, X::UrlEncode(FExternalURL));
    r.WriteXmlString(TComBaseProp::remarkText, X::UrlEncode(FRemarkText));
    r.WriteXmlBoolean(TComBaseProp::verticalScrollbarShow, FIsShowVerticalbar);
    // Progress is cut, not rounded: 37.9 is written as 37.
    r.WriteXmlInteger(TComBaseProp::verticalScrollbarProgress, qint64(std::trunc(FVerticalProgress.Value())));
    r.WriteXmlBoolean(TComBaseProp::horizontalScrollbarShow, FIsShowHorizontalBar);
    r.WriteXmlInteger(TComBaseProp::horizontalScrollbarProgress, qint64(std::trunc(FHorizontalProgress.Value())));
    r.WriteXmlBoolean(TComBaseProp::UseShadowEffect, FIsUseShadowEffect);
    r.WriteXmlInteger(TComBaseProp::ShadowColor, FShadowColor);
    r.WriteXmlFloat(TComBaseProp::ShadowOffset, FShadowOffset.Value());
    r.WriteXmlFloat(TComBaseProp::ShadowAngle, FShadowAngle.Value());
    r.WriteXmlFloat(TComBaseProp::ShadowBlur, FShadowBlur.Value());

    // Links and entries never made are the empty defaults, which are not written.
    if (FLinks && FLinks->HasAvailablePageLink())
        FLinks->ExportToXML(AComNode.append_child("links"));
    if (FInteractiveEntries && FInteractiveEntries->HasAvailableEntry())
        FInteractiveEntries->ExportXml(AComNode.append_child("interactiveData"), ID());
}

// A hint for the processor that changes no result: the object is fetched in steps of 64 bytes
// ahead of the writing.
void TWireComponent::PrefetchObjectForWrite() const
{
    const char* p = reinterpret_cast<const char*>(this);
    for (size_t at = 0; at < sizeof(TWireComponent); at += 64)
        __builtin_prefetch(p + at);
}

void TWireComponent::PrefetchReferencedForWrite() const
{
    // Qt's text blocks keep their reference count just before the characters.
    const auto text = [](const QString& AText) {
        // The address is worked out as an integer, because pointer arithmetic before the start of
        // an array is undefined.
        __builtin_prefetch(reinterpret_cast<const void*>(reinterpret_cast<quintptr>(AText.constData()) - 16));
    };
    text(FID);
    text(FCaption);
    __builtin_prefetch(QGraphicsItem::d_ptr.data()); // the item's place
}

void TWireComponent::WriteStates(pugi::xml_node AComNode)
{
    pugi::xml_node states = AComNode.append_child("states");
    for (int i = 0; i < States()->Count(); ++i) {
        const TWireComState* s = States()->Item(i);
        pugi::xml_node n = states.append_child("state");
        X::SetAttr(n, "propName", s->PropName());
        X::SetAttr(n, "stateType", s->StateType());
        X::SetAttr(n, "isChecked", X::BoolText(s->IsChecked()));
        const QString text = X::VariantText(s->Value());
        // The value is stored as text, so its type is written beside it; ReadStates needs that
        // number to build the same kind of value.
        X::SetAttr(n, "value", IsTextStateProp(s->PropName()) ? X::UrlEncode(text) : text);
        X::SetAttr(n, "varType", QString::number(X::VarTypeOf(s->Value())));
    }
}

void TWireComponent::ReadStates(const pugi::xml_node& AStatesNode)
{
    // Reading an element again (undo, repeaters) replaces the states instead of adding
    // a second copy of each.
    States()->DisposeAll();
    for (pugi::xml_node n = AStatesNode.first_child(); n; n = n.next_sibling()) {
        // Comments and blank text between the elements are passed over.
        if (n.type() != pugi::node_element)
            continue;
        const QString propName = X::Attr(n, "propName");
        const QString stateType = X::Attr(n, "stateType");
        const bool checked = X::ParseBool(X::Attr(n, "isChecked"));
        QString text = X::Attr(n, "value");
        if (IsTextStateProp(propName))
            text = X::UrlDecode(text);
        const int varType = X::Attr(n, "varType").toInt();
        bool ok = true;
        QVariant value = X::VariantFromText(text, varType, &ok);
        // A value that does not fit its type stops the reading here; the old states are gone by
        // then and those before this one are in place.
        if (!ok)
            throw Exception(QStringLiteral("'%1' is not a valid value of type %2").arg(text).arg(varType));
        // An opacity that comes as text is replaced by the component's present opacity in percent,
        // so the state holds a number.
        if (propName == QLatin1String("Alpha100") && value.metaType().id() == QMetaType::QString)
            value = double(GetAlpha100()->Value());
        TWireComState state(propName, stateType);
        state.SetValue(value);
        // The state enters the list as checked; the flag that was read is then set on the list's
        // own item, found again by property and type.
        state.SetIsChecked(true);
        States()->UpdateItem(&state);
        if (TWireComState* added = States()->FindItem(propName, stateType))
            added->SetIsChecked(checked);
    }
}

void TWireComponent::XMLToProperty(const pugi::xml_node& AComNode)
{
    // The place and order attributes in one pass; the first of a repeated name counts.
    const char* xText = nullptr;
    const char* yText = nullptr;
    const char* wText = nullptr;
    const char* hText = nullptr;
    const char* zText = nullptr;
    const char* repeatText = nullptr;
    for (pugi::xml_attribute a = AComNode.first_attribute(); a; a = a.next_attribute()) {
        const char* name = a.name();
        const char** slot = nullptr;
        // A name of exactly one letter is recognised by its second character being the end mark;
        // this spares four text comparisons per attribute.
        if (name[0] != 0 && name[1] == 0) {
            switch (name[0]) {
            case 'x': slot = &xText; break;
            case 'y': slot = &yText; break;
            case 'w': slot = &wText; break;
            case 'h': slot = &hText; break;
            default: break;
            }
        } else if (name[0] == 'z' && SameText(name, "zOrder")) {
            slot = &zText;
        } else if (name[0] == 'r' && SameText(name, "repeatID")) {
            slot = &repeatText;
        }
        if (slot && !*slot)
            *slot = a.value();
    }
    // An absent attribute counts as 0, like an unreadable one.
    const int x = xText ? AttrInt(xText) : 0;
    const int y = yText ? AttrInt(yText) : 0;
    int w = wText ? AttrInt(wText) : 0;
    int h = hText ? AttrInt(hText) : 0;
    FZOrder = zText ? AttrInt(zText) : 0;
    FRepeatID = repeatText ? QString::fromUtf8(repeatText) : QString::fromUtf8("");

    TWireComXmlReader& r = *FXmlReader;
    r.SetComXmlNode(AComNode);
    using P = TComBaseProp;
    // Nothing below changes the element: its children are sorted into the list once.
    std::optional<TWirePropRow> row(std::in_place, r, ComBasePropTable());
    // Plain members are set directly here; SetIsLocked would change the selection and call the
    // listeners on each load.
    FIsLocked = row->Boolean(P::locked);
    const QString caption = X::UrlDecode(row->String(P::caption));
    FCaption = caption.isEmpty() ? GetDisplayName() : caption;
    FIsShow = row->Boolean(P::isShow);
    FIsShowInParent = FParentGroup ? FIsShow && FParentGroup->IsShowInParent() : FIsShow;
    DoSetSizeLocked(row->Boolean(P::sizeLocked));
    // Follows FIsShowInParent on purpose: in preview SetHitTest masks the value with it.
    SetHitTest(true);
    // The number may be signed: -1 keeps its low 32 bits and becomes 0xFFFFFFFF.
    SetColor(TAlphaColor(quint64(row->Integer(P::color)) & 0xFFFFFFFFu));
    SetBorderColor(TAlphaColor(quint64(row->Integer(P::borderColor)) & 0xFFFFFFFFu));
    SetBorderVisible(row->Boolean(P::borderVisible));
    SetIsAutoSize(row->Boolean(P::isAutoSize));
    SetStatus(StatusOf(row->String(P::status)));
    // The values go straight in, as SetAlpha and SetRotation would take them from ranges:
    // two range objects per component are a good part of a page's load time.
    ApplyAlpha(row->Float(P::opacity), 0.f, 1.f, 0.1f);
    FRotation.CopyFromNewDatas(row->Float(P::rotation), -360.f, 360.f, 1.f);
    if (rotation() != qreal(FRotation.Value()))
        SetItemRotation(FRotation.Value());

    if (pugi::xml_node states = row->Child(P::states)) {
        ReadStates(states);
        // Applying the states may bind the reader elsewhere: the element is bound and its
        // children listed again, as they stand now.
        r.SetComXmlNode(AComNode);
        row.emplace(r, ComBasePropTable());
    } else if (FStates) {
        // An element without states means the component has none, so those of an earlier reading
        // go.
        FStates->DisposeAll();
    }

    FIsCommentCom = row->Boolean(P::isCommentCom);
    FCanMove = row->Boolean(P::canMove);
    FAlias = X::UrlDecode(row->String(P::alias));
    SetExternalURL(X::UrlDecode(row->String(P::externalURL)));
    // Set without the setter; the flag on the page is brought up to date once at the end.
    FRemarkText = X::UrlDecode(row->String(P::remarkText));
    FIsShowVerticalbar = row->Boolean(P::verticalScrollbarShow);
    FVerticalProgress.SetValue(float(row->Integer(P::verticalScrollbarProgress)));
    FIsShowHorizontalBar = row->Boolean(P::horizontalScrollbarShow);
    FHorizontalProgress.SetValue(float(row->Integer(P::horizontalScrollbarProgress)));
    SetShadowColor(TAlphaColor(quint64(row->Integer(P::ShadowColor)) & 0xFFFFFFFFu));
    FShadowOffset.SetValue(row->Float(P::ShadowOffset));
    FShadowAngle.SetValue(row->Float(P::ShadowAngle));
    FShadowBlur.SetValue(row->Float(P::ShadowBlur));
    SetUseShadowEffect(row->Boolean(P::UseShadowEffect));
    const pugi::xml_node links = row->Child(P::links);
    const pugi::xml_node data = row->Child(P::interactiveData);
    row.reset();

    // Reading replaces every item and value of the links and entries: the defaults are
    // not made first.
    if (links) {
        if (!FLinks)
            FLinks = std::make_unique<TWireLinks>();
        FLinks->ImportFromXML(links);
        for (const auto& l : FLinks->FItems)
            l->FonLinkChange = [this](TWireLink*) { Repaint(); };
        // Transitions are kept for mobile pages only, the rule Initialize applies to the default
        // links as well.
        if (!IsMobileDocument())
            FLinks->SetAnimate(TWireLinkAnimateType::AmNone);
    }
    if (data) {
        if (!FInteractiveEntries)
            FInteractiveEntries = std::make_unique<TInteractiveEntries>();
        FInteractiveEntries->ImportXml(data, ID());
    }

    // -1 asks for the size measured for the page's platform in InitModelProperties.
    if (w == -1)
        w = FMeasuredW;
    if (h == -1)
        h = FMeasuredH;
    // Sizes below the minimum are refused, so a missing width, read as 0, leaves the former one in
    // place.
    SetWidth(float(w));
    SetHeight(float(h));
    SetPoisition(float(x), float(y));
    UpdateRemarkFlag();
    Repaint();
}

pugi::xml_node TWireComponent::XmlNode()
{
    if (!FXmlDocument) {
        FXmlDocument = std::make_unique<pugi::xml_document>();
        FXmlDocument->append_child("control");
    }
    pugi::xml_node node = FXmlDocument->document_element();
    // Each call writes the present values into the same element. The node returned belongs to the
    // component, and the next call empties and refills it.
    PropertyToXML(node);
    return node;
}

void TWireComponent::SetXmlNode(const pugi::xml_node& AValue)
{
    // The type cannot change by reading: an element of another kind would bring properties this
    // class does not have.
    if (X::Attr(AValue, "controlTypeID") != FTypeID)
        throw Exception(QStringLiteral("Type different, cannot set this value to component xml data."));
    if (!FXmlDocument) {
        FXmlDocument = std::make_unique<pugi::xml_document>();
        FXmlDocument->append_child("control");
    }
    pugi::xml_node own = FXmlDocument->document_element();
    // The element handed in may be the component's own (its XmlNode) or lie inside it:
    // take a copy before the own element is emptied, or the state would be lost.
    pugi::xml_document source;
    source.append_copy(AValue);
    const pugi::xml_node value = source.document_element();
    X::EmptyNode(own);
    for (pugi::xml_attribute a = value.first_attribute(); a; a = a.next_attribute())
        own.append_copy(a);
    for (pugi::xml_node c = value.first_child(); c; c = c.next_sibling())
        own.append_copy(c);
    // The component keeps its own identity: the ID in the element handed in is overwritten, so
    // values can be taken over from another component.
    X::SetAttr(own, "controlID", ID());
    X::SetAttr(own, "controlTypeID", FTypeID);
    // The setters each ask for a repaint; suspended, they end in a single one.
    SuspendDrawing();
    try {
        XMLToProperty(own);
    } catch (...) {
        // The count must go down on failure too, or the component would stay undrawn from then on.
        ResumeDrawing();
        throw;
    }
    ResumeDrawing();
}

// This and the calls below work on the element last bound by PropertyToXML or XMLToProperty, which
// is how derived classes reach their own values.
bool TWireComponent::ReadXmlBoolean(const QString& APropName)
{
    return FXmlReader->ReadXmlBoolean(APropName);
}

double TWireComponent::ReadXmlFloat(const QString& APropName)
{
    return FXmlReader->ReadXmlFloat(APropName);
}

qint64 TWireComponent::ReadXmlInteger(const QString& APropName)
{
    return FXmlReader->ReadXmlInteger(APropName);
}

QString TWireComponent::ReadXmlString(const QString& APropName)
{
    return FXmlReader->ReadXmlString(APropName);
}

void TWireComponent::WriteXmlBoolean(const QString& APropName, bool AValue)
{
    FXmlReader->WriteXmlBoolean(APropName, AValue);
}

void TWireComponent::WriteXmlFloat(const QString& APropName, double AValue)
{
    // Narrowed to float before writing, so digits beyond single precision are lost.
    FXmlReader->WriteXmlFloat(APropName, float(AValue));
}

void TWireComponent::WriteXmlInteger(const QString& APropName, qint64 AValue)
{
    FXmlReader->WriteXmlInteger(APropName, AValue);
}

void TWireComponent::WriteXmlString(const QString& APropName, const QString& AValue)
{
    FXmlReader->WriteXmlString(APropName, AValue);
}

#include "moc_UWireComBase.cpp"
