// Body walker and paragraphs of the .docx writer: a text cut into paragraphs,
// tables handed to the table writer, every other paragraph written as a w:p with
// the properties that differ from its style.
#include "Word/ecrivain/EcrivainDocx.h"
#include "Word/modele/StylesIntegres.h"
#include "Word/modele/UnitesDocx.h"

#include "Word/modele/AttributsVL.h"
#include "Word/modele/Conservation.h"
#include "Word/modele/FinSection.h"
#include "Word/modele/Revision.h"

#include <algorithm>
#include <cmath>

namespace EcrivainDocx {

std::vector<Paragraphe> decouperParagraphes(const AttributedString &texte)
{
    std::vector<Paragraphe> liste;
    const QString &s = texte.string();
    const int n = int(s.size());
    int debut = 0;
    for (int i = 0; i < n; ++i) {
        const char16_t c = s[i].unicode();
        if (c != u'\n' && c != u'\r' && c != u'\u2029')
            continue;
        liste.push_back(Paragraphe{debut, i - debut, i});
        if (c == u'\r' && i + 1 < n && s[i + 1].unicode() == u'\n')
            ++i;
        debut = i + 1;
    }
    if (debut < n)
        liste.push_back(Paragraphe{debut, n - debut, -1});
    return liste;
}

Attributes attributsParagraphe(const AttributedString &texte, const Paragraphe &p)
{
    const int sonde = p.sonde();
    if (sonde < 0 || sonde >= texte.length())
        return Attributes();
    return texte.attributes(sonde);
}

static const ParagraphStyle &styleDe(const Attributes &a)
{
    const AttributeValue v = a.value(Attr::ParagraphStyle);
    if (v.isParagraphStyle())
        return v.paragraphStyle();
    return ParagraphStyle::defaultStyle();
}

std::vector<TextTableBlockPtr> blocsTableau(const AttributedString &texte, const Paragraphe &p)
{
    std::vector<TextTableBlockPtr> blocs;
    const Attributes a = attributsParagraphe(texte, p);
    const AttributeValue v = a.value(Attr::ParagraphStyle);
    if (!v.isParagraphStyle())
        return blocs;
    for (const auto &b : v.paragraphStyle().textBlocks) {
        if (auto t = std::dynamic_pointer_cast<TextTableBlock>(b))
            blocs.push_back(std::move(t));
    }
    return blocs;
}

static QString alignementWord(TextAlignment a)
{
    switch (a) {
    case TextAlignment::Justified: return QStringLiteral("both");
    case TextAlignment::Right: return QStringLiteral("right");
    case TextAlignment::Center: return QStringLiteral("center");
    default: return QStringLiteral("left");
    }
}

Para proprietesPara(const ParagraphStyle &ps, double largeur)
{
    Para para;
    para.jc = alignementWord(ps.alignment);
    para.avant = twips(ps.paragraphSpacingBefore, 0);
    para.apres = twips(ps.paragraphSpacing, 0);
    if (ps.minimumLineHeight > 0 && ps.minimumLineHeight == ps.maximumLineHeight && std::isfinite(ps.minimumLineHeight)) {
        para.ligne = twips(ps.minimumLineHeight, 240);
        para.regle = QStringLiteral("exact");
    } else if (ps.minimumLineHeight > 0 && std::isfinite(ps.minimumLineHeight)) {
        para.ligne = twips(ps.minimumLineHeight, 240);
        para.regle = QStringLiteral("atLeast");
    } else if (ps.lineHeightMultiple > 0 && std::isfinite(ps.lineHeightMultiple)) {
        para.ligne = arrondi(ps.lineHeightMultiple * UnitesDocx::InterligneSimple, 240);
        para.regle = QStringLiteral("auto");
    } else {
        para.ligne = 240;
        para.regle = QStringLiteral("auto");
    }
    if (ps.tailIndent <= 0) {
        para.droite = twips(-ps.tailIndent, 0);
    } else {
        const qint64 d = twips(largeur - ps.tailIndent, 0);
        para.droite = d < 0 ? 0 : d;
    }
    para.gauche = twips(ps.headIndent, 0);
    para.premiere = twips(ps.firstLineHeadIndent, 0) - para.gauche;
    return para;
}

QString differencePara(const Para &p, const Para &b, bool liste)
{
    QString x;
    QString esp;
    if (p.avant != b.avant)
        esp += QLatin1String(" w:before=\"") + QString::number(p.avant) + QLatin1Char('"');
    if (p.apres != b.apres)
        esp += QLatin1String(" w:after=\"") + QString::number(p.apres) + QLatin1Char('"');
    if (p.ligne != b.ligne || p.regle != b.regle)
        esp += QLatin1String(" w:line=\"") + QString::number(p.ligne) + QLatin1String("\" w:lineRule=\"") + p.regle
            + QLatin1Char('"');
    if (!esp.isEmpty())
        x += QLatin1String("<w:spacing") + esp + QLatin1String("/>");
    QString ind;
    if (liste || p.gauche != b.gauche)
        ind += QLatin1String(" w:left=\"") + QString::number(p.gauche) + QLatin1Char('"');
    if (p.droite != b.droite)
        ind += QLatin1String(" w:right=\"") + QString::number(p.droite) + QLatin1Char('"');
    if (liste || p.premiere != b.premiere) {
        if (p.premiere < 0)
            ind += QLatin1String(" w:hanging=\"") + QString::number(-p.premiere) + QLatin1Char('"');
        else
            ind += QLatin1String(" w:firstLine=\"") + QString::number(p.premiere) + QLatin1Char('"');
    }
    if (!ind.isEmpty())
        x += QLatin1String("<w:ind") + ind + QLatin1String("/>");
    if (p.jc != b.jc)
        x += QLatin1String("<w:jc w:val=\"") + p.jc + QLatin1String("\"/>");
    return x;
}

QString elementBordure(const QString &cote, const TextBlock &bloc, TextBlock::Edge bord)
{
    const double w = bloc.width(TextBlock::Border, bord);
    if (!(w > 0) || !std::isfinite(w))
        return QString();
    const qint64 sz = std::max<qint64>(2, arrondi(w * UnitesDocx::HuitiemesParPoint, 2));
    const qint64 espace = arrondi(bloc.width(TextBlock::Padding, bord), 0);
    const QString couleur = hexa(bloc.borderColor(bord)).value_or(QStringLiteral("auto"));
    return QLatin1String("<w:") + cote + QLatin1String(" w:val=\"single\" w:sz=\"") + QString::number(sz)
        + QLatin1String("\" w:space=\"") + QString::number(espace) + QLatin1String("\" w:color=\"") + couleur
        + QLatin1String("\"/>");
}

QString elementTabulation(const TextTab &tab)
{
    const char *genre = "left";
    if (tab.isDecimal())
        genre = "decimal";
    else if (tab.alignment == TextAlignment::Right)
        genre = "right";
    else if (tab.alignment == TextAlignment::Center)
        genre = "center";
    QString conduite;
    if (const TabLeader l = tab.leader(); l != TabLeader::None)
        conduite = QLatin1String(" w:leader=\"") + TextTab::leaderName(l) + QLatin1Char('"');
    return QLatin1String("<w:tab w:val=\"") + QLatin1String(genre) + QLatin1Char('"') + conduite + QLatin1String(" w:pos=\"")
        + QString::number(twips(tab.location, 0)) + QLatin1String("\"/>");
}

QString Redaction::marqueRevision(const QString &genre, const Revision &revision)
{
    // The identifiers follow those of the comments: the first mark takes the
    // value idRevision starts with.
    const qint64 id = idRevision++;
    QString m = QLatin1String("<w:") + genre + QLatin1String(" w:id=\"") + QString::number(id)
        + QLatin1String("\" w:author=\"") + echapperXML(revision.auteur(), true) + QLatin1Char('"');
    if (!datePasseLointain(revision.date()))
        m += QLatin1String(" w:date=\"") + dateISO(revision.date()) + QLatin1Char('"');
    m += QLatin1String("/>");
    return m;
}

QString Redaction::ecrireBlocs(const AttributedString &texte, const std::vector<Paragraphe> &paragraphes,
                               int premier, int fin, int profondeur, Partie &partie, const Contexte &contexte)
{
    QString x;
    const bool sections = contexte.corps && profondeur == 0;
    // The content controls around paragraphs open before this text (around the table whose
    // cell it is) stay open; those opened here are closed at its end.
    const size_t plancher = controlesBlocs.size();
    // A section's properties stand in a paragraph outside every control (one inside a control
    // ends no section): after the controls around it are closed, in an empty paragraph.
    const auto sectionHorsControles = [&](const QString &sectPr) {
        return allerAuxControles(controlesBlocs, plancher, {}, partie, &texte) + QLatin1String("<w:p><w:pPr>") + sectPr
            + QLatin1String("</w:pPr></w:p>");
    };
    // The properties of the empty paragraph that carried on its own the section that ends at
    // paragraph j (the section's end opens it), when the file had one.
    const auto paragrapheSeul = [&](int j) -> const XmlConserve * {
        if (!sections || j >= fin)
            return nullptr;
        const auto f = texte.attribute(AttributsVL::finSection(), paragraphes[size_t(j)].debut).object<FinSection>();
        return f && f->conservee() ? f->conservee()->paragrapheSeul.get() : nullptr;
    };
    // Paragraph j stands for that empty paragraph: the section's end alone as it was read, with
    // nothing anchored to it.
    const auto finSeule = [&](int j) {
        const Paragraphe &p = paragraphes[size_t(j)];
        if (p.longueur != 1 || !p.aTerminateur() || texte.string().at(p.debut) != QChar(0x1D)
            || objetsParParagraphe.contains(p.debut))
            return false;
        const auto f = texte.attribute(AttributsVL::finSection(), p.debut).object<FinSection>();
        return f && f->conservee() && f->conservee()->paragrapheEnSaFin;
    };
    // That empty paragraph, written back with its properties and the section's.
    const auto paragrapheDeSection = [&](const XmlConserve &pPr, const QString &sectPr) {
        QString p = xmlConserve(pPr, partie);
        if (p.endsWith(QLatin1String("</w:pPr>"))) {
            qsizetype ou = p.size() - 8;
            if (const qsizetype changement = p.lastIndexOf(QLatin1String("<w:pPrChange")); changement > 0)
                ou = changement;
            p.insert(ou, sectPr);
        } else if (p.endsWith(QLatin1String("/>"))) {
            p.chop(2);
            p += QLatin1Char('>') + sectPr + QLatin1String("</w:pPr>");
        } else {
            p = QLatin1String("<w:pPr>") + sectPr + QLatin1String("</w:pPr>");
        }
        return allerAuxControles(controlesBlocs, plancher, {}, partie, &texte) + QLatin1String("<w:p>") + p
            + QLatin1String("</w:p>");
    };
    int i = premier;
    while (i < fin) {
        const auto blocs = blocsTableau(texte, paragraphes[size_t(i)]);
        if (int(blocs.size()) > profondeur) {
            const TextTablePtr table = blocs[size_t(profondeur)]->table();
            int j = i + 1;
            while (j < fin) {
                const auto b = blocsTableau(texte, paragraphes[size_t(j)]);
                if (int(b.size()) <= profondeur || b[size_t(profondeur)]->table() != table)
                    break;
                ++j;
            }
            // The controls around the whole table: those all its paragraphs lie in.
            std::vector<const ControleConserve *> autour = controlesDuParagraphe(texte, paragraphes[size_t(i)]);
            for (int k = i + 1; k < j && !autour.empty(); ++k) {
                const auto c = controlesDuParagraphe(texte, paragraphes[size_t(k)]);
                size_t n = 0;
                while (n < autour.size() && n < c.size() && autour[n] == c[n])
                    ++n;
                autour.resize(n);
            }
            x += allerAuxControles(controlesBlocs, plancher, autour, partie, &texte);
            x += ecrireTableau(texte, paragraphes, i, j, table, profondeur, partie, contexte);
            if (sections && j < fin) {
                const auto it = sectionsAvant.find(paragraphes[size_t(j)].debut);
                const XmlConserve *seul = paragrapheSeul(j);
                if (it != sectionsAvant.end() && !(seul && finSeule(j))) {
                    x += seul ? paragrapheDeSection(*seul, it.value()) : sectionHorsControles(it.value());
                    sectionsAvant.erase(it);
                }
            }
            i = j;
            continue;
        }
        // A section that the file ended with an empty paragraph of its own is written back so:
        // this paragraph, when it is that section's end alone, stands for it; else that
        // paragraph comes after this one.
        QString sectionPropre;
        const XmlConserve *seulIci = paragrapheSeul(i);
        if (seulIci && finSeule(i)) {
            const auto it = sectionsAvant.find(paragraphes[size_t(i)].debut);
            if (it != sectionsAvant.end()) {
                sectionPropre = it.value();
                sectionsAvant.erase(it);
            }
        }
        QString sectPr;
        const XmlConserve *seulApres = nullptr;
        if (sections && i + 1 < fin) {
            const auto it = sectionsAvant.find(paragraphes[size_t(i + 1)].debut);
            seulApres = paragrapheSeul(i + 1);
            if (seulApres && finSeule(i + 1)) {
                seulApres = nullptr; // written with the paragraph that stands for it
            } else if (it != sectionsAvant.end()) {
                sectPr = it.value();
                sectionsAvant.erase(it);
            }
        }
        const bool premierDeNote = i == premier && contexte.note.has_value();
        x += allerAuxControles(controlesBlocs, plancher, controlesDuParagraphe(texte, paragraphes[size_t(i)]), partie,
                               &texte);
        const auto sectionApres = [&] {
            return seulApres ? paragrapheDeSection(*seulApres, sectPr) : sectionHorsControles(sectPr);
        };
        if (!sectionPropre.isEmpty()) {
            x += paragrapheDeSection(*seulIci, sectionPropre);
            if (!sectPr.isEmpty())
                x += sectionApres();
        } else if (!sectPr.isEmpty() && (seulApres || controlesBlocs.size() > plancher)) {
            x += ecrireParagraphe(texte, paragraphes[size_t(i)], partie, contexte, QString(), premierDeNote);
            x += sectionApres();
        } else {
            x += ecrireParagraphe(texte, paragraphes[size_t(i)], partie, contexte, sectPr, premierDeNote);
        }
        ++i;
    }
    x += allerAuxControles(controlesBlocs, plancher, {}, partie, &texte);
    // The ids of the tracked changes kept as they came, once the whole text is written.
    if (profondeur == 0)
        x = numeroterRevisions(std::move(x), idRevision);
    return x;
}


QString Redaction::styleParagrapheEcrit(const AttributeValue &style, const QString &defaut) const
{
    // A paragraph of a table of contents is written in its own style, as the document reads it
    // back (the table's title has the table-of-contents heading style already).
    if (!style.isString() || style.toString().isEmpty())
        return defaut;
    return styleEcrit(style.toString());
}

// The base `base` with what the table's style gives in a cell: each property that a paragraph
// or its text gets there (`dansLaCase`) other than outside any table (`horsTableau`).
template <typename T, typename... Champs>
static T avecLeStyleDuTableau(const T &base, const T &dansLaCase, const T &horsTableau, Champs... champs)
{
    T r = base;
    const auto prendre = [&](auto T::*champ) {
        if (!(dansLaCase.*champ == horsTableau.*champ))
            r.*champ = dansLaCase.*champ;
    };
    (prendre(champs), ...);
    return r;
}

static Para avecLeStyleDuTableau(const Para &base, const Para &dansLaCase, const Para &horsTableau)
{
    Para r = avecLeStyleDuTableau(base, dansLaCase, horsTableau, &Para::jc, &Para::gauche, &Para::droite,
                                  &Para::premiere, &Para::avant, &Para::apres);
    // (The line height and its rule together.)
    if (dansLaCase.ligne != horsTableau.ligne || dansLaCase.regle != horsTableau.regle) {
        r.ligne = dansLaCase.ligne;
        r.regle = dansLaCase.regle;
    }
    return r;
}

static Texte avecLeStyleDuTableau(const Texte &base, const Texte &dansLaCase, const Texte &horsTableau)
{
    return avecLeStyleDuTableau(base, dansLaCase, horsTableau, &Texte::police, &Texte::sz, &Texte::gras, &Texte::italique,
                                &Texte::souligne, &Texte::barre, &Texte::couleur, &Texte::fond, &Texte::position,
                                &Texte::secours, &Texte::majuscules, &Texte::petitesCapitales, &Texte::barreDouble,
                                &Texte::soulignement, &Texte::couleurSoulignement, &Texte::espacement, &Texte::decalage,
                                &Texte::masque, &Texte::effets, &Texte::gardees, &Texte::gardeesFin,
                                &Texte::changement);
}

QString Redaction::ecrireParagraphe(const AttributedString &texte, const Paragraphe &p, Partie &partie,
                                    const Contexte &contexte, const QString &sectPr, bool premierDeNote)
{
    // Attributes, paragraph style, style definition.
    const Attributes a = attributsParagraphe(texte, p);
    const ParagraphStyle &ps = styleDe(a);
    const AttributeValue vStyle = a.value(AttributsVL::styleParagraphe());
    const QString idStyle =
        styleParagrapheEcrit(vStyle, contexte.styleParDefaut);
    const DefStyle &def = defStyle(idStyle);
    // What the paragraph and its runs are written against: what the style gives them, and in a
    // cell read from a file what the table's style gives them there too (a bold first column, a
    // centred header stay the style's), while the paragraph's style is as read (or no style of
    // the document).
    Texte baseTexte = def.texte;
    Para basePara = def.para;
    if (contexte.caseLue) {
        const QString cle = vStyle.isString() && !vStyle.toString().isEmpty() ? vStyle.toString() : idStyle;
        const auto dansLaCase = contexte.caseLue->styles.constFind(cle);
        const auto style = stylesDocument.find(idStyle);
        if (dansLaCase != contexte.caseLue->styles.constEnd()
            && (style == stylesDocument.end() || style->second.origineIntacte())) {
            const CaseLue::Donne &avec = dansLaCase->dansLaCase, &sans = dansLaCase->horsTableau;
            baseTexte = avecLeStyleDuTableau(def.texte, proprietesTexte(avec.texte), proprietesTexte(sans.texte));
            basePara = avecLeStyleDuTableau(def.para, proprietesPara(avec.paragraphe, 0), proprietesPara(sans.paragraphe, 0));
        }
    }

    // List marker.
    QString etiquette;
    std::optional<Attributes> attributsEtiquette;
    if (p.longueur > 0) {
        texte.enumerateAttribute(AttributsVL::marqueListe(), p.plage(), 0,
                                 [&](const AttributeValue &v, Range r, bool &) {
                                     if (!v.isValid())
                                         return;
                                     if (!attributsEtiquette)
                                         attributsEtiquette = texte.attributes(r.location);
                                     etiquette += texte.string().mid(r.location, r.length);
                                 });
        // The tabs around the label separate it from the text; its spaces belong to
        // it ("1. " keeps its space, a label of one no-break space stays one).
        qsizetype d = 0, f = etiquette.size();
        while (d < f && etiquette[d] == QLatin1Char('\t'))
            ++d;
        while (f > d && etiquette[f - 1] == QLatin1Char('\t'))
            --f;
        etiquette = etiquette.mid(d, f - d);
    }

    // Paragraph properties.
    Para para = proprietesPara(ps, contexte.largeur);

    QList<TextTab> tabs = ps.tabStops;
    {
        const QList<TextTab> &defauts = ParagraphStyle::defaultStyle().tabStops;
        bool memes = tabs.size() == defauts.size();
        for (qsizetype k = 0; memes && k < tabs.size(); ++k)
            memes = tabs[k].location == defauts[k].location;
        if (memes)
            tabs.clear();
        std::stable_sort(tabs.begin(), tabs.end(),
                         [](const TextTab &x, const TextTab &y) { return x.location < y.location; });
    }

    // Lists. A paragraph numbered as its style numbers its paragraphs (a heading carrying the
    // outline numbering) says nothing of it; one of such a style outside that list says so.
    QString numPr;
    bool enListe = false;
    bool garderMarques = false;
    const std::optional<StyleDocument::Numerotation> numerotationStyle = numerotationDuStyle(idStyle);
    if (!ps.textLists.isEmpty()) {
        Para paraListe = para;
        QList<TextTab> tabsListe = tabs;
        // The tab stops its level has of its own, as a received numbering defined it, are none of
        // those the label and the text stand at.
        const auto lue = a.value(AttributsVL::numerotationConservee()).object<NumerotationConservee>();
        const int niveauLu = int(std::min<qsizetype>(ps.textLists.size() - 1, 8));
        const QList<TextTab> tabsDuNiveau = lue && lue->niveau(niveauLu) ? lue->niveau(niveauLu)->tabs : QList<TextTab>();
        const auto sans = [](QList<TextTab> liste, const QList<TextTab> &enMoins) {
            for (const TextTab &propre : enMoins)
                for (qsizetype k = 0; k < liste.size(); ++k)
                    if (std::fabs(liste[k].location - propre.location) < 0.01 && liste[k].alignment == propre.alignment) {
                        liste.removeAt(k);
                        break;
                    }
            return liste;
        };
        const QList<TextTab> places = sans(tabsListe, tabsDuNiveau);
        const double m = !places.isEmpty() ? places.first().location : ps.firstLineHeadIndent;
        paraListe.premiere = (m <= 0.5 || !std::isfinite(m)) ? -paraListe.gauche : twips(m, 0) - paraListe.gauche;
        if (!places.isEmpty()) {
            tabsListe.removeOne(places.first());
            const double t = std::max(m + 6.0, ps.headIndent);
            for (qsizetype k = 0; k < tabsListe.size(); ++k) {
                if (std::fabs(tabsListe[k].location - t) < 0.25) {
                    tabsListe.removeAt(k);
                    break;
                }
            }
        }
        if (const auto niveau = niveauListe(ps, etiquette, attributsEtiquette, def.texte, paraListe, lue)) {
            para = paraListe;
            // Its level's own stops, when that level is written as it came, are the level's; else
            // those at or before its label, which no line of it reaches, are nobody's (kept, one at
            // 0 would read back as where the label stands).
            const GroupeListe &groupe = niveau->first->repris ? *niveau->first->repris : *niveau->first;
            if (lue && groupe.commeLus.contains(niveau->second) && groupe.lue->niveau(niveau->second) == lue->niveau(niveau->second)) {
                tabsListe = sans(tabsListe, tabsDuNiveau);
            } else {
                QList<TextTab> avantEtiquette;
                for (const TextTab &propre : tabsDuNiveau)
                    if (propre.location <= m + 0.01)
                        avantEtiquette.append(propre);
                tabsListe = sans(tabsListe, avantEtiquette);
            }
            tabs = tabsListe;
            enListe = true;
            const bool commeSonStyle = numerotationStyle && numerotationStyle->liste
                                       && numerotationStyle->liste == niveau->first->racine
                                       && numerotationStyle->niveau == niveau->second;
            if (!commeSonStyle)
                numPr = QLatin1String("<w:numPr><w:ilvl w:val=\"") + QString::number(niveau->second)
                    + QLatin1String("\"/><w:numId w:val=\"") + QString::number(niveau->first->numId)
                    + QLatin1String("\"/></w:numPr>");
        } else {
            garderMarques = true; // written as an ordinary paragraph, its label as text
        }
    }
    if (!enListe) {
        para.premiere = twips(ps.firstLineHeadIndent, 0) - para.gauche;
        groupePrecedent.reset();
        if (numerotationStyle && numerotationStyle->liste)
            numPr = QStringLiteral("<w:numPr><w:numId w:val=\"0\"/></w:numPr>");
    }

    // A paragraph that starts a page says so in its properties. A page break that
    // opens a paragraph (after its section end, if any) and stands before its list
    // label, or carries no attributes of its own, is written the same way (texts
    // read by earlier versions hold such a break in place of the property), so that
    // it stays before the label and keeps the runs of the paragraph as they were.
    // (Not in the first paragraph of a text, nor in a table cell, where no page
    // break before a paragraph is read.)
    int sauts = 0;
    if (p.debut > 0 && !ps.isInTable()) {
        const QStringView car = QStringView(texte.string()).mid(p.debut, p.longueur);
        int k = 0;
        while (k < car.size() && car[k] == QChar(0x1D))
            ++k;
        if (k < car.size() && car[k] == QChar(0x0C) && (k + 1 == car.size() || car[k + 1] != QChar(0x0C))) {
            const bool avantEtiquette = enListe && k + 1 < car.size()
                && texte.attribute(AttributsVL::marqueListe(), p.debut + k + 1).isValid();
            const Attributes saut = texte.attributes(p.debut + k)
                                        .without(Attr::ParagraphStyle)
                                        .without(AttributsVL::styleParagraphe());
            if (avantEtiquette || saut.isEmpty())
                sauts = k + 1;
        }
    }

    // Properties text, in the order of the format, with those kept as they came in their places.
    const auto gardees = a.value(AttributsVL::proprietesParagraphe()).object<ProprietesGardees>();
    const auto garde = [&](std::initializer_list<const char *> noms) {
        QString g;
        if (gardees)
            for (const char *nom : noms)
                g += gardees->element(QLatin1String(nom));
        return g;
    };
    QString pr;
    if (idStyle != QLatin1String("Normal") || m_nommerNormal)
        pr += QLatin1String("<w:pStyle w:val=\"") + echapperXML(idStyle, true) + QLatin1String("\"/>");
    pr += garde({"keepNext", "keepLines"});
    // (Said only where the style does not say it already, and said off where it does.)
    if (sauts > 0 || (ps.pageBreakBefore && !ps.isInTable())) {
        if (!def.sautPage)
            pr += QLatin1String("<w:pageBreakBefore/>");
    } else if (def.sautPage && !ps.isInTable()) {
        pr += QLatin1String("<w:pageBreakBefore w:val=\"0\"/>");
    }
    pr += garde({"framePr", "widowControl"});
    pr += numPr;
    pr += garde({"suppressLineNumbers"});
    // Its box's borders; without a box, its own border that drew none as it came (one that
    // takes its style's away).
    const auto boite = std::find_if(ps.textBlocks.cbegin(), ps.textBlocks.cend(), [](const TextBlockPtr &b) {
        return b && !std::dynamic_pointer_cast<TextTableBlock>(b);
    });
    if (boite != ps.textBlocks.cend()) {
        const TextBlock &b = **boite;
        const QString bords = elementBordure(QStringLiteral("top"), b, TextBlock::MinY)
            + elementBordure(QStringLiteral("left"), b, TextBlock::MinX)
            + elementBordure(QStringLiteral("bottom"), b, TextBlock::MaxY)
            + elementBordure(QStringLiteral("right"), b, TextBlock::MaxX);
        if (!bords.isEmpty())
            pr += QLatin1String("<w:pBdr>") + bords + QLatin1String("</w:pBdr>");
    } else {
        pr += garde({"pBdr"});
    }
    pr += garde({"shd"});
    if (!tabs.isEmpty()) {
        pr += QLatin1String("<w:tabs>");
        for (const auto &t : tabs)
            pr += elementTabulation(t);
        pr += QLatin1String("</w:tabs>");
    }
    pr += garde({"suppressAutoHyphens", "kinsoku", "wordWrap", "overflowPunct", "topLinePunct", "autoSpaceDE",
                 "autoSpaceDN", "bidi", "adjustRightInd", "snapToGrid"});
    pr += differencePara(para, basePara, enListe);
    pr += garde({"textDirection", "textAlignment", "textboxTightWrap", "outlineLvl", "divId", "cnfStyle"});
    if (p.aTerminateur() && p.terminateur < texte.length()) {
        const Attributes marque = texte.attributes(p.terminateur);
        QString prefixe;
        // (In the order of the format: w:ins, w:del, w:moveFrom, w:moveTo.)
        const auto ins = marque.value(AttributsVL::insertion()).object<Revision>();
        const auto del = marque.value(AttributsVL::suppression()).object<Revision>();
        if (ins && !ins->deplacement())
            prefixe += marqueRevision(QStringLiteral("ins"), *ins);
        if (del && !del->deplacement())
            prefixe += marqueRevision(QStringLiteral("del"), *del);
        if (del && del->deplacement())
            prefixe += marqueRevision(QStringLiteral("moveFrom"), *del);
        if (ins && ins->deplacement())
            prefixe += marqueRevision(QStringLiteral("moveTo"), *ins);
        pr += differenceTexte(proprietesTexte(marque), baseTexte, QString(), prefixe);
    }
    // (A tracked change of the properties comes after them all.)
    const QString changement = garde({"pPrChange"});
    const QString prSansSection = pr + changement;
    pr += sectPr + changement;

    // Anchored objects.
    QString ancres;
    if (contexte.corps) {
        const auto it = objetsParParagraphe.find(p.debut);
        if (it != objetsParParagraphe.end()) {
            const std::vector<ObjetFlottant> objets = std::move(it.value());
            objetsParParagraphe.erase(it);
            for (const auto &o : objets) {
                if (auto r = ecrireObjet(o, partie))
                    ancres += *r;
            }
        }
    }

    // Runs.
    const QString runs = ecrireSegments(texte, p, baseTexte, partie, contexte, premierDeNote, garderMarques, sauts);

    // An empty paragraph that closes a section would read back as the section end alone (a
    // paragraph holding nothing but section properties is no paragraph of the text): the
    // section properties then stand in a paragraph of their own after it.
    if (!sectPr.isEmpty() && p.aTerminateur() && p.fin() == p.debut && ancres.isEmpty() && runs.isEmpty()) {
        QString x = QStringLiteral("<w:p>");
        if (!prSansSection.isEmpty())
            x += QLatin1String("<w:pPr>") + prSansSection + QLatin1String("</w:pPr>");
        return x + QLatin1String("</w:p><w:p><w:pPr>") + sectPr + QLatin1String("</w:pPr></w:p>");
    }

    // An empty paragraph as a single tag: no longer than it came.
    if (pr.isEmpty() && ancres.isEmpty() && runs.isEmpty())
        return QStringLiteral("<w:p/>");
    QString x = QStringLiteral("<w:p>");
    if (!pr.isEmpty())
        x += QLatin1String("<w:pPr>") + pr + QLatin1String("</w:pPr>");
    x += ancres;
    x += runs;
    x += QLatin1String("</w:p>");
    return x;
}

} // namespace EcrivainDocx
