#pragma once
// The items of the large-icon toolbar.
//
// EtiquetteOutil: what an item shows, an icon over an optional title (never cut, never wrapped),
// on a rounded rectangle (radius 14) filled with the soft fill while the item is switched on or
// hovered. At least 58 × 46 points with its title, 34 × 34 without.
//
// BoutonOutil: a button with that label; it grows to 1.04 while hovered. Its hint gives the
// title, the detail and the shortcut text (only shown: the keys belong to the menu commands).
//
// MenuOutil: a pull-down menu with that label (never drawn switched on, no growth), filled
// afresh each time it opens. Its hint gives the title and the detail.
//
//   auto *texte = new BoutonOutil("character.textbox", tr("Texte"), tr("Ajoute…"), {}, [e] { … });
//   auto *forme = new MenuOutil("square.on.circle", tr("Forme"), tr("Rectangle…"),
//                               [e](QMenu &m) { ContenuFormes::remplir(m, e); });
//   forme->setAvecTitre(false);            // the narrow arrangements
//
// Every item carries its title as accessible name, so it is announced without the title drawn.
// Main thread.

#include "kit/BramwelUI/KitButton.h"

#include <QString>
#include <functional>

class QMenu;

struct EtiquetteOutil {
    QString icone;   // symbol name (see kit/BramwelUI/Icons.h)
    QString titre;
    bool actif = false;
    bool avecTitre = true;
    bool survol = false;

    static constexpr double TailleTitre = 11;
    static QFont policeTitre();
    // The ideal size: the content with 6 points left and right, within the minimum frame.
    QSize taille() const;
    // Paints the label centred in r (nuit: the dark appearance).
    void peindre(QPainter &p, const QRectF &r, bool nuit) const;
};

// What the toolbar items share: the label, the title as accessible name, the hint.
class ElementOutil : public BramwelUI::KitButton {
    Q_OBJECT
public:
    QString icone() const { return m_etiquette.icone; }
    void setIcone(const QString &icone);
    QString titre() const { return m_etiquette.titre; }
    bool avecTitre() const { return m_etiquette.avecTitre; }
    void setAvecTitre(bool avecTitre);
    // The label as it is drawn now.
    EtiquetteOutil etiquette() const;

    QSize sizeHint() const override { return m_etiquette.taille(); }
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    ElementOutil(const QString &icone, const QString &titre, QWidget *parent);
    void paintButton(QPainter &p, const QRectF &r) override;
    QPainterPath hitShape(const QRectF &r) const override;   // the label's rounded rectangle

    EtiquetteOutil m_etiquette;
};

class BoutonOutil : public ElementOutil {
    Q_OBJECT
    Q_PROPERTY(double echelle READ echelle WRITE setEchelle)
public:
    static constexpr double EchelleSurvol = 1.04;

    BoutonOutil(const QString &icone, const QString &titre, const QString &detail, const QString &raccourci,
                std::function<void()> action, QWidget *parent = nullptr);

    // The scale the button is drawn at (1.04 while hovered, animated).
    double echelle() const { return m_echelle; }
    void setEchelle(double e);

protected:
    void hoveredChanged() override;
    void paintButton(QPainter &p, const QRectF &r) override;

private:
    double m_echelle = 1.0;
};

class MenuOutil : public ElementOutil {
    Q_OBJECT
public:
    MenuOutil(const QString &icone, const QString &titre, const QString &detail, std::function<void(QMenu &)> contenu,
              QWidget *parent = nullptr);
    QMenu *menu() const { return m_menu; }

protected:
    void hoveredChanged() override { update(); }

private:
    QMenu *m_menu;
};
