/*
 * Mounts archives from a temporary game folder and checks the mount order, the result codes and
 * what the entries load as. Tests pack archives in memory, may damage chosen header or record
 * fields, write them with Put and open them through MountGameArchives or directly through
 * OpenArchive. Both fill the global ArchivePaths and ArchiveEntries, which later lookups search,
 * so tests that reopen an archive call ClearArchives in between.
 */
#include "archive/archive_manager.h"

#include <gtest/gtest.h>

#include <string>

#include "archive/file_data.h"
#include "archive_fixture.h"

namespace {

using adfpack::PackInput;
using adfpack::PackOptions;

const std::string kOwnership = GameOwnershipText();

// Copies the data out before the local FileData goes away, by size and not up to a NUL, so binary
// entries compare whole. A null result turns into a marker text that can be compared like any
// other content.
std::string Loaded(const std::string& name) {
    FileData file;
    const std::uint8_t* data = file.Load(name);
    if (data == nullptr) return "<null>";
    return std::string(reinterpret_cast<const char*>(data), file.GetSize());
}

class MountTest : public GameFolderTest {};

TEST_F(MountTest, NoArchiveIsMinusOne) {
    // The folder is not empty, but a file that is no archive must not count as one.
    Put("readme.txt", ToBytes("x"));
    EXPECT_EQ(MountGameArchives(), kArchiveNoneFound);
}

TEST_F(MountTest, FirstArchiveAndFirstRecordWin) {
    // Search order is by case-folded name: a.adf before B.adf.
    Put("B.adf", Build({{"same.bin", ToBytes("from B")}, {"only_b.bin", ToBytes("b")}}));
    Put("a.adf", Build({{"same.bin", ToBytes("from a")},
                        {"same.bin", ToBytes("second record")},
                        {"Case.bin", ToBytes("archive")}}));
    // Differs from the archived Case.bin in both case and content, so the loads below show which
    // of the two was reached.
    Put("CASE.BIN", ToBytes("disk"));
    Put("loose.bin", ToBytes("loose"));
    ASSERT_EQ(MountGameArchives(), kArchiveOk);

    ASSERT_EQ(ArchivePaths.size(), 2u);
    EXPECT_EQ(ArchivePaths[0], EnginePath("a.adf"));
    // One table holds the records of both archives in mount order, duplicates included: a.adf
    // fills 0 to 2 and B.adf 3 and 4, so index 3 is B's same.bin. Lookup takes the first match.
    ASSERT_EQ(ArchiveEntries.size(), 5u);
    EXPECT_EQ(ArchiveEntries[3].name, "same.bin");
    EXPECT_EQ(ArchiveEntries[3].archive, 1);

    EXPECT_EQ(Loaded("same.bin"), "from a");
    EXPECT_EQ(Loaded("only_b.bin"), "b");
    EXPECT_EQ(Loaded("Case.bin"), "archive");
    // Another letter case misses the archive; the disk fallback ignores case.
    EXPECT_EQ(FileData::FindEntry("case.bin"), -1);
    EXPECT_EQ(Loaded("case.bin"), "disk");
    EXPECT_EQ(Loaded("LOOSE.bin"), "loose");
    EXPECT_EQ(Loaded("nowhere.bin"), "<null>");
}

// Game data made on Windows counts on NTFS's order, which compares names upper-cased.
TEST_F(MountTest, ArchivesMountInTheOrderOfTheirUpperCasedNames) {
    // The characters [ (0x5B) and _ (0x5F) lie between Z (0x5A) and a (0x61). Upper-cased names
    // therefore put DATA and ZETA before both, while lower-cased ones would put [extra] and _patch
    // first, and same.bin would then come from _patch.adf.
    Put("_patch.adf", Build({{"same.bin", ToBytes("from _patch")}}));
    Put("data.adf", Build({{"same.bin", ToBytes("from data")}}));
    Put("Zeta.adf", Build({{"z.bin", ToBytes("z")}}));
    Put("[extra].adf", Build({{"x.bin", ToBytes("x")}}));
    ASSERT_EQ(MountGameArchives(), kArchiveOk);
    ASSERT_EQ(ArchivePaths.size(), 4u);
    EXPECT_EQ(ArchivePaths[0], EnginePath("data.adf"));
    EXPECT_EQ(ArchivePaths[1], EnginePath("Zeta.adf"));
    EXPECT_EQ(ArchivePaths[2], EnginePath("[extra].adf"));
    EXPECT_EQ(ArchivePaths[3], EnginePath("_patch.adf"));
    EXPECT_EQ(Loaded("same.bin"), "from data");
}

TEST_F(MountTest, PackedAndStoredDirectoriesAndEntries) {
    std::string text;
    for (int i = 0; i < 300; ++i) text += "line " + std::to_string(i % 7) + " of a script\n";
    // A fixed seed gives the same bytes on each run, taken from bits 16 to 23 of the state. They
    // hold too little repetition for packing to gain anything.
    const Bytes noise = [] {
        Bytes b(3000);
        std::uint32_t s = 1;
        for (auto& x : b) x = static_cast<std::uint8_t>((s = s * 1103515245 + 12345) >> 16);
        return b;
    }();
    // The last name is a two-byte Shift-JIS character whose second byte, 0x5C, is also the code of
    // the backslash. The name has to survive packing and lookup without being split there as a
    // path.
    const std::vector<PackInput> inputs = {
        {"script.bin", ToBytes(text)}, {"noise.bin", noise}, {"\x95\x5C.png", ToBytes("sjis")}};
    PackOptions packed;
    packed.pack_directory = true;
    packed.pack_entries = true;
    Put("packed.adf", Build(inputs, packed));
    ASSERT_EQ(OpenArchive(EnginePath("packed.adf"), kOwnership), kArchiveOk);
    ASSERT_EQ(ArchiveEntries.size(), 3u);
    EXPECT_NE(ArchiveEntries[0].unpacked_size, 0u);  // text shrinks
    EXPECT_EQ(ArchiveEntries[1].unpacked_size, 0u);  // noise does not: stored
    EXPECT_EQ(Loaded("script.bin"), text);
    EXPECT_EQ(ToBytes(Loaded("noise.bin")), noise);
    EXPECT_EQ(Loaded("\x95\x5C.png"), "sjis");

    // Cleared so that index 0 below is the first entry of the rewritten archive. Default options
    // pack nothing, so even the script now has an unpacked size of 0, the mark of a stored entry.
    ClearArchives();
    Put("packed.adf", Build(inputs));
    ASSERT_EQ(OpenArchive(EnginePath("packed.adf"), kOwnership), kArchiveOk);
    EXPECT_EQ(ArchiveEntries[0].unpacked_size, 0u);
    EXPECT_EQ(Loaded("script.bin"), text);
}

TEST_F(MountTest, DirectoryEdges) {
    // Without its closing empty string, and even without the last name's NUL, the directory
    // still yields its last name.
    for (std::uint32_t cut : {1u, 2u}) {
        ClearArchives();
        Bytes archive = Build({{"a.bin", ToBytes("A")}, {"b.bin", ToBytes("B")}});
        const std::size_t directory_end = archive_format::kHeaderSize + Field(archive, 16);
        archive.erase(archive.begin() + static_cast<std::ptrdiff_t>(directory_end - cut),
                      archive.begin() + static_cast<std::ptrdiff_t>(directory_end));
        // The size must shrink before Record is used below, since Record finds the records from
        // it.
        SetField(&archive, 16, Field(archive, 16) - cut);
        for (std::size_t i = 0; i < 2; ++i) {
            // The entry data moved down with the records, so the offset at the start of each
            // record drops by the same amount.
            SetField(&archive, Record(archive, i), Field(archive, Record(archive, i)) - cut);
        }
        Put("cut.adf", archive);
        ASSERT_EQ(OpenArchive(EnginePath("cut.adf"), kOwnership), kArchiveOk) << cut;
        EXPECT_EQ(ArchiveEntries[1].name, "b.bin") << cut;
        EXPECT_EQ(Loaded("b.bin"), "B") << cut;
    }

    // More names than records: the extra names are dropped.
    ClearArchives();
    Bytes archive = Build({{"a.bin", ToBytes("A")}, {"b.bin", ToBytes("B")}});
    // The field at 24 is the record count. Two names remain in the directory for the one record
    // now declared.
    SetField(&archive, 24, 1);
    Put("extra.adf", archive);
    ASSERT_EQ(OpenArchive(EnginePath("extra.adf"), kOwnership), kArchiveOk);
    ASSERT_EQ(ArchiveEntries.size(), 1u);
    EXPECT_EQ(Loaded("a.bin"), "A");
    EXPECT_EQ(FileData::FindEntry("b.bin"), -1);
}

TEST_F(MountTest, EveryResultCodeOfAMalformedArchive) {
    const Bytes good = Build({{"a.bin", ToBytes("AAAA")}, {"b.bin", ToBytes("BBBB")}});
    PackOptions pack_dir;
    pack_dir.pack_directory = true;
    std::vector<PackInput> many;
    for (int i = 0; i < 40; ++i) many.push_back({"entry_" + std::to_string(i) + ".bin", {}});
    const Bytes packed_dir = Build(many, pack_dir);
    // The two cases that alter the unpacked directory size need a directory that really was
    // packed. Forty names with a common prefix give the packer enough repetition.
    ASSERT_NE(Field(packed_dir, 20), 0u);

    struct Case {
        const char* what;
        Bytes archive;
        std::string ownership;
        int expected;
    };
    // This helper and the next take the bytes by value, so good and packed_dir stay intact for the
    // other cases.
    auto with = [](Bytes b, std::size_t at, std::uint32_t v) {
        SetField(&b, at, v);
        return b;
    };
    auto cut = [](Bytes b, std::size_t size) {
        b.resize(size);
        return b;
    };
    Bytes bad_magic = good;
    // Flips one bit of the fourth byte and leaves the first three right, so a comparison that
    // stops early would let it pass.
    bad_magic[3] ^= 0x20;
    PackOptions empty_owner;
    empty_owner.ownership = "";
    const std::size_t records = Record(good, 0);
    // Each case spoils one thing. The directory size 0xFFFFFFF0 would wrap to a small number if
    // the header size were added in 32 bits. The differing ownership text has to be as long as the
    // real one, or the length code would come back instead.
    const std::vector<Case> cases = {
        {"header cut short", cut(good, 20), kOwnership, kArchiveNoHeader},
        {"wrong magic", bad_magic, kOwnership, kArchiveBadMagic},
        {"directory size past the file", with(good, 16, 0xFFFFFFF0u), kOwnership,
         kArchiveNoDirectory},
        {"directory cut short", cut(good, 40), kOwnership, kArchiveNoDirectory},
        {"impossible unpacked size", with(packed_dir, 20, 0xFFFFFFFFu), kOwnership,
         kArchiveCannotUnpack},
        {"packed directory that ends early", with(packed_dir, 20, Field(packed_dir, 20) + 200),
         kOwnership, kArchiveCannotUnpack},
        {"ownership of another length", good, kOwnership + "X", kArchiveOwnershipLength},
        {"empty ownership text", Build({{"a.bin", ToBytes("A")}}, empty_owner), kOwnership,
         kArchiveOwnershipLength},
        {"ownership differs", good, "VELMORA-ARC2", kArchiveOwnershipDiffers},
        {"fewer names than records", with(good, 24, 3), kOwnership, kArchiveTooFewNames},
        {"records cut short", cut(good, records + 20), kOwnership, kArchiveNoRecord},
    };
    for (const Case& c : cases) {
        ClearArchives();
        Put("case.adf", c.archive);
        EXPECT_EQ(OpenArchive(EnginePath("case.adf"), c.ownership), c.expected) << c.what;
        // Two names are there for three records, so a half-filled table could be left behind here.
        if (c.expected == kArchiveTooFewNames) {
            EXPECT_TRUE(ArchiveEntries.empty());
        }
        // An archive that fails at whatever stage must not be listed as mounted.
        EXPECT_TRUE(ArchivePaths.empty()) << c.what;
    }
    EXPECT_EQ(OpenArchive(EnginePath("missing.adf"), kOwnership), kArchiveMissing);
    // A folder with an archive's name answers like a missing file, not like one with a short
    // header.
    std::filesystem::create_directory(root_ + "/folder.adf");
    EXPECT_EQ(OpenArchive(EnginePath("folder.adf"), kOwnership), kArchiveMissing);
}

TEST_F(MountTest, AFailingArchiveStopsMountingAndKeepsEarlierOnes) {
    Put("1.adf", Build({{"a.bin", ToBytes("A")}}));
    Bytes bad = Build({{"b.bin", ToBytes("B")}});
    bad[0] = 'X';
    Put("2.adf", bad);
    Put("3.adf", Build({{"c.bin", ToBytes("C")}}));
    EXPECT_EQ(MountGameArchives(), kArchiveBadMagic);
    ASSERT_EQ(ArchivePaths.size(), 1u);
    EXPECT_EQ(Loaded("a.bin"), "A");
    // 3.adf is intact, so its absence shows that mounting stopped at 2.adf and did not just skip
    // it.
    EXPECT_EQ(FileData::FindEntry("c.bin"), -1);
}

TEST_F(MountTest, DamagedEntriesLoadAsNull) {
    Bytes archive = Build({{"ok.bin", ToBytes("fine")},
                           {"far.bin", ToBytes("1234")},
                           {"long.bin", ToBytes("1234")},
                           {"huge.bin", ToBytes("1234")},
                           {"empty.bin", {}},
                           {"broken.bin", ToBytes(std::string(200, 'z'))}});
    // A record starts with the offset, then the stored size at 4 and the unpacked size at 8.
    // Mounting still succeeds with these values; the damage shows only when the entry is loaded.
    SetField(&archive, Record(archive, 1), 0xFFFFFF00u);      // offset past the end
    SetField(&archive, Record(archive, 2) + 4, 0x7FFFFFFFu);  // stored size past the end
    SetField(&archive, Record(archive, 3) + 8, 0xFFFFFFFFu);  // impossible unpacked size
    // A nonzero unpacked size marks the entry as packed, so its 200 plain bytes are decoded as a
    // stream, which runs out long before 100000.
    SetField(&archive, Record(archive, 5) + 8, 100000);       // stream far too short
    Put("d.adf", archive);
    Put("empty.bin", ToBytes("on disk"));  // an archive entry is never looked for on disk
    ASSERT_EQ(MountGameArchives(), kArchiveOk);
    EXPECT_EQ(Loaded("ok.bin"), "fine");
    // empty.bin is undamaged: an entry of length zero also loads as null, so null alone does not
    // mean that the name is unknown.
    for (const char* name : {"far.bin", "long.bin", "huge.bin", "empty.bin", "broken.bin"}) {
        EXPECT_EQ(Loaded(name), "<null>") << name;
    }
}

TEST_F(MountTest, ArchiveDataCutShortLoadsAsNull) {
    Bytes archive = Build({{"a.bin", ToBytes("0123456789")}});
    // The entry's data ends the archive, so seven of its ten bytes remain while directory and
    // records stay whole. Mounting works, and the load gives null, not a shortened file.
    archive.resize(archive.size() - 3);
    Put("short.adf", archive);
    ASSERT_EQ(MountGameArchives(), kArchiveOk);
    EXPECT_EQ(Loaded("a.bin"), "<null>");
}

}  // namespace
