// The text face chosen by the "FontStyle" setting.
#pragma once

// "ＭＳ ゴシック" and "ＭＳ 明朝" in CP932.
extern const char kGothicFace[];
extern const char kMinchoFace[];

// Style 0 gives the gothic face "ＭＳ ゴシック", 1 the mincho face "ＭＳ 明朝" (Shift-JIS
// texts that live for the whole run); any other style null.
const char* GetFontFace(int style);
