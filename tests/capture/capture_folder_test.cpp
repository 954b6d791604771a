// One run a folder: an earlier capture's files are refused, or removed with --force (those and
// nothing else); and a video never takes the name of a capture's file, the song's, or an existing
// file's without --force.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "capture/capture_checks.h"
#include "support/process.h"
#include "support/scratch_folder.h"

namespace velquint {
namespace {

namespace fs = std::filesystem;
using testing::ExpectConsistentCapture;
using testing::kCapture;
using testing::Lines;
using testing::ProcessResult;
using testing::ReadFile;
using testing::RunIn;
using testing::ScratchFolder;

TEST(CaptureFolder, ASecondRunIsRefusedThenReplacesOnlyTheFirstRunsFilesWithForce) {
  ScratchFolder folder;
  const fs::path out = folder.path() / "out";
  ProcessResult r = RunIn(folder.path(), kCapture + " --out out --stop-at 500 --trace --wav");
  ASSERT_EQ(r.exitCode, 124) << r.err;
  ASSERT_EQ(ExpectConsistentCapture(out, 124), 35u);
  // Files of someone else's, in the folder and among the frames: a name of letters, a number the
  // frames never reached, and a number the capture would have written another way.
  const char* const foreign[] = {"notes.txt", "frames/cover.png", "frames/poster.png",
                                 "frames/20241225.png", "frames/0000007.raw"};
  for (const char* name : foreign) std::ofstream(out / name) << "mine";

  // Without --force: refused, and nothing touched.
  const std::string before = ReadFile(out / "frames.txt");
  r = RunIn(folder.path(), kCapture + " --out out --stop-at 200 --frames raw");
  EXPECT_EQ(r.exitCode, 2);
  ASSERT_FALSE(r.err.empty());
  EXPECT_EQ(
      Lines(r.err)[0],
      "velquint-capture: out holds an earlier capture (out/frames/000000.png and 37 more): choose "
      "another folder, or add --force to remove that capture's files");
  EXPECT_EQ(ReadFile(out / "frames.txt"), before);
  EXPECT_TRUE(fs::exists(out / "frames" / "000034.png"));

  // With --force: the new run alone, and the files that were never the capture's kept.
  r = RunIn(folder.path(), kCapture + " --out out --stop-at 200 --frames raw --force");
  EXPECT_EQ(r.exitCode, 124) << r.err;
  EXPECT_EQ(ExpectConsistentCapture(out, 124), 14u);
  EXPECT_FALSE(fs::exists(out / "frames" / "000000.png"));
  EXPECT_FALSE(fs::exists(out / "trace.txt"));
  EXPECT_FALSE(fs::exists(out / "music.wav"));
  for (const char* name : foreign) EXPECT_EQ(ReadFile(out / name), "mine") << name;
}

TEST(CaptureFolder, TheVideoNeverTakesACapturesFileOrTheSongOrAnExistingFile) {
  if (!testing::HaveFfmpeg()) GTEST_SKIP() << "no ffmpeg";
  ScratchFolder folder;
  fs::create_directories(folder.path() / "out" / "frames");
  std::ofstream(folder.path() / "earlier.mp4") << "an earlier video";
  struct Case {
    const char* video;
    const char* complaint;
  };
  // clang-format off
  const Case cases[] = {
      {"out/frames.txt",        "would overwrite the capture's own files in out"},
      {"out/trace.txt",         "would overwrite the capture's own files in out"},
      {"./out/music.wav",       "would overwrite the capture's own files in out"},
      {"out/frames/000001.png", "would overwrite the capture's own files in out"},
      {"out/frames/run.mp4",    "would overwrite the capture's own files in out"},
      {"out",                   "would overwrite the capture's own files in out"},
      {"velquint.dat",          "would overwrite a song"},
      {"VELQUINT.DAT",          "would overwrite a song"},
      {"earlier.mp4",           "exists: choose another name, or add --force to replace it"},
      {"no-folder/run.mp4",     "no folder"},
  };
  // clang-format on
  for (const Case& c : cases) {
    SCOPED_TRACE(c.video);
    const ProcessResult r =
        RunIn(folder.path(), kCapture + " --out out --stop-at 100 --video " + std::string(c.video));
    EXPECT_EQ(r.exitCode, 2);
    ASSERT_FALSE(r.err.empty());
    EXPECT_NE(Lines(r.err)[0].find(c.complaint), std::string::npos) << Lines(r.err)[0];
  }
  EXPECT_EQ(ReadFile(folder.path() / "earlier.mp4"), "an earlier video");
  // --force replaces an existing video, and only that.
  const ProcessResult r =
      RunIn(folder.path(), kCapture + " --out out --stop-at 100 --video earlier.mp4 --force");
  EXPECT_EQ(r.exitCode, 124) << r.err;
  EXPECT_NE(ReadFile(folder.path() / "earlier.mp4"), "an earlier video");
  // A % in the folder's name or the video's is a character like any other.
  const ProcessResult percent =
      RunIn(folder.path(), kCapture + " --out 'a%d' --stop-at 100 --video 'a%d/run%s.mp4'");
  EXPECT_EQ(percent.exitCode, 124) << percent.err;
  EXPECT_TRUE(fs::exists(folder.path() / "a%d" / "run%s.mp4"));
}

}  // namespace
}  // namespace velquint
