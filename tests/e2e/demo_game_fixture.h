// The demo game played headless through velmora-replay in a folder of its own, which keeps
// its cfg.cfg from one run to the next; the final-state dump is read back by key.
#pragma once

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "e2e/program_runner.h"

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
    int FirstGameVariable() const { return std::atoi(Dumped("game_variables").c_str() + 1); }

    e2e::ScratchFolder game_, temp_;
};
