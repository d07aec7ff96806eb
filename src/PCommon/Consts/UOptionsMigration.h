#pragma once
// Carries the settings of the older options file "options.wfo" (areas such as "app" or
// "pageworker" with lower-camel-case keys) over into "options2.wfo". The old file is only
// read. Until the options are saved (which writes "Version"), every start copies again.
#include <QString>

// "options2.wfo" in the user data folder.
QString GetOptionsFileName();
// "options.wfo" in the user data folder.
QString GetOldOptionsFileName();
// True when "options2.wfo" is missing, or parses and has no (or an empty) "version" member
// in any case; false when it does not parse.
bool NeedsOptionsMigration();
// Copies every known old setting into "options2.wfo"; never raises, and leaves the file as it
// was when anything fails.
void MigrateOptionsFile();
