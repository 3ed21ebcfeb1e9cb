#pragma once
// CalDAV over Qt Network: finding the user's calendar collections, creating a
// journal collection, and the collection as the sync's RemoteJournal. Every
// call blocks (it runs a local event loop on the calling thread); use it from
// a worker thread, or from the terminal tool.

#include "sync/remote_journal.h"

#include <QList>
#include <QString>
#include <QUrl>

#include <atomic>
#include <memory>

namespace notesync {

struct ConnectionPolicy {
    // Plain http is taken for a loopback address only, unless the user chose
    // "不加密，仍然使用". Certificates are verified always.
    bool allowInsecure = false;
    int timeoutMs = 30000;                  // no byte for this long: NetworkError
    qint64 maxResponseBytes = 64ll << 20;   // a longer answer: BadResponse
    const std::atomic<bool>* cancel = nullptr; // set from another thread: Cancelled
};

struct Credentials {
    QString user;
    QString password;
};

struct CollectionInfo {
    QUrl url;
    QString displayName;
    bool takesJournals = false; // supported-calendar-component-set has VJOURNAL (or is absent)
};

struct DiscoveryResult {
    RemoteResult result;
    QUrl homeSet;                       // calendar-home-set, where a new collection goes
    QList<CollectionInfo> collections;  // every calendar collection found
    bool addressIsCollection = false;   // the address given is itself a calendar collection
};

// Finds the calendars from a collection's address or the server's root
// (/.well-known/caldav, current-user-principal, calendar-home-set).
DiscoveryResult Discover(const QUrl& address, const Credentials& credentials, const ConnectionPolicy& policy);

// Creates a collection for journals only (MKCALENDAR with VJOURNAL) under the
// home set; its URL in `created`.
RemoteResult CreateJournalCollection(const QUrl& homeSet, const QString& displayName, const Credentials& credentials,
                                     const ConnectionPolicy& policy, QUrl* created);

// Whether the address may be used as it is: https, or http to a loopback address.
bool IsSecureOrLoopback(const QUrl& url);

// One collection on the server, as the sync's RemoteJournal.
std::unique_ptr<RemoteJournal> OpenCollection(const QUrl& collection, const Credentials& credentials,
                                              const ConnectionPolicy& policy);

} // namespace notesync
