// ChunkStore: a set of named blocks and the keyed, scrambled, LZSS-packed image it is saved as
// (cfg.cfg, the save files, the memory save slots).
//
// Image, all numbers u32 little-endian:
//   "KORVA_GAME_SAVE_" | R records | K key length | P stored payload size | U unpacked size
//   (0: stored as is) | I info size | T title length | info | title | key | payload
// The key and title bytes are stored as NOT(k + C); payload byte i as NOT(b + key[i mod K]),
// then LZSS-packed when that pays. Records: u32 name length | u32 data size | name | data.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "save/data_chunk.h"
#include "save/save_chunk.h"

// Result codes of the image, file and slot operations.
inline constexpr int kStoreOk = 0;
inline constexpr int kStoreNoKey = 1;
inline constexpr int kStoreCannotOpen = 2;  // unreadable file, file not creatable, empty slot
inline constexpr int kStoreNoMemory = 3;
inline constexpr int kStoreBadImage = 4;  // wrong magic or malformed image; write failed
inline constexpr int kStoreWrongKey = 6;
inline constexpr int kStoreCannotUnpack = 9;

class ChunkStore {
  public:
    static constexpr char kMagic[] = "KORVA_GAME_SAVE_";
    static constexpr std::uint32_t kMagicSize = 16;
    static constexpr std::uint32_t kHeaderSize = 40;

    ChunkStore() = default;
    virtual ~ChunkStore();
    ChunkStore(const ChunkStore&) = delete;
    ChunkStore& operator=(const ChunkStore&) = delete;

    // Registered objects belong to whoever made them: the store only lists them. Registering a
    // name that is listed already takes the earlier object off the list.
    virtual void Register(SaveChunk* object, const std::string& name);
    virtual SaveChunk* Find(const std::string& name) const;
    virtual void Unregister(const std::string& name);
    virtual void ApplyAll();

    // The key is given as the program keeps it: a count and that many inverted bytes.
    void SetKey(std::uint16_t count, const std::uint8_t* invertedBytes);
    // The program's own store key (cfg.cfg, save files, memory slots).
    void SetProgramKey();
    const std::string& Key() const { return key_; }

    // The first loose block of the name, made when missing, given a fresh zero-filled buffer of
    // n bytes (null for n = 0).
    std::uint8_t* GetOrCreateBlock(const std::string& name, std::uint32_t n);
    // Data of the first loose block of the name; null when missing or without data.
    std::uint8_t* FindBlock(const std::string& name);
    DataChunk* FindLooseBlock(const std::string& name);
    std::size_t LooseBlockCount() const { return loose_.size(); }
    const DataChunk& LooseBlock(std::size_t i) const { return *loose_[i]; }

    // A new info block of n bytes in place of the old one (contents left to the caller).
    std::uint8_t* AllocInfo(std::uint32_t n);
    const std::uint8_t* InfoData() const { return info_.get(); }
    std::uint8_t* InfoData() { return info_.get(); }
    std::uint32_t InfoSize() const { return infoSize_; }

    // Destroys the loose blocks, forgets the registered objects, frees the info block and the
    // built image. The key stays.
    void Clear();

    // Assembles the image and keeps it until FreeImage.
    int Build(std::uint32_t* imageSize);
    const std::uint8_t* Image() const { return image_.get(); }
    void FreeImage();
    // Reads an image into the store. Every field is checked before anything changes: on any
    // failure the store, and every registered object, is exactly as it was.
    int Parse(const std::uint8_t* image, std::uint32_t size);
    // Checks the magic and takes the info block only.
    int ReadHeader(const std::uint8_t* image, std::uint32_t size);

    int SaveFile(const std::string& path);
    int LoadFile(const std::string& path);
    int LoadInfoFile(const std::string& path);
    int SaveToMemorySlot(int slot);
    int LoadFromMemorySlot(int slot);

  private:
    int HandOver(std::vector<std::unique_ptr<DataChunk>>* blocks);

    std::vector<std::unique_ptr<DataChunk>> loose_;
    std::vector<SaveChunk*> registered_;
    std::string key_;
    std::unique_ptr<std::uint8_t[]> info_;
    std::uint32_t infoSize_ = 0;
    std::string title_;
    std::unique_ptr<std::uint8_t[]> image_;
    std::uint32_t imageSize_ = 0;
};
