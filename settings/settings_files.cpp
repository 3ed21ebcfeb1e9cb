/*
 * Reads and writes the small settings files, where each line has a fixed meaning by position.
 * FormSize.ini and configSetBg.ini go through the GBK line helpers, and parseInt fills one field
 * per line, keeping the caller's default when a line is short or not an integer. The first line of
 * site.ini becomes a base address, which SitePageAddress checks and then joins with a page path.
 * holidays.ini is read raw up to a byte limit, and WriteFileAtomically replaces any file through
 * QSaveFile.
 */
#include "settings/settings_files.h"

#include "platform/gbk_text.h"
#include "platform/program_dir.h"
#include "settings/program_files.h"

#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QSize>
#include <QStringList>
#include <QUrl>

namespace settings {

namespace {
// Writes `out` only when the line exists and parses as an integer, so a missing or garbled line
// leaves the caller's value untouched; the return value only tells whether it parsed.
bool parseInt(const QStringList& lines, int index, int& out)
{
    if (index >= lines.size())
        return false;
    bool ok = false;
    const int v = lines[index].trimmed().toInt(&ok);
    if (ok)
        out = v;
    return ok;
}
} // namespace

FormSizeValues FormSizeValues::Defaults(const QSize& screen)
{
    FormSizeValues v;
    // Integer division truncates toward zero, as C++ does.
    v.Left = (screen.width() - 750) / 2;
    // The 30 comes off the screen height before centring the 500-high window. For example, a
    // 1920x1080 screen gives Left (1920-750)/2 = 585 and Top (1080-530)/2 = 275; a screen narrower
    // than 750 gives a negative Left.
    v.Top = (screen.height() - 30 - 500) / 2;
    return v;
}

bool ReadFormSize(const QString& path, const FormSizeValues& defaults, FormSizeValues& out)
{
    // A missing file returns false so the caller can tell it apart. A file that exists but cannot
    // be read still returns true, carrying `defaults` unchanged.
    if (!QFileInfo(path).isFile())
        return false;
    const auto lines = platform::ReadGbkLines(path);
    FormSizeValues v = defaults;
    if (lines) {
        parseInt(*lines, 0, v.NotePage);
        parseInt(*lines, 1, v.Width);
        parseInt(*lines, 2, v.Height);
        parseInt(*lines, 3, v.Left);
        parseInt(*lines, 4, v.Top);
    }
    out = v;
    return true;
}

bool WriteFormSize(const QString& path, const FormSizeValues& v)
{
    return platform::WriteGbkLines(path, {QString::number(v.NotePage), QString::number(v.Width),
                                          QString::number(v.Height), QString::number(v.Left),
                                          QString::number(v.Top)});
}

bool ReadAskBeforeApply(const QString& path, bool& ask)
{
    if (!QFileInfo(path).isFile())
        return false;
    const auto lines = platform::ReadGbkLines(path);
    int value = 1;
    if (lines)
        parseInt(*lines, 0, value);
    // An absent or unparsable first line keeps value 1, which reads as ask. Zero or any negative
    // number means do not ask.
    ask = value > 0;
    return true;
}

bool WriteAskBeforeApply(const QString& path, bool ask, QString* error)
{
    return platform::WriteGbkLines(path, {ask ? QStringLiteral("1") : QStringLiteral("0")}, error);
}

QString ReadSiteIni(const QString& path)
{
    const auto lines = platform::ReadGbkLines(path);
    if (!lines || lines->isEmpty())
        return {};
    return lines->first().trimmed();
}

QString ReadSiteBase()
{
    return ReadSiteIni(platform::ResolvePath(SiteFile));
}

QString SitePageAddress(const QString& base, const QString& page)
{
    QString text = base.trimmed();
    if (text.isEmpty())
        return {};
    if (!text.contains(u"://"))
        text.prepend(u"http://");
    const QUrl site(text, QUrl::StrictMode);
    const QString scheme = site.scheme().toLower();
    if (!site.isValid() || site.host().isEmpty() || (scheme != u"http" && scheme != u"https") || site.hasQuery()
        || site.hasFragment())
        return {};
    QString sitePath = site.path();
    while (sitePath.endsWith(u'/'))
        sitePath.chop(1);
    QUrl address = site;
    address.setPath(sitePath + page);
    return address.toString();
}

std::optional<QByteArray> ReadHolidaysFile(const QString& path, qsizetype maxBytes)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return std::nullopt;
    // One byte past the limit tells a file that is too large, whatever its size says.
    QByteArray text = file.read(qint64(maxBytes) + 1);
    // A read error is treated the same as a missing file, so a partial read is never parsed.
    if (text.size() > maxBytes || file.error() != QFileDevice::NoError)
        return std::nullopt;
    return text;
}

bool WriteFileAtomically(const QString& path, const QByteArray& bytes, QString* error)
{
    QSaveFile file(path);
    // commit() moves the temporary file over `path` only after every byte was written. A failed
    // open, a short write or a failed commit discards it, and errorString names the step that
    // failed.
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size() || !file.commit()) {
        if (error)
            *error = file.errorString();
        return false;
    }
    return true;
}

} // namespace settings
