/*
 * Answers who is signed in by asking the registered account access, with CheckLogin(false) first
 * so that no prompt appears, and returns empty values when there is no access or no login.
 */
#include "Tavren/Service/UUserAccess.h"

QString SignedInUserEmail()
{
    const std::shared_ptr<IUserAccess> access = GetUserAccess();
    if (!access || !access->CheckLogin(false))
        return QString();
    return access->CurrentUserEmail();
}

int TSignedInUser::NumericID() const
{
    bool ok = false;
    // Text such as "12a", or a number too large for int, fails the conversion too.
    const int id = ID.toInt(&ok);
    return ok ? id : 0;
}

TSignedInUser SignedInUser()
{
    TSignedInUser user;
    const std::shared_ptr<IUserAccess> access = GetUserAccess();
    if (!access || !access->CheckLogin(false))
        return user;
    user.ID = access->CurrentUserID();
    user.NickName = access->CurrentUserNickName();
    user.Email = access->CurrentUserEmail();
    user.IsTeamGuest = access->IsCurrentUserTeamGuest();
    return user;
}
