/*
 * Builds and runs a drop-down colour editor: a swatch that opens a pop-up of linked editing parts
 * on the current form. Edits from the parts mostly enter through UpdateColor, which runs RunUpdate
 * at once or after the present mouse handling. RunUpdate records the colour, ApplyColor hands it
 * to the parts other than its source, and NotifyChange tells the owner. Gradient edits pass
 * through DoSetGradient, which feeds back into ApplyColor. Popup places the pop-up and hooks the
 * form's mouse-down and resize, Close undoes the hooks, and Layout recomputes positions whenever a
 * section opens or folds.
 */
#include "Libs/KvComs/WireColorboxs.h"

#include <QApplication>
#include <QComboBox>
#include <QHash>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPixmap>
#include <QSignalBlocker>

#include "Libs/KvComs/KvColorPicker.h"
#include "Libs/KvComs/UAppStatus.h"
#include "Libs/KvComs/UWireHints.h"
#include "Libs/KvLib/UKvGraphics.h"
#include "PCommon/Language/UMessageID.h"
#include "Tavren/Tavren.SystemUtils.h"

QImage ColorBoxPicture(const QString& AName)
{
    static QHash<QString, QImage> pictures;
    auto it = pictures.find(AName);
    if (it == pictures.end()) {
        QImage img;
        TryLoadBitmapFromResource(&img, QStringLiteral(":/kit/") + AName);
        // Stored whatever the load gave, so a name that could not be loaded is not tried again on
        // the next call.
        it = pictures.insert(AName, img);
    }
    return *it;
}

// ---------------------------------------------------------------- frame and switches

TRectPopup::TRectPopup(QWidget* APlacementTarget) : QWidget(nullptr), FPlacementTarget(APlacementTarget)
{
    hide();
}

void TRectPopup::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.fillRect(rect(), Qt::white);
    p.setPen(QPen(QColor::fromRgba(0xFFC0C0C0), 1));
    // The pen is centred on the path, so the half-pixel inset keeps the line inside the widget: at
    // a width of 282 it runs from x 0.5 to 281.5.
    p.drawRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5));
}

TSectionSwitch::TSectionSwitch(const QString& AText, QWidget* AParent) : QWidget(AParent)
{
    FImage = new QLabel(this);
    FImage->setGeometry(0, 0, 16, 16);
    // The image and the label let the mouse through, so a click on either reaches the switch's own
    // mouseReleaseEvent.
    FImage->setAttribute(Qt::WA_TransparentForMouseEvents);
    FLabel = new QLabel(AText, this);
    FLabel->setWordWrap(false);
    FLabel->adjustSize();
    FLabel->move(18, (16 - FLabel->height()) / 2);
    FLabel->setAttribute(Qt::WA_TransparentForMouseEvents);
    resize(18 + FLabel->width(), std::max(16, FLabel->height()));
}

void TSectionSwitch::SetExpanded(bool AValue)
{
    FImage->setPixmap(QPixmap::fromImage(ColorBoxPicture(AValue ? QStringLiteral("color_box_up")
                                                                : QStringLiteral("color_box_down"))));
}

void TSectionSwitch::mouseReleaseEvent(QMouseEvent* AEvent)
{
    QWidget::mouseReleaseEvent(AEvent);
    // The widget that took the press also gets the release, even when the pointer has left it. The
    // test lets the user cancel by dragging off before letting go.
    if (rect().contains(AEvent->position().toPoint()))
        Q_EMIT Clicked();
}

// ---------------------------------------------------------------- drop-down

namespace {
TKVSpeedButton* NewPictureButton(QWidget* AParent, const QString& APicture)
{
    auto* b = new TKVSpeedButton(AParent);
    b->SetBitmap(ColorBoxPicture(APicture));
    b->SetBitmapSize(16);
    b->resize(18, 18);
    return b;
}
} // namespace

TKvComboColorBox::TKvComboColorBox(QWidget* AParent) : TKvColorBox(AParent)
{
    SetBoxStyle(TKvColorBoxInnerStyle::isInner);
    SetShowArrow(true);
    resize(60, 22);
    setFocusPolicy(Qt::StrongFocus);

    // The box is passed only as the placement target, not as the Qt parent. The pop-up has no
    // owner until Popup puts it on a form, which is why the destructor deletes it explicitly.
    FPopup = new TRectPopup(this);
    FPopup->resize(282, 400);
    FPanel = new QWidget(FPopup);
    FRecentColorSelector = new TRecentColorSelector(FPanel);
    FFillKindText = new QLabel(QStringLiteral("填充类型"), FPanel);
    FFillKindText->resize(60, 22);
    FFillKindCombobox = new QComboBox(FPanel);
    // The order matters: FillKindChosen, DoSetColor and DoSetGradient rely on index 0 being solid
    // and index 1 being the gradient.
    FFillKindCombobox->addItems({QStringLiteral("实心"), QStringLiteral("线性渐变")});
    FFillKindCombobox->setCurrentIndex(0);
    FFillKindCombobox->resize(202, 22);
    FGradientWorker = new TGradientWorker(FPanel);
    FGradientWorker->resize(262, 36);
    FBaseLayout = new QWidget(FPanel);
    FBaseLayout->resize(262, 22);
    FColorShower = new TKvColorBox(FBaseLayout);
    FColorShower->setGeometry(0, 0, 22, 22);
    FColorEdit = new TColorEdit(FBaseLayout);
    // Six hex digits hold red, green and blue only; opacity is edited separately in FAlphaWorker.
    FColorEdit->setMaxLength(6);
    FColorEdit->setGeometry(23, 0, 60, 22);
    FButtonLayout = new QWidget(FBaseLayout);
    FButtonLayout->setGeometry(83, 0, 262 - 83, 22);
    FAlphaWorker = new TAlphaWorker(FButtonLayout);
    FAlphaWorker->AlphaEdit()->setMaxLength(3);
    FMoreButton = NewPictureButton(FButtonLayout, QStringLiteral("color_box_advColor"));
    FCopyButton = NewPictureButton(FButtonLayout, QStringLiteral("color_box_copy"));
    FNullColorButton = NewPictureButton(FButtonLayout, QStringLiteral("color_box_nullColor"));
    FColorGrid = new TColorSelector(FPanel);
    FAdvPanel = new TAdvColorPanel(FPanel);
    FProjectFavColorSelector = new TFavColorSelector(FPanel);
    FProjectFavColorSelector->resize(262, 50);
    FProjectFavColorSelector->ComboColorBox = this;
    FLocalFavColorSelector = new TFavColorSelector(FPanel);
    FLocalFavColorSelector->resize(262, 40);
    FLocalFavColorSelector->ComboColorBox = this;
    FFavPanelSplitLine = new QWidget(FPanel);
    // A plain QWidget paints no background of its own as a child; with this flag the Window colour
    // set below fills it and it serves as a line.
    FFavPanelSplitLine->setAutoFillBackground(true);
    QPalette pal = FFavPanelSplitLine->palette();
    pal.setColor(QPalette::Window, QColor::fromRgba(0xFFC0C0C0));
    FFavPanelSplitLine->setPalette(pal);
    FProjectFavSwitch = new TSectionSwitch(MessageTexts[msgColorProjectFav], FPanel);
    FLocalFavSwitch = new TSectionSwitch(MessageTexts[msgColorLocalFav], FPanel);

    // The element type is spelled out because the selectors are of different classes, and a bare
    // brace list could not deduce a common one.
    for (TColorSelectorBase* s : std::initializer_list<TColorSelectorBase*>{
             FColorGrid, FRecentColorSelector, FProjectFavColorSelector, FLocalFavColorSelector}) {
        connect(s, &TColorSelectorBase::Changed, this, &TKvComboColorBox::SwatchChosen);
        connect(s, &TColorSelectorBase::Hovered, this,
                [this](QObject*, TColorRef c, float a, bool) { SwatchHovered(c, a); });
    }
    // Typed text carries no opacity, so -1 asks CurrentWithOpacity to keep the one FColor has.
    connect(FColorEdit, &TColorEdit::ColorChanged, this,
            [this](QObject* s, TColorRef c, float, bool) { UpdateColor(s, CurrentWithOpacity(c, -1), TNotifyChangeMode::cmChanged, false); });
    // Typing starts from the box's own colour, never from a swatch the pointer happened to
    // rest on when the pop-up opened: otherwise Return would commit that preview.
    connect(FColorEdit, &TColorEdit::EditingStarted, this, [this] { ApplyColor(nullptr, FColor, false); });
    // Only the small swatch follows unfinished text; FColor stays as it is until ColorChanged
    // arrives.
    connect(FColorEdit, &TColorEdit::TestColorChanged, this, [this](QObject*, TColorRef c, float, bool) {
        FColorShower->SetColor(CurrentWithOpacity(c, -1));
    });
    // While the opacity is still moving, the value goes straight to ApplyColor. The recent colours
    // are filled only by RunUpdate, so intermediate steps do not flood them; Changed below goes
    // the full way.
    connect(FAlphaWorker, &TAlphaWorker::Changing, this, [this](QObject* s, float v) {
        ApplyColor(s, ColorWithOpacity(AlphaColorToColorRef(FColor), v), true);
    });
    connect(FAlphaWorker, &TAlphaWorker::Changed, this, [this](QObject* s, float v) {
        UpdateColor(s, ColorWithOpacity(AlphaColorToColorRef(FColor), v), TNotifyChangeMode::cmChanged, false);
    });
    // Keeps red, green and blue and sets the opacity to zero, so raising the opacity later brings
    // the same colour back.
    connect(FNullColorButton, &TKVSpeedButton::Clicked, this, [this](QObject* s) {
        UpdateColor(s, ColorWithOpacity(AlphaColorToColorRef(FColor), 0), TNotifyChangeMode::cmChanged, true);
    });
    // Copies the committed FColor, not a colour that is merely previewed from a hovered swatch.
    connect(FCopyButton, &TKVSpeedButton::Clicked, this, [this] { SetClipboardText(ColorToHexText(FColor, 6, false)); });
    connect(FMoreButton, &TKVSpeedButton::Clicked, this, [this] { ToggleMode(TKvColorBoxExpandMode::emAdvance); });
    connect(FProjectFavSwitch, &TSectionSwitch::Clicked, this, [this] { ToggleMode(TKvColorBoxExpandMode::emFavorite); });
    connect(FLocalFavSwitch, &TSectionSwitch::Clicked, this, [this] { ToggleMode(TKvColorBoxExpandMode::emGlobalFavorite); });
    // QComboBox emits activated only for a choice by the user, so the setCurrentIndex calls in
    // DoSetColor and DoSetGradient do not come back through FillKindChosen.
    connect(FFillKindCombobox, &QComboBox::activated, this, &TKvComboColorBox::FillKindChosen);
    // The gradient worker is passed as the sender, so ApplyColor shows its colour in the other
    // parts without writing it back to the worker.
    connect(FGradientWorker, &TGradientWorker::SelectChanged, this, [this] {
        UpdateColor(FGradientWorker, FGradientWorker->GradientColor(), TNotifyChangeMode::cmChanged, false);
        FAlphaWorker->SetValue(qAlpha(FColor) / 255.0f);
    });
    connect(FGradientWorker, &TGradientWorker::AngleChanged, this, [this] { DoSetGradient(FGradientWorker->Gradient()); });
    connect(FAdvPanel, &TAdvColorPanel::Changing, this, [this](QObject* s) {
        UpdateColor(s, FAdvPanel->GetColor(), TNotifyChangeMode::cmChanging, false);
    });
    connect(FAdvPanel, &TAdvColorPanel::Changed, this, [this](QObject* s, bool byMouse) {
        UpdateColor(s, FAdvPanel->GetColor(), TNotifyChangeMode::cmChanged, byMouse);
    });

    // Both hooks are kept as members so that Close can unhook the same values that Popup hooked.
    FMouseDownHook = MakeMethodPointer(this, &TKvComboColorBox::FormMouseDown);
    FResizeHook = MakeMethodPointer(this, &TKvComboColorBox::FormResize);
    SetIsUseAlpha(true);
    PlaceButtons();
    Layout();
}

TKvComboColorBox::~TKvComboColorBox()
{
    // The hooks call methods of this object, so they must be gone before it is. No CloseBox is
    // emitted from a box that is being destroyed.
    Close(false);
    if (ColorsManager().CurrentColorBox() == this)
        ColorsManager().SetCurrentColorBox(nullptr);
    // The pop-up belongs to a form or to nobody, not to the box. If the form has already deleted
    // it the QPointer is null, and deleting null does nothing.
    delete FPopup.data();
}

// Lays the opacity field and then the shown buttons from left to right in the 179-pixel row. With
// the picker the field shrinks from 120 to 104, so four buttons start at 106, 124, 142 and 160 and
// end at 178. Call it after changing the visibility of a button.
void TKvComboColorBox::PlaceButtons()
{
    const int alphaWidth = FShowPicker ? 104 : 120;
    FAlphaWorker->setGeometry(2, 0, alphaWidth, 22);
    FAlphaWorker->setVisible(FIsUseAlpha);
    int x = 2 + alphaWidth;
    for (TKVSpeedButton* b : {FMoreButton, FCopyButton, FNullColorButton, static_cast<TKVSpeedButton*>(FPicker)}) {
        // FPicker is null until SetShowPicker first runs. isHidden is asked rather than isVisible
        // because isVisible is also false for every button while the pop-up is closed, and none
        // would then be placed.
        if (!b || b->isHidden())
            continue;
        b->setGeometry(x, 2, 18, 18);
        x += 18;
    }
}

// A negative AAlpha means the opacity is to stay: the top byte comes from FColor and the rest from
// AColor. With FColor 0x80112233 and a colour whose opaque form is 0xFF336699 the result is
// 0x80336699.
TAlphaColor TKvComboColorBox::CurrentWithOpacity(TColorRef AColor, float AAlpha) const
{
    if (AAlpha < 0)
        return (FColor & 0xFF000000u) | (ColorWithOpacity(AColor, 1.0) & 0x00FFFFFFu);
    return ColorWithOpacity(AColor, AAlpha);
}

// UseGradient is not written, so the caller's flag stays as it was; a null pointer is ignored.
void TKvComboColorBox::GetColorValue(TColorValue* AValue) const
{
    if (!AValue)
        return;
    AValue->Color = FColor;
    AValue->FillKind = FFillKind;
    AValue->Gradient = FGradient;
}

void TKvComboColorBox::SetColorValue(const TColorValue* AValue)
{
    if (!AValue)
        return;
    SetColor(AValue->Color);
    // The value's gradient counts only when UseGradient is set. Otherwise the fill becomes solid
    // and FGradient is not taken from the value.
    if (AValue->UseGradient) {
        FFillKind = AValue->FillKind;
        FGradient = AValue->Gradient;
    } else {
        FFillKind = TColorFillKind::ftSolid;
    }
    update();
}

// Makes deep copies, because NotifyChange later overwrites the entries and must not alter the
// caller's values. AValue must be a different list from PrevColors(), which is emptied first.
void TKvComboColorBox::SetPrevColors(const TColorValueList& AValue)
{
    FPrevColors.clear();
    for (const auto& v : AValue) {
        auto copy = std::make_unique<TColorValue>();
        copy->Assign(v.get());
        FPrevColors.push_back(std::move(copy));
    }
}

void TKvComboColorBox::SetIsUseAlpha(bool AValue)
{
    FIsUseAlpha = AValue;
    FAlphaWorker->setVisible(AValue);
    // The null-colour button works by setting the opacity to zero, so it goes together with the
    // opacity field.
    FNullColorButton->setVisible(AValue);
    PlaceButtons();
}

void TKvComboColorBox::SetIsUseGradient(bool AValue)
{
    FIsUseGradient = AValue;
    FGradientWorker->setVisible(AValue);
    // Layout has the last word on the worker: it stays visible only if the fill kind is a gradient
    // as well.
    Layout();
}

void TKvComboColorBox::SetShowPicker(bool AValue)
{
    FShowPicker = AValue;
    // The picker is made on the first call, whatever AValue is, so its signals are connected just
    // once.
    if (!FPicker) {
        FPicker = new TPicker(FButtonLayout);
        FPicker->SetBitmap(ColorBoxPicture(QStringLiteral("color_box_picker")));
        FPicker->SetBitmapSize(16);
        connect(FPicker, &TKVSpeedButton::Clicked, this, [this] {
            // The pop-up is taken away before picking starts, so that it does not cover what the
            // user wants to pick.
            Close(true);
            FPicker->Start();
        });
        connect(FPicker, &TPicker::PickColorChanged, this, [this](QObject*, TAlphaColor c) {
            // The first colour reported ends the picking; DoSetColor then sets it and tells the
            // owner.
            FPicker->Stop();
            DoSetColor(c);
        });
    }
    FPicker->setVisible(AValue);
    PlaceButtons();
}

void TKvComboColorBox::SetExpandModes(TKvColorBoxExpandModes AValue)
{
    FExpandModes = AValue;
    // Laid out before the signal, so a handler already finds the new pop-up height.
    Layout();
    Q_EMIT ExpandModeChange(this);
}

void TKvComboColorBox::ToggleMode(TKvColorBoxExpandMode AMode)
{
    TKvColorBoxExpandModes m = FExpandModes;
    // Flips one flag and keeps the others, so the sections open and fold independently.
    m.setFlag(AMode, !m.testFlag(AMode));
    SetExpandModes(m);
}

TColorValueList* TKvComboColorBox::ProjectFavoriteColors() const { return FProjectFavColorSelector->Colors(); }
void TKvComboColorBox::SetProjectFavoriteColors(TColorValueList* AValue) { FProjectFavColorSelector->SetColors(AValue); }
TColorValueList* TKvComboColorBox::LocalFavoriteColors() const { return FLocalFavColorSelector->Colors(); }
void TKvComboColorBox::SetLocalFavoriteColors(TColorValueList* AValue) { FLocalFavColorSelector->SetColors(AValue); }
TColorValueList* TKvComboColorBox::LocalRecentColors() const { return FRecentColorSelector->Colors(); }
void TKvComboColorBox::SetLocalRecentColors(TColorValueList* AValue) { FRecentColorSelector->SetColors(AValue); }

void TKvComboColorBox::UpdateColor(QObject* ASender, TAlphaColor AValue, TNotifyChangeMode AChangeMode, bool ADeferred)
{
    if (!ADeferred) {
        RunUpdate(ASender, AValue, AChangeMode);
        return;
    }
    // The sender is held in a QPointer: if it is deleted before the deferred run it reads as null,
    // and ApplyColor then skips no part.
    FPendingSender = ASender;
    FPendingValue = AValue;
    FPendingMode = AChangeMode;
    // One call is already queued and reads the pending fields when it runs, so overwriting them
    // above is enough.
    if (FSyncThreadDoing)
        return;
    FSyncThreadDoing = true;
    // The box may be deleted while the call is waiting; the guarded pointer turns the call into a
    // no-op then.
    QPointer<TKvComboColorBox> self(this);
    CallBySyncThread([self] {
        if (!self)
            return;
        self->RunUpdate(self->FPendingSender, self->FPendingValue, self->FPendingMode);
        self->FSyncThreadDoing = false;
    });
}

void TKvComboColorBox::RunUpdate(QObject* ASender, TAlphaColor AValue, TNotifyChangeMode AChangeMode)
{
    // Live values from dragging are left out of the recent colours. A committed one is added
    // before ApplyColor passes the colour to that selector.
    if (AChangeMode == TNotifyChangeMode::cmChanged)
        FRecentColorSelector->AddRecentColor(AValue);
    ApplyColor(ASender, AValue, true);
    NotifyChange(AChangeMode);
    update();
}

// Without AFull this is a preview: only the hex field and the small swatch change, and FColor
// stays. With AFull the colour becomes current and goes to the other parts, except to ASource,
// which already shows it.
void TKvComboColorBox::ApplyColor(QObject* ASource, TAlphaColor AValue, bool AFull)
{
    FColorEdit->SetColor(AValue);
    FColorShower->SetColor(AValue);
    if (!AFull)
        return;
    HintManager()->SetHint(this, ColorToHexText(AValue, 6, true));
    FColor = AValue;
    const TColorRef rgb = AlphaColorToColorRef(AValue);
    for (TColorSelectorBase* s : std::initializer_list<TColorSelectorBase*>{
             FColorGrid, FProjectFavColorSelector, FLocalFavColorSelector, FRecentColorSelector})
        if (s != ASource)
            s->SetColor(rgb);
    if (ASource != FAdvPanel) {
        // Blocked because the panel's Changing and Changed signals lead to UpdateColor, which
        // would come back here.
        const QSignalBlocker block(FAdvPanel);
        FAdvPanel->SetColor(AValue);
    }
    if (ASource != FAlphaWorker)
        FAlphaWorker->SetValue(qAlpha(AValue) / 255.0f);
    // In gradient mode the edited colour belongs to the gradient, so it is written into the worker
    // and the whole gradient is set again. DoSetGradient re-enters this method with
    // FGradientWorker as the source, which fails this test and ends the round.
    if (ASource != FGradientWorker && FFillKind == TColorFillKind::ftGradient) {
        FGradientWorker->SetGradientColor(AValue);
        DoSetGradient(FGradientWorker->Gradient());
    }
    update();
}

void TKvComboColorBox::NotifyChange(TNotifyChangeMode AChangeMode)
{
    if (AChangeMode == TNotifyChangeMode::cmChanged) {
        Q_EMIT Changed(this);
        // Updated after Changed is emitted, so a handler can still read the former values through
        // PrevColors and compare them with the new ones.
        for (auto& v : FPrevColors) {
            v->Color = FColor;
            v->FillKind = FFillKind;
            v->Gradient = FGradient;
        }
    } else {
        Q_EMIT Changing(this);
    }
}

void TKvComboColorBox::DoSetColor(TAlphaColor AValue)
{
    TKvColorBox::DoSetColor(AValue);
    {
        const QSignalBlocker block(FFillKindCombobox);
        FFillKindCombobox->setCurrentIndex(0);
    }
    FGradientWorker->SetGradientColor(AValue);
    // The worker and FGradient take the colour even for a solid fill, so a later switch to a
    // gradient starts from it.
    FGradient = FGradientWorker->Gradient();
    ApplyColor(nullptr, AValue, true);
    NotifyChange(TNotifyChangeMode::cmChanged);
}

void TKvComboColorBox::DoSetGradient(const TFillGradient& AValue)
{
    TKvColorBox::DoSetGradient(AValue);
    FGradientWorker->SetGradient(AValue);
    // The worker must be named as the source here; with another one, a gradient fill would send
    // ApplyColor back into this method without end.
    ApplyColor(FGradientWorker, FGradientWorker->GradientColor(), true);
    {
        const QSignalBlocker block(FFillKindCombobox);
        FFillKindCombobox->setCurrentIndex(1);
    }
    NotifyChange(TNotifyChangeMode::cmChanged);
}

void TKvComboColorBox::SwatchChosen(QObject* ASender, TColorRef AColor, float AAlpha, bool AByMouse)
{
    // Choices made by mouse are deferred; others, such as those from the keyboard, take effect at
    // once.
    UpdateColor(ASender, CurrentWithOpacity(AColor, AAlpha), TNotifyChangeMode::cmChanged, AByMouse);
}

void TKvComboColorBox::SwatchHovered(TColorRef AColor, float AAlpha)
{
    // The preview writes to the hex field, so it would wipe out what the user is typing.
    if (FColorEdit->IsEditting())
        return;
    ApplyColor(nullptr, CurrentWithOpacity(AColor, AAlpha), false);
}

// Carries the colour over in both directions: the shown colour goes into the gradient, and the
// worker's current colour becomes the solid one. Layout follows because the gradient row takes up
// 46 pixels only for a gradient.
void TKvComboColorBox::FillKindChosen(int AIndex)
{
    FFillKind = AIndex == 1 ? TColorFillKind::ftGradient : TColorFillKind::ftSolid;
    if (FFillKind == TColorFillKind::ftGradient) {
        FGradientWorker->SetGradientColor(FColorShower->Color());
        DoSetGradient(FGradientWorker->Gradient());
    } else {
        const TAlphaColor stop = FGradientWorker->GradientColor();
        FColorShower->SetColor(stop);
        DoSetColor(stop);
    }
    Layout();
}

void TKvComboColorBox::mouseReleaseEvent(QMouseEvent* AEvent)
{
    TKvColorBox::mouseReleaseEvent(AEvent);
    if (AEvent->button() != Qt::LeftButton || !rect().contains(AEvent->position().toPoint()))
        return;
    if (IsPopupVisible())
        Close(true);
    else
        Popup(false);
}

bool TKvComboColorBox::IsPopupVisible() const { return FPopup && FPopup->isVisible(); }

// Opens on the active visible window, or failing that on the last visible one in Qt's list. The
// pop-up itself is left out of the search because, before its first placement, it is a top-level
// widget too. With no window found nothing happens and PopupBox is not emitted.
void TKvComboColorBox::Popup(bool AIsDispatchEvent)
{
    QWidget* form = nullptr;
    const QWidgetList tops = QApplication::topLevelWidgets();
    for (QWidget* w : tops)
        if (w->isActiveWindow() && w->isVisible() && w != FPopup) {
            form = w;
            break;
        }
    if (!form) {
        for (auto i = tops.size() - 1; i >= 0; --i)
            if (tops[i] != FPopup && tops[i]->isVisible()) {
                form = tops[i];
                break;
            }
    }
    if (!form || !FPopup)
        return;
    FCurrentActiveForm = form;
    // Kept in the form's coordinates, the same ones in which FormMouseDown receives its points.
    FStateButtonRect = QRectF(mapTo(form, QPoint(0, 0)), QSizeF(size()));
    // Changing the parent hides a widget, so show must come after it; raise then lifts the pop-up
    // above the form's other children.
    FPopup->setParent(form);
    PlacePopup();
    FPopup->show();
    FPopup->raise();
    ColorsManager().SetCurrentColorBox(this);
    RootUI();
    if (TFormUIManager* m = TRootUI::Manager()) {
        m->HookMouseDown(false, false, false, FMouseDownHook);
        m->HookFormResize(false, false, false, FResizeHook);
    }
    if (AIsDispatchEvent)
        Q_EMIT PopupBox(this);
}

void TKvComboColorBox::PlacePopup()
{
    QWidget* form = FCurrentActiveForm;
    // Layout also calls this before the first opening, when there is no form yet, and the QPointer
    // is null again once the form is deleted.
    if (!form || !FPopup)
        return;
    // A child of the form: below the box (above when there is no room), inside the part
    // of the form that is on the screen.
    PlaceChildPopup(FPopup, form, GlobalRect(this));
}

void TKvComboColorBox::Close(bool AIsDispatchEvent)
{
    if (ColorsManager().CurrentColorBox() == this)
        ColorsManager().SetCurrentColorBox(nullptr);
    // Nothing to undo if the box was never opened or its form is gone; CloseBox is not emitted
    // then.
    if (!FCurrentActiveForm)
        return;
    if (TFormUIManager* m = TRootUI::Manager()) {
        m->UnHookMouseDown(FMouseDownHook);
        m->UnHookFormResize(FResizeHook);
    }
    if (FPopup)
        FPopup->hide();
    if (AIsDispatchEvent)
        Q_EMIT CloseBox(this);
}

void TKvComboColorBox::FormMouseDown(QObject*, Qt::MouseButton, TShiftState, float X, float Y)
{
    if (FStateButtonRect.isEmpty())
        return;
    const QPointF p(X, Y);
    if (FPopup && FPopup->isVisible() && QRectF(FPopup->geometry()).contains(p))
        return;
    // A press on the box is left to mouseReleaseEvent, which closes the open pop-up. Closing here
    // already would make that release find it closed and open it again.
    if (FStateButtonRect.contains(p))
        return;
    Close(true);
}

void TKvComboColorBox::FormResize(QObject*)
{
    // After a resize the stored button rectangle and the pop-up's place may no longer match the
    // form, so it closes instead of following.
    Close(true);
}

// Places every part from top to bottom and derives the pop-up's height. ShowRecentColors and
// ShowFavoriteolors are plain fields without setters, so whoever changes them must call this
// afterwards.
void TKvComboColorBox::Layout()
{
    const bool gradient = FFillKind == TColorFillKind::ftGradient;
    FRecentColorSelector->move(10, 10);
    FRecentColorSelector->setVisible(ShowRecentColors);
    int y = ShowRecentColors ? FRecentColorSelector->height() + 20 : 10;
    FFillKindText->setVisible(FIsUseGradient);
    FFillKindCombobox->setVisible(FIsUseGradient);
    if (FIsUseGradient) {
        FFillKindText->move(10, y);
        FFillKindCombobox->move(70, y);
        y += 32;
        FGradientWorker->setVisible(gradient);
        if (gradient) {
            FGradientWorker->move(10, y);
            y += 46;
        }
    } else {
        FGradientWorker->hide();
    }
    FBaseLayout->move(10, y);
    FColorGrid->move(10, y + 32);
    // T is the top of the foldable sections. Its corrections mirror the steps of y above: 32 for
    // the fill-kind row and 46 for the gradient row, so change them together. A gradient without
    // recent colours gives 270 + 46 = 316.
    int T = ShowRecentColors ? 290 : 270;
    if (!FIsUseGradient)
        T -= 32;
    else if (gradient)
        T += 46;
    const bool adv = FExpandModes.testFlag(TKvColorBoxExpandMode::emAdvance);
    const bool fav = FExpandModes.testFlag(TKvColorBoxExpandMode::emFavorite);
    const bool gfav = FExpandModes.testFlag(TKvColorBoxExpandMode::emGlobalFavorite);
    const int advHeight = adv ? FAdvPanel->height() : 0;
    FAdvPanel->move(10, T);
    FAdvPanel->setVisible(adv);
    FProjectFavColorSelector->move(10, T + 20 + advHeight);
    FProjectFavColorSelector->setVisible(fav);
    const int projBottom = FProjectFavColorSelector->y() + FProjectFavColorSelector->height();
    // With T at 270 and no advanced panel, a folded project section puts the switches at 272 and
    // 292 and the local colours at 310. Opened at a height of 50, it spans 290 to 340, with the
    // local switch at 342 and the local colours at 360.
    if (fav)
        FLocalFavColorSelector->move(10, projBottom + 20);
    else
        FLocalFavColorSelector->move(10, T + 40 + advHeight);
    FLocalFavColorSelector->setVisible(gfav);
    FFavPanelSplitLine->setGeometry(10, FLocalFavColorSelector->y() - 20, FProjectFavColorSelector->width(), 1);
    const int switchY = (adv ? FAdvPanel->y() + FAdvPanel->height() : T) + 2;
    FProjectFavSwitch->move(4, switchY);
    FLocalFavSwitch->move(4, fav ? projBottom + 2 : switchY + 20);
    FProjectFavSwitch->SetExpanded(fav);
    FLocalFavSwitch->SetExpanded(gfav);
    FProjectFavSwitch->setVisible(ShowFavoriteolors);
    FLocalFavSwitch->setVisible(ShowFavoriteolors);
    FFavPanelSplitLine->setVisible(ShowFavoriteolors);

    // The lowest open section sets the height, so the tests go from the bottom section upwards.
    int H = T;
    if (gfav)
        H = FLocalFavColorSelector->y() + FLocalFavColorSelector->height() + 10;
    else if (fav)
        H = projBottom + 20;
    else if (adv)
        H = FAdvPanel->y() + FAdvPanel->height() + 20;
    int height;
    // Folded switches need room below H. With T at 270 and nothing open, 270 + 10 + 40 gives 320,
    // which holds the second switch at 292. With only the advanced panel open, the height ends 50
    // below the panel when the switches are shown and 10 below it when they are not.
    if (ShowFavoriteolors) {
        if (!gfav)
            H += 10;
        if (fav || gfav)
            height = H;
        else if (adv)
            height = H + 20;
        else
            height = H + 40;
    } else {
        height = adv ? H - 10 : H;
    }
    if (FPopup)
        FPopup->resize(282, height);
    FPanel->setGeometry(0, 0, 282, height);
    // A new height can change whether the pop-up fits below the box, so it is placed again.
    PlacePopup();
}

#include "moc_WireColorboxs.cpp"
