#include "mutated_run.h"

#include <algorithm>
#include <cstdlib>
#include <exception>

#include "input_mutator.h"

namespace stadivox::fuzz {
namespace {

// The Windows build's tests run under Wine, where every file written costs several times more:
// there a quarter of the inputs keeps the run as short.
#ifdef _WIN32
constexpr std::size_t kShareOfInputs = 4;
#else
constexpr std::size_t kShareOfInputs = 1;
#endif

std::size_t InputsOf(const MutatedRun& run) {
    const char* asked = std::getenv("STADIVOX_MUTATED_INPUTS");
    if (asked == nullptr || *asked == '\0') {
        return run.inputs / kShareOfInputs;
    }
    char* end = nullptr;
    const unsigned long long count = std::strtoull(asked, &end, 10);
    return *end == '\0' ? static_cast<std::size_t>(count) : run.inputs;
}

}  // namespace

std::string CheckMutatedInputs(const MutatedRun& run, const fs::path& scratch,
                               const fs::path& findings) {
    InputMutator maker(run.seeds, SeedOf(run.target), run.maxSize);
    const std::size_t inputs = InputsOf(run);
    for (std::size_t number = 1; number <= inputs; ++number) {
        const std::string input = maker.Next();
        std::string broken;
        try {
            broken = run.check(scratch, input);
        } catch (const std::exception& error) {
            broken = std::string("the property threw: ") + error.what();
        }
        if (broken.empty()) {
            continue;
        }
        const fs::path kept =
            findings / PathFromUtf8(run.target) / PathFromUtf8("mutated-" + std::to_string(number));
        std::string where;
        try {
            fs::create_directories(kept.parent_path());
            WriteFileAtomically(kept, input);
            where = Utf8FromPath(kept);
        } catch (const std::exception& error) {
            where = std::string("not written: ") + error.what();
        }
        return "mutated input " + std::to_string(number) + " of " + std::to_string(inputs) + " (" +
               where + "): " + broken;
    }
    return {};
}

std::vector<std::string> FilesIn(const fs::path& folder) {
    std::vector<fs::path> files;
    std::error_code error;
    for (fs::directory_iterator it(folder, error), end; !error && it != end; it.increment(error)) {
        files.push_back(it->path());
    }
    std::sort(files.begin(), files.end());
    std::vector<std::string> bytes;
    for (const fs::path& file : files) {
        bytes.push_back(ReadFileBytes(file));
    }
    return bytes;
}

}  // namespace stadivox::fuzz
