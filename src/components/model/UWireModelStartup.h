#pragma once
// Start-up of the component model's process-wide services that follow the language: the
// catalogue's titles, interface language and pinyin initials from the language manager,
// the installed font families, and the property panel map.
void InitComponentModelServices();
