#include "wallpaper/atomic_file.h"

#include "wallpaper/picture_file.h"

#include <filesystem>
#include <system_error>
#include <thread>

#ifdef __linux__
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace wallpaper {

QByteArray ReadWholeFile(const QString& path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        ThrowError(ReadError(path, f.errorString()));
    QByteArray bytes = f.readAll();
    if (f.error() != QFileDevice::NoError)
        ThrowError(ReadError(path, f.errorString()));
    return bytes;
}

void WriteWholeFile(const QString& path, const QByteArray& bytes)
{
    // A temporary file beside the target, renamed over it once complete: a failed
    // write never leaves half a picture. No sync to disk: these files are made
    // again by the next action, and a sync costs more than the whole write.
    const QString part = path + QStringLiteral(".part");
    QFile f(part);
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate))
        ThrowError(WriteError(path, f.errorString()));
    const bool written = f.write(bytes) == bytes.size() && f.flush();
    CommitPart(f, part, path, written);
}

namespace {

#ifdef __linux__
// Freeing the storage of a replaced picture of several megabytes takes the file
// system a millisecond or two. A handle on the old file keeps it alive past the
// rename; closing that handle on a thread of its own frees it there.
int holdLargeFile(const QString& path)
{
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_CLOEXEC);
    struct stat st{};
    if (fd >= 0 && (::fstat(fd, &st) != 0 || st.st_size < 1024 * 1024)) {
        ::close(fd);
        return -1;
    }
    return fd;
}

void releaseInBackground(int fd)
{
    if (fd < 0)
        return;
    try {
        std::thread([fd] { ::close(fd); }).detach();
    } catch (const std::system_error&) {
        ::close(fd);
    }
}
#endif

} // namespace

void CommitPart(QFile& f, const QString& part, const QString& path, bool written)
{
    const QString why = f.errorString();
    f.close();
    std::error_code ec;
#ifdef __linux__
    const int old = written ? holdLargeFile(path) : -1;
#endif
    if (written)
        std::filesystem::rename(std::filesystem::path(part.toStdU16String()), std::filesystem::path(path.toStdU16String()), ec);
#ifdef __linux__
    releaseInBackground(old);
#endif
    if (!written || ec) {
        QFile::remove(part);
        ThrowError(WriteError(path, written ? QString::fromLocal8Bit(ec.message().c_str()) : why));
    }
}

} // namespace wallpaper
