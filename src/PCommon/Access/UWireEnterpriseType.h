#pragma once
// Team records that the account, the permissions and the team client pass around, with
// their readers of the team service's JSON and the checks of login and registration input.
#include "PCommon/Access/UEnterpriseTypes.h"

#include <QObject>
#include <QString>
#include <QtGlobal>
#include <functional>
#include <nlohmann/json_fwd.hpp>
#include <vector>

enum TMemberItemType { itMember, itContributor };

struct TEnterpriseGroupInfo {
    qint32 FGroupID = 0;   // 0 or less: no group
    QString FGroupName;
};

struct TEnterpriseCompanyInfo {
    QString FName;
    QString FPhone;
    QString FHomePage;
};

struct TEnterpriseLoginInfo {
    QString FEmail;
    QString FPassword;
};

struct TEnterpriseRegisterInfo {
    QString FEmail;
    QString FPassword;
    TEnterpriseCompanyInfo FCompanyInfo;
    QString FConfirmPassword;
    QString FWorkExperience;
    QString FPost;
};

// The signed-in user's place in a team.
struct TEnterpriseUserInfo {
    TEnterpriseRole FRole = erOwner;
    TEnterpriseGroupInfo FGroupInfo;
    qint32 FID = 0;
    TEnterpriseCompanyInfo FCompanyInfo;
};

struct TEnterpriseMember {
    QString FName;
    QString FEmail;
    TEnterpriseRole FRole = erOwner;
    TEnterpriseGroupInfo FGroupInfo;
    QString FPassword;   // only when an administrator creates or edits a member
    qint32 FID = 0;
    bool FIsProjectOwner = false;
    TEnterpriseProjectRole FProjectRole = prMember;
};

struct TSelectMemberDlgInfo {
    QString FTitle;
    QString FOKText;
    QString FCancelText;
    bool FIsContainSelf = false;
    std::vector<TEnterpriseMember> FAddMembers;
};

// The role whose wire text ("owner", "admin", "member", "guest") equals the text exactly;
// erMember for any other text.
TEnterpriseRole RoleFromText(const QString& AText);
QString RoleToText(TEnterpriseRole ARole);
// The display text of a role in the current language.
QString GetRoleDisplayText(TEnterpriseRole ARole);

// Clears the list and appends one member per element of the array. One working record
// serves the whole array, so an element without an optional key keeps the previous
// element's value. Raises ETavrenError "UnKnown Error." for an unknown role text and
// "Type error!" for a "role" that is not a string.
void ParseMemberList(std::vector<TEnterpriseMember>& AList, const nlohmann::ordered_json& AArray);
// The members' addresses joined by ",".
QString JoinMemberEmails(const std::vector<TEnterpriseMember>& AMembers);

// Reports the first failed rule with the index of its input (0 e-mail, 1 password,
// 2 confirmation) and a text to show; the error procedure may be empty.
using TValidateError = std::function<void(int AIndex, const QString& AMessage)>;
bool ValidateLoginInfo(const TEnterpriseLoginInfo& AInfo, const TValidateError& AError);
bool ValidateRegisterInfo(const TEnterpriseRegisterInfo& AInfo, const TValidateError& AError);

// At most 50 characters, and no blank or ideographic space.
bool IsValidSharePassword(const QString& AText);

// The badge colour (ARGB) of a name and the letter shown on it.
quint32 GetNameAvatar(const QString& AName, QString& ALetter);
