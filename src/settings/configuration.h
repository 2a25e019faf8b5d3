#pragma once

namespace trelvik {

// Reads settings.configFile: keys not given on the command line, the species
// table, speciesByNumber, debugProbes; then the final rules. False after
// printing a message.
bool readConfiguration();

}  // namespace trelvik
