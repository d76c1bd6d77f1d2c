#include "Word/lecteur/LecteurDocxXml.h"
#include "Word/lecteur/MemoireArbres.h"
#include "Word/modele/UnitesDocx.h"

#include <QRegularExpression>
#include <QTimeZone>

#include <algorithm>
#include <bit>
#include <charconv>
#include <cmath>
#include <cstring>
#include <sstream>
#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace docx {

namespace {

// parse_default has no parse_doctype: a DOCTYPE (and its internal subset) is skipped and
// no entity it declares is ever expanded.
constexpr unsigned OptionsAnalyse = pugi::parse_default | pugi::parse_ws_pcdata;

// Whether the "sectPr" whose 't' is at byte `t` names a start tag, "<sectPr" or
// "<prefix:sectPr" followed by the end of the name. Taken as one when unsure: the count of
// them only spares a walk when it is small.
bool debutSection(const char *p, qsizetype n, qsizetype t)
{
    const qsizetype s = t - 3; // the 's' of "sectPr"
    if (s < 1 || s + 6 > n || std::memcmp(p + s, "sectPr", 6) != 0)
        return false;
    const auto delimite = [](char c) {
        return c == '<' || c == '/' || c == '>' || c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '"'
               || c == '\'' || c == '=' || c == '&' || c == ';';
    };
    if (s + 6 < n && !(delimite(p[s + 6]) && p[s + 6] != '<'))
        return false; // a longer name (sectPrChange…)
    if (p[s - 1] == '<')
        return true;
    if (p[s - 1] != ':')
        return false; // text, or a longer name
    // Back over the prefix to what opens it: '<' for a start tag, '/' for an end tag.
    for (qsizetype i = s - 2, fin = std::max<qsizetype>(0, s - 256); i >= fin; --i)
        if (delimite(p[i]))
            return p[i] == '<';
    return true;
}

} // namespace

Balises compterBalises(QByteArrayView octets)
{
    constexpr quint64 un = 0x0101010101010101ull;
    constexpr quint64 bas = 0x7F7F7F7F7F7F7F7Full;
    const char *p = octets.data();
    const qsizetype n = octets.size();
    Balises total;
    qsizetype i = 0;
#if defined(__SSE2__)
    // Each lane counts its '<' in a byte (at most 255 blocks before the bytes are summed);
    // a 't' followed by 'P' may be the middle of "sectPr".
    const __m128i chevron = _mm_set1_epi8('<');
    const __m128i t = _mm_set1_epi8('t');
    const __m128i P = _mm_set1_epi8('P');
    while (i + 17 <= n) {
        const qsizetype fin = std::min(n - 16, i + 255 * 16);
        __m128i compte = _mm_setzero_si128();
        for (; i < fin; i += 16) {
            const __m128i x = _mm_loadu_si128(reinterpret_cast<const __m128i *>(p + i));
            const __m128i suivants = _mm_loadu_si128(reinterpret_cast<const __m128i *>(p + i + 1));
            compte = _mm_sub_epi8(compte, _mm_cmpeq_epi8(x, chevron));
            unsigned paires = unsigned(_mm_movemask_epi8(_mm_and_si128(_mm_cmpeq_epi8(x, t), _mm_cmpeq_epi8(suivants, P))));
            for (; paires; paires &= paires - 1)
                total.debutsSection += debutSection(p, n, i + std::countr_zero(paires));
        }
        const __m128i sommes = _mm_sad_epu8(compte, _mm_setzero_si128());
        total.chevrons += qsizetype(_mm_cvtsi128_si32(sommes)) + qsizetype(_mm_extract_epi16(sommes, 4));
    }
#endif
    const qsizetype debutMots = i;
    for (; i + 8 <= n; i += 8) {
        quint64 x;
        std::memcpy(&x, p + i, 8);
        x ^= un * quint64('<');
        // The high bit of each byte that was '<' (now zero), and of no other; moved down to
        // the low bit and summed into the top byte by the multiplication.
        const quint64 marques = ~(((x & bas) + bas) | x | bas) >> 7;
        total.chevrons += qsizetype((marques * un) >> 56);
    }
    for (; i < n; ++i)
        total.chevrons += p[i] == '<';
    for (qsizetype k = debutMots; k + 1 < n; ++k)
        if (p[k] == 't' && p[k + 1] == 'P')
            total.debutsSection += debutSection(p, n, k);
    return total;
}

namespace {

// The tokens of the markup as the parser takes them, over bytes it parses as they stand.
class Decoupeur {
public:
    explicit Decoupeur(QByteArrayView octets) : p(octets.data()), n(octets.size()) {}

    const char *const p;
    const qsizetype n;

    static bool blanc(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }
    // What ends a name: no name the parser takes holds any of these.
    static bool finNom(char c)
    {
        return blanc(c) || c == '/' || c == '>' || c == '<' || c == '=' || c == '"' || c == '\'';
    }

    bool commence(qsizetype i, const char *texte) const
    {
        const qsizetype l = qsizetype(std::strlen(texte));
        return i + l <= n && std::memcmp(p + i, texte, size_t(l)) == 0;
    }
    // The position just after the first `fin` from i; -1 when there is none.
    qsizetype apres(qsizetype i, const char *fin) const
    {
        const size_t l = std::strlen(fin);
        if (i > n)
            return -1;
        const void *t = ::memmem(p + i, size_t(n - i), fin, l);
        return t ? qsizetype(static_cast<const char *>(t) - p) + qsizetype(l) : -1;
    }
    qsizetype chevron(qsizetype i) const
    {
        if (i >= n)
            return -1;
        const void *t = std::memchr(p + i, '<', size_t(n - i));
        return t ? qsizetype(static_cast<const char *>(t) - p) : -1;
    }

    // At a '<': the end of the comment, CDATA section or processing instruction there (-1 when it
    // does not end), 0 for an element tag, -1 for anything else the parser could take otherwise
    // than as markup to skip (a DOCTYPE).
    qsizetype autreQueBalise(qsizetype i) const
    {
        if (i + 1 >= n)
            return -1;
        if (p[i + 1] == '?')
            return apres(i + 2, "?>");
        if (p[i + 1] != '!')
            return 0;
        if (commence(i, "<!--"))
            return apres(i + 4, "-->");
        if (commence(i, "<![CDATA["))
            return apres(i + 9, "]]>");
        return -1;
    }

    struct Balise {
        qsizetype debut = 0; // its '<'
        qsizetype fin = -1;  // just after its '>'; -1 when it is not a tag
        qsizetype debutNom = 0, finNom = 0;
        bool ouvrante = true;
        bool vide = false;  // <…/>
    };
    // The element tag at i (a '<' there).
    Balise balise(qsizetype i) const
    {
        Balise b;
        b.debut = i;
        qsizetype j = i + 1;
        if (j < n && p[j] == '/') {
            b.ouvrante = false;
            ++j;
        }
        b.debutNom = j;
        while (j < n && !finNom(p[j]))
            ++j;
        b.finNom = j;
        if (b.finNom == b.debutNom)
            return b;
        if (!b.ouvrante) {
            while (j < n && blanc(p[j]))
                ++j;
            if (j < n && p[j] == '>')
                b.fin = j + 1;
            return b;
        }
        // Up to its '>', over quoted values: the rest of it is the parser's to check (a part
        // that is not well-formed fails in the stretch that holds it).
        for (;;) {
            while (j < n && p[j] != '>' && p[j] != '"' && p[j] != '\'')
                ++j;
            if (j >= n)
                return b;
            if (p[j] == '>') {
                b.vide = p[j - 1] == '/';
                b.fin = j + 1;
                return b;
            }
            const void *q = std::memchr(p + j + 1, p[j], size_t(n - j - 1));
            if (!q)
                return b;
            j = qsizetype(static_cast<const char *>(q) - p) + 1;
        }
    }

    // What may stand before the next element tag besides comments and processing instructions.
    enum class Avant {
        Blancs,         // whitespace only
        BlancsEtCdata,  // whitespace and CDATA sections
        Tout,           // anything (the text inside an element)
    };
    // The next element tag from i, stepping over comments, CDATA sections and processing
    // instructions; none when the bytes end first or hold anything avant does not allow.
    std::optional<Balise> suivante(qsizetype i, Avant avant) const
    {
        for (;;) {
            if (avant == Avant::Tout) {
                i = chevron(i);
                if (i < 0)
                    return std::nullopt;
            } else {
                while (i < n && blanc(p[i]))
                    ++i;
                if (i >= n || p[i] != '<')
                    return std::nullopt;
            }
            const qsizetype autre = autreQueBalise(i);
            if (autre < 0 || (autre > 0 && avant == Avant::Blancs && p[i + 1] == '!' && p[i + 2] == '['))
                return std::nullopt;
            if (autre > 0) {
                i = autre;
                continue;
            }
            Balise b = balise(i);
            if (b.fin < 0)
                return std::nullopt;
            return b;
        }
    }

    QByteArrayView nom(const Balise &b) const { return QByteArrayView(p + b.debutNom, b.finNom - b.debutNom); }
    static bool localEst(QByteArrayView nom, QByteArrayView local)
    {
        const qsizetype deux = nom.lastIndexOf(':');
        return nom.sliced(deux + 1) == local;
    }
};

// Whether the declaration (the bytes from "<?xml" to its "?>") leaves the bytes in UTF-8: it
// names no encoding, or that one.
bool declarationUtf8(QByteArrayView declaration)
{
    const qsizetype e = declaration.indexOf("encoding");
    if (e < 0)
        return true;
    qsizetype i = e + 8;
    const auto blancs = [&] {
        while (i < declaration.size() && Decoupeur::blanc(declaration[i]))
            ++i;
    };
    blancs();
    if (i >= declaration.size() || declaration[i] != '=')
        return false;
    ++i;
    blancs();
    if (i >= declaration.size() || (declaration[i] != '"' && declaration[i] != '\''))
        return false;
    const char guillemet = declaration[i++];
    const qsizetype fin = declaration.indexOf(guillemet, i);
    if (fin < 0)
        return false;
    const QByteArray valeur = declaration.sliced(i, fin - i).toByteArray().toLower();
    return valeur == "utf-8" || valeur == "utf8";
}

} // namespace

std::optional<DecoupageCorps> decouperCorps(QByteArrayView octets)
{
    if (!telsQuels(octets))
        return std::nullopt;
    const Decoupeur d(octets);
    const qsizetype n = d.n;
    DecoupageCorps r;
    qsizetype i = 0;
    if (d.commence(0, "\xEF\xBB\xBF"))
        i = 3;
    else if (d.commence(0, "<?xml") && n > 5 && Decoupeur::blanc(d.p[5])) {
        const qsizetype fin = d.apres(5, "?>");
        if (fin < 0 || !declarationUtf8(octets.sliced(0, fin)))
            return std::nullopt;
        i = fin;
    }

    // Before the root: whitespace, comments and processing instructions.
    using Avant = Decoupeur::Avant;
    std::optional<Decoupeur::Balise> b = d.suivante(i, Avant::Blancs);
    if (!b || !b->ouvrante || b->vide)
        return std::nullopt;
    r.debutRacine = b->debut;
    r.finRacine = b->fin;
    r.nomRacine = d.nom(*b).toByteArray();

    // The root's children up to its first "body".
    for (int profondeur = 0;;) {
        b = d.suivante(b->fin, Avant::Tout);
        if (!b)
            return std::nullopt;
        if (!b->ouvrante) {
            if (profondeur == 0)
                return std::nullopt;
            --profondeur;
        } else if (profondeur == 0 && Decoupeur::localEst(d.nom(*b), "body")) {
            break;
        } else if (!b->vide) {
            ++profondeur;
        }
    }
    if (b->vide)
        return std::nullopt;
    r.debutCorps = b->debut;
    r.finCorps = b->fin;
    r.nomCorps = d.nom(*b).toByteArray();

    // The body's children, each with all it holds, up to the body's end tag.
    for (;;) {
        b = d.suivante(b->fin, Avant::BlancsEtCdata);
        if (!b)
            return std::nullopt;
        if (!b->ouvrante) {
            if (d.nom(*b) != QByteArrayView(r.nomCorps))
                return std::nullopt;
            break;
        }
        DecoupageCorps::Bloc bloc;
        bloc.debut = b->debut;
        bloc.section = Decoupeur::localEst(d.nom(*b), "sectPr");
        const QByteArrayView nomBloc = d.nom(*b);
        for (int dedans = b->vide ? 0 : 1; dedans > 0;) {
            b = d.suivante(b->fin, Avant::Tout);
            if (!b)
                return std::nullopt;
            if (b->ouvrante) {
                bloc.section = bloc.section || Decoupeur::localEst(d.nom(*b), "sectPr");
                dedans += b->vide ? 0 : 1;
            } else if (--dedans == 0 && d.nom(*b) != nomBloc) {
                return std::nullopt;
            }
        }
        bloc.fin = b->fin;
        r.blocs.push_back(bloc);
    }
    if (r.blocs.empty())
        return std::nullopt;
    return r;
}

namespace {

// The code units of a part's bytes, one, two or four bytes each, as the parser reads them.
class Unites {
public:
    explicit Unites(QByteArrayView octets) : p(reinterpret_cast<const uchar *>(octets.data()))
    {
        const qsizetype n = octets.size();
        const auto d = [&](qsizetype i) { return i < n ? p[i] : 0x100; };
        const int d0 = d(0), d1 = d(1), d2 = d(2), d3 = d(3);
        if (n >= 4 && ((d0 == 0 && d1 == 0 && d2 == 0xfe && d3 == 0xff) || (d0 == 0 && d1 == 0 && d2 == 0 && d3 == 0x3c))) {
            largeur = 4;
            grosBoutiste = true;
        } else if (n >= 4 && ((d0 == 0xff && d1 == 0xfe && d2 == 0 && d3 == 0) || (d0 == 0x3c && d1 == 0 && d2 == 0 && d3 == 0))) {
            largeur = 4;
        } else if (n >= 2 && ((d0 == 0xfe && d1 == 0xff) || (d0 == 0 && d1 == 0x3c))) {
            largeur = 2;
            grosBoutiste = true;
        } else if (n >= 2 && ((d0 == 0xff && d1 == 0xfe) || (d0 == 0x3c && d1 == 0))) {
            largeur = 2;
        }
        taille = n / largeur;
    }

    const uchar *const p;
    int largeur = 1;
    bool grosBoutiste = false;
    qsizetype taille = 0;

    char32_t operator[](qsizetype i) const
    {
        if (i >= taille)
            return 0;
        const uchar *u = p + i * largeur;
        char32_t v = 0;
        for (int k = 0; k < largeur; ++k)
            v |= char32_t(u[grosBoutiste ? largeur - 1 - k : k]) << (8 * k);
        return v;
    }
    bool commence(qsizetype i, const char *texte) const
    {
        for (; *texte; ++texte, ++i)
            if (i >= taille || (*this)[i] != char32_t(uchar(*texte)))
                return false;
        return true;
    }
    // The position just after the first `fin` from i; the end when there is none.
    qsizetype apres(qsizetype i, const char *fin) const
    {
        for (; i < taille; ++i)
            if (commence(i, fin))
                return i + qsizetype(std::strlen(fin));
        return taille;
    }

    // At a '&': whether a character reference the parser takes for U+0000 starts there. As the
    // parser reads one: "&#x" (a lower-case x) and hexadecimal digits, or "&#" and decimal ones,
    // at least one, then ';', the value kept in 32 bits (a larger one wraps around).
    bool referenceNulle(qsizetype i) const
    {
        if ((*this)[i + 1] != U'#')
            return false;
        const bool hexa = (*this)[i + 2] == U'x';
        quint32 valeur = 0;
        qsizetype k = i + (hexa ? 3 : 2);
        const qsizetype premier = k;
        for (;; ++k) {
            const char32_t c = (*this)[k];
            if (c >= U'0' && c <= U'9')
                valeur = valeur * (hexa ? 16 : 10) + quint32(c - U'0');
            else if (hexa && (c | 0x20) >= U'a' && (c | 0x20) <= U'f')
                valeur = valeur * 16 + quint32((c | 0x20) - U'a' + 10);
            else
                return c == U';' && k > premier && valeur == 0;
        }
    }
};

} // namespace

bool referenceCaractereNul(QByteArrayView octets)
{
    if (octets.isEmpty())
        return false;  // nothing to look at (nor a buffer to give memchr)
    const Unites u(octets);
    // Most parts hold none: each '&' looked at once, and only a reference to U+0000 makes the
    // markup be followed.
    bool trouvee = false;
    if (u.largeur == 1) {
        const char *p = octets.data();
        const qsizetype n = octets.size();
        for (const char *a = p; (a = static_cast<const char *>(std::memchr(a, '&', size_t(n - (a - p))))); ++a)
            if (u.referenceNulle(a - p)) {
                trouvee = true;
                break;
            }
    } else {
        for (qsizetype i = 0; i < u.taille && !trouvee; ++i)
            trouvee = u[i] == U'&' && u.referenceNulle(i);
    }
    if (!trouvee)
        return false;
    // Where the parser reads character references: in text and in tags (attribute values), not
    // in what it skips or keeps as it is.
    for (qsizetype i = 0; i < u.taille;) {
        const char32_t c = u[i];
        if (c == U'&' && u.referenceNulle(i))
            return true;
        if (c != U'<') {
            ++i;
            continue;
        }
        if (u.commence(i, "<!--")) {
            i = u.apres(i + 4, "-->");
        } else if (u.commence(i, "<![CDATA[")) {
            i = u.apres(i + 9, "]]>");
        } else if (u.commence(i, "<?")) {
            i = u.apres(i + 2, "?>");
        } else if (u.commence(i, "<!")) {
            // A declaration, its internal subset in brackets (nested, quoted text skipped).
            int crochets = 0;
            for (i += 2; i < u.taille; ++i) {
                const char32_t d = u[i];
                if (d == U'"' || d == U'\'') {
                    for (++i; i < u.taille && u[i] != d;)
                        ++i;
                } else if (d == U'[') {
                    ++crochets;
                } else if (d == U']') {
                    --crochets;
                } else if (d == U'>' && crochets <= 0) {
                    ++i;
                    break;
                }
            }
        } else {
            ++i;
        }
    }
    return false;
}

namespace {

bool analyse(pugi::xml_document &doc, const pugi::xml_parse_result &r, bool *tropProfond)
{
    if (!r || !doc.document_element())
        return false;
    if (plusProfondQue(doc, ProfondeurArbreMax)) {
        if (tropProfond)
            *tropProfond = true;
        doc.reset();
        return false;
    }
    return true;
}

} // namespace

bool analyser(pugi::xml_document &doc, const QByteArray &octets, bool *tropProfond)
{
    if (referenceCaractereNul(octets))
        return false;
    MemoireArbres::installer();
    return analyse(doc, doc.load_buffer(octets.constData(), size_t(octets.size()), OptionsAnalyse, pugi::encoding_auto),
                   tropProfond);
}

bool analyserEnPlace(pugi::xml_document &doc, QByteArray &octets, bool *tropProfond)
{
    if (referenceCaractereNul(octets))
        return false;
    MemoireArbres::installer();
    return analyse(doc, doc.load_buffer_inplace(octets.data(), size_t(octets.size()), OptionsAnalyse, pugi::encoding_auto),
                   tropProfond);
}

bool plusProfondQue(Element racine, int borne)
{
    int profondeur = 0;
    Element n = racine;
    for (;;) {
        if (const Element c = n.first_child()) {
            if (++profondeur > borne)
                return true;
            n = c;
            continue;
        }
        for (;;) {
            if (n == racine)
                return false;
            if (const Element s = n.next_sibling()) {
                n = s;
                break;
            }
            n = n.parent();
            --profondeur;
        }
    }
}

void retirer(Element e)
{
    Element n = e;
    for (;;) {
        while (const Element c = n.first_child())
            n = c;
        if (n == e)
            break;
        Element parent = n.parent();
        parent.remove_child(n);
        n = parent;
    }
    if (Element parent = e.parent())
        parent.remove_child(e);
}

size_t hachageCourt(QByteArrayView texte)
{
    const char *p = texte.data();
    const qsizetype n = texte.size();
    quint64 h = quint64(n) * 0x9E3779B97F4A7C15ull;
    qsizetype i = 0;
    for (; i + 8 <= n; i += 8) {
        quint64 mot;
        std::memcpy(&mot, p + i, 8);
        h = (h ^ mot) * 0x9E3779B97F4A7C15ull;
        h ^= h >> 29;
    }
    quint64 reste = 0;
    if (n > i)
        std::memcpy(&reste, p + i, size_t(n - i));
    h = (h ^ reste) * 0x9E3779B97F4A7C15ull;
    return size_t(h ^ (h >> 32));
}

std::vector<Element> enfants(Element e)
{
    std::vector<Element> r;
    for (Element c = e.first_child(); c; c = c.next_sibling())
        if (c.type() == pugi::node_element)
            r.push_back(c);
    return r;
}

std::vector<Element> enfantsNommes(const char *nom, Element e)
{
    std::vector<Element> r;
    for (Element c = e.first_child(); c; c = c.next_sibling())
        if (c.type() == pugi::node_element && estNom(nomLocal(c.name()), nom))
            r.push_back(c);
    return r;
}

Element enfant(const char *nom, Element e)
{
    for (Element c = e.first_child(); c; c = c.next_sibling())
        if (c.type() == pugi::node_element && estNom(nomLocal(c.name()), nom))
            return c;
    return Element();
}

std::optional<QString> attribut(const char *nom, Element e)
{
    if (!e)
        return std::nullopt;
    for (pugi::xml_attribute a = e.first_attribute(); a; a = a.next_attribute())
        if (estNom(nomLocal(a.name()), nom))
            return QString::fromUtf8(a.value());
    return std::nullopt;
}

const char *valeur(const char *nom, Element e)
{
    if (!e)
        return nullptr;
    for (pugi::xml_attribute a = e.first_attribute(); a; a = a.next_attribute())
        if (estNom(nomLocal(a.name()), nom))
            return a.value();
    return nullptr;
}

Element descendant(const char *nom, Element e)
{
    if (!e)
        return Element();
    // Pre-order walk without recursion: each child is tested before its own
    // descendants, then the next child.
    Element n = e.first_child();
    while (n && n != e) {
        if (n.type() == pugi::node_element && memeNom(n.name(), nom))
            return n;
        if (n.first_child()) {
            n = n.first_child();
            continue;
        }
        while (n && n != e && !n.next_sibling())
            n = n.parent();
        if (!n || n == e)
            break;
        n = n.next_sibling();
    }
    return Element();
}

const char *texteSeul(Element e)
{
    if (!e)
        return nullptr;
    if (e.type() == pugi::node_pcdata || e.type() == pugi::node_cdata)
        return e.value();
    if (const Element seul = e.first_child(); seul && !seul.next_sibling()
                                              && (seul.type() == pugi::node_pcdata || seul.type() == pugi::node_cdata))
        return seul.value();
    return nullptr;
}

QString texteDe(Element e)
{
    if (!e)
        return QString();
    // Most often (w:t, w:instrText) one text node and nothing else.
    if (const char *seul = texteSeul(e))
        return QString::fromUtf8(seul);
    QByteArray octets;
    Element n = e.first_child();
    while (n && n != e) {
        if (n.type() == pugi::node_pcdata || n.type() == pugi::node_cdata)
            octets.append(n.value());
        if (n.first_child()) {
            n = n.first_child();
            continue;
        }
        while (n && n != e && !n.next_sibling())
            n = n.parent();
        if (!n || n == e)
            break;
        n = n.next_sibling();
    }
    return QString::fromUtf8(octets);
}

QByteArray xmlDe(Element e)
{
    std::ostringstream out;
    e.print(out, "", pugi::format_raw);
    const std::string s = out.str();
    return QByteArray(s.data(), qsizetype(s.size()));
}

bool contenuElement(Element e, std::string &cle, size_t max)
{
    // Each name, value and text ends with a NUL (which none holds) after a mark of what it is;
    // an element's content ends with '>'.
    const auto ajouter = [&](char marque, const char *texte) {
        const size_t n = std::strlen(texte);
        if (cle.size() + n + 2 > max)
            return false;
        cle += marque;
        cle.append(texte, n);
        cle += '\0';
        return true;
    };
    if (!e)
        return true;
    // Pre-order without recursion, as descendant().
    Element n = e;
    for (;;) {
        const pugi::xml_node_type type = n.type();
        if (type == pugi::node_element) {
            if (!ajouter('<', n.name()))
                return false;
            for (pugi::xml_attribute a = n.first_attribute(); a; a = a.next_attribute())
                if (!ajouter('@', a.name()) || !ajouter('=', a.value()))
                    return false;
        } else if (!ajouter(char('0' + int(type)), n.name()) || !ajouter('"', n.value())) {
            return false;
        }
        if (const Element enfant = n.first_child()) {
            n = enfant;
            continue;
        }
        for (;;) {
            if (n.type() == pugi::node_element) {
                if (cle.size() + 1 > max)
                    return false;
                cle += '>';
            }
            if (n == e)
                return true;
            if (const Element suivant = n.next_sibling()) {
                n = suivant;
                break;
            }
            n = n.parent();
        }
    }
}

namespace {

// The namespaces the writer declares on its parts' root elements, with its prefixes.
struct EspaceDeNoms {
    const char *uri;
    const char *prefixe;
};
constexpr EspaceDeNoms EspacesEcrits[] = {
    {"http://schemas.openxmlformats.org/wordprocessingml/2006/main", "w"},
    {"http://purl.oclc.org/ooxml/wordprocessingml/main", "w"},
    {"http://schemas.openxmlformats.org/officeDocument/2006/relationships", "r"},
    {"http://schemas.openxmlformats.org/drawingml/2006/wordprocessingDrawing", "wp"},
    {"http://schemas.openxmlformats.org/drawingml/2006/main", "a"},
    {"http://schemas.openxmlformats.org/drawingml/2006/picture", "pic"},
    {"http://schemas.microsoft.com/office/word/2010/wordprocessingShape", "wps"},
    {"http://schemas.microsoft.com/office/word/2010/wordprocessingDrawing", "wp14"},
    {"http://schemas.microsoft.com/office/word/2010/wordml", "w14"},
    {"http://schemas.microsoft.com/office/word/2012/wordml", "w15"},
};

class Reecriture {
public:
    QString texte;

    void element(Element e, int profondeur, std::initializer_list<const char *> sansAttributs)
    {
        const char *prefixe = prefixeEcrit(e, e.name(), true);
        if (!prefixe)
            return;
        const QString nom = QLatin1String(prefixe) + QLatin1Char(':') + QString::fromUtf8(nomLocal(e.name()));
        texte += QLatin1Char('<') + nom;
        for (pugi::xml_attribute a = e.first_attribute(); a; a = a.next_attribute()) {
            const char *n = a.name();
            if (std::strncmp(n, "xmlns", 5) == 0 && (n[5] == 0 || n[5] == ':'))
                continue;
            const char *local = nomLocal(n);
            bool omis = false;
            for (const char *o : sansAttributs)
                omis = omis || std::strcmp(local, o) == 0;
            if (omis)
                continue;
            const char *p = local == n ? nullptr
                            : std::strncmp(n, "xml:", 4) == 0 ? "xml"
                                                               : prefixeEcrit(e, n, false);
            if (!p)
                continue;
            texte += QLatin1Char(' ') + QLatin1String(p) + QLatin1Char(':') + QString::fromUtf8(local)
                + QLatin1String("=\"") + echapper(QString::fromUtf8(a.value()), true) + QLatin1Char('"');
        }
        QString contenu;
        std::swap(contenu, texte);
        if (profondeur < ProfondeurMax) {
            for (Element c = e.first_child(); c; c = c.next_sibling()) {
                if (c.type() == pugi::node_element)
                    element(c, profondeur + 1, {});
                else if (c.type() == pugi::node_pcdata || c.type() == pugi::node_cdata)
                    texte += echapper(QString::fromUtf8(c.value()), false);
            }
        }
        std::swap(contenu, texte);
        if (contenu.isEmpty())
            texte += QLatin1String("/>");
        else
            texte += QLatin1Char('>') + contenu + QLatin1String("</") + nom + QLatin1Char('>');
    }

private:
    // Resolved prefixes of this element's tree: prefix as written → prefix written (null:
    // a namespace the writer does not declare).
    std::vector<std::pair<std::string, const char *>> connus;

    const char *prefixeEcrit(Element e, const char *nom, bool elementNomme)
    {
        const char *local = nomLocal(nom);
        const std::string prefixe = local == nom ? std::string() : std::string(nom, size_t(local - nom - 1));
        if (prefixe.empty() && !elementNomme)
            return nullptr;
        for (const auto &[p, ecrit] : connus)
            if (p == prefixe)
                return ecrit;
        const std::string declaration = prefixe.empty() ? std::string("xmlns") : "xmlns:" + prefixe;
        const char *uri = nullptr;
        for (Element n = e; n && !uri; n = n.parent())
            if (const pugi::xml_attribute a = n.attribute(declaration.c_str()))
                uri = a.value();
        const char *ecrit = nullptr;
        for (const EspaceDeNoms &en : EspacesEcrits)
            if (uri && std::strcmp(uri, en.uri) == 0)
                ecrit = en.prefixe;
        connus.emplace_back(prefixe, ecrit);
        return ecrit;
    }

    static QString echapper(const QString &t, bool attribut)
    {
        QString r;
        r.reserve(t.size());
        for (const QChar c : t) {
            const char16_t u = c.unicode();
            if (u == '&')
                r += QLatin1String("&amp;");
            else if (u == '<')
                r += QLatin1String("&lt;");
            else if (u == '>')
                r += QLatin1String("&gt;");
            else if (attribut && u == '"')
                r += QLatin1String("&quot;");
            else if (u < 0x20 && u != '\t' && u != '\n' && u != '\r')
                continue;
            else if (u == 0xFFFE || u == 0xFFFF)
                continue;
            else
                r += c;
        }
        return r;
    }
};

} // namespace

QString xmlConserve(Element e, std::initializer_list<const char *> sansAttributs)
{
    if (!e || e.type() != pugi::node_element)
        return QString();
    Reecriture r;
    r.element(e, 0, sansAttributs);
    return r.texte;
}

bool estActif(Element e)
{
    return interrupteur(valeur("val", e)).value_or(true);
}

namespace {

// A number of digits, sign, decimal point and exponent only (no whitespace, no
// hexadecimal, no "inf" or "nan"), given as its characters.
std::optional<double> nombreDe(const char *debut, const char *fin)
{
    if (debut == fin || fin - debut > 64)
        return std::nullopt;
    for (const char *c = debut; c != fin; ++c) {
        const char u = *c;
        if (!((u >= '0' && u <= '9') || u == '+' || u == '-' || u == '.' || u == 'e' || u == 'E'))
            return std::nullopt;
    }
    if (*debut == '+') {
        ++debut;
        if (debut == fin || *debut == '-' || *debut == '+')
            return std::nullopt;
    }
    double v = 0;
    const auto r = std::from_chars(debut, fin, v, std::chars_format::general);
    if (r.ec != std::errc() || r.ptr != fin || !std::isfinite(v))
        return std::nullopt;
    return v;
}

// A decimal integer with an optional sign, given as its characters.
std::optional<int> entierDe(const char *debut, const char *fin)
{
    if (debut == fin || fin - debut > 32)
        return std::nullopt;
    if (*debut == '+') {
        ++debut;
        if (debut == fin || *debut == '-')
            return std::nullopt;
    }
    int v = 0;
    const auto r = std::from_chars(debut, fin, v, 10);
    if (r.ec != std::errc() || r.ptr != fin)
        return std::nullopt;
    return v;
}

} // namespace

std::optional<double> nombre(QStringView texte)
{
    if (texte.isEmpty() || texte.size() > 64)
        return std::nullopt;
    char s[64];
    qsizetype n = 0;
    for (QChar c : texte) {
        const char16_t u = c.unicode();
        // Anything outside ASCII is refused below as any other letter is.
        s[n++] = u < 0x80 ? char(u) : 'x';
    }
    return nombreDe(s, s + n);
}

std::optional<double> nombre(const char *texte)
{
    if (!texte)
        return std::nullopt;
    // A byte outside ASCII is no digit: refused as in the text.
    return nombreDe(texte, texte + std::strlen(texte));
}

std::optional<int> entier(QStringView texte)
{
    if (texte.isEmpty() || texte.size() > 32)
        return std::nullopt;
    const QByteArray s = texte.toLatin1();
    return entierDe(s.constData(), s.constData() + s.size());
}

std::optional<int> entier(const char *texte)
{
    if (!texte)
        return std::nullopt;
    return entierDe(texte, texte + std::strlen(texte));
}

namespace {

// A number followed by a unit of length, in points; none when the text ends with no unit.
std::optional<std::optional<double>> longueurAvecUnite(const char *texte)
{
    const size_t n = std::strlen(texte);
    if (n > 2) {
        static constexpr struct {
            const char *unite;
            double points;
        } unites[] = {{"pt", 1.0}, {"in", 72.0}, {"cm", 72.0 / 2.54}, {"mm", 72.0 / 25.4}, {"pc", 12.0}, {"pi", 12.0}};
        const char *suffixe = texte + n - 2;
        for (const auto &u : unites) {
            if (std::strcmp(suffixe, u.unite) != 0)
                continue;
            const auto v = nombreDe(texte, suffixe);
            if (!v || !std::isfinite(*v * u.points))
                return std::optional<double>();
            return std::optional<double>(*v * u.points);
        }
    }
    return std::nullopt;
}

} // namespace

std::optional<double> mesure(const char *texte, double parPoint)
{
    if (!texte)
        return std::nullopt;
    if (const auto l = longueurAvecUnite(texte))
        return *l;
    const auto v = nombre(texte);
    if (!v)
        return std::nullopt;
    return *v / parPoint;
}

std::optional<double> mesureBrute(const char *texte, double parPoint)
{
    if (!texte)
        return std::nullopt;
    if (const auto l = longueurAvecUnite(texte)) {
        if (!*l || !std::isfinite(**l * parPoint))
            return std::nullopt;
        return **l * parPoint;
    }
    return nombre(texte);
}

std::optional<double> twips(const char *nom, Element e)
{
    return mesure(valeur(nom, e), UnitesDocx::TwipsParPoint);
}

QDateTime passeLointain()
{
    return QDateTime(QDate(1, 1, 1), QTime(0, 0), Qt::UTC);
}

// ISO 8601 internet date-time: 2024-05-01T10:30:00Z, 2024-05-01T10:30:00+02:00,
// optionally with fractional seconds.
static std::optional<QDateTime> dateInternet(const QString &t, bool fractions)
{
    static const QRegularExpression sans(
        QStringLiteral(R"(^(\d{4})-(\d{2})-(\d{2})T(\d{2}):(\d{2}):(\d{2})(Z|[+-]\d{2}:\d{2})$)"));
    static const QRegularExpression avec(QStringLiteral(
        R"(^(\d{4})-(\d{2})-(\d{2})T(\d{2}):(\d{2}):(\d{2})\.(\d+)(Z|[+-]\d{2}:\d{2})$)"));
    const QRegularExpressionMatch m = (fractions ? avec : sans).match(t);
    if (!m.hasMatch())
        return std::nullopt;
    const QDate d(m.captured(1).toInt(), m.captured(2).toInt(), m.captured(3).toInt());
    int ms = 0;
    if (fractions) {
        QString f = m.captured(7).left(3);
        while (f.size() < 3)
            f.append(QLatin1Char('0'));
        ms = f.toInt();
    }
    const QTime h(m.captured(4).toInt(), m.captured(5).toInt(), m.captured(6).toInt(), ms);
    if (!d.isValid() || !h.isValid())
        return std::nullopt;
    const QString zone = m.captured(fractions ? 8 : 7);
    int decalage = 0;
    if (zone != QLatin1String("Z")) {
        const int hh = zone.mid(1, 2).toInt();
        const int mm = zone.mid(4, 2).toInt();
        if (hh > 23 || mm > 59)
            return std::nullopt;
        decalage = (hh * 3600 + mm * 60) * (zone.startsWith(QLatin1Char('-')) ? -1 : 1);
    }
    QDateTime r(d, h, Qt::OffsetFromUTC, decalage);
    if (!r.isValid())
        return std::nullopt;
    return r.toUTC();
}

std::optional<QDateTime> lireDate(const std::optional<QString> &texte)
{
    if (!texte || texte->isEmpty())
        return std::nullopt;
    QString t = *texte;
    if (!t.endsWith(QLatin1Char('Z'))) {
        const QString apres = t.mid(10);
        if (!apres.contains(QLatin1Char('+')) && !apres.contains(QLatin1Char('-')))
            t.append(QLatin1Char('Z'));
    }
    if (auto d = dateInternet(t, false))
        return d;
    return dateInternet(t, true);
}

namespace {

// The colour of six hexadecimal digits given as UTF-16 units or bytes.
template <class Unite>
std::optional<QColor> couleurDeChiffres(const Unite *texte)
{
    int chiffres[6];
    for (int i = 0; i < 6; ++i) {
        const auto u = texte[i];
        if (u >= '0' && u <= '9')
            chiffres[i] = u - '0';
        else if (u >= 'a' && u <= 'f')
            chiffres[i] = u - 'a' + 10;
        else if (u >= 'A' && u <= 'F')
            chiffres[i] = u - 'A' + 10;
        else
            return std::nullopt;
    }
    int canaux[3];
    for (int i = 0; i < 3; ++i)
        canaux[i] = chiffres[2 * i] * 16 + chiffres[2 * i + 1];
    return QColor::fromRgbF(float(canaux[0] / 255.0), float(canaux[1] / 255.0),
                            float(canaux[2] / 255.0), 1.0f);
}

} // namespace

std::optional<QColor> couleurHex(const std::optional<QString> &texte)
{
    if (!texte || texte->size() != 6)
        return std::nullopt;
    return couleurDeChiffres(reinterpret_cast<const char16_t *>(texte->constData()));
}

std::optional<QColor> couleurHex(const char *texte)
{
    // Six ASCII digits are six bytes; a byte outside ASCII is no digit.
    if (!texte || std::strlen(texte) != 6)
        return std::nullopt;
    return couleurDeChiffres(reinterpret_cast<const unsigned char *>(texte));
}

std::optional<QString> typeChamp(const QString &instruction)
{
    const QStringList mots = instruction.split(QLatin1Char(' '), Qt::SkipEmptyParts);
    bool page = false;
    for (const QString &m : mots) {
        const QString u = m.toUpper();
        if (u == QLatin1String("NUMPAGES"))
            return QStringLiteral("NUMPAGES");
        if (u == QLatin1String("PAGE"))
            page = true;
    }
    if (page)
        return QStringLiteral("PAGE");
    return std::nullopt;
}

std::vector<std::pair<QString, Element>> pairesPresentes(
    const std::vector<std::pair<const char *, QString>> &paires, Element e)
{
    std::vector<std::pair<QString, Element>> r;
    if (!e)
        return r;
    for (const auto &[nom, etiquette] : paires)
        if (Element c = enfant(nom, e))
            r.emplace_back(etiquette, c);
    return r;
}

bool bordureVisibleParmi(const std::vector<std::pair<QString, Element>> &paires)
{
    for (const auto &p : paires) {
        const auto v = attribut("val", p.second);
        if (v && *v != u"none" && *v != u"nil")
            return true;
    }
    return false;
}

Element choixAvecDessin(const std::vector<Element> &choix)
{
    for (const Element &c : choix)
        if (descendant("drawing", c))
            return c;
    return Element();
}

double borner(double v, double min, double max)
{
    if (!std::isfinite(v))
        return min;
    return v < min ? min : (v > max ? max : v);
}

QString sansControles(const QString &texte)
{
    qsizetype i = 0;
    const qsizetype n = texte.size();
    const auto *u16 = reinterpret_cast<const char16_t *>(texte.constData());
    // Four units at a time while none is below U+0020 (the high bit of a lane is set by
    // the subtraction only when its unit is below 0x20): a tab or a control character
    // stops it, and the loop below settles it.
    constexpr quint64 Vingt = 0x0020002000200020ull;
    constexpr quint64 Hauts = 0x8000800080008000ull;
    for (; i + 4 <= n; i += 4) {
        quint64 x;
        std::memcpy(&x, u16 + i, 8);
        if ((x - Vingt) & ~x & Hauts)
            break;
    }
    for (; i < n; ++i) {
        const char16_t u = u16[i];
        if (u < 0x20 && u != 0x09)
            break;
    }
    if (i == n)
        return texte;
    QString r;
    r.reserve(n);
    for (QChar c : texte) {
        const char16_t u = c.unicode();
        if (u < 0x20 && u != 0x09)
            continue;
        r.append(c);
    }
    return r;
}

} // namespace docx
