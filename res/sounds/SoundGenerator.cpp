// SPDX-License-Identifier: GPL-3.0-or-later
// Synthesises the twelve built-in alarm sounds of the program as RIFF WAVE files, PCM 8-bit
// mono at 16000 Hz, each of a fixed byte size (the size is part of what an action record's
// sound promises: a built-in sound lasts as long on every machine). The build runs this tool
// and compiles its output into the program's resources.
//
// Usage: tavrel_sound_generator <output folder>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <functional>
#include <string>
#include <vector>

namespace {

constexpr int RATE = 16000;       // samples per second
constexpr int HEADER_BYTES = 44;  // RIFF + fmt + data chunk headers
constexpr double PI = 3.14159265358979323846;

using Samples = std::vector<double>;  // -1 .. 1

// A small deterministic noise source, so that every build makes the same bytes.
class CNoise
{
public:
    explicit CNoise(uint32_t seed) : m_state(seed) {}
    double Next()
    {
        m_state = m_state * 1664525u + 1013904223u;
        return double(m_state >> 8) / double(1u << 23) - 1.0;
    }

private:
    uint32_t m_state;
};

double Seconds(size_t index)
{
    return double(index) / RATE;
}

// Adds a tone with partials (frequency ratio, relative level, decay per second) starting at
// start seconds, lasting length seconds, with a short attack so that no tone clicks.
void AddBell(Samples& out, double start, double length, double frequency, double level,
             const std::vector<std::array<double, 3>>& partials, double attack = 0.004)
{
    const size_t first = size_t(start * RATE);
    const size_t count = size_t(length * RATE);
    for (size_t i = 0; i < count && first + i < out.size(); ++i) {
        const double t = Seconds(i);
        double v = 0;
        for (const auto& p : partials)
            v += p[1] * std::exp(-p[2] * t) * std::sin(2 * PI * frequency * p[0] * t);
        const double fadeIn = std::min(1.0, t / attack);
        const double fadeOut = std::min(1.0, (length - t) / 0.01);
        out[first + i] += level * v * fadeIn * std::max(0.0, fadeOut);
    }
}

const std::vector<std::array<double, 3>> BELL = {
    {1.0, 1.0, 1.2}, {2.0, 0.6, 2.0}, {2.76, 0.35, 3.0}, {5.4, 0.2, 5.0}, {8.93, 0.1, 8.0}};
const std::vector<std::array<double, 3>> CHIME = {
    {1.0, 1.0, 0.8}, {2.0, 0.4, 1.6}, {3.0, 0.25, 2.4}, {4.2, 0.12, 3.5}};
const std::vector<std::array<double, 3>> GLOCKENSPIEL = {
    {1.0, 1.0, 3.0}, {2.76, 0.3, 6.0}, {5.4, 0.15, 10.0}};

// A brass-like note: harmonics with a level that rises with the note's swell, and a little
// vibrato, held for length seconds.
void AddBrass(Samples& out, double start, double length, double frequency, double level)
{
    const size_t first = size_t(start * RATE);
    const size_t count = size_t(length * RATE);
    for (size_t i = 0; i < count && first + i < out.size(); ++i) {
        const double t = Seconds(i);
        const double attack = std::min(1.0, t / 0.03);
        const double release = std::min(1.0, (length - t) / 0.05);
        const double vibrato = 1.0 + 0.004 * std::sin(2 * PI * 5.5 * t) * std::min(1.0, t / 0.3);
        const double phase = 2 * PI * frequency * vibrato * t;
        const double brightness = 0.5 + 0.5 * attack;
        double v = 0;
        for (int h = 1; h <= 7; ++h)
            v += std::pow(brightness, h - 1) * std::sin(h * phase) / h;
        out[first + i] += level * v * attack * std::max(0.0, release);
    }
}

double Note(int semitonesFromA4)
{
    return 440.0 * std::pow(2.0, semitonesFromA4 / 12.0);
}

// Jangle: a bunch of small bells shaken, inharmonic bright partials in quick random bursts.
Samples Action(size_t n)
{
    Samples out(n, 0.0);
    CNoise noise(7);
    const double length = Seconds(n);
    for (double t = 0.0; t < length - 0.15; t += 0.045 + 0.03 * (noise.Next() + 1.0)) {
        const double frequency = 2200.0 + 900.0 * noise.Next();
        AddBell(out, t, std::min(0.35, length - t), frequency, 0.35 + 0.15 * noise.Next(),
                {{1.0, 1.0, 14.0}, {1.47, 0.7, 18.0}, {2.09, 0.5, 24.0}, {2.56, 0.3, 30.0}}, 0.001);
    }
    return out;
}

// Bird song: phrases of fast chirps sweeping down and up between 2.5 and 5 kHz, with trills.
Samples BirdSing(size_t n)
{
    Samples out(n, 0.0);
    CNoise noise(11);
    double phase = 0.0;
    double t = 0.15;
    const double length = Seconds(n);
    while (t < length - 0.4) {
        const int chirps = 3 + int((noise.Next() + 1.0) * 3.0);
        const bool trill = noise.Next() > 0.2;
        for (int c = 0; c < chirps && t < length - 0.2; ++c) {
            const double chirpLength = trill ? 0.045 : 0.09 + 0.04 * noise.Next();
            const double high = 4200.0 + 600.0 * noise.Next();
            const double low = 2600.0 + 300.0 * noise.Next();
            const size_t first = size_t(t * RATE);
            const size_t count = size_t(chirpLength * RATE);
            for (size_t i = 0; i < count && first + i < n; ++i) {
                const double x = double(i) / count;
                // A fast fall then a small rise: the shape of a real chirp.
                const double frequency =
                    low + (high - low) * std::pow(1.0 - x, 2.0) + 400.0 * x * x;
                phase += 2 * PI * frequency / RATE;
                const double envelope = std::sin(PI * x);
                out[first + i] += 0.6 * envelope * envelope * std::sin(phase);
            }
            t += chirpLength + (trill ? 0.012 : 0.05);
        }
        t += 0.25 + 0.2 * (noise.Next() + 1.0);
    }
    return out;
}

// Chime 1: a clock chime, the four-bell quarter phrase twice, then the hour strokes.
Samples Chime1(size_t n)
{
    Samples out(n, 0.0);
    const int E4 = -5, D4 = -7, C4 = -9, G3 = -14;
    const int phrase1[] = {E4, C4, D4, G3};
    const int phrase2[] = {G3, D4, E4, C4};
    double t = 0.05;
    for (int note : phrase1) {
        AddBell(out, t, 2.5, Note(note), 0.5, CHIME);
        t += 0.62;
    }
    t += 0.5;
    for (int note : phrase2) {
        AddBell(out, t, 2.5, Note(note), 0.5, CHIME);
        t += 0.62;
    }
    t += 0.8;
    for (int stroke = 0; stroke < 3; ++stroke) {
        AddBell(out, t, std::min(3.0, Seconds(n) - t), Note(-21), 0.6, CHIME);
        t += 1.4;
    }
    return out;
}

// Chime 2: a door chime, "ding-dong" twice.
Samples Chime2(size_t n)
{
    Samples out(n, 0.0);
    const double length = Seconds(n);
    AddBell(out, 0.05, 1.2, Note(10), 0.6, BELL);  // G5
    AddBell(out, 0.75, 1.6, Note(7), 0.6, BELL);   // E5
    AddBell(out, 2.2, 1.2, Note(10), 0.6, BELL);
    AddBell(out, 2.9, length - 2.9, Note(7), 0.6, BELL);
    return out;
}

// Fanfare 1: a rising major arpeggio on the trumpet and a held final chord.
Samples Fanfare1(size_t n)
{
    Samples out(n, 0.0);
    const double length = Seconds(n);
    const int notes[] = {-9, -5, -2, 3};  // C4 E4 G4 C5
    double t = 0.05;
    for (int note : notes) {
        AddBrass(out, t, 0.32, Note(note), 0.3);
        t += 0.36;
    }
    AddBrass(out, t, 0.2, Note(-2), 0.3);
    t += 0.24;
    const double hold = length - t - 0.1;
    for (int note : {-9, -5, -2, 3})
        AddBrass(out, t, hold, Note(note), 0.16);
    return out;
}

// Fanfare 2: the short call, three quick repeated notes and a long upper note.
Samples Fanfare2(size_t n)
{
    Samples out(n, 0.0);
    const double length = Seconds(n);
    double t = 0.05;
    for (int i = 0; i < 3; ++i) {
        AddBrass(out, t, 0.14, Note(-2), 0.35);  // G4
        t += 0.17;
    }
    AddBrass(out, t, 0.5, Note(3), 0.35);  // C5
    t += 0.55;
    AddBrass(out, t, 0.14, Note(0), 0.35);  // A4
    t += 0.17;
    AddBrass(out, t, length - t - 0.1, Note(3), 0.4);
    return out;
}

// Funny: a cartoon voice going "a-ra-ra~": a buzzing voice through an "ah" vowel whose pitch
// jumps up for each syllable and slides away at the end, the r's rolled as quick dips.
Samples Funny(size_t n)
{
    Samples out(n, 0.0);
    double phase = 0.0;
    // Resonators for the vowel "ah" (formants at about 800 and 1200 Hz).
    struct Resonator
    {
        double frequency, width, y1 = 0, y2 = 0;
        double Run(double x)
        {
            const double r = std::exp(-PI * width / RATE);
            const double c = 2 * r * std::cos(2 * PI * frequency / RATE);
            const double y = (1 - r) * x + c * y1 - r * r * y2;
            y2 = y1;
            y1 = y;
            return y;
        }
    };
    Resonator f1{800, 90}, f2{1200, 110}, f3{2500, 160};
    const double length = Seconds(n);
    for (int take = 0; take < 2; ++take) {
        const double start = 0.1 + take * 1.95;
        const double syllables[][3] = {{0.0, 0.28, 260}, {0.28, 0.22, 340}, {0.50, 1.1, 420}};
        for (const auto& s : syllables) {
            const size_t first = size_t((start + s[0]) * RATE);
            const size_t count = size_t(s[1] * RATE);
            for (size_t i = 0; i < count && first + i < n; ++i) {
                const double t = Seconds(i);
                const double x = double(i) / count;
                // The last syllable slides down by an octave: the comic fall.
                const double pitch = s[2] * (s[1] > 0.5 ? std::pow(0.5, x * x) : 1.0 + 0.05 * x);
                phase += 2 * PI * pitch * (1.0 + 0.02 * std::sin(2 * PI * 7 * t)) / RATE;
                const double buzz = 2.0 * (phase / (2 * PI) - std::floor(phase / (2 * PI))) - 1.0;
                // The rolled "r": the voice dips quickly at the start of each syllable.
                const double roll = t < 0.06 ? 0.55 + 0.45 * std::cos(2 * PI * 30 * t) : 1.0;
                const double envelope = std::min(1.0, t / 0.02) * std::min(1.0, (s[1] - t) / 0.04);
                const double voiced = f1.Run(buzz) * 1.0 + f2.Run(buzz) * 0.6 + f3.Run(buzz) * 0.2;
                out[first + i] += 1.3 * voiced * roll * std::max(0.0, envelope);
            }
        }
        (void)length;
    }
    return out;
}

// Gunfire: a crack of noise with a deep thump, and its echo off a far wall.
Samples Gunfire(size_t n)
{
    Samples out(n, 0.0);
    CNoise noise(3);
    double low = 0.0;
    for (size_t i = 0; i < n; ++i) {
        const double t = Seconds(i);
        double v = 0.0;
        for (const double shot : {0.05, 0.55}) {
            const double s = t - shot;
            if (s < 0)
                continue;
            const double level = shot > 0.1 ? 0.35 : 1.0;
            const double crack = noise.Next() * std::exp(-s * 28.0);
            const double thump = std::sin(2 * PI * 70.0 * s) * std::exp(-s * 9.0);
            const double echo = s > 0.12 ? 0.25 * noise.Next() * std::exp(-(s - 0.12) * 6.0) : 0.0;
            v += level * (0.8 * crack + 0.6 * thump + echo);
        }
        // A gentle low-pass takes the hiss off the tail of the echo.
        low += 0.45 * (v - low);
        out[i] = low;
    }
    return out;
}

// Right answer: the quiz-show "ding-dong" of a correct answer, bright and rising.
Samples RightAnswer(size_t n)
{
    Samples out(n, 0.0);
    const double length = Seconds(n);
    AddBell(out, 0.04, 0.9, Note(19), 0.5, GLOCKENSPIEL);            // E6
    AddBell(out, 0.04, 0.9, Note(15), 0.3, GLOCKENSPIEL);            // C6
    AddBell(out, 0.42, length - 0.42, Note(22), 0.5, GLOCKENSPIEL);  // G6
    AddBell(out, 0.42, length - 0.42, Note(27), 0.3, GLOCKENSPIEL);  // C7
    return out;
}

// Siren: a wailing tone rising and falling between 600 and 1400 Hz every two seconds.
Samples Siren(size_t n)
{
    Samples out(n, 0.0);
    double phase = 0.0;
    const double length = Seconds(n);
    for (size_t i = 0; i < n; ++i) {
        const double t = Seconds(i);
        const double sweep = 0.5 - 0.5 * std::cos(2 * PI * t / 2.0);
        const double frequency = 600.0 + 800.0 * sweep;
        phase += 2 * PI * frequency / RATE;
        const double envelope = std::min(1.0, t / 0.1) * std::min(1.0, (length - t) / 0.1);
        const double v = std::sin(phase) + 0.3 * std::sin(2 * phase) + 0.15 * std::sin(3 * phase);
        out[i] = 0.55 * v * envelope;
    }
    return out;
}

// Sound 1: the electronic "pico pico" beep, two short high beeps, twice.
Samples Sound1(size_t n)
{
    Samples out(n, 0.0);
    const double beeps[][2] = {{0.05, 2000}, {0.17, 2600}, {0.75, 2000}, {0.87, 2600}};
    for (const auto& beep : beeps) {
        const size_t first = size_t(beep[0] * RATE);
        const size_t count = size_t(0.08 * RATE);
        for (size_t i = 0; i < count && first + i < n; ++i) {
            const double t = Seconds(i);
            const double square = std::sin(2 * PI * beep[1] * t) >= 0 ? 1.0 : -1.0;
            const double envelope = std::min(1.0, t / 0.003) * std::min(1.0, (0.08 - t) / 0.003);
            out[first + i] += 0.4 * square * envelope;
        }
    }
    return out;
}

// Telephone: the bell of an old telephone, a clapper striking two bells twenty times a
// second, two rings.
Samples Telephone(size_t n)
{
    Samples out(n, 0.0);
    for (const double ring : {0.05, 1.45}) {
        for (int strike = 0; strike < 22; ++strike) {
            const double t = ring + strike / 22.0;
            const double frequency = strike % 2 ? 1180.0 : 1420.0;
            AddBell(out, t, 0.5, frequency, 0.28,
                    {{1.0, 1.0, 9.0}, {2.32, 0.4, 14.0}, {3.9, 0.2, 20.0}}, 0.001);
        }
    }
    return out;
}

struct SoundSpec
{
    const char* name;
    uint32_t fileBytes;  // the whole file, header included
    std::function<Samples(size_t)> make;
};

void PutLe(std::vector<uint8_t>& out, uint32_t value, int bytes)
{
    for (int i = 0; i < bytes; ++i)
        out.push_back(uint8_t(value >> (8 * i)));
}

// The factor that scales a sound to a common peak, so that every built-in sound is about as
// loud as the others.
double PeakGain(const Samples& samples)
{
    double peak = 1e-9;
    for (double v : samples)
        peak = std::max(peak, std::fabs(v));
    return 0.85 / peak;
}

// Moves the sound to the start of its file: an alarm is heard when its first sound is, so
// the file begins with its first sample that is not silence once stored in 8 bits. The
// silence taken off the front goes to the end, which keeps the file's size and the pause
// between two plays in a row as they were.
void StartAtFirstSound(Samples& samples)
{
    const double gain = PeakGain(samples);
    const auto first = std::find_if(samples.begin(), samples.end(), [gain](double v) {
        return std::lround(127.0 * std::fabs(std::clamp(v * gain, -1.0, 1.0))) >= 1;
    });
    if (first == samples.end())
        return;
    std::fill(std::rotate(samples.begin(), first, samples.end()), samples.end(), 0.0);
}

std::vector<uint8_t> EncodeWave(const Samples& samples)
{
    const double gain = PeakGain(samples);
    std::vector<uint8_t> out;
    const uint32_t dataBytes = uint32_t(samples.size());
    out.insert(out.end(), {'R', 'I', 'F', 'F'});
    PutLe(out, 36 + dataBytes, 4);
    out.insert(out.end(), {'W', 'A', 'V', 'E', 'f', 'm', 't', ' '});
    PutLe(out, 16, 4);    // fmt chunk size
    PutLe(out, 1, 2);     // PCM
    PutLe(out, 1, 2);     // mono
    PutLe(out, RATE, 4);  // samples per second
    PutLe(out, RATE, 4);  // bytes per second
    PutLe(out, 1, 2);     // block align
    PutLe(out, 8, 2);     // bits per sample
    out.insert(out.end(), {'d', 'a', 't', 'a'});
    PutLe(out, dataBytes, 4);
    for (double v : samples) {
        const long q = std::lround(128.0 + 127.0 * std::clamp(v * gain, -1.0, 1.0));
        out.push_back(uint8_t(std::clamp<long>(q, 0, 255)));
    }
    return out;
}

}  // namespace

int main(int argc, char** argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s <output folder>\n", argv[0]);
        return 2;
    }
    const SoundSpec sounds[] = {
        {"ACTION", 17830, Action},
        {"BIRD_SING", 86422, BirdSing},
        {"CHIME1", 159542, Chime1},
        {"CHIME2", 73782, Chime2},
        {"FANFARE1", 64438, Fanfare1},
        {"FANFARE2", 47924, Fanfare2},
        {"FUNNY", 64044, Funny},
        {"GUNFIRE", 31532, Gunfire},
        {"RIGHTANSWER", 32630, RightAnswer},
        {"SIREN", 128044, Siren},
        {"SOUND1", 31222, Sound1},
        {"TELEPHONE", 51500, Telephone},
    };
    for (const SoundSpec& sound : sounds) {
        const size_t samples = sound.fileBytes - HEADER_BYTES;
        Samples made = sound.make(samples);
        StartAtFirstSound(made);
        const std::vector<uint8_t> bytes = EncodeWave(made);
        if (bytes.size() != sound.fileBytes) {
            std::fprintf(stderr, "%s: made %zu bytes instead of %u\n", sound.name, bytes.size(),
                         sound.fileBytes);
            return 1;
        }
        const std::string path = std::string(argv[1]) + "/" + sound.name + ".wav";
        FILE* file = std::fopen(path.c_str(), "wb");
        if (!file || std::fwrite(bytes.data(), 1, bytes.size(), file) != bytes.size() ||
            std::fclose(file) != 0) {
            std::fprintf(stderr, "%s: cannot write\n", path.c_str());
            return 1;
        }
    }
    return 0;
}
