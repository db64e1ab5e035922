// winmm's multimedia file functions: RIFF files walked chunk by chunk, on disk or in memory.
// The engine may rely on: mmioDescend searching forward from the current position (within the
// parent chunk when one is given) and leaving the position at the chunk's contents (after the
// form type of a RIFF or LIST chunk); mmioAscend going to the end of the chunk and past its pad
// byte; a seek before the start failing; a read at the end giving 0.
#pragma once

#include "platform/win_types.h"

using FOURCC = DWORD;

constexpr FOURCC mmioFOURCC(char a, char b, char c, char d) {
    return static_cast<FOURCC>(static_cast<BYTE>(a)) |
           (static_cast<FOURCC>(static_cast<BYTE>(b)) << 8) |
           (static_cast<FOURCC>(static_cast<BYTE>(c)) << 16) |
           (static_cast<FOURCC>(static_cast<BYTE>(d)) << 24);
}

constexpr FOURCC FOURCC_RIFF = mmioFOURCC('R', 'I', 'F', 'F');
constexpr FOURCC FOURCC_LIST = mmioFOURCC('L', 'I', 'S', 'T');
// The built-in I/O procedure over a caller's memory.
constexpr FOURCC FOURCC_MEM = mmioFOURCC('M', 'E', 'M', ' ');

struct HMMIO__;
using HMMIO = HMMIO__*;
using MMRESULT = UINT;

constexpr MMRESULT MMSYSERR_NOERROR = 0;
constexpr MMRESULT MMIOERR_FILENOTFOUND = 257;
constexpr MMRESULT MMIOERR_OUTOFMEMORY = 258;
constexpr MMRESULT MMIOERR_CANNOTOPEN = 259;
constexpr MMRESULT MMIOERR_CANNOTREAD = 261;
constexpr MMRESULT MMIOERR_CANNOTSEEK = 263;
constexpr MMRESULT MMIOERR_CHUNKNOTFOUND = 265;
constexpr MMRESULT MMIOERR_INVALIDFILE = 272;

constexpr DWORD MMIO_READ = 0x0000;
constexpr UINT MMIO_FINDCHUNK = 0x0010;
constexpr UINT MMIO_FINDRIFF = 0x0020;
constexpr UINT MMIO_FINDLIST = 0x0040;

// Only the fields the engine sets: fccIOProc FOURCC_MEM with pchBuffer and cchBuffer opens that
// memory (which must outlive the handle); wErrorRet tells why an open failed.
struct MMIOINFO {
    DWORD dwFlags;
    FOURCC fccIOProc;
    UINT wErrorRet;
    LONG cchBuffer;
    char* pchBuffer;
};
using LPMMIOINFO = MMIOINFO*;

struct MMCKINFO {
    FOURCC ckid;
    DWORD cksize;
    FOURCC fccType;      // RIFF and LIST chunks only
    DWORD dwDataOffset;  // of the chunk's contents (the form type of RIFF and LIST)
    DWORD dwFlags;
};
using LPMMCKINFO = MMCKINFO*;

// file: a Windows-form path (CP932), or null with info naming memory. Read access only.
HMMIO mmioOpenA(LPSTR file, LPMMIOINFO info, DWORD flags);
MMRESULT mmioClose(HMMIO mmio, UINT flags);
// Bytes read: 0 at the end, -1 on failure.
LONG mmioRead(HMMIO mmio, char* buffer, LONG count);
// The new position from the start, -1 when it would lie before the start or past the end.
LONG mmioSeek(HMMIO mmio, LONG offset, int origin);
MMRESULT mmioDescend(HMMIO mmio, LPMMCKINFO chunk, const MMCKINFO* parent, UINT flags);
MMRESULT mmioAscend(HMMIO mmio, LPMMCKINFO chunk, UINT flags);
