/*
 * Translates an enumeration value into the text the user sees in the current language. A constant
 * table ties value names to message numbers; RegisterEnumTexts resolves these through MessageTexts
 * into a hash keyed by type and value name, and the lookups read only that hash. The hash starts
 * empty and is filled when LanguageChanged arrives, so a lookup before the first language is
 * applied raises. The manager therefore has to be connected to the notifier before
 * LoadDefaultLanguage runs, and the constant near the end creates it during static initialisation
 * for that reason.
 */
#include "PCommon/Language/UWireStrArrays.h"
#include "PCommon/Language/UWireLanguage.h"

namespace {

// One row of the table. Several enumerators may share a message: WfEnabled, CsEnabled and
// WsEnabled all show msgPropEnable.
struct TEnumValueText {
    // Compared exactly, case included, with the name Qt's meta-object reports for the enumerator.
    // Renaming the enumerator without changing this string makes its lookup raise.
    const char* ValueName;
    // An index into MessageTexts rather than the text itself, so the table stays valid through a
    // language change and only the hash has to be refilled.
    TWireMessageID MessageID;
};

// The rows of one enumeration. The type name is stored once and joined to each value name when the
// hash is filled, so equal value names in different enumerations do not collide.
struct TEnumTypeTexts {
    // Has to be the bare enumeration name, without class or namespace, because GetEnumTypeName
    // takes its half of the key from QMetaEnum::enumName.
    const char* TypeName;
    std::vector<TEnumValueText> Values; // in ordinal order
};

// Every enumeration shown by its display text: each value with the message it shows.
const std::vector<TEnumTypeTexts>& RegisteredEnumTypes()
{
    // Built once, on the first call, and shared by reference afterwards. An enumeration shown
    // through this manager needs an entry here, and each value that can be shown needs a row. A
    // missing row goes unnoticed while the hash is filled and comes to light only when that value
    // is looked up and GetEnumNameStr raises. Texts are found by name and not by position, so
    // inserting a row in the middle does not shift the others.
    static const std::vector<TEnumTypeTexts> types = {
    {"TWireComsClassify", {
        {"WcBasic", msgBasic}, {"WcInteractive", msgInteraction}, {"WcExtention", msgExtention},
        {"WcLayout", msgLayout}, {"WcMobile", msgMobile}, {"WcStatic", msgStatic}, {"WcChart", msgChart},
        {"WcComment", msgComment}}},
    {"TBackupMode", {
        {"bmNormal", msgBackupNormalMode}, {"bmProjectCovert", msgBackupProjectConvertMode},
        {"bmAdjustment", msgBackupProjectAdjustment}, {"bmSynchronize", msgBackupProjectSynchronize}}},
    {"TAssetSortType", {
        {"stSortByName", msgSortByName}, {"stSortByDate", msgSortByTime}}},
    {"TWireLinkAnimateType", {
        {"AmNone", msgLinkAniNone}, {"AmPushLeft", msgLinkAniPushLeft},
        {"AmPushRight", msgLinkAniPushRight}, {"AmPushUp", msgLinkAniPushUp},
        {"AmPushDown", msgLinkAniPushDown}, {"AmSlideLeft", msgLinkAniSlideLeft},
        {"AmSlideRight", msgLinkAniSlideRight}, {"AmSlideUp", msgLinkAniSlideUp},
        {"AmSlideDown", msgLinkAniSlideDown}, {"AmFade", msgLinkAniFade}, {"AmIris", msgLinkAniIris}}},
    {"TWirePlatform", {
        {"WtMobile", msgNewProjectMobile}, {"WtPad", msgNewProjectTabletpc}, {"WtWeb", msgNewProjectWeb},
        {"WtDesktop", msgNewProjectDesktop}, {"WtBlank", msgNewProjectWhiteBoard},
        {"WtCustom", msgNewProjectCustom}}},
    {"TShellDrawMode", {
        {"SmNormal", msgPreviewPhoneTypeSimulation}, {"SmWireframe", msgPreviewPhoneTypeWireframe},
        {"SmNone", msgNone}}},
    {"TWireComStatus", {
        {"WfEnabled", msgPropEnable}, {"WfSelected", msgPropSelected}, {"WfDisabled", msgPropDisable},
        {"WfSelectedAndDisabled", msgPropSelectedAndDisable}}},
    {"TWireComStatus1", {
        {"CsEnabled", msgPropEnable}, {"CsInFocus", msgPropInfoucs}, {"CsDisabled", msgPropDisable}}},
    {"TWireComStatus2", {
        {"WsEnabled", msgPropEnable}, {"WsDisabled", msgPropDisable}}},
    {"THoriDirection", {
        {"HdLeft", msgLeft}, {"HdRight", msgRight}}},
    {"TVertDirection", {
        {"VdTop", msgTop}, {"VdBottom", msgBottom}}},
    {"THoriAlign", {
        {"HaLeft", msgLeft}, {"HaCenter", msgMiddle}, {"HaRight", msgRight}}},
    {"TVertAlign", {
        {"VaTop", msgTop}, {"VaMiddle", msgMiddle}, {"VaBottom", msgBottom}}},
    {"TWireHCurlyDir", {
        {"DrTop", msgTop}, {"DrBottom", msgBottom}}},
    {"TWireVCurlyDir", {
        {"DrLeft", msgLeft}, {"DrRight", msgRight}}},
    {"TWireStrokeDash", {
        {"SdSolid", msgPropStrokeDashSolid}, {"SdDash", msgPropStrokeDashDash},
        {"SdDot", msgPropStrokeDashDot}, {"SdDashDot", msgPropStrokeDashDashDot},
        {"SdDashDotDot", msgPropStrokeDashDashDotDot}}},
    {"TWireArrowPointShowMode", {
        {"waStartArrow", msgPropArrowShowModeStartArrow}, {"waEndArrow", msgPropArrowShowModeEndArrow}}},
    {"TWireProgressStyle", {
        {"WfBar", msgPropProgressBarBar}, {"WfStripe", msgPropProgressBarStripe}}},
    {"TWireIconButtonStyle", {
        {"ISCircle", msgPropCircle}, {"ISRectangle", msgPropRectangle},
        {"ISRoundRectangle", msgPropRoundRectangle}}},
    {"TWireIconButtonStyle2", {
        {"ibsNone", msgNone}, {"ibsCircle", msgPropCircle}, {"ibsRectangle", msgPropRectangle}}},
    {"TShapeType", {
        {"SbEllipse", msgPropCircle}, {"SbRectangle", msgPropRectangle}, {"SbDiamond", msgPropDiamond},
        {"SbStar", msgPropStar}, {"SbParallelogram", msgPropParallelogram},
        {"SbTriangle", msgPropTriangle}}},
    {"TWireIconLabelDirection", {
        {"WiTextBottom", msgPropIconLabelTextBottom}, {"WiTextLeft", msgPropIconLabelTextLeft},
        {"WiTextRight", msgPropIconLabelTextRight}}},
    {"TWireTextDirection", {
        {"tdLeft", msgPropIconLabelTextLeft}, {"tdRight", msgPropIconLabelTextRight}}},
    {"TRotationAngle", {
        {"TdZero", msgPropRotationAngle0}, {"TdNinety", msgPropRotationAngle90},
        {"TdOneHundredEighty", msgPropRotationAngle180}, {"TdTwoHundredSeventy", msgPropRotationAngle270}}},
    {"TButtonStatus", {
        {"BsNormal", msgPropButtonStatusNormal}, {"BsSelected", msgPropButtonStatusSelected},
        {"BsFocused", msgPropButtonStatusFocused}}},
    {"TInternalLayout", {
        {"vertical", msgVertical}, {"horizontal", msgHorizontal}}},
    {"TPopupPanelCloseByClickMode", {
        {"cmNone", msgNone}, {"cmClickOutSizeArea", msgPropPopupCloseModeClickOut},
        {"cmClickAllArea", msgPropPopupCloseModeClickAnyWhere}}},
    {"TImageSliderIndicatorType", {
        {"SiRectangle", msgComImageSliderIndicatorTypeRectangle},
        {"SiCircle", msgComImageSliderIndicatorTypeDot},
        {"SiNumber", msgComImageSliderIndicatorTypeNumber}}},
    {"TImageSliderIndicatorDirection", {
        {"sidTop", msgComImageSliderIndicatorDirectionTop},
        {"sidBottom", msgComImageSliderIndicatorDirectionBottom},
        {"sidLeft", msgComImageSliderIndicatorDirectionLeft},
        {"sidRight", msgComImageSliderIndicatorDirectionRight}}},
    {"TDrawerSlideDirecton", {
        {"sdLeft", msgComDrawerSlideDirectionLeft}, {"sdRight", msgComDrawerSlideDirectionRight}}},
    {"TPopupAlign", {
        {"PaNone", msgNone}, {"PaCenter", msgComPopupAlignCenter}, {"PaClient", msgComPopupAlignFit},
        {"PaLeft", msgComPopupAlignLeft}, {"PaRight", msgComPopupAlignRight},
        {"PaTop", msgComPopupAlignTop}, {"PaBottom", msgComPopupAlignBottom}}},
    {"TStackPanelAniType", {
        {"spaNone", msgNone}, {"spaPush", msgComStackPanelSliderAniPush},
        {"spaSlide", msgComStackPanelSliderAniSlide}, {"spaFade", msgComStackPanelSliderAniFade}}},
    {"TImageFitMode", {
        {"fmFit", msgComImageFitModeFit}, {"fmFill", msgComImageFitModeFill},
        {"fmStretch", msgComImageFitModeStretch}, {"fmTile", msgComImageFitModeTile},
        {"fmCenter", msgComImageFitModeCenter}}},
    {"TTableStyle", {
        {"tsNone", msgComTableStyleNone}, {"tsTitle", msgComTableStyleTitle},
        {"tsInterlace", msgComTableStyleInterlace}, {"tsHiddenRowLine", msgComTableStyleHiddenRowLine},
        {"tsHiddenColLine", msgComTableStyleHiddenColLine}, {"tsHiddenLine", msgComTableStyleHiddenLine}}},
    {"TImageCarouselFitMode", {
        {"fmAutoFit", msgComImageAutoFit}, {"fmStretchFit", msgComImageFitModeStretch}}},
    {"TWireKeyboardType", {
        {"ktNumber", msgComSymbolKeyboard}, {"ktLetter", msgComLetterKeyboard},
        {"ktGridNine", msgComNumberKeyboard}}},
    {"TWireContentLayout", {
        {"clRelatively", msgComContentPanelLayoutRelatively},
        {"clAbsolute", msgComContentPanelLayoutAbsolute}}},
    {"TPopupPanelPositionPolicy", {
        {"ppFree", msgComPopupPanelPostionPolicyFree},
        {"ppScreenFix", msgComPopupPanelPositionPolicyRelativeToScreen},
        {"ppSourceCom", msgComPopupPanelPositionPolicyRelativeToSource}}},
    {"TPopupPositoinScreenMode", {
        {"psTop", msgComPopupPanelPositionScreenTop}, {"psCenter", msgComPopupPanelPositionScreenCenter},
        {"psBottom", msgComPopupPanelPositionScreenBottom}}},
    {"TPopupPositoinComMode", {
        {"pcTop", msgComPopupPanelPositionComTop}, {"pcBottom", msgComPopupPanelPositionComBottom},
        {"pcLeft", msgComPopupPanelPositionComLeft}, {"pcRight", msgComPopupPanelPositionComRight}}},
    {"TPageLinkEventType", {
        {"AtClick", msgEventClick}, {"AtRightClick", msgEventRightClick},
        {"AtDoubleClick", msgEventDoubleClick}}},
    {"TCommandMoveMode", {
        {"mmMoveBy", msgInteractionMoveBy}, {"mmMoveTo", msgInteractionMoveTo},
        {"mmMovePlaceHori", msgInteractionMovePlaceHori}, {"mmMovePlaceVert", msgInteractionMovePlaceVert}}},
    {"TAniInterpolationType", {
        {"aiNone", msgNone}, {"aiLinear", msgInteractionLinear},
        {"aiAccelerative", msgInteractionAccelerative}, {"aiBack", msgInteractionBack},
        {"aiElastic", msgInteractionElastic}, {"aiBounce", msgInteractionBounce}}},
    {"TPopupPanelAniType_Mobile", {
        {"aniNone", msgNone}, {"aniFade", msgInteractionFadeIn}, {"aniZoomIn", msgInteractionZoomIn},
        {"aniMoveUp", msgInteractionPopupUp}, {"aniMoveDown", msgInteractionPopupDown},
        {"aniMoveLeft", msgInteractionPopupLeft}, {"aniMoveRight", msgInteractionPopupRight},
        {"aniExpandDown", msgInteractionExpandDown}, {"aniExpandRight", msgInteractionExpandRight}}},
    {"TPopupPanelAniType", {
        {"dnNone", msgNone}, {"dnFade", msgInteractionFadeIn}, {"dnZoomIn", msgInteractionZoomIn}}},
    {"TCommandRotateDirection", {
        {"rmClockwise", msgInteractionRotateClockwize},
        {"rmCounterClockwise", msgInteractionRotateCounterClockwize}}},
    {"TScrollPosition", {
        {"spTop", msgInteractionScrollToTop}, {"spCenter", msgInteractionScrollToCenter},
        {"spBottom", msgInteractionScrollToBottom}}},
    {"TWirePageControlShape", {
        {"stRound", msgPropPageControlShapeRound}, {"stSquare", msgPropPageControlShapeSquare}}},
    {"THoriTabBarTabStyle", {
        {"csSquare", msgPropTabBarSquareStyle}, {"csLean", msgPropTabBarLeanStyle}}},
    {"TDirection", {
        {"SmHori", msgPropTabBarHoriDirection}, {"SmVert", msgPropTabBarVertDirection}}},
    {"TTreeIconStyle", {
        {"isSquare", msgPropTreeNodeIconSquare}, {"isArrow", msgPropTreeNodeIconArrow}}},
    {"TSliderShapeType", {
        {"SCircle", msgPropSliderShapeCircle}, {"SIncisive", msgPropSliderShapeIncisive},
        {"SSquare", msgPropSliderShapeSquare}}},
    {"TWireAvatarColorStyle", {
        {"asNormal", msgPropAvatarColorStyleasNormal}, {"asBlack", msgPropAvatarColorStyleasBlack},
        {"asGray", msgPropAvatarColorStyleasGray}}},
    {"TWireAvatarStyle", {
        {"Contact", msgPropAvatarColorStyleasGray}, {"Person", msgPropAvatarColorStyleasGray},
        {"User", msgPropAvatarColorStyleasGray}, {"Profile", msgPropAvatarColorStyleasGray},
        {"Doctor", msgPropAvatarColorStyleasGray}, {"Secret", msgPropAvatarColorStyleasGray}}},
    {"TWireAvatarShapeStyle", {
        {"asRect", msgPropAvatarShapStyleasRect}, {"asCircle", msgPropAvatarShapStyleasCircle}}},
    {"TEditInputModel", {
        {"emText", msgPropTextInputText}, {"emPassword", msgPropTextInputPassword},
        {"emNumber", msgPropTextInputNumber}}},
    {"TTriangleType", {
        {"ttNormal", msgPropTriangleNormal}, {"ttRightAngle", msgPropTriangleRightAngle},
        {"ttEquilateral", msgPropTriangleEquilateral}}},
    {"TRepeatLayout", {
        {"rlTile", msgPropRepeatLayoutTile}, {"rlHori", msgPropRepeaterLayoutHori},
        {"rlVert", msgPropRepeaterLayoutVert}}},
    {"TMindMapAction", {
        {"maNewChild", msgProjectNewChildPage}, {"maNewSibling", msgMindMapNewSiblingPage},
        {"maNewChildModul", msgProjectNewChildModule}, {"maNewSiblingModul", msgMindMapNewSiblingModule},
        {"maDelete", msgDelete}, {"maCopy", msgCopy}, {"maCut", msgCut},
        {"maPasteChild", msgMindMapPasteChild}, {"maRename", msgRename}}},
    {"TEntityType", {
        {"rtLogo", msgDesignSystemEntityTypeLogo}, {"rtColor", msgDesignSystemEntityTypeColor},
        {"rtIcon", msgDesignSystemEntityTypeIcon}, {"rtImage", msgDesignSystemEntityTypeImage},
        {"rtFontStyle", msgDesignSystemEntityTypeFontStyle},
        {"rtComponent", msgDesignSystemEntityTypeComponent}}},
    {"TEnterpriseRole", {
        {"erOwner", msgEnterpriseMemberRoleOwner}, {"erAdmin", msgEnterpriseMemberRoleAdmin},
        {"erMember", msgEnterpriseMemberRoleMember}, {"erGuest", msgEnterpriseMemberRoleGuest}}},
    };
    return types;
}

// Decides the key format for both filling and lookup, so the two sides cannot drift apart:
// TBackupMode and bmNormal give "TBackupMode.bmNormal".
QString MakeKey(const QString& typeName, const QString& valueName)
{
    return typeName + QLatin1Char('.') + valueName;
}

} // namespace

// Connects but does not fill the hash, because MessageTexts gets its content later, in
// TLanguageManager::ApplyLanguage.
TEnumStrManager::TEnumStrManager(QObject* parent)
    : QObject(parent)
{
    // Spares rehashing during the first fill; it is no limit, as the hash grows when more rows are
    // registered.
    FEnumStrMap.reserve(200);
    // Qt calls the slots of a signal in the order they were connected. Connecting this early puts
    // the refill ahead of windows that connect later, so their own handlers already read
    // enumeration texts in the new language.
    connect(GetLanguageNotifier(), &TLanguageNotifier::LanguageChanged, this, &TEnumStrManager::RegisterEnumTexts);
}

// Refills the hash in place. Inserting under an existing key replaces its text, so repeated
// language changes neither add duplicate entries nor need a clear beforehand.
void TEnumStrManager::RegisterEnumTexts()
{
    for (const TEnumTypeTexts& type : RegisteredEnumTypes()) {
        const QString typeName = QString::fromLatin1(type.TypeName);
        // Resolves the message number against the texts just loaded: for bmNormal of TBackupMode,
        // MessageTexts[msgBackupNormalMode] is stored under "TBackupMode.bmNormal".
        for (const TEnumValueText& value : type.Values)
            FEnumStrMap.insert(MakeKey(typeName, QString::fromLatin1(value.ValueName)), MessageTexts[value.MessageID]);
        // A second pass over the same type checks what was stored. It stops at the first empty
        // text with an exception that names the key. By then this type and the ones before it are
        // refilled, while later types still hold what they had before.
        for (const TEnumValueText& value : type.Values) {
            const QString key = MakeKey(typeName, QString::fromLatin1(value.ValueName));
            if (FEnumStrMap.value(key).isEmpty())
                throw Exception(QStringLiteral("Key: ") + key + QStringLiteral(" not set data values."));
        }
    }
}

// The QMetaEnum overload and GetEnumStr both end here, so an unregistered name fails in the same
// way for each of them. The result is a separate string: a caller that keeps it must ask again
// after a language change.
QString TEnumStrManager::GetEnumNameStr(const QString& typeName, const QString& valueName) const
{
    const QString key = MakeKey(typeName, valueName);
    // One search serves both the test and the result, and it reports an absent key, where value()
    // would quietly return an empty string.
    const auto it = FEnumStrMap.constFind(key);
    if (it == FEnumStrMap.constEnd())
        throw Exception(QStringLiteral("枚举类型: ") + key + QStringLiteral("未注册"));
    return it.value();
}

// The ordinal is the enumerator's numeric value, not its position in the list, which matters for
// an enumeration with gaps. For a number without an enumerator valueToKey returns null and the
// value name becomes empty; the key, such as "TBackupMode.", is not found, and the call raises
// instead of returning a blank.
QString TEnumStrManager::GetEnumNameStr(const QMetaEnum& typeInfo, int ordinal) const
{
    return GetEnumNameStr(GetEnumTypeName(typeInfo), QString::fromLatin1(typeInfo.valueToKey(ordinal)));
}

// enumName leaves out the scope, so an enumeration declared inside a class is registered under its
// own name alone. Two registered enumerations with the same bare name would share a key space.
QString TEnumStrManager::GetEnumTypeName(const QMetaEnum& typeInfo)
{
    return QString::fromLatin1(typeInfo.enumName());
}

// The constructor calls GetLanguageNotifier, so the notifier is complete before this object is.
// Static locals are destroyed in reverse order, so the notifier is still there when the manager
// goes and disconnects from it.
TEnumStrManager* EnumStrManager()
{
    static TEnumStrManager manager;
    return &manager;
}

namespace {
// Created at start-up, before the first language is applied, so that it hears it.
const bool EnumStrManagerCreated = (EnumStrManager(), true);
} // namespace

// Goes to the shared manager and so has the same conditions: a language must have been applied,
// and the type must be registered.
QString EnumNameStr(const QMetaEnum& typeInfo, int ordinal)
{
    return EnumStrManager()->GetEnumNameStr(typeInfo, ordinal);
}

#include "moc_UWireStrArrays.cpp"
