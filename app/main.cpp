/*
 * Passes the arguments and Qt prompts to programMain, returning its result.
 */
#include "app/ProgramMain.h"
#include "platform/QtPrompts.h"

int main(int argc, char* argv[])
{
    kestrine::QtPrompts prompts;
    return kestrine::programMain(argc, argv, prompts);
}
