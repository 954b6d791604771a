#include "frontends/capture/self_check.h"

#include <gtest/gtest.h>

#include <sstream>
#include <string>

#include "support/scratch_folder.h"

namespace velquint {
namespace {

using testing::ScratchFolder;

struct Verdict {
  const char* name;
  ReferenceDigests got;
  int exitCode;
  const char* says;  // a line of the report
};

TEST(SelfCheck, PassesOnlyWhenFramesAndSoundAreAsRecorded) {
  const ReferenceDigests recorded{"f0", "50"};
  const Verdict verdicts[] = {
      {"both", {"f0", "50"}, 0, "self-check passed"},
      {"frames", {"f1", "50"}, 1, "  frames and trace: NOT as recorded (sha256 f1, recorded f0)"},
      {"sound", {"f0", "51"}, 1, "  sound: NOT as recorded (sha256 51, recorded 50)"},
      {"neither", {"f1", "51"}, 1, "self-check FAILED"},
  };
  for (const Verdict& v : verdicts) {
    std::ostringstream out;
    EXPECT_EQ(ReportSelfCheck(v.got, recorded, out), v.exitCode) << v.name;
    EXPECT_NE(out.str().find(v.says), std::string::npos) << v.name << ":\n" << out.str();
  }
}

// The run as this build plays it with the built song gives what the recording holds (the
// regression test's file, the music the capture writes); without the song the demo stops at its
// start, and neither its frames nor its sound are the recording's.
TEST(SelfCheck, ThisBuildPlaysTheRecordedRunWithItsSongOnly) {
  const struct {
    ScratchFolder::Song song;
    bool asRecorded;
  } cases[] = {{ScratchFolder::Song::kCopied, true}, {ScratchFolder::Song::kNone, false}};
  const ReferenceDigests recorded = RecordedReference();
  for (const auto& c : cases) {
    ScratchFolder folder(c.song);
    const ReferenceDigests got = RunReference({folder.path()});
    EXPECT_EQ(got.frames == recorded.frames, c.asRecorded) << got.frames;
    EXPECT_EQ(got.sound == recorded.sound, c.asRecorded) << got.sound;
    std::ostringstream out;
    EXPECT_EQ(ReportSelfCheck(got, recorded, out), c.asRecorded ? 0 : 1) << out.str();
  }
}

}  // namespace
}  // namespace velquint
