/*
 * Turns two text scores into lists of synth notes, each timed in seconds. Each section's chord
 * string and melody string are parsed here. Pitches use scientific notation, and a chord is a root
 * name plus one suffix from a fixed set. The melody is checked bar by bar against the number of
 * chords. arrange walks the sections in order: it adds the lead voices for every melody note, then
 * calls a song-specific bar writer once per chord, advancing a running start time by one bar each
 * call. Malformed text ends the program through bad_score, which prints a message on stderr.
 */
#include "songs.hpp"

#include <algorithm>
#include <array>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>

namespace songs {

namespace {

using synth::Note;
using synth::Voice;

// ---------------------------------------------------------------- notation

[[noreturn]] void bad_score(std::string_view what, std::string_view text) {
    // The views are not null-terminated, so each one is printed with an explicit length through
    // %.*s.
    std::fprintf(stderr, "make_sounds: %.*s: \"%.*s\"\n", static_cast<int>(what.size()), what.data(),
                 static_cast<int>(text.size()), text.data());
    std::exit(1);
}

// Only the space character separates words. Runs of spaces are skipped and never yield empty
// words, so "Am  F " gives "Am" and "F". The views point into text, which must outlive the result.
std::vector<std::string_view> words(std::string_view text) {
    std::vector<std::string_view> out;
    std::size_t i = 0;
    while (i < text.size()) {
        while (i < text.size() && text[i] == ' ') {
            ++i;
        }
        std::size_t j = i;
        while (j < text.size() && text[j] != ' ') {
            ++j;
        }
        if (j > i) {
            out.push_back(text.substr(i, j - i));
        }
        i = j;
    }
    return out;
}

// "C" .. "B" with an optional '#' or 'b': the pitch class (C = 0) and the
// characters used.
std::pair<int, std::size_t> pitch_class(std::string_view text) {
    // Indexed by letter minus 'A', so the table starts at A: 'D' gives index 3 and pitch class 2.
    static constexpr std::array<int, 7> kNatural{9, 11, 0, 2, 4, 5, 7};  // A B C D E F G
    if (text.empty() || text[0] < 'A' || text[0] > 'G') {
        bad_score("not a note name", text);
    }
    int pc = kNatural[static_cast<std::size_t>(text[0] - 'A')];
    // A sharp or flat wraps modulo 12, so "B#" gives 0 and "Cb" gives 11.
    if (text.size() > 1 && text[1] == '#') {
        return {(pc + 1) % 12, 2};
    }
    if (text.size() > 1 && text[1] == 'b') {
        return {(pc + 11) % 12, 2};
    }
    return {pc, 1};
}

// "G#4" -> 68: scientific pitch, C4 is middle C (60).
int parse_pitch(std::string_view text) {
    // The pitch class carries no octave of its own, so "Cb4" gives (4 + 1) * 12 + 11 = 71, which
    // is the B above that octave's C.
    auto [pc, used] = pitch_class(text);
    std::string octave(text.substr(used));
    // Exactly one digit from 0 to 8 must follow the name, so "A10" and a bare "A" are both
    // rejected.
    if (octave.size() != 1 || octave[0] < '0' || octave[0] > '8') {
        bad_score("bad octave", text);
    }
    // Octave 4 makes C equal 60; "G#4" is 60 + 8 = 68.
    return (octave[0] - '0' + 1) * 12 + pc;
}

struct Chord {
    int root;                     // pitch class
    std::vector<int> intervals;   // semitones above the root, root included
};

Chord parse_chord(std::string_view name) {
    struct Quality {
        std::string_view suffix;
        std::vector<int> intervals;
    };
    // A suffix must equal the whole remainder, not just its start, so "Am7" matches "m7" and not
    // "m". A bare root matches the empty suffix.
    static const std::array<Quality, 6> kQualities{{
        {"", {0, 4, 7}},
        {"m", {0, 3, 7}},
        {"7", {0, 4, 7, 10}},
        {"m7", {0, 3, 7, 10}},
        {"maj7", {0, 4, 7, 11}},
        {"sus4", {0, 5, 7}},
    }};
    auto [root, used] = pitch_class(name);
    for (const Quality& q : kQualities) {
        if (name.substr(used) == q.suffix) {
            return {root, q.intervals};
        }
    }
    // bad_score never returns, so no return statement follows.
    bad_score("unknown chord", name);
}

bool in_chord(const Chord& c, int midi) {
    // The second modulo keeps the result in 0..11 when midi lies below the root. With root 9 and
    // midi 2, (2 - 9) % 12 is -7, and adding 12 gives 5.
    int above = ((midi - c.root) % 12 + 12) % 12;
    return std::find(c.intervals.begin(), c.intervals.end(), above) != c.intervals.end();
}

// Every tone of the chord from `low` up to `high`, ascending.
std::vector<int> chord_tones(const Chord& c, int low, int high) {
    std::vector<int> out;
    // This is a plain scan over the range. If low is greater than high, the result is empty.
    for (int m = low; m <= high; ++m) {
        if (in_chord(c, m)) {
            out.push_back(m);
        }
    }
    return out;
}

// The chord's root in the octave starting at `low`.
int root_from(const Chord& c, int low) {
    // Steps up at most 11 times, and returns low itself when it already has the root's class. For
    // A (9) and low 38 the result is 45.
    int m = low;
    while ((m - c.root) % 12 != 0) {
        ++m;
    }
    return m;
}

struct MelodyNote {
    double beat;   // from the section's start
    double beats;
    int midi;
};

// "E5:2 D5:1 C5:1 | r:4": pitch (or r for a rest) and length in beats; the
// bars, split by '|', must each fill exactly one bar.
std::vector<MelodyNote> parse_melody(std::string_view text, int beats_per_bar, std::size_t bars) {
    std::vector<MelodyNote> out;
    double beat = 0.0;
    std::size_t bar = 0;
    // Each '|' and the end of the text close a bar. The running beat must then equal bars closed
    // times beats_per_bar, within 1e-9, so a note cannot cross a bar line. In 4/4, "E5:2 D5:1 C5:1
    // |" reaches beat 4.0 at bar 1 and passes.
    auto close_bar = [&](std::string_view where) {
        ++bar;
        if (std::abs(beat - static_cast<double>(bar * static_cast<std::size_t>(beats_per_bar))) > 1e-9) {
            bad_score("bar does not add up", where);
        }
    };
    for (std::string_view w : words(text)) {
        if (w == "|") {
            // The whole melody text is reported, because the bar that failed is not split out.
            close_bar(text);
            continue;
        }
        std::size_t colon = w.find(':');
        if (colon == std::string_view::npos) {
            bad_score("note without length", w);
        }
        // atof returns 0 for text it cannot read, and so does an empty length after the colon;
        // both are then rejected as a bad length.
        double beats = std::atof(std::string(w.substr(colon + 1)).c_str());
        if (beats <= 0.0) {
            bad_score("bad length", w);
        }
        std::string_view pitch = w.substr(0, colon);
        // A rest only advances the beat and adds no note.
        if (pitch != "r") {
            out.push_back({beat, beats, parse_pitch(pitch)});
        }
        beat += beats;
    }
    // The last bar has no '|' after it, so it is closed here. A trailing '|' would close an empty
    // extra bar, which fails the sum check.
    close_bar(text);
    if (bar != bars) {
        bad_score("melody and chords differ in bars", text);
    }
    return out;
}

// ---------------------------------------------------------------- arrangement

// What carries the tune in a section.
enum class Lead {
    None,
    Flute,
    FluteAndBell,
    Mallet,
    MalletAndFlute,
    MalletAndBell,
};

struct Section {
    std::string_view chords;  // one chord per bar
    std::string_view melody;
    Lead lead;
};

struct Score {
    double bpm;
    int beats_per_bar;
    std::vector<Section> sections;
    double tail;  // seconds after the last bar for the final chord to ring out
};

// Everything an arrangement needs to write one bar.
struct Bar {
    double start;  // seconds
    double beat;   // seconds per beat
    // The chord is a local in arrange, so this reference, and the Bar as a whole, are valid only
    // during the write_bar call.
    const Chord& chord;
    std::size_t index;      // bar number inside its section
    bool last;              // the last bar of the whole track
    const Section& section;
};

using BarWriter = void (*)(std::vector<Note>&, const Bar&);

// Each note starts at start + beat offset and sounds for 92% of its written length, so repeated
// pitches stay separate. At 66 bpm a 2-beat note holds 2 × 0.909 × 0.92 ≈ 1.67 s. Each bell is
// pitched an octave above the tune, quieter, and panned to the other side.
void add_lead(std::vector<Note>& notes, const MelodyNote& m, double start, double beat, Lead lead) {
    const double at = start + m.beat * beat;
    const double held = m.beats * beat * 0.92;
    auto add = [&](Voice v, int midi, float gain, float pan) {
        // Fields in order are start, length, midi, voice, gain and pan, as in every Note built in
        // this file.
        notes.push_back({at, held, midi, v, gain, pan});
    };
    switch (lead) {
        case Lead::None: break;
        case Lead::Flute: add(Voice::Flute, m.midi, 0.30f, 0.15f); break;
        case Lead::FluteAndBell:
            add(Voice::Flute, m.midi, 0.28f, 0.15f);
            add(Voice::Bell, m.midi + 12, 0.07f, -0.35f);
            break;
        case Lead::Mallet: add(Voice::Mallet, m.midi, 0.42f, 0.1f); break;
        case Lead::MalletAndFlute:
            add(Voice::Flute, m.midi, 0.24f, 0.2f);
            add(Voice::Mallet, m.midi, 0.24f, -0.1f);
            break;
        case Lead::MalletAndBell:
            add(Voice::Mallet, m.midi, 0.40f, 0.1f);
            add(Voice::Bell, m.midi + 12, 0.07f, -0.35f);
            break;
    }
}

Track arrange(const Score& score, BarWriter write_bar) {
    Track track;
    // At 66 bpm a beat is 0.909 s, and a 4-beat bar is 3.64 s.
    const double beat = 60.0 / score.bpm;
    const double bar_seconds = beat * score.beats_per_bar;
    double start = 0.0;
    for (std::size_t s = 0; s < score.sections.size(); ++s) {
        const Section& section = score.sections[s];
        const std::vector<std::string_view> chords = words(section.chords);
        // The melody must have as many bars as there are chords. The section's lead notes are
        // added before its bars, all timed from the section's start.
        for (const MelodyNote& m : parse_melody(section.melody, score.beats_per_bar, chords.size())) {
            add_lead(track.notes, m, start, beat, section.lead);
        }
        for (std::size_t b = 0; b < chords.size(); ++b) {
            const Chord chord = parse_chord(chords[b]);
            // True only for the final chord of the final section; both bar writers use it to let
            // the ending ring.
            const bool last = s + 1 == score.sections.size() && b + 1 == chords.size();
            write_bar(track.notes, Bar{start, beat, chord, b, last, section});
            start += bar_seconds;
        }
    }
    // The tail is added so the last notes' release fits within the track's length.
    track.seconds = start + score.tail;
    return track;
}

// ---------------------------------------------------------------- lamentable

// A slow lament in A minor: a flute over a harp arpeggio, soft strings and a
// low bass; the bell joins for the reprise.
void lament_bar(std::vector<Note>& notes, const Bar& bar) {
    const double bar_len = bar.beat * 4.0;
    // The closing chord is held for 2.5 bars instead of one.
    const double held = bar.last ? bar_len * 2.5 : bar_len;
    float pan = -0.5f;
    // The pad chord is voiced from 55 to 67 and panned from left to right. For Am the notes are
    // 57, 60 and 64 at pans -0.5, 0 and 0.5. A four-note chord would reach a pan of 1.0.
    for (int m : chord_tones(bar.chord, 55, 67)) {
        notes.push_back({bar.start, held, m, Voice::Pad, 0.075f, pan});
        pan += 0.5f;
    }
    // Bass root in the octave from 38: Am gives 45 and F gives 41.
    const int root = root_from(bar.chord, 38);
    notes.push_back({bar.start, bar.beat * 2.0 - 0.05, root, Voice::Bass, 0.34f, 0.0f});
    // The second half-bar plays the fifth above the root. In the last bar it repeats the root and
    // holds it with the pad.
    notes.push_back({bar.start + bar.beat * 2.0, bar.last ? held : bar.beat * 2.0 - 0.05,
                     bar.last ? root : root + 7, Voice::Bass, 0.30f, 0.0f});

    // The harp range starts at the chord root found from 48 and runs to 79. For Am that is 57, 60,
    // 64, 69, 72 and 76.
    const std::vector<int> harp = chord_tones(bar.chord, root_from(bar.chord, 48), 79);
    static constexpr std::array<std::size_t, 8> kPattern{0, 2, 3, 4, 5, 4, 3, 2};
    const std::size_t steps = bar.last ? 5 : kPattern.size();
    for (std::size_t i = 0; i < steps; ++i) {
        // A pattern index past the available tones falls back to the top tone. The last bar plays
        // only the first 5 eighths.
        const int m = harp[std::min(kPattern[i], harp.size() - 1)];
        // The eighth notes each ring for two beats, so they overlap. Pans cycle through -0.35,
        // -0.25 and -0.15.
        notes.push_back({bar.start + i * bar.beat * 0.5, bar.beat * 2.0, m, Voice::Pluck, 0.13f,
                         -0.35f + 0.1f * static_cast<float>(i % 3)});
    }
}

const Score kLamentable{
    66.0,
    4,
    {
        {"Am F", "r:4 | r:4", Lead::None},
        {"Am F C G Am Dm E Am",
         "E5:2 D5:1 C5:1 | C5:1.5 B4:0.5 A4:2 | G4:1 A4:1 C5:1 E5:1 | D5:3 r:1 | "
         "E5:2 F5:1 E5:1 | D5:1.5 C5:0.5 A4:2 | B4:1 C5:1 B4:1 G#4:1 | A4:4",
         Lead::Flute},
        {"F G Em Am Dm Am F E",
         "A4:1 C5:1 F5:2 | G5:1.5 F5:0.5 D5:2 | E5:1 G5:1 B5:1.5 A5:0.5 | A5:2 E5:2 | "
         "F5:2 E5:1 D5:1 | C5:1.5 B4:0.5 A4:1 C5:1 | D5:1 C5:1 A4:2 | G#4:1 A4:1 B4:2",
         Lead::Flute},
        {"Am F C G Am Dm E Am",
         "E5:2 D5:1 C5:1 | C5:1.5 B4:0.5 A4:2 | G4:1 A4:1 C5:1 E5:1 | D5:3 r:1 | "
         "E5:2 F5:1 E5:1 | D5:1.5 C5:0.5 A4:2 | B4:1 C5:1 B4:1 G#4:1 | A4:4",
         Lead::FluteAndBell},
        {"F Dm Am", "C5:2 A4:2 | F4:2 D4:1 E4:1 | A4:4", Lead::Flute},
    },
    7.0,
};

// ---------------------------------------------------------------- summer night feast

// A gentle waltz in F major: bass on the downbeat, plucked chords on two and
// three, a shaker, and a marimba tune that a flute and a bell take turns to
// colour.
void waltz_bar(std::vector<Note>& notes, const Bar& bar) {
    // The bass root lies in 36..47, and its fifth is kept in the same octave by dropping a fourth
    // when needed. F is 41, and 48 exceeds 47, so the fifth becomes 36.
    const int root = root_from(bar.chord, 36);
    const int fifth = root + 7 <= 47 ? root + 7 : root - 5;
    // Odd bars inside a section alternate to the fifth; the final bar always takes the root.
    const int bass = bar.index % 2 == 1 && !bar.last ? fifth : root;
    notes.push_back({bar.start, bar.last ? bar.beat * 3.0 : bar.beat * 0.9, bass, Voice::Bass, 0.36f, 0.0f});

    const std::vector<int> chord = chord_tones(bar.chord, 53, 65);
    // The last bar skips the beat-two and beat-three chords and holds one chord for six beats
    // instead.
    const int pahs = bar.last ? 0 : 2;
    for (int p = 1; p <= pahs; ++p) {
        for (int m : chord) {
            notes.push_back({bar.start + p * bar.beat, 0.28, m, Voice::Pluck, 0.075f, p == 1 ? -0.3f : 0.3f});
        }
    }
    if (bar.last) {
        for (int m : chord) {
            notes.push_back({bar.start, bar.beat * 6.0, m, Voice::Pluck, 0.08f, 0.0f});
        }
    }
    // A faint pad voiced from 57 to 69 sustains under the plucks for the whole bar.
    for (int m : chord_tones(bar.chord, 57, 69)) {
        notes.push_back({bar.start, bar.beat * (bar.last ? 6.0 : 3.0), m, Voice::Pad, 0.03f, 0.0f});
    }
    if (!bar.last) {
        // Six eighth-note shaker hits fill the 3-beat bar. Beats two and three are accented at
        // 0.16, the off-beats sit at 0.1, and the downbeat is 0.08. The pitch 0 is never read by
        // the shaker renderer.
        for (int e = 0; e < 6; ++e) {
            const float gain = e % 2 == 1 ? 0.1f : (e == 0 ? 0.08f : 0.16f);
            notes.push_back({bar.start + e * bar.beat * 0.5, 0.05, 0, Voice::Shaker, gain, 0.45f});
        }
    }
}

// The second and fourth sections share this text, so the reprise repeats the tune under a
// different lead.
constexpr std::string_view kWaltzChordsA = "F Bb F C Dm Gm C C F Bb F C Dm Gm C F";
constexpr std::string_view kWaltzTuneA =
    "C5:2 A4:1 | D5:2 Bb4:1 | C5:1 A4:1 F4:1 | G4:2 E4:1 | "
    "A4:1 D5:1 F5:1 | D5:2 Bb4:1 | A4:1 G4:1 E4:1 | G4:3 | "
    "C5:2 A4:1 | D5:2 F5:1 | F5:1.5 E5:0.5 C5:1 | G5:2 E5:1 | "
    "F5:1 D5:1 A4:1 | Bb4:1 D5:1 G5:1 | E5:1 D5:1 E5:1 | F5:3";

const Score kSummerNightFeast{
    112.0,
    3,
    {
        {"F Bb C C", "r:3 | r:3 | r:3 | r:3", Lead::None},
        {kWaltzChordsA, kWaltzTuneA, Lead::Mallet},
        {"Bb C Am Dm Gm C F F Bb C Am Dm Gm C F F",
         "F5:2 D5:1 | E5:2 C5:1 | C5:1 E5:1 A5:1 | A5:2 F5:1 | "
         "G5:1 F5:1 D5:1 | E5:1 D5:1 C5:1 | A4:1 C5:1 F5:1 | F5:2 r:1 | "
         "D5:1.5 C5:0.5 D5:1 | E5:1.5 D5:0.5 E5:1 | C5:1 E5:1 A5:1 | F5:2 D5:1 | "
         "Bb5:2 G5:1 | G5:1 E5:1 C5:1 | F5:1.5 G5:0.5 A5:1 | F5:3",
         Lead::MalletAndFlute},
        {kWaltzChordsA, kWaltzTuneA, Lead::MalletAndBell},
        {"Bb C F F", "D5:2 Bb4:1 | C5:1 Bb4:1 G4:1 | A4:3 | F4:3", Lead::Mallet},
    },
    5.0,
};

}  // namespace

// Each call parses and arranges the score again from the start.
Track lamentable() { return arrange(kLamentable, lament_bar); }

Track summer_night_feast() { return arrange(kSummerNightFeast, waltz_bar); }

}  // namespace songs
