#pragma once
// What tells whether a file changed since it was last seen: which file it is (device and
// inode: a file replaced whole by another program is another file), its size and the time of
// its last modification to the nanosecond. Two stamps of the same path are equal while nobody
// wrote the file in between.
//
//   const FileStamp lu = FileStamp::of(chemin);      // when the file is read
//   …
//   if (lu.isValid() && FileStamp::of(chemin).differsFrom(lu)) … // someone wrote it since
//
// Any thread.

#include <QString>
#include <QtGlobal>

struct FileStamp {
    bool exists = false;
    quint64 device = 0;
    quint64 inode = 0;
    qint64 size = 0;
    qint64 modifiedNs = 0;  // since the epoch

    // The file the path names now (a link is followed); exists is false when there is none.
    static FileStamp of(const QString &path);
    // The file open as that descriptor.
    static FileStamp ofDescriptor(int fd);

    // A stamp of a file that was there (not the default one, nor one of a missing file).
    bool isValid() const { return exists; }
    // True when this (a file seen now) is another file, or the same one written since `before`.
    // A file that is gone differs from none: nothing would be overwritten.
    bool differsFrom(const FileStamp &before) const
    {
        return exists && before.exists && !(*this == before);
    }
    bool operator==(const FileStamp &o) const
    {
        return exists == o.exists && device == o.device && inode == o.inode && size == o.size
               && modifiedNs == o.modifiedNs;
    }
};
