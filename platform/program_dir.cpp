/*
 * Locates files beside the program. ProgramDir gives the executable's folder, or a folder set by
 * SetProgramDirOverride, always ending in '/'. ResolvePath joins a relative path onto it through
 * ResolveIn, which matches each segment against the disk without regard to letter case. The
 * override is one function-local string that both functions share.
 */
#include "platform/program_dir.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>

namespace platform {

namespace {
// An empty string means no override is set.
QString& OverrideDir()
{
    static QString dir;
    return dir;
}

QString WithSlash(QString dir)
{
    // An empty dir becomes "/".
    if (!dir.endsWith(QLatin1Char('/')))
        dir += QLatin1Char('/');
    return dir;
}
} // namespace

QString ProgramDir()
{
    if (!OverrideDir().isEmpty())
        return OverrideDir();
    return WithSlash(QCoreApplication::applicationDirPath());
}

void SetProgramDirOverride(const QString& dir)
{
    // cleanPath runs before the slash is added because it drops trailing slashes and "." segments,
    // so "/srv/notes/./" is stored as "/srv/notes/".
    OverrideDir() = dir.isEmpty() ? QString() : WithSlash(QDir::cleanPath(dir));
}

QString ResolveIn(const QString& base, const QString& relative)
{
    QString rel = relative;
    rel.replace(QLatin1Char('\\'), QLatin1Char('/'));
    const bool trailing = rel.endsWith(QLatin1Char('/'));
    // Backslashes count as separators and empty segments are dropped, so "a\\b", "/a/b" and "a//b"
    // all land under base as a/b.
    const QStringList parts = rel.split(QLatin1Char('/'), Qt::SkipEmptyParts);

    QString path = WithSlash(base);
    bool existing = QFileInfo(path).isDir();
    for (int i = 0; i < parts.size(); ++i) {
        const QString& part = parts[i];
        QString chosen = part;
        // "." and "..", and every part after the first missing one, are used as written.
        if (existing && part != QLatin1String(".") && part != QLatin1String("..")) {
            QDir dir(path);
            if (!dir.exists(part)) {
                // QDir::entryList sorts by name, so the first match is the first in sorted order.
                const QStringList entries = dir.entryList(QDir::AllEntries | QDir::Hidden | QDir::System
                                                              | QDir::NoDotAndDotDot,
                                                          QDir::Name);
                chosen.clear();
                for (const QString& e : entries) {
                    // For example, base "/opt/app/" and "Data\\notes.txt", with "data/Notes.TXT"
                    // on disk, give "/opt/app/data/Notes.TXT".
                    if (e.compare(part, Qt::CaseInsensitive) == 0) {
                        chosen = e;
                        break;
                    }
                }
                if (chosen.isEmpty()) {
                    chosen = part;
                    // With no match the part keeps its spelling and later parts are not looked up,
                    // since no folder below it can be listed.
                    existing = false;
                }
            }
        }
        path += chosen;
        const bool last = i == parts.size() - 1;
        // Parts are joined by '/'. The last one gets a slash only when the input ended in one, and
        // an empty relative path returns base with its slash.
        if (!last || trailing)
            path += QLatin1Char('/');
        if (existing && !last)
            existing = QFileInfo(path).isDir();
    }
    return path;
}

QString ResolvePath(const QString& relative)
{
    return ResolveIn(ProgramDir(), relative);
}

} // namespace platform
