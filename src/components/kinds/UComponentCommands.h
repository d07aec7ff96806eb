#pragma once
// The window commands that belong to component kinds: pictures (fit, new picture, crop,
// slice), remarks, and turning a selection into a picture, a pop-up panel or a repeater.
class TCommandCatalogue;

void RegisterComponentCommands(TCommandCatalogue& ACatalogue);
