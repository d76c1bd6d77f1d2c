/*
 * Strips a piece of text of what ties it to its own document. The key list drives the stripping: a
 * key added to it is removed from every copy made here. The work happens on a mutable copy, so the
 * caller's text stays unchanged.
 */
#include "app/editor/MarquesDocument.h"

#include "Word/modele/AttributsVL.h"
#include "app/editor/StyleParagraphe.h"

const QStringList &clesMarquesDuDocument()
{
    static const QStringList cles{AttributsVL::commentaire(), AttributsVL::appelNote(),
                                  AttributsEditeur::tableDesMatieres(), AttributsVL::insertion(),
                                  AttributsVL::suppression(), AttributsVL::appelNoteFin(),
                                  AttributsVL::champConserve(), AttributsVL::objetConserve(),
                                  AttributsVL::signets(), AttributsVL::passageConserve(),
                                  AttributsVL::finDeLigneGardee(), AttributsVL::controle()};
    return cles;
}

AttributedString sansMarquesDuDocument(const AttributedString &texte)
{
    MutableAttributedString copie(texte);
    // Tracked deletions are words the document no longer holds: they go, never coming back as
    // live text; tracked insertions stay as plain text.
    QList<Range> supprimes;
    copie.enumerateAttribute(AttributsVL::suppression(), copie.fullRange(), 0, [&](const AttributeValue &v, Range r, bool &) {
        if (v.isValid())
            supprimes.append(r);
    });
    // Going from the last range to the first keeps the remaining ones valid: with ranges at 2 and
    // 10, deleting at 10 first leaves position 2 where it was.
    for (auto it = supprimes.crbegin(); it != supprimes.crend(); ++it)
        copie.deleteCharacters(*it);
    // This must follow the deletion, since the list includes the key that marks the deleted text.
    for (const QString &cle : clesMarquesDuDocument())
        copie.removeAttribute(cle, copie.fullRange());
    return copie.copy();
}
