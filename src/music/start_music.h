// The demo's side of the music: start it before the graphics, stop it at the end.
#pragma once

namespace velquint {

struct Pc;
class ModulePlayer;

inline constexpr char kSongFileName[] = "velquint.dat";

// Loads the song, reports it, starts playback; or prints why not and ends the program (code 0).
void StartMusic(Pc& pc, ModulePlayer& player);
void StopMusic(ModulePlayer& player);

}  // namespace velquint
