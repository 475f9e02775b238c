#pragma once
// The whole program from the application object to the end of its event loop, answering its
// boxes through the prompts given: the real dialogs in the shipped program.
namespace kestrine {

class Prompts;

// The application object's names and window icon; it must exist.
void nameApplication();

int programMain(int argc, char* argv[], Prompts& prompts);

}  // namespace kestrine
