// Runs the built programs as a player would: in a folder of their own, headless, with their
// standard output and error captured, and with a private temp folder so that the
// single-instance lock of one test never meets another's.
#pragma once

#include <sys/types.h>

#include <string>
#include <vector>

namespace e2e {

struct ProgramResult {
    int exit_code = -1;  // 128 + signal when killed by one
    std::string out;
    std::string err;
};

class ScratchFolder {
  public:
    ScratchFolder();
    ~ScratchFolder();
    const std::string& Path() const { return path_; }
    std::string File(const std::string& name) const { return path_ + "/" + name; }
    void Write(const std::string& name, const std::string& bytes) const;
    std::string Read(const std::string& name) const;
    bool Exists(const std::string& name) const;

  private:
    std::string path_;
};

class Program {
  public:
    // env entries "NAME=value" are added to the test's own environment (and override it).
    Program(std::string path, std::vector<std::string> args, std::vector<std::string> env,
            std::string temp_folder);
    ~Program();
    bool Start();
    // Waits at most timeout_ms; false when it is still running then.
    bool Wait(int timeout_ms, ProgramResult* result);
    bool Running();
    // Waits at most timeout_ms until the program has its own handler for the signal (so that
    // sending it now reaches the program rather than ending it); false when it never does.
    bool WaitUntilCatching(int signal_number, int timeout_ms);
    void Signal(int signal_number);

  private:
    std::string path_;
    std::vector<std::string> args_;
    std::vector<std::string> env_;
    std::string out_file_;
    std::string err_file_;
    pid_t pid_ = -1;
    int status_ = 0;
    bool reaped_ = false;
};

// Start, then wait up to timeout_ms.
ProgramResult Run(const std::string& path, const std::vector<std::string>& args,
                  const std::vector<std::string>& env, const std::string& temp_folder,
                  int timeout_ms = 20000);

// A copy of build/bin/<name> placed in the folder (the game takes its folder from its path).
std::string InstallProgram(const std::string& name, const ScratchFolder& folder);
std::string BuiltProgram(const std::string& name);
// An archive holding one small file, made with our packer.
void MakeArchive(const ScratchFolder& folder, const std::string& archive_name);

}  // namespace e2e
