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
