// The program as the two-process tests start it: the same start-up and windows, but every box is
// logged to the file named by the first argument and answered with its default button. It is
// built for the tests only; the shipped program always shows real boxes.
#include <cstdio>

#include "app/ProgramMain.h"
#include "support/RecordedPrompts.h"

int main(int argc, char* argv[])
{
    if (argc < 2) {
        std::fprintf(stderr, "usage: %s PROMPT-LOG\n", argv[0]);
        return 2;
    }
    RecordedPrompts prompts(QString::fromLocal8Bit(argv[1]));
    return kestrine::programMain(argc, argv, prompts);
}
