#pragma once
// The commands of dorvel-notes. Each works on the note database of a program
// directory: the folder of the tool's own executable, or the one --dir names.

#include <QStringList>
#include <QTextStream>

namespace notes_cli {

enum Exit {
    ExitOk = 0,
    ExitFailed = 1,   // the work could not be done: no database, a full disk, the program runs
    ExitBadInput = 2, // the command line, or a file given to read, is not usable
};

// Runs the command line (without the program's name); what it prints goes to
// out, messages to err. programDir: the directory used without --dir.
int Run(const QStringList& arguments, const QString& programDir, QTextStream& out, QTextStream& err);

} // namespace notes_cli
