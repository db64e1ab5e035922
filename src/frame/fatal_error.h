// The fatal-error record: the last text and code given to FatalError, shown once in the error
// box of the close path after every device is down.
#pragma once

#include <cstdint>
#include <string>

// Records the error (replacing an earlier one) and requests the close.
void FatalError(const std::string& text, int32_t code);

struct FatalErrorRecord {
    std::string text;
    int32_t pending = 0;
    int32_t code = 0;
};
const FatalErrorRecord& GetFatalError();
// Forgets the record, for another run in the same process (tests).
void ClearFatalError();
// The box text: the text, then "\n\nError Code [", the code and "]".
std::string FatalErrorBoxText();
