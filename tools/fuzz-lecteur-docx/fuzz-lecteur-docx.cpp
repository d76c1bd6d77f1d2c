// fuzz-lecteur-docx: libFuzzer target over the .docx reader (LecteurDocx::lireOctets).
//
// An input that starts with a ZIP local header ("PK\3\4") is read as a package as it is.
// Any other input is cut at every byte 0x01 into the parts of a package, in this order:
// word/document.xml, word/numbering.xml, word/comments.xml, word/footnotes.xml,
// word/header1.xml, word/_rels/document.xml.rels, word/styles.xml,
// word/commentsExtended.xml, word/media/a.png, word/theme/theme1.xml (stored, so the
// fuzzer mutates the XML itself rather than deflate streams).
//
// Each package is read twice: its main document parsed as one tree and its body read in one
// walk, then its main document parsed in three slices however short it is (cut at the first
// blocks of the body past a third and two thirds of its bytes, when there are such) and its body
// built in three pieces at once (two when it has two blocks). Both reads must give the same
// document (floating objects' identities aside) or the same error; the target aborts otherwise.
//
// Built only with clang and VELMORA_FUZZ=ON; scripts/fuzz configures, builds and runs it.
#include "tools/fuzz-commun/Fuzz.h"

#include "Word/lecteur/LecteurDocx.h"
#include "Word/modele/ErreurWord.h"
#include "tools/docx-dump/JsonDocument.h"

#include <QJsonDocument>

#include <cstdlib>
#include <limits>

namespace {

// The document as JSON (its floating objects' identities left out), or the error.
QByteArray lecture(const QByteArray &paquet, int blocs, int morceaux, qsizetype octetsEnTranches)
{
    LecteurDocx::partagerDesBlocs(blocs, 0, morceaux);
    LecteurDocx::trancherLeCorps(octetsEnTranches, {1.0 / 3, 2.0 / 3});
    try {
        DocumentTexte d = LecteurDocx::lireOctets(paquet);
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
        if (lecture(paquet, std::numeric_limits<int>::max(), 2, std::numeric_limits<qsizetype>::max())
            != lecture(paquet, 2, 3, 2))
            std::abort(); // three slices and three pieces read another document than one tree and one walk
    });
}
