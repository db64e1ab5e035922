// Two-pass assembler for the script machine. Pass 1 lays out the code and collects labels
// (every statement's size follows from its operand kinds alone); pass 2 evaluates every
// expression and emits the words. Strings are converted from UTF-8 to CP932, numbered in order
// of first use and stored scrambled with the string-pool key.
#include "vcp_assembler.h"

#include <algorithm>
#include <cctype>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <limits>
#include <set>
#include <sstream>

#include "archive/data_keys.h"
#include "platform/text_encoding.h"
#include "script/vcp_code_file.h"
#include "script/vcp_context.h"
#include "script/vcp_opcodes.h"
#include "system_command_set.h"

namespace vcpasm {
namespace {

// The include stack also holds the main source, so up to 16 levels of includes can stand below it.
constexpr int kMaxIncludeDepth = 16;
// The list can reach 51 entries: 50 messages and the closing "too many errors" note. That extra
// entry is what stops AssembleSource.
constexpr std::size_t kMaxErrors = 50;

struct Mnemonic {
    const char* name;
    std::int32_t opcode;
    int operands;
};

// Names must be in capitals because FindMnemonic compares them with the upper-cased source text,
// and no entry may have more than the two operands Instruction has room for. CMD, YIELD and STOP
// are missing here because AssembleLine handles them itself.
constexpr Mnemonic kMnemonics[] = {
    {"RET", kOpRet, 0},     {"RESULT", kOpResult, 1}, {"JMP", kOpJmp, 1},
    {"JZ", kOpJz, 1},       {"JNZ", kOpJnz, 1},       {"JC", kOpJc, 1},
    {"JNC", kOpJnc, 1},     {"JNS", kOpJns, 1},       {"JS", kOpJs, 1},
    {"CALL", kOpCall, 1},   {"CALLZ", kOpCallz, 1},   {"CALLNZ", kOpCallnz, 1},
    {"CALLC", kOpCallc, 1}, {"CALLNC", kOpCallnc, 1}, {"CALLNS", kOpCallns, 1},
    {"CALLS", kOpCalls, 1}, {"MOV", kOpMov, 2},       {"ADD", kOpAdd, 2},
    {"SUB", kOpSub, 2},     {"MUL", kOpMul, 2},       {"DIV", kOpDiv, 2},
    {"AND", kOpAnd, 2},     {"OR", kOpOr, 2},         {"XOR", kOpXor, 2},
    {"NEG", kOpNeg, 1},     {"NOT", kOpNot, 1},       {"CMP", kOpCmp, 2},
    {"SHL", kOpShl, 2},     {"SHR", kOpShr, 2},       {"SAR", kOpSar, 2},
    {"ROL", kOpRol, 2},     {"ROR", kOpRor, 2},       {"PUSH", kOpPush, 1},
    {"POP", kOpPop, 1},     {"SADD", kOpSadd, 0},     {"SSUB", kOpSsub, 0},
    {"SMUL", kOpSmul, 0},   {"SDIVU", kOpSdivu, 0},   {"SMODU", kOpSmodu, 0},
    {"SAND", kOpSand, 0},   {"SOR", kOpSor, 0},       {"SXOR", kOpSxor, 0},
    {"SNEG", kOpSneg, 0},   {"SNOT", kOpSnot, 0},     {"SLNOT", kOpSlnot, 0},
    {"SEQ", kOpSeq, 0},     {"SNE", kOpSne, 0},       {"SGT", kOpSgt, 0},
    {"SGE", kOpSge, 0},     {"SLE", kOpSle, 0},       {"SLT", kOpSlt, 0},
};

std::string Upper(std::string_view s) {
    std::string out(s);
    for (char& c : out) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return out;
}

const Mnemonic* FindMnemonic(std::string_view name) {
    const std::string upper = Upper(name);
    for (const Mnemonic& m : kMnemonics) {
        if (upper == m.name) return &m;
    }
    return nullptr;
}

// R0-R15 in either case; -1 otherwise.
int RegisterNumber(std::string_view name) {
    if (name.size() < 2 || name.size() > 3 || (name[0] != 'R' && name[0] != 'r')) return -1;
    // Each register has one spelling: R5 is a register, while R05 is an ordinary name that a label
    // or constant may use.
    if (name.size() == 3 && name[1] == '0') return -1;
    int n = 0;
    for (char c : name.substr(1)) {
        if (!std::isdigit(static_cast<unsigned char>(c))) return -1;
        n = n * 10 + (c - '0');
    }
    return n < kVcpRegisterCount ? n : -1;
}

// G and V are not reserved. They mean a variable area only when "[" follows, so they remain usable
// as names.
bool IsReservedName(std::string_view name) {
    const std::string upper = Upper(name);
    return RegisterNumber(name) >= 0 || upper == "HI" || upper == "LO";
}

// ---- Tokens ----

struct Token {
    enum Kind { kIdent, kNumber, kString, kChar, kPunct };
    Kind kind;
    std::string text;  // identifier, punctuation, or a string's CP932 bytes
    std::int64_t value = 0;
};

bool IsIdentStart(char c) {
    // The dot counts as a letter so that ".word" is read as one identifier. AssembleLine and
    // Directive then refuse names that begin with a dot, which keeps directives apart from
    // symbols.
    return std::isalpha(static_cast<unsigned char>(c)) || c == '_' || c == '.';
}
bool IsIdentChar(char c) {
    return IsIdentStart(c) || std::isdigit(static_cast<unsigned char>(c));
}

int HexDigit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

// One escape after a backslash at line[*i]; leaves *i on the escape's last character.
bool ReadEscape(std::string_view line, std::size_t* i, unsigned char* out, std::string* error) {
    if (*i >= line.size()) {
        *error = "a backslash ends the line";
        return false;
    }
    switch (line[*i]) {
        case 'n':
            *out = '\n';
            return true;
        case 't':
            *out = '\t';
            return true;
        case 'r':
            *out = '\r';
            return true;
        case '\\':
            *out = '\\';
            return true;
        case '"':
            *out = '"';
            return true;
        case '\'':
            *out = '\'';
            return true;
        case 'x': {
            // Both digits must lie inside the line. For \x41 the result is 4 * 16 + 1 = 65, and *i
            // stops on the "1" so that the caller's own increment moves past the escape.
            if (*i + 2 >= line.size() || HexDigit(line[*i + 1]) < 0 || HexDigit(line[*i + 2]) < 0) {
                *error = "\\x needs two hexadecimal digits";
                return false;
            }
            *out = static_cast<unsigned char>(HexDigit(line[*i + 1]) * 16 + HexDigit(line[*i + 2]));
            *i += 2;
            return true;
        }
        default:
            *error = std::string("unknown escape \\") + line[*i];
            return false;
    }
}

// Converts the plain text gathered so far and appends it to the CP932 bytes. Keeping the two
// buffers apart lets \xHH put a raw byte into the string without its being taken for UTF-8.
bool FlushUtf8(std::string* utf8, std::string* cp932, std::string* error) {
    std::string converted;
    if (!platform::Utf8ToCp932(*utf8, &converted)) {
        *error = "the string holds text that CP932 cannot represent (or is not UTF-8)";
        return false;
    }
    cp932->append(converted);
    utf8->clear();
    return true;
}

// A string literal starting at the quote line[*i]; leaves *i behind the closing quote.
bool ReadString(std::string_view line, std::size_t* i, Token* token, std::string* error) {
    std::string utf8;
    std::string cp932;
    for (++*i; *i < line.size(); ++*i) {
        const char c = line[*i];
        if (c == '"') {
            ++*i;
            if (!FlushUtf8(&utf8, &cp932, error)) return false;
            // Entries in the string pool end with a NUL, so one inside the text, for instance from
            // \x00, would split the entry and shift the index of every later string.
            if (cp932.find('\0') != std::string::npos) {
                *error = "a string cannot hold a NUL character";
                return false;
            }
            token->kind = Token::kString;
            token->text = std::move(cp932);
            return true;
        }
        if (c != '\\') {
            utf8.push_back(c);
            continue;
        }
        ++*i;
        unsigned char byte;
        if (!ReadEscape(line, i, &byte, error)) return false;
        // The text ahead of the escape has to be converted first, or the escape's byte would land
        // in front of it.
        if (!FlushUtf8(&utf8, &cp932, error)) return false;
        cp932.push_back(static_cast<char>(byte));
    }
    *error = "the string has no closing quote";
    return false;
}

// Plain characters are limited to ASCII, but an escape can give any byte: '\x80' has the value
// 128. The value serves as a number in expressions and as the opcode when the literal opens a
// statement.
bool ReadChar(std::string_view line, std::size_t* i, Token* token, std::string* error) {
    ++*i;
    unsigned char byte;
    if (*i < line.size() && line[*i] == '\\') {
        ++*i;
        if (!ReadEscape(line, i, &byte, error)) return false;
    } else if (*i < line.size() && static_cast<unsigned char>(line[*i]) < 0x80 &&
               line[*i] != '\'') {
        byte = static_cast<unsigned char>(line[*i]);
    } else {
        *error = "a character literal holds one ASCII character ('\\'' for a quote)";
        return false;
    }
    ++*i;
    if (*i >= line.size() || line[*i] != '\'') {
        *error = "the character literal has no closing quote";
        return false;
    }
    ++*i;
    token->kind = Token::kChar;
    token->value = byte;
    token->text = std::string(1, static_cast<char>(byte));
    return true;
}

bool ReadNumber(std::string_view line, std::size_t* i, Token* token, std::string* error) {
    int base = 10;
    std::size_t start = *i;
    if (line[*i] == '0' && *i + 1 < line.size() && (line[*i + 1] == 'x' || line[*i + 1] == 'X')) {
        base = 16;
        *i += 2;
    } else if (line[*i] == '0' && *i + 1 < line.size() &&
               (line[*i + 1] == 'b' || line[*i + 1] == 'B')) {
        base = 2;
        *i += 2;
    }
    std::uint64_t value = 0;
    bool any = false;
    // Takes every identifier character, not just digits, so that "12ab" or "1.5" is one bad number
    // instead of a number followed by a name. A leading zero does not change the base: 010 is ten.
    while (*i < line.size() && IsIdentChar(line[*i])) {
        const int digit = HexDigit(line[*i]);
        if (digit < 0 || digit >= base) {
            *error = "bad number '" + std::string(line.substr(start, *i - start + 1)) + "'";
            return false;
        }
        value = value * base + digit;
        // Checked after each digit, so the value before a step is at most 32 bits wide and the
        // 64-bit product cannot overflow.
        if (value > 0xFFFFFFFFull) {
            *error = "number too large for 32 bits";
            return false;
        }
        any = true;
        ++*i;
    }
    // Reached with a bare prefix such as "0x" that has no digits behind it.
    if (!any) {
        *error = "bad number";
        return false;
    }
    token->kind = Token::kNumber;
    token->value = static_cast<std::int64_t>(value);
    token->text = std::string(line.substr(start, *i - start));
    return true;
}

bool Tokenize(std::string_view line, std::vector<Token>* out, std::string* error) {
    std::size_t i = 0;
    while (i < line.size()) {
        const char c = line[i];
        if (c == ' ' || c == '\t' || c == '\r') {
            ++i;
            continue;
        }
        // Comments are recognised only between tokens. The literal readers consume their whole
        // text, so a ";" or "//" inside quotes stays part of the string.
        if (c == ';' || (c == '/' && i + 1 < line.size() && line[i + 1] == '/')) break;
        Token token{Token::kPunct, {}, 0};
        bool ok = true;
        if (c == '"') {
            ok = ReadString(line, &i, &token, error);
        } else if (c == '\'') {
            ok = ReadChar(line, &i, &token, error);
        } else if (std::isdigit(static_cast<unsigned char>(c))) {
            ok = ReadNumber(line, &i, &token, error);
        } else if (IsIdentStart(c)) {
            const std::size_t start = i;
            while (i < line.size() && IsIdentChar(line[i])) ++i;
            token.kind = Token::kIdent;
            token.text = std::string(line.substr(start, i - start));
        } else if ((c == '<' || c == '>') && i + 1 < line.size() && line[i + 1] == c) {
            // Only the doubled forms << and >> exist; a single < or > ends up as an unexpected
            // character.
            token.text = std::string(2, c);
            i += 2;
        } else if (std::string_view(",:[]()+-*/%&|^~=$").find(c) != std::string_view::npos) {
            token.text = std::string(1, c);
            ++i;
        } else {
            *error = std::string("unexpected character '") + c + "'";
            return false;
        }
        if (!ok) return false;
        out->push_back(std::move(token));
    }
    return true;
}

// ---- Assembler ----

struct Symbol {
    std::int64_t value = 0;
    int pass = 0;        // the pass that last defined it
    bool exact = false;  // its value did not depend on anything unknown
    bool label = false;
};

struct Operand {
    // One operand's half of the descriptor word. Register kinds carry the register number in
    // themselves and need no word; immediates and fixed addresses set has_word and are followed by
    // one.
    std::uint32_t kind = 0;
    bool has_word = false;
    std::int64_t word = 0;
};

struct Location {
    std::string file;
    int line = 0;
};

// A message and the place of its line among all lines assembled (includes in place), so that
// messages of both passes come out in the order of the lines.
struct Diagnostic {
    int sequence = 0;
    std::string text;
};

std::vector<std::string> InLineOrder(std::vector<Diagnostic> diagnostics) {
    // The sort is stable, so several messages about one line stay in the order in which they were
    // found.
    std::stable_sort(
        diagnostics.begin(), diagnostics.end(),
        [](const Diagnostic& a, const Diagnostic& b) { return a.sequence < b.sequence; });
    std::vector<std::string> texts;
    for (Diagnostic& d : diagnostics) texts.push_back(std::move(d.text));
    return texts;
}

// The host command sets the assembler can check operand counts against.
enum class CommandSet { kUnknown, kSystem };

// Runs the same statement code twice over the source. What pass 1 learns for pass 2 lives in
// symbols_, while code, string pool and variable layout are rebuilt from nothing each time. A
// statement must therefore emit the same number of words in both passes, or the labels behind it
// would move.
class Assembler {
  public:
    explicit Assembler(const AssembleOptions& options) : options_(options) {
        // Without a reader from the caller, files come from disk. They are opened as binary, so
        // carriage returns remain in the text and Tokenize skips them as blanks.
        if (!options_.read_file) {
            options_.read_file = [](const std::string& path, std::string* text) {
                std::ifstream in(path, std::ios::binary);
                if (!in) return false;
                std::ostringstream buffer;
                buffer << in.rdbuf();
                *text = buffer.str();
                return true;
            };
        }
    }

    AssembleResult Run(std::string_view text, const std::string& name) {
        AssembleResult result;
        // Both passes run even after errors, so that a name unknown in pass 2 is reported
        // together with the faults that pass 1 finds; repeated messages are shown once.
        for (pass_ = 1; pass_ <= 2; ++pass_) {
            // Pass 2 must start from the same state as pass 1, or string indexes and addresses
            // would differ. symbols_, file_cache_ and the collected messages deliberately survive.
            code_.clear();
            pool_.clear();
            pool_index_.clear();
            var_words_ = 0;
            var_size_ = 0;
            include_stack_.assign(1, name);
            included_.clear();
            command_set_ = CommandSet::kUnknown;
            line_sequence_ = 0;
            AssembleSource(text, name);
        }
        result.errors = InLineOrder(errors_);
        result.warnings = InLineOrder(warnings_);
        // With any error in either pass, the caller gets the messages but no symbols, image or
        // listing.
        if (!errors_.empty()) return result;
        for (const auto& [symbol_name, symbol] : symbols_)
            result.symbols[symbol_name] = symbol.value;
        // V counts words of the area, and a save keeps all V of them.
        const std::uint32_t vars = std::max(var_words_, var_size_);
        // Addresses are in bytes, four to a word: 0x3FFFFFFF words end at 0xFFFFFFFC, which still
        // fits in 32 bits.
        if (code_.size() > 0x3FFFFFFF) {
            result.errors.push_back(name + ": the code is too large");
            return result;
        }
        result.image = BuildVcpCodeFile(code_, pool_, vars);
        result.listing = std::move(listing_);
        result.ok = true;
        return result;
    }

    // Public because AssembleFile reads the main source through it before Run, so that a caller's
    // own reader serves the main file and the includes alike.
    bool ReadFile(const std::string& path, std::string* text) {
        return options_.read_file(path, text);
    }

  private:
    // ---- Diagnostics ----
    void Error(const std::string& message) {
        const std::string text = Where() + message;
        // Most faults turn up in both passes with the same place and wording; comparing the full
        // text drops the second copy.
        if (std::any_of(errors_.begin(), errors_.end(),
                        [&](const Diagnostic& d) { return d.text == text; })) {
            return;
        }
        if (errors_.size() < kMaxErrors) {
            errors_.push_back({line_sequence_, text});
        } else if (errors_.size() == kMaxErrors) {
            // The largest sequence number sorts this note behind all other messages. Errors
            // reported after it are dropped.
            errors_.push_back({std::numeric_limits<int>::max(), "too many errors; stopping"});
        }
    }

    // Only pass 2 warns: by then every value is known.
    void Warning(const std::string& message) {
        if (pass_ == 2) warnings_.push_back({line_sequence_, Where() + "warning: " + message});
    }

    std::string Where() const { return where_.file + ":" + std::to_string(where_.line) + ": "; }

    // ---- Sources ----
    void AssembleSource(std::string_view text, const std::string& name) {
        // A UTF-8 byte order mark would otherwise be an unexpected character in the first line.
        if (text.size() >= 3 && text.substr(0, 3) == "\xEF\xBB\xBF") text.remove_prefix(3);
        int line_number = 0;
        while (!text.empty() && errors_.size() <= kMaxErrors) {
            const std::size_t end = text.find('\n');
            const std::string_view line = text.substr(0, end);
            text = end == std::string_view::npos ? std::string_view() : text.substr(end + 1);
            ++line_number;
            // Unlike line_number, this never restarts within a pass. Lines of an included file get
            // the numbers right behind their .include line, which is the order InLineOrder
            // restores.
            ++line_sequence_;
            // AssembleLine may come back here for an include, which moves where_ to the other
            // file. Restoring it after each line lets the rest of the outer line, its listing row
            // included, show the right place.
            const Location saved = where_;
            where_ = {name, line_number};
            const std::size_t first_word = code_.size();
            AssembleLine(line);
            if (options_.listing && pass_ == 2) ListLine(first_word, line);
            where_ = saved;
        }
    }

    // Prints the line's byte address, up to four of its words and its source text; word 3 has the
    // address 0000000C. Since it runs after the line is assembled, an .include row follows the
    // rows of the included file and shows the first words of that file.
    void ListLine(std::size_t first_word, std::string_view line) {
        constexpr std::size_t kShownWords = 4;
        char text[32];
        std::snprintf(text, sizeof text, "%08zX ", first_word * 4);
        listing_ += text;
        for (std::size_t i = 0; i < kShownWords; ++i) {
            if (first_word + i < code_.size()) {
                std::snprintf(text, sizeof text, " %08X",
                              static_cast<std::uint32_t>(code_[first_word + i]));
                listing_ += text;
            } else {
                // Nine blanks, as wide as a printed word, keep the source column aligned.
                listing_ += "         ";
            }
        }
        listing_ += code_.size() - first_word > kShownWords ? " ... " : "     ";
        while (!line.empty() && (line.back() == '\r' || line.back() == ' ')) line.remove_suffix(1);
        listing_ +=
            where_.file + ":" + std::to_string(where_.line) + "  " + std::string(line) + "\n";
    }

    // Tries the folder of the including file first and then the -I folders in the order given; the
    // first readable file wins. The returned path is also the key for the cache, the cycle check
    // and the once-per-pass rule. It is empty when no candidate can be read.
    std::string ResolveInclude(const std::string& path, std::string* text) {
        namespace fs = std::filesystem;
        std::vector<fs::path> candidates;
        const fs::path requested(path);
        if (requested.is_absolute()) {
            candidates.push_back(requested);
        } else {
            candidates.push_back(fs::path(where_.file).parent_path() / requested);
            for (const std::string& dir : options_.include_dirs) {
                candidates.push_back(fs::path(dir) / requested);
            }
        }
        for (const fs::path& candidate : candidates) {
            // Makes "a/../b.inc" and "b.inc" the same key. This works on the text of the path
            // alone, so two links to one file still count as two files.
            const std::string resolved = candidate.lexically_normal().string();
            // Pass 2 gets the very text pass 1 read, so a file changed on disk in between cannot
            // move labels.
            auto cached = file_cache_.find(resolved);
            if (cached != file_cache_.end()) {
                *text = cached->second;
                return resolved;
            }
            if (ReadFile(resolved, text)) {
                file_cache_[resolved] = *text;
                return resolved;
            }
        }
        return {};
    }

    // Takes the name by value: assembling the file replaces the tokens it came from.
    void Include(std::string path) {
        if (static_cast<int>(include_stack_.size()) > kMaxIncludeDepth) {
            Error("includes are nested too deeply");
            return;
        }
        std::replace(path.begin(), path.end(), '\\', '/');  // "inc\\layout.inc" works too
        std::string text;
        const std::string resolved = ResolveInclude(path, &text);
        if (resolved.empty()) {
            Error("cannot read include file \"" + path + "\"");
            return;
        }
        // Must come before the included_ test: a file still being assembled is usually in that set
        // already, and the cycle would be skipped silently instead of reported.
        if (std::find(include_stack_.begin(), include_stack_.end(), resolved) !=
            include_stack_.end()) {
            Error("\"" + path + "\" includes itself");
            return;
        }
        // A file is assembled once per pass, so that shared constant files may be included
        // from every file that uses them.
        if (!included_.insert(resolved).second) return;
        include_stack_.push_back(resolved);
        AssembleSource(text, resolved);
        include_stack_.pop_back();
    }

    // ---- Token cursor ----
    const Token* Peek(std::size_t ahead = 0) const {
        // Null past the last token. The pointers refer to tokens_, so they become stale as soon as
        // another line is tokenized, which an include does.
        return pos_ + ahead < tokens_.size() ? &tokens_[pos_ + ahead] : nullptr;
    }
    bool IsPunct(const char* text, std::size_t ahead = 0) const {
        const Token* t = Peek(ahead);
        return t != nullptr && t->kind == Token::kPunct && t->text == text;
    }
    bool Accept(const char* text) {
        if (!IsPunct(text)) return false;
        ++pos_;
        return true;
    }
    bool Expect(const char* text) {
        if (Accept(text)) return true;
        Error(std::string("expected '") + text + "'" + Found());
        return false;
    }
    // Describes the current token for an error message, with a leading blank so that it can be
    // appended directly. Strings are not quoted because their text is already CP932 bytes.
    std::string Found() const {
        const Token* t = Peek();
        if (t == nullptr) return " at the end of the line";
        if (t->kind == Token::kString) return " before a string";
        return " before '" + (t->kind == Token::kNumber ? std::to_string(t->value) : t->text) + "'";
    }
    bool AtEnd() const { return pos_ >= tokens_.size(); }

    // ---- Expressions ----
    // Values are 64-bit while they are computed; unresolved_ notes a symbol not known yet.
    bool Primary(std::int64_t* v) {
        const Token* t = Peek();
        if (t == nullptr) {
            Error("expected a value at the end of the line");
            return false;
        }
        if (t->kind == Token::kNumber || t->kind == Token::kChar) {
            *v = t->value;
            ++pos_;
            return true;
        }
        if (t->kind == Token::kString) {
            *v = PoolIndex(t->text);
            ++pos_;
            return true;
        }
        if (t->kind == Token::kIdent) {
            ++pos_;
            return LookUp(t->text, v);
        }
        // The address is fixed when the statement begins, so in ".word 1, $" the $ is the address
        // of the 1, not of its own word.
        if (Accept("$")) {
            *v = statement_address_;
            return true;
        }
        if (Accept("(")) return Expression(v) && Expect(")");
        Error("expected a value" + Found());
        return false;
    }

    bool Unary(std::int64_t* v) {
        if (Accept("-")) {
            if (!Unary(v)) return false;
            *v = -*v;
            return true;
        }
        if (Accept("~")) {
            // Works on 32 bits so that ~0 is 0xFFFFFFFF; a 64-bit complement would set the high
            // half as well and ~0xFFFFFFFF would not be 0.
            if (!Unary(v)) return false;
            *v = static_cast<std::int64_t>(~static_cast<std::uint32_t>(*v));
            return true;
        }
        if (Accept("+")) return Unary(v);
        return Primary(v);
    }

    bool Binary(int level, std::int64_t* v) {
        // Weakest operators first. Each level reads its operands from the level above it in
        // strength, so 1 + 2 * 3 takes 2 * 3 as the right side of the plus and gives 7. The loop
        // groups from the left: 10 - 4 - 3 is 3.
        static const std::vector<std::vector<const char*>> kLevels = {
            {"|"}, {"^"}, {"&"}, {"<<", ">>"}, {"+", "-"}, {"*", "/", "%"}};
        if (level == static_cast<int>(kLevels.size())) return Unary(v);
        if (!Binary(level + 1, v)) return false;
        for (;;) {
            const char* op = nullptr;
            for (const char* candidate : kLevels[level]) {
                if (IsPunct(candidate)) op = candidate;
            }
            if (op == nullptr) return true;
            ++pos_;
            std::int64_t rhs;
            if (!Binary(level + 1, &rhs)) return false;
            const std::string o = op;
            if ((o == "/" || o == "%") && rhs == 0) {
                // In pass 1 a name defined further down counts as 0, so a zero divisor may be only
                // provisional. Dividing by 1 lets the pass go on, and pass 2 reports a divisor
                // that really is zero.
                if (!unresolved_) {
                    Error("division by zero in an expression");
                    return false;
                }
                rhs = 1;
            }
            // Shifting a 64-bit value by a negative count or by 64 and more is undefined, so the
            // count is held between 0 and 63.
            const int shift = static_cast<int>(std::clamp<std::int64_t>(rhs, 0, 63));
            if (o == "|")
                *v |= rhs;
            else if (o == "^")
                *v ^= rhs;
            else if (o == "&")
                *v &= rhs;
            else if (o == "<<")
                *v = static_cast<std::int64_t>(static_cast<std::uint64_t>(*v) << shift);
            else if (o == ">>")
                *v >>= shift;
            else if (o == "+")
                *v += rhs;
            else if (o == "-")
                *v -= rhs;
            else if (o == "*")
                *v *= rhs;
            else if (o == "/")
                *v /= rhs;
            else
                *v %= rhs;
            // Keep intermediate values in a range where the arithmetic cannot overflow.
            *v = std::clamp<std::int64_t>(*v, -(std::int64_t{1} << 40), std::int64_t{1} << 40);
        }
    }

    bool Expression(std::int64_t* v) { return Binary(0, v); }

    bool LookUp(const std::string& name, std::int64_t* v) {
        if (IsReservedName(name)) {
            Error("'" + name + "' is a register and cannot be part of an expression");
            return false;
        }
        auto it = symbols_.find(name);
        // A value counts if it was set earlier in this pass or was already exact in pass 1. Labels
        // are exact, so pass 2 can use those further down. A constant resolves one step ahead
        // only: with X = Y, Y = Z, Z = 5 in that order, Y is still inexact when pass 2 reaches X,
        // which is an error.
        if (it != symbols_.end() && (it->second.pass == pass_ || it->second.exact)) {
            *v = it->second.value;
            // Passes the doubt on: a constant computed from this one becomes inexact too.
            if (!it->second.exact) unresolved_ = true;
            return true;
        }
        if (pass_ == 1) {
            unresolved_ = true;
            *v = 0;
            return true;
        }
        Error(it == symbols_.end() ? "unknown name '" + name + "'"
                                   : "'" + name + "' is used before its definition");
        return false;
    }

    // A value that becomes one code word.
    bool Word(std::int64_t* v) {
        if (!Expression(v)) return false;
        // Accepts signed and unsigned spellings, so -1 and 0xFFFFFFFF both give the word FFFFFFFF.
        // Pass 1 stays silent because the value may still rest on an unknown name.
        if (*v < std::numeric_limits<std::int32_t>::min() ||
            *v > std::numeric_limits<std::uint32_t>::max()) {
            if (pass_ == 2) {
                Error("value " + std::to_string(*v) + " does not fit in 32 bits");
                return false;
            }
        }
        return true;
    }

    // A value needed in pass 1 already because it sets a size.
    bool SizeValue(const char* what, std::int64_t* v) {
        // Cleared so that only names used in this one expression can make the size unknown. A
        // provisional 0 would put every following label at a wrong address.
        unresolved_ = false;
        if (!Expression(v)) return false;
        if (unresolved_) {
            Error(std::string(what) + " must be known here: define the names it uses above");
            return false;
        }
        if (*v < 0 || *v > 0x3FFFFFFF) {
            Error(std::string(what) + " " + std::to_string(*v) + " is out of range");
            return false;
        }
        return true;
    }

    std::int64_t PoolIndex(const std::string& cp932) {
        // The index is the number of different strings seen before: the first gets 0, the next new
        // one 1, and a repeated text gets its old index back. Both passes meet the strings in the
        // same order and so agree on the numbers.
        auto [it, inserted] =
            pool_index_.emplace(cp932, static_cast<std::int64_t>(pool_index_.size()));
        if (inserted) {
            const std::uint8_t key = data_keys::kScriptStringKey;
            // The key is added to each byte, wrapping at 256. The entry ends with the key alone,
            // which is a scrambled NUL.
            for (unsigned char c : cp932) pool_.push_back(static_cast<char>(c + key));
            pool_.push_back(static_cast<char>(key));
        }
        return it->second;
    }

    // ---- Symbols ----
    void Define(const std::string& name, std::int64_t value, bool exact, bool label) {
        if (IsReservedName(name)) {
            Error("'" + name + "' is a register name and cannot be defined");
            return;
        }
        Symbol& s = symbols_[name];
        // An entry left from pass 1 does not count as a second definition; only one made in the
        // current pass does.
        if (s.pass == pass_) {
            Error("'" + name + "' is defined twice");
            return;
        }
        // Checked only while there are no errors, since a faulty statement may emit nothing and so
        // move the labels behind it.
        if (label && pass_ == 2 && s.value != value && errors_.empty()) {
            Error("internal error: label '" + name + "' moved between passes");
        }
        s = {value, pass_, exact, label};
    }

    // ---- Emission ----
    void Emit(std::int64_t word) {
        // Keeps the low 32 bits: 0xFFFFFFFF and -1 are stored as the same word.
        code_.push_back(static_cast<std::int32_t>(static_cast<std::uint32_t>(word)));
    }
    std::int64_t Here() const { return static_cast<std::int64_t>(code_.size()) * 4; }

    bool ParseOperand(Operand* op) {
        const Token* t = Peek();
        if (t != nullptr && t->kind == Token::kIdent) {
            const int reg = RegisterNumber(t->text);
            const std::string upper = Upper(t->text);
            if (reg >= 0) {
                op->kind = kKindRegister + reg;
                ++pos_;
                return true;
            }
            if (upper == "HI" || upper == "LO") {
                op->kind = upper == "HI" ? kKindHi : kKindLo;
                ++pos_;
                return true;
            }
            // Without the bracket, G or V falls through to the end and is looked up like any other
            // name.
            if ((upper == "G" || upper == "V") && IsPunct("[", 1)) {
                pos_ += 2;
                op->kind = upper == "G" ? kKindGlobal : kKindVariable;
                op->has_word = true;
                return Word(&op->word) && Expect("]");
            }
        }
        if (Accept("[")) {
            const Token* inner = Peek();
            if (inner != nullptr && inner->kind == Token::kIdent &&
                RegisterNumber(inner->text) >= 0) {
                // [Rn] takes no offset: the machine reads the address from the register alone.
                op->kind = kKindRegisterAddress + RegisterNumber(inner->text);
                ++pos_;
                return Expect("]");
            }
            // A fixed address goes into the code word: if table is at 40, [table+8] stores 48.
            op->kind = kKindAddress;
            op->has_word = true;
            return Word(&op->word) && Expect("]");
        }
        // Whatever matched no form above is an immediate. A label without brackets therefore
        // stands for its address, while [label] stands for the word stored there.
        op->kind = kKindImmediate;
        op->has_word = true;
        return Word(&op->word);
    }

    void Instruction(const Mnemonic& m) {
        Operand ops[2];
        for (int i = 0; i < m.operands; ++i) {
            if (AtEnd() || (i > 0 && !Accept(","))) {
                Error(std::string(m.name) + " takes " + std::to_string(m.operands) +
                      (m.operands == 1 ? " operand" : " operands"));
                return;
            }
            if (!ParseOperand(&ops[i])) return;
        }
        // All operands are parsed before the first word is emitted, so a faulty instruction never
        // leaves half of itself in the code.
        if (!CheckEnd()) return;
        Emit(m.opcode);
        if (!OpcodeHasDescriptor(m.opcode)) return;
        // The first operand's kind fills the low 16 bits and the second's the high 16. Operands
        // R0, 5 thus take three words in all: the opcode, this descriptor and the 5, because the
        // register needs no word of its own.
        Emit(ops[0].kind | (m.operands == 2 ? ops[1].kind << 16 : 0));
        for (int i = 0; i < m.operands; ++i) {
            if (ops[i].has_word) Emit(ops[i].word);
        }
    }

    // Comma-separated words, possibly none.
    bool WordList(std::vector<std::int64_t>* words) {
        // Having no words is valid, but a comma with nothing behind it is not: Word then reports a
        // missing value.
        if (AtEnd()) return true;
        do {
            std::int64_t v;
            if (!Word(&v)) return false;
            words->push_back(v);
        } while (Accept(","));
        return CheckEnd();
    }

    void HostCommand(std::int64_t opcode, const std::string& shown) {
        // This runs in pass 1 too, where an unknown name counts as 0, so a name used as the opcode
        // has to be defined above the command.
        if (opcode < kOpFirstHost || opcode > std::numeric_limits<std::int32_t>::max()) {
            Error("host command " + shown +
                  " is not 52 or above; core instructions are written "
                  "by their mnemonics");
            return;
        }
        std::vector<std::int64_t> words;
        if (!WordList(&words)) return;
        // The host reads its words whatever was written: the missing ones would be taken from
        // the statements behind it.
        if (command_set_ == CommandSet::kSystem) {
            const int wanted = SystemCommandWords(opcode);
            // An opcode outside the set yields -1 and so never warns. Surplus words do not warn
            // either and are emitted as written.
            if (wanted > static_cast<int>(words.size())) {
                Warning("host command " + shown + " reads " + std::to_string(wanted) +
                        " operand words; " + std::to_string(words.size()) + " written");
            }
        }
        Emit(opcode);
        for (std::int64_t w : words) Emit(w);
    }

    bool CheckEnd() {
        if (AtEnd()) return true;
        // Found begins with " before" whenever a token is left, and cutting that off gives, for
        // example, "unexpected 'R1'". A change to Found's wording has to keep this prefix.
        Error("unexpected" + Found().substr(std::string(" before").size()));
        return false;
    }

    // The value behind "NAME =".
    void Constant(const std::string& name) {
        unresolved_ = false;
        std::int64_t v;
        if (!Word(&v) || !CheckEnd()) return;
        // The constant is exact only if no name in its expression was still unknown. Pass 2 uses
        // this to decide whether a line above the definition may read the value.
        Define(name, v, !unresolved_, false);
    }

    void Directive(const std::string& name) {
        const std::string d = Upper(name);
        if (d == ".INCLUDE") {
            const Token* t = Peek();
            if (t == nullptr || t->kind != Token::kString) {
                Error(".include needs a file name in double quotes");
                return;
            }
            ++pos_;
            // The name is taken as written; CP932 and UTF-8 agree on ASCII names.
            if (CheckEnd()) Include(t->text);
        } else if (d == ".CONST") {
            const Token* t = Peek();
            if (t == nullptr || t->kind != Token::kIdent || t->text[0] == '.') {
                Error(".const needs a name: .const NAME = value");
                return;
            }
            ++pos_;
            if (Expect("=")) Constant(t->text);
        } else if (d == ".WORD") {
            std::vector<std::int64_t> words;
            // WordList accepts an empty list, so the missing value has to be caught here.
            if (AtEnd()) {
                Error(".word needs at least one value");
                return;
            }
            if (!WordList(&words)) return;
            for (std::int64_t w : words) Emit(w);
        } else if (d == ".ARRAY") {
            std::int64_t count;
            std::int64_t fill = 0;
            if (!SizeValue("the .array count", &count)) return;
            // Only the count must be known in pass 1. The fill value does not affect the layout
            // and may use names defined further down.
            if (Accept(",") && !Word(&fill)) return;
            if (!CheckEnd()) return;
            for (std::int64_t i = 0; i < count; ++i) Emit(fill);
        } else if (d == ".VARS") {
            std::int64_t count;
            if (!SizeValue("the variable-area size", &count) || !CheckEnd()) return;
            // The largest request wins, so several files can each state what they need. Run then
            // takes the larger of this and the total reserved by .var.
            var_size_ = std::max(var_size_, static_cast<std::uint32_t>(count));
        } else if (d == ".VAR") {
            const Token* t = Peek();
            if (t == nullptr || t->kind != Token::kIdent || t->text[0] == '.') {
                Error(".var needs a name: .var NAME [, words]");
                return;
            }
            ++pos_;
            std::int64_t words = 1;
            if (Accept(",") && !SizeValue("the .var size", &words)) return;
            if (!CheckEnd()) return;
            // Added in 64 bits so that the sum cannot wrap. At the limit of 0x0FFFFFFF words the
            // byte addresses handed out below still fit easily in 32 bits.
            if (std::int64_t{var_words_} + words > 0x0FFFFFFF) {
                Error("the variable area is too large");
                return;
            }
            // The address comes from the words reserved so far, before its own are added: after
            // ".var a, 3" and ".var b", a is 0, b is 12 and four words are in use.
            Define(t->text, std::int64_t{var_words_} * 4, true, false);
            var_words_ += static_cast<std::uint32_t>(words);
        } else if (d == ".COMMANDS") {
            const Token* t = Peek();
            if (t == nullptr || t->kind != Token::kIdent || Upper(t->text) != "SYSTEM") {
                Error(".commands knows one command set: .commands system");
                return;
            }
            ++pos_;
            // Takes effect from this line on, across includes, until the pass ends. Commands above
            // it are not checked.
            if (CheckEnd()) command_set_ = CommandSet::kSystem;
        } else {
            Error("unknown directive '" + name + "'");
        }
    }

    void AssembleLine(std::string_view line) {
        tokens_.clear();
        pos_ = 0;
        unresolved_ = false;
        std::string error;
        // A line that cannot be split into tokens is dropped whole, including any label at its
        // start.
        if (!Tokenize(line, &tokens_, &error)) {
            Error(error);
            return;
        }
        statement_address_ = Here();
        // Several labels may share a line and an address. A line with nothing but labels emits no
        // words, so they name whatever word comes next.
        while (Peek() != nullptr && Peek()->kind == Token::kIdent && Peek()->text[0] != '.' &&
               IsPunct(":", 1)) {
            Define(Peek()->text, Here(), true, true);
            pos_ += 2;
        }
        const Token* t = Peek();
        if (t == nullptr) return;
        ++pos_;
        if (t->kind == Token::kChar) {
            HostCommand(t->value, "'" + t->text + "'");
            return;
        }
        if (t->kind != Token::kIdent) {
            Error("expected an instruction" + Found());
            return;
        }
        if (t->text[0] == '.') {
            Directive(t->text);
            return;
        }
        // Tested before the mnemonics, so "add = 3" defines a constant instead of failing as an
        // instruction.
        if (Accept("=")) {
            Constant(t->text);
            return;
        }
        const std::string upper = Upper(t->text);
        if (upper == "CMD") {
            std::int64_t opcode;
            if (!Word(&opcode)) return;
            // The comma is optional, but the opcode is a full expression: "cmd 128 -7" means
            // command 121 without words, whereas "cmd 128, -7" passes -7 to command 128.
            Accept(",");
            HostCommand(opcode, std::to_string(opcode));
        } else if (upper == "YIELD") {
            std::int64_t code;
            if (!Word(&code) || !CheckEnd()) return;
            // Always four words, so "yield 4" is RESULT, the immediate descriptor, 4 and the end
            // opcode, 16 bytes in all.
            Emit(kOpResult);
            Emit(kKindImmediate);
            Emit(code);
            Emit(kOpEnd);
        } else if (upper == "STOP") {
            if (CheckEnd()) Emit(kOpEnd);
        } else if (const Mnemonic* m = FindMnemonic(t->text)) {
            Instruction(*m);
        } else {
            Error("unknown instruction '" + t->text + "'");
        }
    }

    AssembleOptions options_;
    int pass_ = 1;
    Location where_;
    std::vector<Token> tokens_;
    std::size_t pos_ = 0;
    // Set by LookUp and never cleared by a later name, so one unknown name marks the whole
    // expression. Code that relies on it must clear it first, as SizeValue and Constant do.
    bool unresolved_ = false;
    std::int64_t statement_address_ = 0;
    std::vector<std::int32_t> code_;
    std::string pool_;
    std::map<std::string, std::int64_t> pool_index_;
    std::map<std::string, Symbol> symbols_;
    std::map<std::string, std::string> file_cache_;
    // The files being assembled right now, outermost first. It serves both the depth limit and the
    // cycle check, while included_ remembers finished files as well.
    std::vector<std::string> include_stack_;
    std::set<std::string> included_;
    std::uint32_t var_words_ = 0;
    std::uint32_t var_size_ = 0;
    CommandSet command_set_ = CommandSet::kUnknown;
    int line_sequence_ = 0;
    std::vector<Diagnostic> errors_;
    std::vector<Diagnostic> warnings_;
    // Appended to in pass 2 alone, when words and addresses are final, which is why Run does not
    // clear it between passes.
    std::string listing_;
};

}  // namespace

AssembleResult AssembleText(std::string_view text, const std::string& name,
                            const AssembleOptions& options) {
    // Each call gets its own Assembler, so no symbols or cached files carry over. The name appears
    // in messages, and its folder is where relative includes are looked for first.
    Assembler assembler(options);
    return assembler.Run(text, name);
}

AssembleResult AssembleFile(const std::string& path, const AssembleOptions& options) {
    Assembler assembler(options);
    std::string text;
    if (!assembler.ReadFile(path, &text)) {
        AssembleResult result;
        // An unreadable source comes back as an ordinary error in the result. It has no line
        // number because no line was reached.
        result.errors.push_back(path + ": cannot read the file");
        return result;
    }
    return assembler.Run(text, path);
}

std::string AssemblerSyntaxHelp() {
    // This text reaches users through vcpasm's usage message, so a change to the syntax in
    // AssembleLine, ParseOperand or Directive needs a matching change here.
    return R"(Source syntax (one statement per line; ';' or '//' starts a comment):

  label:                     a label is the byte address of the next word
  MOV R0, 5                  core instructions by mnemonic (any case), operands by comma
  yield 4                    RESULT 4, then opcode 0: hand the stop code to the host
  stop                       opcode 0 alone: end the run
  'J' "text", 0              a host command by its character (the character code is the
                             opcode), then its operand words
  cmd 128, 7                 a host command by number (52 and up)

Operands of core instructions:
  R0 .. R15                  a register
  [R3]                       the code word at the byte address held in R3
  [table+8]                  the code word at a byte address
  G[3]                       game variable 3 (element 3 of the global area)
  V[8], V[name]              the variable-area word at byte address 8 (or of a .var)
  HI, LO                     the MUL and DIV result registers
  value                      an immediate: the operand is the code word itself

Values: 123, -5, 0x1F, 0b101, 'A', "text" (its string-pool index), names of labels and
constants, $ (the address of the current statement), with ( ) - ~ * / % + - << >> & ^ |.
Strings are UTF-8 and are stored as CP932; escapes \n \t \r \\ \" \' \xHH.

Directives:
  .include "file.inc"        assemble another file here (relative to this file, then -I);
                             a file already included is not assembled again
  .const NAME = value        a named constant (NAME = value is the same)
  .word v1, v2, ...          data words in the code image
  .array COUNT [, value]     COUNT words, all 0 or all value
  .var NAME [, WORDS]        reserve variable-area words; NAME is their byte address
                             (the area is sized so that a save keeps all of them)
  .vars COUNT                variable-area size of at least COUNT words
  .commands system           the script runs in a script task: host commands written with
                             fewer operand words than that command reads get a warning
)";
}

}  // namespace vcpasm
