/*
 * Declares a family of page components built around one shared base, which holds the settings, the
 * background, the content and the commands generated from them, while each concrete kind supplies
 * its own content. A command value arrives through SetCurrentCmdParamValue and the component that
 * sent it through SetCommandSource; the resulting rebuild of entry 0 is where stored settings take
 * effect, so several setters do nothing but store. The kinds differ by overriding the creation,
 * opening, placement and command-building hooks. Links to other components are QPointers, which
 * turn null when the component is destroyed, so they need a null check at each use.
 */
#pragma once
// Pop-up kinds: containers hidden on the page (the captioned placeholder) until an
// interaction or group editing opens them. Opened, a pop-up spreads over the page with a
// page-sized background panel and its content group; a "Popup State Change" (or "Hover")
// command of another component shows, hides or toggles it through the pop-up's own
// generated "atFire" interaction, and once shown it closes by clicks as its mode says.
#include <QPointF>
#include <QPointer>
#include <QRectF>
#include <memory>

#include "PCommon/Consts/UWireInteractiveTypes.h"
#include "Tavren/UWireTypes.h"
#include "components/model/UWireGroup.h"
#include "components/model/UWireGroupExtensions.h"
#include "components/model/UWireInteractiveTargets.h"

// Forward declarations are enough for the pointers below, but turning a QPointer into a
// TWirePanel* or casting to TWireAlert* needs the full type, so Background() and Alert() are
// defined out of line.
class TWirePanel;
class TWireAlert;

// The group the user lays the pop-up's components out in.
class TWirePopupPanelContent : public TWireCanEmptyGroup {
    Q_OBJECT
public:
    void Initialize(TWireGroup* AParentGroup, const QString& AComTypeID, IPageWorkerLayer* APageLayer,
                    int AZOrder) override;

protected:
    // Overridden so that the group paints in its own way instead of taking the painting of
    // TWireCanEmptyGroup.
    void DrawComponent(QPainter& ACanvas) override;
    // Showing and hiding come from the pop-up's commands alone.
    void DoSetIsShow(bool) override {}
};

// Common base of the pop-up kinds. It stays abstract through CreateContentCom, and it keeps some
// settings, such as the mobile animation type and the duration, that only certain kinds publish as
// Qt properties.
class TWirePopupPanelBase : public TWireInvisualInteractiveCom, public ICompositeCom, public IInteractivePopupPanel {
    Q_OBJECT
    Q_PROPERTY(quint32 Color READ GetColor WRITE SetColor)
    Q_PROPERTY(UWireInteractiveTypes::TPopupPanelAniType AniType READ AniType WRITE SetAniType)
    Q_PROPERTY(bool IsBackgroundFade READ IsBackgroundFade WRITE SetIsBackgroundFade)
    Q_PROPERTY(bool IsShowBackground READ IsShowBackground WRITE SetIsShowBackground)
    Q_PROPERTY(TRange* DelayBeforePopup READ DelayBeforePopup WRITE SetDelayBeforePopup)
    Q_PROPERTY(TPopupPanelCloseByClickMode CloseByClickMode READ CloseByClickMode WRITE SetCloseByClickMode)
    Q_PROPERTY(TPopupPanelPositionPolicy PositionPolicy READ PositionPolicy WRITE SetPositionPolicy)
    Q_PROPERTY(TRange* PositionMargin READ PositionMargin WRITE SetPositionMargin)
    Q_PROPERTY(TPopupPositoinScreenMode PositionScreenMode READ PositionScreenMode WRITE SetPositionScreenMode)
    Q_PROPERTY(TPopupPositoinComMode PositionComMode READ PositionComMode WRITE SetPositionComMode)
public:
    // Takes no arguments: the parent group, type id, page layer and z-order arrive with
    // Initialize, so work that depends on the page can't be done here.
    TWirePopupPanelBase();
    ~TWirePopupPanelBase() override;
    void Initialize(TWireGroup* AParentGroup, const QString& AComTypeID, IPageWorkerLayer* APageLayer,
                    int AZOrder) override;

    TWirePanel* Background() const;
    // Null until the content has been created, and null again if that component is destroyed.
    TWireComponent* Content() const { return FContent; }
    TPopupPanelAniType AniType() const { return FAniType; }
    void SetAniType(TPopupPanelAniType AValue) { FAniType = AValue; }
    // Stored apart from AniType, so setting one leaves the other unchanged. The base publishes no
    // Q_PROPERTY for it; TWirePopupPanel and TWireAlertWindow do.
    TPopupPanelAniType_Mobile AniType_Mobile() const { return FAniType_Mobile; }
    void SetAniType_Mobile(TPopupPanelAniType_Mobile AValue) { FAniType_Mobile = AValue; }
    // No class here publishes this as a Q_PROPERTY, so access by property name through the
    // meta-object won't find it.
    TAniInterpolationType AniInterpoationType() const { return FAniInterpolationType; }
    void SetAniInterpoationType(TAniInterpolationType AValue);
    bool IsBackgroundFade() const { return FIsBackgroundFade; }
    // Only stores the flag; commands already generated keep the old setting until entry 0 is
    // rebuilt.
    void SetIsBackgroundFade(bool AValue) { FIsBackgroundFade = AValue; }
    bool IsShowBackground() const { return FIsShowBackground; }
    void SetIsShowBackground(bool AValue);
    // The range stays owned by the pop-up, so callers must not delete the pointer or keep it
    // beyond the pop-up's life.
    TRange* DelayBeforePopup() const { return FDelayBeforePopup.get(); }
    void SetDelayBeforePopup(const TRange* AValue);
    TRange* AniDuration() const { return FAniDuration.get(); }
    void SetAniDuration(const TRange* AValue);
    TPopupPanelCloseByClickMode CloseByClickMode() const { return FCloseByClickMode; }
    void SetCloseByClickMode(TPopupPanelCloseByClickMode AValue) { FCloseByClickMode = AValue; }
    TPopupPanelPositionPolicy PositionPolicy() const { return FPositionPolicy; }
    // A blank page refuses placing relative to the screen (an alert every other time the
    // user asks; silently while a page is read).
    void SetPositionPolicy(TPopupPanelPositionPolicy AValue);
    TRange* PositionMargin() const { return FPositionMargin.get(); }
    void SetPositionMargin(const TRange* AValue);
    TPopupPositoinScreenMode PositionScreenMode() const { return FPositionScreenMode; }
    void SetPositionScreenMode(TPopupPositoinScreenMode AValue) { FPositionScreenMode = AValue; }
    TPopupPositoinComMode PositionComMode() const { return FPositionComMode; }
    void SetPositionComMode(TPopupPositoinComMode AValue) { FPositionComMode = AValue; }
    // An invalid QVariant until the first command arrives, which is different from a stored 0, the
    // value for showing.
    QVariant CurrentCmdParamValue() const { return FCurrentCmdnParamValue; }
    TWireComponent* InteractiveSourceCom() const { return FInteractiveSourceCom; }
    // Whether the last command showed the pop-up.
    bool IsShowCommand() const;

    // IInteractivePopupPanel: 0 shows, 1 hides, anything else toggles; rebuilds entry 0.
    void SetCurrentCmdParamValue(const QVariant& AValue) override;
    // Keeps a weak reference: the pop-up doesn't own the source, and InteractiveSourceCom()
    // returns null once the source has been deleted.
    void SetCommandSource(TWireComponent* ASource) override { FInteractiveSourceCom = ASource; }
    // ICompositeCom: never becomes a pop-up or a master.
    bool AllowTransToPopup() const override { return false; }
    bool AllowTransToMaster() const override { return false; }

    void SetColor(TAlphaColor AValue) override;
    // Virtual because the alert, menu and drawer kinds extend opening; a call through a base
    // pointer still reaches the kind's own version.
    void Open() override;
    void Close() override;
    void doAfterNewComCreated() override;
    // Must stay in step with XMLToProperty: a setting written by one and not read by the other is
    // lost when the page is loaded again.
    void PropertyToXML(pugi::xml_node AComNode) override;
    void XMLToProperty(const pugi::xml_node& AComNode) override;

    // The close-by-click hooks, with points in the page's scene coordinates as the page
    // canvas forwards them in preview.
    void OnRootMouseDown(QObject* ASender, Qt::MouseButton AButton, TShiftState AShift, float AX, float AY);
    void OnRootMouseUp(QObject* ASender, Qt::MouseButton AButton, TShiftState AShift, float AX, float AY);
    bool IsClickHookInstalled() const { return FHooked; }
    // The component last pressed in cmClickAllArea mode (until the release).
    TWireComponent* DownComponent() const { return FDownComponent; }

protected:
    // Pure virtual, so it must not be reached from the base constructor or destructor, when the
    // derived override isn't in effect. Each concrete kind returns the component that will serve
    // as its content.
    virtual TWireComponent* CreateContentCom() = 0;
    // Has a default here so that only a kind with its own way of showing content, such as the
    // sliding drawer, needs to replace it.
    virtual void BuildContentCommands(TInteractiveEntry* AEntry, int AValue);
    // The three position hooks return their result through the reference parameters. Give both
    // variables a value before the call, since an override is free to read them or leave them
    // alone.
    virtual void CalcFreePosition(float& AX, float& AY);
    virtual void CalcScreenFixPosition(float& AX, float& AY);
    virtual void CalcSourceComPosition(float& AX, float& AY);

    void doCreateNewComChildren() override;
    void InitInteractiveCmdsSupported() override;
    void DoSetPropInitiaToInspector() override;
    void DoBeforeStartInteraction() override;
    void doAfterInteractionFinish(bool AIsByTerminate) override;
    void doSetIsEditing(bool AValue) override;
    void DoSetIsPreview(bool AValue) override;
    // Holds for every kind below, as none of them overrides it again.
    bool IsPopupPanelKind() const override { return true; }

    // The centre of the page's root group, and the root group's size.
    QPointF RootCentre() const;
    QSizeF RootSize() const;
    // A command on the target under "atFire" of entry 0, starting from the target's
    // defaults for the command, then the given parameters.
    TInteractiveCommand* AddFireCmd(TInteractiveEntry* AEntry, TWireComponent* ATarget, const QString& ACmdName,
                                    std::initializer_list<std::pair<const char*, QVariant>> AParams);
    // The height and width of the page as the project's pages have them.
    QSizeF DefaultPageSize() const;
    void RemoveHooks(bool AMouseUpToo);
    // Protected so that the kinds can reach their content directly. As a QPointer it tracks the
    // component without controlling its lifetime.
    QPointer<TWireComponent> FContent;

private:
    void RebuildPopupCommands(int AValue);
    bool IsOnPopupTriggerCom(const QPointF& AScenePos) const;
    void CloseByClick();
    void InstallHooks();
    // Mouse points reach the close-by-click hooks in scene coordinates, so a component's rectangle
    // has to be in the same coordinates before the two can be compared.
    QRectF SceneRectOf(const TWireComponent* ACom) const;

    QPointer<TWirePanel> FBackground;
    QVariant FCurrentCmdnParamValue;
    TAniInterpolationType FAniInterpolationType = TAniInterpolationType::aiNone;
    TPopupPanelAniType_Mobile FAniType_Mobile = TPopupPanelAniType_Mobile::aniFade;
    TPopupPanelAniType FAniType = TPopupPanelAniType::dnNone;
    bool FIsBackgroundFade = false;
    bool FIsShowBackground = false;
    float FOldBackgroundAlpha = 0x70;
    // With this default a new pop-up doesn't use the FDownComponent press tracking, which belongs
    // to cmClickAllArea.
    TPopupPanelCloseByClickMode FCloseByClickMode = TPopupPanelCloseByClickMode::cmClickOutSizeArea;
    // Empty until a range is assigned, and the getter returns null for as long as it is.
    std::unique_ptr<TRange> FDelayBeforePopup;
    QRectF FContentOldRect;
    std::unique_ptr<TRange> FAniDuration;
    QPointF FOldContentPosition;
    bool FContentPosChanged = false;
    std::unique_ptr<TRange> FPositionMargin;
    TPopupPositoinComMode FPositionComMode = TPopupPositoinComMode::pcBottom;
    TPopupPanelPositionPolicy FPositionPolicy = TPopupPanelPositionPolicy::ppFree;
    TPopupPositoinScreenMode FPositionScreenMode = TPopupPositoinScreenMode::psCenter;
    // Kept per pop-up and starting at zero, so the alternation of the blank-page alert in one
    // pop-up doesn't affect another.
    int FPopupTipsCount = 0;
    QPointer<TWireComponent> FDownComponent;
    QPointF FDownComponentMousePos;
    QPointer<TWireComponent> FInteractiveSourceCom;
    bool FHooked = false;
    bool FIsReadingXml = false;
};

// Adds no state: its extra properties expose values the base already stores.
class TWirePopupPanel : public TWirePopupPanelBase {
    Q_OBJECT
    Q_PROPERTY(UWireInteractiveTypes::TPopupPanelAniType_Mobile AniType_Mobile READ AniType_Mobile WRITE SetAniType_Mobile)
    Q_PROPERTY(TRange* AniDuration READ AniDuration WRITE SetAniDuration)

protected:
    TWireComponent* CreateContentCom() override;
};

// Implements a second interface beside the one inherited from the base. Its DelayBeforePopup
// property uses the base accessors, so it reads and writes the same range as the base property.
class TWireHoverPanel : public TWirePopupPanelBase, public IInteractiveHoverPanel {
    Q_OBJECT
    Q_PROPERTY(TRange* DelayBeforePopup READ DelayBeforePopup WRITE SetDelayBeforePopup)
public:
    void Initialize(TWireGroup* AParentGroup, const QString& AComTypeID, IPageWorkerLayer* APageLayer,
                    int AZOrder) override;
    // This one override serves both interfaces that can deliver a command value. The qualified
    // call is essential: without the class name the method would call itself without end.
    void SetCurrentCmdParamValue(const QVariant& AValue) override { TWirePopupPanelBase::SetCurrentCmdParamValue(AValue); }
    void SetCommandSource(TWireComponent* ASource) override { TWirePopupPanelBase::SetCommandSource(ASource); }

protected:
    TWireComponent* CreateContentCom() override;
    void InitInteractiveCmdsSupported() override;
    // Events are handed back in the caller's vector, which owns them through unique_ptr.
    void DoQueryTargetInteractiveEvents(std::vector<std::unique_ptr<TEventReco>>& AEvents) override;
};

class TWireAlertWindow : public TWirePopupPanelBase {
    Q_OBJECT
    Q_PROPERTY(UWireInteractiveTypes::TPopupPanelAniType_Mobile AniType_Mobile READ AniType_Mobile WRITE SetAniType_Mobile)
public:
    void Initialize(TWireGroup* AParentGroup, const QString& AComTypeID, IPageWorkerLayer* APageLayer,
                    int AZOrder) override;
    // FAlert is held as a plain TWireComponent, so this accessor has to convert it; expect null
    // when no alert exists.
    TWireAlert* Alert() const;
    void doAfterNewComCreated() override;
    void Open() override;

protected:
    TWireComponent* CreateContentCom() override;

private:
    QPointer<TWireComponent> FAlert;
};

class TWirePopupMenu : public TWirePopupPanelBase {
    Q_OBJECT
public:
    void Initialize(TWireGroup* AParentGroup, const QString& AComTypeID, IPageWorkerLayer* APageLayer,
                    int AZOrder) override;
    // Returned as the general component type, so a caller needing menu features must cast, and
    // must allow for null.
    TWireComponent* Menu() const { return FMenu; }
    void doAfterNewComCreated() override;
    void Open() override;

protected:
    TWireComponent* CreateContentCom() override;

private:
    QPointer<TWireComponent> FMenu;
};

// The kind that departs furthest from the base: it changes placement and content commands and
// saves a setting of its own.
class TWireSlidingDrawer : public TWirePopupPanelBase {
    Q_OBJECT
    Q_PROPERTY(TDrawerSlideDirecton DrawerSlideDirection READ DrawerSlideDirection WRITE SetDrawerSlideDirection)
public:
    void Initialize(TWireGroup* AParentGroup, const QString& AComTypeID, IPageWorkerLayer* APageLayer,
                    int AZOrder) override;
    TDrawerSlideDirecton DrawerSlideDirection() const { return FDrawerSlideDirection; }
    // Only stores the direction; content commands built earlier aren't changed by it.
    void SetDrawerSlideDirection(TDrawerSlideDirecton AValue) { FDrawerSlideDirection = AValue; }
    void doAfterNewComCreated() override;
    void Open() override;
    // Overridden together with XMLToProperty because the slide direction is state the base doesn't
    // know about.
    void PropertyToXML(pugi::xml_node AComNode) override;
    void XMLToProperty(const pugi::xml_node& AComNode) override;

protected:
    TWireComponent* CreateContentCom() override;
    void BuildContentCommands(TInteractiveEntry* AEntry, int AValue) override;
    // Only free placement is replaced; placing relative to the screen or to the source component
    // still uses the base calculations.
    void CalcFreePosition(float& AX, float& AY) override;
    void DoSetPropInitiaToInspector() override;

private:
    TDrawerSlideDirecton FDrawerSlideDirection = TDrawerSlideDirecton::sdLeft;
};
