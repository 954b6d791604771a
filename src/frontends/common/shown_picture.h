// What a front end showed last, to tell whether the next picture differs: the picture itself (DAC
// indexes), its DAC, and in text mode what it was drawn from (the cells, the cursor and the blink
// phase), so that a text screen that stays the same (the credits kept up) is not drawn again.
// It is also where a front end keeps whether its picture needs drawing again, and whether whole:
// a change stays to be drawn until the front end says it drew it.
#pragma once

#include <array>
#include <cstdint>

#include "frontends/common/frame_picture.h"
#include "pc/vga.h"

namespace velquint {

class ShownPicture {
 public:
  // What `vga` shows at `refresh` (display refreshes at 70 Hz) becomes the picture shown; true
  // while it needs drawing: it differs from the one drawn last (Drawn), or Invalidate came since.
  bool Update(const Vga& vga, std::uint64_t refresh);
  // The picture needs drawing again, whole: after a resize, a lost surface, a new mode, or when
  // the picture shown was drawn over.
  void Invalidate() {
    valid_ = false;
    whole_ = true;
  }
  // The picture Update took is drawn: it needs no drawing until it changes.
  void Drawn() {
    changed_ = false;
    whole_ = false;
  }
  // What the last Update returned.
  bool changed() const { return changed_; }
  // Since Invalidate (and at first), the next drawing starts afresh.
  bool whole() const { return whole_; }

  const FramePicture& picture() const { return pictures_[current_]; }
  const PaletteBuffer& dac() const { return dac_; }

 private:
  struct TextSource {
    TextScreen text{};
    std::uint8_t cursorRow = 0;
    std::uint8_t cursorColumn = 0;
    bool blinkOn = false;
    friend bool operator==(const TextSource&, const TextSource&) = default;
  };
  bool UpdateText(const Vga& vga, std::uint64_t refresh);
  bool UpdateGraphics(const Vga& vga);

  bool valid_ = false;    // the picture, DAC and text held are what was shown
  bool changed_ = false;  // not drawn since it changed
  bool whole_ = true;
  bool textShown_ = false;
  TextSource text_{};
  PaletteBuffer dac_{};
  // The picture shown and one to draw a text screen into, to compare before it is taken.
  std::array<FramePicture, 2> pictures_{};
  std::size_t current_ = 0;
};

}  // namespace velquint
