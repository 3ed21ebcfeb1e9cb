/*
 * Keeps the anniversaries file editable without losing the lines it cannot parse. AnniversaryList
 * holds every line as text, plus the parsed items and, for each item, the index of its line. Add,
 * Replace and Remove thus change one line, and Text() writes all the others back unchanged. The
 * reminded record is a plain set of trimmed lines, sorted and pruned by day when it is written.
 */
#include "settings/anniversaries_file.h"

#include "lunar/user_text.h"
#include "settings/settings_files.h"

#include <QFileInfo>

#include <algorithm>

namespace settings {

AnniversaryList::AnniversaryList(const QByteArray& bytes)
{
    std::string_view text = lunar::WithoutByteOrderMark(std::string_view(bytes.constData(), size_t(bytes.size())));
    while (!text.empty()) {
        const std::string_view line = lunar::TakeLine(text);
        lunar::Anniversary a;
        if (lunar::ParseAnniversaryLine(line, a) == lunar::AnniversaryLineKind::Item) {
            FItems.push_back(std::move(a));
            // Recorded before the line is appended, FLines.size() is exactly the index that line
            // takes.
            FItemLines.push_back(FLines.size());
        }
        FLines.emplace_back(line);
    }
}

void AnniversaryList::Add(const lunar::Anniversary& a)
{
    FItems.push_back(a);
    FItemLines.push_back(FLines.size());
    FLines.push_back(lunar::AnniversaryLine(a));
}

void AnniversaryList::Replace(int i, const lunar::Anniversary& a)
{
    FItems[size_t(i)] = a;
    FLines[FItemLines[size_t(i)]] = lunar::AnniversaryLine(a);
}

void AnniversaryList::Remove(int i)
{
    const size_t line = FItemLines[size_t(i)];
    FLines.erase(FLines.begin() + std::ptrdiff_t(line));
    FItems.erase(FItems.begin() + i);
    FItemLines.erase(FItemLines.begin() + i);
    for (size_t& l : FItemLines)
        if (l > line)
            --l;
}

QByteArray AnniversaryList::Text() const
{
    QByteArray text;
    for (const std::string& line : FLines)
        text.append(line.data(), qsizetype(line.size())).append('\n');
    return text;
}

std::optional<AnniversaryList> ReadAnniversaryList(const QString& path)
{
    if (!QFileInfo::exists(path))
        return AnniversaryList();
    const std::optional<QByteArray> text = ReadHolidaysFile(path, MaxAnniversariesBytes);
    if (!text)
        return std::nullopt;
    return AnniversaryList(*text);
}

lunar::Anniversaries ReadAnniversaries(const QString& path)
{
    const std::optional<AnniversaryList> list = ReadAnniversaryList(path);
    return list ? lunar::Anniversaries(list->Items()) : lunar::Anniversaries();
}

bool WriteAnniversaryList(const QString& path, const AnniversaryList& list, QString* error)
{
    return WriteFileAtomically(path, list.Text(), error);
}

QSet<QString> ReadReminded(const QString& path)
{
    QSet<QString> lines;
    const std::optional<QByteArray> text = ReadHolidaysFile(path, MaxAnniversariesBytes);
    if (!text)
        return lines;
    for (const QByteArray& line : text->split('\n'))
        if (const QString trimmed = QString::fromUtf8(line).trimmed(); !trimmed.isEmpty())
            lines.insert(trimmed);
    return lines;
}

bool WriteReminded(const QString& path, const QSet<QString>& lines, const QString& fromDay, QString* error)
{
    QStringList kept;
    for (const QString& line : lines)
        if (line.left(10) >= fromDay) // YYYY-MM-DD sorts as the days do
            kept.append(line);
    // Sorted because QSet gives no stable order: the same set always writes the same file, with
    // the days in order.
    kept.sort();
    QByteArray text;
    for (const QString& line : kept)
        text += line.toUtf8() + '\n';
    return WriteFileAtomically(path, text, error);
}

} // namespace settings
