#include "app/shell/FeuilleNote.h"

#include "app/editor/Editeur.h"

#include "kit/BramwelUI/ButtonStyles.h"
#include "kit/BramwelUI/KitLabel.h"
#include "kit/BramwelUI/Notices.h"

#include <QAbstractTextDocumentLayout>
#include <QPointer>
#include <QPlainTextEdit>
#include <QScrollBar>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

FeuilleNote::FeuilleNote(Editeur &editeur, QWidget *fenetre)
    : Feuille(fenetre, fr("Note de bas de page"), Largeur), m_editeur(editeur)
{
    setObjectName(QStringLiteral("feuilleNote"));
    pile()->addWidget(note(fr("Le numéro se place là où est le curseur ; le texte s’affiche en bas de la page.")));
    m_texte = new QPlainTextEdit;
    m_texte->setPlaceholderText(fr("Texte de la note"));
    m_texte->setTabChangesFocus(true);
    m_texte->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    pile()->addWidget(new BramwelUI::QuenzelField(m_texte));
    ajouterBoutons(fr("Ajouter la note"));
    confirmer()->setEnabled(false);
    connect(confirmer(), &QAbstractButton::clicked, this, &FeuilleNote::ajouter);
    connect(m_texte, &QPlainTextEdit::textChanged, this, [this] {
        confirmer()->setEnabled(!m_texte->toPlainText().trimmed().isEmpty());
    });
    // The height follows the wrapped lines, also when the width changes.
    connect(m_texte->document()->documentLayout(), &QAbstractTextDocumentLayout::documentSizeChanged, this,
            &FeuilleNote::ajuster);
    ajuster();
    m_texte->setFocus();
}

void FeuilleNote::ajuster()
{
    // As tall as its wrapped lines, from three to six; beyond that it scrolls.
    // (The plain text layout measures its height in lines.)
    const int lignes = std::clamp(int(m_texte->document()->documentLayout()->documentSize().height()), LignesMin,
                                  LignesMax);
    const QFontMetrics m(m_texte->font());
    const int marges = int(std::ceil(2 * m_texte->document()->documentMargin())) + m_texte->frameWidth() * 2;
    m_texte->setFixedHeight(lignes * m.lineSpacing() + marges);
}

void FeuilleNote::ajouter()
{
    const QString texte = m_texte->toPlainText();
    if (texte.trimmed().isEmpty())
        return;
    // The sheet goes first (and with it the note being started); the note then goes where the
    // caret was when the sheet opened.
    accept();
    m_editeur.insererNote(texte);
}

void FeuilleNote::presenter(QWidget *fenetre, Editeur &editeur)
{
    auto ouverte = std::make_shared<QPointer<FeuilleNote>>();
    QPointer<Editeur> e(&editeur);
    const auto suivre = [fenetre, e, ouverte] {
        if (!e)
            return;
        if (e->noteEnCours() && !*ouverte) {
            auto *f = new FeuilleNote(*e, fenetre);
            f->setAttribute(Qt::WA_DeleteOnClose);
            *ouverte = f;
            connect(f, &QDialog::finished, fenetre, [e, ouverte] {
                *ouverte = nullptr;
                if (e)
                    e->setNoteEnCours(std::nullopt);
            });
            f->open();
        } else if (!e->noteEnCours() && *ouverte && (*ouverte)->isVisible()) {
            (*ouverte)->reject();
        }
    };
    connect(&editeur, &Editeur::noteEnCoursChanged, fenetre, suivre);
    suivre();
}
