// Inline content of a paragraph: runs, wrappers (links, tracked changes, fields),
// complex fields, breaks, symbols and references.
#include "Word/lecteur/LecteurDocxLecture.h"

#include <cstring>
#include <functional>

using namespace docx;
using Lecture = LecteurDocx::Lecture;

namespace {

const char *const RemarqueMiseEnForme =
    "modifications de mise en forme suivies non reprises (mise en forme actuelle gardée)";
const char *const RemarqueAncienDessin = "objet dessiné (ancien format) non repris";
const char *const RemarqueEquations = "équations reprises en texte simple";
const char *const RemarqueRuby = "annotations ruby non reprises";

std::optional<QUrl> urlValide(const QString &texte)
{
    if (texte.isEmpty())
        return std::nullopt;
    const QUrl url(texte, QUrl::StrictMode);
    if (!url.isValid() || url.isEmpty())
        return std::nullopt;
    return url;
}

} // namespace

std::shared_ptr<const Revision> Lecture::revisionDe(Element e)
{
    return Revision::creer(attribut("author", e).value_or(QString()),
                           lireDate(attribut("date", e)).value_or(Revision::passeLointain()));
}

PropsTexte Lecture::avecStyleCaractere(const QString &id, const PropsTexte &props)
{
    CleTexte cle{nullptr, id, props};
    const auto connu = textesRetenus.find(cle);
    if (connu != textesRetenus.end())
        return connu->second;
    ++stats.stylesCaractereAppliques;
    PropsTexte r = props;
    for (const Style *s : chaineStyles(id))
        appliquerTexte(s->rPr, theme, r);
    textesRetenus.emplace(std::move(cle), r);
    return r;
}

std::optional<QUrl> LecteurDocx::lienDeChamp(const QString &instruction)
{
    const QString t = instruction.trimmed();
    if (!t.toUpper().startsWith(QLatin1String("HYPERLINK")))
        return std::nullopt;
    if (t.contains(QLatin1String("\\l")))
        return std::nullopt;
    const QStringList morceaux = t.split(QLatin1Char('"'));
    if (morceaux.size() < 2)
        return std::nullopt;
    return urlValide(morceaux.at(1));
}

void Lecture::ajouterAppel(const AttributedString &appel, const Enveloppe &env,
                               MutableAttributedString &cible)
{
    if (env.revision) {
        MutableAttributedString copie(appel);
        copie.addAttribute(env.revision->first, env.revision->second, copie.fullRange());
        ajouter(cible, copie);
    } else {
        ajouter(cible, appel);
    }
}

void Lecture::lireEnLigne(Element conteneur, const Enveloppe &env, const PropsTexte &propsPara,
                              EtatChamp &etat, int debutParagraphe, const Parcours &p)
{
    if (p.profondeur >= ProfondeurMax)
        return;
    Parcours interieur = p;
    interieur.profondeur = p.profondeur + 1;

    for (Element e = conteneur.first_child(); e; e = e.next_sibling()) {
        if (e.type() != pugi::node_element)
            continue;
        ++stats.elementsParcourus;
        const char *n = nomLocal(e.name());
        if (estNom(n, "r")) {
            lireSegment(e, env, propsPara, etat, debutParagraphe, p);
        } else if (estNom(n, "smartTag") || estNom(n, "customXml")) {
            lireEnLigne(e, env, propsPara, etat, debutParagraphe, interieur);
        } else if (estNom(n, "hyperlink")) {
            Enveloppe copie = env;
            if (const auto id = attribut("id", e)) {
                const auto cibleLien = liensExternes.constFind(*id);
                if (cibleLien != liensExternes.constEnd()) {
                    // Made again only when the id now names another target text (the
                    // kept copy holds the text alive, so the same data is the same text).
                    LienExterne &l = liensValides[*id];
                    if (l.cible.constData() != cibleLien->constData() || l.cible.size() != cibleLien->size()) {
                        ++stats.liensFaits;
                        l.cible = *cibleLien;
                        l.url = urlValide(*cibleLien);
                    }
                    if (l.url)
                        copie.lien = l.url;
                }
            }
            lireEnLigne(e, copie, propsPara, etat, debutParagraphe, interieur);
        } else if (estNom(n, "ins") || estNom(n, "moveTo")) {
            Enveloppe copie = env;
            copie.revision = std::make_pair(AttributsVL::insertion(), revisionDe(e));
            lireEnLigne(e, copie, propsPara, etat, debutParagraphe, interieur);
        } else if (estNom(n, "del") || estNom(n, "moveFrom")) {
            Enveloppe copie = env;
            copie.revision = std::make_pair(AttributsVL::suppression(), revisionDe(e));
            lireEnLigne(e, copie, propsPara, etat, debutParagraphe, interieur);
        } else if (estNom(n, "fldSimple")) {
            Enveloppe copie = env;
            const QString instruction = attribut("instr", e).value_or(QString());
            ++stats.instructionsAnalysees;
            copie.champ = typeChamp(instruction);
            if (const auto url = lienDeChamp(instruction))
                copie.lien = url;
            lireEnLigne(e, copie, propsPara, etat, debutParagraphe, interieur);
        } else if (estNom(n, "sdt")) {
            if (const Element contenu = enfant("sdtContent", e))
                lireEnLigne(contenu, env, propsPara, etat, debutParagraphe, interieur);
        } else if (estNom(n, "commentRangeStart") || estNom(n, "commentRangeEnd")) {
            lireBorneCommentaire(e, *p.cible);
        } else if (estNom(n, "oMathPara") || estNom(n, "oMath")) {
            ajouterRemarque(RemarqueEquations);
            lireEquation(e, env, propsPara, etat, interieur);
        }
    }
}

void Lecture::lireEquation(Element conteneur, const Enveloppe &env, const PropsTexte &propsPara,
                               const EtatChamp &etat, const Parcours &p)
{
    if (p.profondeur >= ProfondeurMax || etat.dansInstruction())
        return;
    Parcours interieur = p;
    interieur.profondeur = p.profondeur + 1;

    for (Element e = conteneur.first_child(); e; e = e.next_sibling()) {
        if (e.type() != pugi::node_element)
            continue;
        if (!memeNom(e.name(), "r")) {
            // Fractions, scripts, radicals, delimiters…: their text in document order.
            lireEquation(e, env, propsPara, etat, interieur);
            continue;
        }
        // A math run: its character properties (w:rPr; the math properties beside
        // them set nothing that is read here) and its text.
        PropsTexte props = propsPara;
        for (Element rPr : enfantsNommes("rPr", e))
            appliquerTexte(rPr, theme, props);
        QString texte;
        for (Element t : enfantsNommes("t", e))
            texte += sansControles(texteDe(t));
        if (texte.isEmpty())
            continue;
        if (props.majuscules.value_or(false))
            texte = texte.toUpper();
        Attributes attributs = attributsTexte(props);
        if (env.champ)
            attributs.insert(AttributsVL::champ(), *env.champ);
        if (env.lien)
            attributs.insert(Attr::Link, *env.lien);
        if (env.revision)
            attributs.insert(env.revision->first, env.revision->second);
        ajouterTexte(*p.cible, texte, props, propsPara, attributs);
    }
}

std::optional<QByteArrayView> Lecture::texteSource(Element e) const
{
    // Longer ones are rare and cost more to compare than to read.
    constexpr qsizetype LongueurMax = 1024;
    if (sources.empty() || !e)
        return std::nullopt;
    const char *nom = e.name();
    const Element suivant = e.next_sibling();
    const char *fin = nullptr;
    if (suivant.type() == pugi::node_element)
        fin = suivant.name() - 1; // its '<'
    else if (suivant.type() == pugi::node_pcdata)
        fin = suivant.value();
    if (!fin)
        return std::nullopt;
    // Only strings inside the parsed bytes stand where their text was written (a string the
    // parser made elsewhere does not).
    for (const Source &s : sources) {
        const auto dedans = [&](const char *c) {
            return std::less_equal<const char *>()(s.arbre + 1, c) && std::less<const char *>()(c, s.arbre + s.texte.size());
        };
        if (!dedans(nom) || !dedans(fin))
            continue;
        const qsizetype debut = (nom - 1) - s.arbre; // the '<' of its start tag
        const qsizetype longueur = fin - (nom - 1);
        if (longueur <= 0 || longueur > LongueurMax)
            return std::nullopt;
        return s.texte.sliced(debut, longueur);
    }
    return std::nullopt;
}

std::shared_ptr<const Lecture::FormatSegment> Lecture::formatSegment(Element rPr, const PropsTexte &propsPara)
{
    const std::optional<QByteArrayView> texte = texteSource(rPr);
    size_t hachage = 0;
    if (texte) {
        hachage = hachageCourt(*texte);
        if (const std::shared_ptr<const FormatSegment> *connu = formatsRetenus.trouver(hachage, *texte, propsPara))
            return *connu;
    }

    auto nouveau = std::make_shared<FormatSegment>();
    FormatSegment &format = *nouveau;
    format.props = propsPara;
    PropsTexte &props = format.props;
    // Its character style and tracked formatting change, found in one pass.
    Element rStyle;
    for (Element c = rPr.first_child(); c; c = c.next_sibling()) {
        if (c.type() != pugi::node_element)
            continue;
        const char *n = nomLocal(c.name());
        if (!rStyle && estNom(n, "rStyle"))
            rStyle = c;
        else if (estNom(n, "rPrChange"))
            format.changement = true;
    }
    if (const char *val = valeur("val", rStyle)) {
        const QString styleCar = QString::fromUtf8(val);
        const auto it = styles.find(styleCar);
        const bool lienStyle = styleCar == u"Hyperlink"
                               || (it != styles.end() && it->second.nom.size() <= 9
                                   && it->second.nom.toLower() == u"hyperlink");
        if (!lienStyle)
            props = avecStyleCaractere(styleCar, props);
    }
    appliquerTexte(rPr, theme, props);
    format.attributs = attributsTexte(props);

    if (texte)
        formatsRetenus.retenir(hachage, *texte, propsPara, nouveau);
    return nouveau;
}

void Lecture::lireSegment(Element r, const Enveloppe &env, const PropsTexte &propsPara,
                              EtatChamp &etat, int debutParagraphe, const Parcours &p)
{
    MutableAttributedString &cible = *p.cible;

    // Properties: paragraph's, then the character style chain, then the run's own.
    const std::shared_ptr<const FormatSegment> format = formatSegment(enfant("rPr", r), propsPara);
    const PropsTexte &props = format->props;
    // A tracked formatting change.
    if (format->changement)
        ajouterRemarque(RemarqueMiseEnForme);

    // Attributes.
    Attributes attributs = format->attributs;
    const bool resultatChamp = etat.instruction && etat.enResultat;
    if (resultatChamp && !etat.analysee) {
        ++stats.instructionsAnalysees;
        etat.type = typeChamp(*etat.instruction);
        etat.lien = lienDeChamp(*etat.instruction);
        etat.analysee = true;
    }
    std::optional<QString> champ = env.champ;
    if (!champ && resultatChamp)
        champ = etat.type;
    if (champ)
        attributs.insert(AttributsVL::champ(), *champ);
    std::optional<QUrl> lien = env.lien;
    if (!lien && resultatChamp)
        lien = etat.lien;
    if (lien)
        attributs.insert(Attr::Link, *lien);
    if (env.revision)
        attributs.insert(env.revision->first, env.revision->second);

    const bool capitales = props.majuscules.value_or(false);
    const auto ecrire = [&](QString texte) {
        if (etat.dansInstruction())
            return;
        if (capitales)
            texte = texte.toUpper();
        if (!texte.isEmpty())
            ajouterTexte(cible, texte, props, propsPara, attributs);
    };

    // Children.
    for (Element e = r.first_child(); e; e = e.next_sibling()) {
        if (e.type() != pugi::node_element)
            continue;
        const char *n = nomLocal(e.name());
        if (estNom(n, "rPr"))
            continue; // read above
        if (estNom(n, "t") || estNom(n, "delText")) {
            if (!etat.dansInstruction())
                ajouterTexteDe(cible, e, capitales, props, propsPara, attributs);
        } else if (estNom(n, "tab")) {
            ecrire(QStringLiteral("\t"));
        } else if (estNom(n, "br")) {
            const auto type = attribut("type", e);
            QChar c(0x2028);
            if (type && *type == u"page" && p.blocs.isEmpty())
                c = QChar(0x0C);
            else if (type && *type == u"column" && p.blocs.isEmpty())
                c = QChar(0x0B);
            ecrire(QString(c));
        } else if (estNom(n, "cr")) {
            ecrire(QString(QChar(0x2028)));
        } else if (estNom(n, "noBreakHyphen")) {
            ecrire(QString(QChar(0x2011)));
        } else if (estNom(n, "softHyphen")) {
            ecrire(QString(QChar(0x00AD)));
        } else if (estNom(n, "sym")) {
            symbole(e, props, propsPara, etat, attributs, cible);
        } else if (estNom(n, "fldChar")) {
            etat.analysee = false;
            const auto type = attribut("fldCharType", e);
            if (type && *type == u"begin") {
                etat.instruction = QString();
                etat.enResultat = false;
            } else if (type && *type == u"separate") {
                if (etat.instruction)
                    etat.enResultat = true;
            } else {
                etat.instruction.reset();
                etat.enResultat = false;
            }
        } else if (estNom(n, "instrText") || estNom(n, "delInstrText")) {
            if (etat.instruction) {
                etat.instruction->append(texteDe(e));
                etat.analysee = false;
            }
        } else if (estNom(n, "drawing")) {
            lireDessin(e, cible, debutParagraphe, env);
        } else if (estNom(n, "AlternateContent")) {
            const Element choix = choixAvecDessin(enfantsNommes("Choice", e));
            if (choix)
                lireDessin(descendant("drawing", choix), cible, debutParagraphe, env);
            else
                ajouterRemarque(RemarqueAncienDessin);
        } else if (estNom(n, "pict") || estNom(n, "object")) {
            ajouterRemarque(RemarqueAncienDessin);
        } else if (estNom(n, "commentReference")) {
            const auto texteId = attribut("id", e);
            const auto id = texteId ? entier(*texteId) : std::nullopt;
            if (!id || !resultat.commentaires.contains(*id))
                continue;
            if (!commentairesPoses.contains(*id) && !debutsCommentaires.contains(*id) && !cible.isEmpty())
                marquerCommentaire(*id, cible.length() - 1, 1, cible);
        } else if (estNom(n, "footnoteReference")) {
            if (const auto id = attribut("id", e))
                ajouterAppel(appelNote(*id, props), env, cible);
        } else if (estNom(n, "ruby")) {
            // The base text stays in the line; the annotation above it is left out.
            QString annotation;
            texteBrut(enfant("rt", e), annotation, p.profondeur);
            if (!annotation.isEmpty())
                ajouterRemarque(RemarqueRuby);
            if (const Element base = enfant("rubyBase", e)) {
                Parcours interieur = p;
                interieur.profondeur = p.profondeur + 1;
                lireEnLigne(base, env, props, etat, debutParagraphe, interieur);
            }
        } else if (estNom(n, "footnoteRef")) {
            if (!p.horsNote) {
                if (cible.length() == debutMarqueNote)
                    marqueNoteLue = true;
                PropsTexte eleve = props;
                eleve.position = 1;
                ajouter(cible, QString::number(p.noteCourante), attributsTexte(eleve));
            }
        }
    }
}
