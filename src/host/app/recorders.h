// The recorders that a run's options ask for, all made in one place.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "host/app/options.h"
#include "host/record/recorder.h"

namespace host {

using Recorders = std::vector<std::unique_ptr<Recorder>>;

// In the order they take each frame. When one cannot start (a directory or file that cannot
// be written), the list is empty and `error` says why, before the show has begun. `say` tells
// the user what a recorder has to say while the show runs.
Recorders MakeRecorders(const Options& options, std::string& error,
                        std::function<void(const std::string&)> say = nullptr);

}  // namespace host
