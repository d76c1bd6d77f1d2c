// Styles of the .docx writer: the built-in style table, the harvest that fits
// the character formatting of the used styles to the text, the conversion of the
// document's own styles and the text of word/styles.xml.
#include "Word/ecrivain/EcrivainDocx.h"
#include "Word/modele/UnitesDocx.h"

#include "Word/modele/AttributsVL.h"
#include "Word/modele/StylesIntegres.h"
#include "Word/polices/Polices.h"

#include <algorithm>
#include <cmath>

namespace EcrivainDocx {

namespace {

DefStyle defIntegre(const char *id, const char *nom, bool parentNormal, bool suivantNormal,
                    std::optional<int> niveau, qint64 gauche, qint64 droite, qint64 avant, qint64 apres,
                    qint64 ligne, qint64 sz, bool gras, bool italique, const char *couleur)
{
    DefStyle d;
    d.id = QString::fromLatin1(id);
    d.nom = QString::fromLatin1(nom);
    if (parentNormal)
        d.parent = QStringLiteral("Normal");
    if (suivantNormal)
        d.suivant = QStringLiteral("Normal");
    d.niveauPlan = niveau;
    d.para.jc = QStringLiteral("left");
    d.para.gauche = gauche;
    d.para.droite = droite;
    d.para.premiere = 0;
    d.para.avant = avant;
    d.para.apres = apres;
    d.para.ligne = ligne;
    d.para.regle = QStringLiteral("auto");
    d.texte.police = QString::fromLatin1(StylesIntegres::famille);
    d.texte.sz = sz;
    d.texte.gras = gras;
    d.texte.italique = italique;
    d.texte.couleur = QString::fromLatin1(couleur);
    return d;
}

QString familleEcrite(const QString &famille)
{
    const auto &inverses = Polices::substitutionsInverses();
    const auto it = inverses.constFind(famille);
    return it != inverses.constEnd() ? it.value() : famille;
}

QString jcDe(TextAlignment a)
{
    switch (a) {
    case TextAlignment::Center: return QStringLiteral("center");
    case TextAlignment::Right: return QStringLiteral("right");
    case TextAlignment::Justified: return QStringLiteral("both");
    default: return QStringLiteral("left");
    }
}

// A number of a document style that is not finite counts as absent.
std::optional<double> finiOpt(const std::optional<double> &v)
{
    if (v && std::isfinite(*v))
        return v;
    return std::nullopt;
}

bool estIntegre(const QString &id)
{
    return stylesParDefautParId().contains(id);
}

// One of the styles every styles part declares.
bool declareToujours(const QString &id)
{
    const std::vector<DefStyle> &t = stylesParDefaut();
    return std::any_of(t.begin(), t.end(), [&](const DefStyle &d) { return d.id == id; });
}

} // namespace

const std::vector<DefStyle> &stylesParDefaut()
{
    static const std::vector<DefStyle> table = {
        defIntegre(StylesIntegres::normal, "Normal", false, false, std::nullopt, 0, 0, 0, 120, 276, 22, false, false, "000000"),
        defIntegre(StylesIntegres::titre, "Title", true, true, std::nullopt, 0, 0, 0, 200, 240, 56, false, false, "262626"),
        defIntegre(StylesIntegres::sousTitre, "Subtitle", true, true, std::nullopt, 0, 0, 0, 200, 276, 30, false, false, "595959"),
        defIntegre(StylesIntegres::titre1, "heading 1", true, true, 0, 0, 0, 360, 120, 276, 32, true, false, "1F3864"),
        defIntegre(StylesIntegres::titre2, "heading 2", true, true, 1, 0, 0, 240, 80, 276, 26, true, false, "1F3864"),
        defIntegre(StylesIntegres::titre3, "heading 3", true, true, 2, 0, 0, 200, 80, 276, 24, true, false, "404040"),
        defIntegre(StylesIntegres::citation, "Quote", true, true, std::nullopt, 720, 720, 120, 120, 276, 22, false, true, "404040"),
        defIntegre("ListParagraph", "List Paragraph", true, false, std::nullopt, 720, 0, 0, 120, 276, 22, false, false,
                   "000000"),
        defIntegre("FootnoteText", "footnote text", true, false, std::nullopt, 0, 0, 0, 0, 240, 20, false, false,
                   "000000"),
        defIntegre("Header", "header", true, false, std::nullopt, 0, 0, 0, 0, 240, 22, false, false, "000000"),
        defIntegre("Footer", "footer", true, false, std::nullopt, 0, 0, 0, 0, 240, 22, false, false, "000000"),
    };
    return table;
}

const std::vector<DefStyle> &stylesTableDesMatieres()
{
    // As the editor draws the entries: level 1 bold, each level 18 pt further right.
    static const std::vector<DefStyle> table = {
        defIntegre(StylesIntegres::tableDesMatieres1, "toc 1", true, true, std::nullopt, 0, 0, 0, 80, 276, 24, true, false,
                   "1C1C1C"),
        defIntegre(StylesIntegres::tableDesMatieres2, "toc 2", true, true, std::nullopt, 360, 0, 0, 40, 276, 24, false, false,
                   "1C1C1C"),
        defIntegre(StylesIntegres::tableDesMatieres3, "toc 3", true, true, std::nullopt, 720, 0, 0, 40, 276, 24, false, false,
                   "1C1C1C"),
    };
    return table;
}

const QHash<QString, DefStyle> &stylesParDefautParId()
{
    static const QHash<QString, DefStyle> parId = [] {
        QHash<QString, DefStyle> h;
        for (const auto &d : stylesParDefaut())
            h.insert(d.id, d);
        for (const auto &d : stylesTableDesMatieres())
            h.insert(d.id, d);
        return h;
    }();
    return parId;
}

const DefStyle &baseFixe()
{
    static const DefStyle base = [] {
        DefStyle d;
        d.para = Para{};
        d.texte.police = QStringLiteral("Calibri");
        d.texte.sz = UnitesDocx::TaillePoliceDefautDemiPoints;
        return d;
    }();
    return base;
}

void Redaction::releverParagraphes(const std::optional<AttributedString> &texte, const QString &styleParDefaut,
                                   QHash<QString, std::vector<std::pair<Texte, int>>> &histogramme)
{
    if (!texte)
        return;
    for (const Paragraphe &p : decouperParagraphes(*texte)) {
        const int sonde = p.sonde();
        QString id = styleParDefaut;
        if (sonde < texte->length())
            id = styleParagrapheEcrit(texte->attribute(AttributsVL::styleParagraphe(), sonde), styleParDefaut);
        // Every identifier listed in stylesUtilises has a key in the histogram (the
        // harvest starts with both empty), so the hash tells whether it is listed
        // already: a text with thousands of distinct styles is not scanned again
        // for each of its paragraphs.
        if (!histogramme.contains(id)) {
            histogramme.insert(id, {});
            stylesUtilises.push_back(id);
        }
        if (!p.aTerminateur() || p.terminateur >= texte->length())
            continue;
        // Only the font and colour of the paragraph marks make a style's character properties.
        const Texte marque = proprietesTexte(texte->attributes(p.terminateur));
        Texte t;
        t.police = marque.police;
        t.sz = marque.sz;
        t.gras = marque.gras;
        t.italique = marque.italique;
        t.couleur = marque.couleur;
        auto &entrees = histogramme[id];
        bool trouve = false;
        for (auto &[e, compte] : entrees) {
            if (e.police == t.police && e.sz == t.sz && e.gras == t.gras && e.italique == t.italique
                && e.couleur == t.couleur) {
                ++compte;
                trouve = true;
                break;
            }
        }
        if (!trouve)
            entrees.emplace_back(t, 1);
    }
}

void Redaction::releverStyles()
{
    QHash<QString, std::vector<std::pair<Texte, int>>> histogramme;
    releverParagraphes(doc.corps, QStringLiteral("Normal"), histogramme);
    releverParagraphes(doc.entete, styleEcrit(QStringLiteral("Header")), histogramme);
    releverParagraphes(doc.pied, styleEcrit(QStringLiteral("Footer")), histogramme);
    for (auto it = doc.notes.cbegin(); it != doc.notes.cend(); ++it)
        releverParagraphes(it.value(), styleEcrit(QStringLiteral("FootnoteText")), histogramme);

    // A document read from a package without a default paragraph style: its paragraphs of no
    // style started from the document defaults, which are then what "Normal" means, so that
    // they are written with their own properties alone. (Read defaults hold a right indent
    // from the margin, never one from the text's left edge: no text width is needed.)
    if (doc.conserve && doc.conserve->paragrapheParDefaut && !stylesDocument.count(QStringLiteral("Normal")))
        styles[QStringLiteral("Normal")].para = proprietesPara(*doc.conserve->paragrapheParDefaut, 0);
    for (const QString &id : stylesUtilises) {
        if (stylesDocument.count(id))
            continue;
        DefStyle def;
        if (const auto it = styles.constFind(id); it != styles.constEnd()) {
            def = it.value();
        } else {
            const DefStyle &normal = styles[QStringLiteral("Normal")];
            def.id = id;
            def.nom = id;
            def.parent = QStringLiteral("Normal");
            def.para = normal.para;
            def.texte = normal.texte;
        }
        const auto h = histogramme.constFind(id);
        if (h != histogramme.constEnd() && !h->empty()) {
            const std::pair<Texte, int> *meilleur = &h->front();
            for (const auto &e : *h) {
                if (e.second > meilleur->second)
                    meilleur = &e;
            }
            const Texte &t = meilleur->first;
            if (t.police)
                def.texte.police = t.police;
            if (t.sz)
                def.texte.sz = t.sz;
            def.texte.gras = t.gras;
            def.texte.italique = t.italique;
            def.texte.couleur = t.couleur;
        }
        styles.insert(id, def);
    }
}

DefStyle Redaction::convertirStyle(const StyleDocument &s, const DefStyle &base) const
{
    DefStyle r;
    r.id = s.id;
    r.nom = s.nom;
    r.parent = s.parent;
    if (const auto it = stylesParDefautParId().constFind(s.id); it != stylesParDefautParId().constEnd()) {
        r.suivant = it->suivant;
        r.niveauPlan = it->niveauPlan;
    }
    if (s.suivant)
        r.suivant = s.suivant;
    // A received style unchanged: what it gives, as the reader worked it out.
    if (const StyleDocument::Origine *o = s.origineIntacte()) {
        r.texte = proprietesTexte(o->texte);
        r.para = proprietesPara(o->paragraphe, 0);
        r.sautPage = o->paragraphe.pageBreakBefore;
        return r;
    }
    r.para = base.para;
    r.texte = base.texte;
    if (s.police)
        r.texte.police = familleEcrite(*s.police);
    if (const auto t = finiOpt(s.taille))
        r.texte.sz = arrondi(*t * UnitesDocx::DemiPointsParPoint, r.texte.sz.value_or(UnitesDocx::TaillePoliceDefautDemiPoints));
    if (s.gras)
        r.texte.gras = *s.gras;
    if (s.italique)
        r.texte.italique = *s.italique;
    if (s.couleur) {
        if (const auto h = hexa(*s.couleur))
            r.texte.couleur = *h;
    }
    if (s.alignement)
        r.para.jc = jcDe(*s.alignement);
    if (const auto v = finiOpt(s.avant))
        r.para.avant = twips(*v, r.para.avant);
    if (const auto v = finiOpt(s.apres))
        r.para.apres = twips(*v, r.para.apres);
    if (const auto v = finiOpt(s.interligne)) {
        r.para.ligne = arrondi(*v * UnitesDocx::InterligneSimple, r.para.ligne);
        r.para.regle = QStringLiteral("auto");
    }
    if (const auto v = finiOpt(s.retraitGauche))
        r.para.gauche = twips(*v, r.para.gauche);
    if (const auto v = finiOpt(s.retraitDroit))
        r.para.droite = twips(*v, r.para.droite);
    if (const auto v = finiOpt(s.premiereLigne))
        r.para.premiere = twips(*v, r.para.premiere);
    return r;
}

std::optional<DefStyle> Redaction::defStyleDocument(const QString &id, QHash<QString, DefStyle> &cache,
                                                    QSet<QString> &enCours) const
{
    // The definition of a style is that of its parent with the style's own values.
    // The chain of parents is walked in a loop, not by recursion, so that a file
    // chaining thousands of styles cannot exhaust the stack: first up to the first
    // ancestor whose definition is known (cached, not a document style, in a cycle,
    // or without parent), then down again, converting each style on its parent.
    if (const auto it = cache.constFind(id); it != cache.constEnd())
        return it.value();
    if (stylesDocument.find(id) == stylesDocument.end() || enCours.contains(id))
        return std::nullopt;
    enCours.insert(id);

    std::vector<const StyleDocument *> chaine{&stylesDocument.find(id)->second};
    DefStyle base = this->base;
    for (;;) {
        const StyleDocument &s = *chaine.back();
        if (!s.parent || parentCoupe(s.id))
            break;
        const QString &parent = *s.parent;
        if (const auto it = cache.constFind(parent); it != cache.constEnd()) {
            base = it.value();
            break;
        }
        const auto suivant = stylesDocument.find(parent);
        if (suivant == stylesDocument.end() || enCours.contains(parent)) {
            // no definition of the parent from the document's styles
            if (const auto it = styles.constFind(parent); it != styles.constEnd())
                base = it.value();
            break;
        }
        enCours.insert(parent);
        chaine.push_back(&suivant->second);
    }
    for (auto it = chaine.rbegin(); it != chaine.rend(); ++it) {
        base = convertirStyle(**it, base);
        cache.insert((*it)->id, base);
    }
    return base;
}

void Redaction::couperBoucles()
{
    // How many styles stand above each style on its chain once cut (0: a root), known for
    // every style whose chain was walked: a style reached from one of them needs no new walk.
    QHash<QString, int> profondeurs;
    for (const StyleDocument &depart : doc.styles) {
        std::vector<QString> chemin;
        QSet<QString> surChemin;
        int auDessus = -1; // the depth of the style above the walk's last one (-1: that one is a root)
        for (QString id = depart.id;;) {
            if (const auto connue = profondeurs.constFind(id); connue != profondeurs.constEnd()) {
                auDessus = *connue;
                break;
            }
            chemin.push_back(id);
            surChemin.insert(id);
            const auto it = stylesDocument.find(id);
            if (it == stylesDocument.end() || !it->second.parent || parentCoupe(id))
                break;
            const QString &parent = *it->second.parent;
            if (surChemin.contains(parent)) {
                m_parentsCoupes.insert(id);
                break;
            }
            id = parent;
        }
        // Down the walk: a style that would make its chain longer than a reader takes one
        // (IndexStyles::ChaineMax styles) starts a chain of its own.
        for (auto it = chemin.rbegin(); it != chemin.rend(); ++it) {
            int profondeur = auDessus + 1;
            if (profondeur >= IndexStyles::ChaineMax) {
                m_parentsCoupes.insert(*it);
                profondeur = 0;
            }
            profondeurs.insert(*it, profondeur);
            auDessus = profondeur;
        }
    }
}

void Redaction::definirStylesDocument()
{
    couperBoucles();
    QHash<QString, DefStyle> cache;
    QSet<QString> enCours;
    for (const auto &[id, style] : stylesDocument) {
        if (auto d = defStyleDocument(id, cache, enCours))
            styles.insert(id, *d);
    }
}

const DefStyle &Redaction::defStyle(const QString &id) const
{
    const auto it = styles.constFind(id);
    if (it != styles.constEnd())
        return it.value();
    const auto normal = styles.constFind(QStringLiteral("Normal"));
    if (normal != styles.constEnd())
        return normal.value();
    return stylesParDefaut().front();
}

static QString ouvertureStyle(const QString &id, const QString &nomDonne)
{
    // A built-in style keeps the standard name other programs know it by, whatever name the
    // window showed it under; spelt as its file spelt it ("Heading 1" stays so).
    const auto integre = stylesParDefautParId().constFind(id);
    const QString &nom = integre == stylesParDefautParId().constEnd()               ? nomDonne
                         : nomDonne.compare(integre->nom, Qt::CaseInsensitive) == 0 ? nomDonne
                                                                                     : integre->nom;
    QString x = QStringLiteral("<w:style w:type=\"paragraph\"");
    if (id == QLatin1String("Normal"))
        x += QLatin1String(" w:default=\"1\"");
    else if (!estIntegre(id))
        x += QLatin1String(" w:customStyle=\"1\"");
    x += QLatin1String(" w:styleId=\"") + echapperXML(id, true) + QLatin1String("\"><w:name w:val=\"")
        + echapperXML(nom, true) + QLatin1String("\"/>");
    return x;
}

// A received style's XML with the list it numbers (its w:numPr naming a w:num) under `numPr`, the
// number the package written gives that list.
static QString avecNumerotation(QString x, const QString &numPr)
{
    const qsizetype debut = x.indexOf(QLatin1String("<w:numPr>"));
    const qsizetype fin = debut < 0 ? -1 : x.indexOf(QLatin1String("</w:numPr>"), debut);
    if (fin > debut && QStringView(x).mid(debut, fin - debut).contains(QLatin1String("<w:numId"))) {
        x.replace(debut, fin + 10 - debut, numPr);
        x.replace(QLatin1String("<w:pPr></w:pPr>"), QLatin1String("<w:pPr/>"));
    }
    return x;
}

QString Redaction::xmlStyleDocument(const StyleDocument &s) const
{
    // A received style unchanged: written back as it came, the numbering it gives its
    // paragraphs under the number this package gives that list.
    if (const StyleDocument::Origine *o = s.origineIntacte(); o && o->xml && !o->xml->aDesMarques())
        return avecNumerotation(o->xml->xmlBrut(), numerotationStyle(s));
    QString x = ouvertureStyle(s.id, s.nom);
    const bool avecParent = s.parent && styles.contains(*s.parent) && !parentCoupe(s.id);
    if (avecParent)
        x += QLatin1String("<w:basedOn w:val=\"") + echapperXML(*s.parent, true) + QLatin1String("\"/>");
    // A style written without parent starts from the document defaults declared
    // above (Velmora's own: Calibri 11 pt, no space after, single spacing; or a received
    // document's), and a reader gives it those values: what equals them is not written
    // again, so a style read back from this part is written the same way.
    auto sauf = [avecParent](std::optional<double> v, qint64 (*enUnites)(double), std::optional<qint64> defaut) {
        if (v && !avecParent && defaut && enUnites(*v) == *defaut)
            v.reset();
        return v;
    };
    auto enTwips = [](double v) { return twips(v); };
    auto enDemiPoints = [](double v) { return arrondi(v * UnitesDocx::DemiPointsParPoint, 22); };
    auto enLignes = [](double v) { return arrondi(v * UnitesDocx::InterligneSimple, 240); };
    // The style's own next style, else the one of the built-in style of its identifier.
    std::optional<QString> suivant = s.suivant;
    if (const auto it = styles.constFind(s.id); !suivant && it != styles.constEnd())
        suivant = it->suivant;
    if (suivant)
        x += QLatin1String("<w:next w:val=\"") + echapperXML(*suivant, true) + QLatin1String("\"/>");
    x += QLatin1String("<w:qFormat/>");

    const auto integre = stylesParDefautParId().constFind(s.id);
    const bool plan = integre != stylesParDefautParId().constEnd() && integre->niveauPlan.has_value();
    QString pPr;
    if (plan)
        pPr += QLatin1String("<w:keepNext/><w:keepLines/>");
    // The numbering the style gives its paragraphs (kept on the style that carried it).
    pPr += numerotationStyle(s);
    const auto avant = finiOpt(s.avant);
    const auto apres = sauf(finiOpt(s.apres), enTwips, base.para.apres);
    const auto interligne = sauf(finiOpt(s.interligne), enLignes,
                                 base.para.regle == u"auto" ? std::optional<qint64>(base.para.ligne) : std::nullopt);
    if (avant || apres || interligne) {
        pPr += QLatin1String("<w:spacing");
        if (avant)
            pPr += QLatin1String(" w:before=\"") + QString::number(twips(*avant)) + QLatin1Char('"');
        if (apres)
            pPr += QLatin1String(" w:after=\"") + QString::number(twips(*apres)) + QLatin1Char('"');
        if (interligne)
            pPr += QLatin1String(" w:line=\"") + QString::number(arrondi(*interligne * UnitesDocx::InterligneSimple, 240))
                + QLatin1String("\" w:lineRule=\"auto\"");
        pPr += QLatin1String("/>");
    }
    const auto gauche = finiOpt(s.retraitGauche), droite = finiOpt(s.retraitDroit), premiere = finiOpt(s.premiereLigne);
    if (gauche || droite || premiere) {
        pPr += QLatin1String("<w:ind");
        if (gauche)
            pPr += QLatin1String(" w:left=\"") + QString::number(twips(*gauche)) + QLatin1Char('"');
        if (droite)
            pPr += QLatin1String(" w:right=\"") + QString::number(twips(*droite)) + QLatin1Char('"');
        if (premiere) {
            if (*premiere < 0)
                pPr += QLatin1String(" w:hanging=\"") + QString::number(twips(-*premiere)) + QLatin1Char('"');
            else
                pPr += QLatin1String(" w:firstLine=\"") + QString::number(twips(*premiere)) + QLatin1Char('"');
        }
        pPr += QLatin1String("/>");
    }
    if (s.alignement)
        pPr += QLatin1String("<w:jc w:val=\"") + jcDe(*s.alignement) + QLatin1String("\"/>");
    if (plan)
        pPr += QLatin1String("<w:outlineLvl w:val=\"") + QString::number(*integre->niveauPlan) + QLatin1String("\"/>");
    if (!pPr.isEmpty())
        x += QLatin1String("<w:pPr>") + pPr + QLatin1String("</w:pPr>");

    QString rPr;
    if (s.police && (avecParent || familleEcrite(*s.police) != base.texte.police)) {
        const QString f = echapperXML(familleEcrite(*s.police), true);
        rPr += QLatin1String("<w:rFonts w:ascii=\"") + f + QLatin1String("\" w:hAnsi=\"") + f
            + QLatin1String("\" w:eastAsia=\"") + f + QLatin1String("\" w:cs=\"") + f + QLatin1String("\"/>");
    }
    if (s.gras)
        rPr += *s.gras ? QLatin1String("<w:b/><w:bCs/>") : QLatin1String("<w:b w:val=\"0\"/><w:bCs w:val=\"0\"/>");
    if (s.italique)
        rPr += *s.italique ? QLatin1String("<w:i/><w:iCs/>") : QLatin1String("<w:i w:val=\"0\"/><w:iCs w:val=\"0\"/>");
    if (s.couleur) {
        if (const auto h = hexa(*s.couleur))
            rPr += QLatin1String("<w:color w:val=\"") + *h + QLatin1String("\"/>");
    }
    if (const auto t = sauf(finiOpt(s.taille), enDemiPoints, base.texte.sz)) {
        const QString n = QString::number(arrondi(*t * UnitesDocx::DemiPointsParPoint, UnitesDocx::TaillePoliceDefautDemiPoints));
        rPr += QLatin1String("<w:sz w:val=\"") + n + QLatin1String("\"/><w:szCs w:val=\"") + n + QLatin1String("\"/>");
    }
    if (!rPr.isEmpty())
        x += QLatin1String("<w:rPr>") + rPr + QLatin1String("</w:rPr>");
    x += QLatin1String("</w:style>");
    return x;
}

QString Redaction::numerotationStyle(const StyleDocument &s) const
{
    if (!s.numerotation)
        return QString();
    if (!s.numerotation->liste)
        return QStringLiteral("<w:numPr><w:numId w:val=\"0\"/></w:numPr>");
    return numerotationListe(s.numerotation->liste, s.numerotation->niveau);
}

QString Redaction::numerotationListe(const TextListPtr &liste, int niveau) const
{
    // The first group of each outermost list, indexed as groups are added (no walk over all
    // of them for each style).
    for (; m_numIdsIndexes < groupes.size(); ++m_numIdsIndexes) {
        const GroupeListePtr &g = groupes[m_numIdsIndexes];
        if (g && g->racine && !m_numIdsParRacine.contains(g->racine.get()))
            m_numIdsParRacine.insert(g->racine.get(), g->numId);
    }
    const auto numId = m_numIdsParRacine.constFind(liste.get());
    if (!liste || numId == m_numIdsParRacine.constEnd())
        return QString();
    return QLatin1String("<w:numPr><w:ilvl w:val=\"") + QString::number(std::clamp(niveau, 0, 8))
        + QLatin1String("\"/><w:numId w:val=\"") + QString::number(*numId) + QLatin1String("\"/></w:numPr>");
}

QString Redaction::xmlDefStyle(const DefStyle &def) const
{
    QString x = ouvertureStyle(def.id, def.nom);
    if (def.parent)
        x += QLatin1String("<w:basedOn w:val=\"") + echapperXML(*def.parent, true) + QLatin1String("\"/>");
    if (def.suivant)
        x += QLatin1String("<w:next w:val=\"") + echapperXML(*def.suivant, true) + QLatin1String("\"/>");
    x += QLatin1String("<w:qFormat/>");
    const DefStyle *base = &this->base;
    if (def.parent) {
        if (const auto it = styles.constFind(*def.parent); it != styles.constEnd())
            base = &it.value();
    }
    QString pPr;
    if (def.niveauPlan)
        pPr += QLatin1String("<w:keepNext/><w:keepLines/>");
    pPr += differencePara(def.para, base->para, false);
    if (def.niveauPlan)
        pPr += QLatin1String("<w:outlineLvl w:val=\"") + QString::number(*def.niveauPlan) + QLatin1String("\"/>");
    if (!pPr.isEmpty())
        x += QLatin1String("<w:pPr>") + pPr + QLatin1String("</w:pPr>");
    x += differenceTexte(def.texte, base->texte);
    x += QLatin1String("</w:style>");
    return x;
}

QString Redaction::stylesXML() const
{
    QString x = xmlEntete();
    x += QLatin1String("<w:styles ") + espacesDeNoms() + QLatin1Char('>');
    if (doc.conserve && doc.conserve->defauts) {
        // A received document's own defaults, as they came (none when it had none).
        if (const XmlConservePtr &d = doc.conserve->defauts->xml; d && !d->aDesMarques())
            x += d->xmlBrut();
    } else {
        // The language of the text: the received document's own, else French.
        const QString langue = doc.conserve && doc.conserve->langue && !doc.conserve->langue->aDesMarques()
            ? doc.conserve->langue->xmlBrut()
            : QStringLiteral("<w:lang w:val=\"fr-FR\" w:eastAsia=\"en-US\" w:bidi=\"ar-SA\"/>");
        x += QLatin1String(
                 "<w:docDefaults><w:rPrDefault><w:rPr><w:rFonts w:ascii=\"Calibri\" w:hAnsi=\"Calibri\" w:eastAsia=\"Calibri\" "
                 "w:cs=\"Calibri\"/><w:sz w:val=\"22\"/><w:szCs w:val=\"22\"/>")
            + langue
            + QLatin1String("</w:rPr></w:rPrDefault><w:pPrDefault><w:pPr><w:spacing w:after=\"0\" w:line=\"240\" "
                            "w:lineRule=\"auto\"/></w:pPr></w:pPrDefault></w:docDefaults>");
    }

    // The document's own styles, first of each identifier.
    QSet<QString> vus;
    QSet<QString> idsDocumentMinuscules;
    for (const StyleDocument &s : doc.styles) {
        if (vus.contains(s.id))
            continue;
        vus.insert(s.id);
        idsDocumentMinuscules.insert(s.id.toLower());
        x += xmlStyleDocument(s);
    }

    // The built-in styles.
    auto utilise = [&](const QString &id) {
        return std::find(stylesUtilises.begin(), stylesUtilises.end(), id) != stylesUtilises.end();
    };
    for (const DefStyle &integre : stylesParDefaut()) {
        if (vus.contains(integre.id) || m_integresDuDocument.contains(integre.id))
            continue;
        if (idsDocumentMinuscules.contains(integre.id.toLower()) && !utilise(integre.id))
            continue;
        x += xmlDefStyle(defStyle(integre.id));
    }

    // Used styles defined nowhere (a contents style among them, under its standard name).
    for (const QString &id : stylesUtilises) {
        if (declareToujours(id) || vus.contains(id))
            continue;
        x += xmlDefStyle(defStyle(id));
    }

    // The character styles the runs name: a received document's own, as they came, and the
    // writer's where it has none of that identifier.
    if (!styleGarde(QStringLiteral("DefaultParagraphFont")))
        x += QLatin1String("<w:style w:type=\"character\" w:default=\"1\" w:styleId=\"DefaultParagraphFont\"><w:name "
                           "w:val=\"Default Paragraph Font\"/><w:uiPriority w:val=\"1\"/><w:semiHidden/><w:unhideWhenUsed/>"
                           "</w:style>");
    if (!styleGarde(QStringLiteral("Hyperlink")))
        x += QLatin1String("<w:style w:type=\"character\" w:styleId=\"Hyperlink\"><w:name w:val=\"Hyperlink\"/><w:basedOn "
                           "w:val=\"DefaultParagraphFont\"/><w:uiPriority w:val=\"99\"/><w:unhideWhenUsed/><w:rPr><w:color "
                           "w:val=\"0563C1\"/><w:u w:val=\"single\"/></w:rPr></w:style>");
    if (!styleGarde(QStringLiteral("FootnoteReference")))
        x += QLatin1String("<w:style w:type=\"character\" w:styleId=\"FootnoteReference\"><w:name w:val=\"footnote "
                           "reference\"/><w:basedOn w:val=\"DefaultParagraphFont\"/><w:uiPriority w:val=\"99\"/>"
                           "<w:unhideWhenUsed/><w:rPr><w:vertAlign w:val=\"superscript\"/></w:rPr></w:style>");
    const auto ecrireGardes = [&](bool numerotation) {
        if (!doc.conserve)
            return;
        for (const StyleConserve &s : doc.conserve->styles)
            if ((s.type == u"numbering") == numerotation && styleGarde(s.id) == &s)
                x += s.liste ? avecNumerotation(s.xml->xmlBrut(), numerotationListe(s.liste, s.niveau)) : s.xml->xmlBrut();
    };
    ecrireGardes(false);

    // Table styles: the document's own as its file defined them, and the writer's "Normal
    // Table" and "Table Grid" unless the document defines them.
    QSet<QString> tableauxDocument;
    for (const StyleTableauConserve &t : doc.stylesTableau)
        tableauxDocument.insert(t.id);
    if (!tableauxDocument.contains(QStringLiteral("TableNormal")))
        x += QLatin1String(
            "<w:style w:type=\"table\" w:default=\"1\" w:styleId=\"TableNormal\"><w:name w:val=\"Normal Table\"/><w:uiPriority "
            "w:val=\"99\"/><w:semiHidden/><w:unhideWhenUsed/><w:tblPr><w:tblInd w:w=\"0\" w:type=\"dxa\"/><w:tblCellMar><w:top "
            "w:w=\"0\" w:type=\"dxa\"/><w:left w:w=\"108\" w:type=\"dxa\"/><w:bottom w:w=\"0\" w:type=\"dxa\"/><w:right "
            "w:w=\"108\" w:type=\"dxa\"/></w:tblCellMar></w:tblPr></w:style>");
    if (!tableauxDocument.contains(QStringLiteral("TableGrid"))) {
        x += QLatin1String("<w:style w:type=\"table\" w:styleId=\"TableGrid\"><w:name w:val=\"Table Grid\"/><w:basedOn "
                           "w:val=\"TableNormal\"/><w:uiPriority w:val=\"39\"/><w:tblPr><w:tblBorders>");
        for (const char *cote : {"top", "left", "bottom", "right", "insideH", "insideV"})
            x += QLatin1String("<w:") + QLatin1String(cote)
                + QLatin1String(" w:val=\"single\" w:sz=\"4\" w:space=\"0\" w:color=\"auto\"/>");
        x += QLatin1String("</w:tblBorders></w:tblPr></w:style>");
    }
    QSet<QString> tableauxEcrits;
    for (const StyleTableauConserve &t : doc.stylesTableau)
        if (!tableauxEcrits.contains(t.id)) {
            tableauxEcrits.insert(t.id);
            x += t.xml;
        }
    // The list styles: a received document's own, and the writer's "No List" where it has none.
    if (!styleGarde(QStringLiteral("NoList")))
        x += QLatin1String(
            "<w:style w:type=\"numbering\" w:default=\"1\" w:styleId=\"NoList\"><w:name w:val=\"No List\"/><w:uiPriority "
            "w:val=\"99\"/><w:semiHidden/><w:unhideWhenUsed/></w:style>");
    ecrireGardes(true);
    x += QLatin1String("</w:styles>");
    return x;
}

} // namespace EcrivainDocx
