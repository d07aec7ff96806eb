#pragma once
// Shared types of page links and interactions: hot areas, the enumerations stored by name
// in the "links" and "interactiveData" elements, and the text forms both elements use.
#include <QMetaEnum>
#include <QRectF>
#include <QString>
#include <QVariant>
#include <cstring>
#include <pugixml.hpp>

#include "Tavren/UWireTypes.h"

class UWireInteractiveTypes {
    Q_GADGET
public:
    enum class TWireLinkAreaShape : quint8 { StRectangle = 0, StPath = 1 };
    Q_ENUM(TWireLinkAreaShape)
    enum class TInteractiveExecuteMode { emSequence = 0, emParallel = 1 };
    Q_ENUM(TInteractiveExecuteMode)
    enum class TEventCategory { ecBasic = 0, ecExtand = 1, ecSpecial = 2 };
    Q_ENUM(TEventCategory)
    enum class TPageLinkEventType { AtClick = 0, AtRightClick = 1, AtDoubleClick = 2 };
    Q_ENUM(TPageLinkEventType)
    enum class TWireLinkType { ltPageLink = 0, ltIncludePage = 1 };
    Q_ENUM(TWireLinkType)
    enum class TWireLinkDragType { soPageLink = 0, soIncludePage = 1, soInteraction = 2 };
    Q_ENUM(TWireLinkDragType)
    enum class TAniInterpolationType { aiNone = 0, aiLinear, aiAccelerative, aiBack, aiElastic, aiBounce };
    Q_ENUM(TAniInterpolationType)
    enum class TCommandVisibility { vbShow = 0, vbHide, vbToggle };
    Q_ENUM(TCommandVisibility)
    // The values that command parameters store as ordinals.
    enum class TCommandPopupState { psPopup = 0, psClose, psToggle };
    Q_ENUM(TCommandPopupState)
    enum class TCommandMoveMode { mmMoveBy = 0, mmMoveTo, mmMovePlaceHori, mmMovePlaceVert };
    Q_ENUM(TCommandMoveMode)
    enum class TCommandResizeDirection {
        rdTopLeft = 0, rdTopRight, rdBottomLeft, rdBottomRight, rdCenter, rdLeft, rdRight, rdTop, rdBottom
    };
    Q_ENUM(TCommandResizeDirection)
    enum class TCommandScaleDirection {
        smCenter = 0, smTopLeft, smTopRight, smBottomLeft, smBottomRight, smLeft, smRight, smTop, smBottom, smCustom
    };
    Q_ENUM(TCommandScaleDirection)
    enum class TCommandRotateDirection { rmClockwise = 0, rmCounterClockwise };
    Q_ENUM(TCommandRotateDirection)
    enum class TScrollPosition { spTop = 0, spCenter, spBottom };
    Q_ENUM(TScrollPosition)
    enum class TPopupPanelAniType_Mobile {
        aniNone = 0, aniFade, aniZoomIn, aniMoveUp, aniMoveDown, aniMoveLeft, aniMoveRight, aniExpandDown, aniExpandRight
    };
    Q_ENUM(TPopupPanelAniType_Mobile)
    enum class TPopupPanelAniType { dnNone = 0, dnFade, dnZoomIn };
    Q_ENUM(TPopupPanelAniType)
    // The state of the interaction player and of each of its workers.
    enum class TInteractiveWorkStateType { wsNone = 0, wsRunning };
    Q_ENUM(TInteractiveWorkStateType)
};

// The transition enumeration belongs with the global types but is only used by links here.
class UGlobalTypes {
    Q_GADGET
public:
    enum class TWireLinkAnimateType {
        AmNone = 0, AmPushLeft, AmPushRight, AmPushUp, AmPushDown,
        AmSlideLeft, AmSlideRight, AmSlideUp, AmSlideDown, AmFade, AmIris
    };
    Q_ENUM(TWireLinkAnimateType)
};

using TWireLinkAreaShape = UWireInteractiveTypes::TWireLinkAreaShape;
using TInteractiveExecuteMode = UWireInteractiveTypes::TInteractiveExecuteMode;
using TEventCategory = UWireInteractiveTypes::TEventCategory;
using TPageLinkEventType = UWireInteractiveTypes::TPageLinkEventType;
using TWireLinkType = UWireInteractiveTypes::TWireLinkType;
using TWireLinkDragType = UWireInteractiveTypes::TWireLinkDragType;
using TAniInterpolationType = UWireInteractiveTypes::TAniInterpolationType;
using TCommandVisibility = UWireInteractiveTypes::TCommandVisibility;
using TCommandPopupState = UWireInteractiveTypes::TCommandPopupState;
using TCommandMoveMode = UWireInteractiveTypes::TCommandMoveMode;
using TCommandResizeDirection = UWireInteractiveTypes::TCommandResizeDirection;
using TCommandScaleDirection = UWireInteractiveTypes::TCommandScaleDirection;
using TCommandRotateDirection = UWireInteractiveTypes::TCommandRotateDirection;
using TScrollPosition = UWireInteractiveTypes::TScrollPosition;
using TPopupPanelAniType_Mobile = UWireInteractiveTypes::TPopupPanelAniType_Mobile;
using TPopupPanelAniType = UWireInteractiveTypes::TPopupPanelAniType;
using TInteractiveWorkStateType = UWireInteractiveTypes::TInteractiveWorkStateType;
using TWireLinkAnimateType = UGlobalTypes::TWireLinkAnimateType;

// Value of a stored name, compared without regard to case; an unknown or empty name gives
// the first value of the enumeration.
template <typename E>
E InteractiveEnumFromName(const QString& name)
{
    const QMetaEnum& meta = WireMetaEnum<E>();
    for (int i = 0; i < meta.keyCount(); ++i)
        if (name.compare(QLatin1String(meta.key(i)), Qt::CaseInsensitive) == 0)
            return static_cast<E>(meta.value(i));
    return static_cast<E>(meta.value(0));
}

namespace interactive_detail {
// Index of the key equal to the plain ASCII text without regard to case; -1 when none,
// -2 when the text is not plain ASCII (then only the general comparison can tell).
int FindAsciiKey(const QMetaEnum& AMeta, const char* AText);
} // namespace interactive_detail

// Whether two zero-terminated texts are the same, compared in place: the names and values
// compared while elements are read are a few letters long, shorter than a library call
// takes to start.
inline bool SameText(const char* A, const char* B)
{
    while (*A != 0 && *A == *B) {
        ++A;
        ++B;
    }
    return *A == *B;
}

// InteractiveEnumFromName for an attribute's UTF-8 text, without making a string of it
// when it is the usual ASCII name. A page's links and interactions repeat a few names:
// the last short text read for each enumeration is kept on this thread with its value.
template <typename E>
E InteractiveEnumFromText(const char* AText)
{
    thread_local char lastText[32] = {};
    thread_local E lastValue{};
    thread_local bool known = false;
    if (known && SameText(lastText, AText))
        return lastValue;
    const QMetaEnum& meta = WireMetaEnum<E>();
    const int index = interactive_detail::FindAsciiKey(meta, AText);
    const E value = index == -2 ? InteractiveEnumFromName<E>(QString::fromUtf8(AText))
                                : static_cast<E>(meta.value(index < 0 ? 0 : index));
    const size_t length = std::strlen(AText);
    if (length < sizeof(lastText)) {
        std::memcpy(lastText, AText, length + 1);
        lastValue = value;
        known = true;
    }
    return value;
}

// Hot area of a page link or an interaction entry, in the component's local coordinates.
// Coords keeps Left, Top, Right, Bottom as single-precision numbers.
class TWireLinkArea {
public:
    TWireLinkArea() = default;
    // A copy keeps the ID of its source (made for both when the source had none yet).
    TWireLinkArea(const TWireLinkArea& source) { Assign(source); }
    TWireLinkArea& operator=(const TWireLinkArea& source)
    {
        Assign(source);
        return *this;
    }
    // A new braced GUID on first read: most areas take theirs from XML or are never asked.
    const QString& ID() const;
    void SetID(const QString& AID);
    TWireLinkAreaShape Shape = TWireLinkAreaShape::StRectangle;
    float Left = 0, Top = 0, Right = 0, Bottom = 0;
    QString Alt;

    void Assign(const TWireLinkArea& source);
    QRectF Coords() const { return QRectF(QPointF(Left, Top), QPointF(Right, Bottom)); }
    void SetCoords(const QRectF& r);
    void SetCoords(float left, float top, float right, float bottom);
    bool IsZero() const { return Left == 0 && Top == 0 && Right == 0 && Bottom == 0; }
    // Left <= x < Right and Top <= y < Bottom.
    bool ContainsPoint(const QPointF& p) const;
    bool operator==(const TWireLinkArea& o) const;

    // The "area" element shared by links and entries.
    void WriteXml(pugi::xml_node area) const;
    void ReadXml(const pugi::xml_node& area);

private:
    mutable QString FID;
    mutable bool FIDMade = false;
};

// Empty class: the type of the state reference of a trigger record.
class TInteractiveState {};

// Text forms shared by the link and interaction elements.
struct TInteractiveText {
// Form-style URL encoding of the UTF-8 bytes (space as "+"); decoding reverses it and hands
// back the input unchanged when it is not a well-formed encoding.
static QString UrlEncode(const QString& text);
// Most texts read are empty (a page's components mostly leave theirs out): they come back
// as they are without a call.
static QString UrlDecode(QString text) { return text.isEmpty() ? text : UrlDecodeText(std::move(text)); }
static QString UrlDecodeText(QString text); // UrlDecode's work on a text that is not empty
static QString BoolText(bool value);
// Boolean texts without regard to case ("True", "False", "1", "0", any
// number); ok is false when the text is none of them.
static bool ParseBool(const QString& text, bool* ok = nullptr);
// A single-precision number written with up to 15 significant digits and a full stop.
static QString FloatText(double value);
// "(L,T,R,B)"; the all-zero rectangle unless exactly four numbers parse.
static QString CoordsText(float l, float t, float r, float b);
static bool ParseCoords(const QString& text, float& l, float& t, float& r, float& b);
// A new GUID text with braces, upper-case hexadecimal (38 characters).
static QString NewBracedGuid();

static QString Attr(const pugi::xml_node& node, const char* name);
// The readings above of an attribute's text (missing: empty), each giving what the reading
// of Attr(node, name) gives: Attr(..).toInt(ok), Attr(..).toUInt(ok), ParseBool(Attr(..)),
// ParseCoords(Attr(..), ..) and VariantFromText(Attr(..), ..). The usual forms (plain
// digits, the two Boolean words, plain coordinates) are read from the UTF-8 bytes as they
// stand: a page holds thousands of them and keeps none as text.
static int AttrInt(const pugi::xml_node& node, const char* name, bool* ok = nullptr);
static uint AttrUInt(const pugi::xml_node& node, const char* name, bool* ok = nullptr);
static bool AttrBool(const pugi::xml_node& node, const char* name);
static bool AttrCoords(const pugi::xml_node& node, const char* name, float& l, float& t, float& r, float& b);
static QVariant AttrVariant(const pugi::xml_node& node, const char* name, int varType, bool* ok);
static void SetAttr(pugi::xml_node node, const char* name, const QString& value);
// Removes every attribute and child of the element.
static void EmptyNode(pugi::xml_node node);

// The value kind codes of parameter and state values.
enum VarTypeCode { VtInteger = 3, VtFloat = 4, VtBoolean = 11, VtInt64 = 20, VtString = 256 };
static int VarTypeOf(const QVariant& value);
static QString VariantText(const QVariant& value);
// Converts a stored value text by its kind code; ok is false when it does not convert.
static QVariant VariantFromText(const QString& text, int varType, bool* ok);
};
