// modeles-export DOSSIER
//
// Builds each of the 24 templates and writes it into DOSSIER as <identifiant>.docx (the .docx
// writer) and <identifiant>.pdf (laid out in an offscreen Composition and exported as the app
// exports PDF). Each file is replaced atomically; a file that cannot be written is reported and
// the others are still written.
//
//   exit 0    every file written
//   exit 3    at least one file (or the folder) could not be written: one line each on stderr
//   exit 64   wrong arguments

#include "Word/ecrivain/EcrivainDocx.h"
#include "Word/polices/Polices.h"
#include "Word/polices/Symboles.h"
#include "app/home/modeles/Modele.h"
#include "app/layout/Composition.h"
#include "app/layout/Sortie.h"
#include "platform/file/AtomicFile.h"
#include "platform/layout/Fonts.h"

#include <QApplication>
#include <QDir>
#include <cstdio>

namespace {

void dire(FILE *flux, const QString &s)
{
    std::fprintf(flux, "%s\n", s.toUtf8().constData());
}

bool ecrire(const QString &chemin, const QByteArray &octets)
{
    const AtomicFile::Result r = AtomicFile::write(chemin, octets);
    if (r)
        return true;
    dire(stderr, QStringLiteral("Écriture impossible de %1 : %2").arg(chemin, r.errorString));
    return false;
}

}  // namespace

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const QStringList args = app.arguments().mid(1);
    if (args.size() != 1 || args[0].startsWith(QLatin1String("--"))) {
        dire(stderr, QStringLiteral("usage: modeles-export DOSSIER"));
        return 64;
    }
    Polices::enregistrer();
    Fonts::setResolver([](const FontDescriptor &d) { return Polices::resoudre(d); });
    Fonts::setFallbackSymbolFamilies(Symboles::famillesDeSecours());

    QDir dossier(args[0]);
    if (!dossier.mkpath(QStringLiteral("."))) {
        dire(stderr, QStringLiteral("Dossier impossible à créer : %1").arg(args[0]));
        return 3;
    }
    bool toutEcrit = true;
    for (Modele modele : Modele::allCases()) {
        const DocumentTexte document = modele.contenu();
        const QString base = dossier.filePath(modele.rawValue());
        QByteArray docx;
        try {
            docx = EcrivainDocx::ecrire(document);
        } catch (const std::exception &e) {
            dire(stderr, QStringLiteral("%1.docx : %2").arg(base, QString::fromUtf8(e.what())));
        }
        toutEcrit = !docx.isEmpty() && ecrire(base + QStringLiteral(".docx"), docx) && toutEcrit;

        Composition composition;
        composition.charger(document);
        const QByteArray pdf = Sortie::pdf(composition.feuilles);
        if (pdf.isEmpty())
            dire(stderr, QStringLiteral("%1.pdf : le PDF n’a pas pu être construit.").arg(base));
        toutEcrit = !pdf.isEmpty() && ecrire(base + QStringLiteral(".pdf"), pdf) && toutEcrit;
        if (!docx.isEmpty() && !pdf.isEmpty())
            dire(stdout, QStringLiteral("%1 : %2 pages").arg(modele.rawValue()).arg(composition.feuilles.pages().size()));
    }
    return toutEcrit ? 0 : 3;
}
