#pragma once
// The home window's view: a blank page, a file, one of eight featured templates or one of the
// last five documents, and the way to the gallery of all templates, which takes the view's
// place while the shared EtatAccueil says so. A leaf-shaped mascot greets the user: it grows
// and fades in 0.15 s after the view shows, and jumps for joy 0.65 s after it shows and at
// every featured card pressed.
//
//   auto *vue = new Accueil(EtatAccueil::partage());   // in the window "Bienvenue" (FenetreAccueil)
//
// The view talks to the shared document controller (DocumentController::shared()): new
// document, open panel, the recent list, and the document of a recent file. Motion follows the
// kit's clock and its reduce-motion setting. Main thread.

#include "app/home/EffetApparition.h"
#include "app/home/modeles/Modele.h"

#include "kit/BramwelUI/KitButton.h"
#include "kit/BramwelUI/Mascot.h"

#include <QPointer>
#include <QStringList>
#include <QWidget>

class BoutonPilule;
class EtatAccueil;
class GalerieContenu;
class QVBoxLayout;

// The mascot's body: a rounded rectangle whose top-right corner is cut off diagonally, the cut
// running from k left of the corner to k below it (k = 190/880 of the height), with corners of
// radius 110/880 of the height and the cut's ends rounded by 160/880 of the height.
QPainterPath formeFeuille(const QRectF &rectangle);
// The home window mascot's body (made once): formeFeuille, aspect 8/11, its eyes.
const BramwelUI::MascotBody &corpsFeuille();

// A featured template's card: the family badge and the title on the card look; it shrinks to
// 0.96 while pressed (not with reduce motion).
class CarteAppuyee : public BramwelUI::KitButton {
    Q_OBJECT
public:
    explicit CarteAppuyee(Modele modele, QWidget *parent = nullptr);
    Modele modele() const { return m_modele; }
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    double pressedScale() const override { return 0.96; }
    BramwelUI::Animation pressAnimation() const override;
    void paintButton(QPainter &p, const QRectF &r) override;
    QPainterPath hitShape(const QRectF &r) const override;

private:
    Modele m_modele;
};

// A row of the recent documents: the file's icon, its name without extension and its folder (as
// much of the folders as tells it apart from another listed file of the same name, see
// CheminsRecents; its folder's name when none is given); a soft background while the pointer
// is over it or it is pressed.
class LigneSurvolee : public BramwelUI::KitButton {
    Q_OBJECT
public:
    explicit LigneSurvolee(const QString &chemin, const QString &dossier = QString(), QWidget *parent = nullptr);
    QString chemin() const { return m_chemin; }
    QString nom() const;
    QString dossier() const;
    // Whether the soft background shows now.
    bool surligne() const { return isDown() || isHovered(); }
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintButton(QPainter &p, const QRectF &r) override;
    QPainterPath hitShape(const QRectF &r) const override;

private:
    QString m_chemin;
    QString m_dossier;
    QIcon m_icone;
};

class Accueil : public QWidget {
    Q_OBJECT
public:
    explicit Accueil(EtatAccueil &etat, QWidget *parent = nullptr);
    ~Accueil() override;

    // The eight featured templates, in order.
    static const QList<Modele> &vedettes();
    // Recent documents listed at most.
    static constexpr int RecentsMax = 5;

    // The recent documents that existed when the view was last shown, most recent first.
    QStringList recents() const { return m_recents; }
    int joie() const { return m_joie; }
    bool apparu() const { return m_apparu; }
    BramwelUI::Bulle *mascotte() const { return m_mascotte; }
    // The mascot's entrance (scale and opacity), or null once it is over.
    EffetApparition *entreeMascotte() const { return m_entree; }

    // The home content (null while the gallery shows) and the gallery (null while the home
    // content shows).
    QWidget *contenuAccueil() const;
    GalerieContenu *galerie() const;
    BoutonPilule *boutonNouveau() const { return m_nouveau; }
    BoutonPilule *boutonOuvrir() const { return m_ouvrir; }
    BoutonPilule *boutonModeles() const { return m_modeles; }
    QList<CarteAppuyee *> cartes() const { return m_cartes; }
    // The rows of the recent card (none when the card is absent).
    QList<LigneSurvolee *> lignesRecents() const { return m_lignes; }

    // Asks the document controller to open the file and show it.
    static void ouvrirRecent(const QString &chemin);

protected:
    void showEvent(QShowEvent *e) override;

private:
    QWidget *construireAccueil();
    void remplirRecents();
    void basculer(bool galerie);
    void basculerAnime(bool galerie);
    void entrer(QWidget *contenu, bool anime);
    void apparaitre();
    void ajouterJoie();
    void ajusterFenetre();

    EtatAccueil &m_etat;
    QVBoxLayout *m_pile;
    QWidget *m_accueil = nullptr;
    QPointer<GalerieContenu> m_galerie;
    BramwelUI::Bulle *m_mascotte = nullptr;
    QPointer<EffetApparition> m_entree;
    BoutonPilule *m_nouveau = nullptr;
    BoutonPilule *m_ouvrir = nullptr;
    BoutonPilule *m_modeles = nullptr;
    QList<CarteAppuyee *> m_cartes;
    QWidget *m_blocRecents = nullptr;
    QVBoxLayout *m_listeRecents = nullptr;
    QList<LigneSurvolee *> m_lignes;
    QStringList m_recents;
    int m_joie = 0;
    bool m_apparu = false;
    bool m_animerBascule = false;
};
