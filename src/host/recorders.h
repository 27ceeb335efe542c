// The recorders that a run's options ask for, all made in one place.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "host/options.h"
#include "host/recorder.h"

namespace host {

using Recorders = std::vector<std::unique_ptr<Recorder>>;

// In the order they take each frame. When one cannot start (a directory or file that cannot
// be written), the list is empty and `error` says why, before the show has begun.
Recorders MakeRecorders(const Options& options, std::string& error);

}  // namespace host
