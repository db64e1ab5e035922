// --input FILE: an input script injected through the host seam before the first frame.
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "velmora_replay/input_script.h"
#include "velmora_replay/replay_options.h"

namespace {

// Registers the --input option and a before-run hook at static initialisation; `actions` is the
// state they share. The option's handler reads and parses the script into it, and the hook hands
// the list to the host seam. Without --input the list stays empty and the hook succeeds with
// nothing to inject.
std::vector<replay::InputAction> actions;

replay::ReplayOption input_option({"--input", "FILE",
                                   std::string("inject the input script FILE\n") +
                                       replay::kInputScriptHelp,
                                   [](const std::string& value, std::string* error) {
                                       std::ifstream file(value, std::ios::binary);
                                       if (!file) {
                                           *error = "--input: cannot read " + value;
                                           return false;
                                       }
                                       std::ostringstream text;
                                       text << file.rdbuf();
                                       if (!replay::ParseInputScript(text.str(), &actions, error)) {
                                           *error = "--input " + value + ": " + *error;
                                           return false;
                                       }
                                       return true;
                                   }});

const bool hooked = [] {
    replay::AddBeforeRun([](std::string* error) {
        if (replay::InjectInputActions(actions, error)) return true;
        *error = "--input: " + *error;
        return false;
    });
    return true;
}();

}  // namespace
