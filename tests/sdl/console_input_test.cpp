/*
 * Hands descriptors of several kinds to OpenRedirectedInput and checks which bytes later polls
 * move into a Keyboard queue, and when the input counts as ended. The tests close the descriptors
 * themselves, through Pipe, the FileInput fixture or a plain close. Pipes stand for input that
 * comes bit by bit, files for input that is complete from the start.
 */
#include "frontends/sdl/console_input.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <stdlib.h>
#include <unistd.h>

#include <cstdio>
#include <string>
#include <vector>

namespace velquint {
namespace {

// Empties the queue as it reads, so a later check sees just the bytes of the polls after it.
std::string Drain(Keyboard& keyboard) {
  std::string bytes;
  while (HasKeyByte(keyboard)) bytes.push_back(static_cast<char>(PopKeyByte(keyboard)));
  return bytes;
}

struct Pipe {
  Pipe() { EXPECT_EQ(pipe(fds), 0); }
  ~Pipe() {
    CloseWriter();
    close(fds[0]);
  }
  void Write(const std::string& text) {
    // A failed ASSERT returns from Write alone; the calling test goes on.
    ASSERT_EQ(write(fds[1], text.data(), text.size()), static_cast<ssize_t>(text.size()));
  }
  void CloseWriter() {
    if (fds[1] >= 0) close(fds[1]);
    // The -1 marks the end as closed, so the destructor does not close the same number again after
    // a test has called CloseWriter.
    fds[1] = -1;
  }
  int fds[2] = {-1, -1};
};

TEST(RedirectedInput, PipeBytesJoinTheQueueAsTheyCome) {
  Pipe pipe;
  RedirectedInput input = OpenRedirectedInput(pipe.fds[0]);
  Keyboard keyboard;
  PollRedirectedInput(input, keyboard);
  EXPECT_FALSE(HasKeyByte(keyboard));  // nothing yet, and no waiting for it
  EXPECT_FALSE(input.ended);
  pipe.Write("q\r");
  PollRedirectedInput(input, keyboard);
  EXPECT_EQ(Drain(keyboard), "q\r");
  pipe.Write("x");
  pipe.CloseWriter();
  PollRedirectedInput(input, keyboard);
  EXPECT_EQ(Drain(keyboard), "x");
  // Closing the writer leaves "x" readable, so the end is looked for one poll after that byte was
  // taken.
  PollRedirectedInput(input, keyboard);
  EXPECT_TRUE(input.ended);
  EXPECT_FALSE(HasKeyByte(keyboard));
}

TEST(RedirectedInput, AfterTheDemoTheNextByteOrTheEndIsWhatCounts) {
  {
    Pipe pipe;
    RedirectedInput input = OpenRedirectedInput(pipe.fds[0]);
    EXPECT_FALSE(NextByteOrEnd(input));  // an open pipe with nothing in it: wait on
    pipe.Write("ab");
    EXPECT_TRUE(NextByteOrEnd(input));  // one byte taken
    EXPECT_TRUE(NextByteOrEnd(input));
    EXPECT_FALSE(NextByteOrEnd(input));
    EXPECT_FALSE(input.ended);
    pipe.CloseWriter();
    EXPECT_TRUE(NextByteOrEnd(input));
    EXPECT_TRUE(input.ended);
  }
  RedirectedInput none = OpenRedirectedInput(-1);  // as for a terminal: not read
  EXPECT_FALSE(NextByteOrEnd(none));
}

// /dev/null, what a menu launcher gives, ends at once: read, it would end the credits' wait
// before anyone saw them.
TEST(RedirectedInput, ADeviceThatIsNoTerminalIsNotRead) {
  const int null = open("/dev/null", O_RDONLY);
  ASSERT_GE(null, 0);
  RedirectedInput input = OpenRedirectedInput(null);
  EXPECT_LT(input.fd, 0);
  EXPECT_FALSE(NextByteOrEnd(input));
  Keyboard keyboard;
  PollRedirectedInput(input, keyboard);
  EXPECT_FALSE(HasKeyByte(keyboard));
  close(null);
}

class FileInput : public ::testing::Test {
 protected:
  int Open(const std::string& contents) {
    char name[] = "/tmp/velquint-stdin-XXXXXX";
    const int fd = mkstemp(name);
    // With its name gone the file lives on through the descriptor alone and vanishes when that is
    // closed, even if a test fails.
    unlink(name);
    EXPECT_EQ(write(fd, contents.data(), contents.size()), static_cast<ssize_t>(contents.size()));
    // The write left the offset at the end of the file; without going back the reader would find
    // no bytes.
    lseek(fd, 0, SEEK_SET);
    fds_.push_back(fd);
    return fd;
  }
  ~FileInput() override {
    for (const int fd : fds_) close(fd);
  }
  std::vector<int> fds_;
};

TEST_F(FileInput, EmptyFileMeansNoKeyEver) {
  RedirectedInput input = OpenRedirectedInput(Open(""));
  Keyboard keyboard;
  for (int i = 0; i < 3; ++i) PollRedirectedInput(input, keyboard);
  EXPECT_TRUE(input.ended);
  EXPECT_FALSE(HasKeyByte(keyboard));
}

TEST_F(FileInput, LongFileIsReadOnlyAsTheQueueHasRoom) {
  std::string text;
  for (int i = 0; i < 300; ++i) text.push_back(static_cast<char>('a' + i % 26));
  RedirectedInput input = OpenRedirectedInput(Open(text));
  Keyboard keyboard;
  PollRedirectedInput(input, keyboard);
  EXPECT_EQ(keyboard.count, kKeyboardQueueBytes);  // full, nothing dropped
  std::string read;
  for (int i = 0; i < 10; ++i) read.push_back(static_cast<char>(PopKeyByte(keyboard)));
  // Ten bytes were popped, so this poll has room for ten more. With a queue of K bytes the three
  // polls take at most K + 10 + K, which has to reach 300.
  PollRedirectedInput(input, keyboard);
  read += Drain(keyboard);
  PollRedirectedInput(input, keyboard);
  read += Drain(keyboard);
  EXPECT_EQ(read, text);
  PollRedirectedInput(input, keyboard);
  EXPECT_TRUE(input.ended);
}

TEST(RedirectedInput, TerminalAndClosedInputAreNotRead) {
  // O_NOCTTY keeps the new pseudo-terminal from becoming the test process's controlling terminal.
  const int terminal = posix_openpt(O_RDWR | O_NOCTTY);
  ASSERT_GE(terminal, 0);
  EXPECT_TRUE(OpenRedirectedInput(terminal).ended);
  close(terminal);
  EXPECT_TRUE(OpenRedirectedInput(-1).ended);
  // A descriptor that is not open ends the input instead of failing again and again.
  RedirectedInput input{1000, false};
  Keyboard keyboard;
  PollRedirectedInput(input, keyboard);
  EXPECT_TRUE(input.ended);
}

}  // namespace
}  // namespace velquint
