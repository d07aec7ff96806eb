/*
 * Builds, draws, opens and closes the container kinds of a page. An Initialize runs its base
 * version first and then sets its own flags, colours and size, so the most derived value wins.
 * Panels paint a background from the component's current colour. Pop-up kinds switch between a
 * small closed look and an opened state; FIsOpened and FOldBound carry that state from Open to
 * Close. The hooks for editing, preview, interaction and skipping a page drive those two methods.
 */
#include "components/model/UWireGroupExtensions.h"

#include "Libs/KvComs/UPromptRoutines.h"
#include "components/model/UWireComModels.h"

#include <QImage>
#include <QLinearGradient>
#include <QPainter>
#include <QTextOption>
#include <cmath>

namespace {
// Read as ARGB this is opaque white, so a panel left at this value does paint its background; the
// value DrawComponent skips is 0.
constexpr TAlphaColor kNoColor = 0xFFFFFFFFu; // -1 of the stored colour
constexpr TAlphaColor kBorderColor = 0xFF666666u;
} // namespace

// ---- TWireCreateChildableGroup ----

void TWireCreateChildableGroup::Initialize(TWireGroup* AParentGroup, const QString& AComTypeID,
                                           IPageWorkerLayer* APageLayer, int AZOrder)
{
    TWireGroup::Initialize(AParentGroup, AComTypeID, APageLayer, AZOrder);
    SetIsAllowEmpty(true);
}

void TWireCreateChildableGroup::DoCreatedAsNewCom()
{
    // The base step runs first, so default children are added to a group that has already gone
    // through its own new-component setup.
    TWireGroup::DoCreatedAsNewCom();
    doCreateNewComChildren();
}

void TWireCanEmptyGroup::Initialize(TWireGroup* AParentGroup, const QString& AComTypeID, IPageWorkerLayer* APageLayer,
                                    int AZOrder)
{
    TWireCreateChildableGroup::Initialize(AParentGroup, AComTypeID, APageLayer, AZOrder);
    SetIsAllowEmpty(true);
}

// ---- TWirePanelGroupBase ----

void TWirePanelGroupBase::Initialize(TWireGroup* AParentGroup, const QString& AComTypeID, IPageWorkerLayer* APageLayer,
                                     int AZOrder)
{
    TWireCreateChildableGroup::Initialize(AParentGroup, AComTypeID, APageLayer, AZOrder);
    FVirtualBorderVisible = true;
    SetMinSize(QSizeF(4, 4));
    FBackgroundVisible = true;
    // Brush and pen are built before SetColor and SetBorderColor run below, so they hold the
    // earlier colours until DrawComponent copies the current ones in.
    FFill = QBrush(QColor::fromRgba(GetColor()), Qt::SolidPattern);
    FStroke = QPen(QColor::fromRgba(BorderColor()), 1, Qt::SolidLine);
    FRadius = 0;
    SetColor(kNoColor);
    SetBorderColor(kBorderColor);
    SetBorderVisible(true);
    setFlag(QGraphicsItem::ItemClipsChildrenToShape, true);
    SetChildrenCoordinateMode(TGroupChildCoordinateMode::cmRelative);
    SetIsChildrenLayoutAutoSize(false);
    SetSize(QSizeF(300, 300));
}

void TWirePanelGroupBase::SetRadius(float AValue)
{
    FRadius = AValue;
    Repaint();
}

void TWirePanelGroupBase::SetVirtualBorderVisible(bool AValue)
{
    FVirtualBorderVisible = AValue;
    Repaint();
}

void TWirePanelGroupBase::DrawComponent(QPainter& ACanvas)
{
    TWireCreateChildableGroup::DrawComponent(ACanvas);
    // Colours are copied in at each paint, so a colour set directly through Fill() or Stroke()
    // lasts only until the next draw. Pen width and style set that way are kept.
    FFill.setColor(QColor::fromRgba(GetColor()));
    FStroke.setColor(QColor::fromRgba(BorderColor()));
    // Only a colour of exactly 0 counts as no fill; 0x00FFFFFF passes this test and is painted
    // with zero alpha.
    if (!FBackgroundVisible || GetColor() == 0)
        return;
    ACanvas.save();
    // Only the background is drawn here, so the pen is off and the rectangle gets no outline from
    // this method.
    ACanvas.setPen(Qt::NoPen);
    ACanvas.setBrush(FFill);
    if (FRadius > 0) {
        ACanvas.setRenderHint(QPainter::Antialiasing, true);
        ACanvas.drawRoundedRect(LocalRect(), FRadius, FRadius);
    } else {
        ACanvas.drawRect(LocalRect());
    }
    ACanvas.restore();
}

void TWirePanelGroupBase::DoMouseEnter()
{
    TWireCreateChildableGroup::DoMouseEnter();
    FIsHovered = true;
}

void TWirePanelGroupBase::DoMouseLeave()
{
    TWireCreateChildableGroup::DoMouseLeave();
    FIsHovered = false;
}

void TWirePanelGroupBase::doSetIsEditing(bool AValue)
{
    TWireCreateChildableGroup::doSetIsEditing(AValue);
    if (!AValue)
        return;
    // Each child places itself again inside the panel's coordinates.
    for (TWireComponent* c : Items()) {
        // The net move is zero: an X of 10 goes to 11 and back to 10. What matters is that SetX
        // runs with a value that differs from the current one.
        c->SetX(c->X() + 1);
        c->SetX(c->X() - 1);
    }
}

// ---- TWireInvisualInteractiveCom ----

void TWireInvisualInteractiveCom::Initialize(TWireGroup* AParentGroup, const QString& AComTypeID,
                                             IPageWorkerLayer* APageLayer, int AZOrder)
{
    TWireCreateChildableGroup::Initialize(AParentGroup, AComTypeID, APageLayer, AZOrder);
    QLinearGradient gradient(0, 0, 0, 1);
    // In object mode the coordinates 0 to 1 span the painted shape, so the fill runs from white at
    // the top to grey at the bottom whatever the size.
    gradient.setCoordinateMode(QGradient::ObjectMode);
    gradient.setColorAt(0, QColor(Qt::white));
    gradient.setColorAt(1, QColor::fromRgba(0xFFD0D0D0u));
    FFill = QBrush(gradient);
    // An empty rectangle means there are no closed bounds to restore yet.
    FOldBound = QRectF();
    SetIsChildrenLayoutAutoSize(false);
    SetColor(kNoColor);
    SetBorderColor(kBorderColor);
    SetBorderVisible(true);
    // Children are not clipped at first; DoSetIsPreview turns clipping on for preview and off
    // again afterwards.
    setFlag(QGraphicsItem::ItemClipsChildrenToShape, false);
    SetSizeModes(TComSizeModes());
    SetSize(QSizeF(46, 46));
}

void TWireInvisualInteractiveCom::Open()
{
    // A second run while open would store the opened bounds in FOldBound, and Close could then no
    // longer return to the small look.
    if (FIsOpened)
        return;
    if (!IsChildrenLayoutAutoSize())
        FOldBound = QRectF(X(), Y(), Width(), Height());
    const QRectF editing = GetEditingRect();
    QGraphicsItem* frame = nullptr;
    if (ChildrenCoordinateMode() == TGroupChildCoordinateMode::cmRelative)
        frame = ParentGroup();
    else
        frame = RootGroup();
    // The editing rectangle is mapped from the scene into the frame chosen above. With an
    // unrotated, unscaled frame at scene (100, 50), a rectangle starting at (120, 80) gives
    // position (20, 30). Without a frame, or when the frame is this item, the scene values are
    // used as they are.
    const QRectF r = frame && frame != this ? frame->mapRectFromScene(editing) : editing;
    SetPoisition(float(r.x()), float(r.y()));
    SetSize(r.size());
    for (TWireComponent* c : Items()) {
        // Locked children are shown too, but their hit testing is left as it was.
        if (!c->Locked())
            c->SetHitTest(true);
        // Preview switches the component's IsShow, other modes the graphics item's visibility.
        // Close chooses by the same test, so the two methods have to be changed together.
        if (GetIsPreview())
            c->SetIsShow(true);
        else
            c->setVisible(true);
    }
    Repaint();
    // The flag changes last, so IsOpened() still answers false during the calls above; Close
    // likewise keeps it true until its end.
    FIsOpened = true;
}

void TWireInvisualInteractiveCom::Close()
{
    // Several hooks call Close without checking the state first, so a repeated call has to do
    // nothing.
    if (!FIsOpened)
        return;
    // Bounds saved by opening; a kind whose layout follows its children saved none, and
    // an empty rectangle would make it vanish.
    if (!FOldBound.isEmpty()) {
        SetPoisition(float(FOldBound.x()), float(FOldBound.y()));
        SetSize(FOldBound.size());
    }
    for (TWireComponent* c : Items()) {
        c->SetHitTest(false);
        if (GetIsPreview())
            c->SetIsShow(false);
        else
            c->setVisible(false);
        // A hidden child must not stay selected.
        c->SetIsSelected(false);
    }
    // Locked siblings in the parent lose hit testing as well; unlocked siblings are left alone.
    if (TWireGroup* parent = ParentGroup())
        for (TWireComponent* c : parent->Items())
            if (c != this && c->Locked())
                c->SetHitTest(false);
    Repaint();
    FIsOpened = false;
}

void TWireInvisualInteractiveCom::doSetIsEditing(bool AValue)
{
    TWireCreateChildableGroup::doSetIsEditing(AValue);
    if (AValue)
        Open();
    else
        Close();
}

void TWireInvisualInteractiveCom::DoSetIsPreview(bool AValue)
{
    TWireCreateChildableGroup::DoSetIsPreview(AValue);
    // Entering preview only turns clipping on. Opening waits for DoBeforeStartInteraction.
    setFlag(QGraphicsItem::ItemClipsChildrenToShape, AValue);
    if (!AValue)
        Close();
}

void TWireInvisualInteractiveCom::DoBeforeStartInteraction()
{
    TWireCreateChildableGroup::DoBeforeStartInteraction();
    if (!FIsOpened)
        Open();
}

bool TWireInvisualInteractiveCom::doBeforeSkipPage()
{
    // The pop-up closes whatever the base class then answers.
    Close();
    return TWireCreateChildableGroup::doBeforeSkipPage();
}

void TWireInvisualInteractiveCom::DoSetPropInitiaToInspector()
{
    TWireCreateChildableGroup::DoSetPropInitiaToInspector();
    for (const char* name : { "SizeLocked", "ExternalURL", "IsCommentCom", "IsShow", "Alpha100" })
        EnablePropertyInInspector(QString::fromLatin1(name), false);
}

QRectF TWireInvisualInteractiveCom::GetAbsoluteRect() const
{
    // The margins take in the caption, which ends 34 below the component: a gap of 4 plus a height
    // of 30. Change them together with CaptionRect.
    return TWireCreateChildableGroup::GetAbsoluteRect().adjusted(-50, 0, 50, 40);
}

QRectF TWireInvisualInteractiveCom::CaptionRect() const
{
    // In local coordinates. For the closed size of 46 by 46 this spans x from -50 to 96 and y from
    // 50 to 80.
    return QRectF(-50, Height() + 4, Width() + 100, 30);
}

QRectF TWireInvisualInteractiveCom::boundingRect() const
{
    // Qt expects all painting to stay inside the bounding rectangle; without the caption's area
    // the text could be cut off or leave traces when the item moves.
    return TWireCreateChildableGroup::boundingRect().united(CaptionRect());
}

void TWireInvisualInteractiveCom::doAfterNewComCreated()
{
    TWireCreateChildableGroup::doAfterNewComCreated();
    // The closed look is set directly, because Close returns at once while FIsOpened is false.
    SetSize(QSizeF(46, 46));
    for (TWireComponent* c : Items())
        c->setVisible(false);
}

void TWireInvisualInteractiveCom::DrawComponent(QPainter& ACanvas)
{
    // The thumbnail and caption belong to the closed look on the design page; in editing and
    // preview nothing is painted here.
    if (IsEditing() || IsPreview() || !Model())
        return;
    const QImage thumb = Model()->ThumbBmp();
    ACanvas.save();
    if (!thumb.isNull()) {
        ACanvas.setRenderHint(QPainter::Antialiasing, true);
        ACanvas.setPen(Qt::NoPen);
        ACanvas.setBrush(FFill);
        ACanvas.drawRoundedRect(LocalRect(), 10, 10);
        ACanvas.setBrush(Qt::NoBrush);
        ACanvas.setPen(QPen(QColor::fromRgba(0xFF000000u), 0.5));
        // The pen is 0.5 wide and reaches 0.25 to either side of its path, so this inset keeps the
        // outline inside the component.
        ACanvas.drawRoundedRect(LocalRect().adjusted(0.25, 0.25, -0.25, -0.25), 10, 10);
        // Rounding comes before halving, so the offset is a whole or a half unit: 46 - 32 gives 7,
        // 46 - 33 gives 6.5. A thumbnail larger than the component gets a negative offset and
        // overhangs evenly.
        const double x = std::nearbyint(Width() - thumb.width()) / 2;
        const double y = std::nearbyint(Height() - thumb.height()) / 2;
        ACanvas.drawImage(QPointF(x, y), thumb);
    }
    // The caption is drawn even when there is no thumbnail.
    SetCanvasFont(ACanvas, 0xFF000000u, TFontStyles(), 11);
    QTextOption option(Qt::AlignHCenter | Qt::AlignTop);
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    ACanvas.drawText(CaptionRect(), Caption(), option);
    ACanvas.restore();
}

#include "moc_UWireGroupExtensions.cpp"
