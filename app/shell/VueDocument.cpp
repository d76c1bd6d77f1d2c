#include "app/shell/VueDocument.h"

#include "app/shell/DocumentTexteFichier.h"
#include "app/shell/FeuilleEntetePied.h"
#include "app/shell/FeuilleMiseEnPage.h"
#include "app/shell/FeuilleNote.h"
#include "app/shell/Menus.h"
#include "app/editor/Editeur.h"
#include "app/editor/Reglages.h"
#include "app/toolbar/Barre.h"
#include "app/toolbar/BarreOutils.h"
#include "app/toolbar/Inspecteur.h"
#include "app/layout/VuePages.h"
#include "app/sheets/MenuObjet.h"
#include "app/sheets/MenuRevision.h"
#include "app/sheets/PresentationFeuilles.h"
#include "app/theme/ControlesTheme.h"
#include "app/theme/Theme.h"

#include "kit/BramwelUI/ButtonStyles.h"
#include "kit/BramwelUI/Fonts.h"
#include "kit/BramwelZephane/Ciel.h"
#include "kit/BramwelZephane/Zephane.h"

#include <QApplication>
#include <QCoreApplication>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QMessageBox>
#include <QPainter>
#include <QScreen>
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
    QSize taille(LargeurParDefaut, HauteurParDefaut);
    if (const QScreen *ecran = QGuiApplication::primaryScreen())
        taille = taille.boundedTo(ecran->availableGeometry().size());
    resize(taille);

    // On the pages' background, under the bar (which spans the whole width): the centre column
    // (the pages, then the status row) and, at its right, the settings column when shown.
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

    setCentralWidget(centre);

    for (auto signal : {&Editeur::pageCouranteChanged, &Editeur::nombrePagesChanged, &Editeur::motsChanged,
                        &Editeur::caracteresChanged})
        connect(m_editeur, signal, this, &VueDocument::actualiserIndicateur);
    connect(m_editeur, &Editeur::remarquesChanged, this, &VueDocument::actualiserRemarques);
    connect(m_editeur, &Editeur::avisImageChanged, this, &VueDocument::surAvisImage);
    actualiserIndicateur();
    actualiserRemarques();
    connect(&Reglages::partages(), &Reglages::dispositionChanged, this, &VueDocument::suivreDisposition);
    suivreDisposition();
    for (auto signal : {&Editeur::inspecteurChanged, &Editeur::panneauCommentairesChanged})
        connect(m_editeur, signal, this, &VueDocument::suivreInspecteur);
    connect(&Reglages::partages(), &Reglages::dispositionChanged, this, &VueDocument::suivreInspecteur);
    suivreInspecteur();

    // The window's own sheets, each shown while the editor holds its value.
    FeuilleNote::presenter(this, *m_editeur);
    PresentationFeuilles::presenter<FeuilleEntetePied>(this, *m_editeur, &Editeur::editionEntetePied,
                                                       &Editeur::setEditionEntetePied,
                                                       &Editeur::editionEntetePiedChanged);
    PresentationFeuilles::presenter<FeuilleMiseEnPage>(this, *m_editeur, &Editeur::editionMiseEnPage,
                                                       &Editeur::setEditionMiseEnPage,
                                                       &Editeur::editionMiseEnPageChanged);

    Menus::installer(this);
    // The sheets and the comments panel, each while its flag of the editor is set.
    PresentationFeuilles::installer(this, *m_editeur);
}

VueDocument::~VueDocument() = default;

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

void VueDocument::suivreInspecteur()
{
    const bool montrer = Reglages::partages().disposition() == DispositionInterface::colonne &&
                         m_editeur->inspecteur() && !m_editeur->panneauCommentaires();
    if (montrer && !m_inspecteur) {
        m_inspecteur = new Inspecteur(*m_editeur, centralWidget());
        m_rangee->addWidget(m_inspecteur);
    } else if (!montrer && m_inspecteur) {
        // A column shown again starts afresh; this one goes once the signal that took it down
        // is over (one of its own controls may have sent it).
        m_rangee->removeWidget(m_inspecteur);
        m_inspecteur->hide();
        m_inspecteur->deleteLater();
        m_inspecteur = nullptr;
    }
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
