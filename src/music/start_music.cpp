/*
 * Takes a module player through its start-up in a fixed order: load the song, claim buffers, find
 * the sound card, set the format, play. A failure in one of the first three steps prints its
 * message and ends the program, so the later steps can rely on them. XmpPlayer refuses to load
 * before InitPlayer, so that call must come first.
 */
#include "music/start_music.h"

#include <cstdio>
#include <string>

#include "music/audio_output.h"
#include "music/module_player.h"
#include "pc/pc.h"

namespace velquint {
namespace {

// The player takes its rate as a 16-bit word, as the DOS player did.
constexpr auto kMixingRateHz = static_cast<std::uint16_t>(kDemoAudioFormat.rateHz);
// A rate above 65535 would wrap in the cast, 70000 becoming 4464; this stops the build instead.
static_assert(kMixingRateHz == kDemoAudioFormat.rateHz);
constexpr std::uint8_t kProbeHardware = 1;

std::string ReportLine(std::string_view songName, double trackerVersion) {
  char version[32];
  std::snprintf(version, sizeof version, "%4.2f", trackerVersion);
  std::string line = " '";
  line += songName;
  line += "' loaded ... (was saved with ST";
  line += version;
  line += ")";
  return line;
}

[[noreturn]] void Fail(Pc& pc, std::initializer_list<std::string_view> lines) {
  for (std::string_view line : lines) WriteLine(pc, line);
  Exit(pc, 0);
}

}  // namespace

void StartMusic(Pc& pc, ModulePlayer& player) {
  if (!player.LoadSong(pc, kSongFileName)) {
    Fail(pc, {"The File VELQUINT.DAT Should've Been Here...",
              "Or Maybe You Just Don't Have Enough EMS Memory..."});
  }
  WriteLine(pc, ReportLine(player.SongName(), player.TrackerVersion()));
  if (!player.PrepareBuffers(pc)) {
    Fail(pc, {"Try Making Up Some EMS Memory... I Think Its Kinda Missing... :)"});
  }
  if (!player.DetectSoundCard(pc, kProbeHardware)) {
    Fail(pc, {" SoundBlaster not found sorry ... "});
  }
  // SetOutputFormat takes the rate by reference and may change it, so it needs a variable.
  std::uint16_t rate = kMixingRateHz;
  player.SetOutputFormat(rate, true);
  player.SetSongEnd(true);
  player.SetLoopSong(true);
  bool stereo = true;
  bool sixteenBit = false;
  player.StartPlayback(stereo, sixteenBit, false);
}

void StopMusic(ModulePlayer& player) {
  player.StopOutput();
  player.FreeSong();
  player.ReleaseOutput();
}

}  // namespace velquint
