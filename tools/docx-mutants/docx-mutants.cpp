// docx-mutants [--graine N] [--nombre N] [--jobs N] [--limite S] [--garder DOSSIER] [--mutant I]
//              [--sans-hostiles] [--sans-grands] [FICHIERS…]
// docx-mutants --un FICHIER.docx
//
// Takes hostile .docx packages through the whole path a person takes with a document, each in a
// child process of its own: read, lay out every page, paint the first sheet, save (and read the
// saved package again), export to PDF, close. The packages are the mutants of real-looking
// packages (the templates, the reader's fuzzing seeds), the packages hostile by construction
// (Mutants::hostiles) and the files given (a .docx, or a folder of them, taken as they are).
//
// Every package under 5 MB must open (read, laid out, first sheet painted) in under 10 s with
// the process under 1 GiB (a large construct within its own bounds), or be refused with the
// reader's French message; closing it must give
// the memory back. Anything else is a failure: a crash, a hang past the limit, an exception that
// is no French refusal, a saved package that does not read again, a package that opens but whose
// save is refused for the reader's bounds (what opens can be saved), no PDF.
//
//   exit 0    every package within its bounds
//   exit 1    at least one failure (one line each, "ÉCHEC")
//   exit 64   wrong arguments
//
// The child (--un) prints one line of JSON: what it did and what it took.

#include "tools/docx-mutants/Mutants.h"

#include "Word/ecrivain/EcrivainDocx.h"
#include "Word/lecteur/LecteurDocx.h"
#include "Word/modele/ErreurWord.h"
#include "Word/polices/Polices.h"
#include "Word/polices/Symboles.h"
#include "Word/zip/ZipEcriture.h"
#include "app/home/modeles/Modele.h"
#include "app/layout/Composition.h"
#include "app/layout/Sortie.h"
#include "app/layout/VueFeuilles.h"
#include "app/layout/VuePage.h"
#include "platform/layout/Fonts.h"
#include "platform/text/AttributesTable.h"

#include <QApplication>
#include <QDir>
#include <QDirIterator>
#include <QElapsedTimer>
#include <QFile>
#include <QImage>
#include <QJsonDocument>
#include <QJsonObject>
#include <QPainter>
#include <QProcess>
#include <QSaveFile>
#include <QTemporaryDir>
#include <QThread>

#include <cstdio>
#include <deque>
#include <memory>
#include <optional>

#include <malloc.h>
#include <sys/resource.h>

namespace {

// The bounds a person can live with.
constexpr qint64 OuvertureMaxMs = 10000;
constexpr qint64 MemoireMaxKo = qint64(1024) * 1024;
constexpr qint64 TailleBornee = qint64(5) * 1000 * 1000;
// What closing a document may keep allocated: the caches of fonts and glyphs that the next
// document uses too, the table of attribute dictionaries (a few bytes for each one it has known),
// not the document. Counted in bytes the allocator handed out and did not have back: what it
// keeps resident of a heap cut into pieces is its own affair.
constexpr qint64 RestantMinKo = qint64(16) * 1024;
// A child that takes more than this (or its memory limit) is a failure, whatever the document.
constexpr qint64 MemoireEnfantMax = qint64(3) << 30;

void dire(FILE *flux, const QString &s)
{
    std::fprintf(flux, "%s\n", s.toUtf8().constData());
    std::fflush(flux);
}

// A field of /proc/self/status, in KiB.
qint64 statutKo(const char *champ)
{
    QFile f(QStringLiteral("/proc/self/status"));
    if (!f.open(QIODevice::ReadOnly))
        return 0;
    for (const QByteArray &ligne : f.readAll().split('\n'))
        if (ligne.startsWith(champ))
            return ligne.mid(qsizetype(qstrlen(champ))).trimmed().split(' ').value(0).toLongLong();
    return 0;
}

void installerPolices()
{
    Polices::enregistrer();
    Fonts::setResolver([](const FontDescriptor &d) { return Polices::resoudre(d); });
    Fonts::setFallbackSymbolFamilies(Symboles::famillesDeSecours());
}

// Everything the app does with the document once read, as the app does it: laid out, its first
// sheet painted, saved (and the saved package read again), exported to PDF. Fills `r`.
void parcourir(const DocumentTexte &document, QJsonObject &r, QElapsedTimer &horloge, qint64 lecture)
{
    auto composition = std::make_unique<Composition>();
    composition->charger(document);
    const qint64 miseEnPage = horloge.elapsed();
    const QList<VuePage *> &feuilles = composition->feuilles.pages();
    r.insert(QStringLiteral("pages"), int(feuilles.size()));
    if (!feuilles.isEmpty()) {
        // The first sheet as the window shows it at 100 %.
        const QRectF feuille = feuilles.first()->sceneBoundingRect();
        const QSizeF taille = feuille.size() * 96.0 / 72.0;
        QImage image(QSize(qBound(1, int(taille.width()), 4000), qBound(1, int(taille.height()), 4000)),
                     QImage::Format_ARGB32_Premultiplied);
        image.fill(Qt::white);
        QPainter peintre(&image);
        composition->feuilles.render(&peintre, QRectF(image.rect()), feuille);
    }
    const qint64 peinture = horloge.elapsed();
    r.insert(QStringLiteral("ms_lecture"), lecture);
    r.insert(QStringLiteral("ms_mise_en_page"), miseEnPage - lecture);
    r.insert(QStringLiteral("ms_peinture"), peinture - miseEnPage);
    r.insert(QStringLiteral("ms_ouverture"), peinture);
    r.insert(QStringLiteral("ko_ouvert"), statutKo("VmRSS:"));

    try {
        const QByteArray docx = EcrivainDocx::ecrire(document);
        try {
            LecteurDocx::lireOctets(docx);
            r.insert(QStringLiteral("relu"), true);
        } catch (const ErreurWord &e) {
            r.insert(QStringLiteral("relecture"), QString::fromUtf8(e.what()));
        }
    } catch (const ErreurWord &e) {
        // A save refused with its French reason, as the app shows it. What opens must be
        // saved: refused past the bounds the reader keeps, it should have been refused as it
        // opened.
        r.insert(QStringLiteral("enregistrement_refuse"), QString::fromUtf8(e.what()));
        if (e.est(CodeDocx::NonRelisible))
            r.insert(QStringLiteral("non_relisible"), true);
    }
    const qint64 enregistrement = horloge.elapsed();
    r.insert(QStringLiteral("ms_enregistrement"), enregistrement - peinture);

    bool tronque = false;
    const QByteArray pdf = Sortie::pdf(composition->feuilles, &tronque);
    r.insert(QStringLiteral("octets_pdf"), pdf.size());
    r.insert(QStringLiteral("pdf_tronque"), tronque);
    r.insert(QStringLiteral("ms_pdf"), horloge.elapsed() - enregistrement);
}

// Bytes the allocator has handed out and not had back (all arenas, large blocks included), in
// KiB: what the process still holds, whatever the heap's cutting into pieces keeps resident.
qint64 tasKo()
{
    const struct mallinfo2 m = ::mallinfo2();
    return qint64((m.uordblks + m.hblkhd) / 1024);
}

// Gives back what the allocator keeps of freed memory, after the objects deleted later are gone,
// and what the process keeps for the closed document's attribute dictionaries, as the app does
// when a document closes.
void liberer()
{
    for (int i = 0; i < 3; ++i) {
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QCoreApplication::processEvents();
    }
    AttributesTable::releaseUnused();
    ::malloc_trim(0);
}

int unDocument(const QString &chemin)
{
    installerPolices();
    // A small document first, through the whole path: what every document needs (fonts, their
    // caches, the PDF writer) is loaded before the measure starts.
    {
        DocumentTexte d;
        d.corps = AttributedString(QStringLiteral("Échauffement : un texte court.\n"));
        QJsonObject rien;
        QElapsedTimer h;
        h.start();
        parcourir(d, rien, h, 0);
    }
    liberer();
    QJsonObject r;
    r.insert(QStringLiteral("ko_avant"), statutKo("VmRSS:"));
    r.insert(QStringLiteral("ko_tas_avant"), tasKo());
    QElapsedTimer horloge;
    horloge.start();
    {
        std::optional<DocumentTexte> document;
        try {
            document = LecteurDocx::lireFichier(chemin);
        } catch (const ErreurWord &e) {
            r.insert(QStringLiteral("refus"), QString::fromUtf8(e.what()));
            r.insert(QStringLiteral("ms_ouverture"), horloge.elapsed());
        } catch (const std::exception &e) {
            r.insert(QStringLiteral("exception"), QString::fromUtf8(e.what()));
        }
        if (document) {
            try {
                parcourir(*document, r, horloge, horloge.elapsed());
            } catch (const std::exception &e) {
                r.insert(QStringLiteral("exception"), QString::fromUtf8(e.what()));
            }
        }
    }
    liberer();
    r.insert(QStringLiteral("ko_apres"), statutKo("VmRSS:"));
    r.insert(QStringLiteral("ko_tas_apres"), tasKo());
    r.insert(QStringLiteral("ko_pic"), statutKo("VmHWM:"));
    dire(stdout, QString::fromUtf8(QJsonDocument(r).toJson(QJsonDocument::Compact)));
    return 0;
}

// ---- The packages --------------------------------------------------------------------------------

struct Document {
    QString nom;     // what the report calls it
    QByteArray octets;
    qint64 ouvertureMaxMs = OuvertureMaxMs;  // its bounds (the common ones, or a large construct's own)
    qint64 memoireMaxKo = MemoireMaxKo;
    qint64 limiteMs = 0;  // the time its child is given (0: --limite)
};

// Real-looking packages to mutate: every template, and the reader's fuzzing seeds (whole
// packages, and XML parts cut at each byte 0x01 as the fuzzing target assembles them).
QList<Document> bases()
{
    QList<Document> r;
    // Every template, and all their bodies one after the other: a long document of headings,
    // lists, tables and pictures.
    DocumentTexte recueil;
    MutableAttributedString corps;
    for (Modele m : Modele::allCases()) {
        const DocumentTexte d = m.contenu();
        corps.append(d.corps);
        try {
            r.append({QStringLiteral("modèle %1").arg(m.rawValue()), EcrivainDocx::ecrire(d)});
        } catch (const ErreurWord &) {
        }
    }
    recueil.corps = corps.copy();
    try {
        r.append({QStringLiteral("recueil des modèles"), EcrivainDocx::ecrire(recueil)});
    } catch (const ErreurWord &) {
    }
    const QDir graines(QStringLiteral(VELMORA_SOURCE_DIR "/tools/fuzz-lecteur-docx/graines"));
    static const char *const parties[] = {"word/document.xml", "word/numbering.xml", "word/comments.xml",
                                          "word/footnotes.xml", "word/header1.xml", "word/_rels/document.xml.rels",
                                          "word/styles.xml", "word/commentsExtended.xml", "word/media/a.png",
                                          "word/theme/theme1.xml"};
    for (const QString &nom : graines.entryList(QDir::Files, QDir::Name)) {
        QFile f(graines.filePath(nom));
        if (!f.open(QIODevice::ReadOnly))
            continue;
        QByteArray octets = f.readAll();
        if (!octets.startsWith("PK\x03\x04")) {
            ZipEcriture z(QDateTime(QDate(2024, 5, 1), QTime(10, 0)));
            const QList<QByteArray> morceaux = octets.split('\x01');
            for (qsizetype i = 0; i < morceaux.size() && i < qsizetype(std::size(parties)); ++i)
                z.ajouter(QString::fromLatin1(parties[i]), morceaux[i]);
            octets = z.terminer();
        }
        r.append({QStringLiteral("graine %1").arg(nom), octets});
    }
    return r;
}

// The .docx files of a file or folder given on the command line, taken as they are.
QList<Document> fichiers(const QString &chemin)
{
    QList<Document> r;
    QStringList liste;
    if (QFileInfo(chemin).isDir()) {
        QDirIterator it(chemin, {QStringLiteral("*.docx")}, QDir::Files, QDirIterator::Subdirectories);
        while (it.hasNext())
            liste << it.next();
        liste.sort();
    } else {
        liste << chemin;
    }
    for (const QString &c : liste) {
        QFile f(c);
        if (f.open(QIODevice::ReadOnly))
            r.append({QFileInfo(c).fileName(), f.readAll()});
    }
    return r;
}

// ---- The children ---------------------------------------------------------------------------------

struct Verdict {
    bool echec = false;
    bool refuse = false;
    QString texte;
    qint64 ouvertureMs = 0;
    qint64 picKo = 0;
};

QString secondes(qint64 ms)
{
    return QString::number(double(ms) / 1000.0, 'f', 2).replace(QLatin1Char('.'), QLatin1Char(','));
}

Verdict juger(const Document &d, QProcess &enfant, bool delaiDepasse, qint64 limiteMs)
{
    Verdict v;
    const QByteArray sortie = enfant.readAllStandardOutput();
    const QString erreurs = QString::fromUtf8(enfant.readAllStandardError()).trimmed().left(400);
    if (delaiDepasse) {
        v.echec = true;
        v.texte = QStringLiteral("ÉCHEC : toujours en cours après %1 s").arg(limiteMs / 1000);
        return v;
    }
    if (enfant.exitStatus() != QProcess::NormalExit || enfant.exitCode() != 0) {
        v.echec = true;
        v.texte = QStringLiteral("ÉCHEC : le processus s’est arrêté (%1) %2")
                      .arg(enfant.exitStatus() == QProcess::CrashExit ? QStringLiteral("plantage")
                                                                      : QStringLiteral("code %1").arg(enfant.exitCode()),
                           erreurs);
        return v;
    }
    const QJsonObject r = QJsonDocument::fromJson(sortie.trimmed().split('\n').constLast()).object();
    if (r.isEmpty()) {
        v.echec = true;
        v.texte = QStringLiteral("ÉCHEC : pas de compte rendu %1").arg(erreurs);
        return v;
    }
    v.ouvertureMs = r.value(QStringLiteral("ms_ouverture")).toInteger();
    v.picKo = r.value(QStringLiteral("ko_pic")).toInteger();
    const qint64 restant = r.value(QStringLiteral("ko_tas_apres")).toInteger() - r.value(QStringLiteral("ko_tas_avant")).toInteger();
    const bool borne = d.octets.size() < TailleBornee;
    QStringList fautes;
    if (r.contains(QStringLiteral("exception")))
        fautes << QStringLiteral("exception « %1 »").arg(r.value(QStringLiteral("exception")).toString());
    if (borne && v.ouvertureMs > d.ouvertureMaxMs)
        fautes << QStringLiteral("ouverture en %1 s").arg(secondes(v.ouvertureMs));
    if (borne && v.picKo > d.memoireMaxKo)
        fautes << QStringLiteral("%1 Mio de mémoire").arg(v.picKo / 1024);
    const qint64 pris = v.picKo - r.value(QStringLiteral("ko_avant")).toInteger();
    if (restant > std::max(RestantMinKo, pris / 20))
        fautes << QStringLiteral("%1 Mio gardés après la fermeture").arg(restant / 1024);
    if (r.contains(QStringLiteral("refus"))) {
        v.refuse = true;
        if (!fautes.isEmpty()) {
            v.echec = true;
            v.texte = QStringLiteral("ÉCHEC : refusé (%1) mais %2")
                          .arg(r.value(QStringLiteral("refus")).toString(), fautes.join(QStringLiteral(", ")));
        } else {
            v.texte = QStringLiteral("refusé : %1").arg(r.value(QStringLiteral("refus")).toString());
        }
        return v;
    }
    if (r.contains(QStringLiteral("relecture")))
        fautes << QStringLiteral("le paquet enregistré ne se relit pas (%1)").arg(r.value(QStringLiteral("relecture")).toString());
    if (r.contains(QStringLiteral("non_relisible")))
        fautes << QStringLiteral("ouvert mais jamais enregistrable");
    if (!r.contains(QStringLiteral("exception")) && r.value(QStringLiteral("octets_pdf")).toInteger() <= 0)
        fautes << QStringLiteral("pas de PDF");
    const QString bilan = QStringLiteral("%1 pages, ouverture %2 s, PDF %3 s, %4 Mio, %5 Mio gardés%6")
                              .arg(r.value(QStringLiteral("pages")).toInt())
                              .arg(secondes(v.ouvertureMs), secondes(r.value(QStringLiteral("ms_pdf")).toInteger()))
                              .arg(v.picKo / 1024)
                              .arg(restant / 1024)
                              .arg(r.contains(QStringLiteral("enregistrement_refuse"))
                                       ? QStringLiteral(", enregistrement refusé : ") + r.value(QStringLiteral("enregistrement_refuse")).toString()
                                       : QString());
    v.echec = !fautes.isEmpty();
    v.texte = v.echec ? QStringLiteral("ÉCHEC : %1 (%2)").arg(fautes.join(QStringLiteral(", ")), bilan)
                      : QStringLiteral("ouvert, %1").arg(bilan);
    return v;
}

struct Travail {
    Document document;
    std::unique_ptr<QProcess> enfant;
    QElapsedTimer depuis;
    QString fichier;
};

} // namespace

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    QStringList args = app.arguments().mid(1);
    const auto usage = [] {
        dire(stderr, QStringLiteral("usage: docx-mutants [--graine N] [--nombre N] [--jobs N] [--limite S] "
                                    "[--garder DOSSIER] [--mutant I] [--sans-hostiles] [--sans-grands] [FICHIERS…]\n"
                                    "       docx-mutants --un FICHIER.docx"));
        return 64;
    };
    if (args.value(0) == QLatin1String("--un")) {
        if (args.size() != 2)
            return usage();
        return unDocument(args[1]);
    }

    quint32 graine = 1;
    int nombre = 300, jobs = 1;
    qint64 limiteMs = 120000;
    std::optional<int> seul;
    bool hostiles = true, grands = true;
    QString garder;
    QStringList sources;
    for (qsizetype i = 0; i < args.size(); ++i) {
        const QString &a = args[i];
        const auto valeur = [&](bool &ok) -> qint64 {
            ok = i + 1 < args.size();
            return ok ? args[++i].toLongLong(&ok) : 0;
        };
        bool ok = true;
        if (a == QLatin1String("--graine"))
            graine = quint32(valeur(ok));
        else if (a == QLatin1String("--nombre"))
            nombre = int(valeur(ok));
        else if (a == QLatin1String("--jobs"))
            jobs = int(valeur(ok));
        else if (a == QLatin1String("--limite"))
            limiteMs = valeur(ok) * 1000;
        else if (a == QLatin1String("--mutant"))
            seul = int(valeur(ok));
        else if (a == QLatin1String("--sans-hostiles"))
            hostiles = false;
        else if (a == QLatin1String("--sans-grands"))
            grands = false;
        else if (a == QLatin1String("--garder") && i + 1 < args.size())
            garder = args[++i];
        else if (a.startsWith(QLatin1String("--")))
            ok = false;
        else
            sources << a;
        if (!ok || nombre < 0 || jobs < 1 || limiteMs <= 0)
            return usage();
    }
    installerPolices();

    // The packages, in a fixed order: what was given, those hostile by construction, then the
    // mutants (mutant i of the seed is always the same package).
    std::deque<Document> file;
    if (!seul) {
        for (const QString &s : sources)
            for (Document &d : fichiers(s))
                file.push_back({QStringLiteral("fichier %1").arg(d.nom), d.octets});
        if (hostiles)
            for (const Mutants::Hostile &h : Mutants::hostiles())
                if (grands || !h.grand)
                    file.push_back({QStringLiteral("hostile %1").arg(h.nom), h.octets, h.ouvertureMaxMs ? h.ouvertureMaxMs : OuvertureMaxMs,
                                    h.memoireMaxKo ? h.memoireMaxKo : MemoireMaxKo, h.limiteMs});
    }
    const QList<Document> lesBases = bases();
    for (int i = seul.value_or(0); i < (seul ? *seul + 1 : nombre) && !lesBases.isEmpty(); ++i) {
        QRandomGenerator g(graine * 1000003u + quint32(i));
        const Document &base = lesBases.at(qsizetype(g.bounded(quint32(lesBases.size()))));
        // One to three mutations, one over the other.
        QByteArray octets = base.octets;
        QStringList quoi;
        for (int k = 0, n = 1 + int(g.bounded(3)); k < n; ++k) {
            Mutants::Mutant m = Mutants::muter(octets, g);
            octets = std::move(m.octets);
            quoi << m.description;
        }
        file.push_back({QStringLiteral("mutant %1 (%2 : %3)").arg(i).arg(base.nom, quoi.join(QStringLiteral(" ; "))), octets});
    }

    QTemporaryDir dossier;
    if (!dossier.isValid()) {
        dire(stderr, QStringLiteral("Dossier temporaire impossible à créer."));
        return 1;
    }
    if (!garder.isEmpty())
        QDir().mkpath(garder);
    const qsizetype total = qsizetype(file.size());
    qsizetype numero = 0, echecs = 0, refus = 0, ouverts = 0;
    qint64 ouvertureMax = 0, picMax = 0;
    std::vector<Travail> enCours;
    while (!file.empty() || !enCours.empty()) {
        while (!file.empty() && int(enCours.size()) < jobs) {
            Travail t;
            t.document = std::move(file.front());
            file.pop_front();
            t.fichier = dossier.filePath(QStringLiteral("document-%1.docx").arg(++numero));
            QFile f(t.fichier);
            if (!f.open(QIODevice::WriteOnly) || f.write(t.document.octets) != t.document.octets.size()) {
                dire(stderr, QStringLiteral("Écriture impossible de %1").arg(t.fichier));
                return 1;
            }
            f.close();
            t.enfant = std::make_unique<QProcess>();
            t.enfant->setProgram(QCoreApplication::applicationFilePath());
            t.enfant->setArguments({QStringLiteral("--un"), t.fichier});
            // A child past its memory limit fails rather than take the machine.
            t.enfant->setChildProcessModifier([] {
                const struct rlimit limite {rlim_t(MemoireEnfantMax), rlim_t(MemoireEnfantMax)};
                ::setrlimit(RLIMIT_DATA, &limite);
            });
            t.enfant->start();
            t.depuis.start();
            enCours.push_back(std::move(t));
        }
        for (auto it = enCours.begin(); it != enCours.end();) {
            QProcess &p = *it->enfant;
            const bool fini = p.state() == QProcess::NotRunning || p.waitForFinished(0);
            const qint64 limite = std::max(limiteMs, it->document.limiteMs);
            const bool delai = !fini && it->depuis.elapsed() > limite;
            if (!fini && !delai) {
                ++it;
                continue;
            }
            if (delai) {
                p.kill();
                p.waitForFinished(10000);
            }
            const Verdict v = juger(it->document, p, delai, limite);
            echecs += v.echec;
            refus += v.refuse && !v.echec;
            ouverts += !v.refuse && !v.echec;
            ouvertureMax = std::max(ouvertureMax, v.ouvertureMs);
            picMax = std::max(picMax, v.picKo);
            dire(stdout, QStringLiteral("[%1] %2 — %3 octets : %4")
                             .arg(QFileInfo(it->fichier).completeBaseName(), it->document.nom)
                             .arg(it->document.octets.size())
                             .arg(v.texte));
            if (v.echec && !garder.isEmpty()) {
                QSaveFile copie(QDir(garder).filePath(QFileInfo(it->fichier).fileName()));
                if (copie.open(QIODevice::WriteOnly) && copie.write(it->document.octets) == it->document.octets.size())
                    copie.commit();
            }
            QFile::remove(it->fichier);
            it = enCours.erase(it);
        }
        if (!enCours.empty())
            enCours.front().enfant->waitForFinished(50);
    }
    dire(stdout, QStringLiteral("documents: %1").arg(total));
    dire(stdout, QStringLiteral("ouverts: %1").arg(ouverts));
    dire(stdout, QStringLiteral("refuses: %1").arg(refus));
    dire(stdout, QStringLiteral("echecs: %1").arg(echecs));
    dire(stdout, QStringLiteral("ouverture_max_s: %1").arg(double(ouvertureMax) / 1000.0, 0, 'f', 2));
    dire(stdout, QStringLiteral("memoire_max_mio: %1").arg(picMax / 1024));
    return echecs > 0 ? 1 : 0;
}
