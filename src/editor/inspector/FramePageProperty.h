#pragma once
// The inspector with nothing selected: the open page's size, background colour, default
// font size and family, each behind a check box that says whether Apply takes it, applied
// to this page or to all pages by the owner; and the page remark, edited in place.
#include <QList>
#include <QSize>
#include <QString>
#include <QWidget>
#include <functional>

#include "PCommon/Pages/UWirePages.h"
#include "Tavren/UWireTypes.h"

class QLabel;
class QPlainTextEdit;
class QPushButton;
class QRadioButton;
class TKvCheckBox;
class TKvComboBox;
class TKvComboColorBox;
class TKvSpinBox;
class TProjectManager;
class TWirePage;


using TApplyPagePropertiesEvent =
    std::function<void(const TPageProperties& AOption, const QList<TPageProp>& AProps, bool AIsApplyToAll)>;

class TFrame_PageProperty : public QWidget {
    Q_OBJECT
public:
    explicit TFrame_PageProperty(QWidget* AOwner = nullptr);
    void SetPage(TWirePage* AValue);
    TWirePage* Page() const { return FPage; }
    void RefreshPageSize(TWirePage* APage);
    void SetProjectManager(TProjectManager* AValue) { FProjectManager = AValue; }
    TApplyPagePropertiesEvent OnApply;
    void ResetTexts();
    // The Apply button's state from the rule: a checked value differs from the page's
    // (or, for all pages, from the project's default).
    bool ApplyWanted() const;

    // The form's controls, by their names.
    TKvCheckBox* Chk_Size;
    TKvCheckBox* Chk_Color;
    TKvCheckBox* Chk_FontSize;
    TKvCheckBox* Chk_FontFamily;
    TKvSpinBox* Spn_W;
    TKvSpinBox* Spn_H;
    TKvComboColorBox* Cob_BgColor;
    TKvSpinBox* Sb_FontSize;
    TKvComboBox* Cmb_FontFamily;
    QPushButton* LSSBtn_BGColor;
    QPushButton* LSSBtn_DefaultFontSize;
    QPushButton* Btn_DefaultFontFamily;
    QRadioButton* Rbt_All;
    QRadioButton* Rbt_Current;
    QPushButton* Btn_Apply;
    QPlainTextEdit* Mem_Remark;
    QLabel* Text1;

protected:
    bool eventFilter(QObject* AWatched, QEvent* AEvent) override;

private:
    void LoadValues();
    void UpdateApplyState();
    void Apply();
    void CheckChanged();
    void LeaveRemark();
    TWirePlatform Platform() const;
    QList<TPageProp> CheckedProps() const;

    QLabel* Lbl_Properties;
    QLabel* Lab_ApplyTo;
    QLabel* Lab_Remark;
    QWidget* Lyt_PageSize;
    QWidget* Lay_PageSizeProp;
    QWidget* Lay_BgProp;
    QWidget* Lay_FontSizeProp;
    QWidget* Lay_FamilyProp;
    TWirePage* FPage = nullptr;
    TProjectManager* FProjectManager = nullptr;
    bool FIsCanResponseChanged = false;
    bool FIsAllow = true;
};
