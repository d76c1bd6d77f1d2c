// fuzz-lecteur-odt: libFuzzer target over the simplified reader's OpenDocument text reader
// (lireTexteAttribue with TypeTexteAttribue::Odt).
//
// An input that starts with a ZIP local header ("PK\3\4") is read as a package as it is.
// Any other input is cut at every byte 0x01 into content.xml and styles.xml (fuzz::paquet).
//
// Built only with clang and VELMORA_FUZZ=ON; scripts/fuzz configures, builds and runs it.
#include "tools/fuzz-commun/Fuzz.h"

#include "Word/import/LecteurSimplifie.h"

extern "C" int LLVMFuzzerInitialize(int *argc, char ***argv)
{
    return fuzz::demarrer(argc, argv);
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *donnees, size_t taille)
{
    return fuzz::lire(donnees, taille, [](const QByteArray &entree) {
        lireTexteAttribue(fuzz::paquet(entree, {"content.xml", "styles.xml"}), TypeTexteAttribue::Odt);
    });
}
