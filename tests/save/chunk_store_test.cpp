/*
 * Checks how a store of named data blocks is turned into one byte image and read back, through
 * memory, slots and files. Build writes a 40-byte header, the program key and the scrambled
 * records, packed when that saves enough; Parse takes such an image apart and replaces what the
 * store held. Registered objects take the blocks of their name, and the other blocks stay in the
 * store as loose ones. Many tests compare a snapshot from before and after a call, since an image
 * that is refused must change nothing. The key has to be set before building, parsing, saving or
 * loading.
 */
#include "save/chunk_store.h"

#include <gtest/gtest.h>

#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "archive/lzss_codec.h"
#include "save/memory_save_slots.h"
#include "store_image_reader.h"
#include "temp_folder.h"

namespace {

using store_test::Bytes;
using store_test::ProgramKey;
using store_test::Record;
using store_test::U32At;

// A registered object holding one integer; it can be told to refuse its block.
class CounterChunk : public SaveChunk {
  public:
    // The log is optional and not owned; several objects may share one to show the order in which
    // they were applied.
    explicit CounterChunk(std::vector<std::string>* applied = nullptr) : applied_(applied) {}
    // Both give null because the data lives in value and not in a buffer. The store can reach it
    // only through WriteRecord and ReadData.
    std::uint8_t* AllocData(std::uint32_t) override { return nullptr; }
    std::uint8_t* GetData() override { return nullptr; }
    std::uint32_t DataSize() const override { return 4; }
    // Writes the record header, then the four value bytes, and returns the position just behind
    // them, where the next record starts. The number of bytes copied has to agree with DataSize().
    std::uint8_t* WriteRecord(std::uint8_t* position) override {
        position = WriteHeader(position);
        std::memcpy(position, &value, 4);
        return position + 4;
    }
    int ReadData(const DataChunk& chunk) override {
        // Nonzero means refused, and value is still untouched at that point. The size test also
        // keeps the copy from reading past a shorter block.
        if (refuse || chunk.DataSize() != 4) return 1;
        std::memcpy(&value, chunk.GetData(), 4);
        return 0;
    }
    void Apply() override {
        if (applied_ != nullptr) applied_->push_back(GetName());
    }

    std::int32_t value = 0;
    bool refuse = false;

  private:
    std::vector<std::string>* applied_;
};

void PutBlock(ChunkStore* store, const std::string& name, const Bytes& data) {
    std::uint8_t* buffer = store->GetOrCreateBlock(name, static_cast<std::uint32_t>(data.size()));
    // A size of 0 can come back as a null buffer, so there is nothing to copy to.
    if (!data.empty()) std::memcpy(buffer, data.data(), data.size());
}

Bytes BuildImage(ChunkStore* store) {
    std::uint32_t size = 0;
    EXPECT_EQ(store->Build(&size), kStoreOk);
    // The image belongs to the store, so it is copied before FreeImage releases it.
    Bytes image(store->Image(), store->Image() + size);
    store->FreeImage();
    return image;
}

// What a store holds, to show that a refused image changed nothing.
std::vector<Record> Contents(const ChunkStore& store) {
    // Loose blocks in their order, then the info block as a last record with a made-up name.
    // Registered objects are not included, so tests that use them compare their values separately.
    // A block without a buffer counts as empty.
    std::vector<Record> out;
    for (std::size_t i = 0; i < store.LooseBlockCount(); ++i) {
        const DataChunk& block = store.LooseBlock(i);
        const std::uint8_t* data = block.GetData();
        out.push_back({block.GetName(), data ? Bytes(data, data + block.DataSize()) : Bytes{}});
    }
    out.push_back({"(info)", Bytes(store.InfoData(), store.InfoData() + store.InfoSize())});
    return out;
}

Bytes RandomBytes(std::size_t n, unsigned seed) {
    // The generator's sequence is fixed by the C++ standard, so one seed gives the same bytes on
    // every run.
    std::mt19937 random(seed);
    Bytes out(n);
    for (auto& b : out) b = static_cast<std::uint8_t>(random());
    return out;
}

class ChunkStoreTest : public ::testing::Test {
  protected:
    void SetUp() override { store.SetProgramKey(); }
    ChunkStore store;
};

// The expected bytes come from the helpers in store_test and not from the store, so a layout
// change made in Build and Parse together would still be noticed. The second block has a name but
// no data.
TEST_F(ChunkStoreTest, SmallImageIsExactlyTheFormat) {
    PutBlock(&store, "A", {0x11});
    PutBlock(&store, "Bc", {});
    std::uint8_t* info = store.AllocInfo(8);
    for (int i = 0; i < 8; ++i) info[i] = static_cast<std::uint8_t>(0xF0 + i);

    const Bytes image = BuildImage(&store);
    const Bytes expected =
        store_test::UnpackedImage({{"A", {0x11}}, {"Bc", {}}}, Bytes(info, info + 8), ProgramKey());
    EXPECT_EQ(image, expected);
    EXPECT_EQ(U32At(image, 16), 2u);   // R
    EXPECT_EQ(U32At(image, 20), 12u);  // K
    EXPECT_EQ(U32At(image, 28), 0u);   // U: 19 bytes do not pay for packing
}

TEST_F(ChunkStoreTest, EmptyStoreMakesAnEmptyImage) {
    const Bytes image = BuildImage(&store);
    // The header and the 12 key bytes are there even without a record.
    ASSERT_EQ(image.size(), 40u + 12u);
    EXPECT_EQ(U32At(image, 16), 0u);
    EXPECT_EQ(U32At(image, 24), 0u);
    EXPECT_EQ(U32At(image, 28), 0u);
    // Gives the store something to lose: parsing an empty image succeeds and has to remove this
    // block.
    PutBlock(&store, "x", {1});
    EXPECT_EQ(store.Parse(image.data(), static_cast<std::uint32_t>(image.size())), kStoreOk);
    EXPECT_EQ(store.LooseBlockCount(), 0u);
}

TEST_F(ChunkStoreTest, PacksOnlyWhenItPays) {
    struct Case {
        const char* what;
        Bytes data;
        bool packed;
    };
    const Case cases[] = {
        {"tiny payload", {1, 2, 3}, false},
        {"repetitive payload", Bytes(2000, 0x41), true},
        {"random payload", RandomBytes(3000, 7), false},
    };
    for (const Case& c : cases) {
        ChunkStore one;
        one.SetProgramKey();
        PutBlock(&one, "blk", c.data);
        const Bytes image = BuildImage(&one);
        const std::uint32_t stored = U32At(image, 24);
        // The unpacked size doubles as the flag: 0 means that the payload is stored as it is.
        const std::uint32_t unpacked = U32At(image, 28);
        const Bytes plain = store_test::PlainRecords({{"blk", c.data}});
        // Without an info block the payload starts right behind the 40-byte header and the 12 key
        // bytes and runs to the end of the image.
        const Bytes payload(image.begin() + 52, image.end());
        ASSERT_EQ(payload.size(), stored) << c.what;
        if (c.packed) {
            EXPECT_EQ(unpacked, plain.size()) << c.what;
            // Packing has to save more than 8 bytes. The 2000 equal bytes make a record of 8 + 3 +
            // 2000 = 2011 bytes, so the packed stream must stay below 2003.
            EXPECT_LT(stored + 8, plain.size()) << c.what;
            LzssCodec codec;
            std::uint8_t* out = nullptr;
            ASSERT_EQ(codec.Decode(payload.data(), stored, &out, unpacked, true), 0) << c.what;
            // Decoding gives scrambled bytes, so the records are scrambled first and packed
            // second. A reader has to undo the steps in the opposite order.
            const Bytes scrambled(out, out + unpacked);
            // The decoder allocated this buffer, and the caller has to free it.
            delete[] out;
            EXPECT_EQ(store_test::Unscrambled(scrambled, ProgramKey()), plain) << c.what;
        } else {
            EXPECT_EQ(unpacked, 0u) << c.what;
            EXPECT_EQ(store_test::Unscrambled(payload, ProgramKey()), plain) << c.what;
        }
        ChunkStore back;
        back.SetProgramKey();
        // The image must also be readable by a store that did not build it, whichever way the
        // payload was stored.
        ASSERT_EQ(back.Parse(image.data(), static_cast<std::uint32_t>(image.size())), kStoreOk);
        ASSERT_EQ(back.LooseBlockCount(), 1u) << c.what;
        EXPECT_EQ(Contents(back)[0].data, c.data) << c.what;
    }
}

TEST_F(ChunkStoreTest, RoundTripKeepsBlocksInfoAndOrder) {
    PutBlock(&store, "same", {1, 2, 3, 4});
    PutBlock(&store, "empty", {});
    PutBlock(&store, "long", Bytes(500, 9));
    store.AllocInfo(4)[0] = 0x7F;
    const Bytes image = BuildImage(&store);

    // Two blocks of one name only arise from an image; make one by hand.
    const Bytes twice =
        store_test::UnpackedImage({{"same", {1}}, {"same", {2}}, {"other", {3}}}, {}, ProgramKey());

    ChunkStore back;
    back.SetProgramKey();
    ASSERT_EQ(back.Parse(image.data(), static_cast<std::uint32_t>(image.size())), kStoreOk);
    EXPECT_EQ(Contents(back), Contents(store));
    // The store still holds the blocks and info of the first image. Parse replaces them, so the
    // count is 3 and not 6, and the info block goes back to null with size 0.
    ASSERT_EQ(back.Parse(twice.data(), static_cast<std::uint32_t>(twice.size())), kStoreOk);
    ASSERT_EQ(back.LooseBlockCount(), 3u);
    // Of two blocks with one name the lookup returns the earlier one.
    EXPECT_EQ(back.FindBlock("same")[0], 1);
    EXPECT_EQ(back.InfoSize(), 0u);
    EXPECT_EQ(back.InfoData(), nullptr);
}

TEST_F(ChunkStoreTest, RegisteredObjectsTakeTheFirstBlockOfTheirName) {
    std::vector<std::string> applied;
    CounterChunk first(&applied), second(&applied), absent(&applied);
    // No block in the image has this object's name, so the value has to survive the parse.
    absent.value = 77;
    const Bytes image = store_test::UnpackedImage({{"loose", {5}},
                                                   {"first", {1, 0, 0, 0}},
                                                   {"first", {2, 0, 0, 0}},
                                                   {"second", {3, 0, 0, 0}}},
                                                  {}, ProgramKey());
    store.Register(&first, "first");
    store.Register(&second, "second");
    store.Register(&absent, "absent");
    ASSERT_EQ(store.Parse(image.data(), static_cast<std::uint32_t>(image.size())), kStoreOk);
    EXPECT_EQ(first.value, 1);
    EXPECT_EQ(second.value, 3);
    EXPECT_EQ(absent.value, 77);
    // Each object takes one block. The second block named "first" finds its object already served
    // and stays loose, behind "loose" as in the image.
    ASSERT_EQ(store.LooseBlockCount(), 2u);
    EXPECT_EQ(store.LooseBlock(0).GetName(), "loose");
    EXPECT_EQ(store.LooseBlock(1).GetName(), "first");
    EXPECT_EQ(store.LooseBlock(1).GetData()[0], 2);
    EXPECT_TRUE(applied.empty());  // parsing applies nothing
    store.ApplyAll();
    EXPECT_EQ(applied, (std::vector<std::string>{"first", "second", "absent"}));

    // Written back: loose blocks first, then the objects in registration order.
    const Bytes written = BuildImage(&store);
    // An object is written whether or not the image had a block for it, so "absent" now appears
    // with 77. The loose "first" with 2 comes before the object's own record with 1.
    EXPECT_EQ(written, store_test::UnpackedImage({{"loose", {5}},
                                                  {"first", {2, 0, 0, 0}},
                                                  {"first", {1, 0, 0, 0}},
                                                  {"second", {3, 0, 0, 0}},
                                                  {"absent", {77, 0, 0, 0}}},
                                                 {}, ProgramKey()));
}

TEST_F(ChunkStoreTest, RegisteredObjectsStayTheirOwners) {
    // Objects on the stack: a store that destroyed them would fail under the sanitizer.
    CounterChunk a, b;
    store.Register(&a, "x");
    // The same name again: the later object takes the place of the earlier one. Unregistering the
    // name then leaves nothing; a does not come back.
    store.Register(&b, "x");
    EXPECT_EQ(store.Find("x"), &b);
    store.Unregister("x");
    EXPECT_EQ(store.Find("x"), nullptr);
    store.Register(&a, "y");
    store.Clear();
    EXPECT_EQ(store.Find("y"), nullptr);
    // Written after Clear to show that the objects outlive their registration. Registering gave a
    // its second name, "y", and Clear leaves that name in the object.
    a.value = 1;
    b.value = 2;
    EXPECT_EQ(a.GetName(), "y");
}

TEST_F(ChunkStoreTest, ForeignOrBrokenImagesAreRefusedWithNothingChanged) {
    ChunkStore source;
    source.SetProgramKey();
    PutBlock(&source, "payload", Bytes(300, 3));
    const Bytes good = BuildImage(&source);

    auto withKey = [](const std::string& key) {
        return store_test::UnpackedImage({{"k", {1}}}, {}, key);
    };
    std::string otherKey = ProgramKey();
    // The same length with one bit changed, so comparing key lengths alone would not notice it.
    otherKey[5] ^= 1;
    Bytes badMagic = good;
    badMagic[3] ^= 0x20;
    Bytes wrongKeyBytes = good;
    // This image has no info block, so offset 40, right behind the header, is the first byte of
    // the stored key.
    wrongKeyBytes[40] ^= 1;

    struct Case {
        const char* what;
        Bytes image;
        int code;
    };
    const Case cases[] = {
        {"another key", withKey(otherKey), kStoreWrongKey},
        {"shorter key", withKey(ProgramKey().substr(0, 11)), kStoreWrongKey},
        {"longer key", withKey(ProgramKey() + "!"), kStoreWrongKey},
        {"stored key byte changed", wrongKeyBytes, kStoreWrongKey},
        {"wrong magic", badMagic, kStoreBadImage},
        {"empty image", {}, kStoreBadImage},
    };

    CounterChunk object;
    object.value = 42;
    // Named like the block in the image with the wrong magic, so a store that handed out blocks
    // before checking the magic would change the 42.
    store.Register(&object, "payload");
    PutBlock(&store, "mine", {9, 9});
    store.AllocInfo(4)[0] = 1;
    const auto before = Contents(store);
    for (const Case& c : cases) {
        EXPECT_EQ(store.Parse(c.image.data(), static_cast<std::uint32_t>(c.image.size())), c.code)
            << c.what;
        // The same store is used for the whole table, so a change left by one case would also show
        // in those after it.
        EXPECT_EQ(Contents(store), before) << c.what;
        EXPECT_EQ(object.value, 42) << c.what;
    }
}

TEST_F(ChunkStoreTest, TruncationAtEveryByteIsRefused) {
    ChunkStore source;
    source.SetProgramKey();
    PutBlock(&source, "packed", Bytes(400, 0x55));
    source.AllocInfo(8);
    const Bytes packed = BuildImage(&source);
    // Makes sure that this image really is packed; otherwise both images would test the plain
    // path.
    ASSERT_NE(U32At(packed, 28), 0u);
    const Bytes plain =
        store_test::UnpackedImage({{"ab", {1, 2, 3}}, {"c", {}}}, {7, 7, 7, 7}, ProgramKey());

    PutBlock(&store, "mine", {4});
    const auto before = Contents(store);
    for (const Bytes* image : {&packed, &plain}) {
        // Runs from length 0 to one byte short, so that a cut falls inside the header, the key,
        // the info block and the payload.
        for (std::uint32_t n = 0; n < image->size(); ++n) {
            EXPECT_NE(store.Parse(image->data(), n), kStoreOk) << "length " << n;
            EXPECT_EQ(Contents(store), before) << "length " << n;
        }
        // The full length is accepted, which shows that the cut alone caused the refusals. It also
        // replaces the store's contents, so they are put back to match the snapshot before the
        // next image; Clear has to drop the loaded info block as well.
        EXPECT_EQ(store.Parse(image->data(), static_cast<std::uint32_t>(image->size())), kStoreOk);
        store.Clear();
        PutBlock(&store, "mine", {4});
    }
}

TEST_F(ChunkStoreTest, CraftedFieldsAreRefused) {
    const Bytes base = store_test::UnpackedImage({{"ab", {1, 2, 3}}}, {}, ProgramKey());
    // Overwrites four bytes, lowest first. It suits the header fields, which are not scrambled.
    auto patched = [&](std::size_t at, std::uint32_t value) {
        Bytes out = base;
        for (int i = 0; i < 4; ++i) out[at + i] = static_cast<std::uint8_t>(value >> (8 * i));
        return out;
    };
    // Record header fields sit at payload offsets 0 (name length) and 4 (data size), behind
    // the 40-byte header and the 12 key bytes; they are scrambled with the key.
    auto withRecordField = [&](std::size_t field, std::uint32_t value) {
        // Changes the field in plain records, scrambles the whole payload again and lays it over
        // the old one. The length stays the same, so only the changed field can be the reason for
        // a refusal.
        Bytes plain = store_test::PlainRecords({{"ab", {1, 2, 3}}});
        for (int i = 0; i < 4; ++i) plain[field + i] = static_cast<std::uint8_t>(value >> (8 * i));
        Bytes out = base;
        const Bytes payload = store_test::Scrambled(plain, ProgramKey());
        std::copy(payload.begin(), payload.end(), out.begin() + 52);
        return out;
    };
    Bytes trailing = base;
    trailing.push_back(0);  // a byte behind the payload that P does not count is ignored

    struct Case {
        const char* what;
        Bytes image;
        int code;
    };
    // The single record takes 8 + 2 + 3 = 13 bytes, so a payload size of 14 is one byte too many,
    // and a count of 0 leaves 13 bytes unused, which is refused too. The huge values guard against
    // sums that wrap in 32 bits: a data size of 0xFFFFFFFE plus 10 bytes of header and name would
    // come out as 8 and seem to fit. A nonzero value at offset 28 marks the plain payload as
    // packed, hence the different code.
    const Case cases[] = {
        {"more records than the payload holds", patched(16, 2), kStoreBadImage},
        {"fewer records than the payload holds", patched(16, 0), kStoreBadImage},
        {"huge record count", patched(16, 0xFFFFFFFFu), kStoreBadImage},
        {"payload beyond the image", patched(24, 14), kStoreBadImage},
        {"info block beyond the image", patched(32, 0xFFFFFFF0u), kStoreBadImage},
        {"title beyond the image", patched(36, 100), kStoreBadImage},
        {"absurd unpacked size", patched(28, 0xFFFFFFFFu), kStoreCannotUnpack},
        {"packed stream that ends early", patched(28, 100), kStoreCannotUnpack},
        {"name longer than the record", withRecordField(0, 40), kStoreBadImage},
        {"data longer than the record", withRecordField(4, 0xFFFFFFFEu), kStoreBadImage},
    };
    PutBlock(&store, "mine", {4});
    const auto before = Contents(store);
    for (const Case& c : cases) {
        EXPECT_EQ(store.Parse(c.image.data(), static_cast<std::uint32_t>(c.image.size())), c.code)
            << c.what;
        EXPECT_EQ(Contents(store), before) << c.what;
    }
    EXPECT_EQ(store.Parse(trailing.data(), static_cast<std::uint32_t>(trailing.size())), kStoreOk);
}

TEST_F(ChunkStoreTest, RefusedBlockLeavesEveryObjectAsItWas) {
    CounterChunk first, second;
    first.value = 10;
    second.value = 20;
    // The first object would accept its block and only the second refuses. A parse that handed
    // blocks over one by one, with no way back, would leave first at 1.
    second.refuse = true;
    store.Register(&first, "first");
    store.Register(&second, "second");
    PutBlock(&store, "mine", {4});
    const auto before = Contents(store);
    const Bytes image =
        store_test::UnpackedImage({{"first", {1, 0, 0, 0}}, {"second", {2, 0, 0, 0}}, {"new", {3}}},
                                  {5, 5, 5, 5}, ProgramKey());
    EXPECT_EQ(store.Parse(image.data(), static_cast<std::uint32_t>(image.size())), kStoreBadImage);
    EXPECT_EQ(first.value, 10);
    EXPECT_EQ(second.value, 20);
    // The image also carries a new loose block and an info block; neither may arrive when an
    // object has refused.
    EXPECT_EQ(Contents(store), before);
}

TEST_F(ChunkStoreTest, ReadHeaderTakesOnlyTheInfoBlock) {
    // Built with a key that is not the store's. ReadHeader accepts it all the same, so it does not
    // compare keys, and it leaves the loose blocks alone.
    const Bytes image = store_test::UnpackedImage({{"x", {1}}}, {1, 2, 3, 4}, "other key");
    PutBlock(&store, "mine", {4});
    EXPECT_EQ(store.ReadHeader(image.data(), static_cast<std::uint32_t>(image.size())), kStoreOk);
    ASSERT_EQ(store.InfoSize(), 4u);
    EXPECT_EQ(store.InfoData()[3], 4);
    EXPECT_EQ(store.LooseBlockCount(), 1u);
    // 43 bytes hold the 40-byte header and 3 more, one too few for the 4-byte info block. The info
    // read before stays in place.
    EXPECT_EQ(store.ReadHeader(image.data(), 43), kStoreBadImage);
    EXPECT_EQ(store.InfoData()[3], 4);
}

TEST_F(ChunkStoreTest, BlocksAreReallocatedZeroFilled) {
    std::uint8_t* data = store.GetOrCreateBlock("b", 4);
    data[0] = 9;
    // The new size replaces the buffer under the same name, so the pointer has to be taken again.
    // The 9 written before is not carried over.
    data = store.GetOrCreateBlock("b", 6);
    EXPECT_EQ(store.LooseBlockCount(), 1u);
    EXPECT_EQ(Bytes(data, data + 6), Bytes(6, 0));
    // Asking for size 0 returns null but does not shrink or remove the existing block, which keeps
    // its 6 bytes.
    EXPECT_EQ(store.GetOrCreateBlock("b", 0), nullptr);
    EXPECT_EQ(store.FindLooseBlock("b")->DataSize(), 6u);
    DataChunk chunk;
    EXPECT_EQ(chunk.AllocData(0), nullptr);
    EXPECT_EQ(chunk.DataSize(), 0u);
}

TEST_F(ChunkStoreTest, MemorySlotsHoldImages) {
    SetMemorySlotCount(10);
    PutBlock(&store, "m", {1, 2});
    EXPECT_EQ(store.SaveToMemorySlot(3), kStoreOk);
    // Slots run from 0 to 9, so 10 is the first one past the end. Saving outside the range answers
    // with a different code than loading from there.
    EXPECT_EQ(store.SaveToMemorySlot(10), kStoreBadImage);
    EXPECT_EQ(store.SaveToMemorySlot(-1), kStoreBadImage);

    ChunkStore other;
    other.SetProgramKey();
    // Loaded twice to show that reading does not use up the slot and that the second load replaces
    // the block and does not add another.
    for (int pass = 0; pass < 2; ++pass) {
        EXPECT_EQ(other.LoadFromMemorySlot(3), kStoreOk);
        ASSERT_EQ(other.LooseBlockCount(), 1u);
        EXPECT_EQ(other.FindBlock("m")[1], 2);
    }
    // Slot 4 is in range but holds no image; it gives the same answer as a number outside the
    // range.
    EXPECT_EQ(other.LoadFromMemorySlot(4), kStoreCannotOpen);
    EXPECT_EQ(other.LoadFromMemorySlot(99), kStoreCannotOpen);
    EXPECT_EQ(other.LoadFromMemorySlot(-5), kStoreCannotOpen);
    // A negative count is taken as 0. The slots are global, so the count is set back to 10 for
    // whatever runs next.
    SetMemorySlotCount(-1);
    EXPECT_EQ(GlobalMemorySaveSlots.Count(), 0);
    SetMemorySlotCount(10);
}

TEST_F(ChunkStoreTest, FilesRoundTripAndMissingFilesGiveTwo) {
    store_test::TempFolder folder;
    const std::string path = folder.EngineFile("save_004.sav");
    PutBlock(&store, "f", {1, 2, 3});
    store.AllocInfo(8)[7] = 0x5A;
    ASSERT_EQ(store.SaveFile(path), kStoreOk);

    ChunkStore back;
    back.SetProgramKey();
    // Reads the info block alone from the full file, so the store has 8 info bytes and still no
    // loose block.
    ASSERT_EQ(back.LoadInfoFile(path), kStoreOk);
    EXPECT_EQ(back.InfoSize(), 8u);
    EXPECT_EQ(back.LooseBlockCount(), 0u);
    ASSERT_EQ(back.LoadFile(path), kStoreOk);
    EXPECT_EQ(Contents(back), Contents(store));

    const std::string missing = folder.EngineFile("save_005.sav");
    EXPECT_EQ(back.LoadFile(missing), kStoreCannotOpen);
    EXPECT_EQ(back.LoadInfoFile(missing), kStoreCannotOpen);
    // A file that cannot be opened leaves the contents of the previous load in place.
    EXPECT_EQ(Contents(back), Contents(store));
}

TEST(ChunkStoreWithoutKey, EveryFileAndSlotOperationAnswersOne) {
    ChunkStore store;
    SetMemorySlotCount(10);
    // Blocks can be created without a key; it is needed only once an image is built or read.
    store.GetOrCreateBlock("x", 4);
    const std::string path = ::testing::TempDir() + "no_key_store.bin";
    // Removes what an earlier run may have left, so that the check at the end shows whether this
    // run created the file.
    std::remove(path.c_str());
    EXPECT_EQ(store.SaveFile(path), kStoreNoKey);
    EXPECT_EQ(store.LoadFile(path), kStoreNoKey);
    EXPECT_EQ(store.LoadInfoFile(path), kStoreNoKey);
    EXPECT_EQ(store.SaveToMemorySlot(0), kStoreNoKey);
    EXPECT_EQ(store.LoadFromMemorySlot(0), kStoreNoKey);
    const Bytes keyless = store_test::UnpackedImage({}, {}, "");
    EXPECT_EQ(store.Parse(keyless.data(), static_cast<std::uint32_t>(keyless.size())), kStoreNoKey);
    std::uint32_t size = 0;
    EXPECT_EQ(store.Build(&size), kStoreNoKey);
    // The refused saves must leave no trace, neither an image in slot 0 nor an empty file on disk.
    EXPECT_EQ(GlobalMemorySaveSlots.GetData(0), nullptr);
    EXPECT_EQ(std::fopen(path.c_str(), "rb"), nullptr);
}

}  // namespace
