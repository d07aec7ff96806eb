/*
 * Puts phone and tablet frames on a page in two ways. The vector shells own a TShellBox child item
 * that draws the device, and pass it size, direction, colours and screen settings through their
 * overrides. The picture shells instead draw an image from the component's model, turned for the
 * lying direction, and scale the screen rectangle marked in it to the component's size. In both
 * families the direction is stored in FPrveDirection, and a size change is decided against its old
 * value before the new one is written. Initialize has to run before properties are loaded from
 * XML, because loading uses the box or the pictures it sets up.
 */
#include "components/kinds/shells/UWireShells.h"
#include "Libs/KvLib/UGlobalTypes.h"

#include "Libs/KvLib/UKvGraphics.h"
#include "components/kinds/UWireItemKinds.h"
#include "components/model/UAppRes.h"
#include "components/model/UBasicComReader.h"
#include "components/model/UWireComModels.h"

#include <QPainter>
#include <QTransform>
#include <algorithm>
#include <cmath>
#include <nlohmann/json.hpp>

namespace {
QSizeF Swapped(const QSizeF& ASize)
{
    return QSizeF(ASize.height(), ASize.width());
}

// Reads a number from the model's JSON. Without a model, without the key, or with a value that is
// not a JSON number (the text "40", for instance), the result is ADefault.
float CatalogueNumber(const TWireComponent* ACom, const char* AKey, float ADefault)
{
    if (const TWireComModel* model = ACom->Model()) {
        const TWireJson& d = model->Data();
        // The contains test has to come first: operator[] on a const nlohmann object must not be
        // given a missing key.
        if (d.contains(AKey) && d[AKey].is_number())
            return d[AKey].get<float>();
    }
    return ADefault;
}

// Turning auto size on replaces the size modes with a default-constructed set; turning it off sets
// both directions again. A component whose size is locked keeps its present modes when auto size
// goes off.
void ApplyShellAutoSizeModes(TWireComponent* ACom, bool AValue)
{
    if (AValue)
        ACom->SetSizeModes(TComSizeModes());
    else if (!ACom->SizeLocked())
        ACom->SetSizeModes(TDirection::SmHori | TDirection::SmVert);
}
} // namespace

// ---- vector shells ----

TWireMobileShellBase::TWireMobileShellBase() : FScreenDirection(std::make_unique<TScreenDirection>()) {}

TWireMobileShellBase::~TWireMobileShellBase() = default;

// The box is created straight after the base Initialize, since the colour and size overrides below
// pass values on only when FShellBox is set. It is a child item, so Qt deletes it along with this
// component.
void TWireMobileShellBase::Initialize(TWireGroup* AParentGroup, const QString& AComTypeID,
                                      IPageWorkerLayer* APageLayer, int AZOrder)
{
    TWireComponent::Initialize(AParentGroup, AComTypeID, APageLayer, AZOrder);
    FShellBox = new TShellBox(this);
    // The box sits one unit inside the component on each side: this offset goes with the 2 units
    // DoSizeChanged takes off the width and height. Change them together, along with the shift in
    // GetSnapAlignInnerRect.
    FShellBox->setPos(1, 1);
    // The box lies over its parent, so it takes no mouse buttons and presses go to the component
    // instead.
    FShellBox->setAcceptedMouseButtons(Qt::NoButton);
    FShellBox->SetDirection(TDirection::SmVert);
    FShellBox->SetShowStatusBar(false);
    FIsAutoDrawlSkin = false;
    SetColor(0xFFF8F9F9);
    SetBorderColor(0xFF999999);
    FShellBox->SetShellType(ShellType());
    SetSize(DesignSize(TDirection::SmVert));
    DoSizeChanged();
}

// TShellBox gives the upright size; the lying one is the same with width and height exchanged, so
// 300 by 600 becomes 600 by 300.
QSizeF TWireMobileShellBase::DesignSize(TDirection ADirection) const
{
    const QSizeF s = TShellBox::DesignSize(ShellType());
    return ADirection == TDirection::SmHori ? Swapped(s) : s;
}

// Refreshes the holder object from FPrveDirection and returns it; the shell keeps ownership.
// Editing the returned object does not turn the shell: the change has to be handed to
// SetScreenDirection, and the next call here overwrites it otherwise.
TScreenDirection* TWireMobileShellBase::ScreenDirection() const
{
    FScreenDirection->Direction = FPrveDirection;
    return FScreenDirection.get();
}

void TWireMobileShellBase::SetScreenDirection(TScreenDirection* AValue)
{
    if (AValue)
        SetDirection(AValue->Direction);
}

// A real change of direction also changes the size: an auto-sized shell takes the design size of
// the new direction, another one exchanges its sides, so 200 by 500 becomes 500 by 200. Setting
// the present direction again leaves the size alone but still updates the box and repaints.
void TWireMobileShellBase::SetDirection(TDirection AValue)
{
    if (AValue != FPrveDirection) {
        if (IsAutoSize())
            SetSize(DesignSize(AValue));
        else
            SetSize(Swapped(Size()));
    }
    // Stored only after the comparison above; written earlier, the size would not turn.
    FPrveDirection = AValue;
    FScreenDirection->Direction = AValue;
    if (FShellBox)
        FShellBox->SetDirection(AValue);
    DoSizeChanged();
    Repaint();
}

void TWireMobileShellBase::SetColor(TAlphaColor AValue)
{
    TWireComponent::SetColor(AValue);
    // The box holds its own copy of the colour, so both have to be set for the drawing to follow
    // the property.
    if (FShellBox)
        FShellBox->SetShellBackground(AValue);
}

void TWireMobileShellBase::SetBorderColor(TAlphaColor AValue)
{
    TWireComponent::SetBorderColor(AValue);
    if (FShellBox)
        FShellBox->SetShellBorderColor(AValue);
}

// Switching on jumps to the design size of the present direction. Switching off changes only the
// size modes and leaves the size as it is.
void TWireMobileShellBase::DoSetIsAutoSize(bool AValue)
{
    ApplyShellAutoSizeModes(this, AValue);
    if (AValue)
        SetSize(DesignSize(FPrveDirection));
}

void TWireMobileShellBase::DoSizeChanged()
{
    TWireComponent::DoSizeChanged();
    // A component of 100 by 200 gives a box of 98 by 198. Below 2 units the difference would be
    // negative, so it is held at 0.
    if (FShellBox)
        FShellBox->SetSize(QSizeF(std::max(0.f, Width() - 2), std::max(0.f, Height() - 2)));
}

// The screen in the box's coordinates, worked out without a paint. GetSnapAlignInnerRect adds the
// box's offset of (1, 1) to bring it into the component's coordinates.
QRectF TWireMobileShellBase::GetContentRect() const
{
    return FShellBox ? FShellBox->CalcScreenRect() : TWireComponent::GetContentRect();
}

QRectF TWireMobileShellBase::GetSnapAlignInnerRect() const
{
    return GetContentRect().translated(1, 1);
}

// The box is a graphics item with a visibility of its own, so both show hooks below call this
// after the base has taken the new state.
void TWireMobileShellBase::UpdateShellVisible()
{
    if (FShellBox)
        FShellBox->setVisible(IsShowInParent());
}

void TWireMobileShellBase::DoSetIsShow(bool AValue)
{
    TWireComponent::DoSetIsShow(AValue);
    UpdateShellVisible();
}

void TWireMobileShellBase::DoSetIsShowInParent(bool AValue)
{
    TWireComponent::DoSetIsShowInParent(AValue);
    UpdateShellVisible();
}

void TWireMobileShellBase::PropertyToXML(pugi::xml_node AComNode)
{
    TWireComponent::PropertyToXML(AComNode);
    TWireComXmlReader& r = *XmlReader();
    r.SetComXmlNode(AComNode);
    r.WriteXmlString(QStringLiteral("direction"), WireDirectionName(FPrveDirection));
}

void TWireMobileShellBase::XMLToProperty(const pugi::xml_node& AComNode)
{
    TWireComponent::XMLToProperty(AComNode);
    TWireComXmlReader& r = *XmlReader();
    r.SetComXmlNode(AComNode);
    // The stored size is already the size of the stored direction: no swap.
    FPrveDirection = WireDirectionOfName(r.ReadXmlString(QStringLiteral("direction")));
    FScreenDirection->Direction = FPrveDirection;
    // The box is used without a null test here, so Initialize must have run. Direction and both
    // colours are passed on explicitly, which keeps the box right however the base class stored
    // what it read.
    FShellBox->SetDirection(FPrveDirection);
    FShellBox->SetShellBackground(GetColor());
    FShellBox->SetShellBorderColor(BorderColor());
    DoSizeChanged();
    UpdateShellVisible();
}

// The base call creates the box, and both setters after it use FShellBox without a test, so this
// order is required.
void TWireVectorPhoneBase::Initialize(TWireGroup* AParentGroup, const QString& AComTypeID,
                                      IPageWorkerLayer* APageLayer, int AZOrder)
{
    TWireMobileShellBase::Initialize(AParentGroup, AComTypeID, APageLayer, AZOrder);
    SetIsFullScreen(false);
    SetTransparent(false);
}

void TWireVectorPhoneBase::SetIsFullScreen(bool AValue)
{
    FFullScreen = AValue;
    // The status bar is the opposite of full screen: the box shows it only while full screen is
    // off.
    FShellBox->SetShowStatusBar(!AValue);
    Repaint();
}

void TWireVectorPhoneBase::SetTransparent(bool AValue)
{
    // Despite its name, FOpacity is true when the screen is transparent: the screen colour then
    // has zero alpha, otherwise it is opaque white.
    FOpacity = AValue;
    FShellBox->SetScreenColor(AValue ? 0x00000000 : 0xFFFFFFFF);
    Repaint();
}

void TWireVectorPhoneBase::PropertyToXML(pugi::xml_node AComNode)
{
    TWireMobileShellBase::PropertyToXML(AComNode);
    TWireComXmlReader& r = *XmlReader();
    r.SetComXmlNode(AComNode);
    r.WriteXmlBoolean(QStringLiteral("isTransparent"), FOpacity);
    r.WriteXmlBoolean(QStringLiteral("fullScreen"), FFullScreen);
}

void TWireVectorPhoneBase::XMLToProperty(const pugi::xml_node& AComNode)
{
    TWireMobileShellBase::XMLToProperty(AComNode);
    TWireComXmlReader& r = *XmlReader();
    r.SetComXmlNode(AComNode);
    // Both flags go through their setters, because the box learns its screen colour and status bar
    // only there.
    SetTransparent(r.ReadXmlBoolean(QStringLiteral("isTransparent")));
    SetIsFullScreen(r.ReadXmlBoolean(QStringLiteral("fullScreen")));
}

// ---- picture shells ----

TWirePictureShell::TWirePictureShell() : FDirection(std::make_unique<TScreenDirection>()) {}

TWirePictureShell::~TWirePictureShell() = default;

// Loads the upright picture and its screen rectangle from the model's first asset and derives the
// lying rectangle. ALyingKey names the turned picture in the resource cache. Without a picture the
// shell falls back to the catalogue size, or to 400 by 702 when the catalogue has none.
void TWirePictureShell::InitPictureShell(const QString& ALyingKey)
{
    FLyingKey = ALyingKey;
    if (const TWireComModel* model = Model())
        if (!model->ImageAssetData().empty()) {
            const TWireModelAssetData& first = *model->ImageAssetData().front();
            FUprightBmp = first.GetResourceBitmap();
            FScaleVertRect = first.Scale9();
        }
    // Lying, the screen turns with the picture: its left is the upright top.
    const double pw = FUprightBmp.width();
    const QRectF v = FScaleVertRect;
    // The picture is turned by 270 degrees, so an upright point (x, y) lands at (y, pw - x). With
    // a picture 400 wide and an upright rectangle at (20, 80) of 340 by 500, the right edge is 360
    // and the lying rectangle is at (80, 40), 500 by 340.
    FScaleHoriRect = QRectF(v.top(), pw - v.right(), v.height(), v.width());
    FIsAutoDrawlSkin = false;
    TWireComponent::SetColor(0xFFFFFFFF);
    FDefaultWidth = CatalogueNumber(this, "measureWidth", FUprightBmp.isNull() ? 400.f : float(FUprightBmp.width()));
    FDefaultHeight = CatalogueNumber(this, "measureHeight", FUprightBmp.isNull() ? 702.f : float(FUprightBmp.height()));
    FDrawBitmap = FUprightBmp;
    // The starting size is the picture's pixel size, which may differ from the catalogue size: a
    // picture 420 wide with a measureWidth of 400 starts at 420, and auto size later brings it to
    // 400.
    SetSize(FUprightBmp.isNull() ? QSizeF(FDefaultWidth, FDefaultHeight) : QSizeF(FUprightBmp.size()));
}

TScreenDirection* TWirePictureShell::ScreenDirection() const
{
    FDirection->Direction = FPrveDirection;
    return FDirection.get();
}

void TWirePictureShell::SetScreenDirection(TScreenDirection* AValue)
{
    if (AValue)
        SetDirection(AValue->Direction);
}

void TWirePictureShell::SetDirection(TDirection AValue)
{
    if (AValue != FPrveDirection) {
        // Only a shell still at the catalogue size of the old direction turns its size.
        QSizeF measure(FDefaultWidth, FDefaultHeight);
        // The model's measure for the page's platform takes precedence over the defaults. It is
        // treated as upright, hence the exchange below when the old direction is lying.
        if (const TWireComModel* model = Model())
            measure = QSizeF(model->GetMeasureWidthByPlatform(PagePlatform()),
                             model->GetMeasureHeightByPlatform(PagePlatform()));
        if (FPrveDirection == TDirection::SmHori)
            measure = Swapped(measure);
        // With a measure of 400 by 702, a lying shell of 702 by 400 turns to 400 by 702, while one
        // resized to 500 by 400 keeps that size and its new picture is stretched into it.
        if (Size() == measure)
            SetSize(Swapped(Size()));
    }
    FPrveDirection = AValue;
    FDirection->Direction = AValue;
    ApplyDirectionPicture();
    Repaint();
}

// Chooses the picture to draw for FPrveDirection, which must be set first. The turned picture is
// made once and then shared through the cache by every shell with the same FLyingKey, so kinds
// with different pictures need different keys.
void TWirePictureShell::ApplyDirectionPicture()
{
    if (FPrveDirection == TDirection::SmVert || FUprightBmp.isNull()) {
        FDrawBitmap = FUprightBmp;
        return;
    }
    TResourceManager& cache = GetResourceManager();
    if (cache.Contains(FLyingKey)) {
        FDrawBitmap = cache.GetBmpData(FLyingKey);
        return;
    }
    // Two workers may both turn it; they store the same picture.
    FDrawBitmap = FUprightBmp.transformed(QTransform().rotate(270));
    cache.AddBitmap(FLyingKey, FDrawBitmap);
}

// Must follow the same direction as ApplyDirectionPicture, since the rectangle is measured in the
// pixels of the picture being drawn.
QRectF TWirePictureShell::PictureScreenRect() const
{
    return FPrveDirection == TDirection::SmHori ? FScaleHoriRect : FScaleVertRect;
}

QRectF TWirePictureShell::GetContentRect() const
{
    if (FDrawBitmap.isNull() || FDrawBitmap.width() <= 0 || FDrawBitmap.height() <= 0)
        return TWireComponent::GetContentRect();
    const QRectF r = PictureScreenRect();
    const double pw = FDrawBitmap.width(), ph = FDrawBitmap.height();
    // Scales from picture pixels to component units and rounds each value to a whole unit. With a
    // picture 400 wide in a component 200 wide, a left edge at 25 gives 12.5, which becomes 12
    // because nearbyint takes halves to the even number by default.
    return QRectF(std::nearbyint(Width() * r.left() / pw), std::nearbyint(Height() * r.top() / ph),
                  std::nearbyint(r.width() * Width() / pw), std::nearbyint(r.height() * Height() / ph));
}

void TWirePictureShell::DoSetIsAutoSize(bool AValue)
{
    ApplyShellAutoSizeModes(this, AValue);
    if (AValue) {
        const QSizeF s(FDefaultWidth, FDefaultHeight);
        // The defaults are stored upright, so a lying shell takes them exchanged.
        SetSize(FPrveDirection == TDirection::SmHori ? Swapped(s) : s);
    }
}

void TWirePictureShell::PropertyToXML(pugi::xml_node AComNode)
{
    TWireComponent::PropertyToXML(AComNode);
    TWireComXmlReader& r = *XmlReader();
    r.SetComXmlNode(AComNode);
    r.WriteXmlString(QStringLiteral("direction"), WireDirectionName(FPrveDirection));
}

void TWirePictureShell::XMLToProperty(const pugi::xml_node& AComNode)
{
    TWireComponent::XMLToProperty(AComNode);
    TWireComXmlReader& r = *XmlReader();
    r.SetComXmlNode(AComNode);
    // Written directly rather than through SetDirection, which could exchange the sides of a size
    // just loaded. ApplyDirectionPicture then needs the upright picture that InitPictureShell
    // loaded.
    FPrveDirection = WireDirectionOfName(r.ReadXmlString(QStringLiteral("direction")));
    FDirection->Direction = FPrveDirection;
    ApplyDirectionPicture();
}

void TWirePadBase::DrawComponent(QPainter& ACanvas)
{
    if (!FDrawBitmap.isNull())
        ACanvas.drawImage(LocalRect(), FDrawBitmap);
    // Painted after the picture, so the component's colour covers the screen area of the image.
    // Without a picture, GetContentRect falls back to the base rectangle and that is filled.
    FillSolidRect(ACanvas, GetContentRect(), QColor::fromRgba(GetColor()));
}

TWirePhoneBase::TWirePhoneBase() : FPhoneStatus(std::make_unique<TPhoneStatus>()) {}

TWirePhoneBase::~TWirePhoneBase() = default;

// The model's assets are taken by position: the device first, then the status bar, then the tool
// bar line with its insets. A model with fewer assets leaves those pictures unset, and
// DrawComponent skips them.
void TWirePhoneBase::InitPhone(const QString& ALyingKey)
{
    InitPictureShell(ALyingKey);
    if (const TWireComModel* model = Model()) {
        const auto& assets = model->ImageAssetData();
        if (assets.size() > 1)
            FDrawStatusBarBmp = assets[1]->GetResourceBitmap();
        if (assets.size() > 2) {
            FToolBarBmp = assets[2]->GetResourceBitmap();
            FToolBarInsets = assets[2]->Scale9();
        }
    }
    FStateBarHeight = CatalogueNumber(this, "stateBarHeight", 20);
    FTopBarHeight = CatalogueNumber(this, "topBarHeight", 40);
    // topBarHeight sets both bars; the bottom one has no catalogue key of its own here.
    FBottomBarHeight = FTopBarHeight;
    SetPhoneType(TPhoneStatus::PtAllWhite);
}

TPhoneStatus* TWirePhoneBase::PhoneStatus() const
{
    FPhoneStatus->PhoneType = FPhoneType;
    return FPhoneStatus.get();
}

void TWirePhoneBase::SetPhoneStatus(TPhoneStatus* AValue)
{
    if (AValue)
        SetPhoneType(AValue->PhoneType);
}

void TWirePhoneBase::SetPhoneType(TPhoneStatus::TPhoneType AValue)
{
    FPhoneType = AValue;
    FPhoneStatus->PhoneType = AValue;
    Repaint();
}

void TWirePhoneBase::SetIsFullScreen(bool AValue)
{
    FFullScreen = AValue;
    Repaint();
}

void TWirePhoneBase::SetTransparent(bool AValue)
{
    FOpacity = AValue;
    Repaint();
}

QRectF TWirePhoneBase::GetSnapAlignInnerRect() const
{
    QRectF r = TWireComponent::GetContentRect();
    if (!FFullScreen && !FDrawStatusBarBmp.isNull())
        r.setTop(r.top() + FDrawStatusBarBmp.height());
    return r;
}

// Paints in layers: device, white screen, status bar, then what the phone type adds. The local
// screen rectangle shrinks once the status bar is drawn, so the later layers lie below it.
void TWirePhoneBase::DrawComponent(QPainter& ACanvas)
{
    if (!FDrawBitmap.isNull())
        ACanvas.drawImage(LocalRect(), FDrawBitmap);
    QRectF screen = GetContentRect();
    if (!FOpacity)
        FillSolidRect(ACanvas, screen, Qt::white);
    // Component units per picture pixel, vertically. A picture 702 high in a component 351 high
    // gives 0.5, so a status bar of 20 is drawn 10 high. Without a picture the bar heights are
    // used unscaled.
    const double k = FDrawBitmap.isNull() || FDrawBitmap.height() <= 0 ? 1.0 : Height() / FDrawBitmap.height();
    if (!FFullScreen) {
        const QRectF bar(screen.left(), screen.top(), screen.width(), std::nearbyint(FStateBarHeight * k));
        FillSolidRect(ACanvas, bar, Qt::black);
        if (!FDrawStatusBarBmp.isNull())
            ACanvas.drawImage(bar, FDrawStatusBarBmp);
        if (ShowsClock()) {
            QFont font(TWireComModelManager::Instance().FontFamily());
            // Qt needs a pixel size above zero, so a very low bar still gets 1.
            font.setPixelSize(std::max(1, int(bar.height() / 2)));
            // The font and pen are set for the clock only; restoring keeps them from reaching the
            // painting that follows.
            ACanvas.save();
            ACanvas.setFont(font);
            ACanvas.setPen(Qt::white);
            DrawTextLayout(ACanvas, bar, QStringLiteral("4:20 PM"), false, 1.0, 0, TTextAlign::Center,
                           TTextAlign::Center);
            ACanvas.restore();
        }
        // From here the screen starts under the status bar. In full screen this is skipped and the
        // tool bar is measured from the top of the screen.
        screen.setTop(bar.bottom());
    }
    const double lineH = FToolBarBmp.isNull() ? 0 : FToolBarBmp.height();
    auto barLine = [&](double ATop) {
        if (!FToolBarBmp.isNull())
            DrawBitmapScaled(&ACanvas, FToolBarBmp, QRectF(screen.left(), ATop, screen.width(), lineH),
                             FToolBarInsets.left(), FToolBarInsets.right(), false);
    };
    switch (FPhoneType) {
    case TPhoneStatus::PtTopOnly:
        barLine(std::nearbyint((FTopBarHeight - lineH) * k + screen.top()));
        break;
    case TPhoneStatus::PtTopAndBottom:
        barLine(std::nearbyint((FTopBarHeight - lineH) * k + screen.top()));
        // The line starts at the upper edge of the bottom bar: at scale 1, a bar of 40 and a
        // screen bottom of 600 put it at 560.
        barLine(screen.bottom() - std::nearbyint(FBottomBarHeight * k));
        break;
    case TPhoneStatus::PtAllBlack:
        // Covers the white painted earlier, but only below the status bar; a transparent phone
        // stays unfilled.
        if (!FOpacity)
            FillSolidRect(ACanvas, screen, QColor::fromRgba(0xFF3F3F3F));
        break;
    // The white screen was already painted at the start, unless the phone is transparent.
    case TPhoneStatus::PtAllWhite:
        break;
    }
}

void TWirePhoneBase::PropertyToXML(pugi::xml_node AComNode)
{
    TWirePictureShell::PropertyToXML(AComNode);
    TWireComXmlReader& r = *XmlReader();
    r.SetComXmlNode(AComNode);
    r.WriteXmlString(QStringLiteral("phoneType"), WireEnumName(FPhoneType));
    r.WriteXmlBoolean(QStringLiteral("isTransparent"), FOpacity);
    r.WriteXmlBoolean(QStringLiteral("fullScreen"), FFullScreen);
}

void TWirePhoneBase::XMLToProperty(const pugi::xml_node& AComNode)
{
    TWirePictureShell::XMLToProperty(AComNode);
    TWireComXmlReader& r = *XmlReader();
    r.SetComXmlNode(AComNode);
    SetPhoneType(r.ReadXmlEnum<TPhoneStatus::TPhoneType>(QStringLiteral("phoneType")));
    SetTransparent(r.ReadXmlBoolean(QStringLiteral("isTransparent")));
    SetIsFullScreen(r.ReadXmlBoolean(QStringLiteral("fullScreen")));
}

void TWireIPad::Initialize(TWireGroup* AParentGroup, const QString& AComTypeID, IPageWorkerLayer* APageLayer,
                           int AZOrder)
{
    // The base Initialize receives the type ID first, because InitPictureShell reads its picture
    // and sizes from the component's model. The other picture kinds below keep the same order.
    TWirePadBase::Initialize(AParentGroup, AComTypeID, APageLayer, AZOrder);
    InitPictureShell(QStringLiteral("ipad_h"));
}

void TWireAndroidPad::Initialize(TWireGroup* AParentGroup, const QString& AComTypeID, IPageWorkerLayer* APageLayer,
                                 int AZOrder)
{
    TWirePadBase::Initialize(AParentGroup, AComTypeID, APageLayer, AZOrder);
    InitPictureShell(QStringLiteral("TabletPC_h.png"));
}

void TWireIPhone::Initialize(TWireGroup* AParentGroup, const QString& AComTypeID, IPageWorkerLayer* APageLayer,
                             int AZOrder)
{
    TWirePhoneBase::Initialize(AParentGroup, AComTypeID, APageLayer, AZOrder);
    InitPhone(QStringLiteral("iphone_h"));
}

void TWireAndroidPhone::Initialize(TWireGroup* AParentGroup, const QString& AComTypeID, IPageWorkerLayer* APageLayer,
                                   int AZOrder)
{
    TWirePhoneBase::Initialize(AParentGroup, AComTypeID, APageLayer, AZOrder);
    InitPhone(QStringLiteral("phone_h"));
}

#include "moc_UWireShells.cpp"
