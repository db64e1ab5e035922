// The save-slot list over save files written by the engine, with set last-write times in a
// fixed time zone: the rows it draws, the integers a click writes, and records or files that
// ask it to read past their data.
#include <fcntl.h>
#include <stdlib.h>
#include <sys/stat.h>

#include <climits>
#include <ctime>
#include <filesystem>
#include <fstream>

#include "archive/paths.h"
#include "control_fixture.h"
#include "controls/save_slot_list_control.h"
#include "platform/win_file.h"
#include "save/save_context.h"
#include "script/script_tables.h"

namespace {

using control_test::kSheet;
using control_test::kStripA;
using control_test::kStripB;

// 2005-01-01 18:04:05 UTC, which is 2005-01-02 03:04:05 at UTC+9.
constexpr std::time_t kSaveTime = 1104602645;
constexpr const char* kZone = "JST-9";

constexpr int kScrollVar = 30, kSelectedVar = 31, kExistsVar = 32;
constexpr int kHeaderVarA = 20, kHeaderVarB = 21;
constexpr int kSlotCount = 10;
// Rows drawn at (10, 10) + i x (0, 130).
constexpr int kListX = 10, kListY = 10, kRowStep = 130;
// Cuts 12 and 13 are the left 100 pixels of the strips: an empty slot's rows.
constexpr int kEmptyCut = 12, kEmptyHoverCut = 13;
// Stands for the script's target address in a record.
constexpr std::int32_t kTarget = INT_MIN + 7;

// A click goes to target, which counts in G[0] and waits again.
constexpr const char* kWaitingScript =
    "wait:\n yield 4\n yield 5\n"
    "target:\n ADD G[0], 1\n JMP wait\n";

struct Date {
    int year, month, day, hour, minute, second;
    bool operator==(const Date&) const = default;
};
constexpr Date kShownDate = {2005, 1, 2, 3, 4, 5};
constexpr Date kNoDate = {-1, -1, -1, -1, -1, -1};

enum class Look { kSaved, kSavedHover, kEmpty, kEmptyHover, kNone, kOther };

// Field offsets in a record's word list (header of five words, then the payload).
enum RecordWord : std::size_t {
    kWordRows = 5 + 3,
    kWordFlags = 5 + 5,
    kWordHeaderCount = 5 + 56,
    kWordHeaderDigits = 5 + 58,
};

// Digit j of a row sits at (40 (j mod 8), 20 + 34 (j / 8)); the header digits at x 480, 440,
// 400 (ones first) and y 88.
std::vector<std::int32_t> ListRecord() {
    std::vector<std::int32_t> w = {6, 5, kSheet, 40, 40};
    const std::int32_t fixed[] = {kScrollVar, kSelectedVar, kExistsVar, 3, kTarget,
                                  0,          600,          120,        0, kRowStep};
    w.insert(w.end(), std::begin(fixed), std::end(fixed));
    for (std::int32_t cut : {kStripA, kStripB, kEmptyCut, kEmptyHoverCut}) w.push_back(cut);
    for (std::int32_t d = 0; d < 10; ++d) w.push_back(d);
    for (int j = 0; j < 16; ++j) {
        w.push_back(40 * (j % 8));
        w.push_back(20 + 34 * (j / 8));
    }
    const std::int32_t description[] = {2, 0, 3, 480, 88, 440, 88, 400, 88, 0, 0, 0, 0};
    w.insert(w.end(), std::begin(description), std::end(description));
    return w;
}

class SaveSlotListTest : public ControlTest {
  protected:
    void SetUp() override {
        ControlTest::SetUp();
        const char* zone = getenv("TZ");
        saved_zone_ = zone ? zone : "";
        had_zone_ = zone != nullptr;
        setenv("TZ", kZone, 1);
        tzset();
        GetRenderQueue()->SetCut(kSheet, kEmptyCut, 0, 64, 100, 16, 0, 0);
        GetRenderQueue()->SetCut(kSheet, kEmptyHoverCut, 0, 96, 100, 16, 0, 0);
        const std::int32_t constants[] = {kSlotCount};
        SetSystemConstants(1, constants, 1);
        ClearHeaderVariables();
    }
    void TearDown() override {
        ClearHeaderVariables();
        if (had_zone_) {
            setenv("TZ", saved_zone_.c_str(), 1);
        } else {
            unsetenv("TZ");
        }
        tzset();
        ControlTest::TearDown();
    }

    static std::string PosixSavePath(int n) {
        std::string path = SaveFilePath(n);
        if (path.rfind("Z:", 0) == 0) path.erase(0, 2);
        for (char& c : path) {
            if (c == '\\') c = '/';
        }
        return path;
    }
    static void SetWriteTime(int n, std::time_t t) {
        const timespec times[2] = {{t, 0}, {t, 0}};
        ASSERT_EQ(utimensat(AT_FDCWD, PosixSavePath(n).c_str(), times, 0), 0);
    }
    // A save of the running game into slot n whose info block holds the values given, one per
    // header variable.
    static void SaveWithHeader(int n, const std::vector<std::int32_t>& values) {
        const int vars[] = {kHeaderVarA, kHeaderVarB};
        ClearHeaderVariables();
        for (std::size_t k = 0; k < values.size(); ++k) {
            AddHeaderVariable(kVarRefGameVar, vars[k]);
            SetG(vars[k], values[k]);
        }
        CurrentSaveContext().SizeHeader();
        ASSERT_EQ(SaveGame(SaveFileName(n)), kStoreOk);
        SetWriteTime(n, kSaveTime);
    }
    static void PutFile(int n, const std::string& bytes) {
        std::ofstream(PosixSavePath(n), std::ios::binary) << bytes;
    }

    // The list made under a waiting script, which then waits with it enabled.
    SaveSlotListControl* Waiting(std::vector<std::int32_t> record) {
        task_ = Start(kWaitingScript);
        if (!task_) return nullptr;
        for (std::int32_t& w : record) {
            if (w == kTarget) w = Symbol("target");
        }
        auto* list = dynamic_cast<SaveSlotListControl*>(Create(task_, 1, kListX, kListY, record));
        GameFrames(2);
        return list;
    }
    void Discard() {
        if (task_) task_->Kill();
        GameFrames(2);
        task_ = nullptr;
    }

    static int RowX() { return kListX; }
    static int RowY(int row) { return kListY + kRowStep * row; }
    Look RowLook(int row) const {
        const int left = CutAt(RowX() + 50, RowY(row) + 8);
        const int right = CutAt(RowX() + 200, RowY(row) + 8);
        if (left == -1 && right == -1) return Look::kNone;
        if (left == kStripA) return right == kStripA ? Look::kSaved : Look::kEmpty;
        if (left == kStripB) return right == kStripB ? Look::kSavedHover : Look::kEmptyHover;
        return Look::kOther;
    }
    // The number of n digits from digit position j on; -1 when a digit is missing.
    int Digits(int row, int j, int n) const {
        int value = 0;
        for (int k = n - 1; k >= 0; --k) {
            const int p = j + k;
            const int d = CutAt(RowX() + 40 * (p % 8) + 16, RowY(row) + 20 + 34 * (p / 8) + 16);
            if (d < 0 || d > 9) return -1;
            value = value * 10 + d;
        }
        return value;
    }
    int HeaderDigits(int row) const {
        int value = 0;
        for (int x : {400, 440, 480}) {
            const int d = CutAt(RowX() + x + 16, RowY(row) + 88 + 16);
            if (d < 0 || d > 9) return -1;
            value = value * 10 + d;
        }
        return value;
    }
    Date DrawnDate(int row) const {
        return {Digits(row, 2, 4),  Digits(row, 6, 2),  Digits(row, 8, 2),
                Digits(row, 10, 2), Digits(row, 12, 2), Digits(row, 14, 2)};
    }

    ScriptTask* task_ = nullptr;

  private:
    std::string saved_zone_;
    bool had_zone_ = false;
};

TEST_F(SaveSlotListTest, RowsShowTheSlotTheLocalDateAndTheHeaderNumbers) {
    SaveWithHeader(5, {1234, 7});
    PutFile(6, "not a chunk-store image at all");
    SaveWithHeader(8, {42});  // an info block of one number where the list shows two
    SaveWithHeader(9, {3, 4});
    SetG(kScrollVar, 5);

    SaveSlotListControl* list = Waiting(ListRecord());
    ASSERT_NE(list, nullptr);
    ASSERT_EQ(list->SlotCount(), kSlotCount);
    for (int s = 0; s < kSlotCount; ++s) {
        EXPECT_EQ(list->Slot(s).exists, s == 5 || s == 8 || s == 9 ? 1 : 0) << s;
    }
    EXPECT_EQ(list->Slot(5).header, (std::vector<std::int32_t>{1234, 7}));
    EXPECT_EQ(list->Slot(8).header, (std::vector<std::int32_t>{42}));
    EXPECT_EQ(list->Slot(8).has_date, 1);

    // Rows 0-2 show slots 5-7; both header numbers go to the same places, the first on top.
    EXPECT_EQ(RowLook(0), Look::kSaved);
    EXPECT_EQ(Digits(0, 0, 2), 5);
    EXPECT_EQ(DrawnDate(0), kShownDate);
    EXPECT_EQ(HeaderDigits(0), 234);
    for (int row : {1, 2}) {
        SCOPED_TRACE(row);
        EXPECT_EQ(RowLook(row), Look::kEmpty);
        EXPECT_EQ(Digits(row, 0, 2), 5 + row);
        EXPECT_EQ(DrawnDate(row), kNoDate);
        EXPECT_EQ(HeaderDigits(row), -1);
    }

    HoverAt(300, RowY(0) + 60);
    EXPECT_EQ(list->HoveredRow(), 0);
    EXPECT_EQ(RowLook(0), Look::kSavedHover);
    HoverAt(300, RowY(2) + 60);
    EXPECT_EQ(RowLook(0), Look::kSaved);
    EXPECT_EQ(RowLook(2), Look::kEmptyHover);
    // The edge between two rows' rectangles belongs to neither.
    HoverAt(300, RowY(0) + 120);
    EXPECT_EQ(list->HoveredRow(), -1);

    // Scrolling: slot 8's row shows its one header number, slot 0 shows as 00.
    SetG(kScrollVar, 7);
    HoverAt(630, 470);
    EXPECT_EQ(Digits(1, 0, 2), 8);
    EXPECT_EQ(DrawnDate(1), kShownDate);
    EXPECT_EQ(HeaderDigits(1), 42);
    EXPECT_EQ(HeaderDigits(2), 3);
    SetG(kScrollVar, 0);
    GameFrame();
    EXPECT_EQ(Digits(0, 0, 2), 0);
    EXPECT_EQ(RowLook(0), Look::kEmpty);
}

TEST_F(SaveSlotListTest, AClickWritesTheSlotAndWhetherItHoldsASave) {
    SaveWithHeader(5, {1, 2});
    struct Case {
        std::int32_t flags;
        int row;
        std::int32_t selected, exists, events;
    } cases[] = {
        {0, 0, 5, 1, 1},
        {0, 2, 7, 0, 1},
        {1, 0, 5, 1, 1},
        {1, 2, -1, -1, 0},  // bit 0: a slot without a save is not taken
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "flags " << c.flags << " row " << c.row);
        SetG(0, 0);
        SetG(kScrollVar, 5);
        SetG(kSelectedVar, -1);
        SetG(kExistsVar, -1);
        std::vector<std::int32_t> record = ListRecord();
        record[kWordFlags] = c.flags;
        SaveSlotListControl* list = Waiting(record);
        ASSERT_NE(list, nullptr);
        ClickAndRelease(300, RowY(c.row) + 60);
        GameFrame();
        EXPECT_EQ(G(kSelectedVar), c.selected);
        EXPECT_EQ(G(kExistsVar), c.exists);
        EXPECT_EQ(G(0), c.events);
        if (c.events) {
            // Stopped at the click: the rows no longer follow the scroll value.
            SetG(kScrollVar, 2);
            GameFrames(2);
            EXPECT_EQ(list->FirstSlot(), 5);
            EXPECT_EQ(Digits(0, 0, 2), 5);
        }
        Discard();
    }
}

TEST_F(SaveSlotListTest, RecordsAndScrollValuesOutsideTheTableReadNothingPastTheirData) {
    SaveWithHeader(0, {1234, 5});
    SaveWithHeader(9, {1234, 5});
    struct Case {
        const char* what;
        std::size_t word;
        std::int32_t value;
        std::int32_t scroll;
        Look looks[3];
        int numbers[3];  // slot number drawn in each row, -1 none
        int header;      // header digits of row 0
    } cases[] = {
        {"no rows", kWordRows, 0, 0, {Look::kNone, Look::kNone, Look::kNone}, {-1, -1, -1}, -1},
        {"a negative row count",
         kWordRows,
         -3,
         0,
         {Look::kNone, Look::kNone, Look::kNone},
         {-1, -1, -1},
         -1},
        {"a row before the first slot",
         kWordRows,
         3,
         -1,
         {Look::kEmpty, Look::kSaved, Look::kEmpty},
         {-1, 0, 1},
         -1},
        {"rows past the last slot",
         kWordRows,
         3,
         9,
         {Look::kSaved, Look::kEmpty, Look::kEmpty},
         {9, 10, 11},
         234},
        {"seven digits in the description",
         kWordHeaderDigits,
         7,
         0,
         {Look::kSaved, Look::kEmpty, Look::kEmpty},
         {0, 1, 2},
         -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        SetG(kScrollVar, c.scroll);
        SetG(kSelectedVar, -1);
        std::vector<std::int32_t> record = ListRecord();
        record[c.word] = c.value;
        SaveSlotListControl* list = Waiting(record);
        ASSERT_NE(list, nullptr);
        for (int row = 0; row < 3; ++row) {
            EXPECT_EQ(RowLook(row), c.looks[row]) << row;
            EXPECT_EQ(Digits(row, 0, 2), c.numbers[row]) << row;
        }
        EXPECT_EQ(HeaderDigits(0), c.header);
        if (c.looks[0] == Look::kSaved) {
            EXPECT_EQ(DrawnDate(0), kShownDate);
        }
        // Rows that name no slot take no click.
        for (int row = 0; row < 3; ++row) {
            if (c.numbers[row] >= 0 && c.numbers[row] < kSlotCount) continue;
            ClickAndRelease(300, RowY(row) + 60);
        }
        EXPECT_EQ(G(kSelectedVar), -1);
        Discard();
    }
}

TEST_F(SaveSlotListTest, RecordsAskingForMoreThanTheyHoldMakeNoList) {
    task_ = Start(kWaitingScript);
    ASSERT_NE(task_, nullptr);
    std::vector<std::int32_t> short_fixed = ListRecord();
    short_fixed.resize(5 + SaveSlotListControl::kFixedWords - 1);
    std::vector<std::int32_t> short_positions = ListRecord();
    short_positions.resize(5 + SaveSlotListControl::kFixedWords + 5);
    std::vector<std::int32_t> many_numbers = ListRecord();
    many_numbers[kWordHeaderCount] = SaveSlotListControl::kMaxHeaderNumbers + 1;
    std::vector<std::int32_t> huge_numbers = ListRecord();
    huge_numbers[kWordHeaderCount] = -1;  // read as unsigned
    std::vector<std::int32_t> many_rows = ListRecord();
    many_rows[kWordRows] = kSaveFileCount + 1;
    for (const auto& record :
         {short_fixed, short_positions, many_numbers, huge_numbers, many_rows}) {
        EXPECT_EQ(Create(task_, 1, 0, 0, record), nullptr);
    }
    EXPECT_TRUE(Controls(task_).empty());
}

TEST_F(SaveSlotListTest, SlotCountsOutsideTheSaveFilesAreBounded) {
    struct Case {
        std::int32_t constant, slots;
    } cases[] = {{-5, 0}, {0, 0}, {kSaveFileCount + 5, kSaveFileCount}};
    for (const Case& c : cases) {
        ReleaseSystemConstants();
        SetSystemConstants(1, &c.constant, 1);
        SaveSlotListControl* list = Waiting(ListRecord());
        ASSERT_NE(list, nullptr);
        EXPECT_EQ(list->SlotCount(), c.slots) << c.constant;
        if (c.slots == 0) {
            EXPECT_EQ(RowLook(0), Look::kEmpty);
        }
        Discard();
    }
}

TEST_F(SaveSlotListTest, AFileTimeThatCannotBeConvertedGivesNoDate) {
    SaveSlotListControl::SlotRecord slot;
    slot.year = 77;
    const FILETIME beyond = {0xFFFFFFFFu, 0xFFFFFFFFu};
    EXPECT_FALSE(SaveSlotListControl::ReadSlotDate(beyond, &slot));
    EXPECT_EQ(slot.has_date, 0);

    // 100 ns ticks since 1601 of the save time: the local date at UTC+9.
    const std::uint64_t ticks = (static_cast<std::uint64_t>(kSaveTime) + 11644473600ull) * 10000000;
    const FILETIME written = {static_cast<DWORD>(ticks), static_cast<DWORD>(ticks >> 32)};
    ASSERT_TRUE(SaveSlotListControl::ReadSlotDate(written, &slot));
    EXPECT_EQ(slot.has_date, 1);
    EXPECT_EQ((Date{slot.year, slot.month, slot.day, slot.hour, slot.minute, slot.second}),
              kShownDate);
}

}  // namespace
