/*
 * Checks how the window's size, position and fullscreen state are kept between runs in a small
 * text file. The tests follow the data round: where the file lives, writing and reading it back,
 * parsing text that was edited or is foreign, and merging the result with the command line's
 * settings. An absent value is an empty optional throughout, and an empty optional around the
 * whole RememberedWindow means there was no usable file. Tests that touch the disk work inside a
 * ScratchFolder.
 */
#include "frontends/sdl/remembered_window.h"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include "support/scratch_folder.h"

namespace velquint {
namespace {

namespace fs = std::filesystem;
using testing::ScratchFolder;

// Binary mode keeps line ends as they are on disk, so the text can be compared byte for byte on
// Windows too. An empty or missing file gives an empty string.
std::string FileText(const fs::path& file) {
  std::ifstream in(file, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

TEST(RememberedWindow, LivesInTheConfigFolder) {
  struct Case {
    const char* home;
    const char* configHome;
    fs::path file;
  };
  // A config folder that is set wins over the home folder, and an empty string counts as unset, so
  // "" falls back to .config under home. With neither there is no place for the file, and the path
  // is empty.
  const Case cases[] = {
      {"/home/a", nullptr, "/home/a/.config/velquint/window.conf"},
      {"/home/a", "", "/home/a/.config/velquint/window.conf"},
      {"/home/a", "/elsewhere", "/elsewhere/velquint/window.conf"},
      {nullptr, "/elsewhere", "/elsewhere/velquint/window.conf"},
      {nullptr, nullptr, ""},
      {"", "", ""},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(RememberedWindowFile(c.home, c.configHome), c.file)
        << (c.home ? c.home : "unset") << ' ' << (c.configHome ? c.configHome : "unset");
  }
}

// What is written is read back as it was; a second write replaces the first whole and leaves
// nothing beside it.
TEST(RememberedWindow, IsReadBackAsWritten) {
  ScratchFolder scratch(ScratchFolder::Song::kNone);
  // The test makes neither config nor velquint itself; creating the folders on the way is left to
  // the write.
  const fs::path file = scratch.path() / "config" / "velquint" / "window.conf";
  // The rows take in a negative position, as on a screen left of the main one, the smallest and
  // largest sides (1 and 16384), and missing values. The empty row comes last because the check
  // after the loop expects the file to hold windows[3].
  const RememberedWindow windows[] = {
      {PictureSize{960, 720}, WindowPosition{120, 80}, false},
      {PictureSize{1280, 960}, WindowPosition{-1500, 0}, true},
      {PictureSize{1, 16384}, std::nullopt, true},
      {std::nullopt, std::nullopt, false},
  };
  for (const RememberedWindow& window : windows) {
    std::string error;
    ASSERT_TRUE(WriteRememberedWindow(file, window, error)) << error;
    std::ostringstream err;
    EXPECT_EQ(ReadRememberedWindow(file, "velquint", err), window) << FileText(file);
    EXPECT_EQ(err.str(), "");
    EXPECT_EQ(std::distance(fs::directory_iterator(file.parent_path()), fs::directory_iterator()),
              1);
  }
  EXPECT_EQ(FileText(file), FormatRememberedWindow(windows[3]));
  EXPECT_EQ(FormatRememberedWindow(windows[0]),
            "# velquint's window as it last closed; velquint writes this file, delete it to "
            "forget\nsize = 960x720\nposition = 120,80\nfullscreen = no\n");
}

// A person may mend the file: spaces, comments and missing lines are fine. Anything velquint
// would not write makes it a file of someone else's, reported and ignored.
TEST(RememberedWindow, AFileVelquintDidNotWriteIsReportedAndIgnored) {
  struct Case {
    const char* text;
    // Empty means the text is refused as a whole. That differs from a RememberedWindow without
    // values, which is what the empty text gives.
    std::optional<RememberedWindow> window;
  };
  // Spaces around the equals sign are dropped, but one inside a size, as in 800 x 600, is refused.
  // Sides must lie in 1 to 16384, so 0 and 16385 both fail, and the fullscreen value is yes or no,
  // not true. Unknown keys and section headers refuse the whole text, even with a good size line
  // after them.
  const Case cases[] = {
      {"size=800x600\n", RememberedWindow{PictureSize{800, 600}, std::nullopt, false}},
      {"  # mine\r\n\r\nfullscreen =yes  \r\nposition= 5 ,7\r\n", std::nullopt},
      {"# mine\n\nfullscreen =yes  \nposition= 5,7",
       RememberedWindow{std::nullopt, WindowPosition{5, 7}, true}},
      {"", RememberedWindow{}},
      {"size = 800 x 600\n", std::nullopt},
      {"size = 0x600\n", std::nullopt},
      {"size = 16385x600\n", std::nullopt},
      {"size = 800x600x2\n", std::nullopt},
      {"position = 40000,0\n", std::nullopt},
      {"position = 1;2\n", std::nullopt},
      {"fullscreen = true\n", std::nullopt},
      {"colour = blue\n", std::nullopt},
      {"[Window]\nsize = 800x600\n", std::nullopt},
      {"\x89PNG\r\n\x1a\n", std::nullopt},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    std::string why;
    EXPECT_EQ(ParseRememberedWindow(c.text, why), c.window);
    // A reason is given exactly when the text is refused, so callers can rely on it for their
    // message.
    EXPECT_EQ(why.empty(), c.window.has_value()) << why;
  }

  ScratchFolder scratch(ScratchFolder::Song::kNone);
  const fs::path file = scratch.path() / "window.conf";
  std::ostringstream err;
  EXPECT_EQ(ReadRememberedWindow(file, "velquint", err), std::nullopt) << "no file: a first run";
  EXPECT_EQ(err.str(), "");
  std::ofstream(file) << "size = 800x600\nwidth = 3\n";
  EXPECT_EQ(ReadRememberedWindow(file, "velquint", err), std::nullopt);
  EXPECT_EQ(err.str(), "velquint: " + file.string() +
                           ": line 2 is not one velquint writes; the window opens as if nothing "
                           "were remembered\n");
  std::ofstream(file) << std::string(100000, 'x');
  err.str("");
  EXPECT_EQ(ReadRememberedWindow(file, "velquint", err), std::nullopt);
  EXPECT_NE(err.str().find("larger than the file velquint writes"), std::string::npos) << err.str();
  // The file has to go first, as a folder cannot be created under a name that a file still holds.
  fs::remove(file);
  fs::create_directory(file);
  err.str("");
  EXPECT_EQ(ReadRememberedWindow(file, "velquint", err), std::nullopt);
  EXPECT_NE(err.str().find(file.string() + ": "), std::string::npos) << "a folder in its place";
}

// The command line wins for its run over what was remembered.
TEST(RememberedWindow, TheCommandLineWinsOverWhatWasRemembered) {
  const RememberedWindow remembered{PictureSize{1280, 960}, WindowPosition{40, 30}, true};
  const auto settings = [](std::optional<PictureSize> size, bool fullscreen,
                           std::optional<WindowPosition> position) {
    WindowSettings made;
    made.size = size;
    made.fullscreen = fullscreen;
    made.position = position;
    return made;
  };
  // Each row merges given with window and expects opened. A size on the command line also sets
  // aside the remembered fullscreen state, since it asks for a window, yet the remembered position
  // still applies. A position alone leaves both remembered size and fullscreen in force.
  struct Case {
    const char* name;
    WindowSettings given;
    std::optional<RememberedWindow> window;
    WindowSettings opened;
  };
  const WindowSettings nothing;
  const PictureSize asked{800, 600};
  const Case cases[] = {
      {"nothing remembered", nothing, std::nullopt, nothing},
      {"all remembered", nothing, remembered,
       settings(PictureSize{1280, 960}, true, WindowPosition{40, 30})},
      {"--window: in a window of that size", settings(asked, false, std::nullopt), remembered,
       settings(asked, false, WindowPosition{40, 30})},
      {"--fullscreen: the remembered size for later", settings(std::nullopt, true, std::nullopt),
       RememberedWindow{PictureSize{640, 480}, std::nullopt, false},
       settings(PictureSize{640, 480}, true, std::nullopt)},
      {"a place given", settings(std::nullopt, false, WindowPosition{5, 6}), remembered,
       settings(PictureSize{1280, 960}, true, WindowPosition{5, 6})},
  };
  for (const Case& c : cases) {
    const WindowSettings opened = WithRemembered(c.given, c.window);
    EXPECT_EQ(opened.size, c.opened.size) << c.name;
    EXPECT_EQ(opened.fullscreen, c.opened.fullscreen) << c.name;
    EXPECT_EQ(opened.position, c.opened.position) << c.name;
  }
}

TEST(RememberedWindow, AFileThatCannotBeWrittenIsAnErrorNotACrash) {
  ScratchFolder scratch(ScratchFolder::Song::kNone);
  // A plain file named config makes it impossible to create the velquint folder beneath it, so the
  // write fails before there is a place for window.conf.
  std::ofstream(scratch.path() / "config") << "a file where the folder would go";
  std::string error;
  EXPECT_FALSE(WriteRememberedWindow(scratch.path() / "config" / "velquint" / "window.conf",
                                     RememberedWindow{}, error));
  EXPECT_FALSE(error.empty());
  // Here the target name is taken by a folder that is not empty, which a file can neither replace
  // by renaming nor remove first. The failure comes at the last step, when new content may already
  // lie beside the target.
  fs::create_directories(scratch.path() / "taken" / "window.conf" / "inside");
  // Cleared so that the check below proves the second failure gives its own reason.
  error.clear();
  EXPECT_FALSE(
      WriteRememberedWindow(scratch.path() / "taken" / "window.conf", RememberedWindow{}, error));
  EXPECT_FALSE(error.empty());
  // The one entry allowed is the window.conf folder made above.
  EXPECT_EQ(
      std::distance(fs::directory_iterator(scratch.path() / "taken"), fs::directory_iterator()), 1)
      << "the partial file is left behind";
}

}  // namespace
}  // namespace velquint
