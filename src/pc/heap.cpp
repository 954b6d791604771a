/*
 * Hands out blocks that the heap owns, charged to one byte budget shared with reservations that
 * have no block.
 */
#include "pc/heap.h"

namespace velquint {

std::span<std::uint8_t> Allocate(Heap& heap, std::size_t bytes) {
  if (!Reserve(heap, bytes)) return {};
  heap.blocks.push_back(std::make_unique<std::uint8_t[]>(bytes));
  return {heap.blocks.back().get(), bytes};
}

bool Reserve(Heap& heap, std::size_t bytes) {
  // Tested before subtracting, since the unsigned count would wrap.
  if (bytes > heap.bytesFree) return false;
  heap.bytesFree -= bytes;
  return true;
}

void Release(Heap& heap, std::size_t bytes) {
  heap.bytesFree += bytes;
}

}  // namespace velquint
