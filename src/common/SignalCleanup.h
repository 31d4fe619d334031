// Temporary files that an interrupt, a termination request or a hang-up
// must not leave behind. The handler only unlinks the registered paths and
// then lets the signal end the process as it would have without it.
#pragma once

namespace quillet {

// Registers path for removal should SIGINT, SIGTERM or SIGHUP end the
// process, installing the handler for each of them whose disposition is
// still the default (a signal the process ignores stays ignored). Returns a
// ticket for ForgetOnSignal, or -1 when the path is too long or every slot
// is taken; the file is then left behind by such a signal, as before.
int RemoveOnSignal(const char* path);

// mkstemp(pathTemplate) with the file registered as RemoveOnSignal does,
// the three signals held back in between so that none can come after the
// file exists and before it is registered. Returns the descriptor (-1 with
// errno set on failure) and sets ticket.
int CreateRemovedOnSignal(char* pathTemplate, int& ticket);

// Ends the registration of ticket (-1 does nothing). Call it after the file
// has been renamed or removed, so that no moment is left uncovered.
void ForgetOnSignal(int ticket);

}  // namespace quillet
