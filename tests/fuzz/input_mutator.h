#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace stadivox::fuzz {

// Makes inputs for a property from its seeds the way libFuzzer's mutations start, without
// coverage to steer by: each input is a seed, or one of the last inputs made, changed by one to
// five mutations in a row (bytes erased, inserted, repeated, changed, bits flipped, bytes
// shuffled, a number in the text changed, a binary integer changed, a part copied, a splice with
// another seed, a word of the dictionary inserted or written over). The dictionary holds the
// words and marks of the seeds and the bytes every parser of text or headers meets (line ends,
// tabs, quotes, byte-order marks, extreme numbers). Only the seeds and the number `seed` choose
// the inputs: the same seeds give the same inputs on every machine and every run.
class InputMutator {
public:
    // `maxSize` bounds what the mutations grow an input to; a longer seed is kept whole.
    InputMutator(std::vector<std::string> seeds, std::uint64_t seed, std::size_t maxSize);

    std::string Next();

private:
    std::uint64_t Random();
    std::size_t Below(std::size_t bound);  // 0 when bound is 0
    void Mutate(std::string& data);
    std::string_view AnySeed();

    std::vector<std::string> seeds_;
    std::vector<std::string> dictionary_;
    std::vector<std::string> recent_;
    std::size_t nextRecent_ = 0;
    std::uint64_t state_;
    std::size_t maxSize_;
};

// A fixed seed for a target's inputs, taken from its name, so that targets differ.
std::uint64_t SeedOf(std::string_view target);

}  // namespace stadivox::fuzz
