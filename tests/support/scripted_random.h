// A RandomSource that hands out a fixed script of draws and keeps what it was asked for, so a
// test can check both the values an effect used and the order of its draws.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "pc/random.h"
#include "support/extended_values.h"

namespace velquint::testing {

struct Draw {
  enum Kind { kBelow, kReal } kind;
  std::uint32_t bound;  // n of Below(n); 0 for Real
  double value;
  friend bool operator==(const Draw&, const Draw&) = default;
};

inline Draw Below(std::uint32_t n, std::uint32_t value) {
  return {Draw::kBelow, n, static_cast<double>(value)};
}
inline Draw RealDraw(double value) {
  return {Draw::kReal, 0, value};
}

// A scripted draw of bound 0 stands for any bound: its value only has to lie below it.
class ScriptedRandom : public RandomSource {
 public:
  explicit ScriptedRandom(std::vector<Draw> script = {}, RandomSource* after = nullptr)
      : script_(std::move(script)), after_(after) {}

  // Integer draws of any bound; when they run out, `after` (if given) answers, unrecorded.
  static ScriptedRandom Values(const std::vector<std::uint32_t>& values,
                               RandomSource* after = nullptr) {
    std::vector<Draw> script;
    for (std::uint32_t v : values) script.push_back(testing::Below(0, v));
    return ScriptedRandom(std::move(script), after);
  }

  std::uint32_t Below(std::uint32_t n) override {
    if (Finished() && after_ != nullptr) return after_->Below(n);
    asked.push_back({Draw::kBelow, n, 0});
    const Draw* d = Next();
    if (d == nullptr) return 0;
    EXPECT_EQ(d->kind, Draw::kBelow) << "draw " << asked.size() - 1 << " should be a real";
    if (d->bound == 0) {
      EXPECT_LT(d->value, n) << "draw " << asked.size() - 1 << " out of range";
    } else {
      EXPECT_EQ(d->bound, n) << "draw " << asked.size() - 1;
    }
    return static_cast<std::uint32_t>(d->value);
  }
  Extended Real() override {
    if (Finished() && after_ != nullptr) return after_->Real();
    asked.push_back({Draw::kReal, 0, 0});
    const Draw* d = Next();
    if (d == nullptr) return Extended{};
    EXPECT_EQ(d->kind, Draw::kReal) << "draw " << asked.size() - 1 << " should be an integer";
    return ExtendedFromDouble(d->value);
  }
  bool Finished() const { return next_ == script_.size(); }
  // The bounds of the integer draws asked for, in order.
  std::vector<std::uint32_t> Bounds() const {
    std::vector<std::uint32_t> bounds;
    for (const Draw& d : asked) {
      if (d.kind == Draw::kBelow) bounds.push_back(d.bound);
    }
    return bounds;
  }

  std::vector<Draw> asked;  // kind and bound of every draw, values left 0

 private:
  const Draw* Next() {
    if (next_ == script_.size()) {
      ADD_FAILURE() << "the script ran dry at draw " << next_;
      return nullptr;
    }
    return &script_[next_++];
  }
  std::vector<Draw> script_;
  RandomSource* after_;
  std::size_t next_ = 0;
};

}  // namespace velquint::testing
