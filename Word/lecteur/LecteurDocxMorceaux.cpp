// A long body read in two halves at once.
//
// This reader builds the first half of the body's blocks while a second reader, on another
// thread, builds the second half. What the second half depends on in the first is small: the
// list counters and the note numbers the first half leaves (worked out ahead by the second
// reader from the first half's paragraphs, see predire), and a few things that cross the
// border between them (a comment range open over it, a pending section end, a shared border
// box, contextual spacing, a comment anchored twice). When this reader reaches the border in
// exactly the state the second one started from, and nothing crosses it, the second half's
// text is appended to this one's; otherwise it is thrown away and this reader reads the second
// half itself. Either way the document read is the one a single walk gives.
#include "Word/lecteur/LecteurDocx.h"

#include <cstring>
#include <thread>

using namespace docx;

namespace {

// Where the border falls: past the middle of the body's bytes, as the second reader first goes
// over the first half for its counters, and starts on a thread of its own.
constexpr double PartDeLaPremiere = 0.56;

std::atomic<int> blocsPourDeuxMoities{LecteurDocx::BlocsPourDeuxMoities};
std::atomic<double> partPremiere{PartDeLaPremiere};

void ajouterStatistiques(LecteurDocx::Statistiques &a, const LecteurDocx::Statistiques &b)
{
    a.partiesAnalysees += b.partiesAnalysees;
    a.partiesRefusees += b.partiesRefusees;
    a.relationsAnalysees += b.relationsAnalysees;
    a.elementsParcourus += b.elementsParcourus;
    a.tableauxLus += b.tableauxLus;
    a.cascadesCalculees += b.cascadesCalculees;
    a.textesAppliques += b.textesAppliques;
    a.stylesCaractereAppliques += b.stylesCaractereAppliques;
    a.filetsCalcules += b.filetsCalcules;
    a.liensFaits += b.liensFaits;
    a.instructionsAnalysees += b.instructionsAnalysees;
    a.imagesLues += b.imagesLues;
    a.imagesVerifiees += b.imagesVerifiees;
    a.imagesDecodees += b.imagesDecodees;
    a.notesLues += b.notesLues;
}

} // namespace

void LecteurDocx::partagerDesBlocs(int blocs, double part)
{
    blocsPourDeuxMoities = blocs > 0 ? blocs : BlocsPourDeuxMoities;
    partPremiere = part > 0 && part < 1 ? part : PartDeLaPremiere;
}

LecteurDocx::LecteurDocx(const LecteurDocx &principal, Moitie) : zip(principal.zip)
{
    // What was read before the body.
    theme = principal.theme;
    styles = principal.styles;
    styleParDefaut = principal.styleParDefaut;
    defautsTexte = principal.defautsTexte;
    defautsPara = principal.defautsPara;
    liens = principal.liens;
    liensExternes = principal.liensExternes;
    couleursTheme = principal.couleursTheme;
    commentairesPoses = principal.commentairesPoses;
    finsSections = principal.finsSections;
    abstraits = principal.abstraits;
    listes = principal.listes;
    compteurs = principal.compteurs;
    listesMac = principal.listesMac;
    notesXML = principal.notesXML;
    numeroNote = principal.numeroNote;
    notesDemandees = principal.notesDemandees;
    largeurCorps = principal.largeurCorps;
    resultat = principal.resultat;
    liensValides = principal.liensValides;
    relationsLues = principal.relationsLues;
    imagesLues = principal.imagesLues;
    enAvance = principal.enAvance;
    sources = principal.sources;
    debutsSectionCorps = principal.debutsSectionCorps;
    sectionsDansParagraphes = principal.sectionsDansParagraphes;

    // Nothing stays shared with the principal's containers (and the maps within them): two
    // threads changing the copies of one shared container would each see it as its own once the
    // other has let go of it, without seeing that one's last reads.
    theme.detach();
    liens.detach();
    liensExternes.detach();
    couleursTheme.detach();
    commentairesPoses.detach();
    finsSections.detach();
    abstraits.detach();
    listes.detach();
    compteurs.detach();
    for (QMap<int, int> &c : compteurs)
        c.detach();
    notesXML.detach();
    numeroNote.detach();
    notesDemandees.detach();
    resultat.notes.detach();
    resultat.commentaires.detach();
    resultat.objets.detach();
    resultat.styles.detach();
    resultat.remarques.detach();
    liensValides.detach();
    relationsLues.detach();
    imagesLues.detach();

    suite = std::make_unique<Suite>();
    suite->objetsAvant = int(resultat.objets.size());
    suite->posesAuDebut = commentairesPoses;
    for (auto it = imagesLues.cbegin(); it != imagesLues.cend(); ++it)
        suite->imagesAuDebut.insert(it.key());
}

std::optional<std::pair<const LecteurDocx::Source *, qsizetype>> LecteurDocx::dansSource(Element e) const
{
    const char *nom = e.name();
    for (const Source &s : sources)
        if (std::less_equal<const char *>()(s.arbre, nom) && std::less<const char *>()(nom, s.arbre + s.texte.size()))
            return std::make_pair(&s, qsizetype(nom - s.arbre));
    return std::nullopt;
}

void LecteurDocx::lireCorps(Element body)
{
    Parcours p;
    p.cible = &corps;
    std::vector<Element> blocs;
    for (Element e = body.first_child(); e; e = e.next_sibling())
        if (e.type() == pugi::node_element)
            blocs.push_back(e);
    if (blocs.size() < size_t(std::max(blocsPourDeuxMoities.load(), 2))) {
        lireBlocs(blocs, p);
        return;
    }

    // The border: the first block past that share of the body's bytes (of its blocks when
    // the tree does not point into them), with at least one block on each side.
    const double part = partPremiere.load();
    size_t frontiere = size_t(double(blocs.size()) * part);
    const auto premier = dansSource(blocs.front());
    const auto dernier = dansSource(blocs.back());
    if (premier && dernier && dernier->first == premier->first && dernier->second > premier->second) {
        const qsizetype cible = premier->second + qsizetype(double(dernier->second - premier->second) * part);
        frontiere = size_t(std::partition_point(blocs.begin(), blocs.end(),
                                                [&](Element e) {
                                                    const auto ici = dansSource(e);
                                                    return (ici ? ici->second : 0) < cible;
                                                })
                           - blocs.begin());
    }
    frontiere = std::clamp<size_t>(frontiere, 1, blocs.size() - 1);
    // Not between two paragraphs of the same style, where contextual spacing would join them
    // across the border (the halves could then not be put together).
    const auto style = [](Element e) -> std::optional<QString> {
        return memeNom(e.name(), "p") ? attribut("val", enfant("pStyle", enfant("pPr", e))).value_or(QString())
                                      : std::optional<QString>();
    };
    for (size_t pas = 0; pas < 64 && frontiere + 1 < blocs.size(); ++pas, ++frontiere) {
        const auto avant = style(blocs[frontiere - 1]);
        if (!avant || avant != style(blocs[frontiere]))
            break;
    }

    std::unique_ptr<LecteurDocx> seconde;
    std::atomic<bool> arret{false};
    std::thread fil;
    try {
        seconde.reset(new LecteurDocx(*this, Moitie{}));
        fil = std::thread([&] {
            try {
                seconde->lireSeconde(blocs, frontiere, arret);
            } catch (...) {
                seconde->suite->echec = std::current_exception();
            }
        });
    } catch (...) {
        // no second reader or no thread to be had: one walk
        seconde.reset();
    }
    // Stopped and joined however this half ends.
    struct Attente {
        std::thread &fil;
        std::atomic<bool> &arret;
        ~Attente()
        {
            if (fil.joinable()) {
                arret = true;
                fil.join();
            }
        }
    } attente{fil, arret};

    Parcours interieur = p;
    interieur.profondeur = 1;
    Report report;
    const size_t fin = fil.joinable() ? frontiere : blocs.size();
    for (size_t i = 0; i < fin; ++i)
        lireBloc(blocs[i], p, interieur, report);
    if (!fil.joinable())
        return;
    fil.join();

    // What the second half assumed and what crosses the border.
    const Suite &s = *seconde->suite;
    bool convient = !s.echec && !corps.isEmpty() && !sectionEnAttente && debutsCommentaires.isEmpty()
                    && !dernierFilet && !s.appelAuDebut && compteurs == s.compteurs
                    && numeroNote == s.numeroNote && notesDemandees == s.notesDemandees
                    && !(s.premierContextuel && report.styleId && s.premierStyle && *report.styleId == *s.premierStyle);
    for (auto it = s.commentairesConsultes.cbegin(); convient && it != s.commentairesConsultes.cend(); ++it)
        convient = !commentairesPoses.contains(*it) || s.posesAuDebut.contains(*it);
    LecteurDocx &b = *seconde;
    if (!convient) {
        // The pictures it read were counted against the archive's total: this reader counts
        // them again as it reads them.
        for (auto it = b.imagesLues.cbegin(); it != b.imagesLues.cend(); ++it)
            if (it->octets && !s.imagesAuDebut.contains(it.key()))
                zip.rendre(it->octets->size());
        for (size_t i = frontiere; i < blocs.size(); ++i)
            lireBloc(blocs[i], p, interieur, report);
        return;
    }

    // The second half joins the first.
    const int decalage = corps.length();
    corps.append(b.corps);
    for (qsizetype i = s.objetsAvant; i < b.resultat.objets.size(); ++i) {
        ObjetFlottant objet = b.resultat.objets[i];
        objet.ancre += decalage;
        resultat.objets.append(std::move(objet));
    }
    for (const QString &remarque : std::as_const(b.resultat.remarques))
        if (!resultat.remarques.contains(remarque))
            resultat.remarques.append(remarque);
    for (auto it = b.notes.cbegin(); it != b.notes.cend(); ++it)
        notes.insert(it.key(), it.value());
    numeroNote = b.numeroNote;
    notesDemandees = b.notesDemandees;
    compteurs = b.compteurs;
    commentairesPoses.unite(b.commentairesPoses);
    for (auto it = b.debutsCommentaires.cbegin(); it != b.debutsCommentaires.cend(); ++it)
        if (it->texte == &b.corps)
            debutsCommentaires.insert(it.key(), DebutCommentaire{&corps, it->position + decalage});
    sectionEnAttente = b.sectionEnAttente;
    dernierFilet = b.dernierFilet;
    // A picture both halves read was counted twice.
    for (auto it = b.imagesLues.cbegin(); it != b.imagesLues.cend(); ++it) {
        const auto ici = imagesLues.constFind(it.key());
        if (ici == imagesLues.cend())
            imagesLues.insert(it.key(), it.value());
        else if (it->octets && ici->octets && !s.imagesAuDebut.contains(it.key()))
            zip.rendre(it->octets->size());
    }
    ajouterStatistiques(stats, b.stats);
}

void LecteurDocx::lireSeconde(const std::vector<Element> &blocs, size_t debut, const std::atomic<bool> &arret)
{
    // Its dictionaries are its own: the first half's thread makes the same ones at the same
    // time, and sharing them would slow both.
    const Attributes::ThreadTable table;
    predire(blocs, debut);
    suite->compteurs = compteurs;
    suite->numeroNote = numeroNote;
    suite->notesDemandees = notesDemandees;

    Parcours p;
    p.cible = &corps;
    Parcours interieur = p;
    interieur.profondeur = 1;
    Report report;
    for (size_t i = debut; i < blocs.size(); ++i) {
        if (arret.load(std::memory_order_relaxed))
            return;
        if (suite->avantPremier && memeNom(blocs[i].name(), "tbl"))
            suite->avantPremier = false;
        lireBloc(blocs[i], p, interieur, report);
    }
}

void LecteurDocx::predire(const std::vector<Element> &blocs, size_t fin)
{
    // Where the first half's note references stand in the main document's bytes: only the
    // blocks holding one are walked for them (all are when the tree does not point into them).
    const auto premier = dansSource(blocs.front());
    const Source *source = premier ? premier->first : nullptr;
    const auto position = [&](Element e) -> qsizetype {
        const auto ici = dansSource(e);
        return ici && ici->first == source ? ici->second : -1;
    };
    std::vector<qsizetype> appels;
    const qsizetype debut = position(blocs.front());
    const qsizetype bout = position(blocs[fin]);
    const bool situes = debut >= 0 && bout > debut;
    if (situes) {
        static constexpr char Appel[] = "footnoteReference";
        const char *zone = source->texte.data();
        for (const char *c = zone + debut;;) {
            c = static_cast<const char *>(memmem(c, size_t(zone + bout - c), Appel, sizeof(Appel) - 1));
            if (!c)
                break;
            appels.push_back(c - zone);
            c += sizeof(Appel) - 1;
        }
    }

    Parcours p;
    p.cible = &corps;
    p.profondeur = 1;
    size_t prochain = 0; // the first reference not before the current block
    for (size_t i = 0; i < fin; ++i) {
        bool chercher = true;
        if (situes) {
            const qsizetype de = position(blocs[i]);
            const qsizetype a = position(blocs[i + 1]);
            if (de >= 0 && a > de) {
                while (prochain < appels.size() && appels[prochain] < de)
                    ++prochain;
                chercher = prochain < appels.size() && appels[prochain] < a;
            }
        }
        predireBloc(blocs[i], p, i == 0, chercher);
    }
}

void LecteurDocx::predireBloc(Element e, const Parcours &p, bool premier, bool appels)
{
    if (p.profondeur >= ProfondeurMax)
        return;
    Parcours interieur = p;
    interieur.profondeur = p.profondeur + 1;
    const char *n = nomLocal(e.name());
    if (estNom(n, "p")) {
        // A paragraph holding only a section end is no paragraph of the text.
        const bool auCorps = p.cible == &corps && p.blocs.isEmpty();
        if (auCorps && sectionsDansParagraphes && !premier && enfant("sectPr", enfant("pPr", e))
            && seulementMarques(e))
            return;
        const std::shared_ptr<FormatParagraphe> f = formatParagraphe(enfant("pPr", e), p);
        if (f->niveauListe)
            libelleListe(*f->listeId, f->niveau, *f->niveauListe, false);
        if (appels)
            predireAppels(e, p.profondeur);
    } else if (estNom(n, "tbl")) {
        if (p.profondeur + 2 >= ProfondeurMax)
            return;
        Parcours cellule = p;
        cellule.profondeur = p.profondeur + 2;
        cellule.stylesTableau.clear();
        if (const auto id = attribut("val", enfant("tblStyle", enfant("tblPr", e))))
            cellule.stylesTableau = chaineStyles(*id);
        cellule.blocs.append(TextBlockPtr());
        for (Element tr : enfantsNommes("tr", e))
            for (Element tc : enfantsNommes("tc", tr)) {
                const auto fusion = fusionVerticale(tc);
                if (fusion && *fusion == u"continue")
                    continue;
                for (Element c = tc.first_child(); c; c = c.next_sibling())
                    if (blocDeCellule(c))
                        predireBloc(c, cellule, false, appels);
            }
    } else if (estNom(n, "sdt")) {
        if (const Element contenu = enfant("sdtContent", e))
            for (Element c = contenu.first_child(); c; c = c.next_sibling())
                if (c.type() == pugi::node_element)
                    predireBloc(c, interieur, premier, appels);
    } else if (estNom(n, "oMathPara") || estNom(n, "oMath")) {
        const std::shared_ptr<FormatParagraphe> f = formatParagraphe(Element(), p);
        if (f->niveauListe)
            libelleListe(*f->listeId, f->niveau, *f->niveauListe, false);
        if (appels)
            predireAppels(e, p.profondeur);
    }
}

void LecteurDocx::predireAppels(Element e, int profondeur)
{
    if (profondeur >= ProfondeurMax)
        return;
    for (Element c = e.first_child(); c; c = c.next_sibling()) {
        if (c.type() != pugi::node_element)
            continue;
        const char *n = nomLocal(c.name());
        if (estNom(n, "footnoteReference")) {
            if (const auto id = attribut("id", c))
                predireNote(*id);
        } else if (!estNom(n, "pPr") && !estNom(n, "rPr") && !estNom(n, "t") && !estNom(n, "Fallback")) {
            predireAppels(c, profondeur + 1);
        }
    }
}

void LecteurDocx::predireNote(const QString &id)
{
    // As appelNote numbers notes and reads their texts, without the texts.
    if (!demanderNote(numeroNoteDe(id), id) || lectureNotes)
        return;
    lectureNotes = true;
    MutableAttributedString texte;
    while (!notesEnAttente.isEmpty()) {
        const Element note = notesXML.value(notesEnAttente.takeFirst());
        Parcours p;
        p.cible = &texte;
        p.horsNote = false;
        for (Element c = note.first_child(); c; c = c.next_sibling())
            if (c.type() == pugi::node_element)
                predireBloc(c, p, false, true);
    }
    lectureNotes = false;
}
