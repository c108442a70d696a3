#pragma once

#include <cstdio>
#include <string>
#include <utility>

// A fatal stop ends the game with exit status 101 after an unrecoverable
// start-up or asset failure. The report is written before anything else
// happens; then the stop unwinds as an exception so that every owner on the
// way releases what it holds, newest first, and the entry point turns it into
// the exit status.
struct FatalStop {
    std::string message;
};

inline constexpr int fatal_exit_status = 101;

[[noreturn]] inline void fatal_stop(std::string message)
{
    std::fprintf(stderr, "fatal error: %s\n", message.c_str());
    std::fflush(stderr);
    throw FatalStop{std::move(message)};
}

// A stop that shows only once something has loaded: the report still goes
// out first, then that thing, the newest acquired, is released before the
// stop unwinds to the owners of the older ones.
template <typename Handle, typename Release>
[[noreturn]] void fatal_stop_releasing(std::string message, const Handle& handle, Release release)
{
    try {
        fatal_stop(std::move(message));
    } catch (const FatalStop&) {
        release(handle);
        throw;
    }
}
