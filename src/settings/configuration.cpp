#include "settings/configuration.h"
namespace trelvik {
bool readConfiguration() { return true; }
}
