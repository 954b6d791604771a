#include "frontends/sdl/audio_device.h"
#include "frontends/sdl/window.h"
#include "music/xmp_player.h"

int main() {
  velquint::SdlAudioDevice audio;
  velquint::XmpPlayer player(audio);
  return velquint::RunWindow(player);
}
