#include "tools/dorvel_notes/notes_cli.h"

#include "notes/note_backup.h"
#include "notes/note_connection.h"
#include "notes/note_database.h"
#include "notes/note_export.h"
#include "notes/note_import.h"
#include "notes/note_store.h"
#include "platform/clock.h"
#include "platform/program_dir.h"
#include "platform/single_instance.h"
#include "settings/program_files.h"

#include <QDate>
#include <QFileInfo>

#include <functional>
#include <map>

namespace notes_cli {

namespace {

const char Usage[] =
    "usage: dorvel-notes [--dir DIR] COMMAND ...\n"
    "  export --format ics|html|md|txt [--from YYYY-MM-DD] [--to YYYY-MM-DD] OUT\n"
    "  import FILE.ics\n"
    "  backup\n"
    "  backups\n"
    "  restore FILE\n";

struct Context {
    QString programDir;
    QString databasePath;
    QTextStream& out;
    QTextStream& err;

    int Fail(int code, const QString& message) const
    {
        err << "dorvel-notes: " << message << Qt::endl;
        return code;
    }
    int BadUsage(const QString& message) const
    {
        err << "dorvel-notes: " << message << "\n" << Usage;
        err.flush();
        return ExitBadInput;
    }
    // Import and restore replace notes: never under a running program, whose
    // editor would store its own copy of the day over them.
    bool ProgramRuns() const { return SingleInstance(programDir).IsHeld(); }
};

// A day key from YYYY-MM-DD; empty when the text is not a date.
QString DayKeyOf(const QString& text)
{
    const QDate day = QDate::fromString(text, QStringLiteral("yyyy-MM-dd"));
    return day.isValid() && text.size() == 10 ? NoteStore::DayKey(day) : QString();
}

int Export(const Context& cx, QStringList args)
{
    QString format, from, to, out;
    while (!args.isEmpty()) {
        const QString arg = args.takeFirst();
        auto value = [&](QString& into) {
            if (args.isEmpty())
                return false;
            into = args.takeFirst();
            return true;
        };
        bool ok = true;
        if (arg == QLatin1String("--format"))
            ok = value(format);
        else if (arg == QLatin1String("--from"))
            ok = value(from) && !(from = DayKeyOf(from)).isEmpty();
        else if (arg == QLatin1String("--to"))
            ok = value(to) && !(to = DayKeyOf(to)).isEmpty();
        else if (arg.startsWith(QLatin1String("--")) || !out.isEmpty())
            ok = false;
        else
            out = arg;
        if (!ok)
            return cx.BadUsage(QStringLiteral("export: bad argument %1").arg(arg));
    }
    notes::ExportFormat f;
    if (!notes::ParseExportFormat(format, f))
        return cx.BadUsage(QStringLiteral("export: --format must be ics, html, md or txt"));
    if (out.isEmpty())
        return cx.BadUsage(QStringLiteral("export: no output file"));
    if (!from.isEmpty() && !to.isEmpty() && from > to)
        return cx.BadUsage(QStringLiteral("export: --from is after --to"));
    const notes::OwnConnection con(cx.databasePath, notes::OwnConnection::Mode::ReadOnly);
    if (!con.Ok())
        return cx.Fail(ExitFailed, QStringLiteral("cannot open %1: %2").arg(cx.databasePath, con.Error()));
    const notes::ExportResult r = notes::ExportNotes(con.Db(), f, from, to, out);
    if (!r.ok)
        return cx.Fail(ExitFailed, r.error);
    cx.err << QStringLiteral("%1 notes written to %2").arg(r.notes).arg(out) << Qt::endl;
    return ExitOk;
}

int Import(const Context& cx, const QStringList& args)
{
    if (args.size() != 1)
        return cx.BadUsage(QStringLiteral("import: one file expected"));
    const notes::IcsNotes read = notes::ReadIcsFile(args[0]);
    if (!read.ok)
        return cx.Fail(ExitBadInput, read.error);
    if (cx.ProgramRuns())
        return cx.Fail(ExitFailed, QStringLiteral("the calendar is running on %1: close it before importing").arg(cx.programDir));
    const QString connection = QStringLiteral("dorvel-notes-import");
    QString error;
    if (!notes::OpenNoteDatabase(cx.databasePath, connection, 5000, &error))
        return cx.Fail(ExitFailed, QStringLiteral("cannot open %1: %2").arg(cx.databasePath, error));
    notes::ImportResult r;
    {
        r = notes::ImportNotes(QSqlDatabase::database(connection, false), read.notes, QFileInfo(args[0]).fileName());
    }
    notes::CloseNoteDatabase(connection);
    cx.out << QStringLiteral("added %1, merged %2, unchanged %3, skipped %4")
                  .arg(r.added).arg(r.merged).arg(r.unchanged).arg(read.skipped)
           << Qt::endl;
    return r.ok ? ExitOk : cx.Fail(ExitFailed, r.error);
}

int Backup(const Context& cx, const QStringList& args)
{
    if (!args.isEmpty())
        return cx.BadUsage(QStringLiteral("backup takes no argument"));
    QString error;
    const QString path = notes::MakeBackup(cx.databasePath, platform::Now(), &error);
    if (path.isEmpty())
        return cx.Fail(ExitFailed, QStringLiteral("backup failed: %1").arg(error));
    cx.out << path << Qt::endl;
    return ExitOk;
}

int Backups(const Context& cx, const QStringList& args)
{
    if (!args.isEmpty())
        return cx.BadUsage(QStringLiteral("backups takes no argument"));
    QStringList damaged;
    for (const notes::BackupInfo& b : notes::GoodBackups(cx.databasePath, &damaged))
        cx.out << b.made.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")) << '\t' << b.notes << '\t' << b.path << '\n';
    cx.out.flush();
    for (const QString& path : damaged)
        cx.err << "dorvel-notes: damaged, not offered: " << path << '\n';
    cx.err.flush();
    return ExitOk;
}

int Restore(const Context& cx, const QStringList& args)
{
    if (args.size() != 1)
        return cx.BadUsage(QStringLiteral("restore: one backup file expected"));
    // A backup's name alone names the file in the backup folder.
    QString backup = args[0];
    if (!QFileInfo::exists(backup) && !backup.contains(QLatin1Char('/')))
        backup = notes::BackupFolder(cx.databasePath) + QLatin1Char('/') + backup;
    QString error;
    if (!notes::CheckBackup(backup, nullptr, &error))
        return cx.Fail(ExitBadInput, QStringLiteral("%1 cannot be restored: %2").arg(args[0], error));
    if (cx.ProgramRuns())
        return cx.Fail(ExitFailed, QStringLiteral("the calendar is running on %1: close it before restoring").arg(cx.programDir));
    const QString prepared = notes::PrepareRestore(cx.databasePath, backup, platform::Now(), &error);
    if (prepared.isEmpty() || !notes::CommitRestore(cx.databasePath, prepared, &error))
        return cx.Fail(ExitFailed, QStringLiteral("restore failed: %1").arg(error));
    cx.out << QStringLiteral("restored %1").arg(backup) << Qt::endl;
    return ExitOk;
}

using Command = std::function<int(const Context&, const QStringList&)>;

const std::map<QString, Command>& Commands()
{
    static const std::map<QString, Command> commands = {
        {QStringLiteral("export"), Export},
        {QStringLiteral("import"), Import},
        {QStringLiteral("backup"), Backup},
        {QStringLiteral("backups"), Backups},
        {QStringLiteral("restore"), Restore},
    };
    return commands;
}

} // namespace

int Run(const QStringList& arguments, const QString& programDir, QTextStream& out, QTextStream& err)
{
    QStringList args = arguments;
    Context cx{programDir, {}, out, err};
    if (args.size() >= 2 && args[0] == QLatin1String("--dir")) {
        cx.programDir = args[1];
        args = args.mid(2);
        if (!QFileInfo(cx.programDir).isDir())
            return cx.BadUsage(QStringLiteral("--dir: no such directory %1").arg(cx.programDir));
    }
    if (args.isEmpty())
        return cx.BadUsage(QStringLiteral("no command"));
    const auto it = Commands().find(args[0]);
    if (it == Commands().end())
        return cx.BadUsage(QStringLiteral("unknown command %1").arg(args[0]));
    cx.databasePath = platform::ResolveIn(cx.programDir, settings::NoteDatabase);
    return it->second(cx, args.mid(1));
}

} // namespace notes_cli
