/*
 * Drives headless LibreOffice for the tests and tells the program's own death from a refused
 * input. A conversion first works out which files it must yield and deletes stale ones, then hands
 * over to libreOffice(), which starts the program through run() and lets libreOfficeMort() judge
 * the result. That verdict alone decides between returning at once and one more attempt.
 */
#include "common/LibreOffice.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QUrl>

#include <gtest/gtest.h>

#include <iostream>

namespace testsupport {

QString soffice()
{
    for (const char *nom : {"soffice", "libreoffice"})
        if (haveProgram(QString::fromLatin1(nom)))
            return QString::fromLatin1(nom);
    return QString();
}

bool libreOfficeMort(const ProcessResult &r, const QStringList &sorties)
{
    if (r.crashed)
        return true;
    // With no expected files this stays true, so such a run counts as dead only when it crashed.
    bool toutes = true;
    for (const QString &s : sorties)
        toutes = toutes && QFileInfo(s).isFile() && QFileInfo(s).size() > 0;
    // Complete output outweighs error words and a nonzero exit code.
    if (toutes)
        return false;
    // Its own errors (an exception at start, a failed store, a fatal signal it caught
    // itself), as against nothing said at all.
    const QByteArray dit = r.out + r.err;
    for (const char *marque : {"Error", "error", "Exception", "exception", "Fatal", "terminate called", "Signal"})
        if (dit.contains(marque))
            return true;
    // Exit 0 with files missing and no marker is taken as a refusal and not retried; a run that
    // never started or timed out has -1 and is.
    return r.exitCode != 0;
}

ProcessResult libreOffice(const QString &dossier, const QStringList &arguments, const QStringList &sorties,
                          int delaiMs, const QString &programme)
{
    const QString lo = programme.isEmpty() ? soffice() : programme;
    ProcessResult r;
    for (int essai = 1; essai <= 2; ++essai) {
        // A profile no other run has used, not even the one that died.
        const QString profil = QDir(dossier).filePath(QStringLiteral("profil-libreoffice-%1").arg(essai));
        // An earlier call with the same folder used the same two names, so its leftovers go first.
        QDir(profil).removeRecursively();
        QStringList args{QStringLiteral("-env:UserInstallation=") + QUrl::fromLocalFile(profil).toString(),
                         QStringLiteral("--headless"), QStringLiteral("--norestore")};
        args += arguments;
        r = run(lo, args, delaiMs, dossier);
        if (!libreOfficeMort(r, sorties))
            return r;
        const std::string pourquoi = r.crashed ? "killed by a signal"
                                               : "ended without its output, exit " + std::to_string(r.exitCode);
        if (essai == 1) {
            std::cout << "[ LibreOffice ] died (" << pourquoi << "), run once more with a new profile:\n"
                      << r.out.toStdString() << r.err.toStdString() << std::endl;
            continue;
        }
        // ADD_FAILURE marks the test failed without leaving the function, so the caller still gets
        // the second result.
        ADD_FAILURE() << "LibreOffice died twice (" << pourquoi << "):\n" << r.out.toStdString() << r.err.toStdString();
    }
    return r;
}

ProcessResult convertirAvecLibreOffice(const QString &dossier, const QStringList &fichiers, const QString &filtre,
                                       int delaiMs, const QString &programme)
{
    const QString extension = filtre.section(QLatin1Char(':'), 0, 0);
    QStringList sorties;
    for (const QString &f : fichiers) {
        // report.v2.odt with the filter "docx:MS Word 2007 XML" gives report.v2.docx, since
        // completeBaseName() cuts only the last suffix.
        sorties << QDir(dossier).filePath(QFileInfo(f).completeBaseName() + QLatin1Char('.') + extension);
        // What an earlier run left under that name would pass for this run's output.
        if (QFileInfo(sorties.last()) != QFileInfo(f) && !fichiers.contains(sorties.last()))
            QFile::remove(sorties.last());
    }
    return libreOffice(dossier, QStringList{QStringLiteral("--convert-to"), filtre, QStringLiteral("--outdir"), dossier} + fichiers,
                       sorties, delaiMs, programme);
}

} // namespace testsupport
