// The capture's video through a stand-in ffmpeg (support/fake_ffmpeg.cpp) that keeps what it is
// given: every frame's bytes and the music reach it through their pipes, the tagging pass runs,
// and a failing ffmpeg leaves nothing. Run on Linux and, under wine, on Windows, where there is
// no real ffmpeg to try.
#include <gtest/gtest.h>
#if !defined(_WIN32)
#include <sys/resource.h>
#endif

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "frontends/capture/video_pictures.h"
#include "frontends/common/child_process.h"
#include "frontends/common/frame_picture.h"
#include "frontends/common/platform.h"
#include "support/scratch_folder.h"

namespace velquint {
namespace {

namespace fs = std::filesystem;
using testing::CurrentFolder;
using testing::ScratchFolder;

#if defined(_WIN32)
constexpr char kPathSeparator = ';';
#else
constexpr char kPathSeparator = ':';
#endif

std::string ReadWhole(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), {}};
}

// The PATH and the fake's mode for the programs a test starts; as they were afterwards.
class TestEnvironment {
 public:
  TestEnvironment(const std::string& path, const std::string& fakeMode) {
    const char* old = std::getenv("PATH");
    oldPath_ = old != nullptr ? old : "";
    Set("PATH", path);
    Set("VELQUINT_FAKE_FFMPEG", fakeMode);
  }
  ~TestEnvironment() {
    Set("PATH", oldPath_);
    Set("VELQUINT_FAKE_FFMPEG", "");
  }
  TestEnvironment(const TestEnvironment&) = delete;
  TestEnvironment& operator=(const TestEnvironment&) = delete;

 private:
  static void Set(const char* name, const std::string& value) {
#if defined(_WIN32)
    _putenv_s(name, value.c_str());
#else
    setenv(name, value.c_str(), 1);
#endif
  }
  std::string oldPath_;
};

struct CaptureRun {
  int code = -1;
  std::string err;
};

// The capture in the current folder, its standard error kept.
CaptureRun RunCapture(const std::vector<std::string>& arguments) {
  std::vector<std::string> all = {"velquint-capture"};
  all.insert(all.end(), arguments.begin(), arguments.end());
  std::FILE* err = CreateFileForUpdate("stderr.txt");
  EXPECT_NE(err, nullptr);
  ChildProcess capture;
  EXPECT_EQ(capture.Start({.program = VELQUINT_CAPTURE_PROGRAM,
                           .arguments = all,
                           .environment = {},
                           .descriptors = {{2, fileno(err)}}}),
            0);
  CaptureRun run;
  run.code = capture.Wait().value_or(-1);
  std::fclose(err);
  run.err = ReadWhole("stderr.txt");
  return run;
}

std::string FakeOnPath() {
  const char* path = std::getenv("PATH");
  return std::string(VELQUINT_FAKE_FFMPEG_DIR) + kPathSeparator + (path != nullptr ? path : "");
}

// The bytes of the WAV file's data chunk.
std::string WavData(const std::string& wav) {
  const std::size_t at = wav.find("data", 12);
  if (at == std::string::npos || at + 8 > wav.size()) return {};
  return wav.substr(at + 8);
}

// What the stand-in ffmpeg wrote: the encoding pass's frames and music, then the tagging pass's
// metadata.
struct FakeVideo {
  bool read = false;
  std::string video;
  std::string audio;
  std::string metadata;
};

FakeVideo ReadFakeVideo(const fs::path& path) {
  const std::string file = ReadWhole(path);
  // After the container's start (an MP4 file's first box here).
  const std::size_t headerStart = file.find("video ");
  const std::size_t headerEnd = file.find('\n', headerStart);
  std::size_t videoBytes = 0;
  std::size_t audioBytes = 0;
  FakeVideo given;
  if (file.substr(4, 4) != "ftyp" || headerEnd == std::string::npos ||
      std::sscanf(file.c_str() + headerStart, "video %zu audio %zu", &videoBytes, &audioBytes) !=
          2 ||
      file.size() < headerEnd + 1 + videoBytes + audioBytes) {
    ADD_FAILURE() << path << " starts " << file.substr(0, 80);
    return given;
  }
  given.read = true;
  given.video = file.substr(headerEnd + 1, videoBytes);
  given.audio = file.substr(headerEnd + 1 + videoBytes, audioBytes);
  given.metadata = file.substr(headerEnd + 1 + videoBytes + audioBytes);
  return given;
}

TEST(VideoEncoder, FfmpegGetsEveryFrameAndTheMusicThenTagsTheFile) {
  ScratchFolder folder;
  CurrentFolder here(folder.path());
  TestEnvironment environment(FakeOnPath(), "");
  const CaptureRun run =
      RunCapture({"--out", "out", "--quiet", "--seed", "1", "--stop-at", "1500", "--frames", "raw",
                  "--wav", "--size", "320x240", "--video", "v.mp4"});
  ASSERT_EQ(run.code, 124) << run.err;
  EXPECT_EQ(run.err, "");
  const FakeVideo given = ReadFakeVideo("v.mp4");
  ASSERT_TRUE(given.read);
  const std::string& video = given.video;
  const std::string& audio = given.audio;
  const std::string& metadata = given.metadata;
  const std::size_t videoBytes = video.size();
  const std::size_t audioBytes = audio.size();

  // 1.5 s at 70 frames a second, each as the capture's pictures make it from the raw frame.
  constexpr std::size_t kFrames = 105;
  constexpr std::size_t kFrameBytes = 320 * 240 * 3 / 2;  // 4:2:0
  ASSERT_EQ(videoBytes, kFrames * kFrameBytes);
  VideoPictures pictures({320, 240}, VideoPixels::kYuv420);
  for (std::size_t k = 0; k < kFrames; ++k) {
    char name[32];
    std::snprintf(name, sizeof name, "%06zu.raw", k);
    const std::string raw = ReadWhole(fs::path("out") / "frames" / name);
    ASSERT_EQ(raw.size(), kRawGraphicsFrameBytes) << name;
    PaletteBuffer dac{};
    std::copy_n(raw.begin() + 1, kPaletteBytes, dac.begin());
    FramePicture picture{.width = kScreenWidth, .height = kScreenHeight};
    std::copy_n(raw.begin() + 1 + kPaletteBytes, kScreenBytes, picture.pixels.begin());
    const std::span<const std::uint8_t> expected = pictures.Make(picture, dac, true);
    ASSERT_EQ(expected.size(), kFrameBytes);
    ASSERT_TRUE(std::equal(expected.begin(), expected.end(),
                           reinterpret_cast<const std::uint8_t*>(video.data() + k * kFrameBytes)))
        << "frame " << k;
  }
  // The music exactly as mixed, as the WAV file holds it.
  EXPECT_GT(audioBytes, 0u);
  EXPECT_TRUE(audio == WavData(ReadWhole(fs::path("out") / "music.wav")))
      << audio.size() << " bytes of music";
  EXPECT_TRUE(metadata.starts_with(";FFMETADATA1\ntitle=VELDAR QUINT\n")) << metadata;
  EXPECT_NE(metadata.find("[CHAPTER]\nTIMEBASE=1/1000\nSTART=0\n"), std::string::npos) << metadata;
  for (const auto& entry : fs::directory_iterator(".")) {
    const std::string name = entry.path().filename().string();
    EXPECT_TRUE(name == "v.mp4" || !name.starts_with("v.mp4")) << name << " is left";
  }
}

// After the demo's exit, --hold's pictures come with silence, sent where the music went: the
// video's sound is the WAV's music, then silence up to the last picture's end.
TEST(VideoEncoder, TheHoldsSilenceFollowsTheMusicToTheLastPicturesEnd) {
  ScratchFolder folder;
  CurrentFolder here(folder.path());
  TestEnvironment environment(FakeOnPath(), "");
  const CaptureRun run = RunCapture({"--out", "out", "--quiet", "--key-at", "17000", "--hold",
                                     "500", "--wav", "--size", "16x16", "--video", "v.mp4"});
  ASSERT_EQ(run.code, 0) << run.err;
  const FakeVideo given = ReadFakeVideo("v.mp4");
  ASSERT_TRUE(given.read);
  const std::string music = WavData(ReadWhole(fs::path("out") / "music.wav"));
  ASSERT_GT(given.audio.size(), music.size());
  EXPECT_TRUE(given.audio.starts_with(music));
  // The demo's 8-bit stereo: silence is 0x80.
  EXPECT_EQ(given.audio.find_first_not_of('\x80', music.size()), std::string::npos);
  constexpr std::size_t kFrameBytes = 16 * 16 * 3 / 2;
  const double pictureS = static_cast<double>(given.video.size() / kFrameBytes) / 70;
  const double soundS = static_cast<double>(given.audio.size()) / 2 / 45454;
  EXPECT_NEAR(soundS, pictureS, 1.0 / 70) << "the sound ends with the pictures";
  // Half a second held.
  EXPECT_NEAR(static_cast<double>(given.audio.size() - music.size()) / 2 / 45454, 0.5, 1.0 / 70);
}

// Whenever ffmpeg fails, the run's exit code is 3, not the demo's: ffmpeg failing at once, a few
// frames in, or only once it has read everything.
// An ffmpeg that says it made the file and made none is one that failed too.
TEST(VideoEncoder, AFailingFfmpegIsAFailureAndLeavesNoFile) {
  constexpr char kFailed[] =
      "ffmpeg: cannot encode today\n"
      "velquint-capture: cannot write v.mp4: ffmpeg failed, as it says above\n";
  struct Case {
    const char* mode;
    const char* err;
  };
  const Case cases[] = {
      {"fail-at-once", kFailed},
      {"fail-partway", kFailed},
      {"fail-at-end", kFailed},
      {"write-nothing", "velquint-capture: cannot write v.mp4: ffmpeg made no MP4 file\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.mode);
    ScratchFolder folder;
    CurrentFolder here(folder.path());
    TestEnvironment environment(FakeOnPath(), c.mode);
    const CaptureRun run =
        RunCapture({"--out", "out", "--quiet", "--stop-at", "5000", "--video", "v.mp4"});
    EXPECT_EQ(run.code, 3);
    EXPECT_EQ(run.err, c.err);
    for (const auto& entry : fs::directory_iterator(".")) {
      EXPECT_EQ(entry.path().filename().string().find("v.mp4"), std::string::npos)
          << entry.path() << " is left";
    }
  }
}

// A file that appears at the video's name during the run is never replaced without --force: the
// finished video is left where it was made, and the run says where; with --force it is replaced.
TEST(VideoEncoder, TheVideoNeverReplacesAFileThatAppearedDuringTheRun) {
  for (const bool force : {false, true}) {
    SCOPED_TRACE(force ? "--force" : "without --force");
    ScratchFolder folder;
    CurrentFolder here(folder.path());
    TestEnvironment environment(FakeOnPath(), "name-taken");
    std::vector<std::string> args = {"--out", "out",     "--quiet", "--stop-at",
                                     "500",   "--video", "v.mp4"};
    if (force) args.emplace_back("--force");
    const CaptureRun run = RunCapture(args);
    const std::string named = ReadWhole("v.mp4");
    if (force) {
      EXPECT_EQ(run.code, 124) << run.err;
      EXPECT_EQ(named.substr(4, 4), "ftyp");
      continue;
    }
    EXPECT_EQ(run.code, 3);
    EXPECT_EQ(named, "someone else's");
    const std::string said =
        "velquint-capture: cannot write v.mp4: a file of that name appeared during the run; the "
        "video is left as ";
    ASSERT_TRUE(run.err.starts_with(said)) << run.err;
    const std::string left = run.err.substr(said.size(), run.err.size() - said.size() - 1);
    EXPECT_TRUE(left.starts_with("v.mp4.partial-")) << left;
    EXPECT_EQ(ReadWhole(left).substr(4, 4), "ftyp") << "the video, whole";
  }
}

// The lock a run holds on its temporary files, as each system takes it: one a killed run left
// is named, then removed with --force; the run's own are gone after it.
TEST(VideoEncoder, ATemporaryFileLeftByAKilledRunIsNamedThenRemovedByForce) {
  ScratchFolder folder;
  CurrentFolder here(folder.path());
  TestEnvironment environment(FakeOnPath(), "");
  std::ofstream("v.mp4.partial-Ab12Cd") << "half a video";
  CaptureRun run = RunCapture({"--out", "out", "--quiet", "--stop-at", "100", "--video", "v.mp4"});
  EXPECT_EQ(run.code, 124) << run.err;
  EXPECT_EQ(run.err,
            "velquint-capture: v.mp4.partial-Ab12Cd is left from a run that did not finish: "
            "remove it, or add --force\n");
  EXPECT_TRUE(fs::exists("v.mp4.partial-Ab12Cd"));
  run = RunCapture({"--out", "out", "--quiet", "--stop-at", "100", "--video", "v.mp4", "--force"});
  EXPECT_EQ(run.code, 124) << run.err;
  EXPECT_EQ(run.err, "");
  for (const auto& entry : fs::directory_iterator(".")) {
    EXPECT_FALSE(entry.path().filename().string().starts_with("v.mp4.partial-")) << entry.path();
  }
}

#if !defined(_WIN32)
// An ffmpeg slow to take the frames slows the run: the frames waiting for it stay within their
// bytes (256 MB and the program itself), where half a second of them at 240 frames a second of
// 2048x2048 is 750 MB. The capture is the largest of this test's children (the stand-in counts
// the frames without keeping them).
TEST(VideoEncoder, FramesWaitingForASlowFfmpegStayWithinTheirBytes) {
  constexpr long kMostKilobytes = (256 + 128) * 1024;
  ScratchFolder folder;
  CurrentFolder here(folder.path());
  TestEnvironment environment(FakeOnPath(), "slow-start");
  const CaptureRun run = RunCapture({"--out", "out", "--quiet", "--stop-at", "600", "--fps", "240",
                                     "--size", "2048x2048", "--video", "v.mp4"});
  EXPECT_EQ(run.code, 124) << run.err;
  rusage children{};
  ASSERT_EQ(getrusage(RUSAGE_CHILDREN, &children), 0);
  EXPECT_LT(children.ru_maxrss, kMostKilobytes);
}
#endif

TEST(VideoEncoder, WithoutFfmpegTheVideoIsRefused) {
  ScratchFolder folder;
  CurrentFolder here(folder.path());
  fs::create_directory("empty");
  TestEnvironment environment((folder.path() / "empty").string(), "");
  const CaptureRun run = RunCapture({"--out", "out", "--video", "v.mp4"});
  EXPECT_EQ(run.code, 2);
#if defined(_WIN32)
  const std::string line =
      "--video needs ffmpeg.exe, which is neither beside velquint-capture.exe nor on the PATH "
      "(ffmpeg.org lists builds for Windows; put ffmpeg.exe beside the program)";
#else
  const std::string line =
      "--video needs ffmpeg, which is not on the PATH (Debian: apt-get install ffmpeg)";
#endif
  EXPECT_TRUE(run.err.starts_with("velquint-capture: " + line + "\n")) << run.err;
  EXPECT_FALSE(fs::exists("v.mp4"));
}

}  // namespace
}  // namespace velquint
