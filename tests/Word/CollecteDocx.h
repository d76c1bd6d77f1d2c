#pragma once
// Keeps the .docx packages that the Word tests build or read from files, for the
// round-trip property test (test_ecrivain_proprietes), which runs the other Word
// test programs with VELMORA_COLLECTE_DOCX set to a private folder and checks
// every package found there afterwards. Without the variable nothing is kept.
//
// Each package is stored once (named after the test that made it and a hash of its
// bytes), whatever the number of tests that build the same bytes.
#include "Word/ecrivain/EcrivainDocx.h"
#include "Word/lecteur/LecteurDocx.h"

#include <QByteArray>
#include <QCryptographicHash>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QString>
#include <QUrl>

#include <gtest/gtest.h>

namespace collecte {

inline const char *const Variable = "VELMORA_COLLECTE_DOCX";

inline void garder(const QByteArray &octets)
{
    const QString dossier = qEnvironmentVariable(Variable);
    if (dossier.isEmpty() || octets.isEmpty())
        return;
    QString origine = QStringLiteral("hors-test");
    if (const auto *info = ::testing::UnitTest::GetInstance()->current_test_info())
        origine = QString::fromUtf8(info->test_suite_name()) + QLatin1Char('.') + QString::fromUtf8(info->name());
    origine.replace(QLatin1Char('/'), QLatin1Char('_'));
    const QString empreinte =
        QString::fromLatin1(QCryptographicHash::hash(octets, QCryptographicHash::Sha1).toHex().left(16));
    QDir d(dossier);
    // One file per distinct package: the hash alone decides whether it is known.
    if (!d.entryList({QStringLiteral("*-") + empreinte + QStringLiteral(".docx")}, QDir::Files).isEmpty())
        return;
    QFile f(d.filePath(origine + QLatin1Char('-') + empreinte + QStringLiteral(".docx")));
    if (f.open(QIODevice::WriteOnly))
        f.write(octets);
}

inline void garderFichier(const QString &chemin)
{
    if (qEnvironmentVariableIsEmpty(Variable))
        return;
    QFile f(chemin);
    if (f.open(QIODevice::ReadOnly))
        garder(f.readAll());
}

// The writer's entries, keeping what they write.
inline QByteArray ecrire(const DocumentTexte &d)
{
    QByteArray o = EcrivainDocx::ecrire(d);
    garder(o);
    return o;
}
inline QByteArray ecrire(const DocumentTexte &d, const QDateTime &maintenant)
{
    QByteArray o = EcrivainDocx::ecrire(d, maintenant);
    garder(o);
    return o;
}
template <typename Chemin>
inline void ecrireFichier(const DocumentTexte &d, const Chemin &chemin)
{
    EcrivainDocx::ecrireFichier(d, chemin);
    if constexpr (std::is_same_v<Chemin, QUrl>)
        garderFichier(chemin.toLocalFile());
    else
        garderFichier(chemin);
}

// The reader on a file that another program (python-docx, LibreOffice) made.
template <typename Chemin>
inline DocumentTexte lireFichier(const Chemin &chemin)
{
    if constexpr (std::is_same_v<Chemin, QUrl>)
        garderFichier(chemin.toLocalFile());
    else
        garderFichier(QString(chemin));
    return LecteurDocx::lireFichier(chemin);
}

} // namespace collecte
