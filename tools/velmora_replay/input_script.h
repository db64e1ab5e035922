// Input scripts of velmora-replay: pointer moves, mouse buttons and keys at given frames,
// injected through the host seam so the engine reads them as real input.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace replay {

struct InputAction {
    enum class Kind { kMove, kButton, kKey };
    std::uint64_t frame = 0;
    Kind kind = Kind::kMove;
    int x = 0, y = 0;   // kMove
    int button = 0;     // kButton: 0 left, 1 right, 2 middle, 3 extra
    std::string key;    // kKey: the key's name
    bool down = false;  // kButton, kKey
};

// The text of the script format, for --help.
extern const char kInputScriptHelp[];

// Parses a whole script. False with *error = "line N: ..." at the first bad line; key names
// are checked when the actions are injected.
bool ParseInputScript(std::string_view text, std::vector<InputAction>* actions, std::string* error);

// Injects every action at its frame. False with *error naming the first unknown key.
bool InjectInputActions(const std::vector<InputAction>& actions, std::string* error);

}  // namespace replay
