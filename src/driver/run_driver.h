#pragma once

namespace trelvik {

// The whole run: settings, start-up, build or dump path, outputs, end.
// Returns the exit status of a complete run; abnormal ends never return.
int runDriver(int argc, char** argv);

}  // namespace trelvik
