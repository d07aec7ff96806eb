#pragma once
// The colour field of the property panel and of dialogs: a small swatch with an arrow
// that opens a pop-up in which the user edits a fill value (a colour with opacity, or a
// two-colour linear gradient with an angle). Every part of the pop-up shows the same
// current colour; the owner hears of changes through Changing (live) and Changed.
#include <QImage>
#include <QPointer>
#include <QRectF>
#include <QWidget>

#include "Libs/KvComs/KvColorEditors.h"
#include "Libs/KvComs/KvColorSelectors.h"
#include "Libs/KvComs/URootUI.h"
#include "Libs/KvComs/UWireColorsManager.h"

class QComboBox;
class QLabel;
class TPicker;

enum class TNotifyChangeMode { cmChanging, cmChanged };

// The pop-up frame; it stands on the form the drop-down opened it on.
class TRectPopup : public QWidget {
    Q_OBJECT
public:
    explicit TRectPopup(QWidget* APlacementTarget);
    QWidget* PlacementTarget() const { return FPlacementTarget; }

protected:
    void paintEvent(QPaintEvent* AEvent) override;

private:
    QPointer<QWidget> FPlacementTarget;
};

// The image and label that fold a favourite section.
class TSectionSwitch : public QWidget {
    Q_OBJECT
public:
    TSectionSwitch(const QString& AText, QWidget* AParent);
    void SetExpanded(bool AValue);
    QLabel* Label() const { return FLabel; }
    QLabel* Image() const { return FImage; }

Q_SIGNALS:
    void Clicked();

protected:
    void mouseReleaseEvent(QMouseEvent* AEvent) override;

private:
    QLabel* FImage;
    QLabel* FLabel;
};

class TKvComboColorBox : public TKvColorBox, public IColorPopupBox {
    Q_OBJECT
public:
    explicit TKvComboColorBox(QWidget* AParent = nullptr);
    ~TKvComboColorBox() override;

    void GetColorValue(TColorValue* AValue) const;
    void SetColorValue(const TColorValue* AValue);
    TColorValueList& PrevColors() { return FPrevColors; }
    void SetPrevColors(const TColorValueList& AValue);
    TAlphaColor PrevColor = 0;

    bool IsUseAlpha() const { return FIsUseAlpha; }
    void SetIsUseAlpha(bool AValue);
    bool IsUseGradient() const { return FIsUseGradient; }
    void SetIsUseGradient(bool AValue);
    bool ShowPicker() const { return FShowPicker; }
    void SetShowPicker(bool AValue);
    TKvColorBoxExpandModes ExpandModes() const { return FExpandModes; }
    void SetExpandModes(TKvColorBoxExpandModes AValue);
    bool ShowFavoriteolors = false;
    bool ShowRecentColors = false;

    TColorValueList* ProjectFavoriteColors() const;
    void SetProjectFavoriteColors(TColorValueList* AValue);
    TColorValueList* LocalFavoriteColors() const;
    void SetLocalFavoriteColors(TColorValueList* AValue);
    TColorValueList* LocalRecentColors() const;
    void SetLocalRecentColors(TColorValueList* AValue);

    // The one entry through which user edits become the current colour. A deferred
    // update runs after the present mouse handling; while one is pending, a later one
    // takes its place, so the last choice wins.
    void UpdateColor(QObject* ASender, TAlphaColor AValue, TNotifyChangeMode AChangeMode, bool ADeferred);
    bool IsUpdatePending() const { return FSyncThreadDoing; }

    void Popup(bool AIsDispatchEvent);
    void Close(bool AIsDispatchEvent);
    void ClosePopup() override { Close(true); }
    bool IsPopupVisible() const;
    void Layout();

    // The parts of the pop-up.
    TRectPopup* PopupWidget() const { return FPopup.data(); }
    TKvColorBox* ColorShower() const { return FColorShower; }
    TColorEdit* ColorEdit() const { return FColorEdit; }
    TAlphaWorker* AlphaWorker() const { return FAlphaWorker; }
    TGradientWorker* GradientWorker() const { return FGradientWorker; }
    TColorSelector* ColorGrid() const { return FColorGrid; }
    TRecentColorSelector* RecentColorSelector() const { return FRecentColorSelector; }
    TFavColorSelector* ProjectFavColorSelector() const { return FProjectFavColorSelector; }
    TFavColorSelector* LocalFavColorSelector() const { return FLocalFavColorSelector; }
    TAdvColorPanel* AdvPanel() const { return FAdvPanel; }
    QComboBox* FillKindCombobox() const { return FFillKindCombobox; }
    TKVSpeedButton* MoreButton() const { return FMoreButton; }
    TKVSpeedButton* CopyButton() const { return FCopyButton; }
    TKVSpeedButton* NullColorButton() const { return FNullColorButton; }
    TPicker* Picker() const { return FPicker; }
    TSectionSwitch* ProjectFavSwitch() const { return FProjectFavSwitch; }
    TSectionSwitch* LocalFavSwitch() const { return FLocalFavSwitch; }
    QWidget* FavPanelSplitLine() const { return FFavPanelSplitLine; }

    // The form mouse-down and resize hooks (the form's input forwarding calls them).
    void FormMouseDown(QObject* ASender, Qt::MouseButton AButton, TShiftState AShift, float X, float Y);
    void FormResize(QObject* ASender);

Q_SIGNALS:
    void Changing(QObject* ASender);
    void Changed(QObject* ASender);
    void ExpandModeChange(QObject* ASender);
    void CloseBox(QObject* ASender);
    void PopupBox(QObject* ASender);

protected:
    void DoSetColor(TAlphaColor AValue) override;
    void DoSetGradient(const TFillGradient& AValue) override;
    void mouseReleaseEvent(QMouseEvent* AEvent) override;

private:
    void ApplyColor(QObject* ASource, TAlphaColor AValue, bool AFull);
    void NotifyChange(TNotifyChangeMode AChangeMode);
    void RunUpdate(QObject* ASender, TAlphaColor AValue, TNotifyChangeMode AChangeMode);
    void PlacePopup();
    void SwatchChosen(QObject* ASender, TColorRef AColor, float AAlpha, bool AByMouse);
    void SwatchHovered(TColorRef AColor, float AAlpha);
    void FillKindChosen(int AIndex);
    TAlphaColor CurrentWithOpacity(TColorRef AColor, float AAlpha) const;
    void ToggleMode(TKvColorBoxExpandMode AMode);
    void PlaceButtons();

    // Stands on a form once opened; the form may go first.
    QPointer<TRectPopup> FPopup;
    QWidget* FPanel;
    QWidget* FBaseLayout;
    TAdvColorPanel* FAdvPanel;
    QWidget* FFavPanelSplitLine;
    QLabel* FFillKindText;
    QComboBox* FFillKindCombobox;
    TKvColorBox* FColorShower;
    TColorEdit* FColorEdit;
    QWidget* FButtonLayout;
    TKVSpeedButton* FMoreButton;
    TKVSpeedButton* FCopyButton;
    TKVSpeedButton* FNullColorButton;
    TPicker* FPicker = nullptr;
    TGradientWorker* FGradientWorker;
    TColorSelector* FColorGrid;
    TRecentColorSelector* FRecentColorSelector;
    TFavColorSelector* FProjectFavColorSelector;
    TFavColorSelector* FLocalFavColorSelector;
    TAlphaWorker* FAlphaWorker;
    TColorValueList FPrevColors;
    bool FIsUseGradient = true;
    bool FIsUseAlpha = true;
    TKvColorBoxExpandModes FExpandModes;
    TSectionSwitch* FProjectFavSwitch;
    TSectionSwitch* FLocalFavSwitch;
    bool FSyncThreadDoing = false;
    QPointer<QObject> FPendingSender;
    TAlphaColor FPendingValue = 0;
    TNotifyChangeMode FPendingMode = TNotifyChangeMode::cmChanged;
    bool FShowPicker = false;
    QPointer<QWidget> FCurrentActiveForm;
    QRectF FStateButtonRect;
    TMouseEvent FMouseDownHook;
    TNotifyEvent FResizeHook;
};

// The shared pictures of the drop-down's buttons, loaded once.
QImage ColorBoxPicture(const QString& AName);
