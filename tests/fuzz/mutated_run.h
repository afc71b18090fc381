#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "core/file_system.h"
#include "properties.h"

namespace stadivox::fuzz {

// A target's run of mutated inputs in the test run: a fixed number of inputs, made from its
// seeds by InputMutator with the target's own fixed seed, so that every run checks the same ones.
struct MutatedRun {
    std::string_view target;
    PropertyCheck check;
    std::vector<std::string> seeds;  // the seeds' and the kept findings' bytes
    std::size_t inputs;
    std::size_t maxSize;
};

// Checks the run's inputs in turn with one scratch folder, as a fuzzer does, up to the first
// that breaks the property. Empty when all hold; else the input's number, what broke, and where
// the input was written: `findings`/<target>/mutated-<number>, to be kept among the target's
// findings once mended. A property that throws is broken too. The Windows build checks the first
// quarter of the inputs. STADIVOX_MUTATED_INPUTS, when set to a number, takes the place of
// `inputs`, for a longer run by hand.
std::string CheckMutatedInputs(const MutatedRun& run, const fs::path& scratch,
                               const fs::path& findings);

// The bytes of the files of a folder (none when it is missing), in the order of their names.
std::vector<std::string> FilesIn(const fs::path& folder);

}  // namespace stadivox::fuzz
