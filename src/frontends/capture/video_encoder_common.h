// The video's parts that are the same on every system: what ffmpeg is told (the encoding pass's
// command line, the frames on standard input and the music on descriptor 3; the tagging pass's
// and the metadata text it reads), its start, and the temporary files. Feeding the pipes is each
// system's own (video_encoder.cpp with poll, video_encoder_windows.cpp with a thread per pipe),
// and so are the two calls declared last here.
#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "frontends/capture/video_encoder.h"

namespace velquint {

// ffmpeg reads the music from this descriptor, the frames from its standard input.
inline constexpr int kAudioDescriptor = 3;
// ffmpeg takes a frame in milliseconds; this long without taking anything means it is stuck.
inline constexpr int kStuckMs = 60000;
// The temporary files' names: the video's, then this and six characters of a unique part.
inline constexpr char kPartialMark[] = ".partial-";
inline constexpr std::size_t kPartialUniqueChars = 6;

std::vector<std::string> FfmpegArguments(const VideoSettings& s, const std::string& output);
// The second pass: the streams copied, the tags and chapters from ffmpeg's metadata text read on
// standard input.
std::vector<std::string> TaggingArguments(const VideoSettings& s, const std::string& input,
                                          const std::string& output);
std::string MetadataText(const std::vector<VideoTag>& tags,
                         const std::vector<VideoChapter>& chapters, std::int64_t endMs);

// Starts ffmpeg with `input` as its standard input, `audio` (or none) on descriptor 3 and
// `messages` as its standard error, in a process group of its own: Ctrl+C reaches the capture,
// which then finishes the video with ffmpeg.
int SpawnFfmpeg(const std::string& program, const std::vector<std::string>& arguments, int input,
                int audio, int messages, ChildProcess& ffmpeg);

// A new temporary file next to `video`, not handed to child processes and locked for as long as
// its descriptor is open; its name can be replaced or removed while it is. errno says why not.
bool MakePartial(const std::filesystem::path& video, std::filesystem::path& path, int& fd);
// Whether no live run holds the temporary file at `path` (a link is never one).
bool IsLeftByEndedRun(const std::filesystem::path& path);

}  // namespace velquint
