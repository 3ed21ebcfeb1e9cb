#pragma once
// Export and import on a thread of their own, so that the window goes on
// while a century of notes is written or read: each run opens its own
// connection to the database file, reports how far it is to the object's
// thread, and can be cancelled. A cancelled export leaves no file behind; a
// cancelled import stops between two days, each of which is stored whole.

#include "notes/note_export.h"
#include "notes/note_import.h"

#include <QObject>
#include <QString>

#include <atomic>
#include <functional>

class QThread;

namespace notes {

class NoteTransfer : public QObject {
    Q_OBJECT
public:
    explicit NoteTransfer(QObject* parent = nullptr);
    // Cancels a run under way and waits for it: at most the day in hand.
    ~NoteTransfer() override;

    // Writes the notes of the database file as ExportNotes does. False when
    // a run is under way.
    bool StartExport(const QString& databasePath, ExportFormat format, const QString& fromKey, const QString& toKey,
                     const QString& path);
    // Reads the iCalendar file and imports its notes as ImportNotes does.
    bool StartImport(const QString& databasePath, const QString& icsPath);
    void Cancel();
    bool Cancelled() const { return FCancel; }
    bool Running() const;

    // Called on the object's thread, at most every ProgressMs and at the end
    // of a step: the days done and in all (total 0: the file is being read).
    std::function<void(int done, int total)> OnProgress;
    std::function<void(const ExportResult& result)> OnExported;
    // read: whether and why not the file could be read, and how many of its
    // journals were skipped (its notes are not kept).
    std::function<void(const IcsNotes& read, const ImportResult& result)> OnImported;

    static inline int ProgressMs = 50;

private:
    bool Start(const std::function<void()>& work);
    // Posts the progress to the object's thread when ProgressMs has passed,
    // or always with force.
    void Report(int done, int total, bool force);

    QThread* FThread = nullptr;
    std::atomic<bool> FCancel{false};
    qint64 FLastReport = 0;
};

} // namespace notes
