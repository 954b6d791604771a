// velquint-compose FILE: writes the project's own song, the demo's velquint.dat.
#include <cerrno>
#include <cstring>
#include <fstream>
#include <iostream>
#include <string_view>
#include <vector>

#include "frontends/common/command_line.h"
#include "frontends/common/version.h"
#include "music/s3m_writer.h"
#include "song.h"

// Composes the song in memory, encodes it as S3M bytes and writes them to the single operand's
// path. When ParseCommandLine yields an exit code, that ends the run before anything is composed
// or opened.
int main(int argc, char** argv) {
  using namespace velquint;
  constexpr CommandLineProgram kProgram{
      .name = "velquint-compose",
      .synopsis = "FILE",
      .summary = "Writes the project's own song, the demo's velquint.dat, as FILE.",
      .version = kVelquintVersion,
      .minOperands = 1,
      .maxOperands = 1,
  };
  const std::vector<std::string_view> args(argv + 1, argv + argc);
  const ParsedCommandLine parsed = ParseCommandLine(kProgram, {}, args, std::cout, std::cerr);
  if (parsed.exitCode) return *parsed.exitCode;
  const std::string& path = parsed.operands[0];
  // Built before the file is opened, because opening truncates an existing file and ComposeSong
  // throws on a malformed note or a short bar.
  const std::vector<std::uint8_t> bytes = WriteS3m(compose::ComposeSong());
  std::ofstream out(path, std::ios::binary);
  if (out) {
    out.write(reinterpret_cast<const char*>(bytes.data()),
              static_cast<std::streamsize>(bytes.size()));
    // Closing flushes what is still buffered, so an error that shows only then also reaches the
    // test below.
    out.close();
  }
  if (!out) {
    std::cerr << "velquint-compose: cannot write " << path << ": " << std::strerror(errno) << '\n';
    return 1;
  }
  return 0;
}
