/*
 * Turns role texts and the member JSON into records, checks login and registration input, and
 * picks the badge of a name. ParseMemberList is strict about roles and raises on an unknown text,
 * while RoleFromText falls back to erMember. The login and registration checks share
 * ValidateAccount, so the e-mail is judged before the password and the confirmation comes last.
 */
#include "PCommon/Access/UWireEnterpriseType.h"

#include "PCommon/Access/UInputChecks.h"
#include "PCommon/Language/UMessageID.h"
#include "PCommon/Language/UWireStrArrays.h"
#include "Tavren/Tavren.Error.h"
#include "Tavren/Tavren.JsonMembers.h"

#include <QMetaEnum>
#include <QStringList>
#include <nlohmann/json.hpp>

namespace {

// The position is the numeric value of the role. A new role also changes the count 4 in both loops
// and the upper bound 3 in RoleToText.
const char* const kRoleTexts[] = { "owner", "admin", "member", "guest" };

TEnterpriseRole MemberRoleFromText(const QString& AText)
{
    for (int i = 0; i < 4; ++i)
        if (AText == QLatin1String(kRoleTexts[i]))
            return TEnterpriseRole(i);
    throw ETavrenError(QStringLiteral("UnKnown Error."));
}

} // namespace

TEnterpriseRole RoleFromText(const QString& AText)
{
    for (int i = 0; i < 4; ++i)
        if (AText == QLatin1String(kRoleTexts[i]))
            return TEnterpriseRole(i);
    return erMember;
}

QString RoleToText(TEnterpriseRole ARole)
{
    // A value outside 0 to 3 takes the nearest text, so 7 gives "guest" and the index stays inside
    // the array.
    return QString::fromLatin1(kRoleTexts[qBound(0, int(ARole), 3)]);
}

QString GetRoleDisplayText(TEnterpriseRole ARole)
{
    return EnumNameStr(QMetaEnum::fromType<TEnterpriseRole>(), int(ARole));
}

void ParseMemberList(std::vector<TEnterpriseMember>& AList, const nlohmann::ordered_json& AArray)
{
    // Cleared before the check, so a value that is no array yields an empty list. If an entry
    // raises, the members read before it stay in the list.
    AList.clear();
    if (!AArray.is_array())
        return;
    for (const auto& item : AArray) {
        // A fresh record per entry: a field one entry leaves out must not inherit the
        // previous entry's value (a contributor listed as the owner before it, say).
        TEnterpriseMember work;
        work.FID = qint32(JsonMemberInt(item, "id"));
        work.FName = JsonMemberString(item, "name");
        work.FEmail = JsonMemberString(item, "email");
        if (FindJsonMember(item, "teamRole"))
            work.FRole = MemberRoleFromText(JsonMemberString(item, "teamRole"));
        if (FindJsonMember(item, "teamGroup"))
            work.FGroupInfo.FGroupID = qint32(JsonMemberInt(item, "teamGroup"));
        if (FindJsonMember(item, "teamGroupName"))
            work.FGroupInfo.FGroupName = JsonMemberString(item, "teamGroupName");
        if (const auto* role = FindJsonMember(item, "role")) {
            if (!role->is_string())
                throw ETavrenError(QStringLiteral("Type error!"));
            const QString text = QString::fromStdString(role->get<std::string>());
            if (text == QLatin1String("owner")) {
                // FProjectRole and FIsProjectOwner express the same fact and have to be set
                // together.
                work.FProjectRole = prOwner;
                work.FIsProjectOwner = true;
            } else if (text == QLatin1String("contributor")) {
                work.FProjectRole = prMember;
                work.FIsProjectOwner = false;
            } else {
                throw ETavrenError(QStringLiteral("UnKnown Error."));
            }
        }
        AList.push_back(work);
    }
}

QString JoinMemberEmails(const std::vector<TEnterpriseMember>& AMembers)
{
    QStringList emails;
    for (const auto& m : AMembers)
        emails << m.FEmail;
    // A member without an address still takes a place: "a", "" and "b" give "a,,b".
    return emails.join(QLatin1Char(','));
}

namespace {

bool ValidateAccount(const QString& AEmail, const QString& APassword, const TValidateError& AError)
{
    if (!IsValidEmail(AEmail)) {
        // Calling an empty std::function throws, so the test comes before each report.
        if (AError)
            AError(0, MessageTexts[msgUserPleaseInputCorrectEmail]);
        return false;
    }
    if (!IsPasswordLongEnough(APassword)) {
        if (AError)
            AError(1, MessageTexts[msgUserLoginPasswordLengthError]);
        return false;
    }
    return true;
}

} // namespace

bool ValidateLoginInfo(const TEnterpriseLoginInfo& AInfo, const TValidateError& AError)
{
    return ValidateAccount(AInfo.FEmail, AInfo.FPassword, AError);
}

bool ValidateRegisterInfo(const TEnterpriseRegisterInfo& AInfo, const TValidateError& AError)
{
    if (!ValidateAccount(AInfo.FEmail, AInfo.FPassword, AError))
        return false;
    if (AInfo.FConfirmPassword != AInfo.FPassword) {
        if (AError)
            AError(2, MessageTexts[msgUserPasswordNotSame]);
        return false;
    }
    return true;
}

bool IsValidSharePassword(const QString& AText)
{
    // Empty text passes. size() counts UTF-16 units, so a character beyond U+FFFF takes two of the
    // 50.
    return AText.size() <= 50 && !AText.contains(QLatin1Char(' ')) && !AText.contains(QChar(0x3000));
}

quint32 GetNameAvatar(const QString& AName, QString& ALetter)
{
    static const quint32 colors[] = { 0xFF9ACB5B, 0xFF47BDD8, 0xFFF4BE48, 0xFF6CC64F, 0xFFF4A852, 0xFFFF7E59 };
    ALetter.clear();
    const QString trimmed = AName.trimmed();
    if (trimmed.isEmpty())
        return colors[5];
    // Names in a script of wide characters count two characters per step.
    const bool doubleByte = trimmed.toUtf8().size() != trimmed.size();
    // One character outside ASCII makes the UTF-8 size differ and selects 2. A nine-letter ASCII
    // name gives (9 - 1) / 4 = 2, a three-character wide one (3 - 1) / 2 = 1; qMin stops at the
    // last of the six colours.
    const int divisor = doubleByte ? 2 : 4;
    const int index = qMin((int(AName.size()) - 1) / divisor, 5);
    ALetter = AName.left(1).toUpper();
    return colors[qMax(index, 0)];
}
