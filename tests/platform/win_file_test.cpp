/*
 * Exercises the Win32 file, search, time and module-name calls against real files on the host. The
 * fixture makes a temporary folder and sets up or inspects files there through the host's own
 * UTF-8 paths, while the calls under test get the same files as CP932 paths on drive Z. A mistake
 * in path mapping, letter case or encoding therefore shows up as a difference between the two
 * views. Time zone and module folder are process-wide, so the tests that change them put them
 * back.
 */
#include "platform/win_file.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "platform/files/windows_path.h"
#include "platform/host_seam_files.h"
#include "platform/win_error.h"
#include "platform/win_module.h"

namespace {

namespace fs = std::filesystem;

// A private folder, removed at the end; Win() gives the Windows form of a path inside it.
class WinFileTest : public ::testing::Test {
  protected:
    // mkdtemp writes the final name over the X characters, so the pattern has to be a writable
    // array and not a pointer to a literal.
    void SetUp() override {
        char pattern[] = "/tmp/velmora_win_file_XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        root_ = pattern;
    }
    void TearDown() override { fs::remove_all(root_); }

    // Turns the root's slashes into backslashes behind the drive letter: root /tmp/d and name
    // a.bin give Z:\tmp\d\a.bin. The name is appended as it is, so callers pass CP932 bytes here
    // but UTF-8 to Put and Get.
    std::string Win(const std::string& relative_cp932) const {
        std::string out = "Z:";
        for (char c : root_) out += c == '/' ? '\\' : c;
        return out + "\\" + relative_cp932;
    }
    // Creates missing parent folders and replaces earlier contents. The stream is a temporary, so
    // the file is flushed and closed when the statement ends, before a test opens it.
    void Put(const std::string& relative_utf8, const std::string& bytes) const {
        fs::create_directories((fs::path(root_) / relative_utf8).parent_path());
        std::ofstream(fs::path(root_) / relative_utf8, std::ios::binary) << bytes;
    }
    // A missing file reads as an empty string, so tests for absence use fs::exists instead.
    std::string Get(const std::string& relative_utf8) const {
        std::ifstream in(fs::path(root_) / relative_utf8, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), {});
    }

    std::string root_;
};

HANDLE OpenForReading(const std::string& path) {
    return CreateFileA(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                       FILE_ATTRIBUTE_NORMAL, nullptr);
}

HANDLE CreateForWriting(const std::string& path) {
    return CreateFileA(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                       FILE_ATTRIBUTE_NORMAL, nullptr);
}

TEST_F(WinFileTest, WritesSeeksAndReadsThroughTheZDrive) {
    // 表 is 0x95 0x5C: its trail byte must not split the name.
    const std::string name = "\x95\x5C.bin";
    HANDLE out = CreateForWriting(Win(name));
    ASSERT_NE(out, INVALID_HANDLE_VALUE);
    DWORD written = 0;
    ASSERT_TRUE(WriteFile(out, "hello world", 11, &written, nullptr));
    EXPECT_EQ(written, 11u);
    DWORD dummy = 0;
    // The handle was created with GENERIC_WRITE alone.
    EXPECT_FALSE(ReadFile(out, &dummy, 1, &dummy, nullptr));  // not opened for reading
    EXPECT_TRUE(FlushFileBuffers(out));
    EXPECT_TRUE(CloseHandle(out));
    EXPECT_EQ(Get("表.bin"), "hello world");

    HANDLE in = OpenForReading(Win(name));
    ASSERT_NE(in, INVALID_HANDLE_VALUE);
    // Starts at a value other than zero, to prove that the call writes the high half of the size.
    DWORD high = 99;
    EXPECT_EQ(GetFileSize(in, &high), 11u);
    EXPECT_EQ(high, 0u);
    EXPECT_EQ(SetFilePointer(in, 6, nullptr, FILE_BEGIN), 6u);
    char buffer[16] = {};
    DWORD read = 0;
    ASSERT_TRUE(ReadFile(in, buffer, sizeof buffer, &read, nullptr));
    EXPECT_EQ(read, 5u);  // short at the end of the file
    EXPECT_EQ(std::string(buffer, read), "world");
    // In this 11-byte file, 5 back from the end is 11 - 5 = 6, and 2 back from there is 4. Going
    // 20 back from 4 would give -16, so that move must fail.
    EXPECT_EQ(SetFilePointer(in, -5, nullptr, FILE_END), 6u);
    EXPECT_EQ(SetFilePointer(in, -2, nullptr, FILE_CURRENT), 4u);
    EXPECT_EQ(SetFilePointer(in, -20, nullptr, FILE_CURRENT), INVALID_SET_FILE_POINTER);
    EXPECT_FALSE(WriteFile(in, "x", 1, &written, nullptr));  // not opened for writing
    EXPECT_TRUE(CloseHandle(in));
    EXPECT_FALSE(CloseHandle(INVALID_HANDLE_VALUE));
    EXPECT_FALSE(CloseHandle(nullptr));
}

TEST_F(WinFileTest, ResolvesLetterCaseComponentByComponent) {
    Put("Data/Sub/File.BIN", "abc");
    // Both separators are mixed with wrong letter case in each component, so folders as well as
    // the file name have to be looked up.
    HANDLE in = OpenForReading(Win("data\\SUB/file.bin"));
    ASSERT_NE(in, INVALID_HANDLE_VALUE);
    CloseHandle(in);
    // Writing to another spelling replaces the existing file instead of adding one.
    HANDLE out = CreateForWriting(Win("DATA\\sub\\FILE.bin"));
    ASSERT_NE(out, INVALID_HANDLE_VALUE);
    WriteFile(out, "xyz", 3, nullptr, nullptr);
    CloseHandle(out);
    EXPECT_EQ(Get("Data/Sub/File.BIN"), "xyz");
    // On a case-sensitive host a second spelling would be a second entry, so the count has to stay
    // at 1.
    EXPECT_EQ(std::distance(fs::directory_iterator(fs::path(root_) / "Data/Sub"),
                            fs::directory_iterator()),
              1);
    // A new file in a folder spelt another way lands in the existing folder.
    out = CreateForWriting(Win("data\\new.txt"));
    ASSERT_NE(out, INVALID_HANDLE_VALUE);
    CloseHandle(out);
    EXPECT_TRUE(fs::exists(fs::path(root_) / "Data/new.txt"));
}

TEST_F(WinFileTest, OnlyRegularFilesOpen) {
    fs::create_directories(fs::path(root_) / "folder");
    // Opening a FIFO for reading normally blocks until a writer appears. The calls below must
    // refuse it without waiting, or the test would hang.
    ASSERT_EQ(mkfifo((root_ + "/pipe").c_str(), 0600), 0);
    const char* refused[] = {"folder", "pipe", "missing.bin", "folder\\missing.bin"};
    for (const char* name : refused) {
        // Cleared on each pass, so an error left by the previous name cannot satisfy the check.
        SetLastError(ERROR_SUCCESS);
        EXPECT_EQ(OpenForReading(Win(name)), INVALID_HANDLE_VALUE) << name;
        EXPECT_NE(GetLastError(), ERROR_SUCCESS) << name;
        EXPECT_EQ(platform::OpenFileStream(Win(name).c_str(), "rb"), nullptr) << name;
    }
    EXPECT_EQ(OpenForReading("D:\\anything.bin"), INVALID_HANDLE_VALUE);
    // 99 is not one of the defined creation dispositions.
    EXPECT_EQ(CreateFileA(Win("x").c_str(), GENERIC_READ, 0, nullptr, 99, 0, nullptr),
              INVALID_HANDLE_VALUE);
    // CREATE_NEW refuses an existing file.
    Put("old.bin", "1");
    // OLD.bin has to find old.bin despite the letter case; otherwise CREATE_NEW would add a second
    // file.
    EXPECT_EQ(
        CreateFileA(Win("OLD.bin").c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW, 0, nullptr),
        INVALID_HANDLE_VALUE);
}

TEST_F(WinFileTest, FileStreamsUseTheSameMapping) {
    Put("Music/Theme.OGG", "OggS");
    // The stream opener must resolve folder and file case just as CreateFileA does.
    std::FILE* f = platform::OpenFileStream(Win("music\\theme.ogg").c_str(), "rb");
    ASSERT_NE(f, nullptr);
    char buffer[4];
    EXPECT_EQ(std::fread(buffer, 1, 4, f), 4u);
    std::fclose(f);
}

TEST_F(WinFileTest, SearchReturnsRegularFilesSortedIgnoringCase) {
    // The last name is 表 in UTF-8, and the search must return it as the CP932 bytes 0x95 0x5C.
    // c.txt fails the pattern, and dir.adf below matches it but is a folder.
    for (const char* name : {"b.adf", "A.ADF", "c.txt", "_z.Adf", "\xE8\xA1\xA8.adf"})
        Put(name, "x");
    fs::create_directories(fs::path(root_) / "dir.adf");
    WIN32_FIND_DATAA data;
    HANDLE search = FindFirstFileA(Win("*.adf").c_str(), &data);
    ASSERT_NE(search, INVALID_HANDLE_VALUE);
    // FindFirstFileA already delivers the first match, so the list starts with it and the loop
    // adds the rest.
    std::vector<std::string> names{data.cFileName};
    EXPECT_EQ(data.nFileSizeLow, 1u);
    while (FindNextFileA(search, &data)) names.push_back(data.cFileName);
    // FindNextFileA returns false for the end and for a failure alike; the error code tells them
    // apart. It is read before FindClose can change it.
    EXPECT_EQ(GetLastError(), ERROR_NO_MORE_FILES);
    EXPECT_TRUE(FindClose(search));
    // Upper-cased as NTFS compares them: '_' comes after the letters.
    const std::vector<std::string> expected = {"A.ADF", "b.adf", "_z.Adf", "\x95\x5C.adf"};
    EXPECT_EQ(names, expected);

    EXPECT_EQ(FindFirstFileA(Win("*.zip").c_str(), &data), INVALID_HANDLE_VALUE);
    EXPECT_EQ(FindFirstFileA(Win("nowhere\\*.adf").c_str(), &data), INVALID_HANDLE_VALUE);
}

TEST(WindowsPath, Wildcards) {
    struct Case {
        const char* pattern;
        const char* name;
        bool matches;
    };
    // The a?c name is split into two literals because the final c would otherwise be read as
    // another digit of the hex escape.
    const Case cases[] = {
        {"*.adf", "data.adf", true},
        {"*.adf", "DATA.ADF", true},
        {"*.adf", "data.adf2", false},
        {"*.adf", ".adf", true},
        {"a?c", "abc", true},
        {"a?c", "ac", false},
        {"a?c",
         "a\x95\x5C"
         "c",
         true},  // '?' takes a whole double-byte character
        {"*", "", true},
        {"a*b*c", "aXbYbZc", true},
        {"a*b*c", "aXbYbZ", false},
        {"\x82\x60*", "\x82\x60x", true},
        {"\x82\x60", "\x82\x41", false},  // trail bytes are not case-folded
    };
    for (const Case& c : cases) {
        EXPECT_EQ(platform::MatchesWildcard(c.pattern, c.name), c.matches)
            << c.pattern << " / " << c.name;
    }
    // The 0x5C inside 表 belongs to the character and must not become a slash, while the separators
    // around it must.
    EXPECT_EQ(platform::MapWindowsPath("Z:\\a\\\x95\x5C\\b"), "/a/表/b");
    // The drive letter may be lower case, and a doubled separator collapses into one.
    EXPECT_EQ(platform::MapWindowsPath("z:/a//b"), "/a/b");
    EXPECT_EQ(platform::MapWindowsPath("rel\\x"), "rel/x");
    EXPECT_EQ(platform::MapWindowsPath("C:\\x"), "");
}

TEST_F(WinFileTest, DeletesAndMovesFiles) {
    Put("a.tmp", "new");
    Put("a.sav", "old");
    EXPECT_FALSE(MoveFileExA(Win("a.tmp").c_str(), Win("a.sav").c_str(), 0));
    EXPECT_EQ(GetLastError(), ERROR_ALREADY_EXISTS);
    // A.SAV must find the existing a.sav and replace its contents under the old spelling, which
    // the read below confirms.
    EXPECT_TRUE(MoveFileExA(Win("a.tmp").c_str(), Win("A.SAV").c_str(),
                            MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH));
    EXPECT_EQ(Get("a.sav"), "new");
    EXPECT_FALSE(fs::exists(fs::path(root_) / "a.tmp"));
    // The source is gone after the first move, so a free target name does not help.
    EXPECT_FALSE(MoveFileExA(Win("a.tmp").c_str(), Win("b.sav").c_str(), 0));

    EXPECT_TRUE(DeleteFileA(Win("A.sav").c_str()));
    EXPECT_FALSE(fs::exists(fs::path(root_) / "a.sav"));
    EXPECT_FALSE(DeleteFileA(Win("a.sav").c_str()));
    fs::create_directories(fs::path(root_) / "keep");
    // DeleteFileA removes files; a folder has to be refused and left in place.
    EXPECT_FALSE(DeleteFileA(Win("keep").c_str()));
    EXPECT_TRUE(fs::exists(fs::path(root_) / "keep"));
}

// Restores TZ when a test changes it.
class ScopedTimeZone {
  public:
    explicit ScopedTimeZone(const char* zone) {
        // Copied into a string before setenv, which may invalidate the pointer that getenv
        // returned.
        if (const char* old = std::getenv("TZ")) old_ = old;
        setenv("TZ", zone, 1);
        // Makes the C library take up the new TZ for later local-time conversions.
        tzset();
    }
    ~ScopedTimeZone() {
        // old_ stays empty when TZ was not set, and then the variable is removed again.
        if (old_.empty()) {
            unsetenv("TZ");
        } else {
            setenv("TZ", old_.c_str(), 1);
        }
        tzset();
    }

  private:
    std::string old_;
};

TEST_F(WinFileTest, ModificationTimeInLocalTime) {
    Put("save_001.sav", "x");
    // 2024-02-29 23:30:15.250 UTC, a Thursday.
    const timespec times[2] = {{1709249415, 250000000}, {1709249415, 250000000}};
    // The two entries are access and modification time; both get the same value.
    ASSERT_EQ(utimensat(AT_FDCWD, (root_ + "/save_001.sav").c_str(), times, 0), 0);
    HANDLE file = OpenForReading(Win("save_001.sav"));
    ASSERT_NE(file, INVALID_HANDLE_VALUE);
    FILETIME written{};
    ASSERT_TRUE(GetFileTime(file, nullptr, nullptr, &written));
    CloseHandle(file);

    struct Zone {
        const char* tz;
        WORD year, month, day, day_of_week, hour;
    };
    // POSIX zone strings count west of UTC as positive, so JST-9 is nine hours ahead. 23:30 on
    // Thursday 29 February becomes 08:30 on Friday 1 March, which moves hour, day, weekday and
    // month at once.
    const Zone zones[] = {{"UTC", 2024, 2, 29, 4, 23}, {"JST-9", 2024, 3, 1, 5, 8}};
    for (const Zone& z : zones) {
        // Lives for one pass of the loop, so TZ is restored before the next zone is set.
        ScopedTimeZone zone(z.tz);
        FILETIME local{};
        SYSTEMTIME st{};
        ASSERT_TRUE(FileTimeToLocalFileTime(&written, &local));
        ASSERT_TRUE(FileTimeToSystemTime(&local, &st));
        EXPECT_EQ(st.wYear, z.year) << z.tz;
        EXPECT_EQ(st.wMonth, z.month) << z.tz;
        EXPECT_EQ(st.wDay, z.day) << z.tz;
        EXPECT_EQ(st.wDayOfWeek, z.day_of_week) << z.tz;
        EXPECT_EQ(st.wHour, z.hour) << z.tz;
        EXPECT_EQ(st.wMinute, 30) << z.tz;
        EXPECT_EQ(st.wSecond, 15) << z.tz;
        EXPECT_EQ(st.wMilliseconds, 250) << z.tz;
    }
    // FILETIME counts 100 ns steps from 1 January 1601, a Monday, so zero must give that day.
    const FILETIME epoch1601{0, 0};
    SYSTEMTIME st{};
    ASSERT_TRUE(FileTimeToSystemTime(&epoch1601, &st));
    EXPECT_EQ(st.wYear, 1601);
    EXPECT_EQ(st.wMonth, 1);
    EXPECT_EQ(st.wDay, 1);
    EXPECT_EQ(st.wDayOfWeek, 1);
    // The top bit of the high half makes the count 2^63, beyond what the conversion accepts.
    const FILETIME too_big{0, 0x80000000u};
    EXPECT_FALSE(FileTimeToSystemTime(&too_big, &st));
}

// At namespace scope, so the listener can count without capturing anything.
int g_module_path_changes = 0;

TEST(WinModule, ReportsTheExecutableOnTheZDrive) {
    char path[512];
    const DWORD length = GetModuleFileNameA(nullptr, path, sizeof path);
    ASSERT_GT(length, 3u);
    const std::string real(path, length);
    EXPECT_EQ(real.substr(0, 3), "Z:\\");
    // Ties the test to the executable's name; renaming the test program means changing it here and
    // below.
    EXPECT_EQ(real.substr(real.rfind('\\') + 1), "test_platform");

    // Truncation keeps the terminator and reports the buffer size.
    char small[4];
    // The buffer holds three characters and the terminator, yet the result is 4, not 3. A result
    // equal to the buffer size is how a caller notices truncation.
    EXPECT_EQ(GetModuleFileNameA(nullptr, small, sizeof small), 4u);
    EXPECT_EQ(std::string(small), "Z:\\");

    platform::SetModulePathListener([] { ++g_module_path_changes; });
    platform::SetHostExecutableFolder("/srv/\xE8\xA1\xA8");
    EXPECT_EQ(g_module_path_changes, 1);
    const DWORD moved = GetModuleFileNameA(nullptr, path, sizeof path);
    // The host folder is given in UTF-8 and comes back in CP932, with the executable's name kept.
    EXPECT_EQ(std::string(path, moved), "Z:\\srv\\\x95\x5C\\test_platform");
    // An empty folder brings back the real path, as the last check confirms by its length. The
    // listener is removed too, so it does not count changes made by later tests.
    platform::SetHostExecutableFolder("");
    platform::SetModulePathListener(nullptr);
    EXPECT_EQ(GetModuleFileNameA(nullptr, path, sizeof path), length);
}

}  // namespace
