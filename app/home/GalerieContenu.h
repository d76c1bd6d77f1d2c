#pragma once
// The gallery of all templates, shown inside the home window in place of its home content: a
// back button, a header on the gallery's sky with the family filter, and one section per family
// with a tile for each of its templates (VignetteModele) in a grid of columns 140 to 170 points
// wide. The filter is a row of chips ("Tous" and the six families) when the width allows, else
// the menu "Familles" with the same choices.
//
//   auto *g = new GalerieContenu([] { EtatAccueil::partage().setGalerie(false); });
//
// Main thread.

#include "app/home/modeles/Modele.h"

#include <QAbstractButton>
#include <QList>
#include <QWidget>

#include <functional>
#include <optional>

class BoutonPilule;
class QComboBox;
class QScrollArea;
class VignetteModele;

// A chip of the family filter: "Tous" (no family) or a family with its badge.
class PuceFamille : public QAbstractButton {
    Q_OBJECT
    Q_PROPERTY(double niveau READ niveau WRITE setNiveau)
public:
    PuceFamille(std::optional<Modele::Famille> famille, QWidget *parent = nullptr);
    std::optional<Modele::Famille> famille() const { return m_famille; }
    // The short title ("Tous", "Courrier", …).
    QString titre() const;
    bool choisie() const { return m_choisie; }
    // Chosen or not; the capsule and the label's colour follow with the quick spring (a 0.15 s
    // ease-out with reduce motion).
    void setChoisie(bool choisie);
    // How far the chosen look shows: 0 not chosen, 1 chosen.
    double niveau() const { return m_niveau; }
    void setNiveau(double n);
    QSize sizeHint() const override;

protected:
    // A chip is chosen by the gallery, not toggled by its own click.
    void nextCheckState() override {}
    void paintEvent(QPaintEvent *) override;
    bool hitButton(const QPoint &pos) const override;

private:
    std::optional<Modele::Famille> m_famille;
    bool m_choisie = false;
    double m_niveau = 0;
};

class GalerieContenu : public QWidget {
    Q_OBJECT
public:
    explicit GalerieContenu(std::function<void()> retour, std::optional<Modele::Famille> famille = std::nullopt,
                            QWidget *parent = nullptr);

    // The short title of a family's chip: "Courrier", "Travail", "Réunions", "Quotidien",
    // "Loisirs", "Écrire".
    static QString titreCourt(Modele::Famille famille);
    // The kit icon of a family's chip.
    static QString icone(Modele::Famille famille);

    std::optional<Modele::Famille> famille() const { return m_famille; }
    void setFamille(std::optional<Modele::Famille> famille);

    BoutonPilule *boutonRetour() const { return m_retour; }
    QList<PuceFamille *> puces() const { return m_puces; }
    // The chip row and the menu: exactly one of them shows.
    QWidget *rangeePuces() const { return m_rangee; }
    QComboBox *menuFamilles() const { return m_menu; }
    QScrollArea *defilement() const { return m_defilement; }
    // The families whose section shows, in order.
    QList<Modele::Famille> sectionsVisibles() const;
    // Every tile, in family then catalogue order.
    QList<VignetteModele *> vignettes() const { return m_vignettes; }

private:
    std::function<void()> m_retourAction;
    std::optional<Modele::Famille> m_famille;
    BoutonPilule *m_retour = nullptr;
    QWidget *m_filtre = nullptr;
    QWidget *m_rangee = nullptr;
    QComboBox *m_menu = nullptr;
    QList<PuceFamille *> m_puces;
    QScrollArea *m_defilement = nullptr;
    QList<QWidget *> m_sections;   // in family order
    QList<VignetteModele *> m_vignettes;
};
