// Builds the search texts of a note database and prints "done total" after
// each batch, so that a test can kill it in the middle.
//
// usage: note_index_runner DATABASE

#include "notes/note_indexer.h"

#include <QCoreApplication>

#include <cstdio>

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    if (argc != 2)
        return 2;
    std::atomic<bool> stop{false};
    notes::NoteIndexer::ReadBatch = 16;
    const notes::NoteIndexer::Result r =
        notes::NoteIndexer(QString::fromLocal8Bit(argv[1])).Run(stop, [](int done, int total) {
            std::printf("%d %d\n", done, total);
            std::fflush(stdout);
        });
    return r.ok ? 0 : 1;
}
