// What every capture folder holds when the run has ended, however it ended: frames.txt names
// exactly the frame files there are, each of them whole (a PNG saying its pixels' shape), the
// WAV header describes the bytes after it, and the trace is whole lines ending with the exit
// (and the hold after it, then the music's loudness).
#pragma once

#include <gtest/gtest.h>
#include <png.h>

#include <cstdlib>
#include <filesystem>
#include <regex>
#include <string>
#include <vector>

#include "support/png_aspect.h"
#include "support/process.h"

namespace velquint::testing {

inline const std::string kCapture = VELQUINT_CAPTURE_EXE;

// ffmpeg and ffprobe, which the video tests need, are on the PATH.
inline bool HaveFfmpeg() {
  return std::system("command -v ffmpeg > /dev/null && command -v ffprobe > /dev/null") == 0;
}

// True when libpng reads the whole picture and the file ends with its end chunk (which libpng
// does not need).
inline bool PngDecodes(const std::filesystem::path& path) {
  if (!ReadFile(path).ends_with(std::string("\0\0\0\0IEND\xAE\x42\x60\x82", 12))) return false;
  png_image image{};
  image.version = PNG_IMAGE_VERSION;
  if (png_image_begin_read_from_file(&image, path.c_str()) == 0) return false;
  image.format = PNG_FORMAT_RGB;
  std::vector<std::uint8_t> pixels(PNG_IMAGE_SIZE(image));
  const bool read = png_image_finish_read(&image, nullptr, pixels.data(), 0, nullptr) != 0;
  png_image_free(&image);
  return read;
}

// The trace's lines up to its last event, without the music's loudness that ends it.
inline std::vector<std::string> TraceEvents(const std::filesystem::path& trace) {
  std::vector<std::string> lines = Lines(ReadFile(trace));
  if (!lines.empty() && std::regex_match(lines.back(), std::regex(R"(\d+\.\d{3} loudness .+)"))) {
    lines.pop_back();
  }
  return lines;
}

// The number of frame files the folder holds, after checking that frames.txt names each once.
inline std::size_t ExpectConsistentCapture(const std::filesystem::path& dir, int exitCode) {
  namespace fs = std::filesystem;
  std::size_t listed = 0;
  if (fs::exists(dir / "frames.txt")) {
    const std::string list = ReadFile(dir / "frames.txt");
    EXPECT_TRUE(list.empty() || list.back() == '\n') << "a line cut off";
    // A blended frame's line ends with the refreshes it holds.
    const std::regex line(R"((\d+) \d+\.\d{3} (13|03)( \d+(\+\d+)*)?)");
    for (const std::string& l : Lines(list)) {
      std::smatch m;
      if (!std::regex_match(l, m, line)) {
        ADD_FAILURE() << "not a frames.txt line: " << l;
        break;
      }
      EXPECT_EQ(std::stoul(m[1]), listed) << l;
      char name[32];
      std::snprintf(name, sizeof name, "%06zu", listed);
      const fs::path raw = dir / "frames" / (std::string(name) + ".raw");
      const fs::path png = dir / "frames" / (std::string(name) + ".png");
      if (fs::exists(raw)) {
        // The mode byte, the DAC, then 64,000 bytes of mode 13h or 4,000 of mode 3.
        EXPECT_EQ(fs::file_size(raw), 1u + 768 + (m[2] == "13" ? 64000u : 4000u))
            << raw << " is cut short";
      } else if (fs::exists(png)) {
        EXPECT_TRUE(PngDecodes(png)) << png << " does not decode";
        // Shown at 4:3: mode 13h's pixels 5/6 as wide as high, the text mode's 20/27.
        EXPECT_EQ(PngPixelsPerUnit(png),
                  m[2] == "13" ? std::make_pair(6u, 5u) : std::make_pair(27u, 20u))
            << png;
      } else {
        ADD_FAILURE() << "frames.txt names " << name << ", which is not there";
      }
      ++listed;
    }
    // The frames are numbered from 0 without a gap; past the list, none is left.
    char next[32];
    std::snprintf(next, sizeof next, "%06zu", listed);
    EXPECT_FALSE(fs::exists(dir / "frames" / (std::string(next) + ".png")) ||
                 fs::exists(dir / "frames" / (std::string(next) + ".raw")))
        << "frame files that frames.txt does not name, from " << next;
  }
  if (fs::exists(dir / "music.wav")) {
    const std::string wav = ReadFile(dir / "music.wav");
    EXPECT_GE(wav.size(), 44u);
    if (wav.size() >= 44) {
      EXPECT_EQ(wav.substr(0, 4), "RIFF");
      EXPECT_EQ(Le32(wav, 4), wav.size() - 8);
      EXPECT_EQ(Le32(wav, 40), wav.size() - 44) << "the header's data size";
    }
  }
  if (fs::exists(dir / "trace.txt")) {
    const std::string trace = ReadFile(dir / "trace.txt");
    EXPECT_TRUE(trace.empty() || trace.back() == '\n') << "a line cut off";
    auto lines = Lines(trace);
    // The music's loudness ends the trace; a run held after its exit says so on a line before.
    if (lines.size() > 1 &&
        std::regex_match(lines.back(), std::regex(R"(\d+\.\d{3} loudness .+)"))) {
      lines.pop_back();
    }
    if (lines.size() > 1 && std::regex_match(lines.back(), std::regex(R"(\d+\.\d{3} hold \d+)"))) {
      lines.pop_back();
    }
    // The blended frames held after the exit.
    while (
        lines.size() > 1 &&
        std::regex_match(lines.back(), std::regex(R"(\d+\.\d{3} frame \d+ refreshes [0-9+]+)"))) {
      lines.pop_back();
    }
    if (exitCode != 3) {  // after a failed write the trace may be what failed
      EXPECT_TRUE(!lines.empty() && lines.back().ends_with(" exit " + std::to_string(exitCode)))
          << (lines.empty() ? "an empty trace" : lines.back());
    }
  }
  return listed;
}

}  // namespace velquint::testing
