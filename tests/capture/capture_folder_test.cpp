// One run a folder: an earlier capture's files are refused, or removed with --force (those and
// nothing else); and a video never takes the name of a capture's file, the song's, or an existing
// file's without --force.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <regex>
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

  // Raw frames are the capture's as its PNG ones are: found, and removed with --force.
  r = RunIn(folder.path(), kCapture + " --out out --stop-at 200");
  EXPECT_EQ(r.exitCode, 2);
  ASSERT_FALSE(r.err.empty());
  EXPECT_EQ(Lines(r.err)[0],
            "velquint-capture: out holds an earlier capture (out/frames/000000.raw and 14 more): "
            "choose another folder, or add --force to remove that capture's files");
  r = RunIn(folder.path(), kCapture + " --out out --stop-at 200 --force");
  EXPECT_EQ(r.exitCode, 124) << r.err;
  EXPECT_EQ(ExpectConsistentCapture(out, 124), 14u);
  EXPECT_FALSE(fs::exists(out / "frames" / "000000.raw"));
  for (const char* name : foreign) EXPECT_EQ(ReadFile(out / name), "mine") << name;
}

TEST(CaptureFolder, TheVideoNeverTakesACapturesFileOrTheSongOrAnExistingFile) {
  if (!testing::HaveFfmpeg()) GTEST_SKIP() << "no ffmpeg";
  ScratchFolder folder;
  fs::create_directories(folder.path() / "out" / "frames");
  std::ofstream(folder.path() / "earlier.mp4") << "an earlier video";
  std::ofstream(folder.path() / "master.framemd5") << "an earlier master's checksums";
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
      // A lossless video's checksums go beside it.
      {"master.mkv --archive",  "master.framemd5 exists: choose another name, or add --force"},
      {"master.mkv --lossless", "master.framemd5 exists: choose another name, or add --force"},
      {"no-folder/run.mp4",     "no folder"},
      // The container is the one the name says.
      {"run.avi",               "the video is MP4 or Matroska, named FILE.mp4 or FILE.mkv"},
      {"run",                   "the video is MP4 or Matroska, named FILE.mp4 or FILE.mkv"},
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
  // A refused video makes no folder of --out's either.
  const ProcessResult deep =
      RunIn(folder.path(), kCapture + " --out new/deep --stop-at 100 --video earlier.mp4");
  EXPECT_EQ(deep.exitCode, 2);
  EXPECT_FALSE(fs::exists(folder.path() / "new")) << deep.err;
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
  // Nor does a name that looks like an option of ffmpeg's or one of its protocols make it one.
  for (const char* name : {"-y.mp4", "pipe:1.mp4", "http:x.mkv"}) {
    const ProcessResult named = RunIn(folder.path(), kCapture + " --out named --force --quiet " +
                                                         "--stop-at 100 --video '" + name + "'");
    EXPECT_EQ(named.exitCode, 124) << name << ": " << named.err;
    EXPECT_GT(fs::file_size(folder.path() / name), 0u) << name;
  }
}

// --force removes the capture's own files and never follows a link: a capture's name in DIR that
// is a link is refused, with or without --force, and what it points to is left as it was.
TEST(CaptureFolder, ACapturesNameThatIsALinkIsRefusedAndNothingOutsideIsTouched) {
  struct Case {
    const char* name;  // in DIR, a link to ../elsewhere/<target>
    const char* target;
  };
  const Case cases[] = {
      {"frames", "photos"},
      {"frames.txt", "notes.txt"},
      {"trace.txt", "notes.txt"},
      {"music.wav", "notes.txt"},
      {".velquint-capture.lock", "notes.txt"},
  };
  for (const Case& c : cases) {
    for (const char* force : {"", " --force"}) {
      SCOPED_TRACE(std::string(c.name) + force);
      ScratchFolder folder;
      const fs::path elsewhere = folder.path() / "elsewhere";
      fs::create_directories(elsewhere / "photos");
      std::ofstream(elsewhere / "photos" / "20241225.png") << "a photo";
      std::ofstream(elsewhere / "photos" / "000001.png") << "another";
      std::ofstream(elsewhere / "notes.txt") << "mine";
      fs::create_directories(folder.path() / "out");
      fs::create_symlink(fs::path("..") / "elsewhere" / c.target, folder.path() / "out" / c.name);
      const ProcessResult r = RunIn(
          folder.path(), kCapture + " --out out --stop-at 200 --trace --wav" + std::string(force));
      EXPECT_EQ(r.exitCode, 2);
      ASSERT_FALSE(r.err.empty());
      EXPECT_EQ(Lines(r.err)[0], "velquint-capture: out/" + std::string(c.name) +
                                     " is a symbolic link: a capture writes only inside its "
                                     "folder and follows no link; remove the link or choose "
                                     "another folder");
      EXPECT_TRUE(fs::is_symlink(folder.path() / "out" / c.name));
      EXPECT_EQ(ReadFile(elsewhere / "photos" / "20241225.png"), "a photo");
      EXPECT_EQ(ReadFile(elsewhere / "photos" / "000001.png"), "another");
      EXPECT_EQ(ReadFile(elsewhere / "notes.txt"), "mine");
    }
  }
}

// What refuses a run refuses it before anything is removed, --force or not; and --force removes
// only the regular files a capture writes, never a link or a folder at one of its names.
TEST(CaptureFolder, ARefusedRunHasRemovedNothing) {
  struct Case {
    const char* what;
    std::function<void(const fs::path& out)> make;
    const char* refusal;  // after "velquint-capture: "
    const char* kept;     // in out, besides frames.txt
  };
  const auto plainFile = [](const fs::path& p) { std::ofstream(p) << "mine"; };
  const Case cases[] = {
      {"a plain file named frames", [&](const fs::path& out) { plainFile(out / "frames"); },
       "cannot write to 'out/frames': Not a directory", "frames"},
      {"a link at the first frame's name",
       [](const fs::path& out) {
         fs::create_directories(out / "frames");
         fs::create_symlink(fs::path("..") / ".." / "notes.txt", out / "frames" / "000000.png");
       },
       "out/frames/000000.png is not a file a capture writes (a link or a folder): remove it, or "
       "choose another folder",
       "frames/000000.png"},
      {"a folder at the first frame's name",
       [](const fs::path& out) { fs::create_directories(out / "frames" / "000000.png"); },
       "out/frames/000000.png is not a file a capture writes (a link or a folder): remove it, or "
       "choose another folder",
       "frames/000000.png"},
      {"a folder at the trace's name",
       [](const fs::path& out) { fs::create_directories(out / "trace.txt"); },
       "out/trace.txt is not a file a capture writes (a link or a folder): remove it, or choose "
       "another folder",
       "trace.txt"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ScratchFolder folder;
    const fs::path out = folder.path() / "out";
    fs::create_directories(out);
    std::ofstream(folder.path() / "notes.txt") << "mine";
    std::ofstream(out / "frames.txt") << "0 0.000 13\n";
    c.make(out);
    const ProcessResult r =
        RunIn(folder.path(), kCapture + " --out out --stop-at 200 --trace --force");
    EXPECT_EQ(r.exitCode, 2);
    ASSERT_FALSE(r.err.empty());
    EXPECT_EQ(Lines(r.err)[0], "velquint-capture: " + std::string(c.refusal));
    EXPECT_TRUE(fs::exists(out / "frames.txt")) << "removed before the refusal";
    EXPECT_TRUE(fs::exists(fs::symlink_status(out / c.kept))) << c.kept;
    EXPECT_EQ(ReadFile(folder.path() / "notes.txt"), "mine");
  }
}

// One run a folder at a time: the second is refused, told who holds it; a lock its holder left
// when it was killed takes nothing, and a run that ends leaves no lock behind.
TEST(CaptureFolder, ASecondRunIntoTheSameFolderIsRefusedWhileTheFirstRuns) {
  ScratchFolder folder;
  const fs::path out = folder.path() / "out";
  // The first run holds the folder until its trace reaches the rain, then it is stopped.
  const ProcessResult r = RunIn(
      folder.path(),
      kCapture +
          " --out out --quiet --frames none --trace --stop-at 3000000 > /dev/null & pid=$!; "
          "until grep -q 'pass 1$' out/trace.txt 2> /dev/null; do sleep 0.05; done; " +
          kCapture + " --out out2 --stop-at 100 --frames none > /dev/null; echo \"other $?\"; " +
          kCapture + " --out out --stop-at 100 --frames none --force; echo \"second $?\"; " +
          "echo \"first $pid\"; kill -TERM $pid; wait $pid; echo \"ended $?\"");
  const auto lines = Lines(r.out);
  ASSERT_EQ(lines.size(), 4u) << r.out << r.err;
  EXPECT_EQ(lines[0], "other 124") << "another folder is free";
  EXPECT_EQ(lines[1], "second 2");
  const std::string pid = lines[2].substr(lines[2].find(' ') + 1);
  const auto err = Lines(r.err);
  ASSERT_FALSE(err.empty());
  EXPECT_TRUE(std::regex_match(
      err[0], std::regex("velquint-capture: out is taken by another capture \\(process " + pid +
                         ", started \\d{4}-\\d\\d-\\d\\d \\d\\d:\\d\\d:\\d\\d UTC\\): wait "
                         "for it to end, or choose another folder")))
      << err[0];
  EXPECT_EQ(lines[3], "ended 143");
  EXPECT_NE(ReadFile(out / "trace.txt").find("exit 143"), std::string::npos)
      << "the first run's files are its own";
  EXPECT_FALSE(fs::exists(out / ".velquint-capture.lock"));

  // The lock holds the folder itself: a live run's lock file removed by hand takes nothing.
  const ProcessResult removed =
      RunIn(folder.path(),
            kCapture +
                " --out held --quiet --frames none --trace --wav --stop-at 3000000 > /dev/null & "
                "pid=$!; until grep -q 'pass 1$' held/trace.txt 2> /dev/null; do sleep 0.05; done; "
                "rm held/.velquint-capture.lock; " +
                kCapture +
                " --out held --stop-at 100 --frames none --wav --force > /dev/null; echo \"second "
                "$?\"; " +
                "kill -TERM $pid; wait $pid; echo \"ended $?\"");
  EXPECT_EQ(Lines(removed.out), (std::vector<std::string>{"second 2", "ended 143"})) << removed.err;
  ASSERT_FALSE(removed.err.empty());
  EXPECT_EQ(Lines(removed.err)[0],
            "velquint-capture: held is taken by another capture (its lock file removed): wait for "
            "it to end, or choose another folder");
  const fs::path held = folder.path() / "held";
  EXPECT_GT(ReadFile(held / "music.wav").size(), 44u + 90908 * 16) << "the first run's music";
  ExpectConsistentCapture(held, 143);

  // Two runs started at once: one takes the folder, the other is refused, and the files are the
  // first one's alone.
  const ProcessResult both = RunIn(
      folder.path(), "for i in 1 2; do " + kCapture +
                         " --out same --quiet --trace --frames raw --stop-at 2000 > /dev/null "
                         "2>&1 & done; wait %1; a=$?; wait %2; b=$?; echo $a $b");
  EXPECT_TRUE(both.out == "124 2\n" || both.out == "2 124\n") << both.out;
  EXPECT_EQ(ExpectConsistentCapture(folder.path() / "same", 124), 140u);

  // Left by a run killed outright: the file is there, its lock is not.
  std::ofstream(out / ".velquint-capture.lock") << "process 1, started long ago\n";
  const ProcessResult again =
      RunIn(folder.path(), kCapture + " --out out --stop-at 100 --frames none --force");
  EXPECT_EQ(again.exitCode, 124) << again.err;
  EXPECT_EQ(Lines(again.err).at(0),
            "velquint-capture: out/.velquint-capture.lock was left by a run that did not end "
            "(process 1, started long ago): taken over")
      << again.err;
  EXPECT_FALSE(fs::exists(out / ".velquint-capture.lock"));
}

// The temporary file of a video whose run was killed is named on the next run, and removed with
// --force; the video's own name and other files are left alone.
TEST(CaptureFolder, AVideosTemporaryFileLeftByAKilledRunIsNamedThenRemovedByForce) {
  if (!testing::HaveFfmpeg()) GTEST_SKIP() << "no ffmpeg";
  ScratchFolder folder;
  std::ofstream(folder.path() / "v.mp4.partial-Ab12Cd") << "half a video";
  std::ofstream(folder.path() / "v.mp4.partial-notes") << "not one of ours";
  ProcessResult r =
      RunIn(folder.path(), kCapture + " --out out --quiet --stop-at 100 --video v.mp4");
  EXPECT_EQ(r.exitCode, 124) << r.err;
  EXPECT_EQ(r.err,
            "velquint-capture: v.mp4.partial-Ab12Cd is left from a run that did not finish: "
            "remove it, or add --force\n");
  EXPECT_TRUE(fs::exists(folder.path() / "v.mp4.partial-Ab12Cd"));
  r = RunIn(folder.path(), kCapture + " --out out --quiet --stop-at 100 --video v.mp4 --force");
  EXPECT_EQ(r.exitCode, 124) << r.err;
  EXPECT_EQ(r.err, "");
  EXPECT_FALSE(fs::exists(folder.path() / "v.mp4.partial-Ab12Cd"));
  EXPECT_EQ(ReadFile(folder.path() / "v.mp4.partial-notes"), "not one of ours");
  std::size_t partials = 0;
  for (const auto& entry : fs::directory_iterator(folder.path())) {
    partials += entry.path().filename().string().starts_with("v.mp4.partial-");
  }
  EXPECT_EQ(partials, 1u) << "the runs' own temporary files are gone";

  // A running capture's temporary file is its own: another run's --force leaves it.
  r = RunIn(folder.path(),
            kCapture +
                " --out live --quiet --trace --stop-at 3000000 --video v.mp4 --force > /dev/null & "
                "pid=$!; until grep -q 'pass 1$' live/trace.txt 2> /dev/null; do sleep "
                "0.05; done; " +
                kCapture +
                " --out other --quiet --stop-at 100 --video v.mp4 --force > /dev/null; "
                "echo \"other $?\"; ls | grep -c '^v.mp4.partial-......$'; "
                "kill -TERM $pid; wait $pid; echo \"live $?\"");
  EXPECT_EQ(r.out, "other 124\n1\nlive 143\n") << r.err;
  EXPECT_EQ(r.err, "");
}

}  // namespace
}  // namespace velquint
