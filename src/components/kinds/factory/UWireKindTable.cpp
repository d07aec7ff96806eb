/*
 * Ties the component type identifiers that pages store to the code that creates the components.
 * One array gives the identifiers with their class names in a fixed order, and one hash gives a
 * creator function for an identifier. WireKindTable joins the two into rows with a Built flag, and
 * UnbuiltWireKindTypeIDs filters those rows. RegisterWireKinds is the start-up step: it copies the
 * creators from the hash into TWireFactory and hands the sample text, table editor, preview and
 * link bar hooks to the modules that call them. The array and the hash are constant once built, so
 * the order of calls to the three public functions does not change what they return.
 */
#include "components/kinds/factory/UWireKindTable.h"

#include "components/kinds/UWireAbandon.h"
#include "components/kinds/UWireAbandonIcons.h"
#include "components/kinds/UWireAnnotations.h"
#include "components/kinds/UWireArrows.h"
#include "components/kinds/UWireAvatar.h"
#include "components/kinds/UWireGraffiti.h"
#include "components/kinds/UWireAccordion.h"
#include "components/kinds/UWireButtons.h"
#include "components/kinds/UWireCharts.h"
#include "components/kinds/UWireComboBox.h"
#include "components/kinds/UWireDataGrid.h"
#include "components/kinds/UWireCheckBoxes.h"
#include "components/kinds/UWireContainers.h"
#include "components/kinds/UWireContentPanel.h"
#include "components/kinds/UWireScrollArea.h"
#include "components/kinds/UWireScrollView.h"
#include "components/kinds/UWireHotSpots.h"
#include "components/kinds/UWireIconButtons.h"
#include "components/kinds/UWireIcons.h"
#include "components/kinds/UWireImageCarousel.h"
#include "components/kinds/UWireImages.h"
#include "components/kinds/UWireAutoFiller.h"
#include "components/kinds/UWireBars.h"
#include "components/kinds/UWireBarsAndRules.h"
#include "components/kinds/UWireLabels.h"
#include "components/kinds/UWireListMenus.h"
#include "components/kinds/UWireMaster.h"
#include "components/kinds/UWireMobile.h"
#include "components/kinds/UWirePageControls.h"
#include "components/kinds/UWirePageXmlBuild.h"
#include "components/kinds/UWirePickers.h"
#include "components/kinds/UWirePopupPanels.h"
#include "components/kinds/UWireProgress.h"
#include "components/kinds/UWireRepeater.h"
#include "components/kinds/UWireShapes.h"
#include "components/kinds/UWireSiteMap.h"
#include "components/kinds/UWireStackPanels.h"
#include "components/kinds/UWireSliders.h"
#include "components/kinds/UWireStaticPictures.h"
#include "components/kinds/UWireTabBars.h"
#include "components/kinds/UWireSvg.h"
#include "components/kinds/UWireTimer.h"
#include "components/kinds/UWireTree.h"
#include "components/kinds/UWireWindows.h"
#include "components/kinds/shells/UWireShells.h"
#include "components/table/UTableViews.h"
#include "components/table/UWireTable.h"
#include "components/model/UWireFactory.h"
#include "components/model/UWireGroup.h"
#include "components/model/UWireGroupExtensions.h"
#include "components/model/UWireStaticComs.h"
#include "editor/canvas/UWireLinks.h"
#include "editor/canvas/UWirePageWorker.h"

#include <QHash>

namespace {
// One row of the array as plain literals. Both pointers refer to string literals, which live as
// long as the program, so a row owns nothing and the array needs no construction at start-up.
struct TKindTableRow {
    // The key that must match a key of BuiltKindCreators character for character, including case,
    // spaces and brackets. "HorizontalScrollBar" and "VerticalScrollbar" differ in the case of one
    // letter, and each is right as it stands.
    const char* TypeID;
    // A name for readers of the table. The compiler does not compare it with the type given to
    // CreatorOf, so renaming a class or changing its creator means changing this text by hand as
    // well.
    const char* ClassName;
};

// The order of these rows becomes the order of WireKindTable, so a row moved here moves there too.
// The identifiers are stored in pages: correcting a spelling such as "Contexual ActionBar" would
// leave stored pages with an identifier that no row and no creator knows. An identifier often
// differs from its class, as with "Tab" for TWireTabBar beside "Tabs" for TWireAndroidTabs, or
// "Webcam" for TWireAvatar, so neither can be derived from the other. A new kind needs a row here
// and an entry in the hash below.
const TKindTableRow KindTableRows[] = {
    {"__group__", "TWireGroup"},
    {"Master", "TWireMaster"},
    {"PopupPanel", "TWirePopupPanel"},
    {"HoverPanel", "TWireHoverPanel"},
    {"StackPanel", "TWireStackPanel"},
    {"ScrollView", "TWireScrollView"},
    {"Panel", "TWirePanel"},
    {"CanEmptyGroup", "TWireCanEmptyGroup"},
    {"AlertWindow", "TWireAlertWindow"},
    {"PopupMenu", "TWirePopupMenu"},
    {"ImageSlider", "TWireImageSlider"},
    {"SlidingDrawer", "TWireSlidingDrawer"},
    {"PopupPanelContent", "TWirePopupPanelContent"},
    {"ScrollViewContentPanel", "TWireScrollViewPanelContent"},
    {"CompositeComboBox", "TCompositeComboBox"},
    {"Arrow", "TWireArrow"},
    {"Line", "TWireLine"},
    {"Button", "TWireButton"},
    {"Label", "TWireLabel"},
    {"Shape", "TWireShape"},
    {"Menu", "TWireMenu"},
    {"Alert", "TWireAlert"},
    {"HRule", "TWireHRule"},
    {"VRule", "TWireVRule"},
    {"Icon", "TWireIcon"},
    {"Image", "TWireImage"},
    {"Gif", "TWireGif"},
    {"TextInput", "TWireTextInput"},
    {"RedX", "TWireRedX"},
    {"BreadCrumbs", "TWireBreadCrumbs"},
    {"List", "TWireList"},
    {"ToolTip", "TWireTooltip"},
    {"QRCode", "TWireQRCode"},
    {"Link", "TWireALink"},
    {"Switch", "TWireAndroidSwitch"},
    {"Webcam", "TWireAvatar"},
    {"HSplitter", "TWireHSplitter"},
    {"VSplitter", "TWireVSplitter"},
    {"Slider", "TWireSlider"},
    {"TextArea", "TWireTextArea"},
    {"CheckBox", "TWireCheckBox"},
    {"RadioButton", "TWireRadioButton"},
    {"CallOut", "TWireCallOut"},
    {"Calendar", "TWireCalendar"},
    {"Media_Control", "TWireMediaControl"},
    {"ModalScreen", "TWireModalScreen"},
    {"PieChart", "TWirePieChart"},
    {"ScratchOut", "TWireScratchOut"},
    {"CoverFlow", "TWireCoverFlow"},
    {"VolumeSlider", "TWireVolumeSlider"},
    {"VideoPlayer", "TWireVideoPlayer"},
    {"ColorPicker", "TWireColorPicker"},
    {"GroupBox", "TWireGroupBox"},
    {"HorizontalScrollBar", "TWireHorizontalScrollBar"},
    {"VerticalScrollbar", "TWireVerticalScrollbar"},
    {"ProgressBar", "TWireProgressBar"},
    {"BigTitle", "TWireTitle"},
    {"ButtonBar", "TWireButtonBar"},
    {"HCurly", "TWireHCurly"},
    {"VCurly", "TWireVCurly"},
    {"IconButton", "TWireIconButton"},
    {"IconButtonCommon", "TWireIconButtonCommon"},
    {"StickyNote", "TWireStickyNote"},
    {"Map", "TWireMap"},
    {"Search", "TWireSearchBox"},
    {"ComboBox", "TWireComboBox"},
    {"LinkBar", "TWireLinkBar"},
    {"NumericStepper", "TWireNumericStepper"},
    {"VerticalTabBar", "TWireVerticalTabBar"},
    {"DateTimePicker", "TWireDateTimePicker"},
    {"IconLabel", "TWireIconLabel"},
    {"IconLabel2", "TWireIconLabel2"},
    {"IconButton2", "TWireIconButton2"},
    {"AlarmIcon2", "TWireAlarmIcon2"},
    {"MenuBar", "TWireMenuBar"},
    {"Tab", "TWireTabBar"},
    {"RadioButtonGroup", "TWireRadioButtonGroup"},
    {"HSlider", "TWireHSliderEx"},
    {"VSlider", "TWireVSliderEx"},
    {"LetterNavigation", "TWireLetterNavigation"},
    {"LineChart", "TWireLineChart"},
    {"BrowserWindow", "TWireBrowserWindow"},
    {"TextField", "TWireTextField"},
    {"Spinner", "TWireSpinner"},
    {"ScopeBar", "TWireScopeBar"},
    {"IconBar", "TWireIconbar"},
    {"LabelTextInput", "TWireLabelTextInput"},
    {"SiteMap", "TWireSiteMap"},
    {"AlarmIcon", "TWireAlarmIcon"},
    {"TableView", "TWireTableView"},
    {"Graffiti", "TWireGraffiti"},
    {"Tabs", "TWireAndroidTabs"},
    {"Tree", "TWireTreeEx"},
    {"IPad", "TWireIPad"},
    {"TabletPC", "TWireAndroidPad"},
    {"IPhone", "TWireIPhone"},
    {"Phone", "TWireAndroidPhone"},
    {"SwitchIOS", "TWireIosSwitch"},
    {"Avatar(Mobile)", "TWireAvatarMobile"},
    {"StatusBar(IOS)", "TWireIosStatusBar"},
    {"StatusBar(Android)", "TWireAndroidStatusBar"},
    {"NavigationBar", "TWireNavigationBar"},
    {"QuickContact", "TWireQuickContact"},
    {"Keyboard", "TWireKeyboard"},
    {"TimePicker", "TWireTimePicker"},
    {"TimePicker2", "TWireTimePicker2"},
    {"PageControl", "TWirePageControl"},
    {"ColumnChart", "TWireColumnChart"},
    {"Top ActionBar", "TWireTopActionBar"},
    {"Contexual ActionBar", "TWireContextBar"},
    {"TitleWindow", "TWireTitleWindow"},
    {"BarChart", "TWireBarChart"},
    {"Accordion", "TWireAccordion"},
    {"CheckBoxGroup", "TWireCheckBoxGroup"},
    {"PointyButton", "TWirePointyButton"},
    {"Control PopOver", "TWireControlPopOver"},
    {"Subtitle", "TWireSubtitle"},
    {"HotSpot", "TWireHotSpot"},
    {"DataGrid", "TWireDataGrid"},
    {"EditToolbar", "TWireEditToolbar"},
    {"FormattingToolbar", "TWireFormatToolbar"},
    {"Form", "TWireFormComponent"},
    {"CircleProgressBar", "TWireCircleProgresser"},
    {"ScrollArea", "TWireScrollArea"},
    {"ScrollViewPort", "TWireScrollViewPort"},
    {"ContentPanel", "TWireContentPanel"},
    {"ImageCarousel", "TWireImageCarousel"},
    {"ImageBackground", "TWireImageBackground"},
    {"Border", "TWireBorder"},
    {"TopField", "TWireTopField"},
    {"BottomField", "TWireBottomField"},
    {"IPad2", "TWireVectorIPad"},
    {"TabletPC2", "TWireVectorTablet"},
    {"IPhone2", "TWireVectorIPhone"},
    {"Android", "TWireVectorAndroid"},
    {"PageControlEx", "TWirePageControl2"},
    {"ColumnChartEx", "TWireColumnChartEx"},
    {"BarChartEx", "TWireBarChartEx"},
    {"PieChartEx", "TWirePieChartEx"},
    {"LineChartEx", "TWireLineChartEx"},
    {"AvatarEx2", "TWireAvatarEx"},
    {"Repeater", "TWireRepeater"},
    {"RepeaterItem", "TWireRepeaterItem"},
    {"Circle", "TWireCircle"},
    {"Triangle", "TWireTriangle"},
    {"Timer", "TWireTimer"},
    {"Table", "TWireTable"},
    {"Svg", "TWireSvg"}
};

// Makes the creator for one component class. The class is a template argument, so it is fixed when
// the hash is compiled, and a class whose header is not included above fails to build instead of
// failing when a page is loaded. Calling CreatorOf creates no component; that happens when the
// returned function is called.
template <typename T>
TWireFactory::TCreator CreatorOf()
{
    // The lambda captures nothing, so it holds no state and stays valid after CreatorOf has
    // returned. Its declared return type is the base pointer, which gives creators of different
    // classes the one signature that the hash can store.
    return [](TWireGroup* p, const QString& id, IPageWorkerLayer* l, int z) -> TWireComponent* {
        // The four arguments pass through unchanged and in the same order. What a class needs
        // beyond them cannot come through here, as the signature is shared by the whole hash.
        return CreateWireComponent<T>(p, id, l, z);
    };
}

// The one list of built kinds: a kind joins the factory by its line here.
const QHash<QString, TWireFactory::TCreator>& BuiltKindCreators()
{
    // Built on the first call and constant from then on, which lets callers keep the returned
    // reference and iterate over it. A QHash keeps one value for a key: with two entries for the
    // same identifier the later one would replace the earlier without any message. Its iteration
    // order is unspecified, so the order of the lines here has no effect, unlike the order of
    // KindTableRows. An entry whose key has no row in that array is still registered with the
    // factory, but neither WireKindTable nor UnbuiltWireKindTypeIDs can show it.
    static const QHash<QString, TWireFactory::TCreator> creators{
        {QStringLiteral("__group__"), CreatorOf<TWireGroup>()},
        {QStringLiteral("CanEmptyGroup"), CreatorOf<TWireCanEmptyGroup>()},
        {QStringLiteral("Border"), CreatorOf<TWireBorder>()},
        {QStringLiteral("Label"), CreatorOf<TWireLabel>()},
        {QStringLiteral("TextInput"), CreatorOf<TWireTextInput>()},
        {QStringLiteral("TextArea"), CreatorOf<TWireTextArea>()},
        {QStringLiteral("LabelTextInput"), CreatorOf<TWireLabelTextInput>()},
        {QStringLiteral("Button"), CreatorOf<TWireButton>()},
        {QStringLiteral("RadioButton"), CreatorOf<TWireRadioButton>()},
        {QStringLiteral("RadioButtonGroup"), CreatorOf<TWireRadioButtonGroup>()},
        {QStringLiteral("Shape"), CreatorOf<TWireShape>()},
        {QStringLiteral("Circle"), CreatorOf<TWireCircle>()},
        {QStringLiteral("Triangle"), CreatorOf<TWireTriangle>()},
        {QStringLiteral("Image"), CreatorOf<TWireImage>()},
        {QStringLiteral("CoverFlow"), CreatorOf<TWireCoverFlow>()},
        {QStringLiteral("Gif"), CreatorOf<TWireGif>()},
        {QStringLiteral("Master"), CreatorOf<TWireMaster>()},
        {QStringLiteral("List"), CreatorOf<TWireList>()},
        {QStringLiteral("Menu"), CreatorOf<TWireMenu>()},
        {QStringLiteral("MenuBar"), CreatorOf<TWireMenuBar>()},
        {QStringLiteral("LinkBar"), CreatorOf<TWireLinkBar>()},
        {QStringLiteral("ButtonBar"), CreatorOf<TWireButtonBar>()},
        {QStringLiteral("BreadCrumbs"), CreatorOf<TWireBreadCrumbs>()},
        {QStringLiteral("HotSpot"), CreatorOf<TWireHotSpot>()},
        {QStringLiteral("Link"), CreatorOf<TWireALink>()},
        {QStringLiteral("ToolTip"), CreatorOf<TWireTooltip>()},
        {QStringLiteral("ModalScreen"), CreatorOf<TWireModalScreen>()},
        {QStringLiteral("Alert"), CreatorOf<TWireAlert>()},
        {QStringLiteral("ProgressBar"), CreatorOf<TWireProgressBar>()},
        {QStringLiteral("CircleProgressBar"), CreatorOf<TWireCircleProgresser>()},
        {QStringLiteral("NumericStepper"), CreatorOf<TWireNumericStepper>()},
        {QStringLiteral("DateTimePicker"), CreatorOf<TWireDateTimePicker>()},
        {QStringLiteral("ColorPicker"), CreatorOf<TWireColorPicker>()},
        {QStringLiteral("Search"), CreatorOf<TWireSearchBox>()},
        {QStringLiteral("SiteMap"), CreatorOf<TWireSiteMap>()},
        {QStringLiteral("PageControl"), CreatorOf<TWirePageControl>()},
        {QStringLiteral("PageControlEx"), CreatorOf<TWirePageControl2>()},
        {QStringLiteral("Timer"), CreatorOf<TWireTimer>()},
        {QStringLiteral("CheckBox"), CreatorOf<TWireCheckBox>()},
        {QStringLiteral("CheckBoxGroup"), CreatorOf<TWireCheckBoxGroup>()},
        {QStringLiteral("Tab"), CreatorOf<TWireTabBar>()},
        {QStringLiteral("VerticalTabBar"), CreatorOf<TWireVerticalTabBar>()},
        {QStringLiteral("HSlider"), CreatorOf<TWireHSliderEx>()},
        {QStringLiteral("VSlider"), CreatorOf<TWireVSliderEx>()},
        {QStringLiteral("QRCode"), CreatorOf<TWireQRCode>()},
        {QStringLiteral("Calendar"), CreatorOf<TWireCalendar>()},
        {QStringLiteral("VolumeSlider"), CreatorOf<TWireVolumeSlider>()},
        {QStringLiteral("VideoPlayer"), CreatorOf<TWireVideoPlayer>()},
        {QStringLiteral("Media_Control"), CreatorOf<TWireMediaControl>()},
        {QStringLiteral("Map"), CreatorOf<TWireMap>()},
        {QStringLiteral("EditToolbar"), CreatorOf<TWireEditToolbar>()},
        {QStringLiteral("FormattingToolbar"), CreatorOf<TWireFormatToolbar>()},
        {QStringLiteral("StickyNote"), CreatorOf<TWireStickyNote>()},
        {QStringLiteral("Arrow"), CreatorOf<TWireArrow>()},
        {QStringLiteral("Line"), CreatorOf<TWireLine>()},
        {QStringLiteral("Graffiti"), CreatorOf<TWireGraffiti>()},
        {QStringLiteral("CallOut"), CreatorOf<TWireCallOut>()},
        {QStringLiteral("HCurly"), CreatorOf<TWireHCurly>()},
        {QStringLiteral("VCurly"), CreatorOf<TWireVCurly>()},
        {QStringLiteral("RedX"), CreatorOf<TWireRedX>()},
        {QStringLiteral("ScratchOut"), CreatorOf<TWireScratchOut>()},
        {QStringLiteral("Tree"), CreatorOf<TWireTreeEx>()},
        {QStringLiteral("Accordion"), CreatorOf<TWireAccordion>()},
        {QStringLiteral("TitleWindow"), CreatorOf<TWireTitleWindow>()},
        {QStringLiteral("BrowserWindow"), CreatorOf<TWireBrowserWindow>()},
        {QStringLiteral("GroupBox"), CreatorOf<TWireGroupBox>()},
        {QStringLiteral("HSplitter"), CreatorOf<TWireHSplitter>()},
        {QStringLiteral("VSplitter"), CreatorOf<TWireVSplitter>()},
        {QStringLiteral("HorizontalScrollBar"), CreatorOf<TWireHorizontalScrollBar>()},
        {QStringLiteral("VerticalScrollbar"), CreatorOf<TWireVerticalScrollbar>()},
        {QStringLiteral("HRule"), CreatorOf<TWireHRule>()},
        {QStringLiteral("VRule"), CreatorOf<TWireVRule>()},
        {QStringLiteral("Svg"), CreatorOf<TWireSvg>()},
        {QStringLiteral("Icon"), CreatorOf<TWireIcon>()},
        {QStringLiteral("IconButton"), CreatorOf<TWireIconButton>()},
        {QStringLiteral("IconLabel"), CreatorOf<TWireIconLabel>()},
        {QStringLiteral("AlarmIcon"), CreatorOf<TWireAlarmIcon>()},
        {QStringLiteral("Webcam"), CreatorOf<TWireAvatar>()},
        {QStringLiteral("Table"), CreatorOf<TWireTable>()},
        {QStringLiteral("ColumnChartEx"), CreatorOf<TWireColumnChartEx>()},
        {QStringLiteral("BarChartEx"), CreatorOf<TWireBarChartEx>()},
        {QStringLiteral("PieChartEx"), CreatorOf<TWirePieChartEx>()},
        {QStringLiteral("LineChartEx"), CreatorOf<TWireLineChartEx>()},
        {QStringLiteral("ColumnChart"), CreatorOf<TWireColumnChart>()},
        {QStringLiteral("BarChart"), CreatorOf<TWireBarChart>()},
        {QStringLiteral("PieChart"), CreatorOf<TWirePieChart>()},
        {QStringLiteral("LineChart"), CreatorOf<TWireLineChart>()},
        {QStringLiteral("DataGrid"), CreatorOf<TWireDataGrid>()},
        {QStringLiteral("CompositeComboBox"), CreatorOf<TCompositeComboBox>()},
        {QStringLiteral("Panel"), CreatorOf<TWirePanel>()},
        {QStringLiteral("TopField"), CreatorOf<TWireTopField>()},
        {QStringLiteral("BottomField"), CreatorOf<TWireBottomField>()},
        {QStringLiteral("ScrollView"), CreatorOf<TWireScrollView>()},
        {QStringLiteral("ScrollArea"), CreatorOf<TWireScrollArea>()},
        {QStringLiteral("ContentPanel"), CreatorOf<TWireContentPanel>()},
        {QStringLiteral("ScrollViewPort"), CreatorOf<TWireScrollViewPort>()},
        {QStringLiteral("ScrollViewContentPanel"), CreatorOf<TWireScrollViewPanelContent>()},
        {QStringLiteral("StatusBar(IOS)"), CreatorOf<TWireIosStatusBar>()},
        {QStringLiteral("StatusBar(Android)"), CreatorOf<TWireAndroidStatusBar>()},
        {QStringLiteral("NavigationBar"), CreatorOf<TWireNavigationBar>()},
        {QStringLiteral("Keyboard"), CreatorOf<TWireKeyboard>()},
        {QStringLiteral("Switch"), CreatorOf<TWireAndroidSwitch>()},
        {QStringLiteral("SwitchIOS"), CreatorOf<TWireIosSwitch>()},
        {QStringLiteral("Slider"), CreatorOf<TWireSlider>()},
        {QStringLiteral("Spinner"), CreatorOf<TWireSpinner>()},
        {QStringLiteral("Avatar(Mobile)"), CreatorOf<TWireAvatarMobile>()},
        {QStringLiteral("QuickContact"), CreatorOf<TWireQuickContact>()},
        {QStringLiteral("TimePicker"), CreatorOf<TWireTimePicker>()},
        {QStringLiteral("TimePicker2"), CreatorOf<TWireTimePicker2>()},
        {QStringLiteral("ScopeBar"), CreatorOf<TWireScopeBar>()},
        {QStringLiteral("Tabs"), CreatorOf<TWireAndroidTabs>()},
        {QStringLiteral("Control PopOver"), CreatorOf<TWireControlPopOver>()},
        {QStringLiteral("TextField"), CreatorOf<TWireTextField>()},
        {QStringLiteral("PointyButton"), CreatorOf<TWirePointyButton>()},
        {QStringLiteral("Top ActionBar"), CreatorOf<TWireTopActionBar>()},
        {QStringLiteral("Contexual ActionBar"), CreatorOf<TWireContextBar>()},
        {QStringLiteral("LetterNavigation"), CreatorOf<TWireLetterNavigation>()},
        {QStringLiteral("TableView"), CreatorOf<TWireTableView>()},
        {QStringLiteral("IPad2"), CreatorOf<TWireVectorIPad>()},
        {QStringLiteral("TabletPC2"), CreatorOf<TWireVectorTablet>()},
        {QStringLiteral("IPhone2"), CreatorOf<TWireVectorIPhone>()},
        {QStringLiteral("Android"), CreatorOf<TWireVectorAndroid>()},
        {QStringLiteral("IPad"), CreatorOf<TWireIPad>()},
        {QStringLiteral("TabletPC"), CreatorOf<TWireAndroidPad>()},
        {QStringLiteral("IPhone"), CreatorOf<TWireIPhone>()},
        {QStringLiteral("Phone"), CreatorOf<TWireAndroidPhone>()},
        {QStringLiteral("BigTitle"), CreatorOf<TWireTitle>()},
        {QStringLiteral("Subtitle"), CreatorOf<TWireSubtitle>()},
        {QStringLiteral("Form"), CreatorOf<TWireFormComponent>()},
        {QStringLiteral("ComboBox"), CreatorOf<TWireComboBox>()},
        {QStringLiteral("AvatarEx2"), CreatorOf<TWireAvatarEx>()},
        {QStringLiteral("PopupPanelContent"), CreatorOf<TWirePopupPanelContent>()},
        {QStringLiteral("PopupPanel"), CreatorOf<TWirePopupPanel>()},
        {QStringLiteral("HoverPanel"), CreatorOf<TWireHoverPanel>()},
        {QStringLiteral("AlertWindow"), CreatorOf<TWireAlertWindow>()},
        {QStringLiteral("PopupMenu"), CreatorOf<TWirePopupMenu>()},
        {QStringLiteral("SlidingDrawer"), CreatorOf<TWireSlidingDrawer>()},
        {QStringLiteral("StackPanel"), CreatorOf<TWireStackPanel>()},
        {QStringLiteral("ImageSlider"), CreatorOf<TWireImageSlider>()},
        {QStringLiteral("IconBar"), CreatorOf<TWireIconbar>()},
        {QStringLiteral("IconButtonCommon"), CreatorOf<TWireIconButtonCommon>()},
        {QStringLiteral("IconLabel2"), CreatorOf<TWireIconLabel2>()},
        {QStringLiteral("IconButton2"), CreatorOf<TWireIconButton2>()},
        {QStringLiteral("AlarmIcon2"), CreatorOf<TWireAlarmIcon2>()},
        {QStringLiteral("ImageCarousel"), CreatorOf<TWireImageCarousel>()},
        {QStringLiteral("ImageBackground"), CreatorOf<TWireImageBackground>()},
        {QStringLiteral("Repeater"), CreatorOf<TWireRepeater>()},
        {QStringLiteral("RepeaterItem"), CreatorOf<TWireRepeaterItem>()},
    };
    return creators;
}
} // namespace

// Returns the joined rows by reference to a static list, so a caller may hold the reference for
// the rest of the run. The function does not depend on RegisterWireKinds: Built tells whether a
// creator exists in the hash, not whether it has been handed to the factory yet.
const QList<TWireKindRow>& WireKindTable()
{
    // The lambda is called on the spot and runs once, at the first call of the function; the
    // language makes other threads wait until it has finished. Filling a local list first lets the
    // static be const. It also means that the Built flags are worked out a single time, which
    // suffices because the hash does not change.
    static const QList<TWireKindRow> table = [] {
        QList<TWireKindRow> rows;
        for (const TKindTableRow& r : KindTableRows) {
            // The literals are read as Latin-1, while the hash keys are made by QStringLiteral.
            // For plain ASCII the two give equal strings. A character beyond ASCII could decode
            // differently on the two sides, and contains would then answer false for a kind that
            // does have a creator.
            const QString id = QString::fromLatin1(r.TypeID);
            // Looks the identifier up rather than storing a flag in the array, so the flag cannot
            // drift from the hash. For "Tab" the row becomes "Tab", "TWireTabBar" and true,
            // because the hash has an entry for "Tab". Take that entry out and the row stays in
            // its place with false.
            rows.append({id, QString::fromLatin1(r.ClassName), BuiltKindCreators().contains(id)});
        }
        return rows;
    }();
    return table;
}

// Has to run before pages are loaded or components are made by identifier, since until then the
// factory has received no creators from here. The hooks below point the same way as the creators:
// this code knows the concrete kinds and gives the other modules functions to call. The lambdas
// capture nothing, so no object has to be kept alive for them after this function returns.
void RegisterWireKinds()
{
    // New text areas take their sample paragraph from the filler text.
    SetWireSampleTextSource([] { return TWireAutoFillTexter::MakeText(); });
    // Walks the hash and not the table, so an identifier without a creator is simply left out and
    // needs no test here. The order of registration is unspecified and may differ between runs, so
    // nothing may rely on one kind being registered before another. The constant iterators read
    // the shared hash in place without copying it.
    for (auto it = BuiltKindCreators().constBegin(); it != BuiltKindCreators().constEnd(); ++it)
        TWireFactory::RegisterComponentClass(it.key(), it.value());
    // A selected table is edited in place through its overlay.
    RegisterTableEditor();
    // The run loads pages with their included pages and masters expanded.
    RegisterPreviewPageXmlBuilder([](TWirePage* APage) { return BuildPreviewPageXML(APage); });
    // Where the canvas may put the link drag bars of a selected component.
    RegisterLinkBarRulesProvider([](const TWireComponent* ACom) {
        // Starts from the defaults of the struct and fills in what the casts find. A null
        // component makes each of the casts below yield null, so the four cast flags become false
        // and the two InvalidOver flags keep their defaults. The result consists of plain flags,
        // so code that reads it needs none of the kind headers.
        TLinkBarComRules rules;
        // A dynamic_cast also succeeds for a class derived from the one named, so a new kind that
        // inherits from TWireComboBox gets the combo box rule without a change here. The same
        // holds for the two tests after it.
        rules.IsComboBox = dynamic_cast<const TWireComboBox*>(ACom) != nullptr;
        rules.IsTopActionBar = dynamic_cast<const TWireTopActionBar*>(ACom) != nullptr;
        rules.IsMaster = dynamic_cast<const TWireMaster*>(ACom) != nullptr;
        // Tests for an interface instead of a concrete kind. A component class gains this flag by
        // implementing IAssistToolbarCom, and this function does not have to learn its name.
        rules.HasAssistToolbar = dynamic_cast<const IAssistToolbarCom*>(ACom) != nullptr;
        // Here implementing the interface is not the answer in itself: the component is asked, and
        // it may reply true or false according to its state at that moment. The flags are
        // therefore worked out again at each call of the provider, and a caller that stores them
        // could hold an outdated answer.
        if (const auto* top = dynamic_cast<const IInvalidDragButtonOverTopRule*>(ACom))
            rules.InvalidOverTop = top->IsInvalidDragButtonOverTop();
        // Asked separately from the top rule because they are two interfaces. A component may
        // implement one, both or neither, and the flag of the one it lacks keeps its default.
        if (const auto* right = dynamic_cast<const IInvalidDragButtonOverRightRule*>(ACom))
            rules.InvalidOverRight = right->IsInvalidDragButtonOverRight();
        // Returned by value, so the flags do not refer back to the component and stay readable
        // after it is gone.
        return rules;
    });
}

// Gives the gap between the two lists in table order. As they stand, each row of the array has an
// entry in the hash, so the result is an empty list; it fills again as soon as a row is added
// without its creator.
QStringList UnbuiltWireKindTypeIDs()
{
    QStringList ids;
    // Reads the Built flag and does not ask the factory, so the answer is the same before and
    // after RegisterWireKinds has run. An entry found in the hash alone does not appear, since the
    // loop goes over rows.
    for (const TWireKindRow& r : WireKindTable())
        if (!r.Built)
            ids << r.TypeID;
    return ids;
}
