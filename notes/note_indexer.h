#pragma once
// Builds the plain texts and the search index (note_search_text.h) of the notes that
// have none or an out-of-date one: notes written by an older build of the
// program, or by hand. It runs off the window's thread on a connection of its
// own and writes in short transactions, each committed, so that the saves of
// the editor go on meanwhile and a kill loses at most the batch in hand: the
// next run finds which days are done by the hash of their document.

#include <QObject>
#include <QString>

#include <atomic>
#include <functional>
#include <memory>

class QThread;

namespace notes {

class NoteIndexer {
public:
    explicit NoteIndexer(QString databasePath) : FPath(std::move(databasePath)) {}

    struct Result {
        bool ok = false;
        bool unavailable = false; // no NoteText: a database that could not be written
        int indexed = 0;          // days whose text was written
        QString error;
    };
    using Progress = std::function<void(int done, int total)>;

    // Indexes the days that need it, newest first, calling progress after each
    // batch, until done or stop becomes true. With rebuild, the texts and the
    // index are first dropped and made anew (a damaged index).
    Result Run(const std::atomic<bool>& stop, const Progress& progress = {}, bool rebuild = false);

    // How long one write transaction may run, and how many notes are read at a time.
    static inline int BatchMs = 4;
    static inline int ReadBatch = 64;
    // How often the log is copied into the database file while indexing.
    static inline int CheckpointMs = 200;

private:
    QString FPath;
};

// The indexer in a thread of its own, reporting to the window's thread.
class NoteIndexing : public QObject {
    Q_OBJECT
public:
    explicit NoteIndexing(QString databasePath, QObject* parent = nullptr);
    // Stops the indexer and waits for it: at most the batch in hand.
    ~NoteIndexing() override;

    // Starts a run unless one is running.
    void Start(bool rebuild = false);
    void Stop();
    bool Running() const;

signals:
    void Progress(int done, int total);
    void Finished(bool ok, const QString& error);

private:
    QString FPath;
    std::atomic<bool> FStop{false};
    std::unique_ptr<QThread> FThread;
};

} // namespace notes
