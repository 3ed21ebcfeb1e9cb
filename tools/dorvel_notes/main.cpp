// dorvel-notes: the day notes in a terminal.
//
//   dorvel-notes [--dir DIR] export --format ics|html|md|txt [--from YYYY-MM-DD] [--to YYYY-MM-DD] OUT
//   dorvel-notes [--dir DIR] import FILE.ics
//   dorvel-notes [--dir DIR] backup
//   dorvel-notes [--dir DIR] backups
//   dorvel-notes [--dir DIR] restore FILE
//   dorvel-notes [--dir DIR] sync --setup URL USER [--password-stdin] [--insecure]
//   dorvel-notes [--dir DIR] sync [--password-stdin]
//
// Exit status 0 on success, 1 when the work could not be done (import and
// restore while the program runs on the same directory among them), 2 on bad
// input.

#include "tools/dorvel_notes/notes_cli.h"

#include <QGuiApplication>

int main(int argc, char** argv)
{
    // Text documents need a GUI application; the tool never shows a window.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    QTextStream out(stdout);
    QTextStream err(stderr);
    return notes_cli::Run(app.arguments().mid(1), QCoreApplication::applicationDirPath(), out, err);
}
