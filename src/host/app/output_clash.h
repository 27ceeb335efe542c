// Two outputs of one run that would write the same file: the one made second would cut the
// first one's file and write over it, and only one of them would be left at the end. The
// output locks cannot tell this apart from another run, so it is found before the run, as
// bad usage.
#pragma once

#include <string>

#include "host/app/options.h"

namespace host {

// "" when every output of `options` writes files of its own; else one sentence naming the two
// options. Paths are compared as the file system resolves them (symbolic links, "..", hard
// links of files that exist), so two spellings of one file clash too, and so does one FIFO
// named twice. Devices, which two outputs may share, never clash.
std::string OutputClash(const Options& options);

}  // namespace host
