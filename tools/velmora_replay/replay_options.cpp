/*
 * Collects the options and run hooks that other files register during static initialization, then
 * serves them to main. ParseArguments matches the command line against the registry and lets the
 * apply function of each option it finds take the value; RunBeforeHooks and RunAfterHooks later
 * call the hooks on either side of the engine run. The three lists are shared by all registering
 * files and are walked in registration order, except in Usage, which sorts a copy.
 */
#include "velmora_replay/replay_options.h"

#include <algorithm>
#include <vector>

namespace replay {

namespace {

// A function-local static is built on first use, so a static ReplayOption in another file can
// register in whatever order the files are initialized; a plain global might not be constructed
// yet.
std::vector<Option>& Options() {
    static std::vector<Option> options;
    return options;
}

std::vector<std::function<bool(std::string*)>>& BeforeHooks() {
    static std::vector<std::function<bool(std::string*)>> hooks;
    return hooks;
}

std::vector<std::function<int(int)>>& AfterHooks() {
    static std::vector<std::function<int(int)>> hooks;
    return hooks;
}

}  // namespace

ReplayOption::ReplayOption(Option option) {
    Options().push_back(std::move(option));
}

void AddBeforeRun(std::function<bool(std::string*)> hook) {
    BeforeHooks().push_back(std::move(hook));
}

void AddAfterRun(std::function<int(int)> hook) {
    AfterHooks().push_back(std::move(hook));
}

bool ParseArguments(int argc, char** argv, std::string* error) {
    for (int i = 1; i < argc; ++i) {
        std::string argument = argv[i];
        std::string value;
        bool inline_value = false;
        if (auto equals = argument.find('=');
            argument.rfind("--", 0) == 0 && equals != std::string::npos) {
            // The first '=' splits, so --shot=5:a=b.png gives --shot and 5:a=b.png.
            value = argument.substr(equals + 1);
            argument.resize(equals);
            inline_value = true;
        }
        auto option = std::find_if(Options().begin(), Options().end(),
                                   [&](const Option& o) { return o.name == argument; });
        if (option == Options().end()) {
            *error = "unknown option " + argument;
            return false;
        }
        if (!option->value_name.empty() && !inline_value) {
            if (i + 1 >= argc) {
                *error = argument + " needs " + option->value_name;
                return false;
            }
            value = argv[++i];
        } else if (option->value_name.empty() && inline_value) {
            *error = argument + " takes no value";
            return false;
        }
        if (!option->apply(value, error)) {
            if (error->empty()) *error = "bad value for " + argument;
            return false;
        }
    }
    return true;
}

bool RunBeforeHooks(std::string* error) {
    for (auto& hook : BeforeHooks()) {
        if (!hook(error)) return false;
    }
    return true;
}

int RunAfterHooks(int exit_code) {
    int result = exit_code;
    for (auto& hook : AfterHooks()) {
        // Hooks get the engine's own code, not the running result, and all of them run even after
        // one fails. With engine code 0 and answers 0, 1, 2 the result is 1.
        int code = hook(exit_code);
        if (result == 0 && code != 0) result = code;
    }
    return result;
}

std::string Usage() {
    std::vector<Option> sorted = Options();
    std::sort(sorted.begin(), sorted.end(),
              [](const Option& a, const Option& b) { return a.name < b.name; });
    std::string text = "usage: velmora-replay [options]\n";
    for (const Option& option : sorted) {
        std::string head = "  " + option.name;
        if (!option.value_name.empty()) head += " " + option.value_name;
        if (head.size() < 24) head.resize(24, ' ');
        text += head + " " + option.help + "\n";
    }
    return text;
}

}  // namespace replay
