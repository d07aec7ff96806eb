#pragma once
#include "Libs/KvComs/UPromptRoutines.h"

// ---- feedback surfaces: toast, busy spinner, wait overlay, pop-ups and bubbles ----
#include <QFrame>
#include <QPainterPath>
#include <QImage>
#include <QPointer>
#include <QWidget>
#include <functional>

class QLabel;
class QPushButton;
class QTimer;
class QVariantAnimation;
class QGraphicsOpacityEffect;

// A dark, fading message over the active or main form that frees itself.
class TToast : public QWidget {
    Q_OBJECT
public:
    explicit TToast(QWidget* AOwner);
    // Shows a new toast (toasts overlap, they do not replace each other); none when
    // there is no form. ADuration 0 means 1200 ms. Returns the toast, or none.
    static TToast* ShowToast(const QString& AText, bool AIsTextHoriCenter = true, int ADuration = 0);
    // How long a toast of that text stays before it fades: long enough to read it, longer
    // for a longer text.
    static int ReadingDuration(const QString& AText);

    static constexpr int KWidth = 320, KHeight = 86, KTextMargin = 20, KFadeMs = 1000;
    static constexpr TAlphaColor KBackground = 0xB3000000;

    void SetText(const QString& AText, bool AIsTextHoriCenter, int ADuration);
    int Duration() const { return FDuration; }
    QTimer* Timer() const { return FTimer; }
    // The fade-out, made when the display time is over; none before.
    QVariantAnimation* Animation() const { return FAni; }
    QLabel* Label() const { return FLabel; }
    double BackgroundOpacity() const;

protected:
    void paintEvent(QPaintEvent* AEvent) override;
    void showEvent(QShowEvent* AEvent) override;
    void mousePressEvent(QMouseEvent* AEvent) override;

private:
    void StartFade();
    QLabel* FLabel = nullptr;
    QTimer* FTimer = nullptr;
    QVariantAnimation* FAni = nullptr;
    QGraphicsOpacityEffect* FOpacity = nullptr;
    int FDuration = 1200;
};

// The process-wide busy spinner, shown over one control at a time.
class TProgressIndicator : public QObject {
    Q_OBJECT
public:
    void Show(QWidget* AParent) { Show(AParent, Qt::AlignCenter); }
    // Moves the spinner to AParent (from wherever it showed before).
    void Show(QWidget* AParent, Qt::Alignment AAlign);
    // Ends any number of Show calls.
    void Hide();
    QPoint Position() const;
    void SetPosition(const QPoint& AValue);
    QWidget* Indicator() const { return FAniIndicator; }
    QWidget* Parent() const { return FParent; }

protected:
    bool eventFilter(QObject* AWatched, QEvent* AEvent) override;

private:
    void Place();
    QPointer<QWidget> FAniIndicator;
    QPointer<QWidget> FParent;
    Qt::Alignment FAlign = Qt::AlignCenter;
};
TProgressIndicator* ProgressIndicator();

// Makes the busy indicator and toasts what service calls and transfers show (once per
// process; the start-up and the test main call it).
void RegisterCallFeedback();

// A wait overlay over the whole main form: a dimmed picture of the form, a card with a
// title and a detail text, and an optional Cancel button. Its creator frees it.
class TFullScreenAlertWindow : public QWidget {
    Q_OBJECT
public:
    explicit TFullScreenAlertWindow(QWidget* AOwner);
    void SetPrompt(const QString& APromptTitle, const QString& AInfo);
    void SetCanCancel(bool AValue);
    bool CanCancel() const { return FCanCancel; }
    void SetOnCancel(std::function<void()> AProc) { FOnCancel = std::move(AProc); }
    QLabel* InfoTitle() const { return FInfoTitle; }
    QLabel* PromptDetail() const { return FPromptDetail; }
    QPushButton* StopBtn() const { return FStopBtn; }
    QWidget* Panel() const { return FPanel; }
    const QImage& BackgroundBitmap() const { return FBackgroundBitmap; }

protected:
    void paintEvent(QPaintEvent* AEvent) override;
    bool eventFilter(QObject* AWatched, QEvent* AEvent) override;

private:
    QLabel* FPromptDetail = nullptr;
    QLabel* FInfoTitle = nullptr;
    QPushButton* FStopBtn = nullptr;
    QFrame* FPanel = nullptr;
    QImage FBackgroundBitmap;
    bool FCanCancel = false;
    std::function<void()> FOnCancel;
};

// The one information pop-up in the middle of a form.
class TPopInfo : public QFrame {
    Q_OBJECT
public:
    TPopInfo(QWidget* AOwner, TAlphaColor ABackgroundColor, bool AIsTranslucence, TAlphaColor ATextColor);
    static void ShowPopInfo(QWidget* AForm, const QString& AText, const QString& ADetailText);
    static void ReleaseSelf();
    static TPopInfo* Current();
    QLabel* Lab1() const { return FLab1; }
    QLabel* Lab2() const { return FLab2; }

protected:
    void resizeEvent(QResizeEvent* AEvent) override;

private:
    QLabel* FLab1 = nullptr;
    QLabel* FLab2 = nullptr;
};

enum class TCalloutPosition { cpTop, cpBottom };

// A rounded rectangle with a pointer on its top or bottom edge.
class TCalloutBubble : public QWidget {
    Q_OBJECT
public:
    explicit TCalloutBubble(QWidget* AParent);
    TAlphaColor Fill = 0xFFFFFFFF;
    TAlphaColor Stroke = 0; // 0: no outline
    double CornerRadius = 2;
    double CalloutOffset = 10, CalloutLength = 7, CalloutWidth = 13;
    TCalloutPosition CalloutPosition = TCalloutPosition::cpTop;
    QPainterPath OutlinePath() const;

protected:
    void paintEvent(QPaintEvent* AEvent) override;
};

// A bubble under an input control that tells what is wrong with it; closed by Tab,
// by any press in any form, or by the next prompt.
class TPromptMessage : public TCalloutBubble {
    Q_OBJECT
public:
    static constexpr int KTextLeft = 5, KTextTop = 12, KTextRight = 5, KTextBottom = 5;
    static void ShowPrompt(QWidget* AOwner, const QString& AMsg, TAlphaColor ABackground, TAlphaColor ABorderColor);
    static void HidePrompt();
    static TPromptMessage* Current();
    QLabel* TextLabel() const { return FText; }

private:
    explicit TPromptMessage(QWidget* AForm);
    void PlaceAt(QWidget* AOwner, QWidget* AForm, const QString& AMsg);
    QLabel* FText = nullptr;
};

// The bubble that reports a bad page name next to the page tree; gone after 3.5 s or a click.
class TPageRenameAlert : public TCalloutBubble {
    Q_OBJECT
public:
    explicit TPageRenameAlert(QWidget* AOwner);
    static constexpr int KLifetimeMs = 3500;
    void ShowAlert(const QString& AText);
    void MeasureText(const QString& AText);
    void ReleaseAlert();
    QLabel* TextLabel() const { return FText; }
    QTimer* Timer() const { return FTimer; }
    QMargins TextMargins() const { return FTextMargins; }

protected:
    void mousePressEvent(QMouseEvent* AEvent) override;
    void resizeEvent(QResizeEvent* AEvent) override;

private:
    QLabel* FText = nullptr;
    QTimer* FTimer = nullptr;
    QMargins FTextMargins;
};
