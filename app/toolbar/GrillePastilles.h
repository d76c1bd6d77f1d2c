#pragma once
// The colour pickers made of swatches. A picker never changes the document: it hands the chosen
// colour to its caller (none only from the no-colour swatch).
//
//   Pastille            one round swatch, 26 × 26, ringed while it shows the current colour
//   GrillePastilles     a title, rows of swatches, an optional no-colour swatch and an optional
//                       "Autres couleurs…" line, optionally in card form
//   GrilleFond          the background grid (pale row + main palette, no-colour swatch and
//                       "Autres couleurs…")
//
//   auto *g = new GrilleFond(tr("Fond des cases"), tr("…"), actuelle, tr("Aucun fond"),
//                            [](std::optional<QColor> c) { … });
//
// Main thread.

#include "app/toolbar/Nuancier.h"

#include "kit/BramwelUI/KitButton.h"

#include <QWidget>
#include <functional>
#include <optional>

class PiluleLigne;

class Pastille : public BramwelUI::KitButton {
    Q_OBJECT
    Q_PROPERTY(double echelle READ echelle WRITE setEchelle)
public:
    // couleur none draws the no-colour swatch (an empty circle crossed by a red stroke).
    Pastille(const std::optional<QColor> &couleur, const QString &nom, const QString &detail, bool choisie,
             QWidget *parent = nullptr);
    const std::optional<QColor> &couleur() const { return m_couleur; }
    QString nom() const { return text(); }
    bool choisie() const { return m_choisie; }
    void setChoisie(bool choisie);
    // The scale it is drawn at (1.12 when chosen, 1.08 under the pointer, else 1).
    double echelle() const { return m_echelle; }
    void setEchelle(double e);
    double echelleVisee() const;

    // The swatch is 26 points across; the widget leaves 2 points around it so that the grown
    // swatch is not cut (neighbours in a grid overlap by that margin).
    static constexpr int Cote = 26;
    static constexpr int Marge = 2;
    QSize sizeHint() const override { return QSize(Cote + 2 * Marge, Cote + 2 * Marge); }
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void hoveredChanged() override;
    void paintButton(QPainter &p, const QRectF &r) override;
    void paintEvent(QPaintEvent *) override;
    QPainterPath hitShape(const QRectF &r) const override;

private:
    void animer();
    std::optional<QColor> m_couleur;
    bool m_choisie;
    double m_echelle;
};

class GrillePastilles : public QWidget {
    Q_OBJECT
public:
    using Choix = std::function<void(const std::optional<QColor> &)>;
    // aucune: the name of the no-colour swatch (none: no such swatch). autres: the line with
    // "Autres couleurs…", which opens the system colour dialog preset to choisie.
    GrillePastilles(const QString &titre, const QList<Nuancier::Rangee> &rangees, const QString &detail,
                    const std::optional<QColor> &choisie, const std::optional<QString> &aucune, bool autres,
                    bool enCarte, Choix choisir, QWidget *parent = nullptr);

    // The colour swatches in reading order, then the no-colour swatch when there is one.
    QList<Pastille *> pastilles() const { return m_pastilles; }
    Pastille *pastilleAucune() const { return m_aucune; }
    PiluleLigne *boutonAutres() const { return m_autres; }
    // The rows as laid out (the no-colour swatch counted in the last row when it ends it).
    QList<QList<Pastille *>> rangees() const { return m_rangees; }
    // The names of the swatches marked as the current colour.
    QStringList marquees() const;
    // The current colour changed (the marks follow).
    void setChoisie(const std::optional<QColor> &choisie);
    // Who "Autres couleurs…" reports to stays valid only while this object lives (else none).
    void setGarde(QObject *garde) { m_garde = garde; }

protected:
    void paintEvent(QPaintEvent *) override;

private:
    std::optional<QColor> m_choisie;
    bool m_enCarte;
    Choix m_choisir;
    QList<Pastille *> m_pastilles;
    QList<QList<Pastille *>> m_rangees;
    Pastille *m_aucune = nullptr;
    PiluleLigne *m_autres = nullptr;
    QObject *m_garde = nullptr;
};

// The background grid: the pale row and the main palette, then the no-colour swatch named
// aucune and "Autres couleurs…"; 16 points of padding.
class GrilleFond : public QWidget {
    Q_OBJECT
public:
    GrilleFond(const QString &titre, const QString &detail, const std::optional<QColor> &choisie,
               const QString &aucune, GrillePastilles::Choix choisir, QWidget *parent = nullptr);
    GrillePastilles *grille() const { return m_grille; }

private:
    GrillePastilles *m_grille;
};
