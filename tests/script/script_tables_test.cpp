/*
 * Checks the tables that scripts fill by command, and the references by kind and index that lead
 * to script-visible integers. Kind 0 goes through a declared alias to a named integer in the
 * system store, kind 1 to a variable of the current save context, and kind 2 to a system constant.
 * A reference that resolves to nothing reads as 0 and ignores writes. Aliases, named strings and
 * constants keep their first definition until they are cleared, and all of this state is global,
 * so the order of clearing and defining decides what a test sees.
 */
#include "script/script_tables.h"

#include <gtest/gtest.h>

#include <vector>

#include "platform/host_seam_files.h"
#include "save/save_context.h"
#include "save/system_data.h"
#include "script/vcp_globals.h"
#include "script/vcp_machine.h"
#include "vcp_test_support.h"

namespace {

class ScriptTablesTest : public ::testing::Test {
  protected:
    // Clears before the test as well as after it, so that definitions left by other tests in the
    // process cannot win as the first ones.
    void SetUp() override {
        ClearScriptTables();
        ReleaseSystemConstants();
        SystemStore.Clear();
    }
    void TearDown() override {
        ClearScriptTables();
        ReleaseSystemConstants();
        SystemStore.Clear();
    }
};

TEST_F(ScriptTablesTest, AliasKeepsItsFirstNameAndDefault) {
    DeclareVariableAlias(3, "MsgSpeed", 4);
    // The second declaration of index 3 is dropped whole: name and default stay, and no block
    // "Other" is created.
    DeclareVariableAlias(3, "Other", 9);
    ASSERT_NE(GetAliasName(3), nullptr);
    EXPECT_EQ(*GetAliasName(3), "MsgSpeed");
    // The declared default 4 wins over the 7 passed with the request.
    EXPECT_EQ(*GetAliasedVariable(3, 7), 4);
    EXPECT_EQ(SystemStore.FindBlock("Other"), nullptr);
    EXPECT_EQ(ReadVarRef(0, 3), 4);
    WriteVarRef(0, 3, 11);
    EXPECT_EQ(*GetConfigInt("MsgSpeed", 0), 11);

    // An alias names the same integer as a direct request of its name.
    *GetConfigInt("VoiceVolume", 0) = 55;
    // The integer already exists with 55, so the alias's default of 1 must not overwrite it.
    DeclareVariableAlias(8, "VoiceVolume", 1);
    EXPECT_EQ(ReadVarRef(0, 8), 55);

    ClearAliases();
    EXPECT_EQ(GetAliasName(3), nullptr);
    EXPECT_EQ(*GetConfigInt("MsgSpeed", 0), 11);  // the integer itself stays
}

TEST_F(ScriptTablesTest, UndeclaredAliasResolvesToNothing) {
    EXPECT_EQ(GetAliasedVariable(5, 1), nullptr);
    EXPECT_EQ(ResolveVarRef(0, 5), nullptr);
    EXPECT_EQ(ReadVarRef(0, 5), 0);
    // A write through an undeclared alias must not create a block in the store as a side effect.
    WriteVarRef(0, 5, 3);
    EXPECT_EQ(SystemStore.LooseBlockCount(), 0u);
}

TEST_F(ScriptTablesTest, NamedStringKeepsItsFirstText) {
    EXPECT_EQ(GetNamedString(1), nullptr);
    SetNamedString(1, "bg_town");
    SetNamedString(1, "bg_sea");
    ASSERT_NE(GetNamedString(1), nullptr);
    EXPECT_EQ(*GetNamedString(1), "bg_town");
    ClearScriptTables();
    EXPECT_EQ(GetNamedString(1), nullptr);
}

TEST_F(ScriptTablesTest, PairTableLookups) {
    std::int32_t a = -1, b = -1;
    EXPECT_EQ(LookupPairTable(0, 0, &a, &b), 0);
    AddPairTableEntry(1, 1);  // no row yet: dropped
    AddPairTableRow();
    AddPairTableEntry(7, 9);
    // Entries go to the row added last: row 0 holds (7, 9), row 1 holds (-3, 4) and (5, 6).
    AddPairTableRow();
    AddPairTableEntry(-3, 4);
    AddPairTableEntry(5, 6);
    struct Case {
        std::int32_t row, column;
        int found;
        std::int32_t a, b;
    };
    // Both indices count from 0 and are checked at both ends: row 1, column 1 gives (5, 6), while
    // row 2, column 1 of row 0 and negative indices are misses.
    const Case cases[] = {
        {0, 0, 1, 7, 9}, {0, 1, 0, 0, 0},  {1, 1, 1, 5, 6},
        {2, 0, 0, 0, 0}, {-1, 0, 0, 0, 0}, {0, -1, 0, 0, 0},
    };
    for (const Case& c : cases) {
        // Reset each time, so that a miss has to leave 0 and not the pair of an earlier hit.
        a = b = 0;
        EXPECT_EQ(LookupPairTable(c.row, c.column, &a, &b), c.found) << c.row << "," << c.column;
        EXPECT_EQ(a, c.a);
        EXPECT_EQ(b, c.b);
    }
    ClearPairTable();
    EXPECT_EQ(LookupPairTable(0, 0, &a, &b), 0);
}

TEST_F(ScriptTablesTest, SystemConstantsAreDefinedOnceAndClamped) {
    EXPECT_EQ(GetSystemConstant(0), 0);
    const std::vector<std::int32_t> code = {10, 20, 30, 40};
    SetSystemConstants(3, code.data(), code.size());
    const std::vector<std::int32_t> other = {1, 2, 3, 4};
    // Ignored as a whole, since constants are already defined; they must be released before a new
    // set is taken.
    SetSystemConstants(4, other.data(), other.size());
    EXPECT_EQ(SystemConstantCount(), 3);
    EXPECT_EQ(GetSystemConstant(0), 10);
    EXPECT_EQ(GetSystemConstant(2), 30);
    // The count of 3 limits the table although four words were offered.
    EXPECT_EQ(GetSystemConstant(3), 0);
    EXPECT_EQ(GetSystemConstant(-1), 0);
    // Constants can be written through kind 2, but the write to index 3 below lies beyond the
    // count and is dropped.
    WriteVarRef(2, 1, 21);
    EXPECT_EQ(GetSystemConstant(1), 21);
    WriteVarRef(2, 3, 99);
    EXPECT_EQ(ResolveVarRef(2, 3), nullptr);
    ReleaseSystemConstants();
    EXPECT_EQ(SystemConstantCount(), 0);

    // A count beyond the code image takes what the image holds; a negative one takes nothing.
    SetSystemConstants(1000, code.data() + 2, 2);
    EXPECT_EQ(SystemConstantCount(), 2);
    EXPECT_EQ(GetSystemConstant(1), 40);
    // Released before the next call, so that its result comes from the arguments and not from the
    // earlier definition.
    ReleaseSystemConstants();
    SetSystemConstants(-4, code.data(), code.size());
    EXPECT_EQ(SystemConstantCount(), 0);
    ReleaseSystemConstants();
    SetSystemConstants(5, nullptr, 0);
    EXPECT_EQ(SystemConstantCount(), 0);
}

TEST_F(ScriptTablesTest, ConstantsComeFromTheCodeImageAndStayInsideIt) {
    VCPMachine machine;
    const auto assembled = LoadSource(&machine, R"(
        'K' 3, table
        table: .word 640, 480, 7
    )");
    // The label is a byte address, so table + 4 starts at the second word. Of the ten words asked
    // for, 480 and 7 are left in the image.
    const auto table = static_cast<std::uint32_t>(assembled.symbols.at("table"));
    // The command's count runs past the image: only the words inside it are taken.
    SetSystemConstantsFromCode(machine, 10, table + 4);
    EXPECT_EQ(SystemConstantCount(), 2);
    EXPECT_EQ(GetSystemConstant(0), 480);
    EXPECT_EQ(GetSystemConstant(1), 7);
    ReleaseSystemConstants();
    // An address far behind the image gives no constants, just as address 0 does in a machine
    // without code.
    SetSystemConstantsFromCode(machine, 3, 0xFFFFFFF0u);
    EXPECT_EQ(SystemConstantCount(), 0);
    ReleaseSystemConstants();
    VCPMachine empty;
    SetSystemConstantsFromCode(empty, 3, 0);
    EXPECT_EQ(SystemConstantCount(), 0);
}

TEST_F(ScriptTablesTest, GameVariablesOfTheCurrentState) {
    SetGameVariableCount(512);
    LoadSystemData();
    struct Case {
        std::int32_t kind, index;
        bool resolves;
    };
    // Valid indices of kind 1 are 0 to 511. Kinds 3 and -1 name no table at all.
    const Case cases[] = {{1, 0, true},  {1, 511, true}, {1, 512, false},       {1, -1, false},
                          {3, 0, false}, {-1, 0, false}, {1, 0x7FFFFFFF, false}};
    for (const Case& c : cases) {
        EXPECT_EQ(ResolveVarRef(c.kind, c.index) != nullptr, c.resolves)
            << c.kind << "," << c.index;
        WriteVarRef(c.kind, c.index, 5);
        EXPECT_EQ(ReadVarRef(c.kind, c.index), c.resolves ? 5 : 0);
    }
    EXPECT_EQ(ResolveVarRef(1, 7), CurrentSaveContext().GameVariables() + 7);
    EXPECT_EQ(VmGlobalArea(), CurrentSaveContext().GameVariables());  // what scripts address
    EXPECT_EQ(VmGlobalAreaCount(), 512u);
    // References follow the index at the time of the call, so the same kind and index now lead to
    // the other context.
    CurrentSaveContextIndex = 1;
    EXPECT_EQ(ResolveVarRef(1, 7), SaveContexts[1].GameVariables() + 7);
    // The 5 written to variable 0 above went to context 0 and must not show here.
    EXPECT_EQ(ReadVarRef(1, 0), 0);  // the other state's variables
    CurrentSaveContextIndex = 0;
    ReleaseSystemData();
}

}  // namespace
