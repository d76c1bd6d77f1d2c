/*
 * Stacks a text colour grid and a highlighter grid, separated by a line. A picked colour travels
 * from the grid through its callback to the editor, and the panel is then asked to close. The
 * marks take the opposite path: the editor's change signals hand the new colour to the grid, so
 * the callbacks themselves never touch the marks.
 */
#include "app/toolbar/GrilleCouleurs.h"

#include "app/toolbar/GrillePastilles.h"

#include "app/editor/Editeur.h"

#include <QCoreApplication>
#include <QFrame>
#include <QVBoxLayout>

namespace {

QString texte(const char *francais)
{
    return QCoreApplication::translate("Nuancier", francais);
}

} // namespace

GrilleCouleurs::GrilleCouleurs(Editeur *editeur, std::function<void()> fermer, QWidget *parent)
    : QWidget(parent), m_editeur(editeur)
{
    setObjectName(QStringLiteral("grilleCouleurs"));
    auto *pile = new QVBoxLayout(this);
    pile->setContentsMargins(16, 16, 16, 16);
    pile->setSpacing(12);
    // The choices act on this editor only while it lives: the colour dialog may report long
    // after this panel has closed, or after the document's window has gone.
    QPointer<Editeur> cible(editeur);
    m_texte = new GrillePastilles(
        texte("Couleur du texte"), Nuancier::principal(), texte("Couleur du texte sélectionné."),
        editeur ? editeur->couleurTexte() : std::nullopt, std::nullopt, true, false,
        [cible, fermer](const std::optional<QColor> &c) {
            // An empty choice is ignored, as this grid is built without a no-colour swatch. fermer
            // still runs when the editor has gone.
            if (c && cible)
                cible->appliquerCouleurTexte(texte("Couleur"), *c);
            if (fermer)
                fermer();
        },
        this);
    m_texte->setGarde(editeur);
    pile->addWidget(m_texte);
    auto *filet = new QFrame(this);
    filet->setFrameShape(QFrame::HLine);
    filet->setFrameShadow(QFrame::Plain);
    pile->addWidget(filet);
    m_surlignage = new GrillePastilles(
        texte("Surligner"), Nuancier::surligneurs(), texte("Surligne la sélection, comme au feutre."),
        editeur ? editeur->surlignage() : std::nullopt, texte("Sans surlignage"), false, false,
        [cible, fermer](const std::optional<QColor> &c) {
            // Here the empty choice is passed on: it is what the "Sans surlignage" swatch reports.
            if (cible)
                cible->appliquerSurlignage(texte("Surlignage"), c);
            if (fermer)
                fermer();
        },
        this);
    m_surlignage->setGarde(editeur);
    pile->addWidget(m_surlignage);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);

    // The grids received the current colours when they were built, so only later changes need
    // following. Without an editor both start unmarked.
    if (editeur) {
        connect(editeur, &Editeur::couleurTexteChanged, this, [this] {
            if (m_editeur)
                m_texte->setChoisie(m_editeur->couleurTexte());
        });
        connect(editeur, &Editeur::surlignageChanged, this, [this] {
            if (m_editeur)
                m_surlignage->setChoisie(m_editeur->surlignage());
        });
    }
}
