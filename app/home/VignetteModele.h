#pragma once
// A template's tile in the gallery: a picture of the template's first page on the card look,
// the template's title and its family; pressing it opens a new document from the template
// (ouvrirModele). Under the pointer the tile grows to 1.02 with an outline and a deeper shadow.
// The picture comes from the process-wide cache (apercuModele), asked for at the first paint of
// the tile, so only tiles that come into view are drawn; until then, or when the template gives
// no picture, the template's symbol stands in its place.
//
//   auto *tuile = new VignetteModele(Modele::facture);
//
// Main thread.

#include "app/home/modeles/Modele.h"

#include "kit/BramwelUI/KitButton.h"

#include <QImage>
#include <optional>

class VignetteModele : public BramwelUI::KitButton {
    Q_OBJECT
    Q_PROPERTY(double echelle READ echelle WRITE setEchelle)
public:
    // Widths a tile takes in the gallery's grid.
    static constexpr int LargeurMin = 140;
    static constexpr int LargeurMax = 170;
    // Width to height of the page area.
    static constexpr double RapportPage = 0.707;

    explicit VignetteModele(Modele modele, QWidget *parent = nullptr);

    Modele modele() const { return m_modele; }
    // The picture of the first page, once there is one.
    const std::optional<QImage> &apercu() const { return m_apercu; }
    bool survol() const { return isHovered(); }
    // The scale the tile is drawn at now (1, or up to 1.02 under the pointer).
    double echelle() const { return m_echelle; }
    void setEchelle(double e);
    // The page area inside the tile, at its rest size.
    QRectF zonePage() const;

    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int largeur) const override;
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void hoveredChanged() override;
    void paintButton(QPainter &p, const QRectF &r) override;
    QPainterPath hitShape(const QRectF &r) const override;
    void paintEvent(QPaintEvent *e) override;

private:
    void chargerApercu();

    Modele m_modele;
    std::optional<QImage> m_apercu;
    bool m_demande = false;
    double m_echelle = 1;
};
