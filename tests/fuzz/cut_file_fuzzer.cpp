// Cut files ("QUARLEN_TEX_CUT_"): the records applied to a sheet's table, every cut read back.
#include <cstdint>

#include "render2d/cut_table.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    CutTable table;
    table.SetLimitSize(640, 480);
    table.SetTextureSize(1024, 512);
    ApplyTexCutFile(table, data, static_cast<std::uint32_t>(size));
    float sum = 0;
    for (std::int32_t i = 0; i <= table.Count(); ++i) {
        if (const Cut* cut = table.Get(i)) sum += cut->u_right + static_cast<float>(cut->w);
    }
    (void)sum;
    return 0;
}
