#pragma once

#include <string>

#include "core/file_system.h"

namespace stadivox::test {

// A file of the synthesised audio corpus that the test run makes (tests/fixtures).
inline std::string CorpusFile(const std::string& name) {
    return STADIVOX_AUDIO_CORPUS "/" + name;
}

}  // namespace stadivox::test
