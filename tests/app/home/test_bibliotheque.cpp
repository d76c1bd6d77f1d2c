// The library of blocks: the built-in blocks, user blocks saved as files, listed in order,
// deleted; every kind of attribute a block holds comes back from its file; marks of the document
// a block came from stay behind; damaged and hostile files are skipped and left alone.
#include "Word/modele/AttributsVL.h"
#include "Word/modele/FinSection.h"
#include "Word/modele/Revision.h"
#include "app/editor/StyleParagraphe.h"
#include "app/home/Bibliotheque.h"
#include "common/DisquePlein.h"
#include "platform/text/TextArchive.h"

#include <QCborArray>
#include <QCborMap>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

// Exercises Bibliotheque through its public calls and checks two things side by side: the list
// blocs() gives and the files left in the folder. Texts go in through enregistrer() or
// ecrireFichier(), come back through blocs() or lireFichier(), and are compared by string, by
// attribute or by their TextArchive bytes. Four built-in blocks head the list, so saved blocks
// start at index 4 and the sizes expected below count those four in. Each test gets its own
// temporary folder from the fixture, so no test depends on the files of another.
QString q(const char *s) { return QString::fromUtf8(s); }

// Keeps the order of the list and its repeated names, so comparing two results checks sorting and
// duplicates as well as presence.
QStringList noms(const QList<Bloc> &blocs)
{
    QStringList n;
    for (const Bloc &b : blocs)
        n << b.nom;
    return n;
}

// A text that cannot be encoded gives a fixed marker, and two such texts would compare equal. A
// test that relies on this comparison must first assert that its source text encodes.
QByteArray octetsDe(const AttributedString &texte)
{
    const auto b = TextArchive::encode(texte);
    return b ? *b : QByteArray("(illisible)");
}

// The files of a folder with their bytes.
QMap<QString, QByteArray> contenuDossier(const QString &chemin)
{
    // Hidden files are listed so that a name such as ".bloc" is part of the comparison. Subfolders
    // are not listed, so a test that cares about one has to check it separately.
    QMap<QString, QByteArray> m;
    const QDir d(chemin);
    for (const QString &f : d.entryList(QDir::Files | QDir::Hidden)) {
        QFile fichier(d.filePath(f));
        if (fichier.open(QIODevice::ReadOnly))
            m.insert(f, fichier.readAll());
    }
    return m;
}

// Returns void because ASSERT_TRUE needs that. A failed open ends this helper but not the test
// that called it. The parent folder must already exist, and an existing file is overwritten.
void ecrire(const QString &chemin, const QByteArray &octets)
{
    QFile f(chemin);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(octets);
}

// The order matters: this list is the expected beginning of blocs(), and the tests read built-in
// blocks by these positions, 0 to 3.
const QStringList Fournis{q("Encadré"), q("Signature"), q("Diagramme de donne (bridge)"),
                          q("Tableau d'enchères (bridge)")};

// A text with every kind of attribute value a block can hold: a table of two cells, a list, an
// image, a link, fonts, colours (also outside sRGB), numbers, flags, texts, tab stops.
AttributedString toutesSortes()
{
    // Both cells point to this one table object. The round-trip test checks that they still share
    // a table after loading, so do not give each cell its own.
    auto table = std::make_shared<TextTable>();
    table->setNumberOfColumns(2);
    table->setCollapsesBorders(true);
    table->setLayoutAlgorithm(TextTable::FixedLayout);
    auto c0 = std::make_shared<TextTableBlock>(table, 0, 1, 0, 1);
    c0->setContentWidth(120);
    c0->setWidth(0.5, TextBlock::Absolute, TextBlock::Border);
    c0->setBorderColor(QColor::fromRgbF(0.6f, 0.6f, 0.62f));
    c0->setBackgroundColor(QColor(250, 240, 200));
    c0->setVerticalAlignment(TextBlock::Middle);
    auto c1 = std::make_shared<TextTableBlock>(table, 0, 1, 1, 1);
    auto liste = std::make_shared<TextList>(QStringLiteral("{decimal}."), TextList::PrependEnclosingMarker, 3);

    // The values are chosen to show losses: fractions such as 100.5 and 1.15 reveal rounding, the
    // negative first-line indent reveals a lost sign, and the options map on the tab stop reveals
    // a dropped extra.
    ParagraphStyle p0, p1, pl;
    p0.textBlocks = {c0};
    p0.alignment = TextAlignment::Center;
    p0.tabStops = {TextTab(TextAlignment::Right, 100.5, QVariantMap{{QStringLiteral("columnTerminators"), QStringLiteral(",")}})};
    p1.textBlocks = {c1};
    p1.lineHeightMultiple = 1.15;
    p1.paragraphSpacing = 8;
    pl.textLists = {liste};
    pl.headIndent = 35.4;
    pl.firstLineHeadIndent = -17.7;
    pl.defaultTabInterval = 35.4;
    pl.tabStops = {TextTab(TextAlignment::Left, 17.7), TextTab(TextAlignment::Left, 35.4)};

    // This set is const: each with() below builds a changed copy, so one run's attributes do not
    // leak into the next.
    const Attributes corps = StyleParagraphe(StyleParagraphe::corps).attributs();
    MutableAttributedString s;
    // Positions count from here: "un\n" takes 0 to 2 and "deux\n" starts at 3. The round-trip test
    // reads the two cells at 0 and 3, so changing these texts means changing those indexes.
    s.append(QStringLiteral("un\n"), corps.with(Attr::ParagraphStyle, p0).with(Attr::UnderlineStyle, Underline::Double));
    s.append(QStringLiteral("deux\n"), corps.with(Attr::ParagraphStyle, p1).with(Attr::Superscript, 1));
    s.append(q("\t1.\t"), corps.with(Attr::ParagraphStyle, pl).with(AttributsVL::marqueListe(), true));
    s.append(QStringLiteral("point\n"), corps.with(Attr::ParagraphStyle, pl).with(Attr::StrokeWidth, -3.0));
    // The length is passed explicitly: eight signature bytes and four dots make 12. These bytes
    // are no complete picture, so the archive has to carry them as they are, without decoding
    // them.
    auto image = TextAttachment::create(QByteArray("\x89PNG\r\n\x1a\n....", 12), QStringLiteral("public.png"), QSizeF(40, 30));
    s.append(q("\uFFFC"), corps.with(Attr::Attachment, image).with(Attr::BaselineOffset, -1.5));
    // The link holds a non-ASCII letter and a query. The background colour has components above 1
    // and below 0, which would be clamped, and so differ, if colours were stored as 8-bit
    // channels.
    s.append(QStringLiteral("lien"), corps.with(Attr::Link, QUrl(q("https://exemple.fr/é?x=1")))
                                          .with(Attr::BackgroundColor, QColor::fromRgbF(1.2f, -0.1f, 0.5f))
                                          .with(AttributsVL::champ(), QStringLiteral("PAGE")));
    s.append(QStringLiteral(" fin\n"), corps.with(Attr::Font, FontDescriptor(q("Cambria"), 13.5, true, true)));
    return s.copy();
}

// GoogleTest builds a new fixture object for each test, so every test starts with an empty root
// folder.
class BibliothequeTest : public ::testing::Test {
protected:
    // Must stay declared before dossier, whose initializer calls it: members are initialized in
    // declaration order. Its destructor removes the folder and what the test left inside.
    QTemporaryDir racine;
    QString dossier = racine.filePath(QStringLiteral("donnees/Blocs"));
};

}  // namespace

TEST_F(BibliothequeTest, BuiltInBlocksComeFirstInTheirFixedOrder)
{
    Bibliotheque b(dossier);
    // ASSERT rather than EXPECT, because the code below indexes the list from 0 to 3 and must not
    // run on a shorter one.
    ASSERT_EQ(noms(b.blocs()), Fournis);
    const QStringList ids{QStringLiteral("fourni-encadre"), QStringLiteral("fourni-signature"),
                          QStringLiteral("fourni-donne"), QStringLiteral("fourni-encheres")};
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(b.blocs()[i].id, ids[i]);
        EXPECT_TRUE(b.blocs()[i].fourni);
    }
    EXPECT_TRUE(QDir(dossier).exists());  // made with its parents

    const AttributedString signature = b.blocs()[1].contenu;
    EXPECT_EQ(signature.string(), q("Bien cordialement,\n[Prénom Nom]\n[Fonction] · [téléphone] · [courriel]\n"));
    EXPECT_EQ(signature.attribute(Attr::ParagraphStyle, 0).paragraphStyle().paragraphSpacing, 24);
    // Position 33 lies in the third paragraph: the first line takes 19 characters with its newline
    // and the second 13, so the third starts at 32 and 33 is the "F" of "[Fonction]".
    EXPECT_EQ(signature.attribute(AttributsVL::styleParagraphe(), 33).toString(), QStringLiteral("Subtitle"));
    EXPECT_DOUBLE_EQ(signature.attribute(Attr::ParagraphStyle, 33).paragraphStyle().defaultTabInterval, 35.4);

    // The framed note: one cell of 430 pt, then an empty body paragraph.
    const AttributedString encadre = b.blocs()[0].contenu;
    EXPECT_TRUE(encadre.string().endsWith(QStringLiteral("rappel.\n\n")));
    // value(0) gives a null pointer when the paragraph has no text block, and the cast gives null
    // for another kind of block. Either way the assertion below fails cleanly instead of the test
    // dereferencing null.
    auto cellule = std::dynamic_pointer_cast<TextTableBlock>(
        encadre.attribute(Attr::ParagraphStyle, 0).paragraphStyle().textBlocks.value(0));
    ASSERT_TRUE(cellule);
    EXPECT_EQ(cellule->contentWidth(), 430);
    // The last character is the second of the two final newlines. Having no text block there means
    // that the closing paragraph lies outside the cell.
    EXPECT_TRUE(encadre.attribute(Attr::ParagraphStyle, encadre.length() - 1).paragraphStyle().textBlocks.isEmpty());

    // The auction: only the hearts are red, the club keeps the text colour; the first row is bold.
    const AttributedString encheres = b.blocs()[3].contenu;
    const QColor rouge = QColor::fromRgbF(0.84f, 0.16f, 0.16f);
    for (const char *enchere : {"[1♥]", "[2♥]", "[4♥]", "[2♣]"}) {
        const int i = encheres.string().indexOf(q(enchere));
        ASSERT_GE(i, 0) << enchere;
        // In "[1♥]" the bracket is at i, the level at i + 1 and the suit at i + 2. The two sides
        // are compared as booleans, so for "[2♣]" the test requires that the suit is not red.
        EXPECT_EQ(encheres.attribute(Attr::ForegroundColor, i + 2).toColor() == rouge, q(enchere).contains(q("♥")))
            << enchere;
        EXPECT_EQ(encheres.attribute(Attr::ForegroundColor, i).toColor(), encreParDefaut());
    }
    EXPECT_TRUE(encheres.attribute(Attr::Font, 0).font().bold);
    EXPECT_FALSE(encheres.attribute(Attr::Font, encheres.string().indexOf(q("[passe]"))).font().bold);

    // The deal: nine cells, only the compass framed and centred.
    const AttributedString donne = b.blocs()[2].contenu;
    // Each cell holds one paragraph, so nine newlines stand for the nine cells.
    EXPECT_EQ(donne.string().count(QLatin1Char('\n')), 9);
    const int rose = donne.string().indexOf(q("O       E"));
    const ParagraphStyle centre = donne.attribute(Attr::ParagraphStyle, rose).paragraphStyle();
    EXPECT_EQ(centre.alignment, TextAlignment::Center);
    EXPECT_EQ(centre.textBlocks.value(0)->width(TextBlock::Border, TextBlock::MinX), 0.5);
    const ParagraphStyle nord = donne.attribute(Attr::ParagraphStyle, donne.string().indexOf(q("Nord"))).paragraphStyle();
    EXPECT_EQ(nord.alignment, TextAlignment::Left);
    EXPECT_EQ(nord.textBlocks.value(0)->width(TextBlock::Border, TextBlock::MinX), 0);
}

TEST_F(BibliothequeTest, SavedBlocksAreListedByNameAfterTheBuiltInOnesAndDeleted)
{
    Bibliotheque b(dossier);
    // Created before the first save so that it counts from zero; four saves must give exactly four
    // signals.
    QSignalSpy changements(&b, &Bibliotheque::blocsChanged);
    const AttributedString texte(QStringLiteral("Adresse\n"), StyleParagraphe(StyleParagraphe::corps).attributs());
    b.enregistrer(QStringLiteral("b"), texte);
    b.enregistrer(QStringLiteral("A"), texte);
    b.enregistrer(q("é"), texte);
    b.enregistrer(QStringLiteral("A"), texte);  // two blocks may share a name
    EXPECT_EQ(changements.count(), 4);
    EXPECT_EQ(noms(b.blocs()), (Fournis + QStringList{QStringLiteral("A"), QStringLiteral("A"), QStringLiteral("b"), q("é")}));
    // Four files for four saves shows that the second "A" did not overwrite the first: the name is
    // stored inside the file, and the file name comes from the id.
    EXPECT_EQ(QDir(dossier).entryList(QDir::Files).size(), 4);
    for (const Bloc &bloc : b.blocs().mid(4)) {
        EXPECT_FALSE(bloc.fourni);
        EXPECT_TRUE(QFile::exists(QDir(dossier).filePath(bloc.id + QStringLiteral(".bloc"))));
        EXPECT_EQ(bloc.id, bloc.id.toUpper());
        EXPECT_EQ(bloc.id.size(), 36);
        EXPECT_EQ(bloc.contenu.string(), QStringLiteral("Adresse\n"));
    }

    // A new library over the same folder sees the same blocks.
    EXPECT_EQ(noms(Bibliotheque(dossier).blocs()), noms(b.blocs()));

    // Deleting a built-in block does nothing, not even a reload.
    changements.clear();
    // Index 1 is the built-in signature. The list must keep its 8 entries, four built-in and four
    // saved.
    b.supprimer(b.blocs()[1]);
    EXPECT_EQ(changements.count(), 0);
    EXPECT_EQ(b.blocs().size(), 8);

    // After the four built-in blocks come A, A and b, so index 6 is "b". The block is copied
    // because its id is still needed after the deletion to check that its file is gone.
    const Bloc b2 = b.blocs()[6];
    b.supprimer(b2);
    EXPECT_EQ(changements.count(), 1);
    EXPECT_EQ(noms(b.blocs()), (Fournis + QStringList{QStringLiteral("A"), QStringLiteral("A"), q("é")}));
    EXPECT_FALSE(QFile::exists(QDir(dossier).filePath(b2.id + QStringLiteral(".bloc"))));

    // A renamed file changes the block's id, not its name.
    const Bloc premier = b.blocs()[4];
    ASSERT_TRUE(QFile::rename(QDir(dossier).filePath(premier.id + QStringLiteral(".bloc")),
                              QDir(dossier).filePath(QStringLiteral("autre.nom.bloc"))));
    // Reads the folder again so that the new file name is taken up. The id is the file name
    // without its last suffix: "autre.nom.bloc" gives "autre.nom", inner dot included.
    b.charger();
    EXPECT_EQ(noms(b.blocs()), (Fournis + QStringList{QStringLiteral("A"), QStringLiteral("A"), q("é")}));
    // The ids are searched rather than read at a fixed index, because two blocks are named "A" and
    // their order between themselves is not laid down here.
    QStringList ids;
    for (const Bloc &bloc : b.blocs())
        ids << bloc.id;
    EXPECT_TRUE(ids.contains(QStringLiteral("autre.nom")));

    // A block whose id would lead out of the folder deletes nothing.
    const QString dehors = racine.filePath(QStringLiteral("donnees/garde.bloc"));
    ecrire(dehors, "garde");
    // From donnees/Blocs, "../garde" with ".bloc" added names exactly the file written above. The
    // block is marked as not built-in, so the refusal cannot come from the rule that protects
    // built-in blocks.
    b.supprimer(Bloc{QStringLiteral("../garde"), QStringLiteral("x"), {}, false});
    EXPECT_TRUE(QFile::exists(dehors));
}

TEST_F(BibliothequeTest, EveryKindOfAttributeComesBackFromTheFile)
{
    const AttributedString texte = toutesSortes();
    // Rules out the marker that octetsDe returns on failure; without this, two unencodable texts
    // would pass the byte comparison below.
    ASSERT_TRUE(TextArchive::encode(texte));
    Bibliotheque b(dossier);
    // A folder removed meanwhile is made again.
    ASSERT_TRUE(QDir(dossier).removeRecursively());
    b.enregistrer(QStringLiteral("Tout"), texte);
    ASSERT_EQ(b.blocs().size(), 5);
    const AttributedString lu = b.blocs()[4].contenu;
    EXPECT_EQ(lu.string(), texte.string());
    // Tables, cells and lists come back as new objects: compare what the archive makes of them.
    EXPECT_EQ(octetsDe(lu), octetsDe(texte));
    const auto cellule = [&](int i) { return lu.attribute(Attr::ParagraphStyle, i).paragraphStyle().textBlocks.value(0); };
    auto c0 = std::dynamic_pointer_cast<TextTableBlock>(cellule(0));
    auto c1 = std::dynamic_pointer_cast<TextTableBlock>(cellule(3));
    ASSERT_TRUE(c0 && c1);
    // The shared pointers are compared by address: two distinct cells, but one common table.
    // Loading a separate table for each cell would split the row into two tables.
    EXPECT_NE(c0, c1);
    EXPECT_EQ(c0->table(), c1->table());

    // And the file is exactly what the library writes for it.
    const auto fichier = Bibliotheque::ecrireFichier(QStringLiteral("Tout"), texte);
    ASSERT_TRUE(fichier);
    // Both functions are static and work on bytes alone, so the file format is checked here
    // without the folder or the list.
    const auto relu = Bibliotheque::lireFichier(*fichier);
    ASSERT_TRUE(relu);
    EXPECT_EQ(relu->nom, QStringLiteral("Tout"));
    EXPECT_EQ(octetsDe(relu->contenu), octetsDe(texte));
}

TEST_F(BibliothequeTest, MarksOfTheDocumentStayBehind)
{
    const Attributes corps = StyleParagraphe(StyleParagraphe::corps).attributs();
    // One revision serves for both the insertion and the deletion below, so the two runs differ
    // only in which mark they carry, and their opposite treatment must come from the mark.
    auto revision = std::make_shared<Revision>(QStringLiteral("Alice"), QDateTime(QDate(2026, 1, 2), QTime(3, 4), Qt::UTC));
    MutableAttributedString s;
    s.append(QStringLiteral("vu"), corps.with(AttributsVL::commentaire(), 3));
    s.append(QStringLiteral("1"), corps.with(AttributsVL::appelNote(), 1));
    s.append(QStringLiteral("ajout"), corps.with(AttributsVL::insertion(), revision));
    s.append(QStringLiteral("retrait"), corps.with(AttributsVL::suppression(), revision));
    s.append(QStringLiteral("Sommaire\n"), corps.with(AttributsEditeur::tableDesMatieres(), true));
    s.append(q("\u001D"), corps.with(AttributsVL::finSection(), std::make_shared<FinSection>(2, 18, false, true)));

    Bibliotheque b(dossier);
    b.enregistrer(QStringLiteral("Marques"), s.copy());
    ASSERT_EQ(b.blocs().size(), 5);
    // Only "retrait" disappears. The inserted text, the note number, the contents line and the
    // section character all stay as ordinary text, giving "vu1ajoutSommaire\n" followed by U+001D.
    const AttributedString lu = b.blocs()[4].contenu;
    // The text of a tracked deletion goes with its mark: a block never brings it back.
    EXPECT_EQ(lu.string(), QString(s.string()).remove(QStringLiteral("retrait")));
    for (const QString &cle : {AttributsVL::commentaire(), AttributsVL::appelNote(), AttributsVL::insertion(),
                               AttributsVL::suppression(), AttributsEditeur::tableDesMatieres(), AttributsVL::finSection()}) {
        for (int i = 0; i < lu.length(); ++i)
            EXPECT_FALSE(lu.attribute(cle, i).isValid()) << cle.toStdString() << " " << i;
    }
    // Style and font must survive, which shows that the marks are removed one by one rather than
    // by clearing all the attributes of the run.
    EXPECT_EQ(lu.attribute(AttributsVL::styleParagraphe(), 0).toString(), QStringLiteral("Normal"));
    EXPECT_EQ(lu.attribute(Attr::Font, lu.length() - 1).font(), corps.value(Attr::Font).font());
}

TEST_F(BibliothequeTest, DamagedAndHostileFilesAreSkippedAndLeftAlone)
{
    const AttributedString texte(QStringLiteral("bon\n"), StyleParagraphe(StyleParagraphe::corps).attributs());
    const QByteArray bon = *Bibliotheque::ecrireFichier(QStringLiteral("Bon"), texte);
    const QCborValue archive = *TextArchive::toCbor(texte);
    // Builds well-formed CBOR from chosen entries, so a case made with it can be refused only for
    // its keys, types or version, not for broken encoding.
    auto carte = [](std::initializer_list<std::pair<QCborValue, QCborValue>> entrees) {
        return QCborValue(QCborMap(entrees)).toCbor();
    };
    // toMap() gives a separate map, so changing the version here leaves archive intact for the
    // other cases.
    QCborMap versionInconnue = archive.toMap();
    versionInconnue[QStringLiteral("version")] = 99;

    struct Cas {
        const char *fichier;
        QByteArray octets;
    };
    // Three groups: bytes that are not one complete CBOR value, such as a cut file or a good one
    // with an extra byte; sound CBOR with the wrong shape, keys or version; and good bytes under a
    // file name that must not be picked up.
    const QList<Cas> cas{
        {"tronque.bloc", bon.left(bon.size() / 2)},
        {"vide.bloc", QByteArray()},
        {"bruit.bloc", QByteArray("\xff\x00\x13\x37 pas du CBOR", 18)},
        {"suite.bloc", bon + QByteArray("\x01", 1)},
        {"liste.bloc", QCborValue(QCborArray{QStringLiteral("nom"), archive}).toCbor()},
        {"nom-entier.bloc", carte({{QStringLiteral("nom"), 12}, {QStringLiteral("contenu"), archive}})},
        {"contenu-texte.bloc", carte({{QStringLiteral("nom"), QStringLiteral("x")}, {QStringLiteral("contenu"), QStringLiteral("x")}})},
        {"sans-nom.bloc", carte({{QStringLiteral("contenu"), archive}})},
        {"cle-inconnue.bloc", carte({{QStringLiteral("nom"), QStringLiteral("x")}, {QStringLiteral("contenu"), archive},
                                     {QStringLiteral("classe"), QStringLiteral("NSObject")}})},
        {"version.bloc", carte({{QStringLiteral("nom"), QStringLiteral("x")}, {QStringLiteral("contenu"), versionInconnue}})},
        {"majuscules.BLOC", bon},
        {"autre.txt", bon},
        {".bloc", bon},
    };
    // No library has been created yet, so the folder does not exist and the writes below would
    // fail without this.
    QDir().mkpath(dossier);
    for (const Cas &c : cas)
        ecrire(QDir(dossier).filePath(q(c.fichier)), c.octets);
    // Larger than the cap (a sparse file: no bytes written).
    {
        // The inner scope closes the file before the library reads the folder. Its size is one
        // byte over TailleMaximale, just past the limit.
        QFile enorme(QDir(dossier).filePath(QStringLiteral("enorme.bloc")));
        ASSERT_TRUE(enorme.open(QIODevice::WriteOnly));
        enorme.write(bon);
        ASSERT_TRUE(enorme.resize(Bibliotheque::TailleMaximale + 1));
    }
    QDir().mkpath(QDir(dossier).filePath(QStringLiteral("dossier.bloc")));
    // One good file among the bad ones shows that a refused file is skipped without stopping the
    // loading of the rest.
    ecrire(QDir(dossier).filePath(QStringLiteral("BON.bloc")), bon);
    // Taken before the library is created, so a change made merely by loading the folder would
    // show up as well.
    const auto avant = contenuDossier(dossier);

    Bibliotheque b(dossier);
    EXPECT_EQ(noms(b.blocs()), (Fournis + QStringList{QStringLiteral("Bon")}));
    EXPECT_EQ(b.blocs().last().id, QStringLiteral("BON"));

    // Saving and deleting another block touches none of them.
    b.enregistrer(QStringLiteral("Nouveau"), texte);
    ASSERT_EQ(b.blocs().size(), 6);
    // "Nouveau" sorts after "Bon", so the last entry is the block just saved. The snapshot must
    // then match again, with its file gone.
    b.supprimer(b.blocs().last());
    EXPECT_EQ(contenuDossier(dossier), avant);
    EXPECT_TRUE(QDir(dossier).exists(QStringLiteral("dossier.bloc")));

    for (const Cas &c : cas)
        if (c.octets != bon)  // the others are left out by their names
            EXPECT_FALSE(Bibliotheque::lireFichier(c.octets)) << c.fichier;
    EXPECT_TRUE(Bibliotheque::lireFichier(bon));
}

TEST_F(BibliothequeTest, TextThatCannotBeStoredWritesNothing)
{
    // A content over the cap is refused before anything is written, so it never becomes a file
    // that could not be read back.
    auto image = TextAttachment::create(QByteArray(int(Bibliotheque::TailleMaximale), 'x'), QStringLiteral("public.png"),
                                        QSizeF(10, 10));
    // The image data alone is as large as the cap, so the name and structure stored around it push
    // the file over the limit.
    const AttributedString texte(q("\uFFFC"), Attributes{{Attr::Attachment, image}});
    EXPECT_FALSE(Bibliotheque::ecrireFichier(QStringLiteral("Lourd"), texte));
    Bibliotheque b(dossier);
    QSignalSpy changements(&b, &Bibliotheque::blocsChanged);
    b.enregistrer(QStringLiteral("Lourd"), texte);
    // A refused save must leave the list alone too: no signal is sent, and no file appears.
    EXPECT_EQ(changements.count(), 0);
    EXPECT_TRUE(QDir(dossier).entryList(QDir::Files).isEmpty());
}

TEST_F(BibliothequeTest, BlockFilesArePrivateAndAFullDiskSavesNoEmptyBlock)
{
    // The mask keeps Qt's owner, group and other bits and drops the 0x0700 ones, which describe
    // the current user. A private folder therefore gives 0x7000 and a private file 0x6000; any
    // group or other bit breaks the equality.
    const auto droits = [](const QString &f) { return int(QFileInfo(f).permissions() & 0x7077); };
    const AttributedString texte(QStringLiteral("Adresse\n"), StyleParagraphe(StyleParagraphe::corps).attributs());
    {
        Bibliotheque b(dossier);
        b.enregistrer(QStringLiteral("Adresse"), texte);
        EXPECT_EQ(droits(dossier), int(QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner));
        const QString fichier = QDir(dossier).filePath(b.blocs().last().id + QStringLiteral(".bloc"));
        EXPECT_EQ(droits(fichier), int(QFileDevice::ReadOwner | QFileDevice::WriteOwner));
    }
    // A folder an earlier version left open to others is closed.
    QFile::setPermissions(dossier, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner
                                       | QFileDevice::ReadOther | QFileDevice::ExeOther);
    // Nothing is saved here: opening the library and listing its blocks has to be enough to
    // tighten the permissions of an existing folder.
    Bibliotheque(dossier).blocs();
    EXPECT_EQ(droits(dossier), int(QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner));

    DisquePlein disque;
    // Skipping leaves the test at this point, so the permission checks above have already run even
    // where the small disk cannot be set up.
    if (!disque.pret())
        GTEST_SKIP() << disque.raison().toStdString();
    const QString plein = disque.chemin(QStringLiteral("Blocs"));
    Bibliotheque b(plein);
    b.enregistrer(QStringLiteral("Adresse"), texte);
    // This save must succeed before the disk is filled; it shows that the folder works, so the
    // later failure can be put down to the lack of space.
    ASSERT_EQ(b.blocs().size(), Fournis.size() + 1);
    disque.remplir();
    b.enregistrer(QStringLiteral("Signature du bas"), texte);
    EXPECT_EQ(noms(b.blocs()), Fournis + QStringList{QStringLiteral("Adresse")}) << "no block without its contents";
    // Hidden files are counted too, so a temporary file left behind by the failed save would make
    // this 2 instead of 1.
    EXPECT_EQ(QDir(plein).entryList(QDir::Files | QDir::Hidden).size(), 1) << "nothing half-written in the folder";
}
