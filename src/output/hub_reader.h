// Reading the hub file (every node of every species) with every size and
// offset checked against the file before anything is allocated from it.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "io/input_error.h"

namespace trelvik {

// 1-based starts, as the file holds them.
struct HubNode {
    int32_t toplevel = 0;
    int32_t unionStart = 0;
    int32_t unionLength = 0;
    int32_t elementStart = 0;
    int32_t elementLength = 0;
    int32_t orientation = 0;
};

struct HubSpecies {
    std::string organismId;
    std::vector<HubNode> nodes;
};

struct HubFile {
    bool distinct = false;  // "HUD": distinct strands; "HUB": not
    std::vector<HubSpecies> species;
};

// `name` only names the file in messages. InputError on a short, foreign or
// damaged file.
HubFile parseHubFile(const std::string& name, std::span<const unsigned char> bytes);
HubFile readHubFile(const std::string& path);

}  // namespace trelvik
