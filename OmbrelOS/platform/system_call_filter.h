#pragma once
// What a helper that reads a crafted file may still ask of the system once
// its set-up is done. A file that takes over the parser takes over the
// helper, and the helper's limits (platform/confined_process.h) bound its
// time and memory, not what it does: under this filter it can start no
// process and no program, open no file for writing and no socket, and the
// first such call kills it. Threads stay allowed; anything not on the
// filter's list kills it too. Linked into the helpers only, never into the
// program.

namespace SystemCallFilter {

// Sets no-new-privileges and installs the filter on this process for the
// rest of its life (on every thread it starts after). Call it with one
// thread running, before the helper reads its input. False when the system
// refuses it or lacks it: the helper must then end without reading.
bool install();

// A helper's exit code when it refuses to run unconfined.
inline constexpr int refusedCode = 127;

} // namespace SystemCallFilter
