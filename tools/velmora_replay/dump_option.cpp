// --dump FILE.json: at exit, the frames run, the fatal error if any, the game variables of the
// current game state, the configuration integers by name, the flag arrays and the story as the
// last frame with a message window left it. The settings are read back from the cfg.cfg the
// engine wrote on its way out.
#include <cstdint>
#include <cstdio>
#include <string>

#include "archive/paths.h"
#include "frame/fatal_error.h"
#include "novel/avg_vcp_manager.h"
#include "novel/message_window.h"
#include "platform/host_seam.h"
#include "platform/text_encoding.h"
#include "render2d/render_queue.h"
#include "save/chunk_store.h"
#include "save/data_chunk.h"
#include "save/save_context.h"
#include "save/system_data.h"
#include "save/system_flags.h"
#include "script/novel_file_mgr_info.h"
#include "script/script_tables.h"
#include "velmora_replay/replay_options.h"

namespace {

std::string dump_file;

// A JSON string of engine text: Shift-JIS turned into UTF-8, with quotes, backslashes and
// control characters escaped.
std::string Quote(const std::string& cp932) {
    std::string out = "\"";
    for (unsigned char c : platform::Cp932ToUtf8(cp932)) {
        if (c == '"' || c == '\\') {
            out += '\\';
            out += static_cast<char>(c);
        } else if (c == '\n') {
            out += "\\n";
        } else if (c < 0x20 || c == 0x7F) {
            char escaped[8];
            std::snprintf(escaped, sizeof escaped, "\\u%04x", c);
            out += escaped;
        } else {
            out += static_cast<char>(c);
        }
    }
    return out + "\"";
}

// The story as the last frame with a window showed it; the window is gone by the time the
// dump is written.
struct StoryState {
    bool window = false;
    std::string file;
    std::int32_t state = -1;
    std::int32_t mode = 0;
    std::int32_t play_mode = 0;
    std::int32_t history = 0;
    std::string name;
    std::string text;
};
StoryState last_story;

const char* WindowStateName(std::int32_t state) {
    static const char* const kNames[] = {"running", "wait_click", "wait_frames", "choices",
                                         "map",     "skip_auto",  "typing",      "hidden"};
    return state >= 0 && state < 8 ? kNames[state] : "none";
}

void CaptureStory() {
    // A closed window waits to be deleted; what it showed last was taken while it lived.
    const MessageWindow* window = CurrentMessageWindow();
    if (!window || !window->IsAlive()) return;
    ScriptFrame* top = CurrentNovelFiles().Top();
    last_story.window = true;
    last_story.file = top ? top->Name() : std::string();
    last_story.state = window->State();
    last_story.mode = window->ModeByte();
    last_story.play_mode = window->PlayMode();
    last_story.history = CurrentAVGState().MessageCount();
    // The boxes' texts are what the screen shows: the typed line, or a backlog entry.
    const TextCanvas* canvas = GetRenderQueue()->Canvas(0);
    const TextBox* name = canvas ? canvas->Box(window->NameBox()) : nullptr;
    const TextBox* text = canvas ? canvas->Box(window->MessageBox()) : nullptr;
    last_story.name = name ? name->text : std::string();
    last_story.text = text ? text->text : std::string();
}

std::string StoryJson() {
    if (!last_story.window) return "null";
    const StoryState& s = last_story;
    return "{\"file\": " + Quote(s.file) + ", \"window\": \"" + WindowStateName(s.state) +
           "\", \"mode\": " + std::to_string(s.mode) +
           ", \"play_mode\": " + std::to_string(s.play_mode) +
           ", \"history\": " + std::to_string(s.history) + ", \"name\": " + Quote(s.name) +
           ", \"text\": " + Quote(s.text) + "}";
}

std::int32_t ReadI32(const std::uint8_t* p) {
    return static_cast<std::int32_t>(
        static_cast<std::uint32_t>(p[0]) | static_cast<std::uint32_t>(p[1]) << 8 |
        static_cast<std::uint32_t>(p[2]) << 16 | static_cast<std::uint32_t>(p[3]) << 24);
}

std::string GameVariablesJson() {
    std::string out = "[";
    const std::int32_t* variables = GameStateNovelFiles[CurrentSaveContextIndex].GameVariables();
    const int count = variables ? GameVariableCount() : 0;
    for (int i = 0; i < count; ++i) {
        if (i) out += ",";
        out += std::to_string(variables[i]);
    }
    return out + "]";
}

// The configuration integers and the flag arrays (as the indices of the set flags).
void SettingsJson(std::string* config, std::string* flags) {
    ChunkStore store;
    store.SetProgramKey();
    *config = "{";
    *flags = "{";
    if (store.LoadFile(CombinePath(BaseDirectory, kSystemDataFile)) != 0) {
        *config += "}";
        *flags += "}";
        return;
    }
    bool first_config = true, first_flags = true;
    for (std::size_t i = 0; i < store.LooseBlockCount(); ++i) {
        const DataChunk& block = store.LooseBlock(i);
        const std::uint8_t* data = block.GetData();
        const std::uint32_t size = data ? block.DataSize() : 0;
        const std::string& name = block.GetName();
        if (name == kReadedFlagsBlock || name == kCGShowFlagsBlock) {
            std::string set = "[";
            for (std::uint32_t bit = 0; bit < size * 8; ++bit) {
                if (!(data[bit / 8] & (1u << (bit % 8)))) continue;
                if (set.size() > 1) set += ",";
                set += std::to_string(bit);
            }
            *flags += (first_flags ? "" : ",") + Quote(name) + ":" + set + "]";
            first_flags = false;
        } else if (size >= 4) {
            *config +=
                (first_config ? "" : ",") + Quote(name) + ":" + std::to_string(ReadI32(data));
            first_config = false;
        }
    }
    *config += "}";
    *flags += "}";
}

int WriteDump(int exit_code) {
    std::string config, flags;
    SettingsJson(&config, &flags);
    const FatalErrorRecord& fatal = GetFatalError();
    std::string json = "{\n";
    json += "  \"frames\": " + std::to_string(platform::host::FrameCount()) + ",\n";
    json += "  \"exit_code\": " + std::to_string(exit_code) + ",\n";
    json += "  \"fatal_error\": " +
            (fatal.pending ? "{\"text\": " + Quote(fatal.text) +
                                 ", \"code\": " + std::to_string(fatal.code) + "}"
                           : std::string("null")) +
            ",\n";
    json += "  \"game_variables\": " + GameVariablesJson() + ",\n";
    json += "  \"config\": " + config + ",\n";
    json += "  \"flags\": " + flags + ",\n";
    json += "  \"story\": " + StoryJson() + "\n}\n";
    std::FILE* file = std::fopen(dump_file.c_str(), "wb");
    if (!file) {
        std::fprintf(stderr, "velmora-replay: --dump: cannot write %s\n", dump_file.c_str());
        return 1;
    }
    const bool ok = std::fwrite(json.data(), 1, json.size(), file) == json.size();
    if (std::fclose(file) != 0 || !ok) {
        std::fprintf(stderr, "velmora-replay: --dump: cannot write %s\n", dump_file.c_str());
        return 1;
    }
    return 0;
}

replay::ReplayOption dump_option({"--dump", "FILE.json",
                                  "at exit write frames run, fatal error, game variables, "
                                  "configuration integers, flags and the story shown as JSON",
                                  [](const std::string& value, std::string* error) {
                                      if (value.empty()) {
                                          *error = "--dump wants a file name";
                                          return false;
                                      }
                                      dump_file = value;
                                      return true;
                                  }});

const bool hooked = [] {
    replay::AddBeforeRun([](std::string*) {
        if (!dump_file.empty()) platform::host::AddFrameHook([](std::uint64_t) { CaptureStory(); });
        return true;
    });
    replay::AddAfterRun([](int exit_code) { return dump_file.empty() ? 0 : WriteDump(exit_code); });
    return true;
}();

}  // namespace
