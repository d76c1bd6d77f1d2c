// Reviewing tracked changes: accepting and refusing them, going from one to the next, and the
// counters of changes and comments that the window shows.

#include "app/editor/Editeur.h"
#include "app/editor/Tableaux.h"
#include "app/layout/Manuscrit.h"
#include "app/layout/TableauTexte.h"
#include "app/layout/VueFeuilles.h"

#include "Word/modele/AttributsVL.h"
#include "app/layout/ZoneTexte.h"

#include <QCoreApplication>
#include <QSet>
#include <algorithm>
#include <ranges>

namespace {

QString texte(const char *francais)
{
    return QCoreApplication::translate("Editeur", francais);
}

// The pieces of the text r that an accepted deletion or a refused insertion takes away. A
// break at a table's edge stays unless the table goes whole or nothing would be joined there
// (what goes before it starts a paragraph): the text before a table never joins its first
// cell, a cell never joins the text after the table. Breaks between cells of one table go when
// the change lies within it (its grid is made whole again afterwards).
QList<Range> piecesSupprimees(const AttributedString &t, Range r)
{
    const auto entiere = [&](int index) {
        const std::optional<TableauTexte> lu = TableauTexte::lire(t, index);
        return lu && lu->plage.location >= r.location && lu->plage.end() <= r.end();
    };
    // Struck from outside a table into it (or out of it), not a row or column taken away: its
    // cells are emptied and stay.
    const auto deborde = [&](int index) {
        const std::optional<TableauTexte> lu = TableauTexte::lire(t, index);
        return lu && (r.location < lu->plage.location || r.end() > lu->plage.end()) && !entiere(index);
    };
    const auto table = [&](int index) {
        const std::shared_ptr<TextTableBlock> c = TableauTexte::blocCase(t, index);
        return c ? c->table().get() : nullptr;
    };
    // Whether the cell whose last paragraph starts at index goes whole (from the start of its
    // first paragraph to its last break): only then does the break that ends it go.
    const auto caseEntiere = [&](int index, int fin) {
        const TextBlockPtr c = TableauTexte::blocCase(t, index);
        const auto dansLaCase = [&](int i) {
            const AttributeValue v = t.attribute(Attr::ParagraphStyle, i);
            return v.isParagraphStyle() && v.paragraphStyle().textBlocks.contains(c);
        };
        int debut = index;
        while (debut > r.location && dansLaCase(debut - 1))
            debut = t.paragraphRange(Range(debut - 1, 0)).location;
        return c && debut >= r.location && fin < r.end() && (debut == 0 || !dansLaCase(debut - 1));
    };
    // Whether what is deleted from morceau on starts a paragraph: then nothing is joined.
    bool debutDeParagraphe = r.location == 0 || AttributedString::isParagraphSeparator(t.characterAt(r.location - 1));
    QList<Range> pieces;
    int morceau = r.location;
    // The last break of the range that ends a paragraph outside the tables that go whole.
    int dernierLibre = -1;
    for (int i = r.location; i < r.end(); ++i) {
        if (!AttributedString::isParagraphSeparator(t.characterAt(i)))
            continue;
        const int avant = t.paragraphRange(Range(i, 0)).location;
        // The text's last break, when it ends a cell, is a table's edge with nothing after it:
        // it stays unless its table goes whole or what goes before it starts a paragraph (the
        // break before it then ends the text).
        const bool finDuTexte = i + 1 >= t.length();
        const TextTable *a = table(avant), *b = finDuTexte ? nullptr : table(i + 1);
        const bool libre = !a || !entiere(avant);
        // Between two cells of one table, the break stays unless its cell goes whole (a row or
        // column taken away): a cell's text struck with the start of the next one keeps its
        // cell, and the next one's paragraph never joins it.
        const bool autreCase = a && a == b && TableauTexte::blocCase(t, avant) != TableauTexte::blocCase(t, i + 1);
        const bool garde = a == b ? a && (deborde(avant) || (autreCase && !caseEntiere(avant, i)))
                                  : !debutDeParagraphe && ((a && !entiere(avant)) || (b && !entiere(i + 1)));
        if (!garde) {
            if (libre)
                dernierLibre = i;
            continue;
        }
        // Kept only so that the paragraph after is not joined to the text before: when the
        // paragraph before goes with a whole table, the break kept is the last one before that
        // table's (the whole table goes, none of its cells stays behind).
        const int gardee = a != b && !libre && dernierLibre >= morceau ? dernierLibre : i;
        if (gardee > morceau)
            pieces.append(Range::fromBounds(morceau, gardee));
        morceau = gardee + 1;
        debutDeParagraphe = true;
        dernierLibre = -1;
    }
    if (r.end() > morceau)
        pieces.append(Range::fromBounds(morceau, r.end()));
    return pieces;
}

}  // namespace

void Editeur::accepterOuRefuserModifications(bool accepter, Range plage, bool toutLeTexte)
{
    const int longueur = manuscrit()->texte().length();
    Range r = toutLeTexte ? Range(0, longueur) : plage;
    const int debut = std::clamp(r.location, 0, longueur);
    r = Range(debut, std::clamp(r.length, 0, longueur - debut));
    accepterOuRefuserPlages(accepter, {r});
}

void Editeur::accepterOuRefuserPlages(bool accepter, const QList<Range> &plages)
{
    TextStorage &t = manuscrit()->texte();
    const int longueur = t.length();

    // The marked runs, in text order; a run carrying both marks is a deletion.
    struct Marque {
        Range run;
        bool suppression;
    };
    QList<Marque> marques;
    // A range that starts or ends inside a list marker takes the whole marker in: a marker is
    // judged whole, never its head or its tail alone.
    const auto marqueAutour = [&](int i) {
        Range marque;
        if (i <= 0 || i >= longueur || !t.attribute(AttributsVL::marqueListe(), i, &marque, t.paragraphRange(Range(i, 0))).toBool()
            || marque.location >= i)
            return Range();
        return marque;
    };
    for (Range r : plages) {
        if (const Range m = marqueAutour(r.location); m.length > 0)
            r = Range::fromBounds(m.location, r.end());
        if (const Range m = marqueAutour(r.end()); m.length > 0)
            r = Range::fromBounds(r.location, m.end());
        t.enumerateAttributes(r, 0, [&](const Attributes &a, Range run, bool &) {
            const bool suppression = a.contains(AttributsVL::suppression());
            if (!suppression && !a.contains(AttributsVL::insertion()))
                return;
            // Runs of one kind that follow each other are one change (a deletion across a
            // table's edge is judged whole).
            if (!marques.isEmpty() && marques.constLast().suppression == suppression && marques.constLast().run.end() == run.location)
                marques.last().run = Range::fromBounds(marques.constLast().run.location, run.end());
            else
                marques.append({run, suppression});
        });
    }
    ZoneTexte *z = zoneActive();
    if (!z || marques.isEmpty())
        return;

    // From the first change to the end of the paragraph of the last one: a paragraph break
    // that goes joins that paragraph to the one before, list marker included. A table it
    // starts or ends in is taken whole: cells that go leave its grid to be made whole again.
    int debutReunion = marques.first().run.location;
    if (const std::optional<Tableaux::Lu> lu = Tableaux::lire(t, debutReunion))
        debutReunion = std::min(debutReunion, lu->plage.location);
    const int finMarques = marques.last().run.end();
    int finReunion = finMarques < longueur ? [&] {
        const Range p = t.paragraphRange(Range(finMarques, 0));
        return p.location + p.length;
    }() : longueur;
    // A change that starts inside a list marker takes the whole marker in: it is judged whole.
    if (debutReunion > 0 && t.attribute(AttributsVL::marqueListe(), debutReunion).toBool()
        && t.attribute(AttributsVL::marqueListe(), debutReunion - 1).toBool()) {
        Range marque;
        t.attribute(AttributsVL::marqueListe(), debutReunion - 1, &marque, t.paragraphRange(Range(debutReunion - 1, 0)));
        debutReunion = std::min(debutReunion, marque.location);
    }
    if (const std::optional<Tableaux::Lu> lu = Tableaux::lire(t, finMarques - 1))
        finReunion = std::max(finReunion, lu->plage.end());
    const Range reunion(debutReunion, finReunion - debutReunion);
    const AttributedString original = t.attributedSubstring(reunion);
    MutableAttributedString copie(original);
    for (auto it = marques.crbegin(); it != marques.crend(); ++it) {
        const Range local(it->run.location - reunion.location, it->run.length);
        // An accepted insertion or a refused deletion stays; what an accepted deletion or a
        // refused insertion takes goes alike. Whatever stays is left without its mark (the
        // breaks kept at a table's edge too).
        copie.removeAttribute(it->suppression ? AttributsVL::suppression() : AttributsVL::insertion(), local);
        if (accepter == it->suppression)
            for (const Range &piece : piecesSupprimees(t, it->run) | std::views::reverse)
                copie.deleteCharacters(Range(piece.location - reunion.location, piece.length));
    }
    // A list marker that no longer starts its paragraph goes: it never stays inside a sentence.
    const bool debutAvant = reunion.location == 0 || AttributedString::isParagraphSeparator(t.characterAt(reunion.location - 1));
    QList<Range> marquesListe;
    copie.enumerateAttribute(AttributsVL::marqueListe(), copie.fullRange(), 0, [&](const AttributeValue &v, Range run, bool &) {
        const bool debut = run.location == 0 ? debutAvant : AttributedString::isParagraphSeparator(copie.characterAt(run.location - 1));
        if (v.toBool() && !debut)
            marquesListe.append(run);
    });
    for (auto it = marquesListe.crbegin(); it != marquesListe.crend(); ++it)
        copie.deleteCharacters(*it);
    const FormatPage &format = manuscrit()->format();
    copie = MutableAttributedString(
        Tableaux::recomposer(original, copie, format.taille.width() - format.marges.left - format.marges.right));

    // Reviewing is never itself a tracked change: the union is replaced through the text view's
    // own check and entry, with tracking on or off, and keeps its formatting.
    if (!z->canChangeText(reunion, copie.string()))
        return;
    z->breakUndoCoalescing();
    {
        Manuscrit::Edition etape(*manuscrit(), accepter ? texte("Accepter les modifications") : texte("Refuser les modifications"));
        z->replaceText(reunion, copie);
    }
    z->setSelectedRange(Range(std::min(reunion.location, t.length()), 0));
    actualiserEtat();
    compterRevisions();
}

void Editeur::accepterOuRefuserAuCurseur(bool accepter)
{
    const TextStorage &t = manuscrit()->texte();
    const int longueur = t.length();
    if (longueur == 0)
        return;
    const ZoneTexte *z = zoneActive();
    const int i = std::min(z ? z->selectedRange().location : 0, longueur - 1);
    for (const QString &cle : {AttributsVL::insertion(), AttributsVL::suppression()}) {
        for (const int j : {i, i - 1}) {
            if (j < 0)
                continue;
            Range plage;
            if (t.attribute(cle, j, &plage, Range(0, longueur)).isValid()) {
                // A row or column added or deleted is taken as one change.
                const QList<Range> cellules = Tableaux::cellesMarquees(t, j, cle);
                accepterOuRefuserPlages(accepter, cellules.isEmpty() ? QList<Range>{plage} : cellules);
                return;
            }
        }
    }
}

void Editeur::modificationSuivante()
{
    const TextStorage &t = manuscrit()->texte();
    const int longueur = t.length();
    const ZoneTexte *z = zoneActive();
    const int depuis = std::min(z ? z->selectedRange().end() : 0, longueur);
    const auto premiere = [&](Range r) -> std::optional<Range> {
        std::optional<Range> trouvee;
        t.enumerateAttributes(r, 0, [&](const Attributes &a, Range run, bool &stop) {
            if (marqueRevision(a)) {
                trouvee = run;
                stop = true;
            }
        });
        return trouvee;
    };
    std::optional<Range> r = premiere(Range(depuis, longueur - depuis));
    if (!r)
        r = premiere(Range(0, longueur));
    if (r)
        montrerPlage(*r);
}

void Editeur::montrerPlage(Range plage)
{
    const int longueur = manuscrit()->texte().length();
    if (plage.location < 0 || plage.length < 0 || plage.end() > longueur)
        return;
    ZoneTexte *z = feuilles()->zoneDuCaractere(plage.location);
    if (!z)
        return;
    z->setFocus();
    z->setSelectedRange(plage);
    z->scrollRangeToVisible(plage);
    actualiserEtat();
}

bool Editeur::marqueRevision(const Attributes &a)
{
    return a.contains(AttributsVL::insertion()) || a.contains(AttributsVL::suppression());
}

void Editeur::compterRevisions()
{
    // Both counts come from the places of the marks, followed through the edits: counting never
    // walks the whole text.
    QSet<qint64> ids;
    for (const ReperesAttribut::Debut &d : manuscrit()->marquesCommentaire().debuts())
        ids.insert(d.valeur);
    int commentaires = 0;
    for (auto it = manuscrit()->commentaires().cbegin(); it != manuscrit()->commentaires().cend(); ++it)
        if (ids.contains(it.key()))
            ++commentaires;
    setNombreRevisions(int(m_revisions->debuts().size()));
    setNombreCommentaires(commentaires);
}
