#include "io/parent_directory.h"

#include <gtest/gtest.h>

#include <atomic>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "support/test_support.h"

namespace trelvik {
namespace {

// The processes of an MPI run create the folder of their logs at the same
// moment: every one of them must find it there, whoever made each level.
TEST(ParentDirectory, ManyCreatingTheSameFoldersAtOnceAllGetThem) {
    testing::TempDir dir;
    constexpr int kCreators = 16;
    for (int round = 0; round < 50; ++round) {
        const std::string folder = dir / (std::to_string(round) + "/a/b/c");
        std::vector<char> opened(kCreators, 0);
        std::vector<std::thread> creators;
        std::atomic<int> ready{0};
        for (int k = 0; k < kCreators; ++k) {
            creators.emplace_back([&, k] {
                // Released together, so that they meet inside the creation.
                ready.fetch_add(1);
                while (ready.load() < kCreators) std::this_thread::yield();
                const std::string name = folder + "/log" + std::to_string(k) + ".txt";
                ensureParentDirectory(name);
                opened[static_cast<size_t>(k)] = std::ofstream(name).is_open() ? 1 : 0;
            });
        }
        for (std::thread& creator : creators) creator.join();
        for (int k = 0; k < kCreators; ++k) EXPECT_TRUE(opened[static_cast<size_t>(k)]) << round << ' ' << k;
    }
}

// A file standing where a folder should be is left alone; the file's own
// opening then fails and reports it.
TEST(ParentDirectory, AFileInTheWayIsLeftToTheOpening) {
    testing::TempDir dir;
    const std::string blocker = dir.write("out", "kept");
    ensureParentDirectory(blocker + "/hce.txt");
    EXPECT_TRUE(std::filesystem::is_regular_file(blocker));
    EXPECT_FALSE(std::ofstream(blocker + "/hce.txt").is_open());
}

}  // namespace
}  // namespace trelvik
