#include "platform/file/AtomicFile.h"

#include <QSaveFile>

#include <cerrno>
#include <cstring>
#include <unistd.h>

namespace AtomicFile {

namespace {

Result failure(QSaveFile &file, QFileDevice::FileError fallback, const QString &why = {})
{
    Result r;
    r.error = file.error() != QFileDevice::NoError ? file.error() : fallback;
    r.errorString = !why.isEmpty() ? why : file.errorString();
    if (file.isOpen()) {
        file.cancelWriting();
        file.commit();  // discards the temporary file now
    }
    return r;
}

} // namespace

Result flushToDisk(QFileDevice &file)
{
    Result r;
    r.error = QFileDevice::WriteError;
    if (!file.isOpen()) {
        r.error = QFileDevice::OpenError;
        return r;
    }
    // The bytes still in Qt's buffer are written now, where a failure is seen (with the
    // system's words for it: Qt loses them when a write stops part way, on a disk filling up).
    const bool avant = file.error() != QFileDevice::NoError;
    errno = 0;
    if (avant || !file.flush() || file.error() != QFileDevice::NoError) {
        if (file.error() != QFileDevice::NoError)
            r.error = file.error();
        if (const auto *sauve = dynamic_cast<const SaveFile *>(&file); sauve && avant)
            r.errorString = sauve->failure();
        else
            r.errorString = !avant && errno != 0 ? QString::fromLocal8Bit(strerror(errno)) : file.errorString();
        return r;
    }
    // Space a file system only reserves when it writes back is checked by syncing (QSaveFile
    // syncs again in commit() but ignores the outcome there).
    const int fd = file.handle();
    if (fd >= 0 && ::fdatasync(fd) != 0 && errno != EINVAL && errno != EROFS) {
        r.errorString = QString::fromLocal8Bit(strerror(errno));
        return r;
    }
    // What is on the disk is what was written.
    if (file.size() != file.pos()) {
        r.errorString = file.errorString();
        return r;
    }
    r.ok = true;
    r.error = QFileDevice::NoError;
    return r;
}

Result commit(QSaveFile &file)
{
    if (!file.isOpen())
        return failure(file, QFileDevice::OpenError);
    const Result disque = flushToDisk(file);
    if (!disque)
        return failure(file, disque.error, disque.errorString);
    // Nothing writes the file any more; the rename keeps its identity, size and time.
    const FileStamp ecrit = FileStamp::ofDescriptor(file.handle());
    if (!file.commit()) {
        Result r;
        r.error = file.error() != QFileDevice::NoError ? file.error() : QFileDevice::RenameError;
        r.errorString = file.errorString();
        return r;
    }
    Result r;
    r.ok = true;
    r.written = ecrit;
    return r;
}

Result write(const QString &path, QByteArrayView bytes, std::optional<QFileDevice::Permissions> permissions)
{
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly)) {
        // Whatever Qt calls it (an existing file that is not writable is a WriteError there),
        // nothing could be created at that place.
        Result r;
        r.error = QFileDevice::OpenError;
        r.errorString = file.errorString();
        return r;
    }
    if (permissions && !file.setPermissions(*permissions))
        return failure(file, QFileDevice::PermissionsError);
    if (file.write(bytes.data(), bytes.size()) != bytes.size())
        return failure(file, QFileDevice::WriteError);
    return commit(file);
}

} // namespace AtomicFile
