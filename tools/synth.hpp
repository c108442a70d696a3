// A small additive/FM synthesiser for the game's music and sound effects:
// a handful of instrument voices, a stereo mix bus with reverb, and a 16-bit
// WAV writer.
#pragma once

#include <cstdint>
#include <filesystem>
#include <vector>

namespace synth {

constexpr int kRate = 44100;

struct Rng {
    std::uint32_t state;
};

// -1..1, uniformly spread.
float next_noise(Rng& rng);

struct Stereo {
    std::vector<float> left;
    std::vector<float> right;
};

Stereo make_stereo(double seconds);
std::size_t frames(const Stereo& s);

enum class Voice {
    Pluck,   // harp-like string: bright attack, upper partials die first
    Bell,    // small FM bell, long ring
    Flute,   // breathy sustained lead with delayed vibrato
    Pad,     // detuned soft strings with slow swell
    Bass,    // round plucked bass
    Mallet,  // marimba-like wooden bar
    Shaker,  // a short hiss of noise; the pitch is ignored
};

struct Note {
    double start;   // seconds
    double length;  // seconds the note is held; voices may ring on past it
    int midi;       // 69 is A4 (440 Hz)
    Voice voice;
    float gain;
    float pan;  // -1 left .. +1 right
};

double midi_to_hz(int midi);

// The note's own sound, mono, from its onset until it has died away.
std::vector<float> render_voice(const Note& note, Rng& rng);

// Adds one note into the mix at its start time with constant-power panning.
void mix_note(Stereo& mix, const Note& note, Rng& rng);

// A small Schroeder-style room: the wet signal is added to the dry one.
void add_reverb(Stereo& mix, float wet);

// Scales so that the loudest sample has magnitude `peak`.
void normalize(Stereo& mix, float peak);
void normalize(std::vector<float>& mono, float peak);

// Linear fade over the last `seconds`.
void fade_out(Stereo& mix, double seconds);

// Writes 16-bit PCM; returns false when the file cannot be written.
bool write_wav(const std::filesystem::path& path, const Stereo& mix);
bool write_wav(const std::filesystem::path& path, const std::vector<float>& mono);

// One-pole filters for the effects.
struct OnePole {
    float coefficient;
    float state = 0.0f;
};

OnePole lowpass_at(float hz);
float lowpass(OnePole& f, float x);
float highpass(OnePole& f, float x);

}  // namespace synth
