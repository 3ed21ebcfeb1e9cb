#pragma once
// A server for the tests of what surrounds the sync (its scheduling, the
// window, the dialog): it answers every call with success and holds nothing.

#include "sync/remote_journal.h"

class NullRemote : public notesync::RemoteJournal {
public:
    notesync::RemoteResult List(const QByteArray&, notesync::RemoteListing&) override { return {}; }
    notesync::RemoteResult Fetch(const QStringList&, QList<notesync::RemoteResource>&) override { return {}; }
    notesync::RemoteResult Put(const QString&, const QByteArray&, const QByteArray&) override { return {}; }
    notesync::RemoteResult Remove(const QString&, const QByteArray&) override { return {}; }
    notesync::RemoteResult FindUid(const QString&, QStringList& hrefs) override
    {
        hrefs.clear();
        return {};
    }
    QString HrefFor(const QString& fileName) const override { return fileName; }
};
