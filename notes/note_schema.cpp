#include "notes/note_schema.h"

#include <QSqlError>
#include <QSqlQuery>
#include <QStringList>

namespace notes {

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
        // The last two characters of each day's text, beside the trigram index:
        // a one- or two-character search finds in the index the texts where it
        // starts a trigram, and here the texts where it is only at the end.
        // (The triggers delete and insert: an "or replace" in a trigger gives
        // way to the conflict clause of the save's own upsert.)
        QStringLiteral("create table if not exists NoteTail (day integer primary key, tail text not null)"),
        QStringLiteral("create trigger if not exists NoteTailAdded after insert on NoteText begin "
                       "delete from NoteTail where day = new.day; "
                       "insert into NoteTail(day, tail) values (new.day, substr(new.body, -2)); end"),
        QStringLiteral("create trigger if not exists NoteTailRemoved after delete on NoteText begin "
                       "delete from NoteTail where day = old.day; end"),
        QStringLiteral("create trigger if not exists NoteTailChanged after update of body on NoteText "
                       "when old.body is not new.body begin "
                       "delete from NoteTail where day = new.day; "
                       "insert into NoteTail(day, tail) values (new.day, substr(new.body, -2)); end"),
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
    // A database whose texts were made before the tails were kept gets them once.
    const bool fillTails = q.exec(QStringLiteral("select 1 from sqlite_master where name = 'NoteText'")) && q.next()
                           && !(q.exec(QStringLiteral("select 1 from sqlite_master where name = 'NoteTail'")) && q.next());
    q.finish();
    QStringList all = statements;
    if (fillTails)
        all.append(QStringLiteral("insert or replace into NoteTail(day, tail) select day, substr(body, -2) from NoteText"));
    for (const QString& sql : all) {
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
