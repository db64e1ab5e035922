// The save-slot list: rows of save slots, each with its slot number and, for a slot that holds
// a save, the last-write date of its file and the header numbers of its info block. The save
// files are looked at once, when the list is made. A click on a row writes the slot number and
// whether it holds a save into two game variables and sends the list's event.
#pragma once

#include <vector>

#include "controls/script_control.h"

struct FILETIME;

class SaveSlotListControl : public ScriptControl {
  public:
    static constexpr int kRowCutCount = 4;
    static constexpr int kDigitPositionCount = 16;
    static constexpr int kMaxDescriptionDigits = 5;
    // Every header number is drawn at the same places, so more than a few is never useful;
    // the bound keeps a bad record from asking for a slot table of gigabytes.
    static constexpr std::uint32_t kMaxHeaderNumbers = 64;
    // Words of the payload before the digit positions of the header numbers.
    static constexpr std::size_t kFixedWords = 59;

    struct Position {
        std::int32_t x = 0, y = 0;
    };
    struct SlotRecord {
        int exists = 0;
        // 0 when the file's time could not be turned into a local date: no date is drawn.
        int has_date = 0;
        std::int32_t year = 0, month = 0, day = 0, hour = 0, minute = 0, second = 0;
        // The header numbers the info block holds, at most H.
        std::vector<std::int32_t> header;
    };

    SaveSlotListControl(ScriptTask* owner, std::int32_t group);

    // Refused: a payload shorter than its fields, more rows than save files, or more header
    // numbers than kMaxHeaderNumbers.
    bool Init(std::span<const std::int32_t> payload) override;
    void Draw() override;
    void OnNormal() override;
    void OnHover() override;
    // The first row that holds the point, strict on every edge.
    int HitTest(std::int32_t x, std::int32_t y) override;
    // Event 3: no more updates; the list keeps drawing as it was at the click.
    virtual void StopUpdating();

    // The local date of a file time; false when it cannot be converted.
    static bool ReadSlotDate(const FILETIME& write_time, SlotRecord* slot);

    std::int32_t SlotCount() const { return static_cast<std::int32_t>(slots_.size()); }
    const SlotRecord& Slot(std::int32_t i) const { return slots_[static_cast<std::size_t>(i)]; }
    std::int32_t HoveredRow() const { return hovered_row_; }
    std::int32_t FirstSlot() const { return first_slot_; }

  private:
    void StopUpdatingEntry() { StopUpdating(); }
    void StoppedMode() {}

    void ScanSaveFiles();
    // The row holding (mx, my) at the control's position, -1 for none.
    std::int32_t RowAt(std::int64_t mx, std::int64_t my) const;
    bool SlotHoldsSave(std::int64_t s) const;
    void DrawDigits(std::int64_t x, std::int64_t y, std::int64_t value, int n,
                    const Position* positions, float z) const;

    std::int32_t hovered_row_ = -1;
    std::int32_t first_slot_ = 0;
    std::int32_t target_ = 0;
    std::int32_t rows_ = 0;
    std::int32_t row_cuts_[kRowCutCount] = {};
    std::int32_t digit_cuts_[10] = {};
    std::int32_t row_width_ = 0, row_height_ = 0, row_step_x_ = 0, row_step_y_ = 0;
    Position digit_positions_[kDigitPositionCount];
    std::uint32_t header_count_ = 0;
    // Digits of every header number; 0 draws none (also for a count outside 0-5).
    int header_digits_ = 0;
    Position header_positions_[kMaxDescriptionDigits];
    std::vector<SlotRecord> slots_;
    std::int32_t* selected_value_ = nullptr;
    std::int32_t* exists_value_ = nullptr;
    std::int32_t flags_ = 0;
};
