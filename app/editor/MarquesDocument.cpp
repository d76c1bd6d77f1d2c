#include "app/editor/MarquesDocument.h"

#include "Word/modele/AttributsVL.h"
#include "app/editor/StyleParagraphe.h"

const QStringList &clesMarquesDuDocument()
{
    static const QStringList cles{AttributsVL::commentaire(), AttributsVL::appelNote(),
                                  AttributsEditeur::tableDesMatieres(), AttributsVL::insertion(),
                                  AttributsVL::suppression(), AttributsVL::appelNoteFin(),
                                  AttributsVL::champConserve(), AttributsVL::objetConserve(),
                                  AttributsVL::signets()};
    return cles;
}

AttributedString sansMarquesDuDocument(const AttributedString &texte)
{
    MutableAttributedString copie(texte);
    for (const QString &cle : clesMarquesDuDocument())
        copie.removeAttribute(cle, copie.fullRange());
    return copie.copy();
}
