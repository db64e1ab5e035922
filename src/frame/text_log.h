// The text log: entries written to "log.txt" in the base directory when the log is destroyed
// at exit, each after a rule of 60 dashes. Nothing in the game adds an entry, so in practice
// the file is only deleted at start. The log keeps the file's path itself: at exit the base
// directory may have been destroyed before it.
#pragma once

#include <string>
#include <vector>

class TextLog {
  public:
    TextLog();
    virtual ~TextLog();

    void Add(const std::string& entry) { entries_.push_back(entry); }

    // Deletes "log.txt" in the base directory; a missing file is no error.
    static void DeleteLogFile();

  private:
    std::string path_;
    std::vector<std::string> entries_;
};

// The log, created on first use.
TextLog* GetLog();
