// The capture under faults: a full disk, stop signals, standard output closed or gone, a song
// refused. Nothing is lost silently, no failure ends as a success, and the files always agree.
#include <gtest/gtest.h>
#include <sys/mount.h>

#include <filesystem>
#include <string>

#include "capture/capture_checks.h"
#include "support/process.h"
#include "support/s3m_fixture.h"
#include "support/scratch_folder.h"

namespace velquint {
namespace {

namespace fs = std::filesystem;
using testing::ExpectConsistentCapture;
using testing::HaveFfmpeg;
using testing::kCapture;
using testing::Lines;
using testing::ProcessResult;
using testing::ReadFile;
using testing::RunIn;
using testing::ScratchFolder;

// A small tmpfs, mounted for the test's scope: a disk that fills up.
class SmallDisk {
 public:
  explicit SmallDisk(const fs::path& at) : path_(at) {
    fs::create_directories(at);
    mounted_ = mount("tmpfs", at.c_str(), "tmpfs", 0, "size=1m") == 0;
  }
  ~SmallDisk() {
    if (mounted_) umount(path_.c_str());
  }
  bool mounted() const { return mounted_; }
  const fs::path& path() const { return path_; }

 private:
  fs::path path_;
  bool mounted_ = false;
};

TEST(CaptureFaults, AFullDiskStopsTheRunWithOneMessageAndCode3) {
  ScratchFolder folder;
  SmallDisk disk(folder.path() / "disk");
  if (!disk.mounted()) GTEST_SKIP() << "cannot mount a tmpfs here (needs root): " << disk.path();
  struct Case {
    std::string args;
    std::string failingFile;  // under the disk
    // DIR off the disk, with a trace that then shows where the run ended.
    bool traceOffTheDisk = false;
  };
  // clang-format off
  const Case cases[] = {
      {"--key-at 20000",                                      "out/frames/"},
      {"--frames raw --stop-at 20000",                        "out/frames/"},
      {"--frames none --trace --key-after-passes 500000",     "out/trace.txt"},
      // Frames and the trace on one disk: whichever the disk fills in.
      {"--trace --key-at 20000",                              "out/"},
      {"--frames none --wav --stop-at 30000",                 "out/music.wav"},
      {"--frames none --wav --key-at 30000",                  "out/music.wav"},
      {"--frames none --video disk/v.mkv --lossless --key-at 20000", "v.mkv"},
      {"--frames none --video disk/v.mp4 --stop-at 120000",     "v.mp4"},
      {"--frames none --video disk/v.mkv --lossless --key-at 20000", "v.mkv", true},
  };
  // clang-format on
  for (const Case& c : cases) {
    SCOPED_TRACE(c.args);
    if (c.args.find("--video") != std::string::npos && !HaveFfmpeg()) continue;
    for (const auto& entry : fs::directory_iterator(disk.path())) fs::remove_all(entry.path());
    const fs::path out = c.traceOffTheDisk ? folder.path() / "out" : disk.path() / "out";
    fs::remove_all(folder.path() / "out");
    const std::string dir = c.traceOffTheDisk ? "--out out --trace" : "--out disk/out";
    const ProcessResult r = RunIn(folder.path(), kCapture + " " + dir + " --quiet " + c.args,
                                  std::chrono::seconds(120));
    EXPECT_EQ(r.exitCode, 3) << r.err;
    // The run stopped at the failure: the demo never reached its credits.
    EXPECT_EQ(r.out.find("Coded By Dorvalin"), std::string::npos) << r.out;
    if (!c.traceOffTheDisk && c.args.find("--trace") != std::string::npos) {
      // Its lines written through as they come, not lost in a buffer when the disk fills.
      EXPECT_TRUE(ReadFile(out / "trace.txt").starts_with("0.000 mode 13\n"));
    }
    if (c.traceOffTheDisk) {
      const auto trace = testing::TraceEvents(out / "trace.txt");
      ASSERT_FALSE(trace.empty());
      EXPECT_TRUE(trace.back().ends_with(" exit 3")) << trace.back();
      EXPECT_LT(std::stod(trace.back()), 20000.0) << "the disk fills long before the key";
    }
    const auto lines = Lines(r.err);
    ASSERT_FALSE(lines.empty());
    const std::string expected = "velquint-capture: cannot write disk/" + c.failingFile;
    EXPECT_EQ(lines.back().rfind(expected, 0), 0u) << lines.back();
    if (c.args.find("--video") == std::string::npos) {
      EXPECT_TRUE(lines.back().ends_with(": No space left on device")) << lines.back();
      EXPECT_EQ(lines.size(), 1u) << "one message: " << r.err;
    } else {
      EXPECT_NE(lines.back().find("ffmpeg failed"), std::string::npos) << lines.back();
      // Neither the video's name nor ffmpeg's own file is left.
      std::size_t left = 0;
      for (const auto& entry : fs::directory_iterator(disk.path()))
        left += entry.path() != disk.path() / "out";
      EXPECT_EQ(left, 0u) << "a half video is left";
    }
    ExpectConsistentCapture(out, 3);
  }
}

// A limit on the size of a file (ulimit -f) is a full disk found at a byte of its own: the write
// past it fails (no signal ends the run), and the run stops with one message and its files whole.
// A raw frame is 64768 bytes and a limit of 64512 lets all but its last bytes in, which the C
// library sends only when the file is closed: that close fails by itself.
TEST(CaptureFaults, AFileSizeLimitStopsTheRunAsAFullDiskDoes) {
  ScratchFolder folder;
  struct Case {
    const char* args;
    int blocks;  // of 512 bytes, as sh's ulimit counts them
    const char* failingFile;
  };
  const Case cases[] = {
      {"--frames raw --stop-at 20000", 126, "out/frames/000000.raw"},
      {"--frames none --wav --stop-at 30000", 500, "out/music.wav"},
      {"--frames none --trace --key-after-passes 500000", 500, "out/trace.txt"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.args);
    fs::remove_all(folder.path() / "out");
    const ProcessResult r = RunIn(folder.path(),
                                  "ulimit -f " + std::to_string(c.blocks) + " && " + kCapture +
                                      " --out out --quiet " + c.args,
                                  std::chrono::seconds(120));
    EXPECT_EQ(r.exitCode, 3) << r.err;
    EXPECT_EQ(r.err, "velquint-capture: cannot write " + std::string(c.failingFile) +
                         ": File too large\n");
    EXPECT_EQ(r.out.find("Coded By Dorvalin"), std::string::npos) << "the run went on";
    ExpectConsistentCapture(folder.path() / "out", 3);
  }
}

// Signals end the run at its next time point with the files finished: the WAV's header, the
// trace's whole lines and frames.txt naming the frames there are.
TEST(CaptureFaults, StopSignalsFinishTheFilesAndEndWithTheShellsCodes) {
  struct Case {
    const char* signal;
    int code;
    const char* more;
  };
  // A closed terminal or SSH session (HUP) and QUIT end the run as TERM does.
  const Case cases[] = {{"TERM", 143, "--frames raw"},
                        {"INT", 130, "--frames png"},
                        {"HUP", 129, "--frames raw"},
                        {"QUIT", 131, "--frames none"},
                        {"TERM", 143, "--frames none --video v.mp4"},
                        {"HUP", 129, "--frames none --video v.mp4"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.signal) + " " + c.more);
    if (std::string(c.more).find("--video") != std::string::npos && !HaveFfmpeg()) continue;
    ScratchFolder folder;
    // Sent once the run has begun to write (the trace has reached the rain), long before its end.
    const ProcessResult r = RunIn(
        folder.path(), kCapture + " --out out --quiet --trace --wav --stop-at 3000000 " + c.more +
                           " & pid=$!; until grep -q 'pass 300$' out/trace.txt 2> /dev/null; do "
                           "sleep 0.05; done; kill -" +
                           c.signal + " $pid; wait $pid");
    EXPECT_EQ(r.exitCode, c.code) << r.err;
    EXPECT_EQ(r.err, "");
    ExpectConsistentCapture(folder.path() / "out", c.code);
    EXPECT_GT(ReadFile(folder.path() / "out" / "music.wav").size(), 44u + 90908 * 16)
        << "the music up to the signal, at least the 16 s before the rain";
    if (std::string(c.more).find("--video") != std::string::npos) {
      const ProcessResult probe =
          RunIn(folder.path(), "ffprobe -v error -show_entries format=duration -of csv=p=0 v.mp4");
      EXPECT_EQ(probe.exitCode, 0) << probe.err;
      EXPECT_GT(std::atof(probe.out.c_str()), 16.0) << "the video up to the signal";
    }
  }
}

// A run that cannot finish its files (SIGKILL, a crash, power lost) leaves a trace that reaches
// its last frames: each line is written through when it is made, not kept in a buffer.
TEST(CaptureFaults, AKilledRunsTraceReachesItsLastFrames) {
  ScratchFolder folder;
  // Frame 700 is 10 s in; the trace has a line every 30 ms there.
  const ProcessResult r = RunIn(folder.path(), kCapture +
                                                   " --out out --quiet --trace --frames raw "
                                                   "--stop-at 3000000 & pid=$!; until [ -e "
                                                   "out/frames/000700.raw ]; do sleep 0.01; "
                                                   "done; kill -KILL $pid; wait $pid");
  EXPECT_EQ(r.exitCode, 137) << r.err;
  const std::string trace = ReadFile(folder.path() / "out" / "trace.txt");
  ASSERT_TRUE(trace.starts_with("0.000 mode 13\n")) << trace.substr(0, 80);
  EXPECT_TRUE(trace.ends_with("\n")) << "whole lines";
  const std::string last = Lines(trace).back();
  EXPECT_GE(std::stod(last), 9000.0) << last;
}

// An ffmpeg that hangs or is stopped (kill -STOP), in either pass, never holds the run: a stop
// signal ends it within moments, with its own code, no half video, the other files finished and
// the folder free. (ffmpeg's own deadline, a minute without progress, is the child process's.)
TEST(CaptureFaults, AHungFfmpegNeverKeepsAStopSignalFromEndingTheRun) {
  struct Case {
    const char* mode;  // the stand-in ffmpeg's, which makes PASS-started when it hangs
    const char* pass;
  };
  const Case cases[] = {
      {"hang-encoding", "encoding"},
      {"hang-tagging", "tagging"},
      {"stop-tagging", "tagging"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.mode);
    ScratchFolder folder;
    const ProcessResult r = RunIn(
        folder.path(),
        std::string("PATH='") + VELQUINT_FAKE_FFMPEG_DIR +
            "':\"$PATH\" VELQUINT_FAKE_FFMPEG=" + c.mode + " " + kCapture +
            " --out out --quiet --trace --wav --stop-at 2000 --video v.mp4 & pid=$!; until [ -e " +
            c.pass + "-started ]; do sleep 0.05; done; kill -TERM $pid; wait $pid",
        std::chrono::seconds(120));
    EXPECT_EQ(r.exitCode, 143) << r.err;
    EXPECT_EQ(r.err, "velquint-capture: stopped before ffmpeg had finished v.mp4: no video made\n");
    for (const auto& entry : fs::directory_iterator(folder.path())) {
      EXPECT_FALSE(entry.path().filename().string().starts_with("v.mp4")) << entry.path();
    }
    EXPECT_FALSE(fs::exists(folder.path() / "out" / ".velquint-capture.lock"));
    ExpectConsistentCapture(folder.path() / "out", 143);
  }
}

TEST(CaptureFaults, StandardOutputClosedGoneOrFullNeverTakesTheCapturesFiles) {
  struct Case {
    const char* shell;  // %s is the capture's command
    int code;
    const char* err;
  };
  // clang-format off
  const Case cases[] = {
      // Closed: the next open would get descriptor 1, and the demo's lines would land in it.
      {"%s >&-",                                             0,   ""},
      {"%s >&- 2>&- <&-",                                    0,   ""},
      // A pipe whose reader has gone: the run stops there, cleanly.
      {"bash -c '%s | head -c1 > /dev/null; exit ${PIPESTATUS[0]}'", 141, ""},
      // A full disk: a failed write like any other.
      {"%s > /dev/full",                                     3,
       "velquint-capture: cannot write standard output: No space left on device\n"},
  };
  // clang-format on
  for (const Case& c : cases) {
    SCOPED_TRACE(c.shell);
    ScratchFolder folder;
    const std::string capture = kCapture + " --out out --frames raw --trace --wav --key-at 17000";
    char command[512];
    std::snprintf(command, sizeof command, c.shell, capture.c_str());
    const ProcessResult r = RunIn(folder.path(), command);
    EXPECT_EQ(r.exitCode, c.code) << r.err;
    EXPECT_EQ(r.err, c.err);
    const std::string trace = ReadFile(folder.path() / "out" / "trace.txt");
    EXPECT_EQ(trace.rfind("0.000 mode 13\n", 0), 0u) << trace.substr(0, 80);
    EXPECT_EQ(ReadFile(folder.path() / "out" / "music.wav").substr(0, 4), "RIFF");
    ExpectConsistentCapture(folder.path() / "out", c.code);
  }
}

TEST(CaptureFaults, ARefusedSongLeavesNoMusicFile) {
  ScratchFolder folder;
  testing::WriteFile(folder.SongPath(), std::vector<std::uint8_t>(4096, 0x5A));
  const ProcessResult r = RunIn(folder.path(), kCapture + " --out out --wav --trace");
  EXPECT_EQ(r.exitCode, 0) << r.err;
  EXPECT_NE(r.out.find("Should've Been Here"), std::string::npos) << r.out;
  EXPECT_FALSE(fs::exists(folder.path() / "out" / "music.wav"));
  ExpectConsistentCapture(folder.path() / "out", 0);
}

}  // namespace
}  // namespace velquint
