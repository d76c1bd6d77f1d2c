/*
 * Builds the pane for an inline image (width pills, retouch section, button that makes the image
 * float) and the retouch section as a widget of its own. Control runs one way: a click calls the
 * editor through a guarded pointer, and nothing here changes the image. The way back exists for
 * retouching alone: the editor's retoucheEnCoursChanged signal leads to actualiser(), which reads
 * the running state again, blocks or frees the two actions and fades the progress row. The size
 * pills carry no state to refresh.
 */
#include "app/toolbar/ReglagesImage.h"

#include "app/editor/Editeur.h"
#include "app/toolbar/Barre.h"

#include "kit/BramwelUI/KitLabel.h"
#include "kit/BramwelUI/Motion.h"

#include <QCoreApplication>
#include <QGraphicsOpacityEffect>
#include <QHBoxLayout>
#include <QPainter>
#include <QPointer>
#include <QTimer>
#include <QVBoxLayout>
#include <QVariantAnimation>
#include <cmath>

namespace {

QString texte(const char *francais)
{
    // The context must stay "Barre" and the argument must match the catalogue's source text;
    // without a matching entry Qt returns the French text itself.
    return QCoreApplication::translate("Barre", francais);
}

// A small spinner: twelve strokes, the brightest one turning while it is shown.
class Roue : public QWidget {
public:
    explicit Roue(QWidget *parent) : QWidget(parent)
    {
        setFixedSize(16, 16);
        m_minuterie.setInterval(80);
        connect(&m_minuterie, &QTimer::timeout, this, [this] {
            // Twelve steps of 80 ms make one turn in 960 ms; the modulo keeps the step between 0
            // and 11, as the alpha formula in paintEvent expects.
            m_pas = (m_pas + 1) % 12;
            update();
        });
    }

protected:
    // The timer lives between the show and hide events, so a hidden row costs no wake-ups or
    // repaints. The step is kept, and the next showing goes on from there.
    void showEvent(QShowEvent *) override { m_minuterie.start(); }
    void hideEvent(QHideEvent *) override { m_minuterie.stop(); }
    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.translate(rect().center() + QPointF(0.5, 0.5));
        const QColor base = BramwelUI::Color::textSecondary().resolve(this);
        for (int i = 0; i < 12; ++i) {
            QColor c = base;
            // Opacity climbs from 0.25 to 1 around the ring. With m_pas = 3, stroke 3 gives 0 and
            // alpha 0.25, while stroke 2 gives (2 - 3 + 12) % 12 = 11 and alpha 1. At the next
            // step stroke 3 is the bright one, so the light moves clockwise. Adding 12 keeps the
            // left operand of % from going negative.
            c.setAlphaF(0.25f + 0.75f * float((i - m_pas + 12) % 12) / 11.f);
            p.setPen(QPen(c, 1.6, Qt::SolidLine, Qt::RoundCap));
            p.drawLine(QPointF(0, -3.5), QPointF(0, -7));
            // The rotation accumulates: each stroke is drawn with the same coordinates, 30 degrees
            // after the last, and twelve of them close the circle.
            p.rotate(30);
        }
    }

private:
    QTimer m_minuterie;
    int m_pas = 0;
};

} // namespace

// ---- RubriqueRetouche -----------------------------------------------------------------------------

RubriqueRetouche::RubriqueRetouche(Editeur &editeur, QWidget *parent)
    : Rubrique(texte("Retouche"), parent), m_editeur(editeur)
{
    setObjectName(QStringLiteral("rubriqueRetouche"));
    // The actions hold a QPointer and not the reference, so a click after the editor's destruction
    // does nothing.
    QPointer<Editeur> e(&editeur);
    m_ameliorer = new ActionColonne(texte("Améliorer (lumière et couleurs)"), [e] {
        if (e)
            e->retoucherImage(RetoucheImage::Sorte::ameliorer);
    }, this);
    m_enleverFond = new ActionColonne(texte("Enlever le fond"), [e] {
        if (e)
            e->retoucherImage(RetoucheImage::Sorte::enleverFond);
    }, this);
    contenu()->addWidget(m_ameliorer, 0, Qt::AlignLeft);
    contenu()->addWidget(m_enleverFond, 0, Qt::AlignLeft);

    m_progression = new QWidget(this);
    m_progression->setObjectName(QStringLiteral("retoucheEnCours"));
    auto *rangee = new QHBoxLayout(m_progression);
    rangee->setContentsMargins(0, 0, 0, 0);
    rangee->setSpacing(8);
    rangee->addStretch(1);
    rangee->addWidget(new Roue(m_progression), 0, Qt::AlignVCenter);
    rangee->addWidget(new BramwelUI::KitLabel(texte("Retouche en cours…"), 13, 400, BramwelUI::Color::textSecondary(),
                                              m_progression),
                      0, Qt::AlignVCenter);
    rangee->addStretch(1);
    // The effect belongs to the row once set on it. Its opacity is given by actualiser(false) at
    // the end of the constructor, which must therefore come after this.
    m_opacite = new QGraphicsOpacityEffect(m_progression);
    m_progression->setGraphicsEffect(m_opacite);
    contenu()->addWidget(m_progression);

    connect(&editeur, &Editeur::retoucheEnCoursChanged, this, [this] { actualiser(true); });
    // The section may be built while a retouch is already running, so the state is read once here,
    // without a fade.
    actualiser(false);
}

// Brings the buttons and the progress row in line with the editor. The state is read from the
// editor and not passed in, so a repeated call is harmless to the result; animer only chooses
// between a fade and a jump.
void RubriqueRetouche::actualiser(bool animer)
{
    const bool enCours = m_editeur.retoucheEnCours();
    m_ameliorer->setEnabled(!enCours);
    m_enleverFond->setEnabled(!enCours);
    // The reduce-motion setting is read at each change.
    const BramwelUI::Animation animation =
        BramwelUI::Motion::adapt(BramwelUI::Motion::quick(), BramwelUI::Motion::reduceMotion());
    // The row has to be visible before the fade in starts, or the opacity would change on a hidden
    // widget.
    if (enCours)
        m_progression->setVisible(true);
    QVariantAnimation *fondu =
        animer ? BramwelUI::Motion::animate(m_opacite, "opacity", enCours ? 1.0 : 0.0, animation) : nullptr;
    // Reached without a fade when animer is false or when animate() returned no animation: opacity
    // and visibility are then set directly to their final values.
    if (!fondu) {
        m_opacite->setOpacity(enCours ? 1.0 : 0.0);
        m_progression->setVisible(enCours);
        return;
    }
    // Hiding waits for the end of the fade out. The state is asked again at that moment, because a
    // new retouch may have begun during the fade and its row must stay. With the editor gone, the
    // row is hidden.
    if (!enCours)
        connect(fondu, &QAbstractAnimation::finished, m_progression, [this, e = QPointer<Editeur>(&m_editeur)] {
            if (!e || !e->retoucheEnCours())
                m_progression->setVisible(false);
        });
}

// ---- ReglagesImage ----------------------------------------------------------------------------------

ReglagesImage::ReglagesImage(Editeur &editeur, QWidget *parent) : QWidget(parent), m_editeur(editeur)
{
    setObjectName(QStringLiteral("ReglagesImage"));
    m_pile = new QVBoxLayout(this);
    m_pile->setContentsMargins(0, 0, 0, 0);
    m_pile->setSpacing(12);
    QPointer<Editeur> e(&editeur);

    auto *taille = new Rubrique(texte("Taille"), this);
    auto *rangee = new QHBoxLayout;
    rangee->setSpacing(4);
    for (double f : Barre::largeursImage()) {
        // lround gives a whole percentage, 0.25 becoming "25 %", where a plain cast could drop a
        // product just under the integer to the number below.
        auto *b = new PiluleLigne(texte("%1 %").arg(std::lround(f * 100)), false, taille);
        b->setAccessibleName(b->text());
        // The fraction is captured by value, so each pill keeps its own width after the loop has
        // moved on.
        connect(b, &QAbstractButton::clicked, this, [e, f] {
            if (e)
                e->redimensionnerImage(f);
        });
        rangee->addWidget(b, 0, Qt::AlignVCenter);
        m_tailles.append(b);
    }
    rangee->addStretch(1);
    taille->contenu()->addLayout(rangee);
    auto *note = new BramwelUI::KitLabel(texte("Par rapport à la largeur du texte."), 11, 400,
                                         BramwelUI::Color::textSecondary(), taille);
    note->setWordWrap(true);
    taille->contenu()->addWidget(note);
    m_pile->addWidget(taille);

    m_retouche = new RubriqueRetouche(editeur, this);
    m_pile->addWidget(m_retouche);

    auto *place = new Rubrique(texte("Place"), this);
    m_flottante = new ActionColonne(texte("Déplacer librement sur la page"), [e] {
        if (e)
            e->rendreImageFlottante();
    }, place);
    place->contenu()->addWidget(m_flottante, 0, Qt::AlignLeft);
    m_pile->addWidget(place);
}
