/*
 * Pins the version string that the program reports to one exact value.
 */
#include <gtest/gtest.h>
#include "Tavren/Wirefold.Version.h"

TEST(Version, IsTheCompiledInFourPartVersion)
{
    EXPECT_EQ(WirefoldVersion(), QStringLiteral("3.6.2.1"));
}
