// Font faces of the message text.
#include "save/font_face.h"

// Maps a style number to a constant face name in CP932 bytes; callers must be ready for null.
const char kGothicFace[] = "\x82\x6C\x82\x72\x20\x83\x53\x83\x56\x83\x62\x83\x4E";
const char kMinchoFace[] = "\x82\x6C\x82\x72\x20\x96\xBE\x92\xA9";

const char* GetFontFace(int style) {
    switch (style) {
        case 0:
            return kGothicFace;
        case 1:
            return kMinchoFace;
        default:
            return nullptr;
    }
}
