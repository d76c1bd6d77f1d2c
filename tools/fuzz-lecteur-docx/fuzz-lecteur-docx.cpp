// fuzz-lecteur-docx: libFuzzer target over the .docx reader (LecteurDocx::lireOctets).
//
// An input that starts with a ZIP local header ("PK\3\4") is read as a package as it is.
// Any other input is cut at every byte 0x01 into the parts of a package, in this order:
// word/document.xml, word/numbering.xml, word/comments.xml, word/footnotes.xml,
// word/header1.xml, word/_rels/document.xml.rels, word/styles.xml,
// word/commentsExtended.xml, word/media/a.png, word/theme/theme1.xml (stored, so the
// fuzzer mutates the XML itself rather than deflate streams).
//
// Each package is read twice in a row and both reads must give the same document (floating
// objects' identities aside) or the same error; the target aborts otherwise: what a read leaves
// in the process (the shared attribute dictionaries, the last run attributes worked out, the
// registered fonts) must not change what the next read of the same bytes gives. A body read a
// stretch of blocks at a time (or a read that failed) is read a third time, the main document
// parsed whole, and must give the same again.
//
// Built only with clang and VELMORA_FUZZ=ON; scripts/fuzz configures, builds and runs it.
#include "tools/fuzz-commun/Fuzz.h"

#include "Word/lecteur/LecteurDocx.h"
#include "Word/modele/ErreurWord.h"
#include "tools/docx-dump/JsonDocument.h"

#include <QJsonDocument>

#include <cstdlib>

namespace {

// The document as JSON (its floating objects' identities left out), or the error; entier: the
// main document parsed whole, never a stretch of its body at a time; travail: what the read did
// (how many stretches of the body it parsed), whether it succeeded or failed.
QByteArray lecture(const QByteArray &paquet, bool entier, LecteurDocx::Statistiques &travail)
{
    try {
        DocumentTexte d = entier ? LecteurDocx::lireOctetsCorpsEntier(paquet, travail)
                                 : LecteurDocx::lireOctets(paquet, travail);
        for (ObjetFlottant &o : d.objets)
            o = ObjetFlottant(QUuid(), o.ancre, o.cadre, o.habillage, o.contenu, o.depuisParagraphe, o.depuisColonne);
        return QJsonDocument(documentEnJson(d)).toJson(QJsonDocument::Compact);
    } catch (const ErreurWord &e) {
        return "erreur " + e.domaine.toUtf8() + ' ' + QByteArray::number(e.code);
    }
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int *argc, char ***argv)
{
    return fuzz::demarrer(argc, argv);
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *donnees, size_t taille)
{
    return fuzz::lire(donnees, taille, [](const QByteArray &entree) {
        const QByteArray paquet = fuzz::paquet(
            entree, {"word/document.xml", "word/numbering.xml", "word/comments.xml", "word/footnotes.xml",
                     "word/header1.xml", "word/_rels/document.xml.rels", "word/styles.xml",
                     "word/commentsExtended.xml", "word/media/a.png", "word/theme/theme1.xml"});
        LecteurDocx::Statistiques premier, second, entier;
        const QByteArray premiere = lecture(paquet, false, premier);
        if (lecture(paquet, false, second) != premiere)
            std::abort(); // the second read of the same bytes gave another document
        // (A read that failed counts no stretch: it is compared too.)
        if ((premier.tranchesCorps > 0 || premiere.startsWith("erreur ")) && lecture(paquet, true, entier) != premiere)
            std::abort(); // the body read a stretch at a time gave another document than whole
    });
}
