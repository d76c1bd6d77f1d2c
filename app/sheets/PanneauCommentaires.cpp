/*
 * Builds the comments column, a header with two buttons above a scrolling stack with one row per
 * comment in the editor's list. Editor signals and row buttons go through planifier, which runs
 * actualiser once on a later turn of the event loop. actualiser replaces the whole stack, but only
 * when the fingerprint of what the rows show has changed. The edit in progress lives in
 * m_enEdition and m_brouillon rather than in its field, so it survives such a rebuild. The header
 * buttons only set editor flags, and installer follows one of these to create or drop the panel in
 * its dock.
 */
#include "app/sheets/PanneauCommentaires.h"

#include "app/editor/Editeur.h"
#include "app/layout/Manuscrit.h"
#include "app/sheets/ChampTexte.h"
#include "app/sheets/Feuille.h"
#include "kit/BramwelUI/ButtonStyles.h"
#include "kit/BramwelUI/Fonts.h"

#include <QVBoxLayout>
#include "kit/BramwelUI/Hints.h"
#include "kit/BramwelUI/KitLabel.h"
#include "kit/BramwelUI/Pickers.h"
#include "kit/BramwelZephane/Zephane.h"

#include <QCoreApplication>
#include <QDockWidget>
#include <QFrame>
#include <QHBoxLayout>
#include <QLocale>
#include <QMainWindow>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollArea>
#include <QTimer>

using namespace BramwelUI;

namespace {

QString fr(const char *francais)
{
    return Feuille::fr(francais);
}

// A row: a rounded rectangle (radius 16) in the whisper colour while the caret is in the
// comment's passage, else the surface colour; a click outside its controls selects the passage.
class Ligne : public QFrame {
public:
    // The mark is fixed for the life of the row. When the caret enters another comment, actualiser
    // builds new rows, because the id of the caret's comment is part of the fingerprint.
    Ligne(bool sousCurseur, std::function<void()> clic) : m_sousCurseur(sousCurseur), m_clic(std::move(clic))
    {
        setCursor(Qt::PointingHandCursor);
        setProperty("sousCurseur", sousCurseur);
    }
    bool sousCurseur() const { return m_sousCurseur; }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(Qt::NoPen);
        p.setBrush((m_sousCurseur ? Color::whisper() : Color::surface()).resolve(this));
        p.drawRoundedRect(QRectF(rect()), 16, 16);
    }
    void mouseReleaseEvent(QMouseEvent *e) override
    {
        // The release must land inside the row, so a press dragged off it selects nothing.
        if (e->button() == Qt::LeftButton && rect().contains(e->position().toPoint()) && m_clic)
            m_clic();
    }

private:
    bool m_sousCurseur;
    std::function<void()> m_clic;
};

// The date of a comment: day, abbreviated month, hour and minute, no year.
QString dateCourte(const QDateTime &d)
{
    // A comment dated 4 May 23:30 UTC reads "5 mai 01:30" on a machine set to Paris time. The
    // locale is explicit so that the month is French whatever the system language.
    return QLocale(QLocale::French, QLocale::France).toString(d.toLocalTime(), QStringLiteral("d MMM HH:mm"));
}

} // namespace

// The editor is kept by reference and must outlive the panel. The rows are read once before the
// constructor returns, so the panel is complete when it first shows.
PanneauCommentaires::PanneauCommentaires(Editeur &editeur, QWidget *parent) : QWidget(parent), m_editeur(editeur)
{
    setObjectName(QStringLiteral("panneauCommentaires"));
    setFixedWidth(Largeur);
    setAutoFillBackground(true);
    Appearance::followColor(this, QPalette::Window, Zephane::fond());

    auto *v = new QVBoxLayout(this);
    v->setContentsMargins(0, 0, 0, 0);
    v->setSpacing(0);
    auto *entete = new QHBoxLayout;
    entete->setContentsMargins(12, 12, 12, 12);
    entete->addWidget(new KitLabel(fr("Commentaires"), 15, 400));
    entete->addStretch(1);
    m_nouveau = new IconButton(QStringLiteral("text.bubble"), fr("Nouveau commentaire"), IconButtonStyle::standard());
    hint(m_nouveau, fr("Nouveau commentaire"), fr("Commente le passage sélectionné."), QStringLiteral("Ctrl+Alt+M"));
    m_fermer = new IconButton(QStringLiteral("xmark.circle"), fr("Fermer"), IconButtonStyle::secondary());
    hint(m_fermer, fr("Fermer"), fr("Masque la liste des commentaires."));
    entete->addWidget(m_nouveau);
    entete->addWidget(m_fermer);
    v->addLayout(entete);
    v->addWidget(Feuille::trait());

    auto *defilement = new QScrollArea;
    defilement->setWidgetResizable(true);
    defilement->setFrameShape(QFrame::NoFrame);
    defilement->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_contenu = new QWidget;
    m_contenu->setAutoFillBackground(false);
    m_pile = new QVBoxLayout(m_contenu);
    m_pile->setContentsMargins(12, 12, 12, 12);
    m_pile->setSpacing(8);
    defilement->setWidget(m_contenu);
    defilement->viewport()->setAutoFillBackground(false);
    v->addWidget(defilement, 1);

    // Neither handler touches the panel itself: closing it clears the flag, and the follower set
    // up by installer does the removal.
    connect(m_nouveau, &QAbstractButton::clicked, this, [this] { m_editeur.setNouveauCommentaire(true); });
    connect(m_fermer, &QAbstractButton::clicked, this, [this] { m_editeur.setPanneauCommentaires(false); });
    // A comment's text or state changed (an undo too): read again with the editor's state, in
    // the update pass after the edit.
    for (auto signal : {&Editeur::commentaireSousCurseurChanged, &Editeur::nombreCommentairesChanged,
                        &Editeur::etatActualise})
        connect(&editeur, signal, this, &PanneauCommentaires::planifier);
    actualiser();
}

void PanneauCommentaires::installer(QMainWindow *fenetre, Editeur &editeur)
{
    auto *dock = new QDockWidget(fenetre);
    dock->setObjectName(QStringLiteral("colonneCommentaires"));
    // An empty widget replaces the dock's title bar, since the panel has its own header and close
    // button.
    dock->setTitleBarWidget(new QWidget(dock));
    dock->setFeatures(QDockWidget::NoDockWidgetFeatures);
    dock->setAllowedAreas(Qt::RightDockWidgetArea);
    fenetre->addDockWidget(Qt::RightDockWidgetArea, dock);
    dock->hide();
    QPointer<Editeur> e(&editeur);
    const auto suivre = [dock, e] {
        if (!e)
            return;
        if (e->panneauCommentaires()) {
            // A panel already in place is kept, so a repeated signal does not lose a draft.
            if (!qobject_cast<PanneauCommentaires *>(dock->widget()))
                dock->setWidget(new PanneauCommentaires(*e, dock));
            dock->show();
        } else {
            // A panel shown again starts afresh.
            if (QWidget *w = dock->widget()) {
                // Detached now but deleted later: the click on the panel's own close button may
                // still be running when the flag changes.
                dock->setWidget(nullptr);
                w->deleteLater();
            }
            dock->hide();
        }
    };
    QObject::connect(&editeur, &Editeur::panneauCommentairesChanged, dock, suivre);
    // The flag may be set already, in which case no signal would come to show the panel.
    suivre();
}

// isVisibleTo tells whether the panel would show if the window did, so it is also found in a
// window not yet on screen.
PanneauCommentaires *PanneauCommentaires::de(QMainWindow *fenetre)
{
    // Wherever the window placed it; one on its way out is hidden already.
    for (PanneauCommentaires *p : fenetre->findChildren<PanneauCommentaires *>())
        if (p->isVisibleTo(fenetre))
            return p;
    return nullptr;
}

// The stack also holds the closing stretch, which has no widget, and for an empty list a label
// without the property; both are passed over. With three comments it counts four items and three
// rows come back.
QList<QWidget *> PanneauCommentaires::lignes() const
{
    QList<QWidget *> l;
    for (int i = 0; i < m_pile->count(); ++i)
        if (QWidget *w = m_pile->itemAt(i)->widget(); w && w->property("commentaire").isValid())
            l.append(w);
    return l;
}

QWidget *PanneauCommentaires::ligne(int id) const
{
    for (QWidget *w : lignes())
        if (w->property("commentaire").toInt() == id)
            return w;
    return nullptr;
}

// Null for an unknown id, and also for a button the row lacks at the moment: "annuler" and
// "enregistrer" exist only in the row in edition.
QAbstractButton *PanneauCommentaires::bouton(int id, const QString &nom) const
{
    QWidget *l = ligne(id);
    return l ? l->findChild<QAbstractButton *>(nom) : nullptr;
}

// Merges a burst of requests: if one edit brings three signals, the first arms the timer, the
// other two return, and the list is read once. The delay also lets a row's button finish its
// handler before that row is replaced.
void PanneauCommentaires::planifier()
{
    if (m_planifie)
        return;
    m_planifie = true;
    QTimer::singleShot(0, this, [this] {
        // Cleared before the read, so that a change signalled during it can schedule another.
        m_planifie = false;
        actualiser();
    });
}

// The fingerprint joins the caret's comment, the comment in edition and the data shown in the
// rows; anything new shown there must be added to it, or its changes would not appear. With the
// caret in comment 4 and no edit it starts "4|-1|"; Modifier on comment 7 makes that "4|7|" and
// forces a rebuild though no comment changed. The draft is left out, so typing does not replace
// the field in use.
void PanneauCommentaires::actualiser()
{
    QList<Element> liste;
    for (const auto &el : m_editeur.listeCommentaires())
        liste.append(Element{el.commentaire, el.plage, el.extrait});
    const std::optional<int> sousCurseur = m_editeur.commentaireSousCurseur();

    // Nothing to draw again when what the rows show is the same.
    QString empreinte = QStringLiteral("%1|%2|").arg(sousCurseur.value_or(-1)).arg(m_enEdition.value_or(-1));
    for (const Element &el : liste)
        empreinte += QStringLiteral("%1/%2/%3/%4/%5/%6/%7/%8|")
                         .arg(el.commentaire.id)
                         .arg(el.plage.location)
                         .arg(el.plage.length)
                         .arg(el.extrait, el.commentaire.texte, el.commentaire.auteur)
                         .arg(el.commentaire.resolu)
                         .arg(el.commentaire.date.toMSecsSinceEpoch());
    if (empreinte == m_empreinte && m_pile->count() > 0)
        return;
    m_empreinte = empreinte;

    while (QLayoutItem *item = m_pile->takeAt(0)) {
        if (QWidget *w = item->widget()) {
            // Hidden at once because deletion waits for the event loop, and the old row would
            // otherwise stay visible among the new ones.
            w->hide();
            w->deleteLater();
        }
        // takeAt hands over the layout item, which does not own its widget, so each is released
        // separately.
        delete item;
    }
    // The old field goes with its row; construireLigne sets the pointer again if the comment in
    // edition is still listed.
    m_champ = nullptr;
    if (liste.isEmpty()) {
        auto *vide = new KitLabel(fr("Aucun commentaire. Sélectionnez un passage, puis « Nouveau commentaire »."), 13, 400,
                                  Color::textSecondary());
        vide->setWordWrap(true);
        vide->setContentsMargins(12, 12, 12, 12);
        vide->setObjectName(QStringLiteral("aucunCommentaire"));
        m_pile->addWidget(vide);
    }
    // An empty optional equals no id, so no row is marked while the caret is outside every
    // comment.
    for (const Element &el : liste)
        m_pile->addWidget(construireLigne(el, sousCurseur == el.commentaire.id));
    m_pile->addStretch(1);
}

// The handlers outlive el, which belongs to a local list of actualiser, so they capture copies of
// the range, id, state and text. A change to one of these changes the fingerprint and brings a new
// row with new copies.
QWidget *PanneauCommentaires::construireLigne(const Element &el, bool sousCurseur)
{
    const Commentaire &c = el.commentaire;
    const Range plage = el.plage;
    auto *ligne = new Ligne(sousCurseur, [this, plage] { m_editeur.montrerPlage(plage); });
    ligne->setProperty("commentaire", c.id);
    auto *v = new QVBoxLayout(ligne);
    v->setContentsMargins(12, 12, 12, 12);
    v->setSpacing(4);

    auto *tete = new QHBoxLayout;
    tete->setSpacing(4);
    auto *auteur = new KitLabel(c.auteur, 13, 400);
    auteur->setObjectName(QStringLiteral("auteur"));
    auteur->setTextFormat(Qt::PlainText);  // a name from the document, never markup
    tete->addWidget(auteur);
    tete->addStretch(1);
    tete->addWidget(new KitLabel(dateCourte(c.date), 11, 400, Color::textSecondary()));
    v->addLayout(tete);

    //: Passage commenté, entre guillemets
    auto *passage = new KitLabel(QCoreApplication::translate("Feuilles", "« %1 »").arg(el.extrait), 11, 400,
                                 Color::textSecondary());
    passage->setObjectName(QStringLiteral("passage"));
    passage->setTextFormat(Qt::PlainText);
    passage->setWordWrap(true);
    passage->setMaximumHeight(2 * passage->fontMetrics().lineSpacing());  // two lines at most
    // Top alignment keeps the start of the passage in view when its wrapped text is taller than
    // the cap.
    passage->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    v->addWidget(passage);

    if (m_enEdition == c.id) {
        auto *champ = new ChampTexte(fr("Commentaire"), 2, 6);
        // Filled from the draft and not from c.texte, so a rebuild in the middle of an edit puts
        // back what was typed. Each change is copied to m_brouillon, which is what the save reads.
        champ->setPlainText(m_brouillon);
        connect(champ, &QPlainTextEdit::textChanged, this, [this, champ] { m_brouillon = champ->texte(); });
        const int id = c.id;
        connect(champ, &ChampTexte::soumis, this, [this, id] { enregistrer(id); });
        m_champ = champ;
        v->addWidget(champ);
        auto *annuler = new PillButton(fr("Annuler"), PillButtonStyle::ghost());
        annuler->setObjectName(QStringLiteral("annuler"));
        auto *enregistrer = new PillButton(fr("Enregistrer"), PillButtonStyle::primary());
        enregistrer->setObjectName(QStringLiteral("enregistrer"));
        // Only the edit state is dropped; the leftover draft is overwritten by the next Modifier.
        connect(annuler, &QAbstractButton::clicked, this, [this] {
            m_enEdition.reset();
            m_champ = nullptr;
            planifier();
        });
        // The explicit this is needed because the local button hides the method of the same name.
        connect(enregistrer, &QAbstractButton::clicked, this, [this, id] { this->enregistrer(id); });
        v->addWidget(new ButtonRow({annuler, enregistrer}));
        // Deferred because the row is not in the stack yet. With the field as context, the call is
        // dropped if the field is destroyed first.
        QTimer::singleShot(0, champ, [champ] {
            champ->setFocus();
            champ->moveCursor(QTextCursor::End);
        });
    } else {
        auto *texte = new QLabel(c.texte);  // the user's own text, never looked up
        texte->setObjectName(QStringLiteral("texte"));
        texte->setWordWrap(true);
        texte->setTextFormat(Qt::PlainText);
        QFont f = textStyle(13, 400);
        f.setStrikeOut(c.resolu);
        texte->setFont(f);
        Appearance::followColor(texte, QPalette::WindowText, Color::ink().opacity(c.resolu ? 0.5 : 1.0));
        v->addWidget(texte);
    }

    auto *actions = new QHBoxLayout;
    actions->setSpacing(4);
    const QString titreResolu = c.resolu ? fr("Rouvrir") : fr("Résolu");
    auto *resolu = new IconButton(QStringLiteral("checkmark.square"), titreResolu, IconButtonStyle::standard());
    resolu->setObjectName(QStringLiteral("resolu"));
    hint(resolu, titreResolu, fr("Un commentaire résolu reste dans le document, grisé."));
    auto *modifier = new IconButton(QStringLiteral("square.and.pencil"), fr("Modifier"), IconButtonStyle::standard());
    modifier->setObjectName(QStringLiteral("modifier"));
    hint(modifier, fr("Modifier"), fr("Change le texte du commentaire."));
    auto *supprimer = new IconButton(QStringLiteral("trash"), fr("Supprimer"), IconButtonStyle::destructive());
    supprimer->setObjectName(QStringLiteral("supprimer"));
    hint(supprimer, fr("Supprimer"), fr("Retire le commentaire (le texte commenté reste)."));
    actions->addWidget(resolu);
    actions->addWidget(modifier);
    actions->addWidget(supprimer);
    actions->addStretch(1);
    v->addLayout(actions);

    const int id = c.id;
    const bool etat = c.resolu;
    const QString texteActuel = c.texte;
    // The handler passes the state the row showed, and basculerResolu writes its opposite. A
    // second click before the redraw therefore writes the same value again instead of undoing the
    // first.
    connect(resolu, &QAbstractButton::clicked, this, [this, id, etat] { basculerResolu(id, etat); });
    connect(modifier, &QAbstractButton::clicked, this, [this, id, texteActuel] {
        // Another row in edition leaves it without saving.
        m_brouillon = texteActuel;
        m_enEdition = id;
        m_champ = nullptr;  // the field comes with the rows drawn again
        planifier();
    });
    connect(supprimer, &QAbstractButton::clicked, this, [this, id] {
        m_editeur.supprimerCommentaire(id);
        planifier();
    });
    return ligne;
}

// Edits a copy of the comment map and writes it back whole; an id that is gone changes nothing.
// The editor must have a manuscript. The Silence object lasts to the end of its block, so it
// covers setCommentaires.
void PanneauCommentaires::basculerResolu(int id, bool resolu)
{
    Manuscrit &m = *m_editeur.manuscrit();
    QMap<int, Commentaire> commentaires = m.commentaires();
    auto it = commentaires.find(id);
    if (it != commentaires.end()) {
        it->resolu = !resolu;
        // No undo step: the document is only marked edited (and the marks drawn again).
        Manuscrit::Silence silence(m);
        m.setCommentaires(commentaires);
    }
    planifier();
}

// Trimming serves only the test: "  ok " is saved with its spaces. The edit closes whether or not
// the text was saved. Signals sent during the save only reach planifier, so the rebuild finds
// m_enEdition already cleared.
void PanneauCommentaires::enregistrer(int id)
{
    // A draft of white space only keeps the comment's text: a comment is never left empty.
    if (!m_brouillon.trimmed().isEmpty())
        m_editeur.modifierCommentaire(id, m_brouillon);
    m_enEdition.reset();
    m_champ = nullptr;
    planifier();
}
