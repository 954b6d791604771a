// Where the programs look for the song, in order: the current folder (as DOS did), then the
// folder the program itself is in, so a program run from elsewhere still finds the song it was
// built with, then on Linux the installed song's folder, found from the program's own (bin/ to
// share/velquint/), so an installation that is moved still plays its own song. Windows keeps the
// song beside the programs, in the zip as in the installed folder.
#pragma once

#include <filesystem>
#include <vector>

namespace velquint {

// The folder of the running executable; empty when the system does not say.
std::filesystem::path ExecutableFolder();

// The places in order, each once.
std::vector<std::filesystem::path> SongFolders();

}  // namespace velquint
