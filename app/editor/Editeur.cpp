/*
 * Ties one document's composition (text, pagination, page views) to the observable state that the
 * bars and panels show. The constructor builds the composition, loads the document and only then
 * connects its signals. From there edits, layout passes and caret moves come in as signals and go
 * out as property changes. An edit refreshes the counts at once but leaves the formatting state to
 * the next update pass, through m_etatPrevu. m_dansMarge records whether the caret last moved in a
 * header or footer or in the body. The destructor undoes the wiring before the members go.
 */
#include "app/editor/Editeur.h"
#include "app/layout/Manuscrit.h"

#include "app/editor/ComptageTexte.h"
#include "app/editor/EditionMarge.h"
#include "app/editor/Observable.h"
#include "app/editor/Reglages.h"
#include "app/layout/Composition.h"
#include "app/layout/ReperesAttribut.h"
#include "app/layout/VuePage.h"
#include "app/layout/ZoneTexte.h"
#include "kit/BramwelUI/Motion.h"
#include "platform/ui/PageScrollView.h"
#include "platform/ui/UserDefaults.h"

#include <QCoreApplication>
#include <QThread>
#include <algorithm>

// Delegates to the constructor below with the application's shared settings and standard defaults.
Editeur::Editeur(const DocumentTexte &document, QObject *parent)
    : Editeur(document, Reglages::partages(), UserDefaults::standard(), parent)
{
}

// Takes the settings and defaults from the caller, so an editor can run on stores other than the
// shared ones. The composition is made in the initialiser list because the body takes references
// into it from its first line.
Editeur::Editeur(const DocumentTexte &document, Reglages &reglages, UserDefaults &defaults, QObject *parent)
    : QObject(parent), m_reglages(reglages), m_defaults(defaults), m_composition(std::make_unique<Composition>())
{
    Manuscrit &m = m_composition->manuscrit;
    VueFeuilles &f = m_composition->feuilles;
    // These helpers are handed addresses inside m_composition, so that object must stay in place
    // for as long as they work.
    m_marges = std::make_unique<EditionMarge>(&f);
    m_comptage = std::make_unique<ComptageTexte>(&m.texte());
    m_revisions = std::make_unique<ReperesAttribut>(&Editeur::marqueRevision);
    // Read straight into the field: going through setRegleVisible would write the value back to
    // the defaults.
    m_regleVisible = Reglages::lireRegleVisible(m_defaults);
    m_remarques = document.remarques;
    m_conserve = document.conserve;
    m_polices = document.polices;
    f.setDelegueZones(this);
    // Attached before the load, so the observer is already in place when the document's text
    // arrives.
    m.texte().addObserver(m_revisions.get());
    // Loading queues the first layout: the window shows before the whole document is laid out.
    m.charger(document);
    // Nothing the manuscript reports while it loads reaches the editor.
    connect(&m, &Manuscrit::modifie, this, [this] { apresModification(); });
    // Ends the wait begun in apresModification: the formatting state is read here only if an edit
    // still has it pending, so an ordinary pass costs nothing.
    connect(&m, &Manuscrit::passe, this, [this] {
        if (m_etatPrevu)
            actualiserEtat();
    });
    // A call deleted however it goes (typed over, cut, a deletion accepted): the notes follow.
    m.setNumerotationNotes([this] { numeroterNotes(); });
    // Once the pages are laid out again, the caret may stand on another one (a page break, text
    // typed or pasted onto the next page).
    connect(&m_composition->paginateur, &Paginateur::apresReflow, this, [this] {
        // The page count is set before the current page, so a listener told of a new page already
        // finds a total that includes it. The sheet index starts at 0 and the page shown at 1: a
        // caret on sheet 0 gives page 1. With no active zone the current page keeps its value.
        setNombrePages(int(m_composition->paginateur.feuilles().size()));
        if (ZoneTexte *z = zoneActive())
            setPageCourante(m_composition->paginateur.feuilleDuCaractere(z->selectedRange().location) + 1);
    });
    connect(&f, &VueFeuilles::apresSelectionObjet, this, &Editeur::setObjetSelectionne);
    connect(&f, &VueFeuilles::surDoubleClicMarge, this, &Editeur::editerMarge);
    connect(&f, &VueFeuilles::surDoubleClicNotes, this, [this] { setEditionNotes(true); });
    // A click on a comment marker opens the comments panel on that comment's passage.
    connect(&f, &VueFeuilles::surClicPastille, this, [this](int id) {
        // The marker gives only an id, so the passage is looked up in the current list. An id no
        // longer listed does nothing, and the panel stays as it was.
        for (const EntreeCommentaire &c : listeCommentaires()) {
            if (c.commentaire.id != id)
                continue;
            setPanneauCommentaires(true);
            montrerPlage(c.plage);
            return;
        }
    });
    // A selection change in the pages' own group means the caret is back in the body, so the state
    // must be read from there and no longer from a header or footer.
    connect(&f.groupe(), &TextViewGroup::selectionChanged, this, [this] {
        Q_ASSERT(QThread::currentThread() == thread());
        m_dansMarge = false;
        actualiserEtat();
    });
    // An empty body has no character to take formatting from, so the caret is given the body
    // style; otherwise the first text typed would not have it.
    if (document.corps.isEmpty()) {
        if (ZoneTexte *z = zoneActive())
            z->setTypingAttributes(StyleParagraphe(StyleParagraphe::corps).attributs());
    }
    // The load went unreported, so the counts and the state are worked out once here by hand.
    compterMots();
    compterRevisions();
    actualiserEtat();
}

// The order matters: signals are cut first, then the delegate, the callback that captures this and
// the observer are withdrawn while the objects holding them still exist.
Editeur::~Editeur()
{
    // Nothing reaches the editor while its members go.
    disconnect(&m_composition->manuscrit, nullptr, this, nullptr);
    disconnect(&m_composition->paginateur, nullptr, this, nullptr);
    disconnect(&m_composition->feuilles, nullptr, this, nullptr);
    disconnect(&m_composition->feuilles.groupe(), nullptr, this, nullptr);
    m_composition->feuilles.setDelegueZones(nullptr);
    m_composition->manuscrit.setNumerotationNotes({});
    // Released by hand while the sheets it points to are still there.
    m_marges.reset();
    m_composition->manuscrit.texte().removeObserver(m_revisions.get());
}

// This pointer and the two that follow lead into m_composition, which the editor owns: callers
// must not delete them or keep them beyond the editor's life.
Manuscrit *Editeur::manuscrit() const
{
    return &m_composition->manuscrit;
}

Paginateur *Editeur::paginateur() const
{
    return &m_composition->paginateur;
}

VueFeuilles *Editeur::feuilles() const
{
    return &m_composition->feuilles;
}

ZoneMarge *Editeur::margeEnCours() const
{
    return m_marges->margeEnCours();
}

// Runs for edits made after the load. The counts are brought up to date before documentModifie
// goes out, so its listeners read current figures.
void Editeur::apresModification()
{
    compterMots();
    compterRevisions();
    marquerModifie();
    // An edit may change the caret's paragraph without moving the caret (an undo, a redo):
    // what the bar and the settings show is read again in the update pass that follows the
    // edit, unless a caret move has read it since.
    m_etatPrevu = true;
}

void Editeur::editerMarge(int page, bool bas)
{
    // The request may open nothing; margeEnCours is then null and the state is left alone.
    m_marges->editerMarge(page, bas);
    // While it is open, the bar and the settings show the formatting of the header or footer.
    if (ZoneMarge *marge = m_marges->margeEnCours()) {
        m_dansMarge = true;
        if (TextViewGroup *g = marge->group())
            connect(g, &TextViewGroup::selectionChanged, this, [this] {
                m_dansMarge = true;
                actualiserEtat();
            });
        // destroyed is emitted while the zone is being torn down. Queuing the call lets that
        // finish, so the state is not read from a half-destroyed object.
        connect(marge, &QObject::destroyed, this, [this] { actualiserEtat(); }, Qt::QueuedConnection);
        actualiserEtat();
    }
}

PageScrollView *Editeur::defilement() const
{
    return m_defilement.data();
}

void Editeur::setDefilement(PageScrollView *vue)
{
    if (m_defilement == vue)
        return;
    // Without this, a zoom ending in the former view would still place the sheets.
    if (m_defilement)
        disconnect(m_defilement, nullptr, this, nullptr);
    m_defilement = vue;
    // The sheets are placed again when an animated zoom ends.
    if (vue)
        connect(vue, &PageScrollView::magnificationAnimationFinished, this,
                [this] { m_composition->feuilles.placerFeuilles(); });
}

void Editeur::marquerModifie()
{
    emit documentModifie();
}

void Editeur::changerFormat(const FormatPage &format)
{
    // An unchanged format stops here, so confirming the same page setup opens no edit.
    if (format == m_composition->manuscrit.format())
        return;
    {
        // The inner block closes the named edit before the state is read again.
        Manuscrit::Edition etape(m_composition->manuscrit,
                                 QCoreApplication::translate("Localizable", "Mise en page"));
        m_composition->manuscrit.setFormat(format);
    }
    actualiserEtat();
}

void Editeur::changerZoom(double x)
{
    // The clamped zoom is kept even when no view is attached. The view is then given m_zoom rather
    // than x, so a request beyond ZoomMax animates to ZoomMax.
    setZoom(std::clamp(x, ZoomMin, ZoomMax));
    PageScrollView *vue = m_defilement;
    if (!vue)
        return;
    // Zooms about the centre of what is visible, with a duration of 0 when the system asks for
    // reduced motion.
    vue->animateMagnification(m_zoom, vue->visibleSceneCentre(), BramwelUI::Motion::reduceMotion() ? 0 : DureeZoom);
    m_composition->feuilles.placerFeuilles();
}

void Editeur::ajusterZoomLargeur()
{
    PageScrollView *vue = m_defilement;
    if (!vue)
        return;
    // Pages may have formats of their own, so the widest one counts: with a document 595 wide and
    // one page 842 wide, 842 is fitted, plus a gap on each side. changerZoom then clamps the
    // result.
    double largeur = m_composition->manuscrit.format().taille.width();
    for (const VuePage *page : m_composition->feuilles.pages())
        largeur = std::max(largeur, page->format.taille.width());
    changerZoom(vue->magnificationToFitWidth(largeur + 2 * VueFeuilles::EcartPages));
}

void Editeur::compterMots()
{
    // Both figures come from a single call, so they describe the same state of the text.
    const ComptageTexte::Comptes c = m_comptage->comptes();
    setMots(c.mots);
    setCaracteres(c.caracteres);
}

DocumentTexte Editeur::documentTexte() const
{
    // The snapshot comes from the manuscript; what the editor set aside at construction is put
    // back on it, so that it leaves with the document.
    DocumentTexte d = m_composition->manuscrit.instantane();
    d.conserve = m_conserve; // immutable, shared
    d.polices = m_polices;
    return d;
}

// ---- ZoneTexteDelegue ---------------------------------------------------------------------------------

bool Editeur::typographieFrancaise() const
{
    // Read from the settings at each call, as are the two below, so a changed preference applies
    // without telling the editor.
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

// Each line defines one setter: Gras, gras, bool gives setGras(bool), which hands m_gras and
// grasChanged to Observable::affecter. A type containing a bare comma would be split into two
// macro arguments.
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
    // Written out apart from the macro because this property is also saved to the defaults, where
    // the constructor reads it for the next editor.
    Observable::affecter(this, m_regleVisible, v, &Editeur::regleVisibleChanged);
    Reglages::ecrireRegleVisible(m_defaults, v);
}
