/*
 * Declares the view interface of the mind map and the widget that implements it. Code holding an
 * IMindMapView gets parent widgets to place its own content in, passes settings in and out as one
 * parameter object, and asks for refreshes of the scale text and the actions. The widget forwards
 * user input to the presenter it was given through SetPresenter.
 */
#pragma once
// The mind map's frame over the main window: the top bar (export, theme, gradient,
// recycle bin, close), the map's place and the floating recycle-bin panel, the nodes'
// context menu and the node actions.
#include <QWidget>

#include "Tavren/Framework/__mvp.framework.h"
#include "mindmap/UMindMapTypes.h"

class QAction;
class QCheckBox;
class QComboBox;
class QLabel;
class QMenu;
class QToolButton;

// A forward declaration is enough for the pointer kept here; the implementation includes the full
// class for its dynamic_cast and calls.
class TMindMapPresenter;

class IMindMapView : public MvpFirst::IMVPView {
public:
    virtual QWidget* GetDragParent() = 0;
    virtual QWidget* GetMindMapParent() = 0;
    virtual QWidget* GetTrashParent() = 0;
    virtual UMindMapTypes::TMindMapSettingParams GetMindMapParams() = 0;
    virtual QMenu* GetMindMapPopupMenu() = 0;
    virtual void SetMindMapParams(const UMindMapTypes::TMindMapSettingParams& AParams) = 0;
    virtual void BindDataSource() = 0;
    virtual void ShowError(const QString& AText) = 0;
    virtual void SetScaleLable() = 0;
    virtual void SetBackgroundColor(TAlphaColor AColor) = 0;
    virtual void UpdateActionList() = 0;
};

// QWidget must stay the first base, because moc requires the QObject-derived class to come first.
class TFrame_MindMap : public QWidget, public IMindMapView {
    Q_OBJECT
public:
    explicit TFrame_MindMap(QWidget* AParent);

    void SetPresenter(MvpFirst::IMVPPresenter* APresenter) override;
    QWidget* GetDragParent() override { return FLay_Background; }
    QWidget* GetMindMapParent() override { return FRect_MindMap; }
    QWidget* GetTrashParent() override { return FRect_Trash; }
    UMindMapTypes::TMindMapSettingParams GetMindMapParams() override;
    QMenu* GetMindMapPopupMenu() override { return FPopupMenu1; }
    void SetMindMapParams(const UMindMapTypes::TMindMapSettingParams& AParams) override;
    // Does nothing in this frame; it is here because the interface demands it.
    void BindDataSource() override {}
    void ShowError(const QString& AText) override;
    void SetScaleLable() override;
    void SetBackgroundColor(TAlphaColor AColor) override;
    void UpdateActionList() override;

    // Takes the object name from the action table, such as "Act_Copy", and returns null when there
    // is no such action.
    QAction* NodeAction(const QString& AName) const;
    QToolButton* Btn_Trash() const { return FBtn_Trash; }
    QToolButton* Btn_Close() const { return FBtn_Close; }
    QToolButton* Btn_ExportBitmap() const { return FBtn_ExportBitmap; }
    QComboBox* Cmb_Theme() const { return FCmb_Theme; }
    QCheckBox* Chk_Gradient() const { return FChk_Gradient; }
    QWidget* Rect_Trash() const { return FRect_Trash; }

protected:
    // Follows the size of the window it covers.
    bool eventFilter(QObject* AWatched, QEvent* AEvent) override;

private:
    // Null until SetPresenter gets a presenter of the right type. The frame does not delete it.
    TMindMapPresenter* FPresenter = nullptr;
    QWidget* FRect_Top = nullptr;
    QWidget* FLay_Background = nullptr;
    QWidget* FRect_MindMap = nullptr;
    QWidget* FRect_Trash = nullptr;
    QToolButton* FBtn_ExportBitmap = nullptr;
    QLabel* FLab_theme = nullptr;
    QComboBox* FCmb_Theme = nullptr;
    QCheckBox* FChk_Gradient = nullptr;
    QCheckBox* FChk_ShowNumber = nullptr;
    QLabel* FTxt_ScaleDisplay = nullptr;
    QToolButton* FBtn_Trash = nullptr;
    QToolButton* FBtn_Close = nullptr;
    QMenu* FPopupMenu1 = nullptr;
    // Filled once in the constructor; the frame owns the actions as their QObject parent.
    QList<QAction*> FNodeActions;
};
