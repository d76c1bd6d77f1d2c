// Helpers shared by every part of the .docx writer: XML escaping, colours as
// hexadecimal, the highlight palette, units and rounding, dates.
#include "Word/ecrivain/EcrivainDocx.h"
#include "Word/modele/EspacesNomsDocx.h"
#include "Word/modele/UnitesDocx.h"

#include "Word/lecteur/LecteurDocxProps.h"
#include "Word/modele/Revision.h"

#include <QTimeZone>

#include <cmath>
#include <limits>

namespace EcrivainDocx {

qint64 arrondi(double valeur, qint64 defaut)
{
    // A measure that is not a number is never written: the caller's default stands
    // in for it. Finite values beyond what a .docx attribute can hold are limited,
    // so the conversion to an integer stays defined.
    if (!std::isfinite(valeur))
        return defaut;
    constexpr double limite = 2147483647.0;
    const double r = std::round(valeur); // halves away from zero
    if (r > limite)
        return qint64(limite);
    if (r < -limite)
        return -qint64(limite);
    return qint64(r);
}

qint64 twips(double points, qint64 defaut)
{
    if (!std::isfinite(points))
        return defaut;
    return arrondi(points * UnitesDocx::TwipsParPoint, defaut);
}

double fini(double valeur, double defaut)
{
    return std::isfinite(valeur) ? valeur : defaut;
}

QString echapperXML(QStringView texte, bool attribut)
{
    QString sortie;
    sortie.reserve(texte.size() + texte.size() / 8);
    const qsizetype n = texte.size();
    for (qsizetype i = 0; i < n; ++i) {
        const char16_t c = texte[i].unicode();
        switch (c) {
        case u'&': sortie += QLatin1String("&amp;"); continue;
        case u'<': sortie += QLatin1String("&lt;"); continue;
        case u'>': sortie += QLatin1String("&gt;"); continue;
        case u'"':
            if (attribut)
                sortie += QLatin1String("&quot;");
            else
                sortie += QChar(c);
            continue;
        default: break;
        }
        if (c < 0x20) {
            // (A carriage return as such would be read as a line feed.)
            if (c == 0x0D)
                sortie += QLatin1String("&#13;");
            else if (c == 0x09 || c == 0x0A)
                sortie += QChar(c);
            continue; // other C0 controls are not XML 1.0 characters
        }
        if (c == 0xFFFE || c == 0xFFFF)
            continue;
        if (QChar::isHighSurrogate(c)) {
            if (i + 1 < n && QChar::isLowSurrogate(texte[i + 1].unicode())) {
                sortie += QChar(c);
                sortie += texte[i + 1];
                ++i;
            } else {
                sortie += QChar(0xFFFD); // lone surrogate: no UTF-8 form
            }
            continue;
        }
        if (QChar::isLowSurrogate(c)) {
            sortie += QChar(0xFFFD);
            continue;
        }
        sortie += QChar(c);
    }
    return sortie;
}

std::optional<QString> hexa(const QColor &couleur)
{
    if (!couleur.isValid())
        return std::nullopt;
    float r = 0, g = 0, b = 0;
    if (couleur.spec() == QColor::ExtendedRgb) {
        r = couleur.redF();
        g = couleur.greenF();
        b = couleur.blueF();
    } else {
        const QColor rgb = couleur.toRgb();
        if (!rgb.isValid())
            return std::nullopt;
        r = rgb.redF();
        g = rgb.greenF();
        b = rgb.blueF();
    }
    auto composante = [](float c) -> int {
        double v = std::isfinite(c) ? double(c) : 0.0;
        if (v < 0)
            v = 0;
        if (v > 1)
            v = 1;
        return int(arrondi(v * 255.0, 0));
    };
    // Written by hand: a colour is written for every paragraph and run of a long document, and
    // formatting it through a printf cost more than the rest of an empty paragraph's writing.
    static constexpr char chiffres[] = "0123456789ABCDEF";
    QString x(6, Qt::Uninitialized);
    QChar *c = x.data();
    for (const int v : {composante(r), composante(g), composante(b)}) {
        *c++ = QLatin1Char(chiffres[(v >> 4) & 0xF]);
        *c++ = QLatin1Char(chiffres[v & 0xF]);
    }
    return x;
}

std::optional<QString> hexa(const std::optional<QColor> &couleur)
{
    if (!couleur)
        return std::nullopt;
    return hexa(*couleur);
}

const std::vector<std::pair<QString, QString>> &surlignages()
{
    static const std::vector<std::pair<QString, QString>> palette = [] {
        std::vector<std::pair<QString, QString>> p;
        // The same named colours as the reader's, so that a highlight read from a
        // file is written back under its own name.
        for (const char *nom : {"yellow", "green", "cyan", "magenta", "red", "blue", "lightGray", "darkGray", "black",
                                "white", "darkBlue", "darkCyan", "darkGreen", "darkMagenta", "darkRed", "darkYellow"}) {
            const QString n = QString::fromLatin1(nom);
            if (auto h = hexa(docx::couleurSurlignage(n)))
                p.emplace_back(*h, n);
        }
        return p;
    }();
    return palette;
}

QString dateISO(const QDateTime &date)
{
    return date.toTimeZone(QTimeZone::utc()).toString(QStringLiteral("yyyy-MM-ddTHH:mm:ss'Z'"));
}

bool datePasseLointain(const QDateTime &date)
{
    return !date.isValid() || date <= Revision::passeLointain();
}

QString xmlEntete()
{
    return QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n");
}

QString espacesDeNoms()
{
    QString x;
    for (const EspacesNomsDocx::Espace &e : EspacesNomsDocx::Ecrits)
        x += QLatin1String("xmlns:") + QLatin1String(e.prefixe) + QLatin1String("=\"") + QLatin1String(e.uri)
            + QLatin1String("\" ");
    return x + QLatin1String("mc:Ignorable=\"") + QLatin1String(EspacesNomsDocx::Ignorables) + QLatin1Char('"');
}

namespace {

// The XML of a kept property, without the declarations of namespaces its part's root declares
// alike (`declarations`, each as written: ` xmlns:dc="…"`).
QString sansDeclarations(QString xml, std::initializer_list<QLatin1String> declarations)
{
    const qsizetype finBalise = xml.indexOf(QLatin1Char('>'));
    for (const QLatin1String &d : declarations) {
        const qsizetype i = xml.indexOf(d);
        if (i >= 0 && i < finBalise)
            xml.remove(i, d.size());
    }
    return xml;
}

} // namespace

QString proprietesPrincipales(const QDateTime &maintenant, const ProprietesDocument *gardees)
{
    const QString t = dateISO(maintenant);
    const QString date = QLatin1String("<dcterms:%1 xsi:type=\"dcterms:W3CDTF\">") + t + QLatin1String("</dcterms:%1>");
    QString x = xmlEntete();
    x += QLatin1String(
        "<cp:coreProperties "
        "xmlns:cp=\"http://schemas.openxmlformats.org/package/2006/metadata/core-properties\" "
        "xmlns:dc=\"http://purl.org/dc/elements/1.1/\" "
        "xmlns:dcterms=\"http://purl.org/dc/terms/\" "
        "xmlns:dcmitype=\"http://purl.org/dc/dcmitype/\" "
        "xmlns:xsi=\"http://www.w3.org/2001/XMLSchema-instance\">");
    // Those the document came with, as they came, but the date of its last change: now. A
    // document without a creation date is created now.
    if (!gardees || !gardees->principale(QStringLiteral("created")))
        x += date.arg(QLatin1String("created"));
    bool modifie = false;
    if (gardees) {
        for (const ProprietesDocument::Propriete &p : gardees->principales) {
            if (p.nom == u"modified") {
                if (!modifie)
                    x += date.arg(QLatin1String("modified"));
                modifie = true;
            } else if (p.xml) {
                x += sansDeclarations(p.xml->xmlBrut(),
                                      {QLatin1String(" xmlns:cp=\"http://schemas.openxmlformats.org/package/2006/metadata/core-properties\""),
                                       QLatin1String(" xmlns:dc=\"http://purl.org/dc/elements/1.1/\""),
                                       QLatin1String(" xmlns:dcterms=\"http://purl.org/dc/terms/\""),
                                       QLatin1String(" xmlns:dcmitype=\"http://purl.org/dc/dcmitype/\""),
                                       QLatin1String(" xmlns:xsi=\"http://www.w3.org/2001/XMLSchema-instance\"")});
            }
        }
    }
    if (!modifie)
        x += date.arg(QLatin1String("modified"));
    x += QLatin1String("</cp:coreProperties>");
    return x;
}

QString proprietesApplication(const ProprietesDocument *gardees)
{
    QString x = xmlEntete()
        + QLatin1String("<Properties xmlns=\"http://schemas.openxmlformats.org/officeDocument/2006/extended-properties\" "
                        "xmlns:vt=\"http://schemas.openxmlformats.org/officeDocument/2006/docPropsVTypes\">"
                        "<Application>Velmora</Application>");
    if (gardees)
        for (const ProprietesDocument::Propriete &p : gardees->application)
            if (p.xml)
                x += sansDeclarations(p.xml->xmlBrut(),
                                      {QLatin1String(" xmlns=\"http://schemas.openxmlformats.org/officeDocument/2006/extended-properties\""),
                                       QLatin1String(" xmlns:vt=\"http://schemas.openxmlformats.org/officeDocument/2006/docPropsVTypes\"")});
    return x + QLatin1String("</Properties>");
}

} // namespace EcrivainDocx
