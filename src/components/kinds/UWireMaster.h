#pragma once
// An instance of a master page standing on a page: a container that keeps only the
// master's identifier and, when read from XML, takes its children from the master's
// document. An instance the user places is read-only for group editing.
#include <QSizeF>
#include <QString>

#include "components/model/UWireGroupExtensions.h"

class TWireMaster : public TWireCreateChildableGroup {
    Q_OBJECT
public:
    // Sizes taken over from the master are limited to this in each direction.
    static constexpr int kMaxMasterSide = 6000;

    void Initialize(TWireGroup* AParentGroup, const QString& AComTypeID, IPageWorkerLayer* APageLayer,
                    int AZOrder) override;
    // The master's identifier is the group's own (MasterID, SetMasterID): callers that
    // hold the instance as a group set the one that is written out.
    QString MasterName() const { return FMasterName; }

    // The base minimum while it has children, 10 x 10 when empty.
    QSizeF GetMinSize() const override;
    void SetWidth(float AValue) override;
    void SetHeight(float AValue) override;
    void DoCreatedAsNewCom() override;
    void doAfterNewComCreated() override;
    void PropertyToXML(pugi::xml_node AComNode) override;
    // Looks the master up in the project (creating it from the element when missing),
    // takes its content, size and title, and gives every control in the element a fresh
    // identifier before the group reads it.
    void XMLToProperty(const pugi::xml_node& AComNode) override;

    // The selection colour: size-locked, auto-size, else the master's own pink.
    TAlphaColor MasterSelectionColor() const;

protected:
    void DoSetPropInitiaToInspector() override;
    // Dashed outlines in the selection colour; the selected background is tinted pink.
    void DrawHoverBorder(QPainter& ACanvas) override;
    void DrawSelectedBackground(QPainter& ACanvas) override;

private:
    QString FMasterName;
};
