#pragma once
// What the libFuzzer targets of the file readers share: the process's application object
// and the reading of one input, where a refused file is a normal answer.
//
//   extern "C" int LLVMFuzzerInitialize(int *argc, char ***argv) { return fuzz::demarrer(argc, argv); }
//   extern "C" int LLVMFuzzerTestOneInput(const uint8_t *d, size_t n)
//   { return fuzz::lire(d, n, [](const QByteArray &entree) { LecteurDocx::lireOctets(entree); }); }
#include "Word/modele/ErreurWord.h"
#include "Word/zip/ZipEcriture.h"

#include <QByteArray>
#include <QDateTime>
#include <QGuiApplication>

#include <cstddef>
#include <cstdint>
#include <initializer_list>

namespace fuzz {

// Fonts are looked up through the GUI module; no window is ever shown. The application is
// never destroyed: libFuzzer ends the process with exit(), after Qt's own thread storage
// is gone.
inline int demarrer(int *argc, char ***argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    static QGuiApplication *application = new QGuiApplication(*argc, *argv);
    (void)application;
    return 0;
}

// The package an input stands for: an input that starts with a ZIP local header ("PK\3\4")
// is one as it is; any other is cut at every byte 0x01 into the given parts, in order,
// stored (so the fuzzer mutates the XML itself rather than deflate streams).
inline QByteArray paquet(const QByteArray &entree, std::initializer_list<const char *> parties)
{
    if (entree.startsWith(QByteArrayLiteral("PK\x03\x04")))
        return entree;
    ZipEcriture zip(QDateTime(QDate(2024, 5, 1), QTime(10, 0)));
    const QList<QByteArray> morceaux = entree.split('\x01');
    qsizetype i = 0;
    for (const char *partie : parties) {
        if (i >= morceaux.size())
            break;
        zip.ajouter(QString::fromLatin1(partie), morceaux[i++]);
    }
    return zip.terminer();
}

template <class Lecture>
int lire(const uint8_t *donnees, size_t taille, Lecture lecture)
{
    const QByteArray entree(reinterpret_cast<const char *>(donnees), qsizetype(taille));
    try {
        lecture(entree);
    } catch (const ErreurWord &) {
        // a refused file is a normal answer
    }
    return 0;
}

} // namespace fuzz
