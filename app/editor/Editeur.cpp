#include "app/editor/Editeur.h"

#include "app/editor/Listes.h"
#include "app/editor/Observable.h"
#include "app/editor/Reglages.h"
#include "app/layout/VuePage.h"
#include "app/layout/ZoneTexte.h"
#include "kit/BramwelUI/Motion.h"
#include "platform/ui/PageScrollView.h"
#include "platform/ui/UserDefaults.h"

#include <QThread>
#include <QTimer>
#include <algorithm>

namespace {

// Copies that share no storage with their source (implicitly shared Qt values are given
// buffers of their own), so that a snapshot can go to another thread while the editor works on.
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
    return Commentaire(c.id, copie(c.auteur), copie(c.initiales), c.date, copie(c.texte), c.resolu);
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

} // namespace

Editeur::Editeur(const DocumentTexte &document, QObject *parent)
    : Editeur(document, Reglages::partages(), UserDefaults::standard(), parent)
{
}

Editeur::Editeur(const DocumentTexte &document, Reglages &reglages, UserDefaults &defaults, QObject *parent)
    : QObject(parent), m_reglages(reglages), m_defaults(defaults)
{
    m_regleVisible = Reglages::lireRegleVisible(m_defaults);
    m_remarques = document.remarques;
    m_paginateur.setDelegueZones(this);
    m_paginateur.texte().addObserver(&m_revisions);
    m_paginateur.charger(document);
    // Nothing the Paginateur reports while it loads reaches the editor; the pages the loading
    // laid out are counted here, so that an opened document does not show one page until its
    // next reflow.
    installerRappels();
    setNombrePages(int(m_paginateur.pages().size()));
    connect(TextViewNotifier::instance(), &TextViewNotifier::selectionDidChange, this, [this](TextView *vue) {
        Q_ASSERT(QThread::currentThread() == thread());
        auto *zone = qobject_cast<ZoneTexte *>(vue);
        if (zone && m_paginateur.zones().contains(zone))
            actualiserEtat();
    });
    if (document.corps.isEmpty()) {
        if (ZoneTexte *z = zoneActive())
            z->setTypingAttributes(StyleParagraphe(StyleParagraphe::corps).attributs());
    }
    compterMots();
    compterRevisions();
    actualiserEtat();
}

Editeur::~Editeur()
{
    // Nothing reaches the editor while its members go.
    disconnect(TextViewNotifier::instance(), nullptr, this, nullptr);
    m_marges.marquerModifie = nullptr;
    m_paginateur.apresReflow = nullptr;
    m_paginateur.apresChangementObjets = nullptr;
    m_paginateur.apresSelectionObjet = nullptr;
    m_paginateur.surDoubleClicMarge = nullptr;
    m_paginateur.surDoubleClicNotes = nullptr;
    m_paginateur.surClicPastille = nullptr;
    m_paginateur.apresModification = nullptr;
    m_paginateur.setDelegueZones(nullptr);
}

void Editeur::installerRappels()
{
    QPointer<Editeur> moi(this);
    m_paginateur.apresReflow = [moi] {
        if (moi)
            moi->setNombrePages(int(moi->m_paginateur.pages().size()));
    };
    m_paginateur.apresChangementObjets = [moi] {
        if (moi)
            moi->marquerModifie();
    };
    m_paginateur.apresSelectionObjet = [moi](std::optional<QUuid> id) {
        if (moi)
            moi->setObjetSelectionne(id);
    };
    m_paginateur.surDoubleClicMarge = [moi](int page, bool bas) {
        if (moi)
            moi->editerMarge(page, bas);
    };
    m_paginateur.surDoubleClicNotes = [moi] {
        if (moi)
            moi->setEditionNotes(true);
    };
    // A click on a comment marker opens the comments panel on that comment's passage.
    m_paginateur.surClicPastille = [moi](int id) {
        if (!moi)
            return;
        for (const EntreeCommentaire &c : moi->listeCommentaires()) {
            if (c.commentaire.id != id)
                continue;
            moi->setPanneauCommentaires(true);
            moi->montrerPlage(c.plage);
            return;
        }
    };
    // Each edit queues its own follow-up, which runs once the text system has finished it.
    m_paginateur.apresModification = [moi](Range plage) {
        if (moi)
            QTimer::singleShot(0, moi, [moi, plage] {
                if (moi)
                    moi->suiteModification(plage);
            });
    };
    m_marges.marquerModifie = [moi] {
        if (moi)
            moi->marquerModifie();
    };
}

void Editeur::suiteModification(Range plage)
{
    marquerMarquesListe(m_paginateur.texte(), plage);
    compterMots();
    compterRevisions();
    marquerModifie();
}

void Editeur::editerMarge(int page, bool bas)
{
    m_marges.editerMarge(page, bas);
}

PageScrollView *Editeur::defilement() const
{
    return m_defilement.data();
}

void Editeur::setDefilement(PageScrollView *vue)
{
    if (m_defilement == vue)
        return;
    if (m_defilement)
        disconnect(m_defilement, nullptr, this, nullptr);
    m_defilement = vue;
    // The sheets are placed again when an animated zoom ends.
    if (vue)
        connect(vue, &PageScrollView::magnificationAnimationFinished, this, [this] { m_paginateur.placerPages(); });
}

void Editeur::marquerModifie()
{
    emit documentModifie();
}

void Editeur::changerZoom(double x)
{
    setZoom(std::clamp(x, ZoomMin, ZoomMax));
    PageScrollView *vue = m_defilement;
    if (!vue)
        return;
    vue->animateMagnification(m_zoom, vue->visibleSceneCentre(), BramwelUI::Motion::reduceMotion() ? 0 : DureeZoom);
    m_paginateur.placerPages();
}

void Editeur::ajusterZoomLargeur()
{
    PageScrollView *vue = m_defilement;
    if (!vue)
        return;
    double largeur = m_paginateur.format().taille.width();
    for (const VuePage *page : m_paginateur.pages())
        largeur = std::max(largeur, page->format.taille.width());
    changerZoom(vue->magnificationToFitWidth(largeur + 2 * Paginateur::EcartPages));
}

void Editeur::compterMots()
{
    const ComptageTexte::Comptes c = m_comptage.comptes();
    setMots(c.mots);
    setCaracteres(c.caracteres);
}

DocumentTexte Editeur::documentTexte() const
{
    const Paginateur &p = m_paginateur;
    DocumentTexte d;
    d.corps = copie(static_cast<const AttributedString &>(paginateur()->texte()));
    d.format = p.format();
    d.entete = copie(p.entete());
    d.pied = copie(p.pied());
    d.premierePageDifferente = p.premierePageDifferente;
    d.entetePremiere = copie(p.entetePremiere());
    d.piedPremiere = copie(p.piedPremiere());
    for (auto i = p.notes.cbegin(); i != p.notes.cend(); ++i)
        d.notes.insert(i.key(), copie(i.value()));
    for (auto i = p.commentaires.cbegin(); i != p.commentaires.cend(); ++i)
        d.commentaires.insert(i.key(), copie(i.value()));
    d.colonnes = p.colonnes();
    d.ecartColonnes = p.ecartColonnes();
    d.separateurColonnes = p.separateurColonnes();
    for (const ObjetFlottant &o : p.objets)
        d.objets.append(copie(o));
    for (const StyleDocument &s : p.styles)
        d.styles.append(copie(s));
    return d;
}

// ---- ZoneTexteDelegue ---------------------------------------------------------------------------------

bool Editeur::typographieFrancaise() const
{
    return m_reglages.typographieFrancaise();
}

QList<Raccourci> Editeur::raccourcis() const
{
    return m_reglages.raccourcis();
}

QString Editeur::auteur() const
{
    return m_reglages.auteur();
}

// ---- observable properties ------------------------------------------------------------------------------

#define VL_AFFECTER(Nom, nom, Type)                                                                          \
    void Editeur::set##Nom(Type v) { Observable::affecter(this, m_##nom, v, &Editeur::nom##Changed); }

VL_AFFECTER(Style, style, const std::optional<StyleParagraphe> &)
VL_AFFECTER(StyleId, styleId, const std::optional<QString> &)
VL_AFFECTER(StyleNom, styleNom, const std::optional<QString> &)
VL_AFFECTER(Gras, gras, bool)
VL_AFFECTER(Italique, italique, bool)
VL_AFFECTER(Souligne, souligne, bool)
VL_AFFECTER(Barre, barre, bool)
VL_AFFECTER(CouleurTexte, couleurTexte, const std::optional<QColor> &)
VL_AFFECTER(Surlignage, surlignage, const std::optional<QColor> &)
VL_AFFECTER(Famille, famille, const QString &)
VL_AFFECTER(Taille, taille, double)
VL_AFFECTER(Alignement, alignement, TextAlignment)
VL_AFFECTER(ListeActive, listeActive, const std::optional<bool> &)
VL_AFFECTER(Interligne, interligne, double)
VL_AFFECTER(DansTableau, dansTableau, bool)
VL_AFFECTER(ImageSelectionnee, imageSelectionnee, bool)
VL_AFFECTER(Mots, mots, int)
VL_AFFECTER(Caracteres, caracteres, int)
VL_AFFECTER(NombrePages, nombrePages, int)
VL_AFFECTER(PageCourante, pageCourante, int)
VL_AFFECTER(Zoom, zoom, double)
VL_AFFECTER(Remarques, remarques, const QStringList &)
VL_AFFECTER(NoteEnCours, noteEnCours, const std::optional<QString> &)
VL_AFFECTER(RetoucheEnCours, retoucheEnCours, bool)
VL_AFFECTER(AvisImage, avisImage, const std::optional<QString> &)
VL_AFFECTER(CreationImage, creationImage, bool)
VL_AFFECTER(IdeeImage, ideeImage, const QString &)
VL_AFFECTER(EditionEntetePied, editionEntetePied, bool)
VL_AFFECTER(EditionMiseEnPage, editionMiseEnPage, bool)
VL_AFFECTER(EditionParagraphe, editionParagraphe, bool)
VL_AFFECTER(EditionNotes, editionNotes, bool)
VL_AFFECTER(EditionStyles, editionStyles, bool)
VL_AFFECTER(EditionLien, editionLien, bool)
VL_AFFECTER(EditionBlocs, editionBlocs, bool)
VL_AFFECTER(NouveauCommentaire, nouveauCommentaire, bool)
VL_AFFECTER(PanneauCommentaires, panneauCommentaires, bool)
VL_AFFECTER(Inspecteur, inspecteur, const std::optional<OngletInspecteur> &)
VL_AFFECTER(OngletTexte, ongletTexte, OngletTexte)
VL_AFFECTER(SuiviModifications, suiviModifications, bool)
VL_AFFECTER(ObjetSelectionne, objetSelectionne, const std::optional<QUuid> &)
VL_AFFECTER(CommentaireSousCurseur, commentaireSousCurseur, const std::optional<int> &)
VL_AFFECTER(NombreCommentaires, nombreCommentaires, int)
VL_AFFECTER(NombreRevisions, nombreRevisions, int)
VL_AFFECTER(LienSousCurseur, lienSousCurseur, const std::optional<QUrl> &)

#undef VL_AFFECTER

void Editeur::setRegleVisible(bool v)
{
    Observable::affecter(this, m_regleVisible, v, &Editeur::regleVisibleChanged);
    Reglages::ecrireRegleVisible(m_defaults, v);
}
