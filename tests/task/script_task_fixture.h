// Script tasks run frame by frame over the task list, with scripts assembled in-process and
// the game variables of game state 0 as the scripts' G[] area.
#pragma once

#include <gtest/gtest.h>

#include <string>

#include "archive/data_keys.h"
#include "novel/message_window.h"
#include "render2d/screen_layer_token.h"
#include "save/save_context.h"
#include "script/novel_file_mgr_info.h"
#include "script/script_tables.h"
#include "script/vcp_globals.h"
#include "task/script_task.h"
#include "task/task_list.h"
#include "vcp_assembler.h"

class ScriptTaskTest : public ::testing::Test {
  protected:
    void SetUp() override {
        SetVCPStringKey(data_keys::kScriptStringKey);
        SetGameVariableCount(512);
        CurrentSaveContextIndex = 0;
        SaveContexts[0].Init(0);
        GameStateNovelFiles[0].BindVariables();
        ReleaseSystemConstants();
    }
    void TearDown() override {
        KillAllTasks();
        ResetScreenLayerTokens();
        ReleaseSystemConstants();
        SaveContexts[0].Release();
    }

    // A top-level script task running the source; null (and a failure) when it does not
    // assemble.
    ScriptTask* Start(const std::string& source, Task* parent = nullptr) {
        vcpasm::AssembleResult assembled = vcpasm::AssembleText(source, "test.vcs");
        EXPECT_TRUE(assembled.ok) << (assembled.errors.empty() ? "" : assembled.errors[0]);
        if (!assembled.ok) return nullptr;
        symbols_ = assembled.symbols;
        auto* task = new ScriptTask(parent);
        if (parent) {
            task->AttachToOwner();
        } else {
            task->AddLast();
        }
        EXPECT_EQ(task->Machine().LoadImage(assembled.image.data(), assembled.image.size()), 1);
        return task;
    }

    static void Update(int n = 1) {
        for (int i = 0; i < n; ++i) RunAllTasks();
    }
    static std::int32_t G(int n) { return VmGlobalArea()[n]; }

    std::map<std::string, std::int64_t> symbols_;
};
