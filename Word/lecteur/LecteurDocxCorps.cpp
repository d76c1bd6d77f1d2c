// Block walker and paragraphs: the property cascade, list markers, paragraph borders
// and section ends.
#include "Word/lecteur/LecteurDocxLecture.h"
#include "Word/modele/IndexStyles.h"
#include "Word/modele/UnitesDocx.h"

#include "Word/polices/Symboles.h"

#include <algorithm>
#include <cmath>
#include <cstring>

using namespace docx;
using Lecture = LecteurDocx::Lecture;

namespace {

const QString FinSectionCar = QString(QChar(0x1D));
const QString Ligne = QStringLiteral("\n");

void ajouterTab(QList<TextTab> &tabs, double position, double tolerance)
{
    for (const TextTab &t : tabs)
        if (std::abs(t.location - position) <= tolerance)
            return;
    tabs.append(TextTab(TextAlignment::Left, position));
}

// The children of a paragraph's w:pPr that the model does not hold and that are written back as
// they came (in the writer's order of the format; a paragraph's tracked formatting change among
// them).
const std::vector<const char *> ProprietesParagrapheGardees{
    "keepNext", "keepLines", "framePr", "widowControl", "suppressLineNumbers", "shd", "suppressAutoHyphens",
    "kinsoku", "wordWrap", "overflowPunct", "topLinePunct", "autoSpaceDE", "autoSpaceDN", "bidi",
    "adjustRightInd", "snapToGrid", "textDirection", "textAlignment", "textboxTightWrap", "outlineLvl",
    "divId", "cnfStyle", "pPrChange"};

} // namespace

bool Lecture::seulementMarques(Element para)
{
    for (Element c : enfants(para)) {
        const char *n = nomLocal(c.name());
        if (estNom(n, "r")) {
            // A run of nothing (as LibreOffice ends a section before a table): its properties
            // alone.
            for (Element d : enfants(c))
                if (!estNom(nomLocal(d.name()), "rPr"))
                    return false;
        } else if (!(estNom(n, "pPr") || estNom(n, "bookmarkStart") || estNom(n, "bookmarkEnd")
                     || estNom(n, "proofErr"))) {
            return false;
        }
    }
    return true;
}

void Lecture::lireBlocs(Element conteneur, const Parcours &p)
{
    if (p.profondeur >= ProfondeurMax && conteneur.first_child())
        contenuTropProfond();
    if (p.profondeur >= ProfondeurMax || !p.cible)
        return;
    Parcours interieur = p;
    interieur.profondeur = p.profondeur + 1;

    Report report;
    for (Element e = conteneur.first_child(); e; e = e.next_sibling())
        if (e.type() == pugi::node_element)
            lireBloc(e, p, interieur, report);
}

void Lecture::lireBlocs(const std::vector<Element> &elements, const Parcours &p)
{
    if (p.profondeur >= ProfondeurMax && !elements.empty())
        contenuTropProfond();
    if (p.profondeur >= ProfondeurMax || !p.cible)
        return;
    Parcours interieur = p;
    interieur.profondeur = p.profondeur + 1;

    Report report;
    for (Element e : elements)
        lireBloc(e, p, interieur, report);
}

void Lecture::lireBloc(Element e, const Parcours &p, const Parcours &interieur, Report &report)
{
    ++stats.elementsParcourus;
    const char *n = nomLocal(e.name());
    const bool auCorps = p.cible == &corps && p.blocs.isEmpty();
    if (estNom(n, "p")) {
        if (++stats.paragraphesLus > ParagraphesMax)
            throw ErreurWord(CodeDocx::TropLong, texteWord("document de plus de 500 000 paragraphes"));
        const Element sectPr = auCorps && sectionsDansParagraphes ? enfant("sectPr", enfant("pPr", e)) : Element();
        if (sectPr && !p.cible->isEmpty() && seulementMarques(e)) {
            // The section end written in place of the paragraph takes the properties of its
            // mark.
            const Element pPr = enfant("pPr", e);
            const QString styleId = attribut("val", enfant("pStyle", pPr)).value_or(styleParDefaut);
            PropsTexte marque = cascadeParagraphe(styleId, p.stylesTableau).texte;
            appliquerTexte(enfant("rPr", pPr), theme, marque);
            poserFinSection(*p.cible, &marque);
            sectionEnAttente = finsSections.value(sectPr.internal_object());
            // The paragraph is written back where it stood, with its properties as they came.
            if (sectionEnAttente && sectionEnAttente->conservee()) {
                const auto sansSection = [](Element c) { return !estNom(nomLocal(c.name()), "sectPr"); };
                if (XmlConservePtr x = conserver(pPr, sansSection)) {
                    auto k = std::make_shared<SectionConservee>(*sectionEnAttente->conservee());
                    k->paragrapheSeul = std::move(x);
                    const FinSection &f = *sectionEnAttente;
                    sectionEnAttente = FinSection::creer(f.colonnes(), f.ecart(), f.separateur(), f.continu(), std::move(k));
                }
            }
            // Should the section end be written before a table, it stands for this paragraph.
            marqueSectionEnAttente = marque;
            return;
        }
        report = lireParagraphe(e, interieur, report);
        if (sectPr)
            sectionEnAttente = finsSections.value(sectPr.internal_object());
    } else if (estNom(n, "tbl")) {
        if (auCorps)
            poserFinSection(*p.cible);
        lireTableau(e, interieur);
        report = Report();
    } else if (estNom(n, "sdt")) {
        // A content control around paragraphs (or tables): kept around them.
        if (const Element contenu = enfant("sdtContent", e)) {
            const ControleConservePtr exterieur = controleOuvert;
            const ControleConservePtr c = controleDe(e, ControleConserve::Niveau::Bloc, exterieur);
            const int debut = p.cible->length();
            controleOuvert = c ? c : exterieur;
            lireBlocs(contenu, interieur);
            controleOuvert = exterieur;
            marquerControle(*p.cible, debut, c);
        }
    } else if (estNom(n, "commentRangeStart") || estNom(n, "commentRangeEnd")) {
        lireBorneCommentaire(e, *p.cible);
    } else if (estNom(n, "bookmarkStart") || estNom(n, "bookmarkEnd")) {
        lireBorneSignet(e, *p.cible);
    } else if (estNom(n, "moveFromRangeStart") || estNom(n, "moveFromRangeEnd") || estNom(n, "moveToRangeStart")
               || estNom(n, "moveToRangeEnd")) {
        lireBorneDeplacement(e);
    } else if (estNom(n, "oMathPara") || estNom(n, "oMath")) {
        // An equation standing between paragraphs is read as a paragraph of its own.
        pugi::xml_document copie;
        Element para = copie.append_child("p");
        // With the namespaces in scope where it stood, so that it can be kept as it came.
        for (Element a = e.parent(); a && a.type() == pugi::node_element; a = a.parent())
            for (pugi::xml_attribute x = a.first_attribute(); x; x = x.next_attribute())
                if ((std::strcmp(x.name(), "xmlns") == 0 || std::strncmp(x.name(), "xmlns:", 6) == 0)
                    && !para.attribute(x.name()))
                    para.append_attribute(x.name()) = x.value();
        para.append_copy(e);
        report = lireParagraphe(para, interieur, report);
    }
}

void Lecture::poserFinSection(MutableAttributedString &cible, const PropsTexte *marque)
{
    if (!sectionEnAttente)
        return;
    // The paragraph it stands for keeps its mark's size (a caret put there types at that
    // size); one the reader adds before a table, where the file has no paragraph, is 1 pt high.
    PropsTexte props;
    if (marque) {
        props = *marque;
    } else if (marqueSectionEnAttente) {
        props = *marqueSectionEnAttente;
    } else {
        appliquerTexteRetenu(defautsTexte, props);
        props.taille = 1.0;
    }
    props.position = 0;
    // Alone in its paragraph, the section's end stands for the empty paragraph that carried
    // the section, if any.
    if ((marque || marqueSectionEnAttente) && sectionEnAttente->conservee()
        && sectionEnAttente->conservee()->paragrapheSeul) {
        auto k = std::make_shared<SectionConservee>(*sectionEnAttente->conservee());
        k->paragrapheEnSaFin = true;
        const FinSection &f = *sectionEnAttente;
        sectionEnAttente = FinSection::creer(f.colonnes(), f.ecart(), f.separateur(), f.continu(), std::move(k));
    }
    const Attributes a = attributsTexte(props);
    // (Outside any paragraph: the paragraph open is not this one.)
    const ParagrapheOuvert ouvert = paragrapheOuvert;
    paragrapheOuvert = ParagrapheOuvert();
    ajouter(cible, FinSectionCar, a.with(AttributsVL::finSection(), sectionEnAttente));
    ajouter(cible, Ligne, a);
    paragrapheOuvert = ouvert;
    sectionEnAttente.reset();
    marqueSectionEnAttente.reset();
}

std::vector<const Style *> Lecture::chaineStyles(const QString &id) const
{
    std::vector<const Style *> chaine;
    QSet<QString> vus;
    std::optional<QString> courant = id;
    // A chain also stops after IndexStyles::ChaineMax styles, like at a cycle, as the writer's
    // and the editor's do: no real style sheet comes near it, a hostile one cannot make every
    // lookup climb thousands of styles.
    while (courant && chaine.size() < size_t(IndexStyles::ChaineMax)) {
        const auto it = styles.find(*courant);
        if (it == styles.end() || vus.contains(*courant))
            break;
        chaine.push_back(&it->second);
        vus.insert(*courant);
        courant = it->second.parent;
    }
    std::reverse(chaine.begin(), chaine.end());
    return chaine;
}

size_t Lecture::HachageCascade::operator()(const CleCascade &c) const noexcept
{
    size_t h = qHash(c.styleId);
    for (const Style *s : c.stylesTableau)
        h = qHashMulti(h, quintptr(s));
    return qHashMulti(h, quintptr(c.pPrNiveau));
}

const Lecture::Cascade &Lecture::cascadeParagraphe(const QString &styleId,
                                                           const std::vector<const Style *> &stylesTableau,
                                                           Element pPrNiveau)
{
    CleCascade cle{stylesTableau, pPrNiveau.internal_object(), styleId};
    const auto connue = cascades.find(cle);
    if (connue != cascades.end())
        return connue->second;

    ++stats.cascadesCalculees;
    Cascade c;
    if (pPrNiveau) {
        c = cascadeParagraphe(styleId, stylesTableau);
        appliquerPara(pPrNiveau, c.para);
    } else {
        // Table style properties come before a paragraph style, except the default
        // paragraph style, which they override.
        const std::vector<const Style *> chaine = chaineStyles(styleId);
        std::vector<const Style *> ordre;
        if (styleId == styleParDefaut) {
            ordre = chaine;
            ordre.insert(ordre.end(), stylesTableau.begin(), stylesTableau.end());
        } else {
            ordre = stylesTableau;
            ordre.insert(ordre.end(), chaine.begin(), chaine.end());
        }
        appliquerPara(defautsPara, c.para);
        for (const Style *s : ordre)
            appliquerPara(s->pPr, c.para);
        appliquerTexte(defautsTexte, theme, c.texte);
        for (const Style *s : ordre)
            appliquerTexte(s->rPr, theme, c.texte);
    }
    return cascades.emplace(std::move(cle), std::move(c)).first->second;
}

size_t Lecture::HachageTexte::operator()(const CleTexte &c) const noexcept
{
    // Only fields whose equality is that of their hash (the colours and the size are told
    // apart by operator== alone).
    const PropsTexte &p = c.props;
    size_t h = qHashMulti(0, quintptr(c.element), c.styleId, p.police.value_or(QString()), p.police.has_value());
    for (const std::optional<bool> &b : {p.gras, p.italique, p.souligne, p.barre, p.majuscules})
        h = qHashMulti(h, b ? (*b ? 2 : 1) : 0);
    return qHashMulti(h, p.position.value_or(0), p.position.has_value());
}

void Lecture::appliquerTexteRetenu(Element rPr, PropsTexte &props)
{
    if (!rPr)
        return;
    CleTexte cle{rPr.internal_object(), QString(), props};
    const auto connu = textesRetenus.find(cle);
    if (connu != textesRetenus.end()) {
        props = connu->second;
        return;
    }
    ++stats.textesAppliques;
    appliquerTexte(rPr, theme, props);
    textesRetenus.emplace(std::move(cle), props);
}

std::shared_ptr<Lecture::FormatParagraphe> Lecture::formatParagraphe(Element pPr, const Parcours &p)
{
    // A paragraph without properties is known by an empty text.
    std::optional<QByteArrayView> texte;
    if (!pPr)
        texte = QByteArrayView();
    else
        texte = cleContenu(pPr);
    size_t hachage = 0;
    if (texte) {
        hachage = hachageCourt(*texte);
        if (const auto *connu = paragraphesRetenus.trouver(hachage, *texte, p.stylesTableau))
            return *connu;
    }

    FormatParagraphe f;
    // Its style, the properties of its mark and its tracked change, found in one pass.
    Element pStyle;
    for (Element c = pPr.first_child(); c; c = c.next_sibling()) {
        if (c.type() != pugi::node_element)
            continue;
        const char *n = nomLocal(c.name());
        if (estNom(n, "pStyle")) {
            if (!pStyle)
                pStyle = c;
        } else if (estNom(n, "rPr")) {
            if (!f.rPrMarque)
                f.rPrMarque = c;
        } else if (estNom(n, "pPrChange")) {
            f.changement = true;
        }
    }

    // Style.
    f.styleId = styleParDefaut;
    if (const auto v = attribut("val", pStyle))
        f.styleId = *v;

    // What the model does not hold of them and of their mark, kept. Its own border that draws
    // none of the sides a box is made of (an empty one, which takes its style's away) among
    // them: a paragraph without a box writes it back.
    f.gardees = proprietesGardees(pPr, ProprietesParagrapheGardees, {"pPrChange"});
    if (const Element pBdr = enfant("pBdr", pPr); pBdr && !coteDeFilet(pBdr))
        if (const XmlConservePtr x = conserver(pBdr); x && x->ressources().empty()) {
            QMap<QString, QString> elements = f.gardees ? f.gardees->elements() : QMap<QString, QString>();
            elements.insert(QStringLiteral("pBdr"), x->xmlBrut());
            f.gardees = std::make_shared<const ProprietesGardees>(std::move(elements));
        }
    f.gardeesMarque = proprietesGardees(f.rPrMarque, ProprietesSegmentGardees, {"rPrChange"});

    // Paragraph properties.
    f.cascade = &cascadeParagraphe(f.styleId, p.stylesTableau);
    PropsPara directes;
    appliquerPara(pPr, directes);
    f.listeId = directes.numId ? directes.numId : f.cascade->para.numId;
    // Levels are 0 to 8: a deeper one from a file is the deepest.
    f.niveau = std::clamp(directes.niveau ? *directes.niveau : f.cascade->para.niveau.value_or(0), 0, 8);
    if (f.listeId && *f.listeId != 0)
        if (const Niveau *n = definitionNiveau(*f.listeId, f.niveau))
            f.niveauListe = *n;
    f.proprietes = f.niveauListe && f.niveauListe->pPr
              ? cascadeParagraphe(f.styleId, p.stylesTableau, f.niveauListe->pPr).para
              : f.cascade->para;
    superposer(directes, f.proprietes);

    // Properties of the paragraph mark, and of its list marker.
    f.texteMarque = f.cascade->texte;
    appliquerTexte(f.rPrMarque, theme, f.texteMarque);
    if (f.niveauListe) {
        f.texteMarqueur = f.texteMarque;
        appliquerTexteRetenu(f.niveauListe->rPr, f.texteMarqueur);
    }

    auto format = std::make_shared<FormatParagraphe>(std::move(f));
    if (texte)
        paragraphesRetenus.retenir(hachage, *texte, p.stylesTableau, format);
    return format;
}

Lecture::Report Lecture::lireParagraphe(Element para, const Parcours &p, const Report &report)
{
    MutableAttributedString &cible = *p.cible;
    const int debutParagraphe = cible.length();
    // What its properties make of it (held here: a note read inside it may put another in
    // its place among the kept ones).
    const std::shared_ptr<FormatParagraphe> retenu = formatParagraphe(enfant("pPr", para), p);
    const FormatParagraphe &format = *retenu;
    const QString &styleId = format.styleId;
    if (textesCase && !p.blocs.isEmpty() && p.blocs.last().get() == textesCase->bloc)
        textesCase->styles.emplace(styleId, format.cascade);
    const PropsPara &proprietes = format.proprietes;
    // Run properties of the paragraph.
    const PropsTexte &texteParagraphe = format.cascade->texte;
    const PropsTexte &texteMarque = format.texteMarque;
    const std::optional<Niveau> &niveauListe = format.niveauListe;
    const std::optional<int> &listeId = format.listeId;
    const int niveau = format.niveau;
    const Element rPrMarque = format.rPrMarque;
    const bool changement = format.changement;

    // List marker and list.
    std::optional<std::pair<QString, PropsTexte>> marqueur;
    // A bullet of a symbol font: that font's name and the level's text as written.
    std::optional<QString> puceSymbole;
    QList<TextListPtr> chaine;
    if (niveauListe) {
        PropsTexte texteMarqueur = format.texteMarqueur;
        const QString libelle = libelleListe(*listeId, niveau, *niveauListe);
        if (!libelle.isEmpty()) {
            if (texteMarqueur.police && Symboles::table(*texteMarqueur.police)) {
                if (niveauListe->format == u"bullet")
                    puceSymbole = *texteMarqueur.police + QLatin1Char(':') + niveauListe->texte;
                if (texteMarque.police && Symboles::table(*texteMarque.police))
                    texteMarqueur.police.reset();
                else
                    texteMarqueur.police = texteMarque.police;
            }
            marqueur = std::make_pair(QStringLiteral("\t") + sansControles(libelle) + QStringLiteral("\t"), texteMarqueur);
        }
        // The lists of the paragraph's list and level, outermost first: a level is a sub-list
        // inside the list of the level above, started again under each item of that level (an
        // item without label too), as the editor nests its levels; its label pattern shows the
        // numbers of the items above as the file's level does ("%1.%2.").
        const QList<TextListPtr> listes = chaineListe(*listeId, niveau, *niveauListe);
        if (!libelle.isEmpty())
            chaine = listes;
    }

    // The levels of its list as the numbering defined them.
    const NumerotationConserveePtr numerotation = chaine.isEmpty() ? nullptr : numerotationConservee(*listeId, chaine.first());

    // Paragraph style: everything but the border box, which depends on the paragraphs read
    // before this one's end (a note read from its content is one of them).
    // The style of a paragraph is that of the last one with the same properties and list,
    // and so is its dictionary outside tables (a cell's paragraphs add their cell to it).
    const bool horsTableau = p.blocs.isEmpty();
    if (!retenu->style || retenu->style->listes != chaine)
        retenu->style = FormatParagraphe::Style{chaine, styleParagraphe(proprietes, chaine), Attributes(), Attributes()};
    ParagraphStyle style = retenu->style->style;
    style.textBlocks = p.blocs;
    // A page is not started inside a table cell.
    if (!horsTableau)
        style.pageBreakBefore = false;
    // Whether it took away the space before this paragraph's style.
    const auto espacementContextuel = [&] {
        if (proprietes.contextuel.value_or(false) && report.styleId && *report.styleId == styleId) {
            style.paragraphSpacingBefore = 0;
            const AttributeValue precedent = cible.attribute(Attr::ParagraphStyle, report.debut);
            if (precedent.isParagraphStyle()) {
                ParagraphStyle copie = precedent.paragraphStyle();
                copie.paragraphSpacing = 0;
                cible.addAttribute(Attr::ParagraphStyle, copie, Range(report.debut, report.longueur));
            }
            return true;
        }
        return false;
    };
    // Without a border box the style is known now: the paragraph's text takes it as it is
    // appended. A bordered paragraph of the body gets it over its whole range at its end.
    const bool filet = p.blocs.isEmpty() && proprietes.bordures;
    const ParagrapheOuvert exterieur = paragrapheOuvert;
    if (!filet) {
        // Outside tables, one dictionary with the space before and one without are kept.
        const bool rapproche = espacementContextuel();
        Attributes *connus = !horsTableau ? nullptr
                             : rapproche  ? &retenu->style->attributsRapproches
                                          : &retenu->style->attributs;
        if (!connus)
            paragrapheOuvert = ParagrapheOuvert{&cible, attributsParagraphe(style, styleId, format.gardees, numerotation, true), true};
        else if (!connus->isEmpty())
            paragrapheOuvert = ParagrapheOuvert{&cible, *connus};
        else
            paragrapheOuvert = ParagrapheOuvert{&cible, *connus = attributsParagraphe(style, styleId, format.gardees, numerotation)};
    } else {
        paragrapheOuvert = ParagrapheOuvert();
    }
    // The enclosing paragraph's again on the way out (a note is read inside a paragraph).
    struct Fermeture {
        ParagrapheOuvert &ouvert;
        const ParagrapheOuvert exterieur;
        ~Fermeture() { ouvert = exterieur; }
    } fermeture{paragrapheOuvert, exterieur};

    // Pending section end, as the first character of this paragraph.
    // (At the size of the paragraph's text: a caret put before or after it types at that size.)
    if (p.cible == &corps && sectionEnAttente) {
        PropsTexte debut = texteParagraphe;
        debut.position = 0;
        ajouter(cible, FinSectionCar, attributsTexte(debut).with(AttributsVL::finSection(), sectionEnAttente));
        sectionEnAttente.reset();
        marqueSectionEnAttente.reset();
    }

    if (marqueur) {
        Attributes a = attributsTexte(marqueur->second).with(AttributsVL::marqueListe(), true);
        if (puceSymbole) {
            // Drawn at the label's size in the font that stands in for symbol fonts (the text's
            // own bullet is a much smaller dot), and written back in its own font.
            const AttributeValue police = a.value(Attr::Font);
            a = a.mergedWith(Symboles::attributsDeSecours(police.isFont() ? police.font() : FontDescriptor::defaultFont()))
                    .with(AttributsVL::puceSymbole(), *puceSymbole);
        }
        ajouterTexte(cible, marqueur->first, marqueur->second, texteParagraphe, a);
    }

    // Inline content. A note's text opens with the note's own mark (w:footnoteRef, its
    // number raised): a note whose first paragraph does not gets one, its number raised
    // and a space, as every note is shown and written.
    const bool premierDeNote = !p.horsNote && p.noteCourante > 0 && debutParagraphe == 0 && p.blocs.isEmpty();
    const bool marqueePropre = !p.horsNote && p.noteCourante < 0 && debutParagraphe == 0 && p.blocs.isEmpty();
    if (premierDeNote || marqueePropre) {
        debutMarqueNote = cible.length();
        marqueNoteLue = false;
    }
    EtatChamp &etat = *p.champs;
    lireEnLigne(para, Enveloppe(), texteParagraphe, etat, debutParagraphe, p);
    if (marqueePropre)
        debutMarqueNote = -1;
    if (premierDeNote) {
        if (!marqueNoteLue) {
            PropsTexte eleve = texteParagraphe;
            eleve.position = 1;
            MutableAttributedString marque(QString::number(p.noteCourante), attributsTexte(eleve));
            marque.append(QStringLiteral(" "), attributsTexte(texteParagraphe));
            if (&cible == paragrapheOuvert.cible)
                marque.addAttributes(paragrapheOuvert.attributs, Range(0, marque.length()));
            cible.insert(marque, debutMarqueNote);
            // A comment range opened in this paragraph starts after the mark.
            for (DebutCommentaire &d : debutsCommentaires)
                if (d.texte == &cible && d.position >= debutMarqueNote)
                    d.position += marque.length();
            if (SignetsTexte *s = signetsDe(cible))
                for (SignetsTexte::Ouvert &o : s->ouverts)
                    if (o.position >= debutMarqueNote)
                        o.position += marque.length();
        }
        debutMarqueNote = -1;
    }

    // Paragraph mark.
    Attributes marque = attributsTexte(texteMarque);
    if (const Element ins = enfant("ins", rPrMarque))
        marque.insert(AttributsVL::insertion(), revisionDe(ins));
    else if (const Element vers = enfant("moveTo", rPrMarque))
        marque.insert(AttributsVL::insertion(), revisionDe(vers));
    if (const Element del = enfant("del", rPrMarque))
        marque.insert(AttributsVL::suppression(), revisionDe(del));
    else if (const Element depuis = enfant("moveFrom", rPrMarque))
        marque.insert(AttributsVL::suppression(), revisionDe(depuis));
    if (format.gardeesMarque)
        marque.insert(AttributsVL::proprietesSegment(), format.gardeesMarque);
    if (changement)
        ajouterRemarque(format.gardees && format.gardees->elements().contains(QStringLiteral("pPrChange"))
                            ? "modifications de mise en forme suivies gardées mais non montrées"
                            : "modifications de mise en forme suivies non reprises (mise en forme actuelle gardée)");
    // Kept fields in their result go on into the next paragraph, and the paragraph's end with
    // them; any other field ends here.
    size_t suivent = 0;
    while (suivent < etat.pile.size() && etat.pile[suivent].enResultat && etat.pile[suivent].conserve)
        ++suivent;
    etat.pile.resize(suivent);
    if (const ChampConservePtr c = etat.conserve()) {
        marque.insert(AttributsVL::champConserve(), c);
        if (dansTableDesMatieres(c))
            paragrapheOuvert.tableDesMatieres = true;
    }
    if (paragrapheOuvert.tableDesMatieres)
        marque.insert(AttributsVL::tableDesMatieres(), true);
    ajouter(cible, Ligne, marque);
    for (auto it = commentairesAuPoint.begin(); it != commentairesAuPoint.end();) {
        if (it->texte != &cible) {
            ++it;
            continue;
        }
        if (it->position < cible.length() && !commentairesPoses.contains(it->id)
            && !cible.attribute(AttributsVL::commentaire(), it->position).isValid())
            marquerAuPoint(it->id, it->position, Commentaire::Point::AvantSonCaractere, cible);
        it = commentairesAuPoint.erase(it);
    }

    const Range plage(debutParagraphe, cible.length() - debutParagraphe);
    if (p.blocs.isEmpty()) {
        if (TextBlockPtr boite = blocBordures(proprietes.bordures))
            style.textBlocks = {boite};
    }
    if (filet) {
        espacementContextuel();
        // The paragraph's style and style name over its whole range, in one change: the
        // runs of the paragraph get their new dictionaries at once.
        cible.addAttributes(attributsParagraphe(style, styleId, format.gardees, numerotation), plage);
    }
    return Report{debutParagraphe, plage.length, styleId};
}

ParagraphStyle Lecture::styleParagraphe(const PropsPara &proprietes, const QList<TextListPtr> &listes)
{
    ParagraphStyle style;
    const double g = proprietes.gauche.value_or(0.0);
    const double f = proprietes.premiere.value_or(0.0);
    style.alignment = proprietes.alignement.value_or(TextAlignment::Natural);
    style.headIndent = g;
    style.firstLineHeadIndent = g + f >= 0 ? g + f : 0;
    style.tailIndent = -proprietes.droite.value_or(0.0);
    style.paragraphSpacingBefore = proprietes.avant.value_or(0.0);
    style.paragraphSpacing = proprietes.apres.value_or(0.0);
    style.pageBreakBefore = proprietes.sautAvant.value_or(false);
    if (proprietes.interligne) {
        const double v = proprietes.interligne->valeur;
        if (proprietes.interligne->regle == u"exact") {
            style.minimumLineHeight = v / UnitesDocx::TwipsParPoint;
            style.maximumLineHeight = v / UnitesDocx::TwipsParPoint;
        } else if (proprietes.interligne->regle == u"atLeast") {
            style.minimumLineHeight = v / UnitesDocx::TwipsParPoint;
        } else {
            style.lineHeightMultiple = v / UnitesDocx::InterligneSimple;
        }
    }
    style.defaultTabInterval = UnitesDocx::IntervalleTabs;
    QList<TextTab> tabs;
    if (proprietes.tabs)
        tabs = QList<TextTab>(proprietes.tabs->begin(), proprietes.tabs->end());
    if (!listes.isEmpty()) {
        const double m = std::max(g + f, 0.5);
        style.firstLineHeadIndent = 0;
        double t = 0;
        if (m + 1 < g) {
            t = g;
        } else {
            std::optional<double> suivante;
            for (const TextTab &tab : tabs)
                if (tab.location > m + 1 && (!suivante || tab.location < *suivante))
                    suivante = tab.location;
            t = suivante ? *suivante : std::ceil((m + 6) / UnitesDocx::IntervalleTabs) * UnitesDocx::IntervalleTabs;
        }
        tabs.append(TextTab(TextAlignment::Left, m));
        ajouterTab(tabs, t, 0.25);
        style.textLists = listes;
    } else if (f < 0 && g > 0) {
        ajouterTab(tabs, g, 0.5);
    }
    std::stable_sort(tabs.begin(), tabs.end(),
                     [](const TextTab &a, const TextTab &b) { return a.location < b.location; });
    style.tabStops = tabs;
    return style;
}

const Attributes &Lecture::attributsParagraphe(const ParagraphStyle &style, const QString &styleId,
                                               const ProprietesGardeesPtr &gardees,
                                               const NumerotationConserveePtr &numerotation, bool seul)
{
    // Made again only when the style or its name is none of the last few paragraphs'; then
    // from one of theirs with the same name when there is one (as each table cell's is).
    const AttributsParagraphe *memeNom = nullptr;
    for (const AttributsParagraphe &a : derniersAttributs) {
        if (a.styleId != styleId || !memeValeur(a.gardees, gardees) || !memeValeur(a.numerotation, numerotation))
            continue;
        if (a.style == style)
            return a.attributs;
        memeNom = &a;
    }
    Attributes attributs;
    if (memeNom) {
        attributs = memeNom->attributs.with(Attr::ParagraphStyle, style);
    } else {
        attributs = Attributes{{Attr::ParagraphStyle, style}, {AttributsVL::styleParagraphe(), styleId}};
        if (gardees)
            attributs.insert(AttributsVL::proprietesParagraphe(), gardees);
        if (numerotation)
            attributs.insert(AttributsVL::numerotationConservee(), numerotation);
    }
    AttributsParagraphe nouveaux{style, styleId, gardees, numerotation, std::move(attributs)};
    // Kept alive until the end of the read: the merges with it are remembered.
    if (!seul)
        attributsParagraphes.insert(nouveaux.attributs);
    if (derniersAttributs.size() < AttributsParagraphesRetenus) {
        derniersAttributs.push_back(std::move(nouveaux));
        return derniersAttributs.back().attributs;
    }
    AttributsParagraphe &remplace = derniersAttributs[prochainsAttributs];
    prochainsAttributs = (prochainsAttributs + 1) % AttributsParagraphesRetenus;
    remplace = std::move(nouveaux);
    return remplace.attributs;
}

Attributes Lecture::fusion(const Attributes &texte, const Attributes &paragraphe, bool seul)
{
    // Equal dictionaries share their storage: the same two as a recent merge are that merge.
    // (Empty entries hold two empty dictionaries, whose merge is empty too.)
    for (const DerniereFusion &f : dernieresFusions)
        if (f.texte.isSharedWith(texte) && f.paragraphe.isSharedWith(paragraphe))
            return f.resultat;
    Attributes r;
    if (seul) {
        r = texte.mergedWith(paragraphe);
    } else {
        const auto cle = std::make_pair(texte, paragraphe);
        const auto connue = fusions.constFind(cle);
        r = connue != fusions.constEnd() ? *connue : texte.mergedWith(paragraphe);
        if (connue == fusions.constEnd())
            fusions.insert(cle, r);
    }
    dernieresFusions[prochaineFusion] = DerniereFusion{texte, paragraphe, r};
    prochaineFusion = (prochaineFusion + 1) % FusionsRetenues;
    return r;
}

Attributes Lecture::attributsDans(const MutableAttributedString &cible, const Attributes &attributs)
{
    SignetsTexte *s = signetsTextes.empty() ? nullptr : signetsDe(cible);
    if (!s || !s->valeur)
        return &cible == paragrapheOuvert.cible ? fusion(attributs, paragrapheOuvert.attributs, paragrapheOuvert.seul)
                                                : attributs;
    // Inside bookmarks: with them, as part of the paragraph's own attributes (made again once
    // per paragraph and change of bookmarks).
    if (&cible != paragrapheOuvert.cible)
        return fusion(attributs, s->seul, true);
    if (!s->paragraphe.isSharedWith(paragrapheOuvert.attributs) || s->paragrapheAvec.isEmpty()) {
        s->paragraphe = paragrapheOuvert.attributs;
        s->paragrapheAvec = paragrapheOuvert.attributs.with(AttributsVL::signets(), s->valeur);
    }
    return fusion(attributs, s->paragrapheAvec, paragrapheOuvert.seul);
}

void Lecture::ajouter(MutableAttributedString &cible, const QString &texte, const Attributes &attributs)
{
    SignetsTexte *s = signetsTextes.empty() ? nullptr : signetsDe(cible);
    if (s && !s->points.empty() && !texte.isEmpty()) {
        // The first character carries the places that wait for it.
        const qsizetype n = texte.size() > 1 && texte[0].isHighSurrogate() && texte[1].isLowSurrogate() ? 2 : 1;
        cible.append(texte.left(n), avecPoints(*s, attributsDans(cible, attributs)));
        if (texte.size() > n)
            cible.append(texte.mid(n), attributsDans(cible, attributs));
        return;
    }
    cible.append(texte, attributsDans(cible, attributs));
}

void Lecture::ajouterUtf8(MutableAttributedString &cible, QByteArrayView utf8, const Attributes &attributs)
{
    if (!signetsTextes.empty()) {
        if (SignetsTexte *s = signetsDe(cible); s && !s->points.empty()) {
            ajouter(cible, QString::fromUtf8(utf8), attributs);
            return;
        }
    }
    cible.appendUtf8(utf8, attributsDans(cible, attributs));
}

void Lecture::ajouter(MutableAttributedString &cible, const AttributedString &texte)
{
    const int debut = cible.length();
    cible.append(texte);
    const Range plage(debut, cible.length() - debut);
    if (&cible == paragrapheOuvert.cible)
        cible.addAttributes(paragrapheOuvert.attributs, plage);
    SignetsTexte *s = signetsTextes.empty() || plage.length == 0 ? nullptr : signetsDe(cible);
    if (!s)
        return;
    if (s->valeur)
        cible.addAttribute(AttributsVL::signets(), s->valeur, plage);
    if (!s->points.empty())
        cible.addAttribute(AttributsVL::signets(), avecPoints(*s, Attributes()).value(AttributsVL::signets()),
                           Range(debut, 1));
}

bool Lecture::coteDeFilet(Element pBdr)
{
    for (const char *nom : {"top", "bottom", "left", "right"})
        if (bordureVisible(enfant(nom, pBdr)))
            return true;
    return false;
}

TextBlockPtr Lecture::blocBordures(Element pBdr)
{
    if (!pBdr) {
        dernierFilet.reset();
        return nullptr;
    }
    // The key is the XML text of the element, numbered once per distinct text. Elements of
    // the parsed parts live until the end of the read and are remembered by identity;
    // those of a temporary copy (a table cell's) are not.
    const bool durable = racinesRetenues.contains(pBdr.root().internal_object());
    int cle = durable ? filetsParElement.value(pBdr.internal_object(), 0) : 0;
    if (cle == 0) {
        const QByteArray xml = xmlDe(pBdr);
        cle = filetsConnus.value(xml, 0);
        if (cle == 0) {
            cle = int(filetsConnus.size()) + 1;
            filetsConnus.insert(xml, cle);
        }
        if (durable)
            filetsParElement.insert(pBdr.internal_object(), cle);
    }
    // The same text as the previous bordered paragraph: the same box.
    if (dernierFilet && dernierFilet->cle == cle)
        return dernierFilet->bloc;

    // The settings of a box depend on the text only: worked out once per text, then copied
    // into a new box for each run of paragraphs that share one.
    auto modele = modelesFilets.constFind(cle);
    if (modele == modelesFilets.constEnd()) {
        ++stats.filetsCalcules;
        struct Cote {
            const char *nom;
            TextBlock::Edge bord;
            Element element;
        };
        std::vector<Cote> cotes;
        const Cote tous[] = {{"top", TextBlock::MinY, {}}, {"bottom", TextBlock::MaxY, {}},
                             {"left", TextBlock::MinX, {}}, {"right", TextBlock::MaxX, {}}};
        for (Cote c : tous) {
            c.element = enfant(c.nom, pBdr);
            if (bordureVisible(c.element))
                cotes.push_back(c);
        }
        TextBlockPtr bloc;
        if (!cotes.empty()) {
            bloc = std::make_shared<TextBlock>();
            bool lateral = false;
            for (const Cote &c : cotes)
                lateral = lateral || c.bord == TextBlock::MinX || c.bord == TextBlock::MaxX;
            bloc->setContentWidth(lateral ? 97 : 100, TextBlock::Percentage);
            for (const Cote &c : cotes) {
                double epaisseur = 0.5;
                const QString sz = attribut("sz", c.element).value_or(QStringLiteral("4"));
                if (const auto n = nombre(sz))
                    epaisseur = std::max(*n / UnitesDocx::HuitiemesParPoint, 0.25);
                bloc->setWidth(borner(epaisseur, 0.25, 12.0), TextBlock::Absolute, TextBlock::Border, c.bord);
                double marge = 0;
                if (const auto espace = attribut("space", c.element))
                    if (const auto n = nombre(*espace))
                        marge = borner(*n, 0.0, 31.0);
                bloc->setWidth(marge, TextBlock::Absolute, TextBlock::Padding, c.bord);
                bloc->setBorderColor(couleurHex(attribut("color", c.element)).value_or(QColor(Qt::black)),
                                     c.bord);
            }
        }
        modele = modelesFilets.insert(cle, bloc);
    }
    // No side counts: no box.
    if (!*modele) {
        dernierFilet.reset();
        return nullptr;
    }
    auto bloc = std::make_shared<TextBlock>(**modele);
    dernierFilet = Filet{cle, bloc};
    return bloc;
}

void Lecture::texteBrut(Element e, QString &texte, int profondeur)
{
    if (profondeur >= ProfondeurMax)
        return;
    for (Element c : enfants(e)) {
        const char *n = nomLocal(c.name());
        if (estNom(n, "t"))
            texte += sansControles(texteDe(c));
        else if (estNom(n, "tab"))
            texte += QLatin1Char('\t');
        else if (estNom(n, "br") || estNom(n, "cr"))
            texte += QChar(0x2028);
        else
            texteBrut(c, texte, profondeur + 1);
    }
}

std::vector<Element> Lecture::paragraphesDe(const std::vector<Element> &elements, int profondeur)
{
    std::vector<Element> r;
    if (profondeur >= ProfondeurMax)
        return r;
    for (Element e : elements) {
        ++stats.elementsParcourus;
        if (memeNom(e.name(), "p")) {
            r.push_back(e);
        } else {
            const std::vector<Element> dedans = paragraphesDe(enfants(e), profondeur + 1);
            r.insert(r.end(), dedans.begin(), dedans.end());
        }
    }
    return r;
}
