#pragma once
// Containers that show one of their children at a time, the selected item. The content
// panel's items are scroll areas, each showing another page of the project; items are
// added and removed as single steps of the page's history.
#include <QPointer>
#include <QString>
#include <functional>
#include <memory>

#include "Tavren/UWireTypes.h"
#include "components/model/UUndoCommands.h"
#include "components/model/UWireAssistToolbarCom.h"
#include "components/model/UWireGroup.h"
#include "components/model/UWireGroupExtensions.h"
#include "components/model/UWireInteractiveTargets.h"

class TWireScrollArea;
class TInteractiveEntry;
struct TStackSwitchCommand;

class TWireContentPanelBase : public TWirePanelGroupBase,
                              public ICompositeCom,
                              public IMultiPanelRefresh,
                              public IStackCom,
                              public IInteractiveContentPanel {
    Q_OBJECT
    Q_PROPERTY(TStackPanelAniType AniType READ AniType WRITE SetAniType)
    // The shown item by identifier: what the history records when items come and go.
    Q_PROPERTY(QString SelectedItemID READ SelectedItemID WRITE SetSelectedItemID)
public:
    TWireContentPanelBase();
    ~TWireContentPanelBase() override;
    void Initialize(TWireGroup* AParentGroup, const QString& AComTypeID, IPageWorkerLayer* APageLayer,
                    int AZOrder) override;

    TStackPanelAniType AniType() const { return FAniType; }
    void SetAniType(TStackPanelAniType AValue) { FAniType = AValue; }
    int AniDuration() const { return FAniDuration; }
    TRange* PlayInterval() const { return FPlayInterval.get(); }
    int SelectedIndex() const override { return FSelectedItem ? IndexOf(FSelectedItem) : FSelectedIndex; }
    int GetSelectedIndex() const override { return SelectedIndex(); }
    int ItemCount() const override { return Count(); }
    // A page link set on the panel goes on to the shown item; the plain panel keeps it.
    void SetLinktoChildren(TWireLink*) override {}
    QString SelectedItemID() const { return FSelectedItem ? FSelectedItem->ID() : QString(); }
    void SetSelectedItemID(const QString& AID);
    // An index outside the children is ignored. In the run the switch to the item is built
    // into the panel's first interaction entry for the player.
    void SetSelectedIndex(int AValue) override;
    TWireComponent* SelectedItem() const { return FSelectedItem; }
    void SetSelectedItem(TWireComponent* AItem);
    void SetSelectedItemAlias(const QString& AAlias);
    // The selected item one step forward or back among the children.
    void MoveSelectedItem(bool AForward);
    // Removes the item (none: the selected one) as one step of the history.
    void RemoveContentItem(TWireComponent* AItem);
    // The index follows the children after they changed.
    void Refresh();
    void RefreshPanels() override { Refresh(); }
    virtual void DoAddItem() {}
    virtual void DoRemoveItem() {}
    // The commands that switch from item AOld to item ANew with the panel's animation (pure:
    // nothing is changed). Without an item AOld only the incoming item's commands.
    QList<TStackSwitchCommand> SwitchCommands(int AOld, int ANew) const;
    // Readies both items and fills AEntry with the switch from AOld to ANew.
    void BuildSwitchInteraction(int AOld, int ANew, TInteractiveEntry* AEntry);

signals:
    void SelectedIndexChanged(int AOld, int ANew);

public:
    void SetColor(TAlphaColor AValue) override;
    void doAfterNewComCreated() override;
    void PropertyToXML(pugi::xml_node AComNode) override;
    void XMLToProperty(const pugi::xml_node& AComNode) override;

protected:
    // In the run every selection builds the switch from AOld to ANew for the player.
    virtual void DoBuildPreviewSwitch(int, int) {}
    virtual void DoBeforeSelectItem(int) {}
    virtual void DoAfterSelectItem(int) {}
    virtual TWireComponent* CreateItem(const QString& ATypeID);
    void ShowSelectedOnly();

private:
    TStackPanelAniType FAniType = TStackPanelAniType::spaNone;
    int FAniDuration = 200;
    std::unique_ptr<TRange> FPlayInterval;
    QPointer<TWireComponent> FSelectedItem;
    int FSelectedIndex = 0;
};

class TWireContentPanel : public TWireContentPanelBase, public IIncludePage, public IAssistToolbarCom {
    Q_OBJECT
    Q_PROPERTY(TWireContentLayout ContentLayout READ ContentLayout WRITE SetContentLayout)
    Q_PROPERTY(bool CanHoriScroll READ CanHoriScroll WRITE SetCanHoriScroll)
    Q_PROPERTY(bool CanVertScroll READ CanVertScroll WRITE SetCanVertScroll)
    Q_PROPERTY(bool ShowScrollBars READ ShowScrollBars WRITE SetShowScrollBars)
public:
    TWireContentPanel();
    ~TWireContentPanel() override;
    void Initialize(TWireGroup* AParentGroup, const QString& AComTypeID, IPageWorkerLayer* APageLayer,
                    int AZOrder) override;

    TWireContentLayout ContentLayout() const { return FContentLayout; }
    void SetContentLayout(TWireContentLayout AValue);
    bool CanHoriScroll() const { return FCanHoriScroll; }
    void SetCanHoriScroll(bool AValue);
    bool CanVertScroll() const { return FCanVertScroll; }
    void SetCanVertScroll(bool AValue);
    bool ShowScrollBars() const { return FShowScrollBars; }
    void SetShowScrollBars(bool AValue);

    // A new scroll area item, selected, as one step of the history.
    void DoAddItem() override;
    // The selected item goes (one step); the last one takes the whole panel with it.
    void DoRemoveItem() override;
    void ContentFit() override {}
    // The shown item includes the link's page; a link to the page being edited is handed
    // back the item's page (a page cannot show itself).
    void SetLinktoChildren(TWireLink* ALink) override;
    // The shown item follows the panel's first link (undo and redo of a link set on it).
    void SetLinkContent(const QString& AValue) override;
    // Every item covers the whole panel.
    void FitItems();

    // The tool bar beside the panel: choose, add, colour, delete and move the shown item.
    QList<TWireComAssistActionKind> GetAssistActionKinds() const override;
    QVariant GetAssistValue(TWireComAssistActionKind AKind) const override;
    void SetAssistValue(TWireComAssistActionKind AKind, const QVariant& AValue = QVariant()) override;

    void doAfterNewComCreated() override;
    void PropertyToXML(pugi::xml_node AComNode) override;
    void XMLToProperty(const pugi::xml_node& AComNode) override;
    TInteractiveEntry* SwitchEntry() override { return FSwitchEntry.get(); }
    void doAfterInteractionFinish(bool AIsByTerminate) override;

protected:
    void DoBuildPreviewSwitch(int AOld, int ANew) override;
    // Other components' interactions can only switch the panel's item.
    void InitInteractiveCmdsSupported() override;
    void doCreateNewComChildren() override;
    void DoAfterSelectItem(int AIndex) override;
    void DoBeforeSelectItem(int AIndex) override;
    void DoInitNewLink(TWireLink* ALink) override;
    void DoSetIsPreview(bool AValue) override;
    void DoSizeChanged() override;
    void DoSetPropInitiaToInspector() override;

private:
    // Makes a scroll area item; ARecord adds the step to the history.
    TWireComponent* AddItem(bool ARecord);
    void SetUpItem(TWireComponent* AItem);
    // Outside the run the item is named after the page it shows.
    void UpdateItemTexts(TWireComponent* AItem, const QString& APageID);

    // The switch built in the run; apart from the panel's own interactions.
    std::unique_ptr<TInteractiveEntry> FSwitchEntry;
    TWireContentLayout FContentLayout = TWireContentLayout::clAbsolute;
    bool FCanVertScroll = true;
    bool FCanHoriScroll = true;
    bool FShowScrollBars = true;
};
