// Synthesises the game's sound effects and music as 16-bit WAV files:
// click.wav, shutter.wav, wave.wav, lamentable.wav and summer-night-feast.wav.
// Fixed seeds make every run write the same samples.
//
//   make_sounds <out-dir>

#include "songs.hpp"
#include "synth.hpp"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <string>

namespace {

using synth::OnePole;
using synth::Rng;

constexpr double kTwoPi = 6.283185307179586;

// Zero-filled buffer of seconds × kRate samples, truncated toward zero; each sound writes its
// samples into it in place.
std::vector<float> silence(double seconds) {
    return std::vector<float>(static_cast<std::size_t>(seconds * synth::kRate));
}

// Converts a sample index to seconds at synth::kRate.
double time_of(std::size_t i) { return static_cast<double>(i) / synth::kRate; }

// The place and remove sound: a dry wooden knock, over in a tenth of a second.
std::vector<float> click() {
    // A fixed seed makes the noise, and so the file, come out the same on each run.
    Rng rng{0xC11Cu};
    std::vector<float> out = silence(0.09);
    OnePole hiss = synth::lowpass_at(1800.0f);
    for (std::size_t i = 0; i < out.size(); ++i) {
        double t = time_of(i);
        // Two damped sines form the body of the knock: 540 Hz fading with an 18 ms time constant,
        // and 1720 Hz fading with 8 ms.
        double knock = 0.8 * std::sin(kTwoPi * 540.0 * t) * std::exp(-t / 0.018) +
                       0.5 * std::sin(kTwoPi * 1720.0 * t) * std::exp(-t / 0.008);
        // Noise through the high-pass, gone within a few milliseconds, adds the attack.
        double tick = synth::highpass(hiss, synth::next_noise(rng)) * std::exp(-t / 0.002);
        // Linear fade over the last 10 ms so the buffer ends at zero: at t = 0.085 the factor is
        // (0.09 − 0.085) / 0.01 = 0.5.
        double end = std::min(1.0, (0.09 - t) / 0.01);
        out[i] = static_cast<float>((knock + 0.9 * tick) * end);
    }
    synth::normalize(out, 0.7f);
    return out;
}

// One metallic snap of a shutter blade.
double snap(double t, Rng& rng, OnePole& band_low, OnePole& band_high) {
    // The closing snap is called with t − second, so it stays silent, and draws no noise, until
    // its start time.
    if (t < 0.0) {
        return 0.0;
    }
    // Noise passes through band_high's high-pass and then band_low's low-pass. Each snap keeps its
    // own pair of filters, so the two snaps share no filter state.
    double noise = synth::lowpass(band_low, synth::highpass(band_high, synth::next_noise(rng)));
    return noise * std::exp(-t / 0.005) * 1.6 + 0.35 * std::sin(kTwoPi * 3150.0 * t) * std::exp(-t / 0.012) +
           0.2 * std::sin(kTwoPi * 4870.0 * t) * std::exp(-t / 0.008);
}

// The zoom and turn sound: a camera shutter opening, a short whir, and closing.
std::vector<float> shutter() {
    Rng rng{0x5407u};
    constexpr double length = 0.28;
    constexpr double second = 0.115;
    std::vector<float> out = silence(length);
    OnePole open_low = synth::lowpass_at(6500.0f);
    OnePole open_high = synth::lowpass_at(1200.0f);
    OnePole close_low = synth::lowpass_at(5500.0f);
    OnePole close_high = synth::lowpass_at(900.0f);
    OnePole whir = synth::lowpass_at(900.0f);
    for (std::size_t i = 0; i < out.size(); ++i) {
        double t = time_of(i);
        double motor = 0.0;
        // The whir runs between the two snaps under a half-sine arch from 8 ms to 115 ms. A 180 Hz
        // flutter moves its level between 0.7 and 1.
        if (t > 0.008 && t < second) {
            double shape = std::sin((t - 0.008) / (second - 0.008) * 3.14159265);
            motor = synth::lowpass(whir, synth::next_noise(rng)) * shape * 0.5 *
                    (0.7 + 0.3 * std::sin(kTwoPi * 180.0 * t));
        }
        double s = 0.8 * snap(t, rng, open_low, open_high) + snap(t - second, rng, close_low, close_high) +
                   motor;
        // Linear fade over the last 20 ms.
        double end = std::min(1.0, (length - t) / 0.02);
        out[i] = static_cast<float>(s * end);
    }
    synth::normalize(out, 0.7f);
    return out;
}

float smoothstep(float x) {
    x = std::clamp(x, 0.0f, 1.0f);
    return x * x * (3.0f - 2.0f * x);
}

// One wave: it swells in as a dull rumble, breaks brighter at its crest and
// washes back out as fizzing foam, silent at both ends so that it can start
// again at any pitch.
std::vector<float> sea_wave() {
    Rng rng{0x5EA5u};
    constexpr float length = 4.6f;
    constexpr float crest = 0.42f;
    std::vector<float> out = silence(length);
    OnePole body1 = synth::lowpass_at(400.0f);
    OnePole body2 = synth::lowpass_at(400.0f);
    OnePole spray_low = synth::lowpass_at(1800.0f);
    OnePole spray_high = synth::lowpass_at(6500.0f);
    OnePole fizz_rate = synth::lowpass_at(30.0f);
    for (std::size_t i = 0; i < out.size(); ++i) {
        // u runs from 0 to 1 over the wave's 4.6 s.
        float u = static_cast<float>(time_of(i)) / length;
        // The swell rises as smoothstep(u / crest)^1.4 to 1 at the crest, then falls as the square
        // of the remaining fraction, reaching 0 at the end. At u = 0.21 the swell is 0.5^1.4 ≈
        // 0.38.
        float swell = u < crest ? std::pow(smoothstep(u / crest), 1.4f)
                                : std::pow(1.0f - (u - crest) / (1.0f - crest), 2.0f);
        // The rumble brightens with the swell: 220 Hz at both ends and 2420 Hz at the crest.
        float cutoff = 220.0f + 2200.0f * swell * swell;
        // The two body filters are retuned every sample but keep their state across the retuning.
        // They are chained, so the rumble is filtered twice at the same cutoff.
        body1.coefficient = synth::lowpass_at(cutoff).coefficient;
        body2.coefficient = body1.coefficient;
        float rumble = synth::lowpass(body2, synth::lowpass(body1, synth::next_noise(rng)));
        float hiss = synth::lowpass(spray_high, synth::highpass(spray_low, synth::next_noise(rng)));
        // The foam only sounds after the crest, loudest halfway through the retreat.
        float ebb = u > crest ? std::sin((u - crest) / (1.0f - crest) * 3.14159265f) : 0.0f;
        // Noise through a 30 Hz low-pass, taken as a magnitude, makes a slow, uneven flutter for
        // the foam.
        float flicker = std::fabs(synth::lowpass(fizz_rate, synth::next_noise(rng))) * 12.0f;
        // Every term is scaled by swell or ebb, and both are 0 at u = 0 and at u = 1, which keeps
        // the wave's ends silent.
        out[i] = rumble * 2.2f * swell + hiss * (0.5f * swell * swell * swell + 0.16f * ebb * flicker);
    }
    synth::normalize(out, 0.55f);
    return out;
}

synth::Stereo perform(const songs::Track& track, std::uint32_t seed) {
    // Each track has its own seed, so the random draws inside its notes repeat from run to run.
    Rng rng{seed};
    synth::Stereo mix = synth::make_stereo(track.seconds);
    for (const synth::Note& note : track.notes) {
        synth::mix_note(mix, note, rng);
    }
    // Reverb is applied before fade_out and normalize, so both act on the reverberated mix.
    synth::add_reverb(mix, 0.9f);
    synth::fade_out(mix, 2.0);
    synth::normalize(mix, 0.8f);
    return mix;
}

// Reports a failed write on stderr and passes the result through unchanged.
bool save(const std::filesystem::path& path, bool ok) {
    if (!ok) {
        std::fprintf(stderr, "make_sounds: cannot write %s\n", path.string().c_str());
    }
    return ok;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: make_sounds <out-dir>\n");
        return 2;
    }
    const std::filesystem::path dir = argv[1];
    // Each write comes before `&& ok`, so an earlier failure does not short-circuit the later
    // files; ok ends false if any write failed.
    bool ok = save(dir / "click.wav", synth::write_wav(dir / "click.wav", click()));
    ok = save(dir / "shutter.wav", synth::write_wav(dir / "shutter.wav", shutter())) && ok;
    ok = save(dir / "wave.wav", synth::write_wav(dir / "wave.wav", sea_wave())) && ok;
    ok = save(dir / "lamentable.wav",
              synth::write_wav(dir / "lamentable.wav", perform(songs::lamentable(), 0x1A3E47u))) &&
         ok;
    ok = save(dir / "summer-night-feast.wav",
              synth::write_wav(dir / "summer-night-feast.wav", perform(songs::summer_night_feast(), 0x5F3A57u))) &&
         ok;
    // Exit status is 2 for bad usage, 1 if any file could not be written and 0 otherwise.
    return ok ? 0 : 1;
}
