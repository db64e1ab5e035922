#include "frame/text_log.h"

#include "archive/paths.h"
#include "frame/singleton_holder.h"
#include "platform/win_file.h"

namespace {

constexpr char kLogFileName[] = "log.txt";

SingletonHolder<TextLog> log_holder;

std::string LogPath() {
    return CombinePath(BaseDirectory, kLogFileName);
}

}  // namespace

TextLog::TextLog() : path_(LogPath()) {}

TextLog::~TextLog() {
    if (entries_.empty()) return;
    const std::string rule(60, '-');
    std::string text;
    for (const std::string& entry : entries_) text += rule + "\n" + entry + "\n";
    text += rule + "\n";
    HANDLE file = CreateFileA(path_.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                              FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) return;
    DWORD written = 0;
    WriteFile(file, text.data(), static_cast<DWORD>(text.size()), &written, nullptr);
    CloseHandle(file);
}

void TextLog::DeleteLogFile() {
    // The game's folder is known for certain now (a host may have moved it since the log was
    // made); the log keeps it for the end.
    const std::string path = LogPath();
    if (TextLog* log = GetLog()) log->path_ = path;
    DeleteFileA(path.c_str());
}

TextLog* GetLog() {
    return log_holder.Get();
}
