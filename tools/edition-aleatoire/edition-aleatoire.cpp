// edition-aleatoire: random editing sessions for as long as asked, with a seed.
//
//   edition-aleatoire [--graine N] [--sequences N] [--pas N] [--secondes S] [--journal] [--recus]
//
// Sequence k runs with the seed N + k (a fresh seed is drawn and printed without --graine), so a
// faulty sequence is replayed alone with --graine <its seed> --sequences 1. Prints each fault
// found and a last line "sequences: <run> fautes: <found> graine: <N>"; exits 1 when a fault was
// found. With --recus the sessions start from received documents with numbered headings. Runs on
// the offscreen platform unless QT_QPA_PLATFORM says otherwise.

#include "tools/edition-aleatoire/EditionAleatoire.h"

#include "Word/polices/Polices.h"
#include "Word/polices/Symboles.h"
#include "platform/layout/Fonts.h"

#include <QApplication>
#include <QCommandLineParser>
#include <QDeadlineTimer>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <cstdio>

int main(int argc, char **argv)
{
    if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    // Settings and caches of the sessions stay in a private folder.
    QTemporaryDir maison;
    qputenv("XDG_CONFIG_HOME", maison.path().toUtf8() + "/config");
    qputenv("XDG_DATA_HOME", maison.path().toUtf8() + "/data");
    qputenv("XDG_CACHE_HOME", maison.path().toUtf8() + "/cache");
    QApplication app(argc, argv);
    QCoreApplication::setOrganizationName(QStringLiteral("nerolith"));
    QCoreApplication::setApplicationName(QStringLiteral("velmora-edition-aleatoire"));

    QCommandLineParser p;
    p.addHelpOption();
    p.addOption({QStringLiteral("graine"), QStringLiteral("Graine de la première séquence."), QStringLiteral("N")});
    p.addOption({QStringLiteral("sequences"), QStringLiteral("Nombre de séquences (1000 par défaut)."), QStringLiteral("N")});
    p.addOption({QStringLiteral("pas"), QStringLiteral("Actions par séquence (30 par défaut)."), QStringLiteral("N")});
    p.addOption({QStringLiteral("secondes"), QStringLiteral("Durée au plus, en secondes."), QStringLiteral("S")});
    p.addOption({QStringLiteral("journal"), QStringLiteral("Une ligne par séquence.")});
    p.addOption({QStringLiteral("recus"), QStringLiteral("Séquences sur des documents reçus aux titres numérotés.")});
    p.process(app);

    Polices::enregistrer();
    Fonts::setResolver([](const FontDescriptor &d) { return Polices::resoudre(d); });
    Fonts::setFallbackSymbolFamilies(Symboles::famillesDeSecours());

    EditionAleatoire::Options o;
    o.graine = p.isSet(QStringLiteral("graine")) ? p.value(QStringLiteral("graine")).toULongLong()
                                                 : QRandomGenerator::system()->generate64() % 1000000000000ULL;
    o.sequences = p.isSet(QStringLiteral("sequences")) ? p.value(QStringLiteral("sequences")).toInt() : 1000;
    o.pas = p.isSet(QStringLiteral("pas")) ? p.value(QStringLiteral("pas")).toInt() : 30;
    o.documentsRecus = p.isSet(QStringLiteral("recus"));
    std::optional<QDeadlineTimer> limite;
    if (p.isSet(QStringLiteral("secondes")))
        limite = QDeadlineTimer(qint64(p.value(QStringLiteral("secondes")).toDouble() * 1000));
    o.continuer = [&limite] { return !limite || !limite->hasExpired(); };
    const bool journal = p.isSet(QStringLiteral("journal"));
    std::printf("graine: %llu\n", static_cast<unsigned long long>(o.graine));
    std::fflush(stdout);
    o.journal = [journal](const QString &ligne) {
        if (journal || !ligne.endsWith(QStringLiteral(": bon"))) {
            std::printf("%s\n", qPrintable(ligne));
            std::fflush(stdout);
        }
    };
    const EditionAleatoire::Rapport r = EditionAleatoire::executer(o);
    std::printf("sequences: %d fautes: %d graine: %llu\n", r.sequences, int(r.fautes.size()),
                static_cast<unsigned long long>(o.graine));
    return r.fautes.isEmpty() ? 0 : 1;
}
