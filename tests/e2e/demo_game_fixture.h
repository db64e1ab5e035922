// The demo game played headless through velmora-replay in a folder of its own, which keeps
// its cfg.cfg from one run to the next; the final-state dump is read back by key.
#pragma once

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "e2e/program_runner.h"
#include "platform/d3dx/image_decoder.h"

namespace demo_test {

struct Rgb {
    int r, g, b;
};

inline Rgb PixelAt(const platform::DecodedImage& image, int x, int y) {
    const std::uint32_t c = image.pixels[static_cast<std::size_t>(y) * image.width + x];
    return {static_cast<int>((c >> 16) & 0xFF), static_cast<int>((c >> 8) & 0xFF),
            static_cast<int>(c & 0xFF)};
}

}  // namespace demo_test

class DemoGameTest : public ::testing::Test {
  protected:
    // Plays the game in a folder of its own with the input script; the dump is kept.
    e2e::ProgramResult Play(const std::string& input, const std::vector<std::string>& extra) {
        e2e::InstallProgram("demo.adf", game_);
        game_.Write("input.txt", input);
        std::vector<std::string> args = {"--game",  game_.Path(),
                                         "--input", game_.File("input.txt"),
                                         "--dump",  game_.File("dump.json")};
        args.insert(args.end(), extra.begin(), extra.end());
        return e2e::Run(e2e::BuiltProgram("velmora-replay"), args, {}, temp_.Path(), 60000);
    }
    // The text of the dump between "key": and the end of its value's line.
    std::string Dumped(const std::string& key) const {
        const std::string dump = game_.Read("dump.json");
        const std::size_t at = dump.find("\"" + key + "\": ");
        if (at == std::string::npos) return "";
        const std::size_t from = at + key.size() + 4;
        return dump.substr(from, dump.find('\n', from) - from);
    }
    // A screenshot the run wrote into the game's folder, 640 x 480; false when it is not one.
    bool LoadShot(const std::string& name, platform::DecodedImage* image) const {
        const std::string bytes = game_.Read(name);
        return platform::DecodeImage(bytes.data(), bytes.size(), false, image) &&
               image->width == 640 && image->height == 480;
    }
    int FirstGameVariable() const { return std::atoi(Dumped("game_variables").c_str() + 1); }
    // Every game variable of the dump, in order.
    std::vector<int> GameVariables() const {
        std::vector<int> values;
        const std::string list = Dumped("game_variables");
        for (const char* p = list.c_str() + 1; *p && *p != ']';) {
            char* end = nullptr;
            values.push_back(static_cast<int>(std::strtol(p, &end, 10)));
            if (end == p) break;
            p = *end == ',' ? end + 1 : end;
        }
        return values;
    }

    e2e::ScratchFolder game_, temp_;
};
