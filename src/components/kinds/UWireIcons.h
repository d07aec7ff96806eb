#pragma once
// The icon: one icon of the icon libraries, a bitmap icon or an icon-font glyph, drawn in
// the component's colour, mirrored and (bitmap icons) turned by right angles; a rounded
// outline while it has none. The libraries are reached through the basic icon's look-ups,
// which the icon libraries register (also usable from preview workers).
#include <memory>

#include "components/kinds/UWireBasicControls.h"
#include "components/model/UWireComBase.h"
#include "components/model/UWorker.Types.h"

class TInteractiveCommandList;

// What an interaction may do to an icon: show or hide, move, scale and recolour it (no
// resizing or turning).
void InitIconInteractiveCmds(TInteractiveCommandList* ACmds, TAlphaColor AColor);

class TWireIcon : public TWireComponent, public IComIconAsset {
    Q_OBJECT
    Q_PROPERTY(quint32 Color READ GetColor WRITE SetColor)
    Q_PROPERTY(TRotationAngle RotationAngle READ RotationAngle WRITE SetRotationAngle)
    Q_PROPERTY(bool FlipHorizontal READ FlipHorizontal WRITE SetFlipHorizontal)
    Q_PROPERTY(bool FlipVertical READ FlipVertical WRITE SetFlipVertical)
public:
    TWireIcon();
    ~TWireIcon() override;
    void Initialize(TWireGroup* AParentGroup, const QString& AComTypeID, IPageWorkerLayer* APageLayer,
                    int AZOrder) override;

    // The colour is always opaque.
    void SetColor(TAlphaColor AValue) override;
    TRotationAngle RotationAngle() const { return FIcon->RotationAngle(); }
    void SetRotationAngle(TRotationAngle AValue);
    bool FlipHorizontal() const { return FIcon->FlipHorizontal(); }
    void SetFlipHorizontal(bool AValue);
    bool FlipVertical() const { return FIcon->FlipVertical(); }
    void SetFlipVertical(bool AValue);

    // A bitmap icon (none clears it); it replaces a vector icon.
    void SetIconData(IIconAssetData* AValue);
    // A vector icon (none clears it); it replaces a bitmap icon.
    void SetSvgData(const ISvgAssetData* AValue);
    void SetIconAsset(IIconAssetData* AValue) override { SetIconData(AValue); }
    void SetSvgAsset(const ISvgAssetData* AValue) override { SetSvgData(AValue); }
    const TIconAssetData& IconData() const { return FIcon->IconData(); }
    const TSvgAssetData& SvgData() const { return FIcon->SvgData(); }
    bool IsExistFontIcon() const { return !FIcon->SvgData().IsEmpty(); }
    const TBasicIcon& Icon() const { return *FIcon; }

    bool DoExecuteReturnKey() override;
    void PropertyToXML(pugi::xml_node AComNode) override;
    void XMLToProperty(const pugi::xml_node& AComNode) override;

protected:
    void PrepareDraw(QPainter& ACanvas) override;
    void DrawComponent(QPainter& ACanvas) override;
    void InitInteractiveCmdsSupported() override;
    void DoSetPropInitiaToInspector() override;

private:
    void Refresh();

    // Not a child item: the icon draws it inside its own painting.
    std::unique_ptr<TBasicIcon> FIcon;
};
