// Kinsoku line breaking over Shift-JIS bytes; see line_breaker.h.
#include "novel/line_breaker.h"

#include <limits>

#include "frame/singleton_holder.h"
#include "platform/text_encoding.h"

namespace {

// "),.>]}、。，？！＞」〕］｝〉》』】" in CP932.
constexpr char kNoStartChars[] =
    "\x29\x2C\x2E\x3E\x5D\x7D\x81\x41\x81\x42\x81\x43\x81\x48\x81\x49\x81\x84\x81\x76\x81\x6C"
    "\x81\x6E\x81\x70\x81\x72\x81\x74\x81\x78\x81\x7A";
// "([{<（「〔［｛〈《『【＜" in CP932.
constexpr char kNoEndChars[] =
    "\x28\x5B\x7B\x3C\x81\x69\x81\x75\x81\x6B\x81\x6D\x81\x6F\x81\x71\x81\x73\x81\x77\x81\x79"
    "\x81\x83";

// No line gets this wide, so until SetWidth is called only line feeds break the text.
constexpr std::int64_t kUnlimited = std::numeric_limits<std::int64_t>::max();

SingletonHolder<LineBreaker> line_breaker_holder;

}  // namespace

LineBreaker::LineBreaker() : width_(kUnlimited), hang_limit_(kUnlimited) {
    SetNoStartChars(kNoStartChars);
    SetNoEndChars(kNoEndChars);
}

void LineBreaker::SetWidth(int n, int extra) {
    // 64-bit, so that no script constant can overflow the doubled widths.
    width_ = 2 * static_cast<std::int64_t>(n);
    // SetWidth(20, 2) breaks at 40 bytes and lets a closing character hang on a line still shorter
    // than 44.
    hang_limit_ = 2 * (static_cast<std::int64_t>(n) + extra);
}

void LineBreaker::SetNoStartChars(std::string_view text) {
    // Adds to the built-in characters rather than replacing them; a duplicate does not change the
    // lookup.
    AppendChars(text, &no_start_);
}

void LineBreaker::SetNoEndChars(std::string_view text) {
    AppendChars(text, &no_end_);
}

void LineBreaker::AppendChars(std::string_view text, std::vector<std::string>* set) {
    std::size_t position = 0;
    std::string character;
    while (NextChar(text, &position, &character) != 0) set->push_back(character);
}

int LineBreaker::IsMember(const std::vector<std::string>& set, std::string_view character) {
    for (const auto& member : set) {
        // Whole characters are compared, so a two-byte character whose second byte is 0x5B is not
        // taken for the member "[".
        if (member == character) return 1;
    }
    return 0;
}

int LineBreaker::IsNoStart(std::string_view character) const {
    return IsMember(no_start_, character);
}

int LineBreaker::IsNoEnd(std::string_view character) const {
    return IsMember(no_end_, character);
}

int LineBreaker::NextChar(std::string_view text, std::size_t* position, std::string* character) {
    character->clear();
    if (*position >= text.size()) return 0;
    const unsigned char lead = static_cast<unsigned char>(text[*position]);
    character->push_back(text[(*position)++]);
    // A lead byte at the very end of the text counts as a single byte, so nothing is read past it.
    if (!platform::IsCp932LeadByte(lead) || *position >= text.size()) return 1;
    character->push_back(text[(*position)++]);
    return 2;
}

// The result refers to output_, which the next call on this object overwrites; copy it to keep it
// longer.
const std::string& LineBreaker::Format(std::string_view text) {
    lines_.clear();
    std::string line;
    std::int64_t line_width = 0;
    bool first_line = true;

    std::size_t position = 0;
    std::string c;
    while (const int w = NextChar(text, &position, &c)) {
        // first_line turns false only after a line was stored, so lines_.back() exists here. A
        // hanging character leaves line_width at 0, so several in a row can hang on the same line.
        if (line_width == 0 && !first_line) {
            // The first character of a new line: no width and no line-feed test.
            if (IsNoStart(c) && static_cast<std::int64_t>(lines_.back().size()) < hang_limit_) {
                lines_.back() += c;
            } else {
                line = c;
                line_width = w;
            }
            continue;
        }
        line_width += w;
        // An opening bracket may not end a line, so the break goes before it: at width 10, a line
        // of 8 bytes is stored without the two-byte bracket, which starts the next line.
        if (line_width >= width_ && IsNoEnd(c)) {
            lines_.push_back(line);
            line = c;
            line_width = w;
            first_line = false;
        } else if (line_width >= width_) {
            // The character that reaches the width stays on the line, which can then run one byte
            // over: 9 + 2 = 11 at width 10.
            line += c;
            lines_.push_back(line);
            line.clear();
            line_width = 0;
            first_line = false;
        } else if (c == "\n") {
            lines_.push_back(line);
            line.clear();
            line_width = 0;
            first_line = false;
        } else {
            line += c;
        }
    }
    // Text that ended exactly on a break adds no empty line, and empty text gives an empty result.
    // Otherwise the last line also gets a line feed below.
    if (line_width != 0) lines_.push_back(line);

    output_.clear();
    for (const auto& l : lines_) {
        output_ += l;
        output_ += '\n';
    }
    return output_;
}

LineBreaker* GetLineBreaker() {
    return line_breaker_holder.Get();
}
