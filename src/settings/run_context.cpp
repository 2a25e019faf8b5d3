/*
 * Defines the process-wide settings and run record declared in the header.
 */
#include "settings/run_context.h"

namespace trelvik {

RunContext context;
Settings settings;

}  // namespace trelvik
