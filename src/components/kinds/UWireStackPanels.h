#pragma once
// The stack panel: scroll view items lying on one place, the one on top shown. A
// "Switch Stack Panel" command of another component switches items in preview (without
// animation, pushing, sliding or fading) through the panel's own "atFire" interaction;
// a page link dragged over it shows drop squares for its items. The image slider is a
// stack panel of pictures that plays them on a timer in preview with indicator marks,
// arrows and swipes.
#include <QGraphicsObject>
#include "components/model/UWirePageDrawn.h"
#include <QPointer>
#include <QRectF>
#include <QStringList>
#include <QTimer>
#include <functional>
#include <memory>

#include "Tavren/UWireTypes.h"
#include "components/kinds/UWireImages.h"
#include "components/model/UUndoCommands.h"
#include "components/model/UWireGroup.h"
#include "components/model/UWireGroupExtensions.h"
#include "components/model/UWireInteractiveTargets.h"
#include "Libs/KvLib/UGlobalTypes.h"

class QPainter;
class TInteractiveEntry;
class TWireScrollView;

// The commands that switch from the old item to the new one, as entry 0 of the panel
// holds them: one row per target.
struct TStackSwitchCommand {
    QString TargetID;
    QString CmdName;
    std::vector<std::pair<QString, QVariant>> Params;
};

// Fills AEntry, event "atFire", with the switch commands on AOwner's children (each
// target runs its commands one after another).
void FillSwitchEntry(TWireComponent* AOwner, const QList<TStackSwitchCommand>& ACommands, TInteractiveEntry* AEntry);
// Offers "Switch Stack Panel" (first item, no animation) as the one command on a panel.
void InitSwitchStackPanelCmd(TWireComponent* APanel);

// The indicator marks over a picture strip of ASize: ACount marks of side AMark, 10
// apart and 10 from the edge the direction names, centred along it.
QList<QRectF> IndicatorMarkRects(int ACount, const QSizeF& ASize, TImageSliderIndicatorDirection ADirection,
                                 double AMark);
// The 48 by 48 back and next areas at the left and right edges, vertically centred.
QRectF IndicatorBackRect(const QSizeF& ASize);
QRectF IndicatorNextRect(const QSizeF& ASize);
// The "<" (back) or ">" chevron inside the area, 5 wide at half opacity.
void DrawIndicatorChevron(QPainter& APainter, const QRectF& AArea, bool ABack, TAlphaColor AColor);

class TWireStackPanel : public TWirePanelGroupBase,
                        public ICompositeCom,
                        public IInteractiveStackPanel,
                        public IAssistToolbarCom,
                        public IMultiPanelRefresh {
    Q_OBJECT
    Q_PROPERTY(TStackPanelAniType AniType READ AniType WRITE SetAniType)
    // Named for the undo of the item chosen on the assist tool bar.
    Q_PROPERTY(int ItemIndex READ ItemIndex WRITE SetItemIndex)
public:
    TWireStackPanel();
    ~TWireStackPanel() override;
    void Initialize(TWireGroup* AParentGroup, const QString& AComTypeID, IPageWorkerLayer* APageLayer,
                    int AZOrder) override;

    TStackPanelAniType AniType() const { return FAniType; }
    void SetAniType(TStackPanelAniType AValue) { FAniType = AValue; }
    int ItemIndex() const override { return FItemIndex; }
    void SetItemIndex(int AValue);
    int ItemCount() const override { return FItemCount; }
    void SetItemCount(int AValue);
    TWireGroup* VisibleItem() const;
    TWireGroup* GetItem(int AIndex) const;
    // The caption of every item (the switch command's editor lists them).
    QStringList ChildTags() const;
    QVariant CurrentCmdParamValue() const { return FCurrentCmdParamValue; }
    void SetCurrentCmdParamValue(const QVariant& AValue) override;
    TRange* PlayInterval() const { return FPlayInterval.get(); }
    void SetPlayInterval(const TRange* AValue);

signals:
    // The item shown changed while the page runs.
    void PreviewItemIndexChanged(TWireStackPanel* ASender);

public:
    virtual void ApplyCmdParamValue(const QVariant& AValue);
    virtual void DoItemIndexChanged();
    virtual TWireGroup* AppendItem();

    // Editing.
    void MoveToIndex(int AIndex);
    void ToFrontward();
    void ToBackward();
    void RemoveCurrentItem();
    void RefreshPanels() override;

    // Link-target sniffing while a page link is dragged over the panel.
    void BeginWhenSnifferLinkTarget();
    QList<QRectF> ChildLaySniffRects() const;
    void PreviewWithLinkDrag(int AIndex) { SetItemIndex(AIndex); }
    void StopPreviewWithLinkDrag() { SetItemIndex(FOldItemIndex); }
    void EndWhenSnifferLinkTarget();
    bool IsSniffing() const { return FIsBeginSniffer; }

    // The commands entry 0 gets for a switch (pure: nothing is changed).
    QList<TStackSwitchCommand> SwitchCommands(int ANewIndex, int AOldIndex, TStackPanelAniType AAni) const;

    // IAssistToolbarCom
    QList<TWireComAssistActionKind> GetAssistActionKinds() const override;
    QVariant GetAssistValue(TWireComAssistActionKind AKind) const override;
    void SetAssistValue(TWireComAssistActionKind AKind, const QVariant& AValue = QVariant()) override;
    QList<TWireComAssistActionKind> AssistActionKinds() const { return FAssistActionKinds; }
    // ICompositeCom
    bool AllowTransToPopup() const override { return true; }
    bool AllowTransToMaster() const override { return true; }

    TWireGroup* GetChildGroupIfIgnoreSelfEdit() const override { return VisibleItem(); }
    TWireComponent* DoFindTopInteractiveTargetCom(TWireComponent* ASelCom, const QPointF& AAbsolutePos) override;
    void SetColor(TAlphaColor AValue) override;
    void SetBorderColor(TAlphaColor AValue) override;
    void doAfterNewComCreated() override;
    void PropertyToXML(pugi::xml_node AComNode) override;
    void XMLToProperty(const pugi::xml_node& AComNode) override;

protected:
    void doCreateNewComChildren() override;
    void DoBeforeStartInteraction() override;
    void InitInteractiveCmdsSupported() override;
    void DoSetIsPreview(bool AValue) override;
    void DoSetPropInitiaToInspector() override;
    void DoSetBorderVisible(bool AValue) override;
    // Every item takes the panel's size.
    void DoSizeChanged() override;
    void BuildSwitchCommands(int ANewIndex, int AOldIndex, TStackPanelAniType AAni, TInteractiveEntry* AEntry);
    // Puts the shown item above the others (the list order is the stored one).
    void RaiseShownItem();
    void FitItems();
    bool IsAdding() const { return FAddStatus; }
    QList<TWireComAssistActionKind> FAssistActionKinds;
    std::unique_ptr<TRange> FPlayInterval;

private:
    int FItemIndex = 0;
    int FItemCount = 0;
    int FOldItemIndex = 0;
    bool FIsBeginSniffer = false;
    bool FAddStatus = false;
    QVariant FCurrentCmdParamValue = 0;
    TStackPanelAniType FAniType = TStackPanelAniType::spaNone;
};

class TWireImageSlider;

// The indicator marks and arrows over a slider in preview.
class TSliderIndicator : public TPageDrawnItem<QGraphicsObject>, public TControlScreenshots<TSliderIndicator> {
    Q_OBJECT
public:
    explicit TSliderIndicator(TWireImageSlider* ASlider);
    QRectF boundingRect() const override;
    void paint(QPainter* APainter, const QStyleOptionGraphicsItem*, QWidget*) override;

    void SetCount(int AValue);
    int Count() const { return FCount; }
    void SetItemIndex(int AValue);
    int ItemIndex() const { return FItemIndex; }
    void SetIndicatorType(TImageSliderIndicatorType AValue);
    void SetIndicatorColor(TAlphaColor AValue);
    void SetIndicatorDirection(TImageSliderIndicatorDirection AValue);
    // Where the marks lie, for a slider of ASize (the same layout paints and hit tests).
    static QList<QRectF> MarkRects(int ACount, const QSizeF& ASize, TImageSliderIndicatorDirection ADirection);
    QRectF BackRect() const { return FBackRect; }
    QRectF NextRect() const { return FNextRect; }

    // Pointer input in slider coordinates; true when the indicator took the press.
    void PointerMove(const QPointF& APos, bool ALeftDown);
    void PointerLeave();
    // The index the release chose, or -1.
    int PointerUp(const QPointF& APos, bool AWasSwipe);
    bool PressMayStartSwipe(const QPointF& APos) const;

signals:
    // A dot or an arrow chose an item.
    void IndexChosen(int AIndex);

private:
    TWireImageSlider* FSlider;
    QRectF FBackRect, FNextRect;
    int FCount = 0;
    int FItemIndex = 0;
    TImageSliderIndicatorType FIndicatorType = TImageSliderIndicatorType::SiCircle;
    TAlphaColor FIndicatorColor = 0xFFFAFAFAu;
    TImageSliderIndicatorDirection FIndicatorDirection = TImageSliderIndicatorDirection::sidBottom;
    bool FIsShowLeftSkip = false;
    bool FIsShowRightSkip = false;
};

class TWireImageSlider : public TWireStackPanel {
    Q_OBJECT
    Q_PROPERTY(TRange* PlayInterval READ PlayInterval WRITE SetPlayInterval)
    Q_PROPERTY(TImageSliderIndicatorType IndicatorType READ IndicatorType WRITE SetIndicatorType)
    Q_PROPERTY(quint32 IndicatorColor READ IndicatorColor WRITE SetIndicatorColor)
    Q_PROPERTY(bool IsAutoPlay READ IsAutoPlay WRITE SetIsAutoPlay)
    Q_PROPERTY(TImageSliderIndicatorDirection IndicatorDirection READ IndicatorDirection WRITE SetIndicatorDirection)
public:
    TWireImageSlider();
    ~TWireImageSlider() override;
    void Initialize(TWireGroup* AParentGroup, const QString& AComTypeID, IPageWorkerLayer* APageLayer,
                    int AZOrder) override;

    bool IsAutoPlay() const { return FIsAutoPlay; }
    void SetIsAutoPlay(bool AValue);
    TImageSliderIndicatorType IndicatorType() const { return FIndicatorType; }
    void SetIndicatorType(TImageSliderIndicatorType AValue) { FIndicatorType = AValue; }
    TAlphaColor IndicatorColor() const { return FIndicatorColor; }
    void SetIndicatorColor(TAlphaColor AValue) { FIndicatorColor = AValue; }
    TImageSliderIndicatorDirection IndicatorDirection() const { return FIndicatorDirection; }
    void SetIndicatorDirection(TImageSliderIndicatorDirection AValue) { FIndicatorDirection = AValue; }
    TSliderIndicator* Indicator() const { return FSliderIndicator; }
    QTimer* PlayTimer() const { return FPlayTimer; }
    bool IsPlaying() const { return FPlayTimer && FPlayTimer->isActive(); }
    bool IsCanStart() const { return FIsCanStart; }

    // Pictures from the files: the first into an only, empty item, the others in new
    // items; one step of the page's history.
    void AppendImage(QStringList& AFiles);
    void Start();
    void Stop();
    void Pause();
    void SlideTo(int AIndex);
    void OnPlayTimer();

    TWireGroup* AppendItem() override;
    void doAfterNewComCreated() override;
    void PropertyToXML(pugi::xml_node AComNode) override;
    void XMLToProperty(const pugi::xml_node& AComNode) override;
    void MouseDown(Qt::MouseButton AButton, TShiftState AShift, float AX, float AY) override;
    void MouseMove(TShiftState AShift, float AX, float AY) override;
    void MouseUp(Qt::MouseButton AButton, TShiftState AShift, float AX, float AY) override;
    void DoMouseLeave() override;
    // In preview the slider takes every press over itself (its marks, arrows and swipes)
    // and hands on the ones that choose no picture.
    TWireComponent* HitTestComponent(const QPointF& AScenePos) override;

protected:
    void DoSetIsPreview(bool AValue) override;
    void doAfterInteractionFinish(bool AIsByTerminate) override;

private:
    void OnOuterItemIndexChange(TWireStackPanel* AOuter);
    void OnIndicatorIndexChange(int AIndex);
    void SetUpItem(TWireGroup* AItem);
    TWireStackPanel* OuterStackPanel() const;
    // What a press or release that chose no item reaches: the component under the point in
    // the shown item, or its picture.
    TWireComponent* PressTarget(const QPointF& ALocal) const;

    bool FIsAutoPlay = true;
    QPointer<TSliderIndicator> FSliderIndicator;
    QTimer* FPlayTimer = nullptr;
    TImageSliderIndicatorType FIndicatorType = TImageSliderIndicatorType::SiCircle;
    TAlphaColor FIndicatorColor = 0xFFFFFFFFu;
    TImageSliderIndicatorDirection FIndicatorDirection = TImageSliderIndicatorDirection::sidBottom;
    bool FIsCanStart = false;
    bool FSubscribed = false;
    QPointF FDownPosition;
    bool FCanGest = false;
    QPointer<TWireComponent> FPressed;
};
