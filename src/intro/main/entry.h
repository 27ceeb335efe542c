// The show's entry point: what DOS would start. Returns the exit code.
#pragma once

namespace intro {

int RunIntro();

}  // namespace intro
