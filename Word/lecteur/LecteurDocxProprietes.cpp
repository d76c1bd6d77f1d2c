// Character and paragraph properties: applying one w:rPr or w:pPr on top of a record.
#include "Word/lecteur/LecteurDocxProps.h"
#include "Word/modele/UnitesDocx.h"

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

TextAlignment alignementDe(const std::optional<QString> &val)
{
    if (!val)
        return TextAlignment::Left;
    if (*val == u"center")
        return TextAlignment::Center;
    if (*val == u"right" || *val == u"end")
        return TextAlignment::Right;
    if (*val == u"both" || *val == u"distribute")
        return TextAlignment::Justified;
    return TextAlignment::Left;
}

std::vector<TextTab> tabulations(Element tabs)
{
    std::vector<TextTab> r;
    for (Element t : enfantsNommes("tab", tabs)) {
        if (r.size() >= size_t(TabsMax))
            break;
        const auto val = attribut("val", t);
        if (val && *val == u"clear")
            continue;
        const auto pos = attribut("pos", t);
        if (!pos)
            continue;
        const auto n = nombre(*pos);
        if (!n)
            continue;
        TextAlignment a = TextAlignment::Left;
        QVariantMap options;
        if (val && (*val == u"right" || *val == u"end")) {
            a = TextAlignment::Right;
        } else if (val && *val == u"center") {
            a = TextAlignment::Center;
        } else if (val && *val == u"decimal") {
            // Aligned on the number's decimal separator (a comma or a point).
            a = TextAlignment::Right;
            options.insert(TextTab::ColumnTerminators, SeparateursDecimaux);
        }
        r.emplace_back(a, borner(*n / UnitesDocx::TwipsParPoint, -LongueurMax, LongueurMax), options);
    }
    return r;
}

} // namespace

std::optional<QColor> couleurSurlignage(const QString &nom)
{
    if (nom == u"yellow")
        return QColor(255, 204, 0);
    if (nom == u"green")
        return QColor(40, 205, 65);
    if (nom == u"cyan")
        return QColor(0, 255, 255);
    if (nom == u"magenta")
        return QColor(255, 0, 255);
    if (nom == u"red")
        return QColor(255, 59, 48);
    if (nom == u"blue")
        return QColor(0, 122, 255);
    if (nom == u"lightGray")
        return QColor(170, 170, 170);
    if (nom == u"darkGray")
        return QColor(85, 85, 85);
    return std::nullopt;
}

QByteArray cleProps(const PropsTexte &p)
{
    QByteArray k;
    for (const std::optional<bool> &b : {p.gras, p.italique, p.souligne, p.barre, p.majuscules})
        k += b ? (*b ? '1' : '0') : '-';
    const auto couleur = [&](const std::optional<QColor> &c) {
        k += '|';
        if (c)
            k += QByteArray::number(int(c->spec())) + ':' + QByteArray::number(quint64(c->rgba64()));
    };
    k += '|';
    if (p.taille)
        k += QByteArray::number(*p.taille, 'g', 17);
    k += '|';
    if (p.position)
        k += QByteArray::number(*p.position);
    couleur(p.couleur);
    couleur(p.fond);
    // The family last, so that no character of it can be mistaken for a separator.
    k += '|';
    if (p.police)
        k += '"' + p.police->toUtf8();
    return k;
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
            const auto v = attribut("val", c);
            p.souligne = !(v && *v == u"none");
        } else if (estNom(n, "sz")) {
            if (const auto v = attribut("val", c))
                if (const auto t = nombre(*v))
                    p.taille = borner(*t / UnitesDocx::DemiPointsParPoint, TailleMin, TailleMax);
        } else if (estNom(n, "color")) {
            const auto v = attribut("val", c);
            if (const auto couleur = couleurHex(v))
                p.couleur = couleur;
            else if (v && *v == u"auto")
                p.couleur.reset();
        } else if (estNom(n, "rFonts")) {
            if (const auto t = attribut("asciiTheme", c)) {
                const QString cle = t->startsWith(QLatin1String("major")) ? QStringLiteral("major")
                                                                           : QStringLiteral("minor");
                const auto it = theme.constFind(cle);
                if (it != theme.constEnd())
                    p.police = *it;
                else
                    p.police.reset();
            } else if (const auto a = attribut("ascii", c)) {
                if (a->size() <= NomMax)
                    p.police = *a;
            } else if (const auto h = attribut("hAnsi", c)) {
                if (h->size() <= NomMax)
                    p.police = *h;
            }
        } else if (estNom(n, "vertAlign")) {
            const auto v = attribut("val", c);
            if (v && *v == u"superscript")
                p.position = 1;
            else if (v && *v == u"subscript")
                p.position = -1;
            else
                p.position = 0;
        } else if (estNom(n, "highlight")) {
            const auto v = attribut("val", c);
            p.fond = v ? couleurSurlignage(*v) : std::nullopt;
        } else if (estNom(n, "shd")) {
            if (const auto f = couleurHex(attribut("fill", c)))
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
            p.alignement = alignementDe(attribut("val", c));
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
            if (const auto l = attribut("line", c)) {
                if (const auto v = nombre(*l)) {
                    const auto regle = attribut("lineRule", c);
                    p.interligne = Interligne{borner(*v, -LigneMax, LigneMax),
                                              regle ? *regle : QStringLiteral("auto")};
                }
            }
        } else if (estNom(n, "numPr")) {
            if (const auto v = attribut("val", enfant("numId", c)))
                if (const auto i = entier(*v))
                    p.numId = i;
            if (const auto v = attribut("val", enfant("ilvl", c)))
                if (const auto i = entier(*v))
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
