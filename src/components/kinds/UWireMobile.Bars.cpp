// Status bars, navigation bar, keyboard, action bars and the letter strip.
#include "components/kinds/UWireMobile.h"
#include "Libs/KvLib/UGlobalTypes.h"

#include "Libs/KvLib/UKvGraphics.h"
#include "PCommon/Language/UMessageID.h"
#include "components/kinds/UWireItemKinds.h"
#include "components/model/UBasicComReader.h"
#include "components/model/UWireComModels.h"
#include "editor/interaction/UWireInteractiveData.h"
#include "editor/interaction/UWireLinksData.h"

#include <QPainter>
#include <QPen>
#include <algorithm>
#include <cmath>
#include <nlohmann/json.hpp>

namespace {
// The catalogue picture at the index of the component's entry; a null image (and one log
// line per kind) when a damaged catalogue lacks it.
QImage MobileAsset(const TWireComponent* ACom, size_t AIndex)
{
    if (const TWireComModel* model = ACom->Model())
        if (AIndex < model->ImageAssetData().size())
            return model->ImageAssetData()[AIndex]->GetResourceBitmap();
    return QImage();
}

// The entry's background picture (the one the base draws as the skin).
QImage MobileBackground(const TWireComponent* ACom)
{
    if (TWireComModel* model = ACom->Model()) {
        // The load is requested before the picture is read, so that AssetBmp is not asked too
        // early.
        model->LoadAssetBitmap();
        return model->AssetBmp();
    }
    return QImage();
}

// The stretch band of the entry's first picture.
QPair<double, double> AssetBand(const TWireComponent* ACom, double ALeft, double ARight)
{
    if (const TWireComModel* model = ACom->Model())
        if (!model->ImageAssetData().empty()) {
            const QRectF s9 = model->ImageAssetData().front()->Scale9();
            // A right edge of 0 or less counts as no band, and the caller's values serve instead,
            // as they do without a model or without pictures.
            if (s9.right() > 0)
                return {s9.left(), s9.right()};
        }
    return {ALeft, ARight};
}

// The page width for a new mobile bar: the root's on mobile and pad pages, else 340.
float MobileBarWidth(const TWireComponent* ACom, TWireGroup* AParent)
{
    // A mobile page without a parent group also gets 340, as there is no root to measure from.
    return ACom->IsMobileDocument() && AParent ? float(WirePageRootSize(AParent).width()) : 340.f;
}

int RatioHeight(const QImage& APicture, float AWidth, float AFallback)
{
    // Besides covering a missing picture, this keeps the division below from meeting a zero width.
    if (APicture.isNull() || APicture.width() <= 0)
        return int(AFallback);
    // Keeps the picture's proportions: 320 x 48 at width 480 gives 72. Halves round to the even
    // number in the default rounding mode, so 72.5 also gives 72.
    return int(std::nearbyint(APicture.height() * double(AWidth) / APicture.width()));
}

QString FontFamilyOfCatalogue()
{
    return TWireComModelManager::Instance().FontFamily();
}
} // namespace

// ---- bars drawing one picture ----

void TWireMobileBarPicture::InitBar(const QImage& APicture, const QSizeF& AMinSize, float AHeight)
{
    // The minimum and the size modes are set first, so they are already in force when SetSize runs
    // at the end.
    SetMinSize(AMinSize);
    SetSizeModes(TDirection::SmHori | TDirection::SmVert);
    // Naming the base skips the override below, whose one addition is to drop the tinted picture;
    // during set-up there is none to drop.
    TWireComponent::SetColor(0xFF000000);
    FBgBmp = APicture;
    // The derived bars draw the tinted picture in DrawComponent, so the base's skin drawing is
    // switched off.
    FIsAutoDrawlSkin = false;
    // The wanted height is raised to the minimum: a status bar asking for 20 with a minimum of 16
    // gets 20, a navigation picture 44 high gets 48.
    SetSize(QSizeF(MobileBarWidth(this, ParentGroup()), std::max<float>(AHeight, float(AMinSize.height()))));
}

void TWireMobileBarPicture::SetIsAutoTextColor(bool AValue)
{
    if (FAutoForegColor == AValue)
        return;
    FAutoForegColor = AValue;
    // The fixed colour has no effect while the automatic choice is on, so its row can be edited
    // only when that is off.
    EnablePropertyInInspector(QStringLiteral("ForegroundColor"), !FAutoForegColor);
    // A null FDrawingBmp marks the tinted copy as stale; PrepareDraw builds a new one before the
    // next drawing.
    FDrawingBmp = QImage();
    Repaint();
}

void TWireMobileBarPicture::SetForegroundColor(TAlphaColor AValue)
{
    if (FForegColor == AValue)
        return;
    FForegColor = AValue;
    FDrawingBmp = QImage();
    Repaint();
}

void TWireMobileBarPicture::SetColor(TAlphaColor AValue)
{
    TWireComponent::SetColor(AValue);
    // In automatic mode the tint is derived from the background, so a new background makes the
    // tinted copy stale.
    FDrawingBmp = QImage();
}

TAlphaColor TWireMobileBarPicture::UsedForegroundColor() const
{
    if (!FAutoForegColor)
        return FForegColor;
    // Black on a light background, white on a dark one. The status bar uses this for its clock
    // text; the picture gets its tint in PrepareDraw.
    return IsLightColor(GetColor()) ? 0xFF000000 : 0xFFFFFFFF;
}

void TWireMobileBarPicture::PrepareDraw(QPainter& ACanvas)
{
    TWireComponent::PrepareDraw(ACanvas);
    // Tinting waits until drawing, so several colour changes in a row cost one recolouring.
    // Without a source picture the copy stays null, which the drawing methods check for.
    if (FDrawingBmp.isNull() && !FBgBmp.isNull())
        FDrawingBmp = FAutoForegColor ? WireContrastingPicture(FBgBmp, GetColor())
                                      : WireRecolouredPicture(FBgBmp, FForegColor);
}

void TWireMobileBarPicture::DoSetPropInitiaToInspector()
{
    TWireComponent::DoSetPropInitiaToInspector();
    // Repeated here because XMLToProperty sets the flag directly, without the setter that updates
    // this row.
    EnablePropertyInInspector(QStringLiteral("ForegroundColor"), !FAutoForegColor);
}

void TWireMobileBarPicture::PropertyToXML(pugi::xml_node AComNode)
{
    TWireComponent::PropertyToXML(AComNode);
    // The reader works on the node it was last given, so it has to be pointed at this one before
    // anything is written.
    TWireComXmlReader& r = *XmlReader();
    r.SetComXmlNode(AComNode);
    r.WriteXmlColor(QStringLiteral("ForegroundColor"), FForegColor);
    r.WriteXmlBoolean(QStringLiteral("IsAutoTextColor"), FAutoForegColor);
}

void TWireMobileBarPicture::XMLToProperty(const pugi::xml_node& AComNode)
{
    TWireComponent::XMLToProperty(AComNode);
    TWireComXmlReader& r = *XmlReader();
    r.SetComXmlNode(AComNode);
    FForegColor = r.ReadXmlColor(QStringLiteral("ForegroundColor"));
    FAutoForegColor = r.ReadXmlBoolean(QStringLiteral("IsAutoTextColor"));
    // The fields above were filled without their setters, so the stale tinted copy has to be
    // dropped by hand.
    FDrawingBmp = QImage();
}

// ---- status bars ----

void TWireStatusBarBase::Initialize(TWireGroup* AParentGroup, const QString& AComTypeID, IPageWorkerLayer* APageLayer,
                                    int AZOrder)
{
    // The base goes first, since the model that supplies the pictures and the parent that InitBar
    // measures are set up there.
    TWireMobileBarPicture::Initialize(AParentGroup, AComTypeID, APageLayer, AZOrder);
    const bool ios = ShowsClock();
    // The two numbers are only the fallback band: 105 to 250 for the kind with a clock, 1 to 222
    // for the other. A band in the catalogue entry takes their place.
    FBand = AssetBand(this, ios ? 105 : 1, ios ? 250 : 222);
    InitBar(MobileAsset(this, 0), QSizeF(260, 16), 20);
}

void TWireStatusBarBase::DrawComponent(QPainter& ACanvas)
{
    const QRectF r = LocalRect();
    FillSolidRect(ACanvas, r, QColor::fromRgba(GetColor()));
    if (!FDrawingBmp.isNull()) {
        // The picture may shrink with the bar but is not enlarged beyond its own height.
        const double h = std::min<double>(Height(), FDrawingBmp.height());
        // Centres the picture vertically. The spare height is cut to whole pixels before it is
        // halved: a bar of 30 with a picture of 20 puts it at 5, a bar of 31 at 5.5.
        const QRectF pic(0, std::trunc(Height() - h) / 2, Width(), h);
        // FBand limits the stretching to its own columns, so what lies outside it keeps its shape
        // when the bar is wider than the picture.
        DrawBitmapScaled(&ACanvas, FDrawingBmp, pic, FBand.first, FBand.second, false);
    }
    if (!ShowsClock())
        return;
    QFont font(FontFamilyOfCatalogue());
    // Three fifths of the height, at most 12: a bar of 16 gives 9 and one of 20 or more gives 12.
    // The lower limit of 1 is needed because QFont does not accept a pixel size of 0.
    font.setPixelSize(std::max(1, int(std::min<double>(Height() * 0.6, 12))));
    ACanvas.save();
    ACanvas.setFont(font);
    ACanvas.setPen(QColor::fromRgba(UsedForegroundColor()));
    DrawTextLayout(ACanvas, r, QStringLiteral("4:20 PM"), false, 1.0, 0, TTextAlign::Center, TTextAlign::Center);
    ACanvas.restore();
}

// ---- navigation bar ----

void TWireNavigationBar::Initialize(TWireGroup* AParentGroup, const QString& AComTypeID, IPageWorkerLayer* APageLayer,
                                    int AZOrder)
{
    TWireMobileBarPicture::Initialize(AParentGroup, AComTypeID, APageLayer, AZOrder);
    const QImage bg = MobileBackground(this);
    // The picture's height, but never below the least height the bar may have.
    InitBar(bg, QSizeF(260, 48), bg.isNull() ? 48.f : float(bg.height()));
}

float TWireNavigationBar::CalRatioHeightBySpecifiedWidth(float AWidth) const
{
    // Without a picture the current height comes back, so a change of width leaves the height as
    // it was.
    return float(RatioHeight(FBgBmp, AWidth, Height()));
}

void TWireNavigationBar::DrawComponent(QPainter& ACanvas)
{
    FillSolidRect(ACanvas, LocalRect(), QColor::fromRgba(GetColor()));
    if (FDrawingBmp.isNull())
        return;
    // The width is filled completely, while the height stops at the picture's own and the rest is
    // split above and below: 48 in a bar of 60 starts at 6.
    const double h = std::min<double>(Height(), FDrawingBmp.height());
    ACanvas.drawImage(QRectF(0, (Height() - h) / 2, Width(), h), FDrawingBmp);
}

// ---- keyboard ----

namespace {
QImage AssetByName(const TWireComponent* ACom, const QString& AName)
{
    // Case is ignored and the first match wins; an unknown name gives a null image.
    if (const TWireComModel* model = ACom->Model())
        for (const auto& a : model->ImageAssetData())
            if (a->ID().compare(AName, Qt::CaseInsensitive) == 0)
                return a->GetResourceBitmap();
    return QImage();
}
} // namespace

// The direction object is created once and kept, so the pointer handed out by KeyBoardDirection
// stays the same as long as the keyboard lives.
TWireKeyboard::TWireKeyboard() : FDirection(std::make_unique<TKeyboardEnum>()) {}

TWireKeyboard::~TWireKeyboard() = default;

void TWireKeyboard::Initialize(TWireGroup* AParentGroup, const QString& AComTypeID, IPageWorkerLayer* APageLayer,
                               int AZOrder)
{
    TWireComponent::Initialize(AParentGroup, AComTypeID, APageLayer, AZOrder);
    FIsAutoDrawlSkin = false;
    // The kind and the size flag must be set before SetKeyBoardDirection, which chooses the
    // picture from the one and applies the catalogue size because of the other.
    FKeyboardType = ktLetter;
    FShowDefaultSize = true;
    TKeyboardEnum model;
    model.Direction = IsLandscapeDocument() ? TDirection::SmHori : TDirection::SmVert;
    SetKeyBoardDirection(&model);
    // In landscape the catalogue size set by the direction stays. Otherwise the page width, or
    // 340, replaces it; this happens outside FUpdating, so DoSizeChanged treats it like a size
    // chosen by the user.
    if (!IsLandscapeDocument())
        SetSize(QSizeF(MobileBarWidth(this, AParentGroup), 240));
}

TKeyboardEnum* TWireKeyboard::KeyBoardDirection() const
{
    // FPreDirection is the real state. The object is refreshed on each read, so a change made to
    // it without the setter is overwritten here.
    FDirection->Direction = FPreDirection;
    return FDirection.get();
}

void TWireKeyboard::SetKeyBoardDirection(TKeyboardEnum* AValue)
{
    if (!AValue)
        return;
    // Only the value is taken and the caller keeps its object; Initialize relies on this by
    // passing a local one.
    SetDirection(AValue->Direction);
}

void TWireKeyboard::SetDirection(TDirection AValue)
{
    FPreDirection = AValue;
    FDirection->Direction = AValue;
    // On a mobile page, setting the direction brings the default size back even after the user
    // changed it. The flag must be set before the update below, which reads it.
    if (IsMobileDocument())
        FShowDefaultSize = true;
    UpdateKeyboardBitmap();
    Repaint();
}

void TWireKeyboard::SetKeyboardType(TWireKeyboardType AValue)
{
    FKeyboardType = AValue;
    // Only the picture changes: the size stays.
    const bool keep = FShowDefaultSize;
    // Cleared for this one call, so that UpdateKeyboardBitmap passes over both of its sizing
    // steps.
    FShowDefaultSize = false;
    UpdateKeyboardBitmap();
    FShowDefaultSize = keep;
    Repaint();
}

QSizeF TWireKeyboard::CatalogueSize(TDirection ADirection) const
{
    // Built-in sizes: 522 x 178 for landscape, 342 x 240 for portrait. Each side is replaced on
    // its own when the entry holds a number for it.
    double w = ADirection == TDirection::SmHori ? 522 : 342, h = ADirection == TDirection::SmHori ? 178 : 240;
    if (const TWireComModel* model = Model()) {
        const TWireJson& d = model->Data();
        const char* wk = ADirection == TDirection::SmHori ? "landscapeWidth" : "measureWidth";
        const char* hk = ADirection == TDirection::SmHori ? "landscapeHeight" : "measureHeight";
        // The key must be checked first, because operator[] on a const JSON object has no defined
        // result for a missing key.
        if (d.contains(wk) && d[wk].is_number())
            w = d[wk].get<double>();
        if (d.contains(hk) && d[hk].is_number())
            h = d[hk].get<double>();
    }
    return QSizeF(w, h);
}

QString TWireKeyboard::PictureName() const
{
    // Indexed by the numeric value of the keyboard type, so the order must follow that enum and
    // the value must lie between 0 and 2. Index 1 in landscape gives
    // "iphoneKeyboard_landscape_letter.png".
    static const char* const types[] = {"symbol", "letter", "number"};
    return QStringLiteral("iphoneKeyboard_%1_%2.png")
        .arg(FPreDirection == TDirection::SmHori ? QLatin1String("landscape") : QLatin1String("portrait"),
             QLatin1String(types[int(FKeyboardType)]));
}

float TWireKeyboard::CalRatioHeightBySpecifiedWidth(float AWidth) const
{
    return float(RatioHeight(FDrawBitmap, AWidth, Height()));
}

void TWireKeyboard::UpdateKeyboardBitmap()
{
    FDrawBitmap = AssetByName(this, PictureName());
    // While this is set, DoSizeChanged does not judge the size. Otherwise the page width set below
    // would differ from the catalogue's and clear FShowDefaultSize.
    FUpdating = true;
    if (FShowDefaultSize)
        SetSize(CatalogueSize(FPreDirection));
    // Runs after the catalogue size so that the page width replaces the catalogue width. An
    // auto-sized keyboard, or one without a parent, keeps the catalogue width.
    if (!IsAutoSize() && ParentGroup() && IsMobileDocument() && FShowDefaultSize)
        SetWidth(float(WirePageRootSize(ParentGroup()).width()));
    FUpdating = false;
}

void TWireKeyboard::CheckDefaultSize()
{
    // Both sides must match. With the built-in portrait size 342 x 240 counts as default, while
    // 360 x 240 does not.
    FShowDefaultSize = Size() == CatalogueSize(FPreDirection);
}

void TWireKeyboard::DoSizeChanged()
{
    TWireComponent::DoSizeChanged();
    // The picture choice sets catalogue sizes itself; only the user's sizes decide here.
    if (!FUpdating)
        CheckDefaultSize();
}

void TWireKeyboard::DoSetIsAutoSize(bool AValue)
{
    // Switching on removes the size modes and returns to the catalogue size. Switching off allows
    // both directions again, unless the size is locked, and leaves the size alone.
    if (AValue) {
        SetSizeModes(TComSizeModes());
        SetSize(CatalogueSize(FPreDirection));
    } else if (!SizeLocked()) {
        SetSizeModes(TDirection::SmHori | TDirection::SmVert);
    }
}

void TWireKeyboard::DrawComponent(QPainter& ACanvas)
{
    // The picture is stretched over the whole rectangle, so its proportions hold only when the
    // height follows CalRatioHeightBySpecifiedWidth.
    if (!FDrawBitmap.isNull())
        ACanvas.drawImage(LocalRect(), FDrawBitmap);
}

void TWireKeyboard::PropertyToXML(pugi::xml_node AComNode)
{
    TWireComponent::PropertyToXML(AComNode);
    TWireComXmlReader& r = *XmlReader();
    r.SetComXmlNode(AComNode);
    r.WriteXmlString(QStringLiteral("direction"), WireDirectionName(FPreDirection));
    r.WriteXmlString(QStringLiteral("keyboardType"), WireEnumName(FKeyboardType));
}

void TWireKeyboard::XMLToProperty(const pugi::xml_node& AComNode)
{
    TWireComponent::XMLToProperty(AComNode);
    TWireComXmlReader& r = *XmlReader();
    r.SetComXmlNode(AComNode);
    // The fields are set directly, because on a mobile page SetDirection would turn the default
    // size on and replace the size just read.
    FPreDirection = WireDirectionOfName(r.ReadXmlString(QStringLiteral("direction")));
    FDirection->Direction = FPreDirection;
    FKeyboardType = r.ReadXmlEnum<TWireKeyboardType>(QStringLiteral("keyboardType"), ktNumber);
    // Judged from the size the base has read, once the direction is known, since the catalogue
    // size depends on it. With any other size the update below changes only the picture.
    CheckDefaultSize();
    UpdateKeyboardBitmap();
}

// ---- top action bar ----

void TWireTopActionBar::Initialize(TWireGroup* AParentGroup, const QString& AComTypeID, IPageWorkerLayer* APageLayer,
                                   int AZOrder)
{
    TWireTextComponent::Initialize(AParentGroup, AComTypeID, APageLayer, AZOrder);
    TWireComponent::SetColor(0xFFDDDDDD);
    FIsAutoDrawlSkin = false;
    SetSizeModes(TDirection::SmHori | TDirection::SmVert);
    const QString back = MessageTexts[msgComDefaultTextTopActionBarBack];
    const QString menu = MessageTexts[msgComDefaultTextTopActionBarMenu];
    // Emptied first so that each list ends with exactly two entries, back at 0 and menu at 1.
    // Drawing and TitleEmptyLinks rely on this order.
    Links()->Clear();
    AddLink(QString())->FTitle = back;
    AddLink(QString())->FTitle = menu;
    InteractiveEntries()->Clear();
    AddEntry()->FTitle = back;
    AddEntry()->FTitle = menu;
    SetSize(QSizeF(MobileBarWidth(this, AParentGroup), GetDefaultBarHeight()));
    SetMinSize(QSizeF(50, 30));
    SetItems({MessageTexts[msgComDefaultTextTopActionBarBack], MessageTexts[msgComDefaultTextTopActionBarMenu]});
}

void TWireTopActionBar::InitModelProperties()
{
    TWireTextComponent::InitModelProperties();
    SetDefaultText();
}

void TWireTopActionBar::SetDefaultText()
{
    // Assigns the field without going through DoSetText, so no repaint is requested.
    FText = GetModelDisplayName();
}

void TWireTopActionBar::DoSetText(const QString& AValue)
{
    // An empty title stays empty.
    FText = AValue;
    Repaint();
}

void TWireTopActionBar::SetShowBack(bool AValue)
{
    FShowBack = AValue;
    Repaint();
}

void TWireTopActionBar::SetShowMenu(bool AValue)
{
    FShowMenu = AValue;
    Repaint();
}

void TWireTopActionBar::SetIconColor(TAlphaColor AValue)
{
    FIconColor = AValue;
    Repaint();
}

void TWireTopActionBar::DrawComponent(QPainter& ACanvas)
{
    const QRectF r = LocalRect();
    const double s = FIconSize;
    FillSolidRect(ACanvas, r, QColor::fromRgba(GetColor()));
    // Rounded so that the icon boxes start on a whole pixel: a height of 45 with icons of 24 gives
    // 10.5, which becomes 10.
    const double y = std::nearbyint((Height() - s) / 2);
    const double side = std::min<double>(Height(), 40);
    // The clickable square shares the icon's centre but not its size: its side is the bar height
    // up to 40, so a bar of 48 gets 40 x 40.
    auto grown = [side](const QRectF& ABox) {
        return QRectF(ABox.center().x() - side / 2, ABox.center().y() - side / 2, side, side);
    };
    ACanvas.save();
    ACanvas.setRenderHint(QPainter::Antialiasing, true);
    ACanvas.setBrush(Qt::NoBrush);
    // Links come from the XML as well, so there may be fewer than two; a hot area is set only
    // where its link exists.
    const int links = Links()->Count();
    if (FShowBack) {
        const QRectF b(r.left() + 10, y, s, s);
        const QPointF c = b.center();
        ACanvas.setPen(QPen(QColor::fromRgba(FIconColor), 2, Qt::SolidLine, Qt::FlatCap));
        // Two strokes meet in a tip left of the centre and form an arrow. With an icon of 20 the
        // tip lies 5 to the left and the open ends 5 to the right, at the top and bottom of the
        // box.
        ACanvas.drawLine(QPointF(c.x() + s / 4, b.top()), QPointF(c.x() - s / 4, c.y()));
        ACanvas.drawLine(QPointF(c.x() + s / 4, b.bottom()), QPointF(c.x() - s / 4, c.y()));
        // The area is set again at each drawing, so it follows the bar's size; the link flag is
        // drawn only when the call returns true.
        if (links >= 1 && SetWireItemHotArea(this, 0, grown(b)))
            DrawLinkFlag(ACanvas, 0);
    } else if (links >= 1) {
        // An empty rectangle replaces the area of the hidden icon, which would otherwise still
        // react where the icon stood.
        SetWireItemHotArea(this, 0, QRectF());
    }
    if (FShowMenu) {
        const QRectF m = QRectF(r.right() - 15 - s, y, s, s).adjusted(0.5, 0.5, -0.5, -0.5);
        ACanvas.setPen(QPen(QColor::fromRgba(FIconColor), 1));
        const double dx = m.center().x() - 3;
        // Three squares of 6 stand at the top, middle and bottom of the box. An icon of 20 leaves
        // a box 19 high, so they start at 0, 6.5 and 13 from its top.
        for (double top : {m.top(), m.center().y() - 3, m.bottom() - 6})
            ACanvas.drawRect(QRectF(dx, top, 6, 6).adjusted(0.5, 0.5, -0.5, -0.5));
        if (links >= 2 && SetWireItemHotArea(this, 1, grown(m)))
            DrawLinkFlag(ACanvas, 1);
    } else if (links >= 2) {
        SetWireItemHotArea(this, 1, QRectF());
    }
    ACanvas.restore();
    if (!Text().isEmpty()) {
        ACanvas.save();
        ApplyCanvasFont(ACanvas);
        // The title is aligned to the whole bar, so it does not shift when an icon is shown or
        // hidden.
        DrawWireItemLine(ACanvas, this, r, THoriAlign::HaCenter, TVertAlign::VaMiddle, Text());
        ACanvas.restore();
    }
}

void TWireTopActionBar::TitleEmptyLinks()
{
    TWireLinks* links = Links();
    // Titles already present are kept. Position 0 gets the back text and any later position the
    // menu text.
    for (int i = 0; i < links->Count(); ++i)
        if (links->Item(i)->FTitle.isEmpty())
            links->Item(i)->FTitle = MessageTexts[i == 0 ? msgComDefaultTextTopActionBarBack
                                                         : msgComDefaultTextTopActionBarMenu];
}

void TWireTopActionBar::PropertyToXML(pugi::xml_node AComNode)
{
    TWireTextComponent::PropertyToXML(AComNode);
    TWireComXmlReader& r = *XmlReader();
    r.SetComXmlNode(AComNode);
    r.WriteXmlBoolean(QStringLiteral("showMenu"), FShowMenu);
    r.WriteXmlBoolean(QStringLiteral("showBack"), FShowBack);
    r.WriteXmlColor(QStringLiteral("iconColor"), FIconColor);
}

void TWireTopActionBar::XMLToProperty(const pugi::xml_node& AComNode)
{
    TWireTextComponent::XMLToProperty(AComNode);
    TWireComXmlReader& r = *XmlReader();
    r.SetComXmlNode(AComNode);
    FShowBack = r.ReadXmlBoolean(QStringLiteral("showBack"));
    FShowMenu = r.ReadXmlBoolean(QStringLiteral("showMenu"));
    // The setter is used here for its repaint, which comes after both flags are read and so shows
    // them too.
    SetIconColor(r.ReadXmlColor(QStringLiteral("iconColor")));
    // Has to wait until the base has read the links, since they may arrive without titles.
    TitleEmptyLinks();
}

// ---- contextual action bar ----

void TWireContextBar::Initialize(TWireGroup* AParentGroup, const QString& AComTypeID, IPageWorkerLayer* APageLayer,
                                 int AZOrder)
{
    TWireTextComponent::Initialize(AParentGroup, AComTypeID, APageLayer, AZOrder);
    // The indexes depend on the order of the pictures in the catalogue entry. A missing one leaves
    // a null image, which DrawComponent tests for.
    FCutBmp = MobileAsset(this, 0);
    FPasteBmp = MobileAsset(this, 1);
    FSelectAllBmp = MobileAsset(this, 2);
    FCheckMarkBmp = MobileAsset(this, 3);
    TWireComponent::SetColor(0xFFFFFFFF);
    FIsAutoDrawlSkin = false;
    SetSize(QSizeF(MobileBarWidth(this, AParentGroup), GetDefaultBarHeight()));
}

void TWireContextBar::InitModelProperties()
{
    TWireTextComponent::InitModelProperties();
    SetDefaultText();
}

void TWireContextBar::SetDefaultText()
{
    FText = MessageTexts[msgComDefaultTextContextBar];
}

void TWireContextBar::DoSetText(const QString& AValue)
{
    FText = AValue;
    Repaint();
}

void TWireContextBar::DrawComponent(QPainter& ACanvas)
{
    // Without the check mark, paste or select-all picture nothing is drawn, not even the
    // background. A missing cut picture only leaves its place free.
    if (FCheckMarkBmp.isNull() || FPasteBmp.isNull() || FSelectAllBmp.isNull())
        return;
    const QRectF l = LocalRect();
    // The side edges are brought to whole pixels, because the icons are placed from them: a right
    // edge of 340.6 becomes 340.
    const QRectF r(QPointF(std::nearbyint(l.left()), l.top()), QPointF(std::trunc(l.right()), l.bottom()));
    FillSolidRect(ACanvas, r, QColor::fromRgba(GetColor()));
    const double y = std::nearbyint(r.top() + (r.height() - 32) / 2);
    const QRectF check(r.left() + 8, y, 32, 32);
    // Drawn only when it fits completely: the check mark spans 8 to 40 and the separator 48 to 50,
    // so they need bars of at least 40 and 50.
    if (r.right() >= check.right())
        ACanvas.drawImage(check, FCheckMarkBmp);
    const QRectF sep(check.right() + 8, y, 2, 32);
    if (r.right() >= sep.right())
        FillSolidRect(ACanvas, sep, QColor::fromRgba(0xFF666666));
    // The icons on the right are placed from that edge in steps of 40, which is 32 plus a gap of
    // 8. In a bar of 340 paste starts at 300, cut at 260 and select-all at 220.
    const QRectF paste(r.right() - 8 - 32, y, 32, 32);
    const QRectF cut = paste.translated(-40, 0);
    const QRectF all = cut.translated(-40, 0);
    // In a narrow bar the icons disappear from the left: at width 100 paste starts at 60 and cut
    // at 20, while select-all would start at -20 and is left out.
    if (r.left() <= paste.left())
        ACanvas.drawImage(paste, FPasteBmp);
    if (r.left() <= cut.left() && !FCutBmp.isNull())
        ACanvas.drawImage(cut, FCutBmp);
    if (r.left() <= all.left())
        ACanvas.drawImage(all, FSelectAllBmp);
    const QRectF title(QPointF(sep.right() + 8, y), QPointF(all.left(), y + 32));
    // The title gets what remains between separator and select-all, 58 to 220 in a bar of 340.
    // Below a width of 178 the end lies before the start and the width is negative, which the last
    // test catches.
    if (r.contains(title.topLeft()) && r.right() >= title.right() && title.width() > 0) {
        ACanvas.save();
        ApplyCanvasFont(ACanvas);
        DrawWireItemLine(ACanvas, this, title, THoriAlign::HaLeft, TVertAlign::VaMiddle, Text());
        ACanvas.restore();
    }
}

// ---- letter strip ----

void TWireLetterNavigation::Initialize(TWireGroup* AParentGroup, const QString& AComTypeID,
                                       IPageWorkerLayer* APageLayer, int AZOrder)
{
    TWireComponent::Initialize(AParentGroup, AComTypeID, APageLayer, AZOrder);
    TWireComponent::SetColor(0xFF666666);
    FIsAutoDrawlSkin = false;
    // The root's height, not its width, decides here, and the fraction is cut: 568 gives 20.
    const float w = IsMobileDocument() && AParentGroup
        ? float(std::trunc(WirePageRootSize(AParentGroup).height() / 27.3))
        : 16.f;
    // The lower limit keeps a very low root, whose width would be cut to 0, from making a strip
    // with no width.
    SetSize(QSizeF(std::max(1.f, w), 475));
}

int TWireLetterNavigation::LetterFontSize(float AHeight)
{
    // Each letter has a 26th of the height and its font takes three quarters of that: 475 gives
    // 13.7, rounded to 14. The result is at least 1, as setPixelSize requires.
    return std::max(1, int(std::nearbyint(AHeight / 26.0 * 0.75)));
}

void TWireLetterNavigation::DrawComponent(QPainter& ACanvas)
{
    static const QString letters = QStringLiteral("ABCDEFGHIJKLMNOPQRSTUVWXYZ");
    QFont font(FontFamilyOfCatalogue());
    font.setPixelSize(LetterFontSize(Height()));
    ACanvas.save();
    ACanvas.setFont(font);
    ACanvas.setPen(QColor::fromRgba(GetColor()));
    // The cell height keeps its fraction, about 18.27 for a strip of 475, so the 26 cells fill the
    // strip with nothing left over at the bottom. TextDontClip below lets a letter wider than a
    // narrow strip be drawn whole.
    const double h = Height() / 26.0;
    // Single letters need no text layout: each is placed centred in its cell.
    for (int i = 0; i < letters.size(); ++i)
        ACanvas.drawText(QRectF(0, i * h, Width(), h), Qt::AlignCenter | Qt::TextDontClip, letters.at(i));
    ACanvas.restore();
}
