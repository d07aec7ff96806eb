#pragma once
// The base of every component kind that shows text: the text and its default, the font
// (family, styles, weight, size), colour, alignment, word wrap, padding and line spacing,
// the items split from the text with a selected one, lazy measuring with auto-size
// anchoring, and the interface of the canvas's in-place text editor. Also the shared text
// routines of the multi-item kinds and the radio and check item drawing.
#include <QColor>
#include <QFont>
#include <QObject>
#include <QRectF>
#include <QSizeF>
#include <QString>
#include <QStringList>
#include <functional>
#include <memory>

#include "Tavren/UWireTypes.h"
#include "components/model/UBasicFontInfo.h"
#include "components/model/UWireComBase.h"

class QPainter;
class QFontMetricsF;

// What the canvas's in-place text editor works on.
class IComTextInputer {
public:
    virtual ~IComTextInputer() = default;
    virtual bool IsMultiLineText() = 0;
    virtual QPointF GetInputPos() = 0;
    virtual QString GetInputText() = 0;
    virtual void SetInputText(const QString& AText) = 0;
    virtual QString GetTextPropName() = 0;
    virtual int GetInputKind() = 0;
    virtual bool CanInputText() = 0;
};

// Auto-sizing kinds that keep their text anchored when they grow or shrink.
class IAutoResetPositionCom {
public:
    virtual ~IAutoResetPositionCom() = default;
};

// Picker models that the property panel edits: a current value and one icon per choice.
class TFontStylesEnum : public QObject, public TIconEnum {
    Q_OBJECT
    Q_PROPERTY(TFontStyles FontStyles READ FontStyles WRITE SetFontStyles)
public:
    TFontStylesEnum();
    TFontStyles FontStyles() const { return FFontStyles; }
    void SetFontStyles(TFontStyles AValue) { FFontStyles = AValue; }
private:
    TFontStyles FFontStyles;
};

class TTextHAlignEnum : public QObject, public TIconEnum {
    Q_OBJECT
    Q_PROPERTY(THoriAlign TextAlign READ TextAlign WRITE SetTextAlign)
public:
    TTextHAlignEnum();
    THoriAlign TextAlign() const { return FTextAlign; }
    void SetTextAlign(THoriAlign AValue) { FTextAlign = AValue; }
private:
    THoriAlign FTextAlign = THoriAlign::HaLeft;
};

class TTextVAlignEnum : public QObject, public TIconEnum {
    Q_OBJECT
    Q_PROPERTY(TVertAlign TextVAlign READ TextVAlign WRITE SetTextVAlign)
public:
    TTextVAlignEnum();
    TVertAlign TextVAlign() const { return FTextVAlign; }
    void SetTextVAlign(TVertAlign AValue) { FTextVAlign = AValue; }
private:
    TVertAlign FTextVAlign = TVertAlign::VaTop;
};

// How a text is laid out in a rectangle. A line height of 0 is the font's own.
struct TWireTextLayout {
    QFont Font;
    bool WordWrap = true;
    THoriAlign HAlign = THoriAlign::HaLeft;
    TVertAlign VAlign = TVertAlign::VaTop;
    float LineHeight = 0;
};
// The size the text takes; lines wrap at AMaxWidth when wrapping and AMaxWidth > 0.
QSizeF MeasureWireText(const TWireTextLayout& ALayout, const QString& AText, float AMaxWidth);
// The canvas height of one line of text in that font.
double TextLineHeight(const QFontMetricsF& AMetrics);
// Draws the text in the rectangle with the painter's pen, clipped to nothing (the caller
// clips when it needs to).
void DrawWireText(QPainter& ACanvas, const QRectF& ARect, const TWireTextLayout& ALayout, const QString& AText);
// The font a text in that face is drawn in (family, weight, styles; size in pixels when above 0).
QFont WireCanvasFont(const TWireFontInfo& AInfo, int ATextSize);

struct TWireTextLines;
// One owner's laid-out text, kept between paints: laid out again only when the text, the
// font, the wrap width or the line height changes (alignment is applied as it is drawn, and
// the layout does not depend on the device). It serves the thread that laid it out; on any
// other thread it lays the text out again.
class TWireTextSlot {
public:
    TWireTextSlot();
    ~TWireTextSlot();
    TWireTextSlot(const TWireTextSlot&) = delete;
    TWireTextSlot& operator=(const TWireTextSlot&) = delete;
    // As DrawWireText and MeasureWireText.
    void Draw(QPainter& ACanvas, const QRectF& ARect, const TWireTextLayout& ALayout, const QString& AText);
    QSizeF Measure(const TWireTextLayout& ALayout, const QString& AText, float AMaxWidth);
    // The advance of a text of one line (QFontMetricsF::horizontalAdvance in the layout's
    // font), read from the laid-out text when that gives the same figure.
    qreal OneLineAdvance(const TWireTextLayout& ALayout, const QString& AText);

private:
    const TWireTextLines& Lines(const TWireTextLayout& ALayout, const QString& AText, float AMaxWidth);

    std::shared_ptr<const TWireTextLines> FLines;
    QFont FFont;
    QString FText;
    float FMaxWidth = 0;
    float FLineHeight = 0;
    Qt::HANDLE FThread = nullptr;
};

class TWireTextComponent : public TWireComponent, public IComTextInputer {
    Q_OBJECT
    Q_PROPERTY(QStringList Items READ Items)
    Q_PROPERTY(QString TextFontFamily READ TextFontFamily WRITE SetTextFontFamily)
    Q_PROPERTY(quint32 TextColor READ TextColor WRITE SetTextColor)
    Q_PROPERTY(int TextSize READ TextSize WRITE SetTextSize)
    Q_PROPERTY(TFontStylesEnum* StylesEnum READ StylesEnum WRITE SetStylesEnum)
    Q_PROPERTY(QString FontWeightStyle READ GetFontWeightStyle WRITE SetFontWeightStyle)
    // Whether the text size follows the page's default; published so that undo of a
    // size change gives the following back.
    Q_PROPERTY(bool UseDefaultTextSize READ UseDefaultTextSize WRITE SetUseDefaultTextSize)
public:
    TWireTextComponent();
    ~TWireTextComponent() override;
    void Initialize(TWireGroup* AParentGroup, const QString& AComTypeID, IPageWorkerLayer* APageLayer,
                    int AZOrder) override;

    // ---- text ----
    QString Text() const { return GetText(); }
    void SetText(const QString& AValue) { SetMultilineText(AValue); }
    QString MultilineText() const { return GetText(); }
    void SetMultilineText(const QString& AValue);
    virtual QString GetText() const { return FText; }
    virtual void SetDefaultText();
    virtual void ResetToDefaultText() { SetDefaultText(); }
    int CountOfSetText() const { return FCountOfSetText; }
    QStringList Items() const { return FTextItemsList; }
    QStringList& ItemList() { return FTextItemsList; }
    void SetItems(const QStringList& AList) { FTextItemsList = AList; }

    // ---- font ----
    TWireFontInfo* FontInfo() const { return FFontInfo.get(); }
    QString TextFontFamily() const { return FFontInfo->Family(); }
    void SetTextFontFamily(const QString& AValue) { FFontInfo->SetFamily(AValue); }
    TFontStyles TextFontStyles() const { return FFontInfo->FontStyle(); }
    void SetTextFontStyles(TFontStyles AValue);
    TFontStylesEnum* StylesEnum() const;
    void SetStylesEnum(TFontStylesEnum* AValue);
    virtual QString GetFontWeightStyle() const { return FFontInfo->WeightStyle(); }
    virtual void SetFontWeightStyle(const QString& AValue) { FFontInfo->SetWeightStyle(AValue); }
    QStringList FontWeightStyleList() const { return FFontInfo->GetWeightStyleList(); }
    int FontWeight() const { return FFontInfo->GetWeight(); }
    int TextSize() const { return FTextSize; }
    void SetTextSize(int AValue);
    bool UseDefaultTextSize() const { return FUseDefaultTextSize; }
    void SetUseDefaultTextSize(bool AValue) { FUseDefaultTextSize = AValue; }
    bool UseDefaultFamily() const { return FUseDefaultFamily; }
    void SetUseDefaultFamily(bool AValue) { FUseDefaultFamily = AValue; }

    // ---- look ----
    TAlphaColor TextColor() const { return FTextColor; }
    void SetTextColor(TAlphaColor AValue);
    virtual THoriAlign GetTextHAlign() const { return FTextHAlign; }
    virtual void SetTextHAlign(THoriAlign AValue);
    virtual TVertAlign GetTextVAlign() const { return FTextVAlign; }
    virtual void SetTextVAlign(TVertAlign AValue);
    TTextHAlignEnum* TextHAlignEnum() const;
    void SetTextHAlignEnum(TTextHAlignEnum* AValue);
    TTextVAlignEnum* TextVAlignEnum() const;
    void SetTextVAlignEnum(TTextVAlignEnum* AValue);
    virtual bool GetTextWordwrap() const { return FTextWordWrap; }
    void SetTextWordwrap(bool AValue);
    int TextPadding() const { return FTextPadding; }
    void SetTextPadding(int AValue);
    TRange* LineSpacingMultiple() const { return FLineSpacingMultiple.Get(); }
    void SetLineSpacingMultiple(const TRange* AValue);
    float LineSpacingValue() const { return FLineSpacingValue; }
    int SelectedIndex() const { return FSelectedIndex; }
    void SetSelectedIndex(int AValue);
    TAlphaColor SelectedColor() const { return FSelectedColor; }
    void SetSelectedColor(TAlphaColor AValue);

    // ---- preview input ----
    bool IsParseText() const { return FIsParseText; }
    bool CanInputTextWhenPreview() const { return FCanInputTextWhenPreview; }
    void SetCanInputTextWhenPreview(bool AValue) { FCanInputTextWhenPreview = AValue; }
    bool IsInputingWhenPreview() const { return FIsInputingWhenPreview; }
    void SetIsInputingWhenPreview(bool AValue) { FIsInputingWhenPreview = AValue; }
    QRectF InputRect() const { return FInputRect; }
    QPointF TextInputPos() const { return GetTextInputPos(); }
    std::function<void(QObject*)> OnStartTextInput;

    // ---- measuring and drawing ----
    bool IsNeedMeasureSize() const { return FIsNeedMeasureSize; }
    void SetIsNeedMeasureSize(bool AValue);
    void MeasureTextSize();
    // The font the text is drawn in (family, weight, styles, size in pixels); built again
    // only when one of those changes.
    QFont CanvasFont() const;
    virtual void ApplyCanvasFont(QPainter& ACanvas) const;
    // The layout of this component's text: its font, wrap, alignment and line spacing.
    TWireTextLayout TextLayout() const;
    // The local rectangle inside the text padding.
    QRectF TextRect() const;
    QString GetModelDisplayName() const;

    // ---- items ----
    // Splits the text into items (0: lines, 1: commas) and keeps one page link and one
    // interaction entry per item; ADeleteSurplus drops those beyond the last item.
    void UpdateItemLinksAndEntries(int AMode, bool ADeleteSurplus);

    // ---- IComTextInputer ----
    bool IsMultiLineText() override;
    QPointF GetInputPos() override { return GetTextInputPoint(); }
    QString GetInputText() override { return GetText(); }
    void SetInputText(const QString& AText) override { SetMultilineText(AText); }
    QString GetTextPropName() override;
    int GetInputKind() override { return GetTextInputKind(); }
    bool CanInputText() override { return true; }

    void PropertyToXML(pugi::xml_node AComNode) override;
    void XMLToProperty(const pugi::xml_node& AComNode) override;

protected:
    virtual QPointF GetTextInputPoint() const { return GetTextInputPos(); }
    virtual QPointF GetTextInputPos() const { return QPointF(0, 0); }
    virtual int GetTextInputKind() const { return 0; }
    virtual void DoSetTextWordWrap() {}
    virtual void DoMeasureText() {}
    virtual void DoSetText(const QString&) {}
    virtual void DoSetTextColor() {}
    virtual void DoSetTextSize() {}
    virtual void DoSetTextHAlign() {}
    virtual void DoSetTextVAlign() {}
    virtual void DoSetSelectedIndex() {}
    virtual void DoSetLineSpacingMultiple() {}
    virtual void DoSetSelectedColor() {}

    void DoDrawingResumed() override;
    void DoPreviewItemMouseDown(int AIndex) override { SetSelectedIndex(AIndex); }
    void PrepareDraw(QPainter& ACanvas) override;
    void DoSetIsAutoSize(bool AValue) override;
    // This component's own laid-out text, kept between paints.
    TWireTextSlot& TextSlot() { return FTextSlot; }
    void UpdateDefaultLinkArea() override;
    void InitModelProperties() override;
    void InitInteractiveCmdsSupported() override;
    void DoSetPropInitiaToInspector() override;

    QString FText;
    QRectF FInputRect;

private:
    void FontFamilyChanged(TWireFontInfo*);
    void FontStyleChanged(TWireFontInfo*);
    void FontWeightChanged(TWireFontInfo*);
    bool OnEditingCanvas() const;

    bool FIsParseText = false;
    std::unique_ptr<TFontStylesEnum> FTextFontStylesEnum;
    std::unique_ptr<TTextHAlignEnum> FTextHAlignEnum;
    std::unique_ptr<TTextVAlignEnum> FTextVAlignEnum;
    TLazyRange FLineSpacingMultiple{1.f, 1.f, 10.f, 0.1f};
    float FLineSpacingValue = 0;
    int FCountOfSetText = 0;
    bool FIsNeedMeasureSize = true;
    bool FTextWordWrap = true;
    bool FIsPropFontStylesChange = false;
    bool FUseDefaultTextSize = true;
    bool FUseDefaultFamily = true;
    std::unique_ptr<TWireFontInfo> FFontInfo;
    bool FCanInputTextWhenPreview = false;
    bool FIsInputingWhenPreview = false;
    TAlphaColor FTextColor = 0xFF000000;
    QStringList FTextItemsList;
    int FTextPadding = 0;
    THoriAlign FTextHAlign = THoriAlign::HaLeft;
    TVertAlign FTextVAlign = TVertAlign::VaTop;
    int FSelectedIndex = 0;
    TAlphaColor FSelectedColor = 0xFF41C7DB;
    int FTextSize = 12;
    TWireTextSlot FTextSlot;
    // The canvas font as last built, and what it was built from.
    struct TCanvasFontCache {
        QFont Font;
        QString Family;
        int Weight = -1;
        TFontWeight FaceWeight = TFontWeight::UltraBlack;
        TFontStyles Styles;
        int Size = -1;
        bool Valid = false;
    };
    mutable TCanvasFontCache FCanvasFont;
};

// Text kinds whose items each carry their own page link and interaction entry.
class TWireMultiLinksTextComponent : public TWireTextComponent, public IInnerInteractiveCom {
    Q_OBJECT
};

// ---- text forms of the font styles and alignments ----
// "[fsBold,fsItalic]"; "[]" for none.
QString FontStylesToStr(TFontStyles AStyles);
// Raises EPropertyConvertError for a name that is no style.
TFontStyles StrToFontStyles(const QString& AText);
// By value name without regard to case; HaLeft / VaTop for any other text.
THoriAlign StrToHoriAlign(const QString& AText);
TVertAlign StrToVertAlign(const QString& AText);

// ---- routines of the multi-item kinds ----
// Drops the empty lines; the rest joined by CR LF.
void RemoveBlankLines(QString& AText);
// True when nothing but line breaks, ideographic spaces and blanks is left.
bool IsBlankText(const QString& AText);
// The colour at opacity 0.4.
TAlphaColor GetFadedColor(TAlphaColor AColor);

// ---- radio and check items ----
void DrawRadioGlyph(QPainter& ACanvas, const QRectF& ARect, TAlphaColor AColor, float AOpacity, bool AChecked);
void DrawCheckGlyph(QPainter& ACanvas, const QRectF& ARect, TAlphaColor AColor, float AOpacity, bool AChecked);
// The glyph square and the text rectangle of one item, in the item's coordinates moved by
// the item rectangle's top-left.
struct TWireChoiceItemRects {
    QRectF Glyph;
    QRectF Text;
};
TWireChoiceItemRects ChoiceItemRects(const QRectF& AItemRect, float AGlyphSize, TWireTextDirection ADirection,
                                     float AGap, bool AIsRadio);
// One radio or check item: glyph and label. AStatus: 0 normal, 1 checked, 2 disabled,
// 3 disabled and checked.
void DrawRadioButtonItem(QPainter& ACanvas, const TWireTextComponent* ACom, const QRectF& AItemRect,
                         const TRange* AGlyphSize, int AStatus, TAlphaColor ATextColor, THoriAlign AHAlign,
                         TWireTextDirection ADirection, const QString& AText, TAlphaColor AGlyphColor, float AGap);
void DrawCheckBoxItem(QPainter& ACanvas, const TWireTextComponent* ACom, const QRectF& AItemRect,
                      const TRange* AGlyphSize, int AStatus, TAlphaColor ATextColor, THoriAlign AHAlign,
                      TWireTextDirection ADirection, const QString& AText, TAlphaColor AGlyphColor, float AGap);
