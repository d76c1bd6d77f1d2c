// fuzz-lecteur-rtf: libFuzzer target over the simplified reader's RTF reader
// (lireTexteAttribue with TypeTexteAttribue::Rtf). The input is the file as it is.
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
    return fuzz::lire(donnees, taille,
                      [](const QByteArray &entree) { lireTexteAttribue(entree, TypeTexteAttribue::Rtf); });
}
