// A long body read in pieces at once.
//
// This reader builds the first piece of the body's blocks while the readers of the later pieces,
// each on a thread of its own, build theirs. What a piece depends on in the blocks before it is
// small: the list counters and the note numbers they leave (worked out ahead by the piece's
// reader from those blocks' paragraphs, see predire), and a few things that cross the border
// (a comment range open over it, a pending section end, a shared border box, contextual
// spacing, a comment anchored twice). When this reader reaches a border in exactly the state
// the next piece's reader started from, and nothing crosses it, that piece's text is appended
// to this one's; otherwise it is thrown away and this reader reads its blocks itself. Either way
// the document read is the one a single walk gives.
#include "Word/lecteur/LecteurDocx.h"

#include <QThread>

#include <bit>
#include <cmath>
#include <cstring>
#include <deque>
#include <thread>
#if defined(__SSE2__)
#include <emmintrin.h>
#endif

using namespace docx;

namespace {

// Where the borders fall. A piece's reader first goes over every block before it for its
// counters, at about this share of what building a block costs; the pieces are sized so that
// all end together: each is shorter than the one before by that share of where it starts.
constexpr double CoutPrediction = 0.21;

std::atomic<int> blocsPourMorceaux{LecteurDocx::BlocsPourMorceaux};
std::atomic<double> partPremier{0};
std::atomic<int> morceauxDemandes{0};

// As many pieces as the process may run threads at once, less two (one for the pictures read
// ahead, one for the rest of the machine), from two to MorceauxMax.
int morceauxParDefaut()
{
    return std::clamp(QThread::idealThreadCount() - 2, 2, LecteurDocx::MorceauxMax);
}

// The shares of the body's bytes the pieces start at, the first piece's excepted.
std::vector<double> debutsDesMorceaux(int morceaux, double premier)
{
    std::vector<double> debuts;
    if (premier > 0) {
        for (int i = 1; i < morceaux; ++i)
            debuts.push_back(premier + (1 - premier) * double(i - 1) / double(morceaux - 1));
        return debuts;
    }
    // Piece i is (1 - c)^i times the first, the first being c / (1 - (1 - c)^n) of the whole.
    const double reste = 1 - CoutPrediction;
    double longueur = CoutPrediction / (1 - std::pow(reste, morceaux));
    double debut = 0;
    for (int i = 1; i < morceaux; ++i) {
        debut += longueur;
        debuts.push_back(debut);
        longueur *= reste;
    }
    return debuts;
}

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

// Where "numPr" and "footnoteReference" start in [debut, fin) of zone, each in order, found
// in one pass: by the pairs "mP" and "eR" in them, then checked whole.
void chercherNumerosEtAppels(const char *zone, qsizetype debut, qsizetype fin, std::vector<qsizetype> &numeros,
                             std::vector<qsizetype> &appels)
{
    static constexpr char Numero[] = "numPr";
    static constexpr char Appel[] = "footnoteReference";
    const auto verifier = [&](qsizetype k) {
        const bool numero = zone[k] == 'm';
        const qsizetype mot = numero ? k - 2 : k - 7;
        const qsizetype longueur = numero ? 5 : 17;
        if (mot >= debut && mot + longueur <= fin && std::memcmp(zone + mot, numero ? Numero : Appel, size_t(longueur)) == 0)
            (numero ? numeros : appels).push_back(mot);
    };
    qsizetype i = debut;
#if defined(__SSE2__)
    const __m128i m = _mm_set1_epi8('m');
    const __m128i P = _mm_set1_epi8('P');
    const __m128i e = _mm_set1_epi8('e');
    const __m128i R = _mm_set1_epi8('R');
    for (; i + 17 <= fin; i += 16) {
        const __m128i x = _mm_loadu_si128(reinterpret_cast<const __m128i *>(zone + i));
        const __m128i y = _mm_loadu_si128(reinterpret_cast<const __m128i *>(zone + i + 1));
        const __m128i paires = _mm_or_si128(_mm_and_si128(_mm_cmpeq_epi8(x, m), _mm_cmpeq_epi8(y, P)),
                                            _mm_and_si128(_mm_cmpeq_epi8(x, e), _mm_cmpeq_epi8(y, R)));
        for (unsigned bits = unsigned(_mm_movemask_epi8(paires)); bits; bits &= bits - 1)
            verifier(i + std::countr_zero(bits));
    }
#endif
    for (; i + 1 < fin; ++i)
        if ((zone[i] == 'm' && zone[i + 1] == 'P') || (zone[i] == 'e' && zone[i + 1] == 'R'))
            verifier(i);
}

} // namespace

void LecteurDocx::partagerDesBlocs(int blocs, double part, int morceaux)
{
    blocsPourMorceaux = blocs > 0 ? blocs : BlocsPourMorceaux;
    partPremier = blocs > 0 && part > 0 && part < 1 ? part : 0;
    morceauxDemandes = blocs > 0 ? std::clamp(morceaux, 2, MorceauxMax) : 0;
}

LecteurDocx::LecteurDocx(const LecteurDocx &principal, Morceau) : zip(principal.zip)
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

std::optional<std::pair<QByteArrayView, qsizetype>> LecteurDocx::dansSource(Element e) const
{
    const char *nom = e.name();
    for (const Source &s : sources)
        if (std::less_equal<const char *>()(s.arbre, nom) && std::less<const char *>()(nom, s.arbre + s.texte.size()))
            return std::make_pair(s.tout, qsizetype(s.texte.data() - s.tout.data()) + qsizetype(nom - s.arbre));
    return std::nullopt;
}

void LecteurDocx::lireCorps(std::vector<Element> blocs)
{
    Parcours p;
    p.cible = &corps;
    if (blocs.size() < size_t(std::max(blocsPourMorceaux.load(), 2))) {
        lireBlocs(blocs, p);
        return;
    }

    // The borders: the first block past each piece's start in the body's bytes (in its blocks
    // when the tree does not point into them), each piece holding one block at least.
    const int demandes = morceauxDemandes.load();
    const std::vector<double> parts = debutsDesMorceaux(demandes ? demandes : morceauxParDefaut(), partPremier.load());
    const auto premier = dansSource(blocs.front());
    const auto dernier = dansSource(blocs.back());
    const bool situes = premier && dernier && dernier->first.data() == premier->first.data()
                        && dernier->second > premier->second;
    // Not between two paragraphs of the same style, where contextual spacing would join them
    // across the border (the pieces could then not be put together).
    const auto style = [](Element e) -> std::optional<QString> {
        return memeNom(e.name(), "p") ? attribut("val", enfant("pStyle", enfant("pPr", e))).value_or(QString())
                                      : std::optional<QString>();
    };
    std::vector<size_t> bornes; // where each piece starts, the first excepted
    for (const double part : parts) {
        size_t frontiere = size_t(double(blocs.size()) * part);
        if (situes) {
            const qsizetype cible = premier->second + qsizetype(double(dernier->second - premier->second) * part);
            frontiere = size_t(std::partition_point(blocs.begin(), blocs.end(),
                                                    [&](Element e) {
                                                        const auto ici = dansSource(e);
                                                        return (ici ? ici->second : 0) < cible;
                                                    })
                               - blocs.begin());
        }
        const size_t apres = bornes.empty() ? 1 : bornes.back() + 1;
        if (apres >= blocs.size())
            break;
        frontiere = std::clamp<size_t>(frontiere, apres, blocs.size() - 1);
        for (size_t pas = 0; pas < 64 && frontiere + 1 < blocs.size(); ++pas, ++frontiere) {
            const auto avant = style(blocs[frontiere - 1]);
            if (!avant || avant != style(blocs[frontiere]))
                break;
        }
        bornes.push_back(frontiere);
    }

    // Each piece's thread frees its reader once this one is done with it; the threads are
    // joined when this reader is destroyed, or here when it stops on an error (they read the
    // blocks, which live until then).
    std::deque<AutreMorceau> &autres = restes.morceaux;
    struct Attente {
        Restes &restes;
        const int exceptions = std::uncaught_exceptions();
        ~Attente()
        {
            if (std::uncaught_exceptions() > exceptions)
                restes.arreter();
        }
    } attente{restes};
    for (size_t i = 0; i < bornes.size(); ++i) {
        AutreMorceau &a = autres.emplace_back();
        a.debut = bornes[i];
        a.fin = i + 1 < bornes.size() ? bornes[i + 1] : blocs.size();
        try {
            a.lecteur.reset(new LecteurDocx(*this, Morceau{}));
            a.fil = std::thread([&a, &blocs, &arret = restes.arret] {
                try {
                    a.lecteur->lireMorceau(blocs, a.debut, a.fin, arret);
                } catch (...) {
                    a.lecteur->suite->echec = std::current_exception();
                }
                a.lu.store(true, std::memory_order_release);
                a.lu.notify_one();
                a.libre.wait(false, std::memory_order_acquire);
                a.lecteur.reset();
            });
        } catch (...) {
            // no reader or no thread to be had: this reader reads the rest
            autres.pop_back();
            break;
        }
    }

    Parcours interieur = p;
    interieur.profondeur = 1;
    Report report;
    size_t lus = 0;
    const auto lireJusque = [&](size_t fin) {
        for (; lus < fin; ++lus)
            lireBloc(blocs[lus], p, interieur, report);
    };
    for (AutreMorceau &a : autres) {
        lireJusque(a.debut);
        a.lu.wait(false, std::memory_order_acquire);
        if (joindre(*a.lecteur, report))
            lus = a.fin;
        else
            lireJusque(a.fin);
        a.liberer();
    }
    lireJusque(blocs.size());
}

void LecteurDocx::AutreMorceau::liberer()
{
    libre.store(true, std::memory_order_release);
    libre.notify_one();
}

void LecteurDocx::Restes::arreter()
{
    arret = true;
    for (AutreMorceau &a : morceaux) {
        a.liberer();
        if (a.fil.joinable())
            a.fil.join();
    }
}

bool LecteurDocx::joindre(LecteurDocx &b, Report &report)
{
    // What the piece assumed and what crosses the border.
    const Suite &s = *b.suite;
    bool convient = !s.echec && !corps.isEmpty() && !sectionEnAttente && debutsCommentaires.isEmpty()
                    && !dernierFilet && !s.appelAuDebut && compteurs == s.compteurs
                    && numeroNote == s.numeroNote && notesDemandees == s.notesDemandees
                    && !(s.premierContextuel && report.styleId && s.premierStyle && *report.styleId == *s.premierStyle);
    for (auto it = s.commentairesConsultes.cbegin(); convient && it != s.commentairesConsultes.cend(); ++it)
        convient = !commentairesPoses.contains(*it) || s.posesAuDebut.contains(*it);
    if (!convient) {
        // The pictures it read were counted against the archive's total: this reader counts
        // them again as it reads them.
        for (auto it = b.imagesLues.cbegin(); it != b.imagesLues.cend(); ++it)
            if (it->octets && !s.imagesAuDebut.contains(it.key()))
                zip.rendre(it->octets->size());
        return false;
    }

    // The piece joins the text before it.
    const int decalage = corps.length();
    corps.append(std::move(b.corps));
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
    report = s.fin;
    report.debut += decalage;
    // A picture read on both sides was counted twice.
    for (auto it = b.imagesLues.cbegin(); it != b.imagesLues.cend(); ++it) {
        const auto ici = imagesLues.constFind(it.key());
        if (ici == imagesLues.cend())
            imagesLues.insert(it.key(), it.value());
        else if (it->octets && ici->octets && !s.imagesAuDebut.contains(it.key()))
            zip.rendre(it->octets->size());
    }
    ajouterStatistiques(stats, b.stats);
    return true;
}

void LecteurDocx::lireMorceau(const std::vector<Element> &blocs, size_t debut, size_t fin, const std::atomic<bool> &arret)
{
    // Its dictionaries are its own: the other pieces' threads make the same ones at the same
    // time, and sharing them would slow them all.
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
    for (size_t i = debut; i < fin; ++i) {
        if (arret.load(std::memory_order_relaxed))
            return;
        if (suite->avantPremier && memeNom(blocs[i].name(), "tbl"))
            suite->avantPremier = false;
        lireBloc(blocs[i], p, interieur, report);
    }
    suite->fin = report;
}

std::optional<std::vector<QByteArray>> LecteurDocx::stylesNumerotes() const
{
    // A style is numbered when it or one of its nearest ancestors holds numbering, as far
    // as a chain of styles is followed (chaineStyles); each style is looked at once.
    if (enfant("numPr", defautsPara))
        return std::nullopt;
    std::map<QString, bool> numerote;
    std::vector<QByteArray> noms;
    for (const auto &[id, style] : *styles) {
        std::vector<const QString *> chemin;
        bool oui = false;
        for (const QString *ici = &id; ici && chemin.size() < size_t(ProfondeurMax);) {
            if (const auto connu = numerote.find(*ici); connu != numerote.end()) {
                oui = connu->second;
                break;
            }
            chemin.push_back(ici);
            const auto s = styles->find(*ici);
            if (s == styles->end())
                break;
            if (enfant("numPr", s->second.pPr)) {
                oui = true;
                break;
            }
            ici = s->second.parent ? &*s->second.parent : nullptr;
        }
        for (const QString *c : chemin)
            numerote.emplace(*c, oui);
        if (oui) {
            if (id == styleParDefaut || noms.size() >= StylesNumerotesCherches)
                return std::nullopt;
            noms.push_back(id.toUtf8());
        }
    }
    return noms;
}

void LecteurDocx::predire(const std::vector<Element> &blocs, size_t fin)
{
    // Where the note references and the numbering of the first blocks stand in the main
    // document's bytes: only the blocks holding one are walked for them (all are when the tree
    // does not point into them). A paragraph is numbered through its own "numPr" or through a
    // numbered style, whose name then stands in its bytes; when the default paragraph style
    // is numbered, every paragraph is. (A paragraph missed here would only leave the counters
    // unlike those this reader finds at the border, and the piece would be read again.)
    const auto premier = dansSource(blocs.front());
    const QByteArrayView zone = premier ? premier->first : QByteArrayView();
    const auto position = [&](Element e) -> qsizetype {
        const auto ici = dansSource(e);
        return ici && ici->first.data() == zone.data() ? ici->second : -1;
    };
    const qsizetype debut = position(blocs.front());
    const qsizetype bout = position(blocs[fin]);
    const bool situes = debut >= 0 && bout > debut;
    const auto trouver = [&](QByteArrayView mot, std::vector<qsizetype> &ou) {
        for (const char *c = zone.data() + debut;;) {
            c = static_cast<const char *>(memmem(c, size_t(zone.data() + bout - c), mot.data(), size_t(mot.size())));
            if (!c)
                break;
            ou.push_back(c - zone.data());
            c += mot.size();
        }
    };
    std::vector<qsizetype> appels;
    std::vector<qsizetype> numeros;
    bool tousNumeros = true;
    if (situes) {
        chercherNumerosEtAppels(zone.data(), debut, bout, numeros, appels);
        if (const auto styles = stylesNumerotes()) {
            tousNumeros = false;
            if (!styles->empty()) {
                for (const QByteArray &nom : *styles)
                    if (!nom.isEmpty())
                        trouver(nom, numeros);
                std::sort(numeros.begin(), numeros.end());
            }
        }
    }
    // Whether one of the positions (in order) stands in [de, a), `prochain` the first not before.
    const auto dedans = [](const std::vector<qsizetype> &ou, size_t &prochain, qsizetype de, qsizetype a) {
        while (prochain < ou.size() && ou[prochain] < de)
            ++prochain;
        return prochain < ou.size() && ou[prochain] < a;
    };

    Parcours p;
    p.cible = &corps;
    p.profondeur = 1;
    size_t appel = 0;
    size_t numero = 0;
    for (size_t i = 0; i < fin; ++i) {
        bool chercher = true;
        bool numerote = true;
        if (situes) {
            const qsizetype de = position(blocs[i]);
            const qsizetype a = position(blocs[i + 1]);
            if (de >= 0 && a > de) {
                chercher = dedans(appels, appel, de, a);
                numerote = tousNumeros || dedans(numeros, numero, de, a);
            }
        }
        // A paragraph with neither leaves the counters and the note numbers as they are.
        if (!chercher && !numerote && memeNom(blocs[i].name(), "p"))
            continue;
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
