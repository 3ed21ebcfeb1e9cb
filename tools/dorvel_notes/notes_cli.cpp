/*
 * Runs the dorvel-notes commands. Run takes an optional leading --dir and looks up the command
 * name in a static table. It resolves the note database inside the program directory and calls the
 * handler with the remaining arguments. Each handler checks its arguments before touching the
 * database, prints results to out and diagnostics to err, and returns ExitOk, ExitFailed or
 * ExitBadInput. Import and restore refuse to run while the calendar holds the program directory.
 * Sync either asks the running calendar to sync or takes a SyncLock and syncs itself.
 */
#include "tools/dorvel_notes/notes_cli.h"

#include "notes/note_backup.h"
#include "notes/note_connection.h"
#include "notes/note_database.h"
#include "notes/note_export.h"
#include "notes/note_import.h"
#include "notes/note_search.h"
#include "notes/note_store.h"
#include "platform/clock.h"
#include "platform/program_dir.h"
#include "platform/single_instance.h"
#include "settings/program_files.h"
#include "sync/caldav.h"
#include "sync/secret_store.h"
#include "sync/sync_account.h"
#include "sync/sync_engine.h"
#include "sync/sync_lock.h"
#include "sync/sync_setup.h"

#include <QDate>
#include <QFileInfo>

#include <functional>
#include <map>

#ifndef _WIN32
#include <fcntl.h>
#include <termios.h>
#include <unistd.h>
#endif

namespace notes_cli {

namespace {

// BadUsage appends this text to every usage error.
const char Usage[] =
    "usage: dorvel-notes [--dir DIR] COMMAND ...\n"
    "  search TEXT\n"
    "  export --format ics|html|md|txt [--from YYYY-MM-DD] [--to YYYY-MM-DD] OUT\n"
    "  import FILE.ics\n"
    "  backup\n"
    "  backups\n"
    "  restore FILE\n"
    "  sync --setup URL USER [--password-stdin] [--insecure]\n"
    "  sync [--password-stdin]\n";

// The state shared by every handler for one run. out and err refer to the caller's streams.
// databasePath is filled in by Run only after the command name is found.
struct Context {
    QString programDir;
    QString databasePath;
    QTextStream& out;
    QTextStream& err;

    // Returns the code it is given, so a handler can end with "return cx.Fail(...)". Qt::endl
    // flushes the message at once.
    int Fail(int code, const QString& message) const
    {
        err << "dorvel-notes: " << message << Qt::endl;
        return code;
    }
    // Prints the message, then the usage text, and always returns ExitBadInput.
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
    // Requires both a valid parse and exactly ten characters. "2024-02-30" fails the parse and
    // gives an empty key, which Export treats as a bad argument.
    return day.isValid() && text.size() == 10 ? NoteStore::DayKey(day) : QString();
}

// Reads options in any order. A repeated option replaces the earlier value. --from and --to are
// turned into day keys in place, and a missing value or a text that is not a date is a bad
// argument. Any unknown "--" word, or a second output name, is rejected.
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
    // The format is checked only after the loop, so a missing --format is reported as a bad
    // format.
    notes::ExportFormat f;
    if (!notes::ParseExportFormat(format, f))
        return cx.BadUsage(QStringLiteral("export: --format must be ics, html, md or txt"));
    if (out.isEmpty())
        return cx.BadUsage(QStringLiteral("export: no output file"));
    // Compares the two day keys as strings, and only when both bounds are given.
    if (!from.isEmpty() && !to.isEmpty() && from > to)
        return cx.BadUsage(QStringLiteral("export: --from is after --to"));
    // The read-only connection is opened only after every argument check, so bad usage never opens
    // the database.
    const notes::OwnConnection con(cx.databasePath, notes::OwnConnection::Mode::ReadOnly);
    if (!con.Ok())
        return cx.Fail(ExitFailed, QStringLiteral("cannot open %1: %2").arg(cx.databasePath, con.Error()));
    const notes::ExportResult r = notes::ExportNotes(con.Db(), f, from, to, out);
    if (!r.ok)
        return cx.Fail(ExitFailed, r.error);
    // The count goes to err, keeping out free of output from this command.
    cx.err << QStringLiteral("%1 notes written to %2").arg(r.notes).arg(out) << Qt::endl;
    return ExitOk;
}

int Import(const Context& cx, const QStringList& args)
{
    // Order: the file is parsed first, so a bad file is bad input (2) even while the calendar
    // runs. Then the running-program check (1), then the database.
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
        // The handle returned by database() lasts only for this statement, so no copy is left when
        // the connection is closed below.
        r = notes::ImportNotes(QSqlDatabase::database(connection, false), read.notes, QFileInfo(args[0]).fileName());
    }
    notes::CloseNoteDatabase(connection);
    // The counts are printed even when the import failed. "skipped" comes from reading the ICS
    // file, not from ImportNotes.
    cx.out << QStringLiteral("added %1, merged %2, unchanged %3, skipped %4")
                  .arg(r.added).arg(r.merged).arg(r.unchanged).arg(read.skipped)
           << Qt::endl;
    return r.ok ? ExitOk : cx.Fail(ExitFailed, r.error);
}

// One line per day whose note holds the text, newest first: the date, a tab,
// the line of the note around the match.
int Search(const Context& cx, const QStringList& args)
{
    // Text that is only whitespace counts as no text.
    if (args.size() != 1 || args[0].trimmed().isEmpty())
        return cx.BadUsage(QStringLiteral("search: one text expected"));
    const notes::OwnConnection con(cx.databasePath, notes::OwnConnection::Mode::ReadOnly);
    if (!con.Ok())
        return cx.Fail(ExitFailed, QStringLiteral("cannot open %1: %2").arg(cx.databasePath, con.Error()));
    const notes::SearchResult r = notes::SearchNotes(con.Db(), args[0]);
    if (!r.ok)
        return cx.Fail(ExitFailed, QStringLiteral("search failed: %1").arg(r.error));
    // The warning goes to err, and the hits are still printed below.
    if (r.damaged)
        cx.err << "dorvel-notes: the search index is damaged, so every note was read; "
                  "a search in the calendar (查找记事) builds it again" << Qt::endl;
    for (const notes::NoteHit& hit : r.hits)
        cx.out << hit.day.toString(QStringLiteral("yyyy-MM-dd")) << '\t' << hit.excerpt << '\n';
    cx.out.flush();
    return ExitOk;
}

int Backup(const Context& cx, const QStringList& args)
{
    if (!args.isEmpty())
        return cx.BadUsage(QStringLiteral("backup takes no argument"));
    QString error;
    // MakeBackup returns the new file's path, or an empty string with error set.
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
    // Prints one tab-separated line per good backup: time, note count, path. Damaged files go to
    // err afterwards. Finding damaged files does not change the exit status.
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
    // A name that is not an existing file and has no '/' is looked up in the backup folder. For
    // example, a bare "X" missing from the working directory becomes BackupFolder(db)/X. A file of
    // that name in the working directory takes precedence.
    if (!QFileInfo::exists(backup) && !backup.contains(QLatin1Char('/')))
        backup = notes::BackupFolder(cx.databasePath) + QLatin1Char('/') + backup;
    QString error;
    // The backup is checked before the running-program check, so a bad backup is bad input (2).
    // The message names the file as it was typed.
    if (!notes::CheckBackup(backup, nullptr, &error))
        return cx.Fail(ExitBadInput, QStringLiteral("%1 cannot be restored: %2").arg(args[0], error));
    if (cx.ProgramRuns())
        return cx.Fail(ExitFailed, QStringLiteral("the calendar is running on %1: close it before restoring").arg(cx.programDir));
    const QString prepared = notes::PrepareRestore(cx.databasePath, backup, platform::Now(), &error);
    // Restoring takes two steps: prepare, then commit. A failure in either reports the same kind
    // of error.
    if (prepared.isEmpty() || !notes::CommitRestore(cx.databasePath, prepared, &error))
        return cx.Fail(ExitFailed, QStringLiteral("restore failed: %1").arg(error));
    cx.out << QStringLiteral("restored %1").arg(backup) << Qt::endl;
    return ExitOk;
}

// ---- sync -------------------------------------------------------------------

#ifndef _WIN32
// A line typed on the terminal (not standard input, which may be a pipe),
// without echo when asked; false when there is no terminal.
bool AskTerminal(const QString& prompt, bool echo, QString& line)
{
    // Opens the terminal itself, not standard input. O_NOCTTY keeps it from becoming the
    // controlling terminal, and O_CLOEXEC keeps it out of child processes.
    const int fd = ::open("/dev/tty", O_RDWR | O_CLOEXEC | O_NOCTTY);
    if (fd < 0)
        return false;
    const QByteArray p = prompt.toLocal8Bit();
    [[maybe_unused]] ssize_t w = ::write(fd, p.constData(), size_t(p.size()));
    termios before{};
    // tcgetattr fails when the descriptor is not a terminal. Echo then stays as it is, and false
    // is returned even if a line was read.
    const bool isTerminal = ::tcgetattr(fd, &before) == 0;
    if (isTerminal && !echo) {
        termios quiet = before;
        // Only echo is turned off; line editing stays on.
        quiet.c_lflag &= ~tcflag_t(ECHO);
        ::tcsetattr(fd, TCSAFLUSH, &quiet);
    }
    QByteArray bytes;
    char c = 0;
    // Reads byte by byte up to a newline, end of input or an error. The newline is not stored.
    while (::read(fd, &c, 1) == 1 && c != '\n')
        bytes.append(c);
    if (isTerminal && !echo) {
        ::tcsetattr(fd, TCSAFLUSH, &before);
        w = ::write(fd, "\n", 1);
    }
    ::close(fd);
    line = QString::fromLocal8Bit(bytes);
    return isTerminal;
}
#else
// Without /dev/tty there is never a terminal. The password must then come from --password-stdin,
// and a large change is always refused.
bool AskTerminal(const QString&, bool, QString&)
{
    return false;
}
#endif

// The password: the first line of standard input, or typed on the terminal.
bool ReadPassword(bool fromStdin, const QString& user, QString& password)
{
    // Only the first line of standard input is read.
    if (fromStdin) {
        QTextStream in(stdin);
        password = in.readLine();
    } else if (!AskTerminal(QStringLiteral("password for %1: ").arg(user), false, password)) {
        return false;
    }
    // An empty password counts as none for both sources.
    return !password.isEmpty();
}

// Flags may come anywhere, and exactly two plain words (URL, user) are needed. Steps: password,
// discovery (described on err), choice of the collection, save the account, reset the sync state
// when the collection changed, then store the password.
int SyncSetup(const Context& cx, QStringList args)
{
    bool fromStdin = false, insecure = false;
    QStringList plain;
    for (const QString& arg : args) {
        if (arg == QLatin1String("--password-stdin"))
            fromStdin = true;
        else if (arg == QLatin1String("--insecure"))
            insecure = true;
        else if (arg.startsWith(QLatin1String("--")))
            return cx.BadUsage(QStringLiteral("sync: bad argument %1").arg(arg));
        else
            plain.append(arg);
    }
    if (plain.size() != 2)
        return cx.BadUsage(QStringLiteral("sync --setup: a URL and a user name expected"));
    const QUrl address = notesync::AddressOf(plain[0]);
    if (!address.isValid())
        return cx.BadUsage(QStringLiteral("sync --setup: %1 is not a web address").arg(plain[0]));
    const QString user = plain[1];
    QString password;
    if (!ReadPassword(fromStdin, user, password))
        return cx.BadUsage(QStringLiteral("sync --setup: no password (give it on standard input with --password-stdin)"));

    notesync::ConnectionPolicy policy;
    policy.allowInsecure = insecure;
    const notesync::Credentials credentials{user, password};
    const notesync::DiscoveryResult found = notesync::Discover(address, credentials, policy);
    cx.err << notesync::DescribeDiscovery(found, address) << Qt::endl;
    if (!found.result.Ok())
        return ExitFailed;
    QUrl collection;
    const QList<notesync::CollectionInfo> journals = notesync::JournalCollections(found, address);
    if (!journals.isEmpty()) {
        // When the server has journal collections, the first one is used. Only when it has none is
        // a new one made in the home set.
        collection = journals.first().url;
    } else if (!found.homeSet.isEmpty()) {
        const notesync::RemoteResult made = notesync::CreateJournalCollection(found.homeSet, notesync::NewCollectionName,
                                                                              credentials, policy, &collection);
        if (!made.Ok())
            return cx.Fail(ExitFailed, QStringLiteral("无法新建“%1”：%2").arg(notesync::NewCollectionName,
                                                                         made.message.isEmpty() ? notesync::DescribeStatus(made.status) : made.message));
        cx.err << QStringLiteral("已新建“%1”").arg(notesync::NewCollectionName) << Qt::endl;
    } else {
        // No journal collection and no home set: the discovery description printed above is the
        // only message.
        return ExitFailed;
    }

    // The old account is read before it is overwritten, so the old collection can be compared with
    // the new one.
    const notesync::SyncAccount before = notesync::LoadSyncAccount(cx.programDir);
    notesync::SyncAccount account;
    account.serverUrl = address;
    account.user = user;
    account.collectionUrl = collection;
    // The insecure flag is stored only when the chosen collection is neither secure nor loopback.
    // --insecure with an https collection stores false.
    account.allowInsecure = insecure && !notesync::IsSecureOrLoopback(collection);
    QString error;
    if (!notesync::SaveSyncAccount(cx.programDir, account, &error))
        return cx.Fail(ExitFailed, QStringLiteral("cannot write the sync settings: %1").arg(error));
    if (before.collectionUrl != collection) {
        // Another collection: what was synced with the old one says nothing about it.
        const notes::OwnConnection con(cx.databasePath, notes::OwnConnection::Mode::ReadWrite);
        if (!con.Ok() || !notesync::ForgetSyncState(con.Db(), &error))
            return cx.Fail(ExitFailed, QStringLiteral("cannot reset the sync state: %1").arg(con.Ok() ? error : con.Error()));
    }
    const auto secrets = notesync::MakeKeychainStore(30000);
    // The key is the user and the collection URL, the same key SyncOnce reads. A failed store only
    // warns, and setup still returns ExitOk.
    if (secrets->Write(notesync::SecretKey(user, collection.toString()), password, &error) != notesync::SecretStore::Status::Ok)
        cx.err << QStringLiteral("dorvel-notes: the desktop's secret store did not take the password (%1): "
                                 "give it to each sync with --password-stdin")
                      .arg(error)
               << Qt::endl;
    cx.out << QStringLiteral("sync set up with %1").arg(collection.toString()) << Qt::endl;
    return ExitOk;
}

int SyncOnce(const Context& cx, const QStringList& args)
{
    // Only --password-stdin is accepted. Order: account, the running calendar, the lock, the
    // password, the database, the remote, then the sync.
    bool fromStdin = false;
    for (const QString& arg : args) {
        if (arg == QLatin1String("--password-stdin"))
            fromStdin = true;
        else
            return cx.BadUsage(QStringLiteral("sync: bad argument %1").arg(arg));
    }
    const notesync::SyncAccount account = notesync::LoadSyncAccount(cx.programDir);
    if (!account.Enabled())
        return cx.Fail(ExitFailed, QStringLiteral("sync is not set up here: dorvel-notes sync --setup URL USER"));
    // Never two syncs on one database: the running program syncs for us.
    SingleInstance program(cx.programDir);
    // When the calendar holds the directory, this tool never syncs. Each answer returns, and only
    // Syncing counts as success.
    if (program.IsHeld()) {
        switch (program.AskToSync()) {
        case SingleInstance::SyncAnswer::Syncing:
            cx.out << QStringLiteral("the calendar is running on %1: it syncs now").arg(cx.programDir) << Qt::endl;
            return ExitOk;
        case SingleInstance::SyncAnswer::NotSyncing:
            return cx.Fail(ExitFailed, QStringLiteral("the calendar is running on %1 and cannot sync now (is its password set?)")
                                           .arg(cx.programDir));
        case SingleInstance::SyncAnswer::NoAnswer:
            return cx.Fail(ExitFailed, QStringLiteral("the calendar is running on %1 and did not answer: sync from it, or close it first")
                                           .arg(cx.programDir));
        }
    }
    // The lock object lives to the end of the function, across the whole sync.
    notesync::SyncLock lock(cx.databasePath);
    if (!lock.TryLock())
        return cx.Fail(ExitFailed, QStringLiteral("another sync of %1 is running").arg(cx.databasePath));

    QString password;
    if (fromStdin) {
        if (!ReadPassword(true, account.user, password))
            return cx.BadUsage(QStringLiteral("sync: no password on standard input"));
    } else {
        QString error;
        const auto secrets = notesync::MakeKeychainStore(30000);
        // The secret store is tried first, then the terminal. The command fails only when both
        // give nothing, and "not found" is shown when the store gave no error text.
        if (secrets->Read(notesync::SecretKey(account.user, account.collectionUrl.toString()), password, &error)
                != notesync::SecretStore::Status::Ok
            && !ReadPassword(false, account.user, password))
            return cx.Fail(ExitFailed, QStringLiteral("no password: the desktop's secret store has none (%1); use --password-stdin")
                                           .arg(error.isEmpty() ? QStringLiteral("not found") : error));
    }

    const notes::OwnConnection con(cx.databasePath, notes::OwnConnection::Mode::ReadWrite);
    if (!con.Ok())
        return cx.Fail(ExitFailed, QStringLiteral("cannot open %1: %2").arg(cx.databasePath, con.Error()));
    notesync::ConnectionPolicy policy;
    policy.allowInsecure = account.allowInsecure;
    const std::unique_ptr<notesync::RemoteJournal> remote =
        notesync::OpenCollection(account.collectionUrl, {account.user, password}, policy);
    notesync::SyncOptions options;
    // Asked before a large emptying or deletion. The answer is echoed, and only "y" or "Y" after
    // trimming goes on: " Y " agrees, "yes" refuses. With no terminal it prints why and refuses.
    options.confirmMassChange = [&cx](int affected, int held) {
        QString answer;
        const bool asked = AskTerminal(QStringLiteral("this sync would empty or delete %1 of the %2 notes here; go on? [y/N] ")
                                           .arg(affected)
                                           .arg(held),
                                       true, answer);
        if (!asked)
            cx.err << QStringLiteral("dorvel-notes: this sync would empty or delete %1 of the %2 notes here; "
                                     "stopped (run it on a terminal to confirm)")
                          .arg(affected)
                          .arg(held)
                   << Qt::endl;
        return asked && answer.trimmed().compare(QLatin1String("y"), Qt::CaseInsensitive) == 0;
    };
    const notesync::SyncReport r = notesync::RunSync(con.Db(), *remote, options);
    // The counts are printed for every outcome, before the exit status is chosen.
    cx.out << QStringLiteral("uploaded %1, downloaded %2, merged %3, deleted %4, emptied %5, conflicts %6")
                  .arg(r.uploaded).arg(r.downloaded).arg(r.merged).arg(r.deleted).arg(r.emptied).arg(r.conflicts)
           << Qt::endl;
    for (const QString& day : r.conflictDays)
        cx.out << QStringLiteral("conflict kept both texts: %1").arg(day) << '\n';
    cx.out.flush();
    // Each outcome except Done fails. Failed falls through to the line below, which uses the error
    // text or, when it is empty, describes the status.
    switch (r.outcome) {
    case notesync::SyncReport::Outcome::Done: return ExitOk;
    case notesync::SyncReport::Outcome::Stopped: return cx.Fail(ExitFailed, QStringLiteral("sync stopped: nothing was changed"));
    case notesync::SyncReport::Outcome::Cancelled: return cx.Fail(ExitFailed, QStringLiteral("sync cancelled"));
    case notesync::SyncReport::Outcome::Failed: break;
    }
    return cx.Fail(ExitFailed, QStringLiteral("sync failed: %1").arg(r.error.isEmpty() ? notesync::DescribeStatus(r.failure) : r.error));
}

int Sync(const Context& cx, const QStringList& args)
{
    // --setup counts only as the first word after "sync".
    if (!args.isEmpty() && args[0] == QLatin1String("--setup"))
        return SyncSetup(cx, args.mid(1));
    return SyncOnce(cx, args);
}

using Command = std::function<int(const Context&, const QStringList&)>;

const std::map<QString, Command>& Commands()
{
    // Built once on first use. Lookup is exact, so command names are case-sensitive.
    static const std::map<QString, Command> commands = {
        {QStringLiteral("search"), Search},
        {QStringLiteral("export"), Export},
        {QStringLiteral("import"), Import},
        {QStringLiteral("backup"), Backup},
        {QStringLiteral("backups"), Backups},
        {QStringLiteral("restore"), Restore},
        {QStringLiteral("sync"), Sync},
    };
    return commands;
}

} // namespace

int Run(const QStringList& arguments, const QString& programDir, QTextStream& out, QTextStream& err)
{
    QStringList args = arguments;
    Context cx{programDir, {}, out, err};
    // --dir is recognized only as the first word and needs a value. "--dir" alone is looked up as
    // a command and reported as unknown.
    if (args.size() >= 2 && args[0] == QLatin1String("--dir")) {
        cx.programDir = args[1];
        args = args.mid(2);
        // The directory is checked before the command, so a bad --dir is reported even when the
        // command is unknown.
        if (!QFileInfo(cx.programDir).isDir())
            return cx.BadUsage(QStringLiteral("--dir: no such directory %1").arg(cx.programDir));
    }
    if (args.isEmpty())
        return cx.BadUsage(QStringLiteral("no command"));
    const auto it = Commands().find(args[0]);
    if (it == Commands().end())
        return cx.BadUsage(QStringLiteral("unknown command %1").arg(args[0]));
    // The path is resolved only for a known command. For example, "--dir /x backup" resolves it
    // inside /x and calls Backup with no arguments.
    cx.databasePath = platform::ResolveIn(cx.programDir, settings::NoteDatabase);
    return it->second(cx, args.mid(1));
}

} // namespace notes_cli
