// report.html: one page that holds a run's figures, pairs, blocks and hits
// with its own script and style, opened from the disk with nothing fetched.
#pragma once

#include <string>

#include "synteny/blocks.h"
#include "run/hce_table.h"
#include "run/run_files.h"
#include "run/view_records.h"

namespace trelvik::report {

struct ReportInput {
    const view::ViewGraph* graph = nullptr;  // with edges, sequence names and hub strands
    const view::RunConfig* config = nullptr;
    const view::CountMatrix* hits = nullptr;  // the HCE counts, when the run wrote them
    view::BlockSettings blocks;
    std::string reportFile;  // where the page goes: its folder's files are linked
    unsigned threads = 1;
};

// The whole page. InputError when the configuration file cannot be read again.
std::string reportHtml(const ReportInput& input);

}  // namespace trelvik::report
