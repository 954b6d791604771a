// The player's reading of S3M modules in front of libxmp: what trackers wrote is taken and read
// as Scream Tracker read it, what would lead outside the file is refused with its reason, and
// damaged modules give a clean refusal or a clean load (these run under the sanitizer build too).
#include "music/s3m_check.h"

#include <gtest/gtest.h>
#include <xmp.h>

#include <cstring>
#include <functional>

#include "music/xmp_player.h"
#include "pc/pc.h"
#include "pc/random.h"
#include "support/process.h"
#include "support/s3m_fixture.h"

namespace velquint {
namespace {

using testing::FakeOutput;
using testing::FixtureSong;
using testing::NotesEvery;
using testing::SquareSample;

std::vector<std::uint8_t> Fixture() {
  return WriteS3m(FixtureSong());
}

void Put16(std::vector<std::uint8_t>& b, std::size_t at, std::uint16_t v) {
  b[at] = static_cast<std::uint8_t>(v);
  b[at + 1] = static_cast<std::uint8_t>(v >> 8);
}

// Where the fixture keeps its tables: 4 orders, 1 instrument, 2 patterns.
constexpr std::size_t kOrders = kS3mHeaderBytes;
constexpr std::size_t kInstrumentPointer = kOrders + 4;
constexpr std::size_t kPatternPointers = kInstrumentPointer + 2;

std::size_t InstrumentAt(const std::vector<std::uint8_t>& b, int i = 0) {
  return ReadLe16(&b[kInstrumentPointer + 2 * i]) * kS3mParagraphBytes;
}
std::size_t PatternAt(const std::vector<std::uint8_t>& b, int i) {
  return ReadLe16(&b[kPatternPointers + 2 * i]) * kS3mParagraphBytes;
}

// Loads modules into the libxmp player; a good load must also play.
class Loader {
 public:
  Loader() : player_(output_) { player_.InitPlayer(pc_); }

  bool Load(const std::vector<std::uint8_t>& bytes, std::string& why) {
    why.clear();
    const bool loaded = player_.LoadSongData(bytes, why);
    EXPECT_EQ(why.empty(), loaded) << why;
    return loaded;
  }

  // The first `frames` frames of the song as the demo mixes it; empty when refused.
  std::vector<std::uint8_t> Render(const std::vector<std::uint8_t>& bytes, std::size_t frames) {
    std::string why;
    if (!Load(bytes, why)) return {};
    EXPECT_TRUE(player_.PrepareBuffers(pc_));
    EXPECT_TRUE(player_.DetectSoundCard(pc_, 1));
    bool stereo = true;
    bool sixteenBit = false;
    EXPECT_TRUE(player_.StartPlayback(stereo, sixteenBit, false));
    std::vector<std::uint8_t> mixed = output_.Pull(frames);
    player_.StopOutput();
    player_.FreeSong();
    EXPECT_EQ(player_.Holdings().song, false);
    return mixed;
  }

  bool LoadAndPlay(const std::vector<std::uint8_t>& bytes) { return !Render(bytes, 4000).empty(); }

 private:
  Pc pc_;
  FakeOutput output_;
  XmpPlayer player_;
};

// A sample as 16-bit data: each 8-bit value in the high byte.
S3mSample SixteenBit(S3mSample s) {
  std::vector<std::uint8_t> data;
  for (std::uint8_t v : s.data) data.insert(data.end(), {0, v});
  s.data = data;
  s.sixteenBit = true;
  return s;
}

// The fixture with a note on the last row of its first pattern.
S3mSong WithANoteOnTheLastRow() {
  S3mSong song = FixtureSong();
  S3mCell& cell = song.patterns[0].rows[kS3mRowsPerPattern - 1][1];
  cell = {S3mNote(3, 9), 1, 40, S3mCommand('H'), 0x32};
  return song;
}

// Impulse Tracker's save of the fixture: each pattern ends after its last row with an entry
// (rows 56 and 60), and other data follows its block, here bytes that read as loud notes.
S3mSong AsImpulseTrackerSavedIt(S3mSong song) {
  song.trackerVersion = 0x3214;
  song.patterns[0].savedRows = 61;
  song.patterns[1].savedRows = 63;
  for (S3mPattern& p : song.patterns) {
    p.trailing = {kS3mEntryHasNote | kS3mEntryHasVolume,
                  S3mNote(6, 0),
                  1,
                  64,
                  kS3mEndOfRow,
                  kS3mEntryHasNote | 1,
                  S3mNote(2, 0),
                  1};
  }
  return song;
}

S3mSong AsModPlugSavedIt(S3mSong song) {
  song.patternLengthCountsItself = false;
  return song;
}

// Octave 8's notes, a note cut and an instrument without a note.
S3mSong WithOctave8AndSpecialNotes() {
  S3mSong song = FixtureSong();
  S3mPattern& p = song.patterns[0];
  for (int semitone = 0; semitone <= kS3mMaxSemitone; ++semitone) {
    p.rows[4 * semitone + 1][1] = {S3mNote(kS3mMaxOctave, semitone), 1, 20};
  }
  p.rows[50][1].note = kS3mNoteCut;
  p.rows[52][1] = {kS3mNoNote, 1, 30};
  return song;
}

S3mSong With(const std::function<void(S3mSong&)>& change) {
  S3mSong song = FixtureSong();
  change(song);
  return song;
}

void LoopPastTheEnd(std::vector<std::uint8_t>& b) {
  Put16(b, InstrumentAt(b) + kS3mLoopEndOffset, 4000);
}
void LoopEndingBeforeItBegins(std::vector<std::uint8_t>& b) {
  Put16(b, InstrumentAt(b) + kS3mLoopBeginOffset, 300);
  Put16(b, InstrumentAt(b) + kS3mLoopEndOffset, 200);
}

struct Saving {
  const char* name;
  S3mSong song;
  std::function<void(std::vector<std::uint8_t>&)> edit = nullptr;
};

// Modules that libxmp 4.5.0 and openmpt123 both play: as trackers saved them, and cut off or
// damaged in ways both play through.
// clang-format off
std::vector<Saving> PlayableModules() {
  return {
      {"Scream Tracker 3.01", With([](S3mSong& s) { s.trackerVersion = 0x1301; })},
      {"Scream Tracker 3.20", FixtureSong()},
      {"signed samples", With([](S3mSong& s) { s.signedSamples = true; })},
      {"16-bit samples", With([](S3mSong& s) { s.samples[0] = SixteenBit(s.samples[0]); })},
      {"16-bit signed samples", With([](S3mSong& s) {
         s.samples[0] = SixteenBit(s.samples[0]), s.signedSamples = true; })},
      {"no pan table", With([](S3mSong& s) { s.panTable = false; })},
      {"ModPlug Tracker 1.17, last rows empty", AsModPlugSavedIt(FixtureSong())},
      {"ModPlug Tracker 1.17, a note on the last row", AsModPlugSavedIt(WithANoteOnTheLastRow())},
      {"Impulse Tracker 2.14, patterns ending early", AsImpulseTrackerSavedIt(FixtureSong())},
      {"notes in octave 8, a note cut, an instrument alone", WithOctave8AndSpecialNotes()},
      {"speed 0", With([](S3mSong& s) { s.initialSpeed = 0; })},
      {"speed 255", With([](S3mSong& s) { s.initialSpeed = 255; })},
      {"tempo 0", With([](S3mSong& s) { s.initialTempo = 0; })},
      {"tempo 31", With([](S3mSong& s) { s.initialTempo = 31; })},
      {"32 channels", With([](S3mSong& s) { s.channelCount = kS3mMaxChannels; })},
      {"255 orders, an odd count", With([](S3mSong& s) {
         s.orders.assign(254, 0), s.orders.push_back(kS3mOrderEnd), s.evenOrderCount = false; })},
      {"a loop past the sample's end", FixtureSong(), LoopPastTheEnd},
      {"a loop that ends before it begins", FixtureSong(), LoopEndingBeforeItBegins},
      {"a file cut inside its sample", FixtureSong(), [](auto& b) { b.erase(b.end() - 100, b.end()); }},
      {"a file cut before its sample", FixtureSong(), [](auto& b) { b.erase(b.end() - 520, b.end()); }},
      {"a sample pointer past the end", FixtureSong(),
       [](auto& b) { b[InstrumentAt(b) + kS3mDataPointerHighOffset] = 0x10; }},
      {"a sample longer than the file", FixtureSong(),
       [](auto& b) { Put16(b, InstrumentAt(b) + kS3mLengthOffset, 0xFFF0); }},
      {"16-bit data past the end", FixtureSong(),
       [](auto& b) { b[InstrumentAt(b) + kS3mSampleFlagsOffset] |= kS3mSixteenBitFlag; }},
      {"a pattern longer than the file", FixtureSong(), [](auto& b) { Put16(b, PatternAt(b, 1), 0xFFF0); }},
      {"a pattern's block ending inside an entry", FixtureSong(),  // what, note, instrument, volume
       [](auto& b) { Put16(b, PatternAt(b, 0), 2 + 3); }},
      {"an empty instrument slot with a length left in it",
       With([](S3mSong& s) { s.samples.push_back({}); }),
       [](auto& b) { Put16(b, InstrumentAt(b, 1) + kS3mLengthOffset, 3000); }},
      {"two patterns sharing a block", FixtureSong(),
       [](auto& b) { Put16(b, kPatternPointers + 2, ReadLe16(&b[kPatternPointers])); }},
      {"an empty pattern pointer", FixtureSong(), [](auto& b) { Put16(b, kPatternPointers + 2, 0); }},
      {"an AdLib instrument", FixtureSong(), [](auto& b) {
         b[InstrumentAt(b)] = 2, std::memcpy(&b[InstrumentAt(b) + kS3mSampleSignatureOffset], "SCRI", 4); }},
  };
}
// clang-format on

std::vector<std::uint8_t> Saved(const Saving& saving) {
  std::vector<std::uint8_t> bytes = WriteS3m(saving.song);
  if (saving.edit) saving.edit(bytes);
  return bytes;
}

// What the reader gives libxmp holds together by itself: every block it names lies inside it,
// every loop inside its sample, every pattern is 64 rows that end where its length says, and
// reading it again changes nothing.
void ExpectSelfContained(const std::vector<std::uint8_t>& module) {
  ASSERT_GE(module.size(), kS3mHeaderBytes);
  const std::size_t orders = ReadLe16(&module[kS3mOrderCountOffset]);
  const std::size_t instruments = ReadLe16(&module[kS3mInstrumentCountOffset]);
  const std::size_t patterns = ReadLe16(&module[kS3mPatternCountOffset]);
  const std::size_t pointers = kS3mHeaderBytes + orders;
  ASSERT_LE(pointers + 2 * (instruments + patterns), module.size());
  for (std::size_t i = 0; i < instruments; ++i) {
    const std::size_t at = ReadLe16(&module[pointers + 2 * i]) * kS3mParagraphBytes;
    ASSERT_LE(at + kS3mInstrumentBytes, module.size());
    const std::uint8_t* h = &module[at];
    if (h[0] != kS3mSampleType) continue;
    const std::size_t data =
        (h[kS3mDataPointerHighOffset] << 16 | ReadLe16(h + kS3mDataPointerOffset)) *
        kS3mParagraphBytes;
    const std::uint32_t length = ReadLe32(h + kS3mLengthOffset);
    const std::size_t bytes = length * (h[kS3mSampleFlagsOffset] & kS3mSixteenBitFlag ? 2u : 1u) *
                              (h[kS3mSampleFlagsOffset] & kS3mStereoFlag ? 2u : 1u);
    EXPECT_LE(data + bytes, module.size()) << "sample " << i;
    if (h[kS3mSampleFlagsOffset] & kS3mLoopFlag) {
      EXPECT_LT(ReadLe32(h + kS3mLoopBeginOffset), ReadLe32(h + kS3mLoopEndOffset))
          << "sample " << i;
      EXPECT_LE(ReadLe32(h + kS3mLoopEndOffset), length) << "sample " << i << "'s loop";
    }
  }
  for (std::size_t i = 0; i < patterns; ++i) {
    const std::size_t at = ReadLe16(&module[pointers + 2 * (instruments + i)]) * kS3mParagraphBytes;
    if (at == 0) continue;
    ASSERT_LE(at + 2, module.size());
    const std::size_t end = at + ReadLe16(&module[at]);
    ASSERT_LE(end, module.size());
    int rows = 0;
    std::size_t p = at + 2;
    while (p < end) {
      const std::uint8_t what = module[p++];
      if (what == kS3mEndOfRow) {
        ++rows;
        continue;
      }
      p += ((what & kS3mEntryHasNote) ? 2 : 0) + ((what & kS3mEntryHasVolume) ? 1 : 0) +
           ((what & kS3mEntryHasCommand) ? 2 : 0);
    }
    EXPECT_EQ(p, end) << "pattern " << i;
    EXPECT_EQ(rows, kS3mRowsPerPattern) << "pattern " << i;
  }
  S3mMemorySource again(module);
  EXPECT_TRUE(ReadS3m(again).bytes == module);
}

TEST(S3mCheck, TakesWhatLibxmpAndOpenmptPlay) {
  Loader loader;
  for (const Saving& saving : PlayableModules()) {
    SCOPED_TRACE(saving.name);
    const auto bytes = Saved(saving);
    S3mMemorySource source(bytes);
    const S3mModule module = ReadS3m(source);
    EXPECT_EQ(module.problem, "");
    ExpectSelfContained(module.bytes);
    EXPECT_TRUE(loader.LoadAndPlay(bytes));
  }
}

// The table is real: libxmp itself and an independent reader take the files as written.
TEST(S3mCheck, PlayableModulesPlayInLibxmpAndOpenmpt) {
  ASSERT_EQ(std::system("command -v openmpt123 > /dev/null"), 0)
      << "openmpt123 is missing: scripts/setup.sh installs it";
  testing::ScratchFolder folder;
  for (const Saving& saving : PlayableModules()) {
    SCOPED_TRACE(saving.name);
    auto bytes = Saved(saving);
    xmp_context context = xmp_create_context();
    EXPECT_EQ(xmp_load_module_from_memory(context, bytes.data(), static_cast<long>(bytes.size())),
              0);
    xmp_release_module(context);
    xmp_free_context(context);
    testing::WriteFile(folder.path() / "saved.s3m", bytes);
    const auto info = testing::RunIn(folder.path(), "openmpt123 --info saved.s3m");
    EXPECT_EQ(info.exitCode, 0) << info.err;
    EXPECT_NE(info.out.find("Type.......: s3m"), std::string::npos) << info.out;
  }
}

// Mixed by the player, a tracker's way of saving sounds as Scream Tracker's save of the same
// song: nothing after a pattern's block is read, a block short of rows ends in empty ones, a
// loop past the sample's end ends with it, one that ends before it begins is no loop, and a
// sample cut off by the file's end is as long as the file holds it.
TEST(S3mCheck, SavingsSoundAsScreamTrackersSaveOfTheSameSong) {
  struct Pair {
    const char* name;
    std::vector<std::uint8_t> saved;
    std::vector<std::uint8_t> asScreamTrackerSavedIt;
  };
  S3mSong impulseRows = AsImpulseTrackerSavedIt(FixtureSong());
  impulseRows.trackerVersion = FixtureSong().trackerVersion;
  for (S3mPattern& p : impulseRows.patterns) p.savedRows = kS3mRowsPerPattern, p.trailing = {};
  auto loopPastTheEnd = Fixture();
  LoopPastTheEnd(loopPastTheEnd);
  auto loopEndingBeforeItBegins = Fixture();
  LoopEndingBeforeItBegins(loopEndingBeforeItBegins);
  S3mSong noLoop = FixtureSong();
  noLoop.samples[0].loop = false;
  auto cutInsideTheSample = Fixture();
  cutInsideTheSample.resize(cutInsideTheSample.size() - 100);
  S3mSong shorterSample = FixtureSong();
  shorterSample.samples[0].data.resize(shorterSample.samples[0].data.size() - 100);
  shorterSample.samples[0].loopEnd -= 100;
  const std::vector<Pair> pairs = {
      {"ModPlug", WriteS3m(AsModPlugSavedIt(WithANoteOnTheLastRow())),
       WriteS3m(WithANoteOnTheLastRow())},
      {"Impulse Tracker", WriteS3m(AsImpulseTrackerSavedIt(FixtureSong())), WriteS3m(impulseRows)},
      {"a loop past the sample's end", loopPastTheEnd, Fixture()},
      {"a loop that ends before it begins", loopEndingBeforeItBegins, WriteS3m(noLoop)},
      {"a file cut inside its sample", cutInsideTheSample, WriteS3m(shorterSample)},
  };
  // Both patterns to their last rows: 64 rows of 0.12 s each at speed 6 and tempo 125.
  constexpr std::size_t kFrames = 45454 * 16;
  Loader loader;
  for (const Pair& pair : pairs) {
    SCOPED_TRACE(pair.name);
    const auto expected = loader.Render(pair.asScreamTrackerSavedIt, kFrames);
    ASSERT_FALSE(expected.empty());
    EXPECT_TRUE(loader.Render(pair.saved, kFrames) == expected);
  }
}

struct Damage {
  const char* name;
  std::function<void(std::vector<std::uint8_t>&)> apply;
  const char* reason;
};

// clang-format off
TEST(S3mCheck, RefusesWhatWouldLeadOutsideTheFileGivingItsReason) {
  const std::string counts = "the header has impossible counts of orders, instruments or patterns";
  const std::vector<Damage> damages = {
      {"shorter than a header", [](auto& b) { b.resize(kS3mHeaderBytes - 1); }, "not an S3M module"},
      {"no signature", [](auto& b) { b[kS3mSignatureOffset + 3] = 'X'; }, "not an S3M module"},
      {"not a module type", [](auto& b) { b[kS3mTypeOffset] = 0x11; }, "not an S3M module"},
      {"no orders", [](auto& b) { Put16(b, kS3mOrderCountOffset, 0); }, counts.c_str()},
      {"too many orders", [](auto& b) { Put16(b, kS3mOrderCountOffset, 256); }, counts.c_str()},
      {"too many instruments", [](auto& b) { Put16(b, kS3mInstrumentCountOffset, 256); }, counts.c_str()},
      {"too many patterns", [](auto& b) { Put16(b, kS3mPatternCountOffset, 300); }, counts.c_str()},
      {"tables past the end of the file",
       [](auto& b) { Put16(b, kS3mInstrumentCountOffset, 255), Put16(b, kS3mPatternCountOffset, 255); },
       "the tables after the header are cut off"},
      {"a pan table cut off", [](auto& b) { b.resize(kPatternPointers + 4 + 10); },
       "the tables after the header are cut off"},
      {"only markers and end marks",
       [](auto& b) { b[kOrders] = kS3mOrderEnd, b[kOrders + 2] = kS3mOrderMarker; },
       "the order list has no pattern to play"},
      {"an order naming a missing pattern", [](auto& b) { b[kOrders + 2] = 7; },
       "order 3 names a pattern that is not there"},
      {"more orders than the file's list",
       [](auto& b) { Put16(b, kS3mOrderCountOffset, 8); },  // the pointers read as orders 5..8
       "order 5 names a pattern that is not there"},
      {"an instrument pointer past the end", [](auto& b) { Put16(b, kInstrumentPointer, 0xFFFF); },
       "instrument 1 lies outside the file"},
      {"an instrument pointer of zero", [](auto& b) { Put16(b, kInstrumentPointer, 0); },
       "instrument 1 has no header"},
      {"an unknown instrument type", [](auto& b) { b[InstrumentAt(b)] = 9; },
       "instrument 1 has an unknown type"},
      {"a pattern pointer past the end", [](auto& b) { Put16(b, kPatternPointers, 0xFFF0); },
       "pattern 1 lies outside the file"},
      {"a semitone past B", [](auto& b) { b[PatternAt(b, 0) + 3] = 0x4C; }, "pattern 1 has an invalid note"},
      {"an octave past 8", [](auto& b) { b[PatternAt(b, 1) + 3] = 0x90; }, "pattern 2 has an invalid note"},
  };
  ASSERT_EQ(CheckS3mStructure(Fixture()), "");
  for (const Damage& d : damages) {
    SCOPED_TRACE(d.name);
    auto bytes = Fixture();
    d.apply(bytes);
    EXPECT_EQ(CheckS3mStructure(bytes), d.reason);
    Loader loader;
    std::string why;
    EXPECT_FALSE(loader.Load(bytes, why));
    EXPECT_EQ(why, d.reason);
  }
}
// clang-format on

// Overlapping blocks that the file holds once but that read as far more: 255 patterns, each
// starting a paragraph further into one long run of entries, or a pattern of 64 KiB short of
// rows, whose missing rows its length word could not count.
TEST(S3mCheck, RefusesPatternsThatWouldNotFitTheRebuiltModule) {
  const auto longRun = [](std::size_t bytes) {
    // Entries of channel 31 with no fields: every byte is one, wherever the reading starts.
    std::vector<std::uint8_t> run(bytes, kS3mEntryChannelMask);
    for (std::size_t j = 1020; j < run.size(); j += 1021) run[j] = kS3mEndOfRow;
    return run;
  };
  S3mSong many = FixtureSong();
  many.patterns.assign(255, NotesEvery(8));
  auto overlapping = WriteS3m(many);
  const std::size_t run = overlapping.size();
  const auto entries = longRun(70000);
  overlapping.insert(overlapping.end(), entries.begin(), entries.end());
  const std::size_t pointers = kS3mHeaderBytes + many.orders.size() + 2;
  for (std::size_t i = 0; i < 255; ++i) {
    Put16(overlapping, pointers + 2 * i, static_cast<std::uint16_t>(run / 16 + i));
  }
  EXPECT_EQ(CheckS3mStructure(overlapping), "the patterns are too many bytes to address");

  auto tooLong = Fixture();
  const std::size_t at = tooLong.size();
  std::vector<std::uint8_t> block = longRun(0xFFFF);
  block[0] = 0xFF, block[1] = 0xFF;    // the length word
  block[1020] = kS3mEntryChannelMask;  // fewer rows: 62 ends in the block
  block[2041] = kS3mEntryChannelMask;
  tooLong.insert(tooLong.end(), block.begin(), block.end());
  Put16(tooLong, kPatternPointers, static_cast<std::uint16_t>(at / 16));
  EXPECT_EQ(CheckS3mStructure(tooLong), "pattern 1 is too long with its missing rows added");
}

TEST(S3mHeader, TitleStopsAtTheFirstZeroAndVersionReadsItsDigits) {
  std::vector<std::uint8_t> header(kS3mHeaderBytes, 'A');
  EXPECT_EQ(S3mTitle(header), std::string(28, 'A'));
  header[5] = 0;
  EXPECT_EQ(S3mTitle(header), "AAAAA");
  header[0] = 0;
  EXPECT_EQ(S3mTitle(header), "");
  EXPECT_DOUBLE_EQ(S3mTrackerVersion(0x1300), 3.00);
  EXPECT_DOUBLE_EQ(S3mTrackerVersion(0x1303), 3.03);
  EXPECT_DOUBLE_EQ(S3mTrackerVersion(0x1320), 3.20);
  EXPECT_DOUBLE_EQ(S3mTrackerVersion(0x1B99), 11.99);
  EXPECT_DOUBLE_EQ(S3mTrackerVersion(0xF301), 3.01);  // bits 12..15 are the tracker's id
}

// A file cut anywhere is refused or read as far as it goes; cut inside its sample data, it is
// taken with as much of the sample as it holds.
TEST(S3mLoad, EveryTruncationIsRefusedOrReadAsFarAsItGoes) {
  const auto good = Fixture();
  const std::size_t sampleData = good.size() - SquareSample().data.size();
  Loader loader;
  for (std::size_t length = 0; length <= good.size(); ++length) {
    SCOPED_TRACE(length);
    const std::vector<std::uint8_t> cut(good.begin(), good.begin() + length);
    S3mMemorySource source(cut);
    const S3mModule module = ReadS3m(source);
    if (length >= sampleData) {
      ASSERT_EQ(module.problem, "");
      const std::size_t h = InstrumentAt(module.bytes);
      EXPECT_EQ(ReadLe32(&module.bytes[h + kS3mLengthOffset]), length - sampleData);
    }
    if (module.problem.empty()) ExpectSelfContained(module.bytes);
    EXPECT_EQ(loader.LoadAndPlay(cut), module.problem.empty());
  }
}

TEST(S3mLoad, RandomDamageGivesAReasonOrASelfContainedModule) {
  const auto good = Fixture();
  Loader loader;
  Random random;
  random.Seed(20241995);
  int loaded = 0;
  int refused = 0;
  for (int round = 0; round < 3000; ++round) {
    auto bytes = good;
    const int changes = 1 + static_cast<int>(random.Below(6));
    for (int c = 0; c < changes; ++c) {
      // Mostly the header and tables, where the pointers are.
      const std::size_t span = random.Below(4) == 0 ? bytes.size() : 160;
      bytes[random.Below(static_cast<std::uint32_t>(span))] =
          static_cast<std::uint8_t>(random.Below(256));
    }
    SCOPED_TRACE(round);
    S3mMemorySource source(bytes);
    const S3mModule module = ReadS3m(source);
    EXPECT_NE(module.problem.empty(), module.bytes.empty());
    if (module.problem.empty()) {
      ExpectSelfContained(module.bytes);
      if (loader.LoadAndPlay(bytes)) ++loaded;
    } else {
      ++refused;
      std::string why;
      EXPECT_FALSE(loader.Load(bytes, why));
      EXPECT_EQ(why, module.problem);
    }
  }
  // Both outcomes occur, so both paths ran.
  EXPECT_GT(loaded, 0);
  EXPECT_GT(refused, 0);
}

TEST(S3mLoad, ReadsOnlyWhatTheHeaderAddresses) {
  // A source that is 1 GiB long, the song at its start and zeros after it, and counts its reads.
  class LongSource final : public S3mSource {
   public:
    explicit LongSource(std::vector<std::uint8_t> head) : head_(std::move(head)) {}
    std::uint64_t Size() const override { return std::uint64_t{1} << 30; }
    bool Read(std::uint64_t offset, std::span<std::uint8_t> out) override {
      bytesRead += out.size();
      for (std::size_t i = 0; i < out.size(); ++i) {
        out[i] = offset + i < head_.size() ? head_[offset + i] : 0;
      }
      return true;
    }
    std::uint64_t bytesRead = 0;

   private:
    std::vector<std::uint8_t> head_;
  };
  const auto song = Fixture();
  LongSource withTail(song);
  const S3mModule module = ReadS3m(withTail);
  EXPECT_EQ(module.problem, "");
  EXPECT_LE(withTail.bytesRead, song.size());
  EXPECT_LE(module.bytes.size(), song.size());
  LongSource zeros({});
  EXPECT_EQ(ReadS3m(zeros).problem, "not an S3M module");
  EXPECT_EQ(zeros.bytesRead, kS3mHeaderBytes);
}

// A file that fails to read part-way (an input error, not a short file) is unreadable, not a
// module with something wrong in it.
TEST(S3mLoad, AReadErrorPartWayIsRefusedAsUnreadable) {
  class FailingSource final : public S3mSource {
   public:
    FailingSource(std::vector<std::uint8_t> bytes, std::size_t reads)
        : bytes_(std::move(bytes)), memory_(bytes_), readsLeft_(reads) {}
    std::uint64_t Size() const override { return bytes_.size(); }
    bool Read(std::uint64_t offset, std::span<std::uint8_t> out) override {
      if (readsLeft_ == 0) return !(failed_ = true);
      --readsLeft_;
      return memory_.Read(offset, out);
    }
    bool Failed() const override { return failed_; }

   private:
    std::vector<std::uint8_t> bytes_;
    S3mMemorySource memory_;
    std::size_t readsLeft_;
    bool failed_ = false;
  };
  for (std::size_t reads : {1, 2, 3, 7}) {  // the tables, an instrument, a pattern, the sample
    SCOPED_TRACE(reads);
    FailingSource source(Fixture(), reads);
    const S3mModule module = ReadS3m(source);
    EXPECT_EQ(module.problem, "cannot be read");
    EXPECT_TRUE(module.bytes.empty());
  }
}

}  // namespace
}  // namespace velquint
