// String-pool splitting. A failed allocation ends the parse; the strings read so far stay.
#include "script/vcp_string_table.h"

#include "script/vcp_globals.h"

void VCPStringTable::Parse(const std::uint8_t* pool, std::size_t size) {
    strings_.clear();
    const std::uint8_t key = VCPStringKey();
    try {
        std::string current;
        for (std::size_t i = 0; i < size; ++i) {
            // The subtraction wraps within a byte: with key 200, a stored 9 gives 65 ('A') and a
            // stored 200 gives the 0 that ends a string.
            const char c = static_cast<char>(static_cast<std::uint8_t>(pool[i] - key));
            if (c == 0) {
                strings_.push_back(std::move(current));
                // A moved-from string has unspecified content, so it is emptied before reuse. Two
                // keys in a row store an empty string, which takes a number too.
                current.clear();
            } else {
                current.push_back(c);
            }
        }
        if (!current.empty()) strings_.push_back(std::move(current));
    } catch (...) {
    }
}

const std::string& VCPStringTable::Get(std::int32_t index) const {
    // Static, so the reference handed out for a bad index stays valid after the return.
    static const std::string empty;
    if (index < 0 || static_cast<std::size_t>(index) >= strings_.size()) return empty;
    return strings_[static_cast<std::size_t>(index)];
}
