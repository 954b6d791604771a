#include "frontends/sdl/window.h"
#include "music/silent_player.h"

int main() {
  velquint::SilentPlayer player;
  return velquint::RunWindow(player);
}
