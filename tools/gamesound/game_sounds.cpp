/*
 * Builds the demo game's music, voice lines and interface sounds from arithmetic alone and hands
 * each back as the bytes of a finished file. The themes are note lists timed in beats, which Tune
 * mixes into a stereo clip through AddTone before Vorbis encoding. Chimes use the same AddTone but
 * are timed in seconds, and voice lines are computed sample by sample; both become WAVE bytes.
 * GameSounds pairs file names with the functions that make them, so nothing is synthesised until a
 * caller runs an entry's make.
 */
#include "game_sounds.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

#include "sound_writer.h"

namespace gamesound {

namespace {

constexpr int kRate = 22050;
constexpr double kPi = 3.14159265358979323846;

// A note: semitones from A4 (-100 for a rest), start and length in beats.
struct Note {
    int semitone;
    double start;
    double length;
};

// Equal temperament: 12 semitones double the frequency. 0 gives 440 Hz, -12 gives 220 Hz and 3
// gives about 523.25 Hz.
double Frequency(int semitone) {
    return 440.0 * std::pow(2.0, semitone / 12.0);
}

// Adds a plucked tone with a few harmonics and a soft attack, panned between the channels.
void AddTone(PcmClip* clip, double frequency, double start_s, double length_s, double level,
             double pan) {
    const auto first = static_cast<std::size_t>(start_s * clip->rate);
    const auto count = static_cast<std::size_t>(length_s * clip->rate);
    // The clip must already have its full length: tones are mixed into existing samples, and an
    // empty clip would make the remainder below divide by zero.
    const std::size_t frames = clip->Frames();
    for (std::size_t i = 0; i < count; ++i) {
        // Wraps, so a loop's last notes ring on into its start.
        const std::size_t at = (first + i) % frames;
        const double t = static_cast<double>(i) / clip->rate;
        // The level rises over the first 5 ms (1/200 s), which avoids a click, and decays to e^-3,
        // about 5 %, by the end of the note.
        const double envelope = std::min(1.0, t * 200.0) * std::exp(-3.0 * t / length_s);
        const double w = 2.0 * kPi * frequency * t;
        const double s =
            level * envelope * (std::sin(w) + 0.3 * std::sin(2.0 * w) + 0.12 * std::sin(3.0 * w));
        for (int c = 0; c < clip->channels; ++c) {
            const double gain = c == 0 ? 1.0 - pan : pan;
            // Tones add to what is already there, so overlapping notes can pass the 16-bit range.
            // The clamp must come before the cast, which is undefined for values out of range.
            const double mixed = clip->samples[at * clip->channels + c] + s * gain * 32767.0;
            clip->samples[at * clip->channels + c] =
                static_cast<std::int16_t>(std::clamp(mixed, -32768.0, 32767.0));
        }
    }
}

PcmClip Tune(const std::vector<Note>& melody, const std::vector<Note>& bass, double bpm,
             double beats) {
    PcmClip clip;
    clip.rate = kRate;
    clip.channels = 2;
    const double beat = 60.0 / bpm;
    // Two samples per frame, all silent. For 16 beats at 96 a minute a beat is 0.625 s, giving 10
    // s or 220500 frames.
    clip.samples.assign(static_cast<std::size_t>(beats * beat * kRate) * 2, 0);
    for (const Note& n : melody) {
        if (n.semitone > -100) {
            AddTone(&clip, Frequency(n.semitone), n.start * beat, n.length * beat, 0.22, 0.6);
        }
    }
    // Bass notes sound two octaves below their written pitch. The rest marker is tested for the
    // melody alone, so a bass list must not hold it.
    for (const Note& n : bass) {
        AddTone(&clip, Frequency(n.semitone - 24), n.start * beat, n.length * beat, 0.25, 0.4);
    }
    return clip;
}

// An arpeggio over four chords: each chord's notes rise in eighths.
std::vector<Note> Arpeggio(const std::vector<std::vector<int>>& chords, double beats_per_chord) {
    std::vector<Note> notes;
    double at = 0.0;
    for (const auto& chord : chords) {
        // Four beats give eight eighths, so a four-note chord is run through twice. Each note
        // lasts a whole beat and overlaps the next. A chord must not be empty because its size is
        // the divisor.
        for (double b = 0.0; b < beats_per_chord; b += 0.5) {
            const int step = static_cast<int>(b * 2.0) % static_cast<int>(chord.size());
            notes.push_back({chord[step], at + b, 1.0});
        }
        at += beats_per_chord;
    }
    return notes;
}

std::vector<Note> Roots(const std::vector<int>& roots, double beats_per_chord) {
    std::vector<Note> notes;
    for (std::size_t i = 0; i < roots.size(); ++i) {
        notes.push_back({roots[i], i * beats_per_chord, beats_per_chord});
    }
    return notes;
}

std::vector<std::uint8_t> TitleTheme() {
    // C, A minor, F, G at 96 beats a minute: 10 seconds.
    const std::vector<std::vector<int>> chords = {
        {3, 7, 10, 15}, {0, 3, 7, 12}, {-4, 0, 3, 8}, {-2, 2, 5, 10}};
    return OggVorbisBytes(Tune(Arpeggio(chords, 4), Roots({3, 0, -4, -2}, 4), 96, 16));
}

std::vector<std::uint8_t> ConfigTheme() {
    // A slow waltz of D minor and B flat: 8 seconds.
    const std::vector<Note> melody = {{5, 0, 2}, {8, 2, 1}, {12, 3, 3}, {10, 6, 2},
                                      {8, 8, 1}, {5, 9, 3}, {1, 12, 3}, {5, 15, 3}};
    return OggVorbisBytes(Tune(melody, Roots({-7, -7, -11, -11, -7, -4}, 3), 135, 18));
}

std::vector<std::uint8_t> ChapterTheme() {
    const std::vector<std::vector<int>> chords = {
        {-2, 2, 5, 9}, {-5, -2, 2, 7}, {0, 3, 7, 10}, {-7, -3, 0, 5}};
    return OggVorbisBytes(Tune(Arpeggio(chords, 4), Roots({-2, -5, 0, -7}, 4), 84, 16));
}

// A voice line: a buzz through two vowel formants whose pitch rises and falls like speech.
std::vector<std::uint8_t> VoiceLine(double seconds, double pitch, double formant) {
    PcmClip clip;
    clip.rate = kRate;
    clip.channels = 1;
    const auto frames = static_cast<std::size_t>(seconds * kRate);
    clip.samples.resize(frames);
    double phase = 0.0;
    for (std::size_t i = 0; i < frames; ++i) {
        const double t = static_cast<double>(i) / kRate;
        const double syllable = std::fabs(std::sin(kPi * t * 4.0));
        const double f0 = pitch * (1.0 + 0.15 * std::sin(2.0 * kPi * t / seconds));
        // The phase is accumulated instead of computed from t, so the changing pitch bends the
        // wave without jumps.
        phase += 2.0 * kPi * f0 / kRate;
        const double s = std::sin(phase) * 0.4 + std::sin(phase * formant / f0) * 0.25 +
                         std::sin(phase * 2.5) * 0.1;
        const double fade = std::min({1.0, t * 50.0, (seconds - t) * 50.0});
        // The three sines sum to at most 0.75, and 0.6 of that is 0.45 of full scale, so no clamp
        // is needed.
        clip.samples[i] = static_cast<std::int16_t>(s * syllable * fade * 0.6 * 32767.0);
    }
    return WaveBytes(clip);
}

std::vector<std::uint8_t> Chime(const std::vector<int>& semitones, double each_s) {
    PcmClip clip;
    clip.rate = kRate;
    clip.channels = 2;
    // The last note ends at (size + 1) * each_s, one step before the clip does, so AddTone never
    // wraps a tail onto the start. Three notes of 0.07 s end at 0.28 s of 0.35 s.
    clip.samples.assign(static_cast<std::size_t>((semitones.size() + 2) * each_s * kRate) * 2, 0);
    for (std::size_t i = 0; i < semitones.size(); ++i) {
        AddTone(&clip, Frequency(semitones[i] + 12), i * each_s, each_s * 2.0, 0.35, 0.5);
    }
    return WaveBytes(clip);
}

}  // namespace

const std::vector<GameSound>& GameSounds() {
    static const std::vector<GameSound> sounds = {
        {"bgm_title.ogg", TitleTheme},
        {"bgm_config.ogg", ConfigTheme},
        {"bgm_chapter.ogg", ChapterTheme},
        {"v01_001.wav", [] { return VoiceLine(1.6, 220.0, 700.0); }},
        {"v01_002.wav", [] { return VoiceLine(2.2, 200.0, 900.0); }},
        {"v02_001.wav", [] { return VoiceLine(1.8, 150.0, 600.0); }},
        {"se_click.wav", [] { return Chime({15}, 0.04); }},
        {"se_choice.wav",
         [] {
             return Chime({10, 15, 22}, 0.07);
         }},
    };
    return sounds;
}

}  // namespace gamesound
