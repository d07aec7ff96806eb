#pragma once
// The groups of the signed-in user's team: the list in service order, later additions
// appended, and the presenter that adds and removes groups through the team service.
#include "Tavren/Framework/Mvp.Framework.h"
#include "cloud/teamadmin/UWireEnterpriseNetManager.h"

#include <QObject>
#include <QString>
#include <functional>
#include <vector>

class TEnterpriseGroupModel : public QObject {
    Q_OBJECT
public:
    explicit TEnterpriseGroupModel(QObject* AOwner = nullptr) : QObject(AOwner) {}

    std::vector<TEnterpriseGroupInfo> Groups() const { return FGroups; }
    void SetGroups(const std::vector<TEnterpriseGroupInfo>& AValue) { FGroups = AValue; }

    void RefreshGroups(const std::vector<TEnterpriseGroupInfo>& AGroups) { FGroups = AGroups; }
    // Drops every entry with the group's ID, then appends the group.
    void AddGroup(const TEnterpriseGroupInfo& AGroup);
    // Drops every entry with the group's ID.
    void RemoveGroup(const TEnterpriseGroupInfo& AGroup);

    void RequestGroups(std::function<void(const std::vector<TEnterpriseGroupInfo>&)> ASuccess, TEnterpriseFail AFail);
    void RequestAddGroup(const TEnterpriseGroupInfo& AGroup, std::function<void(const TEnterpriseGroupInfo&)> ASuccess,
                         TEnterpriseFail AFail);
    void RequestRemoveGroup(const TEnterpriseGroupInfo& AGroup, TEnterpriseText ASuccess, TEnterpriseFail AFail);

private:
    std::vector<TEnterpriseGroupInfo> FGroups;
};

// What the group presenter asks of its dialog.
class IEnterpriseGroupView {
public:
    virtual ~IEnterpriseGroupView() = default;
    virtual void InitGroups(const std::vector<TEnterpriseGroupInfo>& AGroups) = 0;
    virtual void AddGroup(const TEnterpriseGroupInfo& AGroup) = 0;
    virtual void RemoveGroup(const TEnterpriseGroupInfo& AGroup) = 0;
    virtual void ToastHint(const QString& AHint) = 0;
};

class TEnterpriseGroupPresenter : public Mvp::TMvpPresenter {
    Q_OBJECT
public:
    explicit TEnterpriseGroupPresenter(IEnterpriseGroupView* AView, QObject* AOwner = nullptr);
    std::vector<TEnterpriseGroupInfo> Groups() const { return FModel->Groups(); }
    TEnterpriseGroupModel* Model() const { return FModel; }

    void GetGroups();
    // A name of 1 to 20 characters after trimming; anything else is refused here with a
    // toast and sends nothing.
    void AddGroup(const TEnterpriseGroupInfo& AGroup);
    void RemoveGroup(const TEnterpriseGroupInfo& AGroup);

private:
    IEnterpriseGroupView* FView;
    TEnterpriseGroupModel* FModel;
};
