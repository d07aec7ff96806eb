/*
 * Turns a fixed table of property rows into the entries a property panel reads, with titles and
 * categories in the current language. Initialize connects a rebuild to the language notifier and
 * fills the table if message texts are already there; from then on each LanguageChanged signal
 * runs Rebuild again. Rebuild works on a local list and puts it in place under the table's lock,
 * and the look-ups take the same lock and hand out copies. Until the first successful Rebuild the
 * table is empty, so look-ups find nothing and GetFirstItem throws.
 */
#include "components/model/UWirePropConsts.h"

#include "PCommon/Language/UMessageID.h"
#include "PCommon/Language/UWireLanguage.h"
#include "Tavren/Tavren.Error.h"
#include "Tavren/Tavren.Logger.h"
#include "Tavren/Tavren.SystemUtils.h"

#include <QObject>

namespace {
// A row's title: a message, a fixed text, or none.
struct TTitle {
    // Kind decides which of the two fields below counts. Rebuild switches on it, so a new kind
    // needs a case there too, otherwise its rows end up with an empty title.
    enum TKind { KNone, KMsg, KText } Kind = KNone;
    // Read only for KMsg. The 0 that the other kinds carry is a filler and must not be looked up,
    // as it may well be the ID of a real message.
    TWireMessageID MsgID = TWireMessageID(0);
    // Read only for KText. The pointer is kept without a copy, so it has to outlive the table; the
    // string literals used in the rows do.
    const char* FixedText = nullptr;
    // For rows whose editor is shown without a caption, such as "TextFontFamily"; the entry's
    // title stays empty.
    static constexpr TTitle None() { return TTitle(); }
    static constexpr TTitle Msg(TWireMessageID AID) { return TTitle { KMsg, AID, nullptr }; }
    // A fixed text is the same in every language: "Loop" stays "Loop" after a language change,
    // while the KMsg titles around it are looked up again.
    static constexpr TTitle Text(const char* AText) { return TTitle { KText, TWireMessageID(0), AText }; }
};
using T = TTitle;

// One property as written in the source, before any text is looked up. The rows are filled by
// position, so the order of these fields is part of the table's format. State and StyleCopy are
// both bool, and TitleWidth and ItemSize are both float: swapping either pair, here or in a row,
// still compiles and silently changes what the rows mean.
struct TRow {
    // Must not be empty, which Rebuild checks. It is read as Latin-1, so keep it to plain ASCII,
    // and look-ups ignore its case: two names that differ only in case count as repeats.
    const char* Name;
    TTitle Title;
    // The class name of the editor control, handed on as text. Nothing here checks that such a
    // class exists, so a misspelt name passes Rebuild unnoticed.
    const char* Editor;
    // Set for each row, not for a block of rows: the msgPropGroupIdExpand rows lie in several
    // separate runs of the table and still get the same category text. The message must have a
    // text, or the check in Rebuild fails.
    TWireMessageID Category;
    // Becomes IsSupportState. For a repeated name the first row decides in a look-up:
    // "IndicatorColor" is true in its first row and false in its second, so GetItem reports true.
    // Reordering those two rows would change the answer.
    bool State;
    // Becomes IsSupportStyleCopy, which GetIsSupportStyleCopy answers by name. It is independent
    // of State: "X" has State without StyleCopy, "CellWidth" has StyleCopy without State, and
    // "Color" has both.
    bool StyleCopy;
    // Handed on as it stands, 0 included. Only X, Y, Width and Height set it, each to 12.
    float TitleWidth;
    // Also handed on unchanged. Besides the four position and size rows with 92, only text rows
    // set it, for example 96 for "TextFontFamily" and 22 for "TextColor".
    float ItemSize;
};

// Names repeat (HCurlyDirection, IndicatorColor, TrackColor): look-ups find the first,
// the panel shows each row.
const TRow kRows[] = {
    // msgPropGroupIdBase
    { "Caption", T::Msg(msgPropTitleCaption), "TEdit", msgPropGroupIdBase, false, false, 0, 0 },
    { "IsShow", T::Msg(msgPropTitleVisible), "TCheckBox", msgPropGroupIdBase, true, false, 0, 0 },
    { "TooltipDirection", T::None(), "TIconEnumGroup", msgPropGroupIdBase, false, true, 0, 0 },
    { "LinkEvent", T::Msg(msgTrigger), "TKvComboBox", msgPropGroupIdBase, false, false, 0, 0 },
    { "Animate", T::Msg(msgPropTitleAnimation), "TKvComboBox", msgPropGroupIdBase, false, false, 0, 0 },
    { "LinkAniDuration", T::Msg(msgPropTitleAnimateDuration), "TKvSpinBox", msgPropGroupIdBase, false, false, 0, 0 },
    { "LinkAniAutoDelay", T::Msg(msgPropTitleAnimateAutoDelay), "TKvSpinBox", msgPropGroupIdBase, false, false, 0, 0 },
    { "X", T::Msg(msgPropTitleX), "TKvSpinBox", msgPropGroupIdBase, true, false, 12, 92 },
    { "Y", T::Msg(msgPropTitleY), "TKvSpinBox", msgPropGroupIdBase, true, false, 12, 92 },
    { "Width", T::Msg(msgPropTitleWidth), "TKvSpinBox", msgPropGroupIdBase, true, false, 12, 92 },
    { "Height", T::Msg(msgPropTitleHeight), "TKvSpinBox", msgPropGroupIdBase, true, false, 12, 92 },
    { "IsAutoSize", T::Msg(msgPropTitleAutoSize), "TCheckBox", msgPropGroupIdBase, false, false, 0, 0 },
    { "Color", T::Msg(msgPropTitleColor), "TKvComboColorBox", msgPropGroupIdBase, true, true, 0, 0 },
    { "Alpha100", T::Msg(msgPropTitleAlpha), "TKvSpinBox", msgPropGroupIdBase, true, true, 0, 0 },
    // msgPropGroupIdCell
    { "CellFillColor", T::Msg(msgPropTitleCellFillColor), "TKvComboColorBox", msgPropGroupIdCell, false, true, 0, 0 },
    { "CellWidth", T::Msg(msgPropTitleCellWidth), "TKvSpinBox", msgPropGroupIdCell, false, true, 0, 0 },
    { "CellHeight", T::Msg(msgPropTitleCellHeight), "TKvSpinBox", msgPropGroupIdCell, false, true, 0, 0 },
    { "CellLineVisible", T::Msg(msgPropTitleCellLineVisible), "TCheckBox", msgPropGroupIdCell, false, true, 0, 0 },
    { "CellLineColor", T::Msg(msgPropTitleCellLineColor), "TKvComboColorBox", msgPropGroupIdCell, false, true, 0, 0 },
    { "CellLineDashMode", T::Msg(msgPropTitleCellLineDashMode), "TKvComboBox", msgPropGroupIdCell, false, true, 0, 0 },
    { "CellLineWidth", T::Msg(msgPropTitleCellLineWidth), "TKvSpinBox", msgPropGroupIdCell, false, true, 0, 0 },
    // msgPropGroupIdBorder
    { "BorderVisible", T::Msg(msgPropTitleBorderVisible), "TCheckBox", msgPropGroupIdBorder, true, true, 0, 0 },
    { "BorderMode", T::Msg(msgPropTitleShapeRectBorderMode), "TRectangleBorderModeSelector", msgPropGroupIdBorder, false, true, 0, 0 },
    { "BorderColor", T::Msg(msgPropTitleBorderColor), "TKvComboColorBox", msgPropGroupIdBorder, true, true, 0, 0 },
    { "DashMode", T::Msg(msgDashMode), "TKvComboBox", msgPropGroupIdBorder, true, true, 0, 0 },
    { "Thickness", T::Msg(msgThickness), "TKvSpinBox", msgPropGroupIdBorder, true, true, 0, 0 },
    // msgPropGroupShadow
    { "UseShadowEffect", T::Msg(msgPropTitleUseShadowEffect), "TCheckBox", msgPropGroupShadow, false, true, 0, 0 },
    { "ShadowColor", T::Msg(msgPropTitleShadowColor), "TKvComboColorBox", msgPropGroupShadow, false, true, 0, 0 },
    { "ShadowOffset", T::Msg(msgPropTitleShadowOffset), "TKvSpinBox", msgPropGroupShadow, false, true, 0, 0 },
    { "ShadowBlur", T::Msg(msgPropTitleShadowBlur), "TKvSpinBox", msgPropGroupShadow, false, true, 0, 0 },
    { "ShadowAngle", T::Msg(msgPropTitleShadowAngle), "TKvSpinBox", msgPropGroupShadow, false, true, 0, 0 },
    // msgPropGroupIdSelection
    { "SelectedIndex", T::Msg(msgPropTitleSelectedIndex), "TKvComboBox", msgPropGroupIdSelection, false, false, 0, 0 },
    { "SelectedTextColor", T::Msg(msgPropTitleSelectedTextColor), "TKvComboColorBox", msgPropGroupIdSelection, false, true, 0, 0 },
    { "SelectedColor", T::Msg(msgPropTitleSelectedColor), "TKvComboColorBox", msgPropGroupIdSelection, false, true, 0, 0 },
    // msgPropGroupIdExpand
    { "IconBorderMode", T::Msg(msgPropTitleStyle), "TKvComboBox", msgPropGroupIdExpand, false, false, 0, 0 },
    { "ShapeTypeEnum", T::None(), "TIconEnumGroup", msgPropGroupIdExpand, false, true, 0, 0 },
    { "Style", T::Msg(msgPropTitleStyle), "TKvComboBox", msgPropGroupIdExpand, false, true, 0, 0 },
    { "IconSize", T::Msg(msgPropTitleIconSize), "TKvSpinBox", msgPropGroupIdExpand, true, true, 0, 0 },
    { "IconColor", T::Msg(msgPropTitleIconColor), "TKvComboColorBox", msgPropGroupIdExpand, true, true, 0, 0 },
    { "HoveredColor", T::Msg(msgPropTitleHoveredColor), "TKvComboColorBox", msgPropGroupIdExpand, false, true, 0, 0 },
    { "ShowHover", T::Msg(msgPropTitleShowHover), "TCheckBox", msgPropGroupIdExpand, false, true, 0, 0 },
    { "Size", T::Msg(msgPropTitleSize), "TKvSpinBox", msgPropGroupIdExpand, true, true, 0, 0 },
    { "ShowText", T::Msg(msgPropTitleShowText), "TCheckBox", msgPropGroupIdExpand, true, true, 0, 0 },
    { "TriangleDirection", T::Msg(msgPropTitleShapeTriangleDirection), "TKvComboBox", msgPropGroupIdExpand, true, true, 0, 0 },
    { "BackgroundColor", T::Msg(msgBackColor), "TKvComboColorBox", msgPropGroupIdExpand, true, true, 0, 0 },
    { "ForegroundColor", T::Msg(msgForeColor), "TKvComboColorBox", msgPropGroupIdExpand, true, true, 0, 0 },
    { "IsShowIndicator", T::Msg(msgPropTitleShowIndicator), "TCheckBox", msgPropGroupIdExpand, false, true, 0, 0 },
    { "IndicatorType", T::Msg(msgPropTitleIndicatorType), "TKvComboBox", msgPropGroupIdExpand, false, true, 0, 0 },
    { "IndicatorColor", T::Msg(msgForeColor), "TKvComboColorBox", msgPropGroupIdExpand, true, true, 0, 0 },
    { "IndicatorDirection", T::Msg(msgPropTitleIndicatorDirection), "TKvComboBox", msgPropGroupIdExpand, false, true, 0, 0 },
    { "IndicatorPercentWidth", T::Msg(msgPropTitleIndicatorPercentWidth), "TKvSpinBox", msgPropGroupIdExpand, false, true, 0, 0 },
    { "IndicatorHeight", T::Msg(msgPropTitleIndicatorHeight), "TKvSpinBox", msgPropGroupIdExpand, false, true, 0, 0 },
    { "DividerPercentHeight", T::Msg(msgPropTitleDividerPercentHeight), "TKvSpinBox", msgPropGroupIdExpand, true, true, 0, 0 },
    { "DividerColor", T::Msg(msgPropTitleDividerColor), "TKvComboColorBox", msgPropGroupIdExpand, true, true, 0, 0 },
    { "Radius", T::Msg(msgRadius), "TKvSpinBox", msgPropGroupIdExpand, true, true, 0, 0 },
    { "RadiusIsPercent", T::Msg(msgPropTitleRadiusIsPercent), "TCheckBox", msgPropGroupIdExpand, false, true, 0, 0 },
    { "IsCurved", T::Msg(msgPropTitleArrowIsCurved), "TCheckBox", msgPropGroupIdExpand, false, true, 0, 0 },
    { "ArrowPointShowModes", T::Msg(msgPropTitleArrowShowPoint), "TSetPropPanel", msgPropGroupIdExpand, false, true, 0, 0 },
    // msgPropGroupIdText
    { "Text", T::Msg(msgPropTitleText), "TEdit", msgPropGroupIdText, true, false, 0, 0 },
    { "MultilineText", T::Msg(msgPropTitleText), "TButton", msgPropGroupIdText, true, false, 0, 0 },
    { "TextFontFamily", T::None(), "TFontSelector", msgPropGroupIdText, false, true, 0, 96 },
    { "FontWeightStyle", T::None(), "TKvComboBox", msgPropGroupIdText, false, true, 0, 78 },
    { "TextSize", T::None(), "TNumberComboEdit", msgPropGroupIdText, true, true, 0, 52 },
    { "StylesEnum", T::None(), "TIconEnumGroup", msgPropGroupIdText, false, true, 0, 80 },
    { "TextHAlignEnum", T::None(), "TIconEnumGroup", msgPropGroupIdText, false, true, 0, 60 },
    { "TextVAlignEnum", T::None(), "TIconEnumGroup", msgPropGroupIdText, false, true, 0, 60 },
    { "TextColor", T::None(), "TKvComboColorBox", msgPropGroupIdText, true, true, 0, 22 },
    { "LineSpacingMultiple", T::Msg(msgPropTitleTextLineSpacingMultipe), "TKvSpinBox", msgPropGroupIdText, false, true, 0, 0 },
    { "IsAutoTextColor", T::Msg(msgPropTitleTextAutoColor), "TCheckBox", msgPropGroupIdText, false, false, 0, 0 },
    { "IsTextPosCenter", T::Msg(msgPropTitleArrowTextPosCenter), "TCheckBox", msgPropGroupIdText, false, true, 0, 0 },
    { "TextBackgroundColor", T::Msg(msgPropTitleArrowTextBackgroundColor), "TKvComboColorBox", msgPropGroupIdText, false, true, 0, 0 },
    { "TextBorderColor", T::Msg(msgPropTitleArrowTextShowBorder), "TKvComboColorBox", msgPropGroupIdText, false, true, 0, 0 },
    { "TextPadding", T::Msg(msgPropTitleTextPadding), "TKvSpinBox", msgPropGroupIdText, false, true, 0, 0 },
    { "TextWordWrap", T::Msg(msgPropTitleTextWordWrap), "TCheckBox", msgPropGroupIdText, false, true, 0, 0 },
    // msgPropGroupIdExpand
    { "IsInterlace", T::Msg(msgPropTitleInterlaced), "TCheckBox", msgPropGroupIdExpand, false, true, 0, 0 },
    { "InterlaceColor", T::Msg(msgPropTitleInterlaceColor), "TKvComboColorBox", msgPropGroupIdExpand, true, true, 0, 0 },
    { "IsOpen", T::Msg(msgPropTitleIsOpen), "TCheckBox", msgPropGroupIdExpand, true, true, 0, 0 },
    { "Enabled", T::Msg(msgPropTitleEnabled), "TCheckBox", msgPropGroupIdExpand, true, true, 0, 0 },
    { "ShowVerticalScrollBar", T::Msg(msgPropTitleVertScrollBar), "TCheckBox", msgPropGroupIdExpand, false, true, 0, 0 },
    { "VScrollProgress", T::Msg(msgPropTitleVertProgress), "TKvSpinBox", msgPropGroupIdExpand, true, true, 0, 0 },
    { "ShowHorizontalScrollBar", T::Msg(msgPropTitleHoriScrollBar), "TCheckBox", msgPropGroupIdExpand, false, true, 0, 0 },
    { "HScrollProgress", T::Msg(msgPropTitleHoriProgress), "TKvSpinBox", msgPropGroupIdExpand, true, true, 0, 0 },
    { "Status", T::Msg(msgPropTitleStatus), "TKvComboBox", msgPropGroupIdExpand, true, true, 0, 0 },
    { "ButtonStatus", T::Msg(msgPropTitleStatus), "TKvComboBox", msgPropGroupIdExpand, false, true, 0, 0 },
    { "TabHeight", T::Msg(msgPropTitleTabHeight), "TKvSpinBox", msgPropGroupIdExpand, false, true, 0, 0 },
    { "TabWidth", T::Msg(msgPropTitleTabWidth), "TKvSpinBox", msgPropGroupIdExpand, false, true, 0, 0 },
    { "IsShowHead", T::Msg(msgPropTitleShowHead), "TCheckBox", msgPropGroupIdExpand, false, true, 0, 0 },
    { "TipDirection", T::Msg(msgPropTitleDirection), "TKvComboBox", msgPropGroupIdExpand, false, true, 0, 0 },
    { "CheckBoxStatus", T::Msg(msgPropTitleState), "TKvComboBox", msgPropGroupIdExpand, true, true, 0, 0 },
    { "Progress", T::Msg(msgPropTitleProgressValue), "TKvSpinBox", msgPropGroupIdExpand, true, true, 0, 0 },
    { "TrackColor", T::Msg(msgPropTitleProgressTrackColor), "TKvComboColorBox", msgPropGroupIdExpand, false, true, 0, 0 },
    { "IndicatorColor", T::Msg(msgPropTitleProgressIndicatorColor), "TKvComboColorBox", msgPropGroupIdExpand, false, true, 0, 0 },
    { "BarStyle", T::Msg(msgPropTitleProgressStyle), "TKvComboBox", msgPropGroupIdExpand, true, true, 0, 0 },
    { "HCurlyDirection", T::Msg(msgPropTitleHCurlyDirection), "TKvComboBox", msgPropGroupIdExpand, false, true, 0, 0 },
    { "HCurlyDirection", T::Msg(msgPropTitleHCurlyDirection), "TKvComboBox", msgPropGroupIdExpand, false, true, 0, 0 },
    { "TabPosition", T::Msg(msgPropTitleTabPosition), "TKvComboBox", msgPropGroupIdExpand, false, true, 0, 0 },
    { "BtnSelection", T::Msg(msgPropTitleAlertButtonSelection), "TKvComboBox", msgPropGroupIdExpand, false, true, 0, 0 },
    { "IsFullScreen", T::Msg(msgPropTitleIphoneFullScreen), "TCheckBox", msgPropGroupIdExpand, true, true, 0, 0 },
    { "Transparent", T::Msg(msgPropTitleTransparent), "TCheckBox", msgPropGroupIdExpand, true, true, 0, 0 },
    { "PhoneStatus", T::Msg(msgPropTitlePhoneState), "TIconEnumGroup", msgPropGroupIdExpand, false, true, 0, 0 },
    { "ShowBack", T::Msg(msgPropTitleActionBarShowBack), "TCheckBox", msgPropGroupIdExpand, false, true, 0, 0 },
    { "ShowMenu", T::Msg(msgPropTitleActionBarShowMenu), "TCheckBox", msgPropGroupIdExpand, false, true, 0, 0 },
    { "StrokeThickness", T::Msg(msgThickness), "TKvSpinBox", msgPropGroupIdExpand, false, true, 0, 0 },
    { "TextDirection", T::Msg(msgPropTitleTextDirection), "TKvComboBox", msgPropGroupIdExpand, false, true, 0, 0 },
    { "ItemHeight", T::Msg(msgPropTitleItemHeight), "TKvSpinBox", msgPropGroupIdExpand, false, true, 0, 0 },
    { "ShowMin", T::Msg(msgPropTitleShowMin), "TCheckBox", msgPropGroupIdExpand, false, true, 0, 0 },
    { "ShowMax", T::Msg(msgPropTitleShowMax), "TCheckBox", msgPropGroupIdExpand, false, true, 0, 0 },
    { "ShowClose", T::Msg(msgPropTitleShowClose), "TCheckBox", msgPropGroupIdExpand, false, true, 0, 0 },
    { "ShowDrag", T::Msg(msgPropTitleShowDrag), "TCheckBox", msgPropGroupIdExpand, false, true, 0, 0 },
    { "TopHeight", T::Msg(msgPropTitleTitleBarHeight), "TKvSpinBox", msgPropGroupIdExpand, false, true, 0, 0 },
    { "BottomHeight", T::Msg(msgPropTitleStatusBarHeight), "TKvSpinBox", msgPropGroupIdExpand, false, true, 0, 0 },
    { "ShowIcon", T::Msg(msgPropTitleShowIcon), "TCheckBox", msgPropGroupIdExpand, true, true, 0, 0 },
    { "IsUnfolded", T::Msg(msgPropTitleUnfolded), "TCheckBox", msgPropGroupIdExpand, true, false, 0, 0 },
    { "RotationAngle", T::Msg(msgPropTitleRotationAngle), "TKvComboBox", msgPropGroupIdExpand, true, true, 0, 0 },
    { "CanInput", T::Msg(msgPropTitleEnableInput), "TCheckBox", msgPropGroupIdExpand, false, true, 0, 0 },
    { "RowCount", T::Msg(msgPropTitleMaxRowCount), "TKvSpinBox", msgPropGroupIdExpand, false, true, 0, 0 },
    { "FlipHorizontal", T::Msg(msgPropTitleFlipHorizontal), "TCheckBox", msgPropGroupIdExpand, true, true, 0, 0 },
    { "FlipVertical", T::Msg(msgPropTitleFlipVertical), "TCheckBox", msgPropGroupIdExpand, true, true, 0, 0 },
    { "ShowHLine", T::Msg(msgPropTitleShowHLine), "TCheckBox", msgPropGroupIdExpand, false, true, 0, 0 },
    { "ShowVLine", T::Msg(msgPropTitleShowVLine), "TCheckBox", msgPropGroupIdExpand, false, true, 0, 0 },
    { "FitMode", T::Msg(msgPropTitleFitMode), "TKvComboBox", msgPropGroupIdExpand, false, true, 0, 0 },
    { "ColumnCount", T::Msg(msgPropTitleColumnCount), "TKvSpinBox", msgPropGroupIdExpand, false, true, 0, 0 },
    { "RepeatLayout", T::Msg(msgPropTitleLayout), "TKvComboBox", msgPropGroupIdExpand, false, true, 0, 0 },
    { "ColumnGap", T::Msg(msgPropTitleColumnGap), "TKvSpinBox", msgPropGroupIdExpand, false, true, 0, 0 },
    { "RowGap", T::Msg(msgPropTitleRowGap), "TKvSpinBox", msgPropGroupIdExpand, false, true, 0, 0 },
    { "Gap", T::Msg(msgPropTitleGap), "TKvSpinBox", msgPropGroupIdExpand, true, true, 0, 0 },
    { "IsShowTabBar", T::Msg(msgPropTitleShowStickyNoteTabBar), "TCheckBox", msgPropGroupIdExpand, false, true, 0, 0 },
    { "RadioDirection", T::Msg(msgPropTitleRadioDirection), "TIconEnumGroup", msgPropGroupIdExpand, false, true, 0, 0 },
    { "ContentLayout", T::Msg(msgPropTitleContentLayout), "TKvComboBox", msgPropGroupIdExpand, false, true, 0, 0 },
    { "KeyboardType", T::Msg(msgPropTitleKeyboardType), "TKvComboBox", msgPropGroupIdExpand, false, true, 0, 0 },
    { "ShowAlarm", T::Msg(msgPropTitleShowAlarm), "TCheckBox", msgPropGroupIdExpand, true, true, 0, 0 },
    { "AlarmColor", T::Msg(msgPropTitleAlarmColor), "TKvComboColorBox", msgPropGroupIdExpand, true, true, 0, 0 },
    { "AlarmText", T::Msg(msgPropTitleAlarmText), "TEdit", msgPropGroupIdExpand, true, false, 0, 0 },
    // msgPropGroupIdInteraction
    { "IsShowBackground", T::Msg(msgShowBackground), "TCheckBox", msgPropGroupIdInteraction, false, true, 0, 0 },
    { "IsBackgroundFade", T::Msg(msgPropTitlePopupBackgroundFade), "TCheckBox", msgPropGroupIdInteraction, false, true, 0, 0 },
    { "PositionPolicy", T::Msg(msgPropTitlePopupPositionPolicy), "TKvComboBox", msgPropGroupIdInteraction, false, false, 0, 0 },
    { "PositionScreenMode", T::Msg(msgPropTitlePopupLocalModeWhenScreen), "TKvComboBox", msgPropGroupIdInteraction, false, false, 0, 0 },
    { "PositionComMode", T::Msg(msgPropTitlePopupLocalModeWhenSource), "TKvComboBox", msgPropGroupIdInteraction, false, false, 0, 0 },
    { "PositionMargin", T::Msg(msgPropTitlePopupPositionMargin), "TKvSpinBox", msgPropGroupIdInteraction, false, false, 0, 0 },
    { "AniType", T::Msg(msgPropTitleAniType), "TKvComboBox", msgPropGroupIdInteraction, false, false, 0, 0 },
    { "AniType_Mobile", T::Msg(msgPropTitleAniType), "TKvComboBox", msgPropGroupIdInteraction, false, false, 0, 0 },
    { "AniDuration", T::Msg(msgPropTitleAnimateDuration), "TKvSpinBox", msgPropGroupIdInteraction, false, false, 0, 0 },
    { "DelayBeforePopup", T::Msg(msgPropTitlePopupPopupDelay), "TKvSpinBox", msgPropGroupIdInteraction, false, false, 0, 0 },
    { "IsAutoPlay", T::Msg(msgPropTitlePopupAutoPlay), "TCheckBox", msgPropGroupIdInteraction, false, false, 0, 0 },
    { "PlayInterval", T::Msg(msgPropTitlePlayInterval), "TKvSpinBox", msgPropGroupIdInteraction, false, false, 0, 0 },
    { "DrawerSlideDirection", T::Msg(msgPropTitleSlidingDrawerDirection), "TKvComboBox", msgPropGroupIdInteraction, false, false, 0, 0 },
    { "CloseByClickMode", T::Msg(msgPropTitlePopupCloseByClickMode), "TKvComboBox", msgPropGroupIdInteraction, false, false, 0, 0 },
    { "IsModalStatus", T::Msg(msgPropTitlePopupIsModal), "TCheckBox", msgPropGroupIdInteraction, false, false, 0, 0 },
    { "CanHoriScroll", T::Msg(msgPropTitleCanHoriScroll), "TCheckBox", msgPropGroupIdInteraction, false, false, 0, 0 },
    { "CanVertScroll", T::Msg(msgPropTitleCanVertScroll), "TCheckBox", msgPropGroupIdInteraction, false, false, 0, 0 },
    { "ShowScrollBars", T::Msg(msgPropTitleShowScrollBars), "TCheckBox", msgPropGroupIdInteraction, false, false, 0, 0 },
    // msgPropGroupIdDescription
    { "IsCommentCom", T::Msg(msgPropTitleIsCommentCom), "TCheckBox", msgPropGroupIdDescription, false, false, 0, 0 },
    { "RemarkText", T::Msg(msgPropTitleRemark), "TButton", msgPropGroupIdDescription, false, false, 0, 0 },
    { "ExternalURL", T::Msg(msgPropTitleExternalUrl), "TEdit", msgPropGroupIdDescription, false, false, 0, 0 },
    // msgPropGroupIdExpand
    { "OnColor", T::Msg(msgPropTitleSwitchOnColor), "TKvComboColorBox", msgPropGroupIdExpand, false, true, 0, 0 },
    { "OffColor", T::Msg(msgPropTitleSwitchOffColor), "TKvComboColorBox", msgPropGroupIdExpand, false, true, 0, 0 },
    { "TabStyle", T::Msg(msgPropTitleTabStyle), "TKvComboBox", msgPropGroupIdExpand, false, true, 0, 0 },
    { "TabDirection", T::Msg(msgPropTitleTabDirection), "TKvComboBox", msgPropGroupIdExpand, false, true, 0, 0 },
    { "TabColor", T::Msg(msgPropTitleTabColor), "TKvComboColorBox", msgPropGroupIdExpand, false, true, 0, 0 },
    { "TabEdge", T::Msg(msgPropTitleTabEdge), "TKvSpinBox", msgPropGroupIdExpand, false, true, 0, 0 },
    { "PageContrlShape", T::Msg(msgPropTitleShapeType), "TKvComboBox", msgPropGroupIdExpand, false, true, 0, 0 },
    { "VTabDirection", T::Msg(msgPropTitleDirection), "TKvComboBox", msgPropGroupIdExpand, false, true, 0, 0 },
    { "HTabDirection", T::Msg(msgPropTitleDirection), "TKvComboBox", msgPropGroupIdExpand, false, true, 0, 0 },
    { "VCurlyDirection", T::Msg(msgPropTitleDirection), "TKvComboBox", msgPropGroupIdExpand, false, true, 0, 0 },
    { "HCurlyDirection", T::Msg(msgPropTitleDirection), "TKvComboBox", msgPropGroupIdExpand, false, true, 0, 0 },
    { "ScreenDirection", T::Msg(msgPropTitleDirection), "TIconEnumGroup", msgPropGroupIdExpand, false, true, 0, 0 },
    { "KeyBoardDirection", T::Msg(msgPropTitleDirection), "TIconEnumGroup", msgPropGroupIdExpand, false, true, 0, 0 },
    { "PointyDirection", T::Msg(msgPropTitleDirection), "TIconEnumGroup", msgPropGroupIdExpand, false, true, 0, 0 },
    { "ShowSeparator", T::Msg(msgPropTitleShowSeparator), "TCheckBox", msgPropGroupIdExpand, false, true, 0, 0 },
    { "SeparatorMargin", T::Msg(msgPropTitleSeparatorMargin), "TKvSpinBox", msgPropGroupIdExpand, false, true, 0, 0 },
    { "SeparatorColor", T::Msg(msgPropTitleSplitterColor), "TKvComboColorBox", msgPropGroupIdExpand, false, true, 0, 0 },
    { "NodeIconStyle", T::Msg(msgPropTitleIconStyle), "TKvComboBox", msgPropGroupIdExpand, false, true, 0, 0 },
    { "TrackColor", T::Msg(msgPropTitleSliderTrackColor), "TKvComboColorBox", msgPropGroupIdExpand, false, true, 0, 0 },
    { "SliderShapeType", T::Msg(msgPropTitleSliderShapeType), "TKvComboBox", msgPropGroupIdExpand, false, true, 0, 0 },
    { "IconVisible", T::Msg(msgPropTitleIconVisible), "TCheckBox", msgPropGroupIdExpand, false, true, 0, 0 },
    { "AxisVisible", T::Msg(msgPropTitleAxisVisible), "TCheckBox", msgPropGroupIdExpand, false, true, 0, 0 },
    { "CheckBoxVisible", T::Msg(msgPropTitleCheckBoxVisible), "TCheckBox", msgPropGroupIdExpand, false, true, 0, 0 },
    { "TreeLineVisible", T::Msg(msgPropTitleTreeLineVisible), "TCheckBox", msgPropGroupIdExpand, false, true, 0, 0 },
    { "AvatarTypeEnum", T::Msg(msgPropTitleAvatarStyle), "TIconEnumGroup", msgPropGroupIdExpand, false, true, 0, 0 },
    { "AvatarShapeStyle", T::Msg(msgPropTitleAvatarShapeStyle), "TKvComboBox", msgPropGroupIdExpand, false, true, 0, 0 },
    { "IconColorStyle", T::Msg(msgPropTitleIconColorStyle), "TKvComboBox", msgPropGroupIdExpand, false, true, 0, 0 },
    { "AvatarBorderColor", T::Msg(msgPropTitleAvatarBorderColor), "TKvComboColorBox", msgPropGroupIdExpand, false, true, 0, 0 },
    { "AvatarColor", T::Msg(msgPropTitleAvatarColor), "TKvComboColorBox", msgPropGroupIdExpand, false, true, 0, 0 },
    { "SliderColor", T::Msg(msgPropTitleSliderColor), "TKvComboColorBox", msgPropGroupIdExpand, false, true, 0, 0 },
    { "DataGridHeaderHeight", T::Msg(msgPropTitleDataGridHeaderHeight), "TKvSpinBox", msgPropGroupIdExpand, false, true, 0, 0 },
    { "HeaderColor", T::Msg(msgPropTitleHeaderColor), "TKvComboColorBox", msgPropGroupIdExpand, false, true, 0, 0 },
    { "HeaderTextColor", T::Msg(msgPropTitleHeaderTextColor), "TKvComboColorBox", msgPropGroupIdExpand, false, true, 0, 0 },
    // msgPropGroupIdText
    { "PlaceHolder", T::Msg(msgPropTitleTextInputPlaceHolder), "TEdit", msgPropGroupIdText, false, true, 0, 0 },
    { "InputModel", T::Msg(msgPropTitleTextInputMask), "TKvComboBox", msgPropGroupIdText, false, true, 0, 0 },
    // msgPropGroupIdExpand
    { "TriangleType", T::Msg(msgPropTitleTriangleType), "TKvComboBox", msgPropGroupIdExpand, false, true, 0, 0 },
    { "Interval", T::Msg(msgPropTitleInterval), "TKvSpinBox", msgPropGroupIdExpand, false, true, 0, 0 },
    { "SeparatorDashMode", T::Msg(msgPropTitleSeparatorDashMode), "TKvComboBox", msgPropGroupIdExpand, false, true, 0, 0 },
    { "SeparatorThickness", T::Msg(msgPropTitleSeparatorThickness), "TKvSpinBox", msgPropGroupIdExpand, false, true, 0, 0 },
    { "TableStyle", T::Msg(msgPropTitleTableStyle), "TKvComboBox", msgPropGroupIdExpand, false, true, 0, 0 },
    { "ScrollDirection", T::Text("Scroll direction"), "TKvComboBox", msgPropGroupIdExpand, false, true, 0, 0 },
    { "ScrollSpeed", T::Text("Scroll speed (px/s)"), "TKvSpinBox", msgPropGroupIdExpand, false, true, 0, 0 },
    { "IsLoop", T::Text("Loop"), "TCheckBox", msgPropGroupIdExpand, false, true, 0, 0 },
    { "ColorValue", T::Text("Test colour property"), "TKvComboColorBox", msgPropGroupIdExpand, false, true, 0, 0 },
};

// The entries and the lock that guards them. Items is replaced as a whole, never edited in place,
// so a pointer or reference into it is good only while Lock is held.
struct TTable {
    std::mutex Lock;
    std::vector<TPropMapEntry> Items;
};

// Creates the table on the first call, which the language makes thread-safe, so it can be used
// whatever the order in which other static objects are set up. The caller still has to take Lock
// before touching Items.
TTable& Table()
{
    static TTable table;
    return table;
}

// Expects the caller to hold the table's lock, and the result must not be used after that lock is
// released. It does not lock by itself because std::mutex is not recursive: a second lock on the
// same thread would be undefined behaviour. The walk goes from the front, so of repeated names the
// first row wins: "TrackColor" gives the row with the progress title, not the later slider one.
const TPropMapEntry* FindLocked(const std::vector<TPropMapEntry>& AItems, const QString& AName)
{
    for (const TPropMapEntry& e : AItems)
        if (e.Name.compare(AName, Qt::CaseInsensitive) == 0)
            return &e;
    // Reached for an unknown name and also for each name while the table is still empty, so
    // callers cannot tell the two apart.
    return nullptr;
}
} // namespace

// Builds the complete list first and takes the lock only to put it in place. Text look-ups and
// checks therefore never hold up a reader, and an exception on the way leaves the former entries
// untouched. It needs message texts to be loaded: without them the category texts are empty and
// the check near the end fails.
void TPropMap::Rebuild()
{
    // One snapshot serves the whole run, so titles and categories come from the same set of texts
    // even if the language is switched meanwhile. The shared pointer keeps that set alive until
    // the method returns.
    const std::shared_ptr<const TWireMessageTexts> texts = MessageTexts.Snapshot();
    std::vector<TPropMapEntry> items;
    items.reserve(std::size(kRows));
    for (const TRow& row : kRows) {
        TPropMapEntry e;
        // Taken before the entry is added, so Index equals its position in the list: 0 for
        // "Caption", 7 for "X". Repeated names get an Index each. Inserting a row shifts the Index
        // of those after it, so it is no lasting key for a property.
        e.Index = int(items.size());
        e.Name = QString::fromLatin1(row.Name);
        switch (row.Title.Kind) {
        case TTitle::KMsg:
            // A title may end up empty without failing the check below, which looks only at the
            // name and the category.
            e.Title = texts ? (*texts)[row.Title.MsgID] : QString();
            break;
        case TTitle::KText:
            // Read as UTF-8, unlike the names, so a fixed title may hold characters outside ASCII.
            e.Title = QString::fromUtf8(row.Title.FixedText);
            break;
        case TTitle::KNone:
            break;
        }
        // CategoryID holds the group's text, not its number. It changes with the language, so
        // compare it only with entries from the same build.
        e.CategoryID = texts ? (*texts)[row.Category] : QString();
        e.IsSupportState = row.State;
        e.IsSupportStyleCopy = row.StyleCopy;
        e.PropControlClassName = QString::fromLatin1(row.Editor);
        e.TitleWidth = row.TitleWidth;
        e.PropItemSize = row.ItemSize;
        items.push_back(std::move(e));
    }
    // Runs on the finished list but before the table is touched, so that a row with a missing name
    // or category does not replace good entries. The row's name goes into the message because file
    // and line are the same for each row.
    for (const TPropMapEntry& e : items)
        AssertCondition(!e.Name.isEmpty() && !e.CategoryID.isEmpty(),
                        QStringLiteral("Assertion failure (%1, line %2): %3").arg(QStringLiteral(__FILE__)).arg(__LINE__).arg(e.Name));
    // Held just for the move, so a reader sees either the whole old list or the whole new one. If
    // two rebuilds overlap, the one that gets here last stays.
    std::lock_guard<std::mutex> lock(Table().Lock);
    Table().Items = std::move(items);
}

// Can be called again: the connection is made once, while the rebuild at the end is repeated on
// each call. InitComponentModelServices calls it as its last step.
void TPropMap::Initialize()
{
    // Without this flag a second call would add a second connection, and each language change
    // would then rebuild the table twice. If connecting throws, the flag stays unset and the next
    // call tries again.
    static std::once_flag once;
    std::call_once(once, [] {
        // The notifier is sender and context at once, so the connection ends with it, and with
        // Qt's default connection type the rebuild runs on the notifier's thread. Other threads
        // may be in a look-up at that moment, which is why the table has a lock.
        QObject::connect(GetLanguageNotifier(), &TLanguageNotifier::LanguageChanged, GetLanguageNotifier(), [] {
            // A failure here must not escape into the notifier's other listeners.
            try {
                TPropMap::Rebuild();
            } catch (const std::exception& e) {
                // After a failed rebuild the panel keeps its former entries, still in the previous
                // language, and the log is the only sign of it.
                TLogger::GetInstance()->Error(QStringLiteral("TPropMap.Rebuild ") + ExceptionMessage(e));
            }
        });
    });
    // Without texts a rebuild would fail its category check, so the table is left empty for the
    // first LanguageChanged to fill. This direct call stands outside the try block above: an
    // exception here reaches the caller of Initialize.
    if (MessageTexts.Snapshot())
        Rebuild();
}

// Gives a copy of the whole list in panel order, repeated names included. The caller may walk it
// without a lock, but it does not follow a later language change and has to be fetched again for
// new titles.
std::vector<TPropMapEntry> TPropMap::GetItems()
{
    std::lock_guard<std::mutex> lock(Table().Lock);
    return Table().Items;
}

// Counts rows, not distinct names: "HCurlyDirection" alone adds 3. The number may be out of date
// once the lock is released, so do not use it as a bound for a list fetched separately.
int TPropMap::Count()
{
    std::lock_guard<std::mutex> lock(Table().Lock);
    return int(Table().Items.size());
}

// Returns the entry with Index 0, by value, so that it stays usable after the lock is released.
TPropMapEntry TPropMap::GetFirstItem()
{
    std::lock_guard<std::mutex> lock(Table().Lock);
    // Calling front() on an empty vector is undefined behaviour, so the empty table, as it is
    // before the first rebuild, is turned into an exception.
    if (Table().Items.empty())
        throw Exception(QStringLiteral("Range check error"));
    return Table().Items.front();
}

// Copies the first entry of that name into AEntry and returns true. On a miss it returns false and
// leaves AEntry as it was, so a caller reusing one variable must look at the result, or it would
// go on with the previous property's data.
bool TPropMap::GetItem(const QString& APropName, TPropMapEntry& AEntry)
{
    std::lock_guard<std::mutex> lock(Table().Lock);
    const TPropMapEntry* e = FindLocked(Table().Items, APropName);
    // The copy has to be made here, while the lock is held: a rebuild on another thread may
    // replace the list as soon as it is released.
    if (e)
        AEntry = *e;
    return e != nullptr;
}

// An empty result means that the name is unknown, since each row of the table names an editor.
// "textcolor" finds "TextColor" and gives "TKvComboColorBox".
QString TPropMap::FindPropControlClassName(const QString& APropName)
{
    std::lock_guard<std::mutex> lock(Table().Lock);
    const TPropMapEntry* e = FindLocked(Table().Items, APropName);
    // The returned string is built before the lock is released, so reading through the pointer is
    // still valid here.
    return e ? e->PropControlClassName : QString();
}

// An unknown name gives false, the same answer as a known property that is not copied with the
// style, such as "Caption". Use GetItem where the difference matters.
bool TPropMap::GetIsSupportStyleCopy(const QString& APropName)
{
    std::lock_guard<std::mutex> lock(Table().Lock);
    const TPropMapEntry* e = FindLocked(Table().Items, APropName);
    return e && e->IsSupportStyleCopy;
}
