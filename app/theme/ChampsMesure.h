#pragma once
// The number rows of the sheets: a title, a number field, a unit and a stepper over one value.
// ChampCm shows a length in centimetres (at most two decimals) and stores it in points;
// ChampPoints shows and stores points (at most one decimal); ChampNombre is the plain row under
// both (the line-spacing multiple of the paragraph sheet uses it as it is). Numbers are shown
// and read with a French decimal comma (a point is read too). A value outside the row's range
// is never refused: it is stored as the nearest bound. What is typed is stored at each
// keystroke; the field shows the stored value again once editing ends.
//
//   auto *gauche = new ChampCm(tr("À gauche"), 0, 30, 0.1, 130);
//   gauche->setPoints(r.gauche);
//   connect(gauche, &ChampNombre::pointsChanged, this, [this](double p) { r.gauche = p; });
//
// Main thread.

#include <QWidget>
#include <optional>

class QLabel;
class QLineEdit;
class QToolButton;

// Points per centimetre of every length entered in centimetres.
inline constexpr double PointsParCm = 28.3465;

class ChampNombre : public QWidget {
    Q_OBJECT
public:
    struct Mesure {
        double facteur = 1;   // stored value = shown value × facteur
        int decimales = 1;    // fraction digits shown at most
        double minimum = 0;   // bounds and step of the shown value
        double maximum = 0;
        double pas = 1;
        QString unite;        // shown after the field (none when empty)
        int largeurChamp = 70;
    };
    ChampNombre(const QString &titre, const Mesure &mesure, int largeurTitre, QWidget *parent = nullptr);

    // The stored value.
    double points() const { return m_points; }
    // Shows v (the field's text is rewritten); emits nothing.
    void setPoints(double v);
    // The value as the field and the stepper show it: rounded to the shown decimals.
    double valeurAffichee() const;
    // Stores a shown value: clamped to the bounds, then × facteur; the field shows it.
    void ecrire(double valeurAffichee);

    QLineEdit *champ() const { return m_champ; }
    QToolButton *plus() const { return m_plus; }
    QToolButton *moins() const { return m_moins; }
    QString titre() const;

    // A number as the fields write it: French decimal comma, at most decimales digits.
    static QString formater(double v, int decimales);
    // A number typed in a field (comma or point); none when it is not one.
    static std::optional<double> lire(const QString &texte);

signals:
    // The stored value changed through the field or the stepper.
    void pointsChanged(double points);

private:
    void surFrappe(const QString &texte);
    void montrer();
    void pas(int sens);

    Mesure m_mesure;
    double m_points = 0;
    QLabel *m_titre;
    QLineEdit *m_champ;
    QToolButton *m_plus;
    QToolButton *m_moins;
};

// A length shown in centimetres from minimum to maximum (cm) by steps of pas (cm), stored in points.
class ChampCm : public ChampNombre {
    Q_OBJECT
public:
    ChampCm(const QString &titre, double minimum, double maximum, double pas, int largeurTitre, QWidget *parent = nullptr);
};

// A value in points from 0 to maximum, by steps of 1.
class ChampPoints : public ChampNombre {
    Q_OBJECT
public:
    ChampPoints(const QString &titre, double maximum, int largeurTitre, QWidget *parent = nullptr);
};
