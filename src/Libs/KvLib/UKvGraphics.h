#pragma once

// Free drawing routines shared by the kit controls, dialogs and the component model:
// rectangle arithmetic, colour arithmetic between ARGB and Windows RGB values, bitmap
// production, nine- and three-slice stretching, text layout and pixel-exact lines.
// Rectangles keep left/top/right/bottom semantics (QRectF::right() = x + width).
#include <QFont>
#include <QImage>
#include <QList>
#include <QPainterPath>
#include <QPointF>
#include <QRect>
#include <QRectF>
#include <QSizeF>
#include <QString>
#include <QtGlobal>

#include <functional>
#include <optional>

class QBrush;
class QPainter;
class QScreen;
class QWidget;
struct TFillGradient;

#include "Tavren/UWireTypes.h" // TAlphaColor: alpha in the top byte, then red, green, blue
using TColorRef = quint32;   // Windows RGB value: red in the low byte, then green, blue

// Rounding used by all drawing arithmetic: halves go to the even neighbour.
int RoundEven(double AValue);

// ---- rectangles, points and widget geometry ----
QRect RectBySize(int ALeft, int ATop, int AWidth, int AHeight);
QRectF RectFBySize(double ALeft, double ATop, double AWidth, double AHeight);
QRectF ScaleRectF(const QRectF& ARect, double AFactor);
void DeflateRectF(QRectF& ARect, double ADistance);
void GrowRectF(QRectF& ARect, double ADx, double ADy);
void RoundRectF(QRectF& ARect);
int RoundHalfUp(double AValue);
void RoundPointF(QPointF& APoint);
QRectF SnapRectToHalfPixel(const QRectF& ARect);
QRectF PixelAlignRectF(const QRectF& ARect);

void ApplyControlRect(QWidget* AControl, const QRectF& ARect);
QRectF ControlRectInParent(const QWidget* AControl);
// "Absolute" is the coordinate space of the control's top-level window.
QRectF AbsoluteToLocalRect(const QWidget* AControl, const QRectF& ARect);
QRectF LocalToAbsoluteRect(const QWidget* AControl, const QRectF& ARect);
QRectF GetAbsoluteRect(const QWidget* AControl);
QPointF ControlToScreenPoint(const QWidget* AForm, const QWidget* AControl, const QPointF& APoint);
QPointF ScreenToControlPoint(const QWidget* AForm, const QWidget* AControl, const QPointF& APoint);
int GetMaxCornerRadius(const QWidget* AControl);
// Whether the display blends translucent windows with what lies beneath them. Without a
// compositing manager an X display draws their transparent pixels black.
bool DisplayComposesTranslucentWindows();
// Moves a pop-up window beside an anchor rectangle given in screen coordinates: below it
// (above with APreferAbove), on the other side when that side has no room, and always
// inside the available area of the anchor's screen.
void PlacePopupOnScreen(QWidget* APopup, const QRect& AAnchor, bool APreferAbove = false);
// Moves a pop-up that is a child of AHost (it cannot leave its host) beside an anchor given
// in screen coordinates, by the same rule, inside the part of the host that lies on the
// available area of the anchor's screen.
void PlaceChildPopup(QWidget* APopup, QWidget* AHost, const QRect& AAnchor, bool APreferAbove = false);
// The rule of both: where a pop-up of ASize goes beside AAnchor inside AArea.
QPoint PopupPosition(const QSize& ASize, const QRect& AAnchor, const QRect& AArea, bool APreferAbove = false);
// The anchor rectangle of a widget in screen coordinates.
QRect GlobalRect(const QWidget* AWidget);
// The one rule for every top-level window: its frame (with the window manager's decorations
// where they are known) fits the available area of AScreen, so that a close button or a
// bottom button never lies off the screen. A larger window shrinks down to its minimum,
// never below (that would lay its controls over each other): content that must fit a
// small screen shrinks or scrolls by its own minimum.
void FitWindowToScreen(QWidget* AWindow, const QScreen* AScreen);
// Moves a top-level window so that its frame lies inside the available area of AScreen.
void KeepWindowOnScreen(QWidget* AWindow, const QScreen* AScreen);
// Where the display shows a top-level window's client area, in screen coordinates: asked of
// the X server, else the program's own idea (other platforms keep no second account).
QPoint DisplayedTopLeft(const QWidget* AWindow);
// A pop-up (a drop-down list, a menu) is placed from where the program last heard its
// owner's window stands; a window manager may have moved that window without the program
// being told. Moves the pop-up by the distance between the two, so it opens at its box.
void FollowOwnerOnDisplay(QWidget* APopup);
// Tests decide the answer (std::nullopt asks the display again).
void OverrideDisplayComposition(std::optional<bool> AComposes);
void FitHeightToChildren(QWidget* AControl);

// ---- colours ----
TColorRef RGBColor(quint8 ARed, quint8 AGreen, quint8 ABlue);
quint8 RedOf(TColorRef AColor);
quint8 GreenOf(TColorRef AColor);
quint8 BlueOf(TColorRef AColor);
TColorRef AlphaColorToColorRef(TAlphaColor AColor);
TAlphaColor ColorWithOpacity(TColorRef AColor, double AOpacity);
bool IsLightColor(TAlphaColor AColor);
TAlphaColor AdjustColorBrightness(TAlphaColor AColor, bool ATowardsWhite, double AAmount);
// Raises Exception for a digit count other than 6 or 8.
QString ColorToHexText(TAlphaColor AColor, int ADigits, bool AWithHash);
// A linear gradient of the two colours along the record's angle (degrees), in the unit
// square of whatever the brush fills; angles above 180 swap the colours.
void ApplyGradientToBrush(QBrush& ABrush, const TFillGradient& AGradient);
void SetSolidBrush(QBrush& ABrush, TAlphaColor AColor);
// The member's initial and its avatar colour; an empty initial for a blank name.
QString GetNameInitial(const QString& AName, TAlphaColor& AColor);
QColor ToQColor(TAlphaColor AColor);
TAlphaColor FromQColor(const QColor& AColor);

// ---- bitmaps (a null QImage stands for "no bitmap") ----
QImage FitBitmapRectIntoSize(const QImage& ABitmap, const QRectF& ASource, const QSizeF& ASize);
QImage ScaleBitmapIntoSize(const QImage& ABitmap, const QSizeF& ASize);
// A picture for a list's tile or card of that size: the picture without the transparent
// margins around it, scaled (up as well as down) to fill the size while keeping its aspect.
QImage FitPictureToArea(const QImage& APicture, const QSize& AArea);
QImage PaintControlsToBitmap(const QList<QWidget*>& AControls);
QImage CropBitmap(const QImage& ABitmap, const QRectF& ARect);
void ScaleBitmapTo(QImage& ABitmap, const QSizeF& ASize, bool AKeepAspect);
void MakeSquareThumbnail(QImage& ABitmap, int AMaxSide);
void RotateBitmap(QImage& ABitmap, double AAngle);
// 1 mirrors left-right, 2 top-bottom; anything else does nothing.
void FlipBitmap(QImage& ABitmap, int AKind);
QImage ReplaceBitmapColor(const QImage& ABitmap, TAlphaColor AColor);
QImage MakeContrastBitmap(const QImage& ABitmap, TAlphaColor ABackground);
// A missing file leaves the bitmap unchanged; a null pointer raises.
void LoadBitmapFromFile(QImage* ABitmap, const QString& AFileName);
// The name is a resource path (":/…") or a name at the resource root; a missing or
// unreadable resource raises.
void LoadBitmapFromResource(QImage* ABitmap, const QString& AResName);
void TryLoadBitmapFromResource(QImage* ABitmap, const QString& AResName);

// ---- stretch drawing ----
// Pieces of a nine-slice picture that DrawBitmapInRect draws besides the centre.
enum TBitmapPart : int { BpTop = 1, BpLeft = 2, BpBottom = 4, BpRight = 8, BpAllSides = 15 };

void DrawBitmapInRect(QPainter& ACanvas, const QImage& ABitmap, const QRectF& ACenter,
                      const QRectF& ADest, int AParts = BpAllSides, bool ADrawCenter = true,
                      bool AWholeIfSmaller = false, bool AShrink = false, bool AOverlap = false,
                      bool AHighSpeed = false, double AOpacity = 1.0);
// What a shared layer (below) holds, relative to the top left of its bounds: a stretched
// part of a picture (Source: the picture's cache key, Part: the part taken), or an ellipse
// filling the bounds (Source: its colour as QRgba64).
enum class TSharedLayerKind { PicturePart, Ellipse };
struct TSharedLayerKey {
    TSharedLayerKind Kind;
    qint64 Source = 0;
    QRectF Part;
};
// Paints what ADraw paints (one fill or one picture, in the painter's local coordinates,
// inside ABounds, setting the pen and brush it needs) through a device-pixel picture that
// every draw of the same layer shares: the same key, size and render hints at the same
// scale and the same place within a device pixel. One layer blended from a transparent
// picture gives the pixels the layer drawn directly gives, and a blit never goes through
// Qt's thread-pool fills, which cost more in wake-ups than a small item's whole paint.
// False, having painted nothing, where the picture could not match the direct draw
// (another paint engine, a clip, an opacity, another composition, a turn or a shear, a
// fractional device pixel ratio) or would be large: the caller then draws directly.
bool DrawSharedLayer(QPainter& APainter, const QRectF& ABounds, const TSharedLayerKey& AKey,
                     const std::function<void(QPainter&)>& ADraw);
// The number of shared layer pictures made so far (to check the sharing).
int SharedLayerPicturesMade();
void DrawBitmapScaled(QPainter* ACanvas, const QImage& ABitmap, const QRectF& ADest, double AFirstCut,
                      double ASecondCut, bool AVertical, double AOpacity = 1.0,
                      bool AAnchorAtEnd = false);

// ---- text ----
enum class TTextAlign { Center, Leading, Trailing };
enum class TTextTrimming { None, Character, Word };
enum TFillTextFlag : int { FtRightToLeft = 1 };

// Text in the painter's font and pen colour, laid out in the rectangle.
void DrawTextLayout(QPainter& ACanvas, const QRectF& ARect, const QString& AText, bool AWordWrap,
                    double AOpacity, int AFlags = 0, TTextAlign AHAlign = TTextAlign::Leading,
                    TTextAlign AVAlign = TTextAlign::Center,
                    TTextTrimming ATrimming = TTextTrimming::None);
void FillRoundRectWithBorder(QPainter& ACanvas, const QRectF& ARect, TAlphaColor ABorderColor,
                             double ARadius, double AOpacity, TAlphaColor AFillColor, bool ADrawBorder);
void DrawPixelLine(QPainter& ACanvas, TAlphaColor AColor, bool AHorizontal, double AX1, double AY1,
                   double AX2, double AY2, double AOpacity = 1.0);
void RotatePathData(QPainterPath& APath, double AAngle);
// The font size the kit works with: pixel size when the font has one, else its point size.
double FontSizeOf(const QFont& AFont);
int TextWidthWithPadding(const QPainter& ACanvas, const QString& AText);
int TextWidthWithPadding(const QFont& AFont, const QString& AText);
// Raises "Width is too small!" for a width of 0 or less.
QSizeF MeasureWrappedText(const QFont& AFont, const QString& AText, double AWidth);
bool HasMultiByteChars(const QString& AText);
