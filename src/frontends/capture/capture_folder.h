// The folder a capture writes to holds one run only: an earlier capture's files are refused, or
// with --force removed (exactly the files a capture writes, nothing else); and the video never
// takes the name of one of them, nor of an existing file unless --force.
#pragma once

#include <filesystem>
#include <string>
#include <vector>

#include "frontends/capture/capture.h"

namespace velquint {

// The files of an earlier capture in `dir`: frames/NNNNNN.png and .raw numbered from 000000
// without a gap, frames.txt, trace.txt, music.wav.
std::vector<std::filesystem::path> EarlierCaptureFiles(const std::filesystem::path& dir);

// Makes DIR (and DIR/frames/ when frames are written) ready; false with the reason.
bool PrepareCaptureFolder(const CaptureOptions& options, std::string& error);

}  // namespace velquint
