/*
 * Starts child processes and watches a program's window on a virtual X display. Child spawns a
 * program with standard output and error sharing one file (or /dev/null), an optional descriptor
 * handed on as 3, an optional working directory and extra environment entries; it kills and reaps
 * its process when destroyed or overwritten unless wait has already reaped it. VirtualDisplay runs
 * Xvfb as such a Child, learns its display number through a pipe and connects. It can then find a
 * viewable top-level window by title, copy its pixels into a Capture, or ask it to close.
 * wait_until polls a condition until it holds or time runs out.
 */
#include "e2e_harness.hpp"

#include <algorithm>
#include <csignal>
#include <cstring>
#include <stdexcept>
#include <thread>
#include <utility>

#include <fcntl.h>
#include <poll.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>

extern char** environ;

namespace {

// The pointers point into the given strings, so those strings must outlive the result and must not
// be resized. The list ends with nullptr, as spawn's argv and envp need.
std::vector<char*> c_strings(std::vector<std::string>& strings)
{
    std::vector<char*> out;
    for (std::string& s : strings) {
        out.push_back(s.data());
    }
    out.push_back(nullptr);
    return out;
}

// An inherited entry is dropped when any extra entry sets the same name, so extra {"DISPLAY=:5"}
// replaces DISPLAY instead of adding a second one. The extras follow the inherited entries, in
// their given order.
std::vector<std::string> merged_environment(const std::vector<std::string>& extra)
{
    std::vector<std::string> env;
    for (char** e = environ; *e != nullptr; ++e) {
        const std::string entry = *e;
        const std::string name = entry.substr(0, entry.find('='));
        const bool replaced = std::any_of(extra.begin(), extra.end(), [&](const std::string& x) {
            // The '=' is part of the comparison, so an inherited "DISPLAY" is not matched by an
            // extra "DISPLAYX=1".
            return x.compare(0, name.size() + 1, name + "=") == 0;
        });
        if (!replaced) {
            env.push_back(entry);
        }
    }
    env.insert(env.end(), extra.begin(), extra.end());
    return env;
}

// A normal exit gives its own code; death by a signal gives 128 plus the signal number, e.g. 137
// for SIGKILL (9).
int exit_status(int wait_status)
{
    if (WIFEXITED(wait_status)) {
        return WEXITSTATUS(wait_status);
    }
    return 128 + WTERMSIG(wait_status);
}

// Reading a window that has just gone away is expected here, not an error.
int ignore_x_error(Display*, XErrorEvent*)
{
    return 0;
}

}  // namespace

Child::Child(const std::vector<std::string>& argv, const Options& options)
{
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    const std::string output = options.output.empty() ? "/dev/null" : options.output.string();
    posix_spawn_file_actions_addopen(&actions, 1, output.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    // Standard error becomes a copy of standard output, so both streams go to one file in the
    // order they are written.
    posix_spawn_file_actions_adddup2(&actions, 1, 2);
    if (options.pass_fd >= 0) {
        // dup2 clears close-on-exec on the new descriptor, so descriptor 3 stays open in the child
        // even when pass_fd was made with O_CLOEXEC.
        posix_spawn_file_actions_adddup2(&actions, options.pass_fd, 3);
    }
    if (!options.working_directory.empty()) {
        posix_spawn_file_actions_addchdir_np(&actions, options.working_directory.c_str());
    }

    std::vector<std::string> args = argv;
    std::vector<std::string> env = merged_environment(options.environment);
    // posix_spawnp searches PATH, so args[0] may be a bare program name such as "Xvfb".
    const int failed = posix_spawnp(&pid_, args[0].c_str(), &actions, nullptr, c_strings(args).data(),
                                    c_strings(env).data());
    posix_spawn_file_actions_destroy(&actions);
    if (failed != 0) {
        pid_ = -1;
        throw std::runtime_error("cannot start " + args[0] + ": " + std::strerror(failed));
    }
}

// The moved-from object is left at -1, so only one Child ever kills or reaps the process.
Child::Child(Child&& other) noexcept : pid_(std::exchange(other.pid_, -1)) {}

Child& Child::operator=(Child&& other) noexcept
{
    if (this != &other) {
        // The child this object held is killed and reaped before it takes over the other one.
        kill_now();
        pid_ = std::exchange(other.pid_, -1);
    }
    return *this;
}

Child::~Child()
{
    kill_now();
}

void Child::kill_now()
{
    // A pid of -1 means no child, or one already reaped. Waiting right after the kill reaps the
    // process so that it leaves no zombie.
    if (pid_ > 0) {
        ::kill(pid_, SIGKILL);
        ::waitpid(pid_, nullptr, 0);
        pid_ = -1;
    }
}

// Polls every 10 ms. On a timeout the child keeps running and stays owned, so the destructor still
// kills it; with no child the result is nullopt at once.
std::optional<int> Child::wait(std::chrono::milliseconds timeout)
{
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    while (pid_ > 0) {
        int status = 0;
        const pid_t done = ::waitpid(pid_, &status, WNOHANG);
        if (done == pid_) {
            pid_ = -1;
            return exit_status(status);
        }
        if (std::chrono::steady_clock::now() >= deadline) {
            return std::nullopt;
        }
        std::this_thread::sleep_for(10ms);
    }
    return std::nullopt;
}

int run_command(const std::vector<std::string>& argv, const std::vector<std::string>& environment)
{
    Child::Options options;
    options.environment = environment;
    Child child(argv, options);
    // A child still running after 30 s gives -1 and is killed when child goes out of scope.
    return child.wait(30s).value_or(-1);
}

int Capture::count(Rgb colour, int x0, int y0, int x1, int y1) const
{
    int n = 0;
    // The box is half-open and clipped to the capture: x0=-5, x1=3 on a width of 2 checks only x 0
    // and 1.
    for (int y = std::max(y0, 0); y < std::min(y1, height); ++y) {
        for (int x = std::max(x0, 0); x < std::min(x1, width); ++x) {
            n += at(x, y) == colour ? 1 : 0;
        }
    }
    return n;
}

bool Capture::all_black() const
{
    // An empty capture is not counted as black.
    return !empty() && std::all_of(pixels.begin(), pixels.end(), [](Rgb p) { return p == Rgb{}; });
}

VirtualDisplay::VirtualDisplay()
{
    int fds[2];
    if (::pipe2(fds, O_CLOEXEC) != 0) {
        return;
    }
    Child::Options options;
    options.pass_fd = fds[1];
    // With "-displayfd 3", Xvfb writes its display number to descriptor 3, the pipe's write end.
    server_ = Child({"Xvfb", "-displayfd", "3", "-screen", "0", "1280x1024x24", "-nolisten", "tcp"}, options);
    ::close(fds[1]);

    // Xvfb writes the display number it took once it accepts connections.
    std::string number;
    pollfd reader{fds[0], POLLIN, 0};
    // Reads one byte at a time, waiting up to 10 s for each, until a newline, end of file, an
    // error or a quiet wait.
    while (::poll(&reader, 1, 10000) > 0) {
        char c = 0;
        if (::read(fds[0], &c, 1) != 1 || c == '\n') {
            break;
        }
        number += c;
    }
    ::close(fds[0]);
    // Without a number, name_ stays empty and no connection is opened.
    if (number.empty()) {
        return;
    }
    name_ = ":" + number;
    // The handler applies to every X connection in the process, and it is set before the first
    // request.
    XSetErrorHandler(ignore_x_error);
    display_ = XOpenDisplay(name_.c_str());
}

VirtualDisplay::~VirtualDisplay()
{
    if (display_ != nullptr) {
        XCloseDisplay(display_);
    }
}

// Only direct children of the root that are mapped and viewable are checked; the first whose name
// equals the title wins, and 0 means none was found.
unsigned long VirtualDisplay::find_window(const std::string& title) const
{
    Window root = DefaultRootWindow(display_);
    Window parent = 0;
    Window* children = nullptr;
    unsigned int count = 0;
    Window found = 0;
    if (XQueryTree(display_, root, &root, &parent, &children, &count) == 0) {
        return 0;
    }
    for (unsigned int i = 0; i < count && found == 0; ++i) {
        XWindowAttributes attributes{};
        char* name = nullptr;
        if (XGetWindowAttributes(display_, children[i], &attributes) != 0 &&
            attributes.map_state == IsViewable && XFetchName(display_, children[i], &name) != 0) {
            if (title == name) {
                found = children[i];
            }
            XFree(name);
        }
    }
    if (children != nullptr) {
        XFree(children);
    }
    return found;
}

Capture VirtualDisplay::capture(unsigned long window) const
{
    XWindowAttributes attributes{};
    // A window that has gone or is unmapped yields an empty Capture.
    if (XGetWindowAttributes(display_, window, &attributes) == 0 || attributes.map_state != IsViewable) {
        return {};
    }
    XImage* image = XGetImage(display_, window, 0, 0, static_cast<unsigned>(attributes.width),
                              static_cast<unsigned>(attributes.height), AllPlanes, ZPixmap);
    if (image == nullptr) {
        return {};
    }
    Capture capture{attributes.width, attributes.height, {}};
    capture.pixels.reserve(static_cast<std::size_t>(capture.width * capture.height));
    for (int y = 0; y < capture.height; ++y) {
        for (int x = 0; x < capture.width; ++x) {
            const unsigned long p = XGetPixel(image, x, y);
            // These shifts fit the 24-bit masks of the screen Xvfb is started with: red in bits 16
            // to 23, green in 8 to 15, blue in 0 to 7.
            capture.pixels.push_back({static_cast<std::uint8_t>((p & image->red_mask) >> 16),
                                      static_cast<std::uint8_t>((p & image->green_mask) >> 8),
                                      static_cast<std::uint8_t>(p & image->blue_mask)});
        }
    }
    XDestroyImage(image);
    return capture;
}

void VirtualDisplay::send_close_request(unsigned long window) const
{
    XEvent event{};
    event.xclient.type = ClientMessage;
    event.xclient.window = window;
    // This is the WM_DELETE_WINDOW message a window manager sends when the user closes a window;
    // XFlush sends it at once instead of leaving it buffered.
    event.xclient.message_type = XInternAtom(display_, "WM_PROTOCOLS", False);
    event.xclient.format = 32;
    event.xclient.data.l[0] = static_cast<long>(XInternAtom(display_, "WM_DELETE_WINDOW", False));
    event.xclient.data.l[1] = CurrentTime;
    XSendEvent(display_, window, False, NoEventMask, &event);
    XFlush(display_);
}

bool wait_until(const std::function<bool()>& condition, std::chrono::milliseconds timeout)
{
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    // The condition is tested before the deadline, so one that already holds returns true even
    // with a zero timeout.
    while (!condition()) {
        if (std::chrono::steady_clock::now() >= deadline) {
            return false;
        }
        std::this_thread::sleep_for(30ms);
    }
    return true;
}
