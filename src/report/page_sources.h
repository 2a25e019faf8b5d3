// The page's own template, style and script, built into the program from
// the files under page/.
#pragma once

namespace trelvik::report {

extern const char* const kPageTemplate;  // report.html
extern const char* const kPageStyle;     // report.css
extern const char* const kPageScript;    // report.js

}  // namespace trelvik::report
