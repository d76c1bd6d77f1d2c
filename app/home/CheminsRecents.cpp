/*
 * Chooses the shortest folder tail that tells a path from its namesakes in the list. dossiers
 * lengthens each path's tail one folder at a time, and libelle adds the result only when the name
 * is shared. All of it works on the text of the paths and needs no file to exist.
 */
#include "app/home/CheminsRecents.h"

#include <QDir>
#include <QFileInfo>

namespace CheminsRecents {

namespace {

// The folders of a path's parent, from the root down.
QStringList dossiersDe(const QString &chemin)
{
    return QFileInfo(chemin).absolutePath().split(QLatin1Char('/'), Qt::SkipEmptyParts);
}

// The last n folders, joined; all of them from "~" or "/" when n takes them all.
QString derniers(const QString &chemin, const QStringList &parties, qsizetype n)
{
    // With /home/a as home, /home/a/Plan.docx gives "a" for n = 1 and "~" for n = 2.
    if (n < parties.size())
        return parties.mid(parties.size() - n).join(QLatin1Char('/'));
    const QString dossier = QFileInfo(chemin).absolutePath();
    const QString maison = QDir::homePath();
    if (dossier == maison)
        return QStringLiteral("~");
    if (dossier.startsWith(maison + QLatin1Char('/')))
        return QStringLiteral("~") + dossier.mid(maison.size());
    return dossier;
}

} // namespace

QStringList dossiers(const QStringList &chemins)
{
    QStringList resultat;
    for (const QString &chemin : chemins) {
        const QString nom = QFileInfo(chemin).fileName();
        const QStringList parties = dossiersDe(chemin);
        qsizetype n = 1;
        const auto confondu = [&](qsizetype k) {
            for (const QString &autre : chemins) {
                if (autre == chemin || QFileInfo(autre).fileName() != nom)
                    continue;
                const QStringList siennes = dossiersDe(autre);
                // A path with fewer than k folders cannot share a tail of k, so it no longer
                // counts as a rival.
                if (siennes.size() >= k && parties.size() >= k && siennes.mid(siennes.size() - k) == parties.mid(parties.size() - k))
                    return true;
            }
            return false;
        };
        // Stops at the full path at the latest, even if a rival still matches.
        while (n < parties.size() && confondu(n))
            ++n;
        resultat << derniers(chemin, parties, std::max<qsizetype>(n, 1));
    }
    return resultat;
}

QString libelle(const QString &chemin, const QStringList &liste)
{
    const QString nom = QFileInfo(chemin).fileName();
    bool homonyme = false;
    for (const QString &autre : liste)
        homonyme = homonyme || (autre != chemin && QFileInfo(autre).fileName() == nom);
    if (!homonyme)
        return nom;
    // A path outside the list has no computed entry, so it is shown with its last folder only.
    const qsizetype i = liste.indexOf(chemin);
    const QString dossier = i >= 0 ? dossiers(liste).at(i) : dossiers({chemin}).constFirst();
    return nom + QStringLiteral(" — ") + dossier;
}

} // namespace CheminsRecents
