// Writes the seed corpus of every fuzz target, made with the engine's and the tools' own
// writers, and assembles the script reproducers kept as sources.
//   fuzz_seeds OUT GAME_DATA REPRODUCER_SOURCES
// OUT/seeds/<target>/ and OUT/reproducers/<target>/ are made afresh.
#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "adfpack/archive_writer.h"
#include "anime_file_writer.h"
#include "archive/data_keys.h"
#include "archive/lzss_codec.h"
#include "bmp_writer.h"
#include "jpeg_writer.h"
#include "novel/avg_vcp_manager.h"
#include "platform/png_writer.h"
#include "save/chunk_store.h"
#include "save/data_chunk.h"
#include "script/novel_file_mgr_info.h"
#include "script/script_tables.h"
#include "script/vcp_code_file.h"
#include "script/vcp_context.h"
#include "script/vcp_globals.h"
#include "script/vcp_machine.h"
#include "sound_writer.h"
#include "vcp_assembler.h"

namespace fs = std::filesystem;
using Bytes = std::vector<std::uint8_t>;

namespace {

// Builds one starting corpus folder per fuzz target under a single output root, and turns the
// reproducer scripts into images beside it. The root lives in g_out, which main fills before
// anything is written; the seed functions then build their bytes in memory and hand them to Write,
// apart from the PNG, which its own writer saves to disk. Several targets expect a small prefix in
// front of the real format, such as a mode byte or a two-byte size, so those seeds are the file
// format plus that prefix. Scripts pass through Assemble, which ends the whole run on the first
// bad source rather than leaving a partial corpus.
fs::path g_out;

// The folder is made on demand, so a target's folder exists from its first seed on. A second seed
// with the same target and name replaces the first, because the stream truncates on opening.
void Write(const std::string& target, const std::string& name, const Bytes& bytes) {
    const fs::path folder = g_out / "seeds" / target;
    fs::create_directories(folder);
    std::ofstream(folder / name, std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()),
               static_cast<std::streamsize>(bytes.size()));
}

// A file that cannot be opened gives an empty vector, not an error, so a wrong game folder shows
// up as empty seeds.
Bytes ReadFile(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return Bytes{std::istreambuf_iterator<char>(in), {}};
}

// Low byte first whatever the host's byte order: 0x00100020 is appended as 20 00 10 00.
void AppendLe32(Bytes* out, std::uint32_t v) {
    for (int i = 0; i < 4; ++i) out->push_back(static_cast<std::uint8_t>(v >> (8 * i)));
}

// The name serves the assembler and the error line. Only the first error is printed, and the exit
// leaves the seeds already written on disk.
Bytes Assemble(const std::string& source, const std::string& name) {
    vcpasm::AssembleResult result = vcpasm::AssembleText(source, name);
    if (!result.ok) {
        std::fprintf(stderr, "%s: %s\n", name.c_str(),
                     result.errors.empty() ? "" : result.errors[0].c_str());
        std::exit(1);
    }
    return result.image;
}

// The characters alone, with no terminating zero added.
Bytes Text(const std::string& s) {
    return Bytes(s.begin(), s.end());
}

// Every core instruction with every operand kind, host commands, strings and a variable area.
const char kCoreScript[] = R"(
.vars 8
    MOV R0, 5
    ADD R0, 0x7FFFFFFF
    SUB R1, R0
    MUL R0, -3
    DIV R0, 0
    DIV HI, 7
    AND R2, LO
    OR V[4], 3
    XOR G[3], R2
    NEG R3
    NOT [table+4]
    CMP R0, R1
    SHL R0, 33
    SHR R0, 1
    SAR R0, 31
    ROL R0, 32
    ROR R0, 4
    MOV R4, table
    MOV [R4], 9
    PUSH 1
    PUSH 2
    SADD
    PUSH 0
    SDIVU
    SNEG
    SLNOT
    PUSH 3
    SLT
    POP R5
    CALL sub
    JZ over
    JNZ over
    JC over
    JS over
over:
    CALLNZ sub
    'J' "text", 0
    cmd 128, 7
    MOV R6, "Shift-JIS テキスト"
    yield 5
    JMP 0
sub:
    RET
table:
    .word 1, 2, 3, 4
)";

// The inputs differ in kind: one long run of zeros, a sentence repeated after 45 characters, and a
// real code image with little regular repetition to rely on.
void LzssSeeds() {
    const Bytes inputs[] = {Bytes(64, 0),
                            Text("the quick brown fox jumps over the lazy dog, "
                                 "the quick brown fox jumps over the lazy dog"),
                            Assemble(kCoreScript, "core")};
    // Counts the seeds written, not the inputs tried: an input that fails to encode is skipped
    // without using up a number, so the names stay packed0, packed1 and so on without gaps.
    int n = 0;
    for (const Bytes& input : inputs) {
        LzssCodec codec;
        std::uint8_t* packed = nullptr;
        std::uint32_t packed_size = 0;
        if (codec.Encode(input.data(), &packed, static_cast<std::uint32_t>(input.size()),
                         &packed_size, true) != 0) {
            continue;
        }
        // The first two bytes carry the unpacked size, low byte first, and the packed data starts
        // at offset 2. The 88-character sentence gives 88, 0. Only 16 bits are kept, so an input
        // must stay below 65536 bytes for the prefix to be true.
        Bytes seed(2 + packed_size);
        seed[0] = static_cast<std::uint8_t>(input.size());
        seed[1] = static_cast<std::uint8_t>(input.size() >> 8);
        std::copy(packed, packed + packed_size, seed.begin() + 2);
        // The encoder hands over the buffer through the pointer, so it is released here once its
        // bytes are in the seed.
        delete[] packed;
        Write("lzss", "packed" + std::to_string(n++), seed);
    }
    // A match that copies what it writes: a literal 'a' then six more from the ring.
    Write("lzss", "overlapping_match", {7, 0, 0x01 | 0x00, 0x61, 0xEE, 0xF3});
}

void ArchiveSeeds(const fs::path& game) {
    std::vector<adfpack::PackInput> inputs = {
        {"BaseSys.bin", ReadFile(game / "BaseSys.bin")},
        {"cursor.cut", ReadFile(game / "cursor.cut")},
        {"cursor.tga", ReadFile(game / "cursor.tga")},
        {"sub\\note.txt", Text("a name with a backslash")},
    };
    // Two passes over the same inputs: pass 0 leaves directory and entries as they are, pass 1
    // packs both. The two archives therefore hold the same four names and contents, and differ
    // only by the options.
    for (int packed = 0; packed < 2; ++packed) {
        adfpack::PackOptions options;
        options.pack_directory = packed != 0;
        options.pack_entries = packed != 0;
        Bytes archive;
        std::string error;
        if (!adfpack::BuildArchive(inputs, options, &archive, &error)) {
            std::fprintf(stderr, "archive: %s\n", error.c_str());
            std::exit(1);
        }
        Write("archive", packed ? "packed.adf" : "stored.adf", archive);
    }
}

void CodeFileSeeds(const fs::path& game) {
    const Bytes base = ReadFile(game / "BaseSys.bin");
    const Bytes core = Assemble(kCoreScript, "core");
    // The leading 0 is the mode byte that runs the image from its start, the same prefix
    // AssembleReproducers puts before its code_file images.
    for (const auto& [name, image] : {std::pair{"BaseSys", base}, std::pair{"core", core}}) {
        Bytes seed = {0};
        seed.insert(seed.end(), image.begin(), image.end());
        Write("code_file", name, seed);
    }
    // A context saved in the middle of the core script, with values on both stacks.
    VCPMachine machine;
    // The machine runs the same core image that is appended to the seed below, so the positions
    // held in the saved context belong to that code.
    machine.LoadImage(core.data(), core.size());
    VCPContext* context = machine.MainContext();
    // Thirty single steps, each fetching one code and executing it, stop before the script is
    // done. The two pushes after the loop then leave an entry on the return stack and one on the
    // value stack, whatever the script had there.
    for (int i = 0; i < 30; ++i) machine.Execute(context, machine.FetchCode(context));
    machine.PushReturn(context, 8);
    machine.PushValue(context, 77);
    // Mode byte 1 means a saved context comes first: one byte, then sizeof(VCPContext) raw bytes,
    // then the code image. The context is copied as it lies in memory, so a change to the struct's
    // layout or size makes older seeds wrong and the corpus has to be built again.
    Bytes seed = {1};
    const auto* raw = reinterpret_cast<const std::uint8_t*>(context);
    seed.insert(seed.end(), raw, raw + sizeof(VCPContext));
    seed.insert(seed.end(), core.begin(), core.end());
    Write("code_file", "saved_context", seed);
}

// Neither flag is passed on to the store. The first only chooses how large the ReadedFlags block
// is, 300 bytes or 5, and the second decides whether a 12-byte info header is added.
Bytes StoreImage(bool packed, bool info) {
    ChunkStore store;
    store.SetProgramKey();
    const std::uint32_t size = packed ? 300 : 5;
    std::uint8_t* block = store.GetOrCreateBlock("MsgSpeed", 4);
    block[0] = 3;
    // Every seventh byte is set to 0x81: with 5 bytes that is index 0 alone, with 300 bytes it is
    // 43 of them, from 0 to 294. The long block is thus sparse and regular.
    std::uint8_t* flags = store.GetOrCreateBlock("ReadedFlags", size);
    for (std::uint32_t i = 0; i < size; i += 7) flags[i] = 0x81;
    // A block of size zero, so that the image also holds a name with no data behind it.
    store.GetOrCreateBlock("Empty", 0);
    if (info) {
        // The header is a ramp in steps of 17, from 0x00 to 0xBB, so each of its 12 bytes is
        // different and a shifted read shows.
        std::uint8_t* header = store.AllocInfo(12);
        for (int i = 0; i < 12; ++i) header[i] = static_cast<std::uint8_t>(i * 17);
    }
    std::uint32_t image_size = 0;
    if (store.Build(&image_size) != kStoreOk) std::exit(1);
    // The image is copied out because the store is local and ends with this function.
    return Bytes(store.Image(), store.Image() + image_size);
}

// The two targets share the same store format, but only chunk_store gets a seed with the info
// header.
void StoreSeeds() {
    Write("chunk_store", "stored", StoreImage(false, false));
    Write("chunk_store", "packed_with_info", StoreImage(true, true));
    Write("cfg", "stored", StoreImage(false, false));
    Write("cfg", "packed", StoreImage(true, false));
}

void PictureSeeds(const fs::path& game) {
    Write("picture", "cursor.tga", ReadFile(game / "cursor.tga"));
    // Gives each pixel its own colour without a carry between channels at these sizes: (1, 0) is
    // 0x010203, (1, 1) is 0x040404. The top byte stays 0.
    auto colour = [](int x, int y) {
        return static_cast<std::uint32_t>(x * 0x10203 + y * 0x30201);
    };
    Write("picture", "small.bmp", test_support::Bmp24(7, 5, colour));
    std::vector<std::uint8_t> samples;
    // Nine by six pixels with three samples each make 162 bytes. The ramp wraps at a byte: index
    // 51 gives 255 and index 52 gives 4.
    for (int i = 0; i < 9 * 6 * 3; ++i) samples.push_back(static_cast<std::uint8_t>(i * 5));
    Write("picture", "small.jpg", test_support::EncodeJpeg(9, 6, 3, samples, 80));
    std::vector<std::uint32_t> pixels(6 * 4);
    // The pixel index serves as x with y fixed at 1, so the 24 colours run on across the rows,
    // from 0x030201 upwards.
    for (std::size_t i = 0; i < pixels.size(); ++i) pixels[i] = colour(static_cast<int>(i), 1);
    // This path bypasses Write, so the picture folder must already exist; the Write calls above
    // have made it. The pitch given to the PNG writer is in bytes: 6 pixels of 4 bytes, 24.
    const fs::path png = g_out / "seeds" / "picture" / "small.png";
    std::string error;
    if (!platform::WritePng(png.string(), pixels.data(), 6, 4, 6 * 4, &error)) std::exit(1);
    // The binary form needs 3 x 2 x 3 = 18 sample bytes after the header, which is the length of
    // the string. The comment line in the header is there for the parser to skip.
    Write("picture", "small.ppm", Text("P6\n# comment\n3 2\n255\n" + std::string(18, '\x7F')));
    // The text form, with a maximum of 15 instead of 255, so samples have to be scaled: two
    // pixels, six numbers.
    Write("picture", "ascii.ppm", Text("P3\n2 1\n15\n1 2 3 4 5 6\n"));
}

void CutAndAlphaSeeds(const fs::path& game) {
    Write("cut_file", "cursor.cut", ReadFile(game / "cursor.cut"));
    Bytes cuts(std::begin("QUARLEN_TEX_CUT_"), std::end("QUARLEN_TEX_CUT_") - 1);
    AppendLe32(&cuts, 3);
    // Nine words follow the count of 3. Some hold two 16-bit halves, as in 0x00100020, and
    // 0xFFF0FFF0 has the top bit set in both halves, which reads as -16 twice when taken as
    // signed.
    for (std::uint32_t v : {0u, 0u, 0x00100010u, 0x00100020u, 0u, 0u, 0x00100010u, 0xFFF0FFF0u, 0u})
        AppendLe32(&cuts, v);
    Write("cut_file", "three", cuts);

    Bytes alpha(std::begin("QUARLEN_ALPHA_LF"), std::end("QUARLEN_ALPHA_LF") - 1);
    AppendLe32(&alpha, 5);
    AppendLe32(&alpha, 3);
    // The data must be exactly 5 x 3 = 15 bytes to match the two words before it. The values climb
    // from 0 to 238 and do not wrap.
    for (int i = 0; i < 15; ++i) alpha.push_back(static_cast<std::uint8_t>(i * 17));
    Write("alpha_file", "five_by_three", alpha);
}

void VertexShaderSeeds() {
    // vs.1.1; mov oPos, v0; mov oD0, v1; dp4 r0.x, v0, c4
    const std::uint32_t tokens[] = {0xFFFE0101, 0x00000001, 0xC00F0000, 0x90E40000,
                                    0x00000001, 0xD00F0000, 0x90E40001, 0x00000009,
                                    0x80010000, 0x90E40000, 0xA0E40004, 0x0000FFFF};
    // Twelve tokens make 48 bytes: the version, two movs of three tokens, a dp4 of four and the
    // end token.
    Bytes shader;
    for (std::uint32_t t : tokens) AppendLe32(&shader, t);
    Write("vertex_shader", "mov_dp4", shader);
}

void SystemScriptSeeds(const fs::path& game) {
    // A message window reading the input itself as its story, with the story command set.
    Write("system_script", "story_of_itself",
          Assemble("'E' \"fuzz.bin\", 0, 0\n yield 5\n 'P' 1\n 'T' \"text\"\n yield 5\n",
                   "story"));
    // Here the image goes in without a mode byte, unlike the code_file seeds, because the
    // system-script target loads its input directly as code.
    Write("system_script", "BaseSys.bin", ReadFile(game / "BaseSys.bin"));
    Write("system_script", "core", Assemble(kCoreScript, "core"));
    // One script that goes through many commands, with yields between them so that the frames get
    // a chance to run. The data words stand after the last yield: consts supplies the two words
    // 'K' asks for, and record the eight words 't' is pointed at. The name fuzz.bin is the one the
    // target saves its own input under, so 'G' reads this very image.
    Write("system_script", "commands",
          Assemble(
              "'i' 64, 64\n '=' 3\n 'A' 2\n '?' 3, 0\n 'K' 2, consts\n 'W' 0, 0, 0, 64, 32, 16\n"
              "'X' 0, 0, \"やあ\", 255, 0, 0, 7\n '|' \"cursor.tga\", 2\n '}' \"cursor.cut\", 2\n"
              "'l' 0, \"none.png\"\n 'j'\n 'n' 128\n 'o' 0, 3\n yield 6\n 'r' 0, 9, 9, 9\n"
              "'s' 0, 200, 2\n yield 7\n 't' 1, 10, 20, record\n 'w' -1\n yield 10\n"
              "'G' \"fuzz.bin\", 3\n yield 5\n consts:\n .word 640, 480\n record:\n"
              ".word 0, 0, 0, 32, 32, 2, 1, 0\n",
              "commands"));
}

void MapAndAnimationSeeds() {
    Bytes map(std::begin("QUARLEN_MAP_ATB_"), std::end("QUARLEN_MAP_ATB_") - 1);
    // The sizes 4, 3 and 2 multiply to the 24 bytes that follow. The values repeat every five
    // bytes, which fits neither 4 nor 12, so neighbouring runs of four start differently (0, 4, 3,
    // 2, 1, 0) and a wrong stride gives other values.
    for (std::uint32_t v : {4u, 3u, 2u}) AppendLe32(&map, v);
    for (int i = 0; i < 24; ++i) map.push_back(static_cast<std::uint8_t>(i % 5));
    Write("map_attribute", "two_layers", map);

    scene3d_test::AnimeContents spec;
    D3DXMATRIX identity;
    D3DXMatrixIdentity(&identity);
    // Two offset matrices, indices 0 and 1. The arm's bone 1 is the last valid index, while the
    // root's -1 lies outside the list.
    spec.offsets = {identity, identity};
    spec.root.track = 0;
    spec.root.bone = -1;
    spec.root.name = "root";
    spec.root.local = identity;
    scene3d_test::NodeContents arm;
    arm.track = 1;
    arm.bone = 1;
    arm.name = "arm";
    // The node is copied into the tree, so the arm has to be filled in before this line. Its local
    // matrix is left at the default.
    spec.root.children.push_back(arm);
    AnimeKey turned;
    // A quarter turn about the y axis: the half angle is 45 degrees, whose sine and cosine are
    // both about 0.7071.
    turned.rotation = D3DXQUATERNION(0, 0.7071f, 0, 0.7071f);
    turned.translation = D3DXVECTOR3(1, 2, 3);
    // Three frames, each with one key per track in track order: root first, then arm. Both turn in
    // the second frame and only the arm stays turned in the third. A new track needs a key in
    // every frame.
    spec.frames = {{AnimeKey{}, AnimeKey{}}, {turned, turned}, {AnimeKey{}, turned}};
    Write("animation", "two_tracks", scene3d_test::AnimeWriter(spec).Bytes());
}

void SoundSeeds() {
    gamesound::PcmClip stereo;
    // 800 samples, 400 for each channel. The product leaves the 16-bit range from index 338 on
    // (32786 is stored as -32750), which gives a sawtooth with hard jumps.
    for (int i = 0; i < 2 * 400; ++i) stereo.samples.push_back(static_cast<std::int16_t>(i * 97));
    gamesound::PcmClip mono;
    mono.rate = 11025;
    mono.channels = 1;
    // The squares wrap too, first at 182 (33124 becomes -32412), so the tone rises in pitch as it
    // goes on.
    for (int i = 0; i < 600; ++i) mono.samples.push_back(static_cast<std::int16_t>(i * i));
    Write("wave", "stereo16", gamesound::WaveBytes(stereo));
    Write("wave", "mono8", gamesound::WaveBytes(mono, 8));
    Write("ogg", "stereo", gamesound::OggVorbisBytes(stereo, 0.0f));
    Write("ogg", "mono", gamesound::OggVorbisBytes(mono, 0.0f));
}

// Records at the image's first words, as the control-record target reads them: an animated
// button with its programs, a button, a picture and a gauge over a configuration integer.
void ControlRecordSeeds() {
    // The record points at its two programs by label. The last word of glow is glow's own label,
    // so that program leads back to itself.
    Write("control_record", "animated_button",
          Assemble(".word 8, 5, 2, 200, 36, glow, glow, press, 0\n"
                   "glow:\n .word 7, 0xFF0000, 0, 1, 1, 24, 3, 0, 2, 1, 24, 3, 2, glow\n"
                   "press:\n .word 0, 3, 4, 1, 3\n",
                   "animated_button"));
    // Two records back to back, nine words and then six.
    Write("control_record", "button_and_picture",
          Assemble(".word 0, 5, 2, 64, 32, 0, 1, 2, 0\n .word 3, 6, 2, 0, 0, 1\n", "button"));
    // This one begins with code: the 'e' command and a yield stand before the record's words.
    Write("control_record", "gauge",
          Assemble("'e' \"Volume\", 4, 70\n yield 5\n"
                   ".word 5, 5, 2, 0, 0, 0, 4, 10, 3, 4, 218\n",
                   "gauge"));
}

// A chunk's data: its record without the record header.
Bytes ChunkData(SaveChunk& object) {
    // The name has to be set before this call, since its length is part of what is cut off: 13
    // characters for AVGVCPManager on top of the fixed header. The minimum keeps the start inside
    // the record if it is shorter than that. A byte 0 then goes in front to select the kind of
    // object; the caller overwrites it for another kind.
    Bytes record(object.TotalSize());
    object.WriteRecord(record.data());
    const std::size_t header = SaveChunk::kRecordHeaderSize + object.GetName().size();
    Bytes data(record.begin() + static_cast<std::ptrdiff_t>(std::min(header, record.size())),
               record.end());
    data.insert(data.begin(), 0);
    return data;
}

void GameStateSeeds() {
    // The count comes before AllocVariables, which takes no size of its own. The loop below writes
    // up to index 510 and must stay within this count.
    SetGameVariableCount(512);
    NovelFileMgrInfo story;
    story.SetName("NovelFileMgrInfo");
    story.AllocVariables();
    for (int i = 0; i < 512; i += 5) story.GameVariables()[i] = i * 3;
    Write("game_state", "story", ChunkData(story));
    AVGVCPManager scene;
    scene.SetName("AVGVCPManager");
    scene.RecordMedia(0, 0, "dawn.tga");
    scene.RecordMedia(1, 1, "cursor.tga");
    scene.ShowCharacter(1);
    scene.SetCharacterPos(1, 120, 40);
    Bytes data = ChunkData(scene);
    // Replaces the 0 that ChunkData put in front, so this seed is read as a scene and not as a
    // story.
    data[0] = 1;
    Write("game_state", "scene", data);
}

// Scripts kept as sources: each reproduces a fault the fuzzing found.
void AssembleReproducers(const fs::path& sources) {
    // A missing folder is no error: there are then simply no reproducers to build.
    if (!fs::is_directory(sources)) return;
    for (const auto& target : fs::directory_iterator(sources)) {
        if (!target.is_directory()) continue;
        const fs::path out = g_out / "reproducers" / target.path().filename();
        fs::create_directories(out);
        for (const auto& file : fs::directory_iterator(target.path())) {
            // Only .vcs sources count. The output takes the name without the extension, so a.vcs
            // becomes the input file a in the folder of its target.
            if (file.path().extension() != ".vcs") continue;
            const Bytes source = ReadFile(file.path());
            Bytes image = Assemble(std::string(source.begin(), source.end()),
                                   file.path().filename().string());
            // The code-file target reads a mode byte first: 0 runs the file from its start.
            if (target.path().filename() == "code_file") image.insert(image.begin(), 0);
            std::ofstream(out / file.path().stem(), std::ios::binary)
                .write(reinterpret_cast<const char*>(image.data()),
                       static_cast<std::streamsize>(image.size()));
        }
    }
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 4) {
        std::fprintf(stderr, "usage: fuzz_seeds OUT GAME_DATA REPRODUCER_SOURCES\n");
        return 2;
    }
    g_out = argv[1];
    const fs::path game = argv[2];
    // Old output goes first, so a seed that is no longer made does not linger. Only these two
    // folders under OUT are removed, and it is no error if they do not exist yet.
    fs::remove_all(g_out / "seeds");
    fs::remove_all(g_out / "reproducers");
    // Set before the first Assemble call, which comes in LzssSeeds, so all the script images are
    // made with the same key in force.
    SetVCPStringKey(data_keys::kScriptStringKey);
    LzssSeeds();
    ArchiveSeeds(game);
    CodeFileSeeds(game);
    StoreSeeds();
    PictureSeeds(game);
    CutAndAlphaSeeds(game);
    VertexShaderSeeds();
    SystemScriptSeeds(game);
    MapAndAnimationSeeds();
    SoundSeeds();
    ControlRecordSeeds();
    GameStateSeeds();
    AssembleReproducers(argv[3]);
    return 0;
}
