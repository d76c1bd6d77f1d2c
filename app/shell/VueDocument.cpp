#include "app/shell/VueDocument.h"

#include "app/shell/DocumentTexteFichier.h"
#include "app/shell/FeuilleEntetePied.h"
#include "app/shell/FeuilleMiseEnPage.h"
#include "app/shell/FeuilleNote.h"
#include "app/shell/ColonneLaterale.h"
#include "app/shell/Menus.h"
#include "app/shell/RetourPage.h"
#include "app/editor/Editeur.h"
#include "app/editor/Reglages.h"
#include "app/toolbar/Barre.h"
#include "app/toolbar/BarreOutils.h"
#include "app/toolbar/OngletsColonne.h"
#include "app/toolbar/Inspecteur.h"
#include "app/layout/Manuscrit.h"
#include "app/layout/VueFeuilles.h"
#include "app/layout/VuePages.h"
#include "app/layout/ZoneTexte.h"
#include "platform/ui/PageScrollView.h"
#include "platform/ui/UserDefaults.h"
#include "app/sheets/MenuObjet.h"
#include "app/sheets/MenuRevision.h"
#include "app/sheets/PanneauCommentaires.h"
#include "app/sheets/PresentationFeuilles.h"
#include "app/theme/ControlesTheme.h"
#include "app/theme/Theme.h"

#include "kit/BramwelUI/ButtonStyles.h"
#include "kit/BramwelUI/Fonts.h"
#include "kit/BramwelZephane/Ciel.h"
#include "kit/BramwelZephane/Zephane.h"

#include <QApplication>
#include <QCloseEvent>
#include <QCursor>
#include <QGraphicsScene>
#include <QStyle>
#include <QTimer>
#include <QCoreApplication>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QMessageBox>
#include <QPainter>
#include <QScreen>
#include <QShortcut>
#include <QVBoxLayout>

namespace {

QString texte(const char *francais)
{
    return QCoreApplication::translate("VueDocument", francais);
}

// The capsule of the page indicator: card background, a hairline of ink at 7 %.
class Capsule : public QLabel {
public:
    using QLabel::QLabel;

protected:
    void paintEvent(QPaintEvent *e) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        const QRectF r = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
        QColor bord = Zephane::encre().resolve(this);
        bord.setAlphaF(0.07);
        p.setPen(QPen(bord, 1));
        p.setBrush(Zephane::fondCarte().resolve(this));
        p.drawRoundedRect(r, r.height() / 2, r.height() / 2);
        p.end();
        QLabel::paintEvent(e);
    }
};

} // namespace

VueDocument::VueDocument(DocumentTexteFichier &document, QWidget *parent)
    : QMainWindow(parent), m_document(document), m_editeur(document.creerEditeur())
{
    setObjectName(QStringLiteral("document"));
    setAttribute(Qt::WA_DeleteOnClose, false);  // the document system decides
    BramwelUI::themedRoot(this, 13);
    setMinimumSize(LargeurMin, HauteurMin);
    resize(LargeurParDefaut, HauteurParDefaut);

    // On the pages' background, under the bar (which spans the whole width): the centre column
    // (the pages, then the status row) and, at its right, the column of the comments panel or
    // the settings column.
    auto *centre = new FondUni(fondPages(), this);
    auto *colonne = new QVBoxLayout(centre);
    m_colonne = colonne;
    colonne->setContentsMargins(0, 0, 0, 0);
    colonne->setSpacing(0);
    m_rangee = new QHBoxLayout;
    m_rangee->setSpacing(0);
    colonne->addLayout(m_rangee, 1);
    auto *pilePages = new QVBoxLayout;
    pilePages->setSpacing(0);
    m_rangee->addLayout(pilePages, 1);
    m_pages = new VuePages(m_editeur, centre);
    connect(m_editeur, &Editeur::regleVisibleChanged, m_pages, &VuePages::actualiser);
    pilePages->addWidget(m_pages, 1);

    auto *statut = new QWidget(centre);
    auto *ligne = new QHBoxLayout(statut);
    ligne->setContentsMargins(16, 8, 0, 8);
    ligne->setSpacing(12);
    m_indicateur = new Capsule(statut);
    m_indicateur->setObjectName(QStringLiteral("indicateurPage"));
    QFont police = BramwelUI::textStyle(12, 400);
    m_indicateur->setFont(police);
    m_indicateur->setContentsMargins(12, 0, 12, 0);
    m_indicateur->setFixedHeight(28);
    BramwelUI::Appearance::followColor(m_indicateur, QPalette::WindowText, Zephane::encreDouce());
    ligne->addWidget(m_indicateur);
    m_avertissement = new BoutonPilule(texte("Repris en partie"), false, 28, statut);
    m_avertissement->setObjectName(QStringLiteral("reprisEnPartie"));
    m_avertissement->setSymbol(QStringLiteral("exclamationmark.triangle"));
    connect(m_avertissement, &QAbstractButton::clicked, this, &VueDocument::basculerRemarques);
    ligne->addWidget(m_avertissement);
    ligne->addStretch(1);
    // Beside the settings column at the smallest width, the row gives way (its end is hidden)
    // rather than push the column out of the window.
    statut->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    pilePages->addWidget(statut);

    m_colonneLaterale = new ColonneLaterale(centre);
    m_rangee->addWidget(m_colonneLaterale);
    m_colonneLaterale->installEventFilter(this);
    centre->installEventFilter(this);
    // Over the pages, Escape closes the column (pressing its tab again does too).
    auto *fermer = new QShortcut(QKeySequence(Qt::Key_Escape), m_colonneLaterale, this, [this] {
        if (m_surPages)
            m_editeur->setInspecteur(std::nullopt);
    }, Qt::WidgetWithChildrenShortcut);
    fermer->setObjectName(QStringLiteral("fermerColonne"));

    setCentralWidget(centre);

    for (auto signal : {&Editeur::pageCouranteChanged, &Editeur::nombrePagesChanged, &Editeur::motsChanged,
                        &Editeur::caracteresChanged})
        connect(m_editeur, signal, this, &VueDocument::actualiserIndicateur);
    connect(m_editeur, &Editeur::remarquesChanged, this, &VueDocument::actualiserRemarques);
    connect(m_editeur, &Editeur::avisImageChanged, this, &VueDocument::surAvisImage);
    connect(m_editeur, &Editeur::refus, this, &VueDocument::surRefus);
    actualiserIndicateur();
    actualiserRemarques();
    connect(&Reglages::partages(), &Reglages::dispositionChanged, this, &VueDocument::suivreDisposition);
    suivreDisposition();
    // After a control of the bar or of the settings column, typing goes to the page again.
    new RetourPage(
        this, [this] { return QList<QWidget *>{m_barre, m_barreOutils, m_inspecteur}; },
        [this] {
            PageScrollView *defilement = m_pages->defilement();
            defilement->setFocus(Qt::OtherFocusReason);
            QGraphicsScene *scene = defilement->scene();
            if (scene && !scene->focusItem()) {
                VueFeuilles *feuilles = m_editeur->feuilles();
                const int caret = m_editeur->zoneActive() ? m_editeur->zoneActive()->selectedRange().location : 0;
                if (ZoneTexte *zone = feuilles->zoneDuCaractere(caret))
                    zone->makeFirstResponder();
            }
        });
    for (auto signal : {&Editeur::inspecteurChanged, &Editeur::panneauCommentairesChanged})
        connect(m_editeur, signal, this, &VueDocument::suivreColonne);
    connect(&Reglages::partages(), &Reglages::dispositionChanged, this, &VueDocument::suivreColonne);
    suivreColonne();

    // The window's own sheets, each shown while the editor holds its value.
    FeuilleNote::presenter(this, *m_editeur);
    PresentationFeuilles::presenter<FeuilleEntetePied>(this, *m_editeur, &Editeur::editionEntetePied,
                                                       &Editeur::setEditionEntetePied,
                                                       &Editeur::editionEntetePiedChanged);
    PresentationFeuilles::presenter<FeuilleMiseEnPage>(this, *m_editeur, &Editeur::editionMiseEnPage,
                                                       &Editeur::setEditionMiseEnPage,
                                                       &Editeur::editionMiseEnPageChanged);

    Menus::installer(this);
    // The sheets, each while its flag of the editor is set (the comments panel is the side
    // column's).
    PresentationFeuilles::installer(this, *m_editeur, false);

    placerFenetre();
}

VueDocument::~VueDocument()
{
    // A window that goes with the app (quit) is not closed first: its place is kept here.
    if (isVisible())
        memoriserPlace();
}

VueDocument *VueDocument::de(QWidget *widget)
{
    for (QWidget *w = widget; w; w = w->parentWidget())
        if (auto *v = qobject_cast<VueDocument *>(w))
            return v;
    return nullptr;
}

QString VueDocument::textePage(int page, int pages, int mots, int caracteres)
{
    return texte("Page %1 sur %2 · %3 mots · %4 caractères")
        .arg(page)
        .arg(pages)
        .arg(mots)
        .arg(caracteres);
}

void VueDocument::suivreDisposition()
{
    const bool classique = Reglages::partages().disposition() == DispositionInterface::classique;
    if (classique && !m_barre) {
        m_barre = new Barre(m_editeur, centralWidget());
        m_barre->placerMenuRevision(new MenuRevision(*m_editeur));
        m_barre->placerMenuObjet(new MenuObjet(*m_editeur));
        m_colonne->insertWidget(0, m_barre);
    } else if (!classique && m_barre) {
        delete m_barre;
        m_barre = nullptr;
    }
    if (!classique && !m_barreOutils) {
        m_barreOutils = new BarreOutils(m_editeur, centralWidget());
        m_colonne->insertWidget(0, m_barreOutils);
    } else if (classique && m_barreOutils) {
        delete m_barreOutils;
        m_barreOutils = nullptr;
    }
}

void VueDocument::suivreColonne()
{
    const bool colonne = Reglages::partages().disposition() == DispositionInterface::colonne;
    // Too narrow for the settings column and a readable page: the column folds away, and its
    // tabs open it over the pages.
    const bool repliee = width() - Inspecteur::Largeur < LargeurPagesMin;
    if (repliee != m_repliee) {
        m_repliee = repliee;
        if (repliee) {
            // Folding closes the column; its tab comes back when the window is wide again.
            m_ongletAvantRepli = m_editeur->inspecteur();
            m_editeur->setInspecteur(std::nullopt);
        } else {
            // Unfolding: the tab of before, unless one was chosen meanwhile.
            if (!m_editeur->inspecteur() && m_ongletAvantRepli)
                m_editeur->setInspecteur(m_ongletAvantRepli);
            m_ongletAvantRepli.reset();
        }
    }
    const bool commentaires = m_editeur->panneauCommentaires();
    const bool reglages = !commentaires && colonne && m_editeur->inspecteur();
    placerColonne(reglages && m_repliee);
    QWidget *actuel = m_colonneLaterale->panneau();
    if (commentaires) {
        if (!qobject_cast<PanneauCommentaires *>(actuel))
            m_colonneLaterale->montrer(new PanneauCommentaires(*m_editeur));
        m_inspecteur = nullptr;
    } else if (reglages) {
        if (!qobject_cast<Inspecteur *>(actuel)) {
            m_inspecteur = new Inspecteur(*m_editeur);
            m_colonneLaterale->montrer(m_inspecteur);
        }
    } else {
        // A column shown again starts afresh.
        m_colonneLaterale->montrer(nullptr);
        m_inspecteur = nullptr;
    }
}

void VueDocument::placerColonne(bool surPages)
{
    if (surPages != m_surPages) {
        m_surPages = surPages;
        if (surPages) {
            // Out of the row: the pages keep their width, the column lies over their right side.
            m_rangee->removeWidget(m_colonneLaterale);
            m_colonneLaterale->raise();
        } else {
            m_rangee->addWidget(m_colonneLaterale);
        }
    }
    ajusterSurPages();
}

void VueDocument::ajusterSurPages()
{
    if (!m_surPages)
        return;
    // At the right of the pages' row, from under the bar to the window's bottom, at the width
    // the column has (it grows from the trailing edge as it comes in).
    const QRect rangee = m_rangee->geometry();
    const int largeur = m_colonneLaterale->width();
    m_colonneLaterale->setGeometry(rangee.right() + 1 - largeur, rangee.top(), largeur, rangee.height());
}

bool VueDocument::eventFilter(QObject *objet, QEvent *event)
{
    // The column's width as it comes in: at once; the window's: once its layouts have followed.
    if (event->type() == QEvent::Resize && objet == m_colonneLaterale)
        ajusterSurPages();
    else if (event->type() == QEvent::Resize && objet == centralWidget())
        QTimer::singleShot(0, this, &VueDocument::ajusterSurPages);
    return QMainWindow::eventFilter(objet, event);
}

QSize VueDocument::tailleIdeale() const
{
    // A whole sheet at 100 % with its gaps and the scroll bar, beside the settings column.
    const double pixelsParPoint = logicalDpiX() / 72.0;
    const QSizeF feuille = m_editeur->manuscrit()->format().taille * pixelsParPoint;
    const int ecart = int(std::ceil(2 * VueFeuilles::EcartPages * pixelsParPoint));
    const int barreDefilement = style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, this);
    int largeur = int(std::ceil(feuille.width())) + ecart + barreDefilement;
    if (Reglages::partages().disposition() == DispositionInterface::colonne && m_editeur->inspecteur())
        largeur += Inspecteur::Largeur;
    QWidget *barre = m_barreOutils ? static_cast<QWidget *>(m_barreOutils) : static_cast<QWidget *>(m_barre);
    int hauteur = int(std::ceil(feuille.height())) + ecart + CentimetreRuler::Thickness + 44;
    if (barre) {
        largeur = std::max(largeur, barre->minimumSizeHint().width());
        hauteur += barre->sizeHint().height();
    }
    return QSize(std::max(largeur, LargeurMin), std::max(hauteur, HauteurMin));
}

VueDocument::Placement VueDocument::placement(const QRect &disponible, const QMargins &ecartCadre,
                                              const QSize &tailleIdeale, const std::optional<QRect> &derniere,
                                              const std::optional<Placement> &memorisee)
{
    Placement p;
    const QSize plancher = QSize(LargeurMin, HauteurMin).grownBy(ecartCadre);
    QSize taille = memorisee ? memorisee->cadre.size() : tailleIdeale.grownBy(ecartCadre);
    taille = taille.expandedTo(plancher).boundedTo(disponible.size());
    QPoint coin;
    if (derniere) {
        // A step below and right of the last window, smaller when the screen ends before it;
        // back to the top left corner when not even the smallest window fits there.
        coin = derniere->topLeft() + QPoint(PasCascade, PasCascade);
        const QSize reste(disponible.right() + 1 - coin.x(), disponible.bottom() + 1 - coin.y());
        if (reste.width() >= plancher.width() && reste.height() >= plancher.height())
            taille = taille.boundedTo(reste);
        else
            coin = disponible.topLeft();
    } else if (memorisee) {
        coin = memorisee->cadre.topLeft();
    } else {
        coin = disponible.topLeft() + QPoint((disponible.width() - taille.width()) / 2,
                                             (disponible.height() - taille.height()) / 2);
    }
    // Wholly on the screen.
    coin.setX(std::clamp(coin.x(), disponible.left(), disponible.right() + 1 - taille.width()));
    coin.setY(std::clamp(coin.y(), disponible.top(), disponible.bottom() + 1 - taille.height()));
    p.cadre = QRect(coin, taille);
    p.maximisee = memorisee && memorisee->maximisee;
    return p;
}

namespace {

// The frame and state the last closed document window left: where its frame stood, the size
// of its content (the frame around it is the window system's) and whether it was maximised.
std::optional<VueDocument::Placement> placeMemorisee(const QMargins &ecart)
{
    const QStringList champs =
        UserDefaults::standard().object(VueDocument::CleGeometrie).toString().split(QLatin1Char(' '));
    if (champs.size() != 5)
        return std::nullopt;
    int v[5];
    for (int i = 0; i < 5; ++i) {
        bool ok = false;
        v[i] = champs.at(i).toInt(&ok);
        if (!ok)
            return std::nullopt;
    }
    if (v[2] <= 0 || v[3] <= 0 || v[2] > 100000 || v[3] > 100000)
        return std::nullopt;
    return VueDocument::Placement{QRect(QPoint(v[0], v[1]), QSize(v[2], v[3]).grownBy(ecart)), v[4] != 0};
}

// What the window system adds around a window's content, as the windows already shown have it.
QMargins ecartCadre()
{
    for (QWidget *w : QApplication::topLevelWidgets()) {
        if (!w->isVisible() || w->isMinimized() || w->windowType() != Qt::Window)
            continue;
        const QRect cadre = w->frameGeometry(), dedans = w->geometry();
        const QMargins m(dedans.left() - cadre.left(), dedans.top() - cadre.top(), cadre.right() - dedans.right(),
                         cadre.bottom() - dedans.bottom());
        if (m.top() > 0)
            return m;
    }
    // None shown yet: room for a usual title bar and borders (corrected once the window is framed).
    return QMargins(8, 40, 8, 8);
}

} // namespace

void VueDocument::placerFenetre()
{
    QScreen *ecran = QGuiApplication::screenAt(QCursor::pos());
    if (!ecran)
        ecran = QGuiApplication::primaryScreen();
    if (!ecran)
        return;
    std::optional<QRect> derniere;
    for (QWidget *w : QApplication::topLevelWidgets())
        if (w != this && w->isVisible() && qobject_cast<VueDocument *>(w) && !w->isMaximized())
            if (!derniere || w->frameGeometry().topLeft().manhattanLength() >= derniere->topLeft().manhattanLength())
                derniere = w->frameGeometry();
    const QMargins ecart = ecartCadre();
    const Placement p = placement(ecran->availableGeometry(), ecart, tailleIdeale(), derniere, placeMemorisee(ecart));
    // The content's size, the frame's place (as move() takes it).
    resize(p.cadre.size().shrunkBy(ecart));
    move(p.cadre.topLeft());
    if (p.maximisee)
        setWindowState(windowState() | Qt::WindowMaximized);
}

void VueDocument::memoriserPlace() const
{
    // The window as it stands when not maximised: its frame's place and its content's size.
    const QMargins ecart(geometry().left() - frameGeometry().left(), geometry().top() - frameGeometry().top(),
                         frameGeometry().right() - geometry().right(), frameGeometry().bottom() - geometry().bottom());
    const QRect normale = isMaximized() ? normalGeometry() : geometry();
    const QPoint coin = normale.topLeft() - QPoint(ecart.left(), ecart.top());
    UserDefaults::standard().setString(CleGeometrie, QStringLiteral("%1 %2 %3 %4 %5")
                                                         .arg(coin.x())
                                                         .arg(coin.y())
                                                         .arg(normale.width())
                                                         .arg(normale.height())
                                                         .arg(isMaximized() ? 1 : 0));
}

void VueDocument::resizeEvent(QResizeEvent *event)
{
    QMainWindow::resizeEvent(event);
    suivreColonne();
}

void VueDocument::closeEvent(QCloseEvent *event)
{
    QMainWindow::closeEvent(event);
    if (event->isAccepted() && isVisible())
        memoriserPlace();
}

void VueDocument::showEvent(QShowEvent *event)
{
    QMainWindow::showEvent(event);
    if (m_placeeSurEcran)
        return;
    m_placeeSurEcran = true;
    // The window system frames the window after it shows (and moves it as it does): the first
    // few moves check that the frame, now known, stays within the screen.
    m_verificationsCadre = 4;
    QTimer::singleShot(0, this, &VueDocument::garderSurEcran);
}

void VueDocument::moveEvent(QMoveEvent *event)
{
    QMainWindow::moveEvent(event);
    if (m_verificationsCadre > 0)
        garderSurEcran();
}

void VueDocument::garderSurEcran()
{
    if (m_verificationsCadre <= 0)
        return;
    --m_verificationsCadre;
    const QScreen *ecran = screen();
    if (!ecran || isMaximized() || isFullScreen() || !isVisible())
        return;
    const QRect disponible = ecran->availableGeometry();
    const QRect cadre = frameGeometry();
    if (disponible.contains(cadre))
        return;
    const QMargins ecart(geometry().left() - cadre.left(), geometry().top() - cadre.top(),
                         cadre.right() - geometry().right(), cadre.bottom() - geometry().bottom());
    const Placement p = placement(disponible, ecart, cadre.size().shrunkBy(ecart), std::nullopt, Placement{cadre, false});
    resize(p.cadre.size().shrunkBy(ecart));
    move(p.cadre.topLeft());
}

void VueDocument::actualiserIndicateur()
{
    m_indicateur->setText(
        textePage(m_editeur->pageCourante(), m_editeur->nombrePages(), m_editeur->mots(), m_editeur->caracteres()));
}

void VueDocument::actualiserRemarques()
{
    m_avertissement->setVisible(!m_editeur->remarques().isEmpty());
    if (m_editeur->remarques().isEmpty() && m_liste)
        m_liste->close();
}

void VueDocument::basculerRemarques()
{
    if (m_liste) {
        m_liste->close();
        return;
    }
    auto *liste = new QFrame(this, Qt::Popup);
    liste->setObjectName(QStringLiteral("remarques"));
    liste->setAttribute(Qt::WA_DeleteOnClose);
    liste->setFrameShape(QFrame::StyledPanel);
    BramwelUI::themedRoot(liste, 13);
    auto *pile = new QVBoxLayout(liste);
    pile->setContentsMargins(16, 16, 16, 16);
    pile->setSpacing(8);
    const auto ajouter = [&](const QString &t) {
        auto *l = new QLabel(t, liste);
        l->setWordWrap(true);
        l->setTextFormat(Qt::PlainText);
        pile->addWidget(l);
    };
    ajouter(texte("Ce document utilise des éléments que l’app ne sait pas encore reprendre :"));
    for (const QString &r : m_editeur->remarques())
        ajouter(QStringLiteral("• ") + r);
    // 320 points wide, as high as the wrapped lines need.
    pile->activate();
    liste->setFixedSize(320, pile->hasHeightForWidth() ? pile->totalHeightForWidth(320) : pile->totalSizeHint().height());
    // Above the button, its left edge on the button's.
    const QPoint haut = m_avertissement->mapToGlobal(QPoint(0, 0));
    liste->move(haut.x(), haut.y() - liste->height() - 6);
    m_liste = liste;
    liste->show();
}

// A command the document cannot take says why, over the window; the caret stays where it was.
void VueDocument::surRefus(const QString &message)
{
    auto *boite = new QMessageBox(QMessageBox::Information, QStringLiteral("Velmora"), message,
                                  QMessageBox::NoButton, this);
    boite->setObjectName(QStringLiteral("alerteRefus"));
    boite->setAttribute(Qt::WA_DeleteOnClose);
    boite->addButton(texte("OK"), QMessageBox::AcceptRole);
    boite->setWindowModality(Qt::WindowModal);
    boite->open();
}

void VueDocument::surAvisImage()
{
    if (!m_editeur->avisImage())
        return;
    auto *boite = new QMessageBox(QMessageBox::Warning, texte("Retouche de l’image"), *m_editeur->avisImage(),
                                  QMessageBox::NoButton, this);
    boite->setObjectName(QStringLiteral("alerteRetouche"));
    boite->setAttribute(Qt::WA_DeleteOnClose);
    boite->addButton(texte("OK"), QMessageBox::AcceptRole);
    boite->setWindowModality(Qt::WindowModal);
    QPointer<Editeur> editeur(m_editeur);
    // However the alert goes, the message goes with it.
    connect(boite, &QMessageBox::finished, this, [editeur] {
        if (editeur)
            editeur->setAvisImage(std::nullopt);
    });
    boite->open();
}
