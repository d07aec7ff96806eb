#pragma once
// The window commands that belong to component kinds: pictures (fit, new picture, crop,
// slice), remarks, and turning a selection into a picture, a pop-up panel or a repeater.
class TCommandCatalogue;
enum class TCropType;

class IComponentCommandHost {
public:
    virtual ~IComponentCommandHost() = default;
    // Crops or slices the single selected image.
    virtual void StartImageCrop(TCropType AType) = 0;
    virtual void EditSelectedRemark() = 0;
};

void RegisterComponentCommands(TCommandCatalogue& ACatalogue, IComponentCommandHost& AHost);
