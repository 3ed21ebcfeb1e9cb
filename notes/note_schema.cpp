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
        // Earlier versions of the notes: a day's text before an import, a restore
        // or the user's first change of a run replaced it (note_history.h).
        QStringLiteral("create table if not exists NoteHistory (id integer primary key, conIndex text not null, "
                       "keptAt text not null, reason text not null, data blob)"),
        QStringLiteral("create index if not exists NoteHistoryDay on NoteHistory(conIndex, keptAt)"),
    };
    QSqlQuery q(db);
    for (const QString& sql : statements) {
        if (!q.exec(sql)) {
            if (error)
                *error = q.lastError().text();
            return false;
        }
    }
    return true;
}

} // namespace notes
