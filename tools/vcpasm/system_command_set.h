// The host commands a script task runs (opcodes '4' to '}'), as far as the assembler needs
// them: how many operand words behind the opcode each one reads. A source that declares
// ".commands system" is checked against it.
#pragma once

namespace vcpasm {

// The operand words the command reads from the code, -1 for an opcode outside the set.
int SystemCommandWords(long long opcode);

}  // namespace vcpasm
