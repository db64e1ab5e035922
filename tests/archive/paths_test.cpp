#include "archive/paths.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "platform/host_seam_files.h"

namespace {

TEST(Paths, CombinePath) {
    struct Case {
        const char* base;
        const char* relative;
        const char* expected;
    };
    const Case cases[] = {
        {"D:\\play\\", "", "D:\\play\\"},
        {"D:/play", "", "D:/play"},
        {"D:/play", "data/a.bin", "D:\\play\\data\\a.bin"},
        {"D:\\play\\", "\\\\srv\\x.bin", "\\\\srv\\x.bin"},
        {"D:\\play\\", "E:x.bin", "E:x.bin"},
        {"D:\\play\\sub\\", "..\\..\\a.bin", "D:\\a.bin"},
        {"D:\\", "..\\a.bin", "D:\\a.bin"},
        {"D:\\play\\", ".\\.\\a.bin", "D:\\play\\a.bin"},
        {"D:\\play\\", "\\a.bin", "D:\\play\\a.bin"},
        {"D:\\play\\sub\\", "..\\", "D:\\play\\"},
        {"D:\\play\\", ".\\", "D:\\play\\"},
        {"", "a.bin", "\\a.bin"},
        {"D:\\play", "a.bin", "D:\\play\\a.bin"},
        {"D:\\play\\", "../x/y.bin", "D:\\x\\y.bin"},
        // A base ending in a trail byte 0x5C already ends in a backslash byte.
        {"D:\\\x95\x5C", "a.bin",
         "D:\\\x95\x5C"
         "a.bin"},
        // A relative path starting with a double-byte character is joined as it is.
        {"D:\\play\\", "\x95\x5C\\a.bin", "D:\\play\\\x95\x5C\\a.bin"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(CombinePath(c.base, c.relative), c.expected) << c.base << " + " << c.relative;
    }
}

TEST(Paths, ParentDirectory) {
    struct Case {
        const char* path;
        const char* expected;
        int result;
    };
    const Case cases[] = {
        {"D:\\play\\sub\\", "D:\\play\\", 0},
        {"D:\\play\\a.bin", "D:\\play\\", 0},
        {"name", "name\\", 0},
        {"\\\\srv", "\\\\srv\\", 0},
        {"\\\\srv\\share\\x", "\\\\srv\\share\\", 0},
        {"D:/play/sub/", "D:/play/", 0},
        {"D:\\", "D:\\", 1},
        {"\\\\srv\\share\\", "\\\\srv\\share\\", 1},
        {"a\\", "a\\", 1},
        {"\\\\", "\\\\", 1},
        {"", "", 1},
        {"D:\\a\x95\x5C"
         "b",
         "D:\\", 0},                          // the trail byte is not a separator
        {"D:\\\x95\x5C", "D:\\\x95\x5C", 1},  // but a last byte 0x5C ends a directory
    };
    for (const Case& c : cases) {
        std::string path = c.path;
        EXPECT_EQ(ParentDirectory(&path), c.result) << c.path;
        EXPECT_EQ(path, c.expected) << c.path;
    }
}

TEST(Paths, ExtensionsDirectoriesAndSlashes) {
    const std::pair<const char*, const char*> extensions[] = {
        {"a.b.ogg", "ogg"}, {".wav", "wav"}, {"voice", "voice"}, {"x", ""}, {"a.", ""}, {"", ""}};
    for (const auto& [path, extension] : extensions) EXPECT_EQ(GetExtension(path), extension);

    const std::pair<const char*, const char*> directories[] = {
        {"a\\b\\c", "a\\b\\"},
        {"\\a", "\\a"},
        {"a/b", "a/b"},
        {"a\\\x95\x5C", "a\\"},
        {"\x95\x5C"
         "b",
         "\x95\x5C"
         "b"},
        {"Z:\\g\\velmora", "Z:\\g\\"},
    };
    for (const auto& [path, directory] : directories) EXPECT_EQ(DirectoryOf(path), directory);

    EXPECT_EQ(ToBackslashes("a/b\\c/"), "a\\b\\c\\");
    EXPECT_EQ(ToBackslashes("\x95/x/"), "\x95/x\\");  // a lead byte takes the next byte with it
}

TEST(Paths, BaseDirectoryIsTheExecutablesFolder) {
    ASSERT_GE(BaseDirectory.size(), 4u);
    EXPECT_EQ(BaseDirectory.substr(0, 3), "Z:\\");
    EXPECT_EQ(BaseDirectory.back(), '\\');
    EXPECT_EQ(BaseDirectory.find('/'), std::string::npos);
}

// A folder deeper than a Windows path can be is still the base; an empty base would put the
// configuration file, the log and the archive search at the root of the file system.
TEST(Paths, BaseDirectoryOfADeepFolder) {
    std::string folder = "/tmp";
    for (int i = 0; i < 8; ++i) folder += "/" + std::string(100, static_cast<char>('a' + i));
    platform::SetHostExecutableFolder(folder);
    std::string expected = "Z:" + folder + "/";
    std::replace(expected.begin(), expected.end(), '/', '\\');
    EXPECT_EQ(BaseDirectory, expected);
    platform::SetHostExecutableFolder("");
}

}  // namespace
