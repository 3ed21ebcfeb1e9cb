/*
 * Reads and writes the sync account as a small INI-style text file under the program directory.
 * Loading is strict: an oversized, non-UTF-8 or malformed file gives a default account, which has
 * sync off. Only keys inside a [sync] section count, and an address that is not an http or https
 * URL with a host is dropped. Saving writes all four keys under one [sync] header through
 * QSaveFile, so the file is replaced whole.
 */
#include "sync/sync_account.h"

#include "platform/program_dir.h"
#include "settings/program_files.h"

#include <QFile>
#include <QSaveFile>
#include <QStringDecoder>

namespace notesync {

namespace {

// A settings file of a few lines; anything longer is not ours.
constexpr qint64 MaxFileBytes = 64 * 1024;

const QLatin1String Section{"[sync]"};
const QLatin1String AddressKey{"address"};
const QLatin1String UserKey{"user"};
const QLatin1String CollectionKey{"collection"};
const QLatin1String InsecureKey{"allowInsecure"};

bool IsWebAddress(const QUrl& url)
{
    return url.isValid() && !url.host().isEmpty()
           && (url.scheme() == QLatin1String("https") || url.scheme() == QLatin1String("http"));
}

// A value fits on its line: no line break or other control character.
bool FitsOnALine(const QString& value)
{
    // Rejecting characters such as '\n', '\r' and '\t' keeps a value from splitting into a second
    // key line when the file is read back.
    for (const QChar c : value)
        if (c.category() == QChar::Other_Control)
            return false;
    return true;
}

} // namespace

QString SyncAccountPath(const QString& programDir)
{
    return platform::ResolveIn(programDir, settings::SyncFile);
}

SyncAccount LoadSyncAccount(const QString& programDir)
{
    QFile file(SyncAccountPath(programDir));
    // The size is checked before reading, and the read is capped at the same limit.
    if (!file.open(QIODevice::ReadOnly) || file.size() > MaxFileBytes)
        return {};
    QStringDecoder utf8(QStringDecoder::Utf8);
    const QString text = utf8(file.read(MaxFileBytes));
    // Invalid UTF-8 anywhere rejects the whole file rather than keeping part of it.
    if (utf8.hasError())
        return {};
    SyncAccount account;
    bool inSection = false;
    for (QString line : text.split(QLatin1Char('\n'))) {
        line = line.trimmed();
        if (line.isEmpty() || line.startsWith(QLatin1Char(';')) || line.startsWith(QLatin1Char('#')))
            continue;
        if (line.startsWith(QLatin1Char('['))) {
            // Any header line switches sections. The match ignores case, so "[SYNC]" counts, and
            // keys under any other header are skipped.
            inSection = line.compare(Section, Qt::CaseInsensitive) == 0;
            continue;
        }
        const qsizetype eq = line.indexOf(QLatin1Char('='));
        // A line with no '=' or starting with '=' rejects the whole file, even outside the [sync]
        // section.
        if (eq <= 0)
            return {}; // garbled: sync stays off rather than guess
        if (!inSection)
            continue;
        const QString key = line.left(eq).trimmed();
        const QString value = line.mid(eq + 1).trimmed();
        // Keys match case-sensitively. Unknown keys are ignored, and a repeated key keeps its last
        // value.
        if (key == AddressKey)
            account.serverUrl = QUrl(value, QUrl::StrictMode);
        else if (key == UserKey)
            account.user = value;
        else if (key == CollectionKey)
            account.collectionUrl = QUrl(value, QUrl::StrictMode);
        else if (key == InsecureKey)
            account.allowInsecure = value == QLatin1String("true") || value == QLatin1String("1");
    }
    // A cleared collection URL makes Enabled() false.
    if (!IsWebAddress(account.serverUrl))
        account.serverUrl.clear();
    if (!IsWebAddress(account.collectionUrl))
        account.collectionUrl.clear();
    return account;
}

bool SaveSyncAccount(const QString& programDir, const SyncAccount& account, QString* error)
{
    auto fail = [error](const QString& why) {
        if (error)
            *error = why;
        return false;
    };
    // Only the user name is checked, because it is written as typed while the URLs are written in
    // their fully encoded form.
    if (!FitsOnALine(account.user))
        return fail(QStringLiteral("用户名中有换行或控制字符"));
    const QString address = account.serverUrl.toString(QUrl::FullyEncoded);
    const QString collection = account.collectionUrl.toString(QUrl::FullyEncoded);
    QString text = Section + QLatin1Char('\n');
    text += AddressKey + QLatin1Char('=') + address + QLatin1Char('\n');
    text += UserKey + QLatin1Char('=') + account.user + QLatin1Char('\n');
    text += CollectionKey + QLatin1Char('=') + collection + QLatin1Char('\n');
    text += InsecureKey + QLatin1Char('=') + QLatin1String(account.allowInsecure ? "true" : "false") + QLatin1Char('\n');

    // Written whole or not at all: a crash leaves the old file.
    QSaveFile file(SyncAccountPath(programDir));
    if (!file.open(QIODevice::WriteOnly))
        return fail(file.errorString());
    const QByteArray bytes = text.toUtf8();
    // On a short write, commit is never reached and the temporary file is discarded. Either way
    // the old file stays in place.
    if (file.write(bytes) != bytes.size() || !file.commit())
        return fail(file.errorString());
    return true;
}

} // namespace notesync
