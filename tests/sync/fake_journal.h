#pragma once
// A collection in memory, as the sync sees a CalDAV server: ETags, If-Match
// and If-None-Match, one resource per UID (409 otherwise), sync tokens (optional, and invalidated on demand), and a
// hook before every request to make it fail or to change the collection
// meanwhile, as another client would.

#include "sync/remote_journal.h"

#include <QMap>

#include <functional>

class FakeJournal : public notesync::RemoteJournal {
public:
    struct Item {
        QByteArray etag;
        QByteArray ics;
    };

    notesync::RemoteResult List(const QByteArray& syncToken, notesync::RemoteListing& out) override;
    notesync::RemoteResult Fetch(const QStringList& hrefs, QList<notesync::RemoteResource>& out) override;
    notesync::RemoteResult Put(const QString& href, const QByteArray& ics, const QByteArray& ifMatch) override;
    notesync::RemoteResult Remove(const QString& href, const QByteArray& ifMatch) override;
    notesync::RemoteResult FindUid(const QString& uid, QStringList& hrefs) override;
    QString HrefFor(const QString& fileName) const override { return QStringLiteral("/cal/") + fileName; }

    // As another client writes: no precondition, no check of the UIDs.
    void Store(const QString& href, const QByteArray& ics);
    void Drop(const QString& href);
    // Every token given so far is refused from now on.
    void InvalidateTokens() { FOldestToken = ++FRevision; }

    bool tokens = true;  // the server offers sync tokens
    int requests = 0;    // requests answered so far
    // Called with the request's number (from 0) and name; a result other than
    // Ok is answered instead of doing the request.
    std::function<notesync::RemoteResult(int index, const char* name)> before;
    // The request of that number is done, but its answer is lost on the way
    // (as when the program is killed while it waits): NetworkError.
    int loseAnswerOf = -1;

    QMap<QString, Item> items;

private:
    bool Begin(const char* name, notesync::RemoteResult& r);
    notesync::RemoteResult End(const notesync::RemoteResult& r) const;
    QByteArray NextEtag();

    qint64 FRevision = 0;
    qint64 FOldestToken = 0;
    QMap<QString, qint64> FChanged; // href -> revision of its last change (also deletions)
};
