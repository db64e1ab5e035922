/*
 * Runs a child process with fork and execve, sends its standard output and error to files, and
 * reads those back once it has ended. A Program is constructed, started, then polled: Running
 * reaps the child and stores its status, and Wait and WaitUntilCatching both loop on it. Run
 * chains these steps for callers that just need the result, and the Program destructor kills
 * whatever outlives its caller. The ScratchFolder objects hold the programs' files and must
 * outlive the programs that use them.
 */
#include "program_runner.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <thread>

extern char** environ;

namespace e2e {

namespace {

std::string ReadFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

}  // namespace

// mkdtemp replaces the X's in place, so pattern holds the real name afterwards. On failure path_
// stays empty, which the destructor takes as nothing to delete.
ScratchFolder::ScratchFolder() {
    std::string pattern = std::filesystem::temp_directory_path().string() + "/velmora_e2e_XXXXXX";
    if (mkdtemp(pattern.data())) path_ = pattern;
}

ScratchFolder::~ScratchFolder() {
    std::error_code ignored;
    if (!path_.empty()) std::filesystem::remove_all(path_, ignored);
}

void ScratchFolder::Write(const std::string& name, const std::string& bytes) const {
    std::ofstream(File(name), std::ios::binary) << bytes;
}

std::string ScratchFolder::Read(const std::string& name) const {
    return ReadFile(File(name));
}

bool ScratchFolder::Exists(const std::string& name) const {
    return std::filesystem::exists(File(name));
}

Program::Program(std::string path, std::vector<std::string> args, std::vector<std::string> env,
                 std::string temp_folder)
    : path_(std::move(path)), args_(std::move(args)), env_(std::move(env)) {
    // The process id keeps parallel test processes apart and the serial keeps runs within one
    // process apart, as in run4711_1.out and run4711_2.out, so several programs can share a temp
    // folder.
    static int serial = 0;
    std::string stem =
        temp_folder + "/run" + std::to_string(getpid()) + "_" + std::to_string(++serial);
    out_file_ = stem + ".out";
    err_file_ = stem + ".err";
    // These defaults go in front because Start applies entries in order and a later one replaces
    // an earlier one of the same name: the caller can still override them.
    env_.insert(env_.begin(), "TMPDIR=" + temp_folder);
    env_.insert(env_.begin(), "XDG_RUNTIME_DIR=");
}

Program::~Program() {
    // Once the child is reaped its id may belong to another process, so it must not be signalled
    // again. The waitpid after the kill keeps a zombie from staying behind.
    if (pid_ > 0 && !reaped_) {
        kill(pid_, SIGKILL);
        waitpid(pid_, &status_, 0);
    }
}

bool Program::Start() {
    std::vector<std::string> environment;
    for (char** e = environ; *e; ++e) environment.push_back(*e);
    for (const std::string& entry : env_) {
        // The name keeps its '=', so "PATH=" does not also remove "PATHEXT=...". An entry such as
        // "DISPLAY=" leaves the variable set but empty.
        std::string name = entry.substr(0, entry.find('=') + 1);
        std::erase_if(environment, [&](const std::string& e) { return e.rfind(name, 0) == 0; });
        environment.push_back(entry);
    }
    // argv and envp point into path_, args_ and environment, which must not change from here until
    // execve. Building them before the fork leaves the child with system calls only.
    std::vector<char*> argv{path_.data()};
    for (std::string& a : args_) argv.push_back(a.data());
    argv.push_back(nullptr);
    std::vector<char*> envp;
    for (std::string& e : environment) envp.push_back(e.data());
    envp.push_back(nullptr);

    pid_ = fork();
    if (pid_ < 0) return false;
    if (pid_ == 0) {
        int out = open(out_file_.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        int err = open(err_file_.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        dup2(out, 1);
        dup2(err, 2);
        execve(path_.c_str(), argv.data(), envp.data());
        // Reached only when execve fails. _exit skips the exit handlers and stream buffers copied
        // from the test process; Start has returned true by then, so the failure shows up as exit
        // code 127.
        _exit(127);
    }
    return true;
}

bool Program::Running() {
    if (reaped_) return false;
    // WNOHANG makes waitpid return 0 while the child still runs. A child can be reaped just once,
    // so reaped_ answers all later calls.
    pid_t done = waitpid(pid_, &status_, WNOHANG);
    if (done == pid_) reaped_ = true;
    return !reaped_;
}

bool Program::WaitUntilCatching(int signal_number, int timeout_ms) {
    const std::string status_file = "/proc/" + std::to_string(pid_) + "/status";
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeout_ms);
    while (Running()) {
        std::istringstream status(ReadFile(status_file));
        for (std::string line; std::getline(status, line);) {
            if (line.rfind("SigCgt:", 0) != 0) continue;
            // SigCgt is a hexadecimal mask in which signal n has bit n - 1: SIGTERM, 15, is caught
            // when 0x4000 is set.
            const unsigned long long caught = std::stoull(line.substr(7), nullptr, 16);
            if (caught & (1ULL << (signal_number - 1))) return true;
        }
        if (std::chrono::steady_clock::now() > deadline) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return false;
}

void Program::Signal(int signal_number) {
    kill(pid_, signal_number);
}

bool Program::Wait(int timeout_ms, ProgramResult* result) {
    auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeout_ms);
    while (Running()) {
        // On a timeout the result is untouched and the program goes on running, so the caller may
        // signal it and wait again.
        if (std::chrono::steady_clock::now() > deadline) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    // A child ended by SIGKILL, 9, gives 137, as in a shell.
    result->exit_code = WIFEXITED(status_) ? WEXITSTATUS(status_) : 128 + WTERMSIG(status_);
    result->out = ReadFile(out_file_);
    result->err = ReadFile(err_file_);
    return true;
}

ProgramResult Run(const std::string& path, const std::vector<std::string>& args,
                  const std::vector<std::string>& env, const std::string& temp_folder,
                  int timeout_ms) {
    Program program(path, args, env, temp_folder);
    ProgramResult result;
    // A failed fork leaves the default -1, which tells it apart from a timeout.
    if (program.Start() && !program.Wait(timeout_ms, &result)) result.exit_code = -2;  // hung
    return result;
}

std::string BuiltProgram(const std::string& name) {
    return std::string(VELMORA_BIN_DIR) + "/" + name;
}

std::string InstallProgram(const std::string& name, const ScratchFolder& folder) {
    std::string target = folder.File(name);
    std::filesystem::copy_file(BuiltProgram(name), target,
                               std::filesystem::copy_options::overwrite_existing);
    return target;
}

void MakeArchive(const ScratchFolder& folder, const std::string& archive_name) {
    folder.Write("readme.txt", "a tiny archive entry\n");
    ProgramResult packed =
        Run(BuiltProgram("adfpack"),
            {"pack", folder.File(archive_name), "readme.txt=" + folder.File("readme.txt")}, {},
            folder.Path());
    std::filesystem::remove(folder.File("readme.txt"));
    // Without its archive a test would fail later for a misleading reason, so the whole test
    // process stops here.
    if (packed.exit_code != 0) std::abort();
}

}  // namespace e2e
