/*
 * Shows the templates by family, under a filter that has two forms, a row of chips and a menu.
 * Both forms call setFamille, which shows or hides the sections, brings chips and menu into step
 * and returns to the top. Chips, menu entries and sections are all built in the order of
 * Famille::allCases(), and sections are matched to families by index, so that order must stay
 * common to them. The filter's form depends on the width alone, and each grid places its tiles
 * again whenever it is resized.
 */
#include "app/home/GalerieContenu.h"

#include "app/home/VignetteModele.h"
#include "app/theme/ControlesTheme.h"
#include "app/theme/Theme.h"

#include "kit/BramwelUI/ButtonStyles.h"
#include "kit/BramwelUI/Fonts.h"
#include "kit/BramwelUI/Hints.h"
#include "kit/BramwelUI/KitLabel.h"
#include "kit/BramwelUI/Motion.h"
#include "kit/BramwelZephane/Ciel.h"
#include "kit/BramwelZephane/Zephane.h"

#include <QComboBox>
#include <QCoreApplication>
#include <QHBoxLayout>
#include <QPainter>
#include <QPainterPath>
#include <QScrollArea>
#include <QScrollBar>
#include <QVBoxLayout>

#include <cmath>

namespace {

// Strings of this view are looked up under "Galerie", while the short family titles use
// "Localizable"; a string moved from one to the other needs its translation moved too.
QString texte(const char *francais)
{
    return QCoreApplication::translate("Galerie", francais);
}

// Used between columns and between rows, in points.
constexpr int EcartGrille = 14;

// The tiles of one family in columns 140 to 170 points wide, as many as the width holds, from
// the leading edge; rows as high as a tile of that width.
class GrilleVignettes : public QWidget {
public:
    explicit GrilleVignettes(QWidget *parent = nullptr) : QWidget(parent)
    {
        QSizePolicy sp(QSizePolicy::Preferred, QSizePolicy::Preferred);
        sp.setHeightForWidth(true);
        setSizePolicy(sp);
    }

    // The grid becomes the tile's owner. The tile gets its place at the next resizeEvent;
    // updateGeometry tells the layout that the needed height may have changed.
    void ajouter(VignetteModele *v)
    {
        v->setParent(this);
        m_vignettes << v;
        updateGeometry();
    }

    static int colonnes(int largeur)
    {
        // n columns need n widths and n - 1 gaps, so one gap is added to both sides of the
        // division. For 844 points and a minimum of 140: 858 / 154 gives 5 columns. A width too
        // small for one tile still gives 1.
        return std::max(1, (largeur + EcartGrille) / (VignetteModele::LargeurMin + EcartGrille));
    }
    static int largeurColonne(int largeur)
    {
        const int n = colonnes(largeur);
        // The 844 points above leave 788 after four gaps, so 157 a column. At 293 points only one
        // column fits and it stops at 170, leaving the rest empty on the right. The lower bound of
        // 1 keeps the width positive before the first real layout.
        return std::clamp((largeur - EcartGrille * (n - 1)) / n, 1, int(VignetteModele::LargeurMax));
    }

    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int largeur) const override
    {
        // An empty grid has no first tile to measure, and the gap count below would be negative.
        if (m_vignettes.isEmpty())
            return 0;
        const int n = colonnes(largeur);
        // Rounded up: 7 tiles in 5 columns take 2 rows. The first tile's height stands for every
        // row, so tiles of one width are expected to have one height.
        const int lignes = (int(m_vignettes.size()) + n - 1) / n;
        const int h = m_vignettes.first()->heightForWidth(largeurColonne(largeur));
        return lignes * h + (lignes - 1) * EcartGrille;
    }
    QSize sizeHint() const override
    {
        // Five columns at their widest: 906 points, which colonnes turns back into 5 columns of
        // 170.
        const int largeur = 5 * VignetteModele::LargeurMax + 4 * EcartGrille;
        return QSize(largeur, heightForWidth(largeur));
    }
    // The height comes from the width (heightForWidth), not from the narrowest form.
    QSize minimumSizeHint() const override { return QSize(VignetteModele::LargeurMin, 0); }

protected:
    void resizeEvent(QResizeEvent *) override
    {
        // The same two functions as in heightForWidth, so the rows fill the height that was
        // promised. With 5 columns, tile 6 goes to column 1 of row 1, counted from 0.
        const int n = colonnes(width()), c = largeurColonne(width());
        for (int i = 0; i < m_vignettes.size(); ++i) {
            VignetteModele *v = m_vignettes[i];
            const int h = v->heightForWidth(c);
            v->setGeometry((i % n) * (c + EcartGrille), (i / n) * (h + EcartGrille), c, h);
        }
    }

private:
    QList<VignetteModele *> m_vignettes;
};

// The chips on a capsule of white at 0.85.
class RangeePuces : public QWidget {
public:
    using QWidget::QWidget;

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(Qt::NoPen);
        p.setBrush(QColor::fromRgbF(1, 1, 1, 0.85f));
        const QRectF r(rect());
        p.drawRoundedRect(r, r.height() / 2, r.height() / 2);
    }
};

// The place of the filter: the chip row when it fits the width, the menu otherwise.
class ZoneFiltre : public QWidget {
public:
    ZoneFiltre(QWidget *rangee, QWidget *menu, QWidget *parent = nullptr)
        : QWidget(parent), m_rangee(rangee), m_menu(menu)
    {
        // Both forms belong to this widget and have no layout here: resizeEvent alone places them.
        rangee->setParent(this);
        menu->setParent(this);
        setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    }
    // As wide as it is given; as high as the taller form.
    QSize sizeHint() const override
    {
        // The width asked for is the menu's, so the zone may become narrower than the chips and
        // switch form. The height is that of the taller form, so the header does not jump when the
        // form changes.
        return QSize(m_menu->sizeHint().width(), std::max(m_rangee->sizeHint().height(), m_menu->sizeHint().height()));
    }
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void resizeEvent(QResizeEvent *) override
    {
        // Compares the width the chips would like, not the one they have, so a hidden row can be
        // judged too. An exact fit keeps the chips.
        const bool puces = m_rangee->sizeHint().width() <= width();
        m_rangee->setVisible(puces);
        m_menu->setVisible(!puces);
        QWidget *w = puces ? m_rangee : m_menu;
        const QSize s = w->sizeHint();
        w->setGeometry(0, (height() - s.height()) / 2, s.width(), s.height());
    }

private:
    QWidget *m_rangee;
    QWidget *m_menu;
};

} // namespace

// ---- PuceFamille --------------------------------------------------------------------------------

PuceFamille::PuceFamille(std::optional<Modele::Famille> famille, QWidget *parent)
    : QAbstractButton(parent), m_famille(famille)
{
    setText(titre());
    setAccessibleName(titre());
    setCursor(Qt::PointingHandCursor);
    setFocusPolicy(Qt::TabFocus);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    setCheckable(true);
}

QString PuceFamille::titre() const
{
    // No family means the chip that shows everything.
    return m_famille ? GalerieContenu::titreCourt(*m_famille) : texte("Tous");
}

void PuceFamille::setChoisie(bool choisie)
{
    if (choisie == m_choisie)
        return;
    m_choisie = choisie;
    // The chosen chip carries the selected state for assistive technologies.
    setChecked(choisie);
    // The chosen chip uses a heavier weight, so its text and its size hint change width.
    updateGeometry();
    const BramwelUI::Animation a =
        BramwelUI::Motion::adapt(BramwelUI::Motion::quick(), BramwelUI::Motion::reduceMotion());
    // Before the chip is on screen the change takes no time, so the gallery opens with its chosen
    // chip already filled.
    BramwelUI::Motion::animate(this, "niveau", choisie ? 1.0 : 0.0, isVisible() ? a : BramwelUI::Animation::linear(0));
}

void PuceFamille::setNiveau(double n)
{
    // Kept as the animation gives it; paintEvent clamps it before using it in colours.
    m_niveau = n;
    update();
}

QSize PuceFamille::sizeHint() const
{
    const QFontMetricsF fm(BramwelUI::textStyle(13, m_choisie ? 500 : 400));
    // Left margin, then for a family its 20-point icon and a gap: 33 points in all, against 14
    // without an icon. paintEvent uses the same numbers and the same 12 on the right, so both must
    // change together. A family title 50.2 points wide gives 95.2, rounded up to 96 so the text is
    // not cut.
    const double avant = m_famille ? 7 + 20 + 6 : 14;
    return QSize(int(std::ceil(avant + fm.horizontalAdvance(titre()) + 12)), 30);
}

bool PuceFamille::hitButton(const QPoint &pos) const
{
    QPainterPath capsule;
    const QRectF r(rect());
    capsule.addRoundedRect(r, r.height() / 2, r.height() / 2);
    // Only the capsule takes clicks, not the corners of its rectangle. Half a point is added to
    // test the pixel's centre: in a chip 30 high, pixel (0, 0) lies about 20.5 from the corner's
    // centre with a radius of 15, so it is outside.
    return capsule.contains(QPointF(pos) + QPointF(0.5, 0.5));
}

void PuceFamille::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setRenderHint(QPainter::TextAntialiasing);
    const QRectF r(rect());
    // A colour component outside 0 to 1 would make an invalid colour.
    const double niveau = std::clamp(m_niveau, 0.0, 1.0);
    if (niveau > 0) {
        p.setPen(Qt::NoPen);
        p.setBrush(QColor::fromRgbF(0.094f, 0.098f, 0.106f, float(niveau)));
        p.drawRoundedRect(r, r.height() / 2, r.height() / 2);
    }
    double x = r.left();
    if (m_famille) {
        x += 7;
        const bool nuit = BramwelUI::Appearance::isDark(this);
        PastilleFamille::peindre(p, QRectF(x, r.center().y() - 10, 20, 20), GalerieContenu::icone(*m_famille),
                                 couleurFamille(int(m_famille->cas())).resolve(nuit), Zephane::encre().resolve(nuit),
                                 true);
        x += 20 + 6;
    } else {
        x += 14;
    }
    p.setFont(BramwelUI::textStyle(13, m_choisie ? 500 : 400));
    // From the grey of a chip to white on the chosen capsule.
    const auto melange = [niveau](double de, double vers) { return float(de + (vers - de) * niveau); };
    p.setPen(QColor::fromRgbF(melange(0.23, 1), melange(0.23, 1), melange(0.25, 1)));
    p.drawText(QRectF(x, r.top(), r.right() - 12 - x + 1, r.height()), Qt::AlignLeft | Qt::AlignVCenter, titre());
}

// ---- GalerieContenu -----------------------------------------------------------------------------

QString GalerieContenu::titreCourt(Modele::Famille famille)
{
    // A new family needs a case here and in icone; without one its chip would have an empty title
    // and no icon name.
    switch (famille.cas()) {
    case Modele::Famille::courrier: return QCoreApplication::translate("Localizable", "Courrier");
    case Modele::Famille::travail: return QCoreApplication::translate("Localizable", "Travail");
    case Modele::Famille::reunions: return QCoreApplication::translate("Localizable", "Réunions");
    case Modele::Famille::quotidien: return QCoreApplication::translate("Localizable", "Quotidien");
    case Modele::Famille::loisirs: return QCoreApplication::translate("Localizable", "Loisirs");
    case Modele::Famille::ecrire: return QCoreApplication::translate("Localizable", "Écrire");
    }
    return QString();
}

QString GalerieContenu::icone(Modele::Famille famille)
{
    switch (famille.cas()) {
    case Modele::Famille::courrier: return QStringLiteral("mail-send-envelope");
    case Modele::Famille::travail: return QStringLiteral("bag-suitcase-4");
    case Modele::Famille::reunions: return QStringLiteral("group-meeting-approval");
    case Modele::Famille::quotidien: return QStringLiteral("fork-knife");
    case Modele::Famille::loisirs: return QStringLiteral("dice-5");
    case Modele::Famille::ecrire: return QStringLiteral("pencil-square");
    }
    return QString();
}

GalerieContenu::GalerieContenu(std::function<void()> retour, std::optional<Modele::Famille> famille, QWidget *parent)
    : QWidget(parent), m_retourAction(std::move(retour)), m_famille(famille)
{
    setObjectName(QStringLiteral("galerie"));
    setAutoFillBackground(true);
    BramwelUI::Appearance::followColor(this, QPalette::Window, Zephane::fond());

    auto *pile = new QVBoxLayout(this);
    // No bottom margin, so the scrolled sections run down to the window's edge.
    pile->setContentsMargins(24, 38, 24, 0);
    pile->setSpacing(16);

    // 1. Back to the home content.
    m_retour = new BoutonPilule(texte("Accueil"), false, 30);
    m_retour->setObjectName(QStringLiteral("retourAccueil"));
    m_retour->setSymbol(QStringLiteral("chevron.left"));
    m_retour->setShortcut(QKeySequence(Qt::Key_Escape));
    BramwelUI::hint(m_retour, texte("Accueil"), texte("Revient à l'accueil."), texte("Échap"));
    connect(m_retour, &QAbstractButton::clicked, this, [this] {
        // An empty std::function throws when called, so a gallery made without a return action
        // ignores the click.
        if (m_retourAction)
            m_retourAction();
    });
    pile->addWidget(m_retour, 0, Qt::AlignLeft);

    // 2. The header on the gallery's sky, with the filter.
    auto *entete = new QWidget;
    auto *entetePile = new QVBoxLayout(entete);
    entetePile->setContentsMargins(30, 24, 30, 24);
    entetePile->setSpacing(10);
    auto *badge = new BramwelUI::KitLabel(Modele::texteBadge(Modele::Nombre), 12, 400, Zephane::encre());
    badge->setObjectName(QStringLiteral("badgeModeles"));
    entetePile->addWidget(new PastilleCiel(badge), 0, Qt::AlignLeft);
    entetePile->addWidget(new TitreEncadre(texte("Partir d'un document déjà mis en page"), 40));
    auto *phrase = new BramwelUI::KitLabel(
        texte("Chaque modèle a un exemple réaliste à remplacer. Tout reste modifiable."), 14, 400,
        Zephane::encre().opacity(0.82));
    phrase->setWordWrap(true);
    entetePile->addWidget(phrase);

    m_rangee = new RangeePuces;
    m_rangee->setObjectName(QStringLiteral("puces"));
    auto *rangeeLigne = new QHBoxLayout(m_rangee);
    rangeeLigne->setContentsMargins(3, 3, 3, 3);
    rangeeLigne->setSpacing(2);
    // The chip without a family comes first, then the families in order, as in the menu.
    m_puces << new PuceFamille(std::nullopt);
    for (const Modele::Famille &f : Modele::Famille::allCases())
        m_puces << new PuceFamille(f);
    for (PuceFamille *puce : std::as_const(m_puces)) {
        rangeeLigne->addWidget(puce);
        connect(puce, &QAbstractButton::clicked, this, [this, puce] { setFamille(puce->famille()); });
    }
    m_menu = new QComboBox;
    m_menu->setObjectName(QStringLiteral("familles"));
    m_menu->setAccessibleName(texte("Familles"));
    m_menu->addItem(texte("Tous"));
    for (const Modele::Famille &f : Modele::Famille::allCases())
        m_menu->addItem(f.titre());
    // activated comes only from the user's choice. setFamille also changes the menu's index, and
    // listening to that change would call it again from within.
    connect(m_menu, &QComboBox::activated, this, [this](int i) {
        const QList<Modele::Famille> familles = Modele::Famille::allCases();
        // Entry 0 is "Tous", so the families are shifted by one: entry 3 is familles[2]. An index
        // out of range also means no filter.
        setFamille(i <= 0 || i > familles.size() ? std::nullopt : std::optional<Modele::Famille>(familles[i - 1]));
    });
    m_filtre = new ZoneFiltre(m_rangee, m_menu);
    entetePile->addSpacing(6);
    entetePile->addWidget(m_filtre);
    auto *encadre = new EncadreZephane(cielGalerie(), nullptr, 0, 28);
    encadre->layout()->addWidget(entete);   // the whole width of the box, for the filter
    pile->addWidget(encadre);

    // 3. The families' sections, scrolled.
    m_defilement = new QScrollArea;
    m_defilement->setObjectName(QStringLiteral("defilementGalerie"));
    m_defilement->setFrameShape(QFrame::NoFrame);
    m_defilement->setWidgetResizable(true);
    // The content follows the viewport's width and the grids rearrange their columns, so there is
    // nothing to scroll sideways.
    m_defilement->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // The sections on the gallery's background.
    BramwelUI::Appearance::followColor(m_defilement->viewport(), QPalette::Window, Zephane::fond());
    m_defilement->viewport()->setAutoFillBackground(true);
    auto *sections = new QWidget;
    auto *sectionsPile = new QVBoxLayout(sections);
    sectionsPile->setContentsMargins(4, 8, 4, 8);
    sectionsPile->setSpacing(24);
    for (const Modele::Famille &f : Modele::Famille::allCases()) {
        auto *section = new QWidget;
        section->setObjectName(QStringLiteral("section-") + f.rawValue());
        auto *sectionPile = new QVBoxLayout(section);
        sectionPile->setContentsMargins(0, 0, 0, 0);
        sectionPile->setSpacing(12);
        sectionPile->addWidget(new TitreCarte(f.titre(), 16));
        auto *grille = new GrilleVignettes;
        for (const Modele &m : f.modeles()) {
            auto *v = new VignetteModele(m);
            grille->ajouter(v);
            m_vignettes << v;
        }
        sectionPile->addWidget(grille);
        // A family without templates shows no section.
        section->setVisible(!f.modeles().isEmpty());
        sectionsPile->addWidget(section);
        // One section for each family, even an empty one: skipping it would shift the indexes that
        // setFamille and sectionsVisibles rely on.
        m_sections << section;
    }
    // Takes up the spare height, so a single filtered section stays at the top.
    sectionsPile->addStretch(1);
    m_defilement->setWidget(sections);
    // The stretch of 1 gives the sections all the height the header leaves.
    pile->addWidget(m_defilement, 1);

    // Comes last because it uses the chips, the menu, the row and the scrolled sections.
    setFamille(m_famille);
}

QList<Modele::Famille> GalerieContenu::sectionsVisibles() const
{
    QList<Modele::Famille> familles;
    const QList<Modele::Famille> toutes = Modele::Famille::allCases();
    // isHidden() reports what setFamille asked for, so the answer is right even before the gallery
    // itself is on screen, when isVisible() would be false for every section.
    for (int i = 0; i < m_sections.size(); ++i)
        if (!m_sections[i]->isHidden())
            familles << toutes[i];
    return familles;
}

void GalerieContenu::setFamille(std::optional<Modele::Famille> famille)
{
    m_famille = famille;
    const QList<Modele::Famille> toutes = Modele::Famille::allCases();
    // A family without templates stays hidden even when it is the one chosen.
    for (int i = 0; i < m_sections.size(); ++i)
        m_sections[i]->setVisible(!toutes[i].modeles().isEmpty() && (!famille || *famille == toutes[i]));
    // Two empty optionals are equal, so no filter selects the "Tous" chip.
    for (PuceFamille *puce : std::as_const(m_puces))
        puce->setChoisie(puce->famille() == famille);
    m_menu->setCurrentIndex(famille ? int(toutes.indexOf(*famille)) + 1 : 0);
    // The row is in no layout, so it has to be resized by hand once the change of weight has
    // altered its chips.
    m_rangee->adjustSize();
    // The sections take their new places at once, from the top.
    m_defilement->widget()->layout()->activate();
    m_defilement->verticalScrollBar()->setValue(0);
}
