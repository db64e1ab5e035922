// A private X server for tests of a real X11 window: Xvfb on a display number it picks itself,
// with no window manager, stopped with the test. Tests skip only when Xvfb cannot be started.
#pragma once

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

namespace test_support {

class XvfbServer {
  public:
    // A 1280x1024 screen, 24-bit.
    XvfbServer() {
        int fds[2];
        if (pipe(fds) != 0) return;
        pid_ = fork();
        if (pid_ == 0) {
            close(fds[0]);
            const std::string fd = std::to_string(fds[1]);
            execlp("Xvfb", "Xvfb", "-displayfd", fd.c_str(), "-screen", "0", "1280x1024x24",
                   "-nolisten", "tcp", "-noreset", static_cast<char*>(nullptr));
            _exit(127);
        }
        close(fds[1]);
        if (pid_ < 0) {
            close(fds[0]);
            return;
        }
        // Xvfb writes the display number once it accepts clients; end of file if it failed.
        std::string number;
        char c;
        while (read(fds[0], &c, 1) == 1 && c != '\n') number += c;
        close(fds[0]);
        if (!number.empty()) display_ = ":" + number;
    }
    ~XvfbServer() {
        if (pid_ <= 0) return;
        kill(pid_, SIGTERM);
        waitpid(pid_, nullptr, 0);
    }
    XvfbServer(const XvfbServer&) = delete;
    XvfbServer& operator=(const XvfbServer&) = delete;

    bool Running() const { return !display_.empty(); }
    // ":N", empty when the server did not start.
    const std::string& Display() const { return display_; }

    // What a program needs to use this server, as "NAME=value": the display, and no session
    // bus, which libdbus would otherwise start on the display for each test and leave running.
    std::vector<std::string> Environment() const {
        return {"SDL_VIDEODRIVER=x11", "DISPLAY=" + display_, "DBUS_SESSION_BUS_ADDRESS=disabled:"};
    }
    // The same for this process, before SDL starts.
    void UseInThisProcess() const {
        for (const std::string& entry : Environment()) {
            const std::size_t eq = entry.find('=');
            setenv(entry.substr(0, eq).c_str(), entry.substr(eq + 1).c_str(), 1);
        }
    }

    // Runs a command line with DISPLAY set to this server; its exit status (-1 when it did not
    // exit) and its standard output.
    int Run(const std::string& command, std::string* output) const {
        output->clear();
        std::FILE* pipe = popen(("DISPLAY=" + display_ + " " + command).c_str(), "r");
        if (pipe == nullptr) return -1;
        char buffer[4096];
        while (std::size_t n = std::fread(buffer, 1, sizeof buffer, pipe)) {
            output->append(buffer, n);
        }
        const int status = pclose(pipe);
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }

  private:
    pid_t pid_ = -1;
    std::string display_;
};

// The root window's pixels as 0xRRGGBB, read with xwd; empty when that failed.
struct ScreenShot {
    int width = 0, height = 0;
    std::vector<std::uint32_t> pixels;
    std::uint32_t At(int x, int y) const { return pixels[static_cast<size_t>(y) * width + x]; }
};

inline ScreenShot TakeScreenShot(const XvfbServer& server) {
    ScreenShot shot;
    std::string bytes;
    if (server.Run("xwd -root -silent", &bytes) != 0 || bytes.size() < 100) return shot;
    const auto field = [&](int index) {
        std::uint32_t v = 0;
        for (int i = 0; i < 4; ++i) {
            v = v << 8 | static_cast<unsigned char>(bytes[index * 4 + i]);
        }
        return v;
    };
    // The header is big-endian 32-bit words; colour-map entries of 12 bytes follow it.
    const std::uint32_t header_size = field(0), width = field(4), height = field(5);
    const std::uint32_t byte_order = field(7), bits_per_pixel = field(11);
    const std::uint32_t line = field(12), colours = field(19);
    const std::size_t start = header_size + colours * 12;
    // The server may hand over packed 24-bit pixels as well as 32-bit ones.
    const std::uint32_t step = bits_per_pixel / 8;
    if ((step != 3 && step != 4) || line < width * step ||
        bytes.size() < start + static_cast<std::size_t>(line) * height) {
        return shot;
    }
    shot.width = static_cast<int>(width);
    shot.height = static_cast<int>(height);
    shot.pixels.resize(static_cast<size_t>(width) * height);
    for (std::uint32_t y = 0; y < height; ++y) {
        for (std::uint32_t x = 0; x < width; ++x) {
            const auto* p = reinterpret_cast<const unsigned char*>(bytes.data()) + start +
                            static_cast<std::size_t>(y) * line + x * step;
            const std::uint32_t v = byte_order == 0
                                        ? p[0] | p[1] << 8 | p[2] << 16
                                        : p[step - 1] | p[step - 2] << 8 | p[step - 3] << 16;
            shot.pixels[static_cast<size_t>(y) * width + x] = v & 0xFFFFFF;
        }
    }
    return shot;
}

}  // namespace test_support
