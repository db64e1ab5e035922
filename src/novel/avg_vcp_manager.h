// AVGVCPManager: the story scene of one game state, saved as the chunk "AVGVCPManager" and
// replayed after a load: the media loaded into each slot, the four characters, the message
// history, the 432-byte settings block of the scene, the choice list and the map grid.
//
// Chunk data, little-endian:
//   u32 group count G | u32 history count M | u32 choice count C
//   G groups: i32 type | u32 item count I | I items: i32 slot | u32 name length L | L bytes
//   M history entries: i32 text | i32 voice | i32 name
//   4 character slots (28 bytes each) | settings block (432 bytes) | C choices (48 bytes each)
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "controls/map_attribute_grid.h"
#include "save/save_chunk.h"

// Kinds of media the scene records, and their slots.
enum SceneMediaType : std::int32_t {
    kMediaOverlay = 0,     // slot 0 or 1: sheet 11 + slot
    kMediaCharacter = 1,   // slot 0 to 3: sheet 7 + slot
    kMediaBackground = 2,  // sheet 6
    kMediaMusic = 3,       // the music file, loaded from the executable's folder
    kMediaMap = 4,         // the map attribute grid
};

// One character picture on the screen; its picture is in sheet 7 + slot.
struct CharacterSlot {
    std::int32_t visible;  // 0 or 1
    std::int32_t x;        // bottom centre of the picture
    std::int32_t y;
    std::int32_t reserved;
    std::int32_t alpha;       // 16.16, 0 to 0xFF0000
    std::int32_t alpha_step;  // 16.16 added every drawn frame
    std::int32_t depth;       // larger is nearer
};
static_assert(sizeof(CharacterSlot) == 28);

// The settings and running effects of the scene, kept exactly in their saved layout.
struct SceneSettings {
    std::int32_t resume_kind;  // what a loaded game resumes with: 0 text, 1 choices, 2 map
    std::int32_t choice_x;
    std::int32_t choice_y;
    std::int32_t cancel_target;        // byte address of a click on no choice; -1 none
    std::int32_t default_destination;  // byte address of a map click on no destination; -1 none
    std::int32_t voice_prefix;         // string index
    std::uint32_t button_mask;         // story 'B' and 'C'
    std::uint32_t open_button_mask;    // given when the window opened
    std::int32_t right_click_allowed;
    std::int32_t right_click_script;  // string index
    std::int32_t window_flags;        // bit 0 switches the right click off
    std::int32_t map_value;
    std::int32_t bgm_playing;
    std::int32_t skip_forbid;
    std::int32_t read_flag_index;
    std::uint32_t button_out_bits;  // a bit is set while that window button is slid out
    // The window's permission mask (story 'v'): kept here rather than in the window, so that a
    // loaded game keeps skip and auto allowed. Saves that never set it hold 0 in this word.
    std::int32_t permission_mask;
    std::int32_t button_out_x[16];
    std::int32_t button_out_y[16];
    std::int32_t button_home_x[16];
    std::int32_t button_home_y[16];
    std::int32_t overlay;        // -1 off, 0 or 1 picture slot, 2 black, 3 white
    std::int32_t overlay_alpha;  // 16.16
    std::int32_t overlay_step;
    std::int32_t cross_fade_target;  // overlay faded to; -1 none
    std::int32_t overlay_fade_frames;
    std::int32_t overlay_target_alpha;
    float offset_x;
    float offset_y;
    std::int32_t shake_frames;
    float shake_x;
    float shake_y;
    float shake_step_x;
    float shake_step_y;
    std::int32_t shake_angle;  // degrees
    std::int32_t shake_angle_step;
    std::int32_t background_id;     // named string of a background from the pair table; -1
    std::int32_t last_table_value;  // value of the last story 'L'
    std::int32_t layer_alpha[2];    // 16.16
    std::int32_t layer_step[2];
    std::uint8_t layer_red[2];
    std::uint8_t layer_green[2];
    std::uint8_t layer_blue[2];
    std::uint8_t reserved1[2];
    std::int32_t layer_fade_frames[2];
    std::int32_t layer_target[2];
};
static_assert(sizeof(SceneSettings) == 432);
static_assert(offsetof(SceneSettings, button_out_bits) == 60);
static_assert(offsetof(SceneSettings, permission_mask) == 64);
static_assert(offsetof(SceneSettings, button_out_x) == 68);
static_assert(offsetof(SceneSettings, button_home_y) == 260);
static_assert(offsetof(SceneSettings, overlay) == 324);
static_assert(offsetof(SceneSettings, offset_x) == 348);
static_assert(offsetof(SceneSettings, shake_angle_step) == 380);
static_assert(offsetof(SceneSettings, background_id) == 384);
static_assert(offsetof(SceneSettings, layer_alpha) == 392);
static_assert(offsetof(SceneSettings, layer_red) == 408);
static_assert(offsetof(SceneSettings, layer_fade_frames) == 416);
static_assert(offsetof(SceneSettings, layer_target) == 424);

// A text choice or map destination (type 0) or an image choice (type 1).
struct ChoiceEntry {
    std::int32_t type;
    std::int32_t target;  // byte address
    std::int32_t key;     // text: string index; map destination: attribute value; image: hit x
    std::int32_t hit_y;
    std::int32_t hit_width;
    std::int32_t hit_height;
    std::int32_t animations[4];  // byte addresses: normal, hover, chosen, not chosen
    std::int32_t draw_x;
    std::int32_t draw_y;
};
static_assert(sizeof(ChoiceEntry) == 48);

struct HistoryEntry {
    std::int32_t text;   // string index
    std::int32_t voice;  // -1 none
    std::int32_t name;   // string index
};

struct MediaItem {
    std::int32_t slot;
    std::string name;
};

struct MediaGroup {
    std::int32_t type;
    std::vector<MediaItem> items;  // in the order of first recording
};

class AVGVCPManager : public SaveChunk {
  public:
    static constexpr int kCharacterCount = 4;
    static constexpr int kFirstCharacterSheet = 7;
    static constexpr int kFirstOverlaySheet = 11;
    static constexpr int kOverlaySlotCount = 2;
    static constexpr int kBackgroundSheet = 6;
    static constexpr int kButtonCount = 16;
    static constexpr std::int32_t kFullAlpha = 0xFF0000;

    AVGVCPManager();
    ~AVGVCPManager() override;
    AVGVCPManager(const AVGVCPManager&) = delete;
    AVGVCPManager& operator=(const AVGVCPManager&) = delete;

    std::uint8_t* AllocData(std::uint32_t n) override;
    std::uint8_t* GetData() override;
    std::uint32_t DataSize() const override;
    std::uint8_t* WriteRecord(std::uint8_t* position) override;
    // Every count, length, slot and index is checked first; on any error the scene stays
    // exactly as it was and the answer is not 0. A block without data changes nothing.
    int ReadData(const DataChunk& chunk) override;
    // Replays a loaded scene: every recorded medium in stored order, then the background of
    // the pair table over them.
    void Apply() override;

    // Media. A slot outside its type's range loads and records nothing (0).
    int SetMedia(std::int32_t type, std::int32_t slot, const std::string& name);
    void RecordMedia(std::int32_t type, std::int32_t slot, const std::string& name);
    // SetMedia with a string of the top story frame, recorded when it loaded (1).
    int SetMediaAndRecord(std::int32_t type, std::int32_t slot, std::int32_t string_index);
    const std::vector<MediaGroup>& MediaGroups() const { return media_; }
    // The slot range of a media type: 0 to count - 1; 0 for an unknown type.
    static std::int32_t MediaSlotCount(std::int32_t type);

    // Characters; a slot outside 0 to 3 is ignored.
    void DrawCharacters(float offset_x, float offset_y);
    void ShowCharacter(std::int32_t k);
    void HideCharacter(std::int32_t k);
    void SetCharacterPos(std::int32_t k, std::int32_t x, std::int32_t y);
    void SetCharacterDepth(std::int32_t k, std::int32_t z);
    void SetCharacterFade(std::int32_t k, std::int32_t a, std::int32_t step);
    // Zeroes the four slots; no background from the table.
    void ResetCharacters();
    // Null outside 0 to 3.
    const CharacterSlot* Character(std::int32_t k) const;

    // History.
    void AddMessage(std::int32_t text, std::int32_t voice, std::int32_t name);
    std::int32_t MessageCount() const { return static_cast<std::int32_t>(history_.size()); }
    // All three -1 outside 0 to count - 1.
    void GetMessage(std::int32_t i, std::int32_t& text, std::int32_t& voice,
                    std::int32_t& name) const;
    void ClearMessagesAndChoices();
    // Also deletes every media record.
    void ClearAll();

    // Choices.
    void ClearChoices() { choices_.clear(); }
    std::int32_t ChoiceCount() const { return static_cast<std::int32_t>(choices_.size()); }
    void AddChoice(std::int32_t key, std::int32_t target);
    void AddImageChoice(std::int32_t target, std::int32_t x, std::int32_t y, std::int32_t w,
                        std::int32_t h, std::int32_t draw_x, std::int32_t draw_y, std::int32_t a0,
                        std::int32_t a1, std::int32_t a2, std::int32_t a3);
    // -1 outside the list.
    std::int32_t GetChoiceType(std::int32_t i) const;
    std::int32_t GetChoiceTarget(std::int32_t i) const;
    // The entry from its key on; null outside the list.
    const std::int32_t* GetChoiceData(std::int32_t i) const;
    // Outputs untouched outside the list.
    void GetChoiceDrawOffset(std::int32_t i, std::int32_t& x, std::int32_t& y) const;
    // Target of the first entry with this key; -1 when none.
    std::int32_t FindChoiceTarget(std::int32_t key) const;
    const ChoiceEntry* Choice(std::int32_t i) const;

    // Map: layer 0 at the 16 x 16 cell of a screen position; -1 outside the grid.
    std::int32_t MapAttributeAt(std::int32_t x, std::int32_t y) const;

    // Background from the pair table (story 'L'): loaded when the id differs from the one
    // shown; the value is kept in every case.
    void SetBackgroundFromTable(std::int32_t id, std::int32_t value);
    void LoadBackgroundByName(std::int32_t id);

    // Window buttons 0 to 15; other indices are ignored (outputs untouched).
    void SetButtonRect(std::int32_t i, std::int32_t out_x, std::int32_t out_y, std::int32_t home_x,
                       std::int32_t home_y);
    void GetButtonRect(std::int32_t i, std::int32_t& out_x, std::int32_t& out_y,
                       std::int32_t& home_x, std::int32_t& home_y) const;
    void SetButtonOutBit(std::uint32_t mask, int on);
    std::uint32_t GetButtonOutBits() const { return settings_.button_out_bits; }
    int IsRightClickAllowed() const;

    // The settings block; the window and the story commands write the effect fields directly.
    SceneSettings& Settings() { return settings_; }
    const SceneSettings& Settings() const { return settings_; }
    void SetResumeKind(std::int32_t kind) { settings_.resume_kind = kind; }
    std::int32_t GetResumeKind() const { return settings_.resume_kind; }
    void SetVoicePrefix(std::int32_t s) { settings_.voice_prefix = s; }
    std::int32_t GetVoicePrefix() const { return settings_.voice_prefix; }
    void SetChoicePos(std::int32_t x, std::int32_t y) {
        settings_.choice_x = x;
        settings_.choice_y = y;
    }
    void GetChoicePos(std::int32_t& x, std::int32_t& y) const {
        x = settings_.choice_x;
        y = settings_.choice_y;
    }
    void SetCancelTarget(std::int32_t a) { settings_.cancel_target = a; }
    std::int32_t GetCancelTarget() const { return settings_.cancel_target; }
    void SetDefaultDestination(std::int32_t a) { settings_.default_destination = a; }
    std::int32_t GetDefaultDestination() const { return settings_.default_destination; }
    void SetButtonMask(std::uint32_t m) { settings_.button_mask = m; }
    std::uint32_t GetButtonMask() const { return settings_.button_mask; }
    void SetOpenButtonMask(std::uint32_t m) { settings_.open_button_mask = m; }
    std::uint32_t GetOpenButtonMask() const { return settings_.open_button_mask; }
    void SetRightClickAllowed(std::int32_t on) { settings_.right_click_allowed = on; }
    void SetRightClickScript(std::int32_t s) { settings_.right_click_script = s; }
    std::int32_t GetRightClickScript() const { return settings_.right_click_script; }
    void SetWindowFlags(std::int32_t flags) { settings_.window_flags = flags; }
    void SetMapValue(std::int32_t v) { settings_.map_value = v; }
    void SetBgmPlaying(std::int32_t on) { settings_.bgm_playing = on; }
    std::int32_t IsBgmPlaying() const { return settings_.bgm_playing; }
    void SetSkipForbid(std::int32_t f) { settings_.skip_forbid = f; }
    std::int32_t GetSkipForbid() const { return settings_.skip_forbid; }
    void SetScreenOffset(float x, float y) {
        settings_.offset_x = x;
        settings_.offset_y = y;
    }
    void GetScreenOffset(float& x, float& y) const {
        x = settings_.offset_x;
        y = settings_.offset_y;
    }
    void SetReadFlagIndex(std::int32_t i) { settings_.read_flag_index = i; }
    std::int32_t GetReadFlagIndex() const { return settings_.read_flag_index; }

  private:
    std::vector<MediaGroup> media_;
    CharacterSlot characters_[kCharacterCount];
    std::vector<HistoryEntry> history_;
    SceneSettings settings_;
    std::vector<ChoiceEntry> choices_;
    MapAttributeGrid map_;
};

// Element i belongs to game state i.
extern AVGVCPManager GameStateScenes[2];
// The scene state of the current game state.
AVGVCPManager& CurrentAVGState();
