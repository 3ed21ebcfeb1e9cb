#pragma once
// data\anniversaries.ini, the user's own dates (纪念日): UTF-8 lines such as
// "农历 08-06 妈妈生日" (lunar/anniversaries.h reads them). A line that cannot
// be read is skipped; a file larger than 1 MiB is left aside. The dialog
// changes the dates one by one and keeps every other line of the file (its
// comments, the lines it could not read) where it was.
//
// data\reminded.ini records the reminders shown: one line "YYYY-MM-DD KEY" per
// day and date reminded of on it, so that a restart does not show them again.

#include "lunar/anniversaries.h"

#include <QSet>
#include <QString>

#include <optional>
#include <string>
#include <vector>

namespace settings {

inline constexpr qsizetype MaxAnniversariesBytes = qsizetype(1) << 20;

// The dates of the file and the lines around them.
class AnniversaryList {
public:
    AnniversaryList() = default;
    explicit AnniversaryList(const QByteArray& text);

    int Count() const { return int(FItems.size()); }
    const lunar::Anniversary& At(int i) const { return FItems[size_t(i)]; }
    const std::vector<lunar::Anniversary>& Items() const { return FItems; }

    void Add(const lunar::Anniversary& a);
    void Replace(int i, const lunar::Anniversary& a);
    void Remove(int i);

    // The file's text: the lines read, with the changes made.
    QByteArray Text() const;

private:
    std::vector<std::string> FLines;
    std::vector<lunar::Anniversary> FItems;
    std::vector<size_t> FItemLines; // the line of each item
};

// The file read; nullopt when it exists but cannot be read or is larger than
// MaxAnniversariesBytes. A missing file is an empty list.
std::optional<AnniversaryList> ReadAnniversaryList(const QString& path);

// The dates of the file for the calendar; none when the file is left aside.
lunar::Anniversaries ReadAnniversaries(const QString& path);

// Writes the list through a temporary file renamed over the file. On failure
// returns false with the reason in `error`; the file stays as it was.
bool WriteAnniversaryList(const QString& path, const AnniversaryList& list, QString* error = nullptr);

// The reminders recorded ("YYYY-MM-DD KEY"), and the record rewritten with
// only the lines of the given days and after (older ones are of no more use).
QSet<QString> ReadReminded(const QString& path);
bool WriteReminded(const QString& path, const QSet<QString>& lines, const QString& fromDay, QString* error = nullptr);

} // namespace settings
