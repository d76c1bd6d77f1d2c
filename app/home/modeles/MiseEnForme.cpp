/*
 * Turns short recipes into attributed text for the ready-made documents. Paragraphs, rules and
 * tables are first built as separate attributed strings by static functions, then appended in
 * reading order to one text that all copies of a kit object share. Ordinary text is localised on
 * the way in, whereas table content arrives already built and only has its paragraph styles
 * changed to carry its cell. Once everything is appended, texte() hands over an adjusted copy,
 * which documentModele() joins to a page format.
 */
#include "app/home/modeles/MiseEnForme.h"

#include "app/home/modeles/Association.h"
#include "app/editor/StyleParagraphe.h"

#include "Word/modele/AttributsVL.h"
#include "Word/modele/StylesIntegres.h"
#include "Word/polices/Polices.h"

#include <QCoreApplication>
#include <algorithm>

namespace {

FontDescriptor police(const QString &famille, double taille, bool gras, bool italique)
{
    return Polices::police(famille, taille, gras, italique);
}

// The built-in style's identifier as a QString, converted once and then reused as the attribute
// value of the kit's text runs.
const QString &normal()
{
    static const QString id = QString::fromLatin1(StylesIntegres::normal);
    return id;
}

} // namespace

QString localiserModele(const QString &texte)
{
    if (texte.isEmpty())
        return texte;
    // The UTF-8 bytes need a named owner here, since translate() is given a bare pointer into
    // them.
    const QByteArray cle = texte.toUtf8();
    return QCoreApplication::translate("Modeles", cle.constData());
}

// Like the other colours, a function-local static: it is built on first use, so the default member
// values of Para and Morceau can call it whatever the order of static initialisation, and the
// returned reference stays valid afterwards.
const QColor &MiseEnForme::encre()
{
    static const QColor c(31, 41, 51);
    return c;
}

const QColor &MiseEnForme::gris()
{
    static const QColor c(91, 103, 112);
    return c;
}

const QColor &MiseEnForme::accent()
{
    static const QColor c(42, 140, 130);
    return c;
}

const QColor &MiseEnForme::accentFonce()
{
    static const QColor c(18, 60, 62);
    return c;
}

const QColor &MiseEnForme::teinte()
{
    static const QColor c(230, 243, 241);
    return c;
}

const QColor &MiseEnForme::filet()
{
    static const QColor c(201, 214, 212);
    return c;
}

const QColor &MiseEnForme::blanc()
{
    static const QColor c(255, 255, 255);
    return c;
}

MiseEnForme::MiseEnForme() : m_texte(std::make_shared<MutableAttributedString>()) {}

// Walks a copy paragraph by paragraph, so the shared text keeps its original spacing and a second
// call does not add the spaces twice. With 6 after one paragraph and 3 before the next, the second
// gets 9 before; a reader taking the larger of 6 and 9 then shows the intended gap of 9.
AttributedString MiseEnForme::texte() const
{
    // The table cell a paragraph's lines are laid out in (none outside tables).
    const auto cellule = [](const ParagraphStyle &ps) -> const TextBlock * {
        // Searches from the end for a table block. The plain block that draws a rule fails the
        // cast, so a rule outside tables counts as ordinary flow.
        for (auto it = ps.textBlocks.crbegin(); it != ps.textBlocks.crend(); ++it)
            if (dynamic_cast<const TextTableBlock *>(it->get()))
                return it->get();
        return nullptr;
    };
    MutableAttributedString t(m_texte->copy());
    double apres = 0;  // the space after the paragraph above
    const TextBlock *flux = nullptr;
    for (int i = 0; i < t.length();) {
        const Range r = t.paragraphRange(Range(i, 0));
        // An empty range would leave i where it is and the loop would not end.
        if (r.length <= 0)
            break;
        const AttributeValue v = t.attribute(Attr::ParagraphStyle, r.location);
        ParagraphStyle ps = v.isParagraphStyle() ? v.paragraphStyle() : ParagraphStyle();
        const TextBlock *ici = cellule(ps);
        const double propre = ps.paragraphSpacing;
        // Cells are compared by address, which works because tableau() makes a separate block for
        // each one. If either space is 0, the larger of the two already equals the sum and nothing
        // needs changing.
        if (i > 0 && ici == flux && apres > 0 && ps.paragraphSpacingBefore > 0) {
            ps.paragraphSpacingBefore += apres;
            // Only an attribute changes, not the length, so the positions used by the walk stay
            // valid.
            t.addAttribute(Attr::ParagraphStyle, ps, r);
        }
        apres = propre;
        flux = ici;
        i = r.end();
    }
    return t.copy();
}

ParagraphStyle MiseEnForme::style(const Para &p, bool intervalle)
{
    return paragrapheDe({.alignement = p.alignement, .interligne = p.interligne, .avant = p.avant, .apres = p.apres,
                         .gauche = p.retrait, .premiereLigne = p.premiereLigne, .tabulations = p.tabulations,
                         .intervalle = intervalle});
}

// One attribute set covers both the text and its line feed. The line feed is joined after
// localisation, so it is not part of the key, and an empty text still yields a paragraph.
AttributedString MiseEnForme::construireParagraphe(const QString &texte, const Para &p)
{
    const Attributes attributs{{Attr::Font, police(p.police, p.taille, p.gras, p.italique)},
                               {Attr::ForegroundColor, p.couleur},
                               {Attr::ParagraphStyle, style(p)},
                               {AttributsVL::styleParagraphe(), normal()}};
    return AttributedString(localiserModele(texte) + QLatin1Char('\n'), attributs);
}

void MiseEnForme::paragraphe(const QString &texte, const Para &p) const
{
    paragraphe(*m_texte, texte, p);
}

void MiseEnForme::paragraphe(MutableAttributedString &dans, const QString &texte, const Para &p)
{
    dans.append(construireParagraphe(texte, p));
}

void MiseEnForme::espace(double hauteur) const
{
    // The 2.5 stands for the height of the tiny line itself: a height of 6 gives 3.5 after it,
    // while 2.5 or less gives 0 and leaves just the line.
    paragraphe(QString(), {.taille = 2, .apres = std::max(hauteur - 2.5, 0.0), .interligne = 1.0});
}

AttributedString MiseEnForme::ligneComposee(const QList<Morceau> &morceaux, const Para &p)
{
    return ligneComposee(morceaux, style(p, false));
}

AttributedString MiseEnForme::ligneComposee(const QList<Morceau> &morceaux, const ParagraphStyle &style)
{
    MutableAttributedString ligne;
    // Serves as the line feed's font when the list of runs is empty; otherwise the loop replaces
    // it with the font of the last run.
    FontDescriptor derniere = police(QStringLiteral("Calibri"), 11, false, false);
    for (const Morceau &m : morceaux) {
        derniere = police(m.police, m.taille, m.gras, false);
        ligne.append(localiserModele(m.texte), Attributes{{Attr::Font, derniere},
                                                          {Attr::ForegroundColor, m.couleur},
                                                          {Attr::ParagraphStyle, style},
                                                          {AttributsVL::styleParagraphe(), normal()}});
    }
    ligne.append(QStringLiteral("\n"), Attributes{{Attr::Font, derniere}, {Attr::ParagraphStyle, style}});
    return ligne.copy();
}

// The line is the bottom edge of a block as wide as its container, attached to a paragraph holding
// nothing but a line feed. The small font keeps that paragraph low, so the visible distances come
// mainly from avant and apres.
AttributedString MiseEnForme::construireFilet(double epaisseur, const QColor &couleur, double avant, double apres)
{
    auto bloc = std::make_shared<TextBlock>();
    bloc->setContentWidth(100, TextBlock::Percentage);
    bloc->setWidth(epaisseur, TextBlock::Absolute, TextBlock::Border, TextBlock::MaxY);
    bloc->setBorderColor(couleur, TextBlock::MaxY);
    ParagraphStyle s;
    s.textBlocks = {bloc};
    s.paragraphSpacingBefore = avant;
    s.paragraphSpacing = apres;
    s.lineHeightMultiple = 1.0;
    return AttributedString(QStringLiteral("\n"),
                            Attributes{{Attr::Font, police(QStringLiteral("Calibri"), 2, false, false)},
                                       {Attr::ParagraphStyle, s}});
}

void MiseEnForme::ligneFilet(double epaisseur, const QColor &couleur, double avant, double apres) const
{
    m_texte->append(construireFilet(epaisseur, couleur, avant, apres));
}

// Gives a cell without content a paragraph to carry its block; the small font keeps it from making
// the row much taller.
AttributedString MiseEnForme::paragrapheVide()
{
    return construireParagraphe(QString(), {.taille = 4});
}

MiseEnForme::Case MiseEnForme::caseVide(double margeVerticale)
{
    return Case{.contenu = paragrapheVide(), .margeVerticale = margeVerticale};
}

// Only the left width is set, so barre colours that side alone and the other three stay without a
// border.
MiseEnForme::Case MiseEnForme::caseEncadree(const AttributedString &contenu, const QColor &fond, const QColor &barre)
{
    return Case{.contenu = contenu,
                .fond = fond,
                .traits = {.gauche = 2.5},
                .couleurTrait = barre,
                .marge = 12,
                .margeVerticale = 8};
}

// A table exists only as attributes on its paragraphs: each cell's text is stamped with a block
// naming the shared table, its row and its column, then appended. Cells must therefore be appended
// row by row, from left to right.
void MiseEnForme::tableau(const QList<double> &largeurs, const QList<QList<Case>> &lignes) const
{
    const int n = int(largeurs.size());
    auto table = std::make_shared<TextTable>();
    table->setNumberOfColumns(n);
    table->setLayoutAlgorithm(TextTable::FixedLayout);
    table->setCollapsesBorders(true);

    for (int r = 0; r < lignes.size(); ++r) {
        const QList<Case> &ligne = lignes[r];
        // The bound also protects largeurs, which is indexed by the same c.
        for (int c = 0; c < std::min(int(ligne.size()), n); ++c) {
            const Case &cas = ligne[c];
            auto cellule = std::make_shared<TextTableBlock>(table, r, 1, c, 1);
            // The width given to the block is that of its content, so margins and an allowance for
            // borders come off the column first. A boxed note in a 487.3 pt column keeps 487.3 −
            // 24 − 3.5 = 459.8. The floor of 10 stops wide margins from producing a negative
            // width.
            const double k = cas.traits.gauche + cas.traits.droite > 0 ? 3.5 : 0.5;
            cellule->setContentWidth(std::max(largeurs[c] - 2 * cas.marge - k, 10.0), TextBlock::Absolute);
            cellule->setWidth(cas.marge, TextBlock::Absolute, TextBlock::Padding, TextBlock::MinX);
            cellule->setWidth(cas.marge, TextBlock::Absolute, TextBlock::Padding, TextBlock::MaxX);
            cellule->setWidth(cas.margeVerticale, TextBlock::Absolute, TextBlock::Padding, TextBlock::MinY);
            cellule->setWidth(cas.margeVerticale, TextBlock::Absolute, TextBlock::Padding, TextBlock::MaxY);
            const std::pair<TextBlock::Edge, double> cotes[] = {{TextBlock::MinY, cas.traits.haut},
                                                                {TextBlock::MinX, cas.traits.gauche},
                                                                {TextBlock::MaxY, cas.traits.bas},
                                                                {TextBlock::MaxX, cas.traits.droite}};
            for (const auto &[cote, largeur] : cotes) {
                cellule->setWidth(largeur, TextBlock::Absolute, TextBlock::Border, cote);
                if (largeur > 0)
                    cellule->setBorderColor(cas.couleurTrait, cote);
            }
            if (cas.fond)
                cellule->setBackgroundColor(*cas.fond);
            cellule->setVerticalAlignment(cas.milieu ? TextBlock::Middle : TextBlock::Top);

            // Without a filler, an empty cell would append no characters and so leave no trace of
            // its block in the text.
            MutableAttributedString texte(cas.contenu.isEmpty() ? paragrapheVide() : cas.contenu);
            const QList<TextBlockPtr> blocs{cellule};
            texte.enumerateAttribute(Attr::ParagraphStyle, texte.fullRange(), 0,
                                     [&](const AttributeValue &v, Range plage, bool &) {
                                         ParagraphStyle s = v.isParagraphStyle() ? v.paragraphStyle()
                                                                                 : ParagraphStyle::defaultStyle();
                                         // Replaces earlier blocks rather than adding to them: a
                                         // rule from construireFilet() placed in a cell keeps its
                                         // spacing but loses its border.
                                         s.textBlocks = blocs;
                                         texte.addAttribute(Attr::ParagraphStyle, s, plage);
                                     });
            m_texte->append(texte.copy());
        }
    }
}

// Capitals are applied before localisation, so the key to translate is the capitalised title.
void MiseEnForme::titreEncadre(const QString &titre, double avant) const
{
    paragraphe(titre.toUpper(), {.taille = 9, .gras = true, .couleur = accent(), .avant = avant, .apres = 2});
    ligneFilet(0.5, filet(), 0, 8);
}

void MiseEnForme::enTeteAssociation(double largeur) const
{
    MutableAttributedString droite;
    paragraphe(droite, Association::nom,
               {.police = QStringLiteral("Cambria"), .taille = 17, .couleur = accentFonce()});
    paragraphe(droite, Association::details, {.taille = 9, .couleur = gris(), .avant = 2});
    const AttributedString initiales = construireParagraphe(
        Association::initiales, {.police = QStringLiteral("Cambria"), .taille = 15, .gras = true, .couleur = blanc(),
                                .alignement = TextAlignment::Center});
    // The first column is fixed at 62 and the second takes the rest, so largeur has to be well
    // above 62. For 500, the second column is 438 wide and its text gets 438 − 28 − 0.5 = 409.5.
    tableau({62, largeur - 62},
            {{Case{.contenu = initiales, .fond = accent(), .marge = 4, .margeVerticale = 12, .milieu = true},
              Case{.contenu = droite.copy(), .marge = 14, .margeVerticale = 6, .milieu = true}}});
    ligneFilet(1.5, accent(), 8, 20);
}

DocumentTexte documentModele(const AttributedString &corps, const FormatPage &format)
{
    DocumentTexte d;
    d.corps = corps;
    d.format = format;
    return d;
}

// Side margins of 54 leave 487.3 pt of the 595.3 pt width for text; builders size their tables
// from that figure.
FormatPage formatA4(double haut, double gauche, double bas, double droite)
{
    return FormatPage(QSizeF(595.3, 841.9), EdgeInsets(haut, gauche, bas, droite), 36, 36);
}
