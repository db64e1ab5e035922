// Chunk store: its blocks, and the images built from them and parsed back.
#include "save/chunk_store.h"

#include <algorithm>
#include <cstring>
#include <new>

#include "archive/data_keys.h"
#include "archive/file_helpers.h"
#include "archive/lzss_codec.h"
#include "save/byte_order.h"
#include "save/memory_save_slots.h"
#include "save/pointer_registry.h"
#include "save/safe_file_write.h"

namespace {

// Turns a set of named blocks into one byte image and back, kept in a file or a memory slot. Build
// writes the loose blocks and then the registered objects as records, scrambles and packs them,
// and puts header, info, title and key in front. Parse undoes those steps in reverse order and
// works on local copies until HandOver has succeeded. A key must be set before saving or loading,
// since the same bytes scramble the payload and are compared on reading.
std::uint8_t StoreKeyByte(std::uint8_t k) {
    return static_cast<std::uint8_t>(~(k + data_keys::kStoreKeyConstant));
}

// Inverse of StoreKeyByte: NOT first, then the subtraction. The casts keep the arithmetic modulo
// 256, so a sum that wrapped when stored still comes back to the original byte.
std::uint8_t RestoreKeyByte(std::uint8_t stored) {
    return static_cast<std::uint8_t>(static_cast<std::uint8_t>(~stored) -
                                     data_keys::kStoreKeyConstant);
}

// Byte 0x41 under key byte 0x10 becomes NOT 0x51 = 0xAE. The key index runs on across record
// borders. The key must not be empty, because the index is taken modulo its length; Build and
// Parse turn an empty key away before they get here.
void Scramble(std::uint8_t* bytes, std::uint32_t n, const std::string& key) {
    const std::size_t k = key.size();
    for (std::uint32_t i = 0; i < n; ++i) {
        bytes[i] = static_cast<std::uint8_t>(~(bytes[i] + static_cast<std::uint8_t>(key[i % k])));
    }
}

void Unscramble(std::uint8_t* bytes, std::uint32_t n, const std::string& key) {
    const std::size_t k = key.size();
    for (std::uint32_t i = 0; i < n; ++i) {
        // Undoes the example above: NOT 0xAE = 0x51, and minus 0x10 gives 0x41. The inner cast
        // drops the high bits that ~ sets after promotion to int.
        bytes[i] = static_cast<std::uint8_t>(static_cast<std::uint8_t>(~bytes[i]) -
                                             static_cast<std::uint8_t>(key[i % k]));
    }
}

// An LZSS group is one flag byte and at most eight items, and an item of two bytes gives at
// most 18: no stream of P bytes can unpack to more than 9 * P.
constexpr std::uint64_t kMostUnpackedPerPackedByte = 9;

struct ImageFields {
    std::uint32_t records;
    std::uint32_t keyLength;
    std::uint32_t stored;
    std::uint32_t unpacked;
    std::uint32_t info;
    std::uint32_t title;
};

// Magic and header fields, with the info block inside the image.
int ReadFields(const std::uint8_t* image, std::uint32_t size, ImageFields* fields) {
    // The size test comes before the compare, so the magic and the six fields are read only from
    // bytes that exist.
    if (image == nullptr || size < ChunkStore::kHeaderSize ||
        std::memcmp(image, ChunkStore::kMagic, ChunkStore::kMagicSize) != 0) {
        return kStoreBadImage;
    }
    fields->records = byte_order::GetU32(image + 16);
    fields->keyLength = byte_order::GetU32(image + 20);
    fields->stored = byte_order::GetU32(image + 24);
    fields->unpacked = byte_order::GetU32(image + 28);
    fields->info = byte_order::GetU32(image + 32);
    fields->title = byte_order::GetU32(image + 36);
    // Summed in 64 bits, since an info size near 4 GiB would wrap a 32-bit sum and pass. Only the
    // info range is checked here; Parse checks the key and payload ranges itself.
    if (std::uint64_t{ChunkStore::kHeaderSize} + fields->info > size) return kStoreBadImage;
    return kStoreOk;
}

std::unique_ptr<std::uint8_t[]> CopyBytes(const std::uint8_t* bytes, std::uint32_t n) {
    // A length of zero still gets one byte, so null means only that the allocation failed.
    std::unique_ptr<std::uint8_t[]> copy(new (std::nothrow) std::uint8_t[n == 0 ? 1 : n]);
    if (copy && n != 0) std::memcpy(copy.get(), bytes, n);
    return copy;
}

// The plain payload of an image whose key matched.
int ReadPayload(const std::uint8_t* payload, const ImageFields& fields, const std::string& key,
                std::unique_ptr<std::uint8_t[]>* plain, std::uint32_t* plainSize) {
    // A payload stored as is gets copied, because the unscrambling works in place and the image
    // belongs to the caller.
    if (fields.unpacked == 0) {
        *plain = CopyBytes(payload, fields.stored);
        if (!*plain) return kStoreNoMemory;
        *plainSize = fields.stored;
    } else {
        // Bounds the claimed size before Decode sees it: 100 stored bytes may claim at most 900,
        // and an empty payload with a nonzero claim is refused.
        if (fields.unpacked > kMostUnpackedPerPackedByte * fields.stored) {
            return kStoreCannotUnpack;
        }
        LzssCodec codec;
        std::uint8_t* unpacked = nullptr;
        const int result = codec.Decode(payload, fields.stored, &unpacked, fields.unpacked, true);
        // Ownership is taken before the result is looked at, so a buffer handed back by a failed
        // Decode is freed too.
        plain->reset(unpacked);
        if (result != 0 || unpacked == nullptr) return kStoreCannotUnpack;
        *plainSize = fields.unpacked;
    }
    // Comes after unpacking because Build scrambles before it packs; the key index counts unpacked
    // bytes.
    Unscramble(plain->get(), *plainSize, key);
    return kStoreOk;
}

// Every record must lie inside the payload, and the records must fill it exactly.
int ReadRecords(const std::uint8_t* payload, std::uint32_t size, std::uint32_t count,
                std::vector<std::unique_ptr<DataChunk>>* blocks) {
    std::uint32_t position = 0;
    for (std::uint32_t r = 0; r < count; ++r) {
        // position never passes size, so this cannot wrap. A huge record count ends here as soon
        // as the bytes run out.
        const std::uint32_t left = size - position;
        if (left < SaveChunk::kRecordHeaderSize) return kStoreBadImage;
        const std::uint64_t nameLength = byte_order::GetU32(payload + position);
        const std::uint64_t dataSize = byte_order::GetU32(payload + position + 4);
        // Both lengths are held in 64 bits so that their sum cannot wrap, and the test above keeps
        // the right-hand side from going below zero.
        if (nameLength + dataSize > left - SaveChunk::kRecordHeaderSize) return kStoreBadImage;
        std::unique_ptr<DataChunk> block(new (std::nothrow) DataChunk);
        if (!block) return kStoreNoMemory;
        block->ReadRecord(payload + position);
        // ReadRecord reports no failure itself; a block left without data although its record had
        // some means the buffer could not be allocated.
        if (dataSize != 0 && block->GetData() == nullptr) return kStoreNoMemory;
        position +=
            static_cast<std::uint32_t>(SaveChunk::kRecordHeaderSize + nameLength + dataSize);
        blocks->push_back(std::move(block));
    }
    // Bytes left over after the last record make the image malformed, just as a record that runs
    // past the end does.
    return position == size ? kStoreOk : kStoreBadImage;
}

// The object's present state as a block, to put it back if a later object refuses its block.
std::unique_ptr<DataChunk> Snapshot(SaveChunk* object) {
    // Goes through the object's own record format, so one kind of snapshot serves whatever class
    // is registered.
    const std::uint32_t n = object->TotalSize();
    std::unique_ptr<std::uint8_t[]> record(new (std::nothrow) std::uint8_t[n]);
    std::unique_ptr<DataChunk> snapshot(new (std::nothrow) DataChunk);
    if (!record || !snapshot) return nullptr;
    object->WriteRecord(record.get());
    snapshot->ReadRecord(record.get());
    // An empty snapshot of an object that has data is a failed allocation; putting it back later
    // would wipe the object.
    if (snapshot->DataSize() == 0 && object->DataSize() != 0) return nullptr;
    return snapshot;
}

}  // namespace

ChunkStore::~ChunkStore() = default;

void ChunkStore::Register(SaveChunk* object, const std::string& name) {
    if (object == nullptr) return;
    // Must run before the push and SetName: an object that already carries this name would
    // otherwise take itself off the list. Registering it again therefore moves it to the end,
    // which also changes its place in the image.
    std::erase_if(registered_, [&](SaveChunk* listed) { return listed->IsName(name) != 0; });
    registered_.push_back(object);
    object->SetName(name);
}

SaveChunk* ChunkStore::Find(const std::string& name) const {
    for (SaveChunk* object : registered_) {
        if (object->IsName(name)) return object;
    }
    return nullptr;
}

void ChunkStore::Unregister(const std::string& name) {
    // Takes only the list entry away; the object stays alive, and an unknown name changes nothing.
    auto it = std::find_if(registered_.begin(), registered_.end(),
                           [&](SaveChunk* listed) { return listed->IsName(name) != 0; });
    if (it != registered_.end()) registered_.erase(it);
}

// Runs in registration order. Apply must not register or unregister anything on this store, since
// the loop is walking that list. The load methods do not call this; that is left to their caller.
void ChunkStore::ApplyAll() {
    for (SaveChunk* object : registered_) object->Apply();
}

// Each byte is inverted back, so 0xBE becomes 0x41. A count of zero leaves the key empty, and
// saving and loading then return kStoreNoKey.
void ChunkStore::SetKey(std::uint16_t count, const std::uint8_t* invertedBytes) {
    key_.resize(count);
    for (std::uint16_t i = 0; i < count; ++i) {
        key_[i] = static_cast<char>(~invertedBytes[i]);
    }
}

void ChunkStore::SetProgramKey() {
    SetKey(data_keys::kStoreKey.count, data_keys::kStoreKey.bytes.data());
}

DataChunk* ChunkStore::FindLooseBlock(const std::string& name) {
    for (auto& block : loose_) {
        if (block->IsName(name)) return block.get();
    }
    return nullptr;
}

// Looks at loose blocks only, not at registered objects of the same name. On success the block's
// old buffer is freed, so pointers got earlier for this name are no longer valid. A block made
// here stays listed even when AllocData returns null.
std::uint8_t* ChunkStore::GetOrCreateBlock(const std::string& name, std::uint32_t n) {
    DataChunk* block = FindLooseBlock(name);
    if (block == nullptr) {
        std::unique_ptr<DataChunk> fresh(new (std::nothrow) DataChunk);
        if (!fresh) return nullptr;
        fresh->SetName(name);
        // The raw pointer stays valid after the move below, because the list takes over the
        // pointer and the block itself does not move.
        block = fresh.get();
        loose_.push_back(std::move(fresh));
    }
    return block->AllocData(n);
}

std::uint8_t* ChunkStore::FindBlock(const std::string& name) {
    DataChunk* block = FindLooseBlock(name);
    return block == nullptr ? nullptr : block->GetData();
}

std::uint8_t* ChunkStore::AllocInfo(std::uint32_t n) {
    // The old block goes first, so n = 0 or a failed allocation leaves the store with no info and
    // a size of 0, and Build then writes none.
    info_.reset();
    infoSize_ = 0;
    if (n == 0) return nullptr;
    info_.reset(new (std::nothrow) std::uint8_t[n]());
    if (info_) infoSize_ = n;
    return info_.get();
}

void ChunkStore::Clear() {
    loose_.clear();
    registered_.clear();
    info_.reset();
    infoSize_ = 0;
    FreeImage();
    title_.clear();
}

void ChunkStore::FreeImage() {
    image_.reset();
    imageSize_ = 0;
}

int ChunkStore::Build(std::uint32_t* imageSize) {
    // The earlier image goes before anything can fail, so after an error Image() is null and not
    // stale.
    FreeImage();
    if (key_.empty()) return kStoreNoKey;
    const auto keyLength = static_cast<std::uint32_t>(key_.size());
    const auto titleLength = static_cast<std::uint32_t>(title_.size());
    // Added up in 64 bits so that the limit test below sees the true total; after it, the
    // narrowing to 32 bits loses nothing.
    std::uint64_t n = 0;
    for (const auto& block : loose_) n += block->TotalSize();
    for (const SaveChunk* object : registered_) n += object->TotalSize();
    const std::uint64_t headerPart =
        std::uint64_t{kHeaderSize} + infoSize_ + titleLength + keyLength;
    if (headerPart + n > UINT32_MAX) return kStoreNoMemory;
    const auto payloadSize = static_cast<std::uint32_t>(n);

    TrackedBuffer records;
    if (!records.Allocate(payloadSize)) return kStoreNoMemory;
    std::uint8_t* position = records.Data();
    // Each WriteRecord returns the place for the next record. The buffer holds exactly the sum of
    // the TotalSize values, so a class whose WriteRecord writes more than its TotalSize would run
    // past the end.
    for (const auto& block : loose_) position = block->WriteRecord(position);
    for (SaveChunk* object : registered_) position = object->WriteRecord(position);
    Scramble(records.Data(), payloadSize, key_);

    LzssCodec codec;
    std::uint8_t* packed = nullptr;
    std::uint32_t packedSize = 0;
    const bool isPacked =
        codec.Encode(records.Data(), &packed, payloadSize, &packedSize, true) == 0 &&
        packed != nullptr;
    // Owns whatever Encode returned, even if it reported failure and the plain records are used
    // instead.
    std::unique_ptr<std::uint8_t[]> packedOwner(packed);
    const std::uint8_t* payload = isPacked ? packed : records.Data();
    const std::uint32_t stored = isPacked ? packedSize : payloadSize;

    // With 8 bytes of info, no title, a 5-byte key and 120 stored bytes this is 40 + 8 + 0 + 5 +
    // 120 = 173.
    const auto total = static_cast<std::uint32_t>(headerPart + stored);
    std::unique_ptr<std::uint8_t[]> image(new (std::nothrow) std::uint8_t[total]);
    if (!image) return kStoreNoMemory;
    std::uint8_t* out = image.get();
    std::memcpy(out, kMagic, kMagicSize);
    out = byte_order::PutU32(out + kMagicSize,
                             static_cast<std::uint32_t>(loose_.size() + registered_.size()));
    out = byte_order::PutU32(out, keyLength);
    out = byte_order::PutU32(out, stored);
    // Zero tells ReadPayload to skip the unpacking, so a packed payload must carry its real
    // unpacked size here.
    out = byte_order::PutU32(out, isPacked ? payloadSize : 0);
    out = byte_order::PutU32(out, infoSize_);
    out = byte_order::PutU32(out, titleLength);
    if (infoSize_ != 0) std::memcpy(out, info_.get(), infoSize_);
    out += infoSize_;
    for (char c : title_) *out++ = StoreKeyByte(static_cast<std::uint8_t>(c));
    for (char c : key_) *out++ = StoreKeyByte(static_cast<std::uint8_t>(c));
    if (stored != 0) std::memcpy(out, payload, stored);

    // Published only once complete; on an earlier return the caller's size is left untouched.
    image_ = std::move(image);
    imageSize_ = total;
    *imageSize = total;
    return kStoreOk;
}

// Needs no key and leaves key and payload unchecked, so success here does not mean that Parse will
// accept the image.
int ChunkStore::ReadHeader(const std::uint8_t* image, std::uint32_t size) {
    ImageFields fields;
    const int result = ReadFields(image, size, &fields);
    if (result != kStoreOk) return result;
    // Copied into a local first, so running out of memory keeps the old info. An image without
    // info clears it.
    std::unique_ptr<std::uint8_t[]> info;
    if (fields.info != 0) {
        info = CopyBytes(image + kHeaderSize, fields.info);
        if (!info) return kStoreNoMemory;
    }
    info_ = std::move(info);
    infoSize_ = fields.info;
    return kStoreOk;
}

int ChunkStore::Parse(const std::uint8_t* image, std::uint32_t size) {
    if (key_.empty()) return kStoreNoKey;
    ImageFields fields;
    int result = ReadFields(image, size, &fields);
    if (result != kStoreOk) return result;
    const std::uint64_t keyAt = std::uint64_t{kHeaderSize} + fields.info + fields.title;
    // Compared before the range test, so a key of another length is reported as a wrong key and
    // not as a bad image.
    if (fields.keyLength != key_.size()) return kStoreWrongKey;
    if (keyAt + fields.keyLength > size) return kStoreBadImage;
    for (std::uint32_t i = 0; i < fields.keyLength; ++i) {
        if (RestoreKeyByte(image[keyAt + i]) != static_cast<std::uint8_t>(key_[i])) {
            return kStoreWrongKey;
        }
    }
    const std::uint64_t payloadAt = keyAt + fields.keyLength;
    if (payloadAt + fields.stored > size) return kStoreBadImage;

    std::unique_ptr<std::uint8_t[]> plain;
    std::uint32_t plainSize = 0;
    result = ReadPayload(image + payloadAt, fields, key_, &plain, &plainSize);
    if (result != kStoreOk) return result;
    std::vector<std::unique_ptr<DataChunk>> blocks;
    result = ReadRecords(plain.get(), plainSize, fields.records, &blocks);
    if (result != kStoreOk) return result;
    std::unique_ptr<std::uint8_t[]> info;
    if (fields.info != 0) {
        info = CopyBytes(image + kHeaderSize, fields.info);
        if (!info) return kStoreNoMemory;
    }

    // The last step that can fail, and the first to touch registered objects. What follows only
    // moves finished results into place.
    result = HandOver(&blocks);
    if (result != kStoreOk) return result;
    info_ = std::move(info);
    infoSize_ = fields.info;
    title_.clear();
    // Replaces the loose blocks and does not merge them: the old ones are destroyed, along with
    // the buffers FindBlock returned for them.
    loose_ = std::move(blocks);
    return kStoreOk;
}

// Gives each registered object the first block of its name; those blocks leave the list. When
// an object refuses its block, the objects served before it get their earlier state back.
int ChunkStore::HandOver(std::vector<std::unique_ptr<DataChunk>>* blocks) {
    struct Pair {
        SaveChunk* object;
        std::size_t block;
    };
    std::vector<Pair> pairs;
    // Keeps a block from being given out twice. With blocks A, B, A and one object A, the first A
    // is used and B and the second A stay loose. An object without a block keeps its state.
    std::vector<bool> taken(blocks->size(), false);
    for (SaveChunk* object : registered_) {
        for (std::size_t b = 0; b < blocks->size(); ++b) {
            if (!taken[b] && object->IsName((*blocks)[b]->GetName())) {
                taken[b] = true;
                pairs.push_back({object, b});
                break;
            }
        }
    }
    std::vector<std::unique_ptr<DataChunk>> before;
    // All snapshots are taken before the first ReadData, so a shortage of memory here changes
    // nothing. The last pair needs none, since no later object can refuse. Writing k + 1 avoids
    // wrapping below zero when there are no pairs.
    for (std::size_t k = 0; k + 1 < pairs.size(); ++k) {
        before.push_back(Snapshot(pairs[k].object));
        if (!before.back()) return kStoreNoMemory;
    }
    for (std::size_t k = 0; k < pairs.size(); ++k) {
        if (pairs[k].object->ReadData(*(*blocks)[pairs[k].block]) == 0) continue;
        // Only the objects before k are put back; the one that refused must have left itself
        // unchanged, as DataChunk::ReadData does.
        for (std::size_t j = 0; j < k; ++j) pairs[j].object->ReadData(*before[j]);
        return kStoreBadImage;
    }
    std::size_t b = 0;
    // The counter is captured by reference, so copies of the lambda share it and it stays in step
    // with the blocks.
    std::erase_if(*blocks, [&](const std::unique_ptr<DataChunk>&) { return taken[b++]; });
    return kStoreOk;
}

int ChunkStore::SaveFile(const std::string& path) {
    if (key_.empty()) return kStoreNoKey;
    std::uint32_t size = 0;
    int result = Build(&size);
    if (result == kStoreOk) result = WriteFileSafely(path, image_.get(), size);
    // The image is only needed for the write, so it is dropped whether or not that succeeded.
    FreeImage();
    return result;
}

int ChunkStore::LoadFile(const std::string& path) {
    if (key_.empty()) return kStoreNoKey;
    const std::unique_ptr<std::uint8_t[]> file = ReadWholeFile(path);
    if (!file) return kStoreCannotOpen;
    // The size belongs to the latest ReadWholeFile, so no other read may come between the two
    // calls.
    return Parse(file.get(), GetLastReadSize());
}

int ChunkStore::LoadInfoFile(const std::string& path) {
    if (key_.empty()) return kStoreNoKey;
    const std::unique_ptr<std::uint8_t[]> file = ReadWholeFile(path);
    if (!file) return kStoreCannotOpen;
    return ReadHeader(file.get(), GetLastReadSize());
}

int ChunkStore::SaveToMemorySlot(int slot) {
    if (key_.empty()) return kStoreNoKey;
    std::uint32_t size = 0;
    int result = Build(&size);
    if (result == kStoreOk) {
        // Store runs only after a good Build, so a failed build leaves the slot's earlier image
        // alone. A bad index and a failed allocation both end as kStoreBadImage.
        std::uint8_t* buffer = GlobalMemorySaveSlots.Store(slot, size);
        if (buffer == nullptr) {
            result = kStoreBadImage;
        } else {
            std::memcpy(buffer, image_.get(), size);
        }
    }
    FreeImage();
    return result;
}

int ChunkStore::LoadFromMemorySlot(int slot) {
    if (key_.empty()) return kStoreNoKey;
    const std::uint8_t* data = GlobalMemorySaveSlots.GetData(slot);
    if (data == nullptr) return kStoreCannotOpen;
    // Parse copies what it keeps, so the slot stays filled and can be loaded again.
    return Parse(data, GlobalMemorySaveSlots.GetSize(slot));
}
