// Typing behaviours of a page column: tracked changes (the change check and notification),
// typing shortcuts and French typography (the insertion of typed text).
#include "app/layout/ZoneTexte.h"

#include "Word/modele/AttributsVL.h"
#include "Word/modele/Revision.h"
#include "Word/polices/Symboles.h"
#include "app/layout/Listes.h"
#include "app/layout/Manuscrit.h"
#include "app/layout/TableauTexte.h"
#include "app/layout/TypographieFrancaise.h"
#include "platform/layout/TextStorage.h"
#include "platform/text/Attributes.h"
#include "platform/ui/TextEdit.h"
#include "platform/ui/UndoManager.h"

#include <QTextBoundaryFinder>
#include <algorithm>

#ifdef Q_OS_UNIX
#include <pwd.h>
#include <unistd.h>
#endif

namespace {

// The last revision handed out, shared by every zone of the process (main thread only).
std::shared_ptr<const Revision> &derniereRevision()
{
    static std::shared_ptr<const Revision> r;
    return r;
}

std::function<QDateTime()> &horloge()
{
    static std::function<QDateTime()> h;
    return h;
}

quint64 &compteurUnites()
{
    static quint64 n = 0;
    return n;
}

// The user's full name as the system gives it (the first field of the account's comment),
// else the account name.
QString nomCompletUtilisateur()
{
#ifdef Q_OS_UNIX
    if (const passwd *pw = getpwuid(getuid())) {
        const QString complet = QString::fromLocal8Bit(pw->pw_gecos ? pw->pw_gecos : "").section(QLatin1Char(','), 0, 0).trimmed();
        if (!complet.isEmpty())
            return complet;
        if (pw->pw_name && *pw->pw_name)
            return QString::fromLocal8Bit(pw->pw_name);
    }
#endif
    const QString nom = qEnvironmentVariable("USER", qEnvironmentVariable("USERNAME"));
    return nom;
}

// text is exactly one user-perceived character.
bool unSeulCaractere(const QString &text)
{
    if (text.isEmpty())
        return false;
    QTextBoundaryFinder f(QTextBoundaryFinder::Grapheme, text);
    return f.toNextBoundary() == text.size();
}

bool sansMarques(const Attributes &a)
{
    return !a.contains(AttributsVL::insertion()) && !a.contains(AttributsVL::suppression());
}

}  // namespace

// ---- revisions -------------------------------------------------------------------------------------

std::shared_ptr<const Revision> ZoneTexte::revisionCourante() const
{
    const ZoneTexteDelegue *d = delegueZone();
    const QString auteur = d ? d->auteur() : nomCompletUtilisateur();
    const QDateTime maintenant = horloge() ? horloge()() : QDateTime::currentDateTimeUtc();
    std::shared_ptr<const Revision> &derniere = derniereRevision();
    if (derniere && derniere->auteur() == auteur && derniere->date().msecsTo(maintenant) < 300000)
        return derniere;
    derniere = Revision::creer(auteur, maintenant);
    return derniere;
}

void ZoneTexte::setHorlogeRevisions(std::function<QDateTime()> h)
{
    horloge() = std::move(h);
}

quint64 ZoneTexte::unitesExaminees()
{
    return compteurUnites();
}

// ---- the zone's own edits ---------------------------------------------------------------------------

namespace {

// The content as a tracked insertion of that revision (the marks it carried are replaced).
AttributedString marqueInsere(const AttributedString &contenu, const std::shared_ptr<const Revision> &v)
{
    if (contenu.isEmpty())
        return contenu;
    MutableAttributedString m(contenu);
    m.removeAttribute(AttributsVL::suppression(), m.fullRange());
    m.addAttribute(AttributsVL::insertion(), v, m.fullRange());
    return m.copy();
}

// Content that starts with a table's cell, to go at `position`: a table starts its own paragraph,
// so a break ends the text before it there (what was struck or removed in front of the table may
// have taken that text's break away). The break has the text's attributes, none of the marks that
// belong to its last character alone.
AttributedString aLaLigneAvantUnTableau(const AttributedString &texte, int position, const AttributedString &contenu)
{
    if (position <= 0 || position > texte.length() || !TableauTexte::blocCase(contenu, 0)
        || AttributedString::isParagraphSeparator(texte.characterAt(position - 1)))
        return contenu;
    Attributes a = texte.attributes(position - 1).without(Attr::Attachment).without(Attr::Link).without(AttributsVL::commentaire());
    for (const QString &cle : AttributsVL::nonContinues())
        a = a.without(cle);
    MutableAttributedString m;
    m.append(QStringLiteral("\n"), a);
    m.append(contenu);
    return m.copy();
}

// Content put over plage, whole paragraphs up to a list item whose marker is the marque
// characters after it, starts the item's text: the marker goes in front of the content and
// plage takes it in. False (nothing changed) when no marker follows.
bool devantLeTexteDeLItem(const AttributedString &texte, Range &plage, int marque, AttributedString &contenu)
{
    if (marque <= 0)
        return false;
    MutableAttributedString m(texte.attributedSubstring(Range(plage.end(), marque)));
    m.append(contenu);
    contenu = m.copy();
    plage.length += marque;
    return true;
}

}  // namespace

int ZoneTexte::marqueApres(Range range, const QString &texte) const
{
    return range.length > 0 ? apresLaMarque(Range(range.end(), 0), texte).location - range.end() : 0;
}

Range ZoneTexte::sansMarquesCoupees(Range range, const QString &remplacement) const
{
    const TextStorage *ts = textStorage();
    if (!ts)
        return range;
    const int longueur = ts->length();
    int debut = std::clamp(range.location, 0, longueur);
    int fin = std::clamp(range.location + std::max(range.length, 0), debut, longueur);
    // The marker that position lies strictly inside, or an empty range.
    auto marqueAutour = [&](int position) {
        if (position <= 0 || position >= longueur)
            return Range();
        const Range p = ts->paragraphRange(Range(position, 0));
        const int m = longueurMarque(*ts, p);
        return m > 0 && position > p.location && position < p.location + m ? Range(p.location, m) : Range();
    };
    if (const Range m = marqueAutour(debut); m.length > 0)
        debut = m.location + m.length;
    if (const Range m = marqueAutour(fin); m.length > 0)
        fin = m.location + m.length;
    fin = std::max(fin, debut);
    const bool finDeParagraphe = !remplacement.isEmpty() && AttributedString::isParagraphSeparator(remplacement.back());
    // A selection that ends at a paragraph's start joins that paragraph to the one it starts in,
    // whose marker stays: the joined paragraph's marker goes. From a paragraph's start, nothing
    // is joined (whole items deleted): the next item keeps its marker.
    const bool depuisUnDebut = debut == 0 || AttributedString::isParagraphSeparator(ts->characterAt(debut - 1));
    if (!finDeParagraphe && !depuisUnDebut && fin > debut && fin < longueur
        && AttributedString::isParagraphSeparator(ts->characterAt(fin - 1))) {
        const Range p = ts->paragraphRange(Range(fin, 0));
        if (p.location == fin)
            fin += longueurMarque(*ts, p);
    }
    return Range(debut, fin - debut);
}

Range ZoneTexte::apresLaMarque(Range range, const QString &texte) const
{
    // Text put before a list item's marker goes after it; a line break still goes before, and so
    // do whole paragraphs (a table of contents, pasted paragraphs): the item keeps its marker.
    const TextStorage *ts = textStorage();
    if (ts && range.length == 0 && !texte.isEmpty() && !AttributedString::isParagraphSeparator(texte.front())
        && !AttributedString::isParagraphSeparator(texte.back()) && range.location < ts->length()) {
        const Range p = ts->paragraphRange(Range(range.location, 0));
        if (p.location == range.location)
            range.location += longueurMarque(*ts, p);
    }
    return range;
}

std::optional<int> ZoneTexte::makeChange(Range range, const QString &text, EditKind kind)
{
    // A note call cut goes to the clipboard with its number: its note stays for the paste.
    std::optional<Manuscrit::NotesGardees> notes;
    if (Manuscrit *m = manuscrit(); m && kind == EditKind::Cut)
        notes.emplace(*m);
    range = apresLaMarque(sansMarquesCoupees(range, text), text);
    TextStorage *ts = textStorage();
    // What stands for one character of a received document (an endnote's call, a drawing kept
    // as it came) does not spread to the text typed after it.
    if (const Attributes t = typingAttributes();
        !text.isEmpty() && (t.contains(AttributsVL::appelNoteFin()) || t.contains(AttributsVL::objetConserve())))
        setTypingAttributes(t.without(AttributsVL::appelNoteFin()).without(AttributsVL::objetConserve()));
    ZoneTexteDelegue *d = delegueZone();
    if (!ts || !group() || !d || !d->suiviModifications()) {
        if (const Attributes t = typingAttributes(); !sansMarques(t))
            setTypingAttributes(t.without(AttributsVL::insertion()).without(AttributsVL::suppression()));
        // Typed over a whole table, the text stands where the table was, outside it.
        if (ts && group() && range.length > 0 && !text.isEmpty())
            if (const Attributes t = typingAttributes(), hors = TableauTexte::horsTablesEntieres(*ts, range, t); hors != t)
                setTypingAttributes(hors);
        if (ts && group() && range.length > 0)
            if (const std::optional<int> fin = remplacerSansDefaireLesCases(range, AttributedString(text, typingAttributes()), QString())) {
                // What is typed next goes on in the cell the text landed in (typed over a whole
                // table up to another table's cell, it joined that cell's paragraph), not in
                // the paragraph style the selection started with.
                if (!text.isEmpty() && *fin > 0 && *fin <= ts->length()
                    && TableauTexte::blocCase(*ts, *fin - 1) != TableauTexte::blocCase(AttributedString(text, typingAttributes()), 0)) {
                    const AttributeValue p = ts->attribute(Attr::ParagraphStyle, *fin - 1);
                    setTypingAttributes(p.isValid() ? typingAttributes().with(Attr::ParagraphStyle, p) : typingAttributes().without(Attr::ParagraphStyle));
                }
                return fin;
            }
        // Typed over whole paragraphs up to a list item, the text starts the item's text: the
        // item keeps its marker, which the typed text would otherwise stand before.
        if (ts && group() && range.length > 0 && !text.isEmpty()) {
            Range plage = range;
            AttributedString contenu(text, typingAttributes());
            if (devantLeTexteDeLItem(*ts, plage, marqueApres(range, text), contenu))
                return replaceText(plage, contenu, kind != EditKind::Cut);
        }
        return replaceText(range, typedText(text), kind != EditKind::Cut);
    }
    const std::shared_ptr<const Revision> v = revisionCourante();
    const Range r(std::clamp(range.location, 0, ts->length()), 0);
    if (range.length <= 0 || r.location >= ts->length()) {
        // Typed text goes in already marked.
        setTypingAttributes(typingAttributes().with(AttributsVL::insertion(), v).without(AttributsVL::suppression()));
        return replaceText(Range(r.location, 0), typedText(text), kind != EditKind::Cut);
    }
    const Range plage(r.location, std::clamp(range.length, 0, ts->length() - r.location));
    // The whole change is one undo step and one transaction, whatever the number of runs it
    // touches; its parts are plain edits, never coalesced with typing.
    TextViewGroup *g = group();
    const bool frappe = g->isTyping();
    breakUndoCoalescing();
    g->setTyping(false);
    // Closed on return, after the typing state is given back.
    TextEdit etape(*this, typingActionName());
    // Backspace at a caret (not over a selection) goes on before what it struck.
    const bool arriere = kind == EditKind::DeleteBackward && selectedRange().length == 0;
    // Struck from a paragraph's start to a list item's, the typed text goes after the item's
    // marker as typed at its start: the struck paragraphs joined to the item leave its marker first.
    const int fin = apresLaMarque(Range(barrer(plage, v, text), 0), text).location;
    int curseur = arriere ? plage.location : fin;
    if (!text.isEmpty()) {
        Attributes a = typingAttributes().with(AttributsVL::insertion(), v).without(AttributsVL::suppression());
        // After struck cells the text goes into the cell it lands in, not the one the selection
        // started in.
        // Struck to the end of the text, it goes into the last paragraph, or after it in none.
        const bool finale = fin >= ts->length();
        const int ici = !finale ? fin : fin > 0 && !AttributedString::isParagraphSeparator(ts->characterAt(fin - 1)) ? fin - 1 : -1;
        if (ici >= 0) {
            const int paragraphe = ts->paragraphRange(Range(ici, 0)).location;
            if (TableauTexte::blocCase(*ts, paragraphe) != TableauTexte::blocCase(AttributedString(text, a), 0))
                a = a.with(Attr::ParagraphStyle, ts->attribute(Attr::ParagraphStyle, paragraphe));
        } else if (const AttributeValue p = a.value(Attr::ParagraphStyle); p.isParagraphStyle() && p.paragraphStyle().lastTableBlock()) {
            ParagraphStyle hors = p.paragraphStyle();
            hors.textBlocks.removeIf([](const TextBlockPtr &b) { return bool(std::dynamic_pointer_cast<TextTableBlock>(b)); });
            a = a.with(Attr::ParagraphStyle, hors);
        }
        if (const std::optional<int> apres = replaceText(Range(fin, 0), AttributedString(text, a))) {
            curseur = *apres;
            // What is typed next goes on in that paragraph's cell (or outside the table), not in
            // the one the selection started in.
            if (a.value(Attr::ParagraphStyle) != typingAttributes().value(Attr::ParagraphStyle))
                setTypingAttributes(typingAttributes().with(Attr::ParagraphStyle, a.value(Attr::ParagraphStyle)));
        }
    }
    g->setTyping(frappe);
    return std::min(curseur, ts->length());
}

int ZoneTexte::barrer(Range r, const std::shared_ptr<const Revision> &v, const QString &remplacement)
{
    // What goes in after ends with a break of its own: put where the range ends, it starts the
    // paragraph of what follows again.
    const bool nouveauParagraphe = !remplacement.isEmpty() && AttributedString::isParagraphSeparator(remplacement.back());
    TextStorage *ts = textStorage();
    int fin = r.end();
    // The author's own insertions go for good, each stretch of them in one deletion: a
    // paragraph joined in several steps (a list marker, a cell's text, the break before a
    // table) would take the cell of a piece deleted later.
    QList<std::pair<Range, Attributes>> runs;
    bool propre = false;
    ts->enumerateAttributes(r, AttributedString::Reverse, [&](const Attributes &a, Range run, bool &) {
        const auto insertion = a.value(AttributsVL::insertion()).object<Revision>();
        const bool sienne = insertion && insertion->auteur() == v->auteur();
        if (sienne && propre && !runs.isEmpty() && runs.constLast().first.location == run.end())
            runs.last().first = Range::fromBounds(run.location, runs.constLast().first.end());
        else
            runs.append({run, a});
        propre = sienne;
    });
    // What the author's own insertions lose never takes a table's cells apart. A table goes
    // whole only when one stretch of them holds all of it: the struck text around them stays,
    // and with it the table's other cells, whose grid an own row or column deleted whole
    // would leave with a hole.
    for (const auto &[run, a] : std::as_const(runs)) {
        const auto insertion = a.value(AttributsVL::insertion()).object<Revision>();
        if (insertion && insertion->auteur() == v->auteur()) {
            const QList<Range> morceaux = TableauTexte::plagesSansBordsDeCases(*ts, run);
            for (auto m = morceaux.crbegin(); m != morceaux.crend(); ++m) {
                const Range piece = *m;
                // An own break just before a list marker that stays (the struck item of a
                // received list) stays too, unless whole paragraphs go before it or a break put
                // in right there takes its place: gone, it would join that marker to the text
                // before, an item on screen no more, which the file still numbers.
                int gardee = -1;
                if (piece.length > 0 && piece.location > 0 && !(nouveauParagraphe && piece.end() == r.end())
                    && !AttributedString::isParagraphSeparator(ts->characterAt(piece.location - 1))
                    && piece.end() < ts->length() && AttributedString::isParagraphSeparator(ts->characterAt(piece.end() - 1))
                    && ts->attribute(AttributsVL::marqueListe(), piece.end()).toBool()) {
                    gardee = piece.end() - 1;
                    // When that break ends the last cell of a table that goes whole, the break
                    // kept is the last one before the table: a gone cell's break would make the
                    // text before it a cell of a table with no other.
                    const std::shared_ptr<TextTableBlock> cellule = TableauTexte::blocCase(*ts, piece.end());
                    if (TableauTexte::blocCase(*ts, gardee) != cellule)
                        for (int j = gardee - 1; j >= piece.location; --j)
                            if (AttributedString::isParagraphSeparator(ts->characterAt(j)) && TableauTexte::blocCase(*ts, j) == cellule) {
                                gardee = j;
                                break;
                            }
                }
                const Range parts[] = {gardee < 0 ? piece : Range::fromBounds(gardee + 1, piece.end()),
                                       gardee < 0 ? Range() : Range::fromBounds(piece.location, gardee)};
                for (const Range &part : parts) {
                    if (part.length > 0 && replaceText(part, AttributedString()))
                        fin -= part.length;
                }
            }
        } else if (a.contains(AttributsVL::suppression())) {
            // Already struck through: left as it is.
        } else {
            changeInPlace(run, [&](TextStorage &t) { t.addAttribute(AttributsVL::suppression(), v, run); });
        }
    }
    return fin;
}

// ---- rich content ----------------------------------------------------------------------------------

std::optional<int> ZoneTexte::remplacerContenu(Range plage, const AttributedString &contenu, const QString &nom)
{
    TextStorage *ts = textStorage();
    if (!ts || !group())
        return std::nullopt;
    const int debut = std::clamp(plage.location, 0, ts->length());
    const Range r = apresLaMarque(sansMarquesCoupees(Range(debut, std::clamp(plage.length, 0, ts->length() - debut)), contenu.string()),
                                  contenu.string());
    UndoManager *um = allowsUndo() ? undoManager() : nullptr;
    const ZoneTexteDelegue *d = delegueZone();
    breakUndoCoalescing();

    if (!d || !d->suiviModifications()) {
        AttributedString ajout = TableauTexte::horsTablesEntieres(*ts, r, contenu);
        if (const std::optional<int> fin = remplacerSansDefaireLesCases(r, ajout, nom))
            return fin;
        // Put over whole paragraphs up to a list item, the content starts the item's text, after
        // its marker.
        Range remplacee = r;
        devantLeTexteDeLItem(*ts, remplacee, marqueApres(r, ajout.string()), ajout);
        const std::optional<int> fin = replaceText(remplacee, ajout);
        if (fin && um && !nom.isEmpty())
            um->setActionName(nom);
        return fin;
    }

    // Tracked: the old text is struck as typing strikes it, then the content goes after what
    // stays of it, marked inserted. One undo step, one transaction.
    TextEdit etape(*this, nom);
    const std::shared_ptr<const Revision> v = revisionCourante();
    int fin = r.length > 0 ? apresLaMarque(Range(barrer(r, v, contenu.string()), 0), contenu.string()).location : r.location;
    std::optional<int> resultat = fin;
    if (!contenu.isEmpty()) {
        const AttributedString ajout = aLaLigneAvantUnTableau(*ts, fin, contenu);
        if (const std::optional<int> apres = replaceText(Range(fin, 0), marqueInsere(ajout, v))) {
            fin = *apres;
            resultat = fin;
        } else if (r.length == 0) {
            resultat.reset();
        }
    }
    return resultat;
}

std::optional<int> ZoneTexte::remplacerSansDefaireLesCases(Range range, const AttributedString &contenu, const QString &nom)
{
    // Deleting a selection across cells empties them and keeps them: the breaks that end a cell
    // (or the paragraph before a table) stay, the new text goes where the selection started.
    TextStorage *ts = textStorage();
    TextViewGroup *g = group();
    if (!ts || !g || range.length <= 0)
        return std::nullopt;
    const QList<Range> morceaux = TableauTexte::plagesSansBordsDeCases(*ts, range);
    if (morceaux.size() == 1 && morceaux.constFirst() == range)
        return std::nullopt;
    const bool frappe = g->isTyping();
    breakUndoCoalescing();
    g->setTyping(false);
    // Closed on return, after the typing state is given back.
    TextEdit etape(*this, !nom.isEmpty() ? nom : typingActionName());
    for (auto it = morceaux.crbegin(); it != morceaux.crend(); ++it)
        replaceText(*it, AttributedString());
    int fin = range.location;
    if (!contenu.isEmpty())
        fin = replaceText(Range(fin, 0), contenu).value_or(fin);
    g->setTyping(frappe);
    return std::min(fin, ts->length());
}

std::optional<int> ZoneTexte::remplacerTexte(Range plage, const QString &texte, const QString &nom)
{
    TextStorage *ts = textStorage();
    if (!ts)
        return std::nullopt;
    const int debut = std::clamp(plage.location, 0, ts->length());
    const int longueur = std::clamp(plage.length, 0, ts->length() - debut);
    Attributes a;
    if (longueur > 0)
        a = ts->attributes(debut);
    else if (debut > 0)
        a = ts->attributes(debut - 1);
    else if (ts->length() > 0)
        a = ts->attributes(0);
    return remplacerContenu(Range(debut, longueur), AttributedString(texte, a), nom);
}

void ZoneTexte::insertAttributedText(const AttributedString &text, const QString &actionName)
{
    if (!textStorage() || !group())
        return;
    if (const std::optional<int> fin = remplacerContenu(selectedRange(), text, actionName)) {
        setSelectedRange(Range(*fin, 0));
        scrollRangeToVisible(Range(*fin, 0));
    }
}

// ---- typed text ------------------------------------------------------------------------------------

void ZoneTexte::insertText(const QString &text, Range replacementRange)
{
    // What a typed character becomes is decided here: a shortcut's replacement or French
    // typography's correction of what it ends (each put in as typing, see below), or the
    // character itself; makeChange then puts it in as the document wants it (a tracked
    // insertion, after a list item's marker, out of a whole table) through the one change of
    // the view (replaceText). Two hyphens and the boundary typed after them become a dash.
    if (!textStorage() || !group())
        return;
    const Range sel = selectedRange();
    if (replacementRange.isNotFound() && sel.length == 0 && unSeulCaractere(text)) {
        if (ZoneTexteDelegue *d = delegueZone()) {
            if (appliquerRaccourci(d, text))
                return;
            if (d->typographieFrancaise() && appliquerTypographie(text))
                return;
        }
    }
    if (const std::optional<int> fin = makeChange(replacementRange.isNotFound() ? sel : replacementRange, text, EditKind::Typing))
        caretAfterTyping(*fin);
    if (m_tiretsAuto && text.size() == 1 && isEditable()) {
        const QChar c = text.at(0);
        if (c != QLatin1Char('-') && (c.isSpace() || c.isPunct() || c.isSymbol()))
            substituerTiret();
    }
}

bool ZoneTexte::appliquerRaccourci(ZoneTexteDelegue *d, const QString &tape)
{
    const QList<Raccourci> liste = d->raccourcis();
    qsizetype plusLong = 0;
    for (const Raccourci &r : liste)
        plusLong = std::max(plusLong, r.declencheur.size());
    if (plusLong == 0)
        return false;
    TextStorage *ts = textStorage();
    const int c = selectedRange().location;
    // The text before the caret as far back as the longest trigger reaches.
    const int fenetre = int(std::min<qsizetype>(c, plusLong));
    compteurUnites() += quint64(fenetre);
    const QString fin = ts->substring(Range(c - fenetre, fenetre)) + tape;
    const Raccourci *r = Raccourci::applicable(liste, fin);
    if (!r)
        return false;

    const int deja = std::max(0, int(r->declencheur.size() - tape.size()));  // part of the trigger already typed
    int debut = c - deja;
    int nombre = deja;
    QString texte = r->remplacement;
    const QChar premier = r->declencheur.front();
    if ((premier == u';' || premier == u':' || premier == u'!' || premier == u'?') && debut >= 1
        && (ts->characterAt(debut - 1) == QChar(0x202F) || ts->characterAt(debut - 1) == QChar(0x00A0))) {
        // The no-break space that French typography put before the mark goes with the trigger;
        // a space stays in its place unless a word comes right before.
        --debut;
        ++nombre;
        compteurUnites() += 2;
        if (debut == 0 || !ts->characterAt(debut - 1).isLetterOrNumber())
            texte = QLatin1Char(' ') + texte;
    }

    const Attributes intact = typingAttributes();
    Attributes a = intact;
    if (const std::optional<QColor> couleur = r->couleurNS())
        a.insert(Attr::ForegroundColor, *couleur);
    if (r->gras && a.value(Attr::Font).isFont())
        a.insert(Attr::Font, a.value(Attr::Font).font().withBold(true));

    MutableAttributedString m(AttributedString(texte, a));
    if (texte.startsWith(QLatin1Char(' ')))
        m.setAttributes(intact, Range(0, 1));
    if (a.value(Attr::Font).isFont()) {
        const FontDescriptor police = a.value(Attr::Font).font();
        QTextBoundaryFinder f(QTextBoundaryFinder::Grapheme, texte);
        for (int i = 0; i < texte.size();) {
            f.setPosition(i);
            const int j = std::max(i + 1, int(f.toNextBoundary()));
            const QString sequence = texte.mid(i, j - i);
            if (contientCouleurDeCarte(sequence))
                m.addAttributes(Symboles::attributs(sequence, police), Range(i, j - i));
            i = j;
        }
    }
    // Through the one rule for content: tracked while changes are tracked.
    if (const std::optional<int> fin = remplacerContenu(Range(debut, nombre), m.copy(), typingActionName())) {
        setSelectedRange(Range(*fin, 0));
        scrollRangeToVisible(selectedRange());
    }
    setTypingAttributes(intact);
    breakUndoCoalescing();
    return true;
}

bool ZoneTexte::appliquerTypographie(const QString &tape)
{
    const TextStorage *ts = textStorage();
    const int c = selectedRange().location;
    // Enough of the text before the caret for the rules: its last character whole and the
    // longest word they look for ("mailto").
    int fenetre = std::min(c, 16);
    QString avant = ts->substring(Range(c - fenetre, fenetre));
    while (fenetre < c && debutDernierCaractere(avant) == 0) {
        fenetre = std::min(c, fenetre * 2);
        avant = ts->substring(Range(c - fenetre, fenetre));
    }
    compteurUnites() += quint64(fenetre);
    const std::optional<CorrectionTypographique> resultat = corrigerTypographie(avant, tape);
    if (!resultat)
        return false;
    // Through the typing path: checked (and tracked), with the typing attributes, caret after.
    TextView::insertText(resultat->texte, Range(c - resultat->nombre, resultat->nombre));
    return true;
}
