// Builds script machines from assembler sources for the machine tests.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <string_view>

#include "archive/data_keys.h"
#include "script/vcp_globals.h"
#include "script/vcp_machine.h"
#include "vcp_assembler.h"

// Assembles `source` and loads it into `machine`; fails the test on any assembler error.
inline vcpasm::AssembleResult LoadSource(VCPMachine* machine, std::string_view source) {
    SetVCPStringKey(data_keys::kScriptStringKey);
    vcpasm::AssembleResult result = vcpasm::AssembleText(source, "test.vcs");
    std::string errors;
    for (const std::string& e : result.errors) errors += e + "\n";
    EXPECT_TRUE(result.ok) << errors;
    if (result.ok) {
        EXPECT_EQ(machine->LoadImage(result.image.data(), result.image.size()), 1);
    }
    return result;
}

// Runs the main context with a host loop that records every opcode the machine declines,
// as the script task and the message window do. Returns the result word.
struct HostRun {
    std::vector<std::int32_t> declined;
    std::int32_t result = 0;
};

inline HostRun RunAsHost(VCPMachine* machine) {
    HostRun run;
    VCPContext* c = machine->MainContext();
    c->error = 0;
    c->result = 0;
    c->halt = 0;
    for (std::int32_t op = machine->FetchCode(c); op != 0; op = machine->FetchCode(c)) {
        if (machine->Execute(c, op) == 0) run.declined.push_back(op);
    }
    run.result = c->result;
    return run;
}
