#pragma once
// A block of property rows of the inspector: a title and an editor per property. All rows
// are made once (Initia), one per row of the property map the panel can show; a selection
// only shows, hides and fills them. Six panels differ in the names they take and in how
// they lay their rows out (stacked, or side by side).
#include <QLabel>
#include <QList>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <QWidget>
#include <functional>
#include <memory>
#include <vector>

#include "Libs/KvComs/KvAccordion.h"
#include "Tavren/UWireTypes.h"
#include "components/model/UWireComBase.h"
#include "components/model/UWirePropConsts.h"
#include "editor/inspector/UWirePropertyBuilder.h"

class TWireComponent;

// One row: the title part at the left, the editor in the rest.
class TPropLayout : public QWidget {
    Q_OBJECT
public:
    explicit TPropLayout(QWidget* AParent) : QWidget(AParent) {}
    TWirePropObject* PropObject = nullptr;
    QWidget* LeftLayout = nullptr;
    QLabel* TextControl = nullptr;
    QWidget* Editor = nullptr;
    class TStateButton* StateButton = nullptr;
    TPropMapEntry Entry;
};

struct TPropControlCache {
    QString Name;
    QWidget* Control = nullptr;
    TPropLayout* Row = nullptr;
};

class TWirePropPanelBase : public TKvAccordion {
    Q_OBJECT
public:
    explicit TWirePropPanelBase(QWidget* AOwner, bool AHasGroups);
    ~TWirePropPanelBase() override;

    TPropertyValueBuidler* Builder() const { return FBuilder.get(); }
    const std::vector<TPropMapEntry>& PropList() const { return FPropList; }
    const std::vector<TPropControlCache>& PropControlCacheList() const { return FCache; }
    TDirection LayoutMode() const { return FLayoutMode; }
    void SetLayoutMode(TDirection AValue) { FLayoutMode = AValue; }
    bool HasGroups() const { return FHasGroups; }

    void Initia();
    void LoadProperties(const QList<TWireComponent*>& AComList);
    void UpdatePropControlValue(const QStringList& APropNames);
    void SetPropEnable(const QString& APropName, bool AValue);
    bool SetPropVisible(const QString& APropName, bool AValue, bool AIsUpdateAtOnce);
    void ResetPropTitleString();
    // The row of a property, or none.
    TPropLayout* RowOf(const QString& APropName) const;
    // The state flags again (after a state value was switched or edited).
    void RefreshStateFlags();
    // Raised after every completed load.
    std::function<void()> OnLoadFinished;

protected:
    virtual void RefreshLayoutAfterLoadProperties() {}
    void ArrangeRows();
    void SizeRow(TPropLayout* ARow);
    void ApplyExpandStates();
    void resizeEvent(QResizeEvent* AEvent) override;

private:
    std::unique_ptr<TPropertyValueBuidler> FBuilder;
    std::vector<TPropMapEntry> FPropList;
    std::vector<TPropControlCache> FCache;
    TDirection FLayoutMode = TDirection::SmVert;
    bool FHasGroups;
    bool FApplyingExpand = false;
};

class TCommonPropertyPanel : public TWirePropPanelBase {
    Q_OBJECT
public:
    explicit TCommonPropertyPanel(QWidget* AOwner);

protected:
    void RefreshLayoutAfterLoadProperties() override { ReCalcLayout(); }
};

class TPositionPropertyPanel : public TWirePropPanelBase {
    Q_OBJECT
public:
    explicit TPositionPropertyPanel(QWidget* AOwner);
};

class TSizePropertyPanel : public TWirePropPanelBase {
    Q_OBJECT
public:
    explicit TSizePropertyPanel(QWidget* AOwner);
};

class TLinkPropertyPanel : public TWirePropPanelBase {
    Q_OBJECT
public:
    explicit TLinkPropertyPanel(QWidget* AOwner);
};

class TTextPropertyPanel : public TWirePropPanelBase {
    Q_OBJECT
public:
    explicit TTextPropertyPanel(QWidget* AOwner);
};

class TTextPropertyPanel2 : public TWirePropPanelBase {
    Q_OBJECT
public:
    explicit TTextPropertyPanel2(QWidget* AOwner);
};
