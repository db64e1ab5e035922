// The option registry of velmora-replay. Each option lives in its own file and registers
// itself with a static ReplayOption, so adding one (an input script, screenshots, audio capture,
// a state dump) touches no other file. Run hooks let an option act once the engine is set up
// (before the first frame) and once it has returned.
#pragma once

#include <functional>
#include <string>

namespace replay {

struct Option {
    std::string name;        // "--frames"
    std::string value_name;  // "N"; empty for a flag without a value
    std::string help;
    // Applies the value; false with *error set refuses the command line.
    std::function<bool(const std::string& value, std::string* error)> apply;
};

class ReplayOption {
  public:
    explicit ReplayOption(Option option);
};

// Called after every option was applied, just before the engine starts; false with *error set
// ends the run before it began.
void AddBeforeRun(std::function<bool(std::string* error)> hook);
// Called after the engine returned, with its exit code; a nonzero answer becomes the exit code
// when the engine itself ended with 0.
void AddAfterRun(std::function<int(int exit_code)> hook);

bool ParseArguments(int argc, char** argv, std::string* error);
bool RunBeforeHooks(std::string* error);
int RunAfterHooks(int exit_code);
std::string Usage();

}  // namespace replay
