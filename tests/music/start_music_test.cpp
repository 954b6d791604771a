// The music's start and stop through the libxmp player, as the demo runs them: the report line,
// each failure's lines word for word, the exit codes, and what the player gives back.
#include "music/start_music.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <functional>
#include <sstream>

#include "demo/demo_main.h"
#include "effects/collision_mask.h"
#include "music/xmp_player.h"
#include "pc/pc.h"
#include "support/demo_run.h"
#include "support/process.h"
#include "support/s3m_fixture.h"

namespace velquint {
namespace {

using testing::Event;
using testing::FakeOutput;
using testing::FixtureSong;
using testing::RecordingObserver;
using testing::ScratchFolder;
using testing::WriteFile;

// Runs the test inside a fresh folder without the song: the demo opens velquint.dat in the
// current folder.
class InFolder {
 public:
  std::filesystem::path Song() const { return scratch_.SongPath(); }

 private:
  // Declared before current_, which is built from its path. Members are destroyed in reverse, so
  // the folder outlives the object that makes it current.
  ScratchFolder scratch_{ScratchFolder::Song::kNone};
  testing::CurrentFolder current_{scratch_.path()};
};

// Takes the place of xmp_create_context in a run and hands back no context, which brings about the
// "player cannot start" case without using up real memory.
xmp_context NoContext() {
  return nullptr;
}

// Everything one run needs, fresh for each case. The player is declared last because it is built
// on output, so it is also destroyed first, while the output, the stream and pc still exist.
struct MusicRun {
  Pc pc;
  RecordingObserver observer;
  std::ostringstream out;
  FakeOutput output;
  XmpPlayer player;

  explicit MusicRun(XmpPlayer::ContextFactory factory = xmp_create_context)
      : player(output, factory) {
    // pc keeps pointers to this object's own observer and stream. A copied or moved MusicRun would
    // leave them pointing at the old one, so runs are built in place and used there.
    pc.observer = &observer;
    pc.console.out = &out;
    // A fixed seed keeps whole-demo runs repeatable.
    pc.fixedSeed = 1;
    observer.keyAfterPass = 1;
  }

  // The start-up and the demo, as a front end's main() runs them.
  int Main() { return RunDemo(pc, player); }
};

// Puts a newline after each line, the last included, as printed output has it. An empty list gives
// an empty string.
std::string Lines(std::initializer_list<std::string_view> lines) {
  std::string text;
  for (std::string_view line : lines) (text += line) += '\n';
  return text;
}

// The expected texts are spelled out here rather than taken from the code under test, so a changed
// letter there fails the tests.
constexpr char kNotHere1[] = "The File VELQUINT.DAT Should've Been Here...";
constexpr char kNotHere2[] = "Or Maybe You Just Don't Have Enough EMS Memory...";
constexpr char kFixtureReport[] = " 'Fixture' loaded ... (was saved with ST3.20)";

struct FailureCase {
  const char* name;
  // Called once the run is built and its folder is current, but before Main(), so it can place the
  // song file and also change the heap or the output.
  std::function<void(const std::filesystem::path& song, MusicRun& run)> arrange;
  // Kept apart from arrange because the context factory goes into the player's constructor, which
  // has already run when arrange is called.
  bool noContext;
  std::string expectedOut;
  int expectedCode;
};

// Builds the valid fixture song anew on each call, so the failure cases can cut or patch their own
// copy.
std::vector<std::uint8_t> Fixture() {
  return WriteS3m(FixtureSong());
}

TEST(StartMusicFailures, EachPrintsItsLinesExitsInTextModeAndGivesEverythingBack) {
  const auto truncated = [](std::size_t keep) {
    // The inner lambda captures keep by value, as it is stored in the table and runs long after
    // truncated has returned.
    return [keep](const std::filesystem::path& song, MusicRun&) {
      auto bytes = Fixture();
      bytes.resize(keep);
      WriteFile(song, bytes);
    };
  };
  // Changes a single byte of a valid song, so a refusal can be put down to that field alone.
  const auto patched = [](std::size_t at, std::uint8_t value) {
    return [at, value](const std::filesystem::path& song, MusicRun&) {
      auto bytes = Fixture();
      bytes[at] = value;
      WriteFile(song, bytes);
    };
  };
  // Shared by the cases in which the song is missing or refused: they print the same two lines and
  // end with code 0. The player that cannot start ends with 1 instead.
  const std::string notHere = Lines({kNotHere1, kNotHere2});
  const std::vector<FailureCase> cases = {
      {"player cannot start", [](auto&, auto&) {}, true,
       Lines({"velquint: the module player cannot start: not enough memory."}), 1},
      {"no song file", [](auto&, auto&) {}, false, notHere, 0},
      {"a folder of the song's name",
       [](const std::filesystem::path& song, MusicRun&) {
         std::filesystem::create_directory(song);
       },
       false, notHere, 0},
      {"empty file", truncated(0), false, notHere, 0},
      {"shorter than a header", truncated(60), false, notHere, 0},
      {"cut inside its instrument header", truncated(200), false, notHere, 0},
      {"no SCRM signature", patched(kS3mSignatureOffset, 'X'), false, notHere, 0},
      {"not type 16", patched(kS3mTypeOffset, 0x11), false, notHere, 0},
      {"a pattern pointer past the end", patched(kS3mHeaderBytes + 4 + 2 + 1, 0xFF), false, notHere,
       0},
      {"too little memory for playback",
       [](const std::filesystem::path& song, MusicRun& run) {
         WriteFile(song, Fixture());
         // One byte short of what playback needs. The song itself loads, so its report line comes
         // out before the memory message.
         run.pc.heap.bytesFree = kPlaybackMemoryBytes - 1;
       },
       false,
       Lines({kFixtureReport, "Try Making Up Some EMS Memory... I Think Its Kinda Missing... :)"}),
       0},
      {"no sound output",
       [](const std::filesystem::path& song, MusicRun& run) {
         WriteFile(song, Fixture());
         // The failure comes last in the start-up, after the report and the probing line, so by
         // then there is a loaded song and playback memory to give back.
         run.output.opens = false;
       },
       false,
       Lines({kFixtureReport, " Test output: probing ...", " SoundBlaster not found sorry ... "}),
       0},
  };
  for (const FailureCase& c : cases) {
    SCOPED_TRACE(c.name);
    InFolder folder;
    MusicRun run(c.noContext ? NoContext : xmp_create_context);
    c.arrange(folder.Song(), run);
    // Taken after arrange, since a case may set the free heap itself; the check at the end is
    // against this value and not the default.
    const std::size_t heapArranged = run.pc.heap.bytesFree;
    EXPECT_EQ(run.Main(), c.expectedCode);
    EXPECT_EQ(run.out.str(), c.expectedOut);
    // No mode event at all was recorded. The check on vga.mode alone would miss a run that
    // switched to graphics and back again.
    EXPECT_EQ(run.observer.First(Event::kMode), nullptr) << "left text mode";
    EXPECT_EQ(run.pc.vga.mode, kTextMode);
    // A default PlayerHoldings means nothing held, not even the context, which otherwise stays
    // until the program exits.
    EXPECT_EQ(run.player.Holdings(), PlayerHoldings{});
    EXPECT_FALSE(run.output.open);
    EXPECT_EQ(run.pc.heap.bytesFree, heapArranged);
  }
}

// Root reads the file whatever its mode, so the run happens as the user nobody.
TEST(StartMusicFailures, UnreadableSongIsRefusedLikeAMissingOne) {
  InFolder folder;
  WriteFile(folder.Song(), Fixture());
  chmod(folder.Song().parent_path().c_str(), 0755);  // only the file's own mode keeps it closed
  chmod(folder.Song().c_str(), 0);
  const testing::ChildResult child = testing::InChildAsNobody([] {
    // Tells a file that cannot be opened from one that cannot be found. If the folder were closed
    // to this user, the demo would print the same two lines and the test would pass for the wrong
    // reason.
    if (access(kSongFileName, F_OK) != 0) return std::string("the song is not to be seen");
    MusicRun run;
    const int code = run.Main();
    // The exit code and the output travel back from the child as one string, so the parent
    // compares both at once.
    return std::to_string(code) + "\n" + run.out.str();
  });
  ASSERT_TRUE(child.ran) << child.text;
  EXPECT_EQ(child.text, "0\n" + Lines({kNotHere1, kNotHere2}));
}

struct ReportCase {
  // Written into the song's header as it is. The cases include a title of 28 characters, which
  // fills the whole field and leaves no room for a closing zero, and one that begins with a zero
  // byte and so prints as empty.
  std::string title;
  // The top digit is not printed, the next is the major version in decimal and the low byte is the
  // minor in hex digits: 0x1320 gives 3.20, 0x1303 gives 3.03 and 0x1A47 gives 10.47.
  std::uint16_t version;
  std::string expected;
};

TEST(StartMusicReport, PrintsTitleAndVersionAsTheDemoDid) {
  const std::vector<ReportCase> cases = {
      {"Fixture", 0x1320, " 'Fixture' loaded ... (was saved with ST3.20)"},
      {"ABCDEFGHIJKLMNOPQRSTUVWXYZ12", 0x1320,
       " 'ABCDEFGHIJKLMNOPQRSTUVWXYZ12' loaded ... (was saved with ST3.20)"},
      {std::string("\0hidden", 7), 0x1320, " '' loaded ... (was saved with ST3.20)"},
      {"Old", 0x1300, " 'Old' loaded ... (was saved with ST3.00)"},
      {"Older", 0x1303, " 'Older' loaded ... (was saved with ST3.03)"},
      {"Future", 0x1A47, " 'Future' loaded ... (was saved with ST10.47)"},
  };
  for (const ReportCase& c : cases) {
    SCOPED_TRACE(c.expected);
    InFolder folder;
    S3mSong song = FixtureSong();
    song.title = c.title;
    song.trackerVersion = c.version;
    WriteFile(folder.Song(), WriteS3m(song));
    MusicRun run;
    // InitPlayer and StartMusic are called directly instead of Main(), so the output holds just
    // the music's own lines and the player can be looked at while it plays.
    run.player.InitPlayer(run.pc);
    StartMusic(run.pc, run.player);
    EXPECT_EQ(run.out.str(), Lines({c.expected, " Test output: probing ..."}));
    EXPECT_TRUE(run.player.Holdings().playing);
    StopMusic(run.player);
  }
}

TEST(StartMusicRun, PlaysFromStartUpToStopMusicAndLeavesOnlyTheContext) {
  InFolder folder;
  WriteFile(folder.Song(), Fixture());
  MusicRun run;
  run.player.InitPlayer(run.pc);
  StartMusic(run.pc, run.player);
  // Stereo at 45454 Hz with 16-bit off. The extra parentheses keep the macro from splitting the
  // braces at their commas.
  EXPECT_EQ((run.output.format), (AudioFormat{45454, 2, false}));
  EXPECT_TRUE(run.output.running);
  EXPECT_GT(testing::Loudness(run.output.Pull(45454)), 5.0);
  // Measured while the buffers are still held, so the rise after StopMusic shows that exactly the
  // playback memory came back.
  const std::size_t heapWhilePlaying = run.pc.heap.bytesFree;
  StopMusic(run.player);
  // The context alone survives StopMusic. It goes when the program exits, which the Exit call
  // below shows; Exit ends the run by throwing ProgramExit.
  EXPECT_EQ(run.player.Holdings(), (PlayerHoldings{true, false, false, false, false}));
  EXPECT_EQ(run.pc.heap.bytesFree, heapWhilePlaying + kPlaybackMemoryBytes);
  EXPECT_THROW(Exit(run.pc, 0), ProgramExit);
  EXPECT_EQ(run.player.Holdings(), PlayerHoldings{});
}

// 64 KiB free is just enough for the playback buffers (a byte less is refused above); the mask
// then finds the heap empty, and the demo ends with its out-of-memory code, the music stopped.
TEST(StartMusicRun, ExactlyTheBuffersOfFreeMemoryAreEnoughToPlay) {
  InFolder folder;
  WriteFile(folder.Song(), Fixture());
  MusicRun run;
  run.pc.heap.bytesFree = kPlaybackMemoryBytes;
  run.player.InitPlayer(run.pc);
  StartMusic(run.pc, run.player);
  EXPECT_EQ(run.out.str(), Lines({kFixtureReport, " Test output: probing ..."}));
  EXPECT_TRUE(run.player.Holdings().playing);
  EXPECT_EQ(run.pc.heap.bytesFree, 0u);
  StopMusic(run.player);
  EXPECT_EQ(run.pc.heap.bytesFree, kPlaybackMemoryBytes);

  // A second run on the same song file with its own heap of the same size. This one goes through
  // Main(), so it carries on past the music to the mask's allocation.
  MusicRun whole;
  whole.pc.heap.bytesFree = kPlaybackMemoryBytes;
  EXPECT_EQ(whole.Main(), kOutOfMemoryExitCode);
  EXPECT_EQ(whole.out.str(), Lines({kFixtureReport, " Test output: probing ..."}));
  EXPECT_EQ(whole.player.Holdings(), PlayerHoldings{});
}

TEST(StartMusicRun, WholeDemoEndsWithCodeZeroAndTheMusicStopped) {
  InFolder folder;
  WriteFile(folder.Song(), Fixture());
  MusicRun run;
  EXPECT_EQ(run.Main(), 0);
  // Compares just the first line, newline included, so whatever the demo prints after the report
  // does not matter here.
  EXPECT_EQ(run.out.str().substr(0, std::string(kFixtureReport).size() + 1),
            std::string(kFixtureReport) + "\n");
  EXPECT_EQ(run.player.Holdings(), PlayerHoldings{});
  // The playback buffers must be back by now: if they were still held, the sum would fall short of
  // the default heap by kPlaybackMemoryBytes.
  EXPECT_EQ(run.pc.heap.bytesFree + kCollisionMaskBytes, kDefaultHeapBytes);  // the mask stays
}

}  // namespace
}  // namespace velquint
