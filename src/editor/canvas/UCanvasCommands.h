#pragma once
// The canvas's window commands: editing the selection, arranging it, and the view.
class TCommandCatalogue;

void RegisterEditCommands(TCommandCatalogue& ACatalogue);
void RegisterArrangeCommands(TCommandCatalogue& ACatalogue);
void RegisterViewCommands(TCommandCatalogue& ACatalogue);
