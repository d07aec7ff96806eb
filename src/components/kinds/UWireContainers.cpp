/*
 * Builds components whose children are fixed, spreads the icon bar's buttons, and keeps a panel's
 * outline child in step with the panel. A composite registers type and alias pairs first, creates
 * a child for each pair when it is placed, and later finds the children again by alias. The panel
 * keeps its border settings itself and pushes them to the outline child through ApplyToBorder,
 * which has no effect until doAfterNewComCreated has bound that child. The drawing helpers save
 * and restore the painter, so a caller's pen, brush and font survive.
 */
#include "components/kinds/UWireContainers.h"

#include "Libs/KvComs/UPromptRoutines.h"
#include "Libs/KvLib/UKvGraphics.h"
#include "PCommon/Language/UMessageID.h"
#include "Tavren/Tavren.Error.h"
#include "components/model/UBasicComReader.h"

#include <QPainter>
#include <QTextOption>

namespace {
constexpr TAlphaColor kPanelBorderColor = 0xFF666666u;
// Creation and lookup meet through this alias: doCreateNewComChildren gives it to the border and
// doAfterNewComCreated searches for it. A mismatch leaves FBorderLayer null.
const QString kBorderAlias = QStringLiteral("borderLayer");
} // namespace

TWireComponent* CreateFixedChild(TWireGroup* AOwner, const QString& ATypeID, const QString& AAlias)
{
    // The owner may refuse new children to the user; its own fixed ones are made anyway.
    const bool old = AOwner->IsForceCreateChild();
    // The former flag is put back afterwards rather than cleared, so a call nested in another
    // forced creation does not end the outer one.
    AOwner->SetIsForceCreateChild(true);
    TWireComponent* com = nullptr;
    try {
        com = AOwner->CreateNewCom(ATypeID, QPointF(0, 0), AAlias);
    } catch (...) {
        // Without this, a failed creation would leave the owner in the forced state.
        AOwner->SetIsForceCreateChild(old);
        throw;
    }
    AOwner->SetIsForceCreateChild(old);
    return com;
}

// ---- composites ----

void TWireCompositeComBase::Initialize(TWireGroup* AParentGroup, const QString& AComTypeID,
                                       IPageWorkerLayer* APageLayer, int AZOrder)
{
    TWirePanelGroupBase::Initialize(AParentGroup, AComTypeID, APageLayer, AZOrder);
    // Set after the base has initialised the group, so this mode is the one that stands.
    SetEditMode(TModeGroupEditMode::emCreateDeleteChildDeny);
}

// Pairs are appended, so a second call extends the map instead of replacing it. Four strings make
// two entries: strings 0 and 1, then 2 and 3.
void TWireCompositeComBase::SetChildComMap(const QStringList& ATypesAndAliases)
{
    if (ATypesAndAliases.size() % 2 != 0)
        throw Exception(QStringLiteral("TWireCompositeComBase.SetChildComMap, params must be even."));
    for (int i = 0; i < ATypesAndAliases.size(); i += 2)
        FChildMapList.push_back({ATypesAndAliases[i], ATypesAndAliases[i + 1]});
}

TWireComponent* TWireCompositeComBase::GetChildByAlias(const QString& AAlias) const
{
    return GetComByAlias(AAlias);
}

// An empty map counts as complete. Layout code uses this as a guard against size changes that
// arrive before the children exist.
bool TWireCompositeComBase::HasAllChildren() const
{
    for (const TChildMap& m : FChildMapList)
        if (!GetChildByAlias(m.Alias))
            return false;
    return true;
}

void TWireCompositeComBase::doCreateNewComChildren()
{
    TWirePanelGroupBase::doCreateNewComChildren();
    // The map order is the creation order; the icon bar later assigns its cells by the children's
    // index.
    for (const TChildMap& m : FChildMapList)
        CreateFixedChild(this, m.TypeID, m.Alias);
}

void TWireCompositeComBase::doAfterNewComCreated()
{
    TWirePanelGroupBase::doAfterNewComCreated();
    // Goes over all items of the group, not just those named in the map.
    for (TWireComponent* c : Items()) {
        c->SetHitTest(false);
        c->SetCanEdited(false);
        c->SetCanMove(false);
        c->SetIsIgnorenalHitTestCheckInPreview(true);
        c->SetIsSupportSetAsSource(false);
        c->SetIsSupportSetAsTarget(false);
    }
}

void TWireCompositeComBase::DrawSelectionState(QPainter& ACanvas)
{
    // Names TWireComponent on purpose to step over the group's version; calling the direct base
    // would bring the group look back.
    TWireComponent::DrawSelectionState(ACanvas);
}

// ---- icon bar ----

QPointF IconbarButtonPos(const QSizeF& ABarSize, double AMargin, int ACount, int AIndex, const QSizeF& ASize)
{
    // Keeps the division below from running with a zero count.
    if (ACount <= 0)
        return QPointF();
    // A bar of 300 by 56 with margin 10 and four children of 24 by 24 has cells of 280 / 4 = 70.
    // Child 1 lands at x = 23 + 10 + 70 = 103 and y = 16. Results are rounded to whole pixels; a
    // child wider than its cell starts left of it and overlaps the neighbour.
    const double cell = (ABarSize.width() - 2 * AMargin) / ACount;
    return QPointF(std::nearbyint((cell - ASize.width()) / 2 + AMargin + AIndex * cell),
                   std::nearbyint((ABarSize.height() - ASize.height()) / 2));
}

TWireIconbar::TWireIconbar() = default;
TWireIconbar::~TWireIconbar() = default;

void TWireIconbar::Initialize(TWireGroup* AParentGroup, const QString& AComTypeID, IPageWorkerLayer* APageLayer,
                              int AZOrder)
{
    // Must exist before any layout with children, because LayoutButtons dereferences it without a
    // check.
    FHoriMargin = std::make_unique<TRange>(0, 0, 1000, 10);
    TWireCompositeComBase::Initialize(AParentGroup, AComTypeID, APageLayer, AZOrder);
    const QString button = QStringLiteral("IconButtonCommon");
    SetChildComMap({button, QStringLiteral("btn1"), button, QStringLiteral("btn2"), button, QStringLiteral("btn3"),
                    button, QStringLiteral("btn4")});
    SetSize(QSizeF(300, 56));
    SetMinSize(QSizeF(8, 8));
}

void TWireIconbar::SetHoriMargin(const TRange* AValue)
{
    // Null leaves the margin unchanged. Otherwise the contents are copied into the bar's own
    // range, so the caller's object is not kept.
    if (!AValue)
        return;
    FHoriMargin->CopyFrom(AValue);
    LayoutButtons();
}

void TWireIconbar::LayoutButtons()
{
    if (!HasAllChildren())
        return;
    const QList<TWireComponent*> buttons = Items();
    // Each button is centred by its own size, so buttons of different sizes still sit in the
    // middle of equal cells.
    for (int i = 0; i < buttons.size(); ++i) {
        const QPointF at = IconbarButtonPos(Size(), FHoriMargin->Value(), int(buttons.size()), i, buttons[i]->Size());
        buttons[i]->SetPoisition(float(at.x()), float(at.y()));
    }
    Repaint();
}

void TWireIconbar::doCreateNewComChildren()
{
    TWireCompositeComBase::doCreateNewComChildren();
    // A placed bar spreads its new buttons; a bar read from a page keeps their stored places.
    LayoutButtons();
}

void TWireIconbar::doAfterNewComCreated()
{
    TWireCompositeComBase::doAfterNewComCreated();
}

void TWireIconbar::DoSizeChanged()
{
    TWireCompositeComBase::DoSizeChanged();
    LayoutButtons();
}

// ---- the container tip ----

void DrawContainerTip(QPainter& ACanvas, const QRectF& ARect, const QString& AText, TAlphaColor ABackground)
{
    ACanvas.save();
    SetCanvasFont(ACanvas, IsLightColor(ABackground) ? 0xFF000000u : 0xFFFFFFFFu, TFontStyles(), 12);
    QTextOption option(Qt::AlignCenter);
    option.setWrapMode(QTextOption::WordWrap);
    QString text = AText;
    // Turns each CR LF pair into a single line break before the text is laid out.
    text.replace(QLatin1String("\r\n"), QLatin1String("\n"));
    ACanvas.drawText(ARect, text, option);
    ACanvas.restore();
}

void DrawDashedOutline(QPainter& ACanvas, const QRectF& ARect)
{
    ACanvas.save();
    ACanvas.setPen(QPen(QColor::fromRgba(0xFFB9B9B9u), 1, Qt::DashLine));
    ACanvas.setBrush(Qt::NoBrush);
    // A 1-pixel pen centred on a half coordinate fills one pixel row or column. A rectangle of 100
    // by 50 at the origin is stroked from 0.5 to 99.5 and from 0.5 to 49.5, so the line stays
    // inside it.
    ACanvas.drawRect(ARect.adjusted(0.5, 0.5, -0.5, -0.5));
    ACanvas.restore();
}

void DrawSolidOutline(QPainter& ACanvas, const QRectF& ARect, TAlphaColor AColor)
{
    ACanvas.save();
    ACanvas.setPen(QPen(QColor::fromRgba(AColor), 1));
    ACanvas.setBrush(Qt::NoBrush);
    ACanvas.drawRect(ARect.adjusted(0.5, 0.5, -0.5, -0.5));
    ACanvas.restore();
}

// The size is taken once, at the moment of binding; the owner has to pass on later size changes
// itself, as TWirePanel::DoSizeChanged does.
void BindBorderChild(TWireBorder* ABorder, TWireGroup* AOwner)
{
    ABorder->SetHitTest(false);
    ABorder->SetCanEdited(false);
    ABorder->SetIsIgnorenalHitTestCheckInPreview(true);
    ABorder->SetIsSupportSetAsSource(false);
    ABorder->SetIsSupportSetAsTarget(false);
    ABorder->SetPoisition(0, 0);
    ABorder->SetSize(QSizeF(AOwner->Width(), AOwner->Height()));
}

// ---- panel ----

TWirePanel::TWirePanel() = default;
TWirePanel::~TWirePanel() = default;

void TWirePanel::Initialize(TWireGroup* AParentGroup, const QString& AComTypeID, IPageWorkerLayer* APageLayer,
                            int AZOrder)
{
    // ApplyToBorder reads this range without a null check, so it is created before anything else.
    FThickness = std::make_unique<TRange>(1, 1, 16, 1);
    TWirePanelGroupBase::Initialize(AParentGroup, AComTypeID, APageLayer, AZOrder);
    SetBorderVisible(true);
    SetBorderColor(kPanelBorderColor);
    SetIsAllowEmpty(true);
    SetSize(QSizeF(300, 400));
}

void TWirePanel::SetThickness(const TRange* AValue)
{
    if (!AValue)
        return;
    FThickness->CopyFrom(AValue);
    ApplyToBorder();
}

void TWirePanel::SetDashMode(TWireStrokeDash AValue)
{
    FDashMode = AValue;
    ApplyToBorder();
}

void TWirePanel::SetBorderColor(TAlphaColor AValue)
{
    // The base stores the colour first, because ApplyToBorder reads it back through BorderColor().
    TWirePanelGroupBase::SetBorderColor(AValue);
    ApplyToBorder();
}

void TWirePanel::DoSetBorderVisible(bool AValue)
{
    TWirePanelGroupBase::DoSetBorderVisible(AValue);
    ApplyToBorder();
}

void TWirePanel::SetIsShowTip(bool AValue)
{
    FIsShowTip = AValue;
    Repaint();
}

void TWirePanel::SetIsHoverShowTip(bool AValue)
{
    FIsHoverShowTip = AValue;
    Repaint();
}

void TWirePanel::ApplyToBorder()
{
    // The border is missing before binding and after its destruction, which resets the QPointer.
    // Settings made meanwhile are not lost: they stay in the panel and are pushed when a border is
    // bound.
    if (!FBorderLayer)
        return;
    FBorderLayer->SetBorderColor(BorderColor());
    FBorderLayer->SetBorderVisible(BorderVisible());
    FBorderLayer->SetThickness(FThickness->Value());
    FBorderLayer->SetDashMode(FDashMode);
    Repaint();
}

QRectF TWirePanel::GetContentAbsoluteBounds()
{
    return GetAbsoluteRect();
}

void TWirePanel::doCreateNewComChildren()
{
    TWirePanelGroupBase::doCreateNewComChildren();
    if (TWireComponent* border = CreateFixedChild(this, QStringLiteral("Border"), kBorderAlias)) {
        border->SetPoisition(0, 0);
        border->SetSize(QSizeF(Width(), Height()));
    }
}

void TWirePanel::doAfterNewComCreated()
{
    TWirePanelGroupBase::doAfterNewComCreated();
    // The cast gives null when no child has the alias or the child is of another type; the panel
    // then goes on without an outline.
    FBorderLayer = qobject_cast<TWireBorder*>(GetComByAlias(kBorderAlias));
    if (!FBorderLayer)
        return;
    BindBorderChild(FBorderLayer, this);
    ApplyToBorder();
}

void TWirePanel::DoSizeChanged()
{
    TWirePanelGroupBase::DoSizeChanged();
    // The size can change before the border is bound, as in Initialize, hence the check.
    if (FBorderLayer)
        FBorderLayer->SetSize(QSizeF(Width(), Height()));
}

void TWirePanel::doSetIsEditing(bool AValue)
{
    // The outline goes behind what the user edits and comes back over it afterwards.
    if (AValue && FBorderLayer)
        FBorderLayer->SendToBackSelf();
    TWirePanelGroupBase::doSetIsEditing(AValue);
    if (!AValue && FBorderLayer)
        FBorderLayer->BringtoFrontSelf();
}

void TWirePanel::DoSetIsShowInParent(bool AValue)
{
    // With the flag off, the group's version is bypassed and just the panel's own state changes.
    if (FIsRecursionSetChildIsShow)
        TWirePanelGroupBase::DoSetIsShowInParent(AValue);
    else
        TWireComponent::DoSetIsShowInParent(AValue);
}

void TWirePanel::DoSetIsShow(bool AValue)
{
    TWirePanelGroupBase::DoSetIsShow(AValue);
    // With the flag off the outline still has to follow the panel, so it is switched here
    // explicitly.
    if (!FIsRecursionSetChildIsShow && FBorderLayer)
        FBorderLayer->SetIsShow(AValue);
}

// A child other than the border suppresses the tip. For an empty panel the editing text comes
// first; otherwise the panel must not be read-only and must be either hovered with FIsHoverShowTip
// set or the sole selection of its parent.
QString TWirePanel::TipText() const
{
    if (!FIsShowTip || IsPreview())
        return QString();
    for (TWireComponent* c : Items())
        if (c != FBorderLayer)
            return QString();
    if (IsEditing())
        return MessageTexts[msgComInteractiveDragComForEdit];
    TWireGroup* parent = ParentGroup();
    const bool single = parent && parent->SelItems().size() == 1 && parent->SelItems().first() == this;
    if (EditMode() != TModeGroupEditMode::emReadonly && ((IsPanelHovered() && FIsHoverShowTip) || single))
        return MessageTexts[msgComInteractiveInfoDbClickToEdit];
    return QString();
}

void TWirePanel::DrawComponent(QPainter& ACanvas)
{
    TWirePanelGroupBase::DrawComponent(ACanvas);
    const QString tip = TipText();
    if (!tip.isEmpty())
        DrawContainerTip(ACanvas, LocalRect(), tip, GetColor());
}

// The attribute names are part of the stored format and must be spelled exactly as in
// XMLToProperty, or stored values are no longer found.
void TWirePanel::PropertyToXML(pugi::xml_node AComNode)
{
    TWirePanelGroupBase::PropertyToXML(AComNode);
    TWireComXmlReader& r = *XmlReader();
    r.SetComXmlNode(AComNode);
    // Written with a point whatever the locale, so the file reads back anywhere.
    r.WriteXmlFloat(QStringLiteral("thinkness"), FThickness->Value());
    r.WriteXmlString(QStringLiteral("dashMode"), WireEnumName(FDashMode));
}

void TWirePanel::XMLToProperty(const pugi::xml_node& AComNode)
{
    TWirePanelGroupBase::XMLToProperty(AComNode);
    TWireComXmlReader& r = *XmlReader();
    r.SetComXmlNode(AComNode);
    FThickness->CopyFromNewDatas(r.ReadXmlFloat(QStringLiteral("thinkness")), 1, 5, 1);
    FDashMode = r.ReadXmlEnum<TWireStrokeDash>(QStringLiteral("dashMode"), TWireStrokeDash::SdSolid);
    // The fields above are assigned directly, so the border receives the values in this one call.
    ApplyToBorder();
}

#include "moc_UWireContainers.cpp"
