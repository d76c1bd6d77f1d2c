#pragma once
// Writing a file whole or not at all. A file is written through QSaveFile (a temporary file
// beside it, renamed over it at the end), and its bytes are checked to have reached the disk
// before the rename: the buffer flushed without error, the file synced without error, its size
// on disk the size written. On any failure the temporary file goes and the previous file stays
// exactly as it was; a process killed at any moment leaves either the previous file or the new
// one, never a mix.
//
// QSaveFile alone is not enough: Qt keeps small writes (up to 16 KiB) in its buffer and writes
// them inside commit() without reporting that write's failure, so on a full disk a small file
// would be replaced by an empty one while commit() says true.
//
//   const AtomicFile::Result r = AtomicFile::write(chemin, octets);
//   if (!r) … r.errorString …
//
//   QSaveFile f(chemin);                     // written in pieces by the caller
//   f.open(QIODevice::WriteOnly); f.write(a); f.write(b);
//   if (!AtomicFile::commit(f)) …           // checked, then renamed; cancelled on failure
//
// Any thread.

#include "platform/file/FileStamp.h"

#include <QByteArrayView>
#include <QFileDevice>
#include <QSaveFile>
#include <QString>

#include <cerrno>
#include <cstring>
#include <optional>

namespace AtomicFile {

// A QSaveFile written in many pieces that keeps the system's words for the first write that
// failed: QSaveFile refuses every write after a failure, and its error string no longer tells
// why (a full disk reads "Unknown error").
class SaveFile : public QSaveFile {
public:
    using QSaveFile::QSaveFile;
    // Why the first failed write failed; the file's error string when none failed.
    QString failure() const { return m_failure.isEmpty() ? errorString() : m_failure; }

protected:
    qint64 writeData(const char *data, qint64 len) override
    {
        // Qt loses the system's error when a write stops part way (the disk filled up in the
        // middle): it is read here, as the failing write left it.
        errno = 0;
        const qint64 written = QSaveFile::writeData(data, len);
        if (written < 0 && m_failure.isEmpty() && error() != QFileDevice::NoError)
            m_failure = errno != 0 ? QString::fromLocal8Bit(std::strerror(errno)) : errorString();
        return written;
    }

private:
    QString m_failure;
};

struct Result {
    bool ok = false;
    // What failed: OpenError when nothing could be created there (a missing or read-only
    // folder, a file that is not writable), WriteError when the bytes did not all reach the
    // disk (a full disk), …
    QFileDevice::FileError error = QFileDevice::NoError;
    QString errorString;                                  // the system's words for it
    // On success: the file as written (taken from the written file itself before it took
    // its place), to tell later whether another program wrote it since.
    FileStamp written;
    explicit operator bool() const { return ok; }
};

// Owner-only permissions, for what the user keeps private (folders add ExeOwner).
inline constexpr QFileDevice::Permissions Private = QFileDevice::ReadOwner | QFileDevice::WriteOwner;

// Replaces the file at path by bytes, or leaves it as it was. permissions: those of the new
// file (by default a new file gets the usual ones and an existing file keeps its own).
Result write(const QString &path, QByteArrayView bytes,
             std::optional<QFileDevice::Permissions> permissions = std::nullopt);

// Ends a QSaveFile the caller opened and wrote: checks that every byte reached the disk, then
// commits. On failure the writing is cancelled (the previous file stays) and the result says why.
Result commit(QSaveFile &file);

// The check alone, for a file whose commit belongs to someone else (QSettings writing through
// its own QSaveFile): Qt's buffer flushed, the file synced, its size on disk what was written.
Result flushToDisk(QFileDevice &file);

} // namespace AtomicFile
