#pragma once
// The app's own themed controls: card and serif titles, the family badge, the
// pill segmented picker, the row pill button, the icon toggle of the
// formatting bar and the settings column's section card.
#include "kit/BramwelUI/KitButton.h"
#include "kit/BramwelUI/KitColor.h"

#include <QVariant>
#include <QVector>
#include <QWidget>

class QPainter;

// A card title: Instrument Sans 600 at a size, in encre.
class TitreCarte : public QWidget {
    Q_OBJECT
public:
    TitreCarte(const QString &texte, double taille, QWidget *parent = nullptr);
    QString texte() const { return texte_; }
    QFont police() const;
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *) override;

private:
    QString texte_;
    double taille_;
};

// A serif title: Instrument Serif at a size, lines closed up by 0.06 × size.
class TitreEncadre : public QWidget {
    Q_OBJECT
public:
    TitreEncadre(const QString &texte, double taille, QWidget *parent = nullptr);
    QFont police() const;
    // Distance between the baselines of two wrapped lines.
    double interligne() const;
    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int w) const override;
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *) override;

private:
    QString texte_;
    double taille_;
};

// The square family badge: a glyph in encre on a rounded square.
class PastilleFamille : public QWidget {
    Q_OBJECT
public:
    PastilleFamille(const QString &icone, BramwelUI::Color fond, double taille, bool flex,
                    QWidget *parent = nullptr);
    double rayon() const { return 0.32 * taille_; }
    // Side of the glyph's box: 0.5 × size for a kit icon, 0.46 × size for a symbol.
    double tailleGlyphe() const { return flex_ ? 0.5 * taille_ : 0.46 * taille_; }
    QSize sizeHint() const override;
    // Paints a badge in a square (the same drawing as the widget's, for painted controls).
    static void peindre(QPainter &p, const QRectF &carre, const QString &icone, const QColor &fond,
                        const QColor &encre, bool flex);

protected:
    void paintEvent(QPaintEvent *) override;

private:
    QString icone_;
    BramwelUI::Color fond_;
    double taille_;
    bool flex_;
};

// A row of pills; the selected one sits on a capsule that slides to the newly
// selected pill. The selection belongs to the caller: the picker shows the
// value it is given and asks for a change through selectionDemandee (it also
// shows the new value at once).
class ChoixPilule : public QWidget {
    Q_OBJECT
    Q_PROPERTY(QRectF capsule READ capsule WRITE setCapsule)
public:
    using Choix = QPair<QVariant, QString>;
    ChoixPilule(QVector<Choix> choix, const QVariant &selection, BramwelUI::Color fond,
                QWidget *parent = nullptr);

    QVariant selection() const { return selection_; }
    void setSelection(const QVariant &v);
    // Index of the selected pill, or −1 when the selection is no value of the list.
    int indexSelectionne() const;
    QRectF rectPilule(int index) const;
    QRectF capsule() const { return capsule_; }
    void setCapsule(const QRectF &r);
    BramwelUI::Animation derniereAnimation() const { return derniere_; }
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

signals:
    void selectionDemandee(const QVariant &valeur);

protected:
    void paintEvent(QPaintEvent *) override;
    void mouseReleaseEvent(QMouseEvent *) override;
    void resizeEvent(QResizeEvent *) override;

private:
    QVector<Choix> choix_;
    QVariant selection_;
    BramwelUI::Color fond_;
    QRectF capsule_;
    BramwelUI::Animation derniere_;
};

// The row pill of the settings column and the colour grids.
class PiluleLigne : public BramwelUI::KitButton {
    Q_OBJECT
public:
    explicit PiluleLigne(const QString &texte, bool pleineLargeur = false, QWidget *parent = nullptr);
    bool pleineLargeur() const { return pleineLargeur_; }
    BramwelUI::Color couleurFond() const;
    BramwelUI::Color couleurTexte() const;
    // Lines the label takes at a width (at most 2).
    int lignes(int largeur) const;
    QSize sizeHint() const override;
    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int w) const override;

protected:
    double pressedScale() const override { return 0.96; }
    double disabledOpacity() const override { return 0.45; }
    void paintButton(QPainter &p, const QRectF &r) override;

private:
    bool pleineLargeur_;
};

// The icon toggle of the formatting bar.
class BasculeZephane : public BramwelUI::KitButton {
    Q_OBJECT
public:
    explicit BasculeZephane(const QString &symbole, const QString &titre = QString(), QWidget *parent = nullptr);
    BramwelUI::Color couleurFond() const;
    BramwelUI::Color couleurIcone() const;
    QSize sizeHint() const override { return QSize(34, 30); }
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    double disabledOpacity() const override { return 0.4; }
    bool hoverWhileDisabled() const override { return true; }
    void paintButton(QPainter &p, const QRectF &r) override;
    QPainterPath hitShape(const QRectF &r) const override;   // the rounded rectangle of radius 11
};

// A plain area painted in a colour of the theme (the pages' background, the settings column's).
class FondUni : public QWidget {
    Q_OBJECT
public:
    explicit FondUni(BramwelUI::Color couleur, QWidget *parent = nullptr);

protected:
    void paintEvent(QPaintEvent *) override;

private:
    BramwelUI::Color couleur_;
};

// Makes a widget a section card of the settings column: 14 points above and
// below, marge left and right, the full width, card look of radius 20.
void carteRubrique(QWidget *w, double marge);
