// velquint-compose FILE: writes the project's own song, the demo's velquint.dat.
#include <fstream>
#include <iostream>

#include "music/s3m_writer.h"
#include "song.h"

int main(int argc, char** argv) {
  if (argc != 2) {
    std::cerr << "usage: velquint-compose FILE\n";
    return 2;
  }
  const std::vector<std::uint8_t> bytes = velquint::WriteS3m(velquint::compose::ComposeSong());
  std::ofstream out(argv[1], std::ios::binary);
  out.write(reinterpret_cast<const char*>(bytes.data()),
            static_cast<std::streamsize>(bytes.size()));
  out.close();
  if (!out) {
    std::cerr << "velquint-compose: cannot write " << argv[1] << '\n';
    return 1;
  }
  return 0;
}
