/*
 * Edits a link through two fields, filled once at opening from the editor's selection and caret.
 * One function sets the state of both action buttons, and each action calls the editor before
 * closing the sheet.
 */
#include "app/sheets/FeuilleLien.h"

#include "app/editor/Editeur.h"
#include "app/layout/Manuscrit.h"
#include "app/layout/ZoneTexte.h"
#include "kit/BramwelUI/ButtonStyles.h"
#include "kit/BramwelUI/KitLabel.h"

#include <QVBoxLayout>

#include <QLineEdit>

using namespace BramwelUI;

FeuilleLien::FeuilleLien(Editeur &editeur, QWidget *fenetre) : Feuille(fenetre, fr("Lien"), 440), m_editeur(editeur)
{
    m_texte = new QLineEdit;
    m_texte->setPlaceholderText(fr("Texte affiché"));
    m_texte->setAccessibleName(fr("Texte affiché"));
    m_adresse = new QLineEdit;
    m_adresse->setPlaceholderText(fr("Adresse (site ou courriel)"));
    m_adresse->setAccessibleName(fr("Adresse (site ou courriel)"));
    pile()->addWidget(m_texte);
    pile()->addWidget(m_adresse);
    pile()->addWidget(note(fr("Le lien s'ouvre avec Ctrl et un clic.")));

    // Created before the row because it is passed to ajouterBoutons(), which places it between the
    // cancelling and confirming buttons.
    m_retirer = new PillButton(fr("Retirer le lien"), PillButtonStyle{PillButtonStyle::Kind::ghost, true, false});
    ajouterBoutons(fr("Appliquer"), {m_retirer});

    // The selected text, and the link at the caret.
    if (ZoneTexte *z = editeur.zoneActive()) {
        const Range s = z->selectedRange();
        // With nothing selected the field stays empty and shows its placeholder.
        if (s.length > 0)
            m_texte->setText(editeur.manuscrit()->texte().substring(s));
    }
    if (const std::optional<QUrl> &lien = editeur.lienSousCurseur())
        m_adresse->setText(lien->toString());

    const auto etat = [this] {
        m_retirer->setVisible(m_editeur.lienSousCurseur().has_value());
        const QString a = m_adresse->text();
        // An empty address, or one of spaces and tabs, has no character that passes, so the button
        // is disabled; "a" is enough to enable it.
        confirmer()->setEnabled(std::any_of(a.cbegin(), a.cend(), [](QChar c) { return c != u' ' && c != u'\t'; }));
    };
    connect(&editeur, &Editeur::lienSousCurseurChanged, this, etat);
    connect(m_adresse, &QLineEdit::textChanged, this, etat);
    // The fields were filled before the connections were made, so the first state has to be set by
    // hand.
    etat();

    connect(confirmer(), &QAbstractButton::clicked, this, [this] {
        m_editeur.appliquerLien(m_texte->text(), m_adresse->text());
        accept();
    });
    connect(m_retirer, &QAbstractButton::clicked, this, [this] {
        m_editeur.retirerLien();
        accept();
    });
}
