#include "app/shell/FeuilleEntetePied.h"

#include "app/editor/EditionMarge.h"
#include "app/layout/Manuscrit.h"

#include "kit/BramwelUI/ButtonStyles.h"
#include "kit/BramwelUI/KitLabel.h"
#include "kit/BramwelUI/Notices.h"
#include "kit/BramwelUI/Pickers.h"

#include <QFontMetrics>
#include <QLineEdit>
#include <QVBoxLayout>


FeuilleEntetePied::FeuilleEntetePied(Editeur &editeur, QWidget *fenetre)
    : Feuille(fenetre, fr("En-tête et pied de page"), Largeur), m_editeur(editeur)
{
    setObjectName(QStringLiteral("feuilleEntetePied"));
    const Manuscrit &p = *editeur.manuscrit();
    // The header as its plain characters (a field as its placeholder), all its lines included.
    m_enteteLu = p.entete() ? p.entete()->string() : QString();
    m_piedLu = editeur.lirePied();

    auto *haut = new QWidget;
    auto *colonne = new QVBoxLayout(haut);
    colonne->setContentsMargins(0, 0, 0, 0);
    colonne->setSpacing(8);
    colonne->addWidget(new BramwelUI::KitLabel(fr("En haut de chaque page")));
    m_entete = new QLineEdit(m_enteteLu);
    m_entete->setPlaceholderText(fr("Par exemple : ") + fr("Les Ateliers du Port"));
    colonne->addWidget(new BramwelUI::QuenzelField(m_entete));
    pile()->addWidget(haut);

    QStringList noms;
    for (Editeur::Pied c : Editeur::pieds())
        noms << Editeur::nomPied(c);
    // A footer of its own (typed in place, a file's) is shown as the pages show it, chosen.
    int courant = int(Editeur::pieds().indexOf(m_piedLu));
    if (const std::optional<QString> propre = editeur.piedAffiche()) {
        noms << QFontMetrics(font()).elidedText(*propre, Qt::ElideRight, LargeurPiedPropre);
        courant = m_indexPropre = int(noms.size()) - 1;
    }
    m_pied = BramwelUI::adaptivePicker(fr("En bas de chaque page"), noms, courant);
    pile()->addWidget(m_pied);

    ajouterBoutons(fr("Appliquer"));
    connect(confirmer(), &QAbstractButton::clicked, this, &FeuilleEntetePied::appliquer);
}

void FeuilleEntetePied::appliquer()
{
    const QString entete = m_entete->text();
    const int choix = m_pied->currentIndex();
    const Editeur::Pied pied = Editeur::pieds().value(choix);
    const bool enteteChange = entete != m_enteteLu;
    // The footer of its own left chosen stays as it is.
    const bool piedChange = m_indexPropre >= 0 ? choix != m_indexPropre : pied != m_piedLu;
    if (enteteChange || piedChange) {
        Manuscrit &p = *m_editeur.manuscrit();
        const std::optional<AttributedString> ancienEntete = p.entete();
        const std::optional<AttributedString> ancienPied = p.pied();
        // One step, whatever the sheet changed.
        Manuscrit::Edition etape(p, EditionMarge::actionEntetePied());
        m_editeur.appliquerEntetePied(entete, pied);
        // The one the user left alone is the document's own again, whatever the sheet made
        // of it.
        if (!enteteChange)
            p.setEntete(ancienEntete);
        if (!piedChange)
            p.setPied(ancienPied);
    }
    accept();
}
