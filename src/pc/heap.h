// The DOS heap: blocks that live until the program ends. A test can shrink what is free to
// make an allocation fail.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>
#include <vector>

namespace velquint {

// What a real-mode program of this size found free after loading.
inline constexpr std::size_t kDefaultHeapBytes = 400 * 1024;

struct Heap {
  std::size_t bytesFree = kDefaultHeapBytes;
  std::vector<std::unique_ptr<std::uint8_t[]>> blocks;
};

// A zeroed block of `bytes`, or an empty span when the heap has too little left.
std::span<std::uint8_t> Allocate(Heap& heap, std::size_t bytes);

// Memory that is counted as taken without a block here, such as the music player's buffers,
// which live in the player's own library: false, with nothing taken, when too little is left.
bool Reserve(Heap& heap, std::size_t bytes);
// Gives back what Reserve took.
void Release(Heap& heap, std::size_t bytes);

}  // namespace velquint
