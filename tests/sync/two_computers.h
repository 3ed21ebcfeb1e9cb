#pragma once
// What the sync's tests share: a program directory standing for one computer,
// the texts of its notes and of a collection's resources, and an entry as a
// phone app writes it.

#include "notes/note_store.h"
#include "platform/rtf.h"
#include "sync/journal_mapping.h"
#include "sync/sync_engine.h"
#include "tests/notes/keep_fixture.h"

#include <QList>
#include <QMap>
#include <QTest>

namespace synctest {

inline QString TextOf(const QByteArray& note)
{
    return platform::NotePlainText(note).trimmed();
}

// An entry as a phone app writes it: its own UID, plain text.
inline QByteArray PhoneEntry(const QString& uid, const QString& date, const QString& text)
{
    return QStringLiteral("BEGIN:VCALENDAR\r\nVERSION:2.0\r\nPRODID:-//Phone//Journal//EN\r\nBEGIN:VJOURNAL\r\n"
                          "UID:%1\r\nDTSTAMP:20240210T080000Z\r\nDTSTART;VALUE=DATE:%2\r\nSUMMARY:%3\r\n"
                          "DESCRIPTION:%3\r\nEND:VJOURNAL\r\nEND:VCALENDAR\r\n")
        .arg(uid, date, text)
        .toUtf8();
}

// The texts the resources hold: ours by day, other clients' entries by "other:"
// and day, other journals inside one of ours by "inside:" and day.
inline QMap<QString, QString> ResourceTexts(const QList<QByteArray>& resources)
{
    QMap<QString, QString> texts;
    for (const QByteArray& ics : resources) {
        const notesync::ParsedResource p = notesync::ParseJournalResource(ics);
        if (p.own)
            texts.insert(p.day, TextOf(p.note));
        if (!p.others.isEmpty())
            texts.insert(QStringLiteral("inside:") + p.day, TextOf(p.others));
        for (auto f = p.foreign.cbegin(); f != p.foreign.cend(); ++f)
            texts.insert(QStringLiteral("other:") + f.key(), TextOf(f.value()));
    }
    return texts;
}

class Computer : public NotesFixture {
public:
    explicit Computer(const QString& name) : NotesFixture(name) {}
    void write(const QString& day, const QString& text) { QVERIFY(store().Save(day, Note(text))); }
    QString text(const QString& day) const { return TextOf(stored(day)); }
    notesync::SyncReport sync(notesync::RemoteJournal& server, const notesync::SyncOptions& options = {})
    {
        return notesync::RunSync(db(), server, options);
    }
    // Every day with text.
    QMap<QString, QString> texts() const
    {
        QMap<QString, QString> all;
        store().ForEachNote({}, {}, [&](const QString& key, const QByteArray& data) {
            if (platform::NoteHasText(data))
                all.insert(key, TextOf(data));
            return true;
        });
        return all;
    }
};

// Whether the sync ended well; else says how it ended.
inline bool Done(const notesync::SyncReport& r)
{
    if (r.outcome != notesync::SyncReport::Outcome::Done)
        qWarning() << "sync:" << int(r.outcome) << r.error;
    return r.outcome == notesync::SyncReport::Outcome::Done;
}

} // namespace synctest
