#pragma once

#include "settings/settings.h"

namespace trelvik {

// Reads settings.configFile into `settings`: the keys not given on the
// command line, the species list, speciesByNumber, debugProbes; then the
// final rules. False after printing a message.
bool readConfiguration(Settings& settings, const GivenOnCommandLine& given);

}  // namespace trelvik
