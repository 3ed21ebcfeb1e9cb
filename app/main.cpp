// Dorvel桌面日历: the program entry. No command line is read.

#include "app/application.h"
#include "app/program.h"

int main(int argc, char** argv)
{
    // No Qt::AA_ShareOpenGLContexts: it would load the OpenGL driver at every
    // start; the web panel makes the shared context only when it needs the browser.
    Application app(argc, argv);
    // Everything the program makes goes, last first, before the application object.
    Program program;
    // A second start from the same program directory shows the running copy.
    if (int exitCode = 0; !program.ClaimProgramDirectory(exitCode))
        return exitCode;
    if (!program.StartUp())
        return 1;
    program.ShowMainWindow();
    return app.exec();
}
