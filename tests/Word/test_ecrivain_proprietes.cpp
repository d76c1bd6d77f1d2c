// Round-trip properties of the writer over the .docx packages that the reader's and
// writer's tests build or read (small fixtures, documents built in memory and written)
// and the files made by python-docx and LibreOffice among the fuzzer's seeds: the other
// Word tests of this program, run with VELMORA_COLLECTE_DOCX set, keep each package in a
// private folder, then for each package A (within the bounds below) that the reader takes in:
//   - read(write(read(A))) has the text of read(A), list labels included;
//   - the second save is the first one: write(read(B)) with B = write(read(A)) has
//     the entries and contents of B, the date of its last modification aside;
// and so does every document of the fidelity corpus.
#include "CollecteDocx.h"
#include "EcrivainTestSupport.h"
#include "ProgrammesExternes.h"
#include "common/TestSupport.h"

#include "Word/lecteur/LecteurDocx.h"
#include "Word/modele/ErreurWord.h"
#include "Word/zip/Zip.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QProcessEnvironment>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <algorithm>
#include <iostream>
#include <map>

#include <gtest/gtest.h>

using namespace ecrivaintest;

namespace {

// The first entry whose contents differ, with the text around the first difference;
// empty when both packages hold the same.
std::string premiereDifference(const QMap<QString, QByteArray> &a, const QMap<QString, QByteArray> &b)
{
    if (a.keys() != b.keys())
        return "entries: " + a.keys().join(QLatin1Char(' ')).toStdString() + " / "
            + b.keys().join(QLatin1Char(' ')).toStdString();
    for (auto it = a.begin(); it != a.end(); ++it) {
        const QByteArray &x = it.value(), &y = b.value(it.key());
        if (x == y)
            continue;
        qsizetype i = 0;
        while (i < x.size() && i < y.size() && x[i] == y[i])
            ++i;
        const qsizetype debut = std::max<qsizetype>(0, i - 120);
        return it.key().toStdString() + " at " + std::to_string(i) + ": …" + x.mid(debut, 240).toStdString()
            + "… / …" + y.mid(debut, 240).toStdString() + "…";
    }
    return std::string();
}

// The texts of a document: body, headers and footers, notes in number order.
QStringList textes(const DocumentTexte &d)
{
    QStringList r{d.corps.string()};
    for (const auto *t : {&d.entete, &d.pied, &d.entetePremiere, &d.piedPremiere})
        r << (*t ? (*t)->string() : QStringLiteral("(aucun)"));
    for (auto it = d.notes.cbegin(); it != d.notes.cend(); ++it)
        r << QString::number(it.key()) + QLatin1Char(':') + it.value().string();
    return r;
}

std::string premierTexteDifferent(const QStringList &a, const QStringList &b)
{
    for (qsizetype i = 0; i < std::max(a.size(), b.size()); ++i) {
        const QString x = a.value(i), y = b.value(i);
        if (x == y)
            continue;
        qsizetype k = 0;
        while (k < x.size() && k < y.size() && x[k] == y[k])
            ++k;
        const qsizetype debut = std::max<qsizetype>(0, k - 40);
        auto montrer = [&](const QString &s) {
            QString m = s.mid(debut, 100);
            m.replace(QLatin1Char('\n'), QStringLiteral("¶")).replace(QLatin1Char('\t'), QStringLiteral("→"))
                .replace(QChar(0x0C), QStringLiteral("⇟"));
            return m.toStdString();
        };
        return "text " + std::to_string(i) + " at " + std::to_string(k) + ": «" + montrer(x) + "» / «" + montrer(y)
            + "»";
    }
    return std::string();
}

// The work of this test is bounded by counts, so that it ends in time on a loaded two-core
// machine whatever its speed:
// - the other tests run without the programs that write or open packages beside ours
//   (LibreOffice, python-docx: their tests skip), whose start under load can take minutes;
//   documents written by those programs come from the fuzzer's seeds in the repository instead;
// - a package whose entries hold more than OctetsMax bytes uncompressed (the fixtures that
//   test the reader's bounds on huge parts) is left out;
// - at most PaquetsMax packages are checked, taken from every test in turn (the first of each
//   test by name, then the second…).
constexpr qint64 OctetsMax = qint64(1024) * 1024;
constexpr int PaquetsMax = 400;

// Runs the reader's and writer's tests of this program (every test but this suite's) with
// the collection folder set, in two shards side by side; returns the shards that could not be
// run to their end.
QStringList collecter(const QString &dossier)
{
    constexpr int EnParallele = 2;
    QStringList echecs;
    std::vector<std::unique_ptr<QProcess>> enCours;
    for (int tranche = 0; tranche < EnParallele; ++tranche) {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QString::fromLatin1(collecte::Variable), dossier);
        env.insert(QString::fromLatin1(programmes::SansAutresProgrammes), QStringLiteral("1"));
        env.insert(QStringLiteral("GTEST_FILTER"),
                   QStringLiteral("Lecteur*:Ecrivain*:DocxDump*:Conservation*-EcrivainProprietes*"));
        env.insert(QStringLiteral("GTEST_TOTAL_SHARDS"), QString::number(EnParallele));
        env.insert(QStringLiteral("GTEST_SHARD_INDEX"), QString::number(tranche));
        auto p = std::make_unique<QProcess>();
        p->setProcessEnvironment(env);
        p->setProgram(QCoreApplication::applicationFilePath());
        p->setStandardOutputFile(QProcess::nullDevice());
        p->setStandardErrorFile(QProcess::nullDevice());
        p->start();
        if (!p->waitForStarted()) {
            echecs << QStringLiteral("tranche %1").arg(tranche);
            continue;
        }
        enCours.push_back(std::move(p));
    }
    // The tests' own outcome does not matter here, only the packages they keep.
    for (auto &p : enCours)
        if (!p->waitForFinished(30 * 60 * 1000) || p->exitStatus() != QProcess::NormalExit)
            echecs << p->program();
    return echecs;
}

// The test that made a kept package (its name before the hash).
QString origine(const QString &nom)
{
    return nom.left(nom.lastIndexOf(QLatin1Char('-')));
}

// Bytes the package's entries hold uncompressed, as its directory says.
qint64 tailleDepliee(const QByteArray &paquet)
{
    qint64 total = 0;
    const Zip zip = Zip::depuisOctets(paquet);
    for (const Zip::Entree &e : zip.entrees())
        total += std::max<qint64>(e.tailleOrigine, 0);
    return total;
}

// At most `nombre` of the packages (names in order), taken from every test in turn.
QStringList choisir(const QStringList &paquets, int nombre)
{
    std::map<QString, QStringList> parTest;
    for (const QString &nom : paquets)
        parTest[origine(nom)].append(nom);
    QStringList choisis;
    for (qsizetype rang = 0; choisis.size() < nombre; ++rang) {
        bool encore = false;
        for (const auto &[test, noms] : parTest) {
            if (rang >= noms.size() || choisis.size() >= nombre)
                continue;
            choisis.append(noms.at(rang));
            encore = true;
        }
        if (!encore)
            break;
    }
    return choisis;
}

// Packages of these tests change on a round trip for a reason of their own, given
// here: the property is not checked on them.
const std::map<QString, const char *> &fautesConnues()
{
    static const std::map<QString, const char *> f{
        // The body refers to the separator notes and to a typed note, none of which is a
        // note text: those calls take numbers 1 to 3, and the one real note 4. A package
        // cannot refer to a note it does not hold, so the three calls are written as plain
        // raised numbers; read back, the real note is the first one referred to and
        // becomes note 1.
        {QStringLiteral("LecteurDocx.FootnotesWithATypeAreNotStored"),
         "references to notes the package does not hold are renumbered away"},
        // A chain of 20 000 styles, longer than the reader follows (256 styles): the
        // deepest style's paragraphs read with the document defaults' font (Arial). The
        // writer defines a style by its whole chain, as other programs read it, where the
        // root's font (Arial, from those defaults) applies, so it writes no font for
        // them; read back over the defaults the writer declares (Calibri), they change.
        {QStringLiteral("LecteurDocx.HugeAndDeepStylesAreWorkedOutOncePerCombination"),
         "a style chain deeper than the reader follows reads with other defaults"},
    };
    return f;
}

} // namespace

namespace {

// The entries of a package as two saves of one document share them: its core properties but
// the date of its last modification (the moment of each save).
QMap<QString, QByteArray> entreesComparables(const QByteArray &octets)
{
    const Zip z = Zip::depuisOctets(octets);
    QMap<QString, QByteArray> r;
    static const QRegularExpression modifie(QStringLiteral("<dcterms:modified[^>]*>[^<]*</dcterms:modified>"));
    for (const QString &n : z.noms()) {
        QByteArray o = z.lire(n).value_or(QByteArray());
        if (n == u"docProps/core.xml")
            o = QString::fromUtf8(o).replace(modifie, QString()).toUtf8();
        r.insert(n, o);
    }
    return r;
}

} // namespace

TEST(EcrivainProprietes, LeCorpusDeFideliteGardeSonTexteEtSeReecritALidentique)
{
    // Every document other programs wrote in the fidelity corpus: the second save is the first
    // one (but the date of the save), and the text read back is the text read.
    const QDir corpus(testsupport::sourceDir() + QStringLiteral("/tools/fidelite/corpus"));
    const QStringList noms = corpus.entryList({QStringLiteral("*.docx")}, QDir::Files, QDir::Name);
    ASSERT_GE(noms.size(), 90);
    for (const QString &nom : noms) {
        SCOPED_TRACE(nom.toStdString());
        const DocumentTexte lu = LecteurDocx::lireOctets(testsupport::readFile(corpus.filePath(nom)));
        const QByteArray b = EcrivainDocx::ecrire(lu, momentFixe());
        const DocumentTexte relu = LecteurDocx::lireOctets(b);
        EXPECT_EQ(premierTexteDifferent(textes(lu), textes(relu)), "");
        const QByteArray c = EcrivainDocx::ecrire(relu, momentFixe().addSecs(3600));
        EXPECT_EQ(premiereDifference(entreesComparables(b), entreesComparables(c)), "");
    }
}

TEST(EcrivainProprietes, ChaquePaquetDesTestsGardeSonTexteEtSeReecritALidentique)
{
    QTemporaryDir dossier;
    ASSERT_TRUE(dossier.isValid());
    const QStringList echecs = collecter(dossier.path());
    EXPECT_TRUE(echecs.isEmpty()) << echecs.join(QLatin1Char(' ')).toStdString();
    // Documents written by LibreOffice and python-docx.
    const QDir graines(testsupport::sourceDir() + QStringLiteral("/tools/fuzz-lecteur-docx/graines"));
    for (const QString &nom : graines.entryList({QStringLiteral("*.docx")}, QDir::Files))
        QFile::copy(graines.filePath(nom),
                    dossier.filePath(QStringLiteral("Graines.") + QFileInfo(nom).completeBaseName() + QStringLiteral("-0.docx")));

    const QStringList paquets = QDir(dossier.path()).entryList({QStringLiteral("*.docx")}, QDir::Files, QDir::Name);
    QStringList retenus;
    int grands = 0;
    for (const QString &nom : paquets) {
        if (tailleDepliee(testsupport::readFile(dossier.filePath(nom))) > OctetsMax)
            ++grands;
        else
            retenus.append(nom);
    }
    const QStringList choisis = choisir(retenus, PaquetsMax);
    int lus = 0, verifies = 0, connus = 0;
    for (const QString &nom : choisis) {
        SCOPED_TRACE(nom.toStdString());
        if (fautesConnues().count(origine(nom))) {
            ++connus;
            continue;
        }
        const QByteArray a = testsupport::readFile(dossier.filePath(nom));
        DocumentTexte lu;
        try {
            lu = LecteurDocx::lireOctets(a);
        } catch (const ErreurWord &) {
            continue; // a package the reader refuses (the hostile fixtures)
        }
        ++lus;
        QByteArray b;
        try {
            b = EcrivainDocx::ecrire(lu, momentFixe());
        } catch (const ErreurWord &e) {
            // Only a picture that cannot be stored stops the writer.
            EXPECT_TRUE(e.est(CodeDocx::ImageNonEnregistrable)) << e.what();
            continue;
        }
        const DocumentTexte relu = LecteurDocx::lireOctets(b);
        EXPECT_EQ(premierTexteDifferent(textes(lu), textes(relu)), "");
        const QByteArray c = EcrivainDocx::ecrire(relu, momentFixe().addSecs(3600));
        EXPECT_EQ(premiereDifference(entreesComparables(b), entreesComparables(c)), "");
        ++verifies;
    }
    // The fixtures of the tests are there, and most of them read.
    EXPECT_GE(paquets.size(), 100);
    EXPECT_GE(verifies, 100);
    std::cout << paquets.size() << " packages, " << grands << " over " << OctetsMax << " bytes, "
              << retenus.size() - choisis.size() << " past the count, " << connus << " with known faults, " << lus
              << " read, " << verifies << " checked\n";
}
