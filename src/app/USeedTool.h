#pragma once
// The start of the build's small tools that make things of our kinds (the built-in style
// libraries, the stand-in's public libraries): a home folder of their own (never the
// builder's options and logs), the application, the English texts and the kinds.
#include <QString>
#include <functional>

// Runs AWrite with the tool's one argument (a path); answers the exit code: 2 for a wrong
// call (the usage named after ATool and AArgument is printed), 1 when AWrite or the start
// failed (the reason is printed), 0 otherwise.
int RunSeedTool(int argc, char** argv, const char* ATool, const char* AArgument,
                const std::function<void(const QString&)>& AWrite);
