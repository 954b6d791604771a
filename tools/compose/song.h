// "Rain Over Velquint": the project's own song, about a minute and a half before it loops.
#pragma once

#include "music/s3m_writer.h"

namespace velquint::compose {

S3mSong ComposeSong();

}  // namespace velquint::compose
