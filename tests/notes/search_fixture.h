#pragma once
// A fresh note database in a temporary folder, made as the program's supplied
// one is (table UserCon only) and opened as the program opens it.

#include "notes/note_database.h"
#include "notes/note_store.h"
#include "platform/rtf.h"

#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QTextCursor>
#include <QTextDocument>
#include <QVariant>

class NotesFixture {
public:
    explicit NotesFixture(const QString& name = QStringLiteral("notes-test")) : FName(name)
    {
        path = dir.filePath(QStringLiteral("UserData.mdb"));
        {
            QSqlDatabase make = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), FName + QStringLiteral("-make"));
            make.setDatabaseName(path);
            ok = make.open() && QSqlQuery(make).exec(QStringLiteral("create table UserCon (conIndex varchar(8), data blob)"));
            make.close();
        }
        QSqlDatabase::removeDatabase(FName + QStringLiteral("-make"));
        ok = ok && Open();
    }
    ~NotesFixture() { notes::CloseNoteDatabase(FName); }

    bool Open() { return notes::OpenNoteDatabase(path, FName, 1000); }
    QSqlDatabase db() const { return QSqlDatabase::database(FName, false); }

    // Saves as the editor does.
    bool Save(const QString& key, const QByteArray& data) { return NoteStore(db()).Save(key, data); }
    // Writes UserCon alone, as an older build or a hand does.
    bool WriteOld(const QString& key, const QByteArray& data)
    {
        QSqlQuery q(db());
        q.prepare(QStringLiteral("insert into UserCon (conIndex, data) values (?, ?)"));
        q.addBindValue(key);
        q.addBindValue(data);
        return q.exec();
    }
    QVariant Value(const QString& sql) const
    {
        QSqlQuery q(db());
        return q.exec(sql) && q.next() ? q.value(0) : QVariant();
    }

    QTemporaryDir dir;
    QString path;
    bool ok = false;

private:
    QString FName;
};

// A note as the editor writes it: paragraphs of text.
inline QByteArray RtfNote(const QStringList& paragraphs)
{
    QTextDocument doc;
    QTextCursor c(&doc);
    for (int i = 0; i < paragraphs.size(); ++i) {
        if (i > 0)
            c.insertBlock();
        c.insertText(paragraphs[i]);
    }
    return platform::WriteRtf(doc);
}
