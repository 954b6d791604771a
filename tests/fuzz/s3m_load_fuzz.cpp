// libFuzzer target: any bytes through the player's check and load, and a little playback of
// whatever loads. Built with clang (scripts/fuzz_s3m.sh runs it).
#include <cstddef>
#include <cstdint>
#include <sstream>

#include "music/xmp_player.h"
#include "pc/pc.h"
#include "support/s3m_fixture.h"

namespace {

struct Harness {
  velquint::Pc pc;
  std::ostringstream console;
  velquint::testing::FakeOutput output;
  velquint::XmpPlayer player{output};

  Harness() {
    pc.console.out = &console;
    player.InitPlayer(pc);
  }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static Harness* harness = new Harness;
  std::string why;
  if (harness->player.LoadSongData({data, size}, why)) {
    harness->player.PrepareBuffers(harness->pc);
    harness->player.DetectSoundCard(harness->pc, 1);
    bool stereo = true;
    bool sixteenBit = false;
    harness->player.SetLoopSong(true);
    harness->player.StartPlayback(stereo, sixteenBit, false);
    harness->output.Pull(8192);
    harness->player.StopOutput();
    harness->player.FreeSong();
  }
  harness->console.str({});
  return 0;
}
