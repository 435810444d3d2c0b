// What a copy or a move cut short leaves behind, made by hand: the temporary name that a
// given process would give it, and a process id that no process has any longer.
#pragma once

#include <sys/types.h>

#include <string>

// The id of a child made and reaped here, so certainly ended (and not reused so soon).
pid_t EndedProcessId();

// The temporary name that process pid gives an unfinished copy, move or new file
// (purpose "copy", "move" or "new").
std::string TempNameOf(const char* purpose, pid_t pid, unsigned salt = 4242, unsigned counter = 7);
