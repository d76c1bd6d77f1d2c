/*
 * Builds the menus that set the paragraph style, the font family and the size, and the font dialog
 * behind "Autres polices…". Items are made at each opening and call the editor when triggered; the
 * button's label is not touched by the choice but follows the editor's signal. The fill functions
 * hold the editor weakly, and the items' connections have it as context, so they end with it. The
 * dialog is shared: ouvrir records which editor will receive its font.
 */
#include "app/toolbar/MenuStyle.h"

#include "app/editor/Editeur.h"
#include "Word/polices/Polices.h"

#include "kit/BramwelUI/Hints.h"

#include <QCoreApplication>
#include <QFontDialog>
#include <QMenu>
#include <cmath>

namespace {

QString texte(const char *francais)
{
    // The context is "Barre" for all the texts here, whichever class shows them; the translations
    // are looked up under that name.
    return QCoreApplication::translate("Barre", francais);
}

// Full width: the menu stretches to the width offered, its label at the leading edge.
void dimensionner(BramwelUI::PillButton *w, bool pleineLargeur)
{
    w->setSizePolicy(pleineLargeur ? QSizePolicy::Expanding : QSizePolicy::Fixed, QSizePolicy::Fixed);
    w->setLeadingLabel(pleineLargeur);
}

} // namespace

// ---- MenuStyle ------------------------------------------------------------------------------------

MenuStyle::MenuStyle(Editeur *editeur, bool pleineLargeur, QWidget *parent)
    : BoutonMenu(texte("Style"), [editeur = QPointer<Editeur>(editeur)](QMenu &menu) {
          if (!editeur)
              return;
          for (const StyleDocument &s : editeur->listeStyles()) {
              QAction *a = menu.addAction(s.nom);
              // The item carries the style's id beside its name, and the id is what gets applied.
              a->setData(s.id);
              const QString id = s.id;
              QObject::connect(a, &QAction::triggered, editeur, [editeur, id] {
                  editeur->appliquerStyle(id, Range(), true);
              });
          }
          menu.addSeparator();
          QAction *modifier = menu.addAction(texte("Modifier ou créer un style…"));
          QObject::connect(modifier, &QAction::triggered, editeur, [editeur] { editeur->setEditionStyles(true); });
      }, BramwelUI::PillButtonStyle::ghost(), parent),
      m_editeur(editeur)
{
    setObjectName(QStringLiteral("menuStyle"));
    dimensionner(this, pleineLargeur);
    BramwelUI::hint(this, texte("Style du paragraphe"),
                    texte("Titre, sous-titre, corps de texte, citation : la mise en forme du paragraphe d'un seul geste."));
    // Used for the signal and once at the end, because the base class was given the plain word
    // "Style". That word also stands in when the editor has no style name to give.
    const auto montrer = [this] {
        if (m_editeur)
            setText(m_editeur->styleNom().value_or(texte("Style")));
    };
    connect(editeur, &Editeur::styleNomChanged, this, montrer);
    montrer();
}

// ---- MenuPolice -----------------------------------------------------------------------------------

const QStringList &MenuPolice::familles()
{
    // Built on the first call and listed in the menu in this order, without a check that the
    // machine has each family.
    static const QStringList liste{QStringLiteral("Calibri"),         QStringLiteral("Cambria"),
                                   QStringLiteral("Arial"),           QStringLiteral("Helvetica Neue"),
                                   QStringLiteral("Georgia"),         QStringLiteral("Times New Roman"),
                                   QStringLiteral("Avenir Next"),     QStringLiteral("Charter"),
                                   QStringLiteral("Courier New")};
    return liste;
}

// The family is read while the base class is being built, so editeur must not be null here, unlike
// the weak pointer tested at each opening.
MenuPolice::MenuPolice(Editeur *editeur, bool pleineLargeur, QWidget *parent)
    : BoutonMenu(Polices::nomAffiche(editeur->famille()), [editeur = QPointer<Editeur>(editeur)](QMenu &menu) {
          if (!editeur)
              return;
          for (const QString &famille : familles()) {
              QAction *a = menu.addAction(famille);
              // Shown in the face the text will be drawn in (this machine's stand-in for a family
              // it lacks), at the menu's size.
              QFont face = Polices::resoudre(Polices::police(famille, 12, false, false));
              // pointSizeF() is −1 for a font sized in pixels; the item then takes 10 points.
              face.setPointSizeF(menu.font().pointSizeF() > 0 ? menu.font().pointSizeF() : 10);
              a->setFont(face);
              // The family applied is the one listed, not the face found for this machine, so the
              // document keeps the usual name.
              QObject::connect(a, &QAction::triggered, editeur, [editeur, famille] {
                  editeur->appliquerPolice(texte("Police"), famille);
              });
          }
          menu.addSeparator();
          QAction *autres = menu.addAction(texte("Autres polices…"));
          QObject::connect(autres, &QAction::triggered, editeur, [editeur] { PanneauPolices::ouvrir(editeur); });
      }, BramwelUI::PillButtonStyle::ghost(), parent),
      m_editeur(editeur)
{
    setObjectName(QStringLiteral("menuPolice"));
    dimensionner(this, pleineLargeur);
    BramwelUI::hint(this, texte("Police"), texte("Choisit la police du texte sélectionné."));
    // The family as a person knows it: the one the text is drawn in, and the one asked for where
    // it differs ("Times New Roman (Liberation Serif)"), never a list of alternatives.
    connect(editeur, &Editeur::familleChanged, this, [this] {
        if (m_editeur)
            setText(Polices::nomAffiche(m_editeur->famille()));
    });
}

// ---- MenuTaille -----------------------------------------------------------------------------------

const QList<int> &MenuTaille::tailles()
{
    static const QList<int> liste{8, 9, 10, 11, 12, 14, 16, 18, 20, 24, 28, 32, 40, 48, 60, 72};
    return liste;
}

QString MenuTaille::libelle(double taille)
{
    // Only the label is rounded: a size of 10.5 reads "11 pt" while the editor keeps 10.5.
    return texte("%1 pt").arg(std::lround(taille));
}

// As for the family, the size is read before the body runs, so editeur must not be null.
MenuTaille::MenuTaille(Editeur *editeur, QWidget *parent)
    : BoutonMenu(libelle(editeur->taille()), [editeur = QPointer<Editeur>(editeur)](QMenu &menu) {
          if (!editeur)
              return;
          for (int taille : tailles()) {
              QAction *a = menu.addAction(QString::number(taille));
              QObject::connect(a, &QAction::triggered, editeur, [editeur, taille] {
                  editeur->appliquerTaille(texte("Taille"), taille);
              });
          }
      }, BramwelUI::PillButtonStyle::ghost(), parent),
      m_editeur(editeur)
{
    setObjectName(QStringLiteral("menuTaille"));
    dimensionner(this, false);
    BramwelUI::hint(this, texte("Taille"), texte("Taille du texte sélectionné, en points."));
    connect(editeur, &Editeur::tailleChanged, this, [this] {
        if (m_editeur)
            setText(libelle(m_editeur->taille()));
    });
}

// ---- PanneauPolices -------------------------------------------------------------------------------

namespace PanneauPolices {

namespace {
// Goes null if the dialog is destroyed, and panneau() then makes another.
QPointer<QFontDialog> g_panneau;
// The editor of the latest opening; null once that editor is destroyed, and the font chosen then
// goes nowhere.
QPointer<Editeur> g_cible;
} // namespace

QFontDialog *panneau()
{
    if (!g_panneau) {
        g_panneau = new QFontDialog;   // for the life of the process, shared by every window
        g_panneau->setObjectName(QStringLiteral("panneauPolices"));
        g_panneau->setOption(QFontDialog::DontUseNativeDialog);
        // The windows stay usable while the dialog is open, so the editor may have changed by the
        // time a font is accepted; the handler compares with its state at that moment.
        g_panneau->setWindowModality(Qt::NonModal);
        QObject::connect(g_panneau, &QFontDialog::fontSelected, g_panneau, [](const QFont &police) {
            // Only the editor that opened the dialog, and only while its window lives.
            if (!g_cible)
                return;
            Editeur *e = g_cible;
            // A stand-in face of this machine is applied under the name documents use.
            const QString famille = Polices::substitutionsInverses().value(police.family(), police.family());
            // Family and size are applied separately, each only if it differs: going from 12 to 14
            // in the same family leaves the family alone.
            if (famille != e->famille())
                e->appliquerPolice(texte("Police"), famille);
            // A font without a point size gives −1 and is passed over. The tolerance absorbs
            // rounding: 12.004 against 12 changes nothing, 12.5 does.
            if (police.pointSizeF() > 0 && std::abs(police.pointSizeF() - e->taille()) > 0.01)
                e->appliquerTaille(texte("Taille"), police.pointSizeF());
        });
    }
    return g_panneau;
}

void ouvrir(Editeur *editeur)
{
    QFontDialog *p = panneau();
    // The last caller wins: opened from one window and then from another, the dialog reports to
    // the second. With a null editor it still shows, but applies nothing.
    g_cible = editeur;
    if (editeur) {
        // The face this machine draws the family with (its stand-in for a family it lacks).
        QFont f = Polices::resoudre(Polices::police(editeur->famille(), editeur->taille(), false, false));
        // Set again so that the dialog opens at the editor's size, whatever size the resolved face
        // carries.
        f.setPointSizeF(editeur->taille());
        p->setCurrentFont(f);
    }
    // show() does nothing for a dialog already open behind a window, hence the two calls after it.
    p->show();
    p->raise();
    p->activateWindow();
}

} // namespace PanneauPolices
