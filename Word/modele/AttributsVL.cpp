/*
 * Gives each attribute name a single definition, as a function returning a reference to a string
 * built on the first call, and gathers the names of non-extending attributes in one list. Callers
 * share these strings as keys, so writer and reader of an attribute cannot drift apart in
 * spelling.
 */
#include "Word/modele/AttributsVL.h"

namespace AttributsVL {

// A static inside the function, not a global, lets initialisers of other sources call it whatever
// their order, and C++ makes its first construction thread-safe. `nom` must be a string literal,
// since QStringLiteral builds the data at compile time.
#define VELMORA_NOM_ATTRIBUT(fonction, nom)             \
    const QString &fonction()                           \
    {                                                   \
        static const QString valeur = QStringLiteral(nom); \
        return valeur;                                  \
    }

VELMORA_NOM_ATTRIBUT(appelNote, "vl.appelNote")
VELMORA_NOM_ATTRIBUT(champ, "vl.champ")
VELMORA_NOM_ATTRIBUT(styleParagraphe, "vl.styleParagraphe")
VELMORA_NOM_ATTRIBUT(marqueListe, "vl.marqueListe")
VELMORA_NOM_ATTRIBUT(commentaire, "vl.commentaire")
VELMORA_NOM_ATTRIBUT(finSection, "vl.finSection")
VELMORA_NOM_ATTRIBUT(insertion, "vl.insertion")
VELMORA_NOM_ATTRIBUT(suppression, "vl.suppression")
VELMORA_NOM_ATTRIBUT(decalage, "vl.decalage")
VELMORA_NOM_ATTRIBUT(effetsGardes, "vl.effetsGardes")
VELMORA_NOM_ATTRIBUT(puceSymbole, "vl.puceSymbole")
VELMORA_NOM_ATTRIBUT(tableDesMatieres, "vl.tableDesMatieres")
VELMORA_NOM_ATTRIBUT(appelNoteFin, "vl.appelNoteFin")
VELMORA_NOM_ATTRIBUT(champConserve, "vl.champConserve")
VELMORA_NOM_ATTRIBUT(objetConserve, "vl.objetConserve")
VELMORA_NOM_ATTRIBUT(signets, "vl.signets")
VELMORA_NOM_ATTRIBUT(passageConserve, "vl.passageConserve")
VELMORA_NOM_ATTRIBUT(finDeLigneGardee, "vl.finDeLigneGardee")
VELMORA_NOM_ATTRIBUT(proprietesParagraphe, "vl.proprietesParagraphe")
VELMORA_NOM_ATTRIBUT(proprietesSegment, "vl.proprietesSegment")
VELMORA_NOM_ATTRIBUT(controle, "vl.controle")
VELMORA_NOM_ATTRIBUT(styleCaractere, "vl.styleCaractere")
VELMORA_NOM_ATTRIBUT(numerotationConservee, "vl.numerotationConservee")

#undef VELMORA_NOM_ATTRIBUT

const QStringList &nonContinues()
{
    // Built through the functions above, so the list holds exactly the keys stored in texts.
    static const QStringList cles{appelNote(), champ(), marqueListe(), appelNoteFin(), objetConserve(),
                                  passageConserve(), finDeLigneGardee()};
    return cles;
}

}  // namespace AttributsVL
