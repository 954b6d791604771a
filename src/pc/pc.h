// The virtual PC the demo runs on: the few pieces of a 1995 PC that it touches, and the
// timeline on which its waits pass. One thread; time passes only in the PC's waits.
#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <string_view>
#include <vector>

#include "pc/clock.h"
#include "pc/console.h"
#include "pc/frontend.h"
#include "pc/heap.h"
#include "pc/keyboard.h"
#include "pc/pc_time.h"
#include "pc/random.h"
#include "pc/vga.h"

namespace velquint {

// The rain loop's speed: what a period PC managed. The original loop ran unpaced.
inline constexpr int kRainPassesPerSecond = 150;
inline constexpr PcTime kRainPassTime{PcTime::period::den / kRainPassesPerSecond};

// Thrown by Exit after the clean-ups; the front ends' main() returns its code.
struct ProgramExit {
  int code;
};

struct Pc {
  Pc();
  Pc(const Pc&) = delete;
  Pc& operator=(const Pc&) = delete;

  Vga vga;
  Keyboard keyboard;
  Random random;
  Heap heap;
  Console console;
  std::optional<std::uint64_t> fixedSeed;  // replaces the time of day when set
  // Where files opened by name are looked for (FindDosFile): the current folder, then any a
  // front end adds.
  std::vector<std::filesystem::path> fileFolders{"."};
  // The machine the port supplies has its sound card; a front end takes it out on request, to
  // show how the demo ended on a PC without one.
  bool soundCard = true;
  // What the port's own messages start with: the running program's name, which its main sets.
  std::string_view programName = "velquint";

  PcTime time{};  // the ideal time: the sum of all waits so far
  std::uint32_t rainPasses = 0;

  Clock* clock;
  Display* display;
  InputSource* input;
  Observer* observer;

  std::vector<std::function<void()>> cleanups;
  bool exiting = false;

 private:
  VirtualClock virtualClock_;
  Display nullDisplay_;
  InputSource nullInput_;
  Observer nullObserver_;
};

// A wait of `ms` milliseconds on the timeline. The time it takes to show frames or that the OS
// keeps is taken back from the next wait, so waits never add up to more than their sum.
void Delay(Pc& pc, std::uint32_t ms);

// The end of one rain-loop pass: one pass per 1/150 s.
void PaceRainPass(Pc& pc);

// Lets time pass up to `until` (frames shown, input polled on the way).
void PassTimeUntil(Pc& pc, PcTime until);

// INT 10h AH=00h.
void SetVideoMode(Pc& pc, std::uint8_t mode);

// Writes `text` and a line break through the teletype onto the text screen (only in text mode)
// and to the console's stream, flushed per line.
void WriteLine(Pc& pc, std::string_view text);

// INT 21h AH=0Bh: FFh when a character is waiting, 00h otherwise.
std::uint8_t DosCheckInputStatus(Pc& pc);
// INT 21h AH=07h: waits for a character and takes it, no echo.
std::uint8_t DosDirectConsoleInput(Pc& pc);

// Seeds the random generator from the time of day (or the fixed seed).
void Randomize(Pc& pc);

// Clean-ups run in reverse order of registration on every exit, as DOS exit procedures did.
void AddCleanup(Pc& pc, std::function<void()> cleanup);

// The one way the program ends: observers told, clean-ups run, then ProgramExit is thrown.
[[noreturn]] void Exit(Pc& pc, int code);

}  // namespace velquint
