#include "Word/polices/TablePolices.h"

#include <QHash>
#include <QMutex>
#include <QMutexLocker>

namespace Polices {

namespace {

struct Registre {
    QMutex verrou;
    QHash<QString, DescriptionPolice> descriptions;  // by lower-cased name
};

Registre &registre()
{
    static Registre r;
    return r;
}

// The byte at position i (0…9) of a panose, -1 when there is none.
int octetPanose(const QString &panose, int i)
{
    if (panose.size() != 20)
        return -1;
    bool ok = false;
    const int v = QStringView(panose).mid(2 * i, 2).toInt(&ok, 16);
    return ok ? v : -1;
}

QString echapper(const QString &texte)
{
    return texte.toHtmlEscaped();
}

QString valeur(const char *element, const QString &v)
{
    return QLatin1String("<w:") + QLatin1String(element) + QLatin1String(" w:val=\"") + echapper(v) + QLatin1String("\"/>");
}

}  // namespace

Genre DescriptionPolice::genre() const
{
    if (pas == u"fixed")
        return Genre::chasseFixe;
    if (famille == u"roman")
        return Genre::serif;
    if (famille == u"swiss")
        return Genre::sansSerif;
    if (famille == u"modern")
        return Genre::chasseFixe;
    if (famille == u"script")
        return Genre::script;
    if (famille == u"decorative")
        return Genre::fantaisie;
    switch (octetPanose(panose, 0)) {
    case 2: {
        if (octetPanose(panose, 3) == 9)
            return Genre::chasseFixe;
        const int empattements = octetPanose(panose, 1);
        if (empattements >= 2 && empattements <= 10)
            return Genre::serif;
        if (empattements >= 11 && empattements <= 15)
            return Genre::sansSerif;
        return Genre::inconnu;
    }
    case 3: return Genre::script;
    case 4: return Genre::fantaisie;
    default: return Genre::inconnu;
    }
}

QString DescriptionPolice::xml() const
{
    QString x = QLatin1String("<w:font w:name=\"") + echapper(nom) + QLatin1String("\">");
    if (!nomAlternatif.isEmpty())
        x += valeur("altName", nomAlternatif);
    if (!panose.isEmpty())
        x += valeur("panose1", panose);
    if (!jeuDeCaracteres.isEmpty())
        x += valeur("charset", jeuDeCaracteres);
    if (!famille.isEmpty())
        x += valeur("family", famille);
    if (pasTrueType)
        x += QLatin1String("<w:notTrueType/>");
    if (!pas.isEmpty())
        x += valeur("pitch", pas);
    if (signature.size() == 6) {
        static const char *const noms[] = {"usb0", "usb1", "usb2", "usb3", "csb0", "csb1"};
        x += QLatin1String("<w:sig");
        for (int i = 0; i < 6; ++i)
            x += QLatin1String(" w:") + QLatin1String(noms[i]) + QLatin1String("=\"") + echapper(signature[i]) + QLatin1Char('"');
        x += QLatin1String("/>");
    }
    return x + QLatin1String("</w:font>");
}

void decrire(const DescriptionPolice &d)
{
    if (d.nom.isEmpty())
        return;
    Registre &r = registre();
    QMutexLocker verrou(&r.verrou);
    const QString cle = d.nom.toLower();
    if (!r.descriptions.contains(cle))
        r.descriptions.insert(cle, d);
}

std::optional<DescriptionPolice> description(const QString &famille)
{
    if (famille.isEmpty())
        return std::nullopt;
    Registre &r = registre();
    QMutexLocker verrou(&r.verrou);
    const auto it = r.descriptions.constFind(famille.toLower());
    if (it == r.descriptions.constEnd())
        return std::nullopt;
    return *it;
}

Genre genre(const QString &famille)
{
    const auto d = description(famille);
    return d ? d->genre() : Genre::inconnu;
}

}  // namespace Polices
