#include "output/star_file.h"
namespace trelvik {
int64_t writeStarFile(int32_t) { return 0; }
}
