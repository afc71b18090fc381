// Every seed of the fuzz targets and every input with which a fuzzer once broke a property
// (tests/fixtures/fuzz/<target>/), run through the same property on every test run.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "case_name.h"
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

}  // namespace
}  // namespace stadivox
