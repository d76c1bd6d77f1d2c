/*
 * Paints colour swatches, lays them out in rows and reports the one that is clicked. Pastille
 * draws itself at an animated scale, Rangees places the swatches by plain arithmetic, and
 * GrillePastilles builds them from a palette, with an optional no-colour swatch and a line opening
 * the colour dialog; GrilleFond wraps such a grid in margins. A click leaves the marks as they
 * are: it only calls the choice callback, and the owner moves the marks through setChoisie.
 */
#include "app/toolbar/GrillePastilles.h"

#include "app/theme/ControlesTheme.h"

#include "kit/BramwelUI/ButtonStyles.h"
#include "kit/BramwelUI/Fonts.h"
#include "kit/BramwelUI/Hints.h"
#include "kit/BramwelUI/KitColor.h"
#include "kit/BramwelUI/KitLabel.h"
#include "kit/BramwelZephane/Zephane.h"

#include <QCoreApplication>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QPainter>
#include <QPainterPath>
#include <QPointer>
#include <QVBoxLayout>

using BramwelUI::Appearance::isDark;

namespace {

QString texte(const char *francais)
{
    return QCoreApplication::translate("Nuancier", francais);
}

// Rows of swatches, 2 points apart, centred; each swatch widget reaches 2 points beyond its cell.
class Rangees : public QWidget {
public:
    using QWidget::QWidget;
    // Missing rows are created up to rangee, so a skipped row stays empty. The swatch becomes a
    // child of this widget, but it is placed only in resizeEvent: one added later has no position
    // until the next resize.
    void ajouter(int rangee, Pastille *p)
    {
        while (m_rangees.size() <= rangee)
            m_rangees.append(QList<Pastille *>());
        m_rangees[rangee].append(p);
        p->setParent(this);
    }
    QSize sizeHint() const override
    {
        int colonnes = 0;
        for (const auto &r : m_rangees)
            colonnes = std::max<int>(colonnes, r.size());
        return QSize(etendue(colonnes), etendue(m_rangees.size()));
    }
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void resizeEvent(QResizeEvent *) override
    {
        const QSize s = sizeHint();
        const int x0 = (width() - s.width()) / 2, y0 = (height() - s.height()) / 2;
        // Cells are Cote + 2 apart while each widget is enlarged by Marge on every side, which
        // leaves room for a grown swatch. Rows share the same x0, so a shorter row lines up with
        // the left of the widest one.
        for (int i = 0; i < m_rangees.size(); ++i)
            for (int j = 0; j < m_rangees[i].size(); ++j)
                m_rangees[i][j]->setGeometry(x0 + j * (Pastille::Cote + 2) - Pastille::Marge,
                                             y0 + i * (Pastille::Cote + 2) - Pastille::Marge,
                                             Pastille::Cote + 2 * Pastille::Marge, Pastille::Cote + 2 * Pastille::Marge);
    }

private:
    // Gaps lie only between swatches: three take 3 × Cote + 4. The test for zero keeps an empty
    // grid from getting a size of -2.
    static int etendue(int n) { return n > 0 ? n * Pastille::Cote + (n - 1) * 2 : 0; }
    QList<QList<Pastille *>> m_rangees;
};

} // namespace

// ---- Pastille -----------------------------------------------------------------------------------

Pastille::Pastille(const std::optional<QColor> &couleur, const QString &nom, const QString &detail, bool choisie,
                   QWidget *parent)
    : KitButton(parent), m_couleur(couleur), m_choisie(choisie), m_echelle(choisie ? 1.12 : 1.0)
{
    setText(nom);
    setAccessibleName(nom);
    setProperty("selected", choisie);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    setCursor(Qt::PointingHandCursor);
    BramwelUI::hint(this, nom, detail);
}

double Pastille::echelleVisee() const
{
    if (m_choisie)
        return 1.12;
    return isHovered() ? 1.08 : 1.0;
}

void Pastille::setChoisie(bool choisie)
{
    // The grid calls this on all its swatches at each colour change; the early return keeps those
    // whose mark is unchanged from starting an animation.
    if (m_choisie == choisie)
        return;
    m_choisie = choisie;
    setProperty("selected", choisie);
    animer();
}

void Pastille::setEchelle(double e)
{
    m_echelle = e;
    update();
}

void Pastille::hoveredChanged()
{
    animer();
}

void Pastille::animer()
{
    BramwelUI::Motion::animate(this, "echelle", echelleVisee(),
                               BramwelUI::Motion::adapt(BramwelUI::Motion::quick(), BramwelUI::Motion::reduceMotion()));
    // This repaint makes the ring appear or go at once, without waiting for a step of the
    // animation.
    update();
}

QPainterPath Pastille::hitShape(const QRectF &r) const
{
    QPainterPath chemin;
    // The shape is the circle of diameter Cote, leaving out the surrounding margin, where the
    // widgets of neighbouring swatches can overlap.
    chemin.addEllipse(QRectF(r.center().x() - Cote / 2.0, r.center().y() - Cote / 2.0, Cote, Cote));
    return chemin;
}

void Pastille::paintEvent(QPaintEvent *)
{
    // Drawn about its centre at its own scale, over what is around it (no clip to the 26 points
    // would show the grown ring cut).
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QPointF c = QRectF(rect()).center();
    p.translate(c);
    p.scale(m_echelle, m_echelle);
    p.translate(-c);
    paintButton(p, QRectF(rect()));
}

void Pastille::paintButton(QPainter &p, const QRectF &r)
{
    const bool nuit = isDark(this);
    const QRectF disque(r.center().x() - 10, r.center().y() - 10, 20, 20);
    const QColor filet = BramwelUI::Color::separator().resolve(nuit);
    p.setPen(Qt::NoPen);
    if (m_couleur) {
        p.setBrush(*m_couleur);
        p.drawEllipse(disque);
    }
    p.setBrush(Qt::NoBrush);
    p.setPen(QPen(filet, 1));
    // The inset of half the pen keeps the outline within the disc, and the outline keeps a colour
    // close to the background visible.
    p.drawEllipse(disque.adjusted(0.5, 0.5, -0.5, -0.5));
    if (!m_couleur) {
        QPen trait(BramwelUI::Color::danger().resolve(nuit), 1.5);
        trait.setCapStyle(Qt::RoundCap);
        p.setPen(trait);
        // The stroke runs corner to corner between 4 and 16 of the 20-point disc. Its ends lie
        // about 8.5 points from the centre, so the round caps stay inside the radius of 10.
        p.drawLine(QPointF(disque.left() + 4, disque.top() + 16), QPointF(disque.left() + 16, disque.top() + 4));
    }
    if (m_choisie) {
        p.setPen(QPen(Zephane::encre().resolve(nuit), 2));
        p.setBrush(Qt::NoBrush);
        // The 2-point pen covers the band between diameters 22 and 26, leaving a 1-point gap
        // around the disc. At scale 1.12 the 26 points become 29.12, that is 1.56 more on each
        // side.
        p.drawEllipse(QRectF(r.center().x() - 13, r.center().y() - 13, 26, 26).adjusted(1, 1, -1, -1));
    }
}

// ---- GrillePastilles ----------------------------------------------------------------------------

GrillePastilles::GrillePastilles(const QString &titre, const QList<Nuancier::Rangee> &rangees,
                                 const QString &detail, const std::optional<QColor> &choisie,
                                 const std::optional<QString> &aucune, bool autres, bool enCarte, Choix choisir,
                                 QWidget *parent)
    : QWidget(parent), m_choisie(choisie), m_enCarte(enCarte), m_choisir(std::move(choisir))
{
    setObjectName(QStringLiteral("grillePastilles"));
    auto *pile = new QVBoxLayout(this);
    pile->setSpacing(8);
    // As a card the grid brings its own margins and title style and may stretch; otherwise it has
    // no margins and relies on the panel that holds it.
    if (enCarte) {
        pile->setContentsMargins(16, 14, 16, 14);
        setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
        pile->addWidget(new TitreCarte(titre, 14, this));
    } else {
        pile->setContentsMargins(0, 0, 0, 0);
        auto *t = new BramwelUI::KitLabel(titre, 11, 400, BramwelUI::Color::textSecondary(), this);
        t->setObjectName(QStringLiteral("titreGrille"));
        pile->addWidget(t);
    }

    auto *grille = new Rangees(this);
    const auto choix = [this](const std::optional<QColor> &c) {
        if (m_choisir)
            m_choisir(c);
    };
    // This lambda captures by reference and reads *aucune, so it may only run inside the
    // constructor and after aucune has been tested.
    const auto nouvelleAucune = [&] {
        m_aucune = new Pastille(std::nullopt, *aucune, detail, false, this);
        connect(m_aucune, &QAbstractButton::clicked, this, [choix] { choix(std::nullopt); });
        return m_aucune;
    };
    for (int i = 0; i < rangees.size(); ++i) {
        QList<Pastille *> ligne;
        for (const Nuancier::Teinte &t : rangees[i]) {
            auto *p = new Pastille(t.couleur, t.nom, detail, memeCouleur(choisie, t.couleur), this);
            // The click handler outlives the palette entry that t refers to, so it captures a copy
            // of the colour.
            const QColor c = t.couleur;
            connect(p, &QAbstractButton::clicked, this, [choix, c] { choix(c); });
            grille->ajouter(i, p);
            ligne.append(p);
            m_pastilles.append(p);
        }
        // Without the "Autres couleurs…" line, the no-colour swatch ends the last row.
        if (!autres && aucune && i == rangees.size() - 1) {
            grille->ajouter(i, nouvelleAucune());
            ligne.append(m_aucune);
        }
        m_rangees.append(ligne);
    }
    pile->addWidget(grille, 0, Qt::AlignHCenter);

    if (autres) {
        auto *ligne = new QHBoxLayout;
        ligne->setSpacing(8);
        if (aucune)
            ligne->addWidget(nouvelleAucune(), 0, Qt::AlignVCenter);
        m_autres = new PiluleLigne(texte("Autres couleurs…"), false, this);
        m_autres->setObjectName(QStringLiteral("autresCouleurs"));
        ligne->addWidget(m_autres, 0, Qt::AlignVCenter);
        ligne->addStretch(1);
        pile->addLayout(ligne);
        connect(m_autres, &QAbstractButton::clicked, this, [this] {
            // The dialog reports to whoever this grid reports to; the closure holds no pointer
            // to the grid, which may be gone when the dialog reports.
            Choix choisir = m_choisir;
            // m_choisie and m_garde are read at the click, not at construction, so the dialog gets
            // the latest colour and a guard set after the grid was built still counts.
            NuancierMac::partage().ouvrir(m_choisie, [choisir](const QColor &c) {
                if (choisir)
                    choisir(c);
            }, m_garde);
        });
    }
    // Added last whichever line shows it, so the no-colour swatch closes the list that marquees
    // and setChoisie go through.
    if (m_aucune)
        m_pastilles.append(m_aucune);
}

QStringList GrillePastilles::marquees() const
{
    QStringList noms;
    // A colour that occurs in several rows is marked in each of them, so more than one name can be
    // returned.
    for (Pastille *p : m_pastilles)
        if (p->choisie())
            noms.append(p->nom());
    return noms;
}

void GrillePastilles::setChoisie(const std::optional<QColor> &choisie)
{
    m_choisie = choisie;
    // A swatch without a colour is never marked, so an empty choice clears the marks instead of
    // moving one to the no-colour swatch.
    for (Pastille *p : m_pastilles)
        p->setChoisie(p->couleur() && memeCouleur(choisie, p->couleur()));
}

void GrillePastilles::paintEvent(QPaintEvent *)
{
    // Outside card form nothing is painted and the background of the holding panel shows through.
    if (!m_enCarte)
        return;
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const bool nuit = isDark(this);
    const QRectF r = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    p.setBrush(Zephane::fondCarte().resolve(nuit));
    p.setPen(QPen(BramwelUI::Color::separator().resolve(nuit), 1));
    p.drawRoundedRect(r, 20, 20);
}

// ---- GrilleFond ---------------------------------------------------------------------------------

GrilleFond::GrilleFond(const QString &titre, const QString &detail, const std::optional<QColor> &choisie,
                       const QString &aucune, GrillePastilles::Choix choisir, QWidget *parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("grilleFond"));
    auto *pile = new QVBoxLayout(this);
    pile->setContentsMargins(16, 16, 16, 16);
    // aucune is a plain string here, so the optional passed on always holds a value and the
    // no-colour swatch is always made. As autres is true, it sits at the start of the "Autres
    // couleurs…" line, not at the end of the last row.
    m_grille = new GrillePastilles(titre, Nuancier::fonds(), detail, choisie, aucune, true, false,
                                   std::move(choisir), this);
    pile->addWidget(m_grille);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
}
