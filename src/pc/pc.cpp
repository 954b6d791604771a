/*
 * Moves a Pc along its timeline and carries out the BIOS- and DOS-style calls made on it. Waits
 * add to pc.time first, then PassTimeUntil polls input and shows frames until the clock reaches
 * that sum.
 */
#include "pc/pc.h"

#include <algorithm>
#include <iostream>

namespace velquint {
namespace {

// How often a blocking key read looks for input.
constexpr PcTime kKeyPollInterval = Milliseconds(5);

}  // namespace

// The pointers start at the object's own null members, so a copied Pc would point into its source.
Pc::Pc()
    : clock(&virtualClock_), display(&nullDisplay_), input(&nullInput_), observer(&nullObserver_) {
  ResetToTextMode(vga);
}

void PassTimeUntil(Pc& pc, PcTime until) {
  for (;;) {
    const PcTime now = pc.clock->Now();
    pc.input->Poll(pc, now);
    const PcTime frameAt = pc.display->NextFrameAt(now);
    // Tested before the deadline, so a frame due exactly at `until` is still shown; the clock is
    // then read afresh.
    if (frameAt <= now) {
      pc.display->ShowFrame(pc.vga, now);
      continue;
    }
    if (now >= until) return;
    pc.clock->SleepUntil(std::min({frameAt, pc.input->NextInputAt(now), until}));
  }
}

void Delay(Pc& pc, std::uint32_t ms) {
  pc.observer->OnWait(pc, ms);
  pc.time += Milliseconds(ms);
  PassTimeUntil(pc, pc.time);
}

void PaceRainPass(Pc& pc) {
  ++pc.rainPasses;
  pc.observer->OnPass(pc, pc.rainPasses);
  pc.time += kRainPassTime;
  PassTimeUntil(pc, pc.time);
}

void SetVideoMode(Pc& pc, std::uint8_t mode) {
  // Loaded first, so the display and observer are told with the new mode's state in place.
  LoadVideoMode(pc.vga, mode);
  pc.display->ModeChanged(pc.vga);
  pc.observer->OnModeSet(pc, mode);
}

std::uint8_t DosCheckInputStatus(Pc& pc) {
  pc.input->Poll(pc, pc.clock->Now());
  return HasKeyByte(pc.keyboard) ? 0xFF : 0x00;
}

std::uint8_t DosDirectConsoleInput(Pc& pc) {
  pc.input->Poll(pc, pc.clock->Now());
  while (!HasKeyByte(pc.keyboard)) {
    // Time moves in whole steps: a key 12 ms into the wait is taken after 15 ms.
    pc.time += kKeyPollInterval;
    PassTimeUntil(pc, pc.time);
  }
  return PopKeyByte(pc.keyboard);
}

void Randomize(Pc& pc) {
  pc.random.Seed(pc.fixedSeed.value_or(SeedFromTimeOfDay()));
}

void AddCleanup(Pc& pc, std::function<void()> cleanup) {
  pc.cleanups.push_back(std::move(cleanup));
}

void Exit(Pc& pc, int code) {
  if (!pc.exiting) {
    pc.exiting = true;
    pc.observer->OnExit(pc, code);
    while (!pc.cleanups.empty()) {
      // Taken off the list before it runs, so a clean-up that calls Exit again cannot be run
      // twice.
      auto cleanup = std::move(pc.cleanups.back());
      pc.cleanups.pop_back();
      cleanup();
    }
  }
  throw ProgramExit{code};
}

void WriteLine(Pc& pc, std::string_view text) {
  // The demo only prints in text mode; in mode 13h the text would land on the graphics screen.
  if (pc.vga.mode == kTextMode) {
    for (char c : text) TeletypeOutput(pc.vga, c);
    TeletypeOutput(pc.vga, '\r');
    TeletypeOutput(pc.vga, '\n');
  }
  std::ostream& out = pc.console.out ? *pc.console.out : std::cout;
  out << text << '\n' << std::flush;
}

}  // namespace velquint
