#pragma once
// Helpers of the page tests: body text in a metric-compatible face, a stand-in for the editor's
// answers to the page columns, and the page of each character.

#include "app/layout/Composition.h"
#include "app/layout/Sortie.h"
#include "app/layout/VueObjet.h"
#include "app/layout/VueFeuilles.h"
#include "app/layout/VuePage.h"
#include "app/layout/ZoneTexte.h"
#include "app/layout/ZoneTexteDelegue.h"

#include <QBuffer>
#include <QColor>
#include <QCoreApplication>
#include <QImage>
#include <QObject>
#include <gtest/gtest.h>
#include <ostream>

inline std::ostream &operator<<(std::ostream &out, const QString &s) { return out << s.toStdString(); }

inline Attributes corpsTexte(double taille = 12)
{
    return Attributes{{Attr::Font, FontDescriptor(QStringLiteral("Liberation Serif"), taille)}};
}

// n paragraphs "Paragraphe i …" of some words each, each ending with a line feed.
inline QString paragraphes(int n, int mots = 40)
{
    QString s;
    for (int i = 0; i < n; ++i) {
        s += QStringLiteral("Paragraphe %1").arg(i);
        for (int k = 0; k < mots; ++k)
            s += QStringLiteral(" mot%1").arg(k % 7);
        s += QLatin1Char('\n');
    }
    return s;
}

inline DocumentTexte documentDe(const AttributedString &corps)
{
    DocumentTexte d;
    d.corps = corps;
    return d;
}

inline DocumentTexte documentDe(const QString &texte, int colonnes = 1)
{
    DocumentTexte d;
    d.corps = AttributedString(texte, corpsTexte());
    d.colonnes = colonnes;
    return d;
}

// The stand-in editor: fixed answers, as the editor gives them.
class EditeurFactice : public QObject, public ZoneTexteDelegue {
public:
    bool typo = false;
    bool suivi = false;
    QList<Raccourci> liste;
    QString nom = QStringLiteral("Anne Testeuse");
    bool typographieFrancaise() const override { return typo; }
    QList<Raccourci> raccourcis() const override { return liste; }
    bool suiviModifications() const override { return suivi; }
    QString auteur() const override { return nom; }
};

// A picture's PNG bytes.
inline QByteArray octetsPng(const QImage &image)
{
    QByteArray octets;
    QBuffer tampon(&octets);
    tampon.open(QIODevice::WriteOnly);
    image.save(&tampon, "PNG");
    return octets;
}

// Runs the queued work (reflows, mark refreshes) of the event loop.
inline void traiterEvenements()
{
    for (int i = 0; i < 3; ++i)
        QCoreApplication::processEvents();
}

// The sheet of every character (-1 where none) and the container of every character.
inline QList<int> conteneurs(Composition &p)
{
    QList<int> r;
    for (int i = 0; i < p.manuscrit.texte().length(); ++i)
        r.append(p.paginateur.conteneurDuCaractere(i).value_or(-1));
    return r;
}

// Pixels of an image within tolerance of a colour on each of red, green and blue.
inline int pixelsDeCouleur(const QImage &img, QColor c, int tolerance = 12)
{
    int n = 0;
    for (int y = 0; y < img.height(); ++y)
        for (int x = 0; x < img.width(); ++x) {
            const QColor p = img.pixelColor(x, y);
            n += std::abs(p.red() - c.red()) < tolerance && std::abs(p.green() - c.green()) < tolerance
                 && std::abs(p.blue() - c.blue()) < tolerance;
        }
    return n;
}
