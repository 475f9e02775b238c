#pragma once
// Loads the browser plug-in on first use. The plug-in brings the page engine's libraries with
// it, so a run that never opens the browser never maps them.

namespace kestrine {

class BrowserFactory;

// The factory of the loaded plug-in, from the program's plug-in folders (those of the controls);
// it stays loaded for the rest of the run (the engine cannot be unloaded). Throws AppError when
// no folder holds a plug-in that loads.
BrowserFactory& browserFactory();

// The engine's sandbox does not run as root: turned off then, and only then, before the
// engine starts.
void turnSandboxOffWhenRoot();

}  // namespace kestrine
