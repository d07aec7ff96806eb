#pragma once
// Check boxes: one box with its text, and a group of boxes, one per line of its text, laid
// out in rows and columns. In the preview a press ticks or unticks a box and fires the
// "Check" or "Uncheck" event.
#include <QList>
#include <QString>
#include <memory>
#include <vector>

#include "Tavren/UWireTypes.h"
#include "components/kinds/UWireButtons.h"
#include "components/model/UWireTextComponent.h"

// The state and shown text of one group line, read from its marks: "[x]" ticked, "[ ]" or
// "[]" unticked, and the same led by "-" and closed by a final "-" for a disabled item.
struct TCheckItemMarks {
    TWireComStatus State = TWireComStatus::WfEnabled;
    QString Text;
};
TCheckItemMarks ParseItemMarks(const QString& ALine);

class TWireCheckBox : public TWireChoiceButton {
    Q_OBJECT
    Q_PROPERTY(TRange* GAP READ Gap WRITE SetGap)
public:
    TWireCheckBox();
    ~TWireCheckBox() override;
    void Initialize(TWireGroup* AParentGroup, const QString& AComTypeID, IPageWorkerLayer* APageLayer,
                    int AZOrder) override;
    void SetDefaultText() override;

    // A value outside the box's own bounds changes nothing.
    void SetGlyphSize(TRange* AValue) override;
    TRange* Gap() const { return FGap.get(); }
    void SetGap(TRange* AValue);

    void PropertyToXML(pugi::xml_node AComNode) override;
    void XMLToProperty(const pugi::xml_node& AComNode) override;

protected:
    void DoPreviewMouseDown() override;
    void DrawComponent(QPainter& ACanvas) override;
    void DoQueryInteractiveEvents(std::vector<std::unique_ptr<TEventReco>>& AEvents) override;
    void DoQueryTargetInteractiveEvents(std::vector<std::unique_ptr<TEventReco>>& AEvents) override;
    // Grows to the box and its text, never shrinking while it has one; a box alone is its size.
    void UpdateLayout() override;

private:
    std::unique_ptr<TRange> FGap;
    float FTextWidth = 0;
};

class TWireCheckBoxGroup : public TWireChoiceGroup {
    Q_OBJECT
public:
    void Initialize(TWireGroup* AParentGroup, const QString& AComTypeID, IPageWorkerLayer* APageLayer,
                    int AZOrder) override;
    void SetDefaultText() override;
    // Never above the number of items.
    void SetColumnCount(TRange* AValue) override;
    // The ticked flag of each item: from its marks, then flipped by presses in the preview.
    const QList<bool>& CheckedList() const { return FSelectedList; }
    TWireComStatus ItemState(int AIndex) const;

protected:
    void ItemsChanged() override;
    void DoSetSelectedIndex() override;
    QString ShownItemText(int AIndex) const override;
    void DrawItem(QPainter& ACanvas, const QRectF& AItemRect, int AIndex, const QString& AShown) override;
    void DoQueryInteractiveEvents(std::vector<std::unique_ptr<TEventReco>>& AEvents) override;
    void DoQueryTargetInteractiveEvents(std::vector<std::unique_ptr<TEventReco>>& AEvents) override;

private:
    QList<TCheckItemMarks> FMarks;
    QList<bool> FSelectedList;
};
