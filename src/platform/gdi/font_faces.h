// Font files for GDI face names: fontconfig finds the file, FreeType opens it once and the
// face is kept for the rest of the run.
#pragma once

#include <ft2build.h>
#include FT_FREETYPE_H

#include <map>
#include <string>
#include <string_view>

namespace platform::gdi {

class FontFaces {
  public:
    FontFaces();
    ~FontFaces();
    FontFaces(const FontFaces&) = delete;
    FontFaces& operator=(const FontFaces&) = delete;

    // The face for a CP932 face name; "ＭＳ ゴシック" is IPAGothic, "ＭＳ 明朝" IPAMincho, an
    // unknown or empty name the nearest Japanese font. Null only when no font can be opened.
    FT_Face Find(std::string_view cp932_name);

  private:
    FT_Face Open(const std::string& family);

    FT_Library library_ = nullptr;
    std::map<std::string, FT_Face, std::less<>> by_name_;
    std::map<std::string, FT_Face> by_file_;
};

}  // namespace platform::gdi
