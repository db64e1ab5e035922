// Face lookup through fontconfig; see font_faces.h.
#include "platform/gdi/font_faces.h"

#include <fontconfig/fontconfig.h>

#include "platform/text_encoding.h"

namespace platform::gdi {
namespace {

struct FaceAlias {
    const char* cp932;
    const char* family;
};

// "ＭＳ ゴシック" and "ＭＳ 明朝" in CP932.
constexpr FaceAlias kAliases[] = {
    {"\x82\x6C\x82\x72\x20\x83\x53\x83\x56\x83\x62\x83\x4E", "IPAGothic"},
    {"\x82\x6C\x82\x72\x20\x96\xBE\x92\xA9", "IPAMincho"},
};

// Used both for an empty face name and as the second attempt when the requested family yields no
// usable face.
constexpr const char* kFallbackFamily = "IPAGothic";

}  // namespace

FontFaces::FontFaces() {
    // With a null library every Open returns null, so Find returns null and text is measured and
    // drawn without a face.
    if (FT_Init_FreeType(&library_) != 0) library_ = nullptr;
}

FontFaces::~FontFaces() {
    // by_file_ holds each open face once, while by_name_ may list the same face under several
    // names; releasing through by_name_ could free one twice. Faces go before the library that
    // owns them.
    for (auto& [file, face] : by_file_) FT_Done_Face(face);
    if (library_) FT_Done_FreeType(library_);
    // Fontconfig's configuration is process-wide; this is its only user.
    FcFini();
}

FT_Face FontFaces::Find(std::string_view cp932_name) {
    if (const auto it = by_name_.find(cp932_name); it != by_name_.end()) return it->second;
    std::string family;
    for (const auto& alias : kAliases) {
        if (cp932_name == alias.cp932) family = alias.family;
    }
    if (family.empty()) family = cp932_name.empty() ? kFallbackFamily : Cp932ToUtf8(cp932_name);
    FT_Face face = Open(family);
    if (!face) face = Open(kFallbackFamily);
    // Only successes are remembered, so a name that found nothing is looked up again at the next
    // call.
    if (face) by_name_.emplace(std::string(cp932_name), face);
    return face;
}

FT_Face FontFaces::Open(const std::string& family) {
    if (!library_) return nullptr;
    // Asking for the family and the Japanese language makes fontconfig fall back to a font
    // that covers Japanese when the family is not installed.
    FcPattern* pattern = FcPatternCreate();
    if (!pattern) return nullptr;
    FcPatternAddString(pattern, FC_FAMILY, reinterpret_cast<const FcChar8*>(family.c_str()));
    FcPatternAddString(pattern, FC_LANG, reinterpret_cast<const FcChar8*>("ja"));
    // FcFontMatch expects a pattern that has been through both substitutions, so these two calls
    // must come before it.
    FcConfigSubstitute(nullptr, pattern, FcMatchPattern);
    FcDefaultSubstitute(pattern);
    FcResult result = FcResultNoMatch;
    FcPattern* match = FcFontMatch(nullptr, pattern, &result);
    FcPatternDestroy(pattern);
    if (!match) return nullptr;

    FT_Face face = nullptr;
    FcChar8* file = nullptr;
    int index = 0;
    if (FcPatternGetString(match, FC_FILE, 0, &file) == FcResultMatch) {
        FcPatternGetInteger(match, FC_INDEX, 0, &index);
        // One collection file can hold several faces, so the index is part of the key. Different
        // families that resolve to the same file and index share one FT_Face.
        const std::string key =
            std::string(reinterpret_cast<const char*>(file)) + "#" + std::to_string(index);
        if (const auto it = by_file_.find(key); it != by_file_.end()) {
            face = it->second;
        } else if (FT_New_Face(library_, reinterpret_cast<const char*>(file), index, &face) == 0 &&
                   FT_IS_SCALABLE(face)) {
            by_file_.emplace(key, face);
        } else if (face) {
            // The file opened but holds a bitmap-only face. It was not entered in by_file_, so
            // nothing else would release it.
            FT_Done_Face(face);
            face = nullptr;
        }
    }
    // `file` points into the match, so the match must live until the key is built and the face is
    // opened.
    FcPatternDestroy(match);
    return face;
}

}  // namespace platform::gdi
