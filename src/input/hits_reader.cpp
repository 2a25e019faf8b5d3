#include "input/hits_reader.h"
namespace trelvik {
bool readHits() { return true; }
}
