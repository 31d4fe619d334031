// Temporary files that no signal ending the process may leave behind: an
// interrupt, a termination request, a hang-up, a pipe with no reader, a
// file size limit, an alarm, a user signal, a fault. The handler only
// unlinks the registered paths and then lets the signal end the process as
// it would have without it.
#pragma once

namespace quillet {

// Registers path for removal should a signal end the process, installing
// the handler for each signal whose default action ends the process and
// whose disposition is still the default (a signal the process ignores
// stays ignored, one another part handles stays so). Returns a
// ticket for ForgetOnSignal, or -1 when the path is too long or every slot
// is taken; the file is then left behind by such a signal, as before.
int RemoveOnSignal(const char* path);

// mkstemp(pathTemplate) with the file registered as RemoveOnSignal does,
// those signals held back in between so that none can come after the
// file exists and before it is registered. Returns the descriptor (-1 with
// errno set on failure) and sets ticket.
int CreateRemovedOnSignal(char* pathTemplate, int& ticket);

// Ends the registration of ticket (-1 does nothing). Call it after the file
// has been renamed or removed, so that no moment is left uncovered.
void ForgetOnSignal(int ticket);

}  // namespace quillet
