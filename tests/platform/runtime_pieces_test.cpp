/*
 * Pins exact results of the platform layer's C runtime, string table and COM calls. The random
 * generator and the COM counter keep state between calls, so the order of calls within those two
 * tests is part of what they check. Message texts are compared after conversion from CP932 to
 * UTF-8.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "platform/ms_crt.h"
#include "platform/text_encoding.h"
#include "platform/win_com.h"
#include "platform/win_resource.h"

namespace {

TEST(MsCrt, RandFollowsTheRuntimeGenerator) {
    msvcrt::srand(1);
    const int expected[] = {41, 18467, 6334, 26500, 19169};
    for (int value : expected) EXPECT_EQ(msvcrt::rand(), value);
    // Seed 0 makes the next state 0 * 214013 + 2531011, whose bits from 16 up give 38.
    msvcrt::srand(0);
    EXPECT_EQ(msvcrt::rand(), 38);
}

TEST(MsCrt, LeadByteTableOfCodePage932) {
    for (unsigned c = 0; c < 0x100; ++c) {
        bool lead = (c >= 0x81 && c <= 0x9F) || (c >= 0xE0 && c <= 0xFC);
        EXPECT_EQ(msvcrt::_ismbblead(c), lead ? 1 : 0) << c;
    }
    // The low byte 0x81 is a lead byte, so the argument must not be cut to eight bits.
    EXPECT_EQ(msvcrt::_ismbblead(0x181), 0);
}

TEST(StringTable, NineShiftJisMessages) {
    char buffer[1024];
    EXPECT_EQ(LoadStringA(nullptr, 0, buffer, sizeof buffer), 0);
    EXPECT_STREQ(buffer, "");
    EXPECT_EQ(LoadStringA(nullptr, 10, buffer, sizeof buffer), 0);
    for (UINT id = 1; id <= 9; ++id) EXPECT_GT(LoadStringA(nullptr, id, buffer, sizeof buffer), 0);
    int length = LoadStringA(nullptr, 8, buffer, sizeof buffer);
    // Built from the returned length, so a wrong count changes the text.
    EXPECT_EQ(platform::Cp932ToUtf8(std::string(buffer, length)),
              "現在の画面モードではこのソフトは動作しません。設定を変更して再度起動してください");
    LoadStringA(nullptr, 2, buffer, sizeof buffer);
    EXPECT_EQ(platform::Cp932ToUtf8(buffer),
              "このソフトは24bitModeでは動作しません。\n設定を変更して、再度実行してください");
    // A short buffer keeps the terminator.
    EXPECT_EQ(LoadStringA(nullptr, 9, buffer, 6), 5);
    EXPECT_STREQ(buffer, "Direc");
}

TEST(Com, InitialisationOnlyCounts) {
    EXPECT_EQ(CoInitialize(nullptr), S_OK);
    EXPECT_EQ(CoInitialize(nullptr), S_FALSE);
    CoUninitialize();
    CoUninitialize();
    CoUninitialize();  // one too many is harmless
    // S_OK again shows that the extra call did not push the count below zero.
    EXPECT_EQ(CoInitialize(nullptr), S_OK);
    CoUninitialize();
}

}  // namespace
