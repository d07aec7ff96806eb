#include "Tavren/Service/UUserAccess.h"

QString SignedInUserEmail()
{
    const std::shared_ptr<IUserAccess> access = GetUserAccess();
    if (!access || !access->CheckLogin(false))
        return QString();
    return access->CurrentUserEmail();
}
