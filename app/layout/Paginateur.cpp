#include "app/layout/Paginateur.h"

#include "Word/modele/AttributsVL.h"
#include "Word/polices/Polices.h"
#include "Word/polices/Symboles.h"
#include "app/layout/CouleursMarques.h"
#include "app/layout/VueFeuilles.h"
#include "app/layout/VueObjet.h"
#include "app/layout/VuePage.h"
#include "app/layout/ZoneTexte.h"
#include "platform/layout/Fonts.h"
#include "platform/layout/TextContainer.h"
#include "platform/ui/PageScrollView.h"
#include "platform/ui/UndoManager.h"

#include <QDesktopServices>
#include <QGuiApplication>
#include <QSet>
#include <QThread>
#include <QTimer>
#include <QUrl>
#include <cmath>

namespace {

constexpr char16_t SautColonne = 0x000B;
constexpr char16_t SautPage = 0x000C;
constexpr char16_t SautSection = 0x001D;
// A line taller than its fonts ask by this much or more (a picture) keeps its height.
constexpr double ExcesLigneGarde = 40;
// Pictures take at most this share of the column height.
constexpr double PartHauteurImage = 0.95;

bool estSautDeConteneur(QChar c)
{
    return c == QChar(SautColonne) || c == QChar(SautPage) || c == QChar(SautSection);
}

bool lienOuvrable(const QUrl &url)
{
    const QString s = url.scheme().toLower();
    return url.isValid() && (s == QLatin1String("http") || s == QLatin1String("https") || s == QLatin1String("mailto"));
}

PageScrollView *vueDefilement(QGraphicsScene *scene)
{
    if (!scene)
        return nullptr;
    for (QGraphicsView *v : scene->views())
        if (auto *p = qobject_cast<PageScrollView *>(v))
            return p;
    return nullptr;
}

}  // namespace

Paginateur::Paginateur(QObject *parent)
    : QObject(parent), m_vueFeuilles(std::make_unique<VueFeuilles>()), m_annulationPropre(std::make_unique<UndoManager>())
{
    m_texte.addLayoutManager(&m_mise);
    m_texte.addObserver(&m_sauts);
    m_texte.addObserver(&m_marques);
    m_texte.setDelegate(this);
    m_mise.setDelegate(this);
    ajouterPage();
}

Paginateur::~Paginateur()
{
    m_mise.setDelegate(nullptr);
    m_texte.setDelegate(nullptr);
    // The undo steps of the zones target the layout manager, which goes now.
    if (UndoManager *u = annulationDocument())
        u->removeAllActions(&m_mise);
    for (const QPointer<VueObjet> &v : std::as_const(m_vuesObjets))
        delete v.data();
    m_vuesObjets.clear();
    // Zones before the containers they show, sheets with them.
    viderFeuilles();
    m_texte.removeLayoutManager(&m_mise);
}

// ---- model setters ------------------------------------------------------------------------------

void Paginateur::setFormat(const FormatPage &f)
{
    if (f == m_format)
        return;
    m_format = f;
    reconstruire();
}

void Paginateur::setColonnes(int n)
{
    if (n == m_colonnes)
        return;
    m_colonnes = n;
    reconstruire();
}

void Paginateur::setEcartColonnes(double e)
{
    if (!std::isfinite(e) || e == m_ecartColonnes)
        return;
    m_ecartColonnes = e;
    reconstruire();
}

void Paginateur::setSeparateurColonnes(bool s)
{
    if (s == m_separateurColonnes)
        return;
    m_separateurColonnes = s;
    planifierReflow();
}

void Paginateur::setEntete(const std::optional<AttributedString> &t)
{
    m_entete = t;
    placerPages();
    redessinerPages(false);
}

void Paginateur::setPied(const std::optional<AttributedString> &t)
{
    m_pied = t;
    placerPages();
    redessinerPages(false);
}

void Paginateur::setEntetePremiere(const std::optional<AttributedString> &t)
{
    m_entetePremiere = t;
    placerPages();
    redessinerPages(true);
}

void Paginateur::setPiedPremiere(const std::optional<AttributedString> &t)
{
    m_piedPremiere = t;
    placerPages();
    redessinerPages(true);
}

void Paginateur::redessinerPages(bool premiereSeulement)
{
    for (int i = 0; i < m_pages.size(); ++i) {
        if (premiereSeulement && i > 0)
            break;
        m_pages[i]->update();
    }
}

void Paginateur::setDelegueZones(QObject *delegue)
{
    m_delegueZones = delegue;
    for (ZoneTexte *z : std::as_const(m_zones))
        z->setDelegueZone(delegue);
}

UndoManager *Paginateur::annulationDocument() const
{
    return m_annulationDocument ? m_annulationDocument.data() : m_annulationPropre.get();
}

void Paginateur::setAnnulationDocument(UndoManager *undo)
{
    m_annulationDocument = undo;
}

void Paginateur::setRegleVisible(bool visible)
{
    m_regleVisible = visible;
    for (ZoneTexte *z : std::as_const(m_zones))
        z->setRegleVisible(visible);
}

void Paginateur::charger(const DocumentTexte &d)
{
    notes = d.notes;
    commentaires = d.commentaires;
    m_entete = d.entete;
    m_pied = d.pied;
    premierePageDifferente = d.premierePageDifferente;
    placerPages();
    redessinerPages(false);
    setEntetePremiere(d.entetePremiere);
    setPiedPremiere(d.piedPremiere);
    styles = d.styles;
    objets.clear();
    setColonnes(std::clamp(d.colonnes, 1, 3));
    setEcartColonnes(d.ecartColonnes);
    setSeparateurColonnes(d.separateurColonnes);
    setFormat(d.format);
    m_texte.setAttributedString(d.corps);
    objets = d.objets;
    // Loading is not undoable.
    if (UndoManager *u = annulationDocument())
        u->removeAllActions();
    reconstruire();
    rafraichirMarques(m_texte.fullRange());
}

// ---- geometry -----------------------------------------------------------------------------------

QSizeF Paginateur::tailleColonne() const
{
    const int n = colonnesEffectives();
    const double W = m_format.taille.width();
    const auto &m = m_format.marges;
    const double w = std::max((W - m.left - m.right - (n - 1) * m_ecartColonnes) / n, LargeurColonneMin);
    return QSizeF(w, hauteurTexte());
}

double Paginateur::hauteurTexte() const
{
    const auto &m = m_format.marges;
    return std::max(m_format.taille.height() - m.top - m.bottom, HauteurColonneMin);
}

double Paginateur::hautTexte() const
{
    // Margins that leave no room still give a text area of the minimum height on the sheet.
    const double H = m_format.taille.height();
    return std::clamp(m_format.marges.top, 0.0, std::max(H - hauteurTexte(), 0.0));
}

QRectF Paginateur::cadreColonne(int k) const
{
    const QSizeF t = tailleColonne();
    return QRectF(m_format.marges.left + k * (t.width() + m_ecartColonnes), hautTexte(), t.width(), t.height());
}

std::shared_ptr<TextContainer> Paginateur::nouveauConteneur() const
{
    auto c = std::make_shared<TextContainer>(tailleColonne());
    c->setLineFragmentPadding(0);
    return c;
}

// ---- sheets -------------------------------------------------------------------------------------

VuePage *Paginateur::nouvelleFeuille()
{
    auto *page = new VuePage(m_format);
    QPointer<Paginateur> moi(this);
    page->surDoubleClicMarge = [moi](VuePage *feuille, bool bas) {
        if (!moi)
            return;
        const int i = moi->m_pages.indexOf(feuille);
        if (i >= 0 && moi->surDoubleClicMarge)
            moi->surDoubleClicMarge(i, bas);
    };
    page->surDoubleClicNotes = [moi](VuePage *) {
        if (moi && moi->surDoubleClicNotes)
            moi->surDoubleClicNotes();
    };
    page->surClicPastille = [moi](int id) {
        if (moi && moi->surClicPastille)
            moi->surClicPastille(id);
    };
    return page;
}

ZoneTexte *Paginateur::nouvelleZone(std::shared_ptr<TextContainer> conteneur, VuePage *feuille, QPointF position)
{
    auto *zone = new ZoneTexte(&m_vues, std::move(conteneur), feuille);
    zone->setPos(position);
    zone->setRegleVisible(m_regleVisible);
    zone->setDelegueZone(m_delegueZones.data());
    zone->setDelegate(this);
    zone->setPaginateur(this);
    m_zones.append(zone);
    return zone;
}

void Paginateur::ajouterPage()
{
    VuePage *page = nouvelleFeuille();
    const int n = colonnesEffectives();
    for (int k = 0; k < n; ++k)
        nouvelleZone(m_mise.addTextContainer(nouveauConteneur()), page, cadreColonne(k).topLeft());
    m_vueFeuilles->addItem(page);
    m_pages.append(page);
}

void Paginateur::viderFeuilles()
{
    while (m_mise.containerCount() > 0)
        m_mise.removeTextContainerAt(0);
    // Zones before the containers they show; the sheets take their zones with them.
    for (const auto &[conteneur, zone] : std::as_const(m_zonesLibres))
        delete zone;
    m_zonesLibres.clear();
    for (VuePage *p : std::as_const(m_pages)) {
        detacherVuesObjets(p, true);
        delete p;
    }
    m_vuesObjets.clear();
    m_notesReglees.clear();
    m_notesAJour.clear();
    m_pages.clear();
    m_zones.clear();
}

void Paginateur::supprimerDernierePage()
{
    if (m_pages.size() < 2)
        return;
    const int n = colonnesEffectives();
    for (int k = 0; k < n && !m_zones.isEmpty(); ++k) {
        const int i = m_mise.containerCount() - 1;
        ZoneTexte *derniere = m_zones.takeLast();
        if (derniere->isFirstResponder() && !m_zones.isEmpty())
            m_zones.last()->makeFirstResponder();
        if (i >= 0)
            m_mise.removeTextContainerAt(i);
        delete derniere;
    }
    VuePage *page = m_pages.takeLast();
    detacherVuesObjets(page, false);
    delete page;
}

void Paginateur::ajusterPages()
{
    const int n = colonnesEffectives();
    // Growing.
    int e = -1;
    for (;;) {
        if (m_pages.size() > PagesMax)
            break;
        if (m_mise.containerCount() == 0)
            break;
        TextContainer *dernier = m_mise.textContainer(m_mise.containerCount() - 1);
        m_mise.ensureLayoutForTextContainer(dernier);
        const int glyphes = m_mise.numberOfGlyphs();
        const bool deborde = glyphes > 0 && m_mise.textContainerForGlyphAtIndex(glyphes - 1) == nullptr;
        const bool finParLigne = m_texte.length() > 0 && m_texte.characterAt(m_texte.length() - 1) == QChar(u'\n');
        if (!(finParLigne && m_mise.extraLineFragmentTextContainer() == nullptr) && !deborde)
            break;
        const Range r = m_mise.glyphRangeForTextContainer(dernier);
        const int fin = r.location + r.length;
        if (fin > e || r.length > 0) {
            ajouterPage();
            e = std::max(e, fin);
        } else {
            break;
        }
    }
    // Shrinking.
    while (m_pages.size() >= 2) {
        const int total = m_mise.containerCount();
        bool vides = total >= n;
        TextContainer *extra = m_mise.extraLineFragmentTextContainer();
        for (int i = total - n; vides && i < total; ++i) {
            TextContainer *c = m_mise.textContainer(i);
            if (m_mise.glyphRangeForTextContainer(c).length > 0 || c == extra)
                vides = false;
        }
        if (!vides)
            break;
        supprimerDernierePage();
    }
}

void Paginateur::reconstruire()
{
    reconstruire(true);
}

void Paginateur::reconstruire(bool avecReflow)
{
    bool focus = false;
    for (ZoneTexte *z : std::as_const(m_zones))
        focus = focus || z->isFirstResponder();
    std::optional<Range> selection;
    if (!m_zones.isEmpty())
        selection = m_zones.first()->selectedRange();

    viderFeuilles();
    ajouterPage();
    if (avecReflow)
        reflow();

    if (focus && !m_zones.isEmpty()) {
        m_zones.first()->makeFirstResponder();
        if (selection && selection->location + selection->length <= m_texte.length())
            m_zones.first()->setSelectedRange(*selection);
    }
}

void Paginateur::reflow()
{
    Q_ASSERT(QThread::currentThread() == thread());
    if (m_enReflow) {
        planifierReflow();
        return;
    }
    m_enReflow = true;
    m_reflowPrevu = false;
    if (m_sauts.contient(SautSection)) {
        m_notesAJour.clear();
        paginerSections();
    } else {
        if (m_modeSections)
            quitterModeSections();
        for (int passe = 0; passe < PassesMax; ++passe) {
            ajusterPages();
            const bool notesChangees = ajusterNotes();
            const bool habillagesChanges = appliquerHabillages();
            if (!notesChangees && !habillagesChanges)
                break;
        }
    }
    placerPages();
    placerObjets();
    placerPastilles();
    m_enReflow = false;
    emit pagesChangees();
    if (apresReflow)
        apresReflow();
}

void Paginateur::planifierReflow()
{
    if (m_reflowPrevu)
        return;
    m_reflowPrevu = true;
    QPointer<Paginateur> moi(this);
    QTimer::singleShot(0, this, [moi] {
        if (moi && moi->m_reflowPrevu)
            moi->reflow();
    });
}

void Paginateur::placerPages()
{
    const double W = m_format.taille.width();
    PageScrollView *vue = vueDefilement(m_vueFeuilles.get());
    const double A = vue ? vue->viewport()->width() / std::max(vue->scale(), 0.01) : W;
    const double D = std::max(A, W + 2 * EcartPages);
    const Placement placement{D, m_format, premierePageDifferente, m_entete, m_pied, m_entetePremiere, m_piedPremiere};
    // Other headers, footers or widths: every sheet; otherwise only a sheet out of place or
    // numbered otherwise (a new one, or every one when the count changed).
    const bool toutes = !(placement == m_placement);
    double y = EcartPages;
    const int total = m_pages.size();
    for (int i = 0; i < total; ++i) {
        VuePage *p = m_pages[i];
        const QPointF position(std::round((D - p->format.taille.width()) * 0.5), y);
        y += p->format.taille.height() + EcartPages;
        if (!toutes && p->numero == i + 1 && p->total == total && p->pos() == position)
            continue;
        ++m_travail.feuillesPlacees;
        p->numero = i + 1;
        p->total = total;
        const bool premiere = i == 0 && premierePageDifferente;
        p->entete = premiere ? m_entetePremiere : m_entete;
        p->pied = premiere ? m_piedPremiere : m_pied;
        p->setPos(position);
        p->update();
    }
    m_placement = placement;
    // From the scene's origin, so that the gaps left of and above the first sheet show (the
    // scene's own guess, the sheets' bounds, would start at the first sheet).
    m_vueFeuilles->setSceneRect(QRectF(0, 0, D, y));
    if (vue && vue->isRulerVisible() && !m_pages.isEmpty())
        vue->setRulerOrigin(m_pages.first()->x() + m_format.marges.left);
}

// ---- queries ------------------------------------------------------------------------------------

ZoneTexte *Paginateur::zoneDuCaractere(int index)
{
    if (m_mise.numberOfGlyphs() == 0)
        return m_zones.isEmpty() ? nullptr : m_zones.first();
    const int i = std::clamp(index, 0, m_texte.length() - 1);
    TextContainer *c = m_mise.textContainerForGlyphAtIndex(i);
    if (!c)
        return m_zones.isEmpty() ? nullptr : m_zones.last();
    const int k = m_mise.indexOfTextContainer(c);
    return k >= 0 && k < m_zones.size() ? m_zones[k] : nullptr;
}

int Paginateur::pageDuCaractere(int index)
{
    ZoneTexte *z = zoneDuCaractere(index);
    if (!z)
        return 0;
    return std::max(0, int(m_pages.indexOf(static_cast<VuePage *>(z->parentObject()))));
}

std::optional<int> Paginateur::conteneurDuCaractere(int index)
{
    if (index < 0 || index >= m_texte.length())
        return std::nullopt;
    const int k = m_mise.containerIndexForCharacter(index);
    return k >= 0 ? std::optional<int>(k) : std::nullopt;
}

std::optional<int> Paginateur::pageDeVue(const QGraphicsItem *vue) const
{
    if (!vue)
        return std::nullopt;
    for (int i = 0; i < m_pages.size(); ++i)
        if (vue->parentItem() == m_pages[i])
            return i;
    return std::nullopt;
}

// ---- comment marks ------------------------------------------------------------------------------

void Paginateur::placerPastilles()
{
    // No comment mark in the text: every sheet is already without pastilles (new sheets start
    // without, and the placing that found none cleared the others).
    if (m_marques.vide() && !m_marquesCommentaire)
        return;
    QHash<int, QList<VuePage::Pastille>> parPage;
    QSet<qint64> vus;
    // The sheet of each column's view, looked up once for all the comments.
    QHash<const QGraphicsItem *, int> pages;
    pages.reserve(m_pages.size());
    for (int i = 0; i < m_pages.size(); ++i)
        pages.insert(m_pages[i], i);
    // Each comment's pastille is at the first character of its first passage.
    for (const ReperesAttribut::Debut &d : m_marques.debuts()) {
        if (vus.contains(d.valeur))
            continue;
        if (auto c = commentaires.constFind(int(d.valeur)); c != commentaires.constEnd() && c->resolu)
            continue;
        vus.insert(d.valeur);
        ZoneTexte *zone = zoneDuCaractere(d.position);
        if (!zone)
            continue;
        const auto page = pages.constFind(zone->parentItem());
        if (page == pages.constEnd())
            continue;
        const double y = zone->pos().y() + m_mise.lineFragmentRectForGlyphAtIndex(d.position).top() + 2;
        parPage[*page].append({int(d.valeur), y});
    }
    for (int i = 0; i < m_pages.size(); ++i) {
        const QList<VuePage::Pastille> nouvelles = parPage.value(i);
        VuePage *p = m_pages[i];
        bool pareil = nouvelles.size() == p->pastilles.size();
        for (int k = 0; pareil && k < nouvelles.size(); ++k)
            pareil = nouvelles[k].id == p->pastilles[k].id && nouvelles[k].y == p->pastilles[k].y;
        if (!pareil) {
            p->pastilles = nouvelles;
            p->update();
        }
    }
    m_marquesCommentaire = !m_marques.vide();
}

void Paginateur::rafraichirMarques(Range plage, bool pastilles)
{
    if (pastilles)
        placerPastilles();
    const int n = m_texte.length();
    if (n == 0)
        return;
    const int debut = std::clamp(plage.location, 0, n - 1);
    const int longueur = std::clamp(plage.length, 0, n - debut);
    const Range r = m_texte.paragraphRange(Range(debut, longueur));
    for (const AttributeKey &k : {Attr::ForegroundColor, Attr::UnderlineStyle, Attr::StrikethroughStyle,
                                  Attr::BackgroundColor})
        m_mise.removeTemporaryAttribute(k, r);
    m_texte.enumerateAttributes(r, 0, [&](const Attributes &a, Range run, bool &) { marquerPlage(a, run); });
}

void Paginateur::marquerPlage(const Attributes &a, Range run)
{
    if (a.contains(AttributsVL::suppression())) {
        m_mise.addTemporaryAttributes({{Attr::ForegroundColor, CouleursMarques::suppression()},
                                       {Attr::StrikethroughStyle, Underline::Single}}, run);
    } else if (a.contains(AttributsVL::insertion())) {
        m_mise.addTemporaryAttributes({{Attr::ForegroundColor, CouleursMarques::insertion()},
                                       {Attr::UnderlineStyle, Underline::Single}}, run);
    }
    const AttributeValue c = a.value(AttributsVL::commentaire());
    if (c.isInt()) {
        const int id = int(c.toInt());
        auto it = commentaires.constFind(id);
        if (it == commentaires.constEnd() || !it->resolu)
            m_mise.addTemporaryAttribute(Attr::BackgroundColor,
                                         commentaireActif == id ? CouleursMarques::commentaireActif()
                                                                : CouleursMarques::commentaire(),
                                         run);
    }
}

// ---- layout delegate ----------------------------------------------------------------------------

ControlCharacterAction Paginateur::layoutManagerShouldUseAction(LayoutManager *lm, ControlCharacterAction proposed,
                                                                int index)
{
    TextStorage *s = lm ? lm->textStorage() : nullptr;
    if (!s || index < 0 || index >= s->length())
        return proposed;
    return estSautDeConteneur(s->characterAt(index)) ? ControlCharacterAction::ContainerBreak : proposed;
}

bool Paginateur::layoutManagerShouldSetLineFragmentRect(LayoutManager *lm, QRectF &lineRect, QRectF &usedRect,
                                                        double &baselineOffset, TextContainer *, Range glyphs)
{
    TextStorage *s = lm ? lm->textStorage() : nullptr;
    if (!s || glyphs.length <= 0)
        return false;
    const Range r = lm->characterRangeForGlyphRange(glyphs);
    if (r.length <= 0 || r.location < 0 || r.location + r.length > s->length())
        return false;
    const AttributeValue ps = s->attribute(Attr::ParagraphStyle, r.location);
    double multiple = 1;
    if (ps.isParagraphStyle()) {
        const ParagraphStyle style = ps.paragraphStyle();
        if (style.minimumLineHeight > 0 || style.maximumLineHeight > 0)
            return false;
        if (style.lineHeightMultiple > 0)
            multiple = style.lineHeightMultiple;
    }
    double A = 0, D = 0, G = 0;
    s->enumerateAttribute(Attr::Font, r, 0, [&](const AttributeValue &v, Range, bool &) {
        if (!v.isFont())
            return;
        const FontDescriptor f = v.font();
        double a, d, g;
        if (Symboles::estPoliceDeSecours(f)) {
            const Symboles::Metriques m = Symboles::metriquesDeSecours(f);
            a = m.ascent, d = m.descent, g = m.leading;
        } else {
            const Fonts::LineMetrics m = Fonts::lineMetrics(f);
            a = m.ascent, d = m.descent, g = m.leading;
        }
        A = std::max(A, a), D = std::max(D, d), G = std::max(G, g);
    });
    if (A <= 0)
        return false;
    const double N = multiple * (A + D + G);
    const double X = usedRect.height() - N;
    double b = (usedRect.top() - lineRect.top()) + A + (multiple - 1) * (A + D + G);
    b = std::min(b, baselineOffset);
    if (X < ExcesLigneGarde && (b < baselineOffset - 0.01 || X > 0.01)) {
        if (X > 0.01) {
            lineRect.setHeight(lineRect.height() - X);
            usedRect.setHeight(N);
        }
        baselineOffset = b;
        return true;
    }
    return false;
}

void Paginateur::layoutManagerDidCompleteLayoutForTextContainer(LayoutManager *, TextContainer *c, bool atEnd)
{
    // The reflow under way is what the layout it causes would ask for: its own resizings
    // (footnote areas going back and forth) must not queue the next one.
    if (m_enConstruction || m_enReflow)
        return;
    if (!c) {
        planifierReflow();
        return;
    }
    const int n = m_mise.containerCount();
    const bool dernier = n > 0 && m_mise.textContainer(n - 1) == c;
    if (dernier ? !atEnd : atEnd)
        planifierReflow();
}

// ---- text storage delegate ----------------------------------------------------------------------

TextAttachmentPtr Paginateur::ajusterPieceJointe(const TextAttachmentPtr &piece, QSizeF colonne)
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
    auto copie = std::make_shared<TextAttachment>(*piece);
    copie->bounds = QSizeF(std::round(w * echelle), std::round(h * echelle));
    return copie;
}

void Paginateur::textStorageDidProcessEditing(TextStorage *s, unsigned mask, Range r, int delta)
{
    Q_ASSERT(QThread::currentThread() == thread());
    const bool dedans = r.length > 0 && r.location >= 0 && r.location + r.length <= s->length();
    if (mask != 0 && dedans) {
        // Pictures larger than a column are brought down to it.
        const QSizeF colonne = tailleColonne();
        QList<QPair<Range, TextAttachmentPtr>> remplacements;
        s->enumerateAttribute(Attr::Attachment, r, 0, [&](const AttributeValue &v, Range run, bool &) {
            if (!v.isAttachment())
                return;
            const TextAttachmentPtr avant = v.attachment();
            const TextAttachmentPtr apres = ajusterPieceJointe(avant, colonne);
            if (apres != avant)
                remplacements.append({run, apres});
        });
        for (const auto &[run, piece] : remplacements)
            s->addAttribute(Attr::Attachment, piece, run);
        // Card suits typed in a text face get the symbol attributes of the body face.
        const QString t = s->substring(r);
        for (int i = r.location; i < r.location + int(t.size()); ++i) {
            const char16_t c = t.at(i - r.location).unicode();
            if (c < 0x2660 || c > 0x2667)
                continue;
            const AttributeValue f = s->attribute(Attr::Font, i);
            if (!f.isFont() || Symboles::estPoliceDeSecours(f.font()))
                continue;
            s->addAttributes(Symboles::attributs(QString(QChar(c)), Polices::calibriEquivalente(f.font())), Range(i, 1));
        }
    }
    apresEdition(mask, delta, r);
}

void Paginateur::apresEdition(unsigned mask, int delta, Range r)
{
    if (mask & MutableAttributedString::EditedCharacters) {
        if (delta != 0) {
            for (ObjetFlottant &o : objets) {
                if (o.ancre < r.location)
                    continue;
                o.ancre = o.ancre < r.location + r.length - delta ? r.location : o.ancre + delta;
            }
        }
        planifierReflow();
    }
    if (!silencieux) {
        if (apresModification)
            apresModification(r);
        // After a change of characters the reflow it queued places the pastilles again.
        const bool pastilles = !(mask & MutableAttributedString::EditedCharacters);
        QPointer<Paginateur> moi(this);
        QTimer::singleShot(0, this, [moi, r, pastilles] {
            if (moi)
                moi->rafraichirMarques(r, pastilles);
        });
    }
}

// ---- text view delegate -------------------------------------------------------------------------

UndoManager *Paginateur::undoManagerForTextView(TextView *)
{
    return annulationDocument();
}

bool Paginateur::textViewClickedOnLink(TextView *, const AttributeValue &lien, int)
{
    ouvrirLien(lien, QGuiApplication::keyboardModifiers());
    return true;
}

bool Paginateur::ouvrirLien(const AttributeValue &lien, Qt::KeyboardModifiers modificateurs)
{
    if (!(modificateurs & Qt::ControlModifier))
        return false;
    const QUrl url = lien.isUrl() ? lien.toUrl() : QUrl(lien.toString().trimmed(), QUrl::StrictMode);
    if (!lienOuvrable(url))
        return false;
    return QDesktopServices::openUrl(url);
}
