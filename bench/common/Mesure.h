// Timing shared by the benchmarks: the sides of a comparison run in turn (first, second,
// …, first, second, …) so that a change in the machine's load falls on all of them alike,
// and each side is reported by the median of its runs.
#pragma once

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QString>
#include <QStringList>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <functional>
#include <unistd.h>
#include <vector>

namespace Mesure {

// The app started by a benchmark keeps its settings, data, caches and state in dossier, away from
// the user's, and draws offscreen. Call before the QApplication is made.
inline void isolerApp(const QDir &dossier)
{
    for (const char *v : {"XDG_CONFIG_HOME", "XDG_DATA_HOME", "XDG_CACHE_HOME", "XDG_STATE_HOME"})
        qputenv(v, QFile::encodeName(dossier.filePath(QString::fromLatin1(v))));
    qputenv("QT_QPA_PLATFORM", "offscreen");
}

// The machine's load average over the last minute (/proc/loadavg), or -1.
inline double chargeMoyenne()
{
    double charge = -1;
    if (FILE *f = std::fopen("/proc/loadavg", "r")) {
        if (std::fscanf(f, "%lf", &charge) != 1)
            charge = -1;
        std::fclose(f);
    }
    return charge;
}

// Prints the machine's load as "load_average_<quand>: value" beside its processors
// ("cores: n", once, with the first): figures taken under load are read with it.
inline void imprimerCharge(const char *quand)
{
    static bool coeurs = false;
    if (!coeurs) {
        std::printf("cores: %ld\n", sysconf(_SC_NPROCESSORS_ONLN));
        coeurs = true;
    }
    std::printf("load_average_%s: %.2f\n", quand, chargeMoyenne());
    std::fflush(stdout);
}

// Median of the values (0 when there are none).
inline double mediane(std::vector<double> v)
{
    if (v.empty())
        return 0;
    std::sort(v.begin(), v.end());
    const size_t m = v.size() / 2;
    return v.size() % 2 ? v[m] : (v[m - 1] + v[m]) / 2;
}

// The q-quantile of the values (nearest rank: the smallest value with at least q of them at
// or below it; 0 when there are none).
inline double quantile(std::vector<double> v, double q)
{
    if (v.empty())
        return 0;
    std::sort(v.begin(), v.end());
    const size_t i = std::min(v.size() - 1, size_t(std::ceil(q * double(v.size()))) - (q > 0 ? 1 : 0));
    return v[i];
}

// This process's resident size now (not its peak), in MiB.
inline double residentMb()
{
    long pages = 0, resident = 0;
    if (FILE *f = std::fopen("/proc/self/statm", "r")) {
        if (std::fscanf(f, "%ld %ld", &pages, &resident) != 2)
            resident = 0;
        std::fclose(f);
    }
    return double(resident) * double(sysconf(_SC_PAGESIZE)) / (1024.0 * 1024.0);
}

// Wall time of one call in milliseconds, or -1 when the call says it failed.
inline double duree(const std::function<bool()> &travail)
{
    QElapsedTimer t;
    t.start();
    if (!travail())
        return -1;
    return double(t.nsecsElapsed()) / 1e6;
}

// Wall time of one run of a program (its output thrown away) in milliseconds, or -1
// when it cannot start, crashes or exits with a non-zero status.
inline double dureeProgramme(const QString &programme, const QStringList &arguments)
{
    return duree([&] {
        QProcess p;
        p.setStandardOutputFile(QProcess::nullDevice());
        p.setStandardErrorFile(QProcess::nullDevice());
        p.start(programme, arguments);
        return p.waitForFinished(600000) && p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0;
    });
}

// Runs every side `fois` times, in turn, after one unmeasured warm-up run of each, and
// gives the median time of each side in milliseconds (-1 for a side that failed once).
inline std::vector<double> medianesAlternees(const std::vector<std::function<double()>> &cotes, int fois)
{
    std::vector<std::vector<double>> temps(cotes.size());
    std::vector<bool> echec(cotes.size(), false);
    for (size_t c = 0; c < cotes.size(); ++c)
        echec[c] = cotes[c]() < 0;
    for (int i = 0; i < fois; ++i) {
        for (size_t c = 0; c < cotes.size(); ++c) {
            if (echec[c])
                continue;
            const double ms = cotes[c]();
            if (ms < 0)
                echec[c] = true;
            else
                temps[c].push_back(ms);
        }
    }
    std::vector<double> r;
    for (size_t c = 0; c < cotes.size(); ++c)
        r.push_back(echec[c] ? -1 : mediane(temps[c]));
    return r;
}

} // namespace Mesure
