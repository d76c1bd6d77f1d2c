/*
 * Builds the common dialog in the order it reads: the constructor lays down the title, the caller
 * fills pile(), and ajouterBoutons() closes the stack. The key handler then works through the
 * button that call stored.
 */
#include "app/sheets/Feuille.h"

#include "kit/BramwelUI/ButtonStyles.h"
#include "kit/BramwelUI/KitLabel.h"
#include "kit/BramwelUI/Pickers.h"

#include <QCoreApplication>
#include <QKeyEvent>
#include <QVBoxLayout>

using namespace BramwelUI;

Feuille::Feuille(QWidget *fenetre, const QString &titre, int largeur) : QDialog(fenetre)
{
    setWindowModality(Qt::WindowModal);
    setWindowTitle(titre);
    themedRoot(this, 13);
    m_pile = new QVBoxLayout(this);
    m_pile->setContentsMargins(24, 24, 24, 24);
    m_pile->setSpacing(16);
    m_titre = new KitLabel(titre, 20, 350);
    m_pile->addWidget(m_titre);
    // Set last: the layout would otherwise take the width of its contents.
    setFixedWidth(largeur);
}

// Call it after the other items are in, since the row is appended to the stack. Until then
// annuler() and confirmer() return null.
void Feuille::ajouterBoutons(const QString &confirmer, const QList<QWidget *> &autres)
{
    m_annuler = new PillButton(fr("Annuler"), PillButtonStyle{PillButtonStyle::Kind::ghost, true, false});
    m_confirmer = new PillButton(confirmer, PillButtonStyle::primaryLarge());
    connect(m_annuler, &QAbstractButton::clicked, this, &QDialog::reject);
    QList<QWidget *> rangee{m_annuler};
    rangee += autres;
    rangee.append(m_confirmer);
    m_pile->addWidget(new ButtonRow(rangee));
}

KitLabel *Feuille::note(const QString &texte)
{
    auto *l = new KitLabel(texte, 13, 400, Color::textSecondary());
    l->setWordWrap(true);
    return l;
}

QWidget *Feuille::trait()
{
    // Made without a parent, as in note(): the caller must put it in a layout, which gives it one.
    auto *t = new QWidget;
    t->setFixedHeight(1);
    t->setAutoFillBackground(true);
    Appearance::followColor(t, QPalette::Window, Color::hairline());
    return t;
}

QString Feuille::fr(const char *francais)
{
    return QCoreApplication::translate("Feuilles", francais);
}

void Feuille::keyPressEvent(QKeyEvent *e)
{
    // Enter on the numeric pad carries KeypadModifier, masked out here; Ctrl or Shift with Return
    // stays in the mask and goes to QDialog.
    if ((e->key() == Qt::Key_Return || e->key() == Qt::Key_Enter)
        && !(e->modifiers() & ~Qt::KeypadModifier)) {
        if (m_confirmer && m_confirmer->isEnabled())
            m_confirmer->click();
        // Accepted even when the button is missing or disabled, so QDialog's own handling of
        // Return does not run.
        e->accept();
        return;
    }
    QDialog::keyPressEvent(e);
}
