#pragma once

#include <string>
#include <vector>

#include "core/file_system.h"

namespace stadivox::test {

struct ProgramRun {
    int status = -1;     // the exit status; -1 when the program could not run or was killed
    std::string output;  // standard output and error together, as the program wrote them
};

// Runs a program as a script runs it: each argument (UTF-8) reaches it as it is, whatever
// characters it holds; no terminal, nothing on standard input.
ProgramRun RunProgram(const fs::path& program, const std::vector<std::string>& arguments);

}  // namespace stadivox::test
