// "Rain Over Velquint": the project's own song, 1:48 before it loops: rain and pads, the theme
// and its answer, a bridge, a break and a build on a second progression, the theme's return and
// a coda that leaves nothing ringing into the loop.
#pragma once

#include "music/s3m_writer.h"

namespace velquint::compose {

S3mSong ComposeSong();

}  // namespace velquint::compose
