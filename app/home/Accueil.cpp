/*
 * Builds the home window's view and swaps its content in place with the template gallery.
 * EtatAccueil holds which of the two shows: basculerAnime writes to it, its galerieChanged signal
 * drives basculer, and basculer hides or restores the home content and creates or discards the
 * gallery. Each non-spontaneous show refills the recent rows and, until the entrance has run,
 * schedules the mascot's arrival. Clicks that open a document go to the shared DocumentController,
 * tested for null first, or to ouvrirModele. Once the content has changed, ajusterFenetre carries
 * the new size up to the window.
 */
#include "app/home/Accueil.h"

#include "app/home/CheminsRecents.h"

#include "app/home/EffetApparition.h"
#include "app/home/EtatAccueil.h"
#include "app/home/GalerieContenu.h"
#include "app/theme/ControlesTheme.h"
#include "app/theme/Theme.h"

#include "kit/BramwelUI/ButtonStyles.h"
#include "kit/BramwelUI/Clock.h"
#include "kit/BramwelUI/Fonts.h"
#include "kit/BramwelUI/Hints.h"
#include "kit/BramwelUI/KitLabel.h"
#include "kit/BramwelUI/Pickers.h"
#include "kit/BramwelZephane/Ciel.h"
#include "kit/BramwelZephane/Zephane.h"
#include "platform/ui/DocumentController.h"

#include <QAbstractScrollArea>
#include <QCoreApplication>
#include <QDir>
#include <QFileIconProvider>
#include <QFileInfo>
#include <QGraphicsDropShadowEffect>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QPainter>
#include <QShowEvent>
#include <QTextDocument>
#include <QTextLayout>
#include <QVBoxLayout>
#include <QVariantAnimation>

#include <cmath>

namespace {

QString texte(const char *francais)
{
    // The context is fixed, so translations must be filed under Accueil; without a match the
    // French source text is returned.
    return QCoreApplication::translate("Accueil", francais);
}

// Adds to the path an arc of the given radius that touches the line from the current point to
// `coin` and the line from `coin` to `vers` (the path first goes straight to the first touching
// point).
void arcTangent(QPainterPath &chemin, QPointF coin, QPointF vers, double rayon)
{
    // The path needs a current point already, since the incoming direction is measured from it.
    // `vers` gives a direction and isn't reached.
    const QPointF depuis = chemin.currentPosition();
    const auto unite = [](QPointF v) {
        const double l = std::hypot(v.x(), v.y());
        return l > 0 ? v / l : QPointF();
    };
    const QPointF u1 = unite(depuis - coin), u2 = unite(vers - coin);
    // Rounding can push the dot product of two unit vectors slightly past 1, and acos would then
    // return NaN.
    const double cosinus = std::clamp(QPointF::dotProduct(u1, u2), -1.0, 1.0);
    const double angle = std::acos(cosinus);
    // Near 0 the tangent below would be almost zero and push the touching points far away; near
    // pi, u1 + u2 vanishes and gives no direction for the centre. In both cases, and without a
    // radius, a plain line to the corner replaces the arc.
    if (rayon <= 0 || angle < 1e-6 || std::abs(angle - M_PI) < 1e-6) {
        chemin.lineTo(coin);
        return;
    }
    // At a right angle, tan 45° is 1: the touching points lie one radius from the corner and the
    // centre about 1.41 radii along the bisector. Both edges need at least d of free length,
    // beyond what a neighbouring corner uses.
    const double d = rayon / std::tan(angle / 2);
    const QPointF t1 = coin + u1 * d, t2 = coin + u2 * d;
    const QPointF centre = coin + unite(u1 + u2) * (rayon / std::sin(angle / 2));
    chemin.lineTo(t1);
    // Qt's angles: degrees, counter-clockwise on screen (y downward), 0 at three o'clock.
    const auto angleDe = [&](QPointF p) { return std::atan2(-(p.y() - centre.y()), p.x() - centre.x()) * 180 / M_PI; };
    double balayage = angleDe(t2) - angleDe(t1);
    // The raw difference can go the long way round: from 170 to -170 degrees it is -340, which
    // becomes 20, so the arc stays on the short side.
    while (balayage > 180)
        balayage -= 360;
    while (balayage < -180)
        balayage += 360;
    chemin.arcTo(QRectF(centre.x() - rayon, centre.y() - rayon, 2 * rayon, 2 * rayon), angleDe(t1), balayage);
}

// The title of a featured card, wrapped on at most two lines at a width.
QList<QTextLine> lignesTitre(QTextLayout &layout, double largeur)
{
    // The lines are handles into `layout`, so it has to outlive the returned list. Text beyond the
    // second line is not laid out and so not drawn.
    QList<QTextLine> lignes;
    layout.beginLayout();
    double y = 0;
    for (int i = 0; i < 2; ++i) {
        QTextLine l = layout.createLine();
        if (!l.isValid())
            break;
        // The width has to be set first: it decides how much text the line takes, and the height
        // read afterwards places the next line.
        l.setLineWidth(largeur);
        l.setPosition(QPointF(0, y));
        y += l.height();
        lignes << l;
    }
    layout.endLayout();
    return lignes;
}

// Looked up at each call rather than stored, so a click uses the controller that exists at that
// moment. Callers here test the result for null.
DocumentController *controleur()
{
    return DocumentController::shared();
}

} // namespace

// ---- the mascot's body --------------------------------------------------------------------------

QPainterPath formeFeuille(const QRectF &r)
{
    const double h = r.height();
    // In a rectangle of 640 by 880 these are 110, 160 and 190, so the top edge runs 450 before the
    // cut. Each end of the cut turns by 45 degrees and uses 160 / tan 67.5°, about 66, of the
    // edges it joins; the cut is about 269 long, so both arcs fit.
    const double r1 = h * 110 / 880, r2 = h * 160 / 880, k = h * 190 / 880;
    QPainterPath p;
    // Starting halfway up the left side gives both left corners a straight piece to touch.
    // closeSubpath draws the last stretch, from the bottom-left arc up to this point.
    p.moveTo(r.left(), (r.top() + r.bottom()) / 2);
    arcTangent(p, r.topLeft(), QPointF(r.right() - k, r.top()), r1);
    arcTangent(p, QPointF(r.right() - k, r.top()), QPointF(r.right(), r.top() + k), r2);
    arcTangent(p, QPointF(r.right(), r.top() + k), r.bottomRight(), r2);
    arcTangent(p, r.bottomRight(), r.bottomLeft(), r1);
    arcTangent(p, r.bottomLeft(), r.topLeft(), r1);
    p.closeSubpath();
    return p;
}

const BramwelUI::MascotBody &corpsFeuille()
{
    // Built on the first call; later calls return a reference to the same object.
    static const BramwelUI::MascotBody corps = [] {
        BramwelUI::MascotBody b;
        b.shape = formeFeuille;
        b.aspect = 8.0 / 11;
        b.eyeWidth = 25.0 / 206;
        b.eyeHeight = 47.5 / 206;
        b.eyeGap = 12.5 / 206;
        b.eyeY = -0.08;
        b.outline = 0;
        return b;
    }();
    return corps;
}

// ---- CarteAppuyee -------------------------------------------------------------------------------

namespace {
// These measures feed sizeHint, hitShape and paintButton, so the reserved height and the drawing
// change together.
constexpr double MargeCarte = 12, Pastille = 34, EcartCarte = 12, HauteurTitreMin = 32, RayonCarte = 18;
}

CarteAppuyee::CarteAppuyee(Modele modele, QWidget *parent) : KitButton(parent), m_modele(modele)
{
    setText(modele.titre());
    setAccessibleName(modele.titre());
    setCursor(Qt::PointingHandCursor);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    BramwelUI::hint(this, modele.titre(), modele.resume());
}

QSize CarteAppuyee::sizeHint() const
{
    // The height is 12 * 2 + 34 + 12 + 32 = 102 and does not follow the title's length. The width
    // is close to a grid column in the home content: 552 less 48 of margins and 30 of gaps,
    // divided by 4, is 118.5.
    return QSize(118, int(MargeCarte * 2 + Pastille + EcartCarte + HauteurTitreMin));
}

QSize CarteAppuyee::minimumSizeHint() const
{
    return QSize(10 + 2 * int(MargeCarte), sizeHint().height());
}

BramwelUI::Animation CarteAppuyee::pressAnimation() const
{
    return BramwelUI::Motion::quick();
}

QPainterPath CarteAppuyee::hitShape(const QRectF &r) const
{
    QPainterPath p;
    p.addRoundedRect(r, RayonCarte, RayonCarte);
    return p;
}

void CarteAppuyee::paintButton(QPainter &p, const QRectF &r)
{
    // Read at each paint, so the colours follow the current appearance without being stored.
    const bool nuit = BramwelUI::Appearance::isDark(this);
    peindreCarteZephane(p, r.adjusted(0.5, 0.5, -0.5, -0.5), RayonCarte, nuit);
    const QRectF pastille(r.left() + MargeCarte, r.top() + MargeCarte, Pastille, Pastille);
    PastilleFamille::peindre(p, pastille, m_modele.symbole(), couleurFamille(int(m_modele.famille().cas())).resolve(nuit),
                             Zephane::encre().resolve(nuit), false);
    QTextLayout layout(m_modele.titre(), BramwelUI::textStyle(13, 400));
    QTextOption option;
    option.setWrapMode(QTextOption::WordWrap);
    layout.setTextOption(option);
    const double largeur = r.width() - 2 * MargeCarte;
    const QList<QTextLine> lignes = lignesTitre(layout, largeur);
    p.setPen(Zephane::encre().resolve(nuit));
    // lignesTitre has already stacked the lines by their own y offsets, so each one is drawn from
    // the same origin.
    const QPointF origine(r.left() + MargeCarte, pastille.bottom() + EcartCarte);
    for (const QTextLine &l : lignes)
        l.draw(&p, origine);
}

// ---- LigneSurvolee ------------------------------------------------------------------------------

LigneSurvolee::LigneSurvolee(const QString &chemin, const QString &dossier, QWidget *parent)
    : KitButton(parent), m_chemin(chemin),
      m_dossier(dossier.isEmpty() ? QFileInfo(chemin).absoluteDir().dirName() : dossier),
      m_icone(QFileIconProvider().icon(QFileInfo(chemin)))
{
    setText(nom());
    setAccessibleName(nom());
    setToolTip(Qt::convertFromPlainText(chemin, Qt::WhiteSpaceNoWrap));  // a path, never markup
    setCursor(Qt::PointingHandCursor);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
}

QString LigneSurvolee::nom() const
{
    // Drops the last extension and no more: bilan.v2.docx gives bilan.v2.
    return QFileInfo(m_chemin).completeBaseName();
}

QString LigneSurvolee::dossier() const
{
    return m_dossier;
}

QSize LigneSurvolee::sizeHint() const
{
    const QFontMetricsF fm(BramwelUI::textStyle(13, 400));
    // Besides the two texts, the margins, icon and gaps add up to 60. paintButton repeats these
    // figures, so the two methods have to change together.
    const double largeur = 12 + 20 + 8 + fm.horizontalAdvance(nom()) + 8 + fm.horizontalAdvance(dossier()) + 12;
    return QSize(int(std::ceil(largeur)), int(std::ceil(7 + std::max(20.0, fm.height()) + 7)));
}

QSize LigneSurvolee::minimumSizeHint() const
{
    // A row may become much narrower than its texts because paintButton elides both of them.
    return QSize(120, sizeHint().height());
}

QPainterPath LigneSurvolee::hitShape(const QRectF &r) const
{
    QPainterPath p;
    p.addRect(r);
    return p;
}

void LigneSurvolee::paintButton(QPainter &p, const QRectF &r)
{
    const bool nuit = BramwelUI::Appearance::isDark(this);
    if (surligne()) {
        p.setPen(Qt::NoPen);
        p.setBrush(Zephane::fondDoux().resolve(nuit));
        p.drawRoundedRect(r, 12, 12);
    }
    const QRectF icone(r.left() + 12, r.center().y() - 10, 20, 20);
    m_icone.paint(&p, icone.toRect());
    const QFont police = BramwelUI::textStyle(13, 400);
    const QFontMetricsF fm(police);
    p.setFont(police);
    // The folder at the right end; the name takes what is left, cut with an ellipsis.
    const double largeurDossier = std::min(fm.horizontalAdvance(dossier()), r.width() / 3);
    const QRectF zoneDossier(r.right() - 12 - largeurDossier, r.top(), largeurDossier, r.height());
    // What remains is the row's width less 60 and the folder's share. In a row of 496, the folder
    // takes at most 165; if it takes 100, the name gets 336.
    const QRectF zoneNom(icone.right() + 8, r.top(), zoneDossier.left() - 8 - icone.right() - 8, r.height());
    p.setPen(Zephane::encre().resolve(nuit));
    p.drawText(zoneNom, Qt::AlignLeft | Qt::AlignVCenter, fm.elidedText(nom(), Qt::ElideRight, zoneNom.width()));
    p.setPen(Zephane::encreDouce().resolve(nuit));
    p.drawText(zoneDossier, Qt::AlignRight | Qt::AlignVCenter,
               fm.elidedText(dossier(), Qt::ElideMiddle, zoneDossier.width()));
}

// ---- Accueil ------------------------------------------------------------------------------------

const QList<Modele> &Accueil::vedettes()
{
    // This is also the order on screen, four to a row, so lettre to compteRendu fill the first
    // row.
    static const QList<Modele> liste = {Modele::lettre,     Modele::facture,    Modele::cv,          Modele::compteRendu,
                                        Modele::recette,    Modele::invitation, Modele::ficheBridge, Modele::vierge};
    return liste;
}

Accueil::Accueil(EtatAccueil &etat, QWidget *parent) : QWidget(parent), m_etat(etat)
{
    setObjectName(QStringLiteral("vueAccueil"));
    BramwelUI::themedRoot(this, 13);
    setAutoFillBackground(true);
    BramwelUI::Appearance::followColor(this, QPalette::Window, Zephane::fond());

    m_pile = new QVBoxLayout(this);
    m_pile->setContentsMargins(0, 0, 0, 0);
    m_pile->setSpacing(0);
    // The view takes exactly the size its layout asks for, so the home content's fixed width and
    // the gallery's fixed size determine its own.
    m_pile->setSizeConstraint(QLayout::SetFixedSize);
    m_accueil = construireAccueil();
    m_pile->addWidget(m_accueil, 0, Qt::AlignCenter);

    connect(&m_etat, &EtatAccueil::galerieChanged, this, &Accueil::basculer);
    // The shared state may already ask for the gallery, and the connection above reports later
    // changes only. The home content has to exist by now because basculer hides it;
    // m_animerBascule is still false, so the swap is immediate.
    if (m_etat.galerie())
        basculer(true);
}

Accueil::~Accueil() = default;

QWidget *Accueil::contenuAccueil() const
{
    // isHidden tells whether the content itself was hidden, as basculer does. isVisible would also
    // be false while the window is not yet shown.
    return m_accueil->isHidden() ? nullptr : m_accueil;
}

GalerieContenu *Accueil::galerie() const
{
    return m_galerie;
}

QWidget *Accueil::construireAccueil()
{
    auto *contenu = new QWidget(this);
    contenu->setObjectName(QStringLiteral("contenuAccueil"));
    contenu->setFixedWidth(552);
    auto *pile = new QVBoxLayout(contenu);
    pile->setContentsMargins(24, 40, 24, 24);
    pile->setSpacing(20);

    // 1. The greeting: the mascot, the question, and the two ways in.
    auto *salut = new QWidget;
    auto *salutPile = new QVBoxLayout(salut);
    salutPile->setContentsMargins(28, 26, 28, 26);
    salutPile->setSpacing(20);
    auto *rangee = new QHBoxLayout;
    rangee->setSpacing(24);
    // A widget holds one graphics effect at a time. The shadow sits on this carrier, which leaves
    // the mascot free for its entrance effect.
    auto *porteur = new QWidget;
    auto *porteurPile = new QVBoxLayout(porteur);
    porteurPile->setContentsMargins(0, 0, 0, 0);
    m_mascotte = new BramwelUI::Bulle(112, 0, 0, false, corpsFeuille(), std::nullopt, cielBulle(), porteur);
    m_mascotte->setObjectName(QStringLiteral("mascotte"));
    porteurPile->addWidget(m_mascotte);
    auto *ombre = new QGraphicsDropShadowEffect(porteur);
    ombre->setColor(QColor::fromRgbF(0.17f, 0.20f, 0.31f, 0.16f));
    ombre->setBlurRadius(12);
    ombre->setOffset(0, 7);
    porteur->setGraphicsEffect(ombre);
    // With reduce motion no entrance effect is made: m_entree stays null, and apparaitre just
    // records that the view has appeared.
    if (!BramwelUI::Motion::reduceMotion())
        m_entree = new EffetApparition(0.3, m_mascotte);
    rangee->addWidget(porteur, 0, Qt::AlignVCenter);
    auto *textes = new QVBoxLayout;
    textes->setSpacing(8);
    textes->addWidget(new TitreEncadre(texte("Que voulez-vous écrire\u00A0?"), 38));
    auto *phrase = new BramwelUI::KitLabel(
        texte("Une page blanche ou un modèle. Les fichiers Word s'ouvrent et s'enregistrent tels quels."), 14, 400,
        Zephane::encre().opacity(0.82));
    phrase->setWordWrap(true);
    textes->addWidget(phrase);
    rangee->addLayout(textes, 1);
    rangee->setAlignment(textes, Qt::AlignVCenter);
    salutPile->addLayout(rangee);

    m_nouveau = new BoutonPilule(texte("Nouveau document"), true, 44);
    m_nouveau->setObjectName(QStringLiteral("nouveauDocument"));
    m_nouveau->setSymbol(QStringLiteral("square.and.pencil"));
    m_nouveau->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_N));
    connect(m_nouveau, &QAbstractButton::clicked, this, [] {
        if (controleur())
            controleur()->newDocument();
    });
    m_ouvrir = new BoutonPilule(texte("Ouvrir…"), false, 44);
    m_ouvrir->setObjectName(QStringLiteral("ouvrir"));
    m_ouvrir->setSymbol(QStringLiteral("folder"));
    m_ouvrir->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_O));
    // window() is asked at the click, when the view is in its final window, rather than during
    // construction.
    connect(m_ouvrir, &QAbstractButton::clicked, this, [this] {
        if (controleur())
            controleur()->showOpenPanel(window());
    });
    salutPile->addWidget(new BramwelUI::ButtonRow({m_nouveau, m_ouvrir}));
    pile->addWidget(new EncadreZephane(cielMatin(), salut, 0, 28));

    // 2. The templates' heading, with the way to the gallery.
    auto *entete = new QHBoxLayout;
    entete->setSpacing(12);
    entete->addWidget(new TitreCarte(texte("Modèles"), 16), 0, Qt::AlignVCenter);
    entete->addStretch(1);
    m_modeles = new BoutonPilule(texte("Les %1 modèles").arg(Modele::Nombre), false, 32);
    m_modeles->setObjectName(QStringLiteral("tousLesModeles"));
    m_modeles->setSymbol(QStringLiteral("square.grid.2x2"));
    BramwelUI::hint(m_modeles, texte("Tous les modèles"),
                    texte("Courrier, travail, réunions, vie quotidienne, loisirs : chaque modèle avec l'aperçu de sa "
                          "page."));
    connect(m_modeles, &QAbstractButton::clicked, this, [this] { basculerAnime(true); });
    entete->addWidget(m_modeles, 0, Qt::AlignVCenter);
    pile->addLayout(entete);

    // 3. The featured templates, four a row.
    auto *grille = new QGridLayout;
    grille->setHorizontalSpacing(10);
    grille->setVerticalSpacing(10);
    for (int i = 0; i < vedettes().size(); ++i) {
        auto *carte = new CarteAppuyee(vedettes()[i]);
        connect(carte, &QAbstractButton::clicked, this, [this, m = vedettes()[i]] {
            ajouterJoie();
            ouvrirModele(m);
        });
        m_cartes << carte;
        // Card 5 lands in row 5 / 4 = 1 and column 5 % 4 = 1, the second place of the second row.
        grille->addWidget(carte, i / 4, i % 4);
    }
    // Equal stretch factors share the spare width evenly among the four columns.
    for (int c = 0; c < 4; ++c)
        grille->setColumnStretch(c, 1);
    pile->addLayout(grille);

    // 4. The recent documents, filled each time the view shows.
    m_blocRecents = new QWidget;
    auto *blocPile = new QVBoxLayout(m_blocRecents);
    blocPile->setContentsMargins(0, 0, 0, 0);
    blocPile->setSpacing(8);
    blocPile->addWidget(new TitreCarte(texte("Récents"), 16));
    auto *carte = new QWidget;
    carte->setObjectName(QStringLiteral("carteRecents"));
    carteZephane(carte, 18);
    m_listeRecents = new QVBoxLayout(carte);
    m_listeRecents->setContentsMargins(4, 4, 4, 4);
    m_listeRecents->setSpacing(2);
    blocPile->addWidget(carte);
    // Starts hidden; remplirRecents decides at each show whether there is anything to list.
    m_blocRecents->hide();
    pile->addWidget(m_blocRecents);
    return contenu;
}

void Accueil::remplirRecents()
{
    // Keeps the paths that are existing files, in the controller's order. m_recents holds all of
    // them, not just the displayed ones: with eight paths of which two are gone, it has six
    // entries and the card shows five rows.
    m_recents.clear();
    if (controleur())
        for (const QString &chemin : controleur()->recentDocuments())
            if (QFileInfo(chemin).isFile())
                m_recents << chemin;
    // The old rows leave the layout and the screen at once, but are destroyed later by the event
    // loop, so a row whose click is still being handled stays alive until it returns.
    for (LigneSurvolee *l : std::as_const(m_lignes)) {
        m_listeRecents->removeWidget(l);
        l->hide();
        l->deleteLater();
    }
    m_lignes.clear();
    const QStringList montres = m_recents.mid(0, RecentsMax);
    // Computed from the displayed paths alone, so namesakes are told apart among the visible rows.
    // The loop needs one entry per path, in the same order.
    const QStringList dossiers = CheminsRecents::dossiers(montres);
    for (int i = 0; i < montres.size(); ++i) {
        const QString chemin = montres[i];
        auto *ligne = new LigneSurvolee(chemin, dossiers[i]);
        // The path is captured by copy because m_recents and the rows are rebuilt at the next
        // show.
        connect(ligne, &QAbstractButton::clicked, this, [chemin] { ouvrirRecent(chemin); });
        m_listeRecents->addWidget(ligne);
        m_lignes << ligne;
    }
    // The heading lives in the same block, so it disappears along with the empty card.
    m_blocRecents->setVisible(!m_recents.isEmpty());
    ajusterFenetre();
}

void Accueil::ouvrirRecent(const QString &chemin)
{
    if (controleur())
        controleur()->openDocument(chemin);
}

void Accueil::showEvent(QShowEvent *e)
{
    QWidget::showEvent(e);
    // Spontaneous events come from the window system, for instance when a minimised window is
    // restored. They must not rebuild the rows.
    if (e->spontaneous())
        return;
    remplirRecents();
    apparaitre();
}

void Accueil::apparaitre()
{
    // Once the entrance has run, later shows schedule neither the growth nor the jump.
    if (m_apparu)
        return;
    // After a short delay the mascot grows from 0.3 to its size and fades in; a moment later it
    // jumps for joy.
    BramwelUI::Clock::after(150, this, [this] {
        // Two shows within 150 ms both get past the first test; this one lets a single entrance
        // start.
        if (m_apparu)
            return;
        m_apparu = true;
        if (!m_entree)
            return;
        const BramwelUI::Animation a =
            BramwelUI::Motion::adapt(BramwelUI::Motion::playful(), BramwelUI::Motion::reduceMotion());
        QVariantAnimation *animation = BramwelUI::Motion::animate(m_entree, "progression", 1.0, a);
        // Qt deletes an effect when it is removed from its widget, which clears the m_entree
        // pointer, so entreeMascotte returns null from then on.
        const auto fin = [this] {
            if (m_entree)
                m_mascotte->setGraphicsEffect(nullptr);
        };
        // animate can return null, in which case no finished signal will come and the clean-up is
        // done directly.
        if (animation)
            connect(animation, &QAbstractAnimation::finished, this, fin);
        else
            fin();
    });
    // Counted from the show, so the jump comes 500 ms after the growth begins.
    BramwelUI::Clock::after(650, this, [this] { ajouterJoie(); });
}

void Accueil::ajouterJoie()
{
    // The count only grows, so each call hands the mascot a new value. The mascot outlives a
    // switch to the gallery, because the home content is hidden and not destroyed.
    ++m_joie;
    m_mascotte->setJoy(m_joie);
}

void Accueil::basculerAnime(bool galerie)
{
    // The flag reaches basculer through the galerieChanged signal, which is handled before
    // setGalerie returns. Changes of the state made elsewhere find it false and swap without
    // animation.
    m_animerBascule = true;
    m_etat.setGalerie(galerie);
    m_animerBascule = false;
}

void Accueil::basculer(bool galerie)
{
    const bool anime = m_animerBascule;
    if (galerie) {
        // Asking for the content already in place does nothing, here and in the other branch, so a
        // second gallery is never stacked on the first.
        if (m_galerie)
            return;
        m_accueil->hide();
        m_galerie = new GalerieContenu([this] { basculerAnime(false); }, std::nullopt, this);
        m_galerie->setFixedSize(900, 720);
        m_pile->addWidget(m_galerie, 0, Qt::AlignCenter);
        entrer(m_galerie, anime);
    } else {
        if (!m_galerie)
            return;
        // The gallery may be the sender of what brought us here (its back button, a tile).
        m_galerie->hide();
        m_pile->removeWidget(m_galerie);
        m_galerie->deleteLater();
        // Cleared by hand because the QPointer would become null only once deleteLater takes
        // effect; until then, a request to reopen the gallery would be taken as already satisfied.
        m_galerie = nullptr;
        m_accueil->show();
        entrer(m_accueil, anime);
    }
    ajusterFenetre();
}

void Accueil::entrer(QWidget *contenu, bool anime)
{
    if (!anime)
        return;
    // Scales up from 0.97 while it fades in.
    auto *effet = new EffetApparition(0.97, contenu);
    const BramwelUI::Animation a =
        BramwelUI::Motion::adapt(BramwelUI::Motion::playful(), BramwelUI::Motion::reduceMotion());
    QVariantAnimation *animation = BramwelUI::Motion::animate(effet, "progression", 1.0, a);
    // The view or its effect may be gone when the animation ends, and a newer entrance may have
    // installed another effect. The guarded pointers and the comparison make sure that only this
    // entrance's own effect is removed.
    QPointer<QWidget> vue(contenu);
    QPointer<EffetApparition> garde(effet);
    const auto fin = [vue, garde] {
        if (vue && garde && vue->graphicsEffect() == garde)
            vue->setGraphicsEffect(nullptr);
    };
    if (animation)
        connect(animation, &QAbstractAnimation::finished, contenu, fin);
    else
        fin();
}

void Accueil::ajusterFenetre()
{
    // The sizes are settled from the inside out: this layout first, so the view has its new size,
    // then the scroll area, then the window.
    m_pile->activate();
    updateGeometry();
    // When the view is itself the window, or the window has no layout, there is nothing further to
    // adjust.
    if (QWidget *fenetre = window(); fenetre != this && fenetre->layout()) {
        // A scroll area's content is a child of its viewport, hence the two steps up to reach the
        // area.
        if (auto *defilement = qobject_cast<QAbstractScrollArea *>(parentWidget() ? parentWidget()->parentWidget() : nullptr))
            defilement->updateGeometry();
        fenetre->layout()->invalidate();
        fenetre->layout()->activate();
        fenetre->adjustSize();
    }
}
