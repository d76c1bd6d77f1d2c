// Runs of the .docx writer: a paragraph cut into segments of equal writing
// attributes, written as w:r runs with comment ranges, hyperlinks, simple fields,
// footnote references and tracked insertions and deletions around them.
#include "Word/ecrivain/EcrivainDocx.h"

#include "Word/modele/AttributsVL.h"
#include "Word/modele/Revision.h"
#include "Word/polices/Symboles.h"

#include <algorithm>

namespace EcrivainDocx {

namespace {

bool memeRevision(const std::shared_ptr<const Revision> &a, const std::shared_ptr<const Revision> &b)
{
    if (!a || !b)
        return !a && !b;
    return a->isEqual(*b);
}

std::optional<QString> lienDe(const AttributeValue &v)
{
    if (v.isUrl()) {
        const QUrl u = v.toUrl();
        if (u.isEmpty())
            return std::nullopt;
        return QString::fromUtf8(u.toEncoded());
    }
    if (v.isString() && !v.toString().isEmpty())
        return v.toString();
    return std::nullopt;
}

// The kept fields around a character: its innermost one and those around it, outermost first.
std::vector<const ChampConserve *> chaineChamps(const ChampConservePtr &interieur)
{
    std::vector<const ChampConserve *> r;
    for (const ChampConserve *c = interieur.get(); c && r.size() < 256; c = c->parent().get())
        r.push_back(c);
    std::reverse(r.begin(), r.end());
    return r;
}

// Whether a stretch with the bookmarks `suivants` goes on the one with `precedents`: the same
// bookmarks, or those without the empty ones written before it (a place where a heading starts
// does not cut the heading's run in two).
bool signetsContinus(const std::shared_ptr<const Signets> &precedents, const std::shared_ptr<const Signets> &suivants)
{
    if (memeValeur(precedents, suivants))
        return true;
    if (!precedents)
        return false;
    const std::vector<SignetPtr> &a = precedents->liste();
    const std::vector<SignetPtr> b = suivants ? suivants->liste() : std::vector<SignetPtr>();
    size_t j = 0;
    for (const SignetPtr &s : a) {
        if (j < b.size() && memeValeur(s, b[j]) && !(s && s->point)) {
            ++j;
            continue;
        }
        if (!s || !s->point)
            return false;
    }
    return j == b.size();
}

// The same field: each field of a package has its own number (copies of one are one).
bool memeChamp(const ChampConserve *a, const ChampConserve *b)
{
    return a == b
        || (a && b && a->donnees().numero == b->donnees().numero && a->donnees().instruction == b->donnees().instruction);
}

const QString SeparationChamp = QStringLiteral("<w:r><w:fldChar w:fldCharType=\"separate\"/></w:r>");
const QString FinChamp = QStringLiteral("<w:r><w:fldChar w:fldCharType=\"end\"/></w:r>");

} // namespace

QString Redaction::xmlConserve(const XmlConserve &xml, Partie &partie, const std::function<QString()> &contenu)
{
    return xml.xml(
        [&](const XmlConserve::Ressource &r) {
            if (r.externe)
                return partie.ajouter(r.type, r.cible, true);
            if (r.partie)
                return partie.relation(r.type, cheminRelatif(QStringLiteral("word/"), partieConservee(*r.partie)));
            return relationMedia(r.octets, r.extension, partie, r.type);
        },
        [&] { return QString::number(++idDessin); }, contenu);
}

QString cheminRelatif(const QString &dossier, const QString &chemin)
{
    const QStringList de = dossier.split(QLatin1Char('/'), Qt::SkipEmptyParts);
    const QStringList vers = chemin.split(QLatin1Char('/'), Qt::SkipEmptyParts);
    qsizetype commun = 0;
    while (commun < de.size() && commun + 1 < vers.size() && de[commun] == vers[commun])
        ++commun;
    QString r;
    for (qsizetype i = commun; i < de.size(); ++i)
        r += QLatin1String("../");
    return r + vers.mid(commun).join(QLatin1Char('/'));
}

namespace {

// Whether a kept part may be written under the path it came with: in a folder of its own
// below word/ (not one the writer fills), of plain characters.
bool cheminSimple(const QString &chemin)
{
    const QStringList morceaux = chemin.split(QLatin1Char('/'));
    if (morceaux.size() < 3 || morceaux.front() != u"word" || morceaux[1] == u"media" || morceaux[1] == u"_rels"
        || morceaux.back() == u"_rels" || chemin.size() > 200)
        return false;
    for (const QString &m : morceaux) {
        if (m.isEmpty() || m == u"." || m == u".." || m == u"_rels")
            return false;
        for (const QChar c : m)
            if (!(c.isLetterOrNumber() && c.unicode() < 0x80) && c != u'.' && c != u'_' && c != u'-')
                return false;
    }
    return true;
}

} // namespace

QString Redaction::partieConservee(const PartieConservee &p)
{
    if (const auto ecrit = partiesConserveesEcrites.constFind(&p); ecrit != partiesConserveesEcrites.constEnd())
        return *ecrit;
    QString chemin = p.chemin;
    if (!cheminSimple(chemin) || cheminsConserves.contains(chemin.toLower())) {
        const QString nom = p.chemin.mid(p.chemin.lastIndexOf(QLatin1Char('/')) + 1);
        const qsizetype point = nom.lastIndexOf(QLatin1Char('.'));
        QString extension = point < 0 ? QString() : nom.mid(point + 1).toLower();
        if (extension.size() > 8 || !std::all_of(extension.begin(), extension.end(), [](QChar c) {
                return c.unicode() < 0x80 && c.isLetterOrNumber();
            }))
            extension.clear();
        do {
            chemin = QLatin1String("word/conserves/partie") + QString::number(octetsConserves.size() + 1)
                + (extension.isEmpty() ? QString() : QLatin1Char('.') + extension);
        } while (cheminsConserves.contains(chemin));
    }
    partiesConserveesEcrites.insert(&p, chemin);
    cheminsConserves.insert(chemin.toLower());
    octetsConserves.emplace_back(chemin, p.octets);
    typesConserves.emplace_back(chemin, p.typeContenu);

    if (!p.relations.empty()) {
        const qsizetype barre = chemin.lastIndexOf(QLatin1Char('/'));
        const QString dossier = chemin.left(barre + 1);
        QString x = xmlEntete()
            + QLatin1String("<Relationships xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\">");
        for (const PartieConservee::Relation &r : p.relations) {
            const QString cible = r.externe ? r.cible : r.partie ? cheminRelatif(dossier, partieConservee(*r.partie)) : QString();
            x += QLatin1String("<Relationship Id=\"") + echapperXML(r.id, true) + QLatin1String("\" Type=\"")
                + echapperXML(r.type, true) + QLatin1String("\" Target=\"") + echapperXML(cible, true) + QLatin1Char('"')
                + (r.externe ? QLatin1String(" TargetMode=\"External\"/>") : QLatin1String("/>"));
        }
        x += QLatin1String("</Relationships>");
        parties.push_back({dossier + QLatin1String("_rels/") + chemin.mid(barre + 1) + QLatin1String(".rels"), x, QString()});
    }
    return chemin;
}

QString Redaction::fermerChamps(size_t garder)
{
    QString x;
    while (champsOuverts.size() > garder) {
        const ChampEcrit c = champsOuverts.back();
        champsOuverts.pop_back();
        if (!c.complexe) {
            x += QLatin1String("</w:fldSimple>");
            continue;
        }
        if (!c.separe && c.champ->donnees().separe)
            x += SeparationChamp;
        x += FinChamp;
    }
    return x;
}

QString Redaction::separerChamps()
{
    QString x;
    for (ChampEcrit &c : champsOuverts) {
        if (c.separe)
            continue;
        x += SeparationChamp;
        c.separe = true;
    }
    return x;
}

QString Redaction::allerAuxChamps(const ChampConservePtr &interieur, const std::vector<const ChampConserve *> &suivent,
                                  Partie &partie)
{
    const std::vector<const ChampConserve *> chaine = chaineChamps(interieur);
    size_t k = 0;
    while (k < champsOuverts.size() && k < chaine.size() && memeChamp(champsOuverts[k].champ, chaine[k]))
        ++k;
    QString x = fermerChamps(k);
    for (size_t i = k; i < chaine.size(); ++i) {
        const ChampConserve &c = *chaine[i];
        const ChampConserve::Donnees &d = c.donnees();
        if (!d.debut)
            break; // never made so
        x += separerChamps(); // the outer field's result begins with it
        const bool continue_ = std::any_of(suivent.begin(), suivent.end(),
                                           [&](const ChampConserve *f) { return memeChamp(f, &c); });
        ChampEcrit e;
        e.champ = &c;
        if (d.simple && !continue_) {
            QString debut = xmlConserve(*d.debut, partie);
            if (debut.endsWith(QLatin1String("/>")))
                debut = debut.chopped(2) + QLatin1Char('>');
            x += debut;
            e.complexe = false;
            e.separe = true;
        } else if (d.simple) {
            x += QLatin1String("<w:r><w:fldChar w:fldCharType=\"begin\"/></w:r><w:r><w:instrText xml:space=\"preserve\">")
                + echapperXML(d.instruction, false) + QLatin1String("</w:instrText></w:r>");
        } else {
            x += QLatin1String("<w:r>") + xmlConserve(*d.debut, partie) + QLatin1String("</w:r>");
            for (const XmlConservePtr &run : d.code)
                if (run)
                    x += xmlConserve(*run, partie);
        }
        champsOuverts.push_back(e);
    }
    return x;
}

QString Redaction::allerAuxSignets(const std::shared_ptr<const Signets> &signets)
{
    QString x;
    for (auto it = signetsOuverts.begin(); it != signetsOuverts.end();) {
        if (signets && signets->contient(it->signet)) {
            ++it;
            continue;
        }
        x += QLatin1String("<w:bookmarkEnd w:id=\"") + QString::number(it->id) + QLatin1String("\"/>");
        it = signetsOuverts.erase(it);
    }
    if (!signets)
        return x;
    for (const SignetPtr &s : signets->liste()) {
        if (!s || signetsEcrits.contains(s->nom))
            continue;
        signetsEcrits.insert(s->nom);
        const int id = idSignet++;
        x += QLatin1String("<w:bookmarkStart w:id=\"") + QString::number(id) + QLatin1String("\" w:name=\"")
            + echapperXML(s->nom, true) + QLatin1String("\"/>");
        if (s->point)
            x += QLatin1String("<w:bookmarkEnd w:id=\"") + QString::number(id) + QLatin1String("\"/>");
        else
            signetsOuverts.push_back(SignetEcrit{s, id});
    }
    return x;
}

QString Redaction::allerAuxDeplacements(const std::shared_ptr<const Revision> &suppression,
                                        const std::shared_ptr<const Revision> &insertion)
{
    QString x;
    const std::shared_ptr<const Revision> revisions[2] = {suppression, insertion};
    for (int k = 0; k < 2; ++k) {
        const char *genre = k == 0 ? "moveFrom" : "moveTo";
        const Revision *r = revisions[k].get();
        const std::optional<QString> nom = r && r->deplacement() && !r->deplacement()->isEmpty()
            ? r->deplacement() : std::nullopt;
        std::optional<DeplacementEcrit> &ouvert = deplacementsOuverts[k];
        if (ouvert && nom && ouvert->nom == *nom)
            continue;
        if (ouvert)
            x += QLatin1String("<w:") + QLatin1String(genre) + QLatin1String("RangeEnd w:id=\"")
                + QString::number(ouvert->id) + QLatin1String("\"/>");
        ouvert.reset();
        if (!nom)
            continue;
        const qint64 id = idRevision++;
        x += QLatin1String("<w:") + QLatin1String(genre) + QLatin1String("RangeStart w:id=\"") + QString::number(id)
            + QLatin1String("\" w:author=\"") + echapperXML(r->auteur(), true) + QLatin1Char('"');
        if (!datePasseLointain(r->date()))
            x += QLatin1String(" w:date=\"") + dateISO(r->date()) + QLatin1Char('"');
        x += QLatin1String(" w:name=\"") + echapperXML(*nom, true) + QLatin1String("\"/>");
        ouvert = DeplacementEcrit{*nom, id};
    }
    return x;
}

QString numeroterRevisions(QString xml, qint64 &prochain)
{
    static const QString marque = QString(QChar(XmlConserve::Marque)) + QLatin1Char('#') + QChar(XmlConserve::Marque);
    for (qsizetype i = xml.indexOf(marque); i >= 0; i = xml.indexOf(marque, i)) {
        const QString id = QString::number(prochain++);
        xml.replace(i, marque.size(), id);
        i += id.size();
    }
    return xml;
}

QString referenceCommentaire(int id)
{
    return QLatin1String("<w:r><w:commentReference w:id=\"") + QString::number(id) + QLatin1String("\"/></w:r>");
}

QString finCommentaire(int id)
{
    return QLatin1String("<w:commentRangeEnd w:id=\"") + QString::number(id) + QLatin1String("\"/>")
        + referenceCommentaire(id);
}

QString avecFinsDeLigne(const AttributedString &texte, Range plage, QString chaine)
{
    texte.enumerateAttribute(AttributsVL::finDeLigneGardee(), plage, 0, [&](const AttributeValue &v, Range r, bool &) {
        const QString c = v.isString() ? v.toString() : QString();
        if (c != u"\n" && c != u"\r")
            return;
        for (int i = std::max(r.location, plage.location); i < std::min(r.end(), plage.end()); ++i)
            if (chaine.at(i - plage.location) == u' ')
                chaine[i - plage.location] = c.front();
    });
    return chaine;
}

QString texteDeSegment(QStringView texte, bool supprime, bool secours)
{
    const QLatin1String nom = supprime ? QLatin1String("w:delText") : QLatin1String("w:t");
    QString x;
    QString enAttente;
    auto vider = [&] {
        if (enAttente.isEmpty())
            return;
        // Spaces at an end of the text, or several in a row, are kept only when the text says so.
        const QString echappe = echapperXML(enAttente, false);
        const auto blanc = [](QChar c) { return c == u' ' || c == u'\n' || c == u'\r'; };
        const bool garder = !echappe.isEmpty()
                            && (blanc(echappe.front()) || blanc(echappe.back()) || echappe.contains(QLatin1String("  "))
                                || enAttente.contains(u'\n') || enAttente.contains(u'\r'));
        x += QLatin1Char('<') + nom + (garder ? QLatin1String(" xml:space=\"preserve\">") : QLatin1String(">")) + echappe
            + QLatin1String("</") + nom + QLatin1Char('>');
        enAttente.clear();
    };
    const qsizetype n = texte.size();
    for (qsizetype i = 0; i < n; ++i) {
        const char16_t c = texte[i].unicode();
        switch (c) {
        case u'\t': vider(); x += QLatin1String("<w:tab/>"); continue;
        case u'\v': vider(); x += QLatin1String("<w:br w:type=\"column\"/>"); continue;
        case u'\x1D': continue;
        case u'\u2028': vider(); x += QLatin1String("<w:br/>"); continue;
        case u'\f': vider(); x += QLatin1String("<w:br w:type=\"page\"/>"); continue;
        case u'\u00AD': vider(); x += QLatin1String("<w:softHyphen/>"); continue;
        case u'\u2011': vider(); x += QLatin1String("<w:noBreakHyphen/>"); continue;
        case u'\uFFFC': continue;
        default: break;
        }
        if (secours && c >= 0x2660 && c <= 0x2667) {
            if (const auto code = Symboles::code(QString(QChar(c)), QStringLiteral("Symbol"))) {
                vider();
                x += QLatin1String("<w:sym w:font=\"Symbol\" w:char=\"") + QString::number(*code, 16).toUpper()
                    + QLatin1String("\"/>");
                continue;
            }
        }
        enAttente += QChar(c); // surrogates are mended by echapperXML
    }
    vider();
    return x;
}

std::vector<Segment> Redaction::segments(const AttributedString &texte, Range plage, const Contexte &contexte,
                                         bool garderMarques) const
{
    std::vector<Segment> liste;
    pourChaqueSegment(texte, plage, contexte, garderMarques, [&liste](const Segment &s) { liste.push_back(s); });
    return liste;
}

void Redaction::pourChaqueSegment(const AttributedString &texte, Range plage, const Contexte &contexte,
                                  bool garderMarques, const std::function<void(const Segment &)> &faire) const
{
    std::optional<Segment> enCours;  // the last one, still growing over equal runs
    // The text of the last link met, which the runs of the same link share: a long target is
    // held once, not once per run of the paragraph.
    AttributeValue dernierLien;
    std::optional<QString> texteDernierLien;
    texte.enumerateAttributes(plage, 0, [&](const Attributes &a, Range r, bool &) {
        if (!garderMarques && a.contains(AttributsVL::marqueListe()))
            return;
        Segment s;
        s.plage = r;
        s.texte = proprietesTexte(a);
        const AttributeValue champ = a.value(AttributsVL::champ());
        if (champ.isString())
            s.champ = champ.toString();
        const AttributeValue note = a.value(AttributsVL::appelNote());
        if (note.isInt())
            s.note = int(note.toInt());
        s.piece = a.value(Attr::Attachment).attachment();
        if (const AttributeValue lien = a.value(Attr::Link); lien.isValid()) {
            if (!(lien == dernierLien)) {
                dernierLien = lien;
                texteDernierLien = lienDe(lien);
            }
            s.lien = texteDernierLien;
        }
        if (contexte.corps) {
            const AttributeValue c = a.value(AttributsVL::commentaire());
            if (c.isInt() && doc.commentaires.contains(int(c.toInt())))
                s.commentaire = int(c.toInt());
        }
        s.insertion = a.value(AttributsVL::insertion()).object<Revision>();
        s.suppression = a.value(AttributsVL::suppression()).object<Revision>();
        s.champConserve = a.value(AttributsVL::champConserve()).object<ChampConserve>();
        s.objet = a.value(AttributsVL::objetConserve()).object<XmlConserve>();
        s.image = a.value(AttributsVL::objetConserve()).object<ImageConservee>();
        s.signets = a.value(AttributsVL::signets()).object<Signets>();
        s.passage = a.value(AttributsVL::passageConserve()).object<PassageConserve>();
        const AttributeValue noteFin = a.value(AttributsVL::appelNoteFin());
        if (noteFin.isInt())
            s.noteFin = int(noteFin.toInt());
        s.controle = a.value(AttributsVL::controle()).object<ControleConserve>();
        s.style = a.value(AttributsVL::styleCaractere()).object<StyleCaractere>();

        if (enCours) {
            Segment &l = *enCours;
            if (l.plage.end() == r.location && !l.piece && !s.piece && !l.objet && !s.objet && l.texte == s.texte
                && l.champ == s.champ && l.note == s.note && l.noteFin == s.noteFin && l.lien == s.lien
                && l.commentaire == s.commentaire && memeRevision(l.insertion, s.insertion)
                && memeRevision(l.suppression, s.suppression) && memeValeur(l.champConserve, s.champConserve)
                && signetsContinus(l.signets, s.signets) && memeValeur(l.passage, s.passage)
                && memeValeur(l.controle, s.controle) && memeValeur(l.style, s.style)) {
                l.plage.length += r.length;
                return;
            }
            faire(l);
        }
        enCours = std::move(s);
    });
    if (enCours)
        faire(*enCours);
}

QString Redaction::envelopperRevision(const QString &run, const Segment &segment)
{
    if (run.isEmpty())
        return run;
    const auto &revision = segment.suppression ? segment.suppression : segment.insertion;
    if (!revision)
        return run;
    const QString genre = revision->deplacement() ? (segment.suppression ? QStringLiteral("moveFrom") : QStringLiteral("moveTo"))
                                                  : (segment.suppression ? QStringLiteral("del") : QStringLiteral("ins"));
    const QString m = marqueRevision(genre, *revision);
    return m.left(m.size() - 2) + QLatin1Char('>') + run + QLatin1String("</w:") + genre + QLatin1Char('>');
}

// The paragraph whose runs are being written: what they are written from, the XML written so
// far, and what stays open from one segment to the next.
struct Redaction::SegmentsEcrits {
    const AttributedString &texte;
    const Paragraphe &p;
    const Texte &base;
    Partie &partie;
    const Contexte &contexte;
    bool premierDeNote;
    // Whether the paragraph is the text's last; the kept fields around its end (none after the
    // text's last one): they go on into the next paragraph.
    bool dernier;
    std::vector<const ChampConserve *> suivent;
    QString x;
    std::optional<QString> lienOuvert;
    bool marqueEcrite = false;
    // The end of the kept passage written last: its characters write nothing more.
    int finPassage = -1;
};

void Redaction::fermerLien(SegmentsEcrits &e)
{
    if (e.lienOuvert)
        e.x += QLatin1String("</w:hyperlink>");
    e.lienOuvert.reset();
    for (ChampEcrit &c : champsOuverts)
        c.dansLien = false;
}

size_t Redaction::fermerLienEtChamps(SegmentsEcrits &e, const std::vector<const ChampConserve *> &chaine)
{
    size_t k = 0;
    while (k < champsOuverts.size() && k < chaine.size() && memeChamp(champsOuverts[k].champ, chaine[k]))
        ++k;
    size_t j = champsOuverts.size();
    while (j > k && champsOuverts[j - 1].dansLien)
        --j;
    e.x += fermerChamps(j);
    fermerLien(e);
    return k;
}

QString Redaction::commentairesDuMarqueur(const AttributedString &texte, const Paragraphe &p, int sautes)
{
    QString x;
    Range marque;
    if (texte.attribute(AttributsVL::marqueListe(), p.debut + sautes, &marque, Range(p.debut + sautes, p.longueur - sautes)).isValid()
        && marque.length > 0) {
        std::optional<int> c;
        std::vector<int> surMarque;
        texte.enumerateAttribute(AttributsVL::commentaire(), marque, 0, [&](const AttributeValue &v, Range, bool &) {
            if (v.isInt() && doc.commentaires.contains(int(v.toInt()))) {
                c = int(v.toInt());
                if (std::find(surMarque.begin(), surMarque.end(), *c) == surMarque.end())
                    surMarque.push_back(*c);
            }
        });
        for (int autre : surMarque) {
            if (autre == c || autre == commentaireOuvert
                || std::find(commentairesEcrits.begin(), commentairesEcrits.end(), autre) != commentairesEcrits.end())
                continue;
            const std::optional<int> ouvert = commentaireOuvert;
            x += ouvrirCommentaire(autre);
            x += finCommentaires(autre);
            commentaireOuvert = ouvert;
        }
        if (c)
            x += allerAuCommentaire(c);
    }
    return x;
}

QString Redaction::allerAuCommentaire(const std::optional<int> &commentaire)
{
    QString x;
    if (commentaire) {
        if (!commentaireOuvert) {
            x += ouvrirCommentaire(*commentaire);
        } else if (*commentaireOuvert != *commentaire) {
            x += finCommentaires(*commentaireOuvert);
            x += ouvrirCommentaire(*commentaire);
        }
    } else if (commentaireOuvert) {
        x += finCommentaires(*commentaireOuvert);
        commentaireOuvert.reset();
    }
    return x;
}

void Redaction::ecrireSegment(SegmentsEcrits &e, const Segment &s, bool premier)
{
    // Content controls inside the paragraph, around all the rest: a link or a simple field
    // open ends before one begins or ends (the field begins again inside).
    const auto controles = chaineControles(s.controle.get(), {ControleConserve::Niveau::EnLigne});
    if (!controlesOuverts(controlesEnLigne, 0, controles)) {
        fermerLien(e);
        const auto simple = std::find_if(champsOuverts.begin(), champsOuverts.end(),
                                         [](const ChampEcrit &c) { return !c.complexe; });
        e.x += fermerChamps(size_t(simple - champsOuverts.begin()));
        e.x += allerAuxControles(controlesEnLigne, 0, controles, e.partie, &e.texte);
    }

    // Bookmarks, the ranges of moved text.
    e.x += allerAuxSignets(s.signets);
    e.x += allerAuxDeplacements(s.suppression, s.insertion);

    // Comment ranges (body only).
    if (e.contexte.corps)
        e.x += allerAuCommentaire(s.commentaire);

    // Hyperlinks: the one open ends where the segment's link differs, after the fields begun
    // inside it that end here.
    if (e.lienOuvert != s.lien)
        fermerLienEtChamps(e, chaineChamps(s.champConserve));

    // Kept fields. A field's code and its "separate" are runs, which may stand inside a
    // hyperlink (a page reference inside a table-of-contents entry); a simple field is an
    // element around its result, and never straddles one.
    const size_t avant = champsOuverts.size();
    const QString champs = allerAuxChamps(s.champConserve, e.suivent, e.partie);
    if (!champs.isEmpty()) {
        if (champs.contains(QLatin1String("fldSimple")))
            fermerLien(e);
        for (size_t i = std::min(avant, champsOuverts.size()); i < champsOuverts.size(); ++i)
            champsOuverts[i].dansLien = e.lienOuvert.has_value();
        e.x += champs;
    }
    QString ouvertureLien;
    if (s.lien && !e.lienOuvert) {
        if (const auto ancre = signetDuLien(AttributeValue(*s.lien))) {
            ouvertureLien = QLatin1String("<w:hyperlink w:anchor=\"") + echapperXML(*ancre, true)
                + QLatin1String("\" w:history=\"1\">");
        } else {
            ouvertureLien = QLatin1String("<w:hyperlink r:id=\"") + e.partie.lien(*s.lien)
                + QLatin1String("\" w:history=\"1\">");
        }
        e.lienOuvert = s.lien;
    }

    const QString contenu = contenuSegment(e, s, premier);
    // A result begins before the hyperlink around it.
    if (!contenu.isEmpty())
        e.x += separerChamps();
    e.x += ouvertureLien + contenu;
}

std::optional<QString> Redaction::styleDuSegment(const Segment &s, Texte &base) const
{
    if (!s.style)
        return std::nullopt;
    const StyleConserve *garde = styleGarde(s.style->id());
    if (!garde || garde->type != u"character" || (s.style->donnees().lien && !s.lien))
        return std::nullopt;
    base = avecStyleCaractere(base, *s.style);
    return s.style->id();
}

QString Redaction::contenuSegment(SegmentsEcrits &e, const Segment &s, bool premier)
{
    const AttributedString &texte = e.texte;
    const Contexte &contexte = e.contexte;
    // A table of contents' entries are links in their contents styles' look.
    const bool entreeDeTable = s.champConserve && s.champConserve->dansTableDesMatieres();
    // The run's own formatting is written against what its paragraph and the character style
    // it named give it.
    Texte base = e.base;
    const std::optional<QString> propre = styleDuSegment(s, base);
    const QString style = propre ? *propre : s.lien && !entreeDeTable ? QStringLiteral("Hyperlink") : QString();
    const QString styleNote = propre.value_or(QStringLiteral("FootnoteReference"));
    // A note's call or mark says it is raised, whatever its style says (as the writer's own
    // note reference style is written beside it): a document saved again is written alike.
    Texte baseNote = base;
    baseNote.position = e.base.position;
    const QString chaine = texte.string().mid(s.plage.location, s.plage.length);
    const bool supprime = s.suppression != nullptr;
    QString contenu;

    // A kept passage, as it came, in place of the characters that show it while they are
    // those it was shown as (once the user changed them, they are text): among the runs, or
    // inside a run of the characters' formatting.
    Range plagePassage;
    if (s.passage && s.plage.location < e.finPassage) {
        // inside the passage just written
    } else if (s.passage && s.passage->xml()
               && texte.attribute(AttributsVL::passageConserve(), s.plage.location, &plagePassage, e.p.plage()).isValid()
               && plagePassage.location == s.plage.location
               && texte.string().mid(plagePassage.location, plagePassage.length) == s.passage->texte()) {
        e.finPassage = plagePassage.end();
        QString x = xmlConserve(*s.passage->xml(), e.partie);
        if (s.passage->place() == PassageConserve::Place::Segment)
            x = QLatin1String("<w:r>") + differenceTexte(s.texte, base, style) + x + QLatin1String("</w:r>");
        contenu = envelopperRevision(x, s);
    } else if (s.note && doc.notes.contains(*s.note)) {
        contenu = envelopperRevision(appelDeNote(s, chaine, baseNote, styleNote), s);
    } else if (premier && e.premierDeNote && contexte.note && s.texte.position == 1
               && chaine == QString::number(*contexte.note)) {
        Texte t = s.texte;
        t.position = 1;
        contenu = QLatin1String("<w:r>") + differenceTexte(t, baseNote, styleNote) + QLatin1String("<w:footnoteRef/></w:r>");
        e.marqueEcrite = true;
    } else if (premier && e.premierDeNote && contexte.note && *contexte.note < 0 && s.texte.position == 1
               && !chaine.isEmpty() && chaine == marquesNotes.value(*contexte.note)) {
        // The mark that opens a note called by a mark of its own, as its number opens another.
        contenu = QLatin1String("<w:r>") + differenceTexte(s.texte, baseNote, styleNote)
            + texteDeSegment(chaine, supprime, s.texte.secours) + QLatin1String("</w:r>");
        e.marqueEcrite = true;
    } else if (s.noteFin && contexte.noteFin && *s.noteFin == *contexte.noteFin) {
        contenu = QLatin1String("<w:r>") + differenceTexte(s.texte, baseNote, propre.value_or(QString()))
            + QLatin1String("<w:endnoteRef/></w:r>");
    } else if (s.noteFin && doc.conserve && doc.conserve->notesFin.contains(*s.noteFin)) {
        notesFinAppelees.insert(*s.noteFin);
        const QString run = QLatin1String("<w:r>") + differenceTexte(s.texte, baseNote, propre.value_or(QString()))
            + QLatin1String("<w:endnoteReference w:id=\"") + QString::number(*s.noteFin) + QLatin1String("\"/></w:r>");
        contenu = envelopperRevision(run, s);
    } else if (s.champ) {
        const QString run = QLatin1String("<w:r>") + differenceTexte(s.texte, base, style)
            + texteDeSegment(avecFinsDeLigne(texte, s.plage, chaine), supprime, s.texte.secours) + QLatin1String("</w:r>");
        contenu = QLatin1String("<w:fldSimple w:instr=\" ") + echapperXML(*s.champ, true) + QLatin1String(" \">")
            + envelopperRevision(run, s) + QLatin1String("</w:fldSimple>");
    } else if (s.objet) {
        contenu = envelopperRevision(runObjetConserve(s, chaine, base, propre.value_or(QString()), e.partie), s);
    } else if (s.piece && s.image && s.image->xml() && s.image->piece() == s.piece) {
        // A picture left as read: its drawing as it came, for each U+FFFC showing it.
        const int n = std::max<int>(1, int(chaine.count(QChar(0xFFFC))));
        QString run = QLatin1String("<w:r>") + differenceTexte(s.texte, base, propre.value_or(QString()));
        for (int i = 0; i < n; ++i)
            run += xmlConserve(*s.image->xml(), e.partie);
        run += QLatin1String("</w:r>");
        contenu = envelopperRevision(run, s);
    } else if (s.piece) {
        if (const auto dessin = ecrireImage(*s.piece, e.partie)) {
            const int n = std::max<int>(1, int(chaine.count(QChar(0xFFFC))));
            QString run = QLatin1String("<w:r>") + differenceTexte(s.texte, base, propre.value_or(QString()));
            for (int i = 0; i < n; ++i)
                run += *dessin;
            run += QLatin1String("</w:r>");
            contenu = envelopperRevision(run, s);
        }
    } else {
        const QString t = texteDeSegment(avecFinsDeLigne(texte, s.plage, chaine), supprime, s.texte.secours);
        if (!t.isEmpty()) {
            const QString run = QLatin1String("<w:r>") + differenceTexte(s.texte, base, style) + t
                + QLatin1String("</w:r>");
            contenu = envelopperRevision(run, s);
        }
    }
    return contenu;
}

QString Redaction::appelDeNote(const Segment &s, const QString &chaine, const Texte &base, const QString &style) const
{
    if (*s.note < 0) {
        // A note with its own mark: the reference, then the mark as text.
        return QLatin1String("<w:r>") + differenceTexte(s.texte, base, style)
            + QLatin1String("<w:footnoteReference w:customMarkFollows=\"1\" w:id=\"") + QString::number(idNote(*s.note))
            + QLatin1String("\"/>") + texteDeSegment(chaine, s.suppression != nullptr, s.texte.secours)
            + QLatin1String("</w:r>");
    }
    Texte t = s.texte;
    t.position = 1;
    // Calls of one note side by side merge into one run of its number repeated
    // ("11" for two calls of note 1): one reference per call.
    const QString numero = QString::number(*s.note);
    const qsizetype appels =
        !chaine.isEmpty() && chaine.size() % numero.size() == 0
            && chaine == numero.repeated(chaine.size() / numero.size())
        ? chaine.size() / numero.size()
        : 1;
    QString run = QLatin1String("<w:r>") + differenceTexte(t, base, style);
    const QString id = QString::number(idNote(*s.note));
    for (qsizetype i = 0; i < appels; ++i)
        run += QLatin1String("<w:footnoteReference w:id=\"") + id + QLatin1String("\"/>");
    run += QLatin1String("</w:r>");
    return run;
}

QString Redaction::runObjetConserve(const Segment &s, const QString &chaine, const Texte &base, const QString &style,
                                    Partie &partie)
{
    // A drawing kept as it came, for each U+FFFC standing for it (any other character
    // that took its attributes is text).
    const bool supprime = s.suppression != nullptr;
    QString run = QLatin1String("<w:r>") + differenceTexte(s.texte, base, style);
    qsizetype debut = 0;
    for (qsizetype i = 0; i <= chaine.size(); ++i) {
        if (i < chaine.size() && chaine[i] != QChar(0xFFFC))
            continue;
        run += texteDeSegment(QStringView(chaine).mid(debut, i - debut), supprime, s.texte.secours);
        if (i < chaine.size())
            run += xmlConserve(*s.objet, partie);
        debut = i + 1;
    }
    run += QLatin1String("</w:r>");
    return run;
}

void Redaction::finirSegments(SegmentsEcrits &e)
{
    const AttributedString &texte = e.texte;
    const Paragraphe &p = e.p;
    // The kept fields that do not go on past the paragraph end in it (those begun inside the
    // hyperlink open before it ends), then the controls inside it.
    const size_t k = fermerLienEtChamps(e, e.suivent);
    e.x += fermerChamps(k);
    e.x += allerAuxControles(controlesEnLigne, 0, {}, e.partie, &texte);
    // The bookmarks of the paragraph's end; those that go on stay open, and all end with the
    // text's last paragraph; so do the moves its mark is part of.
    if (p.aTerminateur() && p.terminateur < texte.length())
        e.x += allerAuxSignets(texte.attribute(AttributsVL::signets(), p.terminateur).object<Signets>());
    if (e.dernier) {
        e.x += allerAuxSignets(nullptr);
        e.x += allerAuxDeplacements(nullptr, nullptr);
    } else {
        e.x += allerAuxDeplacements(texte.attribute(AttributsVL::suppression(), p.terminateur).object<Revision>(),
                                    texte.attribute(AttributsVL::insertion(), p.terminateur).object<Revision>());
    }
}

QString Redaction::commentaireDeLaMarque(const AttributedString &texte, const Paragraphe &p)
{
    QString x;
    // A comment whose passage starts at the paragraph mark (a passage of the mark alone, or of
    // an empty paragraph) opens before it: its range then holds the mark.
    if (p.aTerminateur() && p.terminateur < texte.length()) {
        const AttributeValue c = texte.attribute(AttributsVL::commentaire(), p.terminateur);
        if (c.isInt() && doc.commentaires.contains(int(c.toInt())))
            x += allerAuCommentaire(int(c.toInt()));
    }
    if (commentaireOuvert) {
        bool resteOuvert = false;
        if (p.aTerminateur() && p.terminateur < texte.length() && p.debut != dernierParagraphe) {
            const AttributeValue c = texte.attribute(AttributsVL::commentaire(), p.terminateur);
            resteOuvert = c.isInt() && int(c.toInt()) == *commentaireOuvert;
        }
        if (!resteOuvert) {
            x += finCommentaires(*commentaireOuvert);
            commentaireOuvert.reset();
        }
    }
    return x;
}

QString Redaction::ecrireSegments(const AttributedString &texte, const Paragraphe &p, const Texte &base,
                                  Partie &partie, const Contexte &contexte, bool premierDeNote, bool garderMarques, int sautes)
{
    const bool dernier = !p.aTerminateur() || p.terminateur + 1 >= texte.length();
    SegmentsEcrits e{texte, p, base, partie, contexte, premierDeNote, dernier, {}, {}, {}, false, -1};
    if (!dernier)
        e.suivent = chaineChamps(texte.attribute(AttributsVL::champConserve(), p.terminateur).object<ChampConserve>());

    // A comment on the list marker (whose characters the numbering draws, not the runs) opens
    // at the start of the item: it keeps its place there when it holds nothing else. Of several
    // on the marker (one put on a character of it inside another), the last goes on into the
    // text; the others hold nothing but the marker and keep their place at the item's start.
    if (contexte.corps && !garderMarques && p.longueur > sautes)
        e.x += commentairesDuMarqueur(texte, p, sautes);

    bool premier = true;
    pourChaqueSegment(texte, Range(p.debut + sautes, p.longueur - sautes), contexte, garderMarques,
                      [&](const Segment &s) {
                          ecrireSegment(e, s, premier);
                          premier = false;
                      });
    finirSegments(e);
    if (contexte.corps)
        e.x += commentaireDeLaMarque(texte, p);

    if (premierDeNote && !e.marqueEcrite && contexte.note && *contexte.note > 0)
        e.x.prepend(QStringLiteral("<w:r><w:rPr><w:rStyle w:val=\"FootnoteReference\"/></w:rPr><w:footnoteRef/></w:r>"
                                   "<w:r><w:t xml:space=\"preserve\"> </w:t></w:r>"));
    return e.x;
}

} // namespace EcrivainDocx
