#include "app/Wirefold.Version.h"
