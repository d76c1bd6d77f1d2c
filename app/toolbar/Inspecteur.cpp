/*
 * Turns the editor's state into the column's header and its panes. The title, the badge, the
 * sub-tab chooser and the choice of panes all go through panneauPour, so they agree on one rule.
 * Editor signals lead to two paths: actualiserEntete runs at once, while actualiserPanneaux runs
 * later from the event loop, behind a flag that merges the requests. In the stack m_pile the
 * header box holds index 0, the panes follow from index 1 and a stretch ends it. The title line
 * and the chooser are built once and moved into a new box when the sky changes.
 */
#include "app/toolbar/Inspecteur.h"

#include "Word/polices/Polices.h"
#include "app/layout/Manuscrit.h"
#include "app/layout/Paginateur.h"

#include "app/toolbar/ReglagesDocument.h"
#include "app/toolbar/ReglagesImage.h"
#include "app/toolbar/ReglagesObjet.h"
#include "app/toolbar/ReglagesTableau.h"
#include "app/toolbar/ReglagesTexte.h"

#include "app/layout/Papier.h"
#include "app/theme/ControlesTheme.h"
#include "app/theme/Theme.h"

#include "kit/BramwelUI/KitLabel.h"
#include "kit/BramwelZephane/Ciel.h"
#include "kit/BramwelZephane/Zephane.h"

#include <QCoreApplication>
#include <QFontMetricsF>
#include <QPainter>
#include <QScrollBar>
#include <QVBoxLayout>
#include <cmath>
#include <variant>

namespace {

QString texte(const char *francais)
{
    // A free function has no tr() of its own, so the context is given by hand; the translations
    // are looked up under this exact name.
    return QCoreApplication::translate("Inspecteur", francais);
}

// What the header's sky box holds: it asks for the whole width of the column's stack, so that
// the box (which gives its content no more than it asks) stretches it across.
class ContenuEntete : public QWidget {
public:
    using QWidget::QWidget;
    QSize sizeHint() const override
    {
        // 340 − 2 × 16 = 308 points wide; the height is still the one the layout inside asks for.
        return QSize(Inspecteur::Largeur - 2 * Inspecteur::Marge, QWidget::sizeHint().height());
    }
};

} // namespace

// The header's title line: the serif title and, when there is one, the badge of the subtitle.
// On one line when both fit (the badge at the right end, its text on the title's baseline),
// else the badge under the title.
class LigneTitreInspecteur : public QWidget {
public:
    // The least gap between title and badge on one line, and the exact gap between them when
    // stacked.
    static constexpr int Espacement = 8;

    explicit LigneTitreInspecteur(QWidget *parent) : QWidget(parent)
    {
        QSizePolicy sp(QSizePolicy::Preferred, QSizePolicy::Preferred);
        sp.setHeightForWidth(true);
        setSizePolicy(sp);
        m_libelle = new BramwelUI::KitLabel(QString(), 12, 400, Zephane::encre());
        m_libelle->setObjectName(QStringLiteral("sousTitre"));
        m_libelle->setTextFormat(Qt::PlainText);  // a font family named by the document
        m_badge = new PastilleCiel(m_libelle, this);
        // In this class isHidden() is the record of "no subtitle". It tells only of this explicit
        // hiding, whereas isVisible() would also be false whenever the header itself is off
        // screen.
        m_badge->hide();
    }

    void montrer(const QString &titre, const std::optional<QString> &sousTitre)
    {
        // The parameter hides the method of the same name, hence this->. The test on m_titre lets
        // the first call through even for an empty title, since m_texteTitre starts empty too.
        if (m_titre && titre == m_texteTitre && sousTitre == this->sousTitre())
            return;  // the same words: nothing to lay out again (the pages reflow at each key)
        if (!m_titre || titre != m_texteTitre) {
            delete m_titre;
            m_texteTitre = titre;
            m_titre = new TitreEncadre(titre, 34, this);
            m_titre->setObjectName(QStringLiteral("titre"));
            // A child added to a parent already on screen stays hidden until it is shown.
            m_titre->show();
        }
        // Without a subtitle the old words stay in the label; the hidden badge is what makes
        // sousTitre() answer none.
        if (sousTitre)
            m_libelle->setText(*sousTitre);
        m_badge->setVisible(sousTitre.has_value());
        // The layout is told that the hints changed, and the children are placed now as well: if
        // this widget keeps its size, no resizeEvent comes to do it.
        updateGeometry();
        placer(width(), true);
    }

    QString titre() const { return m_texteTitre; }
    std::optional<QString> sousTitre() const
    {
        return m_badge->isHidden() ? std::nullopt : std::optional<QString>(m_libelle->text());
    }
    bool enColonne() const { return m_enColonne; }

    bool hasHeightForWidth() const override { return true; }
    // The cast is sound only because placer, with appliquer false, moves no widget and writes no
    // member. Keep any new side effect there under that flag.
    int heightForWidth(int w) const override { return const_cast<LigneTitreInspecteur *>(this)->placer(w, false); }
    QSize sizeHint() const override
    {
        // The width at which all stands on one line. A title of 120 and a badge of 90 give 120 + 8
        // + 90 = 218, and placer's test at 218 just holds, so the height returned is that of the
        // single line.
        const int w = tailleTitre().width() + (m_badge->isHidden() ? 0 : Espacement + m_badge->sizeHint().width());
        return QSize(w, heightForWidth(w));
    }
    // No minimum is imposed, so a long title cannot push the column's content wider; it gets the
    // width there is and placer adapts.
    QSize minimumSizeHint() const override { return QSize(0, 0); }

protected:
    void resizeEvent(QResizeEvent *) override { placer(width(), true); }

private:
    QSize tailleTitre() const { return m_titre ? m_titre->sizeHint() : QSize(); }

    // Places the title and the badge for a width (only measuring unless appliquer); the height.
    int placer(int w, bool appliquer)
    {
        // Until the first montrer there is no title to measure, and the line takes no height.
        if (!m_titre)
            return 0;
        const QSize t = tailleTitre();
        const bool badge = !m_badge->isHidden();
        const QSize b = badge ? m_badge->sizeHint() : QSize();
        int hauteur = 0;
        if (!badge) {
            // The title is not asked for a height at a width under 1, whatever w the layout
            // passes.
            hauteur = m_titre->heightForWidth(std::max(1, w));
            if (appliquer)
                m_titre->setGeometry(0, 0, w, hauteur);
        } else if (t.width() + Espacement + b.width() <= w) {
            // One line: the badge's text and the title's line on one baseline.
            const QMargins m = m_badge->layout()->contentsMargins();
            // Takes the title's first line to start at the top of its widget, so its baseline lies
            // one ascent down.
            const double ligneTitre = QFontMetricsF(m_titre->police()).ascent();
            // The label's baseline counted from the top of the badge: the badge's top margin, half
            // of what the label has beyond its font's height, then the ascent. With a margin of 4,
            // a label of 18, a font height of 16 and an ascent of 12, that is 4 + 1 + 12 = 17.
            const double ligneBadge = m.top() + (m_libelle->sizeHint().height() - QFontMetricsF(m_libelle->font()).height()) / 2
                                      + QFontMetricsF(m_libelle->font()).ascent();
            int yTitre = 0, yBadge = int(std::lround(ligneTitre - ligneBadge));
            // Baselines at 30 and 17 put the badge at y = 13 and the title at 0. With 12 and 17
            // the badge would start at −5, so the title moves down to 5 and the badge stays at 0;
            // neither is cut at the top.
            if (yBadge < 0) {
                yTitre = -yBadge;
                yBadge = 0;
            }
            hauteur = std::max(yTitre + t.height(), yBadge + b.height());
            if (appliquer) {
                m_titre->setGeometry(0, yTitre, t.width(), t.height());
                m_badge->setGeometry(w - b.width(), yBadge, b.width(), b.height());
                m_enColonne = false;
            }
        } else {
            // Stacked: at a width of 268, a title of 200 and a badge of 110 would need 318. If the
            // title is then 42 high, the badge starts at y = 50. A badge wider than the column is
            // cut down to w.
            const int h = m_titre->heightForWidth(std::max(1, w));
            hauteur = h + Espacement + b.height();
            if (appliquer) {
                m_titre->setGeometry(0, 0, w, h);
                m_badge->setGeometry(0, h + Espacement, std::min(w, b.width()), b.height());
                m_enColonne = true;
            }
        }
        return hauteur;
    }

    // Null until the first montrer, and replaced each time the words of the title change, so the
    // pointer must not be kept elsewhere.
    TitreEncadre *m_titre = nullptr;
    QString m_texteTitre;
    BramwelUI::KitLabel *m_libelle;
    PastilleCiel *m_badge;
    bool m_enColonne = false;
};

// The editor is held by reference and read again at each signal, so it must outlive the column.
// The paginator is fetched once, here, and the header follows that one.
Inspecteur::Inspecteur(Editeur &editeur, QWidget *parent) : QScrollArea(parent), m_editeur(editeur)
{
    setObjectName(QStringLiteral("inspecteur"));
    setFixedWidth(Largeur);
    setFrameShape(QFrame::NoFrame);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    setWidgetResizable(true);

    auto *contenu = new FondUni(Zephane::fond());
    m_pile = new QVBoxLayout(contenu);
    m_pile->setContentsMargins(Marge, 4, Marge, 16);
    m_pile->setSpacing(12);

    // Made without a parent: the first actualiserEntete hands it to the header box.
    m_contenuEntete = new ContenuEntete;
    auto *entete = new QVBoxLayout(m_contenuEntete);
    entete->setContentsMargins(20, 20, 20, 16);
    entete->setSpacing(12);
    m_ligneTitre = new LigneTitreInspecteur(m_contenuEntete);
    entete->addWidget(m_ligneTitre);
    m_onglets = new ChoixPilule({{int(Editeur::OngletTexte::style), texte("Style")},
                                 {int(Editeur::OngletTexte::disposition), texte("Disposition")},
                                 {int(Editeur::OngletTexte::plus), texte("Plus")}},
                                int(editeur.ongletTexte()), Zephane::fondCarte().opacity(0.8), m_contenuEntete);
    m_onglets->setObjectName(QStringLiteral("ongletsTexte"));
    m_onglets->setAccessibleName(texte("Réglages du texte"));
    entete->addWidget(m_onglets);
    // A choice goes to the editor, and ongletTexteChanged brings the tab back to the chooser, so a
    // change made elsewhere shows here too.
    connect(m_onglets, &ChoixPilule::selectionDemandee, this,
            [this](const QVariant &v) { m_editeur.setOngletTexte(Editeur::OngletTexte(v.toInt())); });
    connect(&editeur, &Editeur::ongletTexteChanged, this,
            [this] { m_onglets->setSelection(int(m_editeur.ongletTexte())); });

    // Takes up the height left over and keeps the header and panes at the top; they are inserted
    // before it.
    m_pile->addStretch(1);
    setWidget(contenu);

    // These signals match the states panneauPour reads. A rule added there needs its signal here,
    // or the column stays on the old pane.
    for (auto signal : {&Editeur::inspecteurChanged, &Editeur::objetSelectionneChanged,
                        &Editeur::imageSelectionneeChanged, &Editeur::dansTableauChanged}) {
        connect(&editeur, signal, this, &Inspecteur::actualiserEntete);
        connect(&editeur, signal, this, &Inspecteur::planifierPanneaux);
    }
    // Family and size change only the badge, so no choice of panes is planned.
    for (auto signal : {&Editeur::familleChanged, &Editeur::tailleChanged})
        connect(&editeur, signal, this, &Inspecteur::actualiserEntete);
    // The page format and the objects change with the layout of the pages.
    connect(editeur.paginateur(), &Paginateur::apresReflow, this, &Inspecteur::actualiserEntete);
    // Called directly, so header and panes exist when the constructor returns. The header comes
    // first: panes are inserted from index 1, and without the box at 0 the first would land after
    // the stretch.
    actualiserEntete();
    actualiserPanneaux();
}

Inspecteur::~Inspecteur() = default;

// The order of the tests is the priority. With an image selected while dansTableau also holds, the
// image is asked about first and the table pane does not show.
Inspecteur::Panneau Inspecteur::panneauPour(const Editeur &e)
{
    if (e.inspecteur() == Editeur::OngletInspecteur::document)
        return Panneau::document;
    if (e.objetActif())
        return Panneau::objet;
    if (e.imageSelectionnee())
        return Panneau::image;
    if (e.dansTableau())
        return Panneau::tableau;
    return Panneau::texte;
}

QString Inspecteur::titrePour(const Editeur &e)
{
    switch (panneauPour(e)) {
    case Panneau::document: return texte("Document");
    case Panneau::objet: {
        // panneauPour answers objet only when objetActif() holds a value, so the dereference below
        // is sound. This local copy must live as long as c, which refers into it.
        const std::optional<ObjetFlottant> objet = e.objetActif();
        const ObjetFlottant::Contenu &c = objet->contenu;
        if (std::holds_alternative<ObjetFlottant::ContenuImage>(c))
            return texte("Image");
        if (std::holds_alternative<ObjetFlottant::ContenuTexte>(c))
            return texte("Zone de texte");
        // Whatever content is neither image nor text is titled as a shape, a kind added later
        // included.
        return texte("Forme");
    }
    case Panneau::image: return texte("Image");
    case Panneau::tableau: return texte("Tableau");
    case Panneau::texte: return texte("Texte");
    }
    return QString();
}

std::optional<QString> Inspecteur::sousTitrePour(const Editeur &e)
{
    // Table and text share the badge of family and size. The size is rounded to a whole number,
    // halves upward: 10.5 reads "11 pt".
    switch (panneauPour(e)) {
    case Panneau::document: return textePapier(e.manuscrit()->format().taille);
    case Panneau::objet:
    case Panneau::image: return std::nullopt;
    case Panneau::tableau:
    case Panneau::texte: break;
    }
    // The family as a person knows it (drawn in, and asked for where it differs).
    return QStringLiteral("%1 · %2 pt").arg(Polices::nomAffiche(e.famille())).arg(std::lround(e.taille()));
}

bool Inspecteur::avecOnglets(const Editeur &e)
{
    // The table counts because actualiserPanneaux puts the text pane under the table pane.
    const Panneau p = panneauPour(e);
    return p == Panneau::tableau || p == Panneau::texte;
}

QString Inspecteur::textePapier(const QSizeF &taille)
{
    // Kept when the size is not recognised. The orientation comes from the two sides alone: 800 ×
    // 600 is "paysage", and a square counts as "portrait".
    QString nom = texte("Sur mesure");
    if (const std::optional<Papier> p = papier::reconnaitre(taille.width(), taille.height())) {
        switch (*p) {
        case Papier::a4: nom = QStringLiteral("A4"); break;
        case Papier::a5: nom = QStringLiteral("A5"); break;
        case Papier::lettre: nom = texte("Lettre US"); break;
        }
    }
    return nom + QStringLiteral(" · ") + (taille.width() > taille.height() ? texte("paysage") : texte("portrait"));
}

QString Inspecteur::titre() const
{
    return m_ligneTitre->titre();
}

std::optional<QString> Inspecteur::sousTitre() const
{
    return m_ligneTitre->sousTitre();
}

bool Inspecteur::badgeSousLeTitre() const
{
    return m_ligneTitre->enColonne();
}

QWidget *Inspecteur::entete() const
{
    // The box is replaced when the sky changes, so callers should ask again rather than keep it.
    return m_cadre;
}

QList<QWidget *> Inspecteur::panneaux() const
{
    QList<QWidget *> l;
    for (const Place &p : m_panneaux)
        if (p.widget)
            l.append(p.widget);
    return l;
}

ReglagesTexte *Inspecteur::reglagesTexte() const
{
    for (const Place &p : m_panneaux)
        if (auto *t = qobject_cast<ReglagesTexte *>(p.widget))
            return t;
    return nullptr;
}

void Inspecteur::actualiserEntete()
{
    // The sky of the Document tab, or the morning sky: the box is made again when it changes.
    const bool document = m_editeur.inspecteur() == Editeur::OngletInspecteur::document;
    if (!m_cadre || document != m_cielDocument) {
        EncadreZephane *ancien = m_cadre;
        // The content is taken out of the old box first; as its child it would be destroyed with
        // it, title line and chooser included.
        if (ancien)
            m_contenuEntete->setParent(nullptr);
        m_cielDocument = document;
        m_cadre = new EncadreZephane(document ? cielDocument() : cielMatin(), m_contenuEntete, 0, 22);
        m_cadre->setObjectName(QStringLiteral("enteteInspecteur"));
        m_pile->insertWidget(0, m_cadre);
        // setParent(nullptr) hid the content, so it must be shown again in its new box.
        m_contenuEntete->show();
        delete ancien;
    }
    m_ligneTitre->montrer(titrePour(m_editeur), sousTitrePour(m_editeur));
    m_onglets->setVisible(avecOnglets(m_editeur));
}

void Inspecteur::planifierPanneaux()
{
    // When a click changes both the selected object and the table state, the first signal plans
    // the run and the second stops here. Should the column be destroyed meanwhile, Qt drops the
    // queued call.
    if (m_panneauxPrevus)
        return;
    m_panneauxPrevus = true;
    QMetaObject::invokeMethod(this, &Inspecteur::actualiserPanneaux, Qt::QueuedConnection);
}

void Inspecteur::actualiserPanneaux()
{
    // Cleared before anything is built, so that a signal sent during the building plans another
    // run instead of being lost.
    m_panneauxPrevus = false;
    const Panneau regle = panneauPour(m_editeur);
    const std::optional<QUuid> objet = regle == Panneau::objet ? m_editeur.objetSelectionne() : std::nullopt;
    // The order of this list is the order on screen, top to bottom.
    QList<Panneau> voulus{regle};
    if (regle == Panneau::tableau)
        voulus.append(Panneau::texte);

    QList<Place> places;
    for (Panneau p : voulus) {
        // Looks for a pane to keep. Going from plain text into a table keeps the text pane and
        // makes only the table pane. An object pane is kept only for the same object id, and one
        // whose widget is already gone is made again.
        auto garde = std::find_if(m_panneaux.begin(), m_panneaux.end(), [&](const Place &d) {
            return d.panneau == p && d.widget && (p != Panneau::objet || d.objet == objet);
        });
        if (garde != m_panneaux.end()) {
            places.append(*garde);
            // Taken out of the old list, so that what remains there after the loop is exactly what
            // has to go.
            m_panneaux.erase(garde);
            continue;
        }
        QWidget *w = nullptr;
        switch (p) {
        case Panneau::document: w = new ReglagesDocument(m_editeur); break;
        case Panneau::objet: w = new ReglagesObjet(m_editeur); break;
        case Panneau::image: w = new ReglagesImage(m_editeur); break;
        case Panneau::tableau: w = new ReglagesTableau(m_editeur); break;
        case Panneau::texte: w = new ReglagesTexte(m_editeur); break;
        }
        places.append(Place{p, p == Panneau::objet ? objet : std::nullopt, w});
    }
    // What no longer holds goes once its own signals are over (a pane's button may have asked
    // for the change).
    for (const Place &d : std::as_const(m_panneaux))
        if (d.widget) {
            // Hidden and taken out of the stack now, since deleteLater leaves the widget alive
            // until the event loop gets to it.
            d.widget->hide();
            m_pile->removeWidget(d.widget);
            d.widget->deleteLater();
        }
    m_panneaux = places;
    // Each pane is taken out and put back so that kept ones move too: a text pane at index 1 is
    // pushed to 2 by a new table pane, then reinserted at 2. For a pane just made, removeWidget
    // finds nothing to remove.
    for (int i = 0; i < m_panneaux.size(); ++i) {
        QWidget *w = m_panneaux[i].widget;
        m_pile->removeWidget(w);
        m_pile->insertWidget(1 + i, w);
        w->show();
    }
}
