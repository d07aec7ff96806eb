#pragma once
// The design service of the stand-in, below "/design/v1/": sign-in with the account's
// password (answering a bearer token kept only as its hash), the user's libraries with
// their sections and resources, adds that answer the stored item with a new "_id", the
// change notice, and picture and component-package uploads that answer their addresses.
// A user's first sign-in seeds a library holding every kind of resource with files drawn
// here. Records live in the tables "design_tokens", "design_libs", "design_sections",
// "design_items" and "design_files"; files in the folder "design" of the data folder,
// served at "/files/design?name=".
#include "StandInServer.h"

class TAccountService;

namespace design {
// The prefix of every path of the service.
constexpr const char* KPrefix = "/design/v1";
// The name of the library a first sign-in seeds.
constexpr const char* KSeedLibraryName = "Starter kit";
// Reply codes beside 0.
constexpr int KCodeRefused = 1;
constexpr int KCodeNotSignedIn = 401;
constexpr int KCodeNotFound = 404;
} // namespace design

void AddDesignRoutes(StandInServer& server, TAccountService& accounts);
