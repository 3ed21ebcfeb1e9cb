#pragma once
// What the sync does with one day, decided from three things only: the day as
// last synced, the note here now and the day's resource on the server now.
// No database, no network: the engine gathers the inputs and runs the action.
//
// A side has "changed" when the hash of its note document differs from the
// one last synced (for the server: its ETag changed too). Two notes are "the
// same" when the hashes of their plain texts are equal.

#include "sync/sync_state.h"

#include <QByteArray>
#include <QString>

namespace notesync {

struct LocalDay {
    bool has = false;     // a note with visible text
    qint64 dataHash = 0;  // notes::NoteDataHash of the stored document
    QByteArray textHash;  // NoteTextHash of it
};

struct RemoteDay {
    bool exists = false;  // our resource of the day is on the server (etag set)
    bool has = false;     // and holds text
    QByteArray etag;
    qint64 dataHash = 0;  // of the note it gives (the last synced one's while the ETag is the same)
    QByteArray textHash;
    int foreign = 0;      // other clients' entries for the day
};

enum class SyncAction {
    Nothing,      // both sides as last synced
    Record,       // both sides hold the same text: only the state is written
    Upload,       // new on the server: PUT with If-None-Match: *
    Update,       // changed here: PUT with If-Match
    Download,     // changed on the server: the note here takes it
    DeleteRemote, // emptied here: DELETE with If-Match
    EmptyLocal,   // deleted on the server, unchanged here: emptied here, its text kept in the history
    Forget,       // gone on both sides: the state row goes
    Conflict,     // changed on both sides: both texts kept, server's first
};

struct SyncDecision {
    SyncAction action = SyncAction::Nothing;
    // Other clients' entries of the day are folded into the note afterwards,
    // the day pushed, and the entries deleted.
    bool mergeForeign = false;
};

SyncDecision Decide(const SyncedDay& last, const LocalDay& local, const RemoteDay& remote);

// The action's name, for logs and test names.
const char* ActionName(SyncAction action);

} // namespace notesync
