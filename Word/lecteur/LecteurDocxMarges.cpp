// Comments part (with the resolved state of the extended comments part), page format
// and columns of a section, and header and footer parts.
#include "Word/lecteur/LecteurDocxLecture.h"

#include <cmath>

using namespace docx;
using Lecture = LecteurDocx::Lecture;

namespace {

const char *const RemarqueResolu = "état « résolu » de certains commentaires non repris";
const char *const RemarquePlusDeTrois = "plus de trois colonnes : texte sur trois colonnes";
const char *const RemarqueLargeurs = "colonnes de largeurs différentes : rendues égales";

// Page sizes, margins and gaps read from a file stay within 22 inches; a page is at
// least half an inch wide and high, and keeps room for its text between its margins
// (FormatPage::rendreCoherent).

} // namespace

// Works in two steps: the comments part gives each comment its text and author, then the extended
// part, which names comments only by paragraph id, adds replies and resolved states. The table
// filled in the first step links the two, so the order can't be swapped. If either part is absent,
// the reading ends there, and comments already stored stay unresolved and without a parent.
void Lecture::lireCommentaires()
{
    const Element racine = partie(QStringLiteral("word/comments.xml"));
    if (!racine)
        return;

    QHash<QString, int> parParagraphe; // paraId of a comment's last paragraph -> comment id
    for (Element c : enfantsNommes("comment", racine)) {
        const auto texteId = attribut("id", c);
        const auto id = texteId ? entier(*texteId) : std::nullopt;
        if (!id)
            continue;
        // Paragraphs are joined by a line feed, with none before the first or after the last: "a"
        // and "b" give "a\nb". A comment without paragraphs is still stored, with empty text.
        const std::vector<Element> paragraphes = paragraphesDe(enfants(c));
        QString texte;
        for (size_t i = 0; i < paragraphes.size(); ++i) {
            if (i > 0)
                texte += QLatin1Char('\n');
            texteBrut(paragraphes[i], texte);
        }
        // A missing or unreadable date falls back to a fixed one, so the comment isn't lost for
        // it.
        const QDateTime date = lireDate(attribut("date", c)).value_or(passeLointain());
        resultat.commentaires.insert(*id, Commentaire(*id, attribut("author", c).value_or(QString()),
                                                      attribut("initials", c).value_or(QString()), date,
                                                      texte, false));
        // A comment with no paragraph, or whose last one has no paraId, gets no entry here, so
        // nothing in the extended part can be matched to it.
        if (!paragraphes.empty())
            if (const auto paraId = attribut("paraId", paragraphes.back()))
                parParagraphe.insert(*paraId, *id);
    }

    const Element etendu = partie(QStringLiteral("word/commentsExtended.xml"));
    if (!etendu)
        return;
    for (Element ex : enfantsNommes("commentEx", etendu)) {
        const auto paraId = attribut("paraId", ex);
        // A reply: the comment it answers.
        if (const auto parent = attribut("paraIdParent", ex);
            parent && paraId && parParagraphe.contains(*paraId) && parParagraphe.contains(*parent)) {
            const int id = parParagraphe.value(*paraId);
            const int autre = parParagraphe.value(*parent);
            // Two paraIds may lead to the same comment id; the test keeps a comment from becoming
            // its own parent.
            if (id != autre && resultat.commentaires.contains(id)) {
                resultat.commentaires[id].parent = autre;
                resultat.commentaires[id].reponse = true;
            }
        }
        const auto fait = attribut("done", ex);
        if (!fait || !(*fait == u"1" || *fait == u"true"))
            continue;
        if (paraId && parParagraphe.contains(*paraId)) {
            const int id = parParagraphe.value(*paraId);
            if (resultat.commentaires.contains(id))
                resultat.commentaires[id].resolu = true;
        } else {
            // Marked done, but its paraId leads to no comment read above: the state can't be
            // attached, so the user is told instead.
            ajouterRemarque(RemarqueResolu);
        }
    }
}

// Starts from A4 and replaces only what the section gives, so a missing size or margin keeps its
// A4 default. The result goes to the document's format, and the text width is derived from it.
void Lecture::lireFormat(Element sectPr)
{
    FormatPage f = FormatPage::a4();

    const Element pgSz = enfant("pgSz", sectPr);
    const auto w = twips("w", pgSz);
    const auto h = twips("h", pgSz);
    // Width and height are taken only as a pair; one alone would mix a file value with an A4 side.
    if (w && h)
        f.taille = QSizeF(borner(*w, 0.0, LongueurMax), borner(*h, 0.0, LongueurMax));

    if (const Element pgMar = enfant("pgMar", sectPr)) {
        // A negative top or bottom margin is the same distance, kept exactly.
        const auto marge = [&](const char *nom, double &champ, bool signe) {
            // With signe set, -36 becomes 36; without it, -36 is brought up to 0. An absent
            // attribute leaves the field untouched.
            if (auto v = twips(nom, pgMar))
                champ = borner(signe ? std::abs(*v) : *v, 0.0, LongueurMax);
        };
        marge("top", f.marges.top, true);
        marge("left", f.marges.left, false);
        marge("bottom", f.marges.bottom, true);
        marge("right", f.marges.right, false);
        marge("header", f.distanceEntete, false);
        marge("footer", f.distancePied, false);
    }

    // An impossible page (a side of 0, margins wider than the page) is made one that the
    // text can be laid out on, and written back so.
    formatLu = f;
    // rendreCoherent corrects f in place, so formatLu has to be copied before this loop and the
    // stored format and body width taken after it. A remark already in the list isn't added twice.
    for (const QString &r : f.rendreCoherent().remarques())
        if (!resultat.remarques.contains(r))
            resultat.remarques.append(r);
    resultat.format = f;
    // What is left between the side margins: a width of 600 with margins of 70 and 50 gives 480.
    largeurCorps = f.taille.width() - f.marges.left - f.marges.right;
}

Lecture::Colonnes Lecture::lireColonnes(Element sectPr)
{
    Colonnes r;
    const Element cols = enfant("cols", sectPr);
    if (!cols)
        return r;

    const std::vector<Element> col = enfantsNommes("col", cols);
    std::optional<int> n;
    if (const auto num = attribut("num", cols); num && !num->isEmpty())
        n = entier(*num);
    // Without a usable num, the col children are counted; none or one means a single column. The
    // cap keeps the conversion from size_t to int in range.
    if (!n)
        n = col.size() < 2 ? 1 : int(std::min<size_t>(col.size(), 1000000));

    // Tested on the raw count, before the clamp at the end: num="5" adds the remark and then gives
    // 3 columns, while num="0" gives 1 without a remark.
    if (*n > 3)
        ajouterRemarque(RemarquePlusDeTrois);
    if (const auto egales = attribut("equalWidth", cols); egales && *egales == u"0" && *n > 1)
        ajouterRemarque(RemarqueLargeurs);

    // The gap common to all columns wins; failing that, the first col's own gap serves for all of
    // them. With neither, the default of Colonnes stays.
    if (const auto e = twips("space", cols))
        r.ecart = borner(*e, 0.0, LongueurMax);
    else if (const auto e1 = col.empty() ? std::nullopt : twips("space", col.front()))
        r.ecart = borner(*e1, 0.0, LongueurMax);

    // The attribute's presence turns the separator on unless its value is one of these three; when
    // absent, the default stays.
    if (const auto sep = attribut("sep", cols))
        r.separateur = !(*sep == u"0" || *sep == u"false" || *sep == u"off");

    r.colonnes = std::clamp(*n, 1, 3);
    return r;
}

// Picks one reference, resolves its id through the current relationships and reads that part. No
// matching reference, an unknown id and an empty part all give nullopt.
std::optional<AttributedString> Lecture::lirePartieMarge(const std::vector<Element> &references,
                                                         const QString &type, QString *cheminChoisi)
{
    // The reference: for "default", an untyped or default one, else any but "first".
    Element choisie;
    const auto typeDe = [](Element e) { return attribut("type", e); };
    if (type == u"default") {
        for (Element r : references)
            if (const auto t = typeDe(r); !t || *t == u"default") {
                choisie = r;
                break;
            }
        // Second choice for "default": with only "first" and "even" references, the "even" one is
        // taken.
        if (!choisie)
            for (Element r : references)
                if (const auto t = typeDe(r); !t || *t != u"first") {
                    choisie = r;
                    break;
                }
    } else {
        // An untyped reference counts as a default one, so it never matches here.
        for (Element r : references)
            if (const auto t = typeDe(r); t && *t == type) {
                choisie = r;
                break;
            }
    }
    if (!choisie)
        return std::nullopt;

    // The part.
    const auto id = attribut("id", choisie);
    if (!id || !liens.contains(*id))
        return std::nullopt;
    const QString chemin = liens.value(*id);
    // Set before the part is read, so the caller learns the path even when the part turns out
    // empty. It is left unchanged when no reference resolves.
    if (cheminChoisi)
        *cheminChoisi = chemin;
    const AttributedString texte = lireMarge(chemin);
    // An empty part gives no text.
    if (texte.isEmpty())
        return std::nullopt;
    return texte;
}

// Relationship ids are local to a part, so the members liens and liensExternes are replaced during
// the walk and put back afterwards. A return added between the two steps would leave later ids
// resolving against this margin's relationships.
AttributedString Lecture::lireMarge(const QString &chemin)
{
    const Element racine = partie(chemin);
    if (!racine)
        return AttributedString();

    // Walked with its own relationships.
    const auto sauveLiens = liens;
    const auto sauveExternes = liensExternes;
    // "word/header1.xml" splits into "word" and "header1.xml", which gives
    // "word/_rels/header1.xml.rels".
    const qsizetype barre = chemin.lastIndexOf(QLatin1Char('/'));
    const QString dossier = barre >= 0 ? chemin.left(barre) : QString();
    const QString fichier = chemin.mid(barre + 1);
    lireRelations(dossier + QStringLiteral("/_rels/") + fichier + QStringLiteral(".rels"));

    MutableAttributedString texte;
    Parcours p;
    p.cible = &texte;
    lireBlocs(racine, p);
    // Entries in debutsCommentaires hold the address of texte, a local about to go out of scope,
    // so they are removed before returning.
    oublierDebutsCommentaires(&texte);

    liens = sauveLiens;
    liensExternes = sauveExternes;
    return texte.copy();
}

// Keeps the section's children in their file order, header and footer references apart from the
// rest. Ids are looked up in liens, which must hold the relationships of the part containing
// sectPr at this point.
SectionConserveePtr Lecture::conserverSection(Element sectPr, bool porteMarges, const FormatPage &formatDocument,
                                              const SectionConservee::Colonnes &colonnes, bool continu,
                                              const QHash<QString, SectionConservee::Modele> &modeles)
{
    auto s = std::make_shared<SectionConservee>();
    s->porteMarges = porteMarges;
    s->formatDocument = formatDocument;
    s->colonnesLues = colonnes;
    s->continueLu = continu;
    for (Element e : enfants(sectPr)) {
        const char *n = nomLocal(e.name());
        const bool entete = estNom(n, "headerReference");
        if (entete || estNom(n, "footerReference")) {
            SectionConservee::Reference r;
            r.entete = entete;
            r.type = attribut("type", e).value_or(QStringLiteral("default"));
            const auto id = attribut("id", e);
            if (!id || !liens.contains(*id))
                continue;
            // The prefix keeps a part used both as header and as footer under two keys, such as
            // "h:word/a.xml" and "f:word/a.xml".
            const QString cle = QLatin1String(entete ? "h:" : "f:") + liens.value(*id);
            r.modele = modeles.value(cle, SectionConservee::Modele::Aucun);
            if (r.modele == SectionConservee::Modele::Aucun) {
                // Sections referring to the same part share one object. Its text stays empty here;
                // lireMargesConservees fills it later, and each section holding the pointer then
                // sees it.
                std::shared_ptr<MargeConservee> &marge = margesConservees[cle];
                if (!marge)
                    marge = std::make_shared<MargeConservee>(MargeConservee{liens.value(*id), AttributedString()});
                r.marge = marge;
            }
            s->references.push_back(std::move(r));
            continue;
        }
        if (XmlConservePtr x = conserver(e))
            s->enfants.push_back(SectionConservee::Enfant{QString::fromUtf8(n), std::move(x)});
    }
    return s;
}

// Call it once the sections have been kept: it reads the text only of parts registered by then.
void Lecture::lireMargesConservees()
{
    if (margesConservees.isEmpty())
        return;
    ajouterRemarque("en-têtes et pieds de page des pages paires ou des autres sections gardés mais non montrés");
    // In the order of their paths, so that the same package is always read the same way.
    QStringList cles = margesConservees.keys();
    cles.sort();
    for (const QString &cle : cles) {
        MargeConservee &m = *margesConservees.value(cle);
        m.texte = lireMarge(m.chemin);
    }
}

// Entries are matched by address, not by content. erase already returns the next element, so the
// iterator is advanced only when nothing was removed.
void Lecture::oublierDebutsCommentaires(MutableAttributedString *texte)
{
    for (auto it = debutsCommentaires.begin(); it != debutsCommentaires.end();) {
        if (it->texte == texte)
            it = debutsCommentaires.erase(it);
        else
            ++it;
    }
    finirSignets(*texte);
}
