#include "app/sheets/FeuilleNotes.h"

#include "app/editor/Editeur.h"
#include "app/sheets/ChampTexte.h"
#include "kit/BramwelUI/ButtonStyles.h"
#include "kit/BramwelUI/KitLabel.h"

#include <QHBoxLayout>
#include <QPointer>
#include <QScrollArea>
#include <QVBoxLayout>

using namespace BramwelUI;

FeuilleNotes::FeuilleNotes(Editeur &editeur, QWidget *fenetre)
    : Feuille(fenetre, fr("Notes de bas de page"), 480), m_editeur(editeur)
{
    m_contenu = new QWidget;
    auto *v = new QVBoxLayout(m_contenu);
    v->setContentsMargins(0, 0, 0, 0);
    v->setSpacing(16);
    pile()->addWidget(m_contenu);
    ajouterBoutons(fr("Enregistrer"));
    connect(confirmer(), &QAbstractButton::clicked, this, [this] {
        m_editeur.appliquerNotes(m_textes);
        // Saving marks the document edited even when no note changed.
        m_editeur.marquerModifie();
        accept();
    });
    for (const auto &[numero, texte] : editeur.listeNotes())
        m_lus.insert(numero, texte);
    m_textes = m_lus;
    construire();
    // The document's notes changed while the sheet is open (an undo, for instance): read again
    // with the editor's state, in the update pass after the edit.
    connect(&editeur, &Editeur::etatActualise, this, &FeuilleNotes::relire);
}

void FeuilleNotes::relire()
{
    QMap<int, QString> lus;
    for (const auto &[numero, texte] : m_editeur.listeNotes())
        lus.insert(numero, texte);
    if (lus == m_lus)
        return;
    QMap<int, QString> textes;
    for (auto it = lus.cbegin(); it != lus.cend(); ++it) {
        // What the user typed stays; an untouched note shows the document's text.
        const bool touchee = m_textes.contains(it.key()) && m_textes.value(it.key()) != m_lus.value(it.key());
        textes.insert(it.key(), touchee ? m_textes.value(it.key()) : it.value());
    }
    m_lus = lus;
    m_textes = textes;
    construire();
}

void FeuilleNotes::construire()
{
    auto *v = static_cast<QVBoxLayout *>(m_contenu->layout());
    while (QLayoutItem *item = v->takeAt(0)) {
        delete item->widget();
        delete item;
    }
    m_champs.clear();
    m_liste = nullptr;
    if (m_textes.isEmpty()) {
        v->addWidget(note(fr("Aucune note. Pour en ajouter une : Insérer ▸ Note de bas de page.")));
        return;
    }
    v->addWidget(note(fr("Videz une note pour la retirer du texte.")));
    m_liste = new QScrollArea;
    m_liste->setWidgetResizable(true);
    m_liste->setFrameShape(QFrame::NoFrame);
    m_liste->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_liste->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    auto *rangees = new QWidget;
    auto *pile = new QVBoxLayout(rangees);
    pile->setContentsMargins(0, 0, 0, 0);
    pile->setSpacing(8);
    for (auto it = m_textes.cbegin(); it != m_textes.cend(); ++it) {
        const int numero = it.key();
        auto *ligne = new QHBoxLayout;
        ligne->setSpacing(8);
        // (A note with its own mark has no number: its mark opens its text.)
        auto *n = new KitLabel(numero > 0 ? QString::number(numero) : QString(), 13, 400, Color::textSecondary());
        n->setFixedWidth(24);
        n->setAlignment(Qt::AlignRight | Qt::AlignTop);
        auto *champ = new ChampTexte(fr("Texte de la note"), 1, 5);
        champ->setPlainText(it.value());
        connect(champ, &QPlainTextEdit::textChanged, this, [this, champ, numero] { m_textes[numero] = champ->texte(); });
        m_champs.insert(numero, champ);
        ligne->addWidget(n, 0, Qt::AlignTop);
        ligne->addWidget(champ, 1, Qt::AlignTop);
        pile->addLayout(ligne);
    }
    pile->addStretch(1);
    m_liste->setWidget(rangees);
    // As high as its rows, at most 360 pt; beyond, it scrolls. The fields take the height of
    // their lines once they are laid out at their real width: the list follows them.
    QPointer<QScrollArea> liste(m_liste);
    auto ajuster = [liste, rangees] {
        if (!liste)
            return;
        rangees->adjustSize();
        liste->setFixedHeight(std::min(360, rangees->sizeHint().height()));
    };
    for (ChampTexte *champ : std::as_const(m_champs))
        connect(champ, &ChampTexte::hauteurChangee, m_liste, ajuster, Qt::QueuedConnection);
    ajuster();
    v->addWidget(m_liste);
}
