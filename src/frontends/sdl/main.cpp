#include <iostream>

// The window is not built yet: say so, so that run.sh can fall back to the capture.
int main() {
  std::cerr << "velquint: the window is not built yet; use velquint-capture\n";
  return 2;
}
