#pragma once
// Upgrade of component XML written by older program versions: one step per version, each
// bringing the DOM up to that version's layout. Steps run on the page root or on its
// "controls" element; they never load components.
#include <QImage>
#include <QString>
#include <functional>
#include <optional>
#include <pugixml.hpp>

#include "Tavren/UWireTypes.h"

// The attribute through which a step asks the open to load and store the page again.
inline constexpr const char* PageUpdateFlagName = "___page__update__flag__";

// The picture of a bitmap icon of the icon libraries (a null image when the ID is unknown):
// the upgrade turns old icons into pictures with it. The icon libraries register it.
using TUpgradeIconPictureLookup = std::function<QImage(const QString& AID)>;
void SetUpgradeIconPictureLookup(TUpgradeIconPictureLookup ALookup);
TUpgradeIconPictureLookup GetUpgradeIconPictureLookup();

class TComDataUpdateManager {
public:
    // Runs every step whose version is not older than AVersion ("5.3" runs none).
    static void UpgradeSteps(const QString& AVersion, pugi::xml_node ARoot, std::optional<TWirePlatform> APlatform);
    static bool IsStepDue(const QString& AVersion, const char* AStep);
    static std::optional<TWirePlatform> PlatformOf(const pugi::xml_node& ARoot);

    static void Convert_2_1_AndBelow(pugi::xml_node AControls, std::optional<TWirePlatform> APlatform);
    static void Convert_2_2_AndBelow(pugi::xml_node AControls);
    static void Convert_2_3_AndBelow(pugi::xml_node AControls);
    static void Convert_2_5_AndBelow(pugi::xml_node AControls);
    static void Convert_2_6_AndBelow(pugi::xml_node ARoot);
    static void Convert_2_7_AndBelow(pugi::xml_node ARoot);
    static void Convert_2_8_AndBelow(pugi::xml_node AControls);
    static void Convert_2_9_AndBelow(pugi::xml_node AControls);
    static void Convert_3_0_AndBelow(pugi::xml_node AControls);
    static void Convert_3_1_AndBelow(pugi::xml_node AControls);
    static void Convert_3_2_AndBelow(pugi::xml_node AControls);
    static void Convert_3_3_AndBelow(pugi::xml_node ARoot);
    static void Convert_3_4_AndBelow(pugi::xml_node ARoot);
    static void Convert_3_5_AndBelow(pugi::xml_node ARoot);
    static void Convert_3_6_AndBelow(pugi::xml_node ARoot);
    static void Convert_3_7_AndBelow(pugi::xml_node ARoot);
    static void Convert_3_8_AndBelow(pugi::xml_node ARoot);
    static void Convert_4_0_AndBelow(pugi::xml_node AControls);
    static void Convert_4_1_AndBelow(pugi::xml_node ARoot);
    static void Convert_4_2_AndBelow(pugi::xml_node ARoot);
    static void Convert_4_3_AndBelow(pugi::xml_node ARoot);
    static void Convert_4_4_AndBelow(pugi::xml_node ARoot);
    static void Convert_4_5_AndBelow(pugi::xml_node AControls);
    static void Convert_4_6_AndBelow(pugi::xml_node AControls);
    static void Convert_4_7_AndBelow(pugi::xml_node ARoot);
    static void Convert_4_8_AndBelow(pugi::xml_node AControls);
    static void Convert_4_9_AndBelow(pugi::xml_node ARoot);
    static void Convert_5_0_AndBelow(pugi::xml_node ARoot);
};
