/*
 * Reads and writes the XDG autostart entry. SetAutostartEnabled writes it with AutostartExecValue
 * quoting the path, and IsAutostartEnabled reads it back through UnescapeValue and ExecProgram,
 * which undo that quoting in reverse order. The two sides must stay in step, since the enabled
 * state is judged by comparing the unquoted Exec program with the executable's absolute path.
 */
#include "platform/autostart.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QStandardPaths>
#include <QStringList>

namespace platform {

namespace {

// Undoes the escapes of a desktop entry's string value (\s \n \t \r \\).
QString UnescapeValue(const QString& value)
{
    QString out;
    out.reserve(value.size());
    for (qsizetype i = 0; i < value.size(); ++i) {
        const QChar c = value[i];
        // A lone trailing backslash is kept as it is.
        if (c != QLatin1Char('\\') || i + 1 == value.size()) {
            out += c;
            continue;
        }
        const QChar next = value[++i];
        switch (next.unicode()) {
        case 's': out += QLatin1Char(' '); break;
        case 'n': out += QLatin1Char('\n'); break;
        case 't': out += QLatin1Char('\t'); break;
        case 'r': out += QLatin1Char('\r'); break;
        case '\\': out += QLatin1Char('\\'); break;
        // Unknown escapes such as \$ keep their backslash, so ExecProgram's quote handling can
        // still strip it.
        default: out += QLatin1Char('\\'); out += next; break; // kept for the quoting level
        }
    }
    return out;
}

// The program of an Exec command line (its first argument), quotes and
// escapes taken away and "%%" turned back into "%".
QString ExecProgram(const QString& exec)
{
    const QString line = UnescapeValue(exec).trimmed();
    QString program;
    if (line.startsWith(QLatin1Char('"'))) {
        for (qsizetype i = 1; i < line.size(); ++i) {
            const QChar c = line[i];
            if (c == QLatin1Char('"'))
                break;
            if (c == QLatin1Char('\\') && i + 1 < line.size())
                program += line[++i];
            else
                program += c;
        }
    } else {
        // Unquoted, the program ends at the first space.
        program = line.section(QLatin1Char(' '), 0, 0);
    }
    // %% is turned back into % only after the quotes and escapes are gone, matching the order in
    // which AutostartExecValue applied them.
    return program.replace(QStringLiteral("%%"), QStringLiteral("%"));
}

bool IsTrue(const QString& value)
{
    return value.trimmed().compare(QLatin1String("true"), Qt::CaseInsensitive) == 0;
}

} // namespace

QString AutostartEntryPath()
{
    return QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation) +
           QStringLiteral("/autostart/dorvel-calendar.desktop");
}

QString AutostartExecValue(const QString& executable)
{
    // Inside double quotes '"', '`', '$' and '\' take a backslash; the value's
    // own escaping then doubles every backslash. A '%' is written "%%".
    QString quoted;
    for (const QChar c : executable) {
        switch (c.unicode()) {
        // Example: /opt/a$b becomes "/opt/a\\$b"; reading it back, UnescapeValue leaves
        // "/opt/a\$b" and ExecProgram yields /opt/a$b.
        case '"': quoted += QStringLiteral("\\\\\""); break;
        case '`': quoted += QStringLiteral("\\\\`"); break;
        case '$': quoted += QStringLiteral("\\\\$"); break;
        // A backslash becomes four: the value's unescaping halves them to two, and the quote
        // handling halves them to one.
        case '\\': quoted += QStringLiteral("\\\\\\\\"); break;
        case '%': quoted += QStringLiteral("%%"); break;
        default: quoted += c; break;
        }
    }
    return QLatin1Char('"') + quoted + QLatin1Char('"');
}

bool IsAutostartEnabled(const QString& executable)
{
    QFile file(AutostartEntryPath());
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text))
        return false;
    bool inEntry = false;
    QString exec;
    bool hidden = false;
    bool switchedOff = false;
    // Later keys override earlier ones; only lines in the [Desktop Entry] group count, and
    // comments or lines without = are skipped.
    while (!file.atEnd()) {
        const QString line = QString::fromUtf8(file.readLine()).trimmed();
        if (line.startsWith(QLatin1Char('['))) {
            inEntry = line == QLatin1String("[Desktop Entry]");
            continue;
        }
        if (!inEntry || line.startsWith(QLatin1Char('#')))
            continue;
        const qsizetype eq = line.indexOf(QLatin1Char('='));
        if (eq < 0)
            continue;
        const QString key = line.left(eq).trimmed();
        const QString value = line.mid(eq + 1).trimmed();
        if (key == QLatin1String("Exec"))
            exec = value;
        else if (key == QLatin1String("Hidden"))
            hidden = IsTrue(value);
        else if (key == QLatin1String("X-GNOME-Autostart-enabled"))
            switchedOff = !IsTrue(value);
    }
    // Both sides go through absoluteFilePath, so a relative program in Exec is resolved against
    // the current directory.
    return !hidden && !switchedOff && !exec.isEmpty() &&
           QFileInfo(ExecProgram(exec)).absoluteFilePath() == QFileInfo(executable).absoluteFilePath();
}

bool SetAutostartEnabled(bool enabled, const QString& executable, QString* error)
{
    const QString path = AutostartEntryPath();
    const auto fail = [&](const QString& message) {
        if (error)
            *error = message;
        return false;
    };
    if (!enabled) {
        // A missing entry already means disabled, so only a failed removal is an error.
        if (QFile::exists(path) && !QFile::remove(path))
            return fail(QStringLiteral("无法删除开机启动项：%1").arg(QDir::toNativeSeparators(path)));
        return true;
    }
    // Control characters are refused because the entry is line-based: a newline in the path would
    // end the Exec line and start another key.
    for (const QChar c : executable)
        if (c.unicode() < 0x20 || c.unicode() == 0x7F)
            return fail(QStringLiteral("程序所在的路径含有控制字符，无法设为开机启动：%1").arg(executable));
    if (!QDir().mkpath(QFileInfo(path).absolutePath()))
        return fail(QStringLiteral("无法创建文件夹：%1").arg(QDir::toNativeSeparators(QFileInfo(path).absolutePath())));
    const QString entry = QStringLiteral("[Desktop Entry]\n"
                                         "Type=Application\n"
                                         "Name=Dorvel桌面日历\n"
                                         "Comment=带农历、节气和每日记事的桌面日历\n"
                                         "Exec=%1\n"
                                         "Icon=dorvel-calendar\n"
                                         "Terminal=false\n"
                                         "X-GNOME-Autostart-enabled=true\n")
                              .arg(AutostartExecValue(executable));
    // QSaveFile writes to a temporary file and replaces the entry only on commit, so a failed
    // write leaves the previous entry in place.
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(entry.toUtf8()) < 0 || !file.commit())
        return fail(QStringLiteral("无法写入开机启动项：%1").arg(QDir::toNativeSeparators(path)));
    return true;
}

} // namespace platform
