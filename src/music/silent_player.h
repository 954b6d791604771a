// A player that plays nothing and never fails: the demo's sequence without its music.
#pragma once

#include "music/module_player.h"

namespace velquint {

class SilentPlayer final : public ModulePlayer {
 public:
  void InitPlayer(Pc&) override {}
  bool LoadSong(Pc&, std::string_view) override { return true; }
  std::string_view SongName() const override { return {}; }
  double TrackerVersion() const override { return 3.20; }
  bool PrepareBuffers(Pc&) override { return true; }
  bool DetectSoundCard(Pc&, std::uint8_t) override { return true; }
  void SetOutputFormat(std::uint16_t&, bool) override {}
  void SetSongEnd(bool) override {}
  void SetLoopSong(bool) override {}
  bool StartPlayback(bool&, bool&, bool) override { return true; }
  void StopOutput() override {}
  void FreeSong() override {}
  void ReleaseOutput() override {}
};

}  // namespace velquint
