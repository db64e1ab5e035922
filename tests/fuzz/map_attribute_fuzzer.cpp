// Map attribute files ("QUARLEN_MAP_ATB_"): loaded by name, every layer read at and past its
// edges.
#include <cstdint>

#include "controls/map_attribute_grid.h"
#include "fuzz_support.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    fuzz::UseScratchAsBaseDirectory();
    fuzz::WriteScratchFile("fuzz.atb", data, size);
    MapAttributeGrid grid;
    grid.AddLayer(3, 2);
    grid.Load("fuzz.atb");
    std::int32_t sum = 0;
    const auto layers = static_cast<std::int32_t>(grid.LayerCount());
    for (std::int32_t layer = -1; layer <= layers; ++layer) {
        for (std::int32_t y : {-1, 0, 1, 7, 64, 0x7FFFFFFF}) {
            for (std::int32_t x : {-1, 0, 2, 39, 0x7FFFFFFF}) sum += grid.Get(layer, x, y);
        }
    }
    (void)sum;
    return 0;
}
