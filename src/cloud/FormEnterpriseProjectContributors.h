#pragma once
// The contributors of a team project: who may work on it and in which role, as the
// project's own team record lists them (the team service fills that record when the
// project is synchronised).
#include "Libs/KvComs/UDialogForm.h"
#include "PCommon/Access/UEnterpriseTypes.h"
#include "cloud/UEnterprise.Data.h"

#include <QList>

class QLabel;
class QListWidget;

class TFrm_EnterpriseProjectContributors : public TFrm_Dialog {
    Q_OBJECT
public:
    explicit TFrm_EnterpriseProjectContributors(QWidget* AOwner = nullptr);

    // The project: its sync ID, its title and its author (a member ID).
    void SetProjectInfo(const TEnterpriseProjectInfo& AInfo);
    void SetMembers(const QList<TEnterpriseMemberInfo>& AMembers);

    QLabel* LabProject() const { return Lab_Project; }
    QLabel* LabAuthor() const { return Lab_Author; }
    QListWidget* LstContributors() const { return Lst_Contributors; }
    QLabel* TxtNone() const { return Txt_None; }

protected:
    void InitStringResource() override;

private:
    void Refresh();

    TEnterpriseProjectInfo FProjectInfo;
    QList<TEnterpriseMemberInfo> FMembers;
    QLabel* Lab_Project = nullptr;
    QLabel* Lab_Author = nullptr;
    QListWidget* Lst_Contributors = nullptr;
    QLabel* Txt_None = nullptr;
};
