// Character and paragraph properties: applying one w:rPr or w:pPr on top of a record.
#include "Word/lecteur/LecteurDocxProps.h"
#include "Word/modele/UnitesDocx.h"

#include <cstring>

namespace docx {

namespace {

// What a decimal tab stop aligns on: the last comma or point of the number after the tab.
const QString SeparateursDecimaux = QStringLiteral(",.");

std::optional<double> longueur(const char *nom, Element e)
{
    const auto v = twips(nom, e);
    if (!v)
        return std::nullopt;
    return borner(*v, -LongueurMax, LongueurMax);
}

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
        if (r.size() >= size_t(TabsMax))
            break;
        const char *val = valeur("val", t);
        if (valeurEst(val, "clear"))
            continue;
        const auto n = nombre(valeur("pos", t));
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
            for (TabLeader l : {TabLeader::Dot, TabLeader::Hyphen, TabLeader::Underscore, TabLeader::Heavy, TabLeader::MiddleDot})
                if (TextTab::leaderName(l) == QLatin1String(conduite))
                    options.insert(TextTab::Leader, TextTab::leaderName(l));
        }
        r.emplace_back(a, borner(*n / UnitesDocx::TwipsParPoint, -LongueurMax, LongueurMax), options);
    }
    return r;
}

} // namespace

std::optional<QColor> couleurSurlignage(const char *nom)
{
    if (std::strcmp(nom, "yellow") == 0)
        return QColor(255, 204, 0);
    if (std::strcmp(nom, "green") == 0)
        return QColor(40, 205, 65);
    if (std::strcmp(nom, "cyan") == 0)
        return QColor(0, 255, 255);
    if (std::strcmp(nom, "magenta") == 0)
        return QColor(255, 0, 255);
    if (std::strcmp(nom, "red") == 0)
        return QColor(255, 59, 48);
    if (std::strcmp(nom, "blue") == 0)
        return QColor(0, 122, 255);
    if (std::strcmp(nom, "lightGray") == 0)
        return QColor(170, 170, 170);
    if (std::strcmp(nom, "darkGray") == 0)
        return QColor(85, 85, 85);
    return std::nullopt;
}

std::optional<QColor> couleurSurlignage(const QString &nom)
{
    return couleurSurlignage(nom.toUtf8().constData());
}

void appliquerTexte(Element rPr, const QHash<QString, QString> &theme, PropsTexte &p)
{
    if (!rPr)
        return;
    for (Element c = rPr.first_child(); c; c = c.next_sibling()) {
        if (c.type() != pugi::node_element)
            continue;
        const char *n = nomLocal(c.name());
        if (estNom(n, "b")) {
            p.gras = estActif(c);
        } else if (estNom(n, "i")) {
            p.italique = estActif(c);
        } else if (estNom(n, "strike")) {
            p.barre = estActif(c);
        } else if (estNom(n, "caps")) {
            p.majuscules = estActif(c);
        } else if (estNom(n, "u")) {
            p.souligne = !valeurEst(valeur("val", c), "none");
        } else if (estNom(n, "sz")) {
            if (const auto t = nombre(valeur("val", c)))
                p.taille = borner(*t / UnitesDocx::DemiPointsParPoint, TailleMin, TailleMax);
        } else if (estNom(n, "color")) {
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
            for (pugi::xml_attribute x = c.first_attribute(); x; x = x.next_attribute()) {
                const char *nomAttribut = nomLocal(x.name());
                if (!t && estNom(nomAttribut, "asciiTheme"))
                    t = x.value();
                else if (!a && estNom(nomAttribut, "ascii"))
                    a = x.value();
                else if (!h && estNom(nomAttribut, "hAnsi"))
                    h = x.value();
            }
            if (t) {
                const QString cle = std::strncmp(t, "major", 5) == 0 ? QStringLiteral("major")
                                                                    : QStringLiteral("minor");
                const auto it = theme.constFind(cle);
                if (it != theme.constEnd())
                    p.police = *it;
                else
                    p.police.reset();
            } else if (a) {
                const QString famille = QString::fromUtf8(a);
                if (famille.size() <= NomMax)
                    p.police = famille;
            } else if (h) {
                const QString famille = QString::fromUtf8(h);
                if (famille.size() <= NomMax)
                    p.police = famille;
            }
        } else if (estNom(n, "vertAlign")) {
            const char *v = valeur("val", c);
            if (valeurEst(v, "superscript"))
                p.position = 1;
            else if (valeurEst(v, "subscript"))
                p.position = -1;
            else
                p.position = 0;
        } else if (estNom(n, "highlight")) {
            const char *v = valeur("val", c);
            p.fond = v ? couleurSurlignage(v) : std::nullopt;
        } else if (estNom(n, "shd")) {
            if (const auto f = couleurHex(valeur("fill", c)))
                p.fond = f;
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
            if (auto g = longueur("left", c))
                p.gauche = g;
            else if (auto s = longueur("start", c))
                p.gauche = s;
            if (auto d = longueur("right", c))
                p.droite = d;
            else if (auto e = longueur("end", c))
                p.droite = e;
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
                if (const auto v = nombre(l)) {
                    const auto regle = attribut("lineRule", c);
                    p.interligne = Interligne{borner(*v, -LigneMax, LigneMax),
                                              regle ? *regle : QStringLiteral("auto")};
                }
            }
        } else if (estNom(n, "numPr")) {
            if (const auto i = entier(valeur("val", enfant("numId", c))))
                p.numId = i;
            if (const auto i = entier(valeur("val", enfant("ilvl", c))))
                p.niveau = i;
        } else if (estNom(n, "pageBreakBefore")) {
            p.sautAvant = estActif(c);
        } else if (estNom(n, "pBdr")) {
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
