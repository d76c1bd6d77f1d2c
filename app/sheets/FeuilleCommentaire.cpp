/*
 * Takes a comment in a growing field and hands it to the editor, then closes; the frame and the
 * Return key come from Feuille.
 */
#include "app/sheets/FeuilleCommentaire.h"

#include "app/editor/Editeur.h"
#include "app/sheets/ChampTexte.h"
#include "kit/BramwelUI/ButtonStyles.h"
#include "kit/BramwelUI/KitLabel.h"

#include <QVBoxLayout>

FeuilleCommentaire::FeuilleCommentaire(Editeur &editeur, QWidget *fenetre)
    : Feuille(fenetre, fr("Nouveau commentaire"), 420), m_editeur(editeur)
{
    pile()->addWidget(note(fr("Il s'attache au passage sélectionné (ou au mot sous le curseur).")));
    m_texte = new ChampTexte(fr("Votre commentaire"), 3, 8);
    pile()->addWidget(m_texte);
    ajouterBoutons(fr("Ajouter"));
    // Follows ajouterBoutons(), before which confirmer() is null. Trimming serves the test alone,
    // and a disabled button also stops Return.
    const auto etat = [this] { confirmer()->setEnabled(!m_texte->texte().trimmed().isEmpty()); };
    connect(m_texte, &QPlainTextEdit::textChanged, this, etat);
    etat();
    connect(confirmer(), &QAbstractButton::clicked, this, [this] {
        m_editeur.ajouterCommentaire(m_texte->texte());  // as typed
        accept();
    });
    m_texte->setFocus();
}
