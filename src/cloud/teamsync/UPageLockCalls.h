#pragma once
// The team service's lock and version calls that the page tree and the project ask for
// through the service registry.
#include "PCommon/Pages/UProjectEnterprise.Helper.h"

// Offers the calls once (the program at start-up; again after a test took them away).
void RegisterPageLockCalls();
