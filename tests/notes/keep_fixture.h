/*
 * Sets up a note database for tests. MakeNoteDatabase builds the file and its table, Note makes an
 * RTF note to save, and NotesFixture creates both in a QTemporaryDir and opens them through
 * notes::OpenNoteDatabase under one connection name. Each accessor looks that connection up by
 * name on every call, so after close and reopen they reach the reopened connection. The destructor
 * closes the connection before the member directory is removed.
 */
#pragma once
// A fresh note database in a temporary program directory, as the program
// directory the build makes holds it, opened as the program opens it.

#include "notes/note_database.h"
#include "notes/note_store.h"
#include "platform/rtf.h"

#include <QDir>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QTextCursor>
#include <QTextDocument>

// Creates Data/UserData.mdb with its empty table UserCon under dir.
inline bool MakeNoteDatabase(const QString& dir)
{
    QDir().mkpath(dir + QStringLiteral("/Data"));
    const QString name = QStringLiteral("make-note-database");
    bool ok = false;
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), name);
        db.setDatabaseName(dir + QStringLiteral("/Data/UserData.mdb"));
        QSqlQuery q(db);
        // The && chain stops at the first failure, so a failed open skips both statements, and the
        // index is made only once the table exists.
        ok = db.open() && q.exec(QStringLiteral("create table UserCon (conIndex varchar(8) not null, data blob)"))
             && q.exec(QStringLiteral("create index UserCon_conIndex on UserCon (conIndex)"));
        db.close();
    }
    // Runs after the block has destroyed db and q, because removing a named connection while such
    // handles still refer to it leaves it in use.
    QSqlDatabase::removeDatabase(name);
    return ok;
}

// A note document: the text, its second word in red and bold.
inline QByteArray Note(const QString& text)
{
    QTextDocument doc;
    QTextCursor c(&doc);
    const QStringList words = text.split(QLatin1Char(' '));
    for (int i = 0; i < words.size(); ++i) {
        QTextCharFormat f;
        if (i == 1) {
            f.setForeground(QColor(200, 0, 0));
            f.setFontWeight(QFont::Bold);
        }
        // Each word except the last keeps one trailing space in its own format, so "第 3 条" goes in
        // as "第 ", a red bold "3 ", and "条".
        c.insertText(words[i] + (i + 1 < words.size() ? QStringLiteral(" ") : QString()), f);
    }
    return platform::WriteRtf(doc);
}

class NotesFixture {
public:
    explicit NotesFixture(const QString& connection = QStringLiteral("notes-test")) : FName(connection)
    {
        ok = dir.isValid() && MakeNoteDatabase(dir.path()) && notes::OpenNoteDatabase(dbPath(), FName, 1000);
    }
    ~NotesFixture() { notes::CloseNoteDatabase(FName); }
    NotesFixture(const NotesFixture&) = delete;
    NotesFixture& operator=(const NotesFixture&) = delete;

    QString dbPath() const { return dir.path() + QStringLiteral("/Data/UserData.mdb"); }
    QSqlDatabase db() const { return QSqlDatabase::database(FName, false); }
    NoteStore store() const { return NoteStore(db()); }
    void close() { notes::CloseNoteDatabase(FName); }
    bool reopen() { return notes::OpenNoteDatabase(dbPath(), FName, 1000); }

    QByteArray stored(const QString& key) const { return store().Load(key).data; }
    bool found(const QString& key) const { return store().Load(key).found; }

    QTemporaryDir dir;
    bool ok = false;

private:
    QString FName;
};
