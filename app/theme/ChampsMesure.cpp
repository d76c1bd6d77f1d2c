/*
 * Edits one number stored in points and shown in its own unit; m_points is the only value kept,
 * and the text is derived from it by division and rounding. Typing goes through lire() and
 * surFrappe(), which store and signal without touching the text; the end of editing calls
 * montrer(), which rewrites it. The arrows go through pas() and ecrire(), which store, show and
 * signal. setPoints() shows without signalling, so an owner can call it from its own handler
 * without a loop.
 */
#include "app/theme/ChampsMesure.h"

#include "kit/BramwelUI/KitColor.h"
#include "kit/BramwelUI/KitLabel.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QToolButton>
#include <QVBoxLayout>
#include <algorithm>
#include <cmath>

namespace {

const QLocale &francais()
{
    static const QLocale l = [] {
        QLocale f(QLocale::French, QLocale::France);
        // No space between thousands: 1234.5 is written 1234,5.
        f.setNumberOptions(QLocale::OmitGroupSeparator);
        return f;
    }();
    return l;
}

double arrondi(double v, int decimales)
{
    const double f = std::pow(10.0, decimales);
    return std::round(v * f) / f;  // halves away from zero
}

QToolButton *fleche(Qt::ArrowType sens, const QString &nom)
{
    auto *b = new QToolButton;
    b->setArrowType(sens);
    b->setAutoRepeat(true);
    b->setAccessibleName(nom);
    b->setFixedSize(18, 12);
    // Clicking an arrow leaves the focus in the field, so it does not end the editing there.
    b->setFocusPolicy(Qt::NoFocus);
    return b;
}

} // namespace

ChampNombre::ChampNombre(const QString &titre, const Mesure &mesure, int largeurTitre, QWidget *parent)
    : QWidget(parent), m_mesure(mesure)
{
    auto *ligne = new QHBoxLayout(this);
    ligne->setContentsMargins(0, 0, 0, 0);
    ligne->setSpacing(8);
    m_titre = new QLabel(titre);
    m_titre->setMinimumWidth(largeurTitre);
    ligne->addWidget(m_titre);
    ligne->addStretch(1);
    m_champ = new QLineEdit;
    m_champ->setAccessibleName(titre);
    m_champ->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    m_champ->setFixedWidth(mesure.largeurChamp);
    ligne->addWidget(m_champ);
    if (!mesure.unite.isEmpty())
        ligne->addWidget(new BramwelUI::KitLabel(mesure.unite, 13, 400, BramwelUI::Color::textSecondary()));
    auto *pas = new QVBoxLayout;
    pas->setSpacing(0);
    m_plus = fleche(Qt::UpArrow, titre);
    m_moins = fleche(Qt::DownArrow, titre);
    pas->addWidget(m_plus);
    pas->addWidget(m_moins);
    ligne->addLayout(pas);
    connect(m_champ, &QLineEdit::textEdited, this, &ChampNombre::surFrappe);
    connect(m_champ, &QLineEdit::editingFinished, this, &ChampNombre::montrer);
    connect(m_plus, &QToolButton::clicked, this, [this] { this->pas(1); });
    connect(m_moins, &QToolButton::clicked, this, [this] { this->pas(-1); });
    montrer();
}

QString ChampNombre::titre() const
{
    return m_titre->text();
}

void ChampNombre::setPoints(double v)
{
    m_points = v;
    montrer();
}

// 100 points at 28.3465 per centimetre are 3.5278, shown as 3.53; m_points stays at 100.
double ChampNombre::valeurAffichee() const
{
    return arrondi(m_points / m_mesure.facteur, m_mesure.decimales);
}

void ChampNombre::ecrire(double valeur)
{
    // The bounds are in the shown unit, so the clamp comes before the factor: 31 cm with a maximum
    // of 30 stores 30 × 28.3465 = 850.395 points.
    const double v = std::clamp(valeur, m_mesure.minimum, m_mesure.maximum) * m_mesure.facteur;
    m_points = v;
    montrer();
    emit pointsChanged(v);
}

QString ChampNombre::formater(double v, int decimales)
{
    v = arrondi(v, decimales);
    if (v == 0)
        v = 0;  // no "-0"
    QString s = francais().toString(v, 'f', decimales);
    const QChar virgule = francais().decimalPoint().at(0);
    // Zeros are cut only after a comma: 2,50 becomes 2,5 and 3,00 becomes 3, but 100 stays whole.
    if (s.contains(virgule)) {
        while (s.endsWith(QLatin1Char('0')))
            s.chop(1);
        if (s.endsWith(virgule))
            s.chop(1);
    }
    return s;
}

std::optional<double> ChampNombre::lire(const QString &texte)
{
    QString t = texte.trimmed();
    t.remove(QChar(0x202F)).remove(QChar(0x00A0)).remove(QLatin1Char(' '));
    t.replace(QChar(0x2212), QLatin1Char('-'));
    bool ok = false;
    double v = francais().toDouble(t, &ok);
    if (!ok)
        v = QLocale::c().toDouble(t, &ok);
    // Infinity and NaN can be read as numbers, but would upset the clamp and the stored value.
    if (!ok || !std::isfinite(v))
        return std::nullopt;
    return v;
}

// Text that is not yet a number, such as a lone minus sign, keeps the last stored value.
void ChampNombre::surFrappe(const QString &texte)
{
    const std::optional<double> v = lire(texte);
    if (!v)
        return;
    m_points = std::clamp(*v, m_mesure.minimum, m_mesure.maximum) * m_mesure.facteur;
    emit pointsChanged(m_points);
}

void ChampNombre::montrer()
{
    const QString s = formater(valeurAffichee(), m_mesure.decimales);
    // Rewriting the same text would move the cursor. setText() does not emit textEdited, so
    // surFrappe() is not called back.
    if (m_champ->text() != s)
        m_champ->setText(s);
}

// Stored 100 points show as 3.53, so a step of 0.1 leads to 3.63.
void ChampNombre::pas(int sens)
{
    // From the value as shown, kept on the step's decimals.
    ecrire(arrondi(valeurAffichee() + sens * m_mesure.pas, 6));
}

ChampCm::ChampCm(const QString &titre, double minimum, double maximum, double pas, int largeurTitre, QWidget *parent)
    : ChampNombre(titre, Mesure{PointsParCm, 2, minimum, maximum, pas, QStringLiteral("cm"), largeurTitre > 0 ? 70 : 56},
                  largeurTitre, parent)
{
}

// A negative maximum becomes 0, since std::clamp requires bounds in order.
ChampPoints::ChampPoints(const QString &titre, double maximum, int largeurTitre, QWidget *parent)
    : ChampNombre(titre, Mesure{1, 1, 0, std::max(0.0, maximum), 1, QStringLiteral("pt"), largeurTitre > 0 ? 70 : 56},
                  largeurTitre, parent)
{
}
