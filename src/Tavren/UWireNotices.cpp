/*
 * Creates the shared notices object on first use; callers must not delete it.
 */
#include "Tavren/UWireNotices.h"

TWireNotices* WireNotices()
{
    static TWireNotices notices;
    return &notices;
}
