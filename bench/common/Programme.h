// Running another program from a benchmark: its wall time and peak resident size, and the page
// count of a PDF it wrote.
#pragma once

#include "bench/common/Mesure.h"

#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QString>
#include <QStringList>

#include <algorithm>
#include <fcntl.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

extern char **environ;

namespace Programme {

struct Execution {
    bool ok = false;
    double ms = 0;
    double maxRssMb = 0;  // the child's own peak resident size (the largest of its processes)
};

// Runs a program to its end with its output thrown away; the wall time and the peak resident
// size come from its own wait4.
inline Execution executer(const QString &programme, const QStringList &arguments)
{
    std::vector<QByteArray> octets;
    octets.push_back(QFile::encodeName(programme));
    for (const QString &a : arguments)
        octets.push_back(a.toUtf8());
    std::vector<char *> argv;
    for (QByteArray &b : octets)
        argv.push_back(b.data());
    argv.push_back(nullptr);

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    Execution e;
    QElapsedTimer t;
    t.start();
    pid_t pid = 0;
    const int erreur = posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    if (erreur != 0)
        return e;
    int statut = 0;
    rusage usage{};
    if (wait4(pid, &statut, 0, &usage) != pid)
        return e;
    e.ms = double(t.nsecsElapsed()) / 1e6;
    e.maxRssMb = double(usage.ru_maxrss) / 1024.0;  // kilobytes on Linux
    e.ok = WIFEXITED(statut) && WEXITSTATUS(statut) == 0;
    return e;
}

// The page count of a PDF through pdfinfo; 0 when unknown.
inline int pagesPdf(const QString &fichier)
{
    const QString pdfinfo = QStandardPaths::findExecutable(QStringLiteral("pdfinfo"));
    if (pdfinfo.isEmpty())
        return 0;
    QProcess p;
    p.start(pdfinfo, {fichier});
    if (!p.waitForFinished(60000))
        return 0;
    for (const QByteArray &ligne : p.readAllStandardOutput().split('\n'))
        if (ligne.startsWith("Pages:"))
            return ligne.mid(6).trimmed().toInt();
    return 0;
}

// One side of a comparison: a program and its arguments, run again and again; the times of its
// runs and the largest peak among them.
struct Cote {
    QString programme;
    QStringList arguments;
    std::vector<double> ms;
    double picMb = 0;
    bool lancer()
    {
        const Execution e = executer(programme, arguments);
        if (!e.ok)
            return false;
        ms.push_back(e.ms);
        picMb = std::max(picMb, e.maxRssMb);
        return true;
    }
    double mediane() const { return Mesure::mediane(ms); }
};

} // namespace Programme
