#include "app/ProgramMain.h"
#include "platform/Prompts.h"

int main(int argc, char* argv[])
{
    kestrine::QtPrompts prompts;
    return kestrine::programMain(argc, argv, prompts);
}
