/*
 * Brings the program up in steps driven by the task's own events and modes. The constructor asks
 * for the cursor event, which makes the cursor and arms a frame countdown; when that reaches 0,
 * the next event starts the system script as a child task. The system constants are released both
 * at construction and at destruction. Close-window and loaded-game requests are passed down as
 * broadcasts to all descendants.
 */
#include "task/base_system_task.h"

#include <new>

#include "frame/app_framework.h"
#include "render2d/mouse_cursor_task.h"
#include "script/script_tables.h"
#include "task/script_task.h"

namespace {
constexpr char kSystemScript[] = "BaseSys.bin";
}

BaseSystemTask::BaseSystemTask() : Task(nullptr) {
    SetEventHandler(kEventCreateCursor, &BaseSystemTask::CreateCursorEntry);
    SetEventHandler(kEventIdle, &BaseSystemTask::IdleEntry);
    SetEventHandler(kEventStartScript, &BaseSystemTask::StartSystemScriptEntry);
    SetModeHandler(kModeWait, &BaseSystemTask::WaitFramesEntry);
    SetModeHandler(kModeIdle, &BaseSystemTask::NothingEntry);
    SetModeHandler(kModeStarted, &BaseSystemTask::NothingEntry);
    event_ = kEventCreateCursor;
    ReleaseSystemConstants();
}

BaseSystemTask::~BaseSystemTask() {
    ReleaseSystemConstants();
}

void BaseSystemTask::CreateCursor() {
    if (auto* cursor = new (std::nothrow) MouseCursorTask(this)) cursor->AddLast();
    work_[0] = kStartDelayFrames;
    mode_ = kModeWait;
}

void BaseSystemTask::WaitFramesMode() {
    // Tests for exactly 0, so the count must start at 1 or more; from 30, the 30th call asks for
    // the script.
    if (--work_[0] == 0) event_ = kEventStartScript;
}

void BaseSystemTask::StartSystemScript() {
    if (auto* script = new (std::nothrow) ScriptTask(this)) {
        script->AttachToOwner();
        script->Activate();
        // The result can be ignored: a script task without code ends itself in its first run
        // update.
        script->LoadScript(kSystemScript);
        script->SetPos(0, 0);
        script->MarkAsSystemTask();
    }
    mode_ = kModeStarted;
}

void BaseSystemTask::RequestQuit() {
    RequestAppClose();
}

void BaseSystemTask::RequestCloseMessageWindows() {
    BroadcastToDescendants(kMsgCloseMessageWindow);
}

void BaseSystemTask::RequestApplyLoadedGame() {
    BroadcastToDescendants(kMsgApplyLoadedGame);
}
