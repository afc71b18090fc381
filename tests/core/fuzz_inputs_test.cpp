// Every seed of the fuzz targets and every input with which a fuzzer once broke a property
// (tests/fixtures/fuzz/<target>/), run through the same property on every test run; then a
// fixed run of inputs mutated from them, so that a property the code has moved away from breaks
// here and not only under the fuzzer.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "case_name.h"
#include "mutated_run.h"
#include "properties.h"
#include "temp_folder.h"

namespace stadivox {
namespace {

struct FuzzInput {
    std::string name;
    fuzz::PropertyCheck check = nullptr;
    fs::path file;
};

void PrintTo(const FuzzInput& input, std::ostream* out) {
    *out << input.name;
}

// The files of a folder as cases named "<target>_<kind>_<file name>" in letters and digits.
void AddFolder(std::vector<FuzzInput>& inputs, const fuzz::Property& property,
               std::string_view kind, const fs::path& folder) {
    std::error_code error;
    std::vector<fs::path> files;
    for (fs::directory_iterator it(folder, error), end; !error && it != end; it.increment(error)) {
        files.push_back(it->path());
    }
    std::sort(files.begin(), files.end());
    for (const fs::path& file : files) {
        std::string name = std::string(property.target) + "_" + std::string(kind) + "_" +
                           Utf8FromPath(file.filename());
        std::replace_if(
            name.begin(), name.end(),
            [](char c) { return !std::isalnum(static_cast<unsigned char>(c)); }, '_');
        inputs.push_back(FuzzInput{name, property.check, file});
    }
}

std::vector<FuzzInput> Inputs() {
    std::vector<FuzzInput> inputs;
    for (const fuzz::Property& property : fuzz::CoreProperties()) {
        const fs::path target = PathFromUtf8(property.target);
        AddFolder(inputs, property, "seed", PathFromUtf8(STADIVOX_FUZZ_SEEDS) / target);
        AddFolder(inputs, property, "finding", PathFromUtf8(STADIVOX_FUZZ_FINDINGS) / target);
        if (property.target == "language") {
            AddFolder(inputs, property, "shipped", PathFromUtf8(STADIVOX_LANGUAGE_FOLDER));
        }
    }
    return inputs;
}

class FuzzInputTest : public testing::TestWithParam<FuzzInput> {};

TEST_P(FuzzInputTest, PropertyHolds) {
    test::TempFolder scratch;
    EXPECT_EQ(GetParam().check(scratch.path(), test::ReadBytes(GetParam().file)), "");
}

INSTANTIATE_TEST_SUITE_P(Inputs, FuzzInputTest, testing::ValuesIn(Inputs()), test::CaseName());

// How many mutated inputs each target checks, and how long the mutations may make one (as
// scripts/fuzz lets libFuzzer): about a second or two of each target in the Debug build.
struct MutatedInputs {
    std::string_view target;
    std::size_t inputs;
    std::size_t maxSize = 4096;
};

constexpr MutatedInputs kMutatedInputs[] = {
    {"settings", 800},         {"language", 2000}, {"match-sounds", 1500, 8192},
    {"wine-registry", 3000},   {"catalogue", 600}, {"install-many", 3000},
    {"wav-facts", 5000, 8192}, {"vdf", 3000},      {"lutris", 3000},
    {"heroic", 3000},
};

struct MutatedCase {
    std::string name;
    fuzz::Property property;
    MutatedInputs run;
};

void PrintTo(const MutatedCase& run, std::ostream* out) {
    *out << run.name;
}

std::vector<MutatedCase> MutatedCases() {
    std::vector<MutatedCase> cases;
    for (const fuzz::Property& property : fuzz::CoreProperties()) {
        const auto run =
            std::find_if(std::begin(kMutatedInputs), std::end(kMutatedInputs),
                         [&](const auto& row) { return row.target == property.target; });
        std::string name(property.target);
        std::replace(name.begin(), name.end(), '-', '_');
        // A target without a row still runs: a new property is never left out unseen.
        cases.push_back(MutatedCase{
            name, property,
            run != std::end(kMutatedInputs) ? *run : MutatedInputs{property.target, 1000}});
    }
    return cases;
}

class MutatedFuzzInputTest : public testing::TestWithParam<MutatedCase> {};

TEST_P(MutatedFuzzInputTest, PropertyHolds) {
    const fuzz::Property& property = GetParam().property;
    const fs::path target = PathFromUtf8(property.target);
    std::vector<std::string> seeds = fuzz::FilesIn(PathFromUtf8(STADIVOX_FUZZ_SEEDS) / target);
    for (std::string& finding : fuzz::FilesIn(PathFromUtf8(STADIVOX_FUZZ_FINDINGS) / target)) {
        seeds.push_back(std::move(finding));
    }
    if (property.target == "language") {
        for (std::string& shipped : fuzz::FilesIn(PathFromUtf8(STADIVOX_LANGUAGE_FOLDER))) {
            seeds.push_back(std::move(shipped));
        }
    }
    ASSERT_FALSE(seeds.empty());
    const fuzz::MutatedRun run{property.target, property.check, std::move(seeds),
                               GetParam().run.inputs, GetParam().run.maxSize};
    test::TempFolder scratch;
    EXPECT_EQ(fuzz::CheckMutatedInputs(run, scratch.path(), fs::current_path() / "fuzz-findings"),
              "");
}

INSTANTIATE_TEST_SUITE_P(Targets, MutatedFuzzInputTest, testing::ValuesIn(MutatedCases()),
                         test::CaseName());

}  // namespace
}  // namespace stadivox
