// The decoding fuzz target's seeds and the inputs with which it once broke its property
// (tests/fixtures/fuzz/decode/), decoded twice on every test run; then a fixed run of inputs
// mutated from them.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "mutated_run.h"
#include "properties.h"
#include "temp_folder.h"

namespace stadivox {
namespace {

std::vector<std::string> Inputs() {
    std::vector<std::string> files;
    for (const char* folder : {STADIVOX_FUZZ_SEEDS "/decode", STADIVOX_FIXTURES "/fuzz/decode"}) {
        std::error_code error;
        for (fs::directory_iterator it(folder, error), end; !error && it != end;
             it.increment(error)) {
            files.push_back(it->path().string());
        }
    }
    std::sort(files.begin(), files.end());
    return files;
}

class DecodeFuzzInputTest : public testing::TestWithParam<std::string> {};

TEST_P(DecodeFuzzInputTest, DecodingTwiceGivesTheSameBytes) {
    test::TempFolder scratch;
    EXPECT_EQ(fuzz::DecodeProperty(scratch.path(), test::ReadBytes(GetParam())), "");
}

// The file's folder (seeds or findings) and name, in letters, digits and "_".
std::string CaseName(const testing::TestParamInfo<std::string>& input) {
    const fs::path file(input.param);
    std::string name =
        (file.parent_path().parent_path().filename() == "seeds" ? "seed_" : "finding_") +
        file.filename().string();
    std::replace_if(
        name.begin(), name.end(),
        [](char c) { return !std::isalnum(static_cast<unsigned char>(c)); }, '_');
    return name;
}

INSTANTIATE_TEST_SUITE_P(Inputs, DecodeFuzzInputTest, testing::ValuesIn(Inputs()), CaseName);

TEST(DecodeMutatedFuzzInputs, DecodingTwiceGivesTheSameBytes) {
    std::vector<std::string> seeds;
    for (const std::string& file : Inputs()) {
        seeds.push_back(test::ReadBytes(file));
    }
    // As many as take a few seconds in the Debug build; as long as scripts/fuzz lets them be.
    const fuzz::MutatedRun run{"decode", fuzz::DecodeProperty, std::move(seeds), 1000, 65536};
    test::TempFolder scratch;
    EXPECT_EQ(fuzz::CheckMutatedInputs(run, scratch.path(), fs::current_path() / "fuzz-findings"),
              "");
}

}  // namespace
}  // namespace stadivox
