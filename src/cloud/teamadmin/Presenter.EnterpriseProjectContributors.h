#pragma once
// Between the contributors view and its model: turns the team service's answers into
// model changes and view calls, and answers who may invite, remove and hand over the
// project.
#include "PCommon/Access/UOperationTypes.h"
#include "Tavren/Framework/Mvp.Framework.h"
#include "cloud/teamadmin/Model.EnterpriseProjectContributors.h"

#include <functional>
#include <memory>
#include <vector>

// What the presenter asks of the contributors view.
class IEnterpriseProjectContributorsView {
public:
    virtual ~IEnterpriseProjectContributorsView() = default;
    virtual void RefreshMemberList(const std::vector<TEnterpriseMember>& AMembers) = 0;
    virtual void AddMembers(const std::vector<TEnterpriseMember>& AMembers) = 0;
    virtual void RemoveMembers(const std::vector<TEnterpriseMember>& AMembers) = 0;
    virtual void ShowAddMember(const std::vector<TEnterpriseMember>& AMembers) = 0;
    virtual void AfterChangeOwner() = 0;
    // Ends the busy state.
    virtual void AfterAddMember() = 0;
    // Shows the text and ends the busy state.
    virtual void ToastHint(const QString& AHintStr) = 0;
};

class TEnterpriseProjectContributorsPresenter : public Mvp::TMvpPresenter {
    Q_OBJECT
public:
    explicit TEnterpriseProjectContributorsPresenter(IEnterpriseProjectContributorsView* AView, QObject* AOwner = nullptr);
    ~TEnterpriseProjectContributorsPresenter() override;

    std::vector<TEnterpriseMember> Contributors() const { return FModel->Contributors(); }
    const TEnterpriseProjectInfo& ProjectInfo() const { return FModel->ProjectInfo(); }
    void SetProjectInfo(const TEnterpriseProjectInfo& AValue) { FModel->SetProjectInfo(AValue); }
    void SetOwner(qint32 AValue) { FModel->SetOwner(AValue); }
    TEnterpriseProjectContributorsModel* Model() const { return FModel.get(); }

    void GetMemberList();
    void AddContributor(const QString& AEmail);
    void AddMembers(const std::vector<TEnterpriseMember>& AMembers);
    void RemoveMembers(const std::vector<TEnterpriseMember>& AMembers);
    void ChangeOwner(const TEnterpriseMember& AMemberInfo);
    // The project's owner may do everything; anyone else as far as the project or team
    // role grants the operation (never with a message box).
    bool CheckPermission(TOperationName AOperation) const;

private:
    // Starts a request through AStart (given the two ends to hand the model) and answers it
    // once: AOnSuccess, or the failure's text as a toast; then AAfter (by default: the view
    // leaves its busy state).
    template <class TStart, class TSuccess>
    void Run(TStart AStart, TSuccess AOnSuccess, std::function<void()> AAfter = {});

    IEnterpriseProjectContributorsView* FView;
    std::unique_ptr<TEnterpriseProjectContributorsModel> FModel;
};
