// "install.xm", the sample release's background music: a calm A-minor loop of about 46 s
// (8 channels: kick, snare, hi-hat, bass, three pad voices, a plucked lead) after a short
// intro, which the restart position skips.
#pragma once

#include "XmWriter.h"

namespace xm {

Song SampleSong();

}  // namespace xm
