// The script-declared tables and variable references.
#include "script/script_tables.h"

#include <algorithm>
#include <map>
#include <utility>
#include <vector>

#include "save/save_context.h"
#include "save/system_data.h"
#include "script/vcp_machine.h"

namespace {

// Holds the tables that scripts declare and turns a kind and index into the storage behind them.
// ReadVarRef and WriteVarRef both go through ResolveVarRef, which finds config values by alias
// name, game variables in the current save context and constants in their own table. All of this
// state is shared by the whole program. ClearScriptTables leaves the variable count and the
// constants in place.
int g_gameVariableCount = 0;
std::map<std::int32_t, std::string> g_aliases;
std::map<std::int32_t, std::string> g_namedStrings;
std::vector<std::vector<std::pair<std::int32_t, std::int32_t>>> g_pairRows;
std::vector<std::int32_t> g_constants;
bool g_constantsDefined = false;

}  // namespace

void SetGameVariableCount(int count) {
    // Variable arrays take their length from this when they are allocated, so it has to be set
    // before AllocVariables runs.
    g_gameVariableCount = std::max(count, 0);
}

int GameVariableCount() {
    return g_gameVariableCount;
}

void DeclareVariableAlias(std::int32_t id, const std::string& name, std::int32_t defaultValue) {
    // An id that is already declared keeps its first name, because emplace does not overwrite.
    g_aliases.emplace(id, name);
    // The pointer is not needed here; the call hands the default to GetConfigInt under the name
    // the id holds.
    GetAliasedVariable(id, defaultValue);
}

const std::string* GetAliasName(std::int32_t id) {
    const auto it = g_aliases.find(id);
    return it == g_aliases.end() ? nullptr : &it->second;
}

std::int32_t* GetAliasedVariable(std::int32_t id, std::int32_t defaultValue) {
    const std::string* name = GetAliasName(id);
    return name == nullptr ? nullptr : GetConfigInt(*name, defaultValue);
}

void ClearAliases() {
    g_aliases.clear();
}

void SetNamedString(std::int32_t id, const std::string& text) {
    // The first text for an id stays until ClearNamedStrings; later ones are ignored.
    g_namedStrings.emplace(id, text);
}

const std::string* GetNamedString(std::int32_t id) {
    const auto it = g_namedStrings.find(id);
    return it == g_namedStrings.end() ? nullptr : &it->second;
}

void ClearNamedStrings() {
    g_namedStrings.clear();
}

void ClearPairTable() {
    g_pairRows.clear();
}

void AddPairTableRow() {
    g_pairRows.emplace_back();
}

void AddPairTableEntry(std::int32_t a, std::int32_t b) {
    // Entries go to the newest row, and one added before any row exists is dropped.
    if (!g_pairRows.empty()) g_pairRows.back().emplace_back(a, b);
}

int LookupPairTable(std::int32_t row, std::int32_t column, std::int32_t* a, std::int32_t* b) {
    // The cast turns -1 into 4294967295, so a single comparison rejects negative and too large
    // indexes. On a miss the outputs are not written.
    const auto r = static_cast<std::uint32_t>(row);
    const auto c = static_cast<std::uint32_t>(column);
    if (r >= g_pairRows.size() || c >= g_pairRows[r].size()) return 0;
    *a = g_pairRows[r][c].first;
    *b = g_pairRows[r][c].second;
    return 1;
}

void SetSystemConstants(std::int32_t count, const std::int32_t* source, std::size_t sourceWords) {
    // The first call wins, even with an empty list, until ReleaseSystemConstants lifts the lock.
    if (g_constantsDefined) return;
    g_constantsDefined = true;
    const std::size_t available = source == nullptr ? 0 : sourceWords;
    // A count of 5 with 3 source words copies 3. A null source gives 0, so assign receives an
    // empty range.
    const std::size_t n = count <= 0 ? 0 : std::min(static_cast<std::size_t>(count), available);
    g_constants.assign(source, source + n);
}

void SetSystemConstantsFromCode(VCPMachine& machine, std::int32_t count, std::uint32_t address) {
    // The address is in bytes and the code in words: address 40 is word 10, and with 12 code words
    // 2 are available.
    const std::uint32_t index = address / 4;
    const std::uint32_t words = machine.CodeWordCount();
    // The comparison comes before the subtraction, which would wrap to a huge number for an
    // address past the end.
    const std::uint32_t available = index < words ? words - index : 0;
    SetSystemConstants(count, available == 0 ? nullptr : machine.CodePointer(address, available),
                       available);
}

std::int32_t GetSystemConstant(std::int32_t n) {
    const auto i = static_cast<std::uint32_t>(n);
    return i < g_constants.size() ? g_constants[i] : 0;
}

std::int32_t SystemConstantCount() {
    return static_cast<std::int32_t>(g_constants.size());
}

void ReleaseSystemConstants() {
    g_constants.clear();
    g_constants.shrink_to_fit();
    g_constantsDefined = false;
}

std::int32_t* ResolveVarRef(std::int32_t kind, std::int32_t index) {
    switch (kind) {
        case kVarRefConfig:
            return GetAliasedVariable(index, 0);
        case kVarRefGameVar: {
            std::int32_t* variables = CurrentSaveContext().GameVariables();
            // The index is held against the declared count, and a missing array also gives null.
            if (variables == nullptr || index < 0 || index >= g_gameVariableCount) return nullptr;
            return variables + index;
        }
        case kVarRefConstant: {
            const auto i = static_cast<std::uint32_t>(index);
            // The pointer leads into the table itself, so WriteVarRef changes the constant, and it
            // is no longer valid after ReleaseSystemConstants.
            return i < g_constants.size() ? g_constants.data() + i : nullptr;
        }
        default:
            return nullptr;
    }
}

void WriteVarRef(std::int32_t kind, std::int32_t index, std::int32_t value) {
    if (std::int32_t* storage = ResolveVarRef(kind, index)) *storage = value;
}

std::int32_t ReadVarRef(std::int32_t kind, std::int32_t index) {
    const std::int32_t* storage = ResolveVarRef(kind, index);
    // A reference that resolves to nothing reads as 0, just like a stored zero; WriteVarRef drops
    // the value in that case.
    return storage == nullptr ? 0 : *storage;
}

void ClearScriptTables() {
    ClearAliases();
    ClearNamedStrings();
    ClearPairTable();
}
