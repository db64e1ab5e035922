/*
 * Checks conversion between UTF-8 and code page 932 both ways, and the lead-byte test that tells
 * where a two-byte character starts. Good text must survive the round trip unchanged. Bad text
 * makes the conversion to CP932 return false, while the conversion to UTF-8 carries on and puts in
 * U+FFFD, the bytes EF BF BD.
 */
#include "platform/text_encoding.h"

#include <gtest/gtest.h>

namespace {

struct RoundTrip {
    const char* utf8;
    const char* cp932;
};

TEST(TextEncoding, ConvertsBothWays) {
    const RoundTrip cases[] = {
        {"", ""},
        {"abc", "abc"},
        {"エラー", "\x83\x47\x83\x89\x81\x5B"},
        {"ＭＳ ゴシック", "\x82\x6C\x82\x72\x20\x83\x53\x83\x56\x83\x62\x83\x4E"},
        {"表", "\x95\x5C"},  // trail byte 0x5C, the backslash code
        {"ｱ", "\xB1"},       // half-width katakana is one byte
    };
    for (const auto& c : cases) {
        std::string sjis;
        EXPECT_TRUE(platform::Utf8ToCp932(c.utf8, &sjis)) << c.utf8;
        EXPECT_EQ(sjis, c.cp932) << c.utf8;
        EXPECT_EQ(platform::Cp932ToUtf8(c.cp932), c.utf8) << c.utf8;
    }
}

TEST(TextEncoding, BadInputIsRefusedOrReplaced) {
    std::string out;
    EXPECT_FALSE(platform::Utf8ToCp932("\xF0\x9F\x98\x80", &out));  // no CP932 form
    EXPECT_FALSE(platform::Utf8ToCp932("a\xC3", &out));             // cut UTF-8
    // The part before the fault is still delivered although the call failed.
    EXPECT_EQ(out, "a");
    EXPECT_EQ(platform::Cp932ToUtf8("a\x81"), "a\xEF\xBF\xBD");  // lone lead byte at the end
    // One mark replaces both bytes; if just the lead were consumed, 0x40 would appear as '@'
    // before the z.
    EXPECT_EQ(platform::Cp932ToUtf8("\x85\x40z"), "\xEF\xBF\xBDz");  // unassigned pair
}

TEST(TextEncoding, LeadByteRanges) {
    EXPECT_FALSE(platform::IsCp932LeadByte(0x80));
    EXPECT_TRUE(platform::IsCp932LeadByte(0x81));
    EXPECT_TRUE(platform::IsCp932LeadByte(0x9F));
    // The gap between the two lead ranges holds half-width katakana such as 0xB1, which are single
    // bytes.
    EXPECT_FALSE(platform::IsCp932LeadByte(0xA0));
    EXPECT_FALSE(platform::IsCp932LeadByte(0xDF));
    EXPECT_TRUE(platform::IsCp932LeadByte(0xE0));
    EXPECT_TRUE(platform::IsCp932LeadByte(0xFC));
    EXPECT_FALSE(platform::IsCp932LeadByte(0xFD));
}

}  // namespace
