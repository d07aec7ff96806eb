#pragma once
// Starts the component model as the program does, once per test process: options and the
// start language in a user folder of the process's own, then the component catalogue.
void StartComponentModel();
