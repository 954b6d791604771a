/*
 * Tells a new picture from a repeat by keeping the one shown and a spare. A graphics screen is
 * compared by its pixels and rendered over the picture shown; a text screen is compared by its
 * source, then rendered into the spare and compared again. Both paths need the previous DAC, so
 * Update stores the new one after they return.
 */
#include "frontends/common/shown_picture.h"

#include <algorithm>

#include "pc/text_mode_picture.h"

namespace velquint {

bool ShownPicture::Update(const Vga& vga, std::uint64_t refresh) {
  const bool changed = vga.mode == kGraphicsMode ? UpdateGraphics(vga) : UpdateText(vga, refresh);
  dac_ = vga.dac.entries;
  valid_ = true;
  changed_ = changed_ || changed;
  return changed_;
}

bool ShownPicture::UpdateGraphics(const Vga& vga) {
  FramePicture& shown = pictures_[current_];
  const bool same = valid_ && !textShown_ && vga.dac.entries == dac_ &&
                    std::equal(vga.screen.begin(), vga.screen.end(), shown.pixels.begin());
  textShown_ = false;
  if (same) return false;
  RenderFramePicture(vga, 0, shown);
  return true;
}

bool ShownPicture::UpdateText(const Vga& vga, std::uint64_t refresh) {
  const TextSource source{vga.text, vga.cursorRow, vga.cursorColumn, BlinkPhaseOn(refresh)};
  const bool sameDac = valid_ && vga.dac.entries == dac_;
  if (sameDac && textShown_ && source == text_) return false;
  // Other cells can still make the same picture (a cursor off the screen blinking, say).
  const std::size_t drawn = 1 - current_;
  RenderFramePicture(vga, refresh, pictures_[drawn]);
  const bool changed = !sameDac || !SameFramePicture(pictures_[drawn], pictures_[current_]);
  // Switching the index takes the spare without copying; an equal picture leaves it free for the
  // next render.
  if (changed) current_ = drawn;
  text_ = source;
  textShown_ = true;
  return changed;
}

}  // namespace velquint
