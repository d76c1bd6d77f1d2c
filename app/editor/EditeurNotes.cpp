// Footnotes (insertion, the footnote sheet's changes, renumbering), the header with its
// page-number footer, and fields in the header or footer edited in place.
//
// A footnote command is one undo step: the call's insertion or removal, the renumbering's
// rewrite of the calls and the change of the notes are all registered inside it, so one undo
// gives back the text and the notes exactly as they were (also when a number changed its count
// of digits), and redo gives back the result.

#include "app/editor/Editeur.h"
#include "platform/ui/UndoManager.h"
#include "app/layout/Manuscrit.h"

#include "Word/modele/AttributsVL.h"
#include "Word/polices/Polices.h"
#include "app/editor/EditionMarge.h"
#include "app/layout/Manuscrit.h"
#include "app/layout/Paginateur.h"
#include "app/layout/ZoneMarge.h"
#include "app/layout/ZoneTexte.h"

#include <QCoreApplication>
#include <algorithm>
#include <vector>

namespace {

QString texte(const char *francais) { return QCoreApplication::translate("Localizable", francais); }

bool espaceOuTab(QChar c) { return c == QLatin1Char(' ') || c == QLatin1Char('\t'); }

QString sansEspacesNiTabs(const QString &s)
{
    int debut = 0, fin = int(s.size());
    while (debut < fin && espaceOuTab(s[debut]))
        ++debut;
    while (fin > debut && espaceOuTab(s[fin - 1]))
        --fin;
    return s.mid(debut, fin - debut);
}

// Where the note's own text starts: after its stored number, the leading digits drawn raised
// (as texteNote and the .docx reader write it). Digits that are not raised are the note's own
// words ("1984 est un roman") and stay.
int debutDuTexte(const AttributedString &note)
{
    const QString &s = note.string();
    auto eleve = [&](int i) {
        const Attributes a = note.attributes(i);
        return a.value(Attr::BaselineOffset).toDouble() > 0 || a.value(Attr::Superscript).toDouble() > 0;
    };
    int i = 0;
    while (i < s.size() && s[i].isDigit() && eleve(i))
        ++i;
    return i;
}

// The note's words as the notes sheet shows them: where they start in the note and what they
// are (after the number, trimmed).
std::pair<int, QString> motsDeLaNote(const AttributedString &note)
{
    const QString &s = note.string();
    const int debut = debutDuTexte(note);
    const QString mots = s.mid(debut).trimmed();
    if (mots.isEmpty()) {
        // Nothing but blanks: the words go after the number's spaces, before the break.
        int i = debut;
        while (i < s.size() && espaceOuTab(s[i]))
            ++i;
        return {i, mots};
    }
    int i = debut;
    while (i < s.size() && s[i].isSpace())
        ++i;
    return {i, mots};
}

// The changes that make b of a, from the first to the last: (where in a, how many of a's
// characters go, what comes in their place). The characters both keep are those of a longest
// common sequence, so that words typed or taken away anywhere leave the others in place.
struct Changement {
    int debut = 0;
    int longueur = 0;
    QString texte;
};
QList<Changement> changements(const QString &a, const QString &b)
{
    int prefixe = 0;
    const int plusCourt = int(std::min(a.size(), b.size()));
    while (prefixe < plusCourt && a[prefixe] == b[prefixe])
        ++prefixe;
    int suffixe = 0;
    while (suffixe < plusCourt - prefixe && a[a.size() - 1 - suffixe] == b[b.size() - 1 - suffixe])
        ++suffixe;
    const int n = int(a.size()) - prefixe - suffixe, m = int(b.size()) - prefixe - suffixe;
    if (n == 0 && m == 0)
        return {};
    // A very long rewrite is one change (the table would be too large for what it gives).
    if (n == 0 || m == 0 || qint64(n + 1) * (m + 1) > 4'000'000)
        return {Changement{prefixe, n, b.mid(prefixe, m)}};
    // lcs[i][j]: the longest common sequence of a's middle from i and b's middle from j.
    std::vector<int> lcs(std::size_t(n + 1) * (m + 1), 0);
    auto at = [&](int i, int j) -> int & { return lcs[std::size_t(i) * (m + 1) + j]; };
    for (int i = n - 1; i >= 0; --i)
        for (int j = m - 1; j >= 0; --j)
            at(i, j) = a[prefixe + i] == b[prefixe + j] ? at(i + 1, j + 1) + 1 : std::max(at(i + 1, j), at(i, j + 1));
    QList<Changement> liste;
    Changement courant{-1, 0, {}};
    auto fermer = [&] {
        if (courant.debut >= 0)
            liste.append(courant);
        courant = Changement{-1, 0, {}};
    };
    int i = 0, j = 0;
    while (i < n || j < m) {
        if (i < n && j < m && a[prefixe + i] == b[prefixe + j]) {
            fermer();
            ++i;
            ++j;
            continue;
        }
        if (courant.debut < 0)
            courant.debut = prefixe + i;
        if (j >= m || (i < n && at(i + 1, j) >= at(i, j + 1))) {
            ++courant.longueur;
            ++i;
        } else {
            courant.texte += b[prefixe + j];
            ++j;
        }
    }
    fermer();
    return liste;
}

// The note with its words changed to mots as the notes sheet gives them back: only what was
// typed is new, with the formatting of the text it was typed into (as typing gives); the rest
// of the note (its number, what follows it, its runs) stays as it was.
AttributedString noteModifiee(const AttributedString &note, const QString &mots)
{
    const auto [debut, anciens] = motsDeLaNote(note);
    const int numero = debutDuTexte(note);
    const QList<Changement> liste = changements(anciens, mots);
    MutableAttributedString m(note);
    for (auto it = liste.crbegin(); it != liste.crend(); ++it) {
        const Range remplacee(debut + it->debut, it->longueur);
        if (it->texte.isEmpty()) {
            m.replaceCharacters(remplacee, QString());
            continue;
        }
        // Typed over words: their formatting; typed after a word (or after the number's
        // space): the formatting before; typed before the first word: that word's. Words typed
        // right after the number of a note without words take the stored note's formatting and
        // a space before.
        Attributes a;
        QString tape = it->texte;
        if (remplacee.length > 0 || (remplacee.location == debut && !anciens.isEmpty())) {
            a = note.attributes(remplacee.location);
        } else if (remplacee.location > numero) {
            a = note.attributes(remplacee.location - 1);
        } else {
            a.insert(Attr::Font, Polices::police(QStringLiteral("Calibri"), 10, false, false));
            a.insert(Attr::ForegroundColor, encreParDefaut());
            tape.prepend(QLatin1Char(' '));
        }
        m.replaceCharacters(remplacee, AttributedString(tape, a));
    }
    return m.copy();
}

// Note ancien under the number numero: a note in the stored form keeps its text exactly as it
// is (its fonts, links and sizes), only its raised number changing; any other is put in the
// stored form (texteNote).
AttributedString renumeroter(int numero, const AttributedString &ancien)
{
    const int debut = debutDuTexte(ancien);
    if (debut == 0)
        return Editeur::texteNote(numero, ancien);
    const QString chiffres = QString::number(numero);
    if (ancien.string().left(debut) == chiffres)
        return ancien;
    MutableAttributedString note(ancien);
    note.replaceCharacters(Range(0, debut), AttributedString(chiffres, ancien.attributes(0)));
    return note.copy();
}

Attributes attributsMarges()
{
    Attributes a;
    a.insert(Attr::Font, Polices::police(QStringLiteral("Calibri"), 9, false, false));
    a.insert(Attr::ForegroundColor, encreGrise());
    ParagraphStyle p;
    p.alignment = TextAlignment::Center;
    a.insert(Attr::ParagraphStyle, p);
    return a;
}

}  // namespace

// ---- the footer numbering ------------------------------------------------------------------------

QList<Editeur::Pied> Editeur::pieds() { return {Pied::aucun, Pied::numero, Pied::numeroSurTotal}; }

QString Editeur::valeurPied(Pied pied)
{
    switch (pied) {
    case Pied::aucun: return QStringLiteral("aucun");
    case Pied::numero: return QStringLiteral("numero");
    case Pied::numeroSurTotal: return QStringLiteral("numeroSurTotal");
    }
    return {};
}

std::optional<Editeur::Pied> Editeur::piedDeValeur(const QString &valeur)
{
    for (Pied p : pieds())
        if (valeurPied(p) == valeur)
            return p;
    return std::nullopt;
}

QString Editeur::nomPied(Pied pied)
{
    switch (pied) {
    case Pied::aucun: return texte("Rien");
    case Pied::numero: return texte("Numéro de page");
    case Pied::numeroSurTotal: return texte("« Page 2 sur 5 »");
    }
    return {};
}

// ---- shared services -----------------------------------------------------------------------------

UndoManager *Editeur::annulationCommandes() const
{
    return manuscrit()->annulation();
}

void Editeur::reecrirePlages(const QList<QPair<Range, AttributedString>> &plages)
{
    manuscrit()->reecrire(plages);
}

void Editeur::remplacerNotes(const QMap<int, AttributedString> &notes)
{
    manuscrit()->setNotes(notes);
}

// ---- footnotes -------------------------------------------------------------------------------------

AttributedString Editeur::texteNote(int numero, const AttributedString &ancien)
{
    QString s = sansEspacesNiTabs(ancien.string().mid(debutDuTexte(ancien)));
    if (!s.endsWith(QLatin1Char('\n')))
        s += QLatin1Char('\n');
    Attributes numeroAttr;
    numeroAttr.insert(Attr::Font, Polices::police(QStringLiteral("Calibri"), 10, false, false).withPointSize(6.5));
    numeroAttr.insert(Attr::BaselineOffset, 3.3);
    numeroAttr.insert(Attr::ForegroundColor, encreParDefaut());
    Attributes texteAttr;
    texteAttr.insert(Attr::Font, Polices::police(QStringLiteral("Calibri"), 10, false, false));
    texteAttr.insert(Attr::ForegroundColor, encreParDefaut());
    MutableAttributedString note(QString::number(numero), numeroAttr);
    note.append(QLatin1Char(' ') + s, texteAttr);
    return note.copy();
}

QList<QPair<int, QString>> Editeur::listeNotes() const
{
    QList<QPair<int, QString>> liste;
    for (auto it = manuscrit()->notes().cbegin(); it != manuscrit()->notes().cend(); ++it)
        liste.append({it.key(), motsDeLaNote(it.value()).second});
    return liste;
}

void Editeur::renumeroterNotes()
{
    numeroterNotes();
    paginateur()->reflow();
}

void Editeur::numeroterNotes()
{
    TextStorage &t = manuscrit()->texte();
    QList<std::pair<Range, int>> appels;
    t.enumerateAttribute(AttributsVL::appelNote(), t.fullRange(), 0, [&](const AttributeValue &v, Range r, bool &) {
        if (v.isInt())
            appels.append({r, int(v.toInt())});
    });

    QMap<int, AttributedString> nouvelles;
    QList<QPair<Range, AttributedString>> reecritures;
    int k = 0;
    for (int i = 0; i < appels.size(); ++i) {
        const auto &[plage, ancien] = appels[i];
        // A note called by a mark of its own (a key below zero) takes no number: its call and its
        // text stay as they are, and the numbers go on after it.
        if (ancien < 0) {
            if (manuscrit()->notes().contains(ancien))
                nouvelles.insert(ancien, manuscrit()->notes().value(ancien));
            continue;
        }
        ++k;
        const AttributedString appel(QString::number(k), t.attributes(plage.location).with(AttributsVL::appelNote(), k));
        if (t.attributedSubstring(plage) != appel)
            reecritures.append({plage, appel});
        if (manuscrit()->notes().contains(ancien))
            nouvelles.insert(k, renumeroter(k, manuscrit()->notes().value(ancien)));
    }
    reecrirePlages(reecritures);
    remplacerNotes(nouvelles);
}

void Editeur::insererNote(const QString &texteDeLaNote)
{
    // The renumbering lays the pages out again, which may take the active column's view away:
    // the view is asked for again after it (all columns share the caret and typing's attributes).
    const ZoneTexte *z = zoneActive();
    if (!z || texteDeLaNote.isEmpty())
        return;
    TextStorage &t = manuscrit()->texte();
    const QMap<int, AttributedString> avant = manuscrit()->notes();
    const int provisoire = avant.isEmpty() ? 1000 : avant.lastKey() + 1000;

    const Attributes frappe = z->typingAttributes();
    const AttributeValue police = frappe.value(Attr::Font);
    const FontDescriptor f =
        police.isFont() ? police.font() : Polices::police(QStringLiteral("Calibri"), 12, false, false);
    Attributes appel = frappe;
    appel.insert(Attr::Font, f.withPointSize(f.pointSize * 0.65));
    appel.insert(Attr::BaselineOffset, f.pointSize * 0.33);
    appel.insert(AttributsVL::appelNote(), provisoire);

    Manuscrit::Edition etape(*manuscrit());
    insererTexte(AttributedString(QStringLiteral("0"), appel), texte("Note de bas de page"));
    // The new call's place among the calls gives its number after the renumbering.
    int rang = 0;
    std::optional<int> place;
    t.enumerateAttribute(AttributsVL::appelNote(), t.fullRange(), 0, [&](const AttributeValue &v, Range, bool &fin) {
        if (!v.isInt() || v.toInt() < 0)
            return;
        if (v.toInt() == provisoire) {
            place = rang;
            fin = true;
        }
        ++rang;
    });
    Attributes suite = frappe;
    if (place) {
        QMap<int, AttributedString> notes = avant;
        notes.insert(provisoire, AttributedString(texteDeLaNote));
        remplacerNotes(notes);
        renumeroterNotes();
        // The caret after the call, whatever digits it has now.
        t.enumerateAttribute(AttributsVL::appelNote(), t.fullRange(), 0, [&](const AttributeValue &v, Range r, bool &fin) {
            if (v.isInt() && v.toInt() == *place + 1) {
                if (ZoneTexte *zone = zoneActive())
                    zone->setSelectedRange(Range(r.end(), 0));
                // What is typed next goes on in the call's cell (or outside any table): with
                // changes tracked the call goes after the struck selection, maybe into another
                // cell than the one the selection started in.
                const int paragraphe = t.paragraphRange(Range(r.location, 0)).location;
                if (Tableaux::blocCase(t, paragraphe) != Tableaux::blocCase(AttributedString(QStringLiteral("0"), frappe), 0))
                    suite = suite.with(Attr::ParagraphStyle, t.attribute(Attr::ParagraphStyle, paragraphe));
                fin = true;
            }
        });
    }
    if (ZoneTexte *zone = zoneActive())
        zone->setTypingAttributes(suite);
}

void Editeur::appliquerNotes(const QMap<int, QString> &textes)
{
    ZoneTexte *z = zoneActive();
    TextStorage &t = manuscrit()->texte();
    Manuscrit::Edition etape(*manuscrit());

    QMap<int, AttributedString> notes = manuscrit()->notes();
    QList<int> effacees;
    for (auto it = textes.cbegin(); it != textes.cend(); ++it) {
        if (sansEspacesNiTabs(it.value()).isEmpty()) {
            effacees.append(it.key());
            continue;
        }
        // A note whose words the sheet left as they were stays exactly as it is; one whose words
        // changed keeps its number, its formatting and the rest of its text.
        const auto actuelle = notes.constFind(it.key());
        if (actuelle == notes.cend() || debutDuTexte(*actuelle) == 0) {
            notes.insert(it.key(), AttributedString(it.value()));
            continue;
        }
        const QString mots = it.value().trimmed();
        if (motsDeLaNote(*actuelle).second != mots)
            notes.insert(it.key(), noteModifiee(*actuelle, mots));
    }

    auto appelDe = [&](int numero) {
        std::optional<Range> trouve;
        t.enumerateAttribute(AttributsVL::appelNote(), t.fullRange(), 0, [&](const AttributeValue &v, Range r, bool &) {
            if (v.isInt() && v.toInt() == numero)
                trouve = r;
        });
        return trouve;
    };
    for (int numero : effacees) {
        const std::optional<Range> appel = appelDe(numero);
        if (appel && z) {
            if (remplacer(z, *appel, AttributedString(), texte("Supprimer la note"))) {
                z->setSelectedRange(Range(std::min(t.length(), appel->location), 0));
                actualiserEtat();
            }
        }
        // A call still in the text (struck as a tracked deletion, or the change refused) keeps
        // its note: the text comes back if the deletion is refused.
        if (!appel || !appelDe(numero))
            notes.remove(numero);
    }
    remplacerNotes(notes);
    renumeroterNotes();
}

// ---- header and footer ------------------------------------------------------------------------------

namespace {

// The footer the header-and-footer sheet makes for a numbering.
std::optional<AttributedString> piedDe(Editeur::Pied pied)
{
    const Attributes a = attributsMarges();
    auto champ = [&](const char *instruction) {
        return AttributedString(QStringLiteral("1"), a.with(AttributsVL::champ(), QString::fromLatin1(instruction)));
    };
    std::optional<AttributedString> bas;
    if (pied == Editeur::Pied::numero) {
        bas = champ("PAGE");
    } else if (pied == Editeur::Pied::numeroSurTotal) {
        MutableAttributedString m;
        //: Pied de page : « Page 2 sur 5 »
        m.append(texte("Page "), a);
        m.append(champ("PAGE"));
        //: Pied de page : « Page 2 sur 5 »
        m.append(texte(" sur "), a);
        m.append(champ("NUMPAGES"));
        bas = m.copy();
    }
    return bas;
}

// The instructions of a text's fields, in order.
QStringList champs(const AttributedString &t)
{
    QStringList valeurs;
    t.enumerateAttribute(AttributsVL::champ(), t.fullRange(), 0, [&](const AttributeValue &v, Range, bool &) {
        if (v.isString())
            valeurs.append(v.toString());
    });
    return valeurs;
}

}  // namespace

void Editeur::appliquerEntetePied(const QString &entete, Pied pied)
{
    const Attributes a = attributsMarges();
    Manuscrit::Edition etape(*manuscrit(), texte("En-tête et pied de page"));
    manuscrit()->setEntete(entete.isEmpty() ? std::nullopt : std::optional<AttributedString>(AttributedString(entete, a)));
    manuscrit()->setPied(piedDe(pied));
}

std::optional<QString> Editeur::piedAffiche() const
{
    const std::optional<AttributedString> &pied = manuscrit()->pied();
    if (!pied)
        return std::nullopt;
    const std::optional<AttributedString> type = piedDe(lirePied());
    if (type && type->string() == pied->string() && champs(*type) == champs(*pied))
        return std::nullopt;
    // As the first ordinary page shows it.
    QString r;
    int i = 0;
    while (i < pied->length()) {
        Range run;
        const AttributeValue v = pied->attribute(AttributsVL::champ(), i, &run);
        const int fin = std::max(run.location + run.length, i + 1);
        if (v.isString()) {
            const bool total = v.toString() == QLatin1String("NUMPAGES");
            const int premiere = manuscrit()->premierePageDifferente() ? 2 : 1;
            r += QString::number(total ? std::max(nombrePages(), premiere) : premiere);
        } else {
            r += pied->string().mid(i, fin - i);
        }
        i = fin;
    }
    for (QChar &c : r)
        if (AttributedString::isParagraphSeparator(c) || c == QChar(0x2028) || c == QLatin1Char('\t'))
            c = QLatin1Char(' ');
    r = r.simplified();
    if (r.isEmpty())
        return std::nullopt;
    return r;
}

Editeur::Pied Editeur::lirePied() const
{
    const std::optional<AttributedString> &pied = manuscrit()->pied();
    if (!pied)
        return Pied::aucun;
    const QStringList valeurs = champs(*pied);
    if (valeurs.contains(QLatin1String("NUMPAGES")))
        return Pied::numeroSurTotal;
    if (valeurs.contains(QLatin1String("PAGE")))
        return Pied::numero;
    return Pied::aucun;
}

void Editeur::insererChamp(bool nombrePages) { m_marges->insererChamp(nombrePages); }
