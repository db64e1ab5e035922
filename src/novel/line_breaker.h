// Japanese line breaking of story messages: closes a line when its width in Shift-JIS bytes
// reaches the limit, lets closing punctuation hang on the line before, and carries opening
// brackets down to the next line. The result is each line followed by a line feed.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

class LineBreaker {
  public:
    LineBreaker();
    virtual ~LineBreaker() = default;

    // Line width of n full-width characters; a hanging character may still join a line
    // shorter than n + extra full-width characters.
    void SetWidth(int n, int extra);

    void SetNoStartChars(std::string_view text);
    void SetNoEndChars(std::string_view text);

    // The formatted text, valid until the next call.
    const std::string& Format(std::string_view text);

    int IsNoStart(std::string_view character) const;
    int IsNoEnd(std::string_view character) const;

    // Takes the character at *position into *character and steps past it. Returns its width
    // (2 for a lead byte with its trail, 1 otherwise) or 0 at the end of the text. A lead
    // byte that ends the text is a single byte.
    static int NextChar(std::string_view text, std::size_t* position, std::string* character);

    const std::vector<std::string>& Lines() const { return lines_; }

  private:
    static void AppendChars(std::string_view text, std::vector<std::string>* set);
    static int IsMember(const std::vector<std::string>& set, std::string_view character);

    std::string output_;
    // Until SetWidth runs, lines break only at line feeds.
    std::int64_t width_;
    std::int64_t hang_limit_;
    std::vector<std::string> no_start_;
    std::vector<std::string> no_end_;
    std::vector<std::string> lines_;
};

// The process-wide line breaker, created on first use under its holder's lock; null only when
// it could not be allocated.
LineBreaker* GetLineBreaker();
