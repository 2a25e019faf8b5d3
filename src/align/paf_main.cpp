// trelvik-paf: minimap2 PAF (with CIGAR) to a Trelvik hits file.
//
// Exit status: 0 done (or --help); 1 command line refused; 2 configuration
// or sequence file failed; 3 the PAF cannot be opened or read; 4 a PAF line
// cannot be converted; 5 the hits file cannot be written.
#include <algorithm>
#include <iostream>
#include <string>
#include <vector>

#include "align/align_options.h"
#include "align/genome_catalog.h"
#include "align/output_files.h"
#include "align/paf_converter.h"
#include "io/line_reader.h"
#include "trelvik/version.h"

using namespace trelvik;
using namespace trelvik::align;

// The PAF is opened before the output file is created, so a refused option, configuration or PAF
// path leaves no partial file. Hits may go to standard output, so errors and the final counts go
// to standard error.
int main(int argc, char** argv) {
    std::vector<std::string> args(argv + 1, argv + argc);
    PafOptions options;
    std::string error;
    if (!parsePafArguments(args, options, error)) {
        std::cerr << "trelvik-paf: " << error << "\n\n" << kPafUsage;
        return 1;
    }
    if (options.help) {
        std::cout << kPafUsage;
        return 0;
    }
    if (options.version) {
        std::cout << "trelvik-paf " << kProjectVersion << '\n';
        return 0;
    }

    // The converter keeps a reference to this object, so it must live as long as the converter
    // does.
    Genomes genomes;
    CatalogSettings catalog;
    if (!loadGenomeCatalog(options.config, genomes, catalog, std::cerr)) {
        std::cerr << "trelvik-paf: the configuration or a sequence file could not be read\n";
        return 2;
    }

    ConverterOptions convert;
    convert.querySpecies = options.querySpecies;
    convert.targetSpecies = options.targetSpecies;
    convert.limits = options.limits;
    // A positive length from the options wins. Otherwise the configured one is raised to at least
    // 3, the smallest the converter accepts: 1 becomes 3, 80 stays 80.
    convert.minLength = options.minLength > 0 ? options.minLength : std::max(catalog.minlen, 3);
    convert.minIdentity = options.minIdentity;
    convert.maxRatio = catalog.maxratio;
    convert.sourceName = options.paf == "-" ? std::string("standard input") : options.paf;
    PafConverter converter(genomes, convert);
    if (!converter.ready()) {
        std::cerr << "trelvik-paf: " << converter.error() << '\n';
        return 1;
    }

    LineReader reader;
    if (!reader.open(options.paf == "-" ? std::string("/dev/stdin") : options.paf)) {
        std::cerr << "trelvik-paf: cannot open " << options.paf << ": " << reader.errorText() << '\n';
        return 3;
    }
    // A return without a commit lets the destructor remove the partial file.
    PartialFile out;
    if (!options.output.empty() && !out.open(options.output, error)) {
        std::cerr << "trelvik-paf: " << error << '\n';
        return 5;
    }
    if (!convertLines(reader, converter, options.output.empty() ? nullptr : &out, nullptr, error)) {
        std::cerr << "trelvik-paf: " << error << '\n';
        // The status depends on the wording: write errors from convertLines() begin with "cannot
        // write", while converter messages begin with the source name. Changing that prefix there
        // would turn status 5 into 4.
        return reader.failed() ? 3 : (error.starts_with("cannot write") ? 5 : 4);
    }
    // The hits file gets its final name here, after the last line has been converted.
    if (!options.output.empty() && !out.commit(error)) {
        std::cerr << "trelvik-paf: " << error << '\n';
        return 5;
    }
    std::cerr << "trelvik-paf: " << convert.sourceName << " -> "
              << (options.output.empty() ? std::string("standard output") : options.output) << '\n';
    printStats(std::cerr, converter.stats(), convert.minLength, convert.minIdentity, convert.maxRatio, "  ");
    return 0;
}
