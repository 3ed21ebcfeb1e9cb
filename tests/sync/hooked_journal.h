#pragma once
// A collection as the sync sees it, passed through to another one with a hook
// before and after every request: to count them, to fail one, to stop the
// server, or to let another computer write meanwhile.

#include "sync/remote_journal.h"

#include <functional>

namespace synctest {

class HookedJournal : public notesync::RemoteJournal {
public:
    explicit HookedJournal(notesync::RemoteJournal& inner) : FInner(inner) {}
    std::function<void(int index, const char* name)> before;
    std::function<void(int index, const char* name, const notesync::RemoteResult& r)> after;
    int requests = 0;

    notesync::RemoteResult List(const QByteArray& token, notesync::RemoteListing& out) override
    {
        return Around("list", [&] { return FInner.List(token, out); });
    }
    notesync::RemoteResult Fetch(const QStringList& hrefs, QList<notesync::RemoteResource>& out) override
    {
        return Around("fetch", [&] { return FInner.Fetch(hrefs, out); });
    }
    notesync::RemoteResult Put(const QString& href, const QByteArray& ics, const QByteArray& ifMatch) override
    {
        return Around("put", [&] { return FInner.Put(href, ics, ifMatch); });
    }
    notesync::RemoteResult Remove(const QString& href, const QByteArray& ifMatch) override
    {
        return Around("delete", [&] { return FInner.Remove(href, ifMatch); });
    }
    notesync::RemoteResult FindUid(const QString& uid, QStringList& hrefs) override
    {
        return Around("find", [&] { return FInner.FindUid(uid, hrefs); });
    }
    QString HrefFor(const QString& fileName) const override { return FInner.HrefFor(fileName); }

private:
    notesync::RemoteResult Around(const char* name, const std::function<notesync::RemoteResult()>& call)
    {
        const int index = requests++;
        if (before)
            before(index, name);
        const notesync::RemoteResult r = call();
        if (after)
            after(index, name, r);
        return r;
    }
    notesync::RemoteJournal& FInner;
};

} // namespace synctest
