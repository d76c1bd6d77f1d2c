// Character and paragraph properties: applying one w:rPr or w:pPr on top of a record.
#include "Word/lecteur/LecteurDocxProps.h"
#include "Word/modele/UnitesDocx.h"

#include "platform/text/Attributes.h"

#include <cstring>

namespace docx {

namespace {

// What a decimal tab stop aligns on: the last comma or point of the number after the tab.
const QString SeparateursDecimaux = QStringLiteral(",.");

// Returns nullopt when twips finds nothing to read, so a caller can tell a length that is not
// given from a zero one and try another attribute name. A length that is read is held within 1584
// points either way: 2000 comes back as 1584.
std::optional<double> longueur(const char *nom, Element e)
{
    const auto v = twips(nom, e);
    if (!v)
        return std::nullopt;
    return borner(*v, -LongueurMax, LongueurMax);
}

// Anything not listed here ends as Left, "start" and unknown words included. The caller stores the
// result in each case, so a w:jc with such a value still overrides a centred style beneath it.
TextAlignment alignementDe(const char *val)
{
    if (valeurEst(val, "center"))
        return TextAlignment::Center;
    if (valeurEst(val, "right") || valeurEst(val, "end"))
        return TextAlignment::Right;
    if (valeurEst(val, "both") || valeurEst(val, "distribute"))
        return TextAlignment::Justified;
    return TextAlignment::Left;
}

std::vector<TextTab> tabulations(Element tabs)
{
    std::vector<TextTab> r;
    for (Element t : enfantsNommes("tab", tabs)) {
        // The limit counts the stops already kept: the entries skipped below, cleared or without a
        // readable position, do not use it up.
        if (r.size() >= size_t(TabsMax))
            break;
        const char *val = valeur("val", t);
        if (valeurEst(val, "clear"))
            continue;
        // A stop needs a position, so an entry whose w:pos cannot be read is dropped. Positions
        // are in twentieths of a point: 720 gives 36 points.
        const auto n = mesure(valeur("pos", t), UnitesDocx::TwipsParPoint);
        if (!n)
            continue;
        TextAlignment a = TextAlignment::Left;
        QVariantMap options;
        if (valeurEst(val, "right") || valeurEst(val, "end")) {
            a = TextAlignment::Right;
        } else if (valeurEst(val, "center")) {
            a = TextAlignment::Center;
        } else if (valeurEst(val, "decimal")) {
            // Aligned on the number's decimal separator (a comma or a point).
            a = TextAlignment::Right;
            options.insert(TextTab::ColumnTerminators, SeparateursDecimaux);
        }
        // What fills the space before the stop.
        if (const char *conduite = valeur("leader", t)) {
            // The stored leader is the name of the matching TabLeader, not the text of the file. A
            // value that matches none of the five leaves the stop without a leader option.
            for (TabLeader l : {TabLeader::Dot, TabLeader::Hyphen, TabLeader::Underscore, TabLeader::Heavy, TabLeader::MiddleDot})
                if (TextTab::leaderName(l) == QLatin1String(conduite))
                    options.insert(TextTab::Leader, TextTab::leaderName(l));
        }
        r.emplace_back(a, borner(*n, -LongueurMax, LongueurMax), options);
    }
    return r;
}

// The kind of underline a w:u value names (none for "none"; an absent or unknown value is a
// single line). Every kind maps to its own value, so that it is written back as it was read.
int genreSoulignement(const char *val)
{
    // Pairs the w:val word with the line style and pattern bits combined for it.
    struct Genre {
        const char *nom;
        int style;
    };
    static constexpr Genre genres[] = {
        {"single", Underline::Single},
        {"words", Underline::Single | Underline::ByWord},
        {"double", Underline::Double},
        {"thick", Underline::Thick},
        {"dotted", Underline::Single | Underline::PatternDot},
        {"dottedHeavy", Underline::Thick | Underline::PatternDot},
        {"dash", Underline::Single | Underline::PatternDash},
        {"dashedHeavy", Underline::Thick | Underline::PatternDash},
        {"dashLong", Underline::Single | Underline::PatternLongDash},
        {"dashLongHeavy", Underline::Thick | Underline::PatternLongDash},
        {"dotDash", Underline::Single | Underline::PatternDashDot},
        {"dashDotHeavy", Underline::Thick | Underline::PatternDashDot},
        {"dotDotDash", Underline::Single | Underline::PatternDashDotDot},
        {"dashDotDotHeavy", Underline::Thick | Underline::PatternDashDotDot},
        {"wave", Underline::Single | Underline::PatternWave},
        {"wavyHeavy", Underline::Thick | Underline::PatternWave},
        {"wavyDouble", Underline::Double | Underline::PatternWave},
        {"none", Underline::None},
    };
    // A w:u without w:val arrives here as null, which strcmp must not receive. The comparison is
    // exact, case included, and whatever is not found becomes a single line.
    if (val)
        for (const Genre &g : genres)
            if (std::strcmp(val, g.nom) == 0)
                return g.style;
    return Underline::Single;
}

// An element kept to be written back: its local name and attributes, with the w: prefix
// (attributes of another namespace, or too long to be real, are left out).
QString elementGarde(Element e, const char *nom)
{
    // Counts the attributes written, not those met: n grows only at the end of the loop, so a
    // skipped attribute takes no place.
    constexpr int AttributsMax = 4;
    QString x = QLatin1String("<w:") + QLatin1String(nom);
    int n = 0;
    for (pugi::xml_attribute a = e.first_attribute(); a && n < AttributsMax; a = a.next_attribute()) {
        const char *nomAttribut = a.name();
        // Accepts a name without prefix or with exactly "w:". Something like "w14:val" is passed
        // over, because the line below would write it back under w: and change its namespace.
        const char *deuxPoints = std::strchr(nomAttribut, ':');
        if (deuxPoints && !(deuxPoints - nomAttribut == 1 && nomAttribut[0] == 'w'))
            continue;
        const QString v = QString::fromUtf8(a.value());
        if (v.size() > NomMax)
            continue;
        QString echappe;
        for (QChar c : v) {
            // The value goes between double quotes in new XML, so the characters with a meaning
            // there are escaped again: a<b becomes a&lt;b. Characters below 0x20, tabs and line
            // ends included, are dropped.
            switch (c.unicode()) {
            case '&': echappe += QLatin1String("&amp;"); break;
            case '<': echappe += QLatin1String("&lt;"); break;
            case '>': echappe += QLatin1String("&gt;"); break;
            case '"': echappe += QLatin1String("&quot;"); break;
            default:
                if (c.unicode() >= 0x20)
                    echappe += c;
            }
        }
        // effetActif searches this text for exact pieces such as w:val="0". The prefix, the double
        // quotes and the absence of spaces around the equals sign must stay in step with it.
        x += QLatin1String(" w:") + QLatin1String(nomLocal(nomAttribut)) + QLatin1String("=\"") + echappe
            + QLatin1Char('"');
        ++n;
    }
    return x + QLatin1String("/>");
}

} // namespace

// The name must not be null, since it goes straight to strcmp: appliquerTexte checks that before
// calling. Matching is exact, case included.
std::optional<QColor> couleurSurlignage(const char *nom)
{
    // The sixteen highlight colours of WordprocessingML, as they are named.
    struct Surlignage {
        const char *nom;
        QRgb couleur;
    };
    static constexpr Surlignage couleurs[] = {
        {"yellow", 0xFFFF00},   {"green", 0x00FF00},      {"cyan", 0x00FFFF},     {"magenta", 0xFF00FF},
        {"red", 0xFF0000},      {"blue", 0x0000FF},       {"lightGray", 0xC0C0C0}, {"darkGray", 0x808080},
        {"black", 0x000000},    {"white", 0xFFFFFF},      {"darkBlue", 0x000080}, {"darkCyan", 0x008080},
        {"darkGreen", 0x008000}, {"darkMagenta", 0x800080}, {"darkRed", 0x800000}, {"darkYellow", 0x808000},
    };
    // QColor::fromRgb ignores the alpha byte and gives an opaque colour, so the table can hold
    // plain RRGGBB values.
    for (const Surlignage &s : couleurs)
        if (std::strcmp(nom, s.nom) == 0)
            return QColor::fromRgb(s.couleur);
    return std::nullopt;
}

bool effetActif(const PropsTexte &props)
{
    // One effect that is on settles the answer; an empty slot means that no applied element set
    // that effect.
    for (size_t i = 0; i < EffetsGardes.size(); ++i) {
        const QString &x = props.effets[i];
        if (x.isEmpty())
            continue;
        // Looks for the "off" values in the text made by elementGarde. An element without w:val
        // matches none of them and counts as on: a bare w:shadow gives true, one with w:val="0"
        // does not.
        if (x.contains(QLatin1String("w:val=\"0\"")) || x.contains(QLatin1String("w:val=\"false\""))
            || x.contains(QLatin1String("w:val=\"off\"")) || x.contains(QLatin1String("w:val=\"none\"")))
            continue;
        return true;
    }
    return false;
}

std::optional<QColor> couleurSurlignage(const QString &nom)
{
    // The temporary byte array lives until the end of this full expression, so the pointer stays
    // valid for the whole call.
    return couleurSurlignage(nom.toUtf8().constData());
}

// Each child found overwrites its field and the other fields keep what they had, so the order of
// the calls decides what wins: formatSegment applies the character style first and the run's own
// w:rPr last.
void appliquerTexte(Element rPr, const QHash<QString, QString> &theme, PropsTexte &p)
{
    if (!rPr)
        return;
    for (Element c = rPr.first_child(); c; c = c.next_sibling()) {
        if (c.type() != pugi::node_element)
            continue;
        const char *n = nomLocal(c.name());
        if (estNom(n, "b")) {
            // The result is stored even when it is false. That lets a run switch off a bold set by
            // its style, which an absent field could not do.
            p.gras = estActif(c);
        } else if (estNom(n, "i")) {
            p.italique = estActif(c);
        } else if (estNom(n, "strike")) {
            p.barre = estActif(c);
        } else if (estNom(n, "caps")) {
            p.majuscules = estActif(c);
        } else if (estNom(n, "smallCaps")) {
            p.petitesCapitales = estActif(c);
        } else if (estNom(n, "dstrike")) {
            p.barreDouble = estActif(c);
        } else if (estNom(n, "vanish")) {
            p.masque = estActif(c);
        } else if (estNom(n, "u")) {
            // Both fields are set together, so "none" stores false with Underline::None and
            // cancels an inherited underline.
            const int genre = genreSoulignement(valeur("val", c));
            p.souligne = genre != Underline::None;
            p.soulignement = genre;
            // Three cases: a readable colour replaces the inherited one, another value that is
            // present clears it, and an absent attribute leaves it alone.
            const char *couleur = valeur("color", c);
            if (const auto k = couleurHex(couleur))
                p.couleurSoulignement = k;
            else if (couleur)
                p.couleurSoulignement.reset();
        } else if (estNom(n, "spacing")) {
            // In a run, w:spacing is the space between letters, in twips: -20 brings them one
            // point closer. The w:spacing of a paragraph is another element, read in
            // appliquerPara.
            if (const auto v = twips("val", c))
                p.espacement = borner(*v, -EspacementMax, EspacementMax);
        } else if (estNom(n, "position")) {
            // In half-points, positive upwards: 6 raises the text by 3 points.
            if (const auto v = mesure(valeur("val", c), UnitesDocx::DemiPointsParPoint))
                p.decalage = borner(*v, -DecalageMax, DecalageMax);
        } else if (estNom(n, "sz")) {
            // In half-points: 24 is 12 points, and 1 would be 0.5 and is brought up to TailleMin,
            // 1 point.
            if (const auto t = mesure(valeur("val", c), UnitesDocx::DemiPointsParPoint))
                p.taille = borner(*t, TailleMin, TailleMax);
        } else if (estNom(n, "color")) {
            // "auto" removes an inherited colour, while another value that couleurHex cannot read
            // leaves it in place.
            const char *v = valeur("val", c);
            if (const auto couleur = couleurHex(v))
                p.couleur = couleur;
            else if (valeurEst(v, "auto"))
                p.couleur.reset();
        } else if (estNom(n, "rFonts")) {
            // The three attributes that name the family, in one pass (the first of each).
            const char *t = nullptr;
            const char *a = nullptr;
            const char *h = nullptr;
            // The whole list is read before choosing, so the priority (theme, then ascii, then
            // hAnsi) does not depend on the order in which the file writes the attributes.
            for (pugi::xml_attribute x = c.first_attribute(); x; x = x.next_attribute()) {
                const char *nomAttribut = nomLocal(x.name());
                if (!t && estNom(nomAttribut, "asciiTheme"))
                    t = x.value();
                else if (!a && estNom(nomAttribut, "ascii"))
                    a = x.value();
                else if (!h && estNom(nomAttribut, "hAnsi"))
                    h = x.value();
            }
            // A theme reference is reduced to one of two keys: "majorHAnsi" gives "major", and
            // whatever does not begin with "major" gives "minor". When the theme lacks the key,
            // the inherited family is cleared, not kept.
            if (t) {
                const QString cle = std::strncmp(t, "major", 5) == 0 ? QStringLiteral("major")
                                                                    : QStringLiteral("minor");
                const auto it = theme.constFind(cle);
                if (it != theme.constEnd())
                    p.police = *it;
                else
                    p.police.reset();
            } else if (a) {
                // A name longer than NomMax leaves the inherited family in place.
                const QString famille = QString::fromUtf8(a);
                if (famille.size() <= NomMax)
                    p.police = famille;
            } else if (h) {
                const QString famille = QString::fromUtf8(h);
                if (famille.size() <= NomMax)
                    p.police = famille;
            }
        } else if (estNom(n, "vertAlign")) {
            // Every other value, "baseline" included, stores 0, which cancels a superscript or
            // subscript inherited from a style.
            const char *v = valeur("val", c);
            if (valeurEst(v, "superscript"))
                p.position = 1;
            else if (valeurEst(v, "subscript"))
                p.position = -1;
            else
                p.position = 0;
        } else if (estNom(n, "highlight")) {
            const char *v = valeur("val", c);
            // "none" and unknown names clear an inherited highlight.
            p.fond = v ? couleurSurlignage(v) : std::nullopt;
        } else if (estNom(n, "shd")) {
            if (const auto f = couleurHex(valeur("fill", c)))
                p.fond = f;
        } else {
            // The index ties each slot of effets to its name in EffetsGardes. The new element
            // replaces the whole text of its slot, so a run can turn off an effect of its style.
            for (size_t i = 0; i < EffetsGardes.size(); ++i) {
                if (estNom(n, EffetsGardes[i])) {
                    p.effets[i] = elementGarde(c, EffetsGardes[i]);
                    break;
                }
            }
        }
    }
}

void appliquerPara(Element pPr, PropsPara &p)
{
    if (!pPr)
        return;
    for (Element c = pPr.first_child(); c; c = c.next_sibling()) {
        if (c.type() != pugi::node_element)
            continue;
        const char *n = nomLocal(c.name());
        if (estNom(n, "jc")) {
            p.alignement = alignementDe(valeur("val", c));
        } else if (estNom(n, "ind")) {
            // "left" is tried first and "start" only when it gives nothing; "right" and "end" work
            // alike. A side that is not given keeps its inherited indent.
            if (auto g = longueur("left", c))
                p.gauche = g;
            else if (auto s = longueur("start", c))
                p.gauche = s;
            if (auto d = longueur("right", c))
                p.droite = d;
            else if (auto e = longueur("end", c))
                p.droite = e;
            // A hanging indent wins over firstLine and is stored with its sign reversed, as
            // premiere counts from gauche: hanging="360" gives -18 points.
            if (auto h = longueur("hanging", c))
                p.premiere = -*h;
            else if (auto f = longueur("firstLine", c))
                p.premiere = f;
        } else if (estNom(n, "spacing")) {
            if (auto a = longueur("before", c))
                p.avant = a;
            if (auto a = longueur("after", c))
                p.apres = a;
            if (const char *l = valeur("line", c)) {
                // (A length in a unit is an exact or least height: in twips here, as the
                // number would be.)
                if (const auto v = mesureBrute(l, UnitesDocx::TwipsParPoint)) {
                    // The rule is stored beside the raw number because the number means nothing
                    // without it: under "auto", 360 is 360/240, one and a half lines; under the
                    // other rules it is a height in twips.
                    const auto regle = attribut("lineRule", c);
                    p.interligne = Interligne{borner(*v, -LigneMax, LigneMax),
                                              regle ? *regle : QStringLiteral("auto")};
                }
            }
        } else if (estNom(n, "numPr")) {
            // The number and the level are set apart from each other, so a w:numPr with only
            // w:numId keeps the level inherited from a style.
            if (const auto i = entier(valeur("val", enfant("numId", c))))
                p.numId = i;
            if (const auto i = entier(valeur("val", enfant("ilvl", c))))
                p.niveau = i;
        } else if (estNom(n, "pageBreakBefore")) {
            p.sautAvant = estActif(c);
        } else if (estNom(n, "pBdr")) {
            // Keeps a handle into the parsed XML, not a copy: the document it came from must
            // outlive this record.
            p.bordures = c;
        } else if (estNom(n, "contextualSpacing")) {
            p.contextuel = estActif(c);
        } else if (estNom(n, "tabs")) {
            p.tabs = tabulations(c);
        }
    }
}

void superposer(const PropsPara &dessus, PropsPara &props)
{
    // The test is on presence, not on value: an optional holding false or 0 counts as set and is
    // copied. A null Element tests as false, so bordures can go through the same lambda.
    const auto poser = [](const auto &source, auto &cible) {
        if (source)
            cible = source;
    };
    poser(dessus.alignement, props.alignement);
    poser(dessus.gauche, props.gauche);
    poser(dessus.droite, props.droite);
    poser(dessus.premiere, props.premiere);
    poser(dessus.avant, props.avant);
    poser(dessus.apres, props.apres);
    poser(dessus.interligne, props.interligne);
    poser(dessus.numId, props.numId);
    poser(dessus.niveau, props.niveau);
    poser(dessus.sautAvant, props.sautAvant);
    poser(dessus.contextuel, props.contextuel);
    poser(dessus.tabs, props.tabs);
    poser(dessus.bordures, props.bordures);
}

} // namespace docx
