#pragma once
// The base of every dialog: a bottom bar of OK/Yes/No/Cancel buttons with texts from the
// message table, Return and Escape as OK and Cancel, program-wide key and mouse notices,
// and InitStringResource, where a dialog sets its texts (again on every language switch).
// TFrm_Dialog adds the frameless look: a white panel with a shadow, a title bar that
// drags the window, a close button, an optional extra button, a resize grip, three skins
// and centring on the main window's screen.
#include <QDialog>
#include <QFlags>
#include <QList>
#include <QMargins>
#include <QPointer>
#include <QString>

#include "Tavren/UWireTypes.h"

class QFrame;
class QGraphicsDropShadowEffect;
class QLabel;
class QPushButton;
class QScreen;
class QToolButton;
class QVBoxLayout;

// Results of a modal dialog, as the callers compare them.
enum TModalResult : int { mrNone = 0, mrOk = 1, mrCancel = 2, mrYes = 6, mrNo = 7 };

enum TDialogButtonType : int { BtYes = 1, BtNo = 2, BtOk = 4, BtCancel = 8 };
Q_DECLARE_FLAGS(TDialogButtonTypes, TDialogButtonType)
Q_DECLARE_OPERATORS_FOR_FLAGS(TDialogButtonTypes)

enum TDialogShortKeyType : int { StNone = 0, StReturn = 1, StEscape = 2 };
Q_DECLARE_FLAGS(TDialogShortKeyTypes, TDialogShortKeyType)
Q_DECLARE_OPERATORS_FOR_FLAGS(TDialogShortKeyTypes)

enum class TDialogSkin { DsDefault, DsLight, DsDark };
enum class TTitleBarMode { tmNormal, tmFloat };

class TFrmDialogBase : public QDialog {
    Q_OBJECT
public:
    explicit TFrmDialogBase(QWidget* AOwner = nullptr);
    ~TFrmDialogBase() override;

    // The set-up every dialog calls once its controls exist.
    void DoCreateInitia(TDialogButtonTypes AButtonTypes, TDialogShortKeyTypes AShortKeyTypes,
                        bool AButtonsAtCenter);

    TDialogSkin Skin() const { return FSkin; }
    void SetSkin(TDialogSkin AValue) { SetSkinValue(AValue); }
    TTitleBarMode TitleBarMode() const { return FTitleBarMode; }
    void SetTitleBarMode(TTitleBarMode AValue) { SetTitleBarModeValue(AValue); }
    QString Title() const { return FTitle; }
    virtual void SetTitle(const QString& AValue);

    QPushButton* ButtonOK() const { return FBtnOk; }
    QPushButton* ButtonCancel() const { return FBtnCancel; }
    QPushButton* ButtonYes() const { return FBtnYes; }
    QPushButton* ButtonNo() const { return FBtnNo; }
    QWidget* BottomBar() const { return FLay_Bottom; }
    QWidget* ButtonsLayout() const { return FLay_Btns; }
    bool ButtonsAtCenter() const { return FButtonsAtCenter; }
    void SetButtonsAtCenter(bool AValue) { FButtonsAtCenter = AValue; }
    TDialogButtonTypes ButtonTypes() const { return FButtonTypes; }
    TDialogShortKeyTypes ShortKeyTypes() const { return FShortKeyTypes; }

    virtual void SetFormWidth(int AWidth) { AdjustFormSize(AWidth, 0); }
    virtual void SetFormHeight(int AHeight) { AdjustFormSize(0, AHeight); }

    // The modal result a modal run ends with; mrNone until a button or key sets it.
    int ModalResult() const { return result(); }
    void SetModalResult(int AResult);

protected:
    virtual void SetTitleBarModeValue(TTitleBarMode AValue) { FTitleBarMode = AValue; }
    virtual void SetSkinValue(TDialogSkin AValue) { FSkin = AValue; }
    virtual void CreateDialogControls();
    virtual void AfterCreateInitia() {}
    virtual void AdjustFormSize(int, int) {}
    virtual void DoAdditionClick() {}
    // Sets the dialog's texts; runs in DoCreateInitia and again on every language switch.
    virtual void InitStringResource() {}
    // Form-level input, seen before the focused control handles it.
    virtual void FormKeyDown(int AKey, const QString& AText, Qt::KeyboardModifiers AShift);
    virtual void FormMouseDown(Qt::MouseButton AButton, Qt::KeyboardModifiers AShift, const QPointF& APos);
    virtual void FormMouseMove(const QPointF&) {}

    // Return and Escape are ours (no default button, Escape is not a plain reject).
    void keyPressEvent(QKeyEvent* AEvent) override;
    // Closing the window any other way counts as Cancel.
    void reject() override { SetModalResult(mrCancel); }
    bool eventFilter(QObject* AWatched, QEvent* AEvent) override;
    void resizeEvent(QResizeEvent* AEvent) override;
    void LayoutDialogButtons();
    // Places the bottom bar's buttons inside the button layout's rectangle.
    void PlaceDialogButtons();

    QWidget* FLay_Bottom = nullptr;
    QWidget* FLay_Btns = nullptr;
    QPushButton* FBtnOk = nullptr;
    QPushButton* FBtnCancel = nullptr;
    QPushButton* FBtnYes = nullptr;
    QPushButton* FBtnNo = nullptr;
    TDialogButtonTypes FButtonTypes;
    TDialogShortKeyTypes FShortKeyTypes;
    QString FTitle;
    bool FIsAdjustSize = true;
    TTitleBarMode FTitleBarMode = TTitleBarMode::tmNormal;
    TDialogSkin FSkin = TDialogSkin::DsDefault;
    bool FButtonsAtCenter = false;

private:
    void SetButtonTexts();
    void HandleLanguageChanged();
    bool IsOwnWidget(QObject* AObject) const;
    // The key press just answered and the last control it reached; compared, never read.
    const QEvent* FKeyInTransit = nullptr;
    QPointer<QWidget> FKeyLastReceiver;
};

class TFrm_Dialog : public TFrmDialogBase {
    Q_OBJECT
public:
    explicit TFrm_Dialog(QWidget* AOwner = nullptr);

    bool FormCanClose() const { return FFormCanClose; }
    void SetFormCanClose(bool AValue);
    bool FormResizable() const { return FFormResizable; }
    // A resizable dialog watches the pointer for its corner grip.
    void SetFormResizable(bool AValue)
    {
        FFormResizable = AValue;
        setMouseTracking(AValue);
    }
    QFrame* RectTopLine() const { return FRectTopLine; }
    QToolButton* BtnAddition() const { return FBtnAddition; }
    QToolButton* BtnCloseWin() const { return FBtnCloseWin; }
    QToolButton* BtnMinWin() const { return FBtnMinWin; }
    QWidget* RectBack() const { return FRectBack; }
    QWidget* RectTitleBar() const { return FRectTitleBar; }
    QLabel* LabTitle() const { return FLabTitle; }
    // The panel's client area, where the dialog's own controls go.
    QWidget* ContentArea() const { return FContent; }
    void SetTitle(const QString& AValue) override;
    bool CanMove() const { return FCanMove; }
    void SetCanMove(bool AValue) { FCanMove = AValue; }

    bool IsCenterAlign = true;

    // The panel margins around the visible dialog (room for the shadow).
    static constexpr int KMarginLeft = 36, KMarginTop = 10, KMarginRight = 36, KMarginBottom = 64;

protected:
    void SetTitleBarModeValue(TTitleBarMode AValue) override;
    void SetSkinValue(TDialogSkin AValue) override;
    void CreateDialogControls() override;
    void AfterCreateInitia() override;
    void AdjustFormSize(int AWidth, int AHeight) override;
    void FormMouseDown(Qt::MouseButton AButton, Qt::KeyboardModifiers AShift, const QPointF& APos) override;
    void FormMouseMove(const QPointF& APos) override;
    void showEvent(QShowEvent* AEvent) override;
    void closeEvent(QCloseEvent* AEvent) override;
    // Refused while the form may not close.
    void done(int AResult) override;
    void resizeEvent(QResizeEvent* AEvent) override;
    void LayoutPanel();
    // Starts a window drag (or resize); tests replace it to see the request.
    virtual void StartSystemMove();
    virtual void StartSystemResize();

private:
    void CentreOnMainScreen();
    // The screen the dialog shows on: the main window's, else its own.
    QScreen* ShowingScreen() const;
    // Shrinks a dialog larger than that screen's free area to fit it, window and all.
    void FitScreen();
    // Grows the dialog (and its minimum) to what its content's layout and title need, so
    // a dialog sized for short texts never squeezes its controls.
    void FitContent();
    // The shadow and its margin show only where the display blends translucent windows;
    // elsewhere the window is cut to its panel, or the margin would be drawn black.
    void ApplyShadowMargin();
    // The room around the panel for its shadow: none where the screen is too small for it,
    // so that the room goes to the content instead.
    QMargins PanelMargins() const;
    void SetMarginDropped(bool AValue);
    bool InResizeGrip(const QPointF& APos) const;
    bool FMarginDropped = false;
    bool FDisplayComposed = true;
    bool FIsSetCursorResize = false;
    QList<QPointer<QWidget>> FResizeCursorWidgets;
    bool FFormCanClose = false;
    bool FFormResizable = false;
    bool FShadowVisible = true;
    bool FCanMove = true;
    QWidget* FRectBack = nullptr;
    QWidget* FRectTitleBar = nullptr;
    QLabel* FLabTitle = nullptr;
    QFrame* FRectTopLine = nullptr;
    QWidget* FContent = nullptr;
    QVBoxLayout* FContentLayout = nullptr;
    QGraphicsDropShadowEffect* FShadowEffect = nullptr;
    QToolButton* FBtnCloseWin = nullptr;
    QToolButton* FBtnMinWin = nullptr;
    QToolButton* FBtnAddition = nullptr;
};

// The program's main window (the first top-level QMainWindow), or none.
QWidget* GetMainForm();

// The word-wrapped text at the top of a message box, with the boxes' side margins.
QLabel* NewMessageLabel(QWidget* AParent, const QString& AName, int ABottomMargin);
