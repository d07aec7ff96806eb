/*
 * Turns one member object of a JSON reply into a member record, leaving a field at its default
 * when its key is absent.
 */
#include "PCommon/Access/UEnterprise.Types.h"

#include "PCommon/Access/UWireEnterpriseType.h"
#include "Tavren/Tavren.JsonMembers.h"
#include <nlohmann/json.hpp>

TEnterpriseMemberInfo ReadEnterpriseMemberInfo(const nlohmann::ordered_json& AJson)
{
    TEnterpriseMemberInfo m;
    if (FindJsonMember(AJson, "id"))
        m.FID = qint32(JsonMemberInt(AJson, "id"));
    if (FindJsonMember(AJson, "email"))
        m.FEmail = JsonMemberString(AJson, "email");
    if (FindJsonMember(AJson, "name"))
        m.FName = JsonMemberString(AJson, "name");
    // Without a role the member stays erMember, the record's default.
    if (FindJsonMember(AJson, "role"))
        m.FRole = RoleFromText(JsonMemberString(AJson, "role"));
    return m;
}
