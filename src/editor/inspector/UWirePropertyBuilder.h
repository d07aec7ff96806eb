#pragma once
// The model behind the inspector's editors: from the selected components it decides which
// properties are shown (one TWirePropObject each, in property-map order), creates and
// fills their editor controls, and turns every user edit into one change event for all
// selected components. It never writes to a component itself.
#include <QList>
#include <QPointer>
#include <QStringList>
#include <QVariant>
#include <memory>
#include <vector>

#include "editor/inspector/UWirePropertyTypes.h"

class QWidget;
class TKvSpinBox;
class TRectangleBorderModeSelector;
class TSetPropPanel;
class QMetaEnum;
class TWireComponent;
class TWirePageWorker;

class TPropertyValueBuidler {
public:
    TPropertyValueBuidler();
    ~TPropertyValueBuidler();

    // The shown components; the last one is the "current" one.
    QList<TWireComponent*> ComList() const;
    TWireComponent* CurrentCom() const;
    void SetCurrentComList(const QList<TWireComponent*>* AComList);
    std::vector<std::unique_ptr<TWirePropObject>>& PropObjects() { return FPropObjects; }
    void ClearPropObjects() { FPropObjects.clear(); }

    QStringList ExcludeDefaultPropsList;
    QStringList ExcludePropsList;
    QStringList IncludeOnlyPropsList;
    QWidget* MasterPanel = nullptr;
    TWirePropValueChangeEvent OnPropertyValueChange;
    std::function<void(QObject*)> OnDeactiveShortCut;
    bool IsUpdateProperties = false;
    bool IsPropNotifyPageWorker = false;
    // The worker of the shown page: ranges of the position and size boxes, bound mode.
    TWirePageWorker* PageWorker = nullptr;
    // The font families the family selector offers.
    static void SetUsableFontFamilies(const QStringList& AFamilies);
    static QStringList UsableFontFamilies();

    // Raises "Com list count is zero." for an empty list.
    void BuildComPropjects();
    bool IsSelSameTypeCom(QString& ASameTypeID) const;
    TWirePropObject* AddPropObject(TWireComponent* ACom, const QString& APropName);
    TWirePropObject* FindPropObject(const QString& APropName) const;
    TWirePropObject* GetPropObjectFromControl(const QObject* AControl) const;
    void __DispatchPropStateChange(TWirePropObject* AObj);
    void ValidateBoundValue(TKvSpinBox* ASpnBox, const QString& APropName, const QVariant& APropValue);

    // ---- editor controls ----
    // The editor of one property inside its row, or none for a control class this
    // program has no editor for.
    QWidget* CreatePropControl(QWidget* APropLayout, const QString& APropName);
    // Fills the editor with the current value and wires its change events; false when
    // the editor does not fit the property's type (the row then stays hidden).
    bool AssignValueToPropControl(QWidget* APropControl, TWirePropObject* APropObject);
    // The current value of a property of the current component as the editors show it.
    void RefreshControlValue(TWirePropObject* AObj);

private:
    void DoPropertyValueChange(TWirePropObject* AProp, const IUndoValuePtr& AUndoValue);
    void BindEnum(QWidget* AControl, TWirePropObject* AObj, const QVariant& AValue);
    void BindSpin(QWidget* AControl, TWirePropObject* AObj, const QVariant& AValue);
    void BindRange(QWidget* AControl, TWirePropObject* AObj);
    void BindIconEnum(QWidget* AControl, TWirePropObject* AObj, const QVariant& AValue);
    void BindSelectedIndex(QWidget* AControl, TWirePropObject* AObj, const QVariant& AValue);
    void BindWeightStyle(QWidget* AControl, TWirePropObject* AObj, const QVariant& AValue);
    void BindText(QWidget* AControl, TWirePropObject* AObj, const QVariant& AValue);
    void BindMultiLine(QWidget* AControl, TWirePropObject* AObj, const QVariant& AValue);
    void BindColor(QWidget* AControl, TWirePropObject* AObj, const QVariant& AValue);
    void BindBorderSides(TRectangleBorderModeSelector* ASelector, TWirePropObject* AObj, const QVariant& AValue,
                         const QMetaEnum& AFlags);
    void BindHeadSet(TSetPropPanel* APanel, TWirePropObject* AObj, const QVariant& AValue);
    void CommitSpin(TKvSpinBox* ABox);
    void WireSpin(TKvSpinBox* ASpin);
    // A drop-down whose item text is the value.
    void WireComboText(QWidget* ACombo);
    // The handlers wired once per editor: a guard against wiring twice.
    bool Wire(QWidget* AControl);

    QList<QPointer<TWireComponent>> FComList;
    std::vector<std::unique_ptr<TWirePropObject>> FPropObjects;
    bool FIsAssginValueDoing = false;
};
