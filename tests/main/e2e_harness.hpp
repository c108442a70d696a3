#pragma once

// Runs the real game binary on a virtual display of its own and drives it as
// a player would: keys and mouse through xdotool, the picture read back from
// the X server, the close control through a window-manager message.

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include <sys/types.h>

using namespace std::chrono_literals;

// A process this test started; killed and reaped if still running when dropped.
class Child {
public:
    struct Options {
        std::filesystem::path working_directory;
        std::vector<std::string> environment;  // "NAME=value", added to this process's
        std::filesystem::path output;           // stdout and stderr; /dev/null when empty
        int pass_fd = -1;                       // handed to the child as descriptor 3
    };

    Child() = default;
    Child(const std::vector<std::string>& argv, const Options& options);
    Child(Child&& other) noexcept;
    Child& operator=(Child&& other) noexcept;
    ~Child();

    bool running() const { return pid_ > 0; }
    // The exit status (128 + signal for a killed child), or none on timeout.
    std::optional<int> wait(std::chrono::milliseconds timeout);

private:
    void kill_now();
    pid_t pid_ = -1;
};

// Runs a command to its end and gives its exit status.
int run_command(const std::vector<std::string>& argv, const std::vector<std::string>& environment);

struct Rgb {
    std::uint8_t r = 0;
    std::uint8_t g = 0;
    std::uint8_t b = 0;
    friend bool operator==(const Rgb&, const Rgb&) = default;
};

// One picture of the game window.
struct Capture {
    int width = 0;
    int height = 0;
    std::vector<Rgb> pixels;

    bool empty() const { return pixels.empty(); }
    Rgb at(int x, int y) const { return pixels[static_cast<std::size_t>(y * width + x)]; }
    // Pixels of exactly this colour inside [x0, x1) x [y0, y1).
    int count(Rgb colour, int x0, int y0, int x1, int y1) const;
    bool all_black() const;
    friend bool operator==(const Capture&, const Capture&) = default;
};

// An Xvfb server started with -displayfd, so any number can run side by side.
class VirtualDisplay {
public:
    VirtualDisplay();
    ~VirtualDisplay();
    VirtualDisplay(const VirtualDisplay&) = delete;
    VirtualDisplay& operator=(const VirtualDisplay&) = delete;

    const std::string& name() const { return name_; }
    bool ready() const { return display_ != nullptr; }

    // The viewable top-level window with this title, or 0.
    unsigned long find_window(const std::string& title) const;
    // The window's picture; empty when it cannot be read (not mapped, gone).
    Capture capture(unsigned long window) const;
    // What the window manager sends when the window's close control is used.
    void send_close_request(unsigned long window) const;

private:
    Child server_;
    std::string name_;
    struct _XDisplay* display_ = nullptr;
};

// Polls until the condition holds or the time is up.
bool wait_until(const std::function<bool()>& condition, std::chrono::milliseconds timeout);
