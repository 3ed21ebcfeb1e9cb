#include "notes/note_schema.h"

#include <QSqlError>
#include <QSqlQuery>
#include <QStringList>

namespace notes {

namespace {

// The text's last character but one and last character ('' when it has none).
const QString Last2 = QStringLiteral("lower(substr(new.body, -2, length(new.body) > 1))");
const QString Last1 = QStringLiteral("lower(substr(new.body, -1))");

} // namespace

QString TailsOfTexts()
{
    return QStringLiteral("insert or ignore into NoteTail(day, last2, last1) select day, %1, %2 from NoteText")
        .arg(QString(Last2).replace(QLatin1String("new."), QString()),
             QString(Last1).replace(QLatin1String("new."), QString()));
}

bool EnsureSchema(QSqlDatabase db, QString* error)
{
    const QStringList statements = {
        // An older database may lack it; every load and save looks a day up by its key.
        QStringLiteral("create index if not exists UserConIndex on UserCon(conIndex)"),
        // The search: each day's plain text and its full-text index (see note_search_text.h).
        QStringLiteral("create table if not exists NoteText (day integer primary key, srcHash integer not null, "
                       "body text not null)"),
        QStringLiteral("create virtual table if not exists NoteFts using fts5(body, content='NoteText', "
                       "content_rowid='day', tokenize='trigram')"),
        QStringLiteral("create trigger if not exists NoteTextAdded after insert on NoteText begin "
                       "insert into NoteFts(rowid, body) values (new.day, new.body); end"),
        QStringLiteral("create trigger if not exists NoteTextRemoved after delete on NoteText begin "
                       "insert into NoteFts(NoteFts, rowid, body) values ('delete', old.day, old.body); end"),
        QStringLiteral("create trigger if not exists NoteTextChanged after update of body on NoteText "
                       "when old.body is not new.body begin "
                       "insert into NoteFts(NoteFts, rowid, body) values ('delete', old.day, old.body); "
                       "insert into NoteFts(rowid, body) values (new.day, new.body); end"),
        // The last two characters of each day's text (letters in lower case),
        // beside the trigram index: a one- or two-character search finds in the
        // index the texts where it starts a trigram, and here those where it
        // stands only at the end. (The triggers delete and insert: an "or
        // replace" in a trigger gives way to the conflict clause of the save's
        // own upsert.)
        QStringLiteral("create table if not exists NoteTail (day integer primary key, last2 text not null, "
                       "last1 text not null)"),
        QStringLiteral("create index if not exists NoteTailLast2 on NoteTail(last2)"),
        QStringLiteral("create index if not exists NoteTailLast1 on NoteTail(last1)"),
        QStringLiteral("create trigger if not exists NoteTailAdded after insert on NoteText begin "
                       "delete from NoteTail where day = new.day; "
                       "insert into NoteTail(day, last2, last1) values (new.day, %1, %2); end").arg(Last2, Last1),
        QStringLiteral("create trigger if not exists NoteTailRemoved after delete on NoteText begin "
                       "delete from NoteTail where day = old.day; end"),
        QStringLiteral("create trigger if not exists NoteTailChanged after update of body on NoteText "
                       "when old.body is not new.body begin "
                       "delete from NoteTail where day = new.day; "
                       "insert into NoteTail(day, last2, last1) values (new.day, %1, %2); end").arg(Last2, Last1),
        // Earlier versions of the notes: a day's text before an import, a restore
        // or the user's first change of a run replaced it (note_history.h).
        QStringLiteral("create table if not exists NoteHistory (id integer primary key, conIndex text not null, "
                       "keptAt text not null, reason text not null, data blob)"),
        QStringLiteral("create index if not exists NoteHistoryDay on NoteHistory(conIndex, keptAt)"),
    };
    // All or nothing: a table without its index or triggers would fall out of step.
    QSqlQuery q(db);
    if (!q.exec(QStringLiteral("begin"))) {
        if (error)
            *error = q.lastError().text();
        return false;
    }
    for (const QString& sql : statements) {
        if (!q.exec(sql)) {
            if (error)
                *error = q.lastError().text();
            QSqlQuery(db).exec(QStringLiteral("rollback"));
            return false;
        }
    }
    if (!q.exec(QStringLiteral("commit"))) {
        if (error)
            *error = q.lastError().text();
        QSqlQuery(db).exec(QStringLiteral("rollback"));
        return false;
    }
    return true;
}

} // namespace notes
