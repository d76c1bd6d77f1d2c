/*
 * Joins several PDF files into one by scanning their bytes and copying their objects under new
 * numbers. joindre first reads each part's cross-reference table, catalogue and page tree root and
 * gives every kept object its new number, so that a reference can be rewritten before its target
 * is written. It then writes the objects part by part, noting where each one starts, and closes
 * with a new page tree root over the parts' own, a table and a trailer. A part it cannot follow
 * makes the whole joining fail, possibly after bytes have reached the destination.
 */
#include "app/layout/SortieJonction.h"

#include <QBuffer>
#include <QByteArrayView>
#include <algorithm>
#include <functional>
#include <optional>
#include <vector>
#include <utility>

namespace {

bool blanc(char c) { return c == ' ' || c == '\n' || c == '\r' || c == '\t' || c == '\f' || c == '\0'; }

bool delimiteur(char c)
{
    switch (c) {
    case '(': case ')': case '<': case '>': case '[': case ']': case '{': case '}': case '/': case '%': return true;
    default: return false;
    }
}

void sauterBlancs(const QByteArray &b, qsizetype &i)
{
    while (i < b.size() && blanc(b[i]))
        ++i;
}

bool commencePar(const QByteArray &b, qsizetype i, QByteArrayView mot)
{
    return i >= 0 && i <= b.size() && QByteArrayView(b).sliced(i).startsWith(mot);
}

// A word that ends at i (a blank, a delimiter or the end follows).
bool finDeMot(const QByteArray &b, qsizetype i) { return i >= b.size() || blanc(b[i]) || delimiteur(b[i]); }

// An unsigned decimal number at i; i moves past it.
std::optional<qint64> entier(const QByteArray &b, qsizetype &i)
{
    qsizetype j = i;
    qint64 v = 0;
    while (j < b.size() && b[j] >= '0' && b[j] <= '9') {
        v = v * 10 + (b[j] - '0');
        // The bound of 2^40 is checked after every digit, so v * 10 cannot overflow 64 bits
        // however long the run of digits is.
        if (v > (qint64(1) << 40))
            return std::nullopt;
        ++j;
    }
    if (j == i)
        return std::nullopt;
    i = j;
    return v;
}

// "N 0 R" at i (generation 0 only): N, and i past the R.
std::optional<int> reference(const QByteArray &b, qsizetype &i)
{
    // In "[5 12 0 R]" a scan from 5 reads 5 and 12, then meets 0 where R should be, and fails
    // without moving i; from 12 it succeeds. Working on j is what leaves i in place.
    qsizetype j = i;
    const auto n = entier(b, j);
    if (!n || !blanc(j < b.size() ? b[j] : 'x'))
        return std::nullopt;
    sauterBlancs(b, j);
    const auto g = entier(b, j);
    if (!g || j >= b.size() || !blanc(b[j]))
        return std::nullopt;
    sauterBlancs(b, j);
    if (j >= b.size() || b[j] != 'R' || !finDeMot(b, j + 1) || *g != 0 || *n > 10'000'000)
        return std::nullopt;
    i = j + 1;
    return int(*n);
}

// The reference following key in a dictionary's text ("/Root 1 0 R").
std::optional<int> referenceDe(const QByteArray &texte, QByteArrayView cle)
{
    for (qsizetype i = texte.indexOf(cle); i >= 0; i = texte.indexOf(cle, i + 1)) {
        qsizetype j = i + cle.size();
        // A longer name that begins with the key (/Length1 for /Length) is passed over, and so is
        // the key with another name directly behind it.
        if (!finDeMot(texte, j) || (j < texte.size() && texte[j] == '/'))
            continue;
        sauterBlancs(texte, j);
        // The first whole key decides: when its value is no reference, the result is empty and
        // later keys are not tried. lireObjet uses this to tell a direct /Length from an indirect
        // one.
        return reference(texte, j);
    }
    return std::nullopt;
}

std::optional<qint64> entierDe(const QByteArray &texte, QByteArrayView cle)
{
    const qsizetype i = texte.indexOf(cle);
    if (i < 0)
        return std::nullopt;
    qsizetype j = i + cle.size();
    sauterBlancs(texte, j);
    return entier(texte, j);
}

// One file to join, as lireTable and joindre fill it in. Object numbers index both vectors, and 0
// stands for none in catalogue, info and nouveau, since object 0 is never in use in a PDF.
struct Partie {
    const QByteArray *octets = nullptr;
    std::vector<qsizetype> positions;  // by object number; -1 for a free number
    int catalogue = 0, info = 0, racine = 0;
    qint64 pages = 0;
    std::vector<int> nouveau;  // the joined file's number of each object; 0: left out
};

// The cross-reference table and the trailer.
bool lireTable(Partie &p)
{
    const QByteArray &b = *p.octets;
    const qsizetype sx = b.lastIndexOf("startxref");
    if (sx < 0)
        return false;
    qsizetype i = sx + 9;
    sauterBlancs(b, i);
    const auto debut = entier(b, i);
    // Only a plain table is read: where the offset leads to anything but the word xref, as it does
    // with a cross-reference stream, the part is refused.
    if (!debut || *debut >= b.size() || !commencePar(b, *debut, "xref"))
        return false;
    i = *debut + 4;
    for (;;) {
        sauterBlancs(b, i);
        if (commencePar(b, i, "trailer"))
            break;
        const auto premier = entier(b, i);
        sauterBlancs(b, i);
        const auto nombre = entier(b, i);
        // Object numbers come from the file and size the vector below, so they are bounded before
        // anything is allocated.
        if (!premier || !nombre || *premier + *nombre > 10'000'000)
            return false;
        // A section "3 2" describes objects 3 and 4 and needs 5 slots; numbers no section mentions
        // stay at -1, like free ones.
        if (p.positions.size() < size_t(*premier + *nombre))
            p.positions.resize(size_t(*premier + *nombre), -1);
        for (qint64 k = 0; k < *nombre; ++k) {
            sauterBlancs(b, i);
            const auto position = entier(b, i);
            sauterBlancs(b, i);
            const auto generation = entier(b, i);
            sauterBlancs(b, i);
            if (!position || !generation || i >= b.size())
                return false;
            const char genre = b[i++];
            if (genre == 'n') {
                if (*generation != 0 || *position >= b.size())
                    return false;
                p.positions[size_t(*premier + k)] = qsizetype(*position);
            } else if (genre != 'f') {
                return false;
            }
        }
    }
    const QByteArray trailer = b.mid(i, sx - i);
    const auto catalogue = referenceDe(trailer, "/Root");
    if (!catalogue)
        return false;
    p.catalogue = *catalogue;
    p.info = referenceDe(trailer, "/Info").value_or(0);
    return true;
}

// Where object n's body starts (just past "n 0 obj"); -1 when it is not there.
qsizetype corps(const Partie &p, int n)
{
    if (n <= 0 || size_t(n) >= p.positions.size() || p.positions[size_t(n)] < 0)
        return -1;
    const QByteArray &b = *p.octets;
    qsizetype i = p.positions[size_t(n)];
    const auto numero = entier(b, i);
    sauterBlancs(b, i);
    const auto generation = entier(b, i);
    sauterBlancs(b, i);
    // The header is read again at the offset, so a table entry that points elsewhere gives -1
    // rather than another object's bytes. An empty optional differs from n and from 0, so a
    // missing number fails here too.
    if (numero != n || generation != 0 || !commencePar(b, i, "obj") || !finDeMot(b, i + 3))
        return -1;
    return i + 3;
}

// An object that is only a number (an indirect stream length).
std::optional<qint64> objetEntier(const Partie &p, int n)
{
    qsizetype i = corps(p, n);
    if (i < 0)
        return std::nullopt;
    sauterBlancs(*p.octets, i);
    const auto v = entier(*p.octets, i);
    sauterBlancs(*p.octets, i);
    // Requiring endobj right after the digits turns away a body that merely begins with a number,
    // such as 12.5 or 12 0 R.
    if (!v || !commencePar(*p.octets, i, "endobj"))
        return std::nullopt;
    return v;
}

// The text of object n up to its "endobj", copied into sortie with every reference renumbered
// by numero (0: a reference to an object left out, which fails). Strings, comments and stream
// bytes are copied as they are; a stream's length is read from its dictionary.
bool copierObjet(const Partie &p, int n, const std::function<int(int)> &numero, QByteArray &sortie)
{
    const QByteArray &b = *p.octets;
    qsizetype i = corps(p, n);
    if (i < 0)
        return false;
    qsizetype copie = i;  // start of what is still to be copied as it is
    QByteArrayView nom;   // the last name read, for the value that follows /Length
    qint64 longueur = -1;
    while (i < b.size()) {
        const char c = b[i];
        if (blanc(c)) {
            ++i;
        } else if (c == '%') {
            while (i < b.size() && b[i] != '\n' && b[i] != '\r')
                ++i;
        } else if (c == '(') {
            // Parentheses nest inside a string and a backslash hides the character after it:
            // "(a\)b(c))" closes only at its last parenthesis. Nothing in the string is taken for
            // a reference.
            int profondeur = 0;
            for (; i < b.size(); ++i) {
                if (b[i] == '\\')
                    ++i;
                else if (b[i] == '(')
                    ++profondeur;
                else if (b[i] == ')' && --profondeur == 0)
                    break;
            }
            if (i >= b.size())
                return false;
            ++i;
            nom = {};
        } else if (c == '<' || c == '>') {
            if (i + 1 < b.size() && b[i + 1] == c) {
                i += 2;
            } else if (c == '<') {
                const qsizetype fin = b.indexOf('>', i);
                if (fin < 0)
                    return false;
                i = fin + 1;
                nom = {};
            } else {
                return false;
            }
        } else if (c == '[' || c == ']' || c == '{' || c == '}' || c == ')') {
            ++i;
        } else if (c == '/') {
            const qsizetype debut = i++;
            while (!finDeMot(b, i))
                ++i;
            nom = QByteArrayView(b).sliced(debut, i - debut);
        } else {
            const qsizetype debut = i;
            while (!finDeMot(b, i))
                ++i;
            const QByteArrayView mot = QByteArrayView(b).sliced(debut, i - debut);
            qsizetype j = debut;
            if (const auto ref = reference(b, j)) {
                const int m = numero(*ref);
                if (m <= 0)
                    return false;
                if (nom == "/Length") {
                    const auto l = objetEntier(p, *ref);
                    if (!l)
                        return false;
                    longueur = *l;
                }
                // Bytes are copied lazily: everything since copie goes out unchanged, then the new
                // reference, and copying resumes just past the old R.
                sortie.append(b.constData() + copie, debut - copie);
                sortie.append(QByteArray::number(m) + " 0 R");
                i = copie = j;
            } else if (mot == "stream") {
                if (i < b.size() && b[i] == '\r')
                    ++i;
                // No /Length seen before the stream leaves longueur at -1, and a length beyond the
                // end of the file would step outside b; both fail.
                if (i >= b.size() || b[i] != '\n' || longueur < 0 || longueur > b.size() - i - 1)
                    return false;
                // The bytes are jumped over by length, not searched, since binary data may contain
                // anything, even endstream. copie stays behind, so they are copied with the next
                // piece.
                i += 1 + longueur;
                while (i < b.size() && blanc(b[i]))
                    ++i;
                if (!commencePar(b, i, "endstream"))
                    return false;
                i += 9;
                longueur = -1;
            } else if (mot == "endobj") {
                // The word endobj is not copied; joindre writes it after its own changes to the
                // object.
                sortie.append(b.constData() + copie, debut - copie);
                return true;
            } else if (nom == "/Length") {
                // The word must be digits to its end: 12 is a length, 12.5 is not, because entier
                // stops at the point and k falls short of i.
                qsizetype k = debut;
                if (const auto l = entier(b, k); l && k == i)
                    longueur = *l;
            }
            nom = {};
        }
    }
    return false;
}

// Object n's dictionary ("<<" to its matching ">>") and, when a stream follows it, the stream's
// bytes. Nothing for an object that is no dictionary or holds a string (not looked into).
struct Objet {
    QByteArray dictionnaire;
    // A view into the part's bytes, valid only as long as they are; empty when no stream follows
    // the dictionary.
    std::optional<QByteArrayView> flux;
};

std::optional<Objet> lireObjet(const Partie &p, int n)
{
    const QByteArray &b = *p.octets;
    qsizetype i = corps(p, n);
    if (i < 0)
        return std::nullopt;
    sauterBlancs(b, i);
    if (!commencePar(b, i, "<<"))
        return std::nullopt;
    const qsizetype debut = i;
    int profondeur = 0;
    while (i < b.size()) {
        if (commencePar(b, i, "<<")) {
            ++profondeur;
            i += 2;
        } else if (commencePar(b, i, ">>")) {
            i += 2;
            if (--profondeur == 0)
                break;
        } else if (b[i] == '(' || b[i] == '%') {
            // A string or comment could hold << or >> and upset the count, so such an object is
            // given up.
            return std::nullopt;
        } else {
            ++i;
        }
    }
    if (profondeur != 0)
        return std::nullopt;
    Objet o;
    o.dictionnaire = b.mid(debut, i - debut);
    sauterBlancs(b, i);
    if (!commencePar(b, i, "stream") || !finDeMot(b, i + 6))
        return o;
    i += 6;
    if (i < b.size() && b[i] == '\r')
        ++i;
    if (i >= b.size() || b[i] != '\n')
        return std::nullopt;
    ++i;
    std::optional<qint64> longueur;
    if (const auto ref = referenceDe(o.dictionnaire, "/Length"))
        longueur = objetEntier(p, *ref);
    else
        longueur = entierDe(o.dictionnaire, "/Length");
    if (!longueur || *longueur > b.size() - i)
        return std::nullopt;
    o.flux = QByteArrayView(b).sliced(i, *longueur);
    return o;
}

// The reference in an array following key ("/DescendantFonts [12 0 R]"), its first one.
std::optional<int> premiereReferenceDe(const QByteArray &texte, QByteArrayView cle)
{
    qsizetype i = texte.indexOf(cle);
    if (i < 0)
        return std::nullopt;
    i += cle.size();
    sauterBlancs(texte, i);
    if (i < texte.size() && texte[i] == '[')
        ++i;
    sauterBlancs(texte, i);
    return reference(texte, i);
}

// A subset tag made of a number: six capitals.
QByteArray etiquette(int n)
{
    // Base 26 with the lowest digit first: 0 gives AAAAAA and 27 gives BBAAAA. Numbers below 26^6
    // (308915776) all give different tags.
    QByteArray t(6, 'A');
    for (int i = 0; i < 6; ++i) {
        t[i] = char('A' + n % 26);
        n /= 26;
    }
    return t;
}

// Puts tag on the name that follows key in text (any tag it had goes).
void etiqueter(QByteArray &texte, qsizetype de, QByteArrayView cle, const QByteArray &tag)
{
    qsizetype i = texte.indexOf(cle, de);
    if (i < 0)
        return;
    i += cle.size();
    sauterBlancs(texte, i);
    if (i >= texte.size() || texte[i] != '/')
        return;
    ++i;
    qsizetype fin = i;
    while (!finDeMot(texte, fin))
        ++fin;
    qsizetype nom = i;
    // An old tag is replaced, not stacked: with BBAAAA, /ABCDEF+Serif becomes /BBAAAA+Serif, as
    // does plain /Serif, where nom stays at i and the replacement is a pure insertion.
    if (fin - i > 7 && texte[i + 6] == '+'
        && std::all_of(texte.constData() + i, texte.constData() + i + 6, [](char c) { return c >= 'A' && c <= 'Z'; }))
        nom = i + 7;
    texte.replace(i, nom - i, tag + '+');
}

// The joined file's number of the descriptor of an embedded font object of p, copied at de in
// sortie (its references renumbered already): the descriptor itself, a descendant font naming
// its descriptor, a composite font through its descendant. 0 for anything else.
int descripteurDePolice(const Partie &p, int n, const QByteArray &sortie, qsizetype de)
{
    const std::optional<Objet> o = lireObjet(p, n);
    if (!o || o->flux || !o->dictionnaire.contains("/Font"))
        return 0;
    // Numbers found in this copy are the joined file's already; those read from p.octets further
    // down are the part's own and go through nouveau.
    const QByteArray texte = sortie.sliced(de);
    // This must come before the test for /Type /Font, which a descriptor's text contains too.
    if (texte.contains("/Type /FontDescriptor"))
        return texte.contains("/FontFile") && p.nouveau[size_t(n)] > 0 ? p.nouveau[size_t(n)] : 0;
    if (!texte.contains("/Type /Font"))
        return 0;
    if (texte.contains("/Subtype /CIDFontType2") || texte.contains("/Subtype /CIDFontType0"))
        return referenceDe(texte, "/FontDescriptor").value_or(0);
    if (!texte.contains("/Subtype /Type0"))
        return 0;
    const qsizetype c = corps(p, n);
    const auto descendante = premiereReferenceDe(p.octets->mid(c, p.octets->indexOf("endobj", c) - c), "/DescendantFonts");
    const qsizetype d = descendante ? corps(p, *descendante) : -1;
    if (d < 0)
        return 0;
    const auto descripteur = referenceDe(p.octets->mid(d, p.octets->indexOf("endobj", d) - d), "/FontDescriptor");
    return descripteur && size_t(*descripteur) < p.nouveau.size() ? p.nouveau[size_t(*descripteur)] : 0;
}

}  // namespace

namespace JonctionPDF {

bool joindre(QList<QByteArray> parties, QIODevice &destination, const Remplacement &remplacer)
{
    if (parties.isEmpty())
        return false;
    std::vector<Partie> lues(size_t(parties.size()));
    int suivant = 1;
    qint64 pages = 0;
    // This loop writes nothing, so a part that fails in it leaves the destination untouched; a
    // failure in the copying loop further down can leave a partial file.
    for (size_t k = 0; k < lues.size(); ++k) {
        Partie &p = lues[k];
        p.octets = &std::as_const(parties)[qsizetype(k)];
        if (!lireTable(p))
            return false;
        const qsizetype c = corps(p, p.catalogue);
        if (c < 0)
            return false;
        const qsizetype finCatalogue = p.octets->indexOf("endobj", c);
        const auto racine = referenceDe(p.octets->mid(c, finCatalogue - c), "/Pages");
        const qsizetype r = racine ? corps(p, *racine) : -1;
        if (r < 0)
            return false;
        p.racine = *racine;
        const QByteArray arbre = p.octets->mid(r, p.octets->indexOf("endobj", r) - r);
        const auto compte = entierDe(arbre, "/Count");
        // A root that already has a /Parent is refused, because one is added to it when it is hung
        // under the new root.
        if (!arbre.contains("/Type /Pages") || arbre.contains("/Parent") || !compte)
            return false;
        p.pages = *compte;
        pages += *compte;
        p.nouveau.assign(p.positions.size(), 0);
        for (size_t n = 1; n < p.positions.size(); ++n) {
            // A file has one catalogue and one information dictionary: the first part's are kept.
            // An object of a later part that refers to a dropped one makes its copy fail.
            const bool ecarte = k > 0 && (int(n) == p.catalogue || int(n) == p.info);
            if (p.positions[n] >= 0 && !ecarte)
                p.nouveau[n] = suivant++;
        }
    }
    const int racine = suivant++;

    // The file goes to the device as it is made, an object at a time: it is never held whole.
    qint64 ecrits = 0;
    // ecrits counts from the first byte written here, not from the device's start, so the table's
    // offsets hold for a file begun at any position. A short write counts as a failure.
    const auto ecrire = [&](QByteArrayView octets) {
        if (destination.write(octets.data(), octets.size()) != octets.size())
            return false;
        ecrits += octets.size();
        return true;
    };
    std::vector<qint64> positions(size_t(suivant), 0);
    {
        const Partie &p = lues.front();
        qsizetype entete = p.octets->size();
        for (qsizetype position : p.positions)
            if (position >= 0)
                entete = std::min(entete, position);
        if (!ecrire(QByteArrayView(*p.octets).first(entete)))
            return false;
    }
    QByteArray objet;
    for (size_t k = 0; k < lues.size(); ++k) {
        const Partie &p = lues[k];
        const auto numero = [&p](int n) { return n > 0 && size_t(n) < p.nouveau.size() ? p.nouveau[size_t(n)] : 0; };
        // Only the catalogue is sent to the new root; the pages under p.racine keep naming it as
        // their parent through numero.
        const auto numeroCatalogue = [&](int n) { return n == p.racine ? racine : numero(n); };
        for (size_t n = 1; n < p.nouveau.size(); ++n) {
            const int m = p.nouveau[n];
            if (m == 0)
                continue;
            positions[size_t(m)] = ecrits;
            objet = QByteArray::number(m) + " 0 obj";
            const qsizetype debut = objet.size();
            bool remplace = false;
            if (remplacer) {
                const std::optional<Objet> o = lireObjet(p, int(n));
                if (o && o->flux && o->dictionnaire.contains("/Subtype /Image")) {
                    // An image can be exchanged whole by the caller; nothing in the returned text
                    // is renumbered, so a reference in it would reach the file as it is.
                    if (const std::optional<QByteArray> autre = remplacer(qsizetype(k), o->dictionnaire, *o->flux)) {
                        objet.append("\n" + *autre);
                        remplace = true;
                    }
                }
            }
            if (!remplace) {
                if (!copierObjet(p, int(n), int(n) == p.catalogue ? std::function<int(int)>(numeroCatalogue) : numero,
                                 objet))
                    return false;
                if (int(n) == p.racine) {
                    const qsizetype dico = objet.indexOf("<<", debut);
                    if (dico < 0)
                        return false;
                    // The part's root is now an inner node of the page tree, and such a node must
                    // name its parent.
                    objet.insert(dico + 2, "\n/Parent " + QByteArray::number(racine) + " 0 R");
                }
                if (const int descripteur = descripteurDePolice(p, int(n), objet, debut)) {
                    // Two parts can embed different subsets of one font under the same name. The
                    // descriptor's new number is unique in the joined file, so their tags differ.
                    const QByteArray tag = etiquette(descripteur);
                    etiqueter(objet, debut, "/BaseFont", tag);
                    etiqueter(objet, debut, "/FontName", tag);
                }
            }
            objet.append("endobj\n");
            if (!ecrire(objet))
                return false;
        }
        // Nothing reads this part's bytes any more.
        parties[qsizetype(k)] = QByteArray();
    }
    QByteArray fin;
    positions[size_t(racine)] = ecrits;
    fin.append(QByteArray::number(racine) + " 0 obj\n<<\n/Type /Pages\n/Kids [");
    for (const Partie &p : lues)
        fin.append(QByteArray::number(p.nouveau[size_t(p.racine)]) + " 0 R ");
    fin.append("]\n/Count " + QByteArray::number(pages) + "\n>>\nendobj\n");

    // fin still waits to be written, so its size is added to reach the offset of xref.
    const qint64 table = ecrits + fin.size();
    fin.append("xref\n0 " + QByteArray::number(suivant) + "\n0000000000 65535 f \n");
    char ligne[32];
    for (int m = 1; m < suivant; ++m) {
        // PDF fixes an entry at 20 bytes, line end included: ten digits, a space, five digits, a
        // space, n, a space and the line feed.
        std::snprintf(ligne, sizeof ligne, "%010lld 00000 n \n", static_cast<long long>(positions[size_t(m)]));
        fin.append(ligne, 20);
    }
    const Partie &premiere = lues.front();
    fin.append("trailer\n<<\n/Size " + QByteArray::number(suivant));
    if (premiere.info > 0 && premiere.nouveau[size_t(premiere.info)] > 0)
        fin.append("\n/Info " + QByteArray::number(premiere.nouveau[size_t(premiere.info)]) + " 0 R");
    fin.append("\n/Root " + QByteArray::number(premiere.nouveau[size_t(premiere.catalogue)]) + " 0 R\n>>\nstartxref\n"
               + QByteArray::number(table) + "\n%%EOF\n");
    return ecrire(fin);
}

QByteArray joindre(QList<QByteArray> parties, const Remplacement &remplacer)
{
    QBuffer tampon;
    tampon.open(QIODevice::WriteOnly);
    // After a failure the buffer may hold the beginning of a file; an empty array is returned in
    // its place.
    if (!joindre(std::move(parties), tampon, remplacer))
        return {};
    return std::move(tampon.buffer());
}

}  // namespace JonctionPDF
