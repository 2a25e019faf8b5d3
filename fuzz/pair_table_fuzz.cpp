// The pairs table that trelvik-align writes beside a hits list and every
// rerun and trelvik-view read back.
#include <string>
#include <vector>

#include "fuzz_support.h"
#include "pairs/pair_table.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string path = trelvik::fuzz::writeInput("pairs.tsv", data, size);
    std::vector<trelvik::pairs::PairRecord> records;
    std::string error;
    if (trelvik::pairs::readPairTable(path, records, error) != trelvik::pairs::TableRead::read) return 0;
    // What is read back is written as it was read.
    std::vector<trelvik::pairs::PairRecord> again;
    const std::string text = trelvik::pairs::formatPairTable(records);
    const std::string copy = trelvik::fuzz::writeInput("pairs-again.tsv", reinterpret_cast<const uint8_t*>(text.data()), text.size());
    if (trelvik::pairs::readPairTable(copy, again, error) != trelvik::pairs::TableRead::read ||
        trelvik::pairs::formatPairTable(again) != text)
        __builtin_trap();
    return 0;
}
