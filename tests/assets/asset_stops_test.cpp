// The start-up as a whole process: each scenario runs in asset_probe, a child
// process that opens a hidden window and the audio device and ends the way
// the game does. What happened is read from its exit status, its standard
// error, raylib's log and the probe's report of each load and unload.

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <functional>
#include <map>
#include <ostream>
#include <optional>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

#include <gtest/gtest.h>

#include "fatal.hpp"
#include "scratch_dir.hpp"

extern char** environ;

namespace {

struct ProbeRun {
    int exit_status = -1;
    std::string error_output;
    std::vector<std::string> log;  // standard output, line by line
};

// Standard error in a file of its own, or written into the log where it
// happens.
enum class ErrorOutput { Separate, InLog };

// A probe runs for well under a second, a few seconds under the sanitizers.
// One still running after this is stuck (a music stream that never fills hangs inside
// raylib); it is killed, so that the test fails instead of waiting forever.
constexpr std::chrono::seconds probe_time_limit{30};

// The alsa_config, when given, replaces the test's own ALSA configuration.
ProbeRun run_probe(const ScratchDir& dir, const char* scenario, ErrorOutput error_output = ErrorOutput::Separate,
                   const std::string& alsa_config = {})
{
    std::vector<std::string> env_strings;
    for (char** entry = environ; *entry != nullptr; ++entry) {
        if (!alsa_config.empty() && std::string_view(*entry).starts_with("ALSA_CONFIG_PATH=")) continue;
        env_strings.emplace_back(*entry);
    }
    if (!alsa_config.empty()) env_strings.push_back("ALSA_CONFIG_PATH=" + alsa_config);
    std::vector<char*> env;
    for (std::string& entry : env_strings) env.push_back(entry.data());
    env.push_back(nullptr);

    const std::string out_path = (dir.path() / "probe.out").string();
    const std::string err_path = (dir.path() / "probe.err").string();
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addchdir_np(&actions, dir.path().c_str());
    posix_spawn_file_actions_addopen(&actions, 1, out_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    if (error_output == ErrorOutput::InLog) {
        posix_spawn_file_actions_adddup2(&actions, 1, 2);
    } else {
        posix_spawn_file_actions_addopen(&actions, 2, err_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    }

    std::string program = ASSET_PROBE_PATH;
    std::string argument = scenario;
    char* argv[] = {program.data(), argument.data(), nullptr};
    pid_t pid = 0;
    const int spawn_error = posix_spawn(&pid, program.c_str(), &actions, nullptr, argv, env.data());
    posix_spawn_file_actions_destroy(&actions);

    ProbeRun run;
    if (spawn_error != 0) {
        ADD_FAILURE() << "cannot start " << program << ": " << std::strerror(spawn_error);
        return run;
    }
    int status = 0;
    const auto give_up = std::chrono::steady_clock::now() + probe_time_limit;
    pid_t ended = 0;
    while ((ended = waitpid(pid, &status, WNOHANG)) == 0 && std::chrono::steady_clock::now() < give_up) {
        usleep(5000);
    }
    if (ended == 0) {
        kill(pid, SIGKILL);
        waitpid(pid, &status, 0);
        ADD_FAILURE() << "asset_probe " << scenario << " still running after " << probe_time_limit.count()
                      << " s: killed";
    }
    run.exit_status = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    if (error_output == ErrorOutput::Separate) run.error_output = dir.read("probe.err");
    std::istringstream out(dir.read("probe.out"));
    for (std::string line; std::getline(out, line);) run.log.push_back(line);
    return run;
}

// The probe's "probe: <call> <path>" lines for calls whose name starts with
// the prefix, as "<call> <path>".
std::vector<std::string> probe_calls(const ProbeRun& run, const std::string& call_prefix)
{
    const std::string tag = "probe: " + call_prefix;
    std::vector<std::string> calls;
    for (const std::string& line : run.log) {
        if (line.starts_with(tag)) calls.push_back(line.substr(7));
    }
    return calls;
}

// Every file raylib opened or failed to open, in order, from its own log.
std::vector<std::string> files_raylib_opened(const ProbeRun& run)
{
    const std::string tag = "FILEIO: [";
    std::vector<std::string> files;
    for (const std::string& line : run.log) {
        const auto start = line.find(tag);
        if (start == std::string::npos) continue;
        const auto end = line.find(']', start);
        files.push_back(line.substr(start + tag.size(), end - start - tag.size()));
    }
    return files;
}

// The text between a line's given start and the given text after it.
std::optional<std::string> between(const std::string& line, std::string_view start, std::string_view after)
{
    if (!line.starts_with(start)) return std::nullopt;
    const auto end = line.find(after, start.size());
    if (end == std::string::npos) return std::nullopt;
    return line.substr(start.size(), end - start.size());
}

// The unloads raylib itself reports: a texture by its GPU id, which the log
// ties to a file when it loads it (raylib's own font texture has none); a
// music stream without a name ("stream"); a sound not at all.
std::vector<std::string> unloads_raylib_reported(const ProbeRun& run)
{
    std::vector<std::string> unloads;
    std::map<std::string, std::string> texture_files;  // by id
    std::string last_file;
    for (const std::string& line : run.log) {
        if (const auto file = between(line, "INFO: FILEIO: [", "] File loaded successfully")) {
            last_file = *file;
        } else if (const auto id = between(line, "INFO: TEXTURE: [ID ", "] Texture loaded successfully")) {
            if (!last_file.empty()) texture_files[*id] = last_file;
            last_file.clear();
        } else if (const auto id = between(line, "INFO: TEXTURE: [ID ", "] Unloaded texture data")) {
            if (texture_files.contains(*id)) unloads.push_back(texture_files[*id]);
        } else if (line == "INFO: STREAM: Unloaded audio stream data from RAM") {
            unloads.push_back("stream");
        }
    }
    return unloads;
}

// The game's asset files, in the order they load.
struct AssetFile {
    const char* path;
    const char* load_call;
    const char* unload_call;
};

constexpr std::array<AssetFile, 9> asset_files = {{
    {"res/title.png", "LoadTexture", "UnloadTexture"},
    {"res/bob.png", "LoadTexture", "UnloadTexture"},
    {"res/cursor.png", "LoadTexture", "UnloadTexture"},
    {"res/atlas.png", "LoadTexture", "UnloadTexture"},
    {"res/music/lamentable.mp3", "LoadMusicStream", "UnloadMusicStream"},
    {"res/music/summer-night-feast.mp3", "LoadMusicStream", "UnloadMusicStream"},
    {"res/sfx/shutter.mp3", "LoadSound", "UnloadSound"},
    {"res/sfx/click.mp3", "LoadSound", "UnloadSound"},
    {"res/sfx/wave.wav", "LoadSound", "UnloadSound"},
}};

const AssetFile& asset_file(const std::string& path)
{
    return *std::find_if(asset_files.begin(), asset_files.end(),
                         [&](const AssetFile& file) { return file.path == path; });
}

std::vector<std::string> loads_of(const std::vector<std::string>& paths)
{
    std::vector<std::string> calls;
    for (const std::string& path : paths) calls.push_back(std::string(asset_file(path).load_call) + " " + path);
    return calls;
}

std::vector<std::string> unloads_of(const std::vector<std::string>& paths)
{
    std::vector<std::string> calls;
    for (const std::string& path : paths) calls.push_back(std::string(asset_file(path).unload_call) + " " + path);
    return calls;
}

// What raylib's log can show of those unloads (see unloads_raylib_reported).
std::vector<std::string> raylib_view_of(const std::vector<std::string>& paths)
{
    std::vector<std::string> unloads;
    for (const std::string& path : paths) {
        const std::string call = asset_file(path).unload_call;
        if (call == "UnloadTexture") unloads.push_back(path);
        if (call == "UnloadMusicStream") unloads.push_back("stream");
    }
    return unloads;
}

std::vector<std::string> all_asset_paths()
{
    std::vector<std::string> paths;
    for (const AssetFile& file : asset_files) paths.emplace_back(file.path);
    return paths;
}

std::string report(const std::string& message)
{
    return "fatal error: " + message + "\n";
}

// One file of the set that fails to load, and what must follow.
struct BrokenFileCase {
    const char* name;
    const char* path;
    const char* message;
    std::vector<std::string> released;  // in the order of release, before the process ends
};

const std::vector<BrokenFileCase> broken_file_cases = {
    {"title", "res/title.png",
     R"(Failed to load title sprite: "failed to load the texture." (path "res/title.png"))", {}},
    {"bob", "res/bob.png",
     R"(Failed to load player sprite: "failed to load the texture." (path "res/bob.png"))",
     {"res/title.png"}},
    {"cursor", "res/cursor.png",
     R"(Failed to load cursor sprite: "failed to load the texture." (path "res/cursor.png"))",
     {"res/bob.png", "res/title.png"}},
    {"atlas", "res/atlas.png",
     R"(Failed to load texture atlas: "failed to load the texture." (path "res/atlas.png"))",
     {"res/cursor.png", "res/bob.png", "res/title.png"}},
    {"lamentable", "res/music/lamentable.mp3", "Failed to load music lamentable.mp3",
     {"res/atlas.png", "res/cursor.png", "res/bob.png", "res/title.png"}},
    {"summer_night_feast", "res/music/summer-night-feast.mp3", "Failed to load music summer-night-feast.mp3",
     {"res/music/lamentable.mp3", "res/atlas.png", "res/cursor.png", "res/bob.png", "res/title.png"}},
    // From here on both tracks are loaded: they go index 0 first.
    {"shutter", "res/sfx/shutter.mp3", "Failed to load sound shutter.mp3",
     {"res/music/lamentable.mp3", "res/music/summer-night-feast.mp3", "res/atlas.png", "res/cursor.png",
      "res/bob.png", "res/title.png"}},
    {"click", "res/sfx/click.mp3", "Failed to load sound click.mp3",
     {"res/sfx/shutter.mp3", "res/music/lamentable.mp3", "res/music/summer-night-feast.mp3", "res/atlas.png",
      "res/cursor.png", "res/bob.png", "res/title.png"}},
    {"wave", "res/sfx/wave.wav", "Failed to load sound wave.wav",
     {"res/sfx/click.mp3", "res/sfx/shutter.mp3", "res/music/lamentable.mp3", "res/music/summer-night-feast.mp3",
      "res/atlas.png", "res/cursor.png", "res/bob.png", "res/title.png"}},
};

void PrintTo(const BrokenFileCase& broken, std::ostream* out)
{
    *out << broken.path;
}

const BrokenFileCase& broken_file_case(const std::string& path)
{
    return *std::find_if(broken_file_cases.begin(), broken_file_cases.end(),
                         [&](const BrokenFileCase& broken) { return broken.path == path; });
}

// The run stopped at the file with the message: every file up to it was
// tried and none after it, and the ones released went in the given order.
void expect_stop_at(const ProbeRun& run, const std::string& path, const std::string& message,
                    const std::vector<std::string>& released)
{
    EXPECT_EQ(run.exit_status, fatal_exit_status);
    EXPECT_EQ(run.error_output, report(message));

    const auto all = all_asset_paths();
    const std::vector<std::string> tried(all.begin(), std::find(all.begin(), all.end(), path) + 1);
    EXPECT_EQ(probe_calls(run, "Load"), loads_of(tried));
    EXPECT_EQ(files_raylib_opened(run), tried);

    EXPECT_EQ(probe_calls(run, "Unload"), unloads_of(released));
    EXPECT_EQ(unloads_raylib_reported(run), raylib_view_of(released));
}

// A way to damage a file of the set: its whole content in, the damaged
// content out.
using Damage = std::function<std::string(std::string)>;

Damage cut_to(std::size_t length)
{
    return [length](std::string bytes) { return bytes.substr(0, length); };
}

void little_endian_32(std::string& bytes, std::size_t at, std::uint32_t value)
{
    for (int i = 0; i < 4; ++i) bytes[at + i] = static_cast<char>(value >> (8 * i));
}

// The game's WAV, 16-bit mono: its 12-byte RIFF header and 24-byte format
// chunk, then a data chunk that names the given length and holds the given
// bytes.
Damage wav_with_data(std::uint32_t claimed_length, std::string data)
{
    return [claimed_length, data](std::string bytes) {
        bytes.resize(36);
        bytes += "data";
        bytes.resize(44);
        little_endian_32(bytes, 40, claimed_length);
        little_endian_32(bytes, 4, 36 + claimed_length);
        return bytes + data;
    };
}

// The track's Info header frame with its count of audio frames replaced.
Damage info_frame_count(std::uint32_t frames)
{
    return [frames](std::string bytes) {
        const auto info = bytes.find("Info");
        const bool counts_frames = info != std::string::npos && (bytes[info + 7] & 1) != 0;
        if (!counts_frames) {
            ADD_FAILURE() << "no Info header with a frame count";
            return bytes;
        }
        for (int i = 0; i < 4; ++i) bytes[info + 8 + i] = static_cast<char>(frames >> (8 * (3 - i)));
        return bytes;
    };
}

void damage(const ScratchDir& dir, const std::string& path, const Damage& how)
{
    dir.write(path, how(dir.read(path)));
}

enum class Breakage { Missing, NotDecodable };

void PrintTo(Breakage breakage, std::ostream* out)
{
    *out << (breakage == Breakage::Missing ? "missing" : "not decodable");
}

class BrokenAssetFile : public testing::TestWithParam<std::tuple<BrokenFileCase, Breakage>> {};

TEST_P(BrokenAssetFile, StopsWithItsReportAfterReleasingWhatLoaded)
{
    const auto& [broken, breakage] = GetParam();
    const ScratchDir dir;
    dir.copy_game_res();
    if (breakage == Breakage::Missing) {
        std::filesystem::remove(dir.path() / broken.path);
    } else {
        dir.write(broken.path, "These bytes are neither an image nor a sound.\n");
    }

    const ProbeRun run = run_probe(dir, "load");

    expect_stop_at(run, broken.path, broken.message, broken.released);
}

std::string case_name(const testing::TestParamInfo<BrokenAssetFile::ParamType>& info)
{
    const auto& [broken, breakage] = info.param;
    return std::string(broken.name) + (breakage == Breakage::Missing ? "_missing" : "_not_decodable");
}

INSTANTIATE_TEST_SUITE_P(EachFile, BrokenAssetFile,
                         testing::Combine(testing::ValuesIn(broken_file_cases),
                                          testing::Values(Breakage::Missing, Breakage::NotDecodable)),
                         case_name);

// A file of the set damaged so that raylib still opens it.
struct DamagedFileCase {
    const char* name;
    const char* path;
    Damage how;
};

void PrintTo(const DamagedFileCase& damaged, std::ostream* out)
{
    *out << damaged.name;
}

std::string damaged_case_name(const testing::TestParamInfo<DamagedFileCase>& info)
{
    return info.param.name;
}

// Plays the game's assets with one file damaged.
ProbeRun play_with_damaged(const DamagedFileCase& damaged)
{
    const ScratchDir dir;
    dir.copy_game_res();
    damage(dir, damaged.path, damaged.how);
    return run_probe(dir, "play");
}

// raylib opens these and hands back a track or sound with nothing to play:
// a track stream that would rewind and read forever on its first refill, or
// stop at once and be passed over; a sound that would crash the mixer.
class SoundlessFile : public testing::TestWithParam<DamagedFileCase> {};

TEST_P(SoundlessFile, StopsAtItsLoadReleasingItFirst)
{
    const DamagedFileCase& damaged = GetParam();
    const ProbeRun run = play_with_damaged(damaged);

    // The same stop as for a missing file, except that raylib did open this
    // one, so it goes first, as the newest thing loaded.
    const BrokenFileCase& missing = broken_file_case(damaged.path);
    std::vector<std::string> released{damaged.path};
    released.insert(released.end(), missing.released.begin(), missing.released.end());
    expect_stop_at(run, damaged.path, missing.message, released);
}

// Both tracks start with a 365-byte header frame, which is all raylib needs
// to open them, followed by audio frames of the same size. Whether a cut
// track gives any sound is up to its decoder, which takes a frame only when
// the data ends right after it or the next frame's header follows: 730 bytes
// (the header frame and one audio frame) give sound, 731 bytes do not.
// The header frame also counts the track's audio frames: a count of 0 leaves
// raylib a track of no length, and a count of 1 tells the decoder to drop
// more samples from the start than the track then has.
// The game's WAV is cut to its 44-byte header, whose data chunk names every
// sample, or given a data chunk that is empty, or that names 400,000 bytes
// and ends.
INSTANTIATE_TEST_SUITE_P(
    GameFiles, SoundlessFile,
    testing::Values(DamagedFileCase{"lamentable_cut_to_365", "res/music/lamentable.mp3", cut_to(365)},
                    DamagedFileCase{"lamentable_cut_to_731", "res/music/lamentable.mp3", cut_to(731)},
                    DamagedFileCase{"summer_night_feast_cut_to_365", "res/music/summer-night-feast.mp3",
                                    cut_to(365)},
                    DamagedFileCase{"lamentable_counting_no_frames", "res/music/lamentable.mp3",
                                    info_frame_count(0)},
                    DamagedFileCase{"summer_night_feast_counting_one_frame", "res/music/summer-night-feast.mp3",
                                    info_frame_count(1)},
                    DamagedFileCase{"wave_cut_to_its_header", "res/sfx/wave.wav", cut_to(44)},
                    DamagedFileCase{"wave_with_empty_data", "res/sfx/wave.wav", wav_with_data(0, "")},
                    DamagedFileCase{"wave_with_missing_data", "res/sfx/wave.wav", wav_with_data(400000, "")}),
    damaged_case_name);

// These keep some sound. raylib plays what a cut track has, rewinds and
// plays it again until the track's length is reached, so they load like
// whole tracks; one sample is a sound.
class SoundingFile : public testing::TestWithParam<DamagedFileCase> {};

TEST_P(SoundingFile, LoadsAndPlays)
{
    const ProbeRun run = play_with_damaged(GetParam());

    EXPECT_EQ(run.exit_status, 0);
    EXPECT_EQ(run.error_output, "");
    EXPECT_EQ(probe_calls(run, "Load"), loads_of(all_asset_paths()));
    EXPECT_EQ(probe_calls(run, "Unload"), unloads_of(all_asset_paths()));
}

INSTANTIATE_TEST_SUITE_P(
    GameFiles, SoundingFile,
    testing::Values(DamagedFileCase{"lamentable_cut_to_730", "res/music/lamentable.mp3", cut_to(730)},
                    DamagedFileCase{"lamentable_cut_to_1100", "res/music/lamentable.mp3", cut_to(1100)},
                    DamagedFileCase{"summer_night_feast_cut_to_1100", "res/music/summer-night-feast.mp3",
                                    cut_to(1100)},
                    DamagedFileCase{"wave_of_one_sample", "res/sfx/wave.wav",
                                    wav_with_data(2, std::string("\x00\x10", 2))}),
    damaged_case_name);

TEST(AssetStops, EmptyResFolderStopsAtTheTitleSpriteWithNothingToRelease)
{
    const ScratchDir dir;
    std::filesystem::create_directory(dir.path() / "res");

    const ProbeRun run = run_probe(dir, "load");

    EXPECT_EQ(run.exit_status, fatal_exit_status);
    EXPECT_EQ(run.error_output, report(broken_file_cases.front().message));
    EXPECT_EQ(probe_calls(run, "Load"), loads_of({"res/title.png"}));
    EXPECT_EQ(files_raylib_opened(run), std::vector<std::string>{"res/title.png"});
    EXPECT_EQ(probe_calls(run, "Unload"), std::vector<std::string>{});
}

TEST(AssetStops, ReportIsWrittenBeforeAnythingIsReleased)
{
    // A file that does not load, and a track that loads but has no sound,
    // which the stop must release as well.
    const auto check = [](const std::string& path, const std::function<void(const ScratchDir&)>& breakage,
                          const std::string& report_line) {
        SCOPED_TRACE(path);
        const ScratchDir dir;
        dir.copy_game_res();
        breakage(dir);

        const ProbeRun run = run_probe(dir, "load", ErrorOutput::InLog);

        const auto reported = std::find(run.log.begin(), run.log.end(), report_line);
        const auto first_unload = std::find_if(
            run.log.begin(), run.log.end(), [](const std::string& line) { return line.starts_with("probe: Unload"); });
        ASSERT_NE(reported, run.log.end());
        ASSERT_NE(first_unload, run.log.end());
        EXPECT_LT(reported - run.log.begin(), first_unload - run.log.begin()) << "(log lines)";
    };
    check("res/sfx/wave.wav", [](const ScratchDir& dir) { std::filesystem::remove(dir.path() / "res/sfx/wave.wav"); },
          "fatal error: Failed to load sound wave.wav");
    check("res/music/lamentable.mp3",
          [](const ScratchDir& dir) { damage(dir, "res/music/lamentable.mp3", cut_to(731)); },
          "fatal error: Failed to load music lamentable.mp3");
    check("res/sfx/wave.wav", [](const ScratchDir& dir) { damage(dir, "res/sfx/wave.wav", cut_to(44)); },
          "fatal error: Failed to load sound wave.wav");
}

TEST(AssetRelease, CompleteSetLoadsAndIsReleasedInLoadOrder)
{
    const ScratchDir dir;
    dir.copy_game_res();

    const ProbeRun run = run_probe(dir, "load");

    EXPECT_EQ(run.exit_status, 0);
    EXPECT_EQ(run.error_output, "");
    EXPECT_EQ(probe_calls(run, "Load"), loads_of(all_asset_paths()));
    EXPECT_EQ(probe_calls(run, "Unload"), unloads_of(all_asset_paths()));
    EXPECT_EQ(unloads_raylib_reported(run), raylib_view_of(all_asset_paths()));
}

long count_lines(const ProbeRun& run, const std::string& text)
{
    return std::count_if(run.log.begin(), run.log.end(),
                         [&](const std::string& line) { return line.find(text) != std::string::npos; });
}

TEST(AudioDevice, SecondStartStopsWithoutTouchingTheOpenDevice)
{
    const ScratchDir dir;

    const ProbeRun run = run_probe(dir, "init-twice");

    EXPECT_EQ(run.exit_status, fatal_exit_status);
    EXPECT_EQ(run.error_output, report("Failed to initialize audio: the audio device is already open, "
                                       "and it cannot be started more than once at a time."));
    // InitAudioDevice logs every start, good or bad; SetMasterVolume would
    // have changed the volume that the first start set.
    EXPECT_EQ(count_lines(run, "AUDIO: Device initialized successfully"), 1);
    EXPECT_EQ(count_lines(run, "AUDIO: Failed to"), 0);
    EXPECT_EQ(count_lines(run, "probe: master volume 0.25"), 1);
}

TEST(AudioDevice, DeviceThatCannotOpenIsNoStop)
{
    const ScratchDir dir;
    dir.write("no-sound-card.conf", "pcm.!default { type hw card 99 }\n");

    const ProbeRun run = run_probe(dir, "init", ErrorOutput::Separate,
                                   (dir.path() / "no-sound-card.conf").string());

    EXPECT_EQ(run.exit_status, 0);
    EXPECT_EQ(count_lines(run, "probe: audio device ready 0"), 1);
    // ALSA itself complains on standard error; the game adds nothing.
    EXPECT_EQ(run.error_output.find("fatal error"), std::string::npos);
}

}  // namespace
