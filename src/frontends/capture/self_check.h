// velquint-capture --self-check: the reference run, played in memory, against the recording this
// program was built with. The run is the regression test's: seed 1995, a key after 3000 rain
// passes; a line at every wait and rain pass with its virtual time and a hash of the Screen and
// the DAC (tests/expected/regression.txt, line for line). The self-check compares the digest of
// those lines with that file's, and the digest of the music the run mixes, as a capture mixes
// it, with tests/expected/regression_sound.txt's: a packager on another architecture, or a user,
// checks a build in one command.
#pragma once

#include <cstdint>
#include <filesystem>
#include <iosfwd>
#include <string>
#include <vector>

#include "pc/frontend.h"

namespace velquint {

inline constexpr std::uint64_t kReferenceSeed = 1995;
inline constexpr std::uint32_t kReferenceRainPasses = 3000;  // 20 s of rain: text, bolts, bounces

// Records the reference run's lines and presses its key after the last pass.
class ReferenceObserver final : public Observer {
 public:
  void OnWait(Pc& pc, std::uint32_t ms) override;
  void OnPass(Pc& pc, std::uint32_t pass) override;
  const std::vector<std::string>& lines() const { return lines_; }

 private:
  void Record(Pc& pc, const std::string& what);

  std::vector<std::string> lines_;
};

// SHA-256 digests, in hexadecimal: of the reference run's lines (each ended by a newline, as in
// the recording's file) and of the music's samples as mixed.
struct ReferenceDigests {
  std::string frames;
  std::string sound;
};

// The reference run with the song looked for in `songFolders`.
ReferenceDigests RunReference(std::vector<std::filesystem::path> songFolders);
// The digests of the recording the program was built with.
ReferenceDigests RecordedReference();
// Says on `out` what matched and what did not; 0 when both did, else 1.
int ReportSelfCheck(const ReferenceDigests& got, const ReferenceDigests& recorded,
                    std::ostream& out);
// The whole --self-check, with the song where the capture finds it.
int RunSelfCheck(std::ostream& out);

}  // namespace velquint
