#pragma once
// The sky look: a sky description (day gradient, night glows, a flat colour),
// the background view that paints it, a framed sky box, a capsule badge, the
// card look and the capsule button of the theme.
#include "kit/BramwelUI/KitButton.h"
#include "kit/BramwelUI/KitColor.h"

#include <QFrame>
#include <QGradientStops>
#include <QLinearGradient>
#include <QVector>

struct Ciel {
    QVector<std::uint32_t> clair;   // day gradient, 0xRRGGBB, top-leading → bottom-trailing
    std::uint32_t lueur = 0;        // upper glow of the night sky
    std::uint32_t lueurBas = 0;     // lower glow of the night sky
    BramwelUI::Color aplat;         // a flat colour, day and night (not compared)

    Ciel() = default;
    Ciel(QVector<std::uint32_t> clair, std::uint32_t lueur, std::uint32_t lueurBas, std::uint32_t aplat,
         std::uint32_t aplatNuit);

    // Stops of the day gradient: colour i at i / (max(n, 2) − 1), the middle
    // of three at 0.55.
    QGradientStops stopsDegrade() const;
    // The day gradient across a rectangle, top-left to bottom-right.
    QLinearGradient degrade(const QRectF &r) const;
    // Radii of the two night glows for an area (0.62 and 0.55 × its larger side).
    static QPair<double, double> rayonsNuit(const QSizeF &taille);
    // Paints the night sky over a rectangle.
    void peindreNuit(QPainter &p, const QRectF &r) const;

    friend bool operator==(const Ciel &a, const Ciel &b)
    {
        return a.clair == b.clair && a.lueur == b.lueur && a.lueurBas == b.lueurBas;
    }
    friend bool operator!=(const Ciel &a, const Ciel &b) { return !(a == b); }
};
std::size_t qHash(const Ciel &c, std::size_t seed = 0);

// The linear gradient stops of any list of colours, laid out like a sky's.
QGradientStops stopsCiel(const QVector<QColor> &couleurs);

// Paints a sky: the night sky in the dark appearance, else the day gradient;
// with clouds, two blurred white ellipses.
class FondCiel : public QWidget {
    Q_OBJECT
public:
    explicit FondCiel(const Ciel &ciel, bool nuages = true, QWidget *parent = nullptr);
    void setCiel(const Ciel &c) { ciel_ = c; update(); }
    Ciel ciel() const { return ciel_; }
    bool nuages() const { return nuages_; }

    struct Nuage { QRectF cadre; double flou; double opacite; };
    // The two clouds in a W × H area (opacity relative to the cloud colour).
    static QVector<Nuage> geometrieNuages(const QSizeF &taille);
    // Opacity of the white of the clouds: 0.72 by day, 0.05 by night.
    static double opaciteNuages(bool nuit) { return nuit ? 0.05 : 0.72; }
    static void peindre(QPainter &p, const QRectF &r, const Ciel &ciel, bool nuages, bool nuit);

protected:
    void paintEvent(QPaintEvent *) override;

private:
    Ciel ciel_;
    bool nuages_;
};

// A framed sky box: content over a FondCiel with clouds, clipped to a rounded
// rectangle (radius 28 by default), at least hauteurMin tall.
class EncadreZephane : public QWidget {
    Q_OBJECT
public:
    EncadreZephane(const Ciel &ciel, QWidget *contenu, double hauteurMin = 0, double rayon = 28,
                   QWidget *parent = nullptr);
    double rayon() const { return rayon_; }

protected:
    void paintEvent(QPaintEvent *) override;

private:
    Ciel ciel_;
    double rayon_;
};

// A capsule badge: content padded 11 / 5 over white at 0.8 (light) or 0.1 (dark).
class PastilleCiel : public QWidget {
    Q_OBJECT
public:
    explicit PastilleCiel(QWidget *contenu, QWidget *parent = nullptr);
    static double opaciteFond(bool nuit) { return nuit ? 0.1 : 0.8; }

protected:
    void paintEvent(QPaintEvent *) override;
};

// The card look: papier in a rounded rectangle with a 1-point encre border at 0.06.
void peindreCarteZephane(QPainter &p, const QRectF &r, double rayon, bool nuit);
class CarteZephane : public QFrame {
    Q_OBJECT
public:
    explicit CarteZephane(double rayon, QWidget *parent = nullptr);
    double rayon() const { return rayon_; }

protected:
    void paintEvent(QPaintEvent *) override;

private:
    double rayon_;
};
// Gives a widget the card look (it paints it behind its children).
void carteZephane(QWidget *w, double rayon);
inline void carte(QWidget *w, double rayon) { carteZephane(w, rayon); }

// The theme's capsule button: filled (action / surAction) or outlined
// (papier, encre, a 1-point border at 0.1), label 15 / 500, 20 points of side
// padding, a fixed height.
class BoutonPilule : public BramwelUI::KitButton {
    Q_OBJECT
public:
    explicit BoutonPilule(const QString &texte, bool plein = true, double hauteur = 44,
                          QWidget *parent = nullptr);
    static BoutonPilule *pilule(const QString &texte, QWidget *parent = nullptr)
    {
        return new BoutonPilule(texte, true, 44, parent);
    }
    static BoutonPilule *piluleBlanche(const QString &texte, QWidget *parent = nullptr)
    {
        return new BoutonPilule(texte, false, 44, parent);
    }
    bool plein() const { return plein_; }
    double hauteur() const { return hauteur_; }
    BramwelUI::Color couleurTexte() const;
    BramwelUI::Color couleurFond() const;
    BramwelUI::Color couleurBord() const;
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    double pressedScale() const override { return 0.96; }
    double disabledOpacity() const override { return 0.5; }
    void paintButton(QPainter &p, const QRectF &r) override;

private:
    bool plein_;
    double hauteur_;
};
