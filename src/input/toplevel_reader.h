#pragma once

#include <string>
#include <string_view>

namespace trelvik {

// Reads the sequence file of every species in table order, appending the
// toplevels with their owners. False after printing a message.
bool readToplevels(bool keepSequence);

// Identifier of a FASTA record from its heading line (with its '>').
std::string identifierFromHeading(std::string_view heading);

}  // namespace trelvik
