// Reading and writing the code file header with every declared size checked against the data.
#include "script/vcp_code_file.h"

#include <cstring>

// Converts between a code file in memory and its parts. Parsing checks the magic and the declared
// sizes, then fills a view that points into the caller's buffer, so that buffer must outlive the
// view; building writes the same fields in the same order, low byte first, so that the two agree.
bool ParseVcpCodeFile(const std::uint8_t* data, std::size_t size, VcpCodeFileView* out) {
    if (data == nullptr || size < kVcpHeaderSize) return false;
    if (std::memcmp(data, kVcpCodeMagic.data(), kVcpCodeMagic.size()) != 0) return false;
    const std::uint32_t code_bytes = ReadLe32(data + 16);
    const std::uint32_t pool_bytes = ReadLe32(data + 20);
    const std::uint32_t var_size = ReadLe32(data + 24);
    // The sum is taken in 64 bits because it could wrap in 32: C = 0xFFFFFFF0 and S = 0x10 would
    // come out as 28 and pass for a bare header.
    const std::uint64_t needed =
        static_cast<std::uint64_t>(kVcpHeaderSize) + code_bytes + pool_bytes;
    if (needed > size || var_size > kVcpMaxVarSize) return false;
    out->code = data + kVcpHeaderSize;
    out->code_bytes = code_bytes;
    out->pool = data + kVcpHeaderSize + code_bytes;
    out->pool_bytes = pool_bytes;
    out->var_size = var_size;
    return true;
}

namespace {

void AppendLe32(std::vector<std::uint8_t>* out, std::uint32_t v) {
    for (int i = 0; i < 4; ++i) out->push_back(static_cast<std::uint8_t>(v >> (8 * i)));
}

}  // namespace

std::vector<std::uint8_t> BuildVcpCodeFile(const std::vector<std::int32_t>& code,
                                           std::string_view pool, std::uint32_t var_size) {
    std::vector<std::uint8_t> out(kVcpCodeMagic.begin(), kVcpCodeMagic.end());
    AppendLe32(&out, static_cast<std::uint32_t>(code.size() * 4));
    AppendLe32(&out, static_cast<std::uint32_t>(pool.size()));
    AppendLe32(&out, var_size);
    for (std::int32_t word : code) AppendLe32(&out, static_cast<std::uint32_t>(word));
    out.insert(out.end(), pool.begin(), pool.end());
    return out;
}
