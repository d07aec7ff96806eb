/*
 * Declares a tree of QObjects whose Q_PROPERTY entries tell the serializer what is stored:
 * TAppOption at the root, TAppBase sections below it, and key lists below some of the sections.
 * Building the root builds its sections as children and then resets them; loading fills the fields
 * after that. The main thread works on the live object, while worker threads take a
 * TComponentOptions snapshot, which changes for new readers when one is published. A new setting
 * needs its field, its property and, unless a reset should keep it, a line in
 * RestoreDefaultOption.
 */
#pragma once
// All user settings: the options object, its sections, and their file "options2.wfo" (JSON)
// in the user data folder. The rest of the program reads and writes the public fields of
// GetAppOption() directly; nothing is written until Save.
//
// Each section is one JSON object under its element name; the members are the fields below,
// stored under their own names (spelling included, it is the file format). Defaults are set
// where the fields are declared and by RestoreDefaultOption; a field that a reset keeps is
// only initialised here.
#include "Tavren/UWireTypes.h"
#include "PCommon/Consts/UWireInteractiveTypes.h"
#include "Tavren/Serial/Tavren.RttiUtils.h"
#include <QObject>
#include <QPointF>
#include <QSize>
#include <QString>
#include <memory>

namespace OptionTypes {
// Gives the namespace a meta-object of its own, which Q_ENUM_NS needs for enums declared outside a
// class. The using lines below bring the type names into the global scope, so fields can name them
// without the prefix.
Q_NAMESPACE
enum class TProxyType { PtNone, PtHttpProxy, PtSocksProxy };
// Registers the names and values of the enumerators. Code that works through the meta-object, as
// the serializer does, sees both, so renaming or reordering enumerators can change how stored
// settings are read. The same holds for the enums that follow.
Q_ENUM_NS(TProxyType)
enum class TLibsExpandState { esNormal, esMin, esMax };
Q_ENUM_NS(TLibsExpandState)
enum class TFlowChartShowMode { smAutoLineWarp, smFixedRowPageSize };
Q_ENUM_NS(TFlowChartShowMode)
enum class TShowLinkLineMode { lmShowAll, lmShowSelectPage, lmNone };
Q_ENUM_NS(TShowLinkLineMode)
enum class TShellStyle { sSimulation, sWireframe };
Q_ENUM_NS(TShellStyle)
} // namespace OptionTypes
// TProxyType stays inside its namespace: the request layer has a type of that name too.
using OptionTypes::TLibsExpandState;
using OptionTypes::TFlowChartShowMode;
using OptionTypes::TShowLinkLineMode;
using OptionTypes::TShellStyle;

// The mode of a reset: a new object, or the user's "restore defaults" (some values survive).
enum class TOptions { opInitialize, opRestoreDefault };

// Common base of the options object and its sections, so that one virtual call can reset any of
// them. The inherited QObject constructors take the parent, which deletes the section with itself.
// It declares no properties: what is stored comes from the derived classes.
class TAppBase : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;
    // Does nothing, so a section without an override keeps its values in both modes. TProxyData,
    // TAssetsData, TMainLayoutData, TMindMapData, TTemplateData and TVexoData rely on this: a
    // user's reset leaves them as they were, and a new object gets their values from the
    // initializers alone.
    virtual void RestoreDefaultOption(TOptions AMode) { Q_UNUSED(AMode); }
};

// A remembered text per key (per team, per project, per type), in insertion order.
class TMapBean : public QObject {
    Q_OBJECT
    Q_PROPERTY(QString Key MEMBER Key)
    Q_PROPERTY(QString Value MEMBER Value)
public:
    // Q_INVOKABLE lets the pair be created through the meta-object, which is how code that knows
    // the type at run time only can build one. The parent defaults to null so that no argument is
    // required.
    Q_INVOKABLE explicit TMapBean(QObject* AParent = nullptr) : QObject(AParent) {}
    // Compared exactly, case included. Nothing here keeps keys unique: Add accepts a second pair
    // with the same key, Get then answers from the first one, and Push writes to both.
    QString Key;
    QString Value;
};

// A small map kept as a list, searched from the front on each Get and Push, so the time grows with
// the number of pairs. Code that fills it through Push has one pair per key; pairs put in by Add
// are taken as they come. Items must be TMapBean objects, because the search casts them without a
// check.
class TMapEntity : public TTavrenObjectList {
    Q_OBJECT
public:
    Q_INVOKABLE explicit TMapEntity(QObject* AParent = nullptr) : TTavrenObjectList(AParent) {}
    // Appends without looking at the key, unlike Push. Being invokable and typed, it can be found
    // through the meta-object along with the item class it takes.
    Q_INVOKABLE void Add(TMapBean* AItem) { Append(AItem); }
    // The cast is a checked one, so an item of another class gives null, where the search in Get
    // would take it for a TMapBean.
    TMapBean* At(int AIndex) const { return qobject_cast<TMapBean*>(Item(AIndex)); }
    // The value of the first pair with the key; empty when none.
    QString Get(const QString& AKey) const;
    // Sets every pair with the key, or appends one.
    void Push(const QString& AKey, const QString& AValue);
};

// Remembered flags of which only those that differ from DefaultValue are stored.
class TMapBooleanBean : public QObject {
    Q_OBJECT
    Q_PROPERTY(QString Key MEMBER Key)
    Q_PROPERTY(bool Value MEMBER Value)
public:
    Q_INVOKABLE explicit TMapBooleanBean(QObject* AParent = nullptr) : QObject(AParent) {}
    QString Key;
    // The initial value before a loader or Push sets it. In a list whose DefaultValue is true, the
    // pairs stored by Push hold false.
    bool Value = false;
};

// Stores the exceptions alone, which keeps the list short when most flags have their default. With
// DefaultValue true, three categories of which one is switched off give a single pair. Switching
// it on again removes the pair, so the list is empty once more.
class TMapBoolean : public TTavrenObjectList {
    Q_OBJECT
public:
    // Leaves DefaultValue at its initializer, false. This is the form the meta-object can call;
    // the one below is for owners that choose the default themselves.
    Q_INVOKABLE explicit TMapBoolean(QObject* AParent = nullptr) : TTavrenObjectList(AParent) {}
    // The owner states the default when it builds the list, because the file does not carry it. It
    // has to be the same on each run: the stored pairs were chosen by comparing with it, and an
    // absent key says nothing beyond "was the default".
    TMapBoolean(bool ADefaultValue, QObject* AParent) : TTavrenObjectList(AParent), DefaultValue(ADefaultValue) {}
    Q_INVOKABLE void Add(TMapBooleanBean* AItem) { Append(AItem); }
    TMapBooleanBean* At(int AIndex) const { return qobject_cast<TMapBooleanBean*>(Item(AIndex)); }
    // The value of the first pair with the key; true when none has it.
    bool Get(const QString& AKey) const;
    // The default removes the key's first pair; any other value is set or appended.
    void Push(const QString& AKey, bool AValue);

    // A plain field without a Q_PROPERTY, which keeps it out of the file. Push compares with it;
    // Get does not read it and answers true for an absent key. The one list of this type here,
    // PropPanelCategoryExpandState, is built with true, so both agree.
    bool DefaultValue = false; // not stored
};

// The page last open in a project.
class TLastOpenPage : public QObject {
    Q_OBJECT
    Q_PROPERTY(QString ProjectID MEMBER ProjectID)
    Q_PROPERTY(QString PageID MEMBER PageID)
public:
    Q_INVOKABLE explicit TLastOpenPage(QObject* AParent = nullptr) : QObject(AParent) {}
    QString ProjectID;
    QString PageID;
};

// A list of its own rather than a TMapEntity, so its items have their own member names in the
// file. It offers no search by project: callers walk it through At. Add does not look for an entry
// with the same ProjectID, so a caller that wants one entry per project must update the existing
// one.
class TLastOpenPageList : public TTavrenObjectList {
    Q_OBJECT
public:
    Q_INVOKABLE explicit TLastOpenPageList(QObject* AParent = nullptr) : TTavrenObjectList(AParent) {}
    Q_INVOKABLE void Add(TLastOpenPage* AItem) { Append(AItem); }
    TLastOpenPage* At(int AIndex) const { return qobject_cast<TLastOpenPage*>(Item(AIndex)); }
};

// Settings that a user's reset does not change: there is no override, so the call from TAppOption
// ends in the empty base version. The values are plain properties like those of the other sections
// and are written to the same file as text, ProxyPassword included.
class TProxyData final : public TAppBase {
    Q_OBJECT
    Q_PROPERTY(OptionTypes::TProxyType ProxyType MEMBER ProxyType)
    Q_PROPERTY(int ProxyPort MEMBER ProxyPort)
    Q_PROPERTY(QString ProxyIpAdress MEMBER ProxyIpAdress)
    Q_PROPERTY(QString ProxyUsername MEMBER ProxyUsername)
    Q_PROPERTY(QString ProxyPassword MEMBER ProxyPassword)
public:
    Q_INVOKABLE explicit TProxyData(QObject* AParent = nullptr);

    // The empty braces give the enumerator with value 0, here PtNone. The namespace must be
    // written out in the property as well as in the field, since another type has the short name.
    OptionTypes::TProxyType ProxyType{};
    int ProxyPort = 0;
    QString ProxyIpAdress;
    QString ProxyUsername;
    QString ProxyPassword;
};

// Each field goes back to its initializer on a reset, in both modes. A user who restores the
// defaults therefore loses the three remembered texts as well as the switch.
class TUpdateData final : public TAppBase {
    Q_OBJECT
    Q_PROPERTY(bool IsCheckUpdate MEMBER IsCheckUpdate)
    Q_PROPERTY(QString NoneAlertVersion MEMBER NoneAlertVersion)
    Q_PROPERTY(QString MajorAlreadyDownloadVersion MEMBER MajorAlreadyDownloadVersion)
    Q_PROPERTY(QString MajorAlreadyDownloadPath MEMBER MajorAlreadyDownloadPath)
public:
    Q_INVOKABLE explicit TUpdateData(QObject* AParent = nullptr);
    void RestoreDefaultOption(TOptions AMode) override;

    bool IsCheckUpdate = true;
    QString NoneAlertVersion;
    QString MajorAlreadyDownloadVersion;
    QString MajorAlreadyDownloadPath;
};

// The reset covers the whole section. QPointF() is (0, 0), so the initializer of DragBlockPoint
// and the reset agree although they are written differently.
class TMobileData final : public TAppBase {
    Q_OBJECT
    Q_PROPERTY(QString PreviewID MEMBER PreviewID)
    Q_PROPERTY(QPointF DragBlockPoint MEMBER DragBlockPoint)
    Q_PROPERTY(int ProjectTabIndex MEMBER ProjectTabIndex)
    Q_PROPERTY(bool IsShowPreviewCodeHelp MEMBER IsShowPreviewCodeHelp)
public:
    Q_INVOKABLE explicit TMobileData(QObject* AParent = nullptr);
    void RestoreDefaultOption(TOptions AMode) override;

    QString PreviewID;
    QPointF DragBlockPoint;
    int ProjectTabIndex = 0;
    bool IsShowPreviewCodeHelp = true;
};

// The largest group of switches among the sections. Names beginning with IsApp, IsPic, IsHtml and
// IsTree keep similar choices apart, so changing one of them has no effect on its namesakes.
// Defaults stand twice, here and in RestoreDefaultOption; inside a TAppOption the reset runs last,
// so its value counts. If PicPictureQuality were raised to 90 here alone, new options would still
// have 80.
class TExportData final : public TAppBase {
    Q_OBJECT
    Q_PROPERTY(bool IsAppScopeAll MEMBER IsAppScopeAll)
    Q_PROPERTY(bool IsAppScopeSelectedPromptAgain MEMBER IsAppScopeSelectedPromptAgain)
    Q_PROPERTY(bool IsAppAfterOpenFolder MEMBER IsAppAfterOpenFolder)
    Q_PROPERTY(QString AppTargetDir MEMBER AppTargetDir)
    Q_PROPERTY(bool IsAppExportMacApp MEMBER IsAppExportMacApp)
    Q_PROPERTY(bool IsAppExportWinApp MEMBER IsAppExportWinApp)
    Q_PROPERTY(bool IsAppExportLinuxApp MEMBER IsAppExportLinuxApp)
    Q_PROPERTY(bool IsAppShowControllerPanel MEMBER IsAppShowControllerPanel)
    Q_PROPERTY(bool IsAppShowPreviewTools MEMBER IsAppShowPreviewTools)
    Q_PROPERTY(QString PicTargetDir MEMBER PicTargetDir)
    Q_PROPERTY(int PicZoomScale MEMBER PicZoomScale)
    Q_PROPERTY(bool PicIsCustomSize MEMBER PicIsCustomSize)
    Q_PROPERTY(int PicCustomSize MEMBER PicCustomSize)
    Q_PROPERTY(bool IsPicTransparent MEMBER IsPicTransparent)
    Q_PROPERTY(bool IsPicAfterOpenFolder MEMBER IsPicAfterOpenFolder)
    Q_PROPERTY(bool IsPicDisplayEquipment MEMBER IsPicDisplayEquipment)
    Q_PROPERTY(bool IsPicAddPageNumber MEMBER IsPicAddPageNumber)
    Q_PROPERTY(bool IsAutoSortPageNumber MEMBER IsAutoSortPageNumber)
    Q_PROPERTY(bool IsPicAllProject MEMBER IsPicAllProject)
    Q_PROPERTY(bool IsPicAddBorder MEMBER IsPicAddBorder)
    Q_PROPERTY(bool IsPicIncludeChildPage MEMBER IsPicIncludeChildPage)
    Q_PROPERTY(bool IsPicOverrideSavePicture MEMBER IsPicOverrideSavePicture)
    Q_PROPERTY(bool IsPicEffectiveArea MEMBER IsPicEffectiveArea)
    Q_PROPERTY(int PicMarginLeft MEMBER PicMarginLeft)
    Q_PROPERTY(int PicMarginRight MEMBER PicMarginRight)
    Q_PROPERTY(int PicMarginTop MEMBER PicMarginTop)
    Q_PROPERTY(int PicMarginBottom MEMBER PicMarginBottom)
    Q_PROPERTY(bool IsPicIncludeOutComs MEMBER IsPicIncludeOutComs)
    Q_PROPERTY(bool IsPicIncludeCommentComs MEMBER IsPicIncludeCommentComs)
    Q_PROPERTY(QString PicPictureExtension MEMBER PicPictureExtension)
    Q_PROPERTY(int PicPictureQuality MEMBER PicPictureQuality)
    Q_PROPERTY(bool IsHtmlCompressZip MEMBER IsHtmlCompressZip)
    Q_PROPERTY(TAlphaColor HtmlBackgroundColor MEMBER HtmlBackgroundColor)
    Q_PROPERTY(bool IsHtmlAfterOpenFolder MEMBER IsHtmlAfterOpenFolder)
    Q_PROPERTY(bool IsHtmlShowControllerPanel MEMBER IsHtmlShowControllerPanel)
    Q_PROPERTY(bool IsHtmlShowPreviewTools MEMBER IsHtmlShowPreviewTools)
    Q_PROPERTY(bool IsHtmlShowIOSGuide MEMBER IsHtmlShowIOSGuide)
    Q_PROPERTY(bool IsHtmlShowQRCode MEMBER IsHtmlShowQRCode)
    Q_PROPERTY(QString HtmlTargetDir MEMBER HtmlTargetDir)
    Q_PROPERTY(QString HtmlShellOS MEMBER HtmlShellOS)
    Q_PROPERTY(QString HtmlBrowserIcon MEMBER HtmlBrowserIcon)
    Q_PROPERTY(bool IsHtmlShowInvitationInfo MEMBER IsHtmlShowInvitationInfo)
    Q_PROPERTY(bool IsHtmlShowAllPageNode MEMBER IsHtmlShowAllPageNode)
    Q_PROPERTY(bool IsHtmlScopeAll MEMBER IsHtmlScopeAll)
    Q_PROPERTY(bool IsTreeAfterOpenFolder MEMBER IsTreeAfterOpenFolder)
    Q_PROPERTY(bool IsTreeAfterOpenFile MEMBER IsTreeAfterOpenFile)
    Q_PROPERTY(bool IsShowHideNode MEMBER IsShowHideNode)
    Q_PROPERTY(bool IsShowNodeParentHidden MEMBER IsShowNodeParentHidden)
    Q_PROPERTY(TProjectTreeScope TreeExportScope MEMBER TreeExportScope)
    Q_PROPERTY(TAlphaColor TreeBackgroundColor MEMBER TreeBackgroundColor)
    Q_PROPERTY(bool IsTreeShowBackgrondColor MEMBER IsTreeShowBackgrondColor)
    Q_PROPERTY(int TreeBackgroundTheme MEMBER TreeBackgroundTheme)
    Q_PROPERTY(bool IsTreeGradient MEMBER IsTreeGradient)
public:
    Q_INVOKABLE explicit TExportData(QObject* AParent = nullptr);
    void RestoreDefaultOption(TOptions AMode) override;

    bool IsAppScopeAll = true;
    bool IsAppScopeSelectedPromptAgain = true;
    bool IsAppAfterOpenFolder = true;
    QString AppTargetDir;
    bool IsAppExportMacApp = true;
    bool IsAppExportWinApp = true;
    bool IsAppExportLinuxApp = true;
    bool IsAppShowControllerPanel = true;
    bool IsAppShowPreviewTools = true;
    QString PicTargetDir;
    int PicZoomScale = 0;
    // This field and PicCustomSize are not in RestoreDefaultOption, so a user's reset keeps both.
    // They start from these initializers in a new object.
    bool PicIsCustomSize = false;
    int PicCustomSize = 0;
    bool IsPicTransparent = false;
    bool IsPicAfterOpenFolder = true;
    bool IsPicDisplayEquipment = true;
    bool IsPicAddPageNumber = true;
    bool IsAutoSortPageNumber = false;
    bool IsPicAllProject = false;
    bool IsPicAddBorder = false;
    bool IsPicIncludeChildPage = true;
    bool IsPicOverrideSavePicture = true;
    bool IsPicEffectiveArea = true;
    int PicMarginLeft = 0;
    int PicMarginRight = 0;
    int PicMarginTop = 0;
    int PicMarginBottom = 0;
    bool IsPicIncludeOutComs = true;
    bool IsPicIncludeCommentComs = true;
    QString PicPictureExtension;
    int PicPictureQuality = 80;
    bool IsHtmlCompressZip = true;
    TAlphaColor HtmlBackgroundColor = 0xFFF0F0F0;
    bool IsHtmlAfterOpenFolder = true;
    bool IsHtmlShowControllerPanel = true;
    bool IsHtmlShowPreviewTools = true;
    bool IsHtmlShowIOSGuide = true;
    bool IsHtmlShowQRCode = true;
    QString HtmlTargetDir;
    // A plain text, where the shell settings of TWorkerData and TPreviewData are TShellOS values.
    // The type does not limit it to known names, so the spelling has to match what the reader of
    // this field expects.
    QString HtmlShellOS = QStringLiteral("iPhone");
    QString HtmlBrowserIcon;
    bool IsHtmlShowInvitationInfo = true;
    bool IsHtmlShowAllPageNode = true;
    bool IsHtmlScopeAll = true;
    bool IsTreeAfterOpenFolder = false;
    bool IsTreeAfterOpenFile = true;
    // TFlowChartData has fields of the same two names, IsShowHideNode and IsShowNodeParentHidden.
    // They are separate values, stored in separate sections, and setting one pair leaves the other
    // alone.
    bool IsShowHideNode = true;
    bool IsShowNodeParentHidden = false;
    TProjectTreeScope TreeExportScope = TProjectTreeScope::esWhole;
    TAlphaColor TreeBackgroundColor = 0xFFFFFFFF;
    bool IsTreeShowBackgrondColor = true;
    int TreeBackgroundTheme = 0;
    bool IsTreeGradient = true;
};

// Mixes preferences with remembered state. The reset puts back the preferences and
// LastMoveToPageID, but leaves the platform, the four sizes and the list of last open pages as
// they are in both modes. Whoever adds a field has to decide which kind it is, because omitting it
// from RestoreDefaultOption is what makes it survive.
class TProjectData final : public TAppBase {
    Q_OBJECT
    Q_PROPERTY(bool IsAutoBackup MEMBER IsAutoBackup)
    Q_PROPERTY(int AutoBackupInternal MEMBER AutoBackupInternal)
    Q_PROPERTY(bool IsCleanBackupMoreThanSettingSize MEMBER IsCleanBackupMoreThanSettingSize)
    Q_PROPERTY(int CleanBackupDirSize MEMBER CleanBackupDirSize)
    Q_PROPERTY(bool IsShowPageThumb MEMBER IsShowPageThumb)
    Q_PROPERTY(QString LastMoveToPageID MEMBER LastMoveToPageID)
    Q_PROPERTY(bool IsFirstCreateProject MEMBER IsFirstCreateProject)
    Q_PROPERTY(bool IsShowPageQuickSearch MEMBER IsShowPageQuickSearch)
    Q_PROPERTY(int PageTrashHeight MEMBER PageTrashHeight)
    Q_PROPERTY(TLastOpenPageList* LastOpenPages READ GetLastOpenPages)
    Q_PROPERTY(bool IsUpgradeMajorVersionDataNotify MEMBER IsUpgradeMajorVersionDataNotify)
    Q_PROPERTY(TWirePlatform LastChoosedPlatform MEMBER LastChoosedPlatform)
    Q_PROPERTY(QSize MobileDefaultSize MEMBER MobileDefaultSize)
    Q_PROPERTY(QSize PadDefaultSize MEMBER PadDefaultSize)
    Q_PROPERTY(QSize WebDefaultSize MEMBER WebDefaultSize)
    Q_PROPERTY(QSize CustomDefaultSize MEMBER CustomDefaultSize)
    Q_PROPERTY(int DefaultMobileSizeIndex MEMBER DefaultMobileSizeIndex)
    Q_PROPERTY(int DefaultPadSizeIndex MEMBER DefaultPadSizeIndex)
public:
    Q_INVOKABLE explicit TProjectData(QObject* AParent = nullptr);
    void RestoreDefaultOption(TOptions AMode) override;

    bool IsAutoBackup = true;
    int AutoBackupInternal = 10;
    bool IsCleanBackupMoreThanSettingSize = true;
    int CleanBackupDirSize = 200;
    bool IsShowPageThumb = true;
    QString LastMoveToPageID;
    // Reset with opInitialize alone. Restoring the defaults later leaves it as it is, so a value
    // of false is not turned back into true by the user's reset.
    bool IsFirstCreateProject = true;
    bool IsShowPageQuickSearch = false;
    int PageTrashHeight = 275;
    bool IsUpgradeMajorVersionDataNotify = true;
    // The braces give the enumerator with value 0, whatever its name is. Not reset, so it holds
    // the last stored choice.
    TWirePlatform LastChoosedPlatform{};
    // Written as 0 by 0 on purpose of the value, not the type: QSize() alone would be -1 by -1,
    // which Qt calls invalid. The four sizes start the same way and are not reset.
    QSize MobileDefaultSize{0, 0};
    QSize PadDefaultSize{0, 0};
    QSize WebDefaultSize{0, 0};
    QSize CustomDefaultSize{0, 0};
    int DefaultMobileSizeIndex = 0;
    int DefaultPadSizeIndex = 0;
    // Built with the section and owned by it as a child. The pointer is const and its property has
    // no setter, so a loader has to fill this list and cannot put another in its place. Pointers
    // to the list stay good as long as the section lives.
    TLastOpenPageList* const LastOpenPages = new TLastOpenPageList(this);
    // Serves as the READ function of the property. The field is public and gives the same pointer;
    // this applies to the similar getters of the other sections too.
    TLastOpenPageList* GetLastOpenPages() const { return LastOpenPages; }
};

// Holds the last library name and sort order for three kinds of library, each pair independent of
// the others. It has no reset, and TAppOption does not call one for it. An override added here
// would stay without effect until TAppOption::RestoreDefaultOption calls Assets as well.
class TAssetsData final : public TAppBase {
    Q_OBJECT
    Q_PROPERTY(QString LastCustomComLibName MEMBER LastCustomComLibName)
    Q_PROPERTY(TAssetSortType CustomComLibSortType MEMBER CustomComLibSortType)
    Q_PROPERTY(QString LastTemplateLibName MEMBER LastTemplateLibName)
    Q_PROPERTY(TAssetSortType TemplateLibSortType MEMBER TemplateLibSortType)
    Q_PROPERTY(QString LastImageLibName MEMBER LastImageLibName)
    Q_PROPERTY(TAssetSortType ImageLibSortType MEMBER ImageLibSortType)
public:
    Q_INVOKABLE explicit TAssetsData(QObject* AParent = nullptr);

    QString LastCustomComLibName;
    TAssetSortType CustomComLibSortType{};
    QString LastTemplateLibName;
    TAssetSortType TemplateLibSortType{};
    QString LastImageLibName;
    TAssetSortType ImageLibSortType{};
};

// The section from which component snapshots are taken: IsShowComLinkFlag and LastLinkAnimateType
// are copied by TComponentOptions::From. Changing either here is not enough for code that reads
// snapshots; PublishComponentOptions has to follow. The other fields are read directly, on the
// main thread. The reset covers the plain fields except LastLinkAnimateType and leaves the key
// lists alone.
class TWorkerData final : public TAppBase {
    Q_OBJECT
    Q_PROPERTY(int ImportImageMethod MEMBER ImportImageMethod)
    Q_PROPERTY(bool IsImportImageComIsOriginSize MEMBER IsImportImageComIsOriginSize)
    Q_PROPERTY(bool IsImportImageComIsCompress MEMBER IsImportImageComIsCompress)
    Q_PROPERTY(TWireLinkAnimateType LastLinkAnimateType MEMBER LastLinkAnimateType)
    Q_PROPERTY(bool IsDisplayBadLinkFrm MEMBER IsDisplayBadLinkFrm)
    Q_PROPERTY(bool IsDisplayDragLinkGuide MEMBER IsDisplayDragLinkGuide)
    Q_PROPERTY(bool IsSnapAlign MEMBER IsSnapAlign)
    Q_PROPERTY(bool IsSnapToGrid MEMBER IsSnapToGrid)
    Q_PROPERTY(bool IsShowGrid MEMBER IsShowGrid)
    Q_PROPERTY(int GridSize MEMBER GridSize)
    Q_PROPERTY(TAlphaColor GridLineColor MEMBER GridLineColor)
    Q_PROPERTY(TAlphaColor SnapLineColor MEMBER SnapLineColor)
    Q_PROPERTY(bool IsPageWorkShellFrameDefault MEMBER IsPageWorkShellFrameDefault)
    Q_PROPERTY(TAlphaColor PageWorkerShellFrameFillColor MEMBER PageWorkerShellFrameFillColor)
    Q_PROPERTY(TAlphaColor PageWorkerShellFrameStrokeColor MEMBER PageWorkerShellFrameStrokeColor)
    Q_PROPERTY(TShellOS PageworkerShellMode MEMBER PageworkerShellMode)
    Q_PROPERTY(TShellDrawMode PageworkerShellDrawMode MEMBER PageworkerShellDrawMode)
    Q_PROPERTY(TAlphaColor OldPageWorkerBackground MEMBER OldPageWorkerBackground)
    Q_PROPERTY(TAlphaColor GuideLineColor MEMBER GuideLineColor)
    Q_PROPERTY(TWireRulerMode RulerMode MEMBER RulerMode)
    Q_PROPERTY(bool IsShowRuler MEMBER IsShowRuler)
    Q_PROPERTY(bool IsShowGuideLines MEMBER IsShowGuideLines)
    Q_PROPERTY(bool IsLastShowGuideLines MEMBER IsLastShowGuideLines)
    Q_PROPERTY(bool IsShowShellFrame MEMBER IsShowShellFrame)
    Q_PROPERTY(TFreezeState GroupFreezeBgTransparency MEMBER GroupFreezeBgTransparency)
    Q_PROPERTY(bool IsPasteComAtSamePlace MEMBER IsPasteComAtSamePlace)
    Q_PROPERTY(bool IsSelectComIntersect MEMBER IsSelectComIntersect)
    Q_PROPERTY(bool IsPromptTransToPopupPanel MEMBER IsPromptTransToPopupPanel)
    Q_PROPERTY(bool IsShowComLinkFlag MEMBER IsShowComLinkFlag)
    Q_PROPERTY(bool IsShowComInteractiveTargetFlag MEMBER IsShowComInteractiveTargetFlag)
    Q_PROPERTY(bool IsProportionLocked MEMBER IsProportionLocked)
    Q_PROPERTY(TMultiComAdjustBoundMode MultiComAdjustBoundMode MEMBER MultiComAdjustBoundMode)
    Q_PROPERTY(bool IsPromptWhenRepeaterEdited MEMBER IsPromptWhenRepeaterEdited)
    Q_PROPERTY(TMapEntity* InteractiveEventType READ GetInteractiveEventType)
    Q_PROPERTY(TMapEntity* InteractiveCmdName READ GetInteractiveCmdName)
    Q_PROPERTY(TMapBoolean* PropPanelCategoryExpandState READ GetPropPanelCategoryExpandState)
public:
    Q_INVOKABLE explicit TWorkerData(QObject* AParent = nullptr);
    void RestoreDefaultOption(TOptions AMode) override;

    int ImportImageMethod = 0;
    bool IsImportImageComIsOriginSize = true;
    bool IsImportImageComIsCompress = false;
    // Starts at the enumerator with value 0 and is not reset, so it survives the user's reset. It
    // is one of the two values that go into the component snapshot.
    TWireLinkAnimateType LastLinkAnimateType{};
    bool IsDisplayBadLinkFrm = true;
    bool IsDisplayDragLinkGuide = true;
    bool IsSnapAlign = true;
    bool IsSnapToGrid = false;
    bool IsShowGrid = false;
    // The default stands here and in RestoreDefaultOption. The constructor of TAppOption runs the
    // reset after this initializer, so a change to 12 made here alone would still give 10 in new
    // options.
    int GridSize = 10;
    TAlphaColor GridLineColor = 0xFF41C7D6;
    TAlphaColor SnapLineColor = 0xFF41C7D6;
    bool IsPageWorkShellFrameDefault = true;
    TAlphaColor PageWorkerShellFrameFillColor = 0xFF666666;
    TAlphaColor PageWorkerShellFrameStrokeColor = 0xFF707070;
    TShellOS PageworkerShellMode = TShellOS::SoIOS;
    TShellDrawMode PageworkerShellDrawMode = TShellDrawMode::SmNormal;
    TAlphaColor OldPageWorkerBackground = 0xFFFAFAFA;
    TAlphaColor GuideLineColor = 0xFF41C7D6;
    TWireRulerMode RulerMode = TWireRulerMode::rmPixel;
    bool IsShowRuler = false;
    bool IsShowGuideLines = false;
    bool IsLastShowGuideLines = false;
    bool IsShowShellFrame = true;
    TFreezeState GroupFreezeBgTransparency = TFreezeState::FsLightVisible;
    bool IsPasteComAtSamePlace = false;
    bool IsSelectComIntersect = false;
    bool IsPromptTransToPopupPanel = true;
    // Reset to true in both modes. Components see the new value with the next published snapshot;
    // a snapshot they already hold keeps the old one.
    bool IsShowComLinkFlag = true;
    bool IsShowComInteractiveTargetFlag = true;
    bool IsProportionLocked = false;
    TMultiComAdjustBoundMode MultiComAdjustBoundMode = TMultiComAdjustBoundMode::csmPerCom;
    bool IsPromptWhenRepeaterEdited = true;
    // Maps a text to a text and grows with use: neither the reset nor the code of this section
    // removes pairs. The same goes for InteractiveCmdName below. The const pointer means that the
    // list is filled and changed in place.
    TMapEntity* const InteractiveEventType = new TMapEntity(this);
    TMapEntity* GetInteractiveEventType() const { return InteractiveEventType; }
    TMapEntity* const InteractiveCmdName = new TMapEntity(this);
    TMapEntity* GetInteractiveCmdName() const { return InteractiveCmdName; }
    // Built with true as the default, so a category not in the list counts as true and Push stores
    // the ones set to false. Changing this argument would alter the meaning of lists already in
    // files, as they hold no trace of the default they were made with.
    TMapBoolean* const PropPanelCategoryExpandState = new TMapBoolean(true, this);
    TMapBoolean* GetPropPanelCategoryExpandState() const { return PropPanelCategoryExpandState; }
};

// Two of the fields are left out of the reset: IsCorrectDisplayLinkArea and
// ControllerQuickToolBarPos keep their values in both modes. The shell settings are separate from
// those of TWorkerData, even where the defaults are equal.
class TPreviewData final : public TAppBase {
    Q_OBJECT
    Q_PROPERTY(bool IsCorrectDisplayLinkArea MEMBER IsCorrectDisplayLinkArea)
    Q_PROPERTY(bool IsPreviewDisplayLinkArea MEMBER IsPreviewDisplayLinkArea)
    Q_PROPERTY(bool IsPreviewLinkAreaWhenHover MEMBER IsPreviewLinkAreaWhenHover)
    Q_PROPERTY(bool IsPreviewDisplayCommentComs MEMBER IsPreviewDisplayCommentComs)
    Q_PROPERTY(bool IsPreviewDisplayRemark MEMBER IsPreviewDisplayRemark)
    Q_PROPERTY(bool IsPreviewDisplayPageRemark MEMBER IsPreviewDisplayPageRemark)
    Q_PROPERTY(bool IsPreviewSwitchPanel MEMBER IsPreviewSwitchPanel)
    Q_PROPERTY(TShellOS PreviewShellOS MEMBER PreviewShellOS)
    Q_PROPERTY(TShellDrawMode PreviewShellDrawMode MEMBER PreviewShellDrawMode)
    Q_PROPERTY(TAlphaColor PreviewBackgroundColor MEMBER PreviewBackgroundColor)
    Q_PROPERTY(float PreviewScale MEMBER PreviewScale)
    Q_PROPERTY(QPointF ControllerQuickToolBarPos MEMBER ControllerQuickToolBarPos)
    Q_PROPERTY(bool IsControllerQuickToolbarExpanded MEMBER IsControllerQuickToolbarExpanded)
    Q_PROPERTY(bool IsShowControllerQuickToolbar MEMBER IsShowControllerQuickToolbar)
    Q_PROPERTY(bool IsShowControllerPanel MEMBER IsShowControllerPanel)
    Q_PROPERTY(bool IsShowRemarkFlag MEMBER IsShowRemarkFlag)
    Q_PROPERTY(bool IsHintLinksWhenClick MEMBER IsHintLinksWhenClick)
    Q_PROPERTY(bool IsScrollComments MEMBER IsScrollComments)
    Q_PROPERTY(bool IsFullScreen MEMBER IsFullScreen)
    Q_PROPERTY(bool IsPromptyFullScreen MEMBER IsPromptyFullScreen)
public:
    Q_INVOKABLE explicit TPreviewData(QObject* AParent = nullptr);
    void RestoreDefaultOption(TOptions AMode) override;

    bool IsCorrectDisplayLinkArea = false;
    bool IsPreviewDisplayLinkArea = false;
    bool IsPreviewLinkAreaWhenHover = false;
    bool IsPreviewDisplayCommentComs = true;
    bool IsPreviewDisplayRemark = true;
    bool IsPreviewDisplayPageRemark = false;
    bool IsPreviewSwitchPanel = false;
    TShellOS PreviewShellOS = TShellOS::SoIOS;
    TShellDrawMode PreviewShellDrawMode = TShellDrawMode::SmNormal;
    TAlphaColor PreviewBackgroundColor = 0xFFC4C4C4;
    float PreviewScale = 1.0f;
    // Default-constructed, which gives (0, 0). Kept by a reset, while the two toolbar switches
    // below go back to true, so the toolbar does not lose its stored position.
    QPointF ControllerQuickToolBarPos;
    bool IsControllerQuickToolbarExpanded = true;
    bool IsShowControllerQuickToolbar = true;
    bool IsShowControllerPanel = true;
    bool IsShowRemarkFlag = false;
    bool IsHintLinksWhenClick = true;
    bool IsScrollComments = true;
    bool IsFullScreen = true;
    bool IsPromptyFullScreen = true;
};

// A reset restores all the fields, in both modes. Nothing here checks a range, so code that uses
// the scale, the margins or Copies gets whatever was assigned or read from the file.
class TPrintData final : public TAppBase {
    Q_OBJECT
    Q_PROPERTY(int ZoomScale MEMBER ZoomScale)
    Q_PROPERTY(bool IsCenterLocation MEMBER IsCenterLocation)
    Q_PROPERTY(int ImgScale MEMBER ImgScale)
    Q_PROPERTY(float MarginLeft MEMBER MarginLeft)
    Q_PROPERTY(float MarginTop MEMBER MarginTop)
    Q_PROPERTY(float MarginRight MEMBER MarginRight)
    Q_PROPERTY(float MarginBottom MEMBER MarginBottom)
    Q_PROPERTY(int Copies MEMBER Copies)
public:
    Q_INVOKABLE explicit TPrintData(QObject* AParent = nullptr);
    void RestoreDefaultOption(TOptions AMode) override;

    int ZoomScale = 100;
    bool IsCenterLocation = true;
    int ImgScale = 2;
    float MarginLeft = 1.0f;
    float MarginTop = 1.0f;
    float MarginRight = 1.0f;
    float MarginBottom = 1.0f;
    int Copies = 1;
};

// Each field is reset in both modes, so restoring the defaults also undoes which panels the user
// had opened or closed.
class TPropertiesPanelData final : public TAppBase {
    Q_OBJECT
    Q_PROPERTY(bool IsExpandLinkPanel MEMBER IsExpandLinkPanel)
    Q_PROPERTY(bool IsExpandInteractivePanel MEMBER IsExpandInteractivePanel)
    Q_PROPERTY(bool IsShowComProperties MEMBER IsShowComProperties)
    Q_PROPERTY(TWireComPropPanelType ComPropertiesShow MEMBER ComPropertiesShow)
public:
    Q_INVOKABLE explicit TPropertiesPanelData(QObject* AParent = nullptr);
    void RestoreDefaultOption(TOptions AMode) override;

    bool IsExpandLinkPanel = true;
    bool IsExpandInteractivePanel = false;
    bool IsShowComProperties = true;
    TWireComPropPanelType ComPropertiesShow = TWireComPropPanelType::PtProperty;
};

// Remembers for which projects the tip has been turned off. The list holds the exceptions: a
// project that is not in it still gets the tip, so new projects need no entry. A reset empties the
// list and sets ShowContributorsTips, in both modes.
class TCloudData final : public TAppBase {
    Q_OBJECT
    Q_PROPERTY(TMapEntity* NoShowTips READ GetNoShowTips)
    Q_PROPERTY(bool ShowContributorsTips MEMBER ShowContributorsTips)
public:
    Q_INVOKABLE explicit TCloudData(QObject* AParent = nullptr);
    void RestoreDefaultOption(TOptions AMode) override;

    bool ShowContributorsTips = true;
    // Each pair has the project ID as key and as value. GetIsShow tests for a non-empty value, so
    // a pair with an empty value counts as if it were absent. An empty ID stores such a pair, and
    // the tip stays on for it.
    TMapEntity* const NoShowTips = new TMapEntity(this);
    TMapEntity* GetNoShowTips() const { return NoShowTips; }
    // Whether the cloud tip is still shown for the project.
    bool GetIsShow(const QString& AProjectID) const;
    // The tip is no longer shown for the project.
    void SetIsShow(const QString& AProjectID);
};

// Has no override, so restoring the defaults leaves the layout as the user arranged it. TAppOption
// calls the reset all the same, which means that an override added later takes effect without a
// change there.
class TMainLayoutData final : public TAppBase {
    Q_OBJECT
    Q_PROPERTY(int ProjectSpliterPosition MEMBER ProjectSpliterPosition)
    Q_PROPERTY(TLibsExpandState LibsPanelExpandState MEMBER LibsPanelExpandState)
    Q_PROPERTY(float OutlinePanelHeightRadio MEMBER OutlinePanelHeightRadio)
    Q_PROPERTY(TLibsExpandState OutlinePanelExpandState MEMBER OutlinePanelExpandState)
    Q_PROPERTY(bool OutlinePanelUseDefaultHeight MEMBER OutlinePanelUseDefaultHeight)
public:
    Q_INVOKABLE explicit TMainLayoutData(QObject* AParent = nullptr);

    int ProjectSpliterPosition = 500;
    TLibsExpandState LibsPanelExpandState = TLibsExpandState::esNormal;
    // A float, stored as such. OutlinePanelUseDefaultHeight is kept beside it as a separate value;
    // setting one does not change the other here.
    float OutlinePanelHeightRadio = 0.3f;
    TLibsExpandState OutlinePanelExpandState = TLibsExpandState::esNormal;
    bool OutlinePanelUseDefaultHeight = true;
};

// All fields return to their defaults on a reset, in both modes. The defaults are written twice,
// so a colour or a count has to be changed here and in RestoreDefaultOption together.
// BackgroundColor is separate from the field of that name in TMindMapData.
class TFlowChartData final : public TAppBase {
    Q_OBJECT
    Q_PROPERTY(float PageScale MEMBER PageScale)
    Q_PROPERTY(bool IsUseDefaultPageScale MEMBER IsUseDefaultPageScale)
    Q_PROPERTY(bool IsShowDeviceShell MEMBER IsShowDeviceShell)
    Q_PROPERTY(TFlowChartShowMode PageShowMode MEMBER PageShowMode)
    Q_PROPERTY(int RowPageCount MEMBER RowPageCount)
    Q_PROPERTY(TAlphaColor BackgroundColor MEMBER BackgroundColor)
    Q_PROPERTY(TShowLinkLineMode ShowLinkLineMode MEMBER ShowLinkLineMode)
    Q_PROPERTY(TAlphaColor LinkLineColor MEMBER LinkLineColor)
    Q_PROPERTY(TAlphaColor PageSelectedLinkLineColor MEMBER PageSelectedLinkLineColor)
    Q_PROPERTY(TAlphaColor PageSelectedBorderColor MEMBER PageSelectedBorderColor)
    Q_PROPERTY(bool SelectedPageFreezeLinkLine MEMBER SelectedPageFreezeLinkLine)
    Q_PROPERTY(TAlphaColor ShellBackgroundColor MEMBER ShellBackgroundColor)
    Q_PROPERTY(TAlphaColor ShellBorderColor MEMBER ShellBorderColor)
    Q_PROPERTY(TAlphaColor ShellScreenBorderColor MEMBER ShellScreenBorderColor)
    Q_PROPERTY(bool ShellScreenBorderVisible MEMBER ShellScreenBorderVisible)
    Q_PROPERTY(TShellStyle ShellStyle MEMBER ShellStyle)
    Q_PROPERTY(bool ShellIsShowVolumnButtons MEMBER ShellIsShowVolumnButtons)
    Q_PROPERTY(bool ExportImageBackgroundTransparent MEMBER ExportImageBackgroundTransparent)
    Q_PROPERTY(bool ExportImageContainLinkLine MEMBER ExportImageContainLinkLine)
    Q_PROPERTY(bool IsShowPageRamarkPanel MEMBER IsShowPageRamarkPanel)
    Q_PROPERTY(TAlphaColor PageTitleColor MEMBER PageTitleColor)
    Q_PROPERTY(TAlphaColor PageIndexTitleColor MEMBER PageIndexTitleColor)
    Q_PROPERTY(bool IsShowHideNode MEMBER IsShowHideNode)
    Q_PROPERTY(bool IsShowNodeParentHidden MEMBER IsShowNodeParentHidden)
public:
    Q_INVOKABLE explicit TFlowChartData(QObject* AParent = nullptr);
    void RestoreDefaultOption(TOptions AMode) override;

    float PageScale = 0.5f;
    bool IsUseDefaultPageScale = true;
    bool IsShowDeviceShell = true;
    // The spelling of the enumerator and of several fields in this section is part of the stored
    // form, since members are stored under their own names. Correcting a field name would make
    // values in existing files go unmatched.
    TFlowChartShowMode PageShowMode = TFlowChartShowMode::smAutoLineWarp;
    int RowPageCount = 6;
    TAlphaColor BackgroundColor = 0xFFE5E5E5;
    TShowLinkLineMode ShowLinkLineMode = TShowLinkLineMode::lmShowAll;
    TAlphaColor LinkLineColor = 0xFFFE4066;
    TAlphaColor PageSelectedLinkLineColor = 0xFFFE4066;
    TAlphaColor PageSelectedBorderColor = 0xFF41C7D6;
    bool SelectedPageFreezeLinkLine = true;
    TAlphaColor ShellBackgroundColor = 0xFFFAFAFA;
    TAlphaColor ShellBorderColor = 0xFF999999;
    TAlphaColor ShellScreenBorderColor = 0xFFBBBBBB;
    bool ShellScreenBorderVisible = true;
    TShellStyle ShellStyle = TShellStyle::sWireframe;
    bool ShellIsShowVolumnButtons = true;
    bool ExportImageBackgroundTransparent = false;
    bool ExportImageContainLinkLine = true;
    bool IsShowPageRamarkPanel = false;
    TAlphaColor PageTitleColor = 0xFF000000;
    TAlphaColor PageIndexTitleColor = 0xFF000000;
    bool IsShowHideNode = true;
    bool IsShowNodeParentHidden = false;
};

// Remembers the choices made for applying page properties. A reset switches all four flags on and
// sets ApplyTo to paAll, whichever mode is given.
class TPagePropertyData final : public TAppBase {
    Q_OBJECT
    Q_PROPERTY(TPagePropsApplyRang ApplyTo MEMBER ApplyTo)
    Q_PROPERTY(bool ApplyPageSize MEMBER ApplyPageSize)
    Q_PROPERTY(bool ApplyPageColor MEMBER ApplyPageColor)
    Q_PROPERTY(bool ApplyFontSize MEMBER ApplyFontSize)
    Q_PROPERTY(bool ApplyFontFamily MEMBER ApplyFontFamily)
public:
    Q_INVOKABLE explicit TPagePropertyData(QObject* AParent = nullptr);
    void RestoreDefaultOption(TOptions AMode) override;

    TPagePropsApplyRang ApplyTo = TPagePropsApplyRang::paAll;
    bool ApplyPageSize = true;
    bool ApplyPageColor = true;
    bool ApplyFontSize = true;
    bool ApplyFontFamily = true;
};

// The reset touches IsCustomPositon alone. The two lengths, FitType and LastPosition survive in
// both modes, so after a user's reset the old position is still stored while the flag beside it is
// false.
class TAutoFitData final : public TAppBase {
    Q_OBJECT
    Q_PROPERTY(int MaxTextLength MEMBER MaxTextLength)
    Q_PROPERTY(int MinTextLength MEMBER MinTextLength)
    Q_PROPERTY(TAutoFitType FitType MEMBER FitType)
    Q_PROPERTY(QPointF LastPosition MEMBER LastPosition)
    Q_PROPERTY(bool IsCustomPositon MEMBER IsCustomPositon)
public:
    Q_INVOKABLE explicit TAutoFitData(QObject* AParent = nullptr);
    void RestoreDefaultOption(TOptions AMode) override;

    // The pair 30 and 10 is not checked: nothing here stops MinTextLength from exceeding
    // MaxTextLength, so callers that set them have to keep the order.
    int MaxTextLength = 30;
    int MinTextLength = 10;
    TAutoFitType FitType = TAutoFitType::ftText;
    QPointF LastPosition;
    bool IsCustomPositon = false;
};

// Without an override, a user's reset keeps the theme and its colour. The initializers below are
// then the sole source of the defaults, and a change to them takes effect in new objects without a
// second place to edit.
class TMindMapData final : public TAppBase {
    Q_OBJECT
    Q_PROPERTY(TAlphaColor BackgroundColor MEMBER BackgroundColor)
    Q_PROPERTY(QString Theme MEMBER Theme)
    Q_PROPERTY(bool IsNodeGradient MEMBER IsNodeGradient)
public:
    Q_INVOKABLE explicit TMindMapData(QObject* AParent = nullptr);

    TAlphaColor BackgroundColor = 0;
    QString Theme;
    bool IsNodeGradient = false;
};

// The one field is stored but not reset: there is no override, and TAppOption does not call
// Template in its reset. The initializer applies to a new object.
class TTemplateData final : public TAppBase {
    Q_OBJECT
    Q_PROPERTY(int PageCategoryID MEMBER PageCategoryID)
public:
    Q_INVOKABLE explicit TTemplateData(QObject* AParent = nullptr);

    int PageCategoryID = -2;
};

// The reset turns both prompts on again and empties LastUsedLibrary, so nothing in this section
// outlives it. This differs from TWorkerData, whose lists are kept.
class TComStyleLibraryData final : public TAppBase {
    Q_OBJECT
    Q_PROPERTY(bool IsPromptRemoveComStyle MEMBER IsPromptRemoveComStyle)
    Q_PROPERTY(bool IsPromptRemoveComStyleLibrary MEMBER IsPromptRemoveComStyleLibrary)
    Q_PROPERTY(TMapEntity* LastUsedLibrary READ GetLastUsedLibrary)
public:
    Q_INVOKABLE explicit TComStyleLibraryData(QObject* AParent = nullptr);
    void RestoreDefaultOption(TOptions AMode) override;

    bool IsPromptRemoveComStyle = true;
    bool IsPromptRemoveComStyleLibrary = true;
    // The reset calls Clear on this list instead of replacing it, which keeps the pointer valid
    // for code that holds it. Pointers to single pairs should not be kept across a reset.
    TMapEntity* const LastUsedLibrary = new TMapEntity(this);
    TMapEntity* GetLastUsedLibrary() const { return LastUsedLibrary; }
};

// A reset puts back the two prompts. LastPosition and LastToken are remembered state and stay as
// they are in both modes; LastToken goes into the options file as text, like the other properties.
class TDesignData final : public TAppBase {
    Q_OBJECT
    Q_PROPERTY(bool IsPropmtAddResWhenNoSelCom MEMBER IsPropmtAddResWhenNoSelCom)
    Q_PROPERTY(bool IsPromptDesignSystemGoHome MEMBER IsPromptDesignSystemGoHome)
    Q_PROPERTY(QPointF LastPosition MEMBER LastPosition)
    Q_PROPERTY(QString LastToken MEMBER LastToken)
public:
    Q_INVOKABLE explicit TDesignData(QObject* AParent = nullptr);
    void RestoreDefaultOption(TOptions AMode) override;

    bool IsPropmtAddResWhenNoSelCom = true;
    bool IsPromptDesignSystemGoHome = true;
    QPointF LastPosition;
    QString LastToken;
};

// Remembers one team and, for each team, one project. The two are independent: choosing another
// team does not touch the list, so going back to the first team finds its project again. There is
// no reset, so both survive the user's "restore defaults".
class TVexoData final : public TAppBase {
    Q_OBJECT
    Q_PROPERTY(QString LastSelectedTeamID MEMBER LastSelectedTeamID)
    Q_PROPERTY(TMapEntity* LastSelectProjectID READ GetLastSelectProjectID)
public:
    Q_INVOKABLE explicit TVexoData(QObject* AParent = nullptr);

    QString LastSelectedTeamID;
    TMapEntity* const LastSelectProjectID = new TMapEntity(this);
    // Shares its name with the lookup below. The property uses this one, without arguments, for
    // the whole list; a call with a team ID gives the project stored for that team.
    TMapEntity* GetLastSelectProjectID() const { return LastSelectProjectID; }
    // Empty when nothing is stored for the team, and also when the stored project ID is itself
    // empty. SetLastSelectProjectID replaces the team's earlier project, so one team has one
    // answer.
    QString GetLastSelectProjectID(const QString& ATeamID) const;
    void SetLastSelectProjectID(const QString& ATeamID, const QString& AProjectID);
};

// Root of the options and owner of the sections, which are its children and go with it. Each
// Q_CLASSINFO entry ties a property to its element name in the file: ExportData is stored as
// "export", Properties as "propertyPanel". Those names and the property names form the stored
// format, so changing them separates existing files from their fields. A new section needs a
// pointer, a getter, a property, an element name and, if it has defaults to restore, a call in
// RestoreDefaultOption.
class TAppOption final : public TAppBase {
    Q_OBJECT
    Q_CLASSINFO("tvElement:Proxy", "proxy")
    Q_CLASSINFO("tvElement:Update", "update")
    Q_CLASSINFO("tvElement:Mobile", "mobile")
    Q_CLASSINFO("tvElement:ExportData", "export")
    Q_CLASSINFO("tvElement:Project", "project")
    Q_CLASSINFO("tvElement:Assets", "assets")
    Q_CLASSINFO("tvElement:Worker", "worker")
    Q_CLASSINFO("tvElement:Preview", "preview")
    Q_CLASSINFO("tvElement:Print", "print")
    Q_CLASSINFO("tvElement:Properties", "propertyPanel")
    Q_CLASSINFO("tvElement:Cloud", "cloud")
    Q_CLASSINFO("tvElement:MainView", "main")
    Q_CLASSINFO("tvElement:FlowChart", "flowChart")
    Q_CLASSINFO("tvElement:PagePropertyData", "pageProperty")
    Q_CLASSINFO("tvElement:AutoFitData", "autoFit")
    Q_CLASSINFO("tvElement:MindMap", "mindmap")
    Q_CLASSINFO("tvElement:Template", "template")
    Q_CLASSINFO("tvElement:ComStyleLibrary", "comStyleLibrary")
    Q_CLASSINFO("tvElement:Design", "design")
    Q_CLASSINFO("tvElement:VexoData", "vexo")
    Q_PROPERTY(QString Version MEMBER Version)
    Q_PROPERTY(QString OpenProjectFilename MEMBER OpenProjectFilename)
    Q_PROPERTY(int NetworkMode MEMBER NetworkMode)
    Q_PROPERTY(bool IsShowImportOldFavorites MEMBER IsShowImportOldFavorites)
    Q_PROPERTY(bool IsUseSingleLetterShortcut MEMBER IsUseSingleLetterShortcut)
    Q_PROPERTY(bool IsShowOlvaneAD MEMBER IsShowOlvaneAD)
    Q_PROPERTY(bool IsShowAD MEMBER IsShowAD)
    Q_PROPERTY(bool IsShowHostingAD MEMBER IsShowHostingAD)
    Q_PROPERTY(bool IsShowTeamAD MEMBER IsShowTeamAD)
    Q_PROPERTY(bool IsShowTeam2AD MEMBER IsShowTeam2AD)
    Q_PROPERTY(bool IsShowSummer2017AD MEMBER IsShowSummer2017AD)
    Q_PROPERTY(bool IsShowUX2017AD MEMBER IsShowUX2017AD)
    Q_PROPERTY(bool IsPromptProjectExceptionSave MEMBER IsPromptProjectExceptionSave)
    Q_PROPERTY(bool IsPromptShowLinkedSourcePage MEMBER IsPromptShowLinkedSourcePage)
    Q_PROPERTY(bool IsPromptUseFormatPainter MEMBER IsPromptUseFormatPainter)
    Q_PROPERTY(bool IsCreatePageWithLinkByClone MEMBER IsCreatePageWithLinkByClone)
    Q_PROPERTY(QString CreatePageWithLinkTitle MEMBER CreatePageWithLinkTitle)
    Q_PROPERTY(bool IsCreatePageAfterOpenPage MEMBER IsCreatePageAfterOpenPage)
    Q_PROPERTY(TWireComponentSkinType ComponentSkinType MEMBER ComponentSkinType)
    Q_PROPERTY(int ComClassifyOpenedIndex MEMBER ComClassifyOpenedIndex)
    Q_PROPERTY(bool IsUserLibMakeOldLibsCompatible MEMBER IsUserLibMakeOldLibsCompatible)
    Q_PROPERTY(QString UserLibAddComLibGuid MEMBER UserLibAddComLibGuid)
    Q_PROPERTY(int UserLibOpenedIndex MEMBER UserLibOpenedIndex)
    Q_PROPERTY(QSize CropSize MEMBER CropSize)
    Q_PROPERTY(bool IsPromptySyncWithOpenProject MEMBER IsPromptySyncWithOpenProject)
    Q_PROPERTY(bool IsPromptSyncWithUpload MEMBER IsPromptSyncWithUpload)
    Q_PROPERTY(bool IsPromptSyncWithClose MEMBER IsPromptSyncWithClose)
    Q_PROPERTY(bool IsPromptUpdateMaster MEMBER IsPromptUpdateMaster)
    Q_PROPERTY(bool IsLeftPanelVisible MEMBER IsLeftPanelVisible)
    Q_PROPERTY(int LeftPanelExpandWidth MEMBER LeftPanelExpandWidth)
    Q_PROPERTY(bool IsRightPanelVisible MEMBER IsRightPanelVisible)
    Q_PROPERTY(int RightPanelExpandWidth MEMBER RightPanelExpandWidth)
    Q_PROPERTY(int PropertyWindowEmbedHeight MEMBER PropertyWindowEmbedHeight)
    Q_PROPERTY(bool IsShowDownloadAppForm MEMBER IsShowDownloadAppForm)
    Q_PROPERTY(bool IsShowCloudInfoForm MEMBER IsShowCloudInfoForm)
    Q_PROPERTY(int InteractionPanelHeight MEMBER InteractionPanelHeight)
    Q_PROPERTY(bool IsInteractionPanelExpanded MEMBER IsInteractionPanelExpanded)
    Q_PROPERTY(int ClipImageBreakMode MEMBER ClipImageBreakMode)
    Q_PROPERTY(bool IsPromptLockPage MEMBER IsPromptLockPage)
    Q_PROPERTY(bool IsPromptUnLockPage MEMBER IsPromptUnLockPage)
    Q_PROPERTY(bool IsPromptUpdateToTeamFile MEMBER IsPromptUpdateToTeamFile)
    Q_PROPERTY(bool IsPromptUpdateToTeamFileSucceed MEMBER IsPromptUpdateToTeamFileSucceed)
    Q_PROPERTY(bool IsPromptTeamProjectCloseSync MEMBER IsPromptTeamProjectCloseSync)
    Q_PROPERTY(bool IsShowTeamADInfo MEMBER IsShowTeamADInfo)
    Q_PROPERTY(bool IsShowLeftAD MEMBER IsShowLeftAD)
    Q_PROPERTY(bool IsPromptNotices MEMBER IsPromptNotices)
    Q_PROPERTY(int StartupProjectTypeIndex MEMBER StartupProjectTypeIndex)
    Q_PROPERTY(bool IsPromptTeamProjectAlert MEMBER IsPromptTeamProjectAlert)
    Q_PROPERTY(bool IsOpenMeasureMent MEMBER IsOpenMeasureMent)
    Q_PROPERTY(bool ShowOnlineGuide MEMBER ShowOnlineGuide)
    Q_PROPERTY(TProxyData* Proxy READ GetProxy)
    Q_PROPERTY(TUpdateData* Update READ GetUpdate)
    Q_PROPERTY(TMobileData* Mobile READ GetMobile)
    Q_PROPERTY(TExportData* ExportData READ GetExportData)
    Q_PROPERTY(TProjectData* Project READ GetProject)
    Q_PROPERTY(TAssetsData* Assets READ GetAssets)
    Q_PROPERTY(TWorkerData* Worker READ GetWorker)
    Q_PROPERTY(TPreviewData* Preview READ GetPreview)
    Q_PROPERTY(TPrintData* Print READ GetPrint)
    Q_PROPERTY(TPropertiesPanelData* Properties READ GetProperties)
    Q_PROPERTY(TCloudData* Cloud READ GetCloud)
    Q_PROPERTY(TMainLayoutData* MainView READ GetMainView)
    Q_PROPERTY(TFlowChartData* FlowChart READ GetFlowChart)
    Q_PROPERTY(TPagePropertyData* PagePropertyData READ GetPagePropertyData)
    Q_PROPERTY(TAutoFitData* AutoFitData READ GetAutoFitData)
    Q_PROPERTY(TMindMapData* MindMap READ GetMindMap)
    Q_PROPERTY(TTemplateData* Template READ GetTemplate)
    Q_PROPERTY(TComStyleLibraryData* ComStyleLibrary READ GetComStyleLibrary)
    Q_PROPERTY(TDesignData* Design READ GetDesign)
    Q_PROPERTY(TVexoData* VexoData READ GetVexoData)
public:
    // Gives a complete set of defaults without reading a file, which makes a plain object usable
    // as the fallback when loading fails. It neither becomes the object that GetAppOption returns
    // nor publishes a snapshot; the free functions below do that.
    Q_INVOKABLE explicit TAppOption(QObject* AParent = nullptr);
    // Changes this object in place, so pointers to it and to its sections stay good, in contrast
    // to ResetAppOption. It neither saves nor publishes: after a user's reset the caller still has
    // to call Save and PublishComponentOptions.
    void RestoreDefaultOption(TOptions AMode) override;
    // Writes "options2.wfo"; a failure leaves the file as it was and is not reported.
    void Save();

    // Set again by every reset, in both modes. A value read from a file replaces it, because the
    // file is read into an object that has already been built.
    QString Version = QStringLiteral("1.0");
    // Not part of the reset, and the same goes for NetworkMode, CreatePageWithLinkTitle and
    // PropertyWindowEmbedHeight. Their initializers here are the only place where their defaults
    // stand.
    QString OpenProjectFilename;
    int NetworkMode = 0;
    // Reset for a new object alone, so a user who has turned it off does not see it return with
    // the defaults. The other flags whose names end in AD follow the same rule, except
    // IsShowLeftAD.
    bool IsShowImportOldFavorites = true;
    bool IsUseSingleLetterShortcut = false;
    bool IsShowOlvaneAD = true;
    bool IsShowAD = true;
    bool IsShowHostingAD = true;
    bool IsShowTeamAD = true;
    bool IsShowTeam2AD = true;
    bool IsShowSummer2017AD = true;
    bool IsShowUX2017AD = true;
    bool IsPromptProjectExceptionSave = true;
    bool IsPromptShowLinkedSourcePage = true;
    bool IsPromptUseFormatPainter = true;
    bool IsCreatePageWithLinkByClone = false;
    QString CreatePageWithLinkTitle;
    bool IsCreatePageAfterOpenPage = true;
    // Stored, but LoadAppOption sets it to WcWireframe after reading, so another value lasts until
    // the program ends. RestoreAppOption does not do this and keeps the value of its text.
    TWireComponentSkinType ComponentSkinType = TWireComponentSkinType::WcWireframe;
    int ComClassifyOpenedIndex = 0;
    bool IsUserLibMakeOldLibsCompatible = true;
    QString UserLibAddComLibGuid;
    int UserLibOpenedIndex = 0;
    // Like the UserLib fields above, it is set by opInitialize and kept by opRestoreDefault, so
    // the user's last size outlives a reset.
    QSize CropSize = QSize(100, 100);
    bool IsPromptySyncWithOpenProject = true;
    bool IsPromptSyncWithUpload = true;
    bool IsPromptSyncWithClose = true;
    bool IsPromptUpdateMaster = true;
    bool IsLeftPanelVisible = true;
    int LeftPanelExpandWidth = 280;
    bool IsRightPanelVisible = true;
    int RightPanelExpandWidth = 280;
    int PropertyWindowEmbedHeight = 0;
    bool IsShowDownloadAppForm = true;
    bool IsShowCloudInfoForm = true;
    int InteractionPanelHeight = 180;
    bool IsInteractionPanelExpanded = true;
    int ClipImageBreakMode = 0;
    bool IsPromptLockPage = true;
    bool IsPromptUnLockPage = true;
    bool IsPromptUpdateToTeamFile = true;
    bool IsPromptUpdateToTeamFileSucceed = true;
    bool IsPromptTeamProjectCloseSync = true;
    bool IsShowTeamADInfo = true;
    // Set to true by both modes, so restoring the defaults switches it on again, while
    // IsShowTeamADInfo keeps its value.
    bool IsShowLeftAD = true;
    bool IsPromptNotices = true;
    int StartupProjectTypeIndex = 0;
    bool IsPromptTeamProjectAlert = true;
    bool IsOpenMeasureMent = true;
    bool ShowOnlineGuide = true;

    // Initializers run in the order of declaration, so the sections are built after the plain
    // fields and before the constructor body that resets them. The QObject base is ready by then
    // and can take children, but a section must not use its parent as a finished TAppOption while
    // it is being built. The const pointers stay the same for the life of the object.
    TProxyData* const Proxy = new TProxyData(this);
    TUpdateData* const Update = new TUpdateData(this);
    TMobileData* const Mobile = new TMobileData(this);
    TExportData* const ExportData = new TExportData(this);
    TProjectData* const Project = new TProjectData(this);
    // Left out of the reset, as is Template. Both sections keep their values when the user
    // restores the defaults.
    TAssetsData* const Assets = new TAssetsData(this);
    TWorkerData* const Worker = new TWorkerData(this);
    TPreviewData* const Preview = new TPreviewData(this);
    TPrintData* const Print = new TPrintData(this);
    TPropertiesPanelData* const Properties = new TPropertiesPanelData(this);
    TCloudData* const Cloud = new TCloudData(this);
    TMainLayoutData* const MainView = new TMainLayoutData(this);
    TFlowChartData* const FlowChart = new TFlowChartData(this);
    TPagePropertyData* const PagePropertyData = new TPagePropertyData(this);
    TAutoFitData* const AutoFitData = new TAutoFitData(this);
    TMindMapData* const MindMap = new TMindMapData(this);
    TTemplateData* const Template = new TTemplateData(this);
    TComStyleLibraryData* const ComStyleLibrary = new TComStyleLibraryData(this);
    TDesignData* const Design = new TDesignData(this);
    TVexoData* const VexoData = new TVexoData(this);
    // The getters from here on serve the READ clauses of the properties, which have no setters:
    // loading fills the sections that exist and cannot exchange them. Other code may use the
    // fields directly and gets the same pointers.
    TProxyData* GetProxy() const { return Proxy; }
    TUpdateData* GetUpdate() const { return Update; }
    TMobileData* GetMobile() const { return Mobile; }
    TExportData* GetExportData() const { return ExportData; }
    TProjectData* GetProject() const { return Project; }
    TAssetsData* GetAssets() const { return Assets; }
    TWorkerData* GetWorker() const { return Worker; }
    TPreviewData* GetPreview() const { return Preview; }
    TPrintData* GetPrint() const { return Print; }
    TPropertiesPanelData* GetProperties() const { return Properties; }
    TCloudData* GetCloud() const { return Cloud; }
    TMainLayoutData* GetMainView() const { return MainView; }
    TFlowChartData* GetFlowChart() const { return FlowChart; }
    TPagePropertyData* GetPagePropertyData() const { return PagePropertyData; }
    TAutoFitData* GetAutoFitData() const { return AutoFitData; }
    TMindMapData* GetMindMap() const { return MindMap; }
    TTemplateData* GetTemplate() const { return Template; }
    TComStyleLibraryData* GetComStyleLibrary() const { return ComStyleLibrary; }
    TDesignData* GetDesign() const { return Design; }
    TVexoData* GetVexoData() const { return VexoData; }
};

// The program's options, loaded on the first call and kept for the life of the process.
// Its fields belong to the main thread; components, which may be built on worker
// threads, read the options through a TComponentOptions snapshot instead.
TAppOption* GetAppOption();
// Replaces the options with defaults and publishes their snapshot; for tests between
// cases (the main thread only, no pointer to the old options kept).
void ResetAppOption();
// The options as Save writes them, and options read back from such a text put in their
// place as ResetAppOption does (tests keep and give back the options of each case so).
QByteArray AppOptionText();
// Raises when the text cannot be read as options, and the options in use then stay as they were. A
// text that holds no options puts the defaults in place. On success, pointers to the former object
// and its sections are no longer valid.
void RestoreAppOption(const QByteArray& AText);

// What components read of the options while they are built: a copy, never changed.
struct TComponentOptions {
    // Both initializers are overwritten by From and matter for an object built without it. Holding
    // plain values and no pointer into the options tree is what lets a worker thread use a
    // snapshot while the main thread changes or replaces the options.
    bool IsShowComLinkFlag = true;
    TWireLinkAnimateType LastLinkAnimateType{};
    static TComponentOptions From(const TAppOption& AOptions);
};
// The snapshot published last; the first one is taken when the options are loaded.
// Readers keep the one they got, whatever is published meanwhile.
std::shared_ptr<const TComponentOptions> CurrentComponentOptions();
// Takes a new snapshot of GetAppOption(): the main thread calls it after changing what
// components read.
void PublishComponentOptions();
// Loads the options as GetAppOption does the first time: migrates an older file once,
// reads "options2.wfo", and falls back to defaults when anything fails.
std::unique_ptr<TAppOption> LoadAppOption();
