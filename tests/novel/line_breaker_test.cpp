#include "novel/line_breaker.h"

#include <gtest/gtest.h>

#include <climits>
#include <string>

#include "platform/text_encoding.h"

namespace {

std::string Sjis(const char* utf8) {
    std::string out;
    EXPECT_TRUE(platform::Utf8ToCp932(utf8, &out)) << utf8;
    return out;
}

struct BreakCase {
    int extra;
    const char* input;     // UTF-8
    const char* expected;  // UTF-8, every line followed by a line feed
};

TEST(LineBreaker, BreaksByTheKinsokuRules) {
    const BreakCase cases[] = {
        {1, "あいうえおかきくけこ", "あいうえ\nおかきく\nけこ\n"},
        {1, "あいうえ。かきく", "あいうえ。\nかきく\n"},          // full stop hangs
        {1, "あいうえ。」かき", "あいうえ。\n」かき\n"},          // hang limit reached
        {2, "あいうえ。」かき", "あいうえ。」\nかき\n"},          // both hang
        {1, "あいう「えお", "あいう\n「えお\n"},                  // bracket moves down
        {1, "あいう「", "あいう\n「\n"},                          // even as the last char
        {1, "あいa「う", "あいa「う\n"},                          // fits: stays
        {1, "あいうabc", "あいうab\nc\n"},                        // half-width counts 1
        {1, "あい\n。う", "あい。\nう\n"},                        // hangs after a line feed
        {1, "あいうえ\nかき", "あいうえ\n\nかき\n"},              // kept line feed
        {1, "あいうえおかきa\nく", "あいうえ\nおかきa\n\nく\n"},  // line feed reaches W
        {1, "。あい", "。あい\n"},                                // stays at the start
        {1, "あいうえ)", "あいうえ)\n"},                          // half-width paren hangs
        {1, "あいうえ）", "あいうえ\n）\n"},                      // full-width does not
        {1, "", ""},
    };
    for (const auto& c : cases) {
        LineBreaker breaker;
        breaker.SetWidth(4, c.extra);
        EXPECT_EQ(breaker.Format(Sjis(c.input)), Sjis(c.expected))
            << c.input << " extra " << c.extra;
    }
}

TEST(LineBreaker, KeepsTheLinesOfTheLastFormat) {
    LineBreaker breaker;
    breaker.SetWidth(4, 1);
    breaker.Format(Sjis("あいうえおかきくけこ"));
    breaker.Format(Sjis("あいうえ。かきく"));
    ASSERT_EQ(breaker.Lines().size(), 2u);
    EXPECT_EQ(breaker.Lines()[0], Sjis("あいうえ。"));
    EXPECT_EQ(breaker.Lines()[1], Sjis("かきく"));
}

TEST(LineBreaker, LoneLeadByteAtTheEndIsOneByte) {
    LineBreaker breaker;
    breaker.SetWidth(4, 1);
    const std::string text = Sjis("あい") + "\x82";
    EXPECT_EQ(breaker.Format(text), text + "\n");

    std::size_t position = 4;
    std::string character;
    EXPECT_EQ(LineBreaker::NextChar(text, &position, &character), 1);
    EXPECT_EQ(character, "\x82");
    EXPECT_EQ(position, 5u);
    EXPECT_EQ(LineBreaker::NextChar(text, &position, &character), 0);
    EXPECT_TRUE(character.empty());
}

TEST(LineBreaker, WithoutAWidthBreaksOnlyAtLineFeeds) {
    LineBreaker breaker;
    const std::string long_line(3000, 'a');
    EXPECT_EQ(breaker.Format(long_line + "\n" + Sjis("あ")), long_line + "\n" + Sjis("あ\n"));
}

TEST(LineBreaker, HugeWidthsDoNotOverflow) {
    LineBreaker breaker;
    breaker.SetWidth(INT_MAX, INT_MAX);
    EXPECT_EQ(breaker.Format(Sjis("あいうえ")), Sjis("あいうえ\n"));
    breaker.SetWidth(1, INT_MAX);
    // W = 2, and the hang limit is far above any line: every full stop hangs.
    EXPECT_EQ(breaker.Format(Sjis("あ。。。い")), Sjis("あ。。。\nい\n"));
}

TEST(LineBreaker, SetsMatchWholeCharactersOnly) {
    LineBreaker breaker;
    EXPECT_EQ(breaker.IsNoStart(Sjis("。")), 1);
    EXPECT_EQ(breaker.IsNoStart(")"), 1);
    EXPECT_EQ(breaker.IsNoStart(Sjis("）")), 0);
    EXPECT_EQ(breaker.IsNoStart("\x81"), 0);  // a lead byte alone is no member
    EXPECT_EQ(breaker.IsNoEnd(Sjis("「")), 1);
    EXPECT_EQ(breaker.IsNoEnd(Sjis("＜")), 1);
    EXPECT_EQ(breaker.IsNoEnd(Sjis("」")), 0);
}

TEST(LineBreaker, OneBreakerForTheProcess) {
    LineBreaker* breaker = GetLineBreaker();
    ASSERT_NE(breaker, nullptr);
    EXPECT_EQ(GetLineBreaker(), breaker);
}

}  // namespace
