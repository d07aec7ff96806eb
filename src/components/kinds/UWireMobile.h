/*
 * Declares the mobile kinds as component classes that share one pattern: Initialize sets up a new
 * component, setters change private fields, PrepareDraw and DrawComponent paint from them, and the
 * XML pair stores and restores what a kind adds. Docked kinds also implement IWireMobileDockCom,
 * naming a page edge and the height they want for a given width. Numeric and icon settings are
 * small objects held by unique_ptr; their getters lend raw pointers that live no longer than the
 * component. Text kinds add default text and text setting on top, and the Q_PROPERTY lists decide
 * which values each kind publishes.
 */
#pragma once
// The mobile kinds: status bars, the navigation bar and the keyboard; switches, the mobile
// slider, the spinner and the picture kinds; the segmented bars (scope bar, tabs, the
// edit-menu pop-over); the text field and the pointy button; the action bars and the letter
// strip; the table view. Most show catalogue pictures; none may crash when a damaged
// catalogue lacks a picture: the picture is then left out.
#include <QImage>
#include <QString>
#include <array>
#include <memory>

#include "Tavren/UWireTypes.h"
#include "components/kinds/UWireLabels.h"
#include "components/model/UWireMobileDock.h"
#include "components/model/UWireTextComponent.h"
#include "components/model/UWorker.Types.h"

// ---- status bars and navigation bar ----

// A bar drawing one catalogue picture in a foreground colour (or, automatically, black on a
// light bar and white on a dark one) on the component colour.
class TWireMobileBarPicture : public TWireComponent {
    Q_OBJECT
    Q_PROPERTY(quint32 Color READ GetColor WRITE SetColor)
    Q_PROPERTY(bool IsAutoTextColor READ IsAutoTextColor WRITE SetIsAutoTextColor)
    Q_PROPERTY(quint32 ForegroundColor READ ForegroundColor WRITE SetForegroundColor)
public:
    // While this is on, the picture's colour comes from the bar's lightness and ForegroundColor is
    // only the stored choice; UsedForegroundColor gives the colour in effect.
    bool IsAutoTextColor() const { return FAutoForegColor; }
    void SetIsAutoTextColor(bool AValue);
    TAlphaColor ForegroundColor() const { return FForegColor; }
    void SetForegroundColor(TAlphaColor AValue);
    // With the automatic foreground on, the bar colour also decides whether the picture is black
    // or white, so a change here reaches further than the ground.
    void SetColor(TAlphaColor AValue) override;
    // The colour the picture and the clock take.
    TAlphaColor UsedForegroundColor() const;
    // A reference to the bar's own image, valid as long as the bar; it is null when the catalogue
    // has no such picture.
    const QImage& Picture() const { return FBgBmp; }

    void PropertyToXML(pugi::xml_node AComNode) override;
    void XMLToProperty(const pugi::xml_node& AComNode) override;

protected:
    // The bar's own part of construction, with its picture.
    void InitBar(const QImage& APicture, const QSizeF& AMinSize, float AHeight);
    // Runs ahead of DrawComponent for work that drawing depends on, such as filling a picture
    // cache.
    void PrepareDraw(QPainter& ACanvas) override;
    void DoSetPropInitiaToInspector() override;

    QImage FBgBmp;
    // Separate from FBgBmp, so the catalogue picture can stay as loaded while another image is
    // held for drawing.
    QImage FDrawingBmp;

private:
    // White by default, but without effect on a new bar, since the automatic colour starts on.
    TAlphaColor FForegColor = 0xFFFFFFFF;
    bool FAutoForegColor = true;
};

// Common ground of the two status bars, which differ here only in ShowsClock. It publishes the
// width but no height, and docks to the top of the page.
class TWireStatusBarBase : public TWireMobileBarPicture, public IWireMobileDockCom {
    Q_OBJECT
    Q_PROPERTY(float Width READ Width WRITE SetWidth)
public:
    TWireDockEdge DockEdge() const override { return TWireDockEdge::Top; }
    // The width is ignored: a status bar keeps its present height however wide the page is.
    float DockHeightForWidth(float) const override { return Height(); }
    void Initialize(TWireGroup* AParentGroup, const QString& AComTypeID, IPageWorkerLayer* APageLayer,
                    int AZOrder) override;
    // The columns of the picture between which it stretches.
    QPair<double, double> Band() const { return FBand; }

protected:
    void DrawComponent(QPainter& ACanvas) override;
    // Pure virtual, so this base cannot be created by itself; each platform's bar must answer.
    virtual bool ShowsClock() const = 0;

private:
    // The two numbers are equal at first, an empty band, until a picture's columns are known.
    QPair<double, double> FBand{0, 0};
};

class TWireIosStatusBar : public TWireStatusBarBase {
    Q_OBJECT
protected:
    // The iOS bar carries a clock, drawn in the colour from UsedForegroundColor.
    bool ShowsClock() const override { return true; }
};

class TWireAndroidStatusBar : public TWireStatusBarBase {
    Q_OBJECT
protected:
    // No clock here; everything else is inherited unchanged.
    bool ShowsClock() const override { return false; }
};

// Docks to the bottom, and unlike the status bars its docked height follows the width.
class TWireNavigationBar : public TWireMobileBarPicture, public IWireMobileDockCom {
    Q_OBJECT
    Q_PROPERTY(float Width READ Width WRITE SetWidth)
    Q_PROPERTY(float Height READ Height WRITE SetHeight)
public:
    TWireDockEdge DockEdge() const override { return TWireDockEdge::Bottom; }
    // Passes the page's width to the ratio calculation, so docking to a wider page makes the bar
    // higher in proportion. With no picture that calculation answers with the current height, and
    // docking leaves the height alone.
    float DockHeightForWidth(float AWidth) const override { return CalRatioHeightBySpecifiedWidth(AWidth); }
    void Initialize(TWireGroup* AParentGroup, const QString& AComTypeID, IPageWorkerLayer* APageLayer,
                    int AZOrder) override;
    // The height that keeps the picture's proportions at the width; the current height
    // when the picture is missing.
    float CalRatioHeightBySpecifiedWidth(float AWidth) const;

protected:
    void DrawComponent(QPainter& ACanvas) override;
};

// ---- keyboard ----

// The inspector's picker of the keyboard's direction.
class TKeyboardEnum : public QObject, public TIconEnum {
    Q_OBJECT
public:
    // A plain public field with no change signal: code that writes it has to pass the object to
    // SetKeyBoardDirection for the keyboard to learn of it.
    TDirection Direction = TDirection::SmVert;
};

// Direction and type together select the catalogue picture, and the direction also selects the
// catalogue size. The keyboard docks to the bottom with a height worked out from the width.
class TWireKeyboard : public TWireComponent, public IWireMobileDockCom {
    Q_OBJECT
public:
    enum TWireKeyboardType { ktNumber, ktLetter, ktGridNine };
    Q_ENUM(TWireKeyboardType)
    Q_PROPERTY(TKeyboardEnum* KeyBoardDirection READ KeyBoardDirection WRITE SetKeyBoardDirection)
    Q_PROPERTY(TWireKeyboardType KeyboardType READ KeyboardType WRITE SetKeyboardType)
    Q_PROPERTY(bool IsAutoSize READ IsAutoSize WRITE SetIsAutoSize)
    Q_PROPERTY(float Width READ Width WRITE SetWidth)
    Q_PROPERTY(float Height READ Height WRITE SetHeight)

    TWireKeyboard();
    ~TWireKeyboard() override;
    void Initialize(TWireGroup* AParentGroup, const QString& AComTypeID, IPageWorkerLayer* APageLayer,
                    int AZOrder) override;

    // Lends the picker object that the keyboard owns; callers must not delete it.
    TKeyboardEnum* KeyBoardDirection() const;
    // The object form used by the inspector. SetDirection takes the bare value, for code that has
    // no picker object at hand.
    void SetKeyBoardDirection(TKeyboardEnum* AValue);
    // Reads the plain field and not the picker object, so it costs nothing and needs no object.
    TDirection Direction() const { return FPreDirection; }
    void SetDirection(TDirection AValue);
    TWireKeyboardType KeyboardType() const { return FKeyboardType; }
    void SetKeyboardType(TWireKeyboardType AValue);
    bool ShowDefaultSize() const { return FShowDefaultSize; }
    // The catalogue size of a direction: 342 x 240 upright, 522 x 178 lying.
    QSizeF CatalogueSize(TDirection ADirection) const;
    // The catalogue picture's name for the current direction and type.
    QString PictureName() const;
    // The docked height depends on this, so it must give a usable number for each direction.
    float CalRatioHeightBySpecifiedWidth(float AWidth) const;
    TWireDockEdge DockEdge() const override { return TWireDockEdge::Bottom; }
    float DockHeightForWidth(float AWidth) const override { return CalRatioHeightBySpecifiedWidth(AWidth); }

    void PropertyToXML(pugi::xml_node AComNode) override;
    void XMLToProperty(const pugi::xml_node& AComNode) override;

protected:
    void DoSetIsAutoSize(bool AValue) override;
    // A hook run on size changes. Code in it that sets the size again would come back here, so it
    // needs a guard against running inside itself.
    void DoSizeChanged() override;
    void DrawComponent(QPainter& ACanvas) override;

private:
    void UpdateKeyboardBitmap();
    void CheckDefaultSize();

    // Owned here and lent out by KeyBoardDirection(). Its own default, SmVert, agrees with that of
    // FPreDirection.
    std::unique_ptr<TKeyboardEnum> FDirection;
    TDirection FPreDirection = TDirection::SmVert;
    QImage FDrawBitmap;
    bool FShowDefaultSize = true;
    bool FUpdating = false;
    // Letters and the upright direction are what a keyboard shows before anything is set or
    // loaded.
    TWireKeyboardType FKeyboardType = ktLetter;
};

// ---- switches ----

class TWireAbstractSwitch : public TWireComponent, public IInnerInteractiveCom {
    Q_OBJECT
    Q_PROPERTY(bool IsOpen READ IsOpen WRITE SetIsOpen)
    Q_PROPERTY(quint32 OnColor READ OnColor WRITE SetOnColor)
    Q_PROPERTY(quint32 OffColor READ OffColor WRITE SetOffColor)
    Q_PROPERTY(quint32 BorderColor READ BorderColor WRITE SetBorderColor)
    Q_PROPERTY(bool BorderVisible READ BorderVisible WRITE SetBorderVisible)
public:
    // The published name is IsOpen and so is the stored attribute "isOpen", while the state itself
    // is the field FOn: true means on.
    bool IsOpen() const { return FOn; }
    void SetIsOpen(bool AValue);
    TAlphaColor OnColor() const { return FOnColor; }
    // Repaints even when the switch is off and this colour is not showing; only an equal value is
    // skipped.
    void SetOnColor(TAlphaColor AValue);
    TAlphaColor OffColor() const { return FOffColor; }
    void SetOffColor(TAlphaColor AValue);

    void PropertyToXML(pugi::xml_node AComNode) override;
    void XMLToProperty(const pugi::xml_node& AComNode) override;

protected:
    // For the Initialize methods of the derived switches. It resets the state to on, so it does
    // not belong in code that runs after loading.
    void InitSwitch(const QSizeF& ASize);
    // A press in preview toggles the switch and then reports the new state as a trigger.
    void DoPreviewPress() override;
    void DoQueryInteractiveEvents(std::vector<std::unique_ptr<TEventReco>>& AEvents) override;
    // The events offered when another component picks this switch as a target; they come from the
    // base and leave out the switch's own.
    void DoQueryTargetInteractiveEvents(std::vector<std::unique_ptr<TEventReco>>& AEvents) override;

    bool FOn = true;
    // The Android switch sets these same two colours again in Initialize; the iOS switch replaces
    // both with its own.
    TAlphaColor FOnColor = 0xFF41C7DB;
    TAlphaColor FOffColor = 0xFFC0C0C0;
};

// Shows its state as a filled half with a label. It publishes Color because the ground stays
// visible in the other half.
class TWireAndroidSwitch : public TWireAbstractSwitch {
    Q_OBJECT
    Q_PROPERTY(quint32 Color READ GetColor WRITE SetColor)
public:
    void Initialize(TWireGroup* AParentGroup, const QString& AComTypeID, IPageWorkerLayer* APageLayer,
                    int AZOrder) override;

protected:
    void DrawComponent(QPainter& ACanvas) override;
};

// Shows its state by the knob's side and the colour of the track. It publishes no Color of its
// own, as the track is filled wholly with the on or off colour.
class TWireIosSwitch : public TWireAbstractSwitch {
    Q_OBJECT
public:
    void Initialize(TWireGroup* AParentGroup, const QString& AComTypeID, IPageWorkerLayer* APageLayer,
                    int AZOrder) override;
    // The knob's box on the current size and state.
    QRectF KnobRect() const;

protected:
    void DrawComponent(QPainter& ACanvas) override;
};

// ---- mobile slider ----

class TWireSlider : public TWireComponent {
    Q_OBJECT
    Q_PROPERTY(float Width READ Width WRITE SetWidth)
    Q_PROPERTY(quint32 Color READ GetColor WRITE SetColor)
    Q_PROPERTY(TRange* Progress READ Progress WRITE SetProgress)
public:
    // Creates the progress object, so FProgress is never null from here on and the other methods
    // use it unchecked.
    TWireSlider();
    // Ends a drag that is still running, so that the page can scroll again.
    ~TWireSlider() override;
    void Initialize(TWireGroup* AParentGroup, const QString& AComTypeID, IPageWorkerLayer* APageLayer,
                    int AZOrder) override;
    // Lends the slider's own object. Changing its value through this pointer passes by the checks
    // and the repaint of SetProgress.
    TRange* Progress() const { return FProgress.get(); }
    // A value outside 0 to 100 changes nothing.
    void SetProgress(TRange* AValue);
    // The knob centre's x for the current size and value.
    double KnobCentre() const;
    // True from an accepted MouseDown until the button is released, preview ends or the slider is
    // destroyed.
    bool IsDragging() const { return FMouseState; }

    // The three handlers form one sequence: MouseDown decides whether a drag starts, MouseMove
    // acts only during one and MouseUp closes it. Each also calls the base handler.
    void MouseDown(Qt::MouseButton AButton, TShiftState AShift, float AX, float AY) override;
    void MouseMove(TShiftState AShift, float AX, float AY) override;
    void MouseUp(Qt::MouseButton AButton, TShiftState AShift, float AX, float AY) override;
    void PropertyToXML(pugi::xml_node AComNode) override;
    // Restores the progress through SetProgress, so the same limits hold for stored values as for
    // the inspector.
    void XMLToProperty(const pugi::xml_node& AComNode) override;

protected:
    // Dragging belongs to preview, so switching preview off also closes an open drag.
    void DoSetIsPreview(bool AValue) override;
    void DrawComponent(QPainter& ACanvas) override;

private:
    // The single place where FMouseState changes, together with the manager's scroll flag.
    void SetDragging(bool AValue);
    // The route for pointer input: it clamps to 0 to 100, where SetProgress refuses values outside
    // the limits.
    void TakeProgress(double AValue);

    std::unique_ptr<TRange> FProgress;
    // Has to return to false through SetDragging; a bare write would leave scrolling stopped in
    // the preview.
    bool FMouseState = false;
};

// ---- spinner and the picture kinds ----

class TWireSpinner : public TWireTextComponent {
    Q_OBJECT
    Q_PROPERTY(TWireComStatus2 Status READ Status WRITE SetStatus)
    Q_PROPERTY(float X READ X WRITE SetX)
    Q_PROPERTY(float Y READ Y WRITE SetY)
    Q_PROPERTY(float Width READ Width WRITE SetWidth)
    Q_PROPERTY(float Height READ Height WRITE SetHeight)
    Q_PROPERTY(TTextHAlignEnum* TextHAlignEnum READ TextHAlignEnum WRITE SetTextHAlignEnum)
    Q_PROPERTY(QString Text READ Text WRITE SetText)
public:
    void Initialize(TWireGroup* AParentGroup, const QString& AComTypeID, IPageWorkerLayer* APageLayer,
                    int AZOrder) override;
    // The default text is the display name of the spinner's model.
    void SetDefaultText() override;

protected:
    void InitModelProperties() override;
    // Stores the text as given and repaints; it does not change the size.
    void DoSetText(const QString& AValue) override;
    void DrawComponent(QPainter& ACanvas) override;
};

// Draws a framed square with the recoloured asset picture and a coloured corner. It publishes no
// properties of its own, and without a picture the frame and corner are still drawn.
class TWireAvatarMobile : public TWireComponent {
    Q_OBJECT
public:
    void Initialize(TWireGroup* AParentGroup, const QString& AComTypeID, IPageWorkerLayer* APageLayer,
                    int AZOrder) override;

protected:
    void PrepareDraw(QPainter& ACanvas) override;
    void DrawComponent(QPainter& ACanvas) override;

private:
    // The recoloured picture, filled by PrepareDraw on the first draw that finds an asset. Nothing
    // clears it afterwards, so a later change of asset needs this set to null.
    QImage FDrawingBmp;
};

// A kind whose whole look is its catalogue background picture.
class TWireMobilePicture : public TWireComponent {
    Q_OBJECT
    Q_PROPERTY(float Width READ Width WRITE SetWidth)
    Q_PROPERTY(float Height READ Height WRITE SetHeight)
protected:
    // AFitWidth: on mobile and pad pages the page width with the picture's proportions;
    // otherwise the page's whole size there.
    void InitPicture(bool AFitWidth);
};

// Takes the page's whole size on mobile pages, the one picture kind here that passes false to
// InitPicture.
class TWireQuickContact : public TWireMobilePicture {
    Q_OBJECT
public:
    void Initialize(TWireGroup* AParentGroup, const QString& AComTypeID, IPageWorkerLayer* APageLayer,
                    int AZOrder) override;
};

// Takes the page's width on mobile pages and keeps the picture's proportions.
class TWireTimePicker : public TWireMobilePicture {
    Q_OBJECT
public:
    void Initialize(TWireGroup* AParentGroup, const QString& AComTypeID, IPageWorkerLayer* APageLayer,
                    int AZOrder) override;
};

// Sized by the same rule as TWireTimePicker; being a class of its own, it can carry a separate
// model and picture.
class TWireTimePicker2 : public TWireMobilePicture {
    Q_OBJECT
public:
    void Initialize(TWireGroup* AParentGroup, const QString& AComTypeID, IPageWorkerLayer* APageLayer,
                    int AZOrder) override;
};

// ---- segmented bars ----

class TWireScopeBar : public TWireMultiLinksTextComponent {
    Q_OBJECT
    Q_PROPERTY(float X READ X WRITE SetX)
    Q_PROPERTY(float Y READ Y WRITE SetY)
    Q_PROPERTY(float Width READ Width WRITE SetWidth)
    Q_PROPERTY(int SelectedIndex READ SelectedIndex WRITE SetSelectedIndex)
    Q_PROPERTY(quint32 Color READ GetColor WRITE SetColor)
    Q_PROPERTY(quint32 SelectedColor READ SelectedColor WRITE SetSelectedColor)
    Q_PROPERTY(quint32 BorderColor READ BorderColor WRITE SetBorderColor)
    Q_PROPERTY(bool BorderVisible READ BorderVisible WRITE SetBorderVisible)
    Q_PROPERTY(TRange* Thickness READ Thickness WRITE SetThickness)
    Q_PROPERTY(TRange* Radius READ Radius WRITE SetRadius)
    Q_PROPERTY(bool RadiusIsPercent READ RadiusIsPercent WRITE SetRadiusIsPercent)
    Q_PROPERTY(quint32 SelectedTextColor READ SelectedTextColor WRITE SetSelectedTextColor)
    Q_PROPERTY(QString Text READ Text WRITE SetText)
public:
    TWireScopeBar();
    // The thickness and radius objects are released with the bar, and pointers taken from
    // Thickness() or Radius() end with them.
    ~TWireScopeBar() override;
    void Initialize(TWireGroup* AParentGroup, const QString& AComTypeID, IPageWorkerLayer* APageLayer,
                    int AZOrder) override;
    void SetDefaultText() override;
    TRange* Thickness() const { return FThickness.get(); }
    void SetThickness(TRange* AValue);
    // The pointer belongs to the radius object inside the bar, which also holds the percent flag.
    TRange* Radius() const { return FRadiusObject->Radius(); }
    void SetRadius(TRange* AValue);
    bool RadiusIsPercent() const { return FRadiusObject->IsPercent(); }
    void SetRadiusIsPercent(bool AValue);
    // The radius to draw with. Radius() alone is not enough, as its number may be a percentage.
    float UsedRadius() const { return FRadiusObject->UsedRadiusValue(); }
    TAlphaColor SelectedTextColor() const { return FSelectedTextColor; }
    void SetSelectedTextColor(TAlphaColor AValue);
    bool ShowHover() const { return FShowHover; }
    // Only stores the flag: unlike a property setter with a repaint, it leaves it to the caller to
    // have the bar drawn again.
    void SetShowHover(bool AValue) { FShowHover = AValue; }
    // Not in the property list, so the inspector does not offer the hover settings; code sets
    // them.
    TAlphaColor HoveredColor() const { return FHoveredColor; }
    void SetHoveredColor(TAlphaColor AValue) { FHoveredColor = AValue; }

    void PropertyToXML(pugi::xml_node AComNode) override;
    void XMLToProperty(const pugi::xml_node& AComNode) override;

protected:
    void InitModelProperties() override;
    void DoSetText(const QString& AValue) override;
    void DoSizeChanged() override;
    void DrawComponent(QPainter& ACanvas) override;

private:
    std::unique_ptr<TRange> FThickness;
    // Must exist before any of the radius getters is used, since they go through it without a null
    // test.
    std::unique_ptr<TRadiusObject> FRadiusObject;
    // The leading byte is the opacity: 0x40 is 64 of 255, about a quarter, so what lies below
    // still shows through.
    TAlphaColor FHoveredColor = 0x4041C7D6;
    bool FShowHover = false;
    TAlphaColor FSelectedTextColor = 0xFF000000;
};

// Tabs with an indicator, whose width is a percentage and whose height is a length, and with
// dividers, whose height is a percentage. The four ranges are separate objects, each with its own
// limits.
class TWireAndroidTabs : public TWireMultiLinksTextComponent {
    Q_OBJECT
    Q_PROPERTY(float Height READ Height WRITE SetHeight)
    Q_PROPERTY(float Width READ Width WRITE SetWidth)
    Q_PROPERTY(quint32 Color READ GetColor WRITE SetColor)
    Q_PROPERTY(quint32 SelectedColor READ SelectedColor WRITE SetSelectedColor)
    Q_PROPERTY(int TextSize READ TextSize WRITE SetTextSize)
    Q_PROPERTY(int SelectedIndex READ SelectedIndex WRITE SetSelectedIndex)
    Q_PROPERTY(bool BorderVisible READ BorderVisible WRITE SetBorderVisible)
    Q_PROPERTY(quint32 BorderColor READ BorderColor WRITE SetBorderColor)
    Q_PROPERTY(TRange* Thickness READ Thickness WRITE SetThickness)
    Q_PROPERTY(TRange* IndicatorPercentWidth READ IndicatorPercentWidth WRITE SetIndicatorPercentWidth)
    Q_PROPERTY(TRange* IndicatorHeight READ IndicatorHeight WRITE SetIndicatorHeight)
    Q_PROPERTY(TRange* DividerPercentHeight READ DividerPercentHeight WRITE SetDividerPercentHeight)
    Q_PROPERTY(quint32 DividerColor READ DividerColor WRITE SetDividerColor)
    Q_PROPERTY(quint32 SelectedTextColor READ SelectedTextColor WRITE SetSelectedTextColor)
    Q_PROPERTY(QString Text READ Text WRITE SetText)
public:
    TWireAndroidTabs();
    ~TWireAndroidTabs() override;
    void Initialize(TWireGroup* AParentGroup, const QString& AComTypeID, IPageWorkerLayer* APageLayer,
                    int AZOrder) override;
    void SetDefaultText() override;
    // Like the other three range getters, lends an object that the tabs own.
    TRange* Thickness() const { return FThickness.get(); }
    void SetThickness(TRange* AValue);
    TRange* IndicatorPercentWidth() const { return FIndicatorPercentWidth.get(); }
    void SetIndicatorPercentWidth(TRange* AValue);
    TRange* IndicatorHeight() const { return FIndicatorHeight.get(); }
    void SetIndicatorHeight(TRange* AValue);
    TRange* DividerPercentHeight() const { return FDividerPercentHeight.get(); }
    void SetDividerPercentHeight(TRange* AValue);
    TAlphaColor DividerColor() const { return FDividerColor; }
    void SetDividerColor(TAlphaColor AValue);
    TAlphaColor SelectedTextColor() const { return FSelectedTextColor; }
    void SetSelectedTextColor(TAlphaColor AValue);
    // Reads 0 x 0 until the default width and height have been worked out, so it says nothing
    // useful on a newly constructed object.
    QSizeF DefaultSize() const { return QSizeF(FDefaultWidth, FDefaultHeight); }

    void PropertyToXML(pugi::xml_node AComNode) override;
    void XMLToProperty(const pugi::xml_node& AComNode) override;

protected:
    void InitModelProperties() override;
    void DoSetText(const QString& AValue) override;
    // The hook for measuring, which depends on the text and its font; a change to either makes
    // earlier measurements stale.
    void DoMeasureText() override;
    void DrawComponent(QPainter& ACanvas) override;

private:
    // Held by unique_ptr and read by the getters without a copy, so a setter should take over the
    // value and leave the object itself in place.
    std::unique_ptr<TRange> FThickness, FDividerPercentHeight, FIndicatorPercentWidth, FIndicatorHeight;
    float FDividerWidth = 1;
    TAlphaColor FDividerColor = 0xFF666666;
    TAlphaColor FSelectedTextColor = 0xFF000000;
    float FDefaultWidth = 0, FDefaultHeight = 0;
};

// Publishes a width but no height and no colours; its look rests on the picture pieces held below.
class TWireControlPopOver : public TWireMultiLinksTextComponent {
    Q_OBJECT
    Q_PROPERTY(int SelectedIndex READ SelectedIndex WRITE SetSelectedIndex)
    Q_PROPERTY(float Width READ Width WRITE SetWidth)
    Q_PROPERTY(QString Text READ Text WRITE SetText)
public:
    void Initialize(TWireGroup* AParentGroup, const QString& AComTypeID, IPageWorkerLayer* APageLayer,
                    int AZOrder) override;
    void SetDefaultText() override;
    // Zero until a text has been taken in; callers can read it but not set it.
    int CharacterCount() const { return FCharacterCount; }

protected:
    void InitModelProperties() override;
    void DoSetText(const QString& AValue) override;
    void DoMeasureText() override;
    void PrepareDraw(QPainter& ACanvas) override;
    void DrawComponent(QPainter& ACanvas) override;

private:
    float FSepatorWidth = 1;
    // Separate images for the left end, the centre and the right end let the selected item grow in
    // width while its ends keep their shape. Any of them may be null when the catalogue lacks it.
    QImage FSepartorBmp, FSelectedThumb, FSelectedLeft, FSelectedCenter, FSelectedRight;
    QRectF FLeftBox;
    int FCharacterCount = 0;
};

// ---- text field and pointy button ----

class TWireTextField : public TWireTextComponent, public IComEdit {
    Q_OBJECT
    Q_PROPERTY(TWireComStatus2 Status READ Status WRITE SetStatus)
    Q_PROPERTY(float X READ X WRITE SetX)
    Q_PROPERTY(float Y READ Y WRITE SetY)
    Q_PROPERTY(float Width READ Width WRITE SetWidth)
    Q_PROPERTY(bool ShowIcon READ ShowIcon WRITE SetShowIcon)
    Q_PROPERTY(TTextHAlignEnum* TextHAlignEnum READ TextHAlignEnum WRITE SetTextHAlignEnum)
    Q_PROPERTY(bool CanInput READ CanInput WRITE SetCanInput)
    Q_PROPERTY(QString Text READ Text WRITE SetText)
    Q_PROPERTY(QString PlaceHolder READ PlaceHolder WRITE SetPlaceHolder)
    Q_PROPERTY(TEditInputModel InputModel READ InputModel WRITE SetInputModel)
public:
    void Initialize(TWireGroup* AParentGroup, const QString& AComTypeID, IPageWorkerLayer* APageLayer,
                    int AZOrder) override;
    void SetDefaultText() override;
    bool ShowIcon() const { return FShowIcon; }
    // A stored property rather than a test for the picture: the icon can be wanted here and still
    // be missing from the catalogue.
    void SetShowIcon(bool AValue);
    bool CanInput() const { return FCanInput; }
    void SetCanInput(bool AValue);
    QString PlaceHolder() const { return FPlaceHolder; }
    void SetPlaceHolder(const QString& AValue);
    TEditInputModel InputModel() const { return FInputModel; }
    void SetInputModel(TEditInputModel AValue);
    // Overrides the base setter, so a status change made through a base pointer also arrives here.
    void SetStatus(TWireComStatus2 AValue) override;
    // The answers IComEdit asks for. They return the same fields as PlaceHolder() and
    // InputModel(), so an editor and the inspector cannot disagree.
    QString GetPlaceHolder() const override { return FPlaceHolder; }
    TEditInputModel GetInputModel() const override { return FInputModel; }

    void PropertyToXML(pugi::xml_node AComNode) override;
    void XMLToProperty(const pugi::xml_node& AComNode) override;

protected:
    void InitModelProperties() override;
    void InitInteractiveCmdsSupported() override;
    void DoSetText(const QString& AValue) override;
    void PrepareDraw(QPainter& ACanvas) override;
    void DrawComponent(QPainter& ACanvas) override;

private:
    void ValidateNumberText();

    // Two images for the send icon; both may be null, and drawing then has to go on without it.
    QImage FSendIcon, FSendIconTmp;
    bool FShowIcon = true;
    bool FCanInput = true;
    QString FPlaceHolder;
    // Plain text is the mode until another is set or loaded.
    TEditInputModel FInputModel = TEditInputModel::emText;
};

// The inspector's picker of the pointy button's point side.
class TPointyTypeEnum : public QObject, public TIconEnum {
    Q_OBJECT
public:
    // Starts at the right, the same as FPointType in the button, so a new picker and a new button
    // agree.
    THoriAlign PointyType = THoriAlign::HaRight;
};

// A text button with a point on one side and an optional menu mark. The side is handled in two
// forms, as a picker object for the inspector and as a plain value for code.
class TWirePointyButton : public TWireTextComponent {
    Q_OBJECT
    Q_PROPERTY(bool IsAutoSize READ IsAutoSize WRITE SetIsAutoSize)
    Q_PROPERTY(TWireComStatus2 Status READ Status WRITE SetStatus)
    Q_PROPERTY(quint32 Color READ GetColor WRITE SetColor)
    Q_PROPERTY(float Width READ Width WRITE SetWidth)
    Q_PROPERTY(bool ShowMenu READ ShowMenu WRITE SetShowMenu)
    Q_PROPERTY(TPointyTypeEnum* PointyDirection READ PointyDirection WRITE SetPointyDirection)
    Q_PROPERTY(QString Text READ Text WRITE SetText)
    Q_PROPERTY(quint32 BorderColor READ BorderColor WRITE SetBorderColor)
    Q_PROPERTY(bool BorderVisible READ BorderVisible WRITE SetBorderVisible)
public:
    TWirePointyButton();
    ~TWirePointyButton() override;
    void Initialize(TWireGroup* AParentGroup, const QString& AComTypeID, IPageWorkerLayer* APageLayer,
                    int AZOrder) override;
    void SetDefaultText() override;
    bool ShowMenu() const { return FIsShowMenu; }
    void SetShowMenu(bool AValue);
    // Zero until set, so a layout that reads it early reserves no room for the menu mark.
    float ShowMenuSize() const { return FShowMenuSize; }
    // Lends the picker the button owns; PointType() gives the same setting as a plain value.
    TPointyTypeEnum* PointyDirection() const;
    void SetPointyDirection(TPointyTypeEnum* AValue);
    THoriAlign PointType() const { return FPointType; }
    void SetPointType(THoriAlign AValue);

    void PropertyToXML(pugi::xml_node AComNode) override;
    void XMLToProperty(const pugi::xml_node& AComNode) override;

protected:
    void InitModelProperties() override;
    void DoSetText(const QString& AValue) override;
    // Automatic sizing and measuring work as a pair: when the size follows the text, DoMeasureText
    // is where the text's extent becomes known.
    void DoSetIsAutoSize(bool AValue) override;
    void DoMeasureText() override;
    void DrawComponent(QPainter& ACanvas) override;

private:
    float FDefaultHeight = 0;
    std::unique_ptr<TPointyTypeEnum> FPointyEnum;
    bool FIsShowMenu = false;
    // The plain value of the point side, the one PointType() returns.
    THoriAlign FPointType = THoriAlign::HaRight;
    float FShowMenuSize = 0;
};

// ---- action bars and letter strip ----

class TWireTopActionBar : public TWireTextComponent, public IWireMobileDockCom {
    Q_OBJECT
    Q_PROPERTY(float Width READ Width WRITE SetWidth)
    Q_PROPERTY(quint32 Color READ GetColor WRITE SetColor)
    Q_PROPERTY(bool ShowBack READ ShowBack WRITE SetShowBack)
    Q_PROPERTY(bool ShowMenu READ ShowMenu WRITE SetShowMenu)
    Q_PROPERTY(quint32 IconColor READ IconColor WRITE SetIconColor)
    Q_PROPERTY(QString Text READ Text WRITE SetText)
public:
    // The back and menu flags are already true from the field defaults, so a new bar starts with
    // both icons wanted.
    void Initialize(TWireGroup* AParentGroup, const QString& AComTypeID, IPageWorkerLayer* APageLayer,
                    int AZOrder) override;
    void SetDefaultText() override;
    bool ShowBack() const { return FShowBack; }
    void SetShowBack(bool AValue);
    bool ShowMenu() const { return FShowMenu; }
    void SetShowMenu(bool AValue);
    TAlphaColor IconColor() const { return FIconColor; }
    void SetIconColor(TAlphaColor AValue);
    // Has a getter but no setter and no property, so the size stays out of the inspector.
    float IconSize() const { return FIconSize; }
    TWireDockEdge DockEdge() const override { return TWireDockEdge::Top; }
    // Returns the present height for any width, so docking stretches the bar sideways only.
    float DockHeightForWidth(float) const override { return Height(); }

    void PropertyToXML(pugi::xml_node AComNode) override;
    void XMLToProperty(const pugi::xml_node& AComNode) override;

protected:
    void InitModelProperties() override;
    void DoSetText(const QString& AValue) override;
    // Deliberately empty: the base's default link area is not applied to this bar.
    void UpdateDefaultLinkArea() override {}
    void DrawComponent(QPainter& ACanvas) override;

private:
    void TitleEmptyLinks();

    bool FShowBack = true;
    bool FShowMenu = true;
    // One colour for the bar's icons, opaque black by default, independent of the text colour.
    TAlphaColor FIconColor = 0xFF000000;
    float FIconSize = 24;
};

// Docks to the top like the action bar, but publishes its height, so the user can change it and
// docking keeps the changed value.
class TWireContextBar : public TWireTextComponent, public IWireMobileDockCom {
    Q_OBJECT
    Q_PROPERTY(float Width READ Width WRITE SetWidth)
    Q_PROPERTY(float Height READ Height WRITE SetHeight)
    Q_PROPERTY(quint32 Color READ GetColor WRITE SetColor)
    Q_PROPERTY(QString Text READ Text WRITE SetText)
public:
    TWireDockEdge DockEdge() const override { return TWireDockEdge::Top; }
    float DockHeightForWidth(float) const override { return Height(); }
    void Initialize(TWireGroup* AParentGroup, const QString& AComTypeID, IPageWorkerLayer* APageLayer,
                    int AZOrder) override;
    void SetDefaultText() override;

protected:
    void InitModelProperties() override;
    void DoSetText(const QString& AValue) override;
    void DrawComponent(QPainter& ACanvas) override;

private:
    // One image for each of the bar's four marks. Each is loaded by itself and may be null by
    // itself, so each needs its own test before drawing.
    QImage FCutBmp, FPasteBmp, FSelectAllBmp, FCheckMarkBmp;
};

// The one docked kind here that goes to the right edge. Its docked height is simply its own, and
// the letters' size follows from that height.
class TWireLetterNavigation : public TWireComponent, public IWireMobileDockCom {
    Q_OBJECT
    Q_PROPERTY(float X READ X WRITE SetX)
    Q_PROPERTY(float Y READ Y WRITE SetY)
    Q_PROPERTY(float Width READ Width WRITE SetWidth)
    Q_PROPERTY(float Height READ Height WRITE SetHeight)
    Q_PROPERTY(quint32 Color READ GetColor WRITE SetColor)
public:
    TWireDockEdge DockEdge() const override { return TWireDockEdge::Right; }
    float DockHeightForWidth(float) const override { return Height(); }
    void Initialize(TWireGroup* AParentGroup, const QString& AComTypeID, IPageWorkerLayer* APageLayer,
                    int AZOrder) override;
    // The letters' font size for the height: Round(height / 26 x 0.75), at least 1.
    static int LetterFontSize(float AHeight);

protected:
    // The font size comes from the height alone: at 520 high, 520 / 26 x 0.75 gives 15, and at 10
    // high the result of 0.29 would round to 0, so the lower limit of 1 applies.
    void DrawComponent(QPainter& ACanvas) override;
};

// ---- table view ----

class TWireTableView : public TWireMultiLinksTextComponent {
    Q_OBJECT
    Q_PROPERTY(float Height READ Height WRITE SetHeight)
    Q_PROPERTY(float Width READ Width WRITE SetWidth)
    Q_PROPERTY(TRange* ItemHeight READ ItemHeight WRITE SetItemHeight)
    Q_PROPERTY(bool BorderVisible READ BorderVisible WRITE SetBorderVisible)
    Q_PROPERTY(quint32 BorderColor READ BorderColor WRITE SetBorderColor)
    Q_PROPERTY(quint32 SeparatorColor READ SeparatorColor WRITE SetSeparatorColor)
    Q_PROPERTY(TRange* IconSize READ IconSize WRITE SetIconSize)
    Q_PROPERTY(int SelectedIndex READ SelectedIndex WRITE SetSelectedIndex)
    Q_PROPERTY(quint32 Color READ GetColor WRITE SetColor)
    Q_PROPERTY(quint32 SelectedColor READ SelectedColor WRITE SetSelectedColor)
    Q_PROPERTY(QString MultilineText READ MultilineText WRITE SetMultilineText)
    Q_PROPERTY(bool ShowSeparator READ ShowSeparator WRITE SetShowSeparator)
    Q_PROPERTY(quint32 IconColor READ IconColor WRITE SetIconColor)
public:
    // The row markers, in the order they are tried.
    enum TMarker { MkNone = -1, MkGt, MkDoc, MkPencil, MkPlus, MkFolder, MkTriangle, MkCheck };
    TWireTableView();
    // Releases the item height and icon size objects, which the getters only lend.
    ~TWireTableView() override;
    void Initialize(TWireGroup* AParentGroup, const QString& AComTypeID, IPageWorkerLayer* APageLayer,
                    int AZOrder) override;
    void SetDefaultText() override;
    // The height of one row, as a range object; the table's own height is a separate property.
    TRange* ItemHeight() const { return FItemHeight.get(); }
    void SetItemHeight(TRange* AValue);
    TRange* IconSize() const { return FIconSize.get(); }
    void SetIconSize(TRange* AValue);
    TAlphaColor SeparatorColor() const { return FSeparatorColor; }
    void SetSeparatorColor(TAlphaColor AValue);
    // Turns the lines between rows off without losing their colour, which is kept in its own
    // field.
    bool ShowSeparator() const { return FShowSeparator; }
    void SetShowSeparator(bool AValue);
    TAlphaColor IconColor() const { return FIconColor; }
    // Colours the row markers; the text and the separators have colours of their own.
    void SetIconColor(TAlphaColor AValue);
    // The line without its marker, and the marker (MkNone when it has none).
    static QPair<QString, TMarker> SplitMarker(const QString& ALine);

    void PropertyToXML(pugi::xml_node AComNode) override;
    void XMLToProperty(const pugi::xml_node& AComNode) override;

protected:
    void InitModelProperties() override;
    // The text is a list of lines, one to a row, and each line may carry a marker that SplitMarker
    // takes off before the row is shown.
    void DoSetText(const QString& AValue) override;
    // Overridden because the border matters to the table beyond the base's own handling, so a base
    // call alone does not cover it.
    void DoSetBorderVisible(bool AValue) override;
    // The place to have the marker images ready, ahead of DrawComponent, which uses them row by
    // row.
    void PrepareDraw(QPainter& ACanvas) override;
    void DrawComponent(QPainter& ACanvas) override;

private:
    std::unique_ptr<TRange> FItemHeight, FIconSize;
    TAlphaColor FIconColor = 0xFF666666;
    TAlphaColor FSeparatorColor = 0xFF666666;
    bool FShowSeparator = true;
    // One image for each marker, indexed by the TMarker value: MkGt is 0 and MkCheck is 6, which
    // makes 7. MkNone is -1 and must be ruled out before indexing. A new marker needs a larger
    // array.
    std::array<QImage, 7> FMarkerBmps;
};
