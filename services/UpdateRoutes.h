#pragma once
// The update check of the stand-in: "value"."version" "3.6.2.1" (the running version)
// means no update until a release is published, by a test or through the control path
// "/__standin/update" (POST, JSON: version, canAutoUpdate, stars, notes, and optionally a
// wrong "MD5"). A published release gets a small file of its own, served at
// "/files/update/<name>", with its MD5 digest.
#include "StandInServer.h"

#include <string>

class TAccountService;

struct TUpdateRelease {
    std::string version;
    bool canAutoUpdate = false;
    int stars = 3;
    std::string notes;
    std::string md5;   // empty: the file's own digest
};

void AddUpdateRoutes(StandInServer& server, TAccountService& accounts);
// Publishes the release (replacing an earlier one); returns the file's address.
std::string PublishUpdate(StandInServer& server, TAccountService& accounts, const TUpdateRelease& release);
