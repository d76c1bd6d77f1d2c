// fuzz-lecteur-docx: libFuzzer target over the .docx reader (LecteurDocx::lireOctets).
//
// An input that starts with a ZIP local header ("PK\3\4") is read as a package as it is.
// Any other input is cut at every byte 0x01 into the parts of a package, in this order:
// word/document.xml, word/numbering.xml, word/comments.xml, word/footnotes.xml,
// word/header1.xml, word/_rels/document.xml.rels, word/styles.xml,
// word/commentsExtended.xml, word/media/a.png, word/theme/theme1.xml (stored, so the
// fuzzer mutates the XML itself rather than deflate streams).
//
// Built only with clang and VELMORA_FUZZ=ON; scripts/fuzz-docx configures, builds and runs it.
#include "Word/modele/ErreurWord.h"
#include "Word/lecteur/LecteurDocx.h"
#include "Word/zip/ZipEcriture.h"

#include <QByteArray>
#include <QDateTime>
#include <QGuiApplication>

#include <cstddef>
#include <cstdint>

namespace {

const char *const Parties[] = {"word/document.xml",         "word/numbering.xml", "word/comments.xml",
                               "word/footnotes.xml",        "word/header1.xml",   "word/_rels/document.xml.rels",
                               "word/styles.xml",           "word/commentsExtended.xml",
                               "word/media/a.png",          "word/theme/theme1.xml"};

} // namespace

extern "C" int LLVMFuzzerInitialize(int *argc, char ***argv)
{
    // Fonts are looked up through the GUI module; no window is ever shown. The
    // application is never destroyed: libFuzzer ends the process with exit(), after
    // Qt's own thread storage is gone.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    static QGuiApplication *application = new QGuiApplication(*argc, *argv);
    (void)application;
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *donnees, size_t taille)
{
    const QByteArray entree(reinterpret_cast<const char *>(donnees), qsizetype(taille));
    QByteArray paquet;
    if (entree.startsWith(QByteArrayLiteral("PK\x03\x04"))) {
        paquet = entree;
    } else {
        ZipEcriture zip(QDateTime(QDate(2024, 5, 1), QTime(10, 0)));
        const QList<QByteArray> morceaux = entree.split('\x01');
        for (qsizetype i = 0; i < morceaux.size() && i < qsizetype(std::size(Parties)); ++i)
            zip.ajouter(QString::fromLatin1(Parties[i]), morceaux[i]);
        paquet = zip.terminer();
    }
    try {
        LecteurDocx::lireOctets(paquet);
    } catch (const ErreurWord &) {
        // a refused package is a normal answer
    }
    return 0;
}
