// fuzz-lecteur-docx: libFuzzer target over the .docx reader (LecteurDocx::lireOctets).
//
// An input that starts with a ZIP local header ("PK\3\4") is read as a package as it is.
// Any other input is cut at every byte 0x01 into the parts of a package, in this order:
// word/document.xml, word/numbering.xml, word/comments.xml, word/footnotes.xml,
// word/header1.xml, word/_rels/document.xml.rels, word/styles.xml,
// word/commentsExtended.xml, word/media/a.png, word/theme/theme1.xml (stored, so the
// fuzzer mutates the XML itself rather than deflate streams).
//
// Built only with clang and VELMORA_FUZZ=ON; scripts/fuzz configures, builds and runs it.
#include "tools/fuzz-commun/Fuzz.h"

#include "Word/lecteur/LecteurDocx.h"

extern "C" int LLVMFuzzerInitialize(int *argc, char ***argv)
{
    return fuzz::demarrer(argc, argv);
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *donnees, size_t taille)
{
    return fuzz::lire(donnees, taille, [](const QByteArray &entree) {
        LecteurDocx::lireOctets(fuzz::paquet(
            entree, {"word/document.xml", "word/numbering.xml", "word/comments.xml", "word/footnotes.xml",
                     "word/header1.xml", "word/_rels/document.xml.rels", "word/styles.xml",
                     "word/commentsExtended.xml", "word/media/a.png", "word/theme/theme1.xml"}));
    });
}
