/*
 * Applies the three-way rules as a pure function: DecideOwn chooses the action for our own
 * resource of the day, and Decide adds whether other clients' entries must be folded in.
 */
#include "sync/sync_decision.h"

namespace notesync {

namespace {

SyncAction DecideOwn(const SyncedDay& last, const LocalDay& local, const RemoteDay& remote)
{
    // Only notes with text on both sides can be the same.
    const bool same = local.has && remote.has && local.textHash == remote.textHash;
    // Never synced: matching texts need only a state row, and differing ones are a conflict.
    if (!last.known) {
        if (local.has && remote.has)
            return same ? SyncAction::Record : SyncAction::Conflict;
        if (local.has)
            return SyncAction::Upload;
        if (remote.has)
            return SyncAction::Download;
        return SyncAction::Nothing;
    }
    const bool localChanged = !local.has || local.dataHash != last.dataHash;
    const bool remoteChanged = !remote.has || (remote.etag != last.etag && remote.dataHash != last.dataHash);
    if (!localChanged && !remoteChanged)
        return remote.etag == last.etag ? SyncAction::Nothing : SyncAction::Record;
    if (!remoteChanged)
        return local.has ? SyncAction::Update : SyncAction::DeleteRemote;
    if (!localChanged)
        return remote.has ? SyncAction::Download : SyncAction::EmptyLocal;
    // Changed on both sides.
    if (!local.has && !remote.has)
        return SyncAction::Forget;
    if (!local.has)
        return SyncAction::Download; // an edit on the server outweighs an emptying here
    if (!remote.has)
        return SyncAction::Upload;   // an edit here outweighs a deletion on the server
    return same ? SyncAction::Record : SyncAction::Conflict;
}

} // namespace

SyncDecision Decide(const SyncedDay& last, const LocalDay& local, const RemoteDay& remote)
{
    SyncDecision d;
    d.action = DecideOwn(last, local, remote);
    // Independent of the action: for example, foreign == 2 sets it even when the action is
    // Nothing.
    d.mergeForeign = remote.foreign > 0;
    return d;
}

const char* ActionName(SyncAction action)
{
    switch (action) {
    case SyncAction::Nothing: return "nothing";
    case SyncAction::Record: return "record";
    case SyncAction::Upload: return "upload";
    case SyncAction::Update: return "update";
    case SyncAction::Download: return "download";
    case SyncAction::DeleteRemote: return "delete remote";
    case SyncAction::EmptyLocal: return "empty local";
    case SyncAction::Forget: return "forget";
    case SyncAction::Conflict: return "conflict";
    }
    // Reached only for a value outside the enumerators.
    return "?";
}

} // namespace notesync
