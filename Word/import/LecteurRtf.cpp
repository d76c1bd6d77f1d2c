/*
 * Turns the bytes of an RTF document into attributed text, page size, margins and remarks, in one
 * pass from left to right. The main loop sends braces to a stack of group states, backslashes to
 * the control-word reader, and other bytes to the text, font name or colour entry being read. Text
 * bytes wait undecoded until something that matters to them changes, so they must be flushed
 * before the font or the group does. Font and colour tables fill maps that are consulted when
 * attributes are built. Groups that hold no document text are jumped over by brace matching. The
 * entry point checks the signature, then runs one analyser over the input.
 */
#include "Word/import/LecteurRtf.h"

#include "Word/import/Codages.h"
#include "Word/import/ConstructeurTexte.h"
#include "Word/lecteur/LecteurDocxProps.h"
#include "Word/modele/ErreurWord.h"
#include "Word/modele/UnitesDocx.h"
#include "Word/polices/Polices.h"

#include <QHash>

#include <QSet>

#include <algorithm>
#include <cctype>
#include <climits>
#include <cstring>
#include <optional>
#include <vector>

namespace {

using docx::LongueurMax;

// Longest control word taken (the format allows 32 letters); longer ones are unknown.
constexpr int MotMax = 32;
// Twips, from and to the clamped range of lengths.
constexpr qint64 TwipsMax = qint64(LongueurMax * UnitesDocx::TwipsParPoint);

// Destinations whose content is not text of the document: skipped with their content.
const char *const DestinationsIgnorees[] = {
    "annotation", "atnauthor", "atndate", "atnicn", "atnid", "atnparent", "atnref", "atntime",
    "atrfend", "atrfstart", "author", "background", "bkmkend", "bkmkstart", "buptim",
    "category", "colorschememapping", "comment", "company", "creatim", "datafield", "datastore",
    "defchp", "defpap", "do", "doccomm", "docvar", "dptxbxtext", "falt", "fchars", "ffdeftext",
    "ffentrymcr", "ffexitmcr", "ffformat", "ffhelptext", "ffl", "ffname", "ffstattext",
    "file", "filetbl", "fldinst", "fontemb", "fontfile", "footer", "footerf", "footerl",
    "footerr", "footnote", "formfield", "ftncn", "ftnsep", "ftnsepc", "generator", "header",
    "headerf", "headerl", "headerr", "hlinkbase", "info", "keycode", "keywords", "latentstyles",
    "lchars", "levelnumbers", "leveltext", "lfolevel", "linkval", "list", "listlevel",
    "listname", "listoverride", "listoverridetable", "listpicture", "liststylename",
    "listtable", "manager", "mmathPr", "nextfile", "nonshppict", "objalias",
    "objclass", "objdata", "objname", "objsect", "objtime", "oldcprops",
    "oldpprops", "oldsprops", "oldtprops", "operator", "panose", "password", "passwordhash",
    "pgdsctbl", "pict", "pn", "pnseclvl", "pntxta", "pntxtb", "printim", "private", "propname",
    "protend", "protstart", "protusertbl", "pxe", "revtbl", "revtim", "rsidtbl", "rxe", "shp",
    "shpinst", "shppict", "shprslt", "shptxt", "sn", "sp", "staticval", "stylesheet",
    "subject", "sv", "tc", "template", "themedata", "title", "txe", "userprops",
    "wgrffmtfilter", "windowcaption", "writereservation", "writereservhash", "xe", "xform",
    "xmlattrname", "xmlattrvalue", "xmlclose", "xmlname", "xmlnstbl", "xmlopen",
};

// The set is built on the first call and then reused. The lookup wraps the caller's characters
// without copying them, which is enough because the key is used only during this call.
bool destinationIgnoree(const char *mot)
{
    static const QSet<QByteArray> ensemble = [] {
        QSet<QByteArray> s;
        for (const char *m : DestinationsIgnorees)
            s.insert(QByteArray(m));
        return s;
    }();
    return ensemble.contains(QByteArray::fromRawData(mot, qsizetype(std::strlen(mot))));
}

// Character formatting in force, compared as a whole by attributs() to know whether its cached
// result still holds. A new field that affects the output must therefore stay part of the
// equality.
struct Caracteres {
    int police = -1; // -1: the default font (\deffN)
    // In half-points, so 24 is 12 points.
    int demiPoints = 24;
    bool gras = false;
    bool italique = false;
    int souligne = Underline::None;
    int barre = Underline::None;
    int couleur = 0; // index in the colour table; 0 is "auto"
    bool operator==(const Caracteres &) const = default;
};

// Paragraph formatting kept in twips as read, and converted to points only in styleParagraphe().
struct Paragraphe {
    TextAlignment alignement = TextAlignment::Natural;
    int gauche = 0; // twips
    int droite = 0;
    int premiere = 0; // relative to gauche
    int avant = 0;
    int apres = 0;
};

// Where the text of the current group goes. Skipped destinations need no value here, since their
// content is jumped over as soon as their word is met.
enum class Destination { Corps, Polices, Couleurs };

// Everything that a closing brace must restore. It is copied whole on '{' and put back on '}', so
// a setting placed here is local to its group, while a member of Analyse lasts for the whole
// document.
struct Groupe {
    Caracteres car;
    Paragraphe para;
    Destination destination = Destination::Corps;
    int uc = 1; // characters of the fallback after \uN
};

struct Police {
    QString famille;
    // Used by attributs() only when the name is empty, and only classes 1 to 3 then give a family.
    int classe = 0; // 1 roman, 2 swiss, 3 modern, 4 script, 5 decor, 6 tech
    int page = 0;   // code page of its \fcharset, 0 for the document's
};

// State of one reading, meant for a single call to lire(). The current group is in g and the
// enclosing states are in pile, so pile.size() is the number of open groups and 1 means the
// document's own group.
class Analyse {
public:
    explicit Analyse(const QByteArray &octets) : o(octets), n(octets.size()) {}

    TexteAttribueLu lire();

private:
    // Reading.
    void controle();
    void mot(const QByteArray &mot, bool avecParametre, qint64 parametre);
    void octetTexte(char c);
    void unicode(char16_t u);
    void vider();
    // Skips the rest of the group being read (its '{' already met) and leaves it.
    void sauterReste();
    // Position after the '}' that closes a group whose content starts at `debut`, or the end.
    qsizetype finDuGroupe(qsizetype debut) const;

    // Font table.
    void debutPolice(int numero);
    void finPolice();
    // Colour table.
    void finCouleur();

    // Output.
    Attributes attributs();
    ParagraphStyle styleParagraphe() const;
    void finParagraphe();
    int pageCourante() const;

    // A reference, so the bytes must outlive the analyser.
    const QByteArray &o;
    const qsizetype n;
    qsizetype i = 0;

    std::vector<Groupe> pile;
    Groupe g;
    // Set once the document's own group is closed; bytes after it are not read.
    bool fini = false;
    bool tropProfond = false;    // a group nested past ProfondeurMax was skipped
    int aSauter = 0;             // fallback characters of \uN still to skip
    // Collected rather than decoded one at a time, so that a character written as two bytes, such
    // as two \'xx in a row, reaches the decoder whole.
    QByteArray enAttente;        // text bytes not yet decoded

    int page = 1252;
    int policeDefaut = 0;
    codages::PagesDeCode pages;

    QHash<int, Police> polices;
    // Has a value from \fN in the font table until the ';' or '}' that ends the entry.
    std::optional<int> policeEnCours;
    // The name is nomPolice followed by nomOctets: the part already decoded, then the bytes still
    // waiting for a code page.
    QByteArray nomOctets;
    QString nomPolice;
    int classePolice = 0;
    // -1 means that no \fcharset was given, which differs from \fcharset0.
    int jeuPolice = -1;

    std::vector<QColor> couleurs;
    // All three unset at a ';' means the "auto" entry; a single one set makes it a real colour.
    std::optional<int> rouge, vert, bleu;

    std::optional<qint64> paperw, paperh, margl, margr, margt, margb;

    ConstructeurTexte sortie;
    // Key of attributsCaches. It must be reset whenever the font table, the colour table or the
    // default font changes, because equal Caracteres would then give different attributes.
    std::optional<Caracteres> carAttributs;
    Attributes attributsCaches;
};

TexteAttribueLu Analyse::lire()
{
    while (i < n && !fini) {
        const char c = o[i];
        if (c == '{') {
            vider();
            aSauter = 0;
            // Past the '{' before either branch, since finDuGroupe() expects a position inside the
            // group.
            ++i;
            // A group that is too deep is jumped over without being pushed, so its '}' is consumed
            // as well and the stack stays balanced.
            if (int(pile.size()) >= LecteurRtf::ProfondeurMax) {
                i = finDuGroupe(i);
                tropProfond = true;
                continue;
            }
            pile.push_back(g);
            continue;
        }
        if (c == '}') {
            // The waiting bytes belong to the closing group and need its font and code page, so
            // they are flushed before g is restored.
            vider();
            aSauter = 0;
            ++i;
            // Stores an entry that the group ends without a ';'. After "{\f0 Arial;}" nothing is
            // open any more and this does nothing.
            if (g.destination == Destination::Polices && policeEnCours)
                finPolice();
            if (g.destination == Destination::Couleurs && (rouge || vert || bleu))
                finCouleur();
            // Must come before g is replaced, as the last paragraph takes its style from the group
            // being closed.
            if (pile.size() == 1) // the document's own group ends: its last paragraph too
                sortie.finTexte(styleParagraphe());
            if (pile.empty()) {
                fini = true;
                break;
            }
            g = pile.back();
            pile.pop_back();
            if (pile.empty())
                fini = true; // the document's own group is closed
            continue;
        }
        if (c == '\\') {
            controle();
            continue;
        }
        ++i;
        // Raw line ends only lay out the source. They are dropped before the fallback count is
        // looked at, so they do not use it up.
        if (c == '\r' || c == '\n' || c == '\0')
            continue;
        if (aSauter > 0) {
            --aSauter;
            continue;
        }
        octetTexte(c);
    }
    // Input may stop with groups still open; the text and the font entry read so far are kept.
    vider();
    if (policeEnCours)
        finPolice();
    sortie.finTexte(styleParagraphe());

    TexteAttribueLu lu;
    lu.texte = sortie.resultat();
    if (tropProfond)
        lu.remarques << LecteurSimplifie::remarqueTropProfond();
    if (sortie.tronque())
        lu.remarques << LecteurSimplifie::remarqueTropLong();
    const auto points = [](qint64 twips) { return double(twips) / UnitesDocx::TwipsParPoint; };
    // If only one dimension is given, the other takes its default: 12240 by 15840 twips, that is
    // 612 by 792 points.
    if (paperw || paperh)
        lu.attributs.taillePapier = QSizeF(points(paperw.value_or(12240)), points(paperh.value_or(15840)));
    // A margin the document does not give is left as the result's own default.
    if (margt)
        lu.attributs.margeHaut = points(*margt);
    if (margb)
        lu.attributs.margeBas = points(*margb);
    if (margl)
        lu.attributs.margeGauche = points(*margl);
    if (margr)
        lu.attributs.margeDroite = points(*margr);
    return lu;
}

// Counts braces without interpreting the content or changing any state. For "a{b}c}" the depth
// goes 1, 2, 1, 0 and the result is the position after the last brace.
qsizetype Analyse::finDuGroupe(qsizetype debut) const
{
    int profondeur = 1;
    qsizetype k = debut;
    while (k < n) {
        const char c = o[k];
        if (c == '\\') {
            // An escaped pair is passed in one step. In "\\}" the second backslash must not be
            // taken as escaping the brace, which really closes the group.
            if (k + 1 < n && (o[k + 1] == '\\' || o[k + 1] == '{' || o[k + 1] == '}')) {
                k += 2;
                continue;
            }
            // \binN: N raw bytes that may hold braces.
            if (k + 4 <= n && o[k + 1] == 'b' && o[k + 2] == 'i' && o[k + 3] == 'n') {
                qsizetype j = k + 4;
                qint64 v = 0;
                while (j < n && o[j] >= '0' && o[j] <= '9') {
                    // Capped at the input size, which avoids overflow on long digit runs and loses
                    // nothing, since a larger count would reach the end anyway.
                    v = std::min<qint64>(v * 10 + (o[j] - '0'), n);
                    ++j;
                }
                if (j < n && o[j] == ' ')
                    ++j;
                k = j + std::min<qint64>(v, n - j);
                continue;
            }
            ++k;
            continue;
        }
        if (c == '{')
            ++profondeur;
        else if (c == '}' && --profondeur == 0)
            return k + 1;
        ++k;
    }
    return n;
}

// Does for a skipped group what '}' does in lire(): restores the enclosing state and ends the
// reading if no group is left. Bytes still waiting are discarded, so callers flush first to keep
// text that came before the skipped part.
void Analyse::sauterReste()
{
    enAttente.clear();
    i = finDuGroupe(i);
    if (pile.empty()) {
        fini = true;
        return;
    }
    g = pile.back();
    pile.pop_back();
    if (pile.empty())
        fini = true;
}

void Analyse::controle()
{
    // o[i] is the backslash.
    if (i + 1 >= n) {
        ++i;
        return;
    }
    const char c = o[i + 1];
    if ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z')) {
        qsizetype j = i + 1;
        while (j < n && ((o[j] >= 'a' && o[j] <= 'z') || (o[j] >= 'A' && o[j] <= 'Z')))
            ++j;
        // "?" matches no known word, so an overlong one is consumed with its parameter and has no
        // effect.
        const QByteArray m = j - (i + 1) <= MotMax ? o.mid(i + 1, j - (i + 1)) : QByteArray("?");
        bool negatif = false;
        // The minus belongs to the word only when a digit follows; otherwise it stays in the input
        // as text.
        if (j < n && o[j] == '-' && j + 1 < n && o[j + 1] >= '0' && o[j + 1] <= '9') {
            negatif = true;
            ++j;
        }
        bool avecParametre = false;
        qint64 v = 0;
        while (j < n && o[j] >= '0' && o[j] <= '9') {
            avecParametre = true;
            // The cap keeps the product within 64 bits however many digits follow; mot() narrows
            // the value to each word's own range.
            v = std::min<qint64>(v * 10 + (o[j] - '0'), qint64(1) << 40);
            ++j;
        }
        // One space ends the word and is not text; a second one would be.
        if (j < n && o[j] == ' ')
            ++j;
        i = j;
        if (m == "bin") {
            // Raw bytes: never text here.
            vider();
            // Jumping over the data keeps its braces and backslashes from being read as RTF. The
            // count is limited to what is left of the input.
            i += std::min<qint64>(avecParametre ? v : 0, n - i);
            return;
        }
        if (aSauter > 0) {
            --aSauter;
            return;
        }
        mot(m, avecParametre, negatif ? -v : v);
        return;
    }
    i += 2;
    if (c == '\'') {
        int valeur = -1;
        if (i + 2 <= n) {
            const QByteArray hex = o.mid(i, 2);
            bool ok = false;
            const int v = hex.toInt(&ok, 16);
            // toInt() alone would accept a sign, as in "+5", so both characters are checked. When
            // they are not digits, i stays just after the quote and they are read as ordinary
            // characters.
            if (ok && std::isxdigit(static_cast<unsigned char>(hex[0]))
                && std::isxdigit(static_cast<unsigned char>(hex[1]))) {
                valeur = v;
                i += 2;
            }
        }
        if (aSauter > 0) {
            --aSauter;
            return;
        }
        if (valeur >= 0)
            octetTexte(char(valeur));
        return;
    }
    if (c == '*') {
        // \* names a destination that a reader may skip: skipped whatever it is (but never
        // the document's own group).
        if (pile.size() > 1) {
            vider();
            sauterReste();
        }
        return;
    }
    if (aSauter > 0) {
        --aSauter;
        return;
    }
    switch (c) {
    case '\\':
    case '{':
    case '}':
        octetTexte(c);
        break;
    case '~':
        unicode(0x00A0);
        break;
    case '_':
        unicode(0x2011);
        break;
    case '\r':
    case '\n':
        // A backslash before a line end acts as \par, but only in body text.
        if (g.destination == Destination::Corps) {
            vider();
            finParagraphe();
        }
        break;
    default: // \- (optional hyphen), \| and \: (index marks) and unknown symbols
        break;
    }
}

// Sends one byte to what the current destination collects. In both tables ';' ends an entry; other
// characters in the colour table are ignored.
void Analyse::octetTexte(char c)
{
    switch (g.destination) {
    case Destination::Corps:
        enAttente.append(c);
        break;
    case Destination::Polices:
        if (c == ';') {
            finPolice();
        } else if (policeEnCours && nomOctets.size() + nomPolice.size() < docx::NomMax) {
            // Bytes past NomMax are dropped, so a font entry with no ';' cannot grow without
            // limit.
            nomOctets.append(c);
        }
        break;
    case Destination::Couleurs:
        if (c == ';')
            finCouleur();
        break;
    }
}

// The code page of the current font wins over the document's; a font that is not defined, or has
// no page of its own, falls back to the latter.
int Analyse::pageCourante() const
{
    const int numero = g.car.police >= 0 ? g.car.police : policeDefaut;
    const auto it = polices.constFind(numero);
    if (it != polices.constEnd() && it->page > 0)
        return it->page;
    return page;
}

// Decodes the waiting bytes with the font and formatting now in g. It must therefore run before
// either changes; with nothing waiting it does nothing, so it can be called freely.
void Analyse::vider()
{
    if (enAttente.isEmpty())
        return;
    const QString texte = pages.decoder(pageCourante(), enAttente);
    enAttente.clear();
    sortie.ajouter(texte, attributs());
}

void Analyse::unicode(char16_t u)
{
    if (g.destination == Destination::Corps) {
        vider();
        sortie.ajouter(QString(QChar(u)), attributs());
    } else if (g.destination == Destination::Polices && policeEnCours
               && nomOctets.size() + nomPolice.size() < docx::NomMax) {
        // Bytes received earlier are decoded first, to keep the characters of the name in order.
        nomPolice += pages.decoder(pageCourante(), nomOctets);
        nomOctets.clear();
        nomPolice.append(QChar(u));
    }
}

void Analyse::debutPolice(int numero)
{
    // Entries may follow one another without a ';', so a new \fN also closes the one before.
    if (policeEnCours)
        finPolice();
    policeEnCours = numero;
    nomOctets.clear();
    nomPolice.clear();
    classePolice = 0;
    jeuPolice = -1;
}

void Analyse::finPolice()
{
    if (!policeEnCours)
        return;
    const int numero = *policeEnCours;
    // Closed before the limit is checked, so a refused font does not remain open. A number already
    // in the table can still be redefined when the table is full.
    policeEnCours.reset();
    if (polices.size() >= LecteurRtf::PolicesMax && !polices.contains(numero))
        return;
    Police p;
    p.page = jeuPolice >= 0 ? codages::pageDuJeu(jeuPolice) : 0;
    // The name is decoded in the font's own code page if its charset gives one, otherwise in the
    // document's.
    p.famille = (nomPolice + pages.decoder(p.page > 0 ? p.page : page, nomOctets)).trimmed();
    p.classe = classePolice;
    polices.insert(numero, p);
    nomOctets.clear();
    nomPolice.clear();
    carAttributs.reset(); // a font may be defined after text that names it
}

// Each ';' adds one entry, even an empty one, so that positions match \cfN. For ";\red255;" entry
// 0 is the invalid "auto" colour and entry 1 is (255, 0, 0), the missing components counting as 0.
void Analyse::finCouleur()
{
    if (int(couleurs.size()) < LecteurRtf::CouleursMax) {
        if (rouge || vert || bleu)
            couleurs.push_back(QColor(rouge.value_or(0), vert.value_or(0), bleu.value_or(0)));
        else
            couleurs.push_back(QColor()); // "auto": the default colour
    }
    rouge.reset();
    vert.reset();
    bleu.reset();
    carAttributs.reset();
}

// Applies one control word. The order matters: skipped destinations come first, then the two
// tables, which return for every word so that formatting inside them never reaches the text. An
// unknown word has no effect.
void Analyse::mot(const QByteArray &m, bool avecParametre, qint64 v)
{
    // For on/off words: \b and \b1 switch on, \b0 switches off.
    const auto actif = [&] { return !avecParametre || v != 0; };
    const auto twips = [&](qint64 min) { return int(std::clamp<qint64>(v, min, TwipsMax)); };
    // Access for writing to the character state. It flushes first, so that text already read keeps
    // the formatting it was read with.
    const auto car = [&]() -> Caracteres & {
        vider();
        return g.car;
    };

    // Destinations.
    if (destinationIgnoree(m.constData())) {
        // In the document's own group, skipping the rest would drop the whole remaining document,
        // so the word alone is ignored.
        if (pile.size() > 1) {
            vider();
            sauterReste();
        }
        return;
    }
    if (m == "fonttbl") {
        vider();
        // Stored in the group state, so the closing brace of the table brings back the body
        // without further work.
        g.destination = Destination::Polices;
        return;
    }
    if (m == "colortbl") {
        vider();
        g.destination = Destination::Couleurs;
        // A later colour table replaces the earlier one, as \cfN counts from its start.
        couleurs.clear();
        return;
    }

    if (g.destination == Destination::Polices) {
        if (m == "f")
            debutPolice(int(std::clamp<qint64>(v, INT_MIN, INT_MAX)));
        else if (m == "froman") classePolice = 1;
        else if (m == "fswiss") classePolice = 2;
        else if (m == "fmodern") classePolice = 3;
        else if (m == "fscript") classePolice = 4;
        else if (m == "fdecor") classePolice = 5;
        else if (m == "ftech") classePolice = 6;
        else if (m == "fcharset") jeuPolice = int(std::clamp<qint64>(v, 0, 255));
        else if (m == "u") {
            unicode(char16_t(v < 0 ? v + 65536 : v));
            aSauter = g.uc;
        }
        return;
    }
    if (g.destination == Destination::Couleurs) {
        const int composante = int(std::clamp<qint64>(v, 0, 255));
        if (m == "red") rouge = composante;
        else if (m == "green") vert = composante;
        else if (m == "blue") bleu = composante;
        return;
    }

    // Document.
    if (m == "ansi") { page = 1252; return; }
    if (m == "mac") { page = 10000; return; }
    if (m == "pc") { page = 437; return; }
    if (m == "pca") { page = 850; return; }
    if (m == "ansicpg") {
        // An unusable value leaves the page chosen before.
        if (v > 0 && v < 100000)
            page = int(v);
        return;
    }
    if (m == "deff") {
        // Waiting text with no font of its own depends on the old default, so it is flushed before
        // the change.
        vider();
        policeDefaut = int(std::clamp<qint64>(v, INT_MIN, INT_MAX));
        // The formatting still compares equal when its font is -1, although that now means another
        // font.
        carAttributs.reset();
        return;
    }
    if (m == "uc") { g.uc = int(std::clamp<qint64>(v, 0, 16)); return; }
    if (m == "paperw") { paperw = twips(-TwipsMax); return; }
    if (m == "paperh") { paperh = twips(-TwipsMax); return; }
    if (m == "margl") { margl = twips(-TwipsMax); return; }
    if (m == "margr") { margr = twips(-TwipsMax); return; }
    if (m == "margt") { margt = twips(-TwipsMax); return; }
    if (m == "margb") { margb = twips(-TwipsMax); return; }

    // Characters.
    if (m == "plain") { car() = Caracteres(); return; }
    if (m == "b") { car().gras = actif(); return; }
    if (m == "i") { car().italique = actif(); return; }
    if (m == "ul") { car().souligne = actif() ? Underline::Single : Underline::None; return; }
    if (m == "ulnone") { car().souligne = Underline::None; return; }
    if (m == "uldb") { car().souligne = actif() ? Underline::Double : Underline::None; return; }
    if (m == "ulth") { car().souligne = actif() ? Underline::Thick : Underline::None; return; }
    if (m.startsWith("ul") && m != "ulc") {
        // \uld, \uldash, \ulw, \ulwave…: a single line.
        car().souligne = actif() ? Underline::Single : Underline::None;
        return;
    }
    if (m == "strike") { car().barre = actif() ? Underline::Single : Underline::None; return; }
    if (m == "striked") { car().barre = actif() ? Underline::Double : Underline::None; return; }
    if (m == "f") { car().police = int(std::clamp<qint64>(v, INT_MIN, INT_MAX)); return; }
    if (m == "fs") {
        // \fs21 gives 10.5 points; \fs without a number returns to 12 points.
        if (avecParametre)
            car().demiPoints = int(std::clamp<qint64>(v, qint64(docx::TailleMin * 2), qint64(docx::TailleMax * 2)));
        else
            car().demiPoints = 24;
        return;
    }
    // The index is not checked against the table here; attributs() does that when the colour is
    // used.
    if (m == "cf") { car().couleur = int(std::clamp<qint64>(v, 0, LecteurRtf::CouleursMax)); return; }

    // Paragraphs.
    if (m == "pard") { vider(); g.para = Paragraphe(); return; }
    // Paragraph words need no flush: the style is read when the paragraph ends, so the last value
    // in force then applies to all of it.
    if (m == "ql") { g.para.alignement = TextAlignment::Left; return; }
    if (m == "qr") { g.para.alignement = TextAlignment::Right; return; }
    if (m == "qc") { g.para.alignement = TextAlignment::Center; return; }
    if (m == "qj") { g.para.alignement = TextAlignment::Justified; return; }
    if (m == "li" || m == "lin") { g.para.gauche = twips(-TwipsMax); return; }
    if (m == "ri" || m == "rin") { g.para.droite = twips(-TwipsMax); return; }
    if (m == "fi") { g.para.premiere = twips(-TwipsMax); return; }
    // Spacing is held at zero or above, whereas indents may be negative.
    if (m == "sb") { g.para.avant = twips(0); return; }
    if (m == "sa") { g.para.apres = twips(0); return; }

    // Text.
    if (g.destination != Destination::Corps)
        return;
    // With \cell written as a tab, a table row "A\cell B\cell\row" becomes one paragraph, "A",
    // tab, "B", tab.
    if (m == "par" || m == "sect" || m == "row") {
        vider();
        finParagraphe();
        return;
    }
    if (m == "line") {
        vider();
        sortie.sautDeLigne(attributs());
        return;
    }
    if (m == "page") {
        vider();
        sortie.sautDePage(attributs());
        return;
    }
    if (m == "tab" || m == "cell" || m == "nestcell") { unicode(u'\t'); return; }
    if (m == "u") {
        unicode(char16_t(v < 0 ? v + 65536 : v));
        aSauter = g.uc;
        return;
    }
    static const QHash<QByteArray, char16_t> speciaux{
        {"emdash", 0x2014},   {"endash", 0x2013},  {"bullet", 0x2022}, {"lquote", 0x2018},
        {"rquote", 0x2019},   {"ldblquote", 0x201C}, {"rdblquote", 0x201D}, {"emspace", 0x2003},
        {"enspace", 0x2002},  {"qmspace", 0x2005}, {"zwj", 0x200D},    {"zwnj", 0x200C},
        {"zwbo", 0x200B},     {"zwnbo", 0xFEFF},
    };
    const auto it = speciaux.constFind(m);
    if (it != speciaux.constEnd())
        unicode(*it);
}

// Builds the attributes for the current formatting, or returns the cached ones if it has not
// changed. A font without a name is replaced by a common family of its class; otherwise the family
// is left unset for Polices::police() to settle.
Attributes Analyse::attributs()
{
    if (carAttributs && *carAttributs == g.car)
        return attributsCaches;
    const Caracteres &c = g.car;
    std::optional<QString> famille;
    const auto police = polices.constFind(c.police >= 0 ? c.police : policeDefaut);
    if (police != polices.constEnd()) {
        if (!police->famille.isEmpty())
            famille = police->famille;
        else if (police->classe == 1)
            famille = QStringLiteral("Times New Roman");
        else if (police->classe == 2)
            famille = QStringLiteral("Arial");
        else if (police->classe == 3)
            famille = QStringLiteral("Courier New");
    }
    Attributes a;
    a.insert(Attr::Font, Polices::police(famille, c.demiPoints / 2.0, c.gras, c.italique));
    // No colour is set for index 0, for an index past the table or for an "auto" entry.
    if (c.couleur > 0 && c.couleur < int(couleurs.size()) && couleurs[size_t(c.couleur)].isValid())
        a.insert(Attr::ForegroundColor, couleurs[size_t(c.couleur)]);
    if (c.souligne != Underline::None)
        a.insert(Attr::UnderlineStyle, c.souligne);
    if (c.barre != Underline::None)
        a.insert(Attr::StrikethroughStyle, c.barre);
    carAttributs = c;
    attributsCaches = a;
    return a;
}

ParagraphStyle Analyse::styleParagraphe() const
{
    const Paragraphe &p = g.para;
    const auto points = [](int twips) { return twips / UnitesDocx::TwipsParPoint; };
    ParagraphStyle s;
    s.alignment = p.alignement;
    s.headIndent = points(p.gauche);
    // The first line is relative to the left indent: \li720\fi-360 gives 36 points for the other
    // lines and 18 for this one. A larger negative value stops at 0.
    s.firstLineHeadIndent = std::max(0.0, points(p.gauche + p.premiere));
    // The sign is reversed: \ri720 gives -36.
    s.tailIndent = -points(p.droite);
    s.paragraphSpacingBefore = points(p.avant);
    s.paragraphSpacing = points(p.apres);
    return s;
}

// Callers flush first; otherwise the waiting bytes would land in the next paragraph.
void Analyse::finParagraphe()
{
    sortie.finParagraphe(styleParagraphe(), attributs());
}

} // namespace

// Accepts blanks before the signature and throws ErreurWord when "{\rtf" does not follow, which
// includes empty input.
TexteAttribueLu LecteurRtf::lire(const QByteArray &octets)
{
    qsizetype debut = 0;
    while (debut < octets.size() && (octets[debut] == ' ' || octets[debut] == '\t' || octets[debut] == '\r'
                                     || octets[debut] == '\n'))
        ++debut;
    if (!QByteArrayView(octets).sliced(debut).startsWith("{\\rtf"))
        throw ErreurWord(CodeRtf::PasRtf, texteWord("pas un fichier RTF"));
    // Starting exactly at the brace makes the first group pushed the document's own. The analyser
    // refers to this local copy, which lives until the reading is done.
    const QByteArray corps = octets.mid(debut);
    Analyse a(corps);
    return a.lire();
}
