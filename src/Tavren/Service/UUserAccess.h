#pragma once
// What the base library needs of the account code: whether somebody is signed in and
// that user's e-mail address. The account manager offers it through the service
// registry, so the base library does not depend on the account code.
#include "Tavren/UWireServices.h"
#include <QString>
#include <memory>

class IUserAccess : public virtual IServiceBase {
public:
    // True when a user with an e-mail address is signed in. With alert false the user is
    // never asked to sign in.
    virtual bool CheckLogin(bool alert) = 0;
    // The signed-in user's e-mail address; empty when nobody is signed in.
    virtual QString CurrentUserEmail() const = 0;
    // The signed-in user's numeric ID as decimal text and nick name; empty when nobody
    // is signed in (team records are stamped with them).
    virtual QString CurrentUserID() const { return QString(); }
    virtual QString CurrentUserNickName() const { return QString(); }
    // Whether the signed-in user is a guest of the team (guests may look, not edit).
    virtual bool IsCurrentUserTeamGuest() const { return false; }
};

// The registered account access, or none (then nobody counts as signed in).
inline std::shared_ptr<IUserAccess> GetUserAccess() { return TWireServices::Support<IUserAccess>(); }

// The signed-in user's e-mail address, asked without prompting; empty when nobody is
// signed in or no account access is registered.
QString SignedInUserEmail();

// The signed-in user as team records need it; all empty when nobody is signed in.
struct TSignedInUser {
    QString ID;
    QString NickName;
    QString Email;
    bool IsTeamGuest = false;
    bool IsSignedIn() const { return !ID.isEmpty() || !Email.isEmpty(); }
    // The numeric ID; 0 when nobody is signed in or the ID is not a number.
    int NumericID() const;
};
TSignedInUser SignedInUser();

// Told when another running instance of the program changed the signed-in account.
class IUserInfoChange {
public:
    virtual ~IUserInfoChange() = default;
    virtual void ReloadUserInfo() = 0;
};
