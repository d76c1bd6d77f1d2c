// Entry of the .docx reader: package, reading order, relationships, remarks and the
// section pass.
#include "Word/lecteur/LecteurDocxLecture.h"
#include "Word/lecteur/ImagesEnAvance.h"
#include "Word/lecteur/PreparationDocx.h"
#include "Word/ecrivain/EcrivainDocx.h"

#include "Word/modele/ErreurWord.h"
#include "Word/polices/Polices.h"

#include <algorithm>
#include <exception>
#include <functional>
#include <utility>

using namespace docx;
using Lecture = LecteurDocx::Lecture;

namespace {

// The error of a package whose main document gives no body, naming why.
ErreurWord sansCorps(CodeDocx cause)
{
    switch (cause) {
    case CodeDocx::DocumentAbsent:
        return ErreurWord(cause, texteWord("pas de document Word dans l’archive"));
    case CodeDocx::TropVolumineux:
        return ErreurWord(cause, texteWord("document trop volumineux une fois décompressé"));
    case CodeDocx::Illisible:
        return ErreurWord(cause, texteWord("texte du document illisible"));
    case CodeDocx::Endommage:
        return ErreurWord(cause, texteWord("contenu de l’archive endommagé"));
    case CodeDocx::TropImbrique:
        return ErreurWord(cause, texteWord("éléments du document imbriqués trop profondément"));
    case CodeDocx::TropLong:
        return ErreurWord(cause, texteWord("document de plus de 500 000 paragraphes"));
    case CodeDocx::NonEnregistrable:
        return ErreurWord(cause, texteWord("document trop volumineux pour être enregistré"));
    case CodeDocx::PasDeCorps:
    case CodeDocx::ImageNonEnregistrable:
    case CodeDocx::NonRelisible:
        break;
    }
    return ErreurWord(CodeDocx::PasDeCorps, texteWord("pas de corps de document"));
}

// Why an entry of the archive cannot be read at all, or whatever its size, when the total
// read so far leaves it no room.
CodeDocx causeEntreeIllisible(const Zip &zip, const QString &nom)
{
    const auto it = zip.entrees().constFind(nom);
    if (it == zip.entrees().constEnd())
        return CodeDocx::DocumentAbsent;
    if (it->debut < 0 || (it->methode != 0 && it->methode != 8))
        return CodeDocx::Endommage;
    return CodeDocx::TropVolumineux;
}

// The read of a file's package: whatever it came to, a file that changed under it gives the
// error that says so (what was read of it may be of either version, or of none).
DocumentTexte lireDuFichier(Lecture &lecteur)
{
    const auto siModifiee = [&] {
        if (lecteur.zip.modifiee())
            throw ErreurWord(CodeZip::Modifiee, texteWord("archive modifiée pendant sa lecture"));
    };
    try {
        lecteur.lire();
    } catch (const ErreurWord &) {
        siModifiee();
        throw;
    }
    siModifiee();
    return lecteur.resultatEnregistrable();
}

} // namespace

DocumentTexte LecteurDocx::lireFichier(const QString &chemin)
{
    Polices::enregistrer();
    Lecture lecteur(Zip::ouvrir(chemin));
    return lireDuFichier(lecteur);
}

DocumentTexte LecteurDocx::lireFichier(const QUrl &url)
{
    Polices::enregistrer();
    Lecture lecteur(Zip::ouvrir(url));
    return lireDuFichier(lecteur);
}

// ---- a read in two halves ----------------------------------------------------------------

struct PreparationDocx::Etat {
    std::optional<Zip> zip;
    std::exception_ptr erreur;  // what opening the archive threw
    std::optional<Lecture::Analyse> document;
};

PreparationDocx::PreparationDocx() = default;
PreparationDocx::PreparationDocx(PreparationDocx &&) noexcept = default;
PreparationDocx &PreparationDocx::operator=(PreparationDocx &&) noexcept = default;
PreparationDocx::~PreparationDocx() = default;

bool PreparationDocx::documentAnalyse() const
{
    return m_etat && m_etat->document && m_etat->document->issue != Lecture::Analyse::Absente;
}

PreparationDocx PreparationDocx::preparer(const QString &chemin, const std::atomic<bool> *arret)
{
    PreparationDocx p;
    p.m_etat = std::make_unique<Etat>();
    Etat &etat = *p.m_etat;
    try {
        etat.zip.emplace(Zip::ouvrir(chemin));
    } catch (...) {
        etat.erreur = std::current_exception();
        return p;
    }
    // Only a main document lire() goes on to parse: one it refuses for its size is left to it.
    const QString nomDocument = QStringLiteral("word/document.xml");
    if (!etat.zip->tailleLue(nomDocument))
        return p;
    const auto arrete = [arret] { return arret && arret->load(std::memory_order_relaxed); };
    std::optional<QByteArray> octets = etat.zip->lireSansCompter(nomDocument, arret);
    // Given up part way, the bytes read as absent: lire() reads the part itself.
    if (arrete())
        return p;
    etat.document.emplace(Lecture::analyser(std::move(octets), true, true));
    return p;
}

DocumentTexte PreparationDocx::lire(PreparationDocx preparation)
{
    Polices::enregistrer();
    if (!preparation.m_etat)
        throw sansCorps(CodeDocx::DocumentAbsent);
    Etat &etat = *preparation.m_etat;
    if (etat.erreur)
        std::rethrow_exception(etat.erreur);
    Lecture lecteur(std::move(*etat.zip));
    if (etat.document && etat.document->issue != Lecture::Analyse::Absente)
        lecteur.documentPrepare = std::move(etat.document);
    return lireDuFichier(lecteur);
}

DocumentTexte LecteurDocx::lireOctets(const QByteArray &octets)
{
    Polices::enregistrer();
    Lecture lecteur(Zip::depuisOctets(octets));
    lecteur.lire();
    return lecteur.resultatEnregistrable();
}

namespace {

DocumentTexte lireAvecStatistiques(const QByteArray &octets, LecteurDocx::Statistiques &statistiques, bool corpsEntier)
{
    Polices::enregistrer();
    Lecture lecteur(Zip::depuisOctets(octets));
    lecteur.corpsEntier = corpsEntier;
    // Handed back on the way out, also when the read throws.
    struct Releve {
        const Lecture &lecteur;
        LecteurDocx::Statistiques &statistiques;
        ~Releve() { statistiques = lecteur.stats; }
    } releve{lecteur, statistiques};
    lecteur.lire();
    return lecteur.resultatEnregistrable();
}

} // namespace

DocumentTexte LecteurDocx::lireOctets(const QByteArray &octets, Statistiques &statistiques)
{
    return lireAvecStatistiques(octets, statistiques, false);
}

DocumentTexte LecteurDocx::lireOctetsCorpsEntier(const QByteArray &octets, Statistiques &statistiques)
{
    return lireAvecStatistiques(octets, statistiques, true);
}

LecteurDocx::Relations LecteurDocx::relationsDe(const QByteArray &paquet, const QString &chemin)
{
    Lecture lecteur(Zip::depuisOctets(paquet));
    lecteur.lireRelations(chemin);
    return Relations{lecteur.liens, lecteur.liensExternes};
}

LecteurDocx::Theme LecteurDocx::themeDe(const QByteArray &paquet)
{
    Lecture lecteur(Zip::depuisOctets(paquet));
    lecteur.lireTheme();
    return Theme{lecteur.theme, lecteur.couleursTheme};
}

LecteurDocx::Feuille LecteurDocx::stylesDe(const QByteArray &paquet)
{
    Lecture lecteur(Zip::depuisOctets(paquet));
    lecteur.lireTheme();
    lecteur.lireStyles();
    Feuille feuille;
    feuille.styleParDefaut = lecteur.styleParDefaut;
    QHash<const Style *, QString> ids;
    for (const auto &[id, style] : lecteur.styles) {
        feuille.styles.emplace(id, StyleLu{style.type, style.nom, style.parent});
        ids.insert(&style, id);
    }
    for (const auto &entree : lecteur.styles) {
        QStringList chaine;
        for (const Style *s : lecteur.chaineStyles(entree.first))
            chaine.append(ids.value(s));
        feuille.chaines.insert(entree.first, chaine);
    }
    return feuille;
}

Lecture::Lecture(Zip zip_) : zip(std::move(zip_)) {}

DocumentTexte Lecture::resultatFinal() const
{
    DocumentTexte d = resultat;
    d.corps = corps.copy();
    d.notes = notes;
    auto conserve = std::make_shared<ConservationDocument>();
    conserve->sectionFinale = sectionFinale;
    conserve->notesFin = notesFin;
    conserve->formatNotesFin = formatNotesFin;
    conserve->pagesPairesEtImpaires = pagesPairesEtImpaires;
    conserve->variables = variablesDocument;
    conserve->reglages = reglagesGardes;
    conserve->modeCompatibilite = modeReglages;
    conserve->langue = langueDocument;
    conserve->proprietes = proprietes;
    conserve->defauts = defautsDocument;
    conserve->relationsDocument = relationsGardeesDocument;
    conserve->relationsPaquet = relationsGardeesPaquet;
    conserve->styles = stylesGardes;
    // No paragraph style for the paragraphs that name none: they started from the defaults.
    if (const auto normal = styles.find(styleParDefaut); normal == styles.end() || normal->second.type != u"paragraph") {
        PropsPara defauts;
        appliquerPara(defautsPara, defauts);
        conserve->paragrapheParDefaut = styleParagraphe(defauts, {});
    }
    if (!conserve->estVide())
        d.conserve = std::move(conserve);
    return d;
}

DocumentTexte Lecture::resultatEnregistrable() const
{
    DocumentTexte d = resultatFinal();
    // What the writer writes is about the size of what was read: a character becomes at most a
    // few bytes or one element (a tab, a break), and what a tag of the file says at most about
    // ten tags. A package whose XML comes near the writer's bounds by that measure is written
    // (its parts, not their archive) to see that it keeps within them, as its saves will.
    const bool pres = tailleLue.poidsMax > BalisesPartieMax || 8 * tailleLue.octetsMax > TaillePartieMax
                      || 8 * tailleLue.octets > Zip::TailleMaxTotale;
    if (!pres)
        return d;
    try {
        EcrivainDocx::verifier(d);
    } catch (const ErreurWord &e) {
        if (e.est(CodeDocx::NonRelisible))
            throw sansCorps(CodeDocx::NonEnregistrable);
        // Any other refusal of the writer is its own to tell when the document is saved.
    }
    return d;
}

Element Lecture::partie(const QString &nom, bool parContenu)
{
    return retenir(analyser(zip.lire(nom), parContenu));
}

Lecture::Analyse Lecture::analyser(std::optional<QByteArray> octets, bool parContenu, bool enTranches)
{
    Analyse a;
    if (!octets)
        return a;
    // A part past these bounds is taken as unreadable: a small archive cannot make the
    // reader build a tree of tens of millions of nodes.
    if (octets->size() > TaillePartieMax) {
        a.issue = Analyse::Refusee;
        return a;
    }
    const Balises balises = compterBalises(*octets);
    a.octets = octets->size();
    a.balises = balises.chevrons;
    if (balises.chevrons > BalisesPartieMax) {
        a.issue = Analyse::Refusee;
        return a;
    }
    // The section starts counted in the bytes are those of the tree when the bytes are parsed
    // as they stand, not first converted from UTF-16 or UTF-32.
    a.debutsSection = docx::telsQuels(*octets) ? balises.debutsSection : -1;
    if (enTranches && analyserEnTranches(a, *octets))
        return a;
    a.partie = std::make_unique<PartieAnalysee>();
    a.partie->parContenu = parContenu;
    a.partie->octets = std::move(*octets);
    bool tropProfond = false;
    a.issue = analyserEnPlace(a.partie->arbre, a.partie->octets, &tropProfond) ? Analyse::Lue
              : tropProfond                                                     ? Analyse::Refusee
                                                                                : Analyse::Illisible;
    a.profonde = tropProfond;
    if (tropProfond)
        a.partie.reset();
    return a;
}

void Lecture::CorpsEnTranches::document(const std::vector<std::pair<qsizetype, qsizetype>> &plages, QByteArray &r) const
{
    const DecoupageCorps &d = decoupage;
    qsizetype taille = (d.finRacine - d.debutRacine) + (d.finCorps - d.debutCorps) + d.nomRacine.size()
                       + d.nomCorps.size() + 6;
    for (const auto &[debut, fin] : plages)
        taille += fin - debut;
    r.resize(0);
    r.reserve(taille);
    r.append(QByteArrayView(octets).sliced(d.debutRacine, d.finRacine - d.debutRacine));
    r.append(QByteArrayView(octets).sliced(d.debutCorps, d.finCorps - d.debutCorps));
    for (const auto &[debut, fin] : plages)
        r.append(QByteArrayView(octets).sliced(debut, fin - debut));
    r.append("</").append(d.nomCorps).append("></").append(d.nomRacine).append('>');
}

bool Lecture::analyserEnTranches(Analyse &a, QByteArray &octets)
{
    std::optional<DecoupageCorps> decoupage = decouperCorps(octets);
    // A body of a stretch or less gains nothing.
    if (!decoupage || decoupage->blocs.size() <= BlocsParRestitution)
        return false;
    auto tranches = std::make_unique<CorpsEnTranches>();
    tranches->decoupage = std::move(*decoupage);
    const std::vector<DecoupageCorps::Bloc> &blocs = tranches->decoupage.blocs;

    // The part without the body's blocks: what comes before the first and after the last.
    auto reste = std::make_unique<PartieAnalysee>();
    reste->parContenu = true;
    reste->octets.reserve(octets.size() - (blocs.back().fin - blocs.front().debut));
    reste->octets.append(QByteArrayView(octets).first(blocs.front().debut));
    reste->octets.append(QByteArrayView(octets).sliced(blocs.back().fin));
    if (!analyserEnPlace(reste->arbre, reste->octets, &a.profonde))
        return false;
    const Element corps = enfant("body", reste->arbre.document_element());
    if (!corps || corps.find_child([](Element e) { return e.type() == pugi::node_element; }))
        return false;

    tranches->octets = octets;
    std::vector<std::pair<qsizetype, qsizetype>> plages;
    for (size_t i = 0; i < blocs.size(); ++i)
        if (tranches->garde(i))
            plages.emplace_back(blocs[i].debut, blocs[i].fin);
    tranches->sections = std::make_unique<PartieAnalysee>();
    tranches->sections->parContenu = true;
    tranches->document(plages, tranches->sections->octets);
    if (!analyserEnPlace(tranches->sections->arbre, tranches->sections->octets, &a.profonde)
        || enfants(enfant("body", tranches->sections->arbre.document_element())).size() != plages.size())
        return false;

    a.partie = std::move(reste);
    a.tranches = std::move(tranches);
    octets = QByteArray();
    a.issue = Analyse::Lue;
    return true;
}

void Lecture::lireCorpsEnTranches(CorpsEnTranches &t, const std::function<void(CodeDocx)> &illisible)
{
    const std::vector<DecoupageCorps::Bloc> &blocs = t.decoupage.blocs;
    // The blocks parsed ahead live as long as the other parts.
    const std::vector<Element> gardes = enfants(enfant("body", t.sections->arbre.document_element()));
    racinesParContenu.push_back(t.sections->arbre);
    racinesRetenues.insert(t.sections->arbre.internal_object());
    m_documents.push_back(std::move(t.sections));
    lireSections(gardes);

    MarcheCorps marche(*this);
    size_t garde = 0;
    // One buffer for every stretch in turn: a stretch's tree is freed before the next is written.
    QByteArray tampon;
    for (size_t debut = 0; debut < blocs.size(); debut += BlocsParRestitution) {
        const size_t fin = std::min(blocs.size(), debut + BlocsParRestitution);
        auto tranche = std::make_unique<PartieAnalysee>();
        tranche->parContenu = true;
        tranche->octets = std::move(tampon);
        t.document({{debut == 0 ? blocs[0].debut : blocs[debut - 1].fin, blocs[fin - 1].fin}}, tranche->octets);
        bool tropProfond = false;
        if (!analyserEnPlace(tranche->arbre, tranche->octets, &tropProfond))
            illisible(tropProfond ? CodeDocx::TropImbrique : CodeDocx::Illisible);
        const std::vector<Element> elements = enfants(enfant("body", tranche->arbre.document_element()));
        if (elements.size() != fin - debut)
            illisible(CodeDocx::Illisible);
        ++stats.tranchesCorps;
        // Listed while it is read, as the whole tree would be.
        const PartieAnalysee *lue = tranche.get();
        racinesParContenu.push_back(tranche->arbre);
        racinesRetenues.insert(tranche->arbre.internal_object());
        m_documents.push_back(std::move(tranche));
        for (size_t i = debut; i < fin; ++i)
            marche.lire(t.garde(i) ? gardes[garde++] : elements[i - debut]);
        marche.oublierElements();
        racinesParContenu.erase(std::find(racinesParContenu.begin(), racinesParContenu.end(), Element(lue->arbre)));
        const auto document = std::find_if(m_documents.begin(), m_documents.end(),
                                           [&](const auto &d) { return d.get() == lue; });
        racinesRetenues.remove((*document)->arbre.internal_object());
        (*document)->arbre.reset();
        tampon = std::move((*document)->octets);
        m_documents.erase(document);
    }
}

Element Lecture::retenir(Analyse analyse)
{
    if (analyse.issue == Analyse::Refusee)
        ++stats.partiesRefusees;
    if (analyse.issue == Analyse::Absente || analyse.issue == Analyse::Refusee)
        return Element();
    ++stats.partiesAnalysees;
    if (analyse.issue == Analyse::Illisible)
        return Element();
    tailleLue.octetsMax = std::max<qint64>(tailleLue.octetsMax, analyse.octets);
    tailleLue.poidsMax = std::max<qint64>(tailleLue.poidsMax, analyse.octets + 10 * qint64(analyse.balises));
    tailleLue.octets += analyse.octets;
    const Element racine = analyse.partie->arbre.document_element();
    if (analyse.partie->parContenu)
        racinesParContenu.push_back(analyse.partie->arbre);
    racinesRetenues.insert(analyse.partie->arbre.internal_object());
    m_documents.push_back(std::move(analyse.partie));
    return racine;
}

void Lecture::ajouterRemarque(const char *francais)
{
    const QString texte = texteWord(francais);
    if (!resultat.remarques.contains(texte))
        resultat.remarques.append(texte);
}

void Lecture::lire()
{
    // The main document, required. Its bytes count against the archive's total first, as
    // when it was read before anything else.
    const QString nomDocument = QStringLiteral("word/document.xml");
    const std::optional<qint64> taille = zip.tailleLue(nomDocument);
    if (!taille || !zip.compter(*taille))
        throw sansCorps(causeEntreeIllisible(zip, nomDocument));

    // The parts the body refers to. Once the relationships are known, the main document's
    // pictures are read and probed on another thread while this one reads the rest; it is
    // stopped and joined when lire() ends, however it ends.
    const Statistiques avant = stats;
    std::optional<ImagesEnAvance> avance;
    struct Oubli {
        ImagesEnAvance *&enAvance;
        ~Oubli() { enAvance = nullptr; }
    } oubli{enAvance};
    lireTheme();
    lireStyles();
    QStringList images;
    lireRelations(QStringLiteral("word/_rels/document.xml.rels"), &images);
    lireTablePolices();
    avance.emplace(zip, images);
    enAvance = &*avance;
    lireNumerotation();
    lireCommentaires();
    lireNotesXML();
    lireReglages();

    // A document without a body is refused whatever the other parts hold; the statistics
    // then count the main document alone, as when it was read before anything else.
    const Statistiques autres = stats;
    Analyse document = documentPrepare ? std::move(*documentPrepare)
                                       : analyser(zip.lireSansCompter(nomDocument), true, !corpsEntier);
    documentPrepare.reset();
    // Why there is no tree, should there be none: bytes that did not inflate as the archive
    // said, a part past the reader's bounds, or one that is not well-formed (an empty one
    // has no body).
    CodeDocx cause = CodeDocx::PasDeCorps;
    if (document.issue == Analyse::Absente)
        cause = CodeDocx::Endommage;
    else if (document.issue == Analyse::Refusee)
        cause = document.profonde ? CodeDocx::TropImbrique : CodeDocx::TropVolumineux;
    else if (document.issue == Analyse::Illisible && document.partie && !document.partie->octets.isEmpty())
        cause = CodeDocx::Illisible;
    debutsSectionCorps = document.debutsSection;
    const std::unique_ptr<CorpsEnTranches> tranches = std::move(document.tranches);
    const Element racine = retenir(std::move(document));
    const Element body = racine ? enfant("body", racine) : Element();
    const qint64 analysees = stats.partiesAnalysees - autres.partiesAnalysees;
    const qint64 refusees = stats.partiesRefusees - autres.partiesRefusees;
    const auto refuser = [&](CodeDocx pourquoi) {
        stats = avant;
        stats.partiesAnalysees += analysees;
        stats.partiesRefusees += refusees;
        throw sansCorps(pourquoi);
    };
    if (!body)
        refuser(cause);
    // A body of more blocks than a document may hold paragraphs (and its final section
    // properties) is refused before any is read.
    if (tranches ? qint64(tranches->decoupage.blocs.size()) > ParagraphesMax + 1
                 : qint64(std::distance(body.begin(), body.end())) > ParagraphesMax + 1)
        refuser(CodeDocx::TropLong);
    if (tranches) {
        // A stretch that is not well-formed is a part that is not: refused as a whole.
        lireCorpsEnTranches(*tranches, [&](CodeDocx pourquoi) { refuser(pourquoi); });
    } else {
        std::vector<Element> blocs;
        for (Element e = body.first_child(); e; e = e.next_sibling())
            if (e.type() == pugi::node_element)
                blocs.push_back(e);
        lireSections(blocs);
        lireCorps(blocs);
    }
    lierStylesNumerotes();
    garderOriginesStyles();
    finirSignets(corps);
    lireMargesConservees();
    if (const Element langue = enfant("lang", defautsTexte))
        langueDocument = conserver(langue);
    // The file's own document defaults (none when it had none), and what they give text of
    // no style.
    ConservationDocument::Defauts defauts;
    if (elementDefauts)
        defauts.xml = conserver(elementDefauts);
    PropsTexte texte;
    appliquerTexte(defautsTexte, theme, texte);
    defauts.texte = attributsTexte(texte);
    PropsPara para;
    appliquerPara(defautsPara, para);
    defauts.paragraphe = styleParagraphe(para, {});
    defautsDocument = std::move(defauts);
    lireProprietes();
    garderParties();
}

void Lecture::garderParties()
{
    // The types of the parts kept, by the last word of their relationship's type.
    static const QStringList document{QStringLiteral("theme"), QStringLiteral("webSettings"),
                                      QStringLiteral("stylesWithEffects"), QStringLiteral("customXml"),
                                      QStringLiteral("glossaryDocument"), QStringLiteral("people"),
                                      QStringLiteral("keyMapCustomizations")};
    static const QStringList paquet{QStringLiteral("thumbnail")};
    const auto garder = [&](Element racine, const QString &dossier, const QStringList &types,
                            std::vector<PartieConservee::Relation> &gardees) {
        for (Element r : enfantsNommes("Relationship", racine)) {
            const auto id = attribut("Id", r);
            const auto type = attribut("Type", r);
            const auto cible = attribut("Target", r);
            const auto mode = attribut("TargetMode", r);
            if (!id || !type || !cible || (mode && *mode == u"External")
                || !types.contains(type->mid(type->lastIndexOf(QLatin1Char('/')) + 1)))
                continue;
            const auto chemin = LecteurDocx::cheminCible(dossier, *cible);
            if (!chemin)
                continue;
            PartieConservee::Relation rel;
            rel.id = *id;
            rel.type = *type;
            rel.partie = partieConservee(*chemin);
            if (rel.partie)
                gardees.push_back(std::move(rel));
        }
    };
    garder(relationsDocument, QStringLiteral("word/"), document, relationsGardeesDocument);
    garder(relationsPaquet, QString(), paquet, relationsGardeesPaquet);
}

void Lecture::lireCorps(const std::vector<Element> &blocs)
{
    MarcheCorps marche(*this);
    size_t rendus = 0;
    for (size_t i = 0; i < blocs.size(); ++i) {
        marche.lire(blocs[i]);
        if (i + 1 - rendus < BlocsParRestitution && i + 1 < blocs.size())
            continue;
        marche.oublierElements();
        for (; rendus <= i; ++rendus)
            retirer(blocs[rendus]);
    }
}

void Lecture::lireProprietes()
{
    // Where the package's relationships put them; the usual names when it has none.
    QString principales = QStringLiteral("docProps/core.xml");
    QString application = QStringLiteral("docProps/app.xml");
    QString personnalisees = QStringLiteral("docProps/custom.xml");
    if (const Element rels = partie(QStringLiteral("_rels/.rels"))) {
        relationsPaquet = rels;
        personnalisees.clear();
        for (Element r : enfantsNommes("Relationship", rels)) {
            const auto type = attribut("Type", r);
            const auto cible = attribut("Target", r);
            const auto mode = attribut("TargetMode", r);
            if (!type || !cible || (mode && *mode == u"External"))
                continue;
            const auto chemin = LecteurDocx::cheminCible(QString(), *cible);
            if (!chemin)
                continue;
            if (type->endsWith(u"/metadata/core-properties"))
                principales = *chemin;
            else if (type->endsWith(u"/extended-properties"))
                application = *chemin;
            else if (type->endsWith(u"/custom-properties"))
                personnalisees = *chemin;
        }
    }
    // The core properties are all the file's (title, subject, author, keywords, language,
    // dates…); of the extended ones, what describes the text or the program that wrote it is
    // that program's and goes (the counts would be wrong after an edit).
    const auto enfantsGardes = [&](const QString &chemin, const std::function<bool(const char *)> &garder) {
        std::vector<ProprietesDocument::Propriete> r;
        const Element racine = chemin.isEmpty() ? Element() : partie(chemin);
        for (Element c = racine.first_child(); c; c = c.next_sibling()) {
            if (c.type() != pugi::node_element || !garder(nomLocal(c.name())))
                continue;
            if (XmlConservePtr x = conserver(c))
                r.push_back({QString::fromUtf8(nomLocal(c.name())), std::move(x)});
        }
        return r;
    };
    proprietes.principales = enfantsGardes(principales, [](const char *) { return true; });
    proprietes.application = enfantsGardes(application, [](const char *n) {
        for (const char *d : {"Application", "AppVersion", "Pages", "Words", "Characters", "CharactersWithSpaces",
                              "Lines", "Paragraphs", "TotalTime", "HeadingPairs", "TitlesOfParts", "DigSig"})
            if (estNom(n, d))
                return false;
        return true;
    });
    if (!personnalisees.isEmpty())
        if (const Element racine = partie(personnalisees))
            if (memeNom(racine.name(), "Properties"))
                proprietes.personnalisees = conserver(racine);
}

void Lecture::lireReglages()
{
    const Element racine = partie(QStringLiteral("word/settings.xml"));
    if (!racine)
        return;
    if (const Element pairs = enfant("evenAndOddHeaders", racine))
        pagesPairesEtImpaires = estActif(pairs);
    if (const char *format = valeur("val", enfant("numFmt", enfant("endnotePr", racine))))
        formatNotesFin = QString::fromUtf8(format);
    if (const Element variables = enfant("docVars", racine))
        variablesDocument = conserver(variables);
    // The rest as it came: what Velmora writes from its model is left out (even pages' headers,
    // the notes' properties, the variables), and so are the settings that name other parts
    // (a template, a mail merge's data, a transform), which are not kept: their identifiers are
    // the settings part's own relationships, which the document's would misread.
    static constexpr const char *Ecrits[] = {"evenAndOddHeaders", "footnotePr", "endnotePr", "docVars",
                                             "attachedTemplate", "mailMerge"};
    const Element compat = enfant("compat", racine);
    for (Element e = racine.first_child(); e && reglagesGardes.size() < ReglagesGardesMax; e = e.next_sibling()) {
        if (e.type() != pugi::node_element)
            continue;
        const char *nom = nomLocal(e.name());
        if (std::any_of(std::begin(Ecrits), std::end(Ecrits), [nom](const char *n) { return std::strcmp(nom, n) == 0; }))
            continue;
        if (XmlConservePtr x = conserver(e); x && x->ressources().empty()) {
            reglagesGardes.emplace_back(QString::fromUtf8(nom), std::move(x));
            // The compatibility mode goes with the settings only when its element does.
            if (e == compat)
                modeReglages = modeCompatibilite();
        }
    }
}

void Lecture::lireNotesXML()
{
    if (const Element fin = partie(QStringLiteral("word/endnotes.xml"))) {
        for (Element note : enfantsNommes("endnote", fin)) {
            if (attribut("type", note))
                continue;
            if (const auto id = attribut("id", note))
                notesFinXML.insert(*id, note);
        }
    }
    const Element racine = partie(QStringLiteral("word/footnotes.xml"), true);
    if (!racine)
        return;
    for (Element note : enfantsNommes("footnote", racine)) {
        if (attribut("type", note))
            continue;
        if (const auto id = attribut("id", note))
            notesXML.insert(*id, note);
    }
}

void Lecture::lireSections(const std::vector<Element> &blocs)
{
    std::vector<Element> sections;
    const Element dernier = blocs.empty() ? Element() : blocs.back();
    if (debutsSectionCorps == 0) {
        // No section properties anywhere in the document.
        sectionsDansParagraphes = false;
    } else if (debutsSectionCorps == 1 && dernier && estNom(nomLocal(dernier.name()), "sectPr")) {
        // The document's only section properties are the body's own, last: no paragraph
        // holds any, and they are not walked.
        sectionsDansParagraphes = false;
        sections.push_back(dernier);
    } else {
        // The paragraphs of the body, those inside content controls around paragraphs included
        // (another program ends a section with the last paragraph of a table of contents).
        const std::function<void(Element, int)> paragraphes = [&](Element b, int profondeur) {
            const char *nom = nomLocal(b.name());
            if (estNom(nom, "p")) {
                if (Element s = enfant("sectPr", enfant("pPr", b)))
                    sections.push_back(s);
            } else if (estNom(nom, "sdt") && profondeur < ProfondeurMax) {
                for (Element c : enfants(enfant("sdtContent", b)))
                    paragraphes(c, profondeur + 1);
            }
        };
        for (Element b : blocs)
            paragraphes(b, 0);
        for (Element s : blocs)
            if (estNom(nomLocal(s.name()), "sectPr"))
                sections.push_back(s);
    }
    if (sections.empty()) {
        // A package without section properties: its copy names none either (no page size,
        // margins or columns) while the user leaves them as they are.
        auto vide = std::make_shared<SectionConservee>();
        vide->porteMarges = true;
        vide->formatDocument = resultat.format;
        vide->colonnesLues = SectionConservee::Colonnes{resultat.colonnes, resultat.ecartColonnes, resultat.separateurColonnes};
        sectionFinale = std::move(vide);
        return;
    }

    lireFormat(sections.front());
    const FormatPage formatDocument = formatLu;

    // Headers and footers of the model: those of the first section that has a header.
    Element choisie = sections.front();
    for (Element s : sections)
        if (enfant("headerReference", s)) {
            choisie = s;
            break;
        }
    const std::vector<Element> entetes = enfantsNommes("headerReference", choisie);
    const std::vector<Element> pieds = enfantsNommes("footerReference", choisie);
    QHash<QString, SectionConservee::Modele> modeles; // part shown by the model ("h:"/"f:" + path) -> which
    const auto lireModele = [&](bool entete, const char *type, SectionConservee::Modele modele) {
        QString chemin;
        auto texte = lirePartieMarge(entete ? entetes : pieds, QString::fromLatin1(type), &chemin);
        if (!chemin.isEmpty())
            modeles.insert(QLatin1String(entete ? "h:" : "f:") + chemin, modele);
        return texte;
    };
    resultat.entete = lireModele(true, "default", SectionConservee::Modele::Entete);
    resultat.pied = lireModele(false, "default", SectionConservee::Modele::Pied);
    const Element titre = enfant("titlePg", choisie);
    if (titre && estActif(titre)) {
        resultat.premierePageDifferente = true;
        resultat.entetePremiere = lireModele(true, "first", SectionConservee::Modele::EntetePremiere);
        resultat.piedPremiere = lireModele(false, "first", SectionConservee::Modele::PiedPremiere);
    }

    for (size_t i = 0; i < sections.size(); ++i) {
        const Colonnes c = lireColonnes(sections[i]);
        bool continu = false;
        if (i + 1 < sections.size()) {
            const auto type = attribut("val", enfant("type", sections[i + 1]));
            continu = type && *type == u"continuous";
        }
        const auto type = attribut("val", enfant("type", sections[i]));
        SectionConserveePtr conservee = conserverSection(sections[i], sections[i] == choisie, formatDocument,
                                                         SectionConservee::Colonnes{c.colonnes, c.ecart, c.separateur},
                                                         type && *type == u"continuous", modeles);
        finsSections.insert(sections[i].internal_object(),
                            FinSection::creer(c.colonnes, c.ecart, c.separateur, continu, conservee));
        if (i + 1 == sections.size())
            sectionFinale = conservee;
    }
    // What of the sections the pages do not show.
    const auto texteDe = [](const SectionConservee *s, const char *nom) {
        const SectionConservee::Enfant *e = s ? s->enfant(QString::fromLatin1(nom)) : nullptr;
        return e ? e->xml->xmlBrut() : QString();
    };
    const SectionConservee *premiere = finsSections.value(sections.front().internal_object())->conservee().get();
    for (Element e : sections) {
        const SectionConservee *s = finsSections.value(e.internal_object())->conservee().get();
        if (texteDe(s, "pgSz") != texteDe(premiere, "pgSz") || texteDe(s, "pgMar") != texteDe(premiere, "pgMar"))
            ajouterRemarque("formats de page propres à certaines sections gardés mais non montrés");
        if (attribut("start", enfant("pgNumType", e)))
            ajouterRemarque("numérotation des pages qui repart dans une section gardée mais non montrée");
        const char *vertical = valeur("val", enfant("vAlign", e));
        if (enfant("pgBorders", e) || enfant("lnNumType", e) || (vertical && !valeurEst(vertical, "top")))
            ajouterRemarque("bordures de page, numéros de ligne ou centrage vertical gardés mais non montrés");
    }

    const Colonnes derniere = lireColonnes(sections.back());
    resultat.colonnes = std::clamp(derniere.colonnes, 1, 3);
    resultat.separateurColonnes = derniere.separateur;
    resultat.ecartColonnes = derniere.ecart;
}

std::optional<QString> LecteurDocx::cheminCible(const QString &dossier, const QString &cible)
{
    const QString complet = cible.startsWith(QLatin1Char('/')) ? cible.mid(1) : dossier + cible;
    QStringList parties;
    for (const QString &morceau : complet.split(QLatin1Char('/'))) {
        if (morceau.isEmpty() || morceau == u".")
            continue;
        if (morceau == u"..") {
            if (parties.isEmpty())
                return std::nullopt; // leaves the package
            parties.removeLast();
            continue;
        }
        parties.append(morceau);
    }
    if (parties.isEmpty())
        return std::nullopt;
    return parties.join(QLatin1Char('/'));
}

void Lecture::lireRelations(const QString &chemin, QStringList *images)
{
    liens.clear();
    liensExternes.clear();
    const auto lues = relationsLues.constFind(chemin);
    if (lues != relationsLues.constEnd()) {
        liens = lues->liens;
        liensExternes = lues->externes;
        return;
    }
    const Element racine = partie(chemin);
    if (!racine) {
        relationsLues.insert(chemin, Relations());
        return;
    }
    if (chemin == u"word/_rels/document.xml.rels")
        relationsDocument = racine;
    ++stats.relationsAnalysees;

    QString dossier = chemin.left(std::max<qsizetype>(chemin.lastIndexOf(QLatin1Char('/')), 0));
    dossier.remove(QStringLiteral("_rels"));
    if (dossier.isEmpty())
        dossier = QStringLiteral("word/");
    if (!dossier.endsWith(QLatin1Char('/')))
        dossier.append(QLatin1Char('/'));

    for (Element r : enfantsNommes("Relationship", racine)) {
        const auto id = attribut("Id", r);
        if (!id)
            continue;
        const auto cible = attribut("Target", r);
        if (!cible)
            continue;
        const auto mode = attribut("TargetMode", r);
        const auto type = attribut("Type", r);
        if (mode && *mode == u"External") {
            liensExternes.insert(*id, *cible);
            if (type)
                typesExternes.insert(*cible, *type);
            continue;
        }
        // A target that leaves the package is ignored.
        if (const auto chemin = cheminCible(dossier, *cible)) {
            liens.insert(*id, *chemin);
            if (type)
                typesCibles.insert(*chemin, *type);
            if (images && type && type->endsWith(u"/relationships/image"))
                images->append(*chemin);
        }
    }
    relationsLues.insert(chemin, Relations{liens, liensExternes});
}
