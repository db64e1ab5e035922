// The scene state: media records, characters, history, settings and choices, their chunk and
// the replay after a load.
#include "novel/avg_vcp_manager.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstring>

#include "archive/paths.h"
#include "audio/sound_player.h"
#include "render2d/render_queue.h"
#include "save/byte_order.h"
#include "save/data_chunk.h"
#include "save/save_context.h"
#include "script/novel_file_mgr_info.h"
#include "script/script_tables.h"

// The character slots, the settings block and the choices are saved byte for byte.
static_assert(std::endian::native == std::endian::little);

// One scene state for each save context; CurrentAVGState picks between them.
AVGVCPManager GameStateScenes[2];

namespace {

// These sizes must match the fields WriteRecord puts out: three counts here, then type and item
// count for a group, slot and name length for an item, and three values for a history entry.
constexpr std::uint32_t kCountsSize = 12;
constexpr std::uint32_t kGroupHeaderSize = 8;
constexpr std::uint32_t kItemHeaderSize = 8;
constexpr std::uint32_t kHistoryEntrySize = 12;
constexpr std::uint32_t kCharactersSize = sizeof(CharacterSlot) * AVGVCPManager::kCharacterCount;
constexpr std::uint32_t kScreenWidth = 640;
constexpr std::uint32_t kScreenHeight = 480;
constexpr int kMapCellSize = 16;

// Truncation toward zero that stays defined for any float.
std::int32_t TruncToInt(float v) {
    // The negated comparison also catches NaN, which gives 0; anything at or below the lower limit
    // gives INT32_MIN. In range, -3.7 becomes -3.
    if (!(v > -2147483648.0f)) return v != v ? 0 : INT32_MIN;
    // The float 2147483648 is one above INT32_MAX, so it has to be caught before the cast.
    if (v >= 2147483648.0f) return INT32_MAX;
    return static_cast<std::int32_t>(v);
}

int LoadMusic(const std::string& path) {
    SoundPlayer* sound = SoundPlayer::Instance();
    return sound != nullptr && sound->LoadBgm(path) == 1 ? 1 : 0;
}

bool IsFinite(float v) {
    return std::isfinite(v);
}

// The settings come from a save as raw bytes, which can form infinities or NaN; ReadData refuses a
// block that has one in these fields.
bool SettingsAreSound(const SceneSettings& s) {
    return IsFinite(s.offset_x) && IsFinite(s.offset_y) && IsFinite(s.shake_x) &&
           IsFinite(s.shake_y) && IsFinite(s.shake_step_x) && IsFinite(s.shake_step_y);
}

// Reads little-endian fields from a block, refusing to step past its end.
class BlockReader {
  public:
    BlockReader(const std::uint8_t* data, std::uint64_t size) : data_(data), size_(size) {}
    bool U32(std::uint32_t* v) {
        // at_ never passes size_, so this subtraction cannot wrap, whereas a sum of at_ and a
        // large length from the save could.
        if (size_ - at_ < 4) return false;
        *v = byte_order::GetU32(data_ + at_);
        at_ += 4;
        return true;
    }
    bool I32(std::int32_t* v) {
        std::uint32_t u = 0;
        if (!U32(&u)) return false;
        *v = static_cast<std::int32_t>(u);
        return true;
    }
    bool Bytes(void* out, std::uint64_t n) {
        if (size_ - at_ < n) return false;
        if (n != 0) std::memcpy(out, data_ + at_, n);
        at_ += n;
        return true;
    }
    // Hands out a pointer into the block itself, valid only as long as the chunk's data. Taking 0
    // bytes at the end still gives a non-null pointer, so an empty name is not taken for a
    // failure.
    const std::uint8_t* Take(std::uint64_t n) {
        if (size_ - at_ < n) return nullptr;
        const std::uint8_t* p = data_ + at_;
        at_ += n;
        return p;
    }
    std::uint64_t Left() const { return size_ - at_; }

  private:
    const std::uint8_t* data_;
    std::uint64_t size_;
    std::uint64_t at_ = 0;
};

}  // namespace

AVGVCPManager::AVGVCPManager() {
    // The order matters: ResetCharacters sets background_id to -1, and clearing the settings
    // afterwards would turn it into id 0.
    std::memset(&settings_, 0, sizeof settings_);
    ResetCharacters();
}

AVGVCPManager::~AVGVCPManager() = default;

// The state is spread over vectors and arrays, so there is no single block to hand out;
// WriteRecord and ReadData work on the members directly.
std::uint8_t* AVGVCPManager::AllocData(std::uint32_t) {
    return nullptr;
}

std::uint8_t* AVGVCPManager::GetData() {
    return nullptr;
}

// Must count exactly the bytes WriteRecord writes after the header. One group with one item named
// by 5 characters and two history entries give 12 + 8 + 8 + 5 + 24 = 57 bytes, plus the
// characters, settings and choices.
std::uint32_t AVGVCPManager::DataSize() const {
    std::uint64_t size = kCountsSize;
    for (const MediaGroup& group : media_) {
        size += kGroupHeaderSize;
        for (const MediaItem& item : group.items) size += kItemHeaderSize + item.name.size();
    }
    size += std::uint64_t{kHistoryEntrySize} * history_.size();
    size += kCharactersSize + sizeof(SceneSettings);
    size += sizeof(ChoiceEntry) * choices_.size();
    return static_cast<std::uint32_t>(size);
}

// The caller provides room for the header and DataSize bytes, and gets back the position just past
// the record. The order of fields is the one ReadData expects, so the two must change together.
std::uint8_t* AVGVCPManager::WriteRecord(std::uint8_t* position) {
    using byte_order::PutU32;
    position = WriteHeader(position);
    position = PutU32(position, static_cast<std::uint32_t>(media_.size()));
    position = PutU32(position, static_cast<std::uint32_t>(history_.size()));
    position = PutU32(position, static_cast<std::uint32_t>(choices_.size()));
    for (const MediaGroup& group : media_) {
        position = PutU32(position, static_cast<std::uint32_t>(group.type));
        position = PutU32(position, static_cast<std::uint32_t>(group.items.size()));
        for (const MediaItem& item : group.items) {
            position = PutU32(position, static_cast<std::uint32_t>(item.slot));
            // The name is written by length, with no terminating zero.
            position = PutU32(position, static_cast<std::uint32_t>(item.name.size()));
            std::memcpy(position, item.name.data(), item.name.size());
            position += item.name.size();
        }
    }
    for (const HistoryEntry& entry : history_) {
        position = PutU32(position, static_cast<std::uint32_t>(entry.text));
        position = PutU32(position, static_cast<std::uint32_t>(entry.voice));
        position = PutU32(position, static_cast<std::uint32_t>(entry.name));
    }
    // The structures go out as they lie in memory, so a change to their fields or padding changes
    // the save format.
    std::memcpy(position, characters_, kCharactersSize);
    position += kCharactersSize;
    std::memcpy(position, &settings_, sizeof settings_);
    position += sizeof settings_;
    // An empty vector may have a null data pointer, which memcpy must not be given even for 0
    // bytes.
    if (!choices_.empty())
        std::memcpy(position, choices_.data(), sizeof(ChoiceEntry) * choices_.size());
    return position + sizeof(ChoiceEntry) * choices_.size();
}

// Returns 0 when the state was read, or when the chunk has no data and the state stays as it is; 1
// means a malformed block. Everything is parsed into locals first, so a refused block leaves the
// current state untouched.
int AVGVCPManager::ReadData(const DataChunk& chunk) {
    if (chunk.GetData() == nullptr) return 0;
    BlockReader in(chunk.GetData(), chunk.DataSize());
    std::uint32_t groupCount = 0, messageCount = 0, choiceCount = 0;
    if (!in.U32(&groupCount) || !in.U32(&messageCount) || !in.U32(&choiceCount)) return 1;
    // Each group takes at least its header, so a count beyond what is left is refused before
    // anything is reserved for it.
    if (groupCount > in.Left() / kGroupHeaderSize) return 1;

    std::vector<MediaGroup> media;
    media.reserve(groupCount);
    for (std::uint32_t g = 0; g < groupCount; ++g) {
        MediaGroup group;
        std::uint32_t itemCount = 0;
        if (!in.I32(&group.type) || !in.U32(&itemCount)) return 1;
        const std::int32_t slots = MediaSlotCount(group.type);
        // An unknown type has 0 slots and is refused here. The division bounds the item count by
        // the bytes left without a product that could overflow.
        if (slots == 0 || itemCount > in.Left() / kItemHeaderSize) return 1;
        for (std::uint32_t i = 0; i < itemCount; ++i) {
            MediaItem item;
            std::uint32_t length = 0;
            if (!in.I32(&item.slot) || !in.U32(&length)) return 1;
            if (item.slot < 0 || item.slot >= slots) return 1;
            const std::uint8_t* name = in.Take(length);
            if (name == nullptr) return 1;
            // A name ends at its first zero byte if it has one: a length of 4 holding two letters,
            // a zero and another letter keeps 2 characters, while the reader still moves on by 4.
            const void* zero = std::memchr(name, 0, length);
            const std::size_t kept =
                zero ? static_cast<const std::uint8_t*>(zero) - name : std::size_t{length};
            item.name.assign(reinterpret_cast<const char*>(name), kept);
            group.items.push_back(std::move(item));
        }
        media.push_back(std::move(group));
    }

    // Checked before the vector is sized by it; it also guarantees the bytes for the loop below,
    // whose reads therefore go untested.
    if (messageCount > in.Left() / kHistoryEntrySize) return 1;
    std::vector<HistoryEntry> history(messageCount);
    for (HistoryEntry& entry : history) {
        in.I32(&entry.text);
        in.I32(&entry.voice);
        in.I32(&entry.name);
    }
    CharacterSlot characters[kCharacterCount];
    SceneSettings settings;
    if (!in.Bytes(characters, kCharactersSize) || !in.Bytes(&settings, sizeof settings)) return 1;
    if (!SettingsAreSound(settings)) return 1;
    // The choices must fill the rest exactly, so both missing and surplus bytes are refused. The
    // product is taken in 64 bits to keep a large count from wrapping.
    if (in.Left() != std::uint64_t{choiceCount} * sizeof(ChoiceEntry)) return 1;
    std::vector<ChoiceEntry> choices(choiceCount);
    if (choiceCount != 0) in.Bytes(choices.data(), sizeof(ChoiceEntry) * choiceCount);

    // Nothing can be refused from here on, so the members change together.
    media_ = std::move(media);
    history_ = std::move(history);
    std::memcpy(characters_, characters, kCharactersSize);
    settings_ = settings;
    choices_ = std::move(choices);
    return 0;
}

// Loads again what the restored records name. Results are ignored, so one file that fails to load
// does not stop the others. Character positions and fades need no replay, as DrawCharacters reads
// them at each call.
void AVGVCPManager::Apply() {
    for (const MediaGroup& group : media_) {
        for (const MediaItem& item : group.items) SetMedia(group.type, item.slot, item.name);
    }
    // Comes after the media loop because both may load the background sheet, and the picture from
    // the table has to win.
    const std::string* background = GetNamedString(settings_.background_id);
    RenderQueue* queue = GetRenderQueue();
    if (background != nullptr && queue != nullptr)
        queue->LoadPicture(kBackgroundSheet, *background);
}

// The 0 for an unknown type lets callers check type and slot in one comparison, since no slot is
// below 0 slots.
std::int32_t AVGVCPManager::MediaSlotCount(std::int32_t type) {
    switch (type) {
        case kMediaOverlay:
            return kOverlaySlotCount;
        case kMediaCharacter:
            return kCharacterCount;
        case kMediaBackground:
        case kMediaMusic:
        case kMediaMap:
            return 1;
        default:
            return 0;
    }
}

int AVGVCPManager::SetMedia(std::int32_t type, std::int32_t slot, const std::string& name) {
    if (slot < 0 || slot >= MediaSlotCount(type)) return 0;
    RenderQueue* queue = GetRenderQueue();
    switch (type) {
        case kMediaOverlay:
            return queue ? queue->LoadPicture(kFirstOverlaySheet + slot, name) : 0;
        case kMediaCharacter:
            return queue ? queue->LoadPicture(kFirstCharacterSheet + slot, name) : 0;
        case kMediaBackground:
            return queue ? queue->LoadPicture(kBackgroundSheet, name) : 0;
        case kMediaMusic:
            // The music path is joined to the base directory here; pictures and maps are passed on
            // by name.
            return LoadMusic(CombinePath(BaseDirectory, name));
        default:
            // Only the map type gets here, as the slot check has turned away unknown types.
            return map_.Load(name);
    }
}

// Keeps one item for each type and slot, so the list holds the latest name and not a history:
// recording two names in turn for overlay slot 2 leaves just the second. Groups and items stay in
// the order they first appeared, which is also the order of replay.
void AVGVCPManager::RecordMedia(std::int32_t type, std::int32_t slot, const std::string& name) {
    if (slot < 0 || slot >= MediaSlotCount(type)) return;
    auto group = std::find_if(media_.begin(), media_.end(),
                              [&](const MediaGroup& g) { return g.type == type; });
    // Inserting may move the vector's storage, so the iterator is taken from the insertion.
    if (group == media_.end()) group = media_.insert(media_.end(), MediaGroup{type, {}});
    auto item = std::find_if(group->items.begin(), group->items.end(),
                             [&](const MediaItem& i) { return i.slot == slot; });
    if (item == group->items.end()) {
        group->items.push_back({slot, name});
    } else {
        item->name = name;
    }
}

// The index refers to the strings of the script frame on top of the stack. Returns 0 without a
// frame or for an index outside its strings, otherwise the result of the load.
int AVGVCPManager::SetMediaAndRecord(std::int32_t type, std::int32_t slot,
                                     std::int32_t string_index) {
    ScriptFrame* top = CurrentNovelFiles().Top();
    if (top == nullptr || string_index < 0 ||
        static_cast<std::size_t>(string_index) >= top->Machine().Strings().Count()) {
        return 0;
    }
    const std::string name = top->GetString(string_index);
    const int result = SetMedia(type, slot, name);
    // Only a successful load is recorded, so a failed one leaves the replay list as it was.
    if (result != 1) return result;
    RecordMedia(type, slot, name);
    // The picture now shown replaces a background taken from the pair table, so a replay
    // must not put the table's picture back over it.
    if (type == kMediaBackground) settings_.background_id = -1;
    return result;
}

// Each call also advances the fades by one step, so their speed follows the number of calls.
// Hidden characters are skipped before that, and their fade stands still.
void AVGVCPManager::DrawCharacters(float offset_x, float offset_y) {
    RenderQueue* queue = GetRenderQueue();
    if (queue == nullptr) return;
    for (int k = 0; k < kCharacterCount; ++k) {
        CharacterSlot& c = characters_[k];
        if (c.visible == 0) continue;
        // Added in 64 bits so that an extreme step cannot overflow. Going past either end clamps
        // the alpha and stops the fade; landing exactly on an end keeps the step until the next
        // call.
        const std::int64_t alpha = std::int64_t{c.alpha} + c.alpha_step;
        if (alpha < 0 || alpha > kFullAlpha) {
            c.alpha = alpha < 0 ? 0 : kFullAlpha;
            c.alpha_step = 0;
        } else {
            c.alpha = static_cast<std::int32_t>(alpha);
        }
        std::int32_t index = 0;
        PictureCommand* picture = queue->AllocPicture(&index);
        if (picture == nullptr) continue;
        // A greater depth gives a smaller z: depth 0 gives 1.0 and 524288 gives 0.5. The
        // subtraction is unsigned because a negative depth could overflow a signed one.
        const float z = static_cast<float>(0x100000u - static_cast<std::uint32_t>(c.depth)) /
                        static_cast<float>(1 << 20);
        std::int32_t w = 0, h = 0;
        queue->GetSheetSize(kFirstCharacterSheet + k, w, h);
        picture->SetBlendMode(1);
        picture->SetPicture(kFirstCharacterSheet + k);
        // The position is the middle of the picture's bottom row. With x 320, y 479 and a sheet of
        // 200 by 400, left is 220 and top is 80, so the last row is 479.
        const float left = static_cast<float>(std::int64_t{c.x} - w / 2) + offset_x;
        const float top = static_cast<float>(std::int64_t{c.y} - h + 1) + offset_y;
        picture->SetRects(0, 0, w, h, TruncToInt(left), TruncToInt(top), w, h, z, kScreenWidth,
                          kScreenHeight);
        // The upper 16 bits of alpha hold the level: 8388608 gives 128.
        picture->SetColor(255, 255, 255, c.alpha / 65536);
        queue->QueuePicture(0, index, z);
    }
}

namespace {
// Guards the character index for the functions below; the setters ignore a bad one.
bool IsCharacter(std::int32_t k) {
    return k >= 0 && k < AVGVCPManager::kCharacterCount;
}
}  // namespace

// Leaves the alpha alone, which is 0 after ResetCharacters, so SetCharacterFade must also be
// called before the character is drawn with any opacity.
void AVGVCPManager::ShowCharacter(std::int32_t k) {
    if (IsCharacter(k)) characters_[k].visible = 1;
}

void AVGVCPManager::HideCharacter(std::int32_t k) {
    if (IsCharacter(k)) characters_[k].visible = 0;
}

void AVGVCPManager::SetCharacterPos(std::int32_t k, std::int32_t x, std::int32_t y) {
    if (!IsCharacter(k)) return;
    characters_[k].x = x;
    characters_[k].y = y;
}

void AVGVCPManager::SetCharacterDepth(std::int32_t k, std::int32_t z) {
    if (IsCharacter(k)) characters_[k].depth = z;
}

// The two values differ in scale: a is a whole level, while step is in 65536ths of a level for
// each draw. A level of 128 with a step of -65536 reaches 0 after 128 draws.
void AVGVCPManager::SetCharacterFade(std::int32_t k, std::int32_t a, std::int32_t step) {
    if (!IsCharacter(k)) return;
    characters_[k].alpha = static_cast<std::int32_t>(static_cast<std::uint32_t>(a) << 16);
    characters_[k].alpha_step = step;
}

void AVGVCPManager::ResetCharacters() {
    std::memset(characters_, 0, sizeof characters_);
    // With the id forgotten, asking for the same table background again loads it anew.
    settings_.background_id = -1;
}

const CharacterSlot* AVGVCPManager::Character(std::int32_t k) const {
    return IsCharacter(k) ? &characters_[k] : nullptr;
}

void AVGVCPManager::AddMessage(std::int32_t text, std::int32_t voice, std::int32_t name) {
    history_.push_back({text, voice, name});
}

// An index out of range sets all three outputs to -1.
void AVGVCPManager::GetMessage(std::int32_t i, std::int32_t& text, std::int32_t& voice,
                               std::int32_t& name) const {
    if (i < 0 || i >= MessageCount()) {
        text = voice = name = -1;
        return;
    }
    const HistoryEntry& entry = history_[static_cast<std::size_t>(i)];
    text = entry.text;
    voice = entry.voice;
    name = entry.name;
}

void AVGVCPManager::ClearMessagesAndChoices() {
    history_.clear();
    choices_.clear();
}

// Empties the lists only: characters, settings and the loaded map stay, and nothing already shown
// is unloaded.
void AVGVCPManager::ClearAll() {
    ClearMessagesAndChoices();
    media_.clear();
}

void AVGVCPManager::AddChoice(std::int32_t key, std::int32_t target) {
    // The braces zero the fields a plain choice does not use, so those saved with it are 0.
    ChoiceEntry entry{};
    entry.type = 0;
    entry.target = target;
    entry.key = key;
    choices_.push_back(entry);
}

void AVGVCPManager::AddImageChoice(std::int32_t target, std::int32_t x, std::int32_t y,
                                   std::int32_t w, std::int32_t h, std::int32_t draw_x,
                                   std::int32_t draw_y, std::int32_t a0, std::int32_t a1,
                                   std::int32_t a2, std::int32_t a3) {
    // Type 1 marks an image choice, against 0 for a plain one. The values are matched to the
    // fields by position, so they must follow the order of ChoiceEntry.
    choices_.push_back({1, target, x, y, w, h, {a0, a1, a2, a3}, draw_x, draw_y});
}

// The pointer goes into the vector, so adding or clearing choices may invalidate it; the same
// holds for GetChoiceData.
const ChoiceEntry* AVGVCPManager::Choice(std::int32_t i) const {
    if (i < 0 || i >= ChoiceCount()) return nullptr;
    return &choices_[static_cast<std::size_t>(i)];
}

std::int32_t AVGVCPManager::GetChoiceType(std::int32_t i) const {
    const ChoiceEntry* entry = Choice(i);
    return entry ? entry->type : -1;
}

std::int32_t AVGVCPManager::GetChoiceTarget(std::int32_t i) const {
    const ChoiceEntry* entry = Choice(i);
    return entry ? entry->target : -1;
}

const std::int32_t* AVGVCPManager::GetChoiceData(std::int32_t i) const {
    const ChoiceEntry* entry = Choice(i);
    return entry ? &entry->key : nullptr;
}

// A bad index leaves x and y as they were, unlike GetMessage.
void AVGVCPManager::GetChoiceDrawOffset(std::int32_t i, std::int32_t& x, std::int32_t& y) const {
    if (const ChoiceEntry* entry = Choice(i)) {
        x = entry->draw_x;
        y = entry->draw_y;
    }
}

// When several choices share a key, the one added first wins; -1 means none matched.
std::int32_t AVGVCPManager::FindChoiceTarget(std::int32_t key) const {
    for (const ChoiceEntry& entry : choices_) {
        if (entry.key == key) return entry.target;
    }
    return -1;
}

std::int32_t AVGVCPManager::MapAttributeAt(std::int32_t x, std::int32_t y) const {
    // Pixels become cells of 16 by 16: the point 40, 20 is in cell 2, 1.
    return map_.Get(0, x / kMapCellSize, y / kMapCellSize);
}

// Loads only when the id changes, but stores the value every time, even if the load fails.
void AVGVCPManager::SetBackgroundFromTable(std::int32_t id, std::int32_t value) {
    if (id != settings_.background_id) LoadBackgroundByName(id);
    settings_.last_table_value = value;
}

void AVGVCPManager::LoadBackgroundByName(std::int32_t id) {
    const std::string* name = GetNamedString(id);
    RenderQueue* queue = GetRenderQueue();
    if (name == nullptr || queue == nullptr) return;
    // The id is taken over only after a successful load, so a failed one is tried again at the
    // next SetBackgroundFromTable with that id.
    if (queue->LoadPicture(kBackgroundSheet, *name) == 1) settings_.background_id = id;
}

void AVGVCPManager::SetButtonRect(std::int32_t i, std::int32_t out_x, std::int32_t out_y,
                                  std::int32_t home_x, std::int32_t home_y) {
    if (i < 0 || i >= kButtonCount) return;
    settings_.button_out_x[i] = out_x;
    settings_.button_out_y[i] = out_y;
    settings_.button_home_x[i] = home_x;
    settings_.button_home_y[i] = home_y;
}

// An index out of range leaves the four outputs unchanged.
void AVGVCPManager::GetButtonRect(std::int32_t i, std::int32_t& out_x, std::int32_t& out_y,
                                  std::int32_t& home_x, std::int32_t& home_y) const {
    if (i < 0 || i >= kButtonCount) return;
    out_x = settings_.button_out_x[i];
    out_y = settings_.button_out_y[i];
    home_x = settings_.button_home_x[i];
    home_y = settings_.button_home_y[i];
}

// The mask may hold several bits; those outside it keep their state.
void AVGVCPManager::SetButtonOutBit(std::uint32_t mask, int on) {
    if (on) {
        settings_.button_out_bits |= mask;
    } else {
        settings_.button_out_bits &= ~mask;
    }
}

int AVGVCPManager::IsRightClickAllowed() const {
    // The setting must be exactly 1, and bit 0 of the window flags blocks the click whatever the
    // setting is.
    return settings_.right_click_allowed == 1 && (settings_.window_flags & 1) == 0 ? 1 : 0;
}

// The index must be 0 or 1. A kept reference does not follow a later change of the save context,
// so call this again after one.
AVGVCPManager& CurrentAVGState() {
    return GameStateScenes[CurrentSaveContextIndex];
}
