#pragma once
// The start-up's first step, before any secret is in memory: what the program deciphers and what
// the user types at the login must never land in a core file, nor be read out of the running
// program by a debugger or `gcore` of the same user.
namespace kestrine {

// On Linux the process stops being dumpable (no core file; no other process of the user may
// attach to it or read its memory) and its core file limit becomes 0, the hard one too, so that
// no library or plug-in can raise it again. Programs it starts are dumpable as usual. Elsewhere
// it does nothing.
void keepSecretsOutOfDumps();

}  // namespace kestrine
