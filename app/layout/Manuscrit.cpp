#include "app/layout/Manuscrit.h"

#include "Word/modele/AttributsVL.h"
#include "Word/modele/Conservation.h"
#include "Word/polices/Polices.h"
#include "Word/polices/Symboles.h"
#include "app/layout/FournisseurFeuilles.h"
#include "app/layout/Listes.h"
#include "platform/layout/LayoutManager.h"
#include "platform/text/TextList.h"
#include "platform/ui/UndoManager.h"

#include <QThread>
#include <QTimer>
#include <algorithm>
#include <cmath>
#include <utility>

namespace {

// Pictures take at most this share of the column height.
constexpr double PartHauteurImage = 0.95;

// Copies that share no storage with their source (implicitly shared Qt values are given
// buffers of their own), so that a snapshot can go to another thread while the text is edited.
QString copie(const QString &s)
{
    return s.isNull() ? QString() : QString(s.constData(), s.size());
}

AttributedString copie(const AttributedString &s)
{
    MutableAttributedString r;
    const QString &t = s.string();
    for (int i = 0; i < s.runCount(); ++i) {
        const Range run = s.runRange(i);
        r.append(QString(t.constData() + run.location, run.length), s.runAttributes(i));
    }
    return r.copy();
}

std::optional<AttributedString> copie(const std::optional<AttributedString> &s)
{
    return s ? std::optional<AttributedString>(copie(*s)) : std::nullopt;
}

Commentaire copie(const Commentaire &c)
{
    Commentaire r = c;
    r.auteur = copie(c.auteur);
    r.initiales = copie(c.initiales);
    r.texte = copie(c.texte);
    return r;
}

ObjetFlottant copie(const ObjetFlottant &o)
{
    ObjetFlottant r = o;
    if (auto *image = std::get_if<ObjetFlottant::ContenuImage>(&r.contenu))
        image->donnees = QByteArray(image->donnees.constData(), image->donnees.size());
    else if (auto *texte = std::get_if<ObjetFlottant::ContenuTexte>(&r.contenu))
        texte->texte = copie(texte->texte);
    return r;
}

StyleDocument copie(const StyleDocument &s)
{
    StyleDocument r = s;
    r.id = copie(s.id);
    r.nom = copie(s.nom);
    if (s.parent)
        r.parent = copie(*s.parent);
    if (s.police)
        r.police = copie(*s.police);
    return r;
}

// range, clamped to a text of that length.
Range dansLeTexte(Range range, int longueur)
{
    const int debut = std::clamp(range.location, 0, longueur);
    return Range(debut, std::clamp(range.length, 0, longueur - debut));
}

bool contient(Range exterieur, Range interieur)
{
    return interieur.location >= exterieur.location && interieur.end() <= exterieur.end();
}

}  // namespace

Manuscrit::Manuscrit(QObject *parent)
    : QObject(parent), m_marques(AttributsVL::commentaire()), m_appels(AttributsVL::appelNote()),
      m_signets([](const Attributes &a) { return a.contains(AttributsVL::signets()); }),
      m_annulationPropre(std::make_unique<UndoManager>())
{
    m_texte.addObserver(&m_sauts);
    m_texte.addObserver(&m_marques);
    m_texte.addObserver(&m_appels);
    m_texte.addObserver(&m_signets);
    m_texte.setDelegate(this);
    // The manuscript hears of every replacement (what it replaced included): it records each
    // one's undo, and notes a numbered item's marker taken away.
    m_texte.setRecorder(this);
    suivreAnnulation(m_annulationPropre.get());
}

std::optional<int> Manuscrit::positionSignet(const QString &nom) const
{
    for (const ReperesAttribut::Debut &d : m_signets.debuts()) {
        const auto signets = m_texte.attribute(AttributsVL::signets(), d.position).object<Signets>();
        if (signets && signets->nomme(nom))
            return d.position;
    }
    return std::nullopt;
}

QSet<QString> Manuscrit::nomsSignets() const
{
    QSet<QString> noms;
    const Signets *precedents = nullptr;
    for (const ReperesAttribut::Debut &d : m_signets.debuts()) {
        const auto signets = m_texte.attribute(AttributsVL::signets(), d.position).object<Signets>();
        if (!signets || signets.get() == precedents)
            continue;
        precedents = signets.get();
        for (const SignetPtr &s : signets->liste())
            if (s)
                noms.insert(s->nom);
    }
    return noms;
}

Manuscrit::~Manuscrit()
{
    m_texte.setRecorder(nullptr);
    m_texte.setDelegate(nullptr);
    // The recorded steps act on this manuscript, which goes now.
    if (UndoManager *u = m_annulation.data())
        u->removeAllActions(this);
}

UndoManager *Manuscrit::annulation() const
{
    return m_annulation ? m_annulation.data() : m_annulationPropre.get();
}

// ---- the page model --------------------------------------------------------------------------------

const std::optional<AttributedString> &Manuscrit::enteteDeFeuille(int index) const
{
    return index == 0 && m_premierePageDifferente ? m_entetePremiere : m_entete;
}

const std::optional<AttributedString> &Manuscrit::piedDeFeuille(int index) const
{
    return index == 0 && m_premierePageDifferente ? m_piedPremiere : m_pied;
}

const ObjetFlottant *Manuscrit::objet(const QUuid &id) const
{
    for (const ObjetFlottant &o : m_objets)
        if (o.id() == id)
            return &o;
    return nullptr;
}

std::pair<double, double> Manuscrit::limites(int feuille) const
{
    const int i = feuille == 0 && m_premierePageDifferente ? 0 : 1;
    Limites &l = m_limites[i];
    if (l.revision != m_revisionPage) {
        const auto &entete = enteteDeFeuille(i == 0 ? 0 : 1);
        const auto &pied = piedDeFeuille(i == 0 ? 0 : 1);
        l = Limites{m_revisionPage, FeuillePaginee::limitesTexte(m_format, entete, pied, HauteurColonneMin)};
    }
    return l.hautBas;
}

QSizeF Manuscrit::tailleColonne(int feuille) const
{
    const int n = std::max(m_colonnes, 1);
    const double W = m_format.taille.width();
    const auto &m = m_format.marges;
    const double w = std::max((W - m.left - m.right - (n - 1) * m_ecartColonnes) / n, LargeurColonneMin);
    return QSizeF(w, hauteurTexte(feuille));
}

double Manuscrit::hauteurTexte(int feuille) const
{
    const auto [haut, bas] = limites(feuille);
    return bas - haut;
}

double Manuscrit::hautTexte(int feuille) const
{
    return limites(feuille).first;
}

QRectF Manuscrit::cadreColonne(int k, int feuille) const
{
    const QSizeF t = tailleColonne(feuille);
    return QRectF(m_format.marges.left + k * (t.width() + m_ecartColonnes), hautTexte(feuille), t.width(), t.height());
}

// ---- primitives --------------------------------------------------------------------------------------

bool Manuscrit::enregistre() const
{
    return !m_chargement && m_silences == 0 && annulation()->isUndoRegistrationEnabled();
}

void Manuscrit::enregistrer(std::function<void(Manuscrit &)> inverse)
{
    QPointer<Manuscrit> moi(this);
    auto action = [moi, inverse = std::move(inverse)] {
        if (moi)
            inverse(*moi);
    };
    if (m_joindreFrappe > 0)
        annulation()->registerUndoJoiningTyping(this, std::move(action));
    else
        annulation()->registerUndo(this, std::move(action));
}

template<class T, class Remettre>
void Manuscrit::changer(T &champ, const T &valeur, unsigned partie, Remettre remettre)
{
    if (champ == valeur)
        return;
    if (enregistre())
        enregistrer([ancien = champ, remettre](Manuscrit &m) { remettre(m, ancien); });
    champ = valeur;
    if (partie & (Modification::MiseEnPage | Modification::EntetesPieds))
        ++m_revisionPage;
    noter(partie);
}

void Manuscrit::setFormat(const FormatPage &valeur)
{
    changer(m_format, valeur, Modification::MiseEnPage, [](Manuscrit &m, const auto &v) { m.setFormat(v); });
}

void Manuscrit::setSeparateurColonnes(bool valeur)
{
    changer(m_separateurColonnes, valeur, Modification::MiseEnPage, [](Manuscrit &m, const auto &v) { m.setSeparateurColonnes(v); });
}

void Manuscrit::setEntete(const std::optional<AttributedString> &valeur)
{
    changer(m_entete, valeur, Modification::EntetesPieds, [](Manuscrit &m, const auto &v) { m.setEntete(v); });
}

void Manuscrit::setPied(const std::optional<AttributedString> &valeur)
{
    changer(m_pied, valeur, Modification::EntetesPieds, [](Manuscrit &m, const auto &v) { m.setPied(v); });
}

void Manuscrit::setEntetePremiere(const std::optional<AttributedString> &valeur)
{
    changer(m_entetePremiere, valeur, Modification::EntetesPieds, [](Manuscrit &m, const auto &v) { m.setEntetePremiere(v); });
}

void Manuscrit::setPiedPremiere(const std::optional<AttributedString> &valeur)
{
    changer(m_piedPremiere, valeur, Modification::EntetesPieds, [](Manuscrit &m, const auto &v) { m.setPiedPremiere(v); });
}

void Manuscrit::setPremierePageDifferente(bool valeur)
{
    changer(m_premierePageDifferente, valeur, Modification::EntetesPieds, [](Manuscrit &m, const auto &v) { m.setPremierePageDifferente(v); });
}

void Manuscrit::setNotes(const QMap<int, AttributedString> &valeur)
{
    changer(m_notes, valeur, Modification::Notes, [](Manuscrit &m, const auto &v) { m.setNotes(v); });
}

void Manuscrit::setCommentaires(const QMap<int, Commentaire> &valeur)
{
    changer(m_commentaires, valeur, Modification::Commentaires, [](Manuscrit &m, const auto &v) { m.setCommentaires(v); });
}

void Manuscrit::setObjets(const QList<ObjetFlottant> &valeur)
{
    changer(m_objets, valeur, Modification::Objets, [](Manuscrit &m, const auto &v) { m.setObjets(v); });
}

void Manuscrit::setStyles(const QList<StyleDocument> &valeur)
{
    changer(m_styles, valeur, Modification::Styles, [](Manuscrit &m, const auto &v) { m.setStyles(v); });
}


void Manuscrit::setColonnes(int colonnes)
{
    const int n = std::clamp(colonnes, 1, 3);
    changer(m_colonnes, n, Modification::MiseEnPage, [](Manuscrit &m, int v) { m.setColonnes(v); });
}

void Manuscrit::setEcartColonnes(double ecart)
{
    if (std::isfinite(ecart))
        changer(m_ecartColonnes, ecart, Modification::MiseEnPage, [](Manuscrit &m, double v) { m.setEcartColonnes(v); });
}

void Manuscrit::setLargeursCases(const LargeursCases &largeurs, Range tableau)
{
    LargeursCases anciennes;
    anciennes.reserve(largeurs.size());
    for (const auto &[bloc, v] : largeurs)
        anciennes.append({bloc, TextBlock::Value{bloc->contentWidth(), bloc->contentWidthValueType()}});
    // Recorded even when nothing moved: a press on a border is a step all the same.
    if (enregistre())
        enregistrer([anciennes, tableau](Manuscrit &m) { m.setLargeursCases(anciennes, tableau); });
    for (const auto &[bloc, v] : largeurs)
        bloc->setValue(v.value, v.type, TextBlock::Width);
    const Range r = dansLeTexte(tableau, m_texte.length());
    for (LayoutManager *lm : m_texte.layoutManagers()) {
        lm->invalidateLayoutForCharacterRange(r);
        lm->invalidateDisplayForCharacterRange(r);
    }
    noterTexte(MutableAttributedString::EditedAttributes, r, 0);
}

void Manuscrit::etapeSansChangement()
{
    if (enregistre())
        enregistrer([](Manuscrit &m) { m.etapeSansChangement(); });
}

void Manuscrit::suivreContenuObjet(const QUuid &id, const ObjetFlottant::Contenu &contenu)
{
    for (ObjetFlottant &o : m_objets) {
        if (o.id() != id || o.contenu == contenu)
            continue;
        o.contenu = contenu;
        // The document changed; the layout did not (the frame stays).
        noter(Modification::TexteObjet);
        return;
    }
}

void Manuscrit::placerObjet(const QUuid &id, const QRectF &cadre)
{
    for (ObjetFlottant &o : m_objets)
        if (o.id() == id)
            o.cadre = cadre;
}

// ---- text rewrites -------------------------------------------------------------------------------------

void Manuscrit::reecrire(Range range, const AttributedString &texte)
{
    m_texte.replaceCharacters(dansLeTexte(range, m_texte.length()), texte);
}

void Manuscrit::reecrireAttributs(Range range, const Attributes &attributs)
{
    m_texte.beginEditing();
    m_texte.setAttributes(attributs, dansLeTexte(range, m_texte.length()));
    m_texte.endEditing();
}

void Manuscrit::reecrire(const QList<QPair<Range, AttributedString>> &plages)
{
    if (plages.isEmpty())
        return;
    int decalage = 0;
    m_texte.beginEditing();
    for (const auto &[plage, nouveau] : plages) {
        const Range r = dansLeTexte(Range(plage.location + decalage, plage.length), m_texte.length());
        m_texte.replaceCharacters(r, nouveau);
        decalage += nouveau.length() - r.length;
    }
    m_texte.endEditing();
}

void Manuscrit::textStorageDidReplace(TextStorage *, Range newRange, const AttributedString &replaced)
{
    // Floating objects keep to their paragraphs: each replacement of a batch moves the anchors
    // after it by its own change of length (a batch's whole range and net change would put an
    // anchor between two of its replacements at the range's start). Undo and redo give the
    // anchors back as they were (see textStorageDidEndEditing).
    if (const int delta = newRange.length - replaced.length();
        delta != 0 && !m_objets.isEmpty() && !annulation()->isUndoing() && !annulation()->isRedoing())
        deplacerAncres(newRange.location, replaced.length(), delta);
    // A numbered item's marker gone (joined to the item before, deleted, cut, refused…) or come
    // (a copy of an item put in, a heading's numbered title inserted…): the items of its list are
    // numbered again once the transaction's edits are done. Only the characters replaced count,
    // not their attributes changed.
    if (!m_chargement && !annulation()->isUndoing() && !annulation()->isRedoing()
        && (replaced.length() != newRange.length || replaced.string() != m_texte.substring(newRange))) {
        const auto numeroterAussi = [this](const RacinesListes &racines) {
            for (const std::shared_ptr<TextList> &racine : racines)
                if (!m_listesANumeroter.contains(racine))
                    m_listesANumeroter.append(racine);
        };
        if (!replaced.isEmpty() && tientUneMarqueNumerotee(replaced))
            numeroterAussi(racinesMarquesNumerotees(replaced));
        // A paragraph split or joined can make an item of a paragraph or take it away (a
        // marker that stood inside a paragraph starts one, or the reverse): the markers of the
        // paragraphs the edit touches count then.
        const auto separateur = [](QStringView s) {
            return std::any_of(s.begin(), s.end(), [](QChar c) { return AttributedString::isParagraphSeparator(c); });
        };
        Range zone = newRange;
        if (separateur(m_texte.substring(newRange)) || separateur(replaced.string()))
            zone = m_texte.paragraphRange(
                Range(newRange.location, std::min(newRange.length + 1, m_texte.length() - newRange.location)));
        if (zone.length > 0)
            numeroterAussi(racinesMarquesNumerotees(m_texte, zone));
    }
    // The one recorder of the text's undo: every change records its inverse, whoever made it
    // (a view, a command, a fix-up, an undo: what an undo records goes to the redo step). A
    // change made with no step open while typing coalesces (a keystroke that continues the
    // typing step, and what follows it) joins the typing step.
    if (enregistre()) {
        ++m_changementsEnregistres;
        QPointer<Manuscrit> moi(this);
        annulation()->registerUndoJoiningTyping(this, [moi, newRange, replaced] {
            if (moi)
                moi->reecrire(newRange, replaced);
        });
    }
}

// ---- whole document ---------------------------------------------------------------------------------------

void Manuscrit::charger(const DocumentTexte &d)
{
    ouvrir();
    m_chargement = true;
    m_notes = d.notes;
    m_commentaires = d.commentaires;
    m_entete = d.entete;
    m_pied = d.pied;
    m_premierePageDifferente = d.premierePageDifferente;
    m_entetePremiere = d.entetePremiere;
    m_piedPremiere = d.piedPremiere;
    m_styles = d.styles;
    m_stylesTableau = d.stylesTableau;
    m_objets.clear();
    m_colonnes = std::clamp(d.colonnes, 1, 3);
    if (std::isfinite(d.ecartColonnes))
        m_ecartColonnes = d.ecartColonnes;
    m_separateurColonnes = d.separateurColonnes;
    m_format = d.format;
    ++m_revisionPage;
    // Pictures are fitted to the columns of this format as the text goes in.
    m_texte.setAttributedString(d.corps);
    m_nombreAppels = m_appels.debuts().size();
    m_appelsRetires = false;
    m_listesANumeroter.clear();
    m_objets = d.objets;
    m_chargement = false;
    annulation()->removeAllActions();
    m_enCours.parties |= Modification::Tout;
    m_change = true;
    fermer();
}

DocumentTexte Manuscrit::instantane() const
{
    DocumentTexte d;
    d.corps = copie(static_cast<const AttributedString &>(m_texte));
    d.format = m_format;
    d.entete = copie(m_entete);
    d.pied = copie(m_pied);
    d.premierePageDifferente = m_premierePageDifferente;
    d.entetePremiere = copie(m_entetePremiere);
    d.piedPremiere = copie(m_piedPremiere);
    for (auto i = m_notes.cbegin(); i != m_notes.cend(); ++i)
        d.notes.insert(i.key(), copie(i.value()));
    for (auto i = m_commentaires.cbegin(); i != m_commentaires.cend(); ++i)
        d.commentaires.insert(i.key(), copie(i.value()));
    d.colonnes = m_colonnes;
    d.ecartColonnes = m_ecartColonnes;
    d.separateurColonnes = m_separateurColonnes;
    for (const ObjetFlottant &o : m_objets)
        d.objets.append(copie(o));
    for (const StyleDocument &s : m_styles)
        d.styles.append(copie(s));
    d.stylesTableau = m_stylesTableau;
    return d;
}

// ---- undo and transactions -----------------------------------------------------------------------------------

void Manuscrit::setAnnulation(UndoManager *annulation)
{
    if (annulation == m_annulation)
        return;
    UndoManager *avant = this->annulation();
    avant->removeAllActions(this);
    disconnect(avant, nullptr, this, nullptr);
    m_annulation = annulation;
    suivreAnnulation(this->annulation());
}

void Manuscrit::suivreAnnulation(UndoManager *annulation)
{
    // What one undo or redo gives back is one transaction, a state that had its fix-ups: no
    // numbering still owed applies to it.
    const auto rienDu = [this] { m_listesANumeroter.clear(); };
    connect(annulation, &UndoManager::willUndo, this, rienDu);
    connect(annulation, &UndoManager::willRedo, this, rienDu);
    connect(annulation, &UndoManager::willUndo, this, &Manuscrit::ouvrir);
    connect(annulation, &UndoManager::didUndo, this, &Manuscrit::fermer);
    connect(annulation, &UndoManager::willRedo, this, &Manuscrit::ouvrir);
    connect(annulation, &UndoManager::didRedo, this, &Manuscrit::fermer);
    // The undo and redo commands' states and titles follow the steps.
    connect(annulation, &UndoManager::changed, this, &Manuscrit::prevoirPasse);
}

void Manuscrit::ouvrir()
{
    ++m_profondeur;
}

void Manuscrit::fermer()
{
    Q_ASSERT(QThread::currentThread() == thread());
    if (m_profondeur == 1 && (m_appelsRetires || !m_listesANumeroter.isEmpty()))
        achever();
    if (m_profondeur <= 0 || --m_profondeur > 0)
        return;
    // The step of what this transaction recorded outside any group is whole now.
    annulation()->closeEventGroup();
    if (!m_change)
        return;
    const Modification modification = m_enCours;
    m_enCours = Modification();
    m_change = false;
    ++m_notifications;
    emit modifie(modification);
    prevoirPasse();
}

void Manuscrit::prevoirPasse()
{
    // Asked during the layout's turn: the views' turn of this same pass follows.
    if (m_miseEnPageEnCours)
        return;
    planifierPasse();
}

void Manuscrit::prevoirMiseEnPage()
{
    planifierPasse();
}

void Manuscrit::planifierPasse()
{
    if (m_passePrevue)
        return;
    m_passePrevue = true;
    QTimer::singleShot(0, this, [this] { passer(); });
}

void Manuscrit::passer()
{
    Q_ASSERT(QThread::currentThread() == thread());
    if (!m_passePrevue)
        return;
    m_passePrevue = false;
    ++m_passes;
    m_miseEnPageEnCours = true;
    emit passeMiseEnPage();
    m_miseEnPageEnCours = false;
    const bool vues = std::exchange(m_tourDesVues, true);
    emit passe();
    m_tourDesVues = vues;
}

void Manuscrit::achever()
{
    const bool appels = std::exchange(m_appelsRetires, false) && m_numerotation;
    const QList<std::shared_ptr<TextList>> racines = std::exchange(m_listesANumeroter, {});
    const bool listes = !racines.isEmpty();
    if ((!appels && !listes) || annulation()->isUndoing() || annulation()->isRedoing())
        return;
    // A call or a marker deleted by a keystroke that typing coalescing put into the last step:
    // the numbers join that step, and the next keystroke starts a step of its own (coalesced
    // into this one, it would move the text under the recorded numbers).
    ++m_joindreFrappe;
    if (appels)
        m_numerotation();
    if (listes) {
        m_texte.beginEditing();
        numeroterListes(m_texte, racines);
        m_texte.endEditing();
        // The markers rewritten are the numbering itself: they owe no more of it. Left owed,
        // the next transaction to end would number those lists again, an undo's too, which
        // then recorded a step of its own over the labels it had just given back (and undoing
        // that step owed the numbering again: undo went round in circles).
        for (const std::shared_ptr<TextList> &racine : racines)
            m_listesANumeroter.removeAll(racine);
    }
    --m_joindreFrappe;
    annulation()->breakCoalescing();
}

void Manuscrit::noter(unsigned parties)
{
    ouvrir();
    m_enCours.parties |= parties;
    m_change = true;
    fermer();
}

void Manuscrit::noterTexte(unsigned masque, Range r, int delta)
{
    ouvrir();
    Range &t = m_enCours.texte;
    if (t.isNotFound()) {
        t = r;
    } else {
        // The range noted so far, moved through this edit, joined to it.
        const int finAvant = r.end() - delta;
        auto deplacer = [&](int pos) {
            if (pos <= r.location)
                return pos;
            if (pos >= finAvant)
                return pos + delta;
            return r.location;
        };
        const int s = deplacer(t.location);
        const int e = std::max(s, deplacer(t.end()));
        t = Range::fromBounds(std::min(s, r.location), std::max(e, r.end()));
    }
    m_enCours.caracteres = m_enCours.caracteres || (masque & MutableAttributedString::EditedCharacters);
    m_change = true;
    fermer();
}

void Manuscrit::textStorageBeginTransaction(TextStorage *)
{
    ouvrir();
}

void Manuscrit::textStorageCompleteTransaction(TextStorage *)
{
    // The outermost one: what the transaction still owes joins its step.
    if (m_profondeur == 1 && (m_appelsRetires || !m_listesANumeroter.isEmpty()))
        achever();
}

void Manuscrit::textStorageEndTransaction(TextStorage *)
{
    fermer();
}

Manuscrit::NotesGardees::NotesGardees(Manuscrit &manuscrit) : m_manuscrit(&manuscrit)
{
    ++manuscrit.m_notesGardees;
}

Manuscrit::NotesGardees::~NotesGardees()
{
    if (m_manuscrit)
        --m_manuscrit->m_notesGardees;
}

Manuscrit::Silence::Silence(Manuscrit &manuscrit) : m_manuscrit(&manuscrit)
{
    ++manuscrit.m_silences;
}

Manuscrit::Silence::~Silence()
{
    if (m_manuscrit)
        --m_manuscrit->m_silences;
}

// ---- the edit's fix-ups -----------------------------------------------------------------------------------------

TextAttachmentPtr Manuscrit::ajusterPieceJointe(const TextAttachmentPtr &piece, QSizeF colonne)
{
    if (!piece)
        return piece;
    QSizeF t = piece->bounds;
    if (t.width() == 0 && t.height() == 0) {
        const QImage img = piece->image();
        t = img.isNull() ? QSizeF(0, 0) : QSizeF(img.size());
    }
    const double w = t.width(), h = t.height();
    const double cw = colonne.width(), ch = colonne.height() * PartHauteurImage;
    if (!(w > cw + 0.5 || h > ch + 0.5) || !(w > 0 && h > 0))
        return piece;
    const double echelle = std::min({cw / w, ch / h, 1.0});
    auto copiePiece = std::make_shared<TextAttachment>(*piece);
    copiePiece->bounds = QSizeF(std::round(w * echelle), std::round(h * echelle));
    return copiePiece;
}

void Manuscrit::textStorageDidProcessEditing(TextStorage *, unsigned masque, Range r, int)
{
    Q_ASSERT(QThread::currentThread() == thread());
    // Undo and redo give back states that had their fix-ups.
    if (annulation()->isUndoing() || annulation()->isRedoing())
        return;
    corriger(masque, r);
}

void Manuscrit::corriger(unsigned masque, Range r)
{
    TextStorage &s = m_texte;
    const bool dedans = r.length > 0 && r.location >= 0 && r.end() <= s.length();
    // Within the edited characters: whatever recorded the edit's undo gives them back whole.
    if (masque != 0 && dedans) {
        // Pictures larger than a column are brought down to it. A picture of a file shown so is
        // still the one it came as: its drawing, kept as it came, goes with the copy shown (the
        // file keeps the size it gave it).
        const QSizeF colonne = tailleColonne();
        struct Remplacement {
            Range run;
            TextAttachmentPtr avant, apres;
        };
        QList<Remplacement> remplacements;
        s.enumerateAttribute(Attr::Attachment, r, 0, [&](const AttributeValue &v, Range run, bool &) {
            if (!v.isAttachment())
                return;
            const TextAttachmentPtr avant = v.attachment();
            const TextAttachmentPtr apres = ajusterPieceJointe(avant, colonne);
            if (apres != avant)
                remplacements.append({run, avant, apres});
        });
        for (const Remplacement &k : remplacements) {
            const auto image = s.attribute(AttributsVL::objetConserve(), k.run.location).object<ImageConservee>();
            s.addAttribute(Attr::Attachment, k.apres, k.run);
            if (image && image->piece() == k.avant)
                s.addAttribute(AttributsVL::objetConserve(), ImageConservee::creer(image->xml(), k.apres), k.run);
        }
        // Card suits typed in a text face get the symbol attributes of the body face.
        const QString t = s.substring(r);
        for (int i = r.location; i < r.location + int(t.size()); ++i) {
            const char16_t c = t.at(i - r.location).unicode();
            if (c < 0x2660 || c > 0x2667)
                continue;
            const AttributeValue f = s.attribute(Attr::Font, i);
            if (!f.isFont() || Symboles::estPoliceDeSecours(f.font()))
                continue;
            s.addAttributes(Symboles::attributs(QString(QChar(c)), Polices::calibriEquivalente(f.font())), Range(i, 1));
        }
    }
    // A paragraph's cell first: what follows gives a whole paragraph its first character's style.
    if (!m_chargement && (masque & MutableAttributedString::EditedCharacters))
        corrigerCases(r);
    if (!m_chargement && masque != 0)
        corrigerListes(r);
}

namespace {

// The table cells a character lies in, outermost first (its paragraph style's cell blocks).
QList<TextBlockPtr> blocsCases(const AttributedString &t, int i)
{
    QList<TextBlockPtr> blocs;
    const AttributeValue v = t.attribute(Attr::ParagraphStyle, i);
    if (v.isParagraphStyle()) {
        for (const TextBlockPtr &b : v.paragraphStyle().textBlocks)
            if (std::dynamic_pointer_cast<TextTableBlock>(b))
                blocs.append(b);
    }
    return blocs;
}

} // namespace

bool Manuscrit::corrigerCases(Range r)
{
    // A paragraph lies in one table cell (or in none) as a whole: the layout and a file take
    // its place from its first character. Characters put into a paragraph take the cell of
    // the paragraph's other characters (text typed, a picture, a break typed in a cell, with
    // attributes from elsewhere); a paragraph joined from two places (a selection replaced
    // across a table's edge) stays in a cell rather than take its text out of the table.
    if (m_texte.length() == 0)
        return false;
    const int debut = std::clamp(r.location, 0, m_texte.length() - 1);
    const Range touches = m_texte.paragraphRange(Range(debut, std::clamp(r.length + 1, 0, m_texte.length() - debut)));
    bool corrige = false;
    for (const Range p : plagesParagraphes(m_texte, touches)) {
        if (p.length < 2)
            continue;
        // The cells of the paragraph's characters that were there before the edit.
        std::optional<QList<TextBlockPtr>> reference;
        bool meles = false;
        QList<std::pair<Range, ParagraphStyle>> runs;
        m_texte.enumerateAttribute(Attr::ParagraphStyle, p, 0, [&](const AttributeValue &v, Range run, bool &) {
            runs.append({run, v.isParagraphStyle() ? v.paragraphStyle() : ParagraphStyle()});
        });
        QList<TextBlockPtr> premiers;
        for (qsizetype k = 0; k < runs.size(); ++k) {
            const Range run = runs.at(k).first;
            const QList<TextBlockPtr> blocs = blocsCases(m_texte, run.location);
            if (k == 0)
                premiers = blocs;
            else if (blocs != premiers)
                meles = true;
            // Its characters outside the edited range are the paragraph's own.
            const bool anciens = run.location < r.location || run.end() > r.end();
            if (anciens && (!reference || (reference->isEmpty() && !blocs.isEmpty())))
                reference = blocs;
        }
        if (!meles || !reference)
            continue;
        const QList<TextBlockPtr> cases = *reference;
        for (const auto &[run, style] : runs) {
            if (blocsCases(m_texte, run.location) == cases)
                continue;
            ParagraphStyle nouveau = style;
            nouveau.textBlocks.removeIf([](const TextBlockPtr &b) { return bool(std::dynamic_pointer_cast<TextTableBlock>(b)); });
            nouveau.textBlocks = cases + nouveau.textBlocks;
            m_texte.addAttribute(Attr::ParagraphStyle, nouveau, run);
            couperFrappeHors(r, run);
            corrige = true;
        }
    }
    // Whole paragraphs put in with no cell between two paragraphs of one table (a break typed at
    // the start of a cell's paragraph with the attributes of a selection that began outside the
    // table, text with breaks pasted there) lie in the cell of the paragraph after them, the one
    // they were put in front of: out of the table they would cut it in two, a row short.
    if (r.length > 0 && r.end() < m_texte.length()) {
        int premier = -1, fin = -1;
        for (const Range p : plagesParagraphes(m_texte, touches)) {
            if (p.location >= r.location && p.end() <= r.end()) {
                if (premier < 0)
                    premier = p.location;
                fin = p.end();
            }
        }
        const auto table = [this](int i) {
            const AttributeValue v = m_texte.attribute(Attr::ParagraphStyle, i);
            return v.isParagraphStyle() ? v.paragraphStyle().lastTable() : nullptr;
        };
        if (premier > 0 && fin < m_texte.length()) {
            const std::shared_ptr<TextTable> t = table(fin);
            if (t && table(premier - 1) == t) {
                const QList<TextBlockPtr> apres = blocsCases(m_texte, fin);
                QList<std::pair<Range, ParagraphStyle>> runs;
                m_texte.enumerateAttribute(Attr::ParagraphStyle, Range::fromBounds(premier, fin), 0,
                                           [&](const AttributeValue &v, Range run, bool &) {
                                               const ParagraphStyle s = v.isParagraphStyle() ? v.paragraphStyle() : ParagraphStyle();
                                               if (!s.isInTable())
                                                   runs.append({run, s});
                                           });
                for (auto [run, style] : runs) {
                    style.textBlocks = apres + style.textBlocks;
                    m_texte.addAttribute(Attr::ParagraphStyle, style, run);
                    couperFrappeHors(r, run);
                    corrige = true;
                }
            }
        }
    }
    // The text after the last break closes no cell: it lies in none (typed at the end of the
    // text with a cell's attributes).
    if (!AttributedString::isParagraphSeparator(m_texte.characterAt(m_texte.length() - 1))) {
        const Range derniere = m_texte.paragraphRange(Range(m_texte.length() - 1, 0));
        if (r.end() >= derniere.location) {
            QList<std::pair<Range, ParagraphStyle>> runs;
            m_texte.enumerateAttribute(Attr::ParagraphStyle, derniere, 0, [&](const AttributeValue &v, Range run, bool &) {
                if (v.isParagraphStyle() && v.paragraphStyle().lastTableBlock())
                    runs.append({run, v.paragraphStyle()});
            });
            for (auto [run, style] : runs) {
                style.textBlocks.removeIf([](const TextBlockPtr &b) { return bool(std::dynamic_pointer_cast<TextTableBlock>(b)); });
                m_texte.addAttribute(Attr::ParagraphStyle, style, run);
                couperFrappeHors(r, run);
                corrige = true;
            }
        }
    }
    return corrige;
}

bool Manuscrit::corrigerListes(Range r)
{
    // The list markers of the edited paragraphs, flagged where they lack it. A marker lies at
    // its paragraph's start, before the edit: its undo is recorded as every change's is,
    // joining the edit's step (a typed character's too).
    const QList<Range> marques = marquesNonMarquees(m_texte, r);
    for (const Range &m : marques) {
        m_texte.addAttribute(AttributsVL::marqueListe(), true, m);
        couperFrappeHors(r, m);
    }
    // A marker's flag stays only on a whole marker at its paragraph's start: characters that an
    // edit cut off from their marker, or carried into a sentence, are plain text again.
    bool detaches = false;
    // The lists of the paragraphs whose marker lost characters or that left their list.
    QList<std::shared_ptr<TextList>> touchees;
    const auto toucher = [&touchees](const ParagraphStyle &style) {
        if (!style.textLists.isEmpty() && style.textLists.constFirst() && !touchees.contains(style.textLists.constFirst()))
            touchees.append(style.textLists.constFirst());
    };
    if (m_texte.length() > 0) {
        const int debut = std::clamp(r.location, 0, m_texte.length() - 1);
        // The paragraphs the edit touched and the one it ends before (split off by a break).
        const Range touches = m_texte.paragraphRange(Range(debut, std::clamp(r.length + 1, 0, m_texte.length() - debut)));
        for (const Range p : plagesParagraphes(m_texte, touches)) {
            const int m = longueurMarque(m_texte, p);
            QList<Range> seuls;
            m_texte.enumerateAttribute(AttributsVL::marqueListe(), p, 0, [&](const AttributeValue &v, Range run, bool &) {
                if (!v.isValid())
                    return;
                const Range dehors = run.location < p.location + m ? Range::fromBounds(p.location + m, run.location + run.length) : run;
                if (dehors.length > 0)
                    seuls.append(dehors);
            });
            for (const Range &seul : seuls) {
                m_texte.removeAttribute(AttributsVL::marqueListe(), seul);
                couperFrappeHors(r, seul);
            }
            // The list of the paragraph, and those the characters cut off came with.
            QList<int> debuts;
            if (!seuls.isEmpty())
                debuts.append(p.location);
            for (const Range &seul : seuls)
                debuts.append(seul.location);
            for (const int i : debuts) {
                const AttributeValue v = m_texte.attribute(Attr::ParagraphStyle, i);
                if (v.isParagraphStyle())
                    toucher(v.paragraphStyle());
            }
            detaches = detaches || !seuls.isEmpty();
        }
    }
    // A paragraph of a list left without its marker (typed over, its marker deleted with the
    // break before it) leaves the list: a list item always shows its marker.
    bool sortis = false;
    if (m_texte.length() > 0) {
        const int debut = std::clamp(r.location, 0, m_texte.length() - 1);
        // The paragraphs the edit touched and the one it ends before (split off by a break).
        const Range touches = m_texte.paragraphRange(Range(debut, std::clamp(r.length + 1, 0, m_texte.length() - debut)));
        for (const Range p : plagesParagraphes(m_texte, touches)) {
            if (p.length == 0 || longueurMarque(m_texte, p) > 0)
                continue;
            const AttributeValue v = m_texte.attribute(Attr::ParagraphStyle, p.location);
            if (!v.isParagraphStyle() || v.paragraphStyle().textLists.isEmpty())
                continue;
            // A TAB and the start of the list's marker may be a marker being typed in an item: it
            // stays. A note's call is no typed digit, and a paragraph whose own characters (those
            // before the edit) were in no list is no item: what was put in front of it brought the
            // list along (a TAB typed over a selection from a list item, before a page number).
            const auto dejaEnListe = [&] {
                bool oui = false;
                m_texte.enumerateAttribute(Attr::ParagraphStyle, p, 0, [&](const AttributeValue &w, Range run, bool &fin) {
                    const bool anciens = run.location < r.location || run.end() > r.end();
                    oui = fin = anciens && w.isParagraphStyle() && !w.paragraphStyle().textLists.isEmpty();
                });
                return oui;
            };
            if (p.length > 1 && m_texte.characterAt(p.location) == QLatin1Char('\t')
                && !m_texte.attribute(AttributsVL::appelNote(), p.location + 1).isValid() && dejaEnListe()) {
                const QString debutMarque = TextList::label(v.paragraphStyle().textLists, {}).left(1);
                const QChar c = m_texte.characterAt(p.location + 1);
                if (!debutMarque.isEmpty() && (c == debutMarque.at(0) || (debutMarque.at(0).isDigit() && c.isDigit())))
                    continue;
            }
            toucher(v.paragraphStyle());
            const ParagraphStyle style = sansListe(v.paragraphStyle());
            m_texte.addAttribute(Attr::ParagraphStyle, style, p);
            couperFrappeHors(r, p);
            sortis = true;
        }
    }
    // An item out of its list, or a marker cut: the items after it are numbered again once the
    // transaction's edits are done.
    for (const std::shared_ptr<TextList> &racine : touchees)
        if (!m_listesANumeroter.contains(racine))
            m_listesANumeroter.append(racine);
    return !marques.isEmpty() || sortis || detaches;
}

void Manuscrit::couperFrappeHors(Range modifiee, Range plage)
{
    // A fix-up at a paragraph's start before the edited characters (recorded like any change,
    // joining the edit's step, a typed character's too) ends the typing step: the next
    // keystroke is a step of its own.
    if (enregistre() && !contient(modifiee, plage))
        annulation()->breakCoalescing();
}

void Manuscrit::remettreAncres(const QList<std::pair<QUuid, int>> &ancres)
{
    // Always replayed with the text edit that moved them (one step): the layout hears of that
    // edit, as it does of the shift itself.
    QList<std::pair<QUuid, int>> actuelles;
    for (const auto &[id, ancre] : ancres)
        for (ObjetFlottant &o : m_objets)
            if (o.id() == id) {
                actuelles.append({id, o.ancre});
                o.ancre = ancre;
            }
    if (enregistre())
        enregistrer([actuelles](Manuscrit &m) { m.remettreAncres(actuelles); });
}

void Manuscrit::deplacerAncres(int debut, int ancienne, int delta)
{
    for (ObjetFlottant &o : m_objets) {
        if (o.ancre < debut)
            continue;
        const int ancre = o.ancre < debut + ancienne ? debut : o.ancre + delta;
        if (ancre == o.ancre)
            continue;
        if (std::none_of(m_ancresAvant.cbegin(), m_ancresAvant.cend(), [&](const auto &a) { return a.first == o.id(); }))
            m_ancresAvant.append({o.id(), o.ancre});
        o.ancre = ancre;
    }
}

void Manuscrit::textStorageDidEndEditing(TextStorage *, unsigned masque, Range r, int delta)
{
    // The anchors the edit moved (see textStorageDidReplace): undo and redo give them back as
    // they were (an anchor inside deleted text went to its start, which the text put back cannot
    // tell): the shift records its inverse, joining the edit's step (a typed character's too).
    if (!m_ancresAvant.isEmpty()) {
        const QList<std::pair<QUuid, int>> anciennes = std::exchange(m_ancresAvant, {});
        if (enregistre()) {
            ++m_joindreFrappe;
            enregistrer([anciennes](Manuscrit &m) { m.remettreAncres(anciennes); });
            --m_joindreFrappe;
        }
    }
    // A call gone from the text (its note goes) or put in it (pasted, dropped: it takes the note
    // of the number it carries, a copy when that call is still there): the calls and notes are
    // numbered again once the transaction's edits are done (a command may change several).
    const std::size_t appels = m_appels.debuts().size();
    const bool retire = appels < m_nombreAppels && m_notesGardees == 0;
    if ((retire || appels > m_nombreAppels) && !m_chargement && !annulation()->isUndoing() && !annulation()->isRedoing())
        m_appelsRetires = true;
    m_nombreAppels = appels;
    noterTexte(masque, r, delta);
}
