#pragma once

namespace trelvik {

// Writes the hub file of all species from the dump; false after a message.
bool writeHubFile();

}  // namespace trelvik
