// cfg.cfg: read at start-up, every setting the engine asks for and both flag arrays used,
// then written and read back.
#include <cstdint>
#include <cstdlib>

#include "fuzz_support.h"
#include "save/font_face.h"
#include "save/system_data.h"
#include "save/system_flags.h"
#include "script/script_tables.h"

namespace {

constexpr const char* kSettings[] = {"BGMVolume", "VoiceVolume",  "SEVolume",    "FontStyle",
                                     "MsgSpeed",  "AutoMsgSpeed", "ReadedFlags", "CGShowFlags"};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    fuzz::UseScratchAsBaseDirectory();
    fuzz::WriteScratchFile(kSystemDataFile, data, size);
    SetGameVariableCount(512);
    SetFlagCounts(64, 64);
    LoadSystemData();
    std::uint32_t sum = 0;  // wraps: only read to keep the reads
    for (const char* name : kSettings) {
        if (const std::int32_t* value = GetConfigInt(name, 1)) sum += *value;
    }
    GetFontFace(*GetConfigInt("FontStyle", 0));
    for (int i : {0, 7, 63, 64, 1 << 20, -1}) sum += IsReaded(i) + IsCGShown(i);
    if (GetReadedFlags() != nullptr) GetReadedFlags()[0] ^= static_cast<std::uint8_t>(sum);
    if (SaveSystemData(kSystemDataFile) != kStoreOk) abort();
    ReleaseSystemData();
    if (ReadSystemData(kSystemDataFile) != kStoreOk) abort();
    ReleaseSystemData();
    SetFlagCounts(0, 0);
    return 0;
}
