#pragma once
// What a page column asks of its controller (the editor): its typing settings, read anew at
// every use and never kept.

#include "app/layout/Raccourci.h"
#include "platform/text/AttributedString.h"
#include "platform/text/ParagraphStyle.h"

#include <QList>
#include <QSizeF>
#include <QString>
#include <optional>

class QMimeData;

class ZoneTexteDelegue {
public:
    virtual ~ZoneTexteDelegue() = default;
    // Apply French typography while typing.
    virtual bool typographieFrancaise() const = 0;
    // The typing shortcuts, in their stored order.
    virtual QList<Raccourci> raccourcis() const = 0;
    // Typing is recorded as tracked changes.
    virtual bool suiviModifications() const = 0;
    // The author name for new revisions.
    virtual QString auteur() const = 0;
    // The text may hold tracked changes (the zone then tints the table cells added or deleted
    // as a whole).
    virtual bool aDesRevisions() const { return false; }

    // What other programs offer (clipboard or drop) as text to insert, formatted from frappe
    // (the typing attributes), pictures fitted to a column of that size; debutParagraphe: the
    // caret stands at a paragraph's start. None: the zone takes the plain text itself.
    virtual std::optional<AttributedString> contenuExterieur(const QMimeData * /*donnees*/, const Attributes & /*frappe*/,
                                                             QSizeF /*colonne*/, bool /*debutParagraphe*/) const
    {
        return std::nullopt;
    }
    // Adds formats for other programs to the clipboard data of a copied passage.
    virtual void completerCopie(QMimeData * /*donnees*/, const AttributedString & /*passage*/) const {}
    // Inserts what was dropped at the caret (already moved to the drop point); false when
    // nothing could be taken.
    virtual bool deposer(const QMimeData * /*donnees*/, QSizeF /*colonne*/) { return false; }
    // The paragraph style of a paragraph leaving a list (its first character's attributes and its
    // style in the list): its own style's spacing again. None: the list's style without the list.
    virtual std::optional<ParagraphStyle> styleHorsListe(const Attributes & /*attributs*/,
                                                         const ParagraphStyle & /*style*/) const
    {
        return std::nullopt;
    }
    // The attributes of the paragraph Return starts at the end of a paragraph that ends with
    // marque (the attributes of its paragraph end): the style its style names as the next one.
    // None: the new paragraph continues the one ended.
    virtual std::optional<Attributes> attributsParagrapheSuivant(const Attributes & /*marque*/) const
    {
        return std::nullopt;
    }
    // Whether a list paragraph whose first character has these attributes is an item of the
    // list its style numbers its paragraphs in, at the style's level (a heading of an outline
    // numbered through the heading styles): Return at its end starts the style's next paragraph
    // (attributsParagrapheSuivant), not the list's next item.
    virtual bool numeroteParSonStyle(const Attributes & /*attributs*/) const { return false; }
    // Tab (Shift+Tab when arriere) with the caret in a table cell: to the next (previous) cell;
    // false when the caret is in no table, and the key types as usual.
    virtual bool tabulationDansTableau(bool /*arriere*/) { return false; }
};
