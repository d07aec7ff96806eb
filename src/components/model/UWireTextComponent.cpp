/*
 * Lays out, measures and draws text, and runs a text component's setters, font events and
 * measuring. A text goes through LayoutWireText, which looks in the current thread's cache before
 * NewWireTextLines builds it; TWireTextSlot keeps one owner's latest result in front of that
 * cache. Alignment is left out of the cached layout and applied by DrawWireLines. In the
 * component, setters store a value, call a DoSet hook and then ask for measuring or a repaint.
 * Measuring happens at once on the editing canvas and at the next paint elsewhere. Initialize must
 * run before the picker getters, as it creates the pickers.
 */
#include "components/model/UWireTextComponent.h"

#include "components/model/UAppRes.h"
#include "components/model/UWireComModels.h"
#include "components/model/UWirePageDocument_new.h"
#include "components/model/UWorkerCanvas.h"
#include "components/model/UWorkerInterface.h"
#include "editor/interaction/UWireInteractiveData.h"

#include <QFontMetricsF>
#include <QPainter>
#include <QTextLayout>
#include <QTextOption>
#include <QCache>
#include <QThread>
#include <QThreadStorage>
#include <cmath>
#include <memory>
#include <vector>

// ---- picker models ----

// Every text component has these pickers: their pictures are read once and shared.
TFontStylesEnum::TFontStylesEnum()
{
    // Filled by the first picker constructed rather than at program start; C++ runs the
    // initialiser a single time even when two threads get here together.
    static const QList<QImage> icons = PicResRow({ "bold_d", "italics_d", "underLine_d", "deleteLine_d" });
    Icons = icons;
}

TTextHAlignEnum::TTextHAlignEnum()
{
    static const QList<QImage> icons = PicResRow({ "textAlignLeft_d", "textalignCenter_d", "textAlignRight_d" });
    Icons = icons;
}

TTextVAlignEnum::TTextVAlignEnum()
{
    static const QList<QImage> icons = PicResRow({ "textAlignTop_d", "textalignMiddle_d", "textAlignBottom_d" });
    Icons = icons;
}

// ---- text layout ----

// A text laid out once: paragraphs split at CR LF, CR or LF, each laid out in the width,
// one line after the other at the line height.
struct TWireTextLines {
    // Held by pointer because a QTextLayout can be neither copied nor moved, which a growing
    // vector would need.
    std::vector<std::unique_ptr<QTextLayout>> Paragraphs;
    // The step from one line's top to the next, already resolved: never the 0 that stands for the
    // font's own height in TWireTextLayout.
    float LineHeight = 0;
    // Number of lines times LineHeight, blank lines included.
    float Height = 0;
    // Natural width of the widest line, not yet rounded; MeasuredSize rounds it up.
    float Width = 0;
    // The font's own line: where drawn lines put their baseline.
    float FontAscent = 0;
    float FontHeight = 0;
};

namespace {
// Builds the layout without looking at any cache, and the caller owns the result. A blank
// paragraph still gets one line, since the first createLine of a layout is valid even for empty
// text: "a", a blank line and "b" at line height 20 give a Height of 60. Empty text likewise takes
// one line.
TWireTextLines* NewWireTextLines(const TWireTextLayout& ALayout, const QString& AText, float AMaxWidth)
{
    QString text = AText;
    // CR LF has to go first: turning lone CRs into LF before it would make two breaks, and so an
    // extra blank line, out of each CR LF.
    text.replace(QLatin1String("\r\n"), QLatin1String("\n"));
    text.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    const QStringList paragraphs = text.split(QLatin1Char('\n'));
    const QFontMetricsF fm(ALayout.Font);
    auto lines = std::make_unique<TWireTextLines>();
    lines->FontAscent = float(fm.ascent());
    lines->FontHeight = float(fm.height());
    lines->LineHeight = ALayout.LineHeight > 0 ? ALayout.LineHeight : lines->FontHeight;
    // A width of 0 or less cannot hold a line, so it switches wrapping off. WrapWidth applies the
    // same test for the cache key, and the two must stay alike.
    const bool wrap = ALayout.WordWrap && AMaxWidth > 0;
    QTextOption option;
    // A single word wider than the line is broken inside the word instead of running past the
    // edge.
    option.setWrapMode(wrap ? QTextOption::WrapAtWordBoundaryOrAnywhere : QTextOption::NoWrap);
    for (const QString& paragraph : paragraphs) {
        auto layout = std::make_unique<QTextLayout>(paragraph, ALayout.Font);
        layout->setTextOption(option);
        // Keeps the shaped glyphs after the layout, for the text to be drawn again as it is.
        layout->setCacheEnabled(true);
        layout->beginLayout();
        for (;;) {
            QTextLine line = layout->createLine();
            if (!line.isValid())
                break;
            // Without wrapping the line gets a width far beyond real text, so the paragraph is not
            // broken for lack of room; the width reported comes from naturalTextWidth, not from
            // this figure.
            line.setLineWidth(wrap ? AMaxWidth : 1e7);
            // Height runs on across paragraphs, so a line's y counts from the top of the whole
            // text, and DrawWireLines needs no offset per paragraph.
            line.setPosition(QPointF(0, lines->Height));
            lines->Width = std::max(lines->Width, float(line.naturalTextWidth()));
            lines->Height += lines->LineHeight;
        }
        layout->endLayout();
        lines->Paragraphs.push_back(std::move(layout));
    }
    return lines.release();
}

// Everything a laid-out text depends on; the width counts only where lines wrap.
struct TWireTextKey {
    QFont Font;
    QString Text;
    float MaxWidth = 0;
    float LineHeight = 0;
    // The numbers are compared first because they are the cheapest to tell apart. Anything new
    // that NewWireTextLines reads from the layout must be added here and to qHash, or texts laid
    // out differently would share one entry.
    bool operator==(const TWireTextKey& AOther) const
    {
        return MaxWidth == AOther.MaxWidth && LineHeight == AOther.LineHeight && Text == AOther.Text
            && Font == AOther.Font;
    }
};

// Covers the same four fields as operator==, as QCache needs equal keys to have equal hashes.
size_t qHash(const TWireTextKey& AKey, size_t ASeed = 0)
{
    return qHashMulti(ASeed, AKey.Font, AKey.Text, AKey.MaxWidth, AKey.LineHeight);
}

// Pages repaint the same texts over and over: laying them out and shaping their glyphs
// again each time is most of the cost of drawing text. Each painting thread keeps its
// own texts, as a laid-out text is not safe to draw from two threads at once.
// Texts are shared with the slots of their owners, which keep them after the cache drops them.
using TWireTextCache = QCache<TWireTextKey, std::shared_ptr<const TWireTextLines>>;
// Counts texts, for one thread: entries are inserted at QCache's default cost of 1.
constexpr qsizetype kWireTextCacheSize = 4096;

// The width the text is laid out in: only where lines wrap; -1 where they do not.
float WrapWidth(const TWireTextLayout& ALayout, float AMaxWidth)
{
    // One value for all unwrapped widths lets a text drawn 100 and then 300 wide without wrapping
    // reuse one layout.
    return ALayout.WordWrap && AMaxWidth > 0 ? AMaxWidth : -1.f;
}

// Alignment is not part of the key, so the same text aligned left and centred shares one layout.
std::shared_ptr<const TWireTextLines> LayoutWireText(const TWireTextLayout& ALayout, const QString& AText,
                                                     float AMaxWidth)
{
    // QThreadStorage owns the pointer and deletes a thread's cache when that thread ends.
    static QThreadStorage<TWireTextCache*> caches;
    if (!caches.hasLocalData())
        caches.setLocalData(new TWireTextCache(kWireTextCacheSize));
    TWireTextCache& cache = *caches.localData();
    TWireTextKey key{ALayout.Font, AText, WrapWidth(ALayout, AMaxWidth), ALayout.LineHeight};
    // The cache owns the object found and may delete it at a later insert; returning a copy of the
    // shared pointer keeps the lines alive beyond that.
    if (const std::shared_ptr<const TWireTextLines>* found = cache.object(key))
        return *found;
    auto lines = std::shared_ptr<const TWireTextLines>(NewWireTextLines(ALayout, AText, AMaxWidth));
    // QCache takes ownership of the heap-allocated shared pointer, while the local one goes to the
    // caller and does not depend on the entry staying.
    cache.insert(key, new std::shared_ptr<const TWireTextLines>(lines));
    return lines;
}

QSizeF MeasuredSize(const TWireTextLines& ALines)
{
    // Rounded up so that a box of this width still holds the widest line: 50.2 becomes 51.
    return QSizeF(std::ceil(ALines.Width), ALines.Height);
}

// Places ready-made lines in the rectangle and draws them with the painter's current pen. Nothing
// is clipped or laid out again here.
void DrawWireLines(QPainter& ACanvas, const QRectF& ARect, const TWireTextLayout& ALayout,
                   const TWireTextLines& lines)
{
    // Text taller than the rectangle sticks out instead of being shifted back: 30 high in 20,
    // centred, it starts 5 above the top, and bottom-aligned 10 above.
    float top = float(ARect.top());
    if (ALayout.VAlign == TVertAlign::VaMiddle)
        top += float(ARect.height() - lines.Height) / 2;
    else if (ALayout.VAlign == TVertAlign::VaBottom)
        top += float(ARect.height() - lines.Height);
    // Extra line spacing goes below and above the glyphs' own line in equal parts.
    const float baselineOffset = lines.FontAscent + (lines.LineHeight - lines.FontHeight) / 2;
    ACanvas.save();
    ACanvas.setFont(ALayout.Font);
    for (const auto& layout : lines.Paragraphs) {
        for (int i = 0; i < layout->lineCount(); ++i) {
            QTextLine line = layout->lineAt(i);
            // Each line is aligned by its own width: in a rectangle 100 wide, a centred line of 40
            // starts 30 from the left.
            const float w = float(line.naturalTextWidth());
            float x = float(ARect.left());
            if (ALayout.HAlign == THoriAlign::HaCenter)
                x += float(ARect.width() - w) / 2;
            else if (ALayout.HAlign == THoriAlign::HaRight)
                x += float(ARect.width() - w);
            // Taking off the line's own ascent keeps the baseline fixed even if a fallback font
            // makes one line taller. With font ascent 12, font height 16 and line height 24 the
            // baseline lies 12 + 4 = 16 below the line's top; a line whose ascent is 14 is
            // therefore drawn from 2.
            const float y = top + float(line.y()) + baselineOffset - float(line.ascent());
            // QTextLine::draw adds the line's own position to the point it is given, so that
            // position is taken off first.
            line.draw(&ACanvas, QPointF(x - line.x(), y - line.y()));
        }
    }
    ACanvas.restore();
}

// Whether the natural width of the laid-out text is what QFontMetricsF::horizontalAdvance
// gives: one line with no trailing blank (a line's width leaves those out), no character
// that breaks lines, moves to tab stops or cuts the measured text short, and no right-to-left
// script (its line is measured otherwise).
bool AdvanceIsLineWidth(const QString& AText)
{
    if (AText.isEmpty() || AText.back().isSpace())
        return false;
    for (const QChar c : AText) {
        const char16_t u = c.unicode();
        if (u < 0x20 || u == 0x9c || u == QChar::LineSeparator || u == QChar::ParagraphSeparator)
            return false;
        // Right-to-left scripts start with the Hebrew block at U+0590, so characters below it skip
        // the direction lookup.
        if (u >= 0x0590) {
            const QChar::Direction d = c.direction();
            if (d == QChar::DirR || d == QChar::DirAL || d == QChar::DirRLE || d == QChar::DirRLO
                || d == QChar::DirRLI || d == QChar::DirAN)
                return false;
        }
    }
    return true;
}
} // namespace

QSizeF MeasureWireText(const TWireTextLayout& ALayout, const QString& AText, float AMaxWidth)
{
    // The temporary shared pointer lives to the end of the full expression, long enough for the
    // reference passed on.
    return MeasuredSize(*LayoutWireText(ALayout, AText, AMaxWidth));
}

void DrawWireText(QPainter& ACanvas, const QRectF& ARect, const TWireTextLayout& ALayout, const QString& AText)
{
    // The rectangle's width doubles as the wrap width; its height plays no part in the layout.
    DrawWireLines(ACanvas, ARect, ALayout, *LayoutWireText(ALayout, AText, float(ARect.width())));
}

// ---- TWireTextSlot ----

TWireTextSlot::TWireTextSlot() = default;
TWireTextSlot::~TWireTextSlot() = default;

// Holds a single layout, so the reference returned is good only until the next call on this slot
// that needs another one.
const TWireTextLines& TWireTextSlot::Lines(const TWireTextLayout& ALayout, const QString& AText, float AMaxWidth)
{
    // Compared in its normalised form, so resizing the owner of an unwrapped text does not discard
    // its layout.
    const float width = WrapWidth(ALayout, AMaxWidth);
    const Qt::HANDLE thread = QThread::currentThreadId();
    // The thread is compared because a layout comes from one thread's cache and must not be drawn
    // from another. Cheap comparisons come before those of text and font.
    if (FLines && FThread == thread && FMaxWidth == width && FLineHeight == ALayout.LineHeight && FText == AText
        && FFont == ALayout.Font)
        return *FLines;
    // A change back to an earlier text or width is often cheap, as the thread's cache may still
    // hold that layout.
    FLines = LayoutWireText(ALayout, AText, AMaxWidth);
    FFont = ALayout.Font;
    FText = AText;
    FMaxWidth = width;
    FLineHeight = ALayout.LineHeight;
    FThread = thread;
    return *FLines;
}

void TWireTextSlot::Draw(QPainter& ACanvas, const QRectF& ARect, const TWireTextLayout& ALayout, const QString& AText)
{
    DrawWireLines(ACanvas, ARect, ALayout, Lines(ALayout, AText, float(ARect.width())));
}

QSizeF TWireTextSlot::Measure(const TWireTextLayout& ALayout, const QString& AText, float AMaxWidth)
{
    return MeasuredSize(Lines(ALayout, AText, AMaxWidth));
}

// Gives the same figure on both paths; the slot only saves shaping the text again.
qreal TWireTextSlot::OneLineAdvance(const TWireTextLayout& ALayout, const QString& AText)
{
    if (!AdvanceIsLineWidth(AText))
        return QFontMetricsF(ALayout.Font).horizontalAdvance(AText);
    // A width of -1 rules out wrapping even when ALayout.WordWrap is set. The call can replace a
    // wrapped layout held for drawing, which the next Draw then fetches again.
    const TWireTextLines& lines = Lines(ALayout, AText, -1);
    // The first paragraph and line are certain to exist, and to be the only ones:
    // AdvanceIsLineWidth has turned away empty text and text with line breaks.
    return lines.Paragraphs.front()->lineAt(0).naturalTextWidth();
}

// The height of one line of text ("YLj": a capital, an ascender and a descender).
double TextLineHeight(const QFontMetricsF& AMetrics)
{
    // Read from the font's metrics without measuring any string, so it depends on the font alone.
    return AMetrics.height();
}

// ---- TWireTextComponent ----

TWireTextComponent::TWireTextComponent()
    : FFontInfo(std::make_unique<TWireFontInfo>())
{
    // The handlers capture a bare pointer to this component, so they must not be called once it is
    // gone.
    FFontInfo->OnFamilyChange = [this](TWireFontInfo* s) { FontFamilyChanged(s); };
    FFontInfo->OnFontStyleChange = [this](TWireFontInfo* s) { FontStyleChanged(s); };
    FFontInfo->OnWeightChange = [this](TWireFontInfo* s) { FontWeightChanged(s); };
}

TWireTextComponent::~TWireTextComponent()
{
    // The font info's events reach back into the component: silence them first.
    FFontInfo->OnFamilyChange = nullptr;
    FFontInfo->OnFontStyleChange = nullptr;
    FFontInfo->OnWeightChange = nullptr;
}

void TWireTextComponent::Initialize(TWireGroup* AParentGroup, const QString& AComTypeID, IPageWorkerLayer* APageLayer,
                                    int AZOrder)
{
    FLineSpacingValue = 0;
    FIsInputingWhenPreview = false;
    TWireComponent::Initialize(AParentGroup, AComTypeID, APageLayer, AZOrder);

    // Must be 0 before SetMultilineText below, so that an empty text takes the SetDefaultText path
    // and not ResetToDefaultText.
    FCountOfSetText = 0;
    FUseDefaultTextSize = true;
    FUseDefaultFamily = true;
    FTextWordWrap = true;

    TWirePageDocument* doc = PageLayer() ? PageLayer()->GetPageDocument() : nullptr;
    // The default stands unless the page document gives a size other than 0. The family falls back
    // in the same way, to the model manager's, when there is no document or its family is empty.
    FTextSize = GetDefaultTextSize();
    if (doc && doc->FontSize() != 0)
        FTextSize = doc->FontSize();
    QString family = doc ? doc->FontFamily() : QString();
    if (family.isEmpty())
        family = TWireComModelManager::Instance().FontFamily();
    FFontInfo->SetDefaultFontFamily(family);

    // Cleared before the text is set, so that items a DoSetText override adds are kept.
    FTextItemsList.clear();
    SetMultilineText(FText);

    FTextFontStylesEnum = std::make_unique<TFontStylesEnum>();
    FTextFontStylesEnum->SetFontStyles(FFontInfo->FontStyle());
    FTextHAlignEnum = std::make_unique<TTextHAlignEnum>();
    FTextHAlignEnum->SetTextAlign(FTextHAlign);
    FTextVAlignEnum = std::make_unique<TTextVAlignEnum>();
    FTextVAlignEnum->SetTextVAlign(FTextVAlign);
    FSelectedColor = TWireComModelManager::Instance().DefaultSelectedColor();

    // Set directly and not through SetIsNeedMeasureSize, which on the editing canvas would measure
    // at once; the next paint measures with everything above in place.
    FIsNeedMeasureSize = true;
    FCanInputTextWhenPreview = false;
    FInputRect = QRectF();
}

// Writes the fields directly, so no hook, measuring or repaint runs. Without a model they keep
// their values.
void TWireTextComponent::InitModelProperties()
{
    TWireComponent::InitModelProperties();
    if (TWireComModel* model = Model()) {
        const float alpha = model->GetTextAlpha();
        // The colour's own top byte is dropped, as opacity comes from the separate alpha. An alpha
        // of 0.5 gives 127.5, rounded to 128, so black becomes 0x80000000.
        const quint32 rgb = model->GetTextColor() & 0x00FFFFFFu;
        const quint32 a = quint32(std::lround(std::clamp(alpha, 0.f, 1.f) * 255.f));
        FTextColor = (a << 24) | rgb;
        FIsParseText = model->GetIsParseText();
        FText = model->GetDisplayName();
    }
}

void TWireTextComponent::InitInteractiveCmdsSupported()
{
    TWireComponent::InitInteractiveCmdsSupported();
    // The commands start from the text and colour held at this moment, so both must be set by now.
    InteractiveCmdsSupported()->InitSetTextCmd(FText);
    InteractiveCmdsSupported()->InitSetTextColorCmd(FTextColor);
}

void TWireTextComponent::DoSetPropInitiaToInspector()
{
    TWireComponent::DoSetPropInitiaToInspector();
    EnablePropertyInInspector(QStringLiteral("LineSpacingMultiple"), HasPublishedProperty(QStringLiteral("MultilineText")));
}

void TWireTextComponent::UpdateDefaultLinkArea()
{
    // Kinds that parse their text lay out their link areas themselves.
    if (!FIsParseText)
        TWireComponent::UpdateDefaultLinkArea();
}

QString TWireTextComponent::GetModelDisplayName() const
{
    return Model() ? Model()->GetDisplayName() : QString();
}

// ---- setters ----

void TWireTextComponent::SetMultilineText(const QString& AValue)
{
    // An empty value is not stored: the default text takes its place, by SetDefaultText the first
    // time and by ResetToDefaultText later. Both lead to the same text unless a kind overrides one
    // of them.
    if (!AValue.isEmpty())
        FText = AValue;
    else if (FCountOfSetText == 0)
        SetDefaultText();
    else
        ResetToDefaultText();
    // The hook receives the value as passed in, which may be empty while FText already holds the
    // default; an override that needs the text in use must read FText.
    DoSetText(AValue);
    SetIsNeedMeasureSize(true);
    // The index is checked against the items, which a DoSetText override may just have rebuilt, so
    // whoever shows it is told to read it again.
    if (HasPublishedProperty(QStringLiteral("SelectedIndex")))
        NotifyWorkerPropertyChanged(QStringLiteral("SelectedIndex"));
    // Set to 1 rather than counted up: it only tells the first text from later ones.
    FCountOfSetText = 1;
}

void TWireTextComponent::SetDefaultText()
{
    FText = TypeID();
}

// Leaves FUseDefaultTextSize alone, so a caller that ends the following of the default must clear
// that itself. The hook runs before measuring so that what it changes is measured too.
void TWireTextComponent::SetTextSize(int AValue)
{
    FTextSize = AValue;
    DoSetTextSize();
    SetIsNeedMeasureSize(true);
}

void TWireTextComponent::SetTextColor(TAlphaColor AValue)
{
    FTextColor = AValue;
    DoSetTextColor();
    // Colour has no effect on the layout, so a repaint is enough.
    Repaint();
}

void TWireTextComponent::SetTextHAlign(THoriAlign AValue)
{
    if (AValue == FTextHAlign)
        return;
    FTextHAlign = AValue;
    // The picker exists only once Initialize has run; an alignment set earlier is handed to it
    // there.
    if (FTextHAlignEnum)
        FTextHAlignEnum->SetTextAlign(AValue);
    DoSetTextHAlign();
    SetIsNeedMeasureSize(true);
}

void TWireTextComponent::SetTextVAlign(TVertAlign AValue)
{
    if (AValue == FTextVAlign)
        return;
    FTextVAlign = AValue;
    if (FTextVAlignEnum)
        FTextVAlignEnum->SetTextVAlign(AValue);
    DoSetTextVAlign();
    SetIsNeedMeasureSize(true);
}

TTextHAlignEnum* TWireTextComponent::TextHAlignEnum() const
{
    // Refreshed on each read through the virtual getter, so a kind that overrides GetTextHAlign
    // shows its own value. The component keeps ownership, and Initialize must have run.
    FTextHAlignEnum->SetTextAlign(GetTextHAlign());
    return FTextHAlignEnum.get();
}

void TWireTextComponent::SetTextHAlignEnum(TTextHAlignEnum* AValue)
{
    // Only the value is taken; the object passed in is not kept, and null changes nothing.
    if (AValue)
        SetTextHAlign(AValue->TextAlign());
}

TTextVAlignEnum* TWireTextComponent::TextVAlignEnum() const
{
    FTextVAlignEnum->SetTextVAlign(GetTextVAlign());
    return FTextVAlignEnum.get();
}

void TWireTextComponent::SetTextVAlignEnum(TTextVAlignEnum* AValue)
{
    if (AValue)
        SetTextVAlign(AValue->TextVAlign());
}

void TWireTextComponent::SetTextWordwrap(bool AValue)
{
    FTextWordWrap = AValue;
    DoSetTextWordWrap();
}

void TWireTextComponent::SetTextPadding(int AValue)
{
    FTextPadding = AValue;
    Repaint();
}

void TWireTextComponent::SetSelectedIndex(int AValue)
{
    FSelectedIndex = AValue;
    // Clamps at the upper end only: with 3 items 7 becomes 2, and with no items 0 becomes -1.
    // Negative values pass through unchanged.
    if (FSelectedIndex >= FTextItemsList.size())
        FSelectedIndex = int(FTextItemsList.size()) - 1;
    DoSetSelectedIndex();
}

void TWireTextComponent::SetSelectedColor(TAlphaColor AValue)
{
    if (AValue == FSelectedColor)
        return;
    FSelectedColor = AValue;
    DoSetSelectedColor();
    Repaint();
}

void TWireTextComponent::SetLineSpacingMultiple(const TRange* AValue)
{
    // Null and an unchanged multiple are ignored, which spares a new measurement.
    if (!AValue || AValue->Value() == FLineSpacingMultiple.Value())
        return;
    FLineSpacingMultiple.CopyFrom(AValue);
    DoSetLineSpacingMultiple();
    SetIsNeedMeasureSize(true);
    // Needed away from the editing canvas, where the line above only sets a flag and asks for no
    // repaint.
    Repaint();
}

void TWireTextComponent::SetTextFontStyles(TFontStyles AValue)
{
    if (FTextFontStylesEnum)
        FTextFontStylesEnum->SetFontStyles(AValue);
    // Measuring and repainting are left to FontStyleChanged, the handler of the font info's style
    // event.
    FFontInfo->SetFontStyle(AValue);
}

TFontStylesEnum* TWireTextComponent::StylesEnum() const
{
    FTextFontStylesEnum->SetFontStyles(TextFontStyles());
    return FTextFontStylesEnum.get();
}

void TWireTextComponent::SetStylesEnum(TFontStylesEnum* AValue)
{
    if (!AValue)
        return;
    // Keeps FontStyleChanged from announcing StylesEnum while that very property is being written.
    FIsPropFontStylesChange = true;
    try {
        SetTextFontStyles(AValue->FontStyles());
    } catch (...) {
        // Without this an exception would leave the flag up, and later style changes would go
        // unannounced.
        FIsPropFontStylesChange = false;
        throw;
    }
    FIsPropFontStylesChange = false;
}

// ---- font events ----

void TWireTextComponent::FontFamilyChanged(TWireFontInfo*)
{
    // A change of family through this event ends the following of the default family.
    FUseDefaultFamily = false;
    SetIsNeedMeasureSize(true);
    Repaint();
}

void TWireTextComponent::FontStyleChanged(TWireFontInfo*)
{
    if (!FIsPropFontStylesChange && HasPublishedProperty(QStringLiteral("StylesEnum")))
        NotifyWorkerPropertyChanged(QStringLiteral("StylesEnum"));
    SetIsNeedMeasureSize(true);
    Repaint();
}

void TWireTextComponent::FontWeightChanged(TWireFontInfo*)
{
    // Nothing is announced while the component is still being created.
    if (!IsCreateRuning() && HasPublishedProperty(QStringLiteral("FontWeightStyle")))
        NotifyWorkerPropertyChanged(QStringLiteral("FontWeightStyle"));
}

// ---- measuring ----

bool TWireTextComponent::OnEditingCanvas() const
{
    // Also false without a page layer, since dynamic_cast of a null pointer gives null.
    return dynamic_cast<IPageWorkerCanvas*>(PageLayer()) != nullptr;
}

void TWireTextComponent::SetIsNeedMeasureSize(bool AValue)
{
    FIsNeedMeasureSize = AValue;
    // On the editing canvas the text is measured at once; elsewhere (quick previews,
    // pictures) the first paint measures it.
    if (AValue && OnEditingCanvas()) {
        MeasureTextSize();
        // Cleared even if MeasureTextSize returned early because drawing was off; DoDrawingResumed
        // makes up for that.
        FIsNeedMeasureSize = false;
    }
}

void TWireTextComponent::PrepareDraw(QPainter& ACanvas)
{
    // Comes before the base class's preparation, so that the base already sees the size and
    // position that measuring may change.
    if (FIsNeedMeasureSize) {
        MeasureTextSize();
        FIsNeedMeasureSize = false;
    }
    TWireComponent::PrepareDraw(ACanvas);
}

void TWireTextComponent::DoSetIsAutoSize(bool AValue)
{
    TWireComponent::DoSetIsAutoSize(AValue);
    SetIsNeedMeasureSize(true);
}

void TWireTextComponent::DoDrawingResumed()
{
    TWireComponent::DoDrawingResumed();
    // Measures without asking the flag, which may have been cleared while drawing was suspended
    // and nothing was measured.
    MeasureTextSize();
}

QFont WireCanvasFont(const TWireFontInfo& AInfo, int ATextSize)
{
    QFont font;
    const TFontInfo& face = AInfo.FontInfo();
    // With no family the QFont keeps the application's default one.
    if (!face.Family.isEmpty())
        font.setFamily(face.Family);
    // The styles supply italic, underline and strike-out, but bold counts only for a face without
    // weight: a face with a weight above 0 keeps it even when fsBold is set.
    const TFontStyles styles = AInfo.FontStyle();
    // A face that was never loaded has no weight: the bold flag decides then.
    if (face.Weight() > 0)
        font.setWeight(ToQFontWeight(face.FontWeight));
    else
        font.setWeight(styles.testFlag(TFontStyle::fsBold) ? QFont::Bold : QFont::Normal);
    font.setItalic(styles.testFlag(TFontStyle::fsItalic));
    font.setUnderline(styles.testFlag(TFontStyle::fsUnderline));
    font.setStrikeOut(styles.testFlag(TFontStyle::fsStrikeOut));
    font.setStretch(QFont::Unstretched);
    // QFont does not accept a pixel size of 0 or less, so the default size stays in that case.
    if (ATextSize > 0)
        font.setPixelSize(ATextSize);
    return font;
}

QFont TWireTextComponent::CanvasFont() const
{
    // Kept while its inputs hold: a font built anew for every paint also loses the glyph
    // engines the painter found for the last one.
    const TFontInfo& face = FFontInfo->FontInfo();
    const TFontStyles styles = FFontInfo->FontStyle();
    TCanvasFontCache& c = FCanvasFont;
    // Lists every input WireCanvasFont reads; a new one there must also be compared and stored
    // here, or a stale font would be returned.
    if (!c.Valid || c.Size != FTextSize || c.Styles != styles || c.Weight != face.Weight()
        || c.FaceWeight != face.FontWeight || c.Family != face.Family) {
        c.Font = WireCanvasFont(*FFontInfo, FTextSize);
        c.Family = face.Family;
        c.Weight = face.Weight();
        c.FaceWeight = face.FontWeight;
        c.Styles = styles;
        c.Size = FTextSize;
        c.Valid = true;
    }
    return c.Font;
}

void TWireTextComponent::ApplyCanvasFont(QPainter& ACanvas) const
{
    ACanvas.setFont(CanvasFont());
    // fromRgba keeps the alpha in the top byte, whereas the QColor constructor taking a QRgb would
    // ignore it.
    ACanvas.setPen(QColor::fromRgba(FTextColor));
}

TWireTextLayout TWireTextComponent::TextLayout() const
{
    TWireTextLayout layout;
    layout.Font = CanvasFont();
    layout.WordWrap = GetTextWordwrap();
    layout.HAlign = GetTextHAlign();
    layout.VAlign = GetTextVAlign();
    // FLineSpacingValue is worked out in MeasureTextSize. Until the first measurement it is 0,
    // which means the font's own line height.
    if (HasPublishedProperty(QStringLiteral("LineSpacingMultiple")))
        layout.LineHeight = FLineSpacingValue;
    return layout;
}

QRectF TWireTextComponent::TextRect() const
{
    // Padding 4 in a box of 100 by 30 leaves 92 by 22, starting at (4, 4).
    return LocalRect().adjusted(FTextPadding, FTextPadding, -FTextPadding, -FTextPadding);
}

// Works out the line height, lets DoMeasureText resize the component, then moves it so that its
// text stays anchored. While drawing is disabled it does nothing.
void TWireTextComponent::MeasureTextSize()
{
    if (!IsDrawingEnabled())
        return;
    if (HasPublishedProperty(QStringLiteral("LineSpacingMultiple"))) {
        const QFontMetricsF fm(CanvasFont());
        // The line height is rounded to a whole number: a font height of 16 at multiple 1.3 gives
        // 20.8, so 21. It must be set before DoMeasureText, as TextLayout reads it.
        FLineSpacingValue = float(std::nearbyint(TextLineHeight(fm) * double(FLineSpacingMultiple.Value())));
    }
    // Taken before DoMeasureText, which may change the size; the shift below is worked out from
    // the difference.
    const float oldW = Width(), oldH = Height();
    DoMeasureText();
    if (HasPublishedProperty(QStringLiteral("IsAutoSize")) && IsAutoSize()
        && dynamic_cast<IAutoResetPositionCom*>(this)) {
        // Shrinking from 100 to 60 wide moves a centred component by 20 and a right-aligned one by
        // 40, while a left-aligned one stays. Growth gives negative shifts. The halves are rounded
        // so that centring adds no fraction to the position.
        float dx = 0, dy = 0;
        if (GetTextHAlign() == THoriAlign::HaCenter)
            dx = float(std::nearbyint((oldW - Width()) / 2.0));
        else if (GetTextHAlign() == THoriAlign::HaRight)
            dx = oldW - Width();
        if (GetTextVAlign() == TVertAlign::VaMiddle)
            dy = float(std::nearbyint((oldH - Height()) / 2.0));
        else if (GetTextVAlign() == TVertAlign::VaBottom)
            dy = oldH - Height();
        if (dx != 0 || dy != 0)
            SetPoisition(X() + dx, Y() + dy);
    }
    Repaint();
}

// ---- IComTextInputer ----

bool TWireTextComponent::IsMultiLineText()
{
    return HasPublishedProperty(QStringLiteral("MultilineText"));
}

QString TWireTextComponent::GetTextPropName()
{
    // Either name reaches the same text, as SetText passes its value on to SetMultilineText.
    return IsMultiLineText() ? QStringLiteral("MultilineText") : QStringLiteral("Text");
}

#include "moc_UWireTextComponent.cpp"
