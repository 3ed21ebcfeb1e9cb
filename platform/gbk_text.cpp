/*
 * Converts between Qt's UTF-16 strings and GBK or other charsets through iconv, and reads and
 * writes whole text files of GBK lines. DecodeCharset replaces each byte iconv rejects with U+FFFD
 * and goes on, while EncodeGbk fails on any character GBK lacks. WriteGbkLines relies on that to
 * refuse a whole file before it touches the disk.
 */
#include "platform/gbk_text.h"

#include <QFile>
#include <QSaveFile>

#include <cerrno>
#include <iconv.h>

namespace platform {

namespace {

// One iconv conversion descriptor, closed at scope exit.
class Iconv {
public:
    Iconv(const char* to, const char* from) : FHandle(iconv_open(to, from)) {}
    ~Iconv()
    {
        if (IsOpen())
            iconv_close(FHandle);
    }
    Iconv(const Iconv&) = delete;
    Iconv& operator=(const Iconv&) = delete;
    // iconv_open reports failure as (iconv_t)-1, so the destructor closes only a descriptor that
    // was opened.
    bool IsOpen() const { return FHandle != reinterpret_cast<iconv_t>(-1); }
    iconv_t Handle() const { return FHandle; }

private:
    iconv_t FHandle;
};

} // namespace

QString DecodeGbk(const QByteArray& bytes)
{
    return DecodeCharset(bytes, "GBK");
}

QString DecodeCharset(const QByteArray& bytes, const char* charset)
{
    Iconv cv("UTF-16LE", charset);
    // Without a converter for the charset, every byte maps straight to the same code point.
    if (!cv.IsOpen())
        return QString::fromLatin1(bytes);
    QString result;
    result.reserve(bytes.size());
    char* in = const_cast<char*>(bytes.constData());
    size_t inLeft = static_cast<size_t>(bytes.size());
    char buffer[4096];
    while (inLeft > 0) {
        char* out = buffer;
        size_t outLeft = sizeof buffer;
        const size_t rc = iconv(cv.Handle(), &in, &inLeft, &out, &outLeft);
        // Output converted before an error is kept; every two UTF-16LE bytes form one QChar.
        result.append(reinterpret_cast<const QChar*>(buffer), static_cast<qsizetype>((out - buffer) / 2));
        if (rc == static_cast<size_t>(-1)) {
            // E2BIG only means the buffer is full: the loop goes on with an emptied one.
            if (errno == E2BIG)
                continue;
            // EILSEQ or a truncated sequence at the end: mark the byte and go on.
            result.append(QChar::ReplacementCharacter);
            ++in;
            --inLeft;
            // Resets the converter's shift state so the next byte starts a fresh sequence.
            iconv(cv.Handle(), nullptr, nullptr, nullptr, nullptr);
        }
    }
    return result;
}

bool EncodeGbk(const QString& text, QByteArray& out)
{
    Iconv cv("GBK", "UTF-16LE");
    if (!cv.IsOpen())
        return false;
    QByteArray result;
    result.reserve(text.size() * 2);
    char* in = const_cast<char*>(reinterpret_cast<const char*>(text.utf16()));
    size_t inLeft = static_cast<size_t>(text.size()) * 2;
    char buffer[4096];
    while (inLeft > 0) {
        char* o = buffer;
        size_t outLeft = sizeof buffer;
        const size_t rc = iconv(cv.Handle(), &in, &inLeft, &o, &outLeft);
        result.append(buffer, o - buffer);
        if (rc == static_cast<size_t>(-1) && errno != E2BIG)
            return false;
    }
    // out changes only on success.
    out = result;
    return true;
}

std::optional<QStringList> ReadGbkLines(const QString& path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return std::nullopt;
    const QString text = DecodeGbk(f.readAll());
    if (f.error() != QFileDevice::NoError)
        return std::nullopt;
    QStringList lines;
    qsizetype start = 0;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text.at(i);
        if (c == QLatin1Char('\r') || c == QLatin1Char('\n')) {
            lines.append(text.mid(start, i - start));
            // CR, LF and CRLF each end one line: "a\r\nb\nc" gives a, b and c, and a final line
            // break adds no empty line.
            if (c == QLatin1Char('\r') && i + 1 < text.size() && text.at(i + 1) == QLatin1Char('\n'))
                ++i;
            start = i + 1;
        }
    }
    if (start < text.size())
        lines.append(text.mid(start));
    return lines;
}

bool WriteGbkLines(const QString& path, const QStringList& lines, QString* error)
{
    QByteArray bytes;
    for (const QString& line : lines) {
        QByteArray encoded;
        if (!EncodeGbk(line, encoded)) {
            if (error)
                *error = QStringLiteral("“%1”含有 GBK 无法表示的字符").arg(line);
            return false;
        }
        bytes += encoded;
        // Every line, the last included, ends with CRLF.
        bytes += "\r\n";
    }
    QSaveFile f(path);
    // A short write counts as failure; QSaveFile replaces the file only on commit.
    if (!f.open(QIODevice::WriteOnly) || f.write(bytes) != bytes.size() || !f.commit()) {
        if (error)
            *error = f.errorString();
        return false;
    }
    return true;
}

} // namespace platform
