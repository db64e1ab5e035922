// The core instruction set of the script machine. Arithmetic is done on unsigned 32-bit values
// so that it wraps without undefined behaviour.
#include "script/vcp_machine.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <new>

#include "archive/file_data.h"
#include "script/vcp_code_file.h"
#include "script/vcp_globals.h"
#include "script/vcp_opcodes.h"

namespace {

// Loads a compiled script and interprets it. LoadImage copies the code words, allocates the
// variable area and readies the main context; Run then fetches opcodes and hands each to Step,
// which for most of them reads a descriptor (low half first operand, high half second), turns it
// into pointers and works in place. Code, variables and strings belong to the machine and are
// shared by the contexts run on it; registers, stacks, flags and error belong to the context.
// Execute performs one instruction through the same Step, and Call runs on a temporary context, so
// main's registers and stacks stay untouched.
constexpr std::uint32_t kLowHalf = 0xFFFFu;

std::uint32_t U(std::int32_t v) {
    return static_cast<std::uint32_t>(v);
}
std::int32_t S(std::uint32_t v) {
    return static_cast<std::int32_t>(v);
}

// Clamps a stored depth to the array size. A context can be restored from a save file, so a depth
// of 500 has to count as 128 before it is used as an index.
std::uint32_t Depth(std::uint32_t depth) {
    return depth < kVcpStackDepth ? depth : static_cast<std::uint32_t>(kVcpStackDepth);
}

// Each conditional jump shares its test with the call on the same condition. The plain jump and
// call have no case of their own and take the default, which makes them unconditional.
constexpr bool TestCondition(std::int32_t opcode, std::uint32_t flags) {
    switch (opcode) {
        case kOpJz:
        case kOpCallz:
            return (flags & kVcpFlagZ) != 0;
        case kOpJnz:
        case kOpCallnz:
            return (flags & kVcpFlagZ) == 0;
        case kOpJc:
        case kOpCallc:
            return (flags & kVcpFlagC) != 0;
        case kOpJnc:
        case kOpCallnc:
            return (flags & kVcpFlagC) == 0;
        case kOpJns:
        case kOpCallns:
            return (flags & kVcpFlagS) == 0;
        case kOpJs:
        case kOpCalls:
            return (flags & kVcpFlagS) != 0;
        default:
            return true;
    }
}

// A count of 0 returns early because shifting a 32-bit value by 32 is undefined. Rotating
// 0x80000001 by 1 gives 3. ROR is done as a left rotation by 32 minus its count, so a count of 0
// arrives as 32 and is masked back to 0.
std::uint32_t RotateLeft(std::uint32_t v, std::uint32_t n) {
    n &= 31;
    return n == 0 ? v : (v << n) | (v >> (32 - n));
}

}  // namespace

VCPMachine::VCPMachine() = default;

VCPMachine::~VCPMachine() {
    Unload();
}

void VCPMachine::ResetMain() {
    ResetContext(&main_);
}

// Emptying the stacks only means zeroing their depths. code_size, var_size, flags, hi, lo and
// error keep their values, so a context that could run before the reset can still run after it.
void VCPMachine::ResetContext(VCPContext* context) {
    context->pc = 0;
    context->value_depth = 0;
    context->return_depth = 0;
    std::fill(std::begin(context->regs), std::end(context->regs), 0);
}

// A code_size of 0 is enough to disable the context; its other fields keep their old contents.
void VCPMachine::ClearContext(VCPContext* context) {
    context->code_size = 0;
}

// The old script goes first, so a file that cannot be read leaves the machine empty and not with
// its previous program.
int VCPMachine::Load(const std::string& name) {
    Unload();
    FileData file;
    const std::uint8_t* data = file.Load(name);
    if (data == nullptr) return 0;
    return LoadImage(data, file.GetSize());
}

// Returns 0 on any failure, and main's code_size is then still 0 from Unload, so main cannot run a
// half-loaded script.
int VCPMachine::LoadImage(const std::uint8_t* data, std::size_t size) {
    Unload();
    VcpCodeFileView file;
    if (!ParseVcpCodeFile(data, size, &file)) return 0;
    // Code bytes that do not fill a word are dropped: 10 bytes give 2 words. The pool still starts
    // after all 10.
    const std::uint32_t words = file.code_bytes / 4;
    // At least one element is allocated so that code_ is non-null even for an empty program;
    // code_words_ stays 0, which keeps CodePointer from handing that element out.
    std::shared_ptr<std::int32_t[]> code(new (std::nothrow) std::int32_t[words == 0 ? 1 : words]);
    if (code == nullptr) return 0;
    for (std::uint32_t i = 0; i < words; ++i) code[i] = S(ReadLe32(file.code + 4 * i));
    // A size of 0 is valid and means no variable area, so it must not reach AllocVariables, whose
    // null result would count as a failure.
    if (file.var_size > 0 && AllocVariables(file.var_size) == nullptr) return 0;

    ResetContext(&main_);
    code_ = std::move(code);
    code_words_ = words;
    main_.code_size = words;
    main_.loaded = 1;
    if (file.pool_bytes > 0) strings_.Parse(file.pool, file.pool_bytes);
    main_.var_size = file.var_size;
    return 1;
}

// A context kept elsewhere still carries its old code_size, but Run refuses it while code_ is
// null.
void VCPMachine::Unload() {
    ClearContext(&main_);
    code_.reset();
    code_words_ = 0;
    vars_.reset();
    var_words_ = 0;
    strings_.Clear();
}

// The variable area comes from calloc, so it has to go back through free and not delete[].
void VCPMachine::FreeDeleter::operator()(std::int32_t* p) const {
    std::free(p);
}

// The old area is released before the count is checked, so pointers into it are dead even when
// this returns null. The new area is zero-filled, and var_words_ is set only on success, which
// makes variable operands resolve to null when there is no area.
std::int32_t* VCPMachine::AllocVariables(std::uint32_t count) {
    vars_.reset();
    var_words_ = 0;
    if (count == 0 || count > kVcpMaxVarSize) return nullptr;
    vars_.reset(static_cast<std::int32_t*>(std::calloc(count, sizeof(std::int32_t))));
    if (vars_ != nullptr) var_words_ = count;
    return vars_.get();
}

// Takes over only the two sizes. pc, registers, stack depths and flags of the destination stay as
// they were, so a context in fresh memory has to be initialised separately, as Call does.
int VCPMachine::InitContextFrom(VCPContext* destination, const VCPContext* source) {
    ClearContext(destination);
    destination->code_size = source->code_size;
    destination->var_size = source->var_size;
    destination->loaded = 0;
    return 1;
}

void VCPMachine::InitMainFrom(const VCPContext* source) {
    InitContextFrom(&main_, source);
}

void VCPMachine::InitContextFromMain(VCPContext* destination) {
    InitContextFrom(destination, &main_);
}

// Script addresses count bytes while pc counts words: address 16 becomes pc 4, and the low two
// bits are lost. The range is not checked here; Run returns at once when pc is at or past the
// fetch limit.
void VCPMachine::SetPC(VCPContext* context, std::uint32_t address) {
    context->pc = address / 4;
}

void VCPMachine::SetMainPC(std::uint32_t address) {
    SetPC(&main_, address);
}

// Sets up a call for a later Run. The return address is pushed in bytes to match what RET expects:
// pc 5 is pushed as 20, and RET divides it back to 5.
void VCPMachine::CallAt(VCPContext* context, std::uint32_t address) {
    PushReturn(context, context->pc * 4);
    context->pc = address / 4;
}

// Only the low byte of n counts, so 0x103 selects register 3. Numbers 16 to 255 name no register:
// writing them does nothing, and GetRegister reads them as 0.
void VCPMachine::SetRegister(VCPContext* context, std::int32_t n, std::int32_t value) {
    const std::uint32_t index = U(n) & 0xFF;
    if (index < kVcpRegisterCount) context->regs[index] = value;
}

std::int32_t VCPMachine::GetRegister(const VCPContext* context, std::int32_t n) const {
    const std::uint32_t index = U(n) & 0xFF;
    return index < kVcpRegisterCount ? context->regs[index] : 0;
}

void VCPMachine::SetMainRegister(std::int32_t n, std::int32_t value) {
    SetRegister(&main_, n, value);
}

std::int32_t VCPMachine::GetMainRegister(std::int32_t n) const {
    return GetRegister(&main_, n);
}

// The index is tested first so that the subtraction cannot wrap, and the length is compared with
// the space left so that no sum can overflow: with 10 code words, index 8 allows 2 words but not
// 3. The pointer leads into the live image, so a write through it changes the program.
std::int32_t* VCPMachine::CodePointer(std::uint32_t address, std::uint32_t words) {
    const std::uint32_t index = address / 4;
    if (code_ == nullptr || index >= code_words_ || words > code_words_ - index) return nullptr;
    return &code_[index];
}

// On a full stack the value is dropped and the error recorded; the script itself carries on, since
// Run does not stop on errors.
void VCPMachine::PushValue(VCPContext* context, std::int32_t value) {
    if (context->value_depth >= kVcpStackDepth) {
        context->error = kVcpErrorOverflow;
        return;
    }
    context->value_stack[context->value_depth++] = value;
}

// An empty stack yields 0 with the underflow error, so a caller that must tell this from a stored
// 0 has to look at error.
std::int32_t VCPMachine::PopValue(VCPContext* context) {
    const std::uint32_t depth = Depth(context->value_depth);
    if (depth == 0) {
        context->value_depth = 0;
        context->error = kVcpErrorUnderflow;
        return 0;
    }
    context->value_depth = depth - 1;
    return context->value_stack[depth - 1];
}

void VCPMachine::PushReturn(VCPContext* context, std::uint32_t address) {
    if (context->return_depth >= kVcpStackDepth) {
        context->error = kVcpErrorOverflow;
        return;
    }
    context->return_stack[context->return_depth++] = address;
}

std::uint32_t VCPMachine::PopReturn(VCPContext* context) {
    const std::uint32_t depth = Depth(context->return_depth);
    if (depth == 0) {
        context->return_depth = 0;
        context->error = kVcpErrorUnderflow;
        return 0;
    }
    context->return_depth = depth - 1;
    return context->return_stack[depth - 1];
}

// Shows the next word without moving pc, and gives 0 past the limit just as a fetch does.
std::int32_t VCPMachine::PeekCode(const VCPContext* context) const {
    return context->pc < FetchLimit(context) ? code_[context->pc] : 0;
}

// The return value is what separates a real 0 in the code from the end of it, since the word is 0
// in both cases. pc moves only when a word was read.
bool VCPMachine::FetchWord(VCPContext* context, std::int32_t* word) {
    if (context->pc >= FetchLimit(context)) {
        *word = 0;
        return false;
    }
    *word = code_[context->pc++];
    return true;
}

std::int32_t VCPMachine::FetchCode(VCPContext* context) {
    std::int32_t word;
    FetchWord(context, &word);
    return word;
}

// Replaces all three flags at once. S is the value's own bit at the position of kVcpFlagS, so that
// constant cannot be renumbered freely. A value of 0 with a carry gives C and Z with S clear.
void VCPMachine::SetFlags(VCPContext* context, std::int32_t value, std::uint32_t carry) {
    context->flags =
        (U(value) & kVcpFlagS) | (carry != 0 ? kVcpFlagC : 0) | (value == 0 ? kVcpFlagZ : 0);
}

// Returns the place where the operand lives, so one pointer serves both reading and writing. A
// kind that carries a word consumes it even when the address in it proves invalid, so the words
// that follow are still read in step; at the fetch limit pc stays put.
std::int32_t* VCPMachine::OperandPointer(VCPContext* context, std::uint32_t kind) {
    kind &= kLowHalf;
    if (kind >= kKindRegister && kind < kKindRegisterAddress) {
        return &context->regs[kind - kKindRegister];
    }
    if (kind >= kKindRegisterAddress && kind < kKindAddress) {
        // The register holds a byte address into the code image, not the operand itself.
        return CodePointer(U(context->regs[kind - kKindRegisterAddress]));
    }
    std::int32_t w;
    switch (kind) {
        case kKindAddress:
            return FetchWord(context, &w) ? CodePointer(U(w)) : nullptr;
        case kKindImmediate:
            if (context->pc >= FetchLimit(context)) return nullptr;
            return &code_[context->pc++];
        case kKindGlobal:
            // Globals are addressed by element and variables, in the next case, by byte: the word
            // 8 means global 8 but variable 2. Both tests are unsigned, so a negative word fails
            // them too.
            if (!FetchWord(context, &w) || U(w) >= VmGlobalAreaCount()) return nullptr;
            return &VmGlobalArea()[U(w)];
        case kKindVariable:
            if (!FetchWord(context, &w) || U(w) / 4 >= var_words_) return nullptr;
            return &vars_[U(w) / 4];
        case kKindHi:
            return &context->hi;
        case kKindLo:
            return &context->lo;
        default:
            return nullptr;
    }
}

// The first operand must be decoded first because its extra word comes before the second's in the
// code. Passing null for an output skips that operand, and a word belonging to it is then not
// consumed.
void VCPMachine::DecodeOperands(VCPContext* context, std::uint32_t descriptor,
                                std::int32_t** operand1, std::int32_t** operand2) {
    if (operand1 != nullptr) *operand1 = Operand(context, descriptor & kLowHalf);
    if (operand2 != nullptr) *operand2 = Operand(context, descriptor >> 16);
}

// Where instructions read their words from. Execute works on the context's pc and flags
// themselves; Run keeps copies of them and of the fetch limit in registers for the whole run
// (nothing else reads the flags meanwhile), hands the pc back to the context only around the
// rare operand kinds that read it there, and skips the limit test on words it knows are inside.
// Both give the same words: a fetch past the limit gives 0 and leaves pc alone.
class VCPMachine::ContextCursor {
  public:
    ContextCursor(VCPMachine* machine, VCPContext* context)
        : machine_(machine), context_(context) {}
    std::uint32_t Pc() const { return context_->pc; }
    void SetPc(std::uint32_t pc) { context_->pc = pc; }
    std::uint32_t& Flags() { return context_->flags; }
    std::int32_t Fetch() { return machine_->FetchCode(context_); }
    std::int32_t* Operand(std::uint32_t kind) { return machine_->Operand(context_, kind); }

  private:
    VCPMachine* machine_;
    VCPContext* context_;
};

// pc and flags of a run, shared by its two cursors.
struct VCPMachine::RunState {
    // Keeping these outside the cursors lets Run change cursor between any two instructions with
    // nothing to copy.
    std::uint32_t pc, flags;
};

// Checked: every word read is tested against the limit. Unchecked: the caller has made sure the
// longest instruction (opcode, descriptor and two operand words) lies inside it.
template <bool Checked>
class VCPMachine::RunCursor {
  public:
    // The code pointer and the limit are captured once, so the image must not be replaced or
    // unloaded while a run is in progress.
    RunCursor(VCPMachine* machine, VCPContext* context, RunState* state)
        : machine_(machine),
          context_(context),
          code_(machine->code_.get()),
          limit_(machine->FetchLimit(context)),
          state_(state) {}
    std::uint32_t Pc() const { return state_->pc; }
    void SetPc(std::uint32_t pc) { state_->pc = pc; }
    std::uint32_t& Flags() { return state_->flags; }
    std::int32_t Fetch() {
        if (Checked && state_->pc >= limit_) return 0;
        return code_[state_->pc++];
    }
    std::int32_t* Operand(std::uint32_t kind) {
        kind &= kLowHalf;
        // One unsigned comparison covers both bounds: kinds 1 to 16 give registers 0 to 15, and
        // kind 0 wraps to 0xFFFFFFFF and fails.
        if (kind - 1 < kVcpRegisterCount) return &context_->regs[kind - 1];
        if (kind == kKindImmediate) {
            if (Checked && state_->pc >= limit_) return nullptr;
            return &code_[state_->pc++];
        }
        // OperandPointer fetches through the context's pc. Without the copy back afterwards, the
        // operand's own word would be read again as the next operand or opcode.
        context_->pc = state_->pc;
        std::int32_t* operand = machine_->OperandPointer(context_, kind);
        state_->pc = context_->pc;
        return operand;
    }

  private:
    VCPMachine* machine_;
    VCPContext* context_;
    std::int32_t* code_;
    std::uint32_t limit_;
    RunState* state_;
};

namespace {

// One two-operand instruction on its decoded operands.
template <std::int32_t Op>
inline void TwoOperand(VCPContext* context, std::uint32_t& flags, std::int32_t* d,
                       const std::int32_t* s, std::uint32_t descriptor) {
    // The divisor is tested before the destination, so a division by zero is reported even when
    // the destination resolves to nothing. hi and lo keep their old values.
    if (Op == kOpDiv && s != nullptr && *s == 0) {
        context->error = kVcpErrorDivision;
        return;
    }
    // An immediate destination points into the code, and storing there would rewrite the program.
    // The whole instruction is skipped, which also covers CMP, MUL and DIV although they do not
    // store to d.
    if (d == nullptr || s == nullptr || (descriptor & kLowHalf) == kKindImmediate) return;
    const std::uint32_t a = U(*d);
    const std::uint32_t b = U(*s);
    // Among these operations only ADD and CMP use this. The others leave the flags alone, so a
    // conditional jump after SUB still tests an earlier result.
    auto setFlags = [&flags](std::int32_t value, bool carry) {
        flags = (U(value) & kVcpFlagS) | (carry ? kVcpFlagC : 0) | (value == 0 ? kVcpFlagZ : 0);
    };
    if constexpr (Op == kOpMov) {
        *d = *s;
    } else if constexpr (Op == kOpAdd) {
        const std::int64_t sum = static_cast<std::int64_t>(*d) + *s;
        *d = S(a + b);
        setFlags(*d, sum <= 0);
    } else if constexpr (Op == kOpSub) {
        *d = S(a - b);
    } else if constexpr (Op == kOpMul) {
        // The full signed product goes to hi and lo, and the destination keeps its value: 0x10000
        // times 0x10000 gives hi 1 and lo 0.
        const std::int64_t product = static_cast<std::int64_t>(*d) * *s;
        const std::uint64_t bits = static_cast<std::uint64_t>(product);
        context->hi = S(static_cast<std::uint32_t>(bits >> 32));
        context->lo = S(static_cast<std::uint32_t>(bits));
    } else if constexpr (Op == kOpDiv) {
        // The quotient goes to hi and the remainder to lo, rounded toward zero: -7 by 2 gives hi
        // -3 and lo -1. The one overflowing pair is handled apart because dividing it is undefined
        // in C++.
        const std::int32_t dividend = *d;
        const std::int32_t divisor = *s;
        if (dividend == INT32_MIN && divisor == -1) {
            context->hi = INT32_MIN;  // the quotient 2^31 does not fit; it wraps
            context->lo = 0;
        } else {
            context->hi = dividend / divisor;
            context->lo = dividend % divisor;
        }
    } else if constexpr (Op == kOpAnd) {
        *d = S(a & b);
    } else if constexpr (Op == kOpOr) {
        *d = S(a | b);
    } else if constexpr (Op == kOpXor) {
        *d = S(a ^ b);
    } else if constexpr (Op == kOpCmp) {
        // C means below as unsigned values: 1 against 2 sets it, but -1 against 2 does not,
        // because -1 counts as 0xFFFFFFFF.
        setFlags(S(a - b), a < b);
    } else if constexpr (Op == kOpShl) {
        *d = S(a << (b & 31));
    } else if constexpr (Op == kOpShr) {
        *d = S(a >> (b & 31));
    } else if constexpr (Op == kOpSar) {
        *d = *d >> (b & 31);
    } else if constexpr (Op == kOpRol) {
        *d = S(RotateLeft(a, b));
    } else if constexpr (Op == kOpRor) {
        *d = S(RotateLeft(a, 32 - (b & 31)));
    }
}

}  // namespace

// Both operands are decoded before the operation, in separate statements because each may advance
// pc. pc is therefore past the instruction even when the operation turns out to do nothing.
template <std::int32_t Op, class Cursor>
inline void VCPMachine::StepTwoOperand(Cursor& cursor, VCPContext* context) {
    const std::uint32_t descriptor = U(cursor.Fetch());
    std::int32_t* d = cursor.Operand(descriptor & kLowHalf);
    std::int32_t* s = cursor.Operand(descriptor >> 16);
    TwoOperand<Op>(context, cursor.Flags(), d, s, descriptor);
}

template <std::int32_t Op, class Cursor>
inline void VCPMachine::StepSingleOperand(Cursor& cursor, VCPContext* context) {
    const std::uint32_t descriptor = U(cursor.Fetch());
    std::int32_t* a = cursor.Operand(descriptor & kLowHalf);
    // Without an operand the instruction has no effect: POP leaves the stack as it is, and a jump
    // falls through to the next instruction.
    if (a == nullptr) return;
    if constexpr (Op == kOpResult) {
        context->result = *a;
    } else if constexpr (Op == kOpNeg) {
        *a = S(0u - U(*a));
    } else if constexpr (Op == kOpNot) {
        *a = S(~U(*a));
    } else if constexpr (Op == kOpPush) {
        PushValue(context, *a);
    } else if constexpr (Op == kOpPop) {
        const std::int32_t value = PopValue(context);
        // An underflow yields 0 with the error set, and this test keeps that 0 from overwriting
        // the operand.
        if (context->error == kVcpErrorNone) *a = value;
    } else {  // jumps and calls
        if (!TestCondition(Op, cursor.Flags())) return;
        // This relies on the call opcodes being numbered above the jumps. pc is already past the
        // operand here, so the pushed address is that of the instruction after the call.
        if constexpr (Op >= kOpCall) PushReturn(context, cursor.Pc() * 4);
        cursor.SetPc(U(*a) / 4);
    }
}

// Expects the opcode word to be fetched already, with pc on the word after it. Returns 1 for an
// opcode the machine handled, even if it had no effect or recorded an error, and 0 for one outside
// its set or a stack instruction short of values.
template <class Cursor>
inline int VCPMachine::Step(Cursor& cursor, VCPContext* context, std::int32_t opcode) {
    switch (opcode) {
        case kOpRet: {
            // RET on an empty return stack is the normal end of a routine, so the underflow from
            // PopReturn is turned into halt and the error cleared; the run then ends without
            // reporting a fault.
            const std::uint32_t address = PopReturn(context);
            if (context->error != kVcpErrorNone) {
                context->error = kVcpErrorNone;
                context->halt = 1;
            } else {
                cursor.SetPc(address / 4);
            }
            return 1;
        }
        case kOpResult:
            StepSingleOperand<kOpResult>(cursor, context);
            return 1;
        case kOpJmp:
            StepSingleOperand<kOpJmp>(cursor, context);
            return 1;
        case kOpJz:
            StepSingleOperand<kOpJz>(cursor, context);
            return 1;
        case kOpJnz:
            StepSingleOperand<kOpJnz>(cursor, context);
            return 1;
        case kOpJc:
            StepSingleOperand<kOpJc>(cursor, context);
            return 1;
        case kOpJnc:
            StepSingleOperand<kOpJnc>(cursor, context);
            return 1;
        case kOpJns:
            StepSingleOperand<kOpJns>(cursor, context);
            return 1;
        case kOpJs:
            StepSingleOperand<kOpJs>(cursor, context);
            return 1;
        case kOpCall:
            StepSingleOperand<kOpCall>(cursor, context);
            return 1;
        case kOpCallz:
            StepSingleOperand<kOpCallz>(cursor, context);
            return 1;
        case kOpCallnz:
            StepSingleOperand<kOpCallnz>(cursor, context);
            return 1;
        case kOpCallc:
            StepSingleOperand<kOpCallc>(cursor, context);
            return 1;
        case kOpCallnc:
            StepSingleOperand<kOpCallnc>(cursor, context);
            return 1;
        case kOpCallns:
            StepSingleOperand<kOpCallns>(cursor, context);
            return 1;
        case kOpCalls:
            StepSingleOperand<kOpCalls>(cursor, context);
            return 1;
        case kOpNeg:
            StepSingleOperand<kOpNeg>(cursor, context);
            return 1;
        case kOpNot:
            StepSingleOperand<kOpNot>(cursor, context);
            return 1;
        case kOpPush:
            StepSingleOperand<kOpPush>(cursor, context);
            return 1;
        case kOpPop:
            StepSingleOperand<kOpPop>(cursor, context);
            return 1;
        case kOpMov:
            StepTwoOperand<kOpMov>(cursor, context);
            return 1;
        case kOpAdd:
            StepTwoOperand<kOpAdd>(cursor, context);
            return 1;
        case kOpSub:
            StepTwoOperand<kOpSub>(cursor, context);
            return 1;
        case kOpMul:
            StepTwoOperand<kOpMul>(cursor, context);
            return 1;
        case kOpDiv:
            StepTwoOperand<kOpDiv>(cursor, context);
            return 1;
        case kOpAnd:
            StepTwoOperand<kOpAnd>(cursor, context);
            return 1;
        case kOpOr:
            StepTwoOperand<kOpOr>(cursor, context);
            return 1;
        case kOpXor:
            StepTwoOperand<kOpXor>(cursor, context);
            return 1;
        case kOpCmp:
            StepTwoOperand<kOpCmp>(cursor, context);
            return 1;
        case kOpShl:
            StepTwoOperand<kOpShl>(cursor, context);
            return 1;
        case kOpShr:
            StepTwoOperand<kOpShr>(cursor, context);
            return 1;
        case kOpSar:
            StepTwoOperand<kOpSar>(cursor, context);
            return 1;
        case kOpRol:
            StepTwoOperand<kOpRol>(cursor, context);
            return 1;
        case kOpRor:
            StepTwoOperand<kOpRor>(cursor, context);
            return 1;
        default:
            // Opcode 0 and the host's opcodes are not the machine's.
            if (opcode <= kOpEnd || opcode >= kOpFirstHost) return 0;
            return ExecuteStack(context, opcode);
    }
}

// Works in place on the value stack. A unary instruction rewrites the top; a binary one puts its
// result in the second entry's slot and shortens the stack by one, so 7 then 3 with SSUB leaves 4.
int VCPMachine::ExecuteStack(VCPContext* context, std::int32_t opcode) {
    const bool unary = opcode == kOpSneg || opcode == kOpSnot || opcode == kOpSlnot;
    const std::uint32_t depth = Depth(context->value_depth);
    if (depth < (unary ? 1u : 2u)) {
        context->error = kVcpErrorUnderflow;
        return 0;
    }
    context->value_depth = depth;
    std::int32_t* stack = context->value_stack;
    if (unary) {
        std::int32_t& top = stack[depth - 1];
        if (opcode == kOpSneg)
            top = S(0u - U(top));
        else if (opcode == kOpSnot)
            top = S(~U(top));
        else
            top = top == 0 ? 1 : 0;
        return 1;
    }
    const std::int32_t top = stack[depth - 1];
    const std::int32_t second = stack[depth - 2];
    std::int32_t r = 0;
    switch (opcode) {
        case kOpSadd:
            r = S(U(second) + U(top));
            break;
        case kOpSsub:
            r = S(U(second) - U(top));
            break;
        case kOpSmul:
            r = S(U(second) * U(top));
            break;
        case kOpSdivu:
        case kOpSmodu:
            // Both operands stay on the stack here, and 1 is returned because the opcode was still
            // one of the machine's.
            if (top == 0) {
                context->error = kVcpErrorDivision;
                return 1;
            }
            // Division is unsigned, so -1 by 2 gives 0x7FFFFFFF, whereas the ordering comparisons
            // below are signed.
            r = S(opcode == kOpSdivu ? U(second) / U(top) : U(second) % U(top));
            break;
        case kOpSand:
            r = second & top;
            break;
        case kOpSor:
            r = second | top;
            break;
        case kOpSxor:
            r = second ^ top;
            break;
        case kOpSeq:
            r = second == top;
            break;
        case kOpSne:
            r = second != top;
            break;
        case kOpSgt:
            r = second > top;
            break;
        case kOpSge:
            r = second >= top;
            break;
        case kOpSle:
            r = second <= top;
            break;
        // Whatever Step passes on without a case above is carried out as a signed less-than.
        default:
            r = second < top;
            break;
    }
    stack[depth - 2] = r;
    context->value_depth = depth - 1;
    return 1;
}

// The caller supplies an opcode it has already fetched. Neither error nor halt is cleared
// beforehand, and a halting RET only sets halt, so the caller has to check it.
int VCPMachine::Execute(VCPContext* context, std::int32_t opcode) {
    ContextCursor cursor(this, context);
    return Step(cursor, context, opcode);
}

// Runs from the current pc to an end opcode or a halting RET. Errors do not break the loop; the
// one still set at the end is returned. A context that cannot start returns 0 too, but leaves
// *result unwritten.
std::int32_t VCPMachine::Run(VCPContext* context, std::int32_t* result) {
    if (code_ == nullptr || context->pc >= FetchLimit(context)) return 0;
    context->error = kVcpErrorNone;
    context->result = 0;
    context->halt = 0;
    const std::uint32_t limit = FetchLimit(context);
    const std::int32_t* code = code_.get();
    RunState state{context->pc, context->flags};
    RunCursor<true> checked(this, context, &state);
    RunCursor<false> unchecked(this, context, &state);
    for (;;) {
        std::int32_t word;
        // An instruction reads at most four words; pc stays far below 2^32 - 4 (a jump target
        // is an address / 4).
        if (state.pc + 4 <= limit) {
            // With a limit of 10, an instruction at pc 6 still takes this path because it can
            // reach only words 6 to 9; from pc 7 on the checked cursor is used.
            word = code[state.pc++];
            if (word == kOpEnd) break;
            Step(unchecked, context, word);
        } else {
            // Past the limit this gives 0, so running off the code ends the loop like an end
            // opcode.
            word = checked.Fetch();
            if (word == kOpEnd) break;
            Step(checked, context, word);
        }
        if (word == kOpRet && context->halt != 0) {
            checked.Fetch();  // the word after a halting RET is fetched before the loop ends
            break;
        }
    }
    // The context saw neither value change during the loop. Without this a later Run would start
    // again at the old pc instead of after the word that stopped this one.
    context->pc = state.pc;
    context->flags = state.flags;
    if (result != nullptr) *result = context->result;
    return context->error;
}

std::int32_t VCPMachine::RunMain(std::int32_t* result) {
    return Run(&main_, result);
}

// The temporary context starts zeroed with an empty return stack, so the routine's final RET halts
// the run. Its registers and stacks vanish afterwards, while changes to variables, globals or code
// words remain.
std::int32_t VCPMachine::Call(std::uint32_t address, std::int32_t* result, const std::int32_t* args,
                              int count) {
    VCPContext temp{};
    ResetContext(&temp);
    InitContextFromMain(&temp);
    SetPC(&temp, address);
    // A count of 20 copies 16 values and a negative one copies none; registers without an argument
    // start at 0. args must hold at least the clamped number of values.
    const int n = std::clamp(count, 0, kVcpRegisterCount);
    if (args != nullptr) std::memcpy(temp.regs, args, sizeof(std::int32_t) * n);
    return Run(&temp, result);
}

// values must hold 16 integers, or be null to start with all registers at 0.
std::int32_t VCPMachine::Call16(std::uint32_t address, std::int32_t* result,
                                const std::int32_t* values) {
    return Call(address, result, values, kVcpRegisterCount);
}
