#pragma once
// data\options.ini: the user's choices, UTF-8 lines "key=value" (blanks around
// either are ignored; "#" starts a comment line). A key the program does not
// know, a comment and a line it cannot read are kept as they are when the file
// is written again, so an older or newer program's settings survive.
//
//   WeekStart=1    the week starts on Monday; 0 or absent: on Sunday

#include <QString>
#include <QStringList>

namespace settings {

inline constexpr QLatin1String WeekStartKey{"WeekStart"};

// The lines of an options file, with the look-ups and the change of one value.
class OptionsText {
public:
    OptionsText() = default;
    explicit OptionsText(const QString& text);

    // The value of the first line with this key (keys compared without regard
    // to letter case), trimmed; a null string when there is none.
    QString Value(const QString& key) const;
    // Sets the value: the first line of the key gets it, later lines of the
    // same key go; a new key is added at the end. Every other line stays.
    void SetValue(const QString& key, const QString& value);
    QString Text() const;

private:
    QStringList FLines;
};

// The file's text; empty when it is missing, cannot be read or is larger than
// 1 MiB (then no setting of it is used, and a write starts afresh).
OptionsText ReadOptionsFile(const QString& path);

// Sets one value in the file, keeping its other lines, and writes it whole
// through a temporary file renamed over it. On failure returns false with the
// reason in `error`, and the file stays as it was.
bool WriteOption(const QString& path, const QString& key, const QString& value, QString* error = nullptr);

// WeekStart=1: the week starts on Monday. Anything else (0, absent, garbled):
// on Sunday.
bool ReadWeekStartsMonday(const QString& path);
bool WriteWeekStartsMonday(const QString& path, bool monday, QString* error = nullptr);

} // namespace settings
