// One script machine: a loaded code file (code image, string table, variable area) and its main
// execution context, running the 51 core instructions. Every opcode from 52 up belongs to the
// host, which fetches opcodes itself and offers each to Execute first.
//
// Every address, index and depth that comes from a code file or a saved context is checked:
// an operand outside the code image, the variable area or the global area is missing, a fetch
// past the code gives 0, and the stacks never go beyond their 128 entries.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

#include "script/vcp_context.h"
#include "script/vcp_string_table.h"

class VCPMachine final {
  public:
    VCPMachine();
    virtual ~VCPMachine();
    VCPMachine(const VCPMachine&) = delete;
    VCPMachine& operator=(const VCPMachine&) = delete;

    virtual void ResetMain();
    // pc, both depths and R0-R15 to 0; nothing else changes.
    virtual void ResetContext(VCPContext* context);
    // Code size 0: the context can no longer run.
    virtual void ClearContext(VCPContext* context);
    // Loads a code file by name through FileData: 1 on success, 0 when it is missing or
    // malformed. Either way the script loaded before is gone.
    virtual int Load(const std::string& name);
    virtual int InitContextFrom(VCPContext* destination, const VCPContext* source);
    virtual void InitMainFrom(const VCPContext* source);
    virtual void InitContextFromMain(VCPContext* destination);
    // 1 when the opcode is a core instruction and was handled; 0 for opcode 0, host opcodes and
    // a stack instruction that finds too few values.
    virtual int Execute(VCPContext* context, std::int32_t opcode);
    // Runs until opcode 0 or a halting RET; returns the error word.
    virtual std::int32_t Run(VCPContext* context, std::int32_t* result);
    virtual std::int32_t RunMain(std::int32_t* result);
    // Run a subroutine in a temporary context sharing the code image and variable area, with
    // the arguments in R0, R1, ... (at most 16); the main context is not touched.
    virtual std::int32_t Call(std::uint32_t address, std::int32_t* result, const std::int32_t* args,
                              int count);
    virtual std::int32_t Call16(std::uint32_t address, std::int32_t* result,
                                const std::int32_t* values);
    virtual void SetPC(VCPContext* context, std::uint32_t address);
    virtual void SetMainPC(std::uint32_t address);
    virtual void CallAt(VCPContext* context, std::uint32_t address);
    virtual void SetRegister(VCPContext* context, std::int32_t n, std::int32_t value);
    virtual std::int32_t GetRegister(const VCPContext* context, std::int32_t n) const;
    virtual void SetMainRegister(std::int32_t n, std::int32_t value);
    virtual std::int32_t GetMainRegister(std::int32_t n) const;
    // The code word at address / 4, or null unless `words` words from there lie inside the
    // code image. Hosts read script records and constant arrays through it.
    virtual std::int32_t* CodePointer(std::uint32_t address, std::uint32_t words = 1);
    virtual void DecodeOperands(VCPContext* context, std::uint32_t descriptor,
                                std::int32_t** operand1, std::int32_t** operand2);
    virtual void PushValue(VCPContext* context, std::int32_t value);
    virtual std::int32_t PopValue(VCPContext* context);
    virtual void PushReturn(VCPContext* context, std::uint32_t address);
    virtual std::uint32_t PopReturn(VCPContext* context);
    // The code word at pc (0 past the code); FetchCode then steps pc, except past the code.
    virtual std::int32_t PeekCode(const VCPContext* context) const;
    virtual std::int32_t FetchCode(VCPContext* context);
    // Replaces the flags: S from bit 31 of value, C when carry is not 0, Z when value is 0.
    virtual void SetFlags(VCPContext* context, std::int32_t value, std::uint32_t carry);
    // The operand of that kind (low 16 bits count), reading its extra word; null when missing.
    virtual std::int32_t* OperandPointer(VCPContext* context, std::uint32_t kind);

    void Unload();
    // A new zero-filled variable area of count words; null (and no area) when it cannot be made.
    std::int32_t* AllocVariables(std::uint32_t count);
    const std::string& GetString(std::int32_t index) const { return strings_.Get(index); }

    // Load from a code file already in memory; the same checks and results as Load.
    int LoadImage(const std::uint8_t* data, std::size_t size);

    VCPContext* MainContext() { return &main_; }
    const VCPContext* MainContext() const { return &main_; }
    bool HasCode() const { return code_ != nullptr; }
    // The code image, for readers that must outlive this machine's load of another file or
    // the machine itself (an image choice animating after its story frame returned).
    std::shared_ptr<const std::int32_t[]> SharedCode() const { return code_; }
    std::uint32_t CodeWordCount() const { return code_words_; }
    std::int32_t* VariableArea() { return vars_.get(); }
    std::uint32_t VariableWordCount() const { return var_words_; }
    const VCPStringTable& Strings() const { return strings_; }

  private:
    // Code words a context may fetch: its own code size, never beyond the image.
    std::uint32_t FetchLimit(const VCPContext* context) const {
        return context->code_size < code_words_ ? context->code_size : code_words_;
    }
    bool FetchWord(VCPContext* context, std::int32_t* word);
    // OperandPointer with the register kinds, by far the most common, decided inline.
    std::int32_t* Operand(VCPContext* context, std::uint32_t kind) {
        kind &= 0xFFFFu;
        if (kind - 1 < kVcpRegisterCount) return &context->regs[kind - 1];
        return OperandPointer(context, kind);
    }
    // One instruction, reading its words through a cursor (see the .cpp).
    class ContextCursor;
    struct RunState;
    template <bool Checked>
    class RunCursor;
    template <class Cursor>
    int Step(Cursor& cursor, VCPContext* context, std::int32_t opcode);
    template <std::int32_t Op, class Cursor>
    void StepTwoOperand(Cursor& cursor, VCPContext* context);
    template <std::int32_t Op, class Cursor>
    void StepSingleOperand(Cursor& cursor, VCPContext* context);
    int ExecuteStack(VCPContext* context, std::int32_t opcode);

    VCPContext main_{};
    VCPStringTable strings_;
    std::shared_ptr<std::int32_t[]> code_;
    std::uint32_t code_words_ = 0;
    // calloc'd: a script may declare a huge area, and untouched pages then cost nothing.
    struct FreeDeleter {
        void operator()(std::int32_t* p) const;
    };
    std::unique_ptr<std::int32_t[], FreeDeleter> vars_;
    std::uint32_t var_words_ = 0;
};
