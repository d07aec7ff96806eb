#pragma once
// The built-in permission table "ENTERPRISE_PERMISSION_DEFAULT", read once.
#include "PCommon/Access/UWireEnterprisePermissionType.h"

#include <QByteArray>
#include <memory>
#include <vector>

class TPermissionDocument {
public:
    // Reads the built-in table; raises when it is missing or not XML.
    TPermissionDocument();
    // Reads the given XML text instead (raises when it is not XML).
    explicit TPermissionDocument(const QByteArray& AXml);

    const std::vector<std::unique_ptr<TTeamOperationData>>& GetTeamList() const { return FTeamList; }
    const std::vector<std::unique_ptr<TProjectOperationData>>& GetProjectList() const { return FProjectList; }

private:
    void Load(const QByteArray& AXml);

    std::vector<std::unique_ptr<TTeamOperationData>> FTeamList;
    std::vector<std::unique_ptr<TProjectOperationData>> FProjectList;
};
