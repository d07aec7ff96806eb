#pragma once
// The inspector column of the main window. With nothing selected on the page's top level
// it shows the page's properties; with a selection it shows the selected components'
// properties (position, size, text and the grouped common rows) under the tab bar. It
// never changes components: edits leave through the builders' change event.
#include <QList>
#include <QPointer>
#include <QStringList>
#include <QWidget>
#include <functional>

#include "Tavren/UWireTypes.h"
#include "editor/inspector/FramePageProperty.h"
#include "editor/inspector/UWirePropertyTypes.h"

class IComStylePanel;
class TWireLinkDragButton;
class QListWidget;
class QScrollArea;
class TCommonPropertyPanel;
class TFrame_InteractivePanel;
class TPageLinkPanel;
class TFrame_PropIconNavigateBar;
class TPositionPropertyPanel;
class TProjectManager;
class TSizePropertyPanel;
class TTextPropertyPanel;
class TTextPropertyPanel2;
class TWireComponent;
class TWirePage;
class TWirePageWorker;
class TWirePropPanelBase;
class TWireLockLayer;

class TWirePropPanelContainer : public QWidget {
    Q_OBJECT
public:
    explicit TWirePropPanelContainer(QWidget* AOwner = nullptr);
    ~TWirePropPanelContainer() override;

    void LoadComProperties(TWirePage* APage, const QList<TWireComponent*>& AComList);
    void LoadPageProperties(TWirePage* APage);
    void SwitchPanel(bool AIsShowPageProperty);
    void SwitchComPropChildPanel(TWireComPropPanelType AType);
    void UpdatePropControlValue(const QStringList& APropNames);
    void SetComPropEnable(const QString& APropName, bool AIsEnabled);
    void SetComPropVisible(const QString& APropName, bool AIsVisible, bool AIsUpdateAtOnce);
    void ClearBuilderComListAfterSelComsDelete();
    void SetOnPropertyValueChangeEvents(const TWirePropValueChangeEvent& AHandler);
    void SetOnDeactiveShortCutEvents(const std::function<void(QObject*)>& AHandler);
    void SetPageWorker(TWirePageWorker* AWorker);
    TWirePageWorker* PageWorker() const { return FPageWorker; }
    void SetProjectManager(TProjectManager* AManager);
    void RefreshPageSizeProperty(TWirePage* APage);
    void NotifyLanguageChanged();
    void ShowSelf();
    void HideSelf();
    // The align, distribute and order tool strip of the window, placed at the top of the
    // component view.
    void SetLayoutPanel(QWidget* APanel);
    // The style panel, placed above the component view's rows (the container's layout owns
    // its widget).
    void SetComStylePanel(IComStylePanel* APanel);
    IComStylePanel* ComStylePanel() const { return FComStylePanel; }

    // Selects the entry row (the link or interaction entry); without AIsChanged no handler runs.
    void ChangeSelectedLinkIndex(int AIndex, bool AIsChanged);
    // Shows the component's interactions in the interaction tab (when it is the shown tab).
    void RefreshInteractionPanel(TWireComponent* ACom);
    TFrame_InteractivePanel* InteractivePanel() const { return FInteractivePanel; }
    TPageLinkPanel* PageLinkPanel() const { return FPageLinkPanel; }
    QListWidget* LinkListBox() const { return FLinkListBox; }
    // The drag handles of the link list's rows, from which a link is dragged onto a page.
    QList<TWireLinkDragButton*> LinkDragBtnItems() const;

    // The page view's Apply: the values, the checked properties, to all pages or this one.
    void SetOnPagePropApplyChange(const TApplyPagePropertiesEvent& AHandler);

    // ---- what tests and the window reach ----
    TFrame_PageProperty* PagePropertyPanel() const { return FPagePropertyPanel; }
    TFrame_PropIconNavigateBar* SwitchBar() const { return FSwitchBar; }
    QWidget* PropLayout() const { return FLayout_Prop; }
    QWidget* TopPropLayout() const { return FLayout_Top_Prop; }
    QWidget* InteractionLayout() const { return FLayout_Interaction; }
    TCommonPropertyPanel* CommonPanel() const { return FCommonPropPanel; }
    TPositionPropertyPanel* PositionPanel() const { return FPositionPanel; }
    TSizePropertyPanel* SizePanel() const { return FSizePanel; }
    TTextPropertyPanel* TextFontNamePanel() const { return FTextFontNamePanel; }
    TTextPropertyPanel2* TextPanel2() const { return FTextPanel2; }
    const QList<TWirePropPanelBase*>& PropPanels() const { return FPropPanelList; }
    // The editor of a property in any panel, or none.
    QWidget* EditorOf(const QString& APropName) const;
    QList<TWireComponent*> CurrentComList() const;
    // Covers the container while the open team page may not be edited.
    TWireLockLayer* LockLayer() const { return FLockLayer; }

protected:
    void resizeEvent(QResizeEvent* AEvent) override;
    // The top rows follow their own width, which the column's layout sets (it changes when
    // the style panel comes or goes), not only the container's.
    bool eventFilter(QObject* AWatched, QEvent* AEvent) override;

private:
    void LayoutTop();
    void EnsurePanelsInitialised();
    void TabChanged();
    void LoadLinkList(const QList<TWireComponent*>& AComList, TWirePage* APage);
    void EntryChanged();

    TFrame_PropIconNavigateBar* FSwitchBar;
    TWireLockLayer* FLockLayer = nullptr;
    QWidget* FLayout_Prop;
    QWidget* FLayout_Top_Prop;
    QWidget* FLayout_SizePos_Prop;
    QWidget* FLine_Top;
    QWidget* FLine_sp_Text;
    QScrollArea* FCommonPropPanelScrollBox;
    QWidget* FLayout_Interaction;
    QListWidget* FLinkListBox;
    QList<QPointer<TWireLinkDragButton>> FLinkDragButtonItems;
    TPageLinkPanel* FPageLinkPanel;
    TFrame_InteractivePanel* FInteractivePanel;
    QPointer<TWireComponent> FOldCom;
    QPointer<QWidget> FLayoutPanel;
    TPositionPropertyPanel* FPositionPanel;
    TSizePropertyPanel* FSizePanel;
    TTextPropertyPanel* FTextFontNamePanel;
    TTextPropertyPanel2* FTextPanel2;
    TCommonPropertyPanel* FCommonPropPanel;
    QList<TWirePropPanelBase*> FPropPanelList;
    TFrame_PageProperty* FPagePropertyPanel = nullptr;
    IComStylePanel* FComStylePanel = nullptr;
    TApplyPagePropertiesEvent FOnPagePropApplyChange;
    QList<QPointer<TWireComponent>> FCurrentComList;
    TWirePage* FCurrentPage = nullptr;
    TWirePageWorker* FPageWorker = nullptr;
    TProjectManager* FProjectManager = nullptr;
    bool FTextPanelsShown = true;
    bool FPanelsInitialised = false;
    bool FLayingOutTop = false;
};
