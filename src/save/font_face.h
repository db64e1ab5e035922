// The text face chosen by the "FontStyle" setting.
#pragma once

// Style 0 gives the gothic face "ＭＳ ゴシック", 1 the mincho face "ＭＳ 明朝" (Shift-JIS
// texts that live for the whole run); any other style null.
const char* GetFontFace(int style);
