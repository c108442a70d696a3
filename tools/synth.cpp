/*
 * Renders Note lists into sample buffers at kRate and writes them out as 16-bit WAV files. Each
 * voice has a renderer that builds a sample vector in time relative to the note's start. mix_note
 * pans that vector and adds it into a Stereo buffer at the note's start sample, dropping anything
 * that falls past the end. add_reverb, normalize and fade_out then work on the whole mix in place,
 * and write_wav converts it to PCM. Noise and filter state live in a caller-held Rng and OnePole,
 * so the same seed and the same note order reproduce the same output.
 */
#include "synth.hpp"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <fstream>

namespace synth {

namespace {

constexpr double kPi = 3.14159265358979323846;
constexpr double kTwoPi = 2.0 * kPi;

std::size_t samples_for(double seconds) {
    // A negative duration gives zero samples, and fractional samples are truncated.
    return static_cast<std::size_t>(std::max(0.0, seconds) * kRate);
}

double time_of(std::size_t i) { return static_cast<double>(i) / kRate; }

// Attack ramp, then held until note-off, then an exponential release.
double gate(double t, double attack, double length, double release) {
    // A zero attack means full level at once, which avoids dividing by zero. After note-off the
    // level decays with time constant release: a 0.1 s release leaves about 37% of the level 0.1 s
    // after note-off.
    double level = attack > 0.0 ? std::min(1.0, t / attack) : 1.0;
    if (t > length) {
        level *= std::exp(-(t - length) / release);
    }
    return level;
}

// Sum of harmonics, the k-th at amplitude 1/k^tilt, each decaying faster the
// higher it is.
std::vector<float> render_pluck(const Note& n) {
    const double f = midi_to_hz(n.midi);
    const std::size_t count = samples_for(n.length + 0.4);
    std::vector<float> out(count);
    // Caps the partials so the highest stays near or below 9 kHz, with the count held within 1..9.
    // At 440 Hz the quotient is 20, so the cap gives 9; at 2000 Hz it gives 4.
    const int partials = std::clamp(static_cast<int>(9000.0 / f), 1, 9);
    for (std::size_t i = 0; i < count; ++i) {
        double t = time_of(i);
        double s = 0.0;
        for (int k = 1; k <= partials; ++k) {
            // The k-th partial starts at 1/k^1.4 and decays at 1.1 + 1.3k per second, so the tone
            // dulls as it rings.
            s += std::sin(kTwoPi * f * k * t) * std::exp(-t * (1.1 + 1.3 * k)) / std::pow(k, 1.4);
        }
        out[i] = static_cast<float>(s * gate(t, 0.003, n.length, 0.08));
    }
    return out;
}

std::vector<float> render_bell(const Note& n) {
    const double f = midi_to_hz(n.midi);
    // The render runs 2.5 s past the note, and the gate's note-off comes 2 s after length, so the
    // bell keeps ringing after the written note ends.
    const std::size_t count = samples_for(n.length + 2.5);
    std::vector<float> out(count);
    for (std::size_t i = 0; i < count; ++i) {
        double t = time_of(i);
        double index = 1.8 * std::exp(-t * 2.5);
        // A single sine modulated at 3.5 times the carrier. The modulation index decays from 1.8,
        // so the strike is brighter than the tail.
        double s = std::sin(kTwoPi * f * t + index * std::sin(kTwoPi * 3.5 * f * t));
        out[i] = static_cast<float>(s * std::exp(-t * 1.4) * gate(t, 0.002, n.length + 2.0, 0.3));
    }
    return out;
}

std::vector<float> render_flute(const Note& n, Rng& rng) {
    const double f = midi_to_hz(n.midi);
    const std::size_t count = samples_for(n.length + 0.5);
    std::vector<float> out(count);
    OnePole breath = lowpass_at(2500.0f);
    // The phase is accumulated rather than computed from t, so the vibrato bends the pitch without
    // jumps in the wave.
    double phase = 0.0;
    for (std::size_t i = 0; i < count; ++i) {
        double t = time_of(i);
        // The vibrato depth fades in between 0.25 s and 0.65 s, up to ±0.5% at 5 Hz.
        double depth = 0.005 * std::clamp((t - 0.25) / 0.4, 0.0, 1.0);
        double vibrato = 1.0 + depth * std::sin(kTwoPi * 5.0 * t);
        phase += kTwoPi * f * vibrato / kRate;
        double tone = std::sin(phase) + 0.22 * std::sin(2.0 * phase) + 0.08 * std::sin(3.0 * phase) +
                      0.03 * std::sin(4.0 * phase);
        // Low-passed noise adds breath. The filter is local, so its state carries over only within
        // this one note.
        double air = lowpass(breath, next_noise(rng)) * 0.12;
        double swell = 0.85 + 0.15 * std::exp(-t * 6.0);
        out[i] = static_cast<float>((tone + air) * swell * gate(t, 0.07, n.length, 0.14));
    }
    return out;
}

std::vector<float> render_pad(const Note& n) {
    const double f = midi_to_hz(n.midi);
    const std::size_t count = samples_for(n.length + 4.0);
    std::vector<float> out(count);
    // Three copies roughly 6 cents apart beat against one another. Adding k * d to the phase keeps
    // the partials from all starting in phase.
    static constexpr std::array<double, 3> kDetune{0.9965, 1.0, 1.0036};
    for (std::size_t i = 0; i < count; ++i) {
        double t = time_of(i);
        double s = 0.0;
        for (double d : kDetune) {
            for (int k = 1; k <= 5; ++k) {
                // Harmonic weight is 1/(0.6k² + 0.4): 1 for k = 1 and about 0.36 for k = 2.
                s += std::sin(kTwoPi * f * d * k * t + k * d) / (k * k * 0.6 + 0.4);
            }
        }
        // Dividing by 3 averages the three detuned copies. Both attack and release are 0.9 s, so
        // the pad swells in and out slowly.
        out[i] = static_cast<float>(s / 3.0 * gate(t, 0.9, n.length, 0.9));
    }
    return out;
}

std::vector<float> render_bass(const Note& n) {
    const double f = midi_to_hz(n.midi);
    const std::size_t count = samples_for(n.length + 0.6);
    std::vector<float> out(count);
    for (std::size_t i = 0; i < count; ++i) {
        double t = time_of(i);
        double body = std::sin(kTwoPi * f * t) + 0.3 * std::sin(2.0 * kTwoPi * f * t) * std::exp(-t * 4.0) +
                      0.12 * std::sin(3.0 * kTwoPi * f * t) * std::exp(-t * 8.0);
        // The level starts at 1.0 and settles to 0.55, giving each note a soft thump.
        double level = 0.55 + 0.45 * std::exp(-t * 2.5);
        out[i] = static_cast<float>(body * level * gate(t, 0.008, n.length, 0.1));
    }
    return out;
}

std::vector<float> render_mallet(const Note& n) {
    const double f = midi_to_hz(n.midi);
    const std::size_t count = samples_for(n.length + 1.5);
    std::vector<float> out(count);
    for (std::size_t i = 0; i < count; ++i) {
        double t = time_of(i);
        double s = std::sin(kTwoPi * f * t) * std::exp(-t * 2.6) +
                   0.30 * std::sin(kTwoPi * 3.98 * f * t) * std::exp(-t * 13.0) +
                   0.08 * std::sin(kTwoPi * 9.9 * f * t) * std::exp(-t * 40.0);
        out[i] = static_cast<float>(s * gate(t, 0.002, n.length + 0.5, 0.2));
    }
    return out;
}

std::vector<float> render_shaker(Rng& rng) {
    // The note's pitch and length are ignored; every shaker hit lasts 0.09 s.
    const std::size_t count = samples_for(0.09);
    std::vector<float> out(count);
    OnePole low = lowpass_at(5000.0f);
    for (std::size_t i = 0; i < count; ++i) {
        double t = time_of(i);
        // Subtracting the 5 kHz low-pass leaves only the high hiss of the noise.
        float hiss = highpass(low, next_noise(rng));
        out[i] = static_cast<float>(hiss * std::min(1.0, t / 0.006) * std::exp(-t / 0.022));
    }
    return out;
}

}  // namespace

float next_noise(Rng& rng) {
    std::uint32_t x = rng.state;
    // xorshift32 with shifts of 13, 17 and 5. A state of zero would stay zero.
    x ^= x << 13;
    x ^= x >> 17;
    x ^= x << 5;
    rng.state = x;
    // The top 24 bits are divided by 2^23 and shifted down by 1, giving a value in [-1, 1).
    return static_cast<float>(x >> 8) / 8388608.0f - 1.0f;
}

Stereo make_stereo(double seconds) {
    std::size_t n = samples_for(seconds);
    return {std::vector<float>(n), std::vector<float>(n)};
}

std::size_t frames(const Stereo& s) { return s.left.size(); }

double midi_to_hz(int midi) { return 440.0 * std::pow(2.0, (midi - 69) / 12.0); }

std::vector<float> render_voice(const Note& note, Rng& rng) {
    switch (note.voice) {
        case Voice::Pluck: return render_pluck(note);
        case Voice::Bell: return render_bell(note);
        case Voice::Flute: return render_flute(note, rng);
        case Voice::Pad: return render_pad(note);
        case Voice::Bass: return render_bass(note);
        case Voice::Mallet: return render_mallet(note);
        case Voice::Shaker: return render_shaker(rng);
    }
    // Reached only for a voice value outside the listed cases, and it renders silence.
    return {};
}

void mix_note(Stereo& mix, const Note& note, Rng& rng) {
    const std::vector<float> sound = render_voice(note, rng);
    // Constant-power pan: pan values -1..1 map to angles 0..π/2. The √2 factor gives unity gain
    // per side at the centre, since cos 45° × √2 = 1.
    const double angle = (std::clamp(note.pan, -1.0f, 1.0f) + 1.0) * kPi / 4.0;
    const float left = note.gain * static_cast<float>(std::cos(angle)) * 1.41421356f;
    const float right = note.gain * static_cast<float>(std::sin(angle)) * 1.41421356f;
    const std::size_t first = samples_for(note.start);
    // The last 10 ms of each render fade linearly to zero, and a shorter render fades over its
    // whole length. When the sound is empty the loop does not run, so the zero ramp is never used
    // as a divisor.
    const std::size_t ramp = std::min(sound.size(), samples_for(0.01));  // no click where the render stops
    // Samples that would land past the end of the mix are dropped.
    for (std::size_t i = 0; i < sound.size() && first + i < frames(mix); ++i) {
        const std::size_t left_over = sound.size() - i;
        const float end = left_over < ramp ? static_cast<float>(left_over) / static_cast<float>(ramp) : 1.0f;
        mix.left[first + i] += sound[i] * left * end;
        mix.right[first + i] += sound[i] * right * end;
    }
}

namespace {

// A delay line whose feedback passes through a one-pole low-pass kept in store.
struct Comb {
    std::vector<float> buffer;
    std::size_t index = 0;
    float store = 0.0f;
};

float comb(Comb& c, float x, float feedback, float damp) {
    float out = c.buffer[c.index];
    // With damp at 0.3, 30% of the previous store is kept each sample, so the highs in the tail
    // soften on every pass.
    c.store = out * (1.0f - damp) + c.store * damp;
    c.buffer[c.index] = x + c.store * feedback;
    // The buffer's length sets the delay in samples, and it must not be empty.
    c.index = (c.index + 1) % c.buffer.size();
    return out;
}

struct Allpass {
    std::vector<float> buffer;
    std::size_t index = 0;
};

float allpass(Allpass& a, float x) {
    float delayed = a.buffer[a.index];
    // An allpass step with a fixed gain of 0.5. It smears the comb echoes in time without changing
    // their overall tone.
    float out = delayed - x;
    a.buffer[a.index] = x + delayed * 0.5f;
    a.index = (a.index + 1) % a.buffer.size();
    return out;
}

std::vector<float> room(const std::vector<float>& input, int spread) {
    // Delay lengths are in samples. spread lengthens every line, so two rooms fed the same input
    // sound different.
    static constexpr std::array<int, 6> kCombs{1116, 1188, 1277, 1356, 1422, 1491};
    static constexpr std::array<int, 3> kAllpasses{556, 441, 341};
    std::vector<Comb> combs;
    for (int length : kCombs) {
        combs.push_back({std::vector<float>(static_cast<std::size_t>(length + spread)), 0, 0.0f});
    }
    std::vector<Allpass> allpasses;
    for (int length : kAllpasses) {
        allpasses.push_back({std::vector<float>(static_cast<std::size_t>(length + spread)), 0});
    }
    std::vector<float> out(input.size());
    for (std::size_t i = 0; i < input.size(); ++i) {
        float sum = 0.0f;
        for (Comb& c : combs) {
            // The input is scaled down by 0.02 before the six parallel combs. A feedback of 0.85
            // sets how long the tail lasts.
            sum += comb(c, input[i] * 0.02f, 0.85f, 0.3f);
        }
        for (Allpass& a : allpasses) {
            // The allpasses run in series on the summed comb output.
            sum = allpass(a, sum);
        }
        out[i] = sum;
    }
    return out;
}

}  // namespace

void add_reverb(Stereo& mix, float wet) {
    // The lows stay dry: a reverberant bass only muddies the mix.
    OnePole rumble = lowpass_at(250.0f);
    std::vector<float> mono(frames(mix));
    for (std::size_t i = 0; i < mono.size(); ++i) {
        // Both rooms are fed one mono sum of the two channels.
        mono[i] = highpass(rumble, 0.5f * (mix.left[i] + mix.right[i]));
    }
    const std::vector<float> left = room(mono, 0);
    // The right room's lines are each 23 samples longer than the left's, which widens the reverb.
    const std::vector<float> right = room(mono, 23);
    for (std::size_t i = 0; i < mono.size(); ++i) {
        // The wet signal is added on top of the dry mix, and the dry level stays the same.
        mix.left[i] += left[i] * wet;
        mix.right[i] += right[i] * wet;
    }
}

namespace {

float peak_of(const std::vector<float>& v) {
    float peak = 0.0f;
    for (float x : v) {
        peak = std::max(peak, std::fabs(x));
    }
    return peak;
}

void scale(std::vector<float>& v, float factor) {
    for (float& x : v) {
        x *= factor;
    }
}

}  // namespace

// Both channels are scaled by the same factor, so the balance holds. A silent mix is left
// unchanged. A loudest sample of 2.0 with peak 0.9 scales everything by 0.45.
void normalize(Stereo& mix, float peak) {
    float loudest = std::max(peak_of(mix.left), peak_of(mix.right));
    if (loudest > 0.0f) {
        scale(mix.left, peak / loudest);
        scale(mix.right, peak / loudest);
    }
}

void normalize(std::vector<float>& mono, float peak) {
    float loudest = peak_of(mono);
    if (loudest > 0.0f) {
        scale(mono, peak / loudest);
    }
}

void fade_out(Stereo& mix, double seconds) {
    const std::size_t n = frames(mix);
    const std::size_t length = std::min(n, samples_for(seconds));
    for (std::size_t i = 0; i < length; ++i) {
        // g runs from 0 at the final sample toward 1 at the start of the fade, with i counting
        // back from the end.
        float g = static_cast<float>(i) / static_cast<float>(length);
        mix.left[n - 1 - i] *= g;
        mix.right[n - 1 - i] *= g;
    }
}

namespace {

void put_u32(std::ofstream& out, std::uint32_t v) {
    // Bytes are written least significant first, the little-endian order the RIFF header uses.
    const char bytes[4] = {static_cast<char>(v), static_cast<char>(v >> 8), static_cast<char>(v >> 16),
                           static_cast<char>(v >> 24)};
    out.write(bytes, 4);
}

void put_u16(std::ofstream& out, std::uint16_t v) {
    const char bytes[2] = {static_cast<char>(v), static_cast<char>(v >> 8)};
    out.write(bytes, 2);
}

std::int16_t to_pcm(float x) {
    // Clamping makes overshoot saturate instead of wrapping around in the 16-bit cast.
    return static_cast<std::int16_t>(std::lround(std::clamp(x, -1.0f, 1.0f) * 32767.0f));
}

bool write_pcm(const std::filesystem::path& path, const std::vector<std::int16_t>& samples,
               std::uint16_t channels) {
    std::ofstream out(path, std::ios::binary);
    // Each sample takes 2 bytes, and the size field is 32 bits wide.
    const auto data_bytes = static_cast<std::uint32_t>(samples.size() * 2);
    out.write("RIFF", 4);
    // The RIFF size excludes its own 8 header bytes: 4 for "WAVE", 24 for the fmt chunk and 8 for
    // the data header give 36 plus the data.
    put_u32(out, 36 + data_bytes);
    out.write("WAVEfmt ", 8);
    put_u32(out, 16);
    put_u16(out, 1);  // PCM
    put_u16(out, channels);
    put_u32(out, kRate);
    // Byte rate and block align both assume 16-bit samples.
    put_u32(out, kRate * channels * 2u);
    put_u16(out, static_cast<std::uint16_t>(channels * 2));
    put_u16(out, 16);
    out.write("data", 4);
    put_u32(out, data_bytes);
    for (std::int16_t s : samples) {
        put_u16(out, static_cast<std::uint16_t>(s));
    }
    // Failing to open or write shows up only in the stream state, which is returned here as false.
    return static_cast<bool>(out);
}

}  // namespace

bool write_wav(const std::filesystem::path& path, const Stereo& mix) {
    std::vector<std::int16_t> samples;
    // Frames are interleaved as left then right.
    samples.reserve(frames(mix) * 2);
    for (std::size_t i = 0; i < frames(mix); ++i) {
        samples.push_back(to_pcm(mix.left[i]));
        samples.push_back(to_pcm(mix.right[i]));
    }
    return write_pcm(path, samples, 2);
}

bool write_wav(const std::filesystem::path& path, const std::vector<float>& mono) {
    std::vector<std::int16_t> samples;
    samples.reserve(mono.size());
    for (float x : mono) {
        samples.push_back(to_pcm(x));
    }
    return write_pcm(path, samples, 1);
}

OnePole lowpass_at(float hz) {
    // For a one-pole filter, a coefficient of 1 − e^(−2π·hz/kRate) places the cutoff near hz.
    return {1.0f - static_cast<float>(std::exp(-kTwoPi * hz / kRate))};
}

float lowpass(OnePole& f, float x) {
    f.state += f.coefficient * (x - f.state);
    return f.state;
}

// The high-pass is the input minus the low-pass, and it advances the same filter state.
float highpass(OnePole& f, float x) { return x - lowpass(f, x); }

}  // namespace synth
