// The app room (src/host/app): the program itself. It owns main, the command line and its
// options table, the run that wires a machine to the window, the sound, the console and the
// recorders, the list of every output (recorders.cpp), --verify and the timeline, and the
// watchdog; the one room that knows every other, and the only one that turns a failure into
// an exit code.
//
// A run is the show played once, from the modelled PC's power-on to the program's exit: a
// window run in a window with sound, paced by the wall clock; a headless run as fast as the
// machine goes, into files. Run builds the machine from the options, connects its hooks to
// the window, the terminal and the recorders, and turns how the run ended into the program's
// exit code.
#pragma once

#include "host/app/options.h"
#include "host/console/exit_codes.h"

namespace host {

int Run(const Options& options);

}  // namespace host
