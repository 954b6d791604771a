#include "pc/heap.h"

namespace velquint {

std::span<std::uint8_t> Allocate(Heap& heap, std::size_t bytes) {
  if (bytes > heap.bytesFree) return {};
  heap.bytesFree -= bytes;
  heap.blocks.push_back(std::make_unique<std::uint8_t[]>(bytes));
  return {heap.blocks.back().get(), bytes};
}

}  // namespace velquint
