#include "song.h"

#include <array>
#include <cmath>
#include <sstream>
#include <stdexcept>
#include <string>
#include <string_view>

#include "synth.h"

namespace velquint::compose {
namespace {

// A bar is 16 rows (a row is a sixteenth note); a pattern is four bars.
constexpr int kRowsPerBar = 16;
constexpr int kBarsPerPattern = 4;

enum Channel { kKick, kSnare, kHat, kBass, kPadLow, kPadHigh, kLead, kRain, kChannelCount };
enum Instrument {
  kKickSample = 1,
  kSnareSample,
  kHatSample,
  kBassSample,
  kPadSample,
  kLeadSample,
  kRainSample
};

// Notes as text: "A4", "G#3", "Bb2".
std::uint8_t ParseNote(std::string_view text) {
  static constexpr std::string_view kNames = "C D EF G A B";
  const auto letter = kNames.find(text.at(0));
  if (letter == std::string_view::npos) throw std::invalid_argument(std::string(text));
  int semitone = static_cast<int>(letter);
  std::size_t at = 1;
  if (text.at(at) == '#') ++semitone, ++at;
  if (text.at(at) == 'b') --semitone, ++at;
  const int octave = text.at(at) - '0';
  return S3mNote(octave, semitone);
}

void Put(S3mPattern& p, int bar, int row, Channel c, S3mCell cell) {
  p.rows[bar * kRowsPerBar + row][c] = cell;
}

S3mCell Note(std::string_view note, Instrument instrument, std::uint8_t volume) {
  S3mCell cell;
  cell.note = ParseNote(note);
  cell.instrument = static_cast<std::uint8_t>(instrument);
  cell.volume = volume;
  return cell;
}

S3mCell Effect(char letter, std::uint8_t info) {
  S3mCell cell;
  cell.command = S3mCommand(letter);
  cell.info = info;
  return cell;
}

// One bar of a melody: 16 tokens, a note, "." to hold, "^" to cut. Held notes get a gentle
// vibrato after their first rows, and long ones fade a little.
void Melody(S3mPattern& p, int bar, std::string_view line, Channel c, Instrument instrument,
            std::uint8_t volume) {
  std::istringstream tokens{std::string(line)};
  std::string token;
  int held = -1;
  for (int row = 0; row < kRowsPerBar; ++row) {
    if (!(tokens >> token)) throw std::invalid_argument("short bar: " + std::string(line));
    if (token == ".") {
      if (held < 0) continue;
      ++held;
      if (held >= 10) {
        Put(p, bar, row, c, Effect('D', 0x01));
      } else if (held >= 3) {
        Put(p, bar, row, c, Effect('H', held >= 7 ? 0x43 : 0x32));
      }
    } else if (token == "^") {
      S3mCell cut;
      cut.note = kS3mNoteCut;
      Put(p, bar, row, c, cut);
      held = -1;
    } else {
      Put(p, bar, row, c, Note(token, instrument, volume));
      held = 0;
    }
  }
}

struct Chord {
  const char* bass;    // octave 2
  const char* padLow;  // the pad sample plays each note with its fifth
  const char* padHigh;
  const char* passing;  // the bass's last note of the bar
};

constexpr Chord kAm{"A2", "A3", "C4", "E2"};
constexpr Chord kF{"F2", "F3", "A3", "C3"};
constexpr Chord kDm{"D2", "D3", "F3", "A2"};
constexpr Chord kE{"E2", "E3", "B3", "B2"};
constexpr Chord kG{"G2", "G3", "B3", "D3"};
constexpr Chord kEm{"E2", "E3", "G3", "B2"};
constexpr Chord kC{"C3", "C4", "E4", "G2"};

using Progression = std::array<Chord, kBarsPerPattern>;
constexpr Progression kVerse{kAm, kF, kDm, kE};
constexpr Progression kBridge{kF, kG, kEm, kAm};
// The middle's second progression: down the circle of fifths to the dominant.
constexpr Progression kFifths{kDm, kG, kC, kE};

// Pads swell in over the first rows of each bar.
void Pads(S3mPattern& p, const Progression& chords, std::uint8_t volume) {
  for (int bar = 0; bar < kBarsPerPattern; ++bar) {
    Put(p, bar, 0, kPadLow, Note(chords[bar].padLow, kPadSample, volume / 2));
    Put(p, bar, 0, kPadHigh, Note(chords[bar].padHigh, kPadSample, volume / 3));
    for (int row = 1; row <= 4; ++row) {
      Put(p, bar, row, kPadLow, Effect('D', 0x20));
      Put(p, bar, row, kPadHigh, Effect('D', 0x20));
    }
  }
}

void Bass(S3mPattern& p, const Progression& chords, bool walking) {
  for (int bar = 0; bar < kBarsPerPattern; ++bar) {
    Put(p, bar, 0, kBass, Note(chords[bar].bass, kBassSample, 48));
    if (!walking) continue;
    Put(p, bar, 6, kBass, Note(chords[bar].bass, kBassSample, 34));
    Put(p, bar, 10, kBass, Note(chords[bar].bass, kBassSample, 42));
    Put(p, bar, 14, kBass, Note(chords[bar].passing, kBassSample, 36));
  }
}

enum class Drums { kNone, kHatsOnly, kGroove, kSparse, kGrooveWithFill };

void DrumBars(S3mPattern& p, Drums drums) {
  if (drums == Drums::kNone) return;
  for (int bar = 0; bar < kBarsPerPattern; ++bar) {
    for (int row = 0; row < kRowsPerBar; row += 2) {
      const bool offBeat = row % 4 == 2;
      if (drums == Drums::kSparse && row % 8 != 0) continue;
      Put(p, bar, row, kHat, Note("C4", kHatSample, offBeat ? 34 : 20));
    }
    if (drums == Drums::kHatsOnly) continue;
    Put(p, bar, 0, kKick, Note("C4", kKickSample, 64));
    if (drums == Drums::kSparse) continue;
    Put(p, bar, 7, kKick, Note("C4", kKickSample, 40));
    Put(p, bar, 10, kKick, Note("C4", kKickSample, 56));
    Put(p, bar, 4, kSnare, Note("C4", kSnareSample, 52));
    Put(p, bar, 12, kSnare, Note("C4", kSnareSample, 56));
  }
  if (drums == Drums::kGrooveWithFill) {
    const int last = kBarsPerPattern - 1;
    for (int row : {13, 14, 15})
      Put(p, last, row, kSnare, Note("C4", kSnareSample, 30 + 8 * (row - 12)));
  }
}

using Lead = std::array<std::string_view, kBarsPerPattern>;

struct Section {
  Progression chords = kVerse;
  bool bass = true;
  bool walkingBass = true;
  Drums drums = Drums::kGroove;
  const Lead* lead = nullptr;
  bool startRain = false;
  double level = 1.0;  // every note's volume, scaled
  // The song's last pattern: the rain fades over the last bar and every channel is cut on the
  // last row, so that nothing rings on into the loop and each time round sounds the same.
  bool endsTheSong = false;
};

void ScaleVolumes(S3mPattern& p, double level) {
  for (S3mRow& row : p.rows) {
    for (S3mCell& cell : row) {
      if (cell.volume == kS3mNoVolume) continue;
      cell.volume = static_cast<std::uint8_t>(std::lround(cell.volume * level));
    }
  }
}

void EndTheSong(S3mPattern& p) {
  const int lastBar = kBarsPerPattern - 1;
  for (int row = 0; row < kRowsPerBar - 1; ++row) Put(p, lastBar, row, kRain, Effect('D', 0x02));
  S3mCell cut;
  cut.note = kS3mNoteCut;
  for (int c = 0; c < kChannelCount; ++c) Put(p, lastBar, kRowsPerBar - 1, Channel(c), cut);
}

S3mPattern MakePattern(const Section& section) {
  S3mPattern p{};
  Pads(p, section.chords, 48);
  if (section.bass) Bass(p, section.chords, section.walkingBass);
  DrumBars(p, section.drums);
  if (section.lead != nullptr) {
    for (int bar = 0; bar < kBarsPerPattern; ++bar) {
      Melody(p, bar, (*section.lead)[bar], kLead, kLeadSample, 44);
    }
  }
  if (section.startRain) Put(p, 0, 0, kRain, Note("C4", kRainSample, 40));
  ScaleVolumes(p, section.level);
  if (section.endsTheSong) EndTheSong(p);
  return p;
}

constexpr Lead kThemeA{
    "A4 . . . C5 . E5 . . . . . D5 . C5 .",
    "C5 . . . . . . . A4 . . . G4 . A4 .",
    "F4 . . . A4 . D5 . . . . . C5 . A4 .",
    "B4 . . . . . . . G#4 . . . . . ^ .",
};
constexpr Lead kThemeA2{
    "E5 . . . . . D5 . E5 . G5 . E5 . D5 .",
    "C5 . . . . . A4 . . . C5 . . . D5 .",
    "E5 . . . D5 . . . C5 . . . A4 . . .",
    "B4 . . . . . . . . . . . ^ . . .",
};
constexpr Lead kThemeB{
    "C5 . . . F5 . . . E5 . . . C5 . . .",
    "D5 . . . . . B4 . . . G4 . . . B4 .",
    "B4 . . . . . . . G4 . . . E4 . G4 .",
    "A4 . . . . . . . . . . . . . ^ .",
};
constexpr Lead kEcho{
    ". . . . . . . . E5 . . . . . ^ .",
    ". . . . . . . . C5 . . . . . ^ .",
    ". . . . . . . . A4 . . . . . ^ .",
    ". . . . . . . . B4 . . . . . . .",
};
constexpr Lead kCoda{
    "C5 . . . B4 . A4 . . . E4 . . . A4 .",
    "A4 . . . . . . . C5 . . . B4 . A4 .",
    "D5 . . . . . F5 . E5 . . . D5 . C5 .",
    "B4 . . . . . . . . . . . . . ^ .",
};

// The break: high and sparse over the second progression.
constexpr Lead kBreak{
    "F5 . . . . . E5 . D5 . . . . . . .",
    "D5 . . . . . . . B4 . . . . . . .",
    "C5 . . . E5 . G5 . . . . . E5 . . .",
    "G#4 . . . . . . . B4 . . . . . ^ .",
};
// The build: the theme's shape climbing through the same chords.
constexpr Lead kClimb{
    "A4 . D5 . F5 . . . E5 . D5 . C5 . A4 .",
    "B4 . . . D5 . . . G5 . . . F5 . D5 .",
    "E5 . . . C5 . . . G4 . C5 . E5 . G5 .",
    "G#4 . . . B4 . . . E5 . . . D5 . B4 .",
};
// The theme come back, ornamented and an octave's reach wider.
constexpr Lead kThemeReturn{
    "A4 . B4 C5 . . E5 . A5 . . . G5 . E5 .",
    "F5 . . . E5 . C5 . A4 . . . G4 . A4 .",
    "F4 . A4 . D5 . F5 . E5 . . . D5 . C5 .",
    "B4 . . . D5 . . . E5 . . . . . ^ .",
};

}  // namespace

S3mSong ComposeSong() {
  S3mSong song;
  song.title = "Rain Over Velquint";
  song.initialSpeed = 6;
  song.initialTempo = 80;
  song.channelCount = kChannelCount;
  // Drums and bass near the middle, the pads wide, the lead a little right, the rain left.
  song.pan = {7, 6, 10, 8, 3, 12, 9, 5};
  song.samples = {MakeKick(), MakeSnare(), MakeHat(), MakeBass(),
                  MakePad(),  MakeLead(),  MakeRain()};
  const Section intro{.bass = false, .drums = Drums::kNone, .startRain = true};
  song.patterns = {
      MakePattern(intro),  // 0 rain, pads
      MakePattern({.walkingBass = false, .drums = Drums::kHatsOnly, .lead = &kEcho}),  // 1 hats
      MakePattern({.lead = &kThemeA}),                                                 // 2 theme
      MakePattern({.lead = &kThemeA2}),                                                // 3 answer
      MakePattern({.chords = kBridge, .lead = &kThemeB}),                              // 4 bridge
      MakePattern({.chords = kFifths,                                                  // 5 break
                   .walkingBass = false,
                   .drums = Drums::kNone,
                   .lead = &kBreak,
                   .level = 0.55}),
      MakePattern({.chords = kFifths,  // 6 build
                   .drums = Drums::kSparse,
                   .lead = &kClimb,
                   .level = 0.85}),
      MakePattern({.lead = &kThemeReturn}),  // 7 return
      MakePattern({.drums = Drums::kGrooveWithFill, .lead = &kCoda, .endsTheSong = true}),  // 8
  };
  // The marker is skipped; the end mark sends the song back to its first order.
  song.orders = {0, 1, 2, 3, kS3mOrderMarker, 4, 5, 6, 7, 8, kS3mOrderEnd};
  return song;
}

}  // namespace velquint::compose
