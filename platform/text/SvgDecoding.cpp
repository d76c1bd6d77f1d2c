#include "platform/text/SvgDecoding.h"

#include <QHash>
#include <QPainter>
#include <QSvgRenderer>
#include <QXmlStreamReader>

#include <algorithm>
#include <cmath>
#include <vector>

namespace {

// A picture held in an SVG (an <image> whose address is its data) must be of a raster format:
// Qt's renderer reads it by its content, and another SVG there would escape these checks.
bool rasterHeld(QStringView adresse)
{
    const qsizetype base64 = adresse.lastIndexOf(QLatin1String("base64,"));
    if (base64 < 0)
        return false;
    const QByteArray octets = QByteArray::fromBase64(adresse.mid(base64 + 7).toLatin1());
    const auto commence = [&](QByteArrayView s) { return QByteArrayView(octets).startsWith(s); };
    return commence(QByteArrayView("\x89PNG", 4)) || commence(QByteArrayView("\xFF\xD8\xFF", 3)) || commence("GIF8");
}

struct Element {
    int parent = -1;
    qint64 taille = 1;     // elements in its subtree, itself included
    bool utilise = false;  // its subtree holds a <use>
    bool use = false;
    bool style = false;
    QString cible;         // the id it refers to (#id), empty for none
};

}  // namespace

bool SvgDecoding::looksLikeSvg(const QByteArray &bytes)
{
    QByteArrayView v(bytes);
    if (v.startsWith("\xEF\xBB\xBF"))
        v = v.sliced(3);
    qsizetype i = 0;
    while (i < v.size() && (v[i] == ' ' || v[i] == '\t' || v[i] == '\n' || v[i] == '\r'))
        ++i;
    return i < v.size() && v[i] == '<' && v.indexOf(QByteArrayView("<svg")) >= 0;
}

bool SvgDecoding::isSafe(const QByteArray &bytes)
{
    if (bytes.size() > SvgBytesMax || !looksLikeSvg(bytes))
        return false;
    QXmlStreamReader xml(bytes);
    std::vector<Element> elements;
    QMultiHash<QString, int> ids;
    int ouvert = -1; // the element open where the reader stands
    int profondeur = 0;
    bool racine = false;
    while (!xml.atEnd()) {
        switch (xml.readNext()) {
        case QXmlStreamReader::DTD:
            // Entities could make the text grow without bound.
            if (!xml.entityDeclarations().isEmpty() || !xml.notationDeclarations().isEmpty())
                return false;
            break;
        case QXmlStreamReader::EntityReference:
            return false;
        case QXmlStreamReader::ProcessingInstruction:
            // A style sheet named outside the picture.
            if (xml.processingInstructionTarget() == QLatin1String("xml-stylesheet"))
                return false;
            break;
        case QXmlStreamReader::StartElement: {
            if (!racine && xml.name() != QLatin1String("svg"))
                return false;
            racine = true;
            if (++profondeur > SvgDepthMax || qint64(elements.size()) >= SvgElementsMax)
                return false;
            Element e;
            e.parent = ouvert;
            e.use = xml.name() == QLatin1String("use");
            e.style = xml.name() == QLatin1String("style");
            const bool lien = xml.name() == QLatin1String("a"); // followed by no one here
            for (const QXmlStreamAttribute &a : xml.attributes()) {
                if (a.name() == QLatin1String("id") && (a.prefix().isEmpty() || a.prefix() == QLatin1String("xml"))) {
                    ids.insert(a.value().toString(), int(elements.size()));
                } else if (a.name() == QLatin1String("href") && !lien) {
                    const QStringView adresse = a.value().trimmed();
                    if (adresse.startsWith(QLatin1Char('#')))
                        e.cible = adresse.mid(1).toString();
                    else if (!(xml.name() == QLatin1String("image") && adresse.startsWith(QLatin1String("data"))
                               && rasterHeld(adresse)))
                        return false; // a file, an address, another SVG
                }
            }
            elements.push_back(std::move(e));
            ouvert = int(elements.size()) - 1;
            break;
        }
        case QXmlStreamReader::Characters:
            // A style sheet that brings in another.
            if (ouvert >= 0 && elements[size_t(ouvert)].style && xml.text().contains(QLatin1String("@import")))
                return false;
            break;
        case QXmlStreamReader::EndElement:
            --profondeur;
            ouvert = ouvert >= 0 ? elements[size_t(ouvert)].parent : -1;
            break;
        default:
            break;
        }
    }
    if (xml.hasError() || !racine)
        return false;
    // An element named by another is named once (which of several namesakes a renderer takes
    // is its own affair).
    for (const Element &e : elements)
        if (!e.cible.isEmpty() && ids.count(e.cible) > 1)
            return false;

    // Each element's subtree (parents come before their children).
    for (qsizetype i = qsizetype(elements.size()) - 1; i >= 0; --i) {
        Element &e = elements[size_t(i)];
        e.utilise = e.utilise || e.use;
        if (e.parent >= 0) {
            elements[size_t(e.parent)].taille += e.taille;
            elements[size_t(e.parent)].utilise = elements[size_t(e.parent)].utilise || e.utilise;
        }
    }
    // Elements drawn: each use draws what it names, which may not use another (nor hold the use).
    qint64 dessines = qint64(elements.size());
    for (const Element &e : elements) {
        if (!e.use || e.cible.isEmpty())
            continue;
        const int i = ids.value(e.cible, -1);
        if (i < 0)
            continue;
        if (elements[size_t(i)].utilise)
            return false;
        dessines += elements[size_t(i)].taille;
        if (dessines > SvgElementsMax)
            return false;
    }
    // References from one element to another (a gradient to the one it takes its stops from)
    // make no loop.
    enum : char { Libre, EnCours, Vu };
    std::vector<char> etat(elements.size(), Libre);
    std::vector<int> chemin;
    for (size_t depart = 0; depart < elements.size(); ++depart) {
        chemin.clear();
        int i = int(depart);
        while (i >= 0 && etat[size_t(i)] == Libre) {
            etat[size_t(i)] = EnCours;
            chemin.push_back(i);
            const QString &cible = elements[size_t(i)].cible;
            i = cible.isEmpty() ? -1 : ids.value(cible, -1);
        }
        if (i >= 0 && etat[size_t(i)] == EnCours)
            return false;
        for (int k : chemin)
            etat[size_t(k)] = Vu;
    }
    return true;
}

std::optional<QSize> SvgDecoding::defaultSize(const QByteArray &bytes)
{
    if (!isSafe(bytes))
        return std::nullopt;
    QSvgRenderer rendu(bytes);
    const QSize taille = rendu.defaultSize();
    if (!rendu.isValid() || taille.isEmpty())
        return std::nullopt;
    return taille;
}

QImage SvgDecoding::render(const QByteArray &bytes)
{
    if (!isSafe(bytes))
        return QImage();
    QSvgRenderer rendu(bytes);
    const QSize taille = rendu.defaultSize();
    if (!rendu.isValid() || taille.isEmpty())
        return QImage();
    const double echelle = std::min(1.0, double(SvgSideMax) / std::max(taille.width(), taille.height()));
    const QSize cible(std::max(1, int(std::lround(taille.width() * echelle))),
                      std::max(1, int(std::lround(taille.height() * echelle))));
    QImage image(cible, QImage::Format_ARGB32_Premultiplied);
    if (image.isNull())
        return QImage();
    image.fill(Qt::transparent);
    QPainter peintre(&image);
    rendu.render(&peintre);
    peintre.end();
    return image;
}
