/*
 * Declares four text components built on TWireTextComponent that differ in the text property they
 * expose and in how they measure, fill and draw it. The overrides whose names begin with Do are
 * where a kind reacts to a changed property or size, and DrawComponent then paints the result.
 * Small interfaces let other code read a prompt, fit a value or fill in sample text without
 * knowing the kind. Kinds with rounded corners own a TRadiusObject and forward to it, while the
 * text area holds its text layer as a member that its hooks keep in step.
 */
#pragma once
// The text kinds of one line or a few: the label that sizes itself to its text, the
// one-line text input, the multi-line text area and a label beside an input box.
#include <QMarginsF>
#include <QRectF>
#include <QString>
#include <QVariant>
#include <functional>
#include <memory>

#include "Tavren/UWireTypes.h"
#include "components/model/UWireTextComponent.h"
#include "components/model/UWorker.Types.h"

// A component with an editable field: the preview's typing box shows the place holder as
// its prompt, hides a password and keeps a number field to "0123456789.-".
class IComEdit {
public:
    // The component classes inherit this beside TWireTextComponent, so the destructor is virtual:
    // deleting through this interface still destroys the whole component.
    virtual ~IComEdit() = default;
    virtual QString GetPlaceHolder() const = 0;
    virtual TEditInputModel GetInputModel() const = 0;
};

// Kinds that fill themselves with sample text.
class ITextAutoFill {
public:
    virtual ~ITextAutoFill() = default;
    virtual void AutoFill() = 0;
    virtual void ClearFill() = 0;
};

// Where a new text area takes its sample paragraph from; without a source (or when it
// gives nothing) a new text area starts empty. Set once at start-up.
using TWireSampleTextSource = std::function<QString()>;
// Takes the function by value. An empty std::function stands for no source, so new text areas then
// start empty.
void SetWireSampleTextSource(TWireSampleTextSource ASource);
// Gives back a copy that may be empty. Calling an empty std::function throws
// std::bad_function_call, so test it before the call.
TWireSampleTextSource GetWireSampleTextSource();

// The properties below can be looked up by name through Qt's meta-object system, and
// GetFitPropName returns one of those names as plain text, so a rename has to be made in both
// places.
class TWireLabel : public TWireTextComponent, public IAutoFitTextCom, public IAutoResetPositionCom {
    Q_OBJECT
    Q_PROPERTY(bool IsAutoSize READ IsAutoSize WRITE SetIsAutoSize)
    Q_PROPERTY(TTextHAlignEnum* TextHAlignEnum READ TextHAlignEnum WRITE SetTextHAlignEnum)
    Q_PROPERTY(quint32 Color READ GetColor WRITE SetColor)
    Q_PROPERTY(QString Text READ Text WRITE SetText)
public:
    void Initialize(TWireGroup* AParentGroup, const QString& AComTypeID, IPageWorkerLayer* APageLayer,
                    int AZOrder) override;
    void SetDefaultText() override;
    // The rounded width of the text as last measured.
    float ActualWidth() const { return FActualWidth; }

    // Goes through SetText rather than writing FText, so a fitted value is handled like one set
    // through the property. A QVariant that cannot be turned into a string arrives as an empty
    // one.
    void SetAutoFitValue(const QVariant& AValue) override { SetText(AValue.toString()); }
    // Has to name the property that SetAutoFitValue writes: Text here, MultilineText in
    // TWireTextArea.
    QString GetFitPropName() const override { return QStringLiteral("Text"); }
    bool GetNeedMultiText() const override { return false; }

protected:
    void DoMeasureText() override;
    void DoSetIsAutoSize(bool AValue) override;
    void DrawComponent(QPainter& ACanvas) override;

private:
    TWireTextLayout LineLayout() const;
    // Stays 0 until the first measuring, so ActualWidth says nothing about the text before then.
    float FActualWidth = 0;
};

// Answers IComEdit from the same fields as its own properties, so the typing box and the
// properties cannot disagree about the place holder or the input mode.
class TWireTextInput : public TWireTextComponent, public IComEdit {
    Q_OBJECT
    Q_PROPERTY(quint32 Color READ GetColor WRITE SetColor)
    Q_PROPERTY(quint32 BorderColor READ BorderColor WRITE SetBorderColor)
    Q_PROPERTY(bool BorderVisible READ BorderVisible WRITE SetBorderVisible)
    Q_PROPERTY(bool IsAutoSize READ IsAutoSize WRITE SetIsAutoSize)
    Q_PROPERTY(TTextHAlignEnum* TextHAlignEnum READ TextHAlignEnum WRITE SetTextHAlignEnum)
    Q_PROPERTY(bool CanInput READ CanInput WRITE SetCanInput)
    Q_PROPERTY(QString Text READ Text WRITE SetText)
    Q_PROPERTY(QString PlaceHolder READ PlaceHolder WRITE SetPlaceHolder)
    Q_PROPERTY(TEditInputModel InputModel READ InputModel WRITE SetInputModel)
    Q_PROPERTY(TRange* Radius READ Radius WRITE SetRadius)
    Q_PROPERTY(bool RadiusIsPercent READ RadiusIsPercent WRITE SetRadiusIsPercent)
public:
    TWireTextInput();
    ~TWireTextInput() override;
    void Initialize(TWireGroup* AParentGroup, const QString& AComTypeID, IPageWorkerLayer* APageLayer,
                    int AZOrder) override;
    // Writes FText directly, so DoSetText does not run. The default of an input is no text at all.
    void SetDefaultText() override { FText.clear(); }

    bool CanInput() const { return FCanInput; }
    void SetCanInput(bool AValue);
    QString PlaceHolder() const { return FPlaceHolder; }
    void SetPlaceHolder(const QString& AValue);
    TEditInputModel InputModel() const { return FInputModel; }
    void SetInputModel(TEditInputModel AValue);
    // Reads through FRadiusObject without a null test, so that object has to exist before the
    // first call. The component owns it; do not keep the returned pointer longer than the
    // component.
    TRange* Radius() const { return FRadiusObject->Radius(); }
    void SetRadius(TRange* AValue);
    bool RadiusIsPercent() const { return FRadiusObject->IsPercent(); }
    void SetRadiusIsPercent(bool AValue);
    float DefaultHeight() const { return FDefaultHeight; }

    QString GetPlaceHolder() const override { return FPlaceHolder; }
    TEditInputModel GetInputModel() const override { return FInputModel; }

    void PropertyToXML(pugi::xml_node AComNode) override;
    void XMLToProperty(const pugi::xml_node& AComNode) override;

protected:
    void InitModelProperties() override;
    void InitInteractiveCmdsSupported() override;
    void DoSetText(const QString& AValue) override;
    void DoMeasureText() override;
    void DoSetIsAutoSize(bool AValue) override;
    void DoSizeChanged() override;
    void DrawComponent(QPainter& ACanvas) override;

private:
    void ValidateNumberText();

    // Both start at 0, so DefaultHeight gives 0 until a size has been recorded here.
    float FDefaultWidth = 0, FDefaultHeight = 0;
    bool FCanInput = true;
    QString FPlaceHolder;
    TEditInputModel FInputModel = TEditInputModel::emText;
    std::unique_ptr<TRadiusObject> FRadiusObject;
};

// The text is drawn by a text layer of its own that fills the component inside margins
// (room for the border and the scroll bars); it follows the component's visibility.
struct TWireTextAreaLayer {
    bool Created = false;
    bool Visible = true;
    bool WordWrap = true;
    // The layer holds a text of its own beside the component's FText, so a changed text has to be
    // carried over before the layer can show it.
    QString Text;
    QMarginsF Margins;
    TWireTextLayout Layout;
};

// Updates are split by what changed: text size and line spacing go to UpdateTextControl, a new
// component size goes to UpdateTextMargins. A further property that affects the text layer has to
// reach one of them too, or FTextLayer keeps its old state.
class TWireTextArea : public TWireTextComponent, public IAutoFitTextCom, public ITextAutoFill {
    Q_OBJECT
    Q_PROPERTY(quint32 Color READ GetColor WRITE SetColor)
    Q_PROPERTY(bool BorderVisible READ BorderVisible WRITE SetBorderVisible)
    Q_PROPERTY(quint32 BorderColor READ BorderColor WRITE SetBorderColor)
    Q_PROPERTY(bool ShowVerticalScrollBar READ ShowVerticalScrollBar WRITE SetShowVerticalScrollBar)
    Q_PROPERTY(TRange* VScrollProgress READ VScrollProgress WRITE SetVScrollProgress)
    Q_PROPERTY(TTextHAlignEnum* TextHAlignEnum READ TextHAlignEnum WRITE SetTextHAlignEnum)
    Q_PROPERTY(TTextVAlignEnum* TextVAlignEnum READ TextVAlignEnum WRITE SetTextVAlignEnum)
    Q_PROPERTY(TRange* LineSpacingMultiple READ LineSpacingMultiple WRITE SetLineSpacingMultiple)
    Q_PROPERTY(bool TextWordWrap READ GetTextWordwrap WRITE SetTextWordwrap)
    Q_PROPERTY(QString MultilineText READ MultilineText WRITE SetMultilineText)
public:
    void Initialize(TWireGroup* AParentGroup, const QString& AComTypeID, IPageWorkerLayer* APageLayer,
                    int AZOrder) override;
    void SetDefaultText() override;

    // The whole value goes into MultilineText, line breaks included, which matches
    // GetNeedMultiText answering true.
    void SetAutoFitValue(const QVariant& AValue) override { SetMultilineText(AValue.toString()); }
    QString GetFitPropName() const override { return QStringLiteral("MultilineText"); }
    bool GetNeedMultiText() const override { return true; }
    void AutoFill() override;
    // Leaves the area empty instead of bringing back the default text, and uses the property
    // setter so that the usual handling of a new text runs.
    void ClearFill() override { SetMultilineText(QString()); }

    // A read-only reference to the live member and not a copy: later changes show through it, and
    // it ends with the component.
    const TWireTextAreaLayer& TextLayer() const { return FTextLayer; }

protected:
    void InitModelProperties() override;
    void DoSetText(const QString& AValue) override;
    void DoSetBorderVisible(bool AValue) override;
    void DoSetPropInitiaToInspector() override;
    void DoSetTextWordWrap() override;
    void DoSetTextSize() override { UpdateTextControl(); }
    void DoSetLineSpacingMultiple() override { UpdateTextControl(); }
    void DoSetIsShowInParent(bool AValue) override;
    void DoSizeChanged() override { UpdateTextMargins(); }
    void PrepareDraw(QPainter& ACanvas) override;
    void DrawComponent(QPainter& ACanvas) override;

private:
    void UpdateTextControl();
    void UpdateTextMargins();

    // Held by value, so there is no null layer to test for; its Created flag starts as false
    // instead.
    TWireTextAreaLayer FTextLayer;
};

// Label and input box share the one MultilineText property. LabelText and InputText can be read
// but have no setters, so changing either part means setting the whole text.
class TWireLabelTextInput : public TWireTextComponent {
    Q_OBJECT
    Q_PROPERTY(TWireComStatus2 Status READ Status WRITE SetStatus)
    Q_PROPERTY(bool BorderVisible READ BorderVisible WRITE SetBorderVisible)
    Q_PROPERTY(quint32 BorderColor READ BorderColor WRITE SetBorderColor)
    Q_PROPERTY(quint32 Color READ GetColor WRITE SetColor)
    Q_PROPERTY(TWireTextDirection TextDirection READ TextDirection WRITE SetTextDirection)
    Q_PROPERTY(TTextVAlignEnum* TextVAlignEnum READ TextVAlignEnum WRITE SetTextVAlignEnum)
    Q_PROPERTY(QString MultilineText READ MultilineText WRITE SetMultilineText)
    Q_PROPERTY(TRange* Radius READ Radius WRITE SetRadius)
    Q_PROPERTY(bool RadiusIsPercent READ RadiusIsPercent WRITE SetRadiusIsPercent)
public:
    TWireLabelTextInput();
    ~TWireLabelTextInput() override;
    void Initialize(TWireGroup* AParentGroup, const QString& AComTypeID, IPageWorkerLayer* APageLayer,
                    int AZOrder) override;
    void SetDefaultText() override;
    void ResetToDefaultText() override;

    TWireTextDirection TextDirection() const { return FTextDirection; }
    void SetTextDirection(TWireTextDirection AValue);
    // As in TWireTextInput, the radius object is used without a null test and has to exist before
    // this is called.
    TRange* Radius() const { return FRadiusObj->Radius(); }
    void SetRadius(TRange* AValue);
    bool RadiusIsPercent() const { return FRadiusObj->IsPercent(); }
    void SetRadiusIsPercent(bool AValue);
    void SetStatus(TWireComStatus2 AValue) override;
    QString LabelText() const { return FLabelText; }
    QString InputText() const { return FInputText; }
    float LabWidth() const { return FLabWidth; }
    float DefaultWidth() const { return FDefaultWidth; }
    // The input box once the label has been measured by a drawing.
    QRectF GetContentRect() const override;

    void PropertyToXML(pugi::xml_node AComNode) override;
    void XMLToProperty(const pugi::xml_node& AComNode) override;

protected:
    void InitModelProperties() override;
    void DoMeasureText() override;
    void DoSizeChanged() override;
    void DrawComponent(QPainter& ACanvas) override;

private:
    QString FLabelText, FInputText;
    float FDefaultWidth = 0;
    TWireTextDirection FTextDirection = TWireTextDirection::tdLeft;
    // Starts at 0 and is known only once the label has been measured, so code that places
    // something beside the label must allow for a component that was not drawn yet.
    float FLabWidth = 0;
    bool FHasDrawn = false;
    std::unique_ptr<TRadiusObject> FRadiusObj;
};
