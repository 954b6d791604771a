// Small S3M modules for the music tests, made with the project's own writer.
#pragma once

#include <cmath>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "music/audio_output.h"
#include "music/s3m_writer.h"

namespace velquint::testing {

// A square wave of 32 samples per period, looped.
inline S3mSample SquareSample() {
  S3mSample s;
  s.name = "square";
  s.fileName = "SQUARE.SMP";
  for (int i = 0; i < 512; ++i) s.data.push_back(i % 32 < 16 ? 0xC0 : 0x40);
  s.loop = true;
  s.loopBegin = 0;
  s.loopEnd = 512;
  return s;
}

// A pattern with a note on channel 0 every `every` rows.
inline S3mPattern NotesEvery(int every, std::uint8_t note = S3mNote(4, 0)) {
  S3mPattern p{};
  for (int row = 0; row < kS3mRowsPerPattern; row += every) {
    p.rows[row][0].note = note;
    p.rows[row][0].instrument = 1;
    p.rows[row][0].volume = 48;
  }
  return p;
}

// Two channels, one sample, two patterns: order 0, a marker, order 1, the end.
inline S3mSong FixtureSong() {
  S3mSong song;
  song.title = "Fixture";
  song.channelCount = 2;
  song.pan[0] = 3;
  song.pan[1] = 12;
  song.samples = {SquareSample()};
  song.patterns = {NotesEvery(8), NotesEvery(4, S3mNote(5, 7))};
  song.orders = {0, kS3mOrderMarker, 1, kS3mOrderEnd};
  return song;
}

inline void WriteFile(const std::filesystem::path& path, const std::vector<std::uint8_t>& bytes) {
  std::ofstream out(path, std::ios::binary);
  out.write(reinterpret_cast<const char*>(bytes.data()),
            static_cast<std::streamsize>(bytes.size()));
}

// An output that opens (or not) as told, and pulls nothing by itself: tests call Pull.
class FakeOutput final : public AudioOutput {
 public:
  bool opens = true;
  bool open = false;
  bool running = false;
  AudioFormat format{};
  AudioSource* source = nullptr;

  bool Open(Pc&, const AudioFormat& f, AudioSource& s,
            std::vector<std::string>& progress) override {
    progress.push_back(" Test output: probing ...");
    if (!opens) return false;
    open = true;
    format = f;
    source = &s;
    return true;
  }
  void Resume() override { running = open; }
  void Pause() override { running = false; }
  void Close() override {
    running = false;
    open = false;
    source = nullptr;
  }

  // The next `frames` frames, as the device's thread would take them.
  std::vector<std::uint8_t> Pull(std::size_t frames) {
    std::vector<std::uint8_t> bytes(frames * format.BytesPerFrame());
    if (running) source->Fill(bytes);
    return bytes;
  }
};

// Root-mean-square distance from silence of 8-bit unsigned samples.
inline double Loudness(const std::vector<std::uint8_t>& bytes, std::size_t from = 0,
                       std::size_t to = SIZE_MAX) {
  to = std::min(to, bytes.size());
  if (to <= from) return 0;
  double sum = 0;
  for (std::size_t i = from; i < to; ++i) sum += (bytes[i] - 128.0) * (bytes[i] - 128.0);
  return std::sqrt(sum / static_cast<double>(to - from));
}

}  // namespace velquint::testing
