// The system command set: opcodes 52 ('4') to 125 ('}') of a script task's script, which the
// core machine declines. Each command reads exactly its operand words, so an operand that is
// out of range is read and then ignored, and the script stays in step.
#include <algorithm>
#include <string>

#include "audio/sound_player.h"
#include "controls/script_control_factory.h"
#include "frame/input_snapshot.h"
#include "frame/shared_helpers.h"
#include "novel/message_window_config.h"
#include "render2d/mouse_cursor_task.h"
#include "render2d/render_queue.h"
#include "render2d/text_canvas.h"
#include "save/font_face.h"
#include "save/memory_save_slots.h"
#include "save/save_context.h"
#include "save/system_flags.h"
#include "script/script_tables.h"
#include "script/vcp_globals.h"
#include "task/script_task.h"
#include "task/task_list.h"

namespace {

// Both ends are inclusive and match the first and last cases of RunSystemCommand. A declined code
// outside them costs one unit of work and reads no operands, so a command added beyond either end
// needs its bound moved as well.
constexpr std::int32_t kFirstCommand = 52;
constexpr std::int32_t kLastCommand = 125;
// The face of every text box a script sets up.
constexpr const char* kTextBoxFace = kGothicFace;

// A script alpha of 0 to 255 as 16.16; values beyond the range are held at its ends.
std::int32_t AlphaFixed(std::int32_t a) {
    // Clamping comes before the shift, so a negative value is never shifted: -5 gives 0, 128 gives
    // 0x800000, and 300 is held at 255 and gives 0xFF0000.
    if (a < 0) a = 0;
    if (a > 255) a = 255;
    return a << 16;
}

// Callers read all their operands before asking, then drop the command when the answer is false.
bool ValidSheet(std::int32_t sheet) {
    return sheet >= 0 && sheet < RenderQueue::kSheetCount;
}

// Null stands both for no render queue and for a canvas number the queue has no canvas for, so
// callers need only one test.
TextCanvas* CanvasOf(std::int32_t canvas) {
    RenderQueue* queue = GetRenderQueue();
    return queue ? queue->Canvas(canvas) : nullptr;
}

// The slot number kept in game variable v; false when v is no game variable.
bool SlotFromVariable(std::int32_t v, std::int32_t* slot) {
    // The value is copied out at once. On failure *slot keeps what the caller put there.
    const std::int32_t* value = ResolveVarRef(kVarRefGameVar, v);
    if (!value) return false;
    *slot = *value;
    return true;
}

// What a command counts for in a run's work: those that write or read a file, decode a
// picture, a sound or a script, or reset the device are heavy; those that draw text or make a
// control or a text box cost less, enough for a screen's worth in one run.
std::int32_t CommandWork(std::int32_t opcode) {
    // RunCommands adds this after the command has run, so a cost never stops its own command, only
    // the ones after it. An opcode without an entry costs 1, the same as a core machine
    // instruction.
    switch (opcode) {
        case '6':  // music, sound effects
        case 'c':
        case 'd':
        case '=':  // flags, each change rewriting cfg.cfg
        case '>':
        case 'A':
        case 'B':
        case 'E':  // scripts: message windows and sub-scripts
        case 'F':
        case 'G':
        case 'R':  // screen mode
        case 'Z':  // saves and loads
        case '[':
        case '\\':
        case ']':
        case 'l':  // pictures and cut files
        case '|':
        case '}':
            return ScriptTask::kHeavyCommandWork;
        case 'K':  // system constants, applied to the cursor, choices, line breaker and sound
        case 'V':  // text canvases
        case 'W':
        case 'X':
        case 't':  // controls
        case 'u':
            return ScriptTask::kDrawCommandWork;
        default:
            return 1;
    }
}

// The work left to the script runs of the current frame's task walk.
std::uint64_t g_budget_walk = 0;
// Shared by all script tasks, so scripts that run later in a walk get only what the earlier ones
// left.
std::int32_t g_frame_work_left = 0;

// A run outside the frame's walk (a message's) has a run's budget of its own.
std::int32_t TakeRunBudget() {
    // The first run in a new walk sees a changed walk count and refills the frame's work; later
    // runs in that walk skip the refill. The answer is the smaller of the run's limit and what is
    // left, and it can be 0.
    if (!InTaskWalk()) return ScriptTask::kWorkPerRun;
    if (g_budget_walk != TaskWalkCount()) {
        g_budget_walk = TaskWalkCount();
        g_frame_work_left = ScriptTask::kWorkPerFrame;
    }
    return std::min(ScriptTask::kWorkPerRun, g_frame_work_left);
}

// Takes off no more than is left, so the counter stops at 0: with 3 left and 10 units done, 3 are
// charged. Runs outside the walk leave the counter alone, just as their budget did not come from
// it.
void ChargeFrame(std::int32_t work) {
    if (InTaskWalk()) g_frame_work_left -= std::min(work, g_frame_work_left);
}

}  // namespace

// Fetches and dispatches opcodes until a stop code or until the budget is spent, and answers the
// value the script yields. Each way out charges the work done to the frame, which a new exit must
// do too.
std::int32_t ScriptTask::RunCommands() {
    VCPContext* context = machine_.MainContext();
    // A run the budget cut goes on as the same run: a stop code set before the cut is still
    // the one the script yields.
    if (!run_cut_) {
        context->error = 0;
        context->result = 0;
        context->halt = 0;
    }
    // Cleared only after the test above, and set again only when the loop runs out of budget.
    run_cut_ = false;
    const std::int32_t budget = TakeRunBudget();
    std::int32_t work = 0;
    // The budget is compared before a command, never during it, so the last command may overshoot:
    // at 9 of 10 units a heavy one still runs whole. With a budget of 0 nothing is fetched and the
    // run is simply marked as cut.
    while (work < budget) {
        const std::int32_t opcode = machine_.FetchCode(context);
        if (opcode == 0) {
            ChargeFrame(work);
            return context->result;
        }
        // The core machine is offered every opcode first, and 1 means it has carried it out. Only
        // a declined opcode is looked up in the system range.
        if (machine_.Execute(context, opcode) == 1) {
            ++work;
        } else if (opcode >= kFirstCommand && opcode <= kLastCommand) {
            RunSystemCommand(opcode);
            work += CommandWork(opcode);
        } else {
            ++work;
        }
    }
    ChargeFrame(work);
    // The script never yielded: the run ends as a stop code 0 would, whatever its result
    // word holds now, and the script goes on from here in the next frame.
    run_cut_ = true;
    return 0;
}

void ScriptTask::CreateScriptObject(std::int32_t group, std::int32_t x, std::int32_t y,
                                    std::uint32_t record) {
    // The record is a byte offset, so record / 4 is its word index: offset 40 in a code of 100
    // words leaves 90 words for the header and payload. Null for the header means there is no
    // record to build from, and no control is made.
    const std::int32_t* words = machine_.CodePointer(record, ScriptObjectRecord::kHeaderWords);
    if (!words) return;
    // The record is read in place: its payload may use every word up to the image's end.
    const std::size_t available = machine_.CodeWordCount() - record / 4;
    CreateScriptControl(this, group, x, y, ScriptObjectRecord{{words, available}});
}

void ScriptTask::RunSaveCommand(std::int32_t opcode) {
    // Both operands are read before the slot is looked at, so every outcome leaves the script at
    // the same place unless it jumps.
    const std::int32_t v = Word();
    const std::int32_t failure = Word();
    std::int32_t slot = 0;
    // Starts as a failure, so a variable that does not exist or a slot out of range takes the same
    // jump as a save or load that answers non-zero.
    int result = 1;
    if (SlotFromVariable(v, &slot)) {
        // The two file commands are bounded by the fixed number of save files, the two memory
        // commands by the number of memory slots at this moment.
        const bool file = opcode == 'Z' || opcode == '[';
        const bool in_range = file ? slot >= 0 && slot < kSaveFileCount
                                   : slot >= 0 && slot < GlobalMemorySaveSlots.Count();
        if (in_range) {
            switch (opcode) {
                case 'Z':
                    result = SaveGame(SaveFileName(slot));
                    break;
                case '[':
                    result = LoadGameIntoOther(SaveFileName(slot));
                    break;
                case '\\':
                    result = SaveMemoryGame(slot);
                    break;
                default:
                    result = LoadMemoryGameIntoOther(slot);
                    break;
            }
        }
    }
    // Only 0 counts as success and lets the script go on with the next command.
    if (result != 0) JumpTo(failure);
}

void ScriptTask::RunSystemCommand(std::int32_t opcode) {
    // Either pointer may be null. The cases test it after reading their operands, so a missing
    // sound player or queue drops the effect but not the reading.
    SoundPlayer* sound = SoundPlayer::Instance();
    RenderQueue* queue = GetRenderQueue();
    switch (opcode) {
        case '4':
            // The operand has no effect but must still be read, or the next fetch would take it
            // for an opcode.
            Word();
            break;
        case '5':
            // Drops the top value of the script's stack.
            Pop();
            break;
        case '6': {
            const std::string name = Text(Word());
            if (sound) sound->LoadBgm(name);
            break;
        }
        case '7':
            if (sound) sound->PlayBgm();
            break;
        case '8':
            if (sound) sound->StopBgm();
            break;
        case '9':
            Word();
            break;
        case ':': {
            const std::int32_t i = Word();
            if (sound) sound->RequestSe(i);
            break;
        }
        case ';': {
            const std::int32_t base = Word();
            const std::int32_t n = Word();
            // Wraps like the machine's own additions rather than overflowing.
            Push(static_cast<std::int32_t>(static_cast<std::uint32_t>(base) +
                                           static_cast<std::uint32_t>(RandomInt(n))));
            break;
        }
        case '<':
            // Only stores the address; the script goes on with the next command.
            cancel_address_ = Word();
            break;
        case '=':
            SetReadedFlag(Word(), 1);
            break;
        case '>':
            SetReadedFlag(Word(), 0);
            break;
        case '?':
        case '@': {
            const std::int32_t i = Word();
            const std::int32_t target = Word();
            // '?' jumps when the flag is 1 and '@' when it is 0. The comparison is with exactly 1
            // or 0, so IsReaded must not answer any other non-zero value for a set flag.
            if (IsReaded(i) == (opcode == '?' ? 1 : 0)) JumpTo(target);
            break;
        }
        case 'A':
            SetCGShowFlag(Word(), 1);
            break;
        case 'B':
            SetCGShowFlag(Word(), 0);
            break;
        case 'C':
        case 'D': {
            const std::int32_t i = Word();
            const std::int32_t target = Word();
            // The same pairing as '?' and '@': 'C' jumps on 1, 'D' on 0.
            if (IsCGShown(i) == (opcode == 'C' ? 1 : 0)) JumpTo(target);
            break;
        }
        case 'E':
        case 'F': {
            // The two commands differ only in where the text's address comes from: 'E' has it as
            // an operand, 'F' takes it from the stack. The flags and mask are operands in both.
            const std::int32_t s = opcode == 'E' ? Word() : Pop();
            const std::int32_t flags = Word();
            const std::int32_t mask = Word();
            OpenMessageWindow(Text(s), flags, mask);
            break;
        }
        case 'G': {
            // The name is read in a statement of its own because C++ does not fix the order in
            // which arguments are evaluated; with two reads inside the call, the operands could
            // change places.
            const std::string name = Text(Word());
            CallScript(name, 1, Word());
            break;
        }
        case 'H':
            ClearHeaderVariables();
            break;
        case 'I': {
            const std::int32_t kind = Word();
            AddHeaderVariable(kind, Word());
            break;
        }
        case 'J':
            CurrentSaveContext().SizeHeader();
            break;
        case 'K': {
            const std::int32_t count = Word();
            const std::int32_t address = Word();
            // The constants are stored first and applied afterwards, so that ApplySystemSettings
            // works with the new values.
            SetSystemConstantsFromCode(machine_, count, static_cast<std::uint32_t>(address));
            ApplySystemSettings();
            break;
        }
        case 'L': {
            const std::string script = Text(Word());
            std::int32_t w[5];
            // The loop fixes the reading order, which five Word() calls in one argument list would
            // not.
            for (std::int32_t& word : w) word = Word();
            RegisterWindowButton(script, w[0], w[1], w[2], w[3], w[4]);
            break;
        }
        case 'M': {
            const std::int32_t slot = Word();
            const std::int32_t variable = Word();
            // Both numbers come from the script, so both are checked against their ranges; a bad
            // one leaves the existing binding as it was.
            if (slot >= 0 && slot < kOutputSlotCount && variable >= 0 &&
                variable < GameVariableCount()) {
                BindOutputVariable(slot, variable);
            }
            break;
        }
        case 'N':
            // Only records the count. Nothing here ends the run, so commands after this one are
            // still carried out until the script yields.
            work_[kWorkWaitFrames] = Word();
            break;
        case 'O':
            AddJumpLabel(Text(Word()));
            break;
        case 'P': {
            const std::int32_t shape = Word();
            const std::int32_t sheet = Word();
            const std::int32_t cut = Word();
            // Only the sheet is checked here; shape and cut are handed on as read.
            if (ValidSheet(sheet)) SetCursorShapeCut(shape, sheet, cut);
            break;
        }
        case 'Q':
            AddTextSpeed(Word());
            break;
        case 'R':
            ToggleScreenMode();
            break;
        case 'S': {
            std::int32_t w[5];
            for (std::int32_t& word : w) word = Word();
            SendWindowCommand(w[0], w[1], w[2], w[3], w[4]);
            break;
        }
        case 'T':
            MarkFontChanged();
            break;
        case 'U':
            SetVoiceExtension(Text(Word()));
            break;
        case 'V': {
            const std::int32_t canvas = Word();
            // The canvas pointer serves only as a check that the number is valid; the clearing
            // goes through the queue.
            if (queue && CanvasOf(canvas)) queue->ClearCanvas(canvas);
            break;
        }
        case 'W': {
            std::int32_t w[6];
            for (std::int32_t& word : w) word = Word();
            if (queue && CanvasOf(w[0]))
                queue->AddTextBox(w[0], w[1], w[2], w[3], w[4], w[5], kTextBoxFace);
            break;
        }
        case 'X': {
            const std::int32_t canvas = Word();
            const std::int32_t box = Word();
            const std::string text = Text(Word());
            std::int32_t w[4];
            for (std::int32_t& word : w) word = Word();
            TextCanvas* target = CanvasOf(canvas);
            // The box must already exist on the canvas, so a script has to add it with 'W' before
            // it sets its text.
            if (queue && target && box >= 0 && box < target->BoxCount()) {
                // Each of the three values keeps its low byte, so 256 becomes 0. The last word
                // packs three switches in bits 0, 1 and 2: a value of 5 gives 1, 0, 1.
                queue->SetText(canvas, box, text.c_str(), w[0] & 0xFF, w[1] & 0xFF, w[2] & 0xFF,
                               w[3] & 1, (w[3] >> 1) & 1, (w[3] >> 2) & 1);
            }
            break;
        }
        case 'Y':
            Word();
            break;
        case 'Z':
        case '[':
        case '\\':
        case ']':
            RunSaveCommand(opcode);
            break;
        case '^': {
            const std::int32_t id = Word();
            SetNamedString(id, Text(Word()));
            break;
        }
        case '_':
            ClearPairTable();
            break;
        case '`': {
            const std::int32_t a = Word();
            AddPairTableEntry(a, Word());
            break;
        }
        case 'a':
            AddPairTableRow();
            break;
        case 'b':
            if (sound) sound->FreeAllSe();
            break;
        case 'c': {
            const std::string name = Text(Word());
            if (sound) sound->LoadSe(name);
            break;
        }
        case 'd': {
            const std::int32_t i = Word();
            const std::string name = Text(Word());
            if (sound) sound->ReloadSe(i, name);
            break;
        }
        case 'e': {
            const std::string name = Text(Word());
            // The script stores the name before the id, while the call takes the id first; the
            // separate reads keep the two orders apart.
            const std::int32_t id = Word();
            DeclareVariableAlias(id, name, Word());
            break;
        }
        case 'f':
            ClearAliases();
            break;
        case 'g': {
            // An id without an alias pushes 0, so the command adds exactly one value to the stack
            // either way.
            const std::int32_t* value = GetAliasedVariable(Word(), 0);
            Push(value ? *value : 0);
            break;
        }
        case 'h': {
            const std::int32_t id = Word();
            // Popped before the alias is looked up, so the stack loses its value even when there
            // is no variable to write to.
            const std::int32_t v = Pop();
            if (std::int32_t* value = GetAliasedVariable(id, 0)) *value = v;
            break;
        }
        case 'i': {
            const std::int32_t read = Word();
            SetFlagCounts(read, Word());
            break;
        }
        case 'j':
            overlay_ = 1;
            break;
        case 'k':
            overlay_ = 0;
            break;
        case 'l': {
            const std::int32_t n = Word();
            const std::string name = Text(Word());
            if (queue && ValidOverlay(n)) queue->LoadPicture(kOverlayFirstSheet + n, name);
            break;
        }
        case 'm': {
            const std::int32_t n = Word();
            if (ValidOverlay(n)) {
                // Choosing an overlay directly also resets the cross-fade offset to -1, so one set
                // earlier by 'p' does not outlast the change.
                overlay_offset_ = n;
                cross_fade_offset_ = -1;
            }
            break;
        }
        case 'n':
            overlay_alpha_ = AlphaFixed(Word());
            break;
        case 'o': {
            // The fade is only described here, with its target in 16.16 like overlay_alpha_. 'o',
            // 'p' and 's' write the same target and frame words, so the latest of them replaces
            // what an earlier one set.
            work_[kWorkFadeTarget] = AlphaFixed(Word());
            work_[kWorkFadeFrames] = Word();
            break;
        }
        case 'p': {
            const std::int32_t c = Word();
            const std::int32_t n = Word();
            if (ValidOverlay(c)) cross_fade_offset_ = c;
            work_[kWorkFadeFrames] = n;
            work_[kWorkFadeTarget] = 0;
            break;
        }
        case 'q': {
            const std::int32_t k = Word();
            const std::int32_t a = Word();
            if (ValidLayer(k)) layers_[k].alpha = AlphaFixed(a);
            break;
        }
        case 'r': {
            const std::int32_t k = Word();
            std::int32_t rgb[3];
            for (std::int32_t& word : rgb) word = Word();
            if (ValidLayer(k)) {
                // The casts keep the low byte instead of clamping as AlphaFixed does: 256 becomes
                // 0 and -1 becomes 255.
                layers_[k].red = static_cast<std::uint8_t>(rgb[0]);
                layers_[k].green = static_cast<std::uint8_t>(rgb[1]);
                layers_[k].blue = static_cast<std::uint8_t>(rgb[2]);
            }
            break;
        }
        case 's': {
            work_[kWorkFadeLayer] = Word();
            work_[kWorkFadeTarget] = AlphaFixed(Word());
            work_[kWorkFadeFrames] = Word();
            break;
        }
        case 't': {
            const std::int32_t group = Word();
            const std::int32_t x = Word();
            const std::int32_t y = Word();
            CreateScriptObject(group, x, y, static_cast<std::uint32_t>(Word()));
            break;
        }
        case 'u': {
            // The stack gives the values back in reverse: a script pushes group, x, y and address,
            // the operand order of 't', and the group is popped last, inside the call.
            const std::int32_t address = Pop();
            const std::int32_t y = Pop();
            const std::int32_t x = Pop();
            CreateScriptObject(Pop(), x, y, static_cast<std::uint32_t>(address));
            break;
        }
        case 'v':
            BroadcastObjectCommand(Word(), 0, 0, 0, 0, 0);
            break;
        case 'w': {
            const std::int32_t group = Word();
            // Two messages in a fixed order, 1 and then 3; 'x' sends the counterparts 2 and 4. 'y'
            // and 'z' send only the second of each pair.
            BroadcastObjectCommand(group, 1, 0, 0, 0, 0);
            BroadcastObjectCommand(group, 3, 0, 0, 0, 0);
            break;
        }
        case 'x': {
            const std::int32_t group = Word();
            BroadcastObjectCommand(group, 2, 0, 0, 0, 0);
            BroadcastObjectCommand(group, 4, 0, 0, 0, 0);
            break;
        }
        case 'y':
            BroadcastObjectCommand(Word(), 3, 0, 0, 0, 0);
            break;
        case 'z':
            BroadcastObjectCommand(Word(), 4, 0, 0, 0, 0);
            break;
        case '{': {
            const std::int32_t group = Word();
            const std::int32_t dx = Word();
            // dx has its own statement so that it is read before the word that follows it.
            BroadcastObjectCommand(group, 7, dx, Word(), 0, 0);
            break;
        }
        case '|':
        case '}': {
            const std::string name = Text(Word());
            const std::int32_t sheet = Word();
            // Tested after both operands are read, so leaving early keeps the script in step.
            if (!queue || !ValidSheet(sheet)) break;
            if (opcode == '|') {
                queue->LoadPicture(sheet, name);
            } else {
                queue->LoadTexCut(sheet, name);
            }
            break;
        }
        default:
            break;
    }
}
