#pragma once
// What the main window syncs with: the CalDAV client, the sync, the desktop's
// secret store and the times of the sync. Tests put fakes or a local server in
// their place before the window is made.

#include "app/sync_settings_dialog.h"
#include "sync/secret_store.h"
#include "sync/sync_runner.h"

#include <functional>
#include <memory>

struct SyncParts {
    SyncServerCalls server;
    notesync::SyncRunner::OpenRemote open;
    notesync::SyncRunner::SyncFunction sync;
    // The desktop's store; the window keeps the run's memory in front of it.
    std::function<std::unique_ptr<notesync::SecretStore>()> desktopSecrets;
    notesync::SyncTimings timings;

    // The real ones.
    static SyncParts Default();
};

// The parts the next main window uses; Default() unless a test set others.
SyncParts& ProgramSyncParts();
