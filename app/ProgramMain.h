#pragma once
// The whole program from the application object to the end of its event loop, answering its
// boxes through the prompts given: the real dialogs in the shipped program.
namespace kestrine {

class Prompts;

int programMain(int argc, char* argv[], Prompts& prompts);

}  // namespace kestrine
