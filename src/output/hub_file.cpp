#include "output/hub_file.h"
namespace trelvik {
bool writeHubFile() { return true; }
}
