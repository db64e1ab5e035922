// One open story script and its save record.
#include "script/script_frame.h"

#include <algorithm>
#include <bit>
#include <cstring>

#include "save/byte_order.h"
#include "script/vcp_code_file.h"

// The context is saved byte for byte; its fields are little-endian on every target we build.
static_assert(std::endian::native == std::endian::little);

namespace {

// Pairs a script machine with the name of its file and converts the two to and from a save record.
// Execution calls are passed on to the machine, mostly with its main context. A record carries
// context, name and variables but no code, so ReadRecord loads the file again by name. CheckRecord
// has to accept a record first, because ReadRecord uses the stored lengths without testing them.
constexpr std::uint32_t kNameLengthAt = sizeof(VCPContext);

// The unit is 32-bit words, so every byte size below multiplies this by 4.
std::uint32_t SavedVariableWords(const VCPContext& context) {
    return context.var_size;
}

}  // namespace

ScriptFrame::~ScriptFrame() {
    Close();
}

void ScriptFrame::Close() {
    machine_.Unload();
    name_.clear();
}

std::uint64_t ScriptFrame::RecordSize() const {
    // An 8-byte name and 10 variable words give 1140 + 8 + 40 = 1188 bytes.
    return std::uint64_t{kRecordFixedSize} + name_.size() +
           4 * std::uint64_t{SavedVariableWords(*machine_.MainContext())};
}

void ScriptFrame::AddRecordSize(std::uint64_t* accumulator) const {
    *accumulator += RecordSize();
}

std::uint8_t* ScriptFrame::WriteRecord(std::uint8_t* destination) {
    const VCPContext& context = *machine_.MainContext();
    std::memcpy(destination, &context, sizeof context);
    destination =
        byte_order::PutU32(destination + kNameLengthAt, static_cast<std::uint32_t>(name_.size()));
    std::memcpy(destination, name_.data(), name_.size());
    destination += name_.size();
    // The whole area, in the words it is counted in; words the machine could not allocate
    // are written as zeros.
    const std::uint32_t words = SavedVariableWords(context);
    // With 10 words declared and 6 held, 24 bytes are copied and 16 zeroed, so the record keeps
    // the length that RecordSize reports.
    const std::uint32_t held = std::min(words, machine_.VariableWordCount());
    if (held != 0) std::memcpy(destination, machine_.VariableArea(), 4 * std::size_t{held});
    std::memset(destination + 4 * std::size_t{held}, 0, 4 * std::size_t{words - held});
    return destination + 4 * std::size_t{words};
}

std::uint64_t ScriptFrame::CheckRecord(const std::uint8_t* source, std::uint64_t left) {
    if (left < kRecordFixedSize) return 0;
    VCPContext context;
    // Copied out rather than read in place, since a record behind a name of arbitrary length may
    // start at an unaligned address.
    std::memcpy(&context, source, sizeof context);
    if (context.value_depth > kVcpStackDepth || context.return_depth > kVcpStackDepth) return 0;
    if (SavedVariableWords(context) > kVcpMaxVarSize) return 0;
    // Added up in 64 bits, so a huge stored name length cannot wrap and slip under the limit. A
    // valid size is at least 1140, which leaves 0 free to mean failure.
    const std::uint64_t size = std::uint64_t{kRecordFixedSize} +
                               byte_order::GetU32(source + kNameLengthAt) +
                               4 * std::uint64_t{SavedVariableWords(context)};
    return size <= left ? size : 0;
}

const std::uint8_t* ScriptFrame::ReadRecord(const std::uint8_t* source) {
    VCPContext saved;
    std::memcpy(&saved, source, sizeof saved);
    const std::uint32_t nameLength = byte_order::GetU32(source + kNameLengthAt);
    source += kRecordFixedSize;
    // The file is opened before the context is restored, because the code size below must come
    // from the code just loaded.
    Open(std::string(reinterpret_cast<const char*>(source), nameLength));
    source += nameLength;

    // The saved size describes the file as it was when the game was saved; the machine must work
    // with the length it holds now.
    saved.code_size = machine_.CodeWordCount();
    *machine_.MainContext() = saved;
    const std::uint32_t words = SavedVariableWords(saved);
    if (words != 0) {
        std::int32_t* area = machine_.AllocVariables(words);
        if (area != nullptr) std::memcpy(area, source, 4 * std::size_t{words});
    }
    // The variable words are skipped even if their area could not be allocated, so the caller
    // still lands behind the record.
    return source + 4 * std::size_t{words};
}

int ScriptFrame::Open(const std::string& name) {
    const int loaded = machine_.Load(name);
    if (loaded == 1) name_ = name;
    return loaded;
}

int ScriptFrame::Execute(VCPContext* context, std::int32_t opcode) {
    return machine_.Execute(context, opcode) == 1 ? 1 : 0;
}

void ScriptFrame::Reset() {
    machine_.ResetMain();
}

void ScriptFrame::ClearRunState() {
    // Only the three stop fields are cleared; code position, stacks and variables stay as they
    // are.
    VCPContext* context = machine_.MainContext();
    context->error = 0;
    context->result = 0;
    context->halt = 0;
}

std::int32_t ScriptFrame::FetchCode() {
    return machine_.FetchCode(machine_.MainContext());
}

void ScriptFrame::SetPC(std::uint32_t address) {
    machine_.SetMainPC(address);
}

void ScriptFrame::PushValue(std::int32_t value) {
    machine_.PushValue(machine_.MainContext(), value);
}

std::int32_t ScriptFrame::PopValue() {
    return machine_.PopValue(machine_.MainContext());
}
