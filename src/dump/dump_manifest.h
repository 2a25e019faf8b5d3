// The dump proves its integrity: a manifest, written last, lists every file
// of the dump with its size and checksum (io/checksum.h), taken while the
// file was written. A run from an existing dump checks the files it will
// read against it before anything else.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "dump/dump_files.h"

namespace trelvik {

struct DumpFileFacts {
    std::string path;  // as written: the dump prefix and the file's name
    uint64_t bytes = 0;
    uint64_t checksum = 0;
};

// Writes the manifest of `files` under its partial name. False after the
// message ("Cannot dump to").
bool writeDumpManifest(const DumpFiles& dump, const std::vector<DumpFileFacts>& files);

enum class ManifestCheck { matches, absent, refused };

// Checks the files a run of `sectionCount` sections reads of a dump of
// `speciesCount` species (species file, section count, toplevel and node
// files) against the dump's manifest: the share of them whose place in that
// list is `part` modulo `parts`, on up to `threads` threads. absent: the
// dump has no manifest (written before there was one); refused: a file is
// missing from the manifest, cannot be read, or differs in size or
// checksum, or the manifest cannot be read, each after one message naming
// the file.
ManifestCheck checkDumpManifest(const DumpFiles& dump, size_t speciesCount, int32_t sectionCount, int32_t part,
                                int32_t parts, unsigned threads);

}  // namespace trelvik
