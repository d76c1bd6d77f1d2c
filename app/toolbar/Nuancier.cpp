/*
 * Builds fixed palettes of named colours, decides whether two colours count as the same, and runs
 * one shared colour dialog. The palettes are made on first request and then handed out by
 * reference, so their names keep the language in force at that moment. For the dialog, ouvrir()
 * stores an action and an optional guard object, and changer() later passes the chosen colour to
 * that action. Both the comparison and the dialog's result go through enSRGB(), which turns away a
 * colour that is not valid.
 */
#include "app/toolbar/Nuancier.h"

#include <QColorDialog>
#include <QCoreApplication>
#include <cmath>
#include <mutex>

namespace Nuancier {

namespace {

// Channels run from 0 to 255; the name stays an untranslated literal until rangee() looks it up.
struct Source {
    const char *nom;
    int r, g, b;
};

Rangee rangee(std::initializer_list<Source> sources)
{
    Rangee r;
    for (const Source &s : sources)
        r.append(Teinte{QCoreApplication::translate("Nuancier", s.nom), QColor::fromRgb(s.r, s.g, s.b)});
    return r;
}

} // namespace

const QList<Rangee> &principal()
{
    // The list is filled once and later calls return the same object, so a caller may keep the
    // reference.
    static std::once_flag fait;
    static QList<Rangee> palette;
    std::call_once(fait, [] {
        palette = {
            rangee({{"Noir", 0, 0, 0}, {"Anthracite", 38, 38, 38}, {"Gris foncé", 89, 89, 89},
                    {"Gris", 127, 127, 127}, {"Gris moyen", 166, 166, 166}, {"Gris clair", 217, 217, 217},
                    {"Blanc", 255, 255, 255}, {"Encre", 18, 60, 62}, {"Bleu nuit", 31, 56, 100},
                    {"Brun", 132, 60, 12}}),
            rangee({{"Rouge foncé", 192, 0, 0}, {"Rouge", 255, 0, 0}, {"Orange", 255, 192, 0},
                    {"Jaune", 255, 255, 0}, {"Vert clair", 146, 208, 80}, {"Vert", 0, 176, 80},
                    {"Bleu clair", 0, 176, 240}, {"Bleu", 0, 112, 192}, {"Bleu foncé", 0, 32, 96},
                    {"Violet", 112, 48, 160}}),
            rangee({{"Bordeaux", 128, 0, 0}, {"Orange brûlé", 237, 125, 49}, {"Ocre", 191, 143, 0},
                    {"Olive", 127, 96, 0}, {"Vert sapin", 55, 86, 35}, {"Vert d'eau", 79, 184, 174},
                    {"Bleu pétrole", 31, 78, 121}, {"Bleu ardoise", 68, 84, 106}, {"Prune", 91, 44, 111},
                    {"Rose", 194, 24, 91}}),
        };
    });
    return palette;
}

const QList<Rangee> &fonds()
{
    static std::once_flag fait;
    static QList<Rangee> palette;
    std::call_once(fait, [] {
        palette.append(rangee({{"Lagon pâle", 221, 242, 240}, {"Jaune pâle", 255, 245, 191},
                               {"Rose pâle", 255, 224, 230}, {"Gris clair", 237, 237, 240},
                               {"Bleu pâle", 222, 235, 247}, {"Vert pâle", 226, 239, 218},
                               {"Orange pâle", 251, 229, 214}, {"Violet pâle", 228, 223, 236},
                               {"Sable", 242, 238, 227}, {"Blanc", 255, 255, 255}}));
        // Appending a list of rows adds its rows, not a nested list: 1 + 3 gives four. principal()
        // has its own once_flag, so calling it inside this call_once does not block.
        palette.append(principal());
    });
    return palette;
}

const QList<Rangee> &surligneurs()
{
    static std::once_flag fait;
    static QList<Rangee> palette;
    std::call_once(fait, [] {
        palette = {rangee({{"Jaune", 255, 237, 102}, {"Vert", 179, 237, 153}, {"Bleu", 166, 217, 255},
                           {"Rose", 255, 191, 217}, {"Orange", 255, 209, 153}, {"Violet", 217, 194, 242},
                           {"Gris", 224, 224, 224}})};
    });
    return palette;
}

} // namespace Nuancier

namespace {

// The colour in sRGB, or none when it has no such form.
std::optional<QColor> enSRGB(const QColor &c)
{
    if (!c.isValid())
        return std::nullopt;
    const QColor rgb = c.toRgb();
    if (!rgb.isValid())
        return std::nullopt;
    return rgb;
}

} // namespace

bool memeCouleur(const std::optional<QColor> &a, const std::optional<QColor> &b)
{
    // Two absent colours match. A colour against none does not: this line settles it when a is
    // absent, the test below when b is.
    if (!a)
        return !b;
    const auto sa = enSRGB(*a);
    if (!sa || !b)
        return false;
    const auto sb = enSRGB(*b);
    if (!sb)
        return false;
    // One step of an 8-bit channel is about 0.0039, so channels two steps apart (0.0078) still
    // match and three steps apart (0.0118) do not.
    return std::abs(sa->redF() - sb->redF()) < 0.01 && std::abs(sa->greenF() - sb->greenF()) < 0.01
           && std::abs(sa->blueF() - sb->blueF()) < 0.01;
}

NuancierMac &NuancierMac::partage()
{
    static NuancierMac *unique = new NuancierMac;   // for the life of the process
    return *unique;
}

QColorDialog *NuancierMac::panneau()
{
    // The QPointer turns null if the dialog is deleted, and the next call then makes another. The
    // connection is made here, once per dialog, so that one choice is reported once.
    if (!m_panneau) {
        m_panneau = new QColorDialog;
        m_panneau->setObjectName(QStringLiteral("nuancierSysteme"));
        m_panneau->setOption(QColorDialog::DontUseNativeDialog);
        m_panneau->setWindowModality(Qt::NonModal);
        // Reported once the choice is made (OK), not while the user drags through colours.
        connect(m_panneau, &QColorDialog::colorSelected, this, &NuancierMac::changer);
    }
    return m_panneau;
}

void NuancierMac::ouvrir(const std::optional<QColor> &couleur, std::function<void(const QColor &)> action,
                         QObject *garde)
{
    QColorDialog *p = panneau();
    // Presetting the colour reaches no one: the action goes in afterwards.
    m_action = nullptr;
    if (couleur && couleur->isValid())
        p->setCurrentColor(*couleur);
    m_action = std::move(action);
    m_garde = garde;
    // A null m_garde alone cannot tell "no guard was given" from "the guard was destroyed"; this
    // flag keeps the difference for changer().
    m_gardee = garde != nullptr;
    p->show();
    p->raise();
    p->activateWindow();
}

void NuancierMac::changer(const QColor &couleur)
{
    if (m_gardee && !m_garde) {
        // What the action was for is gone (its window closed): drop it.
        m_action = nullptr;
        m_gardee = false;
    }
    const auto c = enSRGB(couleur);
    if (!c || !m_action)
        return;
    const auto action = m_action;   // the action may open the dialog again and replace itself
    action(*c);
}
