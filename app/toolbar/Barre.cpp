/*
 * Builds the formatting bar, decides which contextual menus show, and lays its controls out in
 * one, two or four rows. Each arrangement is described once, by rangees, as rows of controls with
 * gaps; tailleNaturelle measures that description and agencer turns it into positions, wrapping
 * rows that are too wide. Changes in the editor's selection go through actualiserContextuels,
 * which updates the hidden states first and then has the bar arranged again. The controls and
 * separators must all exist before the first measurement, which the constructor makes at its end.
 */
#include "app/toolbar/Barre.h"

#include "app/toolbar/BoutonsGISB.h"
#include "app/toolbar/BoutonsListes.h"
#include "app/toolbar/Bulle.h"
#include "app/toolbar/Apparition.h"
#include "app/toolbar/ChoixImage.h"
#include "app/toolbar/Commandes.h"
#include "app/toolbar/ContenuRetouches.h"
#include "app/toolbar/GrillePastilles.h"
#include "app/toolbar/MenuStyle.h"
#include "app/toolbar/ReglagesTableau.h"

#include "app/editor/Editeur.h"
#include "app/editor/Reglages.h"
#include "app/editor/Tableaux.h"
#include "app/layout/ZoneTexte.h"

#include "kit/BramwelUI/ButtonStyles.h"
#include "kit/BramwelUI/Hints.h"
#include "kit/BramwelUI/KitColor.h"
#include "kit/BramwelZephane/Zephane.h"

#include <QCoreApplication>
#include <QFileDialog>
#include <QMenu>
#include <QPainter>

namespace {

QString texte(const char *francais)
{
    // Qt returns the French source text itself when no translation is found.
    return QCoreApplication::translate("Barre", francais);
}

// The vertical line between two groups, 18 points high.
class Separateur : public QWidget {
public:
    using QWidget::QWidget;
    QSize sizeHint() const override { return QSize(1, 18); }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        p.fillRect(rect(), BramwelUI::Color::separator().resolve(BramwelUI::Appearance::isDark(this)));
    }
};

void indice(QWidget *w, const char *titre, const char *detail)
{
    BramwelUI::hint(w, texte(titre), texte(detail));
}

} // namespace

// One place of a row: a control, or the flexible space that pushes what follows to the right.
struct Barre::Element {
    QWidget *widget = nullptr;   // none: the flexible space
    int espacementAvant = 0;     // space before it when something visible precedes it

    bool separateur = false;     // shown or hidden by the arrangement itself

    // Separators count even while hidden, because agencer decides about them after measuring;
    // otherwise one left out once would never return. Controls are tested with isHidden, not
    // isVisible, so the measurement also works before the window is shown.
    bool visible() const { return !widget || separateur || !widget->isHidden(); }
};

const QList<double> &Barre::largeursImage()
{
    static const QList<double> liste{0.25, 0.5, 0.75, 1.0};
    return liste;
}

// The editor must not be null, since its commands are looked up by reference below. Without a
// Reglages of its own, the bar uses the shared one.
Barre::Barre(Editeur *editeur, QWidget *parent, Reglages *reglages)
    : BarreAdaptable(3, parent), m_editeur(editeur), m_reglages(reglages ? reglages : &Reglages::partages())
{
    setObjectName(QStringLiteral("barre"));

    m_style = new MenuStyle(editeur, false, this);
    m_police = new MenuPolice(editeur, false, this);
    m_taille = new MenuTaille(editeur, this);
    m_gisb = new BoutonsGISB(editeur, this);
    m_couleur = new BoutonCouleurTexte(editeur, this);
    m_alignement = new BoutonsAlignement(editeur, this);
    m_interligne = new MenuInterligne(editeur, this);
    m_listes = new BoutonsListes(editeur, this);
    for (QWidget *&s : m_separateurs)
        s = new Separateur(this);

    // The menu functions outlive this constructor, so they hold a guarded pointer and add nothing
    // once the editor is gone.
    QPointer<Editeur> e(editeur);
    m_inserer = new BoutonMenu(texte("Insérer"), [this, e](QMenu &menu) {
        if (!e)
            return;
        // The pickers open once the menu has closed.
        ContenuInserer::remplir(
            menu, e, [this] { QMetaObject::invokeMethod(this, [this] { ouvrirChoixImage(false); }, Qt::QueuedConnection); },
            [this] { QMetaObject::invokeMethod(this, [this] { ouvrirChoixImage(true); }, Qt::QueuedConnection); });
    }, BramwelUI::PillButtonStyle::ghost(), this);
    m_inserer->setObjectName(QStringLiteral("menuInserer"));
    m_inserer->setSymbol(QStringLiteral("plus.square"));
    indice(m_inserer, "Insérer", "Image, zone de texte, forme, bloc, tableau, lien, note, commentaire, en-tête et pied de page.");

    m_tableau = new BoutonMenu(texte("Tableau"), [this, e](QMenu &menu) {
        if (!e)
            return;
        ContenuTableauCourant::remplir(menu, e);
        menu.addSeparator();
        QAction *fond = menu.addAction(texte("Fond des cases…"));
        // After the menu has closed, so that the popover is not taken down with it.
        connect(fond, &QAction::triggered, this, &Barre::ouvrirFondCases, Qt::QueuedConnection);
    }, BramwelUI::PillButtonStyle::soft(), this);
    m_tableau->setObjectName(QStringLiteral("menuTableau"));
    indice(m_tableau, "Tableau",
           "Lignes, colonnes, fusion des cases, fond. Glissez le bord d'une case pour changer la largeur d'une colonne.");

    m_image = new BoutonMenu(texte("Image"), [e](QMenu &menu) {
        if (!e)
            return;
        for (double f : largeursImage()) {
            QAction *a = menu.addAction(texte("%1 % de la largeur").arg(std::lround(f * 100)));
            // With the editor as context, Qt drops the connection when the editor is destroyed, so
            // the captured pointer is not used after that.
            connect(a, &QAction::triggered, e, [e, f] { e->redimensionnerImage(f); });
        }
        menu.addSeparator();
        ContenuRetouches::remplir(menu, e);
        menu.addSeparator();
        QAction *flottante = menu.addAction(texte("Déplacer librement sur la page"));
        connect(flottante, &QAction::triggered, e, [e] { e->rendreImageFlottante(); });
    }, BramwelUI::PillButtonStyle::soft(), this);
    m_image->setObjectName(QStringLiteral("menuImage"));
    indice(m_image, "Image", "Taille de l'image sélectionnée, par rapport à la largeur du texte ; amélioration, fond enlevé.");

    auto *miseEnPage = new BramwelUI::IconButton(QStringLiteral("doc.text"), texte("Mise en page"),
                                                 BramwelUI::IconButtonStyle::standard(), this);
    miseEnPage->setObjectName(QStringLiteral("miseEnPage"));
    indice(miseEnPage, "Mise en page", "Format du papier (A4, Lettre, A5), orientation et marges.");
    lierAction(miseEnPage, Commandes::de(*editeur).action(Commande::miseEnPage));
    m_miseEnPage = miseEnPage;

    auto *colonne = new BramwelUI::IconButton(QStringLiteral("sidebar.right"), texte("Colonne de réglages"),
                                              BramwelUI::IconButtonStyle::standard(), this);
    colonne->setObjectName(QStringLiteral("colonneReglages"));
    indice(colonne, "Colonne de réglages",
           "Passe à la disposition avec grandes icônes en haut et réglages à droite.");
    // The click only writes the setting; the bar does not change its own arrangement here.
    connect(colonne, &QAbstractButton::clicked, this, [this] { m_reglages->setDisposition(DispositionInterface::colonne); });
    m_colonne = colonne;

    m_zoom = new BoutonsZoom(editeur, this);

    for (auto signal : {&Editeur::dansTableauChanged, &Editeur::imageSelectionneeChanged, &Editeur::objetSelectionneChanged})
        connect(editeur, signal, this, &Barre::actualiserContextuels);
    actualiserContextuels();
    // With false, agencer moves nothing and only returns the height that the arrangement chosen
    // for the preferred width needs.
    setFixedHeight(agencer(dispositionPour(sizeHint().width()), sizeHint().width(), false));
}

Barre::~Barre() = default;

// Takes ownership of the menu and deletes the one before it, so the argument must not be the menu
// already in place. Null just removes the current one.
void Barre::placerMenuRevision(QWidget *menu)
{
    delete m_revision;
    m_revision = menu;
    if (menu) {
        menu->setParent(this);
        // Changing the parent hides a widget, so it must be shown again explicitly.
        menu->show();
    }
    updateGeometry();
    placer();
}

// Same ownership rule as placerMenuRevision, but the menu is not shown here: whether it appears
// depends on an object being selected.
void Barre::placerMenuObjet(QWidget *menu)
{
    delete m_objet;
    m_objet = menu;
    if (menu)
        menu->setParent(this);
    actualiserContextuels();
}

void Barre::actualiserContextuels()
{
    if (!m_editeur)
        return;
    // The hidden states change at once even when the drawing is animated, so the arrangement below
    // already measures the new set of controls.
    Apparition::basculer(m_tableau, m_editeur->dansTableau());
    Apparition::basculer(m_image, m_editeur->imageSelectionnee());
    if (m_objet)
        Apparition::basculer(m_objet, m_editeur->objetSelectionne().has_value());
    // The popover acts on the cells at the caret, so it closes when the caret leaves the table.
    if (!m_editeur->dansTableau() && m_fondCases)
        m_fondCases->close();
    // The natural widths changed: the arrangement is chosen again.
    updateGeometry();
    placer();
}

// Describes an arrangement without measuring or moving anything. The order of the lists is the
// order on screen, and hidden controls stay in the rows for the callers to filter. An element
// without a widget is the flexible space.
QList<QList<Barre::Element>> Barre::rangees(Disposition d) const
{
    using Rangee = QList<Element>;
    const auto estSeparateur = [this](QWidget *w) { return std::find(std::begin(m_separateurs), std::end(m_separateurs), w) != std::end(m_separateurs); };
    // The first widget present gets the gap "avant", the following ones "espacement". The style
    // group with gaps 8 and 0 thus yields 0, 8, 8.
    const auto groupe = [&](Rangee &r, std::initializer_list<QWidget *> ws, int espacement, int avant) {
        bool premier = true;
        for (QWidget *w : ws) {
            // The revision and object menus are null until placed. Skipping them here matters,
            // because an element with a null widget would be taken for a flexible space.
            if (!w)
                continue;
            r.append(Element{w, premier ? avant : espacement, estSeparateur(w)});
            premier = false;
        }
    };
    const auto style = [&](Rangee &r, int avant) { groupe(r, {m_style, m_police, m_taille}, 8, avant); };
    const auto caracteres = [&](Rangee &r, int avant) { groupe(r, {m_gisb, m_couleur}, 4, avant); };
    const auto paragraphe = [&](Rangee &r, int avant) {
        groupe(r, {m_alignement, m_interligne, m_separateurs[2], m_listes, m_separateurs[3], m_inserer, m_revision.data(),
                   m_objet.data(), m_tableau, m_image, m_miseEnPage, m_colonne},
               4, avant);
    };
    const auto ressortPuisZoom = [&](Rangee &r) {
        r.append(Element{nullptr, 8});
        r.append(Element{m_zoom, 8});
    };
    QList<Rangee> r;
    switch (d) {
    // The single row uses all four separators. Two rows leave out the second, and four rows keep
    // only the last two, inside the paragraph group; agencer hides those left out.
    case Disposition::uneRangee: {
        Rangee a;
        style(a, 0);
        a.append(Element{m_separateurs[0], 8, true});
        caracteres(a, 8);
        a.append(Element{m_separateurs[1], 8, true});
        paragraphe(a, 8);
        ressortPuisZoom(a);
        r = {a};
        break;
    }
    case Disposition::deuxRangees: {
        Rangee a, b;
        style(a, 0);
        ressortPuisZoom(a);
        caracteres(b, 0);
        b.append(Element{m_separateurs[0], 8, true});
        paragraphe(b, 8);
        r = {a, b};
        break;
    }
    case Disposition::quatreRangees: {
        Rangee a, b, c, dd;
        a.append(Element{m_style, 0});
        ressortPuisZoom(a);
        b.append(Element{m_police, 0});
        b.append(Element{m_taille, 8});
        caracteres(c, 0);
        paragraphe(dd, 0);
        r = {a, b, c, dd};
        break;
    }
    }
    return r;
}

// Size of the arrangement with no row wrapped: the widest row by the sum of the row heights, with
// row gaps and margins. It lets the arrangement be judged before anything is placed.
QSize Barre::tailleNaturelle(Disposition d) const
{
    int largeur = 0, hauteur = 0;
    const auto lignes = rangees(d);
    for (int i = 0; i < lignes.size(); ++i) {
        int l = 0, h = 0;
        bool premier = true;
        for (const Element &el : lignes[i]) {
            if (!el.visible())
                continue;
            // The gap belongs to the element after it and is dropped for the first visible one, so
            // a hidden control at the start of a row leaves no indent. The flexible space adds its
            // gap but no width.
            if (!premier)
                l += el.espacementAvant;
            premier = false;
            if (el.widget) {
                const QSize s = el.widget->sizeHint().expandedTo(el.widget->minimumSizeHint());
                l += s.width();
                h = std::max(h, s.height());
            }
        }
        largeur = std::max(largeur, l);
        hauteur += h + (i > 0 ? Interrangee : 0);
    }
    return QSize(largeur + 2 * MargeX, hauteur + 2 * MargeY);
}

QSize Barre::minimumSizeHint() const
{
    // The last arrangement at its natural width; narrower only when that is wider than a window
    // may be, the rows then wrapping down to the widest control.
    int large = 0;
    for (const auto &ligne : rangees(Disposition::quatreRangees))
        for (const Element &el : ligne)
            if (el.widget && el.visible())
                large = std::max(large, el.widget->sizeHint().width());
    const int naturelle = tailleNaturelle(Disposition::quatreRangees).width();
    // The floor covers the widest visible control with its margins, and never falls below
    // LargeurMinimale. The outer minimum stops that floor from asking for more than the natural
    // width.
    const int largeur = std::min(naturelle, std::max(large + 2 * MargeX, LargeurMinimale));
    return QSize(largeur, height());
}

// Computes the place of each visible control for a bar of the given width and returns the height
// needed. Widgets are touched only when appliquer is true, so the same code serves for measuring
// and for placing and the two cannot disagree.
int Barre::agencer(Disposition d, int largeur, bool appliquer) const
{
    const auto lignes = rangees(d);
    const int droite = largeur - MargeX;
    QList<QPair<QWidget *, QRect>> places;
    QList<QWidget *> sautes;   // separators left out where a row wraps
    int y = MargeY;
    for (int i = 0; i < lignes.size(); ++i) {
        QList<const Element *> visibles;
        for (const Element &el : lignes[i])
            if (el.visible())
                visibles.append(&el);
        // Natural width of the row: what the flexible space gets.
        int naturelle = 0;
        for (int k = 0; k < visibles.size(); ++k)
            naturelle += (k > 0 ? visibles[k]->espacementAvant : 0)
                         + (visibles[k]->widget ? visibles[k]->widget->sizeHint().width() : 0);
        // A row of natural width 500 with 560 between the margins gets 60 here, which pushes the
        // zoom to the right edge. A row that is too wide gets 0.
        const int ressort = std::max(0, largeur - 2 * MargeX - naturelle);
        // Lines of the row: the row itself, or, only when even the last arrangement is too wide
        // for the bar, the row wrapped so that no control is cut off.
        int x = MargeX, hauteur = 0;
        bool debut = true;
        QList<QPair<QWidget *, QRect>> ligne;
        const auto finirLigne = [&] {
            for (auto &[w, r] : ligne) {
                r.moveTop(y + (hauteur - r.height()) / 2);
                places.append({w, r});
            }
            ligne.clear();
            y += hauteur;
            hauteur = 0;
        };
        for (const Element *el : visibles) {
            const int avant = debut ? 0 : el->espacementAvant;
            if (!el->widget) {
                // The space takes no rectangle, only advances x. In a row that wraps, ressort is 0
                // and only the gap remains.
                x += avant + ressort;
                debut = false;
                continue;
            }
            const QSize s = el->widget->sizeHint();
            // With the right limit at 400, x at 380, a gap of 8 and a width of 30, the control
            // would end at 418 and goes to the next line. At the start of a line the test is
            // skipped, so a control wider than the bar still gets placed instead of leaving an
            // empty line before it.
            if (!debut && x + avant + s.width() > droite) {
                finirLigne();
                y += Interrangee;
                x = MargeX;
                debut = true;
                if (el->separateur) {   // no separator at the start of a line
                    sautes.append(el->widget);
                    // The line is still marked as starting, so the control after the dropped
                    // separator begins at the margin without a gap.
                    continue;
                }
            }
            x += debut ? 0 : el->espacementAvant;
            ligne.append({el->widget, QRect(QPoint(x, 0), s)});
            x += s.width();
            hauteur = std::max(hauteur, s.height());
            debut = false;
        }
        // The last line of a row never reaches the wrapping branch, so it is closed here.
        finirLigne();
        if (i + 1 < lignes.size())
            y += Interrangee;
    }
    if (appliquer) {
        // Separators that this arrangement leaves out are hidden; the others shown.
        for (QWidget *s : m_separateurs) {
            // A separator is placed only if this arrangement names it and no line break dropped
            // it.
            bool place = false;
            for (const auto &[w, r] : places)
                place = place || w == s;
            s->setVisible(place);
        }
        // Hidden controls have no entry in places and keep their old geometry until they are shown
        // and arranged again.
        for (const auto &[w, r] : places)
            w->setGeometry(r);
    }
    return y + MargeY;
}

void Barre::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    // The colour is resolved at each paint, so a repaint after a switch between light and dark
    // uses the right one.
    p.fillRect(rect(), Zephane::fond().resolve(BramwelUI::Appearance::isDark(this)));
}

// Inline and floating images each have their own picker, so the flag must match the one used to
// open it.
QFileDialog *Barre::choixImage(bool flottante) const
{
    return ChoixImage::visible(flottante ? m_choixImageFlottante : m_choixImage);
}

void Barre::ouvrirChoixImage(bool flottante)
{
    ChoixImage::ouvrir(flottante ? m_choixImageFlottante : m_choixImage, this, m_editeur, flottante);
}

GrilleFond *Barre::grilleFond() const
{
    // Gives the grid only while the popover is on screen; a closed popover, or content of another
    // type, gives null.
    return m_fondCases && m_fondCases->isVisible() ? qobject_cast<GrilleFond *>(m_fondCases->contenu()) : nullptr;
}

void Barre::ouvrirFondCases()
{
    // This runs queued, after the menu has closed, so the editor may be gone or the caret may have
    // left the table meanwhile. The popover also needs the table button visible, as it is attached
    // to it.
    if (!m_editeur || !m_tableau->isVisible())
        return;
    // The background of the cell at the caret, read as the popover opens.
    const std::optional<QColor> actuelle = ReglagesTableau::fondCase(*m_editeur);
    // The popover is created on first use and then reused; the grid is built anew at each opening
    // so that it starts from the current colour.
    if (!m_fondCases)
        m_fondCases = new Bulle(m_tableau);
    // The choice comes later, when the editor or the popover may no longer exist, so the callback
    // holds guarded pointers to both. It applies the colour first, then closes the popover; an
    // empty colour stands for no background.
    QPointer<Editeur> e(m_editeur);
    QPointer<Bulle> bulle(m_fondCases);
    auto *grille = new GrilleFond(texte("Fond des cases"), texte("Couleur du fond des cases sélectionnées."), actuelle,
                                  texte("Aucun fond"), [e, bulle](const std::optional<QColor> &c) {
                                      if (e)
                                          e->appliquerFondCases(c);
                                      if (bulle)
                                          bulle->close();
                                  });
    grille->grille()->setGarde(m_editeur);
    m_fondCases->ouvrir(grille);
}
