/*
 * Shows save files as rows that scroll over a table of slots. Init checks and copies the payload,
 * then scans the files, so drawing and clicks work from that snapshot and not from the disk.
 * OnNormal and OnHover refresh first_slot_ from the scroll variable, and row i stands for slot
 * first_slot_ + i. A click writes the slot and whether it holds a save to the script's variables,
 * sends the target and raises the event that ends updating.
 */
#include "controls/save_slot_list_control.h"

#include <cstring>

#include "frame/input_snapshot.h"
#include "platform/win_file.h"
#include "save/chunk_store.h"
#include "save/save_context.h"
#include "script/script_tables.h"

namespace {

// Word offsets in the payload. The gaps hold arrays: four row cuts from 10, ten digit cuts from 14
// and sixteen x, y pairs from 24 to 55. The pairs from 59 vary in number and so come last.
enum PayloadWord : std::size_t {
    kScrollVariable = 0,
    kSelectedVariable = 1,
    kExistsVariable = 2,
    kRows = 3,
    kTarget = 4,
    kFlags = 5,
    kRowWidth = 6,
    kRowHeight = 7,
    kRowStepX = 8,
    kRowStepY = 9,
    kRowCuts = 10,
    kDigitCuts = 14,
    kDigitPositions = 24,
    kHeaderCount = 56,
    kHeaderDigits = 58,
    kHeaderPositions = 59,
};

// Flag bit 0: a click on a slot without a save is ignored.
constexpr std::int32_t kIgnoreEmptySlots = 1;

// Draw adds 1 for the hovered row, so the four row cuts are saved, saved hovered, empty and empty
// hovered.
enum RowCut : int { kSavedCut = 0, kEmptyCut = 2 };
// First digit position of each field; the ones digit comes first.
enum DigitField : int {
    kSlotDigits = 0,
    kYearDigits = 2,
    kMonthDigits = 6,
    kDayDigits = 8,
    kHourDigits = 10,
    kMinuteDigits = 12,
    kSecondDigits = 14,
};

// Positions are summed in 64 bits, where row times step cannot overflow, and narrowed only for the
// draw call.
std::int32_t Wrap(std::int64_t v) {
    return static_cast<std::int32_t>(v);
}

}  // namespace

SaveSlotListControl::SaveSlotListControl(ScriptTask* owner, std::int32_t group)
    : ScriptControl(owner, group) {
    SetClickable();
    SetEventHandler(kEventPressed, &SaveSlotListControl::StopUpdatingEntry);
    SetModeHandler(kModePressed, &SaveSlotListControl::StoppedMode);
}

bool SaveSlotListControl::Init(std::span<const std::int32_t> payload) {
    if (payload.size() < kFixedWords) return false;
    const std::int32_t rows = payload[kRows];
    // As unsigned, a negative count is at least 2^31, so one upper limit covers both ends.
    const auto header_count = static_cast<std::uint32_t>(payload[kHeaderCount]);
    if (rows > kSaveFileCount || header_count > kMaxHeaderNumbers) return false;
    const std::int32_t digits = payload[kHeaderDigits];
    // An unfit digit count does not refuse the payload. It becomes 0 further down, which draws no
    // header numbers and needs no position words.
    const bool digits_fit = digits >= 0 && digits <= kMaxDescriptionDigits;
    if (digits_fit && payload.size() < kFixedWords + 2 * static_cast<std::size_t>(digits)) {
        return false;
    }

    BindVariable(kVarRefGameVar, payload[kScrollVariable]);
    // Kept as pointers for a click to write through; OnHover tests each for null first.
    selected_value_ = ResolveVarRef(kVarRefGameVar, payload[kSelectedVariable]);
    exists_value_ = ResolveVarRef(kVarRefGameVar, payload[kExistsVariable]);
    rows_ = rows;
    target_ = payload[kTarget];
    flags_ = payload[kFlags];
    for (int k = 0; k < kRowCutCount; ++k) row_cuts_[k] = payload[kRowCuts + k];
    row_width_ = payload[kRowWidth];
    row_height_ = payload[kRowHeight];
    row_step_x_ = payload[kRowStepX];
    row_step_y_ = payload[kRowStepY];
    for (int k = 0; k < 10; ++k) digit_cuts_[k] = payload[kDigitCuts + k];
    for (int k = 0; k < kDigitPositionCount; ++k) {
        digit_positions_[k] = {payload[kDigitPositions + 2 * k],
                               payload[kDigitPositions + 2 * k + 1]};
    }
    header_count_ = header_count;
    header_digits_ = digits_fit ? digits : 0;
    for (int k = 0; k < header_digits_; ++k) {
        header_positions_[k] = {payload[kHeaderPositions + 2 * k],
                                payload[kHeaderPositions + 2 * k + 1]};
    }

    // Slot numbers past the last save file would name the first files again.
    std::int32_t slot_count = GetSystemConstant(0);
    if (slot_count < 0) slot_count = 0;
    if (slot_count > kSaveFileCount) slot_count = kSaveFileCount;
    // Fresh records also drop the results of an earlier Init, which lets the scan skip a slot
    // without clearing it.
    slots_.assign(static_cast<std::size_t>(slot_count), SlotRecord{});
    ScanSaveFiles();
    return true;
}

// Converts the file's UTC write time to local time, then to calendar fields. When either call
// fails, has_date is 0 and Draw leaves the date out while still showing the slot as saved.
bool SaveSlotListControl::ReadSlotDate(const FILETIME& write_time, SlotRecord* slot) {
    FILETIME local;
    SYSTEMTIME parts;
    if (!FileTimeToLocalFileTime(&write_time, &local) || !FileTimeToSystemTime(&local, &parts)) {
        slot->has_date = 0;
        return false;
    }
    slot->has_date = 1;
    slot->year = parts.wYear;
    slot->month = parts.wMonth;
    slot->day = parts.wDay;
    slot->hour = parts.wHour;
    slot->minute = parts.wMinute;
    slot->second = parts.wSecond;
    return true;
}

// Fills a slot only if its file is found and the info part loads. A file that fails to load keeps
// its blank record and looks like an empty slot.
void SaveSlotListControl::ScanSaveFiles() {
    for (std::size_t i = 0; i < slots_.size(); ++i) {
        SlotRecord& slot = slots_[i];
        const std::string path = SaveFilePath(static_cast<int>(i));
        WIN32_FIND_DATAA found;
        // The search answers whether the file exists and supplies its write time in one call.
        const HANDLE search = FindFirstFileA(path.c_str(), &found);
        if (search == INVALID_HANDLE_VALUE) continue;
        ChunkStore store;
        store.SetProgramKey();
        if (store.LoadInfoFile(path) == kStoreOk) {
            slot.exists = 1;
            ReadSlotDate(found.ftLastWriteTime, &slot);
            // Only what the info block holds: a short block leaves the later numbers unshown.
            std::uint32_t n = store.InfoSize() / 4;
            // Keeps the smaller count: 20 bytes of info hold 5 numbers, and a header_count_ of 3
            // leaves 3.
            if (n > header_count_) n = header_count_;
            slot.header.resize(n);
            // An empty vector may have a null data pointer, which memcpy must not be given even
            // for zero bytes.
            if (n != 0) std::memcpy(slot.header.data(), store.InfoData(), n * 4);
        }
        // Reached whether or not the load succeeded, so each search that was opened gets closed.
        FindClose(search);
    }
}

// Takes 64 bits so that callers can add a row to first_slot_ without overflow. The range tests
// come first and guard the index.
bool SaveSlotListControl::SlotHoldsSave(std::int64_t s) const {
    return s >= 0 && s < SlotCount() && slots_[static_cast<std::size_t>(s)].exists;
}

void SaveSlotListControl::Draw() {
    if (!IsShown()) return;
    std::int32_t x = 0, y = 0;
    GetDrawPos(x, y);
    const float z = GetDepth();
    // The digits are drawn by earlier calls than their row cut, so this smaller depth, and not the
    // call order, sets them apart from it.
    const float digit_z = z - 0.01f;
    for (std::int32_t i = 0; i < rows_; ++i) {
        const std::int64_t s = std::int64_t{first_slot_} + i;
        const std::int64_t rx = x + std::int64_t{i} * row_step_x_;
        const std::int64_t ry = y + std::int64_t{i} * row_step_y_;
        int cut = i == hovered_row_ ? 1 : 0;
        if (SlotHoldsSave(s)) {
            const SlotRecord& slot = slots_[static_cast<std::size_t>(s)];
            if (slot.has_date) {
                const Position* p = digit_positions_;
                DrawDigits(rx, ry, slot.year, 4, p + kYearDigits, digit_z);
                DrawDigits(rx, ry, slot.month, 2, p + kMonthDigits, digit_z);
                DrawDigits(rx, ry, slot.day, 2, p + kDayDigits, digit_z);
                DrawDigits(rx, ry, slot.hour, 2, p + kHourDigits, digit_z);
                DrawDigits(rx, ry, slot.minute, 2, p + kMinuteDigits, digit_z);
                DrawDigits(rx, ry, slot.second, 2, p + kSecondDigits, digit_z);
            }
            for (const std::int32_t number : slot.header) {
                DrawDigits(rx, ry, number, header_digits_, header_positions_, digit_z);
            }
        } else {
            cut += kEmptyCut;
        }
        // A row before the first slot has no number to show.
        if (s >= 0) DrawDigits(rx, ry, s, 2, digit_positions_ + kSlotDigits, digit_z);
        DrawCut(Wrap(rx), Wrap(ry), Sheet(), row_cuts_[cut], 255, z);
    }
}

void SaveSlotListControl::DrawDigits(std::int64_t x, std::int64_t y, std::int64_t value, int n,
                                     const Position* positions, float z) const {
    // The digit cuts cover 0 to 9: a negative number shows its magnitude.
    std::int64_t v = value < 0 ? -value : value;
    // Fills exactly n places from the ones digit on: month 7 with n 2 draws 7, then 0, and 123
    // with n 2 shows only 23.
    for (int j = 0; j < n; ++j) {
        DrawCut(Wrap(x + positions[j].x), Wrap(y + positions[j].y), Sheet(), digit_cuts_[v % 10],
                255, z);
        v /= 10;
    }
}

// Returns the first row whose rectangle holds the point, edges excluded: a row at y 50 with height
// 20 takes 51 to 69. The answer is -1 when none does, and also when rows_ is 0 or negative.
std::int32_t SaveSlotListControl::RowAt(std::int64_t mx, std::int64_t my) const {
    std::int32_t px = 0, py = 0;
    GetPos(px, py);
    for (std::int32_t k = 0; k < rows_; ++k) {
        const std::int64_t rx = px + std::int64_t{k} * row_step_x_;
        const std::int64_t ry = py + std::int64_t{k} * row_step_y_;
        if (rx < mx && mx < rx + row_width_ && ry < my && my < ry + row_height_) return k;
    }
    return -1;
}

int SaveSlotListControl::HitTest(std::int32_t mx, std::int32_t my) {
    // Must come before RowAt, which measures from the control's current position.
    Reposition();
    hover_ = 0;
    if (!IsHitTestable()) return 0;
    const std::int32_t row = RowAt(mx, my);
    // A miss clears hover_ but leaves hovered_row_ as it was; OnNormal resets it.
    if (row < 0) return 0;
    hovered_row_ = row;
    hover_ = 1;
    return 1;
}

void SaveSlotListControl::OnNormal() {
    first_slot_ = GetValue();
    hovered_row_ = -1;
}

void SaveSlotListControl::OnHover() {
    // Read before the visibility test, so a hidden list still follows the scroll variable.
    first_slot_ = GetValue();
    if (!IsShown()) return;
    std::int32_t mx = 0, my = 0;
    GetMousePos(mx, my);
    // Looked up again from the mouse position, so the click below uses the row under the pointer
    // now and not the one HitTest stored.
    hovered_row_ = RowAt(mx, my);
    if (!LeftClicked() || hovered_row_ < 0) return;
    // With the list scrolled to 5, a click on row 2 means slot 7.
    const std::int64_t s = std::int64_t{first_slot_} + hovered_row_;
    // Rows outside the slot table name no save file.
    if (s < 0 || s >= SlotCount()) return;
    const int exists = SlotHoldsSave(s) ? 1 : 0;
    if ((flags_ & kIgnoreEmptySlots) && !exists) return;
    // Both variables are written before the event goes out, so whoever handles it can already read
    // the new selection.
    if (selected_value_) *selected_value_ = static_cast<std::int32_t>(s);
    if (exists_value_) *exists_value_ = exists;
    SendEvent(0, target_, 0, 0, 0);
    RaiseEvent(kEventPressed);
}

// Runs as the handler of the pressed event that a click raises; the mode set here is the one the
// constructor ties to StoppedMode.
void SaveSlotListControl::StopUpdating() {
    SetMode(kModePressed);
}
