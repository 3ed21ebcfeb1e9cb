#include "settings/background_list_file.h"

#include "settings/program_files.h"

#include "platform/gbk_text.h"

#include <QFileInfo>

#include <stdexcept>

namespace settings {

bool IsBareFileName(const QString& name)
{
    if (name.trimmed().isEmpty() || name == QLatin1String(".") || name == QLatin1String(".."))
        return false;
    for (const QChar c : name) {
        if (c == QLatin1Char('/') || c == QLatin1Char('\\') || c == QLatin1Char(':') || c.unicode() < 0x20)
            return false;
    }
    return true;
}

bool ReadBackgroundListFile(const QString& path, QStringList& lines)
{
    if (!QFileInfo::exists(path))
        return false;
    const auto read = platform::ReadGbkLines(path);
    if (!read)
        throw std::runtime_error(QStringLiteral("无法读取文件“%1”").arg(path).toStdString());
    lines.clear();
    for (qsizetype i = 0; i < read->size(); ++i) {
        const QString& line = read->at(i);
        // A line that was not valid GBK (it decodes with U+FFFD) could never be
        // written back, and every later write of the list would fail: it is
        // left out like an unsafe name.
        QByteArray gbk;
        if (IsBareFileName(line) && platform::EncodeGbk(line, gbk))
            lines.append(line);
        else if (i == 0)
            lines.append(DefaultBackground);
    }
    return true;
}

void WriteBackgroundListFile(const QString& path, const QString& current, const QStringList& entries)
{
    QStringList lines{current};
    lines += entries;
    QString error;
    if (!platform::WriteGbkLines(path, lines, &error))
        throw std::runtime_error(QStringLiteral("无法写入背景图片列表：%1").arg(error).toStdString());
}

void WriteDefaultBackgroundList(const QString& path)
{
    WriteBackgroundListFile(path, DefaultBackground, {DefaultBackground});
}

} // namespace settings
