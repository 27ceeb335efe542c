// The three standard streams of the process, made safe to rely on before anything else runs.
#pragma once

namespace host {

// Points each closed standard descriptor (0, 1, 2) at /dev/null. Call it first thing in main,
// before any file, pipe or display connection is opened: the kernel gives the lowest free
// number to the next open, so with fd 1 closed a WAV file would become standard output and
// the console text would be written into it. A closed standard input then reads as an empty
// one: no keys.
void OpenClosedStandardStreams();

}  // namespace host
