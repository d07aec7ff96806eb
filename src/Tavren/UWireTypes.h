#pragma once
// Small value types shared by every layer of the component model: the bounded number
// behind numeric properties, undo value holders, project parameters and the
// enumerations whose value names are written into page and project files.
#include <QMetaEnum>
#include <QObject>
#include <QMetaEnum>
#include <QVariant>
#include <QSize>
#include <QSizeF>
#include <QList>
#include <QImage>
#include <QString>
#include <QStringList>
#include <memory>
#include <functional>

// 32-bit ARGB colour word.
using TAlphaColor = quint32;

namespace WireTypes {
Q_NAMESPACE

// Names are what files store; spelling (typos included) is part of the formats.
enum class TSyncState { SyFinish, SyPull, SyPush, SyChange, SyConflict, SyNone };
Q_ENUM_NS(TSyncState)
enum class TPageProp { PageSize, PageColor, FontSize, FontFamily };
Q_ENUM_NS(TPageProp)
enum class TPagePropsApplyRang { paAll, paCurrent };
Q_ENUM_NS(TPagePropsApplyRang)
enum class TAutoFitType { ftText, ftImage };
Q_ENUM_NS(TAutoFitType)
enum class TAutoFitTextDataType { dtPeopleName, dtDates, dtEmail, dtText };
Q_ENUM_NS(TAutoFitTextDataType)
enum class TAutoFitPeopleNameType { ptMale, ptFamale, ptBoth };
Q_ENUM_NS(TAutoFitPeopleNameType)
enum class TCheckBoxCheckeState { Checked, NoChecked, HalfCheacked };
Q_ENUM_NS(TCheckBoxCheckeState)
enum class TRepeatLayout { rlTile, rlHori, rlVert };
Q_ENUM_NS(TRepeatLayout)
enum class TShapeBorderMode { bmLeft, bmTop, bmRight, bmBottom };
Q_ENUM_NS(TShapeBorderMode)
enum class TTriangleType { ttNormal, ttRightAngle, ttEquilateral };
Q_ENUM_NS(TTriangleType)
enum class TEditInputModel { emText, emPassword, emNumber };
Q_ENUM_NS(TEditInputModel)
enum class TTreeIconStyle { isSquare, isArrow };
Q_ENUM_NS(TTreeIconStyle)
enum class TMultiComAdjustBoundMode { csmPerCom, csmWhole };
Q_ENUM_NS(TMultiComAdjustBoundMode)
enum class TAssetSortType { stSortByName, stSortByDate };
Q_ENUM_NS(TAssetSortType)
enum class TWireComAssistActionKind { asList, asPlay, asAdd, asCrop, asBreak, asImg, asMultiImage, asColor,
    asRotation, asHFlip, asVFlip, asDelete, asUp, asDown, asLeft, asRight };
Q_ENUM_NS(TWireComAssistActionKind)
enum class TProjectTreeScope { esSelNodes, esWhole };
Q_ENUM_NS(TProjectTreeScope)
enum class TPopupPanelCloseByClickMode { cmNone, cmClickOutSizeArea, cmClickAllArea };
Q_ENUM_NS(TPopupPanelCloseByClickMode)
enum class TPopupPanelPositionPolicy { ppFree, ppScreenFix, ppSourceCom };
Q_ENUM_NS(TPopupPanelPositionPolicy)
enum class TPopupPositoinScreenMode { psTop, psCenter, psBottom };
Q_ENUM_NS(TPopupPositoinScreenMode)
enum class TPopupPositoinComMode { pcTop, pcBottom, pcLeft, pcRight };
Q_ENUM_NS(TPopupPositoinComMode)
enum class TDrawerSlideDirecton { sdLeft, sdRight };
Q_ENUM_NS(TDrawerSlideDirecton)
enum class TShellOS { SoIOS, SoAndroid };
Q_ENUM_NS(TShellOS)
enum class TShellDrawMode { SmNormal, SmWireframe, SmNone };
Q_ENUM_NS(TShellDrawMode)
enum class TModeGroupEditMode { emNormal, emCreateDeleteChildDeny, emDeleteLastChildDeny, emReadonly };
Q_ENUM_NS(TModeGroupEditMode)
enum class TBitmapType { BtPNG, BtJPG };
Q_ENUM_NS(TBitmapType)
enum class TWireComPropPanelType { PtProperty, PtInteraction, PtLink };
Q_ENUM_NS(TWireComPropPanelType)
enum class TWireComponentSkinType { WcNone, WcSketch, WcWireframe };
Q_ENUM_NS(TWireComponentSkinType)
enum class TWireRulerMode { rmPixel, rmPercent };
Q_ENUM_NS(TWireRulerMode)
enum class TWirePlatform { WtMobile, WtPad, WtWeb, WtDesktop, WtBlank, WtCustom };
Q_ENUM_NS(TWirePlatform)
enum class TWireMobileType { wmtNone, wmtAndroid, wmtIOS, wmtPad, wmtTablet };
Q_ENUM_NS(TWireMobileType)
enum class TWireComStatus { WfEnabled, WfSelected, WfDisabled, WfSelectedAndDisabled };
Q_ENUM_NS(TWireComStatus)
enum class TWireComStatus1 { CsEnabled, CsInFocus, CsDisabled };
Q_ENUM_NS(TWireComStatus1)
enum class TWireComStatus2 { WsEnabled, WsDisabled };
Q_ENUM_NS(TWireComStatus2)
enum class THoriDirection { HdLeft, HdRight };
Q_ENUM_NS(THoriDirection)
enum class TVertDirection { VdTop, VdBottom };
Q_ENUM_NS(TVertDirection)
enum class THoriAlign { HaLeft, HaCenter, HaRight };
Q_ENUM_NS(THoriAlign)
enum class TVertAlign { VaTop, VaMiddle, VaBottom };
Q_ENUM_NS(TVertAlign)
enum class TButtonStatus { BsNormal, BsSelected, BsFocused };
Q_ENUM_NS(TButtonStatus)
enum class TWireStrokeDash { SdSolid, SdDash, SdDot, SdDashDot, SdDashDotDot };
Q_ENUM_NS(TWireStrokeDash)
enum class TWireYesAndNo { MBNone, MBYes, MBNo };
Q_ENUM_NS(TWireYesAndNo)
enum class TWireComsClassify { WcBasic, WcInteractive, WcExtention, WcLayout, WcMobile, WcStatic, WcChart, WcComment };
Q_ENUM_NS(TWireComsClassify)
enum class TWireScreenOrientation { WoPortrait, WoLandscape };
Q_ENUM_NS(TWireScreenOrientation)
enum class TInternalLayout { vertical, horizontal };
Q_ENUM_NS(TInternalLayout)
enum class TStackPanelAniType { spaNone, spaPush, spaSlide, spaFade };
Q_ENUM_NS(TStackPanelAniType)
enum class TImageSliderIndicatorType { SiRectangle, SiCircle, SiNumber };
Q_ENUM_NS(TImageSliderIndicatorType)
enum class TImageSliderIndicatorDirection { sidTop, sidBottom, sidLeft, sidRight };
Q_ENUM_NS(TImageSliderIndicatorDirection)
enum class TImageFitMode { fmFit, fmFill, fmStretch, fmTile, fmCenter };
Q_ENUM_NS(TImageFitMode)
enum class TTableStyle { tsNone, tsTitle, tsInterlace, tsHiddenRowLine, tsHiddenColLine, tsHiddenLine };
Q_ENUM_NS(TTableStyle)
enum class TWireContentLayout { clRelatively, clAbsolute };
Q_ENUM_NS(TWireContentLayout)
enum class TWireTextDirection { tdLeft, tdRight };
Q_ENUM_NS(TWireTextDirection)
enum class TWireKeyboardType { ktNumber, ktLetter, ktGridNine };
Q_ENUM_NS(TWireKeyboardType)
enum class TImageCarouselFitMode { fmAutoFit, fmStretchFit };
Q_ENUM_NS(TImageCarouselFitMode)
enum class TWirePageControlShape { stRound, stSquare };
Q_ENUM_NS(TWirePageControlShape)
enum class THoriTabBarTabStyle { csSquare, csLean };
Q_ENUM_NS(THoriTabBarTabStyle)
enum class TWireAvatarStyle { Contact, Person, User, Profile, Doctor, Secret };
Q_ENUM_NS(TWireAvatarStyle)
enum class TWireAvatarShapeStyle { asRect, asCircle };
Q_ENUM_NS(TWireAvatarShapeStyle)
enum class TWireAvatarColorStyle { asNormal, asBlack, asGray };
Q_ENUM_NS(TWireAvatarColorStyle)
enum class TFreezeState { FsInvisible, FsLightVisible, FsVisible };
Q_ENUM_NS(TFreezeState)
enum class TGroupType { GtGroup, GtUnGroup, GtEditGroup, GtUnEditGroup, GtMaster, GtUnMaster };
Q_ENUM_NS(TGroupType)
enum class TLockType { LtLock, LtUnLock };
Q_ENUM_NS(TLockType)
enum class TGaperDownMode { dpTop, dpLeft, dpRight, dpBottom };
Q_ENUM_NS(TGaperDownMode)
enum class TGaperMode { gmNone, gmHori, gmVert };
Q_ENUM_NS(TGaperMode)
enum class TProjectCloseTrigger { _ctCreateNew, _ctOpenFile, _ctCustom, _ctExit, _ctLogout };
Q_ENUM_NS(TProjectCloseTrigger)
enum class THotKey { tsmNormal, tsmCtrl, tsmShift };
Q_ENUM_NS(THotKey)
enum class TTableInsertMode { timPrepend, timAppend };
Q_ENUM_NS(TTableInsertMode)

// Text styles as page files name them ("[fsBold,fsUnderline]").
enum class TFontStyle { fsBold = 0x1, fsItalic = 0x2, fsUnderline = 0x4, fsStrikeOut = 0x8 };
Q_DECLARE_FLAGS(TFontStyles, TFontStyle)
Q_FLAG_NS(TFontStyles)

// Keys and mouse buttons held during an input event.
enum class TShiftStateFlag { ssShift = 0x1, ssAlt = 0x2, ssCtrl = 0x4, ssLeft = 0x8, ssRight = 0x10, ssMiddle = 0x20,
    ssDouble = 0x40, ssTouch = 0x80, ssPen = 0x100, ssCommand = 0x200, ssHorizontal = 0x400 };
Q_DECLARE_FLAGS(TShiftState, TShiftStateFlag)
Q_FLAG_NS(TShiftState)

} // namespace WireTypes

// A step to a neighbour: of a component moved by a key, of a table cell.
enum class TPosDirection { DtLeft = 0, DtRight = 1, DtUp = 2, DtDown = 3 };
Q_DECLARE_OPERATORS_FOR_FLAGS(WireTypes::TFontStyles)
Q_DECLARE_OPERATORS_FOR_FLAGS(WireTypes::TShiftState)

using WireTypes::TSyncState;
using WireTypes::TPageProp;
using WireTypes::TPagePropsApplyRang;
using WireTypes::TAutoFitType;
using WireTypes::TAutoFitTextDataType;
using WireTypes::TAutoFitPeopleNameType;
using WireTypes::TCheckBoxCheckeState;
using WireTypes::TRepeatLayout;
using WireTypes::TShapeBorderMode;
using WireTypes::TTriangleType;
using WireTypes::TEditInputModel;
using WireTypes::TTreeIconStyle;
using WireTypes::TMultiComAdjustBoundMode;
using WireTypes::TAssetSortType;
using WireTypes::TWireComAssistActionKind;
using WireTypes::TProjectTreeScope;
using WireTypes::TPopupPanelCloseByClickMode;
using WireTypes::TPopupPanelPositionPolicy;
using WireTypes::TPopupPositoinScreenMode;
using WireTypes::TPopupPositoinComMode;
using WireTypes::TDrawerSlideDirecton;
using WireTypes::TShellOS;
using WireTypes::TShellDrawMode;
using WireTypes::TModeGroupEditMode;
using WireTypes::TBitmapType;
using WireTypes::TWireComPropPanelType;
using WireTypes::TWireComponentSkinType;
using WireTypes::TWireRulerMode;
using WireTypes::TWirePlatform;
// Phones and tablets, the platforms shown inside a device.
inline bool IsMobilePlatform(TWirePlatform p) { return p == TWirePlatform::WtMobile || p == TWirePlatform::WtPad; }
using WireTypes::TWireMobileType;
using WireTypes::TWireComStatus;
using WireTypes::TWireComStatus1;
using WireTypes::TWireComStatus2;
using WireTypes::THoriDirection;
using WireTypes::TVertDirection;
using WireTypes::THoriAlign;
using WireTypes::TVertAlign;
using WireTypes::TButtonStatus;
using WireTypes::TWireStrokeDash;
using WireTypes::TWireYesAndNo;
using WireTypes::TWireComsClassify;
using WireTypes::TWireScreenOrientation;
using WireTypes::TInternalLayout;
using WireTypes::TStackPanelAniType;
using WireTypes::TImageSliderIndicatorType;
using WireTypes::TImageSliderIndicatorDirection;
using WireTypes::TImageFitMode;
using WireTypes::TTableStyle;
using WireTypes::TWireContentLayout;
using WireTypes::TWireTextDirection;
using WireTypes::TWireKeyboardType;
using WireTypes::TImageCarouselFitMode;
using WireTypes::TWirePageControlShape;
using WireTypes::THoriTabBarTabStyle;
using WireTypes::TWireAvatarStyle;
using WireTypes::TWireAvatarShapeStyle;
using WireTypes::TWireAvatarColorStyle;
using WireTypes::TFreezeState;
using WireTypes::TGroupType;
using WireTypes::TLockType;
using WireTypes::TGaperDownMode;
using WireTypes::TGaperMode;
using WireTypes::TProjectCloseTrigger;
using WireTypes::THotKey;
using WireTypes::TTableInsertMode;
using WireTypes::TFontStyle;
using WireTypes::TFontStyles;
using WireTypes::TShiftStateFlag;
using WireTypes::TShiftState;

// The shift state of a Qt input event.
TShiftState ShiftStateOf(Qt::KeyboardModifiers AModifiers, Qt::MouseButtons AButtons, bool AIsDouble = false);

// A set of platforms, one bit per TWirePlatform ordinal.
class TWirePlatforms {
public:
    TWirePlatforms() = default;
    static TWirePlatforms All();
    bool Contains(TWirePlatform p) const { return (FBits >> int(p)) & 1u; }
    void Include(TWirePlatform p) { FBits |= 1u << int(p); }
    void Exclude(TWirePlatform p) { FBits &= ~(1u << int(p)); }
    bool IsEmpty() const { return FBits == 0; }
    bool operator==(const TWirePlatforms&) const = default;
private:
    quint32 FBits = 0;
};

// Value objects held by component properties pass through variants this way, so that
// properties by name, the inspector and undo can treat them alike.
class IUndoObject {
public:
    virtual ~IUndoObject() = default;
    virtual QVariant ToValue() const = 0;
    virtual void ParseValue(const QVariant& AValue) = 0;
};

// Bounded number behind numeric properties. It never clamps, rounds or notifies:
// whoever assigns a range applies the bounds.
class TRange : public QObject, public IUndoObject {
    Q_OBJECT
    Q_PROPERTY(float Value READ Value WRITE SetValue)
    Q_PROPERTY(float Min READ Min WRITE SetMin)
    Q_PROPERTY(float Max READ Max WRITE SetMax)
    Q_PROPERTY(float Frequency READ Frequency WRITE SetFrequency)
public:
    explicit TRange(QObject* AOwner = nullptr);
    TRange(float AValue, float AMin, float AMax, float AFrequency);

    float Value() const { return FValue; }
    float Min() const { return FMin; }
    float Max() const { return FMax; }
    float Frequency() const { return FFrequency; }
    void SetValue(float v) { FValue = v; }
    void SetMin(float v) { FMin = v; }
    void SetMax(float v) { FMax = v; }
    void SetFrequency(float v) { FFrequency = v; }

    void CopyFrom(const TRange* SourceRange);
    void CopyFromNewDatas(float AValue, float AMin, float AMax, float AFrequency);

    // Ranges have no text form.
    [[noreturn]] QString ToString() const;

    QVariant ToValue() const override;
    // Raises when the variant does not convert to a number.
    void ParseValue(const QVariant& AValue) override;

private:
    float FMax = 0;
    float FMin = 0;
    float FFrequency = 0;
    float FValue = 0;
};

// The "before" record of a property edit that undo needs: one value per affected component.
class IUndoValue {
public:
    virtual ~IUndoValue() = default;
    virtual QString GetPropName() const = 0;
    virtual void SetPropName(const QString& AName) = 0;
    virtual QList<QVariant>& GetValues() = 0;
    virtual void AddValue(const QVariant& AValue) = 0;
};
using IUndoValuePtr = std::shared_ptr<IUndoValue>;

class TUndoValueImpl : public IUndoValue {
public:
    TUndoValueImpl() = default;
    explicit TUndoValueImpl(const QString& APropName) : FPropName(APropName) {}
    QString GetPropName() const override { return FPropName; }
    void SetPropName(const QString& AName) override { FPropName = AName; }
    QList<QVariant>& GetValues() override { return FValueList; }
    void AddValue(const QVariant& AValue) override { FValueList.append(AValue); }
private:
    QString FPropName;
    QList<QVariant> FValueList;
};

struct TKeyValue {
    TKeyValue() = default;
    TKeyValue(const QString& AKey, const QVariant& AValue) : Key(AKey), Value(AValue) {}
    QString Key;
    QVariant Value;
};

struct TUndoKeyValue {
    TUndoKeyValue() = default;
    TUndoKeyValue(const QString& APropName, const QVariant& AValue) : PropName(APropName), Value(AValue) {}
    QString PropName;
    QVariant Value;
};

class TPropNameValue {
public:
    QString PropName;
    QVariant Value;
};

class TProjectLastOpenPageBean {
public:
    QString ProjectID;
    QString PageID;
};

// Pictures of an enumeration shown as a row of icon buttons, one per value in ordinal
// order. The pictures come from the shared picture cache.
class TIconEnum {
public:
    TIconEnum() = default;
    virtual ~TIconEnum() = default;
    QList<QImage> Icons;
};

struct TWireProjectParams {
    QSize FDefaultPageSize;
    QString FDefaultFontFamily;
    qint32 FDefaultFontSize = 0;
    TAlphaColor FBackgroundColor = 0;
    TWireMobileType FMobileType = TWireMobileType::wmtNone;
    QString FProjectTitle;
    bool FIsShowIndexTitle = false;
    TWirePlatform WirePlatform = TWirePlatform::WtMobile;
    float PageRatio = 0;
    TWireScreenOrientation ScreenOrientation = TWireScreenOrientation::WoPortrait;
    QSizeF PageShellSize;

    // The record's initialiser: the other fields keep what the record held.
    void Create(TWirePlatform APlatform, const QSizeF& AShellSize);
};

bool IsSameProjectParams(const TWireProjectParams& A, const TWireProjectParams& B);
bool IsMobileProjectParams(const TWireProjectParams& P);
bool IsSamePageSize(const TWireProjectParams& A, const TWireProjectParams& B);
int GetPlatformDefaultFontSize(TWirePlatform APlatform);
Qt::Alignment HoriAlignToTextAlign(THoriAlign AAlign);
Qt::Alignment VertAlignToTextAlign(TVertAlign AAlign);
Qt::PenStyle DashModeToStrokeDash(TWireStrokeDash ADash);
bool IsBuiltInIconFontName(const QString& AFamily);
bool HasMultilineTextProp(const QObject* AObject);
void CopySize(QSize& Dest, const QSize& Source);
// The demo project in the demo folder.
QString GetDemoProjectFileName();
// Single-precision comparison with a tolerance of 1e-4 relative to the magnitude (at least 1e-4).
bool SameSingle(float A, float B);

// Notices of the editor (sent as the signals of TWireNotices, which any number of
// listeners connect to).
class TOpenDemoProjectMessage {};
class TWirePageLockedMessage {
public:
    explicit TWirePageLockedMessage(bool AIsCanEdit) : IsCanEdit(AIsCanEdit) {}
    bool IsCanEdit;
};
class TWireEntryIndexChangedMessage {
public:
    explicit TWireEntryIndexChangedMessage(int AEntryIndex) : EntryIndex(AEntryIndex) {}
    int EntryIndex;
};
class TWireTeamProjectRemovedMessage {};
class TQueryTopIndexMessage {
public:
    explicit TQueryTopIndexMessage(std::function<void(int)> ACallBack) : CallBack(std::move(ACallBack)) {}
    std::function<void(int)> CallBack;
};

// The enumeration's meta data, found once per type: finding it searches its class's
// enumerations by name, and pages read and write stored names many times per component.
template <typename E>
const QMetaEnum& WireMetaEnum()
{
    static const QMetaEnum meta = QMetaEnum::fromType<E>();
    return meta;
}

// Enumeration value <-> stored name. Unknown names give the first value (ordinal 0).
template <typename E>
QString WireEnumName(E AValue)
{
    return QString::fromLatin1(WireMetaEnum<E>().valueToKey(int(AValue)));
}
// The value of the name (trimmed): the exact name first, then one that differs only in
// case, as stored names are matched without regard to case.
int WireEnumValue(const QMetaEnum& AEnum, const QString& AName, bool* AFound);
template <typename E>
E WireEnumFromName(const QString& AName, E ADefault = E(0), bool* AOk = nullptr)
{
    bool ok = false;
    const int v = WireEnumValue(WireMetaEnum<E>(), AName, &ok);
    if (AOk) *AOk = ok;
    return ok ? E(v) : ADefault;
}

// Property values compared as the recorders mean them: numbers by value (stored numbers
// come as texts too, "200" equals 200), texts exactly.
bool UndoValuesEqual(const QVariant& A, const QVariant& B);
