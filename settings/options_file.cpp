/*
 * Edits a key=value options file line by line. OptionsText splits the text into lines without
 * their CR, and Value reads the first line whose key matches, ignoring case. SetValue rewrites
 * that line, drops later duplicates, or appends the line when the key is absent, so comments and
 * unknown lines survive. WriteOption reads the file, changes one key and writes the whole text
 * back atomically.
 */
#include "settings/options_file.h"

#include "settings/settings_files.h"

#include <QFile>
#include <QSaveFile>

namespace settings {

namespace {

constexpr qsizetype MaxOptionsBytes = qsizetype(1) << 20;

// The key of a "key=value" line; empty for a comment or a line without "=".
QString KeyOf(const QString& line)
{
    const QString trimmed = line.trimmed();
    if (trimmed.startsWith(u'#'))
        return {};
    const qsizetype eq = trimmed.indexOf(u'=');
    // eq is -1 without "=" and 0 for a line starting with "=", and neither has a key. The key is
    // trimmed, so " a = 1" gives "a".
    return eq <= 0 ? QString() : trimmed.left(eq).trimmed();
}

bool SameKey(const QString& a, const QString& b)
{
    // An empty key never matches, so comment lines and lines without "=" are never read or
    // replaced.
    return !a.isEmpty() && a.compare(b, Qt::CaseInsensitive) == 0;
}

} // namespace

OptionsText::OptionsText(const QString& text)
{
    FLines = text.split(u'\n');
    for (QString& line : FLines)
        if (line.endsWith(u'\r'))
            line.chop(1);
    if (!FLines.isEmpty() && FLines.last().isEmpty())
        FLines.removeLast(); // the line end of the last line
}

QString OptionsText::Value(const QString& key) const
{
    for (const QString& line : FLines)
        if (SameKey(KeyOf(line), key))
            return line.mid(line.indexOf(u'=') + 1).trimmed();
    return {};
}

void OptionsText::SetValue(const QString& key, const QString& value)
{
    const QString line = key + u'=' + value;
    bool set = false;
    for (qsizetype i = 0; i < FLines.size();) {
        if (!SameKey(KeyOf(FLines[i]), key)) {
            ++i;
        } else if (!set) {
            FLines[i++] = line;
            set = true;
        } else {
            FLines.removeAt(i);
        }
    }
    if (!set)
        FLines.append(line);
}

QString OptionsText::Text() const
{
    QString text;
    for (const QString& line : FLines)
        text += line + u'\n';
    return text;
}

OptionsText ReadOptionsFile(const QString& path)
{
    const std::optional<QByteArray> bytes = ReadHolidaysFile(path, MaxOptionsBytes);
    // A file that cannot be read gives empty options, so WriteOption would then write a file
    // holding just the one key.
    if (!bytes)
        return {};
    QByteArray text = *bytes;
    if (text.startsWith("\xEF\xBB\xBF"))
        text.remove(0, 3);
    return OptionsText(QString::fromUtf8(text));
}

bool WriteOption(const QString& path, const QString& key, const QString& value, QString* error)
{
    OptionsText options = ReadOptionsFile(path);
    options.SetValue(key, value);
    return WriteFileAtomically(path, options.Text().toUtf8(), error);
}

bool ReadWeekStartsMonday(const QString& path)
{
    return ReadOptionsFile(path).Value(WeekStartKey) == u"1";
}

bool WriteWeekStartsMonday(const QString& path, bool monday, QString* error)
{
    return WriteOption(path, WeekStartKey, monday ? QStringLiteral("1") : QStringLiteral("0"), error);
}

} // namespace settings
