/*
 * Builds the text pane, whose controls are split into three groups, one per tab of the editor. A
 * group is built the first time its tab is chosen, then kept and merely hidden. Values travel in a
 * loop: a control calls the editor, and the editor's signals lead back to the lire... methods,
 * which write into the controls only what differs. Since those signals also arrive before the
 * layout group exists, the readers test a pointer and return early, and construire() calls them
 * once the group is ready. The menus and buttons made elsewhere receive the editor and are not
 * refreshed here.
 */
#include "app/toolbar/ReglagesTexte.h"
#include "app/layout/Manuscrit.h"
#include "app/layout/Paginateur.h"

#include "app/toolbar/BoutonsGISB.h"
#include "app/toolbar/Commandes.h"
#include "app/toolbar/MenuStyle.h"
#include "app/toolbar/Rubrique.h"

#include "app/editor/Reglages.h"
#include "app/theme/ChampsMesure.h"
#include "app/theme/ControlesTheme.h"

#include "kit/BramwelUI/KitLabel.h"
#include "kit/BramwelZephane/Zephane.h"

#include <QCheckBox>
#include <QCoreApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>
#include <cmath>

namespace {

QString texte(const char *francais)
{
    // The context here is "ReglagesTexte" and not the "Barre" of the neighbouring panes: a string
    // moved between them needs its translation under the other context.
    return QCoreApplication::translate("ReglagesTexte", francais);
}

// A row, controls centred vertically 8 points apart.
QHBoxLayout *rangee()
{
    auto *l = new QHBoxLayout;
    l->setContentsMargins(0, 0, 0, 0);
    l->setSpacing(8);
    return l;
}

// A column of section cards 12 points apart.
QWidget *groupe(QVBoxLayout *&pile)
{
    // The widget starts without a parent; suivreOnglet() gives it one by adding it to the pane's
    // layout. The layout comes back through pile, for the caller to fill.
    auto *g = new QWidget;
    pile = new QVBoxLayout(g);
    pile->setContentsMargins(0, 0, 0, 0);
    pile->setSpacing(12);
    return g;
}

// Tolerance in points for treating a field and the editor as equal: far below any visible change,
// but wide enough to absorb floating-point residue.
constexpr double Egal = 1e-9;

} // namespace

ReglagesTexte::ReglagesTexte(Editeur &editeur, QWidget *parent) : QWidget(parent), m_editeur(editeur)
{
    setObjectName(QStringLiteral("ReglagesTexte"));
    m_pile = new QVBoxLayout(this);
    m_pile->setContentsMargins(0, 0, 0, 0);
    m_pile->setSpacing(0);
    connect(&editeur, &Editeur::ongletTexteChanged, this, &ReglagesTexte::suivreOnglet);
    connect(&editeur, &Editeur::etatActualise, this, &ReglagesTexte::lireParagraphe);
    // The chooser belongs to the layout tab, so it may not exist yet. When that group is built
    // later, it starts from the list state of that moment.
    connect(&editeur, &Editeur::listeActiveChanged, this, [this] {
        if (m_choixListe)
            m_choixListe->setSelection(int(listeDe(m_editeur.listeActive())));
    });
    // The column count is a property of the document and can change without this pane, so it is
    // read again after each reflow.
    connect(editeur.paginateur(), &Paginateur::apresReflow, this, &ReglagesTexte::lireColonnes);
    // Builds and shows the current tab at once; the signal only reports later changes.
    suivreOnglet();
}

// Turns the editor's three-state value into a choice: no value is no list, false is bullets, true
// is numbers. appelListe() relies on the same coding in the other direction.
ReglagesTexte::Liste ReglagesTexte::listeDe(const std::optional<bool> &listeActive)
{
    if (!listeActive)
        return Liste::aucune;
    return *listeActive ? Liste::numeros : Liste::puces;
}

// Works out the argument for basculerListe(), which toggles a kind and does not set one; nullopt
// means that no call is needed. From numbers, choosing "Aucune" returns true, so numbers are
// toggled off; choosing "Puces" returns false, to switch to bullets. Choosing the kind in force
// must not call, or the toggle would remove it.
std::optional<bool> ReglagesTexte::appelListe(Liste choisie, const std::optional<bool> &actuelle)
{
    const Liste courante = listeDe(actuelle);
    if (choisie == courante)
        return std::nullopt;
    switch (choisie) {
    // The dereference is sound because an empty actuelle gives Liste::aucune, and that case has
    // already returned above.
    case Liste::aucune: return *actuelle;  // the kind in force, taken away
    case Liste::puces: return false;
    case Liste::numeros: return true;
    }
    return std::nullopt;
}

// asprintf ignores the locale and writes a point, so replacing it is enough for the French comma:
// 1.5 gives "1,50".
QString ReglagesTexte::texteInterligne(double multiple)
{
    return QString::asprintf("%.2f", multiple).replace(QLatin1Char('.'), QLatin1Char(','));
}

// Only direct children count, which holds because the groups create their sections with the group
// as parent. The list is empty when the current tab has no group.
QList<Rubrique *> ReglagesTexte::rubriques() const
{
    QWidget *g = m_groupes[std::size_t(m_onglet)];
    return g ? g->findChildren<Rubrique *>(QString(), Qt::FindDirectChildrenOnly) : QList<Rubrique *>();
}

// The array is indexed by the enum value. The entry is null before the layout tab is built, and
// for alignment and line spacing, which have no field here.
ChampNombre *ReglagesTexte::champ(Editeur::ChampParagraphe champ) const
{
    return m_champs[std::size_t(champ)];
}

// Makes the current tab's group if needed, then shows it alone. Groups already built keep their
// widgets and connections while hidden, so going back to a tab does not build it twice.
void ReglagesTexte::suivreOnglet()
{
    m_onglet = m_editeur.ongletTexte();
    const auto i = std::size_t(m_onglet);
    if (!m_groupes[i]) {
        m_groupes[i] = construire(m_onglet);
        m_pile->addWidget(m_groupes[i]);
    }
    for (std::size_t k = 0; k < m_groupes.size(); ++k)
        if (m_groupes[k])
            m_groupes[k]->setVisible(k == i);
}

QWidget *ReglagesTexte::construire(Editeur::OngletTexte onglet)
{
    switch (onglet) {
    case Editeur::OngletTexte::style: return groupeStyle();
    case Editeur::OngletTexte::disposition: {
        // The readings must follow the building: before it they return at once, and the changes
        // signalled until then were not recorded anywhere.
        QWidget *g = groupeDisposition();
        lireParagraphe();
        lireColonnes();
        return g;
    }
    case Editeur::OngletTexte::plus: return groupePlus();
    }
    // Reached only by a value outside the enum. An empty widget keeps suivreOnglet() from storing
    // and showing a null pointer.
    return new QWidget;
}

// The controls are created without a parent and receive one when their layout is attached to the
// section. They get the editor as a plain pointer, so it has to outlive this pane.
QWidget *ReglagesTexte::groupeStyle()
{
    QVBoxLayout *pile;
    QWidget *g = groupe(pile);
    Editeur *e = &m_editeur;

    auto *style = new Rubrique(texte("Style du paragraphe"), g);
    style->contenu()->addWidget(new MenuStyle(e, true));
    pile->addWidget(style);

    auto *police = new Rubrique(texte("Police"), g);
    police->contenu()->addWidget(new MenuPolice(e, true));
    QHBoxLayout *taille = rangee();
    taille->addWidget(new MenuTaille(e));
    taille->addStretch(1);
    police->contenu()->addLayout(taille);
    police->contenu()->addWidget(new BoutonsGISB(e), 0, Qt::AlignLeft);
    pile->addWidget(police);

    auto *couleur = new Rubrique(texte("Couleur"), g);
    QHBoxLayout *ligne = rangee();
    auto *libelle = new BramwelUI::KitLabel(texte("Couleur du texte et surlignage"), 13, 400);
    libelle->setWordWrap(true);
    // The label takes the spare width and wraps in a narrow column, leaving the button its natural
    // size at the end of the row.
    ligne->addWidget(libelle, 1);
    ligne->addWidget(new BoutonCouleurTexte(e));
    couleur->contenu()->addLayout(ligne);
    pile->addWidget(couleur);

    auto *alignement = new Rubrique(texte("Alignement"), g);
    alignement->contenu()->addWidget(new BoutonsAlignement(e), 0, Qt::AlignLeft);
    alignement->contenu()->addWidget(new BoutonsRetrait(e), 0, Qt::AlignLeft);
    pile->addWidget(alignement);
    return g;
}

QWidget *ReglagesTexte::groupeDisposition()
{
    QVBoxLayout *pile;
    QWidget *g = groupe(pile);
    Editeur *e = &m_editeur;
    using C = Editeur::ChampParagraphe;
    // Registers a field under its paragraph setting and connects it, then returns it so that it
    // can be added to a layout in the same expression. A field that skips this would neither be
    // filled by lireParagraphe() nor reach the editor.
    const auto lier = [this](ChampNombre *champ, C quoi) {
        m_champs[std::size_t(quoi)] = champ;
        connect(champ, &ChampNombre::pointsChanged, this, [this, quoi](double v) { surChamp(quoi, v); });
        return champ;
    };

    auto *espacement = new Rubrique(texte("Espacement"), g);
    QHBoxLayout *interligne = rangee();
    interligne->addWidget(new BramwelUI::KitLabel(texte("Interligne"), 13, 400));
    interligne->addStretch(1);
    interligne->addWidget(new MenuInterligne(e));
    // Starts empty and is filled by the reading in construire(). Its pointer also serves
    // lireParagraphe() as the sign that this tab exists.
    m_valeurInterligne = new BramwelUI::KitLabel(QString(), 13, 400, BramwelUI::Color::textSecondary());
    m_valeurInterligne->setObjectName(QStringLiteral("valeurInterligne"));
    interligne->addWidget(m_valeurInterligne);
    espacement->contenu()->addLayout(interligne);
    espacement->contenu()->addWidget(lier(new ChampPoints(texte("Avant le paragraphe"), 200, 0), C::avant));
    espacement->contenu()->addWidget(lier(new ChampPoints(texte("Après le paragraphe"), 200, 0), C::apres));
    pile->addWidget(espacement);

    auto *retraits = new Rubrique(texte("Retraits"), g);
    retraits->contenu()->addWidget(lier(new ChampCm(texte("À gauche"), 0, 30, 0.1, 0), C::gauche));
    retraits->contenu()->addWidget(lier(new ChampCm(texte("À droite"), 0, 30, 0.1, 0), C::droite));
    retraits->contenu()->addWidget(lier(new ChampCm(texte("Première ligne"), -10, 10, 0.1, 0), C::premiereLigne));
    pile->addWidget(retraits);

    auto *listes = new Rubrique(texte("Puces et listes"), g);
    m_choixListe = new ChoixPilule({{int(Liste::aucune), texte("Aucune")},
                                    {int(Liste::puces), texte("Puces")},
                                    {int(Liste::numeros), texte("Numéros")}},
                                   int(listeDe(m_editeur.listeActive())), Zephane::fondDoux());
    m_choixListe->setObjectName(QStringLiteral("choixListe"));
    m_choixListe->setAccessibleName(texte("Puces et listes"));
    connect(m_choixListe, &ChoixPilule::selectionDemandee, this, [this](const QVariant &v) {
        // No value means the choice is already in force. The state is asked of the editor here and
        // not taken from the chooser, which may already show the new choice.
        if (const std::optional<bool> appel = appelListe(Liste(v.toInt()), m_editeur.listeActive()))
            m_editeur.basculerListe(*appel);
        // The chooser shows what the editor holds, also when the command changed nothing.
        m_choixListe->setSelection(int(listeDe(m_editeur.listeActive())));
    });
    listes->contenu()->addWidget(m_choixListe);
    pile->addWidget(listes);

    auto *colonnes = new Rubrique(texte("Colonnes"), g);
    // The identifiers are the column counts themselves, so the handler passes the chosen value on
    // without a table.
    m_choixColonnes = new ChoixPilule({{1, QStringLiteral("1")}, {2, QStringLiteral("2")}, {3, QStringLiteral("3")}},
                                      m_editeur.manuscrit()->colonnes(), Zephane::fondDoux());
    m_choixColonnes->setObjectName(QStringLiteral("choixColonnes"));
    m_choixColonnes->setAccessibleName(texte("Colonnes"));
    connect(m_choixColonnes, &ChoixPilule::selectionDemandee, this, [this](const QVariant &v) {
        m_editeur.changerColonnes(v.toInt());
        // Read back straight away, without waiting for the reflow, so that the chooser and the
        // column break row show the count the document really holds.
        lireColonnes();
    });
    colonnes->contenu()->addWidget(m_choixColonnes);
    pile->addWidget(colonnes);

    auto *sauts = new Rubrique(texte("Sauts"), g);
    Commandes &c = Commandes::de(m_editeur);
    sauts->contenu()->addWidget(new ActionColonne(texte("Saut de page"), c.action(Commande::sautDePage)), 0,
                                Qt::AlignLeft);
    // Kept in a member because lireColonnes() shows or hides it with the number of columns; the
    // page break above is offered in every layout.
    m_sautColonne = new ActionColonne(texte("Saut de colonne"), c.action(Commande::sautDeColonne));
    sauts->contenu()->addWidget(m_sautColonne, 0, Qt::AlignLeft);
    pile->addWidget(sauts);
    return g;
}

QWidget *ReglagesTexte::groupePlus()
{
    QVBoxLayout *pile;
    QWidget *g = groupe(pile);
    Commandes &c = Commandes::de(m_editeur);
    // Adds one command row to a section. The rows take the document's shared actions, so the
    // command itself is defined elsewhere. The capture by reference is fine only because the
    // helper is used within this method.
    const auto action = [&c](Rubrique *r, const char *titre, Commande commande) {
        r->contenu()->addWidget(new ActionColonne(texte(titre), c.action(commande)), 0, Qt::AlignLeft);
    };

    auto *liens = new Rubrique(texte("Liens et notes"), g);
    action(liens, "Lien…", Commande::lien);
    action(liens, "Note de bas de page…", Commande::noteDeBasDePage);
    action(liens, "Modifier les notes…", Commande::modifierNotes);
    pile->addWidget(liens);

    auto *insertions = new Rubrique(texte("Insertions"), g);
    action(insertions, "Table des matières (ou la mettre à jour)", Commande::tableDesMatieres);
    action(insertions, "Date du jour", Commande::dateDuJour);
    action(insertions, "Blocs…", Commande::blocs);
    pile->addWidget(insertions);

    auto *styles = new Rubrique(texte("Styles"), g);
    action(styles, "Modifier ou créer un style…", Commande::styles);
    pile->addWidget(styles);

    auto *frappe = new Rubrique(texte("Frappe"), g);
    Reglages &reglages = m_editeur.reglages();
    m_typographie = new QCheckBox(texte("Typographie française"));
    m_typographie->setObjectName(QStringLiteral("typographieFrancaise"));
    // Set before the connections, so that showing the stored setting does not write it back.
    m_typographie->setChecked(reglages.typographieFrancaise());
    // The box and the setting are tied both ways. This does not loop: a box set to the state it
    // already has emits no toggled signal, so the echo stops there.
    connect(m_typographie, &QCheckBox::toggled, &reglages, [&reglages](bool oui) { reglages.setTypographieFrancaise(oui); });
    connect(&reglages, &Reglages::typographieFrancaiseChanged, m_typographie, &QCheckBox::setChecked);
    frappe->contenu()->addWidget(m_typographie);
    auto *explication = new BramwelUI::KitLabel(
        texte("Espace insécable avant ; : ! ?, guillemets « » posés tout seuls pendant la frappe."), 11, 400,
        BramwelUI::Color::textSecondary());
    explication->setWordWrap(true);
    frappe->contenu()->addWidget(explication);
    pile->addWidget(frappe);
    return g;
}

// Copies the paragraph settings at the caret into the layout tab. It runs at each refresh of the
// editor's state, including those caused by the fields themselves, so it has to leave matching
// fields alone.
void ReglagesTexte::lireParagraphe()
{
    if (!m_valeurInterligne)
        return;
    const Editeur::ReglagesParagraphe r = m_editeur.lireReglagesParagraphe();
    m_valeurInterligne->setText(texteInterligne(r.interligne));
    using C = Editeur::ChampParagraphe;
    const std::pair<C, double> valeurs[] = {{C::avant, r.avant},   {C::apres, r.apres},
                                            {C::gauche, r.gauche}, {C::droite, r.droite},
                                            {C::premiereLigne, r.premiereLigne}};
    for (const auto &[quoi, v] : valeurs) {
        // A field being typed in already holds what it gave the editor: left as it is.
        ChampNombre *c = champ(quoi);
        // Example: a field at 12 is untouched when the editor reports 12 or a value 1e-12 away,
        // but is rewritten when an undo brings back 6. The null test lets a setting without a
        // field pass.
        if (c && std::abs(c->points() - v) > Egal)
            c->setPoints(v);
    }
}

void ReglagesTexte::lireColonnes()
{
    // This test vouches for m_sautColonne too: groupeDisposition() creates both before it returns,
    // and they must stay created together.
    if (!m_choixColonnes)
        return;
    const int n = m_editeur.manuscrit()->colonnes();
    // Written only on a difference, since this runs after every reflow and usually finds the same
    // count.
    if (m_choixColonnes->selection().toInt() != n)
        m_choixColonnes->setSelection(n);
    // A column break is offered from two columns up: with 1 the row disappears, with 2 or 3 it is
    // there.
    m_sautColonne->setVisible(n >= 2);
}

// Sends one field's change to the editor. The other settings are read afresh and only the changed
// one is replaced: with 6 before and 0 after, typing 12 in the "after" field hands over 6 and 12,
// with C::apres naming the one that changed.
void ReglagesTexte::surChamp(Editeur::ChampParagraphe champ, double points)
{
    Editeur::ReglagesParagraphe r = m_editeur.lireReglagesParagraphe();
    using C = Editeur::ChampParagraphe;
    switch (champ) {
    case C::avant: r.avant = points; break;
    case C::apres: r.apres = points; break;
    case C::gauche: r.gauche = points; break;
    case C::droite: r.droite = points; break;
    case C::premiereLigne: r.premiereLigne = points; break;
    // Listed so that the switch covers the whole enum; returning here skips the call below, which
    // would otherwise apply settings nobody changed.
    case C::alignement:
    case C::interligne: return;  // not fields of this pane
    }
    m_editeur.appliquerChampParagraphe(champ, r);
}
