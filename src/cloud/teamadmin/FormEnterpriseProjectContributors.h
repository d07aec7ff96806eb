#pragma once
// The contributors of the open team project: the list with display names and the creator
// marked, and for the project's owner an invitation by e-mail address, a pick from the
// latest added contacts, removal and a new display name for a contributor. The list it
// loads also becomes the document's contributor list.
#include "Libs/KvComs/KvElidedLabel.h"
#include "Libs/KvComs/UDialogForm.h"
#include "PCommon/Access/UEnterpriseTypes.h"
#include "cloud/teamsync/UEnterprise.Data.h"

#include <QList>
#include <QListWidgetItem>
#include <QPointer>
#include <functional>
#include <memory>

class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;
class QToolButton;
class TProjectManager;

// A row holding one contributor or contact.
class TMemberItem : public QListWidgetItem {
public:
    TMemberItem(QListWidget* AList, const TEnterpriseMemberInfo& AMemberInfo, bool AShowRole);
    const TEnterpriseMemberInfo& MemberInfo() const { return FMemberInfo; }
    void SetMemberInfo(const TEnterpriseMemberInfo& AValue);

private:
    void ApplyLook();
    TEnterpriseMemberInfo FMemberInfo;
    bool FShowRole;
};

class TFrm_EnterpriseContributorsDlg : public TFrm_Dialog {
    Q_OBJECT
public:
    explicit TFrm_EnterpriseContributorsDlg(QWidget* AOwner = nullptr);
    ~TFrm_EnterpriseContributorsDlg() override;

    // The project: its sync ID, title and whether the user owns it (a copy is kept).
    void SetProjectInfo(const TProjectInfo& AValue);
    // When set, every list loaded also replaces the document's contributor list.
    void SetProjectManager(TProjectManager* AValue);
    const QList<TEnterpriseMemberInfo>& MemberList() const { return FMemberList; }
    // Loads the contributors (on showing, after an invitation and after the picker).
    void LoadContributors();

    QLabel* Lab_Summary = nullptr;
    QListWidget* Lst_Members = nullptr;
    QWidget* Lay_Action = nullptr;
    QPushButton* Btn_Remove = nullptr;
    QPushButton* Btn_ModifyName = nullptr;
    QWidget* Lay_Input = nullptr;
    QLineEdit* Edt_Email = nullptr;
    TKvElidedLabel* Lab_EmailPrompt = nullptr;
    QToolButton* Btn_RecentAdd = nullptr;
    QToolButton* Btn_Add = nullptr;
    QPushButton* Btn_Close = nullptr;

protected:
    void InitStringResource() override;
    void showEvent(QShowEvent* AEvent) override;
    void FormKeyDown(int AKey, const QString& AText, Qt::KeyboardModifiers AShift) override;
    bool eventFilter(QObject* AWatched, QEvent* AEvent) override;

private:
    void AddClick();
    void RemoveClick();
    void ModifyNameClick();
    void RecentAddClick();
    void SelectionChanged();
    void UpdateSummary();
    bool IsMine() const { return FProjectInfo && FProjectInfo->IsMine(); }

    std::unique_ptr<TProjectInfo> FProjectInfo;
    QList<TEnterpriseMemberInfo> FMemberList;
    QPointer<TProjectManager> FProjectManager;
    // A key went down in this dialog and has not come up yet.
    bool FIsKeyPressed = false;
    bool FLoadedOnce = false;
};

// The latest added contacts who do not contribute yet, ticked and invited together.
class TFrm_EnterpriseAddContributorDlg : public TFrm_Dialog {
    Q_OBJECT
public:
    explicit TFrm_EnterpriseAddContributorDlg(QWidget* AOwner = nullptr);

    QString ProjectID;
    // The contributors already there, never offered.
    QList<TEnterpriseMemberInfo> AllMemberInfo;
    // Invitations of the last Invite press still running.
    int AddCount() const { return FAddCount; }

    QListWidget* Lst_Members = nullptr;
    QLabel* Lab_None = nullptr;
    QPushButton* Btn_Invite = nullptr;
    QPushButton* Btn_Cancel = nullptr;

protected:
    void InitStringResource() override;
    void showEvent(QShowEvent* AEvent) override;

private:
    void InviteClick();
    void UpdateNone();
    int FAddCount = 0;
    bool FLoadedOnce = false;
};

// A new display name for one contributor within the team's projects.
class TFormSetContributorName : public TFrm_Dialog {
    Q_OBJECT
public:
    explicit TFormSetContributorName(QWidget* AOwner = nullptr);

    const TEnterpriseMemberInfo& Member() const { return FMember; }
    void SetMember(const TEnterpriseMemberInfo& AValue);
    // Called with the record carrying the new name once the service took it.
    std::function<void(const TEnterpriseMemberInfo&)> OnSuccess;

    QLabel* Lab_Account = nullptr;
    QLineEdit* Edt_Name = nullptr;

protected:
    void InitStringResource() override;
    void showEvent(QShowEvent* AEvent) override;

private:
    void OkClick();
    QLabel* Lab_AccountCaption = nullptr;
    QLabel* Lab_NameCaption = nullptr;
    TEnterpriseMemberInfo FMember;
};
