#pragma once

namespace stadivox::audio {

// Whether the libmpg123 this process runs with is the release series the program was validated
// against (1.31: interface 47, library revision 0). A header only tells what the program was
// built with; a shared library can be replaced after that.
bool LinkedLibraryIsValidated();

}  // namespace stadivox::audio
