/*
 * Builds the column layout's toolbar and places its parts by hand, without a QLayout. The
 * constructor creates the view menus, the raised group of tools and the tabs, and connects them to
 * the editor; the menus receive functions that add their entries. BarreAdaptable compares the
 * widths from tailleNaturelle with the room available, then agencer switches the titles and sets
 * the geometries. Those two methods use the same constants and sizes, so a change of spacing in
 * one has to be carried into the other.
 */
#include "app/toolbar/BarreOutils.h"
#include "app/layout/VueFeuilles.h"

#include "app/toolbar/BoutonsListes.h"
#include "app/toolbar/ChoixImage.h"
#include "app/toolbar/Commandes.h"
#include "app/toolbar/ContenuRevision.h"
#include "app/toolbar/Liaisons.h"
#include "app/toolbar/OngletsColonne.h"
#include "app/toolbar/ElementOutil.h"

#include "app/editor/Reglages.h"

#include "kit/BramwelUI/ButtonStyles.h"
#include "kit/BramwelUI/Fonts.h"
#include "kit/BramwelUI/Hints.h"
#include "kit/BramwelUI/Icons.h"
#include "kit/BramwelZephane/Zephane.h"

#include <QCoreApplication>
#include <QMenu>
#include <QPainter>
#include <QPainterPath>
#include <cmath>

namespace {

// Free function with a fixed context, so MenuVue and the lambdas share the translations filed
// under "BarreOutils". Without a translation, Qt returns the French source text.
QString texte(const char *francais)
{
    return QCoreApplication::translate("BarreOutils", francais);
}

constexpr int EntreVues = 8;        // between the two view menus
// Counted on both sides of each flexible space, so a gap in a single row is at least 12 + 8 + 12 =
// 32.
constexpr int EspacementRangee = 12;
constexpr int RessortMin = 8;       // the flexible spaces of the rows, at least
constexpr int Interligne = 8;       // between the two lines, and inside the first line

// Used both to measure and to draw the zoom text; with two different fonts the capsule would no
// longer fit its label.
QFont policeZoom()
{
    return BramwelUI::textStyle(12, 400);
}

} // namespace

// ---- MenuVue ----------------------------------------------------------------

MenuVue::MenuVue(const QString &titre, std::function<void(QMenu &)> contenu, QWidget *parent) : KitButton(parent)
{
    // The button shows only an icon or a percentage, so its purpose reaches assistive tools
    // through this name.
    setAccessibleName(titre);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    m_menu = attacherMenu(this, std::move(contenu));
}

QSize MenuVue::sizeHint() const
{
    // An empty text means the icon form, a 32 × 32 circle; paintButton makes the same test, so
    // size and drawing agree.
    if (text().isEmpty())
        return QSize(32, 32);
    // The width is rounded up so the text is not cut, then given 12 on each side: a text 30.4 wide
    // makes a button of 31 + 24 = 55.
    return QSize(int(std::ceil(QFontMetricsF(policeZoom()).horizontalAdvance(text()))) + 24, 32);
}

void MenuVue::paintButton(QPainter &p, const QRectF &r)
{
    const bool nuit = BramwelUI::Appearance::isDark(this);
    BramwelUI::detail::fillCapsule(p, r, Zephane::fondCarte().resolve(nuit));
    BramwelUI::detail::strokeCapsuleInside(p, r, Zephane::encre().opacity(0.08).resolve(nuit));
    if (text().isEmpty()) {
        const double cote = 16;   // a 14-point symbol
        BramwelUI::Image::named(symbol()).paint(
            p, QRectF(r.center().x() - cote / 2, r.center().y() - cote / 2, cote, cote), Zephane::encre().resolve(nuit));
        return;
    }
    p.setFont(policeZoom());
    p.setPen(Zephane::encreDouce().resolve(nuit));
    p.drawText(r, Qt::AlignCenter | Qt::TextSingleLine, text());
}

// ---- the raised group of tools ------------------------------------------------

class BarreOutils::Groupe : public QWidget {
public:
    static constexpr int Marge = 4;
    static constexpr int Espacement = 2;
    static constexpr double Rayon = 18;

    explicit Groupe(QWidget *parent) : QWidget(parent) { setObjectName(QStringLiteral("groupeOutils")); }

    // The group becomes the tool's Qt parent and so its owner. The order of the calls is the order
    // from left to right.
    void ajouter(ElementOutil *outil)
    {
        outil->setParent(this);
        m_outils.append(outil);
    }
    const QList<ElementOutil *> &outils() const { return m_outils; }
    QSize sizeHint() const override { return tailleAvec(m_outils.isEmpty() || m_outils.first()->avecTitre()); }

    // Measures the group with or without titles, whichever form is shown. With eight tools the
    // fixed part is 2 × 4 + 2 × 7 = 22, to which the label widths are added.
    QSize tailleAvec(bool avecTitre) const
    {
        int largeur = 2 * Marge + Espacement * int(m_outils.size() - 1), hauteur = 0;
        for (ElementOutil *o : m_outils) {
            // The title flag is changed on a local copy, so an arrangement can be measured without
            // altering the tools on screen.
            EtiquetteOutil e = o->etiquette();
            e.avecTitre = avecTitre;
            largeur += e.taille().width();
            hauteur = std::max(hauteur, e.taille().height());
        }
        return QSize(largeur, hauteur + 2 * Marge);
    }
    // Switches the titles of all tools before reading a size hint, then lays them out from the
    // left, centred in the height. It does not resize the group itself: agencer does that with
    // tailleAvec, whose widths must match these hints for the tools to fill the card.
    void setAvecTitre(bool avecTitre)
    {
        for (ElementOutil *o : m_outils)
            o->setAvecTitre(avecTitre);
        int x = Marge;
        const int h = tailleAvec(avecTitre).height();
        for (ElementOutil *o : m_outils) {
            const QSize s = o->sizeHint();
            o->setGeometry(x, (h - s.height()) / 2, s.width(), s.height());
            x += s.width() + Espacement;
        }
    }

    // The drop shadow under the group, painted by the bar beneath it (it reaches past the group).
    static void peindreOmbre(QPainter &p, const QRectF &r)
    {
        // A blur of radius 9 taken as nine rings fading outwards, 5 points below the card.
        constexpr int rayonFlou = 9;
        const QRectF base = r.translated(0, 5);
        p.save();
        p.setPen(Qt::NoPen);
        // Goes from the widest, faintest shape to the smallest. At i = 9 the weight is 0.1 and the
        // shape extends 7 past the base, with a corner radius of 25; at i = 0 the weight is 1 and
        // it lies 2 inside, with a radius of 16. The shapes are filled and overlap, so the tint
        // builds up towards the centre.
        for (int i = rayonFlou; i >= 0; --i) {
            const double poids = 1.0 - double(i) / (rayonFlou + 1);
            p.setBrush(QColor::fromRgbF(0.094f, 0.098f, 0.106f, float(0.08 * poids * poids / 3)));
            const QRectF anneau = base.adjusted(-i + 2, -i + 2, i - 2, i - 2);
            p.drawRoundedRect(anneau, Rayon + i - 2, Rayon + i - 2);
        }
        p.restore();
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        const bool nuit = BramwelUI::Appearance::isDark(this);
        // Half a pixel inwards, so the one-pixel outline, centred on this edge, stays wholly
        // inside the widget.
        const QRectF r = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
        p.setPen(QPen(Zephane::encre().opacity(0.07).resolve(nuit), 1));
        p.setBrush(Zephane::fondCarte().resolve(nuit));
        p.drawRoundedRect(r, Rayon, Rayon);
    }

private:
    QList<ElementOutil *> m_outils;
};

// ---- BarreOutils --------------------------------------------------------------

const QList<double> &BarreOutils::zooms()
{
    static const QList<double> liste{0.5, 0.75, 1.0, 1.25, 1.5, 2.0, 3.0, 4.0};
    return liste;
}

QString BarreOutils::texteZoom(double zoom)
{
    return BoutonsZoom::pourcentage(zoom);
}

// The 3 must match the number of values in Disposition, which are cast to and from arrangement
// indexes; their order is the order in which the widths are tried. The editor must not be null,
// since its zoom and its commands are read during construction.
BarreOutils::BarreOutils(Editeur *editeur, QWidget *parent, Reglages *reglages)
    : BarreAdaptable(3, parent), m_editeur(editeur), m_reglages(reglages ? reglages : &Reglages::partages())
{
    setObjectName(QStringLiteral("barreOutils"));
    // Guarded copy for the lambdas below: it becomes null when the editor is destroyed, and they
    // test it before use.
    QPointer<Editeur> e(editeur);

    m_presentation = new MenuVue(texte("Présentation"), [this](QMenu &m) { remplirPresentation(m); }, this);
    m_presentation->setObjectName(QStringLiteral("menuPresentation"));
    m_presentation->setSymbol(QStringLiteral("eye"));
    BramwelUI::hint(m_presentation, texte("Présentation"), texte("Règle, commentaires, disposition de la fenêtre."));

    m_zoom = new MenuVue(texte("Zoom"), [this](QMenu &m) { remplirZoom(m); }, this);
    m_zoom->setObjectName(QStringLiteral("menuZoom"));
    m_zoom->setText(texteZoom(editeur->zoom()));
    Commandes &c = Commandes::de(*editeur);
    BramwelUI::hint(m_zoom, texte("Zoom"), texte("Taille d'affichage des pages."),
                    Commandes::texteRaccourci(c.action(Commande::agrandir)) + QLatin1Char(' ')
                        + Commandes::texteRaccourci(c.action(Commande::reduire)));
    // Going from "75 %" to "100 %" widens the button and can change which arrangement fits, so the
    // bar is placed again at once instead of waiting for a layout request.
    connect(editeur, &Editeur::zoomChanged, m_zoom, [this, e] {
        if (e)
            m_zoom->setText(texteZoom(e->zoom()));
        m_zoom->updateGeometry();
        placer();
    });

    m_groupe = new Groupe(this);
    // The image pickers open once the menu has closed.
    const auto plusTard = [this](bool flottante) {
        return [this, flottante] {
            // The queued call has the bar as its context, so it is dropped if the bar is destroyed
            // before the event loop reaches it.
            QMetaObject::invokeMethod(this, [this, flottante] { ouvrirChoixImage(flottante); }, Qt::QueuedConnection);
        };
    };
    auto *inserer = new MenuOutil(QStringLiteral("plus.square"), texte("Insérer"),
                                  texte("Saut de page, lien, date, table des matières, note, blocs, en-tête et pied de page."),
                                  [e, plusTard](QMenu &m) {
                                      if (e)
                                          ContenuInserer::remplir(m, e, plusTard(false), plusTard(true));
                                  });
    auto *tableau = new MenuOutil(QStringLiteral("tablecells"), texte("Tableau"),
                                  texte("Ajoute un tableau à l'endroit du curseur."), [e](QMenu &m) {
                                      if (e)
                                          ContenuTableaux::remplir(m, e);
                                  });
    // The tool triggers the same action whose shortcut its hint shows. The lambda keeps a plain
    // pointer, so the action must outlive the tool; the comment tool below relies on the same
    // rule.
    QAction *zone = c.action(Commande::zoneDeTexte);
    auto *zoneTexte = new BoutonOutil(QStringLiteral("character.textbox"), texte("Texte"),
                                      texte("Ajoute une zone de texte qu'on peut placer librement sur la page."),
                                      Commandes::texteRaccourci(zone), [zone] { zone->trigger(); });
    auto *forme = new MenuOutil(QStringLiteral("square.on.circle"), texte("Forme"), texte("Rectangle, ellipse, ligne, flèche."),
                                [e](QMenu &m) {
                                    if (e)
                                        ContenuFormes::remplir(m, e);
                                });
    // No menu has to close first here, so the picker for a floating image is opened directly
    // rather than through plusTard.
    auto *image = new BoutonOutil(QStringLiteral("photo"), texte("Image"),
                                  texte("Ajoute une image que vous pouvez déplacer et redimensionner à la souris."), QString(),
                                  [this] { ouvrirChoixImage(true); });
    QAction *nouveau = c.action(Commande::nouveauCommentaire);
    auto *commentaire = new BoutonOutil(QStringLiteral("text.bubble"), texte("Commentaire"),
                                        texte("Ajoute un commentaire sur le passage sélectionné."),
                                        Commandes::texteRaccourci(nouveau), [nouveau] { nouveau->trigger(); });
    m_revision = new MenuOutil(
        QStringLiteral("pencil.circle"), texte("Révision"),
        texte("Suivi des modifications (ajouts soulignés, suppressions barrées) et commentaires en marge."),
        [this](QMenu &m) { ContenuRevision::remplir(m, m_editeur); });
    auto *exporter = new MenuOutil(QStringLiteral("square.and.arrow.up"), texte("Exporter"),
                                   texte("Enregistrer en PDF ou imprimer."), [this](QMenu &m) { remplirExporter(m); });
    // This list sets the order on screen. Its element type is written out because the tools are of
    // two different classes.
    for (ElementOutil *o : std::initializer_list<ElementOutil *>{inserer, tableau, zoneTexte, forme, image, commentaire,
                                                                  m_revision, exporter})
        m_groupe->ajouter(o);
    // A copy taken once the group is complete; a tool added to the group later would not appear in
    // outils().
    m_outils = m_groupe->outils();
    // The first pair fixes the pointer type to MenuOutil, so the three plain buttons are named
    // separately below.
    for (const auto &[o, nom] : {std::pair{inserer, "outilInserer"}, {tableau, "outilTableau"}, {forme, "outilForme"},
                                {m_revision, "outilRevision"}, {exporter, "outilExporter"}})
        o->setObjectName(QString::fromLatin1(nom));
    zoneTexte->setObjectName(QStringLiteral("outilTexte"));
    image->setObjectName(QStringLiteral("outilImage"));
    commentaire->setObjectName(QStringLiteral("outilCommentaire"));

    // The revision icon is filled while changes are tracked, whatever switched it.
    const auto iconeRevision = [this, e] {
        if (e)
            m_revision->setIcone(e->suiviModifications() ? QStringLiteral("pencil.circle.fill")
                                                         : QStringLiteral("pencil.circle"));
    };
    connect(editeur, &Editeur::suiviModificationsChanged, m_revision, iconeRevision);
    // The signal reports only later changes, so the icon is set once here for an editor that
    // already tracks changes.
    iconeRevision();

    m_onglets = new OngletsColonne(editeur, this);

    // Stays last because measuring reads the menus, the group and the tabs. The width is the
    // natural one of the first arrangement, so that one is chosen, and false means nothing is
    // placed until placer() runs.
    setFixedHeight(agencer(dispositionPour(sizeHint().width()), sizeHint().width(), false));
}

BarreOutils::~BarreOutils() = default;

// Returned as a plain QWidget because Groupe is private and only declared in the header; the
// conversion needs its full definition.
QWidget *BarreOutils::groupe() const
{
    return m_groupe;
}

// Like the two fillers below, leaves the menu empty once the editor is gone.
void BarreOutils::remplirPresentation(QMenu &menu)
{
    QPointer<Editeur> e(m_editeur);
    if (!e)
        return;
    // The ruler's setting is also kept in the user defaults, for the windows opened later.
    Commandes &c = Commandes::de(*e);
    c.entree(menu, Commande::regle);
    c.entree(menu, Commande::panneauCommentaires);
    menu.addSeparator();
    Reglages *reglages = m_reglages;
    QAction *classique = menu.addAction(texte("Passer à la barre classique"));
    // After the menu has closed: the switch takes this bar down.
    connect(classique, &QAction::triggered, reglages,
            [reglages] { reglages->setDisposition(DispositionInterface::classique); }, Qt::QueuedConnection);
}

void BarreOutils::remplirZoom(QMenu &menu)
{
    QPointer<Editeur> e(m_editeur);
    if (!e)
        return;
    // The entries truncate z * 100, which is exact for the present values. One such as 1.15 has no
    // exact binary form and would read 114.
    for (double z : zooms()) {
        // The whole part of the percentage, verbatim.
        QAction *a = menu.addAction(QString::number(int(z * 100)) + QStringLiteral(" %"));
        connect(a, &QAction::triggered, e, [e, z] { e->changerZoom(z); });
    }
    menu.addSeparator();
    Commandes::de(*e).entree(menu, Commande::ajusterLargeur);
}

void BarreOutils::remplirExporter(QMenu &menu)
{
    if (!m_editeur)
        return;
    // The panels open once the menu has closed.
    Commandes &c = Commandes::de(*m_editeur);
    c.entree(menu, Commande::exporterPDF);
    c.entree(menu, Commande::imprimer);
}

// Asks the group and the tabs for their size in the form d calls for, not the form they show now,
// so the arrangements can be compared before one is chosen.
QSize BarreOutils::tailleNaturelle(Disposition d) const
{
    const int vues = m_presentation->sizeHint().width() + EntreVues + m_zoom->sizeHint().width();
    const int hauteurVues = std::max(m_presentation->sizeHint().height(), m_zoom->sizeHint().height());
    const bool avecTitre = d == Disposition::rangeeTitree;
    const QSize groupe = m_groupe->tailleAvec(avecTitre);
    const QSize onglets = m_onglets->tailleAvec(avecTitre);
    int largeur = 0, hauteur = 0;
    if (d == Disposition::deuxLignes) {
        // The flexible space between the view menus and the tabs, spaced 8 on each side.
        largeur = std::max(vues + 2 * Interligne + onglets.width(), groupe.width());
        hauteur = std::max(hauteurVues, onglets.height()) + Interligne + groupe.height();
    } else {
        // View menus of 100, tools of 500 and tabs of 150 give 750 + 2 × 32 = 814, then 846 with
        // the side margins.
        largeur = vues + groupe.width() + onglets.width() + 2 * (2 * EspacementRangee + RessortMin);
        hauteur = std::max({hauteurVues, groupe.height(), onglets.height()});
    }
    return QSize(largeur + 2 * MargeX, hauteur + MargeHaut + MargeBas);
}

// Asks only for the width of the last arrangement, so a layout can narrow the bar past the single
// rows and let it change to two lines. The height is the current one, which placer() keeps fixed.
QSize BarreOutils::minimumSizeHint() const
{
    return QSize(tailleNaturelle(Disposition::deuxLignes).width(), height());
}

// Nothing wraps, so the height does not depend on largeur and measuring can return before any
// control is touched. Being const does not prevent the placing, which acts on child widgets.
int BarreOutils::agencer(Disposition d, int largeur, bool appliquer) const
{
    const QSize taille = tailleNaturelle(d);
    if (!appliquer)
        return taille.height();
    const bool avecTitre = d == Disposition::rangeeTitree;
    m_groupe->setAvecTitre(avecTitre);
    m_onglets->setAvecTitre(avecTitre);
    const QSize presentation = m_presentation->sizeHint(), zoom = m_zoom->sizeHint();
    const QSize groupe = m_groupe->tailleAvec(avecTitre), onglets = m_onglets->tailleAvec(avecTitre);
    const int hauteurVues = std::max(presentation.height(), zoom.height());
    // Places w, of size s, at x, centred on a line from haut, hauteur high.
    const auto poser = [](QWidget *w, QSize s, int x, int haut, int hauteur) {
        w->setGeometry(x, haut + (hauteur - s.height()) / 2, s.width(), s.height());
    };
    const auto poserVues = [&](int haut, int hauteur) {
        poser(m_presentation, presentation, MargeX, haut, hauteur);
        poser(m_zoom, zoom, MargeX + presentation.width() + EntreVues, haut, hauteur);
    };
    const int droite = largeur - MargeX;
    if (d == Disposition::deuxLignes) {
        const int ligne1 = std::max(hauteurVues, onglets.height());
        poserVues(MargeHaut, ligne1);
        poser(m_onglets, onglets, droite - onglets.width(), MargeHaut, ligne1);
        // The second line starts at the left margin, and any spare width stays to the right of the
        // tools.
        poser(m_groupe, groupe, MargeX, MargeHaut + ligne1 + Interligne, groupe.height());
    } else {
        const int hauteur = taille.height() - MargeHaut - MargeBas;
        const int vues = presentation.width() + EntreVues + zoom.width();
        // The two flexible spaces share what the row leaves, the tools centred between them.
        const int reste = std::max(0, largeur - taille.width());
        poserVues(MargeHaut, hauteur);
        // With 100 to spare, the group moves 50 to the right and the gap on each side of it
        // becomes 32 + 50 = 82.
        poser(m_groupe, groupe, MargeX + vues + 2 * EspacementRangee + RessortMin + reste / 2, MargeHaut, hauteur);
        poser(m_onglets, onglets, droite - onglets.width(), MargeHaut, hauteur);
    }
    return taille.height();
}

void BarreOutils::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.fillRect(rect(), Zephane::fond().resolve(BramwelUI::Appearance::isDark(this)));
    p.setRenderHint(QPainter::Antialiasing);
    // A parent is painted before its children, so the group's card covers the middle of the
    // shadow. The position follows the group because placer() ends with a repaint of the bar.
    Groupe::peindreOmbre(p, QRectF(m_groupe->geometry()));
}

QFileDialog *BarreOutils::choixImage(bool flottante) const
{
    // Each kind of picker has its own pointer, so one being shown is not reported as the other.
    return ChoixImage::visible(flottante ? m_choixImageFlottante : m_choixImage);
}

void BarreOutils::ouvrirChoixImage(bool flottante)
{
    ChoixImage::ouvrir(flottante ? m_choixImageFlottante : m_choixImage, this, m_editeur, flottante);
}
