// Generated content put into the body: page break, today's date, table of contents (a field
// whose entries link to bookmarks on the headings, as other programs write and update it).

#include "app/editor/Editeur.h"
#include "app/editor/StylesDocument.h"
#include "app/layout/Paginateur.h"
#include "app/layout/Manuscrit.h"
#include "app/layout/TableauTexte.h"

#include "Word/modele/AttributsVL.h"
#include "Word/modele/Conservation.h"
#include "Word/modele/StylesIntegres.h"
#include "app/layout/ZoneTexte.h"

#include <QCoreApplication>
#include <QDate>
#include <QLocale>
#include <QRegularExpression>
#include <algorithm>

namespace {

QString texte(const char *francais) { return QCoreApplication::translate("Localizable", francais); }

bool marqueTable(const TextStorage &t, int i)
{
    return i >= 0 && i < t.length() && t.attribute(AttributsEditeur::tableDesMatieres(), i).isValid();
}

// The long date of the locale without its weekday: "14 décembre 2026", "December 14, 2026".
QString dateLongue(const QLocale &locale, const QDate &date)
{
    QString format = locale.dateFormat(QLocale::LongFormat);
    static const QRegularExpression jour(QStringLiteral("d{4}[,.\\s]*"));
    format.remove(jour);
    format = format.trimmed();
    return locale.toString(date, format.isEmpty() ? locale.dateFormat(QLocale::LongFormat) : format);
}

// The text blocks of the table cells around character i (outermost first, the innermost cell
// last): none outside a table.
QList<TextBlockPtr> blocsDesCases(const TextStorage &t, int i)
{
    if (t.length() == 0)
        return {};
    const AttributeValue v = t.attribute(Attr::ParagraphStyle, std::clamp(i, 0, t.length() - 1));
    if (!v.isParagraphStyle())
        return {};
    QList<TextBlockPtr> blocs = v.paragraphStyle().textBlocks;
    while (!blocs.isEmpty() && !std::dynamic_pointer_cast<TextTableBlock>(blocs.constLast()))
        blocs.removeLast();
    return blocs;
}

// The paragraphs of contenu put in the cell that blocs end with, or in no table when blocs is
// empty (a kept title may bring the cell it stood in).
AttributedString dansLesCases(const AttributedString &contenu, const QList<TextBlockPtr> &blocs)
{
    MutableAttributedString r(contenu);
    QList<std::pair<Range, ParagraphStyle>> styles;
    r.enumerateAttribute(Attr::ParagraphStyle, r.fullRange(), 0, [&](const AttributeValue &v, Range plage, bool &) {
        if (!v.isParagraphStyle() && blocs.isEmpty())
            return;
        ParagraphStyle p = v.isParagraphStyle() ? v.paragraphStyle() : ParagraphStyle::defaultStyle();
        p.textBlocks.removeIf([](const TextBlockPtr &b) { return bool(std::dynamic_pointer_cast<TextTableBlock>(b)); });
        p.textBlocks = blocs + p.textBlocks;
        styles.append({plage, p});
    });
    for (const auto &[plage, p] : styles)
        r.addAttribute(Attr::ParagraphStyle, p, plage);
    return r.copy();
}

}  // namespace

void Editeur::insererSautDePage()
{
    // The break ends its paragraph: what follows it is a paragraph of its own on the next page,
    // each keeping its own style.
    ZoneTexte *z = zoneActive();
    insererTexte(AttributedString(QStringLiteral("\u000C\n"), z ? z->typingAttributes() : Attributes()),
                 texte("Saut de page"));
}

void Editeur::insererDate()
{
    ZoneTexte *z = zoneActive();
    if (!z)
        return;
    insererTexte(AttributedString(dateLongue(QLocale(), QDate::currentDate()), z->typingAttributes()),
                 texte("Date du jour"));
}

namespace {

// A bookmark a table of contents goes to: ours, another program's ("_Toc…"), or one that
// program puts where a heading starts ("__RefHeading___Toc…").
bool signetDeTable(const QString &nom)
{
    return nom.startsWith(QLatin1String("_Toc")) || nom.startsWith(QLatin1String("__RefHeading"));
}

// The title of a table of contents: flagged, in the heading style it is made in or in the
// table-of-contents heading style it is written in.
bool titreDeTable(const TextStorage &t, int i)
{
    if (!marqueTable(t, i))
        return false;
    const QString style = t.attribute(AttributsVL::styleParagraphe(), i).toString();
    return style == QLatin1String(StylesIntegres::titre1) || style == QLatin1String("TOCHeading");
}

// Whether the character lies in the result of a table-of-contents field.
bool dansChampTable(const TextStorage &t, int i)
{
    if (i < 0 || i >= t.length())
        return false;
    const auto champ = t.attribute(AttributsVL::champConserve(), i).object<ChampConserve>();
    return champ && champ->dansTableDesMatieres();
}

}  // namespace

QList<Editeur::Titre> Editeur::titres()
{
    QList<Titre> liste;
    TextStorage &t = manuscrit()->texte();
    QList<std::pair<Range, int>> trouves;
    t.enumerateParagraphs(t.fullRange(), [&](Range, Range contenu, bool &) {
        const int debut = contenu.location;
        if (debut >= t.length() || marqueTable(t, debut))
            return;
        const QString id = t.attribute(AttributsVL::styleParagraphe(), debut).toString();
        int niveau = 0;
        if (id == QLatin1String("Heading1"))
            niveau = 1;
        else if (id == QLatin1String("Heading2"))
            niveau = 2;
        else if (id == QLatin1String("Heading3"))
            niveau = 3;
        if (niveau > 0)
            trouves.append({contenu, niveau});
    });
    const QString &chaine = t.string();
    for (const auto &[contenu, niveau] : trouves) {
        // The heading's words only: no note call, picture, list marker or deleted word, nor a
        // break left at its start.
        QString s;
        std::optional<int> premier;
        QString signet;
        t.enumerateAttributes(contenu, 0, [&](const Attributes &a, Range run, bool &) {
            if (signet.isEmpty())
                if (const auto signets = a.value(AttributsVL::signets()).object<Signets>())
                    for (const SignetPtr &sg : signets->liste())
                        if (sg && signetDeTable(sg->nom)) {
                            signet = sg->nom;
                            break;
                        }
            if (a.contains(AttributsVL::appelNote()) || a.contains(AttributsVL::marqueListe())
                || a.contains(AttributsVL::suppression()))
                return;
            for (int i = run.location; !premier && i < run.end(); ++i)
                if (!chaine.at(i).isSpace() && chaine.at(i) != QChar(AttachmentCharacter)
                    && chaine.at(i).category() != QChar::Other_Control && chaine.at(i) != QChar(0x2028))
                    premier = i;
            s += chaine.mid(run.location, run.length).remove(QChar(AttachmentCharacter));
        });
        s = s.simplified();
        if (s.isEmpty() || !premier)
            continue;
        liste.append(Titre{s, niveau, paginateur()->feuilleDuCaractere(*premier) + 1,
                           Range(*premier, contenu.end() - *premier), signet});
    }
    return liste;
}

QList<Editeur::Titre> Editeur::titresAvecSignets()
{
    QList<Titre> liste = titres();
    QSet<QString> noms;
    bool lus = false;
    int suivant = 0;
    QList<QPair<Range, AttributedString>> reecritures;
    TextStorage &t = manuscrit()->texte();
    for (Titre &titre : liste) {
        if (!titre.signet.isEmpty())
            continue;
        if (!lus) {
            noms = manuscrit()->nomsSignets();
            lus = true;
        }
        do
            titre.signet = QStringLiteral("_Toc%1").arg(100000000 + ++suivant);
        while (noms.contains(titre.signet));
        noms.insert(titre.signet);
        // The heading's words lie in it, beside the bookmarks they lay in.
        const SignetPtr signet = std::make_shared<const Signet>(Signet{titre.signet});
        MutableAttributedString mots(t.attributedSubstring(titre.plage));
        std::vector<std::pair<Range, std::shared_ptr<const Signets>>> morceaux;
        mots.enumerateAttribute(AttributsVL::signets(), mots.fullRange(), 0, [&](const AttributeValue &v, Range r, bool &) {
            std::vector<SignetPtr> l;
            if (const auto avant = v.object<Signets>())
                l = avant->liste();
            l.push_back(signet);
            morceaux.emplace_back(r, std::make_shared<const Signets>(std::move(l)));
        });
        for (const auto &[r, signets] : morceaux)
            mots.addAttribute(AttributsVL::signets(), signets, r);
        reecritures.append({titre.plage, mots.copy()});
    }
    if (!reecritures.isEmpty())
        reecrirePlages(reecritures);
    return liste;
}

AttributedString Editeur::construireTableDesMatieres(bool avecTitre)
{
    const QString &cle = AttributsVL::tableDesMatieres();
    MutableAttributedString table;
    // The title looks like a first-level heading but is none: the table, updated here or by
    // another program, does not list it.
    if (avecTitre)
        table.append(texte("Table des matières") + QLatin1Char('\n'),
                     StyleParagraphe(StyleParagraphe::titre1)
                         .attributs()
                         .with(cle, true)
                         .with(AttributsVL::styleParagraphe(), QStringLiteral("TOCHeading")));

    // The entries are the result of a table-of-contents field (levels 1 to 3, as links, page
    // numbers kept out of the web view, outline levels used), as other programs write one.
    const ChampConservePtr champ = ChampConserve::nouveau(QStringLiteral(" TOC \\o \"1-3\" \\h \\z \\u "));
    const QList<Titre> liste = titres();
    const FormatPage &f = manuscrit()->format();
    const double largeur = f.taille.width() - f.marges.left - f.marges.right;
    const Attributes corps = StyleParagraphe(StyleParagraphe::corps).attributs().with(cle, true);
    const QList<StyleDocument> &styles = manuscrit()->styles();
    for (qsizetype k = 0; k < liste.size(); ++k) {
        const Titre &titre = liste[k];
        // Each entry in the contents style of its heading's level (the document's own, else the
        // editor's), its page number at the right margin.
        Attributes a = attributsDuStyle(resoudreStyle(manuscrit()->indexStyles(), styleTableDesMatieres(titre.niveau))).with(cle, true);
        ParagraphStyle p = a.value(Attr::ParagraphStyle).paragraphStyle();
        p.tabStops = {TextTab(TextAlignment::Right, largeur)};
        a.insert(Attr::ParagraphStyle, p);
        // Its end goes on in the field up to the last entry's.
        const Attributes fin = k + 1 < liste.size() ? a.with(AttributsVL::champConserve(), champ) : a;
        a.insert(AttributsVL::champConserve(), champ);
        Attributes numero = a;
        if (!titre.signet.isEmpty()) {
            a.insert(Attr::Link, lienVersSignet(titre.signet));
            numero = a.with(AttributsVL::champConserve(),
                            ChampConserve::nouveau(QStringLiteral(" PAGEREF %1 \\h ").arg(titre.signet), champ));
        }
        table.append(titre.texte + QLatin1Char('\t'), a);
        table.append(QString::number(titre.page), numero);
        table.append(QStringLiteral("\n"), fin);
    }
    if (liste.isEmpty()) {
        const Attributes a = corps.with(Attr::ForegroundColor, encreGrise());
        table.append(texte("Aucun titre pour l'instant : utilisez les styles Titre 1, 2 ou 3."),
                     a.with(AttributsVL::champConserve(), champ));
        table.append(QStringLiteral("\n"), a);
    }
    return table.copy();
}

QList<Range> Editeur::tablesDesMatieres() const
{
    // Each copy opens with its title (a flagged heading paragraph) and reaches its last flagged
    // character before the next copy's title: text typed inside a table belongs to it, the text
    // between two copies to neither.
    const TextStorage &t = manuscrit()->texte();
    const QString &cle = AttributsVL::tableDesMatieres();
    QList<Range> marques;
    t.enumerateAttribute(cle, t.fullRange(), 0, [&](const AttributeValue &v, Range r, bool &) {
        if (v.isValid())
            marques.append(r);
    });
    if (marques.isEmpty())
        return {};

    QList<int> debuts{marques.first().location};
    const Range etendue(marques.first().location, marques.last().end() - marques.first().location);
    t.enumerateParagraphs(etendue, [&](Range paragraphe, Range, bool &) {
        const int i = paragraphe.location;
        if (i > debuts.first() && titreDeTable(t, i))
            debuts.append(i);
    });

    QList<Range> copies;
    for (int k = 0; k < debuts.size(); ++k) {
        const int debut = debuts[k];
        const int limite = k + 1 < debuts.size() ? debuts[k + 1] : t.length();
        int fin = debut;
        for (const Range &m : marques)
            if (m.location < limite && m.end() > debut)
                fin = std::max(fin, std::min(m.end(), limite));
        // A copy whose title stands in a table's cell stays in that cell: flagged characters in
        // the cells after it or after the table (a table put over part of an old copy) are no
        // part of it, and replacing them would take those cells away.
        if (const QList<TextBlockPtr> cellule = blocsDesCases(t, debut); !cellule.isEmpty()) {
            int p = debut;
            while (p < fin && blocsDesCases(t, p) == cellule)
                p = std::max(t.paragraphRange(Range(p, 0)).end(), p + 1);
            fin = std::min(fin, p);
        }
        if (fin > debut)
            copies.append(Range(debut, fin - debut));
    }
    return copies;
}

void Editeur::insererTableDesMatieres()
{
    ZoneTexte *z = zoneActive();
    if (!z) {
        paginateur()->reflow();
        return;
    }
    TextStorage &t = manuscrit()->texte();

    // The table to update: the one that holds the caret, else the first one, leaving out a table
    // whose every character is a tracked deletion (an old table struck by an earlier update).
    auto vivante = [&](Range r) {
        bool vive = false;
        t.enumerateAttribute(AttributsVL::suppression(), r, 0, [&](const AttributeValue &v, Range, bool &fin) {
            if (!v.isValid())
                vive = fin = true;
        });
        return vive;
    };
    std::optional<Range> existante;
    const int curseur = z->selectedRange().location;
    for (const Range &r : tablesDesMatieres()) {
        if (!vivante(r))
            continue;
        if (!existante)
            existante = r;
        if (curseur >= r.location && curseur <= r.end()) {
            existante = r;
            break;
        }
    }

    Manuscrit::Edition etape(*manuscrit());
    // Each heading listed gets its bookmark first: the entries go to them. (Their words are put
    // back with it, as long as they were: the selection stays where it was.)
    const Range selection = z->selectedRange();
    titresAvecSignets();
    z->setSelectedRange(selection);
    // An update keeps the table's title as it stands (a received table's own, or none) and
    // rebuilds what follows it.
    std::optional<AttributedString> titreGarde;
    if (existante) {
        titreGarde = AttributedString();
        const Range premier = t.paragraphRange(Range(existante->location, 0));
        if (!dansChampTable(t, existante->location) && premier.end() < existante->end()) {
            MutableAttributedString titre(t.attributedSubstring(premier));
            titre.removeAttribute(AttributsVL::insertion(), titre.fullRange());
            titre.removeAttribute(AttributsVL::suppression(), titre.fullRange());
            titreGarde = titre.copy();
            // Kept whole, it is put back in place of all of it: text typed at its start (not
            // part of the table) is not left before it a second time.
            existante = Range::fromBounds(premier.location, existante->end());
        }
    }
    // A table updated where it stands in a table's cell stays in that cell: its paragraphs are
    // the cell's, not paragraphs that would cut the table in two. (Tracked, it goes after the
    // old one struck, which may end in another cell: the cell is read again where it went.)
    QList<TextBlockPtr> cases = existante ? blocsDesCases(t, existante->location) : QList<TextBlockPtr>();
    const auto construire = [&] {
        if (!titreGarde)
            return dansLesCases(construireTableDesMatieres(), cases);
        MutableAttributedString table(*titreGarde);
        table.append(construireTableDesMatieres(false));
        return dansLesCases(table.copy(), cases);
    };
    const AttributedString table = construire();
    // A new table stands in paragraphs of its own: put in the middle of a paragraph, it splits
    // it; put in a table's cell, it goes right after that table (after the outermost one), whose
    // cells stay as they are.
    Range ici = z->selectedRange();
    MutableAttributedString ajout(table);
    if (!existante) {
        ici.location = std::clamp(ici.location, 0, t.length());
        ici.length = std::clamp(ici.length, 0, t.length() - ici.location);
        const auto horsTables = [&](int i) {
            if (t.length() == 0)
                return i;
            const QList<std::shared_ptr<TextTable>> tables = TableauTexte::tablesA(t, std::min(i, t.length() - 1));
            if (tables.isEmpty())
                return i;
            const std::optional<TableauTexte> lu = TableauTexte::lire(t, std::min(i, t.length() - 1), tables.constLast());
            return lu ? lu->plage.end() : i;
        };
        const int debut = horsTables(ici.location), fin = horsTables(ici.end());
        if (debut != ici.location || fin != ici.end())
            ici = Range(std::max(debut, fin), 0);
        if (ici.location > 0 && !AttributedString::isParagraphSeparator(t.characterAt(ici.location - 1)))
            // The break ends the paragraph before as it stands: no link, comment, note call or
            // change mark of its last character goes with it.
            ajout.insert(AttributedString(QStringLiteral("\n"), t.attributes(ici.location - 1)
                                                                   .without(Attr::Link)
                                                                   .without(AttributsVL::commentaire())
                                                                   .without(AttributsVL::appelNote())
                                                                   .without(AttributsVL::appelNoteFin())
                                                                   .without(AttributsVL::objetConserve())
                                                                   .without(AttributsVL::marqueListe())
                                                                   .without(AttributsVL::insertion())
                                                                   .without(AttributsVL::suppression())
                                                                   .without(Attr::Attachment)),
                         0);
    }
    const std::optional<int> fin =
        existante ? remplacer(z, *existante, table, texte("Mettre à jour la table des matières"))
                  : remplacer(z, ici, ajout.copy(), texte("Table des matières"));
    paginateur()->reflow();
    if (!fin)
        return;

    // The caret goes through the column's view active now (the layout above may have taken
    // the one used so far away; all columns share it), and takes the attributes of where it
    // stands (the text it stood in may be gone, a table with it).
    const auto placerCurseur = [&](int finTable) {
        if (ZoneTexte *zone = zoneActive())
            zone->setSelectedRange(Range(existante ? std::min(existante->location, t.length()) : std::clamp(finTable, 0, t.length()), 0));
        actualiserEtat();
    };
    // The table moved the headings after it: build it once more with the new pages.
    // (A kept title may be a paragraph of the text that is not flagged: the table's last break
    // always is.)
    const Range place(*fin - table.length(), table.length());
    if (place.location < 0 || place.length <= 0 || place.end() > t.length() || !marqueTable(t, place.end() - 1)) {
        placerCurseur(*fin);
        return;
    }
    const QList<TextBlockPtr> casesPrevues = cases;
    if (existante)
        cases = blocsDesCases(t, place.end());
    const AttributedString corrigee = construire();
    int finTable = place.end();
    if (corrigee.string() != t.string().mid(place.location, place.length) || cases != casesPrevues) {
        MutableAttributedString nouvelle(corrigee);
        const AttributeValue insertion = t.attribute(AttributsVL::insertion(), place.location);
        if (insertion.isValid())
            nouvelle.addAttribute(AttributsVL::insertion(), insertion, nouvelle.fullRange());
        reecrirePlages({{place, nouvelle.copy()}});
        finTable = place.location + nouvelle.length();
    }
    placerCurseur(finTable);
}
