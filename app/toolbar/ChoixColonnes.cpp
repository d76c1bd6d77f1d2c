/*
 * Selects the pill of the manuscript's column count, sends a chosen count to the editor, and reads
 * the count back after the command and after each reflow.
 */
#include "app/toolbar/ChoixColonnes.h"

#include "app/editor/Editeur.h"
#include "app/layout/Manuscrit.h"
#include "app/layout/Paginateur.h"

#include "kit/BramwelZephane/Zephane.h"

#include <QCoreApplication>

ChoixColonnes::ChoixColonnes(Editeur &editeur, QWidget *parent)
    : ChoixPilule({{1, QStringLiteral("1")}, {2, QStringLiteral("2")}, {3, QStringLiteral("3")}},
                  editeur.manuscrit()->colonnes(), Zephane::fondDoux(), parent),
      m_editeur(editeur)
{
    setObjectName(QStringLiteral("choixColonnes"));
    setAccessibleName(QCoreApplication::translate("Localizable", "Colonnes"));
    connect(this, &ChoixPilule::selectionDemandee, this, [this](const QVariant &n) {
        m_editeur.changerColonnes(n.toInt());
        // Reading back here shows the count the manuscript really has, even if the command left it
        // alone.
        relire();
    });
    // A column change rebuilds the pages, whoever made it (this pill, the other pane, Undo).
    connect(editeur.paginateur(), &Paginateur::apresReflow, this, &ChoixColonnes::relire);
}

void ChoixColonnes::relire()
{
    const int n = m_editeur.manuscrit()->colonnes();
    // A reflow with the same count leaves the selection untouched.
    if (selection().toInt() != n)
        setSelection(n);
}
