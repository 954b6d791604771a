// A stand-in for ffmpeg where there is none (Windows under wine): the encoding pass reads the
// frames on standard input and the music on descriptor 3, both to their ends at once, and writes
// them into its output as they came, the frames first, after a line with both counts; the tagging
// pass copies its input and appends the metadata text it read on standard input. The frames must
// come on pipe:0 and the music on pipe:3. The output begins as its container's files do (-f mp4
// or matroska). VELQUINT_FAKE_FFMPEG=fail-at-once, fail-partway or fail-at-end makes it fail,
// saying so, at that point; write-nothing makes the encoding pass end well without its file;
// hang-encoding and hang-tagging make that pass never end (stop-tagging: stopped, as kill -STOP
// does), each once it has made the file NAME-started in its folder; name-taken makes a file of
// someone else's at the video's own name during the tagging pass; slow-start waits two seconds
// before it reads anything, then counts the frames' bytes without keeping them.
#include <fcntl.h>
#if defined(_WIN32)
#include <io.h>
#else
#include <unistd.h>
#endif

#include <algorithm>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <thread>
#include <vector>

namespace {

// Everything `fd` gives, or at most `most` bytes; with `counted`, only how many.
std::string ReadAll(int fd, std::size_t most = std::string::npos, std::size_t* counted = nullptr) {
#if defined(_WIN32)
  _setmode(fd, _O_BINARY);
#endif
  std::string bytes;
  char buffer[1 << 16];
  while (bytes.size() < most) {
    const auto n =
        read(fd, buffer, static_cast<unsigned>(std::min(sizeof buffer, most - bytes.size())));
    if (n <= 0) break;
    if (counted != nullptr) {
      *counted += static_cast<std::size_t>(n);
      continue;
    }
    bytes.append(buffer, static_cast<std::size_t>(n));
  }
  return bytes;
}

std::string WithoutFileUrl(const std::string& url) {
  return url.starts_with("file:") ? url.substr(5) : url;
}

// How a file of the container `muxer` begins, as the capture checks it: a box "ftyp" first in
// MP4, the EBML element first in Matroska.
std::string ContainerStart(const std::string& muxer) {
  if (muxer == "mp4")
    return std::string(
        "\0\0\0\x10"
        "ftypisom\0\0\0\0",
        16);
  if (muxer == "matroska") return "\x1A\x45\xDF\xA3";
  return {};
}

int Refuse(const std::string& why) {
  std::fprintf(stderr, "fake ffmpeg: %s\n", why.c_str());
  return 2;
}

}  // namespace

int main(int argc, char** argv) {
  const std::vector<std::string> args(argv + 1, argv + argc);
  if (args.empty()) return Refuse("no arguments");
#if !defined(_WIN32)
  // ffmpeg writes its messages as any program does: a full pipe must make it wait, not lose them.
  if ((fcntl(2, F_GETFL) & O_NONBLOCK) != 0) return Refuse("standard error does not wait");
#endif
  const std::string output = WithoutFileUrl(args.back());
  const auto after = [&](const std::string& option) -> std::string {
    for (std::size_t i = 0; i + 1 < args.size(); ++i) {
      if (args[i] == option) return args[i + 1];
    }
    return {};
  };
  const auto lastAfter = [&](const std::string& option) -> std::string {
    for (std::size_t i = args.size(); i-- > 1;) {
      if (args[i - 1] == option) return args[i];
    }
    return {};
  };

  const char* mode = std::getenv("VELQUINT_FAKE_FFMPEG");
  const std::string fail = mode != nullptr ? mode : "";
  const auto hang = [](const char* started) {
    std::ofstream(started) << "started";
    std::this_thread::sleep_for(std::chrono::hours(100));
  };
  if (std::find(args.begin(), args.end(), "ffmetadata") != args.end()) {
    if (fail == "hang-tagging") hang("tagging-started");
#if !defined(_WIN32)
    if (fail == "stop-tagging") {
      std::ofstream("tagging-started") << "started";
      raise(SIGSTOP);
    }
#endif
    if (fail == "name-taken") {
      // The video's own name: the output's without its temporary part (".partial-" and six).
      std::ofstream(output.substr(0, output.size() - 15), std::ios::binary) << "someone else's";
    }
    const std::string metadata = ReadAll(0);
    std::ifstream in(WithoutFileUrl(after("-i")), std::ios::binary);
    if (!in) return Refuse("no input " + after("-i"));
    const std::string streams{std::istreambuf_iterator<char>(in), {}};
    std::ofstream(output, std::ios::binary) << streams << metadata;
    return 0;
  }

  if (after("-i") != "pipe:0" || args.end() == std::find(args.begin(), args.end(), "pipe:3")) {
    return Refuse("not the frames on pipe:0 and the music on pipe:3");
  }
  if (fail == "hang-encoding") hang("encoding-started");
  std::string video;
  std::string audio;
  std::size_t videoBytes = 0;
  if (fail == "slow-start") std::this_thread::sleep_for(std::chrono::seconds(2));
  if (fail != "fail-at-once") {
    const std::size_t most = fail == "fail-partway" ? 20000000 : std::string::npos;
    std::thread music([&] {
      if (fail != "fail-partway") audio = ReadAll(3);
    });
    video = ReadAll(0, most, fail == "slow-start" ? &videoBytes : nullptr);
    music.join();
  }
  if (fail == "write-nothing") return 0;
  if (fail.starts_with("fail-")) {
    std::fputs("ffmpeg: cannot encode today\n", stderr);
    return 1;
  }
  std::ofstream out(output, std::ios::binary);
  out << ContainerStart(lastAfter("-f")) << "video " << video.size() + videoBytes << " audio "
      << audio.size() << '\n'
      << video << audio;
  return out.good() ? 0 : 1;
}
