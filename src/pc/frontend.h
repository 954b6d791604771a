// What the PC is connected to: a display it shows frames on, a source of keys, and an observer
// of its time points. Each has a null version, so a bare Pc runs headless.
#pragma once

#include <cstdint>

#include "pc/pc_time.h"

namespace velquint {

struct Pc;
struct Vga;

class Display {
 public:
  virtual ~Display() = default;
  // The next time, at or after `now`, at which a frame is due; kNever when none is.
  virtual PcTime NextFrameAt(PcTime /*now*/) const { return kNever; }
  virtual void ShowFrame(const Vga& /*vga*/, PcTime /*at*/) {}
  virtual void ModeChanged(const Vga& /*vga*/) {}
};

class InputSource {
 public:
  virtual ~InputSource() = default;
  // Moves waiting keys into the keyboard queue; may end the program through Exit.
  virtual void Poll(Pc& /*pc*/, PcTime /*now*/) {}
  // The next time at which input is known to arrive (a scripted key, a stop); kNever if unknown.
  virtual PcTime NextInputAt(PcTime /*now*/) const { return kNever; }
};

// Told of each of the PC's time points, in order; the capture's trace and scripting use it.
class Observer {
 public:
  virtual ~Observer() = default;
  virtual void OnWait(Pc& /*pc*/, std::uint32_t /*ms*/) {}
  virtual void OnPass(Pc& /*pc*/, std::uint32_t /*pass*/) {}
  virtual void OnModeSet(Pc& /*pc*/, std::uint8_t /*mode*/) {}
  virtual void OnExit(Pc& /*pc*/, int /*code*/) {}
};

}  // namespace velquint
