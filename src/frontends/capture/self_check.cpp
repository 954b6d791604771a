/*
 * Plays the demo once in memory and checks its pictures, timing and sound against digests built
 * into the program. RunReference attaches a ReferenceObserver, which notes a line of text at each
 * wait and rain pass, with the time and a hash of the screen; the sound bytes go into a SHA-256 of
 * their own as the output delivers them. ReportSelfCheck compares both digests and returns the
 * exit code.
 */
#include "frontends/capture/self_check.h"

#include <cstdio>
#include <ostream>
#include <sstream>

#include "demo/demo_main.h"
#include "frontends/capture/capture.h"
#include "frontends/common/sha256.h"
#include "frontends/common/song_folders.h"
#include "music/offline_output.h"
#include "music/xmp_player.h"
#include "pc/pc.h"

namespace velquint {
namespace {

constexpr std::uint8_t kReferenceKey = ' ';

// Takes the running hash, so calls in a row hash their bytes as one sequence.
std::uint64_t Fnv1a(std::uint64_t hash, const std::uint8_t* bytes, std::size_t size) {
  for (std::size_t i = 0; i < size; ++i) hash = (hash ^ bytes[i]) * 0x100000001B3ULL;
  return hash;
}

}  // namespace

void ReferenceObserver::OnWait(Pc& pc, std::uint32_t ms) {
  Record(pc, "wait " + std::to_string(ms));
}

void ReferenceObserver::OnPass(Pc& pc, std::uint32_t pass) {
  Record(pc, "pass " + std::to_string(pass));
  // Sent after the line is recorded, so that line shows the state before the key.
  if (pass == kReferenceRainPasses) PushKeyByte(pc.keyboard, kReferenceKey);
}

void ReferenceObserver::Record(Pc& pc, const std::string& what) {
  std::uint64_t hash = 0xCBF29CE484222325ULL;
  hash = Fnv1a(hash, pc.vga.screen.data(), pc.vga.screen.size());
  // With the palette in the hash, a fade that changes only colours still changes the line.
  hash = Fnv1a(hash, pc.vga.dac.entries.data(), pc.vga.dac.entries.size());
  char line[96];
  std::snprintf(line, sizeof line, "%.3f %s %016llx", ToMilliseconds(pc.clock->Now()), what.c_str(),
                static_cast<unsigned long long>(hash));
  lines_.push_back(line);
}

ReferenceDigests RunReference(std::vector<std::filesystem::path> songFolders) {
  Sha256 sound;
  // The callback holds a reference to sound, which is therefore declared before output and
  // outlives it.
  OfflineOutput output([&sound](std::span<const std::uint8_t> bytes) { sound.Add(bytes); });
  XmpPlayer player(output);
  // The output mixes up to the virtual clock whenever the player pauses or stops it.
  ReferenceObserver observer;
  std::ostringstream console;
  Pc pc;
  pc.programName = kCaptureProgramName;
  pc.fileFolders = std::move(songFolders);
  pc.observer = &observer;
  pc.console.out = &console;
  // A fixed seed makes runs repeatable; without it the digests could not be compared.
  pc.fixedSeed = kReferenceSeed;
  RunDemo(pc, player);
  Sha256 frames;
  // The lines carry times and event names, so a wait of another length fails the check even when
  // the pictures are the same.
  for (const std::string& line : observer.lines()) {
    frames.Add(line);
    frames.Add("\n");
  }
  return {frames.Finish(), sound.Finish()};
}

ReferenceDigests RecordedReference() {
  return {VELQUINT_REFERENCE_FRAMES_SHA256, VELQUINT_REFERENCE_SOUND_SHA256};
}

int ReportSelfCheck(const ReferenceDigests& got, const ReferenceDigests& recorded,
                    std::ostream& out) {
  const auto report = [&out](const char* what, const std::string& digest, const std::string& want) {
    if (digest == want) {
      out << "  " << what << ": as recorded (sha256 " << digest << ")\n";
    } else {
      out << "  " << what << ": NOT as recorded (sha256 " << digest << ", recorded " << want
          << ")\n";
    }
    return digest == want;
  };
  out << kCaptureProgramName << ": the reference run (seed " << kReferenceSeed << ", a key after "
      << kReferenceRainPasses << " rain passes):\n";
  // Both reports are made before the test, so a mismatch in the frames does not hide the sound's
  // result.
  const bool frames = report("frames and trace", got.frames, recorded.frames);
  const bool sound = report("sound", got.sound, recorded.sound);
  if (frames && sound) {
    out << kCaptureProgramName << ": self-check passed: this build plays the demo as recorded\n";
    return 0;
  }
  out << kCaptureProgramName << ": self-check FAILED: this build plays the demo otherwise\n";
  return 1;
}

int RunSelfCheck(std::ostream& out) {
  return ReportSelfCheck(RunReference(SongFolders()), RecordedReference(), out);
}

}  // namespace velquint
