// Dorvel桌面日历: the program entry. No command line is read.

#include "app/application.h"
#include "app/startup.h"

int main(int argc, char** argv)
{
    // No Qt::AA_ShareOpenGLContexts: it would load the OpenGL driver at every
    // start; the web panel makes the shared context only when it needs the browser.
    TApplication app(argc, argv);
    // A second start from the same program directory shows the running copy.
    if (int exitCode = 0; !ClaimProgramDirectory(exitCode))
        return exitCode;
    if (!StartUp()) {
        ShutDown();
        return 1;
    }
    ShowMainWindow();
    const int rc = app.exec();
    ShutDown();
    return rc;
}
