#pragma once
// Routines shared by the item kinds (lists, menus, bars, bread crumbs, pickers, alerts):
// one-line item texts, stored ranges read without trusting the file, and the bound on
// how many items a stored text may make.
#include <QPainter>
#include <QRectF>
#include <QString>
#include <QList>
#include <QVariant>
#include <functional>
#include <tuple>

#include "Tavren/UWireTypes.h"
#include "components/model/UBasicComReader.h"
#include "components/model/UWireTextComponent.h"

// More items than this in a stored or typed text are refused: each item owns a page link
// and an interaction entry, and a file of 100,000 lines would otherwise make as many.
constexpr int kMaxWireItems = 1000;

// True when the text splits (lines: SplitModeLines, commas: SplitModeCommas) into no more
// than kMaxWireItems items; counts separators without splitting.
bool WireItemCountAcceptable(const QString& AText, int AMode);

// The items of a comma text (AText, already set from AValue): an empty text, or one with
// too many items, takes the kind's default; then one link and entry per item, the surplus
// dropped.
void SetWireCommaItems(TWireTextComponent* ACom, const QString& AValue, const QString& AText);

// One line of text in the painter's current font and pen, aligned in the rectangle.
void DrawWireItemLine(QPainter& ACanvas, const TWireTextComponent* ACom, const QRectF& ARect, THoriAlign AHAlign,
                      TVertAlign AVAlign, const QString& AText);

// Reads a float range from the element into a copy of ATarget; a malformed value, one that
// is not finite or lies outside [min, max] keeps ATarget's value. The setter takes the copy.
void ReadWireRangeKeeping(TWireComXmlReader& AReader, const QString& AKey, const TRange& ATarget,
                          const std::function<void(TRange*)>& ASetter);

// Gives link and interaction entry AIndex the hot area (the empty rectangle for an item
// not drawn); false when the component has no link of that index.
bool SetWireItemHotArea(TWireComponent* ACom, int AIndex, const QRectF& AArea);

// The size of the page's root group above AParent (the top of its parent chain).
QSizeF WirePageRootSize(TWireGroup* AParent);

// The rectangle of a one-line text AActualWidth wide in a component of ASize, moved right
// by the horizontal alignment (auto-sized labels and links).
QRectF WireAlignedLineRect(const QSizeF& ASize, float AActualWidth, THoriAlign AAlign);

// The first asset picture of the component's catalogue entry; a null image without one.
QImage WireFirstAssetPicture(const TWireComponent* ACom);

// What a shared picture was made by (with ARecipeArgument below).
enum class TWirePictureRecipe { Recoloured, IconTurned, AlarmBadge };
// A picture made from ASource by one recipe, shared by every component making the same one:
// a page of a hundred bars recolours its catalogue picture once, not a hundred times. The
// key is the source's cache key (any change of the source makes a new key), the recipe and
// its argument (colour, turn, flags: everything AMake reads besides ASource); a miss calls
// AMake outside the lock. Any thread may ask; the store forgets all when it grows large.
QImage WireSharedPicture(const QImage& ASource, TWirePictureRecipe ARecipe, quint64 ARecipeArgument,
                         const std::function<QImage()>& AMake);
// ReplaceBitmapColor and MakeContrastBitmap through the shared store.
QImage WireRecolouredPicture(const QImage& ASource, TAlphaColor AColor);
QImage WireContrastingPicture(const QImage& ASource, TAlphaColor ABackground);
// The number of shared pictures made so far (to check the sharing).
int WireSharedPicturesMade();
// Whole-pixel text width and height of one line in the font.
float WireTextWidth(const QFont& AFont, const QString& AText);
float WireTextHeight(const QFont& AFont, const QString& AText);

// An auto-sized component offers no sizing handles; otherwise both, unless its size is locked.
void ApplyWireAutoSizeModes(TWireComponent* ACom, bool AValue);

class TInteractiveCommandList;
// The commands every placed kind offers: change visibility, move, scale and resize.
void InitWirePlacementCmds(TInteractiveCommandList* ACmds);

// A sizing direction's stored name, "SmHori" or "SmVert"; reading, "SmVert" (in any case)
// is upright and any other name lying.
QString WireDirectionName(TDirection ADirection);
TDirection WireDirectionOfName(const QString& AName);
