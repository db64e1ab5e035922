// iconv-based CP932 <-> UTF-8 conversion. A converter is opened per call: conversions happen at
// start-up, on file access and in tools, never per frame.
#include "platform/text_encoding.h"

#include <iconv.h>

#include <cerrno>

namespace platform {
namespace {

class Converter {
public:
    Converter(const char* to, const char* from) : cd_(iconv_open(to, from)) {}
    ~Converter() {
        if (ok()) iconv_close(cd_);
    }
    Converter(const Converter&) = delete;
    Converter& operator=(const Converter&) = delete;

    bool ok() const { return cd_ != reinterpret_cast<iconv_t>(-1); }

    // Converts as much as possible; on an invalid or unconvertible sequence stops and returns
    // false with *consumed telling how many input bytes were used.
    bool Convert(std::string_view in, std::string* out, size_t* consumed) {
        char* src = const_cast<char*>(in.data());
        size_t left = in.size();
        char buffer[256];
        while (left > 0) {
            char* dst = buffer;
            size_t room = sizeof buffer;
            size_t r = iconv(cd_, &src, &left, &dst, &room);
            out->append(buffer, dst - buffer);
            if (r == static_cast<size_t>(-1) && errno != E2BIG) {
                *consumed = in.size() - left;
                return false;
            }
        }
        *consumed = in.size();
        return true;
    }

private:
    iconv_t cd_;
};

}  // namespace

std::string Cp932ToUtf8(std::string_view cp932) {
    std::string out;
    Converter conv("UTF-8", "CP932");
    if (!conv.ok()) return out;
    while (!cp932.empty()) {
        size_t used = 0;
        if (conv.Convert(cp932, &out, &used)) break;
        // Skip one bad character: a lead byte with its trail, or a single byte.
        size_t skip = 1;
        if (used + 1 < cp932.size() && IsCp932LeadByte(static_cast<unsigned char>(cp932[used])))
            skip = 2;
        out += "\xEF\xBF\xBD";
        cp932.remove_prefix(used + skip);
    }
    return out;
}

bool Utf8ToCp932(std::string_view utf8, std::string* out) {
    out->clear();
    Converter conv("CP932", "UTF-8");
    if (!conv.ok()) return false;
    size_t used = 0;
    return conv.Convert(utf8, out, &used);
}

}  // namespace platform
