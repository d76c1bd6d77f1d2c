/*
 * Makes .docx packages that strain a reader, in two ways. muter unpacks a package into a Paquet,
 * hands a copy to one mutation that edits its parts, and repacks it with a French description of
 * the change; hostiles builds a fixed list from nothing, with no chance involved. The mutations
 * search the XML as plain bytes, so they also work on damaged parts, and several fall back on
 * another mutation when they find no target. Everything random comes from the caller's generator,
 * so adding, removing or moving a draw changes what a given seed produces.
 */
#include "tools/docx-mutants/Mutants.h"

#include "Word/modele/ErreurWord.h"
#include "Word/zip/Zip.h"
#include "Word/zip/ZipEcriture.h"

#include <QBuffer>
#include <QDateTime>
#include <QImage>

#include <algorithm>
#include <array>
#include <optional>

namespace Mutants {

namespace {

// Every entry is stamped with this date instead of the current time, so the same parts give the
// same bytes on any day.
const QDateTime Moment(QDate(2024, 5, 1), QTime(10, 0));

// Whatever a mutation adds to a part stays under this: the mutants stay packages of a few
// megabytes, as a person gets them.
constexpr qsizetype AjoutMax = qsizetype(48) << 20;

// The parts of a package in order: [Content_Types].xml first, then by name.
struct Paquet {
    QList<QPair<QString, QByteArray>> parties;

    QByteArray *partie(const QString &nom)
    {
        for (auto &p : parties)
            if (p.first == nom)
                return &p.second;
        return nullptr;
    }
    // Gives the part of that name, adding an empty one at the end if there is none. The addition
    // can move the whole list in memory, so a reference from an earlier call must not be used
    // after a call that may add a part.
    QByteArray &ou(const QString &nom)
    {
        if (QByteArray *p = partie(nom))
            return *p;
        parties.append({nom, QByteArray()});
        return parties.last().second;
    }
    QStringList nomsXml() const
    {
        QStringList r;
        for (const auto &p : parties)
            if (p.first.endsWith(QLatin1String(".xml")) || p.first.endsWith(QLatin1String(".rels")))
                r << p.first;
        return r;
    }
    QByteArray octets() const
    {
        ZipEcriture z(Moment);
        for (const auto &p : parties)
            z.ajouter(p.first, p.second);
        return z.terminer();
    }
};

std::optional<Paquet> ouvrir(const QByteArray &octets)
{
    try {
        const Zip zip = Zip::depuisOctets(octets);
        Paquet p;
        QStringList noms = zip.noms();
        if (noms.removeOne(QStringLiteral("[Content_Types].xml")))
            noms.prepend(QStringLiteral("[Content_Types].xml"));
        for (const QString &n : noms)
            p.parties.append({n, zip.lire(n).value_or(QByteArray())});
        return p;
    } catch (const ErreurWord &) {
        return std::nullopt;
    }
}

// The list must not be empty, as there is then no valid index to return; each caller checks or
// guarantees it first. The result refers into the list and lasts no longer than it.
template <typename T>
const T &tirer(QRandomGenerator &g, const QList<T> &liste)
{
    return liste.at(qsizetype(g.bounded(quint32(liste.size()))));
}

// A number from 0 to n - 1, and 0 when n is 0 or less, so that an empty part needs no test before
// a cut. The 64-bit bound keeps sizes past 4 GiB from being cut down.
qsizetype hasard(QRandomGenerator &g, qsizetype n)
{
    return n <= 0 ? 0 : qsizetype(g.bounded(quint64(n)));
}

// An XML part of the package: the main document half of the time.
QString partieXml(const Paquet &p, QRandomGenerator &g)
{
    const QStringList noms = p.nomsXml();
    if (noms.isEmpty())
        return QString();
    // The second choice can land on the main document as well. In a package with five XML parts it
    // is therefore picked 1/2 + 1/2 × 1/5 = 60% of the time. The draw is made only when the
    // document is there, so its absence shifts the numbers drawn after it.
    if (noms.contains(QStringLiteral("word/document.xml")) && g.bounded(2) == 0)
        return QStringLiteral("word/document.xml");
    return tirer(g, noms);
}

// Only ASCII name characters count, the colon among them, so w:p is one name. The searches below
// rely on it to see where a name ends: in w:pPr the letter P after w:p shows that this is another
// element.
bool caractereDeNom(char c)
{
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == ':' || c == '_'
        || c == '-' || c == '.';
}

// One element of an XML text: from its start tag's '<' to just after its end tag (or its
// empty tag), as found by counting the tags of its name (no parser: a damaged part still has
// elements).
struct Element {
    qsizetype debut = -1;
    qsizetype fin = -1;
    QByteArray nom;
};

// The position must be that of an opening bracket. An end tag or a comment there has no name right
// after the bracket, so the result is the empty Element, with debut at -1, as it is for an element
// whose end tag is not found.
Element elementA(const QByteArray &x, qsizetype debut)
{
    Element e;
    qsizetype i = debut + 1;
    while (i < x.size() && caractereDeNom(x.at(i)))
        ++i;
    e.nom = x.mid(debut + 1, i - debut - 1);
    const qsizetype ferme = x.indexOf('>', i);
    if (e.nom.isEmpty() || ferme < 0)
        return {};
    e.debut = debut;
    if (x.at(ferme - 1) == '/') {
        e.fin = ferme + 1;
        return e;
    }
    // The end tag is searched with its closing bracket, so it matches the exact name. The start
    // tag may be followed by attributes, so it is searched without one and the next character is
    // checked below.
    const QByteArray ouvrant = '<' + e.nom, fermant = "</" + e.nom + '>';
    int profondeur = 1;
    qsizetype pos = ferme + 1;
    // Counts depth to find the end tag that belongs to this element. For a table inside a table,
    // the depth goes 1, 2, 1, 0 and the element ends after the second end tag, not the first.
    while (profondeur > 0) {
        const qsizetype o = x.indexOf(ouvrant, pos), f = x.indexOf(fermant, pos);
        if (f < 0)
            return {};
        if (o >= 0 && o < f) {
            const qsizetype apres = o + ouvrant.size();
            const qsizetype finTag = x.indexOf('>', apres);
            // Two things must not add a level: a longer name that begins the same, such as w:pPr
            // when counting w:p, and an empty tag, which has no end tag to bring the depth down
            // again.
            if (apres < x.size() && !caractereDeNom(x.at(apres)) && finTag > 0 && x.at(finTag - 1) != '/')
                ++profondeur;
            pos = apres;
        } else {
            --profondeur;
            pos = f + fermant.size();
        }
    }
    e.fin = pos;
    return e;
}

// The start positions of the elements of that name (any name when empty), at most `max`.
QList<qsizetype> debutsElements(const QByteArray &x, const QByteArray &nom = QByteArray(), qsizetype max = 200000)
{
    QList<qsizetype> r;
    for (qsizetype i = x.indexOf('<'); i >= 0 && r.size() < max; i = x.indexOf('<', i + 1)) {
        // End tags, comments and processing instructions are passed over, because no name
        // character follows their bracket. The positions come out in rising order, which
        // numerotationCyclique needs to insert from the end.
        if (i + 1 >= x.size() || !caractereDeNom(x.at(i + 1)))
            continue;
        if (!nom.isEmpty()) {
            // A name matches only if the character after it cannot belong to a name; otherwise
            // w:style would also find w:styles.
            if (QByteArrayView(x).sliced(i + 1).startsWith(nom) && i + 1 + nom.size() < x.size()
                && !caractereDeNom(x.at(i + 1 + nom.size())))
                r << i;
        } else {
            r << i;
        }
    }
    return r;
}

Element elementAuHasard(const QByteArray &x, QRandomGenerator &g, const QByteArray &nom = QByteArray())
{
    const QList<qsizetype> debuts = debutsElements(x, nom);
    // The root is left alone: a few draws, to find an element that is whole.
    for (int essai = 0; essai < 8 && !debuts.isEmpty(); ++essai) {
        const Element e = elementA(x, tirer(g, debuts));
        // An element that starts at byte 0 or ends at the last byte is taken for the root. A part
        // that is just an empty Types tag starts at 0 each time, so the eight draws fail and the
        // caller gets an empty Element.
        if (e.debut > 0 && e.fin > e.debut && e.fin < x.size())
            return e;
    }
    return {};
}

Mutant octetsBascules(Paquet p, QRandomGenerator &g)
{
    const QString nom = partieXml(p, g);
    QByteArray &x = p.ou(nom);
    const int n = 1 + int(g.bounded(16));
    // XOR with a value from 1 to 255 changes the byte for certain, since only 0 would leave it as
    // it was. In an assignment the right side is evaluated first since C++17, so the mask is drawn
    // before the position; splitting the line in the other order would give other mutants for the
    // same seed.
    for (int i = 0; i < n && !x.isEmpty(); ++i)
        x[hasard(g, x.size())] ^= char(1 + g.bounded(255));
    return {p.octets(), QStringLiteral("octets basculés dans %1 (%2)").arg(nom).arg(n)};
}

Mutant partieTronquee(Paquet p, QRandomGenerator &g)
{
    const QString nom = partieXml(p, g);
    QByteArray &x = p.ou(nom);
    const qsizetype avant = x.size();
    // The length kept is at most one less than the size, so a part that is not empty loses at
    // least one byte. The archive around it stays whole: the reader can unpack it and meets a part
    // that stops early.
    x.truncate(hasard(g, x.size()));
    return {p.octets(), QStringLiteral("%1 tronquée à %2 octets sur %3").arg(nom).arg(x.size()).arg(avant)};
}

Mutant elementsDupliques(Paquet p, QRandomGenerator &g)
{
    const QString nom = partieXml(p, g);
    QByteArray &x = p.ou(nom);
    const Element e = elementAuHasard(x, g);
    if (e.debut < 0)
        return octetsBascules(p, g);
    static const std::array<qsizetype, 4> fois{2, 50, 1000, 20000};
    const QByteArray copie = x.mid(e.debut, e.fin - e.debut);
    // The count is lowered so that the copies stay within AjoutMax: 48 MiB is 50,331,648 bytes, so
    // an element of 10,000 bytes is repeated 5,033 times at most, even when 20,000 is drawn.
    const qsizetype n = std::min(fois[size_t(g.bounded(quint32(fois.size())))], AjoutMax / std::max<qsizetype>(copie.size(), 1));
    x.insert(e.fin, copie.repeated(n));
    return {p.octets(), QStringLiteral("élément <%1> répété %2 fois de plus dans %3")
                            .arg(QString::fromUtf8(e.nom)).arg(n).arg(nom)};
}

Mutant attributEnorme(Paquet p, QRandomGenerator &g)
{
    const QString nom = partieXml(p, g);
    QByteArray &x = p.ou(nom);
    QList<qsizetype> valeurs;
    for (qsizetype i = x.indexOf("=\""); i >= 0 && valeurs.size() < 200000; i = x.indexOf("=\"", i + 2))
        valeurs << i + 2;
    if (valeurs.isEmpty())
        return octetsBascules(p, g);
    const qsizetype debut = tirer(g, valeurs);
    const qsizetype fin = x.indexOf('"', debut);
    if (fin < 0)
        return octetsBascules(p, g);
    qsizetype a = debut - 2;
    // Walks back over the name for the description. debut - 2 is the equals sign, so for w:val="1"
    // the walk stops at the w and attribut is w:val.
    while (a > 0 && caractereDeNom(x.at(a - 1)))
        --a;
    const QByteArray attribut = x.mid(a, debut - 2 - a);
    // Values that are hard on code that reads numbers: too large for 64 bits, just past 32 bits
    // (4294967296 is 2 to the power 32), close to the limit of a double, not a number, negative,
    // hexadecimal, or empty.
    static const char *const absurdes[] = {"99999999999999999999", "-99999999999", "1e308", "-1e308", "NaN", "inf",
                                           "-1", "4294967296", "0", "-0", "0x7fffffff", ""};
    QByteArray valeur;
    QString quoi;
    if (g.bounded(2) == 0) {
        static const std::array<qsizetype, 3> tailles{64 << 10, 1 << 20, 8 << 20};
        const qsizetype t = tailles[size_t(g.bounded(quint32(tailles.size())))];
        valeur = QByteArray(t, 'x');
        quoi = QStringLiteral("%1 octets").arg(t);
    } else {
        valeur = absurdes[g.bounded(quint32(std::size(absurdes)))];
        quoi = QStringLiteral("« %1 »").arg(QString::fromLatin1(valeur));
    }
    // Only what lies between the quotes is replaced, so the tag keeps its form and the reader can
    // get as far as the value itself.
    x.replace(debut, fin - debut, valeur);
    return {p.octets(), QStringLiteral("attribut %1 de %2 remplacé par %3").arg(QString::fromUtf8(attribut), nom, quoi)};
}

Mutant imbricationProfonde(Paquet p, QRandomGenerator &g)
{
    QByteArray &x = p.ou(QStringLiteral("word/document.xml"));
    struct Enveloppe {
        const char *nom;
        const char *avant;
        const char *apres;
        const char *autour; // the element wrapped
    };
    // The tables, content controls and XML tags go around a whole paragraph, the other three
    // around a run. The opening and closing strings of a row must mirror each other, or the result
    // would not be well formed. One level of tables is three nested elements, so 50,000 levels
    // make 150,000.
    static const Enveloppe enveloppes[] = {
        {"tableaux", "<w:tbl><w:tr><w:tc>", "</w:tc></w:tr></w:tbl>", "w:p"},
        {"contrôles de contenu", "<w:sdt><w:sdtContent>", "</w:sdtContent></w:sdt>", "w:p"},
        {"balises XML", "<w:customXml w:element=\"x\">", "</w:customXml>", "w:p"},
        {"liens", "<w:hyperlink w:anchor=\"a\">", "</w:hyperlink>", "w:r"},
        {"insertions", "<w:ins w:id=\"9\" w:author=\"x\">", "</w:ins>", "w:r"},
        {"balises actives", "<w:smartTag w:element=\"x\">", "</w:smartTag>", "w:r"},
    };
    const Enveloppe &e = enveloppes[g.bounded(quint32(std::size(enveloppes)))];
    const Element cible = elementAuHasard(x, g, e.autour);
    if (cible.debut < 0)
        return elementsDupliques(p, g);
    static const std::array<int, 3> niveaux{100, 2000, 50000};
    const int n = niveaux[size_t(g.bounded(quint32(niveaux.size())))];
    // The closing tags go in first because they come later in the text: inserting at debut first
    // would shift fin. 50,000 levels of tables add 50,000 × 41 = 2,050,000 bytes, far below
    // AjoutMax, so no limit is applied here.
    x.insert(cible.fin, QByteArray(e.apres).repeated(n));
    x.insert(cible.debut, QByteArray(e.avant).repeated(n));
    return {p.octets(), QStringLiteral("<%1> pris dans %2 niveaux de %3").arg(QString::fromLatin1(e.autour)).arg(n)
                            .arg(QString::fromUtf8(e.nom))};
}

// The styleId of each style of a styles part, the default paragraph style first.
QList<QByteArray> idsStyles(const QByteArray &styles)
{
    QList<QByteArray> ids;
    for (const qsizetype d : debutsElements(styles, "w:style")) {
        const qsizetype finTag = styles.indexOf('>', d);
        const QByteArray tag = styles.mid(d, finTag - d);
        const qsizetype i = tag.indexOf("w:styleId=\"");
        if (i < 0)
            continue;
        const QByteArray id = tag.mid(i + 11, tag.indexOf('"', i + 11) - i - 11);
        // Two defaults in a part would leave the later one first, as each is put at the front.
        // stylesCycliques starts its loop from the first id, so the loop takes in the default
        // style, which paragraphs without a style of their own use.
        if (tag.contains("w:default=\"1\"") && tag.contains("paragraph"))
            ids.prepend(id);
        else
            ids << id;
    }
    return ids;
}

// Sets the w:basedOn of the style `id` to `base`, replacing the one it had.
void baserSur(QByteArray &styles, const QByteArray &id, const QByteArray &base)
{
    const qsizetype i = styles.indexOf("w:styleId=\"" + id + '"');
    if (i < 0)
        return;
    const qsizetype debut = styles.lastIndexOf("<w:style", i);
    const Element e = elementA(styles, debut);
    if (e.debut < 0)
        return;
    QByteArray corps = styles.mid(e.debut, e.fin - e.debut);
    const qsizetype b = corps.indexOf("<w:basedOn");
    if (b >= 0)
        corps.remove(b, corps.indexOf('>', b) + 1 - b);
    const qsizetype apresTag = corps.indexOf('>') + 1;
    // The new link goes right after the start tag. An empty style tag has no inside to put it in,
    // so that style is left as it was.
    if (apresTag <= 0 || corps.at(apresTag - 2) == '/')
        return;
    corps.insert(apresTag, "<w:basedOn w:val=\"" + base + "\"/>");
    styles.replace(e.debut, e.fin - e.debut, corps);
}

QByteArray partieStyles(const QByteArray &contenu)
{
    return "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n"
           "<w:styles xmlns:w=\"http://schemas.openxmlformats.org/wordprocessingml/2006/main\">"
           + contenu + "</w:styles>";
}

// Styles added at the end of a styles part (made when there is none).
void ajouterStyles(QByteArray &styles, const QByteArray &ajout)
{
    // A part without this end tag, whether empty or cut short, is replaced whole, and what it held
    // is lost.
    const qsizetype fin = styles.lastIndexOf("</w:styles>");
    if (fin < 0)
        styles = partieStyles(ajout);
    else
        styles.insert(fin, ajout);
}

Mutant stylesCycliques(Paquet p, QRandomGenerator &g)
{
    QByteArray &styles = p.ou(QStringLiteral("word/styles.xml"));
    QList<QByteArray> ids = idsStyles(styles);
    // After this there are at least three styles, so ids.first() below has something to return.
    // idsStyles puts Boucle1 in front, because it is marked as the default paragraph style.
    if (ids.size() < 3) {
        const QByteArray ajout = "<w:style w:type=\"paragraph\" w:default=\"1\" w:styleId=\"Boucle1\"><w:name w:val=\"Boucle1\"/></w:style>"
                                 "<w:style w:type=\"paragraph\" w:styleId=\"Boucle2\"><w:name w:val=\"Boucle2\"/></w:style>"
                                 "<w:style w:type=\"paragraph\" w:styleId=\"Boucle3\"><w:name w:val=\"Boucle3\"/></w:style>";
        ajouterStyles(styles, ajout);
        ids = idsStyles(styles);
    }
    // The default style and one or two others, in a loop; or one style based on itself.
    QList<QByteArray> boucle{ids.first()};
    const int longueur = 1 + int(g.bounded(3));
    while (boucle.size() < longueur && boucle.size() < ids.size()) {
        const QByteArray &id = tirer(g, ids);
        if (!boucle.contains(id))
            boucle << id;
    }
    // The remainder closes the loop: with A, B and C, A is based on B, B on C and C on A. With one
    // style, (0 + 1) % 1 is 0 and it is based on itself.
    for (qsizetype i = 0; i < boucle.size(); ++i)
        baserSur(styles, boucle[i], boucle[(i + 1) % boucle.size()]);
    QStringList noms;
    for (const QByteArray &id : boucle)
        noms << QString::fromUtf8(id);
    return {p.octets(), QStringLiteral("styles fondés l’un sur l’autre en boucle : %1").arg(noms.join(QStringLiteral(" → ")))};
}

Mutant numerotationCyclique(Paquet p, QRandomGenerator &g)
{
    // A list style whose numbering links back to itself, a list whose definition is missing,
    // and a level counting from an absurd start with a label of every level.
    const QByteArray niveau = "<w:lvl w:ilvl=\"0\"><w:start w:val=\"-2147483648\"/><w:numFmt w:val=\"decimal\"/>"
                              "<w:lvlText w:val=\"%1.%2.%3.%4.%5.%6.%7.%8.%9.\"/><w:lvlRestart w:val=\"0\"/></w:lvl>"
                              "<w:lvl w:ilvl=\"9999\"><w:start w:val=\"99999999\"/><w:numFmt w:val=\"upperRoman\"/>"
                              "<w:lvlText w:val=\"%1%1%1%1%1%1%1%1\"/></w:lvl>";
    // Two loops run through the styles added below. Number 1 leads to definition 1, whose link
    // names ListeBoucle, and that style points back to number 1; number 2 does the same through
    // definition 3 and ListeBoucle2. Number 3 asks for definition 77, which does not exist, and
    // number 4 reaches the extreme levels of definition 2 directly.
    const QByteArray numerotation =
        "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n"
        "<w:numbering xmlns:w=\"http://schemas.openxmlformats.org/wordprocessingml/2006/main\">"
        "<w:abstractNum w:abstractNumId=\"1\"><w:numStyleLink w:val=\"ListeBoucle\"/></w:abstractNum>"
        "<w:abstractNum w:abstractNumId=\"2\"><w:styleLink w:val=\"ListeBoucle\"/>" + niveau + "</w:abstractNum>"
        "<w:abstractNum w:abstractNumId=\"3\"><w:numStyleLink w:val=\"ListeBoucle2\"/></w:abstractNum>"
        "<w:num w:numId=\"1\"><w:abstractNumId w:val=\"1\"/></w:num>"
        "<w:num w:numId=\"2\"><w:abstractNumId w:val=\"3\"/><w:lvlOverride w:ilvl=\"0\"><w:startOverride w:val=\"2147483647\"/></w:lvlOverride></w:num>"
        "<w:num w:numId=\"3\"><w:abstractNumId w:val=\"77\"/></w:num>"
        "<w:num w:numId=\"4\"><w:abstractNumId w:val=\"2\"/></w:num>"
        "</w:numbering>";
    p.ou(QStringLiteral("word/numbering.xml")) = numerotation;
    QByteArray &styles = p.ou(QStringLiteral("word/styles.xml"));
    const QByteArray listes = "<w:style w:type=\"numbering\" w:styleId=\"ListeBoucle\"><w:name w:val=\"ListeBoucle\"/>"
                              "<w:pPr><w:numPr><w:numId w:val=\"1\"/></w:numPr></w:pPr></w:style>"
                              "<w:style w:type=\"numbering\" w:styleId=\"ListeBoucle2\"><w:name w:val=\"ListeBoucle2\"/>"
                              "<w:pPr><w:numPr><w:numId w:val=\"2\"/></w:numPr></w:pPr></w:style>";
    // The styles are finished before the next call of ou, which may add a part and move the list
    // this reference points into.
    ajouterStyles(styles, listes);
    // Paragraphs of the body in those lists.
    QByteArray &x = p.ou(QStringLiteral("word/document.xml"));
    const QList<qsizetype> pPr = debutsElements(x, "w:pPr", 400);
    const QList<qsizetype> paragraphes = debutsElements(x, "w:p", 400);
    const QList<qsizetype> &ou = pPr.isEmpty() ? paragraphes : pPr;
    int mis = 0;
    // From the last position to the first, because each insertion moves everything after it and
    // would make the later positions wrong.
    for (qsizetype k = ou.size() - 1; k >= 0; --k) {
        const qsizetype finTag = x.indexOf('>', ou[k]);
        if (finTag < 0 || x.at(finTag - 1) == '/')
            continue;
        const QByteArray numPr = "<w:numPr><w:ilvl w:val=\"" + QByteArray::number(g.bounded(2) ? 0 : 9999)
                                 + "\"/><w:numId w:val=\"" + QByteArray::number(1 + g.bounded(4)) + "\"/></w:numPr>";
        x.insert(finTag + 1, pPr.isEmpty() ? "<w:pPr>" + numPr + "</w:pPr>" : numPr);
        ++mis;
    }
    return {p.octets(), QStringLiteral("listes qui renvoient l’une à l’autre en boucle (%1 paragraphes)").arg(mis)};
}

Mutant relationsCassees(Paquet p, QRandomGenerator &g)
{
    QStringList rels;
    for (const QString &n : p.nomsXml())
        if (n.endsWith(QLatin1String(".rels")))
            rels << n;
    if (rels.isEmpty())
        return partieTronquee(p, g);
    const QString nom = rels.contains(QStringLiteral("word/_rels/document.xml.rels")) && g.bounded(2) == 0
                            ? QStringLiteral("word/_rels/document.xml.rels")
                            : tirer(g, rels);
    QByteArray &x = p.ou(nom);
    const QList<qsizetype> debuts = debutsElements(x, "Relationship");
    if (debuts.isEmpty())
        return partieTronquee(p, g);
    // The targets climb above the package root, name a file or a share outside the package, name a
    // part that is absent or of the wrong kind, or are empty.
    static const char *const cibles[] = {"../../../../../../etc/passwd", "/etc/passwd", "media/absente.png",
                                         "document.xml", "../word/document.xml", "styles.xml", "",
                                         "file:///etc/passwd", "\\\\serveur\\partage\\image.png",
                                         "media/../../../[Content_Types].xml"};
    QStringList faits;
    const int n = 1 + int(g.bounded(3));
    for (int i = 0; i < n; ++i) {
        // Searched again for each change, since the one before may have moved or removed
        // relationships. When none is left the loop ends early, with fewer changes than drawn.
        const QList<qsizetype> ici = debutsElements(x, "Relationship");
        if (ici.isEmpty())
            break;
        const Element e = elementA(x, tirer(g, ici));
        if (e.debut < 0)
            break;
        QByteArray r = x.mid(e.debut, e.fin - e.debut);
        switch (g.bounded(4)) {
        case 0: { // another target
            const qsizetype t = r.indexOf("Target=\"");
            const QByteArray cible = cibles[g.bounded(quint32(std::size(cibles)))];
            if (t >= 0)
                r.replace(t + 8, r.indexOf('"', t + 8) - t - 8, cible);
            // A file address is a location outside the package, so it is marked external unless a
            // mode is there already.
            if (cible.startsWith("file:") && !r.contains("TargetMode"))
                r.insert(r.indexOf("Target="), "TargetMode=\"External\" ");
            faits << QStringLiteral("cible « %1 »").arg(QString::fromLatin1(cible));
            x.replace(e.debut, e.fin - e.debut, r);
            break;
        }
        case 1: // gone
            x.remove(e.debut, e.fin - e.debut);
            faits << QStringLiteral("relation retirée");
            break;
        case 2: // repeated, same id
            x.insert(e.fin, r.repeated(1 + hasard(g, 1000)));
            faits << QStringLiteral("relation répétée");
            break;
        default: { // an internal target said external, an external one said internal
            // 12 is the length of the text searched for, so the removal runs through the closing
            // quote. A missing mode means internal, which is why removing it makes the target
            // internal.
            const qsizetype mode = r.indexOf("TargetMode=\"");
            if (mode < 0) {
                r.insert(r.indexOf("Target="), "TargetMode=\"External\" ");
                faits << QStringLiteral("cible interne dite externe");
            } else {
                r.remove(mode, r.indexOf('"', mode + 12) + 1 - mode);
                faits << QStringLiteral("cible externe dite interne");
            }
            x.replace(e.debut, e.fin - e.debut, r);
            break;
        }
        }
    }
    return {p.octets(), QStringLiteral("relations cassées dans %1 : %2").arg(nom, faits.join(QStringLiteral(", ")))};
}

Mutant paquetTronque(const QByteArray &octets, QRandomGenerator &g)
{
    // The cut is in the packed bytes, at 0 to size - 1. A zip archive has its central directory at
    // the end, so even a short cut damages the records a reader starts from.
    const qsizetype garde = hasard(g, octets.size());
    return {octets.left(garde), QStringLiteral("paquet tronqué à %1 octets sur %2").arg(garde).arg(octets.size())};
}

} // namespace

Mutant muter(const QByteArray &paquet, QRandomGenerator &g)
{
    return muter(paquet, Genre(g.bounded(NombreGenres)), g);
}

Mutant muter(const QByteArray &paquet, Genre genre, QRandomGenerator &g)
{
    // Tested before unpacking, because this kind works on the bytes as they are and does not need
    // an archive that opens.
    if (genre == Genre::PaquetTronque)
        return paquetTronque(paquet, g);
    std::optional<Paquet> p = ouvrir(paquet);
    // On bytes that cannot be opened, each remaining kind turns into the same flipping of 1 to 16
    // bytes.
    if (!p) {
        // No archive: its bytes themselves.
        QByteArray x = paquet;
        for (int i = 0, n = 1 + int(g.bounded(16)); i < n && !x.isEmpty(); ++i)
            x[hasard(g, x.size())] ^= char(1 + g.bounded(255));
        return {x, QStringLiteral("octets basculés dans le fichier")};
    }
    switch (genre) {
    case Genre::OctetsBascules: return octetsBascules(*p, g);
    case Genre::PartieTronquee: return partieTronquee(*p, g);
    case Genre::ElementsDupliques: return elementsDupliques(*p, g);
    case Genre::AttributEnorme: return attributEnorme(*p, g);
    case Genre::ImbricationProfonde: return imbricationProfonde(*p, g);
    case Genre::StylesCycliques: return stylesCycliques(*p, g);
    case Genre::NumerotationCyclique: return numerotationCyclique(*p, g);
    case Genre::RelationsCassees: return relationsCassees(*p, g);
    case Genre::PaquetTronque: break;
    }
    return paquetTronque(paquet, g);
}

// ---- Hostile by construction ------------------------------------------------------------------

namespace {

const QByteArray EspacesNoms =
    "xmlns:w=\"http://schemas.openxmlformats.org/wordprocessingml/2006/main\" "
    "xmlns:r=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships\" "
    "xmlns:wp=\"http://schemas.openxmlformats.org/drawingml/2006/wordprocessingDrawing\" "
    "xmlns:a=\"http://schemas.openxmlformats.org/drawingml/2006/main\" "
    "xmlns:pic=\"http://schemas.openxmlformats.org/drawingml/2006/picture\"";

// The text goes in without escaping, so it can carry references such as the null character used in
// hostiles; a caller with plain text must avoid the characters XML reserves. xml:space keeps
// spaces at either end.
QByteArray paragraphe(const QByteArray &texte)
{
    return "<w:p><w:r><w:t xml:space=\"preserve\">" + texte + "</w:t></w:r></w:p>";
}

// A package of a main document whose body is `corps`, with the other parts given.
QByteArray paquetDe(const QByteArray &corps, const QList<QPair<QString, QByteArray>> &autres = {},
                    const QByteArray &relations = QByteArray())
{
    Paquet p;
    p.parties.append({QStringLiteral("[Content_Types].xml"),
                      "<?xml version=\"1.0\" encoding=\"UTF-8\"?><Types xmlns=\"http://schemas.openxmlformats.org/package/2006/content-types\">"
                      "<Default Extension=\"rels\" ContentType=\"application/vnd.openxmlformats-package.relationships+xml\"/>"
                      "<Default Extension=\"xml\" ContentType=\"application/xml\"/><Default Extension=\"png\" ContentType=\"image/png\"/>"
                      "<Override PartName=\"/word/document.xml\" ContentType=\"application/vnd.openxmlformats-officedocument.wordprocessingml.document.main+xml\"/></Types>"});
    p.parties.append({QStringLiteral("_rels/.rels"),
                      "<?xml version=\"1.0\" encoding=\"UTF-8\"?><Relationships xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\">"
                      "<Relationship Id=\"rId1\" Type=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships/officeDocument\" Target=\"word/document.xml\"/></Relationships>"});
    p.parties.append({QStringLiteral("word/document.xml"),
                      "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n<w:document " + EspacesNoms + "><w:body>" + corps
                          + "</w:body></w:document>"});
    if (!relations.isEmpty())
        p.parties.append({QStringLiteral("word/_rels/document.xml.rels"),
                          "<?xml version=\"1.0\" encoding=\"UTF-8\"?><Relationships xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\">"
                              + relations + "</Relationships>"});
    p.parties += autres;
    return p.octets();
}

// A PNG whose header claims `largeur` × `hauteur` pixels, holding almost nothing.
QByteArray pngMenteur(quint32 largeur, quint32 hauteur)
{
    QImage petite(1, 1, QImage::Format_RGB32);
    petite.fill(Qt::red);
    QByteArray png;
    QBuffer tampon(&png);
    tampon.open(QIODevice::WriteOnly);
    petite.save(&tampon, "PNG");
    // IHDR's width and height, big-endian, at bytes 16 and 20 (its checksum is left wrong).
    for (int k = 0; k < 4; ++k) {
        // The offsets are 8 bytes of signature, 4 of chunk length and 4 of chunk type, which makes
        // 16. The highest byte goes first: 40000 is 0x9C40 and becomes 00 00 9C 40.
        png[16 + k] = char((largeur >> (24 - 8 * k)) & 0xff);
        png[20 + k] = char((hauteur >> (24 - 8 * k)) & 0xff);
    }
    return png;
}

QByteArray imageEnLigne(const QByteArray &id, qint64 cx, qint64 cy)
{
    // Sizes are in English Metric Units, 914,400 to the inch: 5486400 is 6 inches. The same size
    // is written for the frame and for the picture in it.
    const QByteArray x = QByteArray::number(cx), y = QByteArray::number(cy);
    return "<w:r><w:drawing><wp:inline><wp:extent cx=\"" + x + "\" cy=\"" + y + "\"/><wp:docPr id=\"1\" name=\"i\"/>"
           "<a:graphic><a:graphicData uri=\"http://schemas.openxmlformats.org/drawingml/2006/picture\"><pic:pic>"
           "<pic:blipFill><a:blip r:embed=\"" + id + "\"/></pic:blipFill><pic:spPr><a:xfrm><a:off x=\"0\" y=\"0\"/>"
           "<a:ext cx=\"" + x + "\" cy=\"" + y + "\"/></a:xfrm></pic:spPr></pic:pic></a:graphicData></a:graphic>"
           "</wp:inline></w:drawing></w:r>";
}

} // namespace

QByteArray sectionsAvecEnTetes(int n)
{
    QByteArray corps, relations;
    QList<QPair<QString, QByteArray>> parties;
    for (int i = 0; i < n; ++i) {
        const QByteArray k = QByteArray::number(i);
        parties.append({QStringLiteral("word/header%1.xml").arg(i), "<w:hdr " + EspacesNoms + ">" + paragraphe("En-tête " + k) + "</w:hdr>"});
        parties.append({QStringLiteral("word/footer%1.xml").arg(i), "<w:ftr " + EspacesNoms + ">" + paragraphe("Pied " + k) + "</w:ftr>"});
        relations += "<Relationship Id=\"h" + k + "\" Type=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships/header\" "
                     "Target=\"header" + k + ".xml\"/><Relationship Id=\"f" + k
                     + "\" Type=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships/footer\" Target=\"footer" + k + ".xml\"/>";
        const QByteArray sect = "<w:sectPr><w:headerReference w:type=\"default\" r:id=\"h" + k
                                + "\"/><w:footerReference w:type=\"default\" r:id=\"f" + k
                                + "\"/><w:pgSz w:w=\"11906\" w:h=\"16838\"/><w:pgMar w:top=\"1440\" w:right=\"1440\" "
                                  "w:bottom=\"1440\" w:left=\"1440\" w:header=\"720\" w:footer=\"720\" w:gutter=\"0\"/></w:sectPr>";
        // WordprocessingML keeps the properties of a section in its last paragraph, except for the
        // final section, whose properties close the body. With n = 3, sections 0 and 1 are written
        // in a w:pPr and section 2 at the end.
        corps += i + 1 < n ? "<w:p><w:pPr>" + sect + "</w:pPr><w:r><w:t>Section " + k + "</w:t></w:r></w:p>"
                           : paragraphe("Section " + k) + sect;
    }
    return paquetDe(corps, parties, relations);
}

QByteArray stylesEnChaine(int n, bool boucle)
{
    QByteArray styles, corps;
    // Style i is based on style i + 1. In a loop the last one goes back to S0; in a chain it names
    // S followed by n, which is not defined, and the climb ends there.
    for (int i = 0; i < n; ++i)
        styles += "<w:style w:type=\"paragraph\" w:styleId=\"S" + QByteArray::number(i) + "\"><w:basedOn w:val=\"S"
                  + QByteArray::number(boucle ? (i + 1) % n : i + 1) + "\"/><w:rPr><w:sz w:val=\""
                  + QByteArray::number(8 + i % 60) + "\"/></w:rPr></w:style>";
    // In a chain all 100 paragraphs use S0, which has the longest climb. In a loop of 50,000 they
    // are spread by 50,000 / 100 = 500 styles: S0, S500, up to S49500.
    for (int k = 0; k < 100; ++k)
        corps += "<w:p><w:pPr><w:pStyle w:val=\"S" + QByteArray::number(boucle ? k * (n / 100) : 0) + "\"/></w:pPr><w:r><w:t>"
                 + (boucle ? "boucle" : "profond") + "</w:t></w:r></w:p>";
    return paquetDe(corps, {{QStringLiteral("word/styles.xml"), partieStyles(styles)}});
}

QByteArray passagesAlternes(int n)
{
    // Bold and plain alternate so that no two neighbouring runs have the same format. n / 2 pairs
    // are made, so an odd n gives one run less.
    return paquetDe("<w:p>" + QByteArray("<w:r><w:rPr><w:b/></w:rPr><w:t xml:space=\"preserve\">a </w:t></w:r>"
                                         "<w:r><w:t xml:space=\"preserve\">b </w:t></w:r>").repeated(n / 2) + "</w:p>");
}

QList<Hostile> hostiles()
{
    QList<Hostile> r;
    // Fills in only the name and the bytes, so the other members of Hostile keep their defaults;
    // packages with bounds of their own are appended directly further down.
    const auto ajouter = [&r](const char *nom, QByteArray octets) { r.append({QString::fromUtf8(nom), std::move(octets)}); };

    ajouter("mot-de-150000-caracteres", paquetDe(paragraphe(QByteArray("abcdefghij").repeated(15000))));
    ajouter("page-de-hauteur-nulle",
            paquetDe(paragraphe("Un texte de paragraphe assez long pour aller à la ligne plusieurs fois sur une page. ").repeated(200)
                     + "<w:sectPr><w:pgSz w:w=\"12240\" w:h=\"0\"/><w:pgMar w:top=\"1440\" w:right=\"1440\" w:bottom=\"1440\" w:left=\"1440\"/></w:sectPr>"));
    // The left and right margins take 60,000 of a page 12,240 wide, which leaves -47,760 for the
    // text before it is even split in three columns.
    ajouter("marges-plus-larges-que-la-page",
            paquetDe(paragraphe("Texte. ").repeated(100)
                     + "<w:sectPr><w:pgSz w:w=\"12240\" w:h=\"15840\"/><w:pgMar w:top=\"30000\" w:right=\"30000\" w:bottom=\"30000\" w:left=\"30000\"/>"
                       "<w:cols w:num=\"3\" w:space=\"30000\"/></w:sectPr>"));
    // The header claims 40,000 × 40,000 = 1.6 billion pixels, so a reader that sets memory aside
    // by the header would ask for gigabytes; the frame is an ordinary 6 inches.
    ajouter("image-d-un-milliard-de-pixels",
            paquetDe("<w:p>" + imageEnLigne("rId1", 5486400, 5486400) + "</w:p>",
                     {{QStringLiteral("word/media/image1.png"), pngMenteur(40000, 40000)}},
                     "<Relationship Id=\"rId1\" Type=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships/image\" Target=\"media/image1.png\"/>"));
    ajouter("image-demesuree",
            paquetDe("<w:p>" + imageEnLigne("rId1", 9000000000000LL, 9000000000000LL) + "</w:p>",
                     {{QStringLiteral("word/media/image1.png"), pngMenteur(1, 1)}},
                     "<Relationship Id=\"rId1\" Type=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships/image\" Target=\"media/image1.png\"/>"));
    ajouter("100000-paragraphes-vides", paquetDe(QByteArray("<w:p/>").repeated(100000)));
    ajouter("200000-paragraphes-courts", paquetDe(paragraphe("a").repeated(200000)));
    ajouter("tableaux-imbriques-2000-fois",
            paquetDe(QByteArray("<w:tbl><w:tr><w:tc>").repeated(2000) + paragraphe("fond") + QByteArray("</w:tc></w:tr></w:tbl>").repeated(2000)
                     + "<w:p/>"));
    // Nested past anything the reader takes (refused), and just short of that (read, each block
    // freed once read).
    ajouter("tableaux-imbriques-100000-fois",
            paquetDe(QByteArray("<w:tbl><w:tr><w:tc>").repeated(100000) + paragraphe("fond")
                     + QByteArray("</w:tc></w:tr></w:tbl>").repeated(100000) + "<w:p/>"));
    ajouter("un-million-d-elements-imbriques",
            paquetDe(QByteArray("<w:customXml>").repeated(1000000) + paragraphe("fond") + QByteArray("</w:customXml>").repeated(1000000)
                     + "<w:p/>"));
    ajouter("tableaux-imbriques-9000-fois",
            paquetDe(QByteArray("<w:tbl><w:tr><w:tc>").repeated(9000) + paragraphe("fond")
                     + QByteArray("</w:tc></w:tr></w:tbl>").repeated(9000) + "<w:p/>"));
    // A cell deep in nested tables holding eight thousand tables, some nested past what pages
    // show: one row over hundreds of sheets. And twenty thousand past the walks' depth.
    {
        // Wraps the content in n tables of one cell. With 30 levels around 8,000 stacks of 5, the
        // deepest paragraph is in 35 tables and the package has 30 + 40,000 of them.
        const auto imbriques = [](int n, const QByteArray &dedans) {
            return QByteArray("<w:tbl><w:tr><w:tc>").repeated(n) + dedans + QByteArray("</w:tc></w:tr></w:tbl>").repeated(n);
        };
        ajouter("8000-tableaux-dans-une-cellule-profonde",
                paquetDe(imbriques(30, (imbriques(5, paragraphe("fond")) + "<w:p/>").repeated(8000)) + "<w:p/>"));
        ajouter("20000-tableaux-au-dela-de-la-profondeur-lue",
                paquetDe(imbriques(100, (imbriques(20, paragraphe("fond")) + "<w:p/>").repeated(20000)) + "<w:p/>"));
    }
    // A row of forty thousand cells on a one-column grid (each cell past the grid joins the
    // first): one cell over more sheets than a document may have, its table never ended.
    ajouter("40000-cases-sur-une-colonne",
            paquetDe("<w:tbl><w:tblGrid><w:gridCol w:w=\"9000\"/></w:tblGrid><w:tr>"
                     + QByteArray("<w:tc><w:p><w:pPr><w:spacing w:before=\"9000\"/></w:pPr><w:r><w:t>case</w:t></w:r></w:p></w:tc>")
                           .repeated(40000)
                     + "</w:tr></w:tbl><w:p/>"));
    // Two hundred thousand calls of notes by marks of their own in one run, none followed by its
    // mark: each looks for its mark no further than the next call.
    ajouter("200000-appels-a-marque-propre-sans-marque",
            paquetDe("<w:p><w:r>" + QByteArray("<w:footnoteReference w:customMarkFollows=\"1\" w:id=\"1\"/>").repeated(200000)
                     + "</w:r></w:p>"));
    ajouter("tableau-de-5000-colonnes",
            paquetDe("<w:tbl><w:tr>" + ("<w:tc>" + paragraphe("c") + "</w:tc>").repeated(5000) + "</w:tr></w:tbl><w:p/>"));
    {
        QByteArray notes, appels;
        for (int i = 1; i <= 5000; ++i) {
            notes += "<w:footnote w:id=\"" + QByteArray::number(i) + "\">" + paragraphe("Note " + QByteArray::number(i)) + "</w:footnote>";
            appels += "<w:r><w:footnoteReference w:id=\"" + QByteArray::number(i) + "\"/></w:r>";
        }
        ajouter("5000-notes-sur-une-ligne",
                paquetDe("<w:p><w:r><w:t>appels</w:t></w:r>" + appels + "</w:p>",
                         {{QStringLiteral("word/footnotes.xml"),
                           "<w:footnotes " + EspacesNoms + ">" + notes + "</w:footnotes>"}}));
    }
    // Styles based on each other: a chain of 40 000 under 100 paragraphs in its deepest, and a
    // loop of 50 000 with 100 paragraphs each in one of them. Every lookup of a style's chain,
    // read or saved, climbs it once, and no further than a chain goes.
    ajouter("chaine-de-40000-styles", stylesEnChaine(40000, false));
    ajouter("boucle-de-50000-styles", stylesEnChaine(50000, true));
    // A reference to the null character in a text, which no XML document may hold: refused,
    // never read up to it alone.
    ajouter("caractere-nul-dans-le-texte", paquetDe(paragraphe("avant&#0;apres")));
    ajouter("100000-passages-en-gras-alterne", passagesAlternes(100000));
    ajouter("20000-tabulations-dans-un-paragraphe",
            paquetDe("<w:p>" + QByteArray("<w:r><w:t>•</w:t><w:tab/></w:r>").repeated(20000) + "</w:p>"));
    // 10,000 stops at one position and 2,000 tabs: a walk over all the stops for each tab would
    // take 20 million steps.
    ajouter("10000-taquets",
            paquetDe("<w:p><w:pPr><w:tabs>" + QByteArray("<w:tab w:val=\"left\" w:pos=\"1\"/>").repeated(10000) + "</w:tabs></w:pPr>"
                     + QByteArray("<w:r><w:tab/><w:t>x</w:t></w:r>").repeated(2000) + "</w:p>"));
    // Sections, each with its header and footer of its own: read and laid out in work that grows
    // with their number.
    ajouter("2000-sections-chacune-ses-en-tetes", sectionsAvecEnTetes(2000));
    // The large constructs of real documents.
    {
        const auto cellule = [](const QByteArray &texte) {
            return "<w:tc><w:tcPr><w:tcW w:w=\"3000\" w:type=\"dxa\"/></w:tcPr>" + paragraphe(texte) + "</w:tc>";
        };
        QByteArray tableau = "<w:tbl><w:tblPr><w:tblW w:w=\"0\" w:type=\"auto\"/></w:tblPr><w:tblGrid><w:gridCol w:w=\"3000\"/>"
                             "<w:gridCol w:w=\"3000\"/><w:gridCol w:w=\"3000\"/></w:tblGrid><w:tr><w:trPr><w:tblHeader/></w:trPr>"
                             + cellule("Numéro") + cellule("Article") + cellule("Montant") + "</w:tr>";
        for (int i = 1; i <= 20000; ++i) {
            const QByteArray n = QByteArray::number(i);
            tableau += "<w:tr>" + cellule(n) + cellule("Article " + n) + cellule(QByteArray::number(i % 977) + ",50") + "</w:tr>";
        }
        r.append({QStringLiteral("tableau-de-20000-lignes"), paquetDe(tableau + "</w:tbl><w:p/>")});
        // 30 MiB of short paragraphs (a package of about 90 KB): read, and its first 10,000
        // sheets (the sheet count's bound) laid out, saved, read again and exported within
        // bounds of their own: a minute to open, 1.25 GiB, ten minutes in all.
        const QByteArray court = paragraphe("a");
        // The paragraph is 55 bytes, so 31,457,280 / 55 gives 571,950 of them. The numbers after
        // the package are the bounds named above: 60,000 ms, 1,280 × 1,024 KiB and 600,000 ms.
        r.append({QStringLiteral("corps-de-30-mio"), paquetDe(court.repeated((30 << 20) / court.size())), 60000,
                  qint64(1280) * 1024, 600000, true});
        // One paragraph of 10 MiB of words (some 2,500 sheets): laid out, painted and exported
        // in time linear in its length (placed again from its first line for each sheet added,
        // it took minutes).
        QByteArray mots;
        for (int i = 0; mots.size() < (10 << 20); ++i)
            mots += QByteArray("mot") + QByteArray::number(i % 997) + ' ';
        r.append({QStringLiteral("paragraphe-de-10-mio"), paquetDe(paragraphe(mots)), 0, 0, 0, true});
        const QByteArray lignes = "<w:p><w:r><w:t>Ligne 1</w:t></w:r><w:r><w:br/><w:t>Ligne 2</w:t></w:r></w:p>"
                                  "<w:p><w:r><w:t>Ligne 3</w:t></w:r></w:p><w:p><w:r><w:t>Ligne 4</w:t></w:r></w:p>"
                                  "<w:p><w:r><w:t>Ligne 5</w:t></w:r></w:p>";
        // The header starts 720 from the top of the page and the body at 1440, in twentieths of a
        // point. That leaves 36 points, too little for five lines of ten points, so the body has
        // to start lower.
        r.append({QStringLiteral("en-tete-de-5-lignes"),
                  paquetDe(paragraphe("Texte du corps, qui commence sous l’en-tête. ").repeated(400)
                               + "<w:sectPr><w:headerReference w:type=\"default\" r:id=\"rIdE\"/><w:pgSz w:w=\"11906\" w:h=\"16838\"/>"
                                 "<w:pgMar w:top=\"1440\" w:right=\"1440\" w:bottom=\"1440\" w:left=\"1440\" w:header=\"720\" "
                                 "w:footer=\"720\" w:gutter=\"0\"/></w:sectPr>",
                           {{QStringLiteral("word/header1.xml"), "<w:hdr " + EspacesNoms + ">" + lignes + "</w:hdr>"}},
                           "<Relationship Id=\"rIdE\" Type=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships/header\" Target=\"header1.xml\"/>"),
                  });
    }
    // w:sz counts half points: 1 is half a point and 999999 is 499,999.5 points.
    ajouter("texte-tres-petit-et-tres-grand",
            paquetDe("<w:p><w:r><w:rPr><w:sz w:val=\"1\"/></w:rPr><w:t>minuscule</w:t></w:r>"
                     "<w:r><w:rPr><w:sz w:val=\"999999\"/></w:rPr><w:t>immense</w:t></w:r></w:p>"));
    return r;
}

} // namespace Mutants
