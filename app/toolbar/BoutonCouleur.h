#pragma once
// A swatch button: a 20-point disc of the colour (the theme's text colour when none) that opens,
// below it, a grid of the given rows with "Autres couleurs…"; a chosen colour (never none) goes
// to choisir, then the grid closes.
//
//   auto *b = new BoutonCouleur(couleur, tr("Couleur"), tr("…"), Nuancier::principal(),
//                               [](const QColor &c) { … });
//
// Main thread.

#include "app/toolbar/Nuancier.h"

#include <QAbstractButton>
#include <QPointer>
#include <functional>
#include <optional>

class Bulle;
class GrillePastilles;

class BoutonCouleur : public QAbstractButton {
    Q_OBJECT
public:
    using Choix = std::function<void(const QColor &)>;
    BoutonCouleur(const std::optional<QColor> &couleur, const QString &titre, const QString &detail,
                  const QList<Nuancier::Rangee> &rangees, Choix choisir, QWidget *parent = nullptr);

    const std::optional<QColor> &couleur() const { return m_couleur; }
    void setCouleur(const std::optional<QColor> &couleur);
    // Where the next choices go.
    void setChoix(Choix choisir) { m_choisir = std::move(choisir); }
    // The grid, while it is shown.
    GrillePastilles *grille() const;
    bool ouvert() const;

    QSize sizeHint() const override { return QSize(26, 26); }

protected:
    void paintEvent(QPaintEvent *) override;
    bool hitButton(const QPoint &pos) const override;

private:
    void basculer();
    std::optional<QColor> m_couleur;
    QString m_titre, m_detail;
    QList<Nuancier::Rangee> m_rangees;
    Choix m_choisir;
    QPointer<Bulle> m_bulle;
};
