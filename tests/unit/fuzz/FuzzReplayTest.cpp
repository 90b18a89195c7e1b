// Replays every committed fuzz input (the seed corpus and each finding kept
// under fuzz/regressions) through the harness's checks, in the plain and the
// sanitized unit builds alike.
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "fuzz/Harness.h"

namespace lumorax::fuzz {
namespace {

namespace fs = std::filesystem;

// The repository root: from this file's own path (tests/unit/fuzz/...) when
// the compiler was given an absolute one, as CMake does; otherwise the
// nearest folder above the working directory that holds fuzz/corpus.
fs::path repositoryRoot() {
    const fs::path self(__FILE__);
    if (self.is_absolute()) {
        return self.parent_path().parent_path().parent_path().parent_path();
    }
    std::error_code ec;
    for (fs::path dir = fs::current_path(ec); !dir.empty(); dir = dir.parent_path()) {
        if (fs::is_directory(dir / "fuzz" / "corpus", ec)) {
            return dir;
        }
        if (dir == dir.parent_path()) {
            break;
        }
    }
    return fs::path();
}

std::vector<std::string> inputsIn(const char* folder) {
    std::vector<std::string> names;
    const fs::path dir = repositoryRoot() / "fuzz" / folder;
    std::error_code ec;
    for (const fs::directory_entry& e : fs::directory_iterator(dir, ec)) {
        if (e.is_regular_file()) {
            names.push_back(std::string(folder) + "/" + e.path().filename().string());
        }
    }
    std::sort(names.begin(), names.end());
    return names;
}

std::vector<std::string> allInputs() {
    std::vector<std::string> all = inputsIn("corpus");
    const std::vector<std::string> regressions = inputsIn("regressions");
    all.insert(all.end(), regressions.begin(), regressions.end());
    return all;
}

class FuzzReplay : public ::testing::TestWithParam<std::string> {};

TEST_P(FuzzReplay, EveryCheckHoldsAfterEveryCall) {
    const fs::path path = repositoryRoot() / "fuzz" / GetParam();
    std::ifstream in(path, std::ios::binary);
    ASSERT_TRUE(in) << path;
    const std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)),
                                     std::istreambuf_iterator<char>());
    Session session(ownerEntryPoints());
    ::testing::internal::CaptureStderr(); // the plug-in's "Event::Do called." lines
    const Outcome outcome = session.run(bytes.data(), bytes.size());
    ::testing::internal::GetCapturedStderr();
    EXPECT_TRUE(outcome.ok()) << GetParam() << ": " << outcome.violation;
    EXPECT_GT(outcome.calls, 0u) << GetParam() << " decodes to no call";
}

std::string testName(const ::testing::TestParamInfo<std::string>& info) {
    std::string name = info.param;
    std::replace_if(
        name.begin(), name.end(),
        [](char c) { return !std::isalnum(static_cast<unsigned char>(c)); }, '_');
    return name;
}

INSTANTIATE_TEST_SUITE_P(CommittedInputs, FuzzReplay, ::testing::ValuesIn(allInputs()), testName);

TEST(FuzzReplayInputs, TheSeedCorpusIsThere) {
    EXPECT_FALSE(inputsIn("corpus").empty())
        << "no inputs under " << repositoryRoot() / "fuzz/corpus";
}

} // namespace
} // namespace lumorax::fuzz
