/*
 * Shows a library of blocks beside a small form that saves the selection under a name. The
 * constructor builds the fixed parts, then fills the list and sets the save button's state. Clicks
 * call the editor or the library directly, while the rows are rebuilt when the library emits
 * blocsChanged, so the list has one source. Both objects are held by reference and must outlive
 * the sheet.
 */
#include "app/sheets/FeuilleBlocs.h"

#include "app/editor/Editeur.h"
#include "app/home/Bibliotheque.h"
#include "app/layout/ZoneTexte.h"
#include "kit/BramwelUI/ButtonStyles.h"
#include "kit/BramwelUI/Hints.h"
#include "kit/BramwelUI/KitLabel.h"
#include "kit/BramwelUI/Notices.h"
#include "kit/BramwelUI/Pickers.h"

#include <QCoreApplication>
#include <QFrame>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QScrollArea>
#include <QVBoxLayout>
#include <algorithm>

using namespace BramwelUI;

namespace {

QString texte(const char *t) { return QCoreApplication::translate("Localizable", t); }

// Spaces and tabs off both ends (not other white space).
QString sansBlancs(const QString &s)
{
    // The text kept is [debut, fin): for two spaces, "ab" and a tab, debut stops at 2 and fin at
    // 4, giving "ab". With blanks alone the two meet and the result is empty.
    qsizetype debut = 0, fin = s.size();
    auto blanc = [](QChar c) { return c == QLatin1Char(' ') || c == QLatin1Char('\t'); };
    while (debut < fin && blanc(s[debut]))
        ++debut;
    while (fin > debut && blanc(s[fin - 1]))
        --fin;
    return s.mid(debut, fin - debut);
}

// A thin rule across the sheet.
QWidget *separateur(QWidget *parent)
{
    auto *ligne = new QFrame(parent);
    ligne->setFixedHeight(1);
    ligne->setAutoFillBackground(true);
    Appearance::followColor(ligne, QPalette::Window, Color::hairline());
    return ligne;
}

}  // namespace

FeuilleBlocs::FeuilleBlocs(Editeur &editeur, Bibliotheque &bibliotheque, QWidget *parent)
    : QDialog(parent), m_editeur(editeur), m_bibliotheque(bibliotheque)
{
    setWindowTitle(texte("Blocs"));
    themedRoot(this, 13);
    setFixedWidth(Largeur);
    setWindowModality(Qt::WindowModal);

    auto *pile = new QVBoxLayout(this);
    pile->setContentsMargins(24, 24, 24, 24);
    pile->setSpacing(16);

    pile->addWidget(new KitLabel(texte("Blocs"), 20, 350, Color::ink(), this));
    auto *aide = new KitLabel(texte("Un bloc est un morceau de document que l'on réinsère d'un geste : Insérer ▸ Blocs."),
                              13, 400, Color::textSecondary(), this);
    aide->setWordWrap(true);
    pile->addWidget(aide);

    // Saving the selection.
    auto *section = new QVBoxLayout;
    section->setSpacing(8);
    section->addWidget(new KitLabel(texte("Enregistrer la sélection comme bloc"), 13, 400, Color::textSecondary(), this));
    auto *rangee = new QHBoxLayout;
    rangee->setSpacing(8);
    m_nom = new QLineEdit(this);
    m_nom->setPlaceholderText(texte("Nom du bloc"));
    m_nom->setAccessibleName(texte("Nom du bloc"));
    rangee->addWidget(new QuenzelField(m_nom, this), 1, Qt::AlignVCenter);
    m_enregistrer = new PillButton(texte("Enregistrer"), PillButtonStyle::soft(), this);
    rangee->addWidget(m_enregistrer, 0, Qt::AlignVCenter);
    section->addLayout(rangee);
    pile->addLayout(section);
    pile->addWidget(separateur(this));

    // The library.
    auto *defilement = m_defilement = new QScrollArea(this);
    defilement->setWidgetResizable(true);
    defilement->setFrameShape(QFrame::NoFrame);
    defilement->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    defilement->setMaximumHeight(HauteurListe);
    // The 48 is the stack's left and right margins of 24, which leaves 432 for the list.
    defilement->setFixedWidth(Largeur - 48);
    // No parent is needed here: setWidget() below hands the list to the scroll area, which then
    // owns it.
    m_liste = new QWidget;
    m_liste->setAutoFillBackground(false);
    m_lignes = new QVBoxLayout(m_liste);
    m_lignes->setContentsMargins(0, 0, 0, 0);
    m_lignes->setSpacing(4);
    m_lignes->setAlignment(Qt::AlignTop);
    defilement->setWidget(m_liste);
    defilement->viewport()->setAutoFillBackground(false);
    pile->addWidget(defilement);

    m_fermer = new PillButton(texte("Fermer"), PillButtonStyle::primaryLarge(), this);
    // As a shortcut, Return works wherever the focus is in the sheet, the name field included.
    m_fermer->setShortcut(QKeySequence(Qt::Key_Return));
    pile->addWidget(new ButtonRow({m_fermer}, this));

    connect(m_nom, &QLineEdit::textChanged, this, &FeuilleBlocs::actualiserEnregistrer);
    connect(m_enregistrer, &QAbstractButton::clicked, this, [this] {
        // The name goes over as typed, blanks included. Clearing the field afterwards fires
        // textChanged, which disables the button again; the rows wait for blocsChanged.
        m_editeur.enregistrerBloc(m_nom->text());
        m_nom->clear();
    });
    connect(m_fermer, &QAbstractButton::clicked, this, &QDialog::accept);
    connect(&m_bibliotheque, &Bibliotheque::blocsChanged, this, &FeuilleBlocs::reconstruireLignes);
    // Both calls use widgets made above, so they must stay after them; no signal has yet set the
    // list or the button.
    reconstruireLignes();
    actualiserEnregistrer();
}

FeuilleBlocs::FeuilleBlocs(Editeur &editeur, QWidget *fenetre) : FeuilleBlocs(editeur, Bibliotheque::partagee(), fenetre) {}

// Rows already replaced are not returned, even while their deletion is pending, because they have
// left the layout.
QList<QWidget *> FeuilleBlocs::lignes() const
{
    QList<QWidget *> l;
    for (int i = 0; i < m_lignes->count(); ++i)
        if (QWidget *w = m_lignes->itemAt(i)->widget())
            l.append(w);
    return l;
}

void FeuilleBlocs::reconstruireLignes()
{
    // The clicked button may belong to a row being replaced: old rows go once the click is over.
    while (QLayoutItem *item = m_lignes->takeAt(0)) {
        if (QWidget *w = item->widget()) {
            // Taking the item out of the layout leaves the widget a child of m_liste, so without
            // hiding it would still show over the new rows until it is deleted.
            w->hide();
            w->deleteLater();
        }
        // takeAt() gives up ownership of the item, and deleting the item does not delete its
        // widget.
        delete item;
    }
    for (const Bloc &bloc : m_bibliotheque.blocs()) {
        auto *ligne = new QWidget(m_liste);
        ligne->setObjectName(bloc.id);
        auto *h = new QHBoxLayout(ligne);
        h->setContentsMargins(0, 0, 0, 0);
        h->setSpacing(8);
        auto *nom = new KitLabel(bloc.nom, 13, 400, Color::ink(), ligne);
        // A name holding markup, such as "<b>", is shown as its characters and not as rich text.
        nom->setTextFormat(Qt::PlainText);
        h->addWidget(nom, 0, Qt::AlignVCenter);
        if (bloc.fourni)
            h->addWidget(new KitLabel(texte("fourni"), 11, 400, Color::textSecondary(), ligne), 0, Qt::AlignVCenter);
        h->addStretch(1);
        auto *inserer = new PillButton(texte("Insérer"), PillButtonStyle::ghost(), ligne);
        h->addWidget(inserer, 0, Qt::AlignVCenter);
        // The name and content are copied into the handler, which runs long after the loop's
        // reference to the block has ended.
        connect(inserer, &QAbstractButton::clicked, this, [this, nom = bloc.nom, contenu = bloc.contenu] {
            m_editeur.insererBloc(nom, contenu);
            accept();
        });
        if (!bloc.fourni) {
            auto *corbeille = new IconButton(QStringLiteral("trash"), texte("Supprimer"), IconButtonStyle::destructive(), ligne);
            hint(corbeille, texte("Supprimer"), texte("Retire ce bloc de la bibliothèque."), QString(), Qt::AlignHCenter,
                 HintModifier::Edge::top);
            h->addWidget(corbeille, 0, Qt::AlignVCenter);
            // The whole block is captured by value, so it stays valid if the removal rebuilds the
            // list during the click.
            connect(corbeille, &QAbstractButton::clicked, this, [this, bloc] { m_bibliotheque.supprimer(bloc); });
        }
        m_lignes->addWidget(ligne);
        ligne->show();  // at once, so the list is measured with it
    }
    // As tall as the rows, up to the height where the list scrolls.
    m_lignes->activate();
    // Rows 120 high give a list of 120; rows 400 high give 280 and a scroll bar.
    m_defilement->setFixedHeight(std::min(HauteurListe, m_lignes->sizeHint().height()));
    // The sheet follows the list's height.
    if (layout()) {
        // Activating first makes the layout take in the list's new height before the sheet is
        // measured.
        layout()->activate();
        // The wrapped help text makes the height depend on the width. heightForWidth() is -1 when
        // the layout has no such dependence, and sizeHint() then serves.
        resize(Largeur, heightForWidth(Largeur) > 0 ? heightForWidth(Largeur) : sizeHint().height());
    }
}

void FeuilleBlocs::actualiserEnregistrer()
{
    const ZoneTexte *z = m_editeur.zoneActive();
    // Saving needs a name with more than spaces and tabs, an active text zone and a non-empty
    // selection. The zone may be null, so it is tested before its range is read. The selection is
    // read at opening and at each change of the name.
    m_enregistrer->setEnabled(!sansBlancs(m_nom->text()).isEmpty() && z && z->selectedRange().length > 0);
}
