#pragma once
// The floating "Data fill" panel over the main window: a title bar to drag it by, two tabs
// (texts and pictures) and their views. A choice in a view asks for a fill through OnAutoFit.
#include <QList>
#include <QPoint>
#include <QPointer>
#include <QWidget>
#include <functional>

#include "editor/canvas/UAutoFitResource.h"

class QLabel;
class QListWidget;
class QPushButton;
class QScrollArea;
class QGraphicsDropShadowEffect;
class TKvSpinBox;
class TKvTabButtonBar;
class TKVSpeedButton;

using TAutoFitSelComsEvent = std::function<void(const TAutoFitParams& AParams)>;

// A clickable row of a view.
class TAutoFitCategoryItem : public QWidget {
    Q_OBJECT
public:
    explicit TAutoFitCategoryItem(QWidget* AParent);
    QString Text() const { return FText; }
    void SetText(const QString& AValue);
    QString CategoryID() const { return FCategoryID; }
    void SetCategoryID(const QString& AValue) { FCategoryID = AValue; }
    bool IsPressed() const { return FPressed; }

Q_SIGNALS:
    void Clicked(TAutoFitCategoryItem* AItem);

protected:
    void paintEvent(QPaintEvent* AEvent) override;
    void mousePressEvent(QMouseEvent* AEvent) override;
    void mouseReleaseEvent(QMouseEvent* AEvent) override;

private:
    QLabel* FLabel;
    QString FText;
    QString FCategoryID;
    bool FPressed = false;
};

// A pop-out box with its pointer at the top, beside the row that opened it.
class TAutoFitCallout : public QWidget {
    Q_OBJECT
public:
    explicit TAutoFitCallout(QWidget* AParent);
    static constexpr int KPointerLength = 10, KPointerWidth = 15;

protected:
    void paintEvent(QPaintEvent* AEvent) override;
};

class TFrame_AutoFitCategory : public QWidget {
    Q_OBJECT
public:
    TFrame_AutoFitCategory(QWidget* AParent, TAutoFitType AFitType);
    TAutoFitType FitType() const { return FFitType; }
    const TAutoFitSelComsEvent& OnAutoFit() const { return FOnAutoFit; }
    void SetOnAutoFit(TAutoFitSelComsEvent AValue) { FOnAutoFit = std::move(AValue); }
    // Closes the view's pop-out boxes.
    virtual void HideChild() {}

protected:
    void RequestFit(TAutoFitParams AParams);

private:
    TAutoFitType FFitType;
    TAutoFitSelComsEvent FOnAutoFit;
};

class TFrame_AutoFitText : public TFrame_AutoFitCategory {
    Q_OBJECT
public:
    TFrame_AutoFitText(QWidget* AParent, TAutoFitCategorys& ACatalogue);
    void HideChild() override;
    TAutoFitCategoryItem* PeopleNameRow() const { return FPeopleNameCategory; }
    TAutoFitCategoryItem* DateRow() const { return FDateCategory; }
    TAutoFitCategoryItem* TextRow() const { return FTextCategory; }
    TAutoFitCategoryItem* EmailRow() const { return FEmailCategory; }
    QWidget* PeopleBox() const { return FPeopleBox; }
    QWidget* DateBox() const { return FDateBox; }
    QWidget* TextBox() const { return FTextBox; }
    QListWidget* DateList() const { return FDateList; }
    TKvSpinBox* MinLengthBox() const { return FMinLength; }
    TKvSpinBox* MaxLengthBox() const { return FMaxLength; }
    // The box open now; none when all are closed.
    QWidget* OpenBox() const;
    std::function<void()> OnChanged;

protected:
    void resizeEvent(QResizeEvent* AEvent) override;
    bool eventFilter(QObject* AWatched, QEvent* AEvent) override;

private:
    void RowClicked(TAutoFitCategoryItem* ARow);
    void ToggleBox(QWidget* ABox);
    void LayoutBoxes();
    void FillText();
    void FillDate(int ARow);
    void LoadLengths();

    TAutoFitCategoryItem* FPeopleNameCategory = nullptr;
    TAutoFitCategoryItem* FDateCategory = nullptr;
    TAutoFitCategoryItem* FTextCategory = nullptr;
    TAutoFitCategoryItem* FEmailCategory = nullptr;
    TAutoFitCallout* FPeopleBox = nullptr;
    TAutoFitCallout* FDateBox = nullptr;
    TAutoFitCallout* FTextBox = nullptr;
    QList<QPushButton*> FPeopleButtons;
    QListWidget* FDateList = nullptr;
    TKvSpinBox* FMinLength = nullptr;
    TKvSpinBox* FMaxLength = nullptr;
    QGraphicsDropShadowEffect* FShadownEffect = nullptr;
    bool FIsLoaded = false;
};

class TFrame_AutoFitImage : public TFrame_AutoFitCategory {
    Q_OBJECT
public:
    TFrame_AutoFitImage(QWidget* AParent, TAutoFitCategorys& ACatalogue);
    const QList<TAutoFitCategoryItem*>& CategoryItems() const { return FCategoryItems; }

private:
    QScrollArea* FScroll = nullptr;
    QList<TAutoFitCategoryItem*> FCategoryItems;
};

class TFrame_AutoFitSetting : public QWidget {
    Q_OBJECT
public:
    // Built from the catalogue as it is now; placed on the main form (its parent).
    TFrame_AutoFitSetting(QWidget* AMainForm, TAutoFitCategorys& ACatalogue);
    ~TFrame_AutoFitSetting() override;

    static constexpr int KWidth = 260, KHeight = 340, KTitleHeight = 20, KCloseSize = 20;

    void SetOnAutoFit(TAutoFitSelComsEvent AValue);
    // Keeps the panel reachable inside the main form.
    void AdjustPosition();
    // The panel placed at the point, clamped to stay reachable.
    void MoveClamped(const QPoint& APos);
    void UpdateCategoryEnabledState(bool AText, bool AImage);
    void HidePanel();
    // Shows the view of that index (0 texts, 1 pictures), as a tab click does.
    void SelectView(int AIndex);

    TFrame_AutoFitText* TextFrame() const { return FTextFrame; }
    TFrame_AutoFitImage* ImageFrame() const { return FImgFrame; }
    TKvTabButtonBar* TabBar() const { return FTabBar; }
    QWidget* TitleBar() const { return FTitle; }
    TKVSpeedButton* CloseButton() const { return FCloseButton; }

protected:
    void paintEvent(QPaintEvent* AEvent) override;
    bool eventFilter(QObject* AWatched, QEvent* AEvent) override;

private:
    QWidget* MainForm() const { return parentWidget(); }

    QList<TFrame_AutoFitCategory*> FAutoFitViews;
    TFrame_AutoFitText* FTextFrame = nullptr;
    TFrame_AutoFitImage* FImgFrame = nullptr;
    TKvTabButtonBar* FTabBar = nullptr;
    QWidget* FTitle = nullptr;
    TKVSpeedButton* FCloseButton = nullptr;
    TAutoFitSelComsEvent FOnAutoFit;
    bool FEnabledDrag = true;
    bool FIsCanMove = false;
    QPoint FMousePoint;
};
