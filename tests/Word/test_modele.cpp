// Document model: values, the two attribute objects and the attribute names.
#include "Word/modele/AttributsVL.h"
#include "Word/modele/DocumentTexte.h"
#include "Word/modele/FinSection.h"
#include "Word/modele/IndexStyles.h"
#include "Word/modele/Revision.h"
#include "platform/text/AttributedString.h"

#include <QDateTime>
#include <gtest/gtest.h>

#include <functional>

namespace {

// ---- FinSection ---------------------------------------------------------------------------

TEST(FinSection, RameneLesColonnesEntreUnEtTrois)
{
    // Below 1 becomes 1 and above 3 becomes 3, so 0 and -2 give 1 while 4 and 5 give 3. The two
    // int limits check that the clamping does no arithmetic that could overflow.
    const struct { int donne; int attendu; } cas[] = {
        {0, 1}, {5, 3}, {-2, 1}, {2, 2}, {1, 1}, {3, 3}, {4, 3},
        {std::numeric_limits<int>::min(), 1}, {std::numeric_limits<int>::max(), 3},
    };
    for (const auto &c : cas)
        EXPECT_EQ(FinSection(c.donne, 36, false, false).colonnes(), c.attendu) << "colonnes " << c.donne;
}

TEST(FinSection, EgaliteEtHachage)
{
    // All three share columns, spacing and the third argument; continu differs from a in the last
    // flag alone, so a mismatch with it can only come from that flag.
    const FinSection a(2, 36, true, false), b(2, 36, true, false), continu(2, 36, true, true);
    EXPECT_TRUE(a.isEqual(b));
    EXPECT_TRUE(b.isEqual(a));
    // Both pinned hashes fit 31 × columns, plus 1 when the third argument is true: 2 × 31 + 1 = 63
    // here, 3 × 31 + 0 = 93 below. Values that differ only in the other two arguments may
    // therefore share a hash, and isEqual has to tell them apart.
    EXPECT_EQ(a.hash(), 63u);
    EXPECT_EQ(b.hash(), 63u);
    EXPECT_FALSE(a.isEqual(continu));
    // The spacing is compared with its fraction: stored or compared as an integer, 36.5 would pass
    // for 36.
    EXPECT_FALSE(a.isEqual(FinSection(2, 36.5, true, false)));
    EXPECT_FALSE(a.isEqual(FinSection(3, 36, true, false)));
    EXPECT_FALSE(a.isEqual(FinSection(2, 36, false, false)));
    EXPECT_EQ(FinSection(3, 0, false, true).hash(), 93u);
    // Values made with columns out of range compare after clamping.
    EXPECT_TRUE(FinSection(0, 10, false, false).isEqual(FinSection(-7, 10, false, false)));
    // isEqual takes any attribute object, so it has to check the type of the other one before
    // reading its fields; a different type is unequal, not an error.
    EXPECT_FALSE(a.isEqual(Revision(QStringLiteral("a"), QDateTime::currentDateTimeUtc())));
}

// ---- Revision -----------------------------------------------------------------------------

TEST(Revision, EgaleAMoinsDUneSecondeDuMemeAuteur)
{
    // A fixed UTC instant keeps the offsets below exact, whatever the time zone or the clock of
    // the machine.
    const QDateTime t(QDate(2024, 3, 1), QTime(10, 0), Qt::UTC);
    const QString marie = QStringLiteral("Marie");
    // The bound is strict and the same on both sides: 999 ms is still equal, 1000 ms and -1000 ms
    // are not. The author must match exactly, case included, even when the dates are identical.
    const struct { QString auteur; qint64 ecartMs; bool egal; } cas[] = {
        {marie, 0, true},
        {marie, 500, true},
        {marie, -500, true},
        {marie, 999, true},
        {marie, 1000, false},
        {marie, -1000, false},
        {marie, 3'600'000, false},
        {QStringLiteral("Paul"), 0, false},
        {QStringLiteral("marie"), 0, false},
    };
    const Revision r(marie, t);
    for (const auto &c : cas) {
        const Revision autre(c.auteur, t.addMSecs(c.ecartMs));
        EXPECT_EQ(r.isEqual(autre), c.egal) << c.auteur.toStdString() << " +" << c.ecartMs << " ms";
        // Asked in both directions, because a difference tested without its absolute value would
        // accept a much earlier date from one side only.
        EXPECT_EQ(autre.isEqual(r), c.egal) << c.auteur.toStdString() << " +" << c.ecartMs << " ms";
        // Equal objects must have equal hashes. Since any two valid dates can be joined by steps
        // shorter than a second, each step equal to the next, the hash cannot depend on the date.
        // Rounding to the second would already fail at -500 ms, which falls in the previous
        // second.
        if (c.egal)
            EXPECT_EQ(r.hash(), autre.hash());
    }
}

TEST(Revision, DateInconnueEtAutresObjets)
{
    // An invalid QDateTime is not kept: the constructor replaces it with the far past, 1 January
    // of year 1, and dateInconnue() recognises that value.
    const Revision sansDate(QStringLiteral("X"), QDateTime());
    EXPECT_EQ(sansDate.date(), Revision::passeLointain());
    EXPECT_TRUE(sansDate.dateInconnue());
    EXPECT_EQ(Revision::passeLointain().date(), QDate(1, 1, 1));
    // Giving the far past explicitly is the same as giving no date, so the sentinel cannot stand
    // for a real date.
    EXPECT_TRUE(sansDate.isEqual(Revision(QStringLiteral("X"), Revision::passeLointain())));
    EXPECT_FALSE(sansDate.isEqual(Revision(QStringLiteral("X"), QDateTime::currentDateTimeUtc())));
    EXPECT_FALSE(Revision(QStringLiteral("X"), QDateTime::currentDateTimeUtc()).dateInconnue());
    EXPECT_FALSE(sansDate.isEqual(FinSection(1, 0, false, false)));

    // Compared as attribute values: with a string, nothing, or a section end.
    const AttributeValue rev(Revision::creer(QStringLiteral("X"), QDateTime::currentDateTimeUtc()));
    // AttributeValue comparison must cope with values of different kinds. The string holds the
    // same text as the author, so only the kind separates the two.
    EXPECT_NE(rev, AttributeValue(QStringLiteral("X")));
    EXPECT_NE(rev, AttributeValue());
    EXPECT_NE(rev, AttributeValue(FinSection::creer(1, 0, false, false)));
}

// Two insertions by one author less than a second apart form one run; a second later, two.
TEST(Revision, LesRunsFusionnentSelonLEgalite)
{
    const QDateTime t(QDate(2024, 3, 1), QTime(10, 0), Qt::UTC);
    const struct { qint64 ecartMs; int runs; } cas[] = {{400, 1}, {1000, 2}};
    for (const auto &c : cas) {
        MutableAttributedString texte(QStringLiteral("abcdef"));
        // Range takes a start and a length: (0, 3) covers "abc" and (3, 3) covers "def". The two
        // revisions are separate objects, so a single run is possible only if runs are compared
        // with isEqual and not by pointer.
        texte.addAttribute(AttributsVL::insertion(), Revision::creer(QStringLiteral("A"), t), Range(0, 3));
        texte.addAttribute(AttributsVL::insertion(), Revision::creer(QStringLiteral("A"), t.addMSecs(c.ecartMs)),
                           Range(3, 3));
        EXPECT_EQ(texte.runCount(), c.runs) << c.ecartMs << " ms";
    }
    // Equal section ends on neighbouring characters merge too; different ones do not.
    MutableAttributedString texte(QStringLiteral("\x1d\x1d"));
    texte.addAttribute(AttributsVL::finSection(), FinSection::creer(2, 18, false, false), Range(0, 1));
    texte.addAttribute(AttributsVL::finSection(), FinSection::creer(2, 18, false, false), Range(1, 1));
    EXPECT_EQ(texte.runCount(), 1);
    // Setting the attribute again replaces the value on the second character; only its last flag
    // changes, and that is enough to split the run.
    texte.addAttribute(AttributsVL::finSection(), FinSection::creer(2, 18, false, true), Range(1, 1));
    EXPECT_EQ(texte.runCount(), 2);
}

// ---- FormatPage -----------------------------------------------------------------------------

TEST(FormatPage, A4ParDefautEtChaqueNombreCompte)
{
    // The default constructor and a4() must agree, since the cases below start from a default page
    // and compare it with a4().
    const FormatPage defaut;
    EXPECT_EQ(defaut, FormatPage::a4());
    EXPECT_DOUBLE_EQ(defaut.taille.width(), 595.3);
    EXPECT_DOUBLE_EQ(defaut.taille.height(), 841.9);
    EXPECT_EQ(defaut.marges, EdgeInsets(72, 72, 72, 72));
    EXPECT_EQ(defaut.distanceEntete, 36);
    EXPECT_EQ(defaut.distancePied, 36);
    // a4() returns a reference to one lasting object, not a new page at each call.
    EXPECT_EQ(&FormatPage::a4(), &FormatPage::a4());

    // One change for each of the eight numbers: two for the size, four margins, two distances. The
    // width moves by only 0.01 (595.3 to 595.31), so a comparison with a looser tolerance would
    // fail here.
    const std::function<void(FormatPage &)> changements[] = {
        [](FormatPage &f) { f.taille.setWidth(595.31); },
        [](FormatPage &f) { f.taille.setHeight(842); },
        [](FormatPage &f) { f.marges.top = 71; },
        [](FormatPage &f) { f.marges.left = 0; },
        [](FormatPage &f) { f.marges.bottom = 72.5; },
        [](FormatPage &f) { f.marges.right = 36; },
        [](FormatPage &f) { f.distanceEntete = 35.9; },
        [](FormatPage &f) { f.distancePied = 0; },
    };
    int i = 0;
    for (const auto &changer : changements) {
        // A fresh page for each change, so that one difference cannot hide a number that the
        // comparison forgets.
        FormatPage f;
        changer(f);
        EXPECT_NE(f, FormatPage::a4()) << "changement " << i++;
    }
}

// ---- Enumerations of ObjetFlottant -----------------------------------------------------------

TEST(ObjetFlottant, ValeursBrutes)
{
    using H = ObjetFlottant::Habillage;
    using F = ObjetFlottant::Forme;
    // QList equality takes order into account, so this fixes the order of the values as well as
    // their presence.
    EXPECT_EQ(ObjetFlottant::habillages(), (QList<H>{H::autour, H::devant, H::derriere}));
    EXPECT_EQ(ObjetFlottant::formes(),
              (QList<F>{F::rectangle, F::rectangleArrondi, F::ellipse, F::ligne, F::fleche}));
    // Round trip through the raw text: a value whose text is not read back, or is shared with
    // another value, fails here.
    for (H h : ObjetFlottant::habillages())
        EXPECT_EQ(ObjetFlottant::habillageDeBrut(ObjetFlottant::brut(h)), h);
    for (F f : ObjetFlottant::formes())
        EXPECT_EQ(ObjetFlottant::formeDeBrut(ObjetFlottant::brut(f)), f);

    // Raw texts must match to the letter: another case, an accent or a trailing space gives
    // nullopt instead of the nearest value.
    const struct { const char *brut; std::optional<H> attendu; } habillages[] = {
        {"autour", H::autour}, {"devant", H::devant}, {"derriere", H::derriere},
        {"Autour", std::nullopt}, {"derrière", std::nullopt}, {"", std::nullopt}, {"autour ", std::nullopt},
    };
    for (const auto &c : habillages)
        EXPECT_EQ(ObjetFlottant::habillageDeBrut(QString::fromUtf8(c.brut)), c.attendu) << c.brut;

    const struct { const char *brut; std::optional<F> attendu; } formes[] = {
        {"rectangleArrondi", F::rectangleArrondi}, {"fleche", F::fleche}, {"ligne", F::ligne},
        {"rectanglearrondi", std::nullopt}, {"flèche", std::nullopt}, {"cercle", std::nullopt},
    };
    // The accented entries are UTF-8 in the source; read as Latin-1 they would become other
    // strings and be refused for the wrong reason.
    for (const auto &c : formes)
        EXPECT_EQ(ObjetFlottant::formeDeBrut(QString::fromUtf8(c.brut)), c.attendu) << c.brut;
}

TEST(ObjetFlottant, ChampsEtEgalite)
{
    const QUuid id = QUuid::createUuid();
    ObjetFlottant image(id, 12, QRectF(10, 20, 100, 50), ObjetFlottant::Habillage::devant,
                        ObjetFlottant::ContenuImage{QByteArray("png"), EdgeInsets(0.1, 0, 0.2, 0)});
    EXPECT_EQ(image.id(), id);
    EXPECT_FALSE(image.depuisParagraphe.has_value());
    ObjetFlottant copie = image;
    EXPECT_EQ(copie, image);
    // The offset from the column takes part in equality, although the frame and the content are
    // unchanged.
    copie.depuisColonne = 4.0;
    EXPECT_NE(copie, image);

    const ObjetFlottant forme(QUuid::createUuid(), 0, QRectF(), ObjetFlottant::Habillage::autour,
                              ObjetFlottant::ContenuForme{ObjetFlottant::Forme::ellipse, QColor(Qt::red),
                                                          std::nullopt, 1.5},
                              2.0, std::nullopt);
    // ASSERT rather than EXPECT, because std::get on the wrong alternative throws.
    ASSERT_TRUE(std::holds_alternative<ObjetFlottant::ContenuForme>(forme.contenu));
    EXPECT_EQ(std::get<ObjetFlottant::ContenuForme>(forme.contenu).forme, ObjetFlottant::Forme::ellipse);
    EXPECT_FALSE(std::get<ObjetFlottant::ContenuForme>(forme.contenu).trait.has_value());

    const ObjetFlottant boite(QUuid::createUuid(), 3, QRectF(), ObjetFlottant::Habillage::derriere,
                              ObjetFlottant::ContenuTexte{AttributedString(QStringLiteral("Encadré")),
                                                          std::nullopt, QColor(Qt::black)});
    EXPECT_EQ(std::get<ObjetFlottant::ContenuTexte>(boite.contenu).texte.string(), QStringLiteral("Encadré"));
}

// ---- StyleDocument, Commentaire ---------------------------------------------------------------

TEST(StyleDocument, AbsentDiffereDePresentEtFaux)
{
    StyleDocument a(QStringLiteral("Titre1"), QStringLiteral("Titre 1"), QStringLiteral("Normal"));
    StyleDocument b = a;
    EXPECT_EQ(a, b);
    EXPECT_FALSE(a.gras.has_value());
    EXPECT_FALSE(a.couleur.has_value());
    // An attribute set to false is not an absent one: b now says "not bold", while a says nothing
    // about it. They are equal again only once a says the same.
    b.gras = false;
    EXPECT_NE(a, b);
    a.gras = false;
    EXPECT_EQ(a, b);

    const StyleDocument sansParent(QStringLiteral("Normal"), QStringLiteral("Normal"));
    EXPECT_FALSE(sansParent.parent.has_value());
    // A parent is present here, though its name is a null string, so the optional holds a value
    // and differs from no parent at all.
    StyleDocument parentVide(QStringLiteral("Normal"), QStringLiteral("Normal"), QString());
    EXPECT_NE(sansParent, parentVide);

    StyleDocument rouge = sansParent, bleu = sansParent;
    rouge.couleur = QColor(Qt::red);
    bleu.couleur = QColor(Qt::blue);
    EXPECT_NE(rouge, bleu);
    // Qt::red is the RGB colour 255, 0, 0, so colours are compared by value, however they were
    // built.
    bleu.couleur = QColor(255, 0, 0);
    EXPECT_EQ(rouge, bleu);
    rouge.alignement = TextAlignment::Center;
    EXPECT_NE(rouge, bleu);
}

// ---- IndexStyles ---------------------------------------------------------------------------

namespace {
// n styles S0 … S(n-1), each based on the next; the last on `dernierParent` (none: a root).
QList<StyleDocument> chaineDeStyles(int n, std::optional<QString> dernierParent = std::nullopt)
{
    QList<StyleDocument> styles;
    for (int i = 0; i < n; ++i)
        styles.append(StyleDocument(QStringLiteral("S%1").arg(i), QString(),
                                    i + 1 < n ? std::optional<QString>(QStringLiteral("S%1").arg(i + 1)) : dernierParent));
    return styles;
}
} // namespace

TEST(IndexStyles, UneChaineSArreteAUnManqueAUneBoucleEtApresSaLongueurMax)
{
    const int max = IndexStyles::ChaineMax;
    // Fifty styles more than a chain may hold, so that the climb from S0 stops at the limit and
    // not at the root.
    const QList<StyleDocument> longue = chaineDeStyles(max + 50);
    const IndexStyles index(longue);
    const IndexStyles::Chaine c = index.chaine(QStringLiteral("S0"));
    ASSERT_EQ(int(c.styles.size()), max) << "the style and its nearest parents, no more";
    EXPECT_EQ(c.styles.front()->id, QStringLiteral("S0"));
    EXPECT_EQ(c.styles.back()->id, QStringLiteral("S%1").arg(max - 1));
    // When the limit cuts the chain, fin is the last style kept, not the parent that was left out.
    EXPECT_EQ(c.fin, QStringLiteral("S%1").arg(max - 1));
    // From S60 to the root S(max+49) there are max + 50 - 60 = max - 10 styles, fewer than the
    // limit, so the chain reaches its natural end.
    EXPECT_EQ(index.chaine(QStringLiteral("S60")).styles.size(), size_t(max - 10)) << "up to the root";

    // What fin holds depends on how the climb ends. An undefined parent gives its own name,
    // "Titre", which is not among the styles; a root gives itself. In the loop S0, S1, S2, S3, S4,
    // back to S1, the climb stops before repeating S1: five styles, ending at S4.
    const struct {
        const char *nom;
        QList<StyleDocument> styles;
        size_t longueur;
        const char *fin;
    } cas[] = {
        {"parent non défini", chaineDeStyles(3, QStringLiteral("Titre")), 3, "Titre"},
        {"racine", chaineDeStyles(3), 3, "S2"},
        {"boucle", chaineDeStyles(5, QStringLiteral("S1")), 5, "S4"},
        {"fondé sur lui-même", chaineDeStyles(1, QStringLiteral("S0")), 1, "S0"},
    };
    for (const auto &k : cas) {
        const IndexStyles i(k.styles);
        const IndexStyles::Chaine ch = i.chaine(QStringLiteral("S0"));
        EXPECT_EQ(ch.styles.size(), k.longueur) << k.nom;
        EXPECT_EQ(ch.fin, QString::fromUtf8(k.fin)) << k.nom;
    }
    // The braces matter: with parentheses in their place this line would declare a function.
    const IndexStyles vide(QList<StyleDocument>{});
    // An unknown starting style follows the rule of an undefined parent: no styles, and fin is the
    // name that was asked for.
    EXPECT_TRUE(vide.chaine(QStringLiteral("Inconnu")).styles.empty());
    EXPECT_EQ(vide.chaine(QStringLiteral("Inconnu")).fin, QStringLiteral("Inconnu"));

    // The first definition of an id counts.
    QList<StyleDocument> doubles = chaineDeStyles(2);
    // This second S0 has no parent, so if it replaced the first one the chain would have one style
    // instead of two.
    doubles.append(StyleDocument(QStringLiteral("S0"), QStringLiteral("autre")));
    EXPECT_EQ(IndexStyles(doubles).chaine(QStringLiteral("S0")).styles.size(), size_t(2));
}

TEST(IndexStyles, LaNumerotationVientDuPremierStyleQuiEnParleDansLaChaine)
{
    const int max = IndexStyles::ChaineMax;
    QList<StyleDocument> styles = chaineDeStyles(max + 10);
    const auto liste = std::make_shared<TextList>(TextList::MarkerDecimal);
    // Three settings on one chain: S5 numbers, S3 holds an empty numbering, and S(max+5) numbers
    // again further up. The search takes the nearest style whose optional is set, even when the
    // numbering in it is empty.
    styles[5].numerotation = StyleDocument::Numerotation{liste, 2};
    styles[3].numerotation = StyleDocument::Numerotation{};  // switched off
    styles[max + 5].numerotation = StyleDocument::Numerotation{liste, 0};
    const IndexStyles index(styles);
    EXPECT_EQ(index.numerotation(QStringLiteral("S4")), (StyleDocument::Numerotation{liste, 2}));
    // S3 answers before S5 is reached, and its empty numbering is returned as it is. That is not
    // nullopt, which means that no style of the chain mentions numbering.
    EXPECT_EQ(index.numerotation(QStringLiteral("S0")), StyleDocument::Numerotation{});
    // S6's chain runs from S6 to S(max+5), exactly max styles, so the numbering sits on its last
    // link; a limit one shorter would miss it.
    EXPECT_EQ(index.numerotation(QStringLiteral("S6")), (StyleDocument::Numerotation{liste, 0}))
        << "S" << max + 5 << " is on S6's chain";
    EXPECT_EQ(index.numerotation(QStringLiteral("S5")), (StyleDocument::Numerotation{liste, 2}));
    // S6 past S(max+5): the nearest parents only.
    for (int i = 5; i >= 0; --i)
        styles[i].numerotation.reset();
    // A new index is needed after the list is changed: the first has already answered for these
    // styles and remembers what it found.
    const IndexStyles sans(styles);
    // S0's chain ends at S(max-1), six styles short of the only numbering left.
    EXPECT_EQ(sans.numerotation(QStringLiteral("S0")), std::nullopt) << "further up than a chain goes";
    EXPECT_EQ(sans.numerotation(QStringLiteral("S6")), (StyleDocument::Numerotation{liste, 0}));
}

TEST(IndexStyles, ChaqueStyleDUneLongueBoucleEstTrouveSansParcourirLaListe)
{
    // 100 000 styles in a loop, each asked for: each chain climbs at most ChaineMax styles, one
    // lookup each, and a numbering asked again is known.
    const int n = 100000;
    // The list passed is a temporary, gone after this line, so the lookups below rely on the index
    // holding the styles itself.
    const IndexStyles index(chaineDeStyles(n, QStringLiteral("S0")));
    for (int i = 0; i < n; i += 97)
        EXPECT_EQ(index.numerotation(QStringLiteral("S%1").arg(i)), std::nullopt);
    const qint64 pas = index.pas();
    // One style in 97 is asked for: 100000 / 97 gives 1030, plus one for S0, hence 1031 climbs of
    // at most ChaineMax steps. The step count is checked instead of the time, which would vary
    // with the machine.
    EXPECT_LE(pas, qint64(n / 97 + 1) * IndexStyles::ChaineMax);
    for (int i = 0; i < n; i += 97)
        index.numerotation(QStringLiteral("S%1").arg(i));
    // Not one step more: the absence of a numbering is remembered too, otherwise these nullopt
    // answers would be searched for again.
    EXPECT_EQ(index.pas(), pas) << "known already";
}

TEST(Commentaire, EgaliteDesSixChamps)
{
    const QDateTime t(QDate(2025, 1, 2), QTime(3, 4, 5), Qt::UTC);
    const Commentaire c(4, QStringLiteral("Léa"), QStringLiteral("LM"), t, QStringLiteral("À revoir"), false);
    Commentaire d = c;
    EXPECT_EQ(c, d);
    // Unlike a revision, a comment compares its date exactly: one millisecond is enough to make it
    // different.
    d.date = t.addMSecs(1);
    EXPECT_NE(c, d);
    // Restored first, so that the resolved flag is the only difference in the next check.
    d = c;
    d.resolu = true;
    EXPECT_NE(c, d);
}

// ---- DocumentTexte ------------------------------------------------------------------------------

TEST(DocumentTexte, DocumentVide)
{
    const DocumentTexte d = DocumentTexte::vide();
    EXPECT_TRUE(d.corps.isEmpty());
    EXPECT_EQ(d.format, FormatPage::a4());
    EXPECT_FALSE(d.entete || d.pied || d.entetePremiere || d.piedPremiere);
    EXPECT_FALSE(d.premierePageDifferente);
    EXPECT_TRUE(d.notes.isEmpty());
    EXPECT_TRUE(d.commentaires.isEmpty());
    EXPECT_EQ(d.colonnes, 1);
    EXPECT_EQ(d.ecartColonnes, 36);
    EXPECT_FALSE(d.separateurColonnes);
    EXPECT_TRUE(d.objets.isEmpty() && d.styles.isEmpty() && d.remarques.isEmpty());

    // Ties the full constructor to the defaults: a default changed on one side only, such as the
    // spacing of 36, breaks this equality.
    const DocumentTexte parChamps(AttributedString(), FormatPage(), std::nullopt, std::nullopt, false,
                                  std::nullopt, std::nullopt, {}, {}, 1, 36, false, {}, {}, {});
    EXPECT_EQ(parChamps, d);
}

TEST(DocumentTexte, CopieIndependante)
{
    DocumentTexte d;
    d.corps = AttributedString(QStringLiteral("Bonjour\n"));
    d.notes.insert(1, AttributedString(QStringLiteral("Note")));
    DocumentTexte copie = d;
    // 1 is the note's key, not a position. Writing through the copy must detach it from the
    // original, whose note is checked below.
    copie.notes[1] = AttributedString(QStringLiteral("Autre"));
    copie.colonnes = 2;
    EXPECT_EQ(d.notes[1].string(), QStringLiteral("Note"));
    EXPECT_EQ(d.colonnes, 1);
    EXPECT_NE(copie, d);
}

// ---- Attribute names ------------------------------------------------------------------------------

TEST(AttributsVL, NomsExacts)
{
    // The names are written out in full here instead of being compared with one another, so that
    // renaming an attribute by accident is noticed.
    const struct { const QString &nom; const char *attendu; } cas[] = {
        {AttributsVL::appelNote(), "vl.appelNote"},
        {AttributsVL::champ(), "vl.champ"},
        {AttributsVL::styleParagraphe(), "vl.styleParagraphe"},
        {AttributsVL::marqueListe(), "vl.marqueListe"},
        {AttributsVL::commentaire(), "vl.commentaire"},
        {AttributsVL::finSection(), "vl.finSection"},
        {AttributsVL::insertion(), "vl.insertion"},
        {AttributsVL::suppression(), "vl.suppression"},
    };
    for (const auto &c : cas)
        EXPECT_EQ(c.nom, QString::fromLatin1(c.attendu));
    // The same string object is returned at each call, so a reference to a name can be kept.
    EXPECT_EQ(&AttributsVL::champ(), &AttributsVL::champ());
}

}  // namespace
