// Runs the demo in-process on a virtual clock and records what a user or a caller could see.
#pragma once

#include <cstdint>
#include <sstream>
#include <string>
#include <vector>

#include "demo/demo_main.h"
#include "music/silent_player.h"
#include "pc/pc.h"

namespace velquint::testing {

struct Event {
  enum Kind { kWait, kPass, kMode, kExit } kind;
  PcTime at;
  std::int64_t value;  // ms, pass number, mode or exit code
  friend bool operator==(const Event&, const Event&) = default;
};

// Records the time points; presses a key before the key check of a chosen pass.
class RecordingObserver : public Observer {
 public:
  std::vector<Event> events;
  std::uint32_t keyAfterPass = 0;  // 0: never
  std::uint8_t key = ' ';

  void OnWait(Pc& pc, std::uint32_t ms) override { Add(pc, Event::kWait, ms); }
  void OnPass(Pc& pc, std::uint32_t pass) override {
    Add(pc, Event::kPass, pass);
    if (pass == keyAfterPass) PushKeyByte(pc.keyboard, key);
  }
  void OnModeSet(Pc& pc, std::uint8_t mode) override { Add(pc, Event::kMode, mode); }
  void OnExit(Pc& pc, int code) override { Add(pc, Event::kExit, code); }

  std::vector<std::int64_t> Waits() const {
    std::vector<std::int64_t> waits;
    for (const Event& e : events) {
      if (e.kind == Event::kWait) waits.push_back(e.value);
    }
    return waits;
  }
  const Event* First(Event::Kind kind) const {
    for (const Event& e : events) {
      if (e.kind == kind) return &e;
    }
    return nullptr;
  }

 private:
  void Add(Pc& pc, Event::Kind kind, std::int64_t value) {
    events.push_back({kind, pc.clock->Now(), value});
  }
};

// A Pc on the virtual clock with a fixed seed, its console captured.
struct DemoFixture {
  Pc pc;
  RecordingObserver observer;
  std::ostringstream out;
  SilentPlayer player;

  explicit DemoFixture(std::uint64_t seed = 1) {
    pc.observer = &observer;
    pc.console.out = &out;
    pc.fixedSeed = seed;
  }

  // Runs DemoMain to its end; returns the exit code.
  int Run() { return RunDemo(pc, player); }
};

}  // namespace velquint::testing
