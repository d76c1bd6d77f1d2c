/*
 * Gives the tests blocking process runs, small file and PNG helpers, and a reading of peak memory.
 * Failures come back as plain values, such as false, empty bytes or a ProcessResult left at its
 * defaults, so it is for the caller to check them.
 */
#include "TestSupport.h"

#include <QBuffer>
#include <QDateTime>
#include <QFile>
#include <QImage>
#include <QProcess>
#include <QStandardPaths>

namespace testsupport {

QString sourceDir() { return QStringLiteral(VELMORA_TESTS_SOURCE_DIR); }
QString binDir() { return QStringLiteral(VELMORA_TESTS_BIN_DIR); }

ProcessResult run(const QString &program, const QStringList &args, int timeoutMs,
                  const QString &workDir)
{
    ProcessResult r;
    QProcess p;
    if (!workDir.isEmpty())
        p.setWorkingDirectory(workDir);
    p.start(program, args);
    if (!p.waitForStarted(10000))
        return r;
    // A child that reads standard input gets end of file instead of waiting until the time limit.
    p.closeWriteChannel();
    // The early return leaves crashed false, so a kill made here is not mistaken for the program's
    // own crash. The second wait gives the child time to end before its output is read.
    if (!p.waitForFinished(timeoutMs)) {
        p.kill();
        p.waitForFinished(5000);
        r.out = p.readAllStandardOutput();
        r.err = p.readAllStandardError();
        r.timedOut = true;
        return r;
    }
    r.out = p.readAllStandardOutput();
    r.err = p.readAllStandardError();
    r.exitCode = p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
    r.crashed = p.exitStatus() == QProcess::CrashExit;
    return r;
}

bool haveProgram(const QString &name)
{
    return !QStandardPaths::findExecutable(name).isEmpty();
}

QByteArray pngUni(int largeur, int hauteur, const QColor &couleur)
{
    QImage image(largeur, hauteur, QImage::Format_RGB32);
    image.fill(couleur);
    QByteArray octets;
    QBuffer tampon(&octets);
    tampon.open(QIODevice::WriteOnly);
    image.save(&tampon, "PNG");
    return octets;
}

QByteArray readFile(const QString &path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return {};
    return f.readAll();
}

qint64 peakMemoryKiB()
{
    // A line such as "VmHWM:   5120 kB" loses its 6-character label, is trimmed, and its first
    // word gives 5120.
    for (const QByteArray &line : readFile(QStringLiteral("/proc/self/status")).split('\n'))
        if (line.startsWith("VmHWM:"))
            return line.mid(6).trimmed().split(' ').value(0).toLongLong();
    return 0;
}

bool writeFile(const QString &path, const QByteArray &bytes)
{
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return false;
    return f.write(bytes) == bytes.size();
}

bool overwriteLater(const QString &path, const QByteArray &bytes, int seconds)
{
    QFile f(path);
    // ReadWrite keeps the bytes beyond the new ones. The flush must come before the time is set,
    // or the later write would replace that time.
    if (!f.open(QIODevice::ReadWrite) || f.write(bytes) != bytes.size() || !f.flush())
        return false;
    return f.setFileTime(f.fileTime(QFileDevice::FileModificationTime).addSecs(seconds),
                         QFileDevice::FileModificationTime);
}

} // namespace testsupport
