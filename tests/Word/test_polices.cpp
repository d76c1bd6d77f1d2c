// Engine fonts: the Polices folder, registration, substitutions, lookup and resolution.
#include "Word/polices/Polices.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QFontDatabase>
#include <QFontInfo>
#include <QRawFont>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <optional>

namespace {

QString s(const char *t) { return QString::fromUtf8(t); }

TEST(Polices, DossierTrouveEtEnregistre)
{
    const QString d = Polices::dossier();
    ASSERT_FALSE(d.isEmpty()) << "no Polices folder: the build copies the Carlito and Caladea files";
    const QStringList fichiers = Polices::fichiersPolices(d);
    EXPECT_GE(fichiers.size(), 2);
    Polices::enregistrer();
    Polices::enregistrer();
    EXPECT_TRUE(Polices::estEnregistre());
    const QStringList familles = Polices::famillesEnregistrees();
    EXPECT_TRUE(familles.contains(s("Carlito"))) << familles.join(u',').toStdString();
    EXPECT_TRUE(familles.contains(s("Caladea"))) << familles.join(u',').toStdString();
}

// Only immediate files whose extension is exactly "ttf" are taken, hidden ones included.
TEST(Polices, SeulesLesExtensionsTtfMinusculesSontPrises)
{
    QTemporaryDir tmp;
    ASSERT_TRUE(tmp.isValid());
    QDir d(tmp.path());
    for (const char *nom : {"a.ttf", "B.TTF", "c.otf", "d.Ttf", ".cachee.ttf", "e.ttf.bak", "f"}) {
        QFile f(d.filePath(s(nom)));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("x");
    }
    ASSERT_TRUE(d.mkpath(s("sous.ttf")));
    ASSERT_TRUE(d.mkpath(s("sous")));
    QFile profond(d.filePath(s("sous/g.ttf")));
    ASSERT_TRUE(profond.open(QIODevice::WriteOnly));
    profond.close();

    QStringList noms;
    for (const QString &f : Polices::fichiersPolices(tmp.path()))
        noms << QFileInfo(f).fileName();
    EXPECT_EQ(noms, (QStringList{s(".cachee.ttf"), s("a.ttf")}));

    EXPECT_TRUE(Polices::fichiersPolices(tmp.path() + s("/absent")).isEmpty());
    EXPECT_TRUE(Polices::fichiersPolices(QString()).isEmpty());
}

TEST(Polices, TablesDeSubstitution)
{
    EXPECT_EQ(Polices::substitutions().size(), 3);
    EXPECT_EQ(Polices::substitutions().value(s("Calibri")), s("Carlito"));
    EXPECT_EQ(Polices::substitutions().value(s("Calibri Light")), s("Carlito"));
    EXPECT_EQ(Polices::substitutions().value(s("Cambria")), s("Caladea"));
    EXPECT_EQ(Polices::substitutionsInverses().size(), 2);
    EXPECT_EQ(Polices::substitutionsInverses().value(s("Carlito")), s("Calibri"));
    EXPECT_EQ(Polices::substitutionsInverses().value(s("Caladea")), s("Cambria"));
    // "Calibri Light" is read as Carlito, shown and written back as "Calibri".
    const FontDescriptor leger = Polices::police(s("Calibri Light"), 28, false, false);
    EXPECT_EQ(Polices::substitutionsInverses().value(leger.family), s("Calibri"));
}

TEST(Polices, PoliceDonneLeDescripteur)
{
    const struct {
        std::optional<QString> famille;
        double taille;
        bool gras, italique;
        const char *attendue;
    } cas[] = {
        {s("Calibri"), 11, false, false, "Carlito"},
        {s("Calibri Light"), 28, false, false, "Carlito"},
        {s("Cambria"), 14, true, false, "Caladea"},
        {s("calibri"), 11, false, false, "calibri"},       // exact match only
        {s("Calibri "), 11, false, false, "Calibri "},
        {std::nullopt, 12, true, true, "Times New Roman"},
        {s("Garamond Introuvable"), 13, true, false, "Garamond Introuvable"},  // kept, written back as is
        {s("Carlito"), 9, false, true, "Carlito"},
        {s(""), 10, false, false, ""},
    };
    for (const auto &c : cas) {
        const FontDescriptor f = Polices::police(c.famille, c.taille, c.gras, c.italique);
        EXPECT_EQ(f, FontDescriptor(s(c.attendue), c.taille, c.gras, c.italique))
            << (c.famille ? c.famille->toStdString() : std::string("<aucune>"));
    }
}

TEST(Polices, CalibriEquivalenteGardeLaTailleEtLeGrasSeulement)
{
    EXPECT_EQ(Polices::calibriEquivalente(FontDescriptor(s("Georgia"), 14, true, true)),
              FontDescriptor(s("Carlito"), 14, true, false));
    EXPECT_EQ(Polices::calibriEquivalente(FontDescriptor(s("Carlito"), 9.5, false, true)),
              FontDescriptor(s("Carlito"), 9.5, false, false));
}

// The drawing fallbacks: own family, its machine stand-in, "Helvetica Neue", its stand-in,
// then the system font.
TEST(Polices, ChaineDeResolution)
{
    const struct {
        const char *famille;
        QStringList disponibles;
        const char *attendue;
    } cas[] = {
        {"Carlito", {s("Carlito"), s("Liberation Sans")}, "Carlito"},
        {"Carlito", {s("carlito")}, "Carlito"},
        {"Times New Roman", {s("Liberation Serif"), s("Liberation Sans")}, "Liberation Serif"},
        {"Times New Roman", {s("Times New Roman"), s("Liberation Serif")}, "Times New Roman"},
        {"Introuvable", {s("Helvetica Neue"), s("Liberation Sans")}, "Helvetica Neue"},
        {"Introuvable", {s("Liberation Sans")}, "Liberation Sans"},
        {"Introuvable", {}, ""},
        {"", {s("Liberation Sans")}, "Liberation Sans"},
        // A list of alternatives, as LibreOffice writes styles: each name in turn.
        {"Liberation Serif;Times New Roman", {s("Liberation Serif"), s("Liberation Sans")}, "Liberation Serif"},
        {"Introuvable; Times New Roman", {s("Liberation Serif"), s("Liberation Sans")}, "Liberation Serif"},
        {"Liberation Sans;Arial", {s("Liberation Sans")}, "Liberation Sans"},
        {";;", {s("Liberation Sans")}, "Liberation Sans"},
    };
    for (const auto &c : cas) {
        const auto dispo = [&](const QString &f) {
            for (const QString &d : c.disponibles)
                if (d.compare(f, Qt::CaseInsensitive) == 0)
                    return true;
            return false;
        };
        EXPECT_EQ(Polices::familleResolue(FontDescriptor(s(c.famille), 12), dispo), s(c.attendue))
            << c.famille << " / " << c.disponibles.join(u',').toStdString();
    }
}

// A family as the menus and the styles sheet show it: the one asked for, and the one the text is
// drawn in where they differ; never a list of alternatives, never the engine's stand-in's name.
TEST(Polices, NomAfficheCommeLaPersonneLaConnait)
{
    const QStringList disponibles{s("Carlito"), s("Liberation Serif"), s("Liberation Sans"), s("DejaVu Serif")};
    const auto dispo = [&](const QString &f) { return disponibles.contains(f, Qt::CaseInsensitive); };
    const auto choix = [](const QString &f, Polices::Genre) { return f == s("Garamond") ? s("DejaVu Serif") : QString(); };
    const struct {
        const char *famille;
        const char *affiche;
    } cas[] = {
        {"Liberation Sans;Arial", "Liberation Sans"},
        {"Liberation Serif", "Liberation Serif"},
        {"Liberation Serif;Times New Roman", "Liberation Serif"},
        {"Carlito", "Calibri"},
        {"Calibri", "Calibri"},
        {"Times New Roman", "Times New Roman (Liberation Serif)"},
        {"Arial", "Arial (Liberation Sans)"},
        {"Garamond", "Garamond (DejaVu Serif)"},
        {"Introuvable;Times New Roman", "Introuvable (Liberation Serif)"},
        {"", ""},
    };
    for (const auto &c : cas)
        EXPECT_EQ(Polices::nomAffiche(s(c.famille), dispo, choix), s(c.affiche)) << c.famille;
    EXPECT_EQ(Polices::nomsDeFamille(s(" Liberation Sans ; Arial;")), QStringList({s("Liberation Sans"), s("Arial")}));
}

TEST(Polices, ResoudreSurCetteMachine)
{
    // Calibri, 11 pt → a Carlito font of 11 pt, drawn from the engine's files.
    const QFont carlito = Polices::resoudre(Polices::police(s("Calibri"), 11, false, false));
    EXPECT_EQ(QFontInfo(carlito).family(), s("Carlito"));
    EXPECT_DOUBLE_EQ(carlito.pointSizeF(), 11);
    EXPECT_EQ(QRawFont::fromFont(carlito).familyName(), s("Carlito"));

    // No family, bold italic 12 → Times New Roman, drawn with its metric twin.
    const QFont times = Polices::resoudre(Polices::police(std::nullopt, 12, true, true));
    EXPECT_EQ(QFontInfo(times).family(), s("Liberation Serif"));
    EXPECT_TRUE(QFontInfo(times).bold());
    EXPECT_TRUE(QFontInfo(times).italic());
    EXPECT_DOUBLE_EQ(times.pointSizeF(), 12);

    // A family the machine lacks is drawn with the first fallback, same traits and size.
    const QFont absente = Polices::resoudre(FontDescriptor(s("Garamond Introuvable"), 13, true, false));
    EXPECT_EQ(QFontInfo(absente).family(), s("Liberation Sans"));
    EXPECT_TRUE(absente.bold());
    EXPECT_FALSE(absente.italic());
    EXPECT_DOUBLE_EQ(absente.pointSizeF(), 13);

    EXPECT_TRUE(Polices::familleDisponible(s("caladea")));
    EXPECT_FALSE(Polices::familleDisponible(s("Garamond Introuvable")));
    EXPECT_FALSE(Polices::familleDisponible(QString()));

    // A size that is not a positive number does not reach QFont.
    const QFont zero = Polices::resoudre(FontDescriptor(s("Carlito"), 0));
    EXPECT_GT(zero.pointSizeF(), 0);
}

}  // namespace
