// Path mapping for the file family. Resolution only reads folders when the exact path is
// missing, so the common case costs one lstat.
#include "platform/files/windows_path.h"

#include <dirent.h>
#include <sys/stat.h>

#include <vector>

#include "platform/text_encoding.h"

namespace platform {
namespace {

bool IsSeparator(char c) {
    return c == '\\' || c == '/';
}

// Works on ASCII alone and ignores the locale, so the bytes of multi-byte characters pass through
// unchanged.
char FoldAscii(char c) {
    return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
}

bool EqualIgnoringAsciiCase(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i) {
        if (FoldAscii(a[i]) != FoldAscii(b[i])) return false;
    }
    return true;
}

// lstat does not follow links, so a dangling symbolic link still counts as existing.
bool Exists(const std::string& path) {
    struct stat st;
    return lstat(path.c_str(), &st) == 0;
}

// An empty folder yields the bare name, which keeps relative paths relative: "" and "a" give "a",
// "/" and "a" give "/a".
std::string Join(const std::string& folder, std::string_view name) {
    std::string out = folder;
    if (!out.empty() && out.back() != '/') out += '/';
    out += name;
    return out;
}

// The entry of `folder` equal to `name` but for letter case, smallest in byte order; empty when
// there is none.
std::string FindIgnoringCase(const std::string& folder, std::string_view name) {
    // An empty folder is the start of a relative path, so the working directory is read.
    DIR* dir = opendir(folder.empty() ? "." : folder.c_str());
    if (dir == nullptr) return {};
    std::string best;
    while (const dirent* entry = readdir(dir)) {
        std::string_view candidate(entry->d_name);
        // readdir promises no order, so keeping the smallest candidate makes the choice the same
        // on every disk.
        if (EqualIgnoringAsciiCase(candidate, name) && (best.empty() || candidate < best)) {
            best = candidate;
        }
    }
    closedir(dir);
    return best;
}

// CP932 characters as numbers: a lead byte with its trail byte is one unit.
std::vector<unsigned> Characters(std::string_view cp932, bool fold) {
    std::vector<unsigned> out;
    for (std::size_t i = 0; i < cp932.size(); ++i) {
        const auto c = static_cast<unsigned char>(cp932[i]);
        if (IsCp932LeadByte(c) && i + 1 < cp932.size()) {
            // The extra high bit keeps double-byte units apart from single bytes: 0x83 0x5C
            // becomes 0x1835C and cannot equal a lone 0x5C. One unit per character also lets '?'
            // take a whole character.
            out.push_back(0x10000u | (c << 8) | static_cast<unsigned char>(cp932[++i]));
        } else {
            out.push_back(static_cast<unsigned char>(fold ? FoldAscii(cp932[i]) : cp932[i]));
        }
    }
    return out;
}

}  // namespace

std::string MapWindowsPath(std::string_view cp932) {
    std::string mapped;
    if (cp932.size() >= 2 && cp932[1] == ':') {
        // Only drive Z is mapped, in either case. The root slash is added here, so "Z:a" and
        // "Z:\a" both give "/a".
        if (FoldAscii(cp932[0]) != 'z') return {};
        cp932.remove_prefix(2);
        mapped = "/";
    }
    for (std::size_t i = 0; i < cp932.size(); ++i) {
        const auto c = static_cast<unsigned char>(cp932[i]);
        if (IsCp932LeadByte(c) && i + 1 < cp932.size()) {
            // A trail byte can have the value of '\', so the pair is copied together before the
            // separator test can see its second byte.
            mapped += cp932[i];
            mapped += cp932[++i];
        } else if (IsSeparator(cp932[i])) {
            // Runs of separators collapse into one slash: "a\\/b" gives "a/b".
            if (mapped.empty() || mapped.back() != '/') mapped += '/';
        } else {
            mapped += cp932[i];
        }
    }
    return Cp932ToUtf8(mapped);
}

std::string ResolveWindowsPath(std::string_view cp932) {
    const std::string mapped = MapWindowsPath(cp932);
    if (mapped.empty() || Exists(mapped)) return mapped;

    // From here `resolved` holds the components handled so far in their on-disk spelling, and each
    // further component is looked up inside it.
    std::string resolved = mapped.front() == '/' ? "/" : "";
    std::size_t start = 0;
    while (start < mapped.size()) {
        std::size_t end = mapped.find('/', start);
        if (end == std::string::npos) end = mapped.size();
        const std::string_view component(mapped.data() + start, end - start);
        start = end + 1;
        // A leading slash produces an empty component, which is already covered by the initial
        // "/".
        if (component.empty()) continue;
        std::string next = Join(resolved, component);
        if (component != "." && component != ".." && !Exists(next)) {
            const std::string found = FindIgnoringCase(resolved, component);
            // With /data present but no "new" inside it, "/Data/new/x.txt" returns
            // "/data/new/x.txt": the matched part is corrected and the rest stays as asked.
            if (found.empty()) {
                // Nothing to match: keep the rest as given.
                if (start < mapped.size()) next = Join(next, mapped.substr(start));
                return next;
            }
            next = Join(resolved, found);
        }
        resolved = std::move(next);
    }
    // Splitting at slashes loses a trailing one, so it is put back to keep the folder form.
    if (mapped.back() == '/' && resolved.back() != '/') resolved += '/';
    return resolved;
}

std::string FoldCp932Case(std::string_view cp932) {
    std::string out(cp932);
    for (std::size_t i = 0; i < out.size(); ++i) {
        if (IsCp932LeadByte(static_cast<unsigned char>(out[i]))) {
            // Trail bytes can fall in the range 'a' to 'z'; changing one would turn the character
            // into another.
            ++i;
        } else if (out[i] >= 'a' && out[i] <= 'z') {
            out[i] = static_cast<char>(out[i] - 'a' + 'A');
        }
    }
    return out;
}

// Pattern "*.adf" against "a.b.adf": the first dot matches but 'a' then meets 'b', so the star
// takes one more character and the match restarts, until the star covers "a.b" and ".adf" fits the
// rest.
bool MatchesWildcard(std::string_view pattern, std::string_view name) {
    const std::vector<unsigned> p = Characters(pattern, true);
    const std::vector<unsigned> n = Characters(name, true);
    // Greedy match with one backtrack point: the last '*' seen.
    std::size_t pi = 0, ni = 0, star = std::string::npos, star_ni = 0;
    while (ni < n.size()) {
        if (pi < p.size() && (p[pi] == '?' || p[pi] == n[ni])) {
            ++pi;
            ++ni;
        } else if (pi < p.size() && p[pi] == '*') {
            star = pi++;
            star_ni = ni;
        } else if (star != std::string::npos) {
            // On a mismatch the last star swallows one more character and the pattern resumes just
            // after it.
            pi = star + 1;
            ni = ++star_ni;
        } else {
            return false;
        }
    }
    while (pi < p.size() && p[pi] == '*') ++pi;
    // Once the name is used up, whatever remains of the pattern may only be stars, which match
    // nothing at all.
    return pi == p.size();
}

// "dir\a.txt" gives 4, so substr(0, 4) is "dir\" and substr(4) is "a.txt". Lead bytes skip their
// trail byte, so a trail byte equal to '\' does not split the name.
std::size_t AfterLastSeparator(std::string_view cp932) {
    std::size_t after = 0;
    for (std::size_t i = 0; i < cp932.size(); ++i) {
        if (IsCp932LeadByte(static_cast<unsigned char>(cp932[i]))) {
            ++i;
        } else if (IsSeparator(cp932[i])) {
            after = i + 1;
        }
    }
    return after;
}

}  // namespace platform
