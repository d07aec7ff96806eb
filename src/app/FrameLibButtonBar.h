#pragma once
// The tab bar at the top of the left panel that picks the library shown there
// (components, icons, the user's libraries, masters) and maximises the library area.
#include <QFrame>
#include <functional>

#include "PCommon/Consts/UWirefoldOptions.h"

class QLabel;

enum class TLibType { LtCom, LtIcon, LtMaster, LtUserLibs };

class TFrame_LibButtonBar : public QFrame {
    Q_OBJECT
public:
    explicit TFrame_LibButtonBar(QWidget* AOwner = nullptr);

    TLibType LibType() const { return FLibType; }
    // Stores the type and updates the tabs; raises the change also when it is unchanged.
    void SetLibType(TLibType AValue);
    TLibsExpandState LibsExpandState() const { return FLibsExpandState; }
    void SetLibsExpandState(TLibsExpandState AValue);
    void SetAlign(Qt::Alignment AAlign);
    void ResetString();
    void Btn_LayoutClick();
    bool IsBlocked() const { return FIsBlocked; }

    // The tab of a library type, and the expand button (tests click them).
    QFrame* Tab(TLibType AType) const;
    QFrame* LayoutButton() const { return Rect_Layout; }
    QString ExpandHint() const;

    std::function<void(TLibType)> FOnLibTypeChanged;
    std::function<void(TLibType)> FLibTypeChangedProc;
    std::function<void(TLibsExpandState)> FOnLibsExpandStateChageProc;

protected:
    bool eventFilter(QObject* AWatched, QEvent* AEvent) override;
    // Shares the bar's width out among the tabs (see the source).
    void FitTabs();

private:
    void UpdateButtons();

    TLibType FLibType = TLibType::LtCom;
    TLibsExpandState FLibsExpandState = TLibsExpandState::esNormal;
    bool FIsBlocked = false;
    QFrame* Rect_Title = nullptr;
    QFrame* FTabs[4] {};
    QLabel* FNormal[4] {};
    QLabel* FChecked[4] {};
    QFrame* Rect_Layout = nullptr;
    QLabel* Img_Max = nullptr;
    QLabel* Img_Restore = nullptr;
};
