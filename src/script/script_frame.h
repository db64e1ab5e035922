// ScriptFrame: one open story script on the story stack, a script machine and the name of its
// file. A saved game holds each frame as a record (its context, its name and its variable
// area); reading a record opens the file again by name and continues at the saved place.
//
// Frame record, little-endian:
//   VCPContext (1136 bytes) | u32 name length n | n name bytes | 4 * V bytes of variable area
// V being the context's variable-area size, which counts 32-bit words.
#pragma once

#include <cstdint>
#include <string>

#include "script/vcp_machine.h"

class ScriptFrame {
  public:
    // Bytes of a record before the name.
    static constexpr std::uint32_t kRecordFixedSize = sizeof(VCPContext) + 4;

    ScriptFrame() = default;
    virtual ~ScriptFrame();
    ScriptFrame(const ScriptFrame&) = delete;
    ScriptFrame& operator=(const ScriptFrame&) = delete;

    // Writes RecordSize() bytes; returns the position behind them.
    virtual std::uint8_t* WriteRecord(std::uint8_t* destination);
    // Reads a record that CheckRecord accepted: opens its file and takes its context. The code
    // size is that of the file as it loads now (0 when it cannot be opened).
    virtual const std::uint8_t* ReadRecord(const std::uint8_t* source);
    virtual void AddRecordSize(std::uint64_t* accumulator) const;
    // Loads the named code file: 1 on success, when the frame takes the name; 0 otherwise, and
    // the machine is then empty and the old name stays.
    virtual int Open(const std::string& name);
    virtual int Execute(VCPContext* context, std::int32_t opcode);
    virtual void Reset();
    virtual void ClearRunState();
    virtual std::int32_t FetchCode();
    virtual void SetPC(std::uint32_t address);
    virtual void PushValue(std::int32_t value);
    virtual std::int32_t PopValue();

    void Close();
    VCPMachine& Machine() { return machine_; }
    const VCPMachine& Machine() const { return machine_; }
    VCPContext* Context() { return machine_.MainContext(); }
    const std::string& GetString(std::int32_t index) const { return machine_.GetString(index); }
    const std::string& Name() const { return name_; }
    std::uint64_t RecordSize() const;

    // The size of the well-formed record at source within `left` bytes, or 0 when it does not
    // fit or its context is impossible: a stack depth above 128, or a variable area larger
    // than any code file may declare.
    static std::uint64_t CheckRecord(const std::uint8_t* source, std::uint64_t left);

  private:
    VCPMachine machine_;
    std::string name_;
};
