// Putting a block of the library into the body.

#include "app/editor/Editeur.h"
#include "app/layout/Manuscrit.h"

#include "Word/modele/AttributsVL.h"
#include "app/layout/ZoneTexte.h"

#include <QCoreApplication>

// Prepares a library block and hands it to insererTexte with a label carrying its name. The work
// is done on a mutable copy, so the caller's contenu stays as it was.
void Editeur::insererBloc(const QString &nom, const AttributedString &contenu)
{
    MutableAttributedString copie(contenu);
    // Marks that point into the document the block was saved from.
    for (const QString &cle : {AttributsVL::commentaire(), AttributsVL::appelNote(), AttributsEditeur::tableDesMatieres(),
                               AttributsVL::insertion(), AttributsVL::suppression()})
        copie.removeAttribute(cle, copie.fullRange());
    const ZoneTexte *z = zoneActive();
    const int c = z ? z->selectedRange().location : 0;
    const TextStorage &t = manuscrit()->texte();
    // A block that opens with a table cell needs a paragraph of its own. With the caret at 5,
    // character 4 is checked: unless it is a newline, a body-style one goes first.
    if (c > 0 && c <= t.length() && t.string().at(c - 1) != QLatin1Char('\n') && !copie.isEmpty()) {
        const AttributeValue p = copie.attribute(Attr::ParagraphStyle, 0);
        if (p.isParagraphStyle() && !p.paragraphStyle().textBlocks.isEmpty())
            copie.insert(AttributedString(QStringLiteral("\n"), StyleParagraphe(StyleParagraphe::corps).attributs()), 0);
    }
    insererTexte(copie.copy(), QCoreApplication::translate("Localizable", "Bloc « %1 »").arg(nom));
}
