// The demo game starts and quits as usual whatever skinning shader files lie beside it:
// valid token streams, garbage, empty files or none.
#include <gtest/gtest.h>

#include <cstdint>
#include <initializer_list>
#include <string>

#include "e2e/demo_game_fixture.h"

namespace {

std::string Tokens(std::initializer_list<std::uint32_t> tokens) {
    std::string bytes;
    for (std::uint32_t t : tokens) {
        for (int i = 0; i < 4; ++i) bytes.push_back(static_cast<char>(t >> (8 * i)));
    }
    return bytes;
}

TEST_F(DemoGameTest, StartUpSurvivesValidGarbageAndMissingSkinningShaders) {
    const std::string valid = Tokens({0xFFFE0101u, 0x00000001u, 0x0000FFFFu});
    game_.Write("VS_Bone1Anime.vso", valid);
    game_.Write("VS_Bone2Anime.vso", valid);
    game_.Write("VS_Bone3Anime.vso", "not a shader");
    game_.Write("VS_Bone4Anime.vso", "");
    game_.Write("VS_Bone1ToonAnime.vso", Tokens({0xFFFE0101u, 0x00000001u}));  // no end token
    game_.Write("VS_Bone2ToonAnime.vso", valid);
    const e2e::ProgramResult result = Play(
        "240 move 320 420\n250 press mouse left\n251 release mouse left\n", {"--frames", "600"});
    ASSERT_EQ(result.exit_code, 0) << result.out << result.err;
    EXPECT_EQ(Dumped("frames"), "251,");
    EXPECT_EQ(Dumped("fatal_error"), "null,");
}

}  // namespace
