#pragma once
// Small helpers shared by the tests.
#include <QByteArray>
#include <QColor>
#include <QString>
#include <QStringList>

namespace testsupport {

// Folder of the source tree and of the build's executables.
QString sourceDir();
QString binDir();

// Runs a program with arguments (no shell), waits at most timeoutMs.
// Returns the exit code, or -1 when it could not start or timed out.
struct ProcessResult {
    int exitCode = -1;
    QByteArray out;
    QByteArray err;
    bool crashed = false;  // ended by a signal (exitCode -1)
    bool timedOut = false; // killed at the time limit (exitCode -1)
};
ProcessResult run(const QString &program, const QStringList &args,
                  int timeoutMs = 120000, const QString &workDir = QString());

// True when an executable of that name is on PATH.
bool haveProgram(const QString &name);

QByteArray readFile(const QString &path);

// The PNG bytes of a picture of one colour.
QByteArray pngUni(int largeur, int hauteur, const QColor &couleur);

// The most memory this process has held so far (its resident high-water mark), in KiB; 0 when
// unknown. Each test runs in a process of its own: what a test adds to it is its own.
qint64 peakMemoryKiB();
bool writeFile(const QString &path, const QByteArray &bytes);
// Writes bytes over the start of an existing file (the same file, its size kept when they are
// no longer than it), then sets its modification time `seconds` later than it was: a change
// by another program that only the file's time tells.
bool overwriteLater(const QString &path, const QByteArray &bytes, int seconds);

} // namespace testsupport
