#pragma once
// The abnormal-account dialog: the service's explanation of a sign-in it refused as
// abnormal.
#include "Libs/KvComs/UDialogForm.h"
#include "Tavren/Framework/__mvp.framework.h"

class QLabel;

class TFormAbnormalAccount1 : public TFrm_Dialog, public MvpFirst::IMVPView {
    Q_OBJECT
public:
    explicit TFormAbnormalAccount1(QWidget* AOwner = nullptr);
    void SetPresenter(MvpFirst::IMVPPresenter*) override {}
    void SetAlertText(const QString& AText);
    QLabel* TextLabel() const { return FText; }

protected:
    void InitStringResource() override;

private:
    QLabel* FTitleLabel = nullptr;
    QLabel* FText = nullptr;
};

class TAbnormalAccountPresenter : public MvpFirst::TMVPPresenter {
    Q_OBJECT
public:
    using TMVPPresenter::TMVPPresenter;
    void SetAlertText(const QString& AText);

protected:
    QWidget* CreateViewInstance(QWidget* AParent) override;
};

// Creates the presenter and its view, sets the text and shows it modally.
void ShowAbnormalAccount(const QString& AText);
