/*
 * Takes stamps with stat or fstat, both filled in by one shared conversion; when the path is
 * empty, the descriptor negative or the call fails, the default stamp comes back.
 */
#include "platform/file/FileStamp.h"

#include <QFile>

#include <sys/stat.h>

namespace {

FileStamp fromStat(const struct stat &st)
{
    FileStamp s;
    s.exists = true;
    s.device = quint64(st.st_dev);
    s.inode = quint64(st.st_ino);
    s.size = qint64(st.st_size);
    // 2 s and 5 ns give 2000000005.
    s.modifiedNs = qint64(st.st_mtim.tv_sec) * 1000000000 + qint64(st.st_mtim.tv_nsec);
    return s;
}

} // namespace

FileStamp FileStamp::of(const QString &path)
{
    struct stat st {};
    if (path.isEmpty() || ::stat(QFile::encodeName(path).constData(), &st) != 0)
        return {};
    return fromStat(st);
}

FileStamp FileStamp::ofDescriptor(int fd)
{
    struct stat st {};
    if (fd < 0 || ::fstat(fd, &st) != 0)
        return {};
    return fromStat(st);
}
