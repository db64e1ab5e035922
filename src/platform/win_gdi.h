// The gdi32 calls of the engine: a memory device context, fonts made from a Shift-JIS face
// name, text metrics and 8-bit grey glyph bitmaps, implemented over FreeType and fontconfig.
// The engine may rely on: "ＭＳ ゴシック" and "ＭＳ 明朝" (CP932) mapping to Japanese gothic and
// mincho faces, any other name to that family or a Japanese fallback; the em size equal to
// the requested height (a full-width glyph advances by the height, a half-width one by half);
// GGO_GRAY8_BITMAP bitmaps with levels 0 to 64, rows top-down, each padded to 4 bytes. Only
// the main thread draws text, but the calls are safe from any thread.
#pragma once

#include "platform/win_types.h"

struct TEXTMETRICA {
    LONG tmHeight;
    LONG tmAscent;
    LONG tmDescent;
    LONG tmInternalLeading;
    LONG tmExternalLeading;
    LONG tmAveCharWidth;
    LONG tmMaxCharWidth;
    LONG tmWeight;
    LONG tmOverhang;
    LONG tmDigitizedAspectX;
    LONG tmDigitizedAspectY;
    BYTE tmFirstChar;
    BYTE tmLastChar;
    BYTE tmDefaultChar;
    BYTE tmBreakChar;
    BYTE tmItalic;
    BYTE tmUnderlined;
    BYTE tmStruckOut;
    BYTE tmPitchAndFamily;
    BYTE tmCharSet;
};

struct GLYPHMETRICS {
    UINT gmBlackBoxX;
    UINT gmBlackBoxY;
    POINT gmptGlyphOrigin;  // left edge and top of the black box, from the pen on the baseline
    SHORT gmCellIncX;
    SHORT gmCellIncY;
};

// 16.16 fixed point as GDI lays it out: fraction first.
struct FIXED {
    WORD fract;
    SHORT value;
};

struct MAT2 {
    FIXED eM11;
    FIXED eM12;
    FIXED eM21;
    FIXED eM22;
};

constexpr UINT GGO_METRICS = 0;
constexpr UINT GGO_GRAY8_BITMAP = 6;
constexpr DWORD GDI_ERROR = 0xFFFFFFFFu;

constexpr int FW_NORMAL = 400;
constexpr DWORD SHIFTJIS_CHARSET = 128;
constexpr DWORD ANTIALIASED_QUALITY = 4;

// Stock objects.
constexpr int WHITE_BRUSH = 0;
constexpr int BLACK_BRUSH = 4;
constexpr int SYSTEM_FONT = 13;

HDC CreateCompatibleDC(HDC reference);
BOOL DeleteDC(HDC dc);

HFONT CreateFontA(int height, int width, int escapement, int orientation, int weight, DWORD italic,
                  DWORD underline, DWORD strikeout, DWORD charset, DWORD out_precision,
                  DWORD clip_precision, DWORD quality, DWORD pitch_and_family, LPCSTR face);

// Returns the object that was selected before, or null for a bad handle.
HGDIOBJ SelectObject(HDC dc, HGDIOBJ object);
// Deleting a stock object does nothing and succeeds; a font still selected into a device
// context is not deleted (FALSE).
BOOL DeleteObject(HGDIOBJ object);
HGDIOBJ GetStockObject(int object);

BOOL GetTextMetricsA(HDC dc, TEXTMETRICA* metrics);

// With no buffer (or size 0) returns the bitmap size in bytes; otherwise fills the buffer
// and returns the size. GDI_ERROR for a bad device context, format or too small a buffer.
// A blank glyph (space) has size 0 and a black box of 1 by 1.
DWORD GetGlyphOutlineA(HDC dc, UINT code, UINT format, GLYPHMETRICS* metrics, DWORD buffer_size,
                       LPVOID buffer, const MAT2* matrix);

// Fonts and brushes are GDI objects: these spare the callers a cast.
inline HGDIOBJ SelectObject(HDC dc, HFONT font) {
    return SelectObject(dc, reinterpret_cast<HGDIOBJ>(font));
}
inline BOOL DeleteObject(HFONT font) {
    return DeleteObject(reinterpret_cast<HGDIOBJ>(font));
}
