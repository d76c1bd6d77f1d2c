/*
 * Ties each control of a settings window to a shared Reglages in both directions: a user's action
 * calls one of its setters or modifierRaccourcis(), and its change signals set the controls again.
 * The shortcut rows are rebuilt from the list, except when the change came from a row itself,
 * which modifier() marks with m_ecriture and m_ids confirms. Each rebuild ends in ajuster(), which
 * measures the content and sizes the window, then in garderSurEcran(), which keeps the frame on
 * the screen. The constructor therefore fills the scroll area before it builds the first rows.
 */
#include "app/shell/VueReglages.h"

#include "app/editor/Reglages.h"
#include "app/layout/Raccourci.h"
#include "app/toolbar/BoutonCouleur.h"

#include "kit/BramwelUI/ButtonStyles.h"
#include "kit/BramwelUI/Fonts.h"
#include "kit/BramwelUI/Hints.h"
#include "kit/BramwelUI/KitColor.h"
#include "kit/BramwelUI/KitLabel.h"
#include "kit/BramwelUI/Pickers.h"
#include "kit/BramwelUI/ScreenRoom.h"

#include <QAction>
#include <QCheckBox>
#include <QCoreApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPainter>
#include <QPalette>
#include <QPushButton>
#include <QScreen>
#include <QScrollArea>
#include <QTimer>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

namespace {

// The context is fixed, so free functions and lambdas find the same translations as the class
// would. Text with no translation comes back as the French source.
QString texte(const char *francais)
{
    return QCoreApplication::translate("VueReglages", francais);
}

// Word wrap makes the label's height depend on its width, which is why ajuster() measures the
// content at the window's exact width.
QLabel *aide(const QString &t, QWidget *parent)
{
    auto *l = new BramwelUI::KitLabel(t, 13, 400, BramwelUI::Color::inkMuted(), parent);
    l->setWordWrap(true);
    return l;
}

} // namespace

// Reglages is held by reference and must outlive the window. The connections use this window, or
// one of its controls, as receiver, so they end with it.
VueReglages::VueReglages(Reglages &reglages, QWidget *parent) : QWidget(parent), m_reglages(reglages)
{
    setObjectName(QStringLiteral("reglages"));
    setWindowTitle(texte("Réglages"));
    BramwelUI::themedRoot(this, 13);
    // Escape closes the window, as it closes the sheets.
    auto *fermer = new QAction(this);
    fermer->setObjectName(QStringLiteral("fermer"));
    fermer->setShortcut(QKeySequence(Qt::Key_Escape));
    // Works wherever the focus is inside the window, in a text field as well.
    fermer->setShortcutContext(Qt::WindowShortcut);
    connect(fermer, &QAction::triggered, this, &QWidget::close);
    // An action's shortcut is live only once the action has been added to a widget.
    addAction(fermer);

    // The content scrolls when the screen is lower than it (a long list of shortcuts on a
    // 768-pixel screen).
    auto *cadre = new QVBoxLayout(this);
    cadre->setContentsMargins(0, 0, 0, 0);
    m_defilement = new QScrollArea(this);
    m_defilement->setObjectName(QStringLiteral("defilementReglages"));
    m_defilement->setFrameShape(QFrame::NoFrame);
    // A vertical scroll bar narrows the viewport below the content's fixed width, which would
    // otherwise bring in a horizontal bar as well.
    m_defilement->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // ajuster() gives the content its size; a resizable content would be stretched or squeezed to
    // the viewport instead.
    m_defilement->setWidgetResizable(false);
    m_defilement->viewport()->setAutoFillBackground(false);
    auto *contenu = new QWidget;
    contenu->setObjectName(QStringLiteral("contenuReglages"));
    auto *colonne = new QVBoxLayout(contenu);
    colonne->setContentsMargins(24, 24, 24, 24);
    colonne->setSpacing(24);

    // 1. Layout.
    {
        auto *section = new QVBoxLayout;
        section->setSpacing(8);
        // Position 0 stands for colonne and the other one for classique. The labels, the starting
        // index and both connections below rely on that order and must change together.
        m_disposition = BramwelUI::adaptivePicker(texte("Disposition"),
                                                  {texte("Colonne de réglages"), texte("Barre classique")},
                                                  m_reglages.disposition() == DispositionInterface::colonne ? 0 : 1, this);
        connect(m_disposition, &BramwelUI::SegmentedRow::currentIndexChanged, this, [this](int i) {
            m_reglages.setDisposition(i == 0 ? DispositionInterface::colonne : DispositionInterface::classique);
        });
        connect(&m_reglages, &Reglages::dispositionChanged, this, [this](DispositionInterface d) {
            m_disposition->setCurrentIndex(d == DispositionInterface::colonne ? 0 : 1);
        });
        section->addWidget(m_disposition);
        section->addWidget(aide(texte("Colonne de réglages : grandes icônes en haut et réglages à droite. "
                                      "Barre classique : une barre de mise en forme au-dessus des pages."),
                                this));
        colonne->addLayout(section);
    }

    // The look of the windows: the desktop's, or always light or dark.
    {
        auto *section = new QVBoxLayout;
        section->setSpacing(8);
        QStringList noms;
        for (ApparenceInterface a : ApparencesInterface::tous())
            noms << ApparencesInterface::nom(a);
        // The labels and the index both follow the order of tous(), so a position in the picker is
        // also a position in that list.
        m_apparence = BramwelUI::adaptivePicker(texte("Apparence"), noms,
                                                int(ApparencesInterface::tous().indexOf(m_reglages.apparence())), this);
        m_apparence->setObjectName(QStringLiteral("apparence"));
        connect(m_apparence, &BramwelUI::SegmentedRow::currentIndexChanged, this, [this](int i) {
            // at() requires a valid index, so -1 (nothing chosen) and positions past the end are
            // dropped.
            if (i >= 0 && i < ApparencesInterface::tous().size())
                m_reglages.setApparence(ApparencesInterface::tous().at(i));
        });
        connect(&m_reglages, &Reglages::apparenceChanged, this, [this](ApparenceInterface a) {
            m_apparence->setCurrentIndex(int(ApparencesInterface::tous().indexOf(a)));
        });
        section->addWidget(m_apparence);
        section->addWidget(aide(texte("Les pages restent blanches, comme le papier."), this));
        m_animations = new QCheckBox(texte("Réduire les animations"), this);
        m_animations->setObjectName(QStringLiteral("reduireAnimations"));
        // Set before toggled is connected, so showing the stored value does not write it back.
        m_animations->setChecked(m_reglages.reduireAnimations());
        connect(m_animations, &QCheckBox::toggled, this, [this](bool oui) { m_reglages.setReduireAnimations(oui); });
        // setChecked() emits toggled only on a real change. When a tick made here comes back
        // through this signal, the box already has that state and the round trip ends.
        connect(&m_reglages, &Reglages::reduireAnimationsChanged, m_animations, &QCheckBox::setChecked);
        section->addWidget(m_animations);
        colonne->addLayout(section);
    }

    // 2. French typography.
    {
        auto *section = new QVBoxLayout;
        section->setSpacing(8);
        m_typographie = new QCheckBox(texte("Typographie française"), this);
        m_typographie->setChecked(m_reglages.typographieFrancaise());
        connect(m_typographie, &QCheckBox::toggled, this, [this](bool oui) { m_reglages.setTypographieFrancaise(oui); });
        connect(&m_reglages, &Reglages::typographieFrancaiseChanged, m_typographie, &QCheckBox::setChecked);
        section->addWidget(m_typographie);
        section->addWidget(aide(texte("Espace insécable avant ; : ! ?, guillemets « » posés tout seuls pendant la frappe."),
                                this));
        colonne->addLayout(section);
    }

    // 3. Typing shortcuts.
    {
        auto *section = new QVBoxLayout;
        section->setSpacing(12);
        section->addWidget(new BramwelUI::KitLabel(texte("Raccourcis de frappe"), 15, 400, BramwelUI::Color::ink(), this));
        section->addWidget(aide(texte("Tapez le raccourci : il est remplacé aussitôt, avec sa couleur."), this));
        // The rows have a widget of their own, so that the whole block can be hidden when the list
        // is empty.
        auto *lignes = new QWidget(this);
        m_lignes = new QVBoxLayout(lignes);
        m_lignes->setContentsMargins(0, 0, 0, 0);
        m_lignes->setSpacing(4);
        section->addWidget(lignes);

        m_ajouter = new BramwelUI::PillButton(texte("Ajouter un raccourci"), BramwelUI::ButtonStyle::pillSoft(), this);
        // This does not go through modifier(), so m_ecriture is false and the change signal
        // rebuilds the rows, the new one included.
        connect(m_ajouter, &QAbstractButton::clicked, this, [this] {
            m_reglages.modifierRaccourcis([](QList<Raccourci> &l) { l.append(Raccourci()); });
        });
        m_lots = new BramwelUI::PillButton(texte("Ajouter un lot prêt à l’emploi"), BramwelUI::ButtonStyle::pillGhost(), this);
        // The button must be the menu's parent: actualiserLots() finds the menu by searching the
        // button's children.
        auto *menu = new QMenu(m_lots);
        for (LotRaccourcis lot : LotsRaccourcis::tous()) {
            QAction *a = menu->addAction(LotsRaccourcis::titre(lot));
            // The raw value lets actualiserLots() get from an action back to its set.
            a->setData(LotsRaccourcis::valeurBrute(lot));
            // The set is copied into the lambda because the loop variable is gone by the time the
            // action is triggered.
            connect(a, &QAction::triggered, this, [this, lot] { m_reglages.ajouterLot(lot); });
        }
        connect(menu, &QMenu::aboutToShow, this, &VueReglages::actualiserLots);
        // popup() returns at once, unlike exec(); the menu opens with its corner at the button's
        // lower left.
        connect(m_lots, &QAbstractButton::clicked, this,
                [this, menu] { menu->popup(m_lots->mapToGlobal(QPoint(0, m_lots->height()))); });
        section->addWidget(new BramwelUI::ButtonRow({m_ajouter, m_lots}, this));
        colonne->addLayout(section);
    }

    connect(&m_reglages, &Reglages::raccourcisChanged, this, [this](const QList<Raccourci> &liste) {
        // An edit made in a row keeps the rows (and the field being typed in); a list whose
        // shortcuts are others is shown afresh.
        QList<QUuid> ids;
        for (const Raccourci &r : liste)
            ids << r.id;
        // Both conditions are needed. Typing in a row gives m_ecriture true and unchanged ids, so
        // the rows stay. Adding or removing a shortcut leaves m_ecriture false, so they are
        // rebuilt. Ids that differ during a write would mean that the rows no longer match the
        // list.
        if (!m_ecriture || ids != m_ids)
            reconstruireLignes();
        actualiserLots();
    });
    // The scroll area takes ownership of the content here, once its layout is complete. This must
    // come before reconstruireLignes(), because ajuster() returns without sizing anything while
    // there is no content.
    m_defilement->setWidget(contenu);
    cadre->addWidget(m_defilement);
    reconstruireLignes();
    actualiserLots();
}

VueReglages::~VueReglages() = default;

// Works in two steps: the content gets its full height, the window only what the screen can give.
// Call it after anything that changes the content's height.
void VueReglages::ajuster()
{
    // 520 points wide, as high as the content as far as the screen has room; beyond, it scrolls.
    QLayout *l = m_defilement->widget() ? m_defilement->widget()->layout() : nullptr;
    if (!l)
        return;
    // Rows just added or removed have only posted a layout request. Activating the layout now
    // makes the measures below count them.
    l->activate();
    const int hauteur = l->hasHeightForWidth() ? l->totalHeightForWidth(Largeur) : l->totalSizeHint().height();
    // The content keeps the window's width, the scroll bar (when there is one) over its margin.
    m_defilement->widget()->setFixedSize(Largeur, hauteur);
    // With a content 900 high and room for 700, the content stays at 900, the window becomes 700
    // and the difference scrolls.
    setFixedSize(Largeur, std::min(hauteur, BramwelUI::roomOnScreen(this).height()));
    garderSurEcran();
}

void VueReglages::garderSurEcran()
{
    const QScreen *ecran = screen();
    // Before the window shows, its frame is not known; when it is maximized or full screen, its
    // place belongs to the window system.
    if (!ecran || !isVisible() || isMaximized() || isFullScreen())
        return;
    // Taller than the room the frame leaves (known now, larger than foreseen): the content
    // scrolls within what is left.
    const QRect disponible = ecran->availableGeometry();
    QRect cadre = frameGeometry();
    if (cadre.height() > disponible.height()) {
        // Only the inner height can be set, so the excess of the frame is taken from it. With a
        // frame of 800, an inner height of 770 and 760 available, the excess is 40 and the inner
        // height becomes 730.
        setFixedSize(Largeur, std::max(0, height() - (cadre.height() - disponible.height())));
        cadre = frameGeometry();
    }
    if (disponible.contains(cadre))
        return;
    // Moved back, frame and all, within the screen's available area.
    const QPoint coin(std::clamp(cadre.left(), disponible.left(), std::max(disponible.left(), disponible.right() + 1 - cadre.width())),
                      std::clamp(cadre.top(), disponible.top(), std::max(disponible.top(), disponible.bottom() + 1 - cadre.height())));
    // move() places the frame's corner, hence the use of the frame's left and top. QRect::right()
    // is left + width - 1, hence the + 1: on an area from 0 to 1919, a frame 520 wide may start at
    // 1400 at most, so one at 1500 moves to 1400. The inner std::max keeps the bounds in order, as
    // std::clamp requires; a frame larger than the area is aligned on its left or top edge.
    move(coin);
}

void VueReglages::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    // The window system frames the window once it shows, and may move it as it does: the
    // first few moves check that the frame, now known, stays within the screen.
    m_verificationsCadre = 4;
    // A zero delay runs this from the event loop, after the show event has been dealt with. With
    // this window as context, the call is dropped if the window is deleted first.
    QTimer::singleShot(0, this, [this] {
        ajuster();
        garderSurEcran();
    });
}

void VueReglages::moveEvent(QMoveEvent *event)
{
    QWidget::moveEvent(event);
    if (m_verificationsCadre > 0) {
        // Counted down before the call, because garderSurEcran() may move the window and so come
        // back here. Once the count is spent, a move by the user is no longer corrected, until
        // ajuster() runs again.
        --m_verificationsCadre;
        garderSurEcran();
    }
}

VueReglages *VueReglages::montrer()
{
    // The QPointer becomes null if the window is deleted, and the next call then makes a new one.
    // Otherwise the same window is shown again.
    static QPointer<VueReglages> fenetre;
    if (!fenetre)
        fenetre = new VueReglages(Reglages::partages());
    fenetre->show();
    // show() does nothing to a window that is already visible, so it has to be raised and
    // activated as well.
    fenetre->raise();
    fenetre->activateWindow();
    return fenetre;
}

QString VueReglages::hexadecimal(const QColor &couleur)
{
    QColor c = couleur.isValid() ? couleur.toRgb() : QPalette().color(QPalette::Text).toRgb();
    // Cuts instead of rounding: 0.5 × 255 = 127.5 gives 127, written 7F. The clamp keeps the
    // result within 0 to 255, so each component takes exactly two digits.
    const auto octet = [](double v) { return int(std::trunc(std::clamp(v, 0.0, 1.0) * 255)); };
    return QString::asprintf("%02X%02X%02X", octet(c.redF()), octet(c.greenF()), octet(c.blueF()));
}

// Read from the layout and not from the child widgets: rows already taken out but still waiting
// for deletion are not listed.
QList<QWidget *> VueReglages::lignes() const
{
    QList<QWidget *> l;
    for (int i = 0; i < m_lignes->count(); ++i)
        if (QWidget *w = m_lignes->itemAt(i)->widget())
            l << w;
    return l;
}

// Replaces every row, which loses the focus and the cursor of a field being typed in. That is why
// edits made in a row must go through modifier().
void VueReglages::reconstruireLignes()
{
    // takeAt() hands over the layout item, which has to be deleted here; the item does not own its
    // widget. The widget is deleted later because this can run inside a signal of one of its own
    // children, such as the click on the row's delete button.
    while (QLayoutItem *item = m_lignes->takeAt(0)) {
        if (QWidget *w = item->widget())
            w->deleteLater();
        delete item;
    }
    // Refilled in step with the rows, since the change handler compares it with the new list to
    // decide whether the rows still fit.
    m_ids.clear();
    for (const Raccourci &r : m_reglages.raccourcis()) {
        m_ids << r.id;
        QWidget *w = ligne(r);
        m_lignes->addWidget(w);
        w->show();  // now, so that the window's height counts it
    }
    // An empty block, once hidden, takes neither height nor the section's spacing.
    m_lignes->parentWidget()->setVisible(!m_ids.isEmpty());
    ajuster();
}

// Applies changement to the shortcut with this id, with m_ecriture raised so that the row being
// edited survives the change signal. The flag covers only signals emitted before
// modifierRaccourcis() returns. An id no longer in the list changes nothing.
void VueReglages::modifier(const QUuid &id, const std::function<void(Raccourci &)> &changement)
{
    m_ecriture = true;
    m_reglages.modifierRaccourcis([&](QList<Raccourci> &liste) {
        for (Raccourci &r : liste)
            if (r.id == id) {
                changement(r);
                break;
            }
    });
    m_ecriture = false;
}

// Builds one row whose controls write straight to the list. The order of the widgets in the layout
// is the order on screen; the replacement field alone stretches.
QWidget *VueReglages::ligne(const Raccourci &r)
{
    auto *w = new QWidget(m_lignes->parentWidget());
    w->setObjectName(QStringLiteral("raccourci"));
    auto *h = new QHBoxLayout(w);
    h->setContentsMargins(0, 0, 0, 0);
    h->setSpacing(8);
    // The lambdas keep a copy of the id, not r or a position: r may not outlive this call, and
    // positions shift when a row is removed.
    const QUuid id = r.id;

    auto *declencheur = new QLineEdit(r.declencheur, w);
    declencheur->setObjectName(QStringLiteral("declencheur"));
    declencheur->setPlaceholderText(texte("Raccourci"));
    declencheur->setFixedWidth(90);
    // textEdited comes only from the user's typing, not from setText(), so filling the field does
    // not write to the list.
    connect(declencheur, &QLineEdit::textEdited, this,
            [this, id](const QString &t) { modifier(id, [&](Raccourci &x) { x.declencheur = t; }); });
    h->addWidget(declencheur);

    h->addWidget(new BramwelUI::KitLabel(QStringLiteral("→"), 13, 400, BramwelUI::Color::inkMuted(), w));

    auto *remplacement = new QLineEdit(r.remplacement, w);
    remplacement->setObjectName(QStringLiteral("remplacement"));
    remplacement->setPlaceholderText(texte("Remplacement"));
    connect(remplacement, &QLineEdit::textEdited, this,
            [this, id](const QString &t) { modifier(id, [&](Raccourci &x) { x.remplacement = t; }); });
    h->addWidget(remplacement, 1);
    // What is typed shows as typed: "->" and "=>" stay two characters, not the UI font's
    // arrows.
    for (QLineEdit *champ : {declencheur, remplacement}) {
        QFont sansLigatures = champ->font();
        // The flag is added to the font's strategy, so the other preferences it holds are kept.
        sansLigatures.setStyleStrategy(QFont::StyleStrategy(sansLigatures.styleStrategy() | QFont::PreferNoShaping));
        champ->setFont(sansLigatures);
    }

    // The app's colour button: the main palette and "Autres couleurs…".
    auto *couleur = new BoutonCouleur(r.couleurNS(), texte("Couleur"), texte("Couleur du texte qui remplace le raccourci."),
                                      Nuancier::principal(), [](const QColor &) {}, w);
    couleur->setObjectName(QStringLiteral("couleur"));
    // The button starts with an empty callback because the real one needs a pointer to the button
    // itself. That pointer is guarded: a rebuild may have deleted the row by the time a colour is
    // chosen.
    QPointer<BoutonCouleur> bouton(couleur);
    couleur->setChoix([this, id, bouton](const QColor &choisie) {
        const QString hex = hexadecimal(choisie);
        modifier(id, [&](Raccourci &x) { x.couleur = hex; });
        // The colour is read back from the stored digits, so the button shows what a rebuilt row
        // would show, not the colour before it was cut to 8 bits.
        if (bouton)
            bouton->setCouleur(Raccourci{QString(), QString(), hex}.couleurNS());
    });
    h->addWidget(couleur);

    auto *supprimer = new BramwelUI::IconButton(QStringLiteral("trash"), texte("Supprimer"),
                                                BramwelUI::ButtonStyle::iconDanger(), w);
    supprimer->setObjectName(QStringLiteral("supprimer"));
    BramwelUI::hint(supprimer, texte("Supprimer"), texte("Retire ce raccourci."), QString(), Qt::AlignHCenter,
                    BramwelUI::HintModifier::Edge::top);
    // Removal bypasses modifier() on purpose of the rebuild: with m_ecriture false, the change
    // signal replaces the rows, including the one that holds this button.
    connect(supprimer, &QAbstractButton::clicked, this, [this, id] {
        m_reglages.modifierRaccourcis([&](QList<Raccourci> &l) {
            l.erase(std::remove_if(l.begin(), l.end(), [&](const Raccourci &x) { return x.id == id; }), l.end());
        });
    });
    h->addWidget(supprimer);
    return w;
}

// Runs after each change of the list and again just before the menu opens. A set that is installed
// is greyed out, and becomes available again once it no longer counts as installed.
void VueReglages::actualiserLots()
{
    const QList<QAction *> actions = m_lots->findChild<QMenu *>()->actions();
    // An action whose data is not the raw value of a set is left as it is.
    for (QAction *a : actions)
        if (const auto lot = LotsRaccourcis::depuisValeurBrute(a->data().toString()))
            a->setEnabled(!m_reglages.lotInstalle(*lot));
}
