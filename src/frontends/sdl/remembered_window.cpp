/*
 * Keeps the window's size, position and fullscreen state in a small text file from one run to the
 * next. RememberedWindowFile names the file, ReadRememberedWindow loads it through
 * ParseRememberedWindow, and WithRemembered merges the result into the settings given for this
 * run. WriteRememberedWindow takes the way back through FormatRememberedWindow, whose lines the
 * parser accepts. A file that is refused costs only the remembered values: the reader reports it
 * and returns nothing.
 */
#include "frontends/sdl/remembered_window.h"

#include <fstream>
#include <ostream>
#include <random>
#include <sstream>
#include <system_error>

#include "frontends/common/command_line.h"

namespace velquint {
namespace {

// The leading '#' matters: the parser skips such lines, and without it the file would be refused
// at its first line.
constexpr std::string_view kHeader =
    "# velquint's window as it last closed; velquint writes this file, delete it to forget";
// A file larger than this is no file velquint wrote.
constexpr std::uintmax_t kLargestFile = 4096;

// Strips '\r' too, so a file saved with Windows line ends still parses. The result is a view into
// `text` and lives no longer than it.
std::string_view Trimmed(std::string_view text) {
  const auto first = text.find_first_not_of(" \t\r");
  if (first == std::string_view::npos) return {};
  const auto last = text.find_last_not_of(" \t\r");
  return text.substr(first, last - first + 1);
}

// "AxB" with `separator` between two whole numbers within [low, high].
bool TakePair(std::string_view text, char separator, int low, int high, int& a, int& b) {
  // Splits at the first separator: "960x720" splits at 3 into 960 and 720. `a` and `b` may already
  // be written when this returns false, so callers pass variables they can throw away.
  const auto at = text.find(separator);
  return at != std::string_view::npos && ParseWholeNumber(text.substr(0, at), a) &&
         ParseWholeNumber(text.substr(at + 1), b) && a >= low && a <= high && b >= low && b <= high;
}

// Stores one setting and returns false for an unknown key or a bad value, on which the parser
// gives up the whole file. Pairs go into a local first, so `window` never takes half of one.
bool TakeLine(std::string_view key, std::string_view value, RememberedWindow& window) {
  if (key == "size") {
    PictureSize size;
    if (!TakePair(value, 'x', 1, kLargestRememberedSide, size.width, size.height)) return false;
    window.size = size;
    return true;
  }
  if (key == "position") {
    WindowPosition position;
    if (!TakePair(value, ',', -kFarthestRememberedPosition, kFarthestRememberedPosition, position.x,
                  position.y)) {
      return false;
    }
    window.position = position;
    return true;
  }
  if (key == "fullscreen" && (value == "yes" || value == "no")) {
    window.fullscreen = value == "yes";
    return true;
  }
  return false;
}

}  // namespace

std::filesystem::path RememberedWindowFile(const char* home, const char* configHome) {
  std::filesystem::path config;
  if (configHome != nullptr && *configHome != 0) {
    config = configHome;
  } else if (home != nullptr && *home != 0) {
    config = std::filesystem::path(home) / ".config";
  } else {
    return {};
  }
  return config / "velquint" / "window.conf";
}

WindowSettings WithRemembered(WindowSettings given, const std::optional<RememberedWindow>& window) {
  if (!window) return given;
  // Size and fullscreen go together: given 640x480 while the file says fullscreen, the window
  // opens windowed at 640x480. The position is merged on its own.
  if (!given.size) {
    given.size = window->size;  // with --fullscreen, the size it has when it leaves fullscreen
    given.fullscreen = given.fullscreen || window->fullscreen;
  }
  if (!given.position) given.position = window->position;
  return given;
}

std::string FormatRememberedWindow(const RememberedWindow& window) {
  std::ostringstream text;
  text << kHeader << '\n';
  if (window.size) text << "size = " << window.size->width << 'x' << window.size->height << '\n';
  if (window.position) {
    text << "position = " << window.position->x << ',' << window.position->y << '\n';
  }
  text << "fullscreen = " << (window.fullscreen ? "yes" : "no") << '\n';
  return text.str();
}

// Settings may come in any order, a repeated one overrides the earlier, and empty text yields a
// default window rather than a failure. Blank and comment lines count towards `number`, so `why`
// names the line an editor shows.
std::optional<RememberedWindow> ParseRememberedWindow(std::string_view text, std::string& why) {
  RememberedWindow window;
  int number = 0;
  while (!text.empty()) {
    ++number;
    const auto end = text.find('\n');
    const std::string_view line = Trimmed(text.substr(0, end));
    text = end == std::string_view::npos ? std::string_view() : text.substr(end + 1);
    if (line.empty() || line.starts_with('#')) continue;
    const auto equals = line.find('=');
    if (equals == std::string_view::npos ||
        !TakeLine(Trimmed(line.substr(0, equals)), Trimmed(line.substr(equals + 1)), window)) {
      why = "line " + std::to_string(number) + " is not one velquint writes";
      return std::nullopt;
    }
  }
  return window;
}

std::optional<RememberedWindow> ReadRememberedWindow(const std::filesystem::path& file,
                                                     const char* program, std::ostream& err) {
  std::error_code error;
  // An empty path, as RememberedWindowFile returns without a config folder, ends here quietly like
  // a first run; every later failure fills `why` and is reported.
  if (file.empty() || !std::filesystem::exists(file, error)) return std::nullopt;
  std::string why;
  std::optional<RememberedWindow> window;
  const std::uintmax_t size = std::filesystem::file_size(file, error);
  if (error) {
    why = error.message();
  } else if (size > kLargestFile) {
    why = "larger than the file velquint writes";
  } else {
    std::ifstream in(file, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    if (!in) {
      why = "cannot be read";
    } else {
      window = ParseRememberedWindow(text.str(), why);
    }
  }
  if (!window) {
    err << program << ": " << file.string() << ": " << why
        << "; the window opens as if nothing were remembered\n";
  }
  return window;
}

bool WriteRememberedWindow(const std::filesystem::path& file, const RememberedWindow& window,
                           std::string& error) {
  std::error_code ec;
  std::filesystem::create_directories(file.parent_path(), ec);
  if (ec) {
    // The message is copied out at once here and below, as a later remove() overwrites `ec`.
    error = ec.message();
    return false;
  }
  // A name of its own beside the file, so that two windows closing at once do not mix theirs.
  std::filesystem::path partial = file;
  partial += ".new-" + std::to_string(std::random_device{}());
  {
    std::ofstream out(partial, std::ios::binary | std::ios::trunc);
    out << FormatRememberedWindow(window);
    // Closed before the check, so that a write failing only when the buffer is flushed, as on a
    // full disk, is still noticed before the rename replaces the good file.
    out.close();
    if (!out) {
      error = "cannot be written";
      std::filesystem::remove(partial, ec);
      return false;
    }
  }
  std::filesystem::rename(partial, file, ec);
  if (ec) {
    error = ec.message();
    std::filesystem::remove(partial, ec);
    return false;
  }
  return true;
}

}  // namespace velquint
