// Process-wide tables that the system script declares as data: the alias map of configuration
// integers, named strings, the pair table and the system constants; variable references
// (kind, index) resolved to integer storage; and the number of game variables per game state.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

class VCPMachine;

// Kinds of a variable reference.
inline constexpr std::int32_t kVarRefConfig = 0;    // configuration integer through an alias id
inline constexpr std::int32_t kVarRefGameVar = 1;   // game variable of the current game state
inline constexpr std::int32_t kVarRefConstant = 2;  // system constant

void SetGameVariableCount(int count);
int GameVariableCount();

// Alias map. Declaring an id twice keeps the first name.
void DeclareVariableAlias(std::int32_t id, const std::string& name, std::int32_t defaultValue);
const std::string* GetAliasName(std::int32_t id);
// Storage of the aliased configuration integer (created holding the default); null for an id
// never declared.
std::int32_t* GetAliasedVariable(std::int32_t id, std::int32_t defaultValue);
void ClearAliases();

// Named strings. Setting an id twice keeps the first text.
void SetNamedString(std::int32_t id, const std::string& text);
const std::string* GetNamedString(std::int32_t id);
void ClearNamedStrings();

// Pair table: rows of (a, b) pairs, numbered from 0 in the order added.
void ClearPairTable();
void AddPairTableRow();
void AddPairTableEntry(std::int32_t a, std::int32_t b);  // to the last row; none without rows
int LookupPairTable(std::int32_t row, std::int32_t column, std::int32_t* a, std::int32_t* b);

// System constants, defined once: later calls change nothing. The count is clamped to the
// words available at the source (a negative count defines none).
void SetSystemConstants(std::int32_t count, const std::int32_t* source, std::size_t sourceWords);
// The constants command: count words from the byte address of the machine's code image.
void SetSystemConstantsFromCode(VCPMachine& machine, std::int32_t count, std::uint32_t address);
std::int32_t GetSystemConstant(std::int32_t n);  // 0 outside 0 to count - 1
std::int32_t SystemConstantCount();
void ReleaseSystemConstants();  // after this they may be defined again

// Storage of the referenced integer, or null: an undeclared alias id, an index outside the
// game variables or the constants, or an unknown kind resolve to nothing.
std::int32_t* ResolveVarRef(std::int32_t kind, std::int32_t index);
// Stores the value when the reference resolves; otherwise the value is dropped.
void WriteVarRef(std::int32_t kind, std::int32_t index, std::int32_t value);
// Reads 0 when the reference resolves to nothing. Kind 0 with an alias id is how the alias
// commands read and write a configuration integer.
std::int32_t ReadVarRef(std::int32_t kind, std::int32_t index);

// Shut-down: aliases, named strings and pair table.
void ClearScriptTables();
