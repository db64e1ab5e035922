// The input-script format of velmora-replay.
#include "velmora_replay/input_script.h"

#include <charconv>

#include "platform/host_seam.h"

namespace replay {

// Turns script text into a list of InputAction and later feeds that list to the host seam.
// ParseInputScript cuts the text into lines and strips comments; ParseLine then consumes each line
// word by word from the front, through NextWord and ParseNumber. InjectInputActions is a separate
// step over the finished list.
const char kInputScriptHelp[] =
    "Input script (--input FILE): one action per line, '#' starts a comment.\n"
    "  FRAME move X Y               move the pointer to client point (X, Y)\n"
    "  FRAME press mouse BUTTON     press a mouse button: left, right, middle or extra\n"
    "  FRAME release mouse BUTTON   release it\n"
    "  FRAME press key NAME         press a key, by its SDL name: Return, Space, Left Shift,\n"
    "                               Right Ctrl, Keypad Enter, Up, Down, Left, Right, A, ...\n"
    "  FRAME release key NAME       release it\n"
    "FRAME counts from 1; the action is seen by that frame's input snapshot. A press and a\n"
    "release in the same frame make one quick click: down in that frame, up in the next.\n"
    "Example:\n"
    "  30 move 320 400\n"
    "  31 press mouse left\n"
    "  32 release mouse left\n";

namespace {

// The '\r' matters because lines are split at '\n' alone: without it a CRLF file would leave a
// stray character on the last word. The result is a view into the caller's text, not a copy.
std::string_view Trim(std::string_view s) {
    const auto first = s.find_first_not_of(" \t\r");
    if (first == std::string_view::npos) return {};
    const auto last = s.find_last_not_of(" \t\r");
    return s.substr(first, last - first + 1);
}

// Takes the next space-separated word off the front of s.
std::string_view NextWord(std::string_view& s) {
    s = Trim(s);
    // At the end of the line this gives an empty word, which the callers reject as a missing
    // field.
    const auto end = s.find_first_of(" \t");
    std::string_view word = s.substr(0, end);
    s = end == std::string_view::npos ? std::string_view{} : s.substr(end);
    return word;
}

// The whole word must be a number that fits T: "12a" and an overflowing value both fail. A minus
// sign is accepted for the signed X and Y but not for the unsigned frame.
template <typename T>
bool ParseNumber(std::string_view word, T* value) {
    if (word.empty()) return false;
    const auto [end, ec] = std::from_chars(word.data(), word.data() + word.size(), *value);
    return ec == std::errc() && end == word.data() + word.size();
}

// The position in kNames is the button number stored in InputAction::button, so the order must
// match the numbering given there.
int ButtonByName(std::string_view name) {
    constexpr std::string_view kNames[] = {"left", "right", "middle", "extra"};
    for (int i = 0; i < 4; ++i) {
        if (name == kNames[i]) return i;
    }
    return -1;
}

// "" when the line is good, else what is wrong with it.
std::string ParseLine(std::string_view line, InputAction* action) {
    std::string_view rest = line;
    if (!ParseNumber(NextWord(rest), &action->frame) || action->frame == 0) {
        return "expected a frame number from 1";
    }
    const std::string_view verb = NextWord(rest);
    if (verb == "move") {
        action->kind = InputAction::Kind::kMove;
        if (!ParseNumber(NextWord(rest), &action->x) || !ParseNumber(NextWord(rest), &action->y)) {
            return "move needs two integers X Y";
        }
        if (!Trim(rest).empty()) return "unexpected text after move X Y";
        return "";
    }
    if (verb != "press" && verb != "release") return "expected move, press or release";
    action->down = verb == "press";
    const std::string_view device = NextWord(rest);
    // The name is all that remains of the line, because key names may hold spaces: "31 press key
    // Left Shift" leaves "Left Shift". For a mouse button, extra words make the name match
    // nothing.
    const std::string_view name = Trim(rest);
    if (device == "mouse") {
        action->kind = InputAction::Kind::kButton;
        action->button = ButtonByName(name);
        if (action->button < 0) return "mouse button must be left, right, middle or extra";
        return "";
    }
    if (device == "key") {
        action->kind = InputAction::Kind::kKey;
        if (name.empty()) return "key needs a name";
        action->key = std::string(name);
        return "";
    }
    return "expected mouse or key after " + std::string(verb);
}

}  // namespace

bool ParseInputScript(std::string_view text, std::vector<InputAction>* actions,
                      std::string* error) {
    actions->clear();
    int number = 0;
    while (!text.empty()) {
        const auto end = text.find('\n');
        std::string_view line = text.substr(0, end);
        text = end == std::string_view::npos ? std::string_view{} : text.substr(end + 1);
        // Counted before blank and comment lines are skipped, so error messages give the line's
        // real place in the file.
        ++number;
        // The cut is made at the first '#' anywhere in the line, so no key name can contain one.
        line = Trim(line.substr(0, line.find('#')));
        if (line.empty()) continue;
        InputAction action;
        const std::string problem = ParseLine(line, &action);
        if (!problem.empty()) {
            *error = "line " + std::to_string(number) + ": " + problem;
            return false;
        }
        actions->push_back(std::move(action));
    }
    return true;
}

bool InjectInputActions(const std::vector<InputAction>& actions, std::string* error) {
    for (const InputAction& a : actions) {
        switch (a.kind) {
            case InputAction::Kind::kMove:
                platform::host::InjectMouseMove(a.frame, a.x, a.y);
                break;
            case InputAction::Kind::kButton:
                platform::host::InjectMouseButton(a.frame, a.button, a.down);
                break;
            case InputAction::Kind::kKey:
                // Key names are checked only here, so when one is unknown the actions before it
                // have already been injected.
                if (!platform::host::InjectKey(a.frame, a.key, a.down)) {
                    *error = "unknown key name \"" + a.key + "\"";
                    return false;
                }
                break;
        }
    }
    return true;
}

}  // namespace replay
