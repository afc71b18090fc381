#include "input_mutator.h"

#include <algorithm>
#include <array>
#include <set>
#include <utility>

namespace stadivox::fuzz {
namespace {

// The inputs made last that later inputs may start from, as libFuzzer's corpus grows.
constexpr std::size_t kRecentInputs = 64;
constexpr std::size_t kMostMutations = 5;
constexpr std::size_t kLongestWord = 16;

// What the parsers of the game's files, the launchers' files and sound headers all meet.
constexpr std::array<std::string_view, 34> kCommonWords = {std::string_view("\r\n"),
                                                           "\n",
                                                           "\r",
                                                           "\t",
                                                           " ",
                                                           std::string_view("\0", 1),
                                                           "\xEF\xBB\xBF",
                                                           "\xFF\xFE",
                                                           "\xFE\xFF",
                                                           "#",
                                                           ";",
                                                           "=",
                                                           "[",
                                                           "]",
                                                           "\"",
                                                           "'",
                                                           "\\",
                                                           "/",
                                                           "..",
                                                           "{",
                                                           "}",
                                                           ":",
                                                           ",",
                                                           "-",
                                                           ".",
                                                           "0",
                                                           "-1",
                                                           "00000000000",
                                                           "4294967295",
                                                           "18446744073709551616",
                                                           "\xFF\xFF\xFF\xFF",
                                                           std::string_view("\0\0\0\0", 4),
                                                           "\x80",
                                                           "\xD0\xAF"};

bool IsWordCharacter(char c) {
    const auto byte = static_cast<unsigned char>(c);
    return (byte >= '0' && byte <= '9') || (byte >= 'A' && byte <= 'Z') ||
           (byte >= 'a' && byte <= 'z') || c == '_' || byte >= 0x80;
}

// The runs of letters and digits of the seeds (two to sixteen bytes) and their other printable
// bytes, each once, in a fixed order.
std::vector<std::string> DictionaryOf(const std::vector<std::string>& seeds) {
    std::set<std::string> words(kCommonWords.begin(), kCommonWords.end());
    for (const std::string& seed : seeds) {
        for (std::size_t i = 0; i < seed.size();) {
            if (!IsWordCharacter(seed[i])) {
                if (seed[i] > 0x20 && seed[i] < 0x7F) {
                    words.insert(std::string(1, seed[i]));
                }
                ++i;
                continue;
            }
            std::size_t end = i;
            while (end < seed.size() && IsWordCharacter(seed[end])) {
                ++end;
            }
            if (end - i >= 2 && end - i <= kLongestWord) {
                words.insert(seed.substr(i, end - i));
            }
            i = end;
        }
    }
    return {words.begin(), words.end()};
}

}  // namespace

std::uint64_t SeedOf(std::string_view target) {
    // FNV-1a: the same number for the same name everywhere.
    std::uint64_t hash = 0xCBF29CE484222325ULL;
    for (const char c : target) {
        hash = (hash ^ static_cast<unsigned char>(c)) * 0x100000001B3ULL;
    }
    return hash;
}

InputMutator::InputMutator(std::vector<std::string> seeds, std::uint64_t seed, std::size_t maxSize)
    : seeds_(std::move(seeds)), dictionary_(DictionaryOf(seeds_)), state_(seed), maxSize_(maxSize) {
    if (seeds_.empty()) {
        seeds_.emplace_back();
    }
}

std::uint64_t InputMutator::Random() {
    // SplitMix64: fixed by its definition, unlike the standard library's distributions.
    std::uint64_t z = (state_ += 0x9E3779B97F4A7C15ULL);
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ULL;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBULL;
    return z ^ (z >> 31);
}

std::size_t InputMutator::Below(std::size_t bound) {
    return bound == 0 ? 0 : static_cast<std::size_t>(Random() % bound);
}

std::string_view InputMutator::AnySeed() {
    return seeds_[Below(seeds_.size())];
}

std::string InputMutator::Next() {
    std::string data;
    if (!recent_.empty() && Below(4) == 0) {
        data = recent_[Below(recent_.size())];
    } else {
        data = AnySeed();
    }
    const std::size_t mutations = 1 + Below(kMostMutations);
    for (std::size_t i = 0; i < mutations; ++i) {
        Mutate(data);
    }
    if (recent_.size() < kRecentInputs) {
        recent_.push_back(data);
    } else {
        recent_[nextRecent_] = data;
        nextRecent_ = (nextRecent_ + 1) % kRecentInputs;
    }
    return data;
}

void InputMutator::Mutate(std::string& data) {
    const std::size_t size = data.size();
    const std::size_t room = size < maxSize_ ? maxSize_ - size : 0;
    const auto anyByte = [&] { return static_cast<char>(Below(256)); };
    switch (Below(11)) {
        case 0:  // erase bytes
            if (size > 0) {
                const std::size_t at = Below(size);
                data.erase(at, 1 + Below(std::min<std::size_t>(size - at, 16)));
                return;
            }
            break;
        case 1:  // insert a byte
            if (room > 0) {
                data.insert(Below(size + 1), 1, anyByte());
                return;
            }
            break;
        case 2:  // insert a byte repeated
            if (room > 0) {
                const std::size_t count = 1 + Below(std::min<std::size_t>(room, 128));
                // A byte of the input itself half the time: a longer run of blanks or digits.
                const char byte = size > 0 && Below(2) == 0 ? data[Below(size)] : anyByte();
                data.insert(Below(size + 1), count, byte);
                return;
            }
            break;
        case 3:  // change a byte
            if (size > 0) {
                data[Below(size)] = anyByte();
                return;
            }
            break;
        case 4:  // flip a bit
            if (size > 0) {
                data[Below(size)] ^= static_cast<char>(1U << Below(8));
                return;
            }
            break;
        case 5:  // shuffle a few bytes
            if (size > 1) {
                const std::size_t at = Below(size);
                const std::size_t length = 1 + Below(std::min<std::size_t>(size - at, 8));
                for (std::size_t i = length; i > 1; --i) {
                    std::swap(data[at + i - 1], data[at + Below(i)]);
                }
                return;
            }
            break;
        case 6: {  // change a number written in the text
            const std::size_t from = Below(size);
            const std::size_t digit = data.find_first_of("0123456789", from);
            if (digit != std::string::npos) {
                std::size_t end = digit;
                while (end < size && data[end] >= '0' && data[end] <= '9') {
                    ++end;
                }
                std::uint64_t value = 0;
                for (std::size_t i = digit; i < end && i < digit + 18; ++i) {
                    value = value * 10 + static_cast<std::uint64_t>(data[i] - '0');
                }
                switch (Below(4)) {
                    case 0:
                        ++value;
                        break;
                    case 1:
                        --value;
                        break;
                    case 2:
                        value /= 2;
                        break;
                    default:
                        value = Random() % 100000;
                        break;
                }
                data.replace(digit, end - digit, std::to_string(value));
                return;
            }
            break;
        }
        case 7:  // change a binary integer: a length or a count of a header
            if (size >= 4) {
                const std::size_t width = std::array<std::size_t, 3>{1, 2, 4}[Below(3)];
                const std::size_t at = Below(size - width + 1);
                std::uint32_t value = 0;
                for (std::size_t i = 0; i < width; ++i) {
                    value |= static_cast<std::uint32_t>(static_cast<unsigned char>(data[at + i]))
                             << (8 * i);
                }
                switch (Below(4)) {
                    case 0:
                        value += 1 + static_cast<std::uint32_t>(Below(16));
                        break;
                    case 1:
                        value -= 1 + static_cast<std::uint32_t>(Below(16));
                        break;
                    case 2:
                        value = static_cast<std::uint32_t>(size - Below(8));
                        break;
                    default:
                        value = std::array<std::uint32_t, 4>{0, 0x7FFFFFFF, 0x80000000,
                                                             0xFFFFFFFF}[Below(4)];
                        break;
                }
                for (std::size_t i = 0; i < width; ++i) {
                    data[at + i] = static_cast<char>((value >> (8 * i)) & 0xFF);
                }
                return;
            }
            break;
        case 8:  // copy a part of the input over another place or into it
            if (size > 1) {
                const std::size_t from = Below(size);
                const std::size_t length = 1 + Below(std::min<std::size_t>(size - from, 64));
                const std::string part = data.substr(from, length);
                if (Below(2) == 0 && length <= room) {
                    data.insert(Below(size + 1), part);
                } else {
                    const std::size_t to = Below(size - length + 1);
                    data.replace(to, length, part);
                }
                return;
            }
            break;
        case 9: {  // splice: the start of this input, the end of another seed
            const std::string_view other = AnySeed();
            const std::size_t cut = Below(size + 1);
            const std::size_t otherCut = Below(other.size() + 1);
            std::string spliced = data.substr(0, cut);
            spliced.append(other.substr(otherCut));
            if (spliced.size() <= std::max(maxSize_, size)) {
                data = std::move(spliced);
                return;
            }
            break;
        }
        default: {  // a word of the dictionary, inserted or written over
            const std::string& word = dictionary_[Below(dictionary_.size())];
            if (Below(2) == 0 && word.size() <= room) {
                data.insert(Below(size + 1), word);
                return;
            }
            if (word.size() <= size) {
                data.replace(Below(size - word.size() + 1), word.size(), word);
                return;
            }
            break;
        }
    }
    // The mutation chosen could not change this input: a byte inserted or changed instead.
    if (room > 0) {
        data.insert(Below(size + 1), 1, anyByte());
    } else if (size > 0) {
        data[Below(size)] = anyByte();
    }
}

}  // namespace stadivox::fuzz
