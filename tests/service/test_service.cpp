// The kestrane executable, driven through its standard input and output as the app
// drives it, with a fake LibreOffice (a small script chosen through the service's
// test-only setting).
#include "AideService.h"

#include "service/PaquetDocx.h"

#include <QDeadlineTimer>
#include <QThread>
#include <QUrl>

#include <fcntl.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// A bench of its own for each run of the service, all under one temporary folder that is deleted
// with it. Only tmp is created: lo, journal and caches must not exist at first, because several
// tests take the absence of journal or caches as proof that nothing was started or written.
struct Banc {
    QTemporaryDir racine;
    QString tmp, lo, journal, caches;
    Banc()
    {
        tmp = racine.path() + QStringLiteral("/tmp");
        lo = racine.path() + QStringLiteral("/lo");
        journal = racine.path() + QStringLiteral("/journal");
        caches = racine.path() + QStringLiteral("/caches");
        QDir().mkpath(tmp);
    }
    // Points the caches folder into the bench, so that profiles are made there and not in the
    // caches of the user running the tests. A delay of 0 is the default for tests that are not
    // about the time limit.
    QProcessEnvironment env(int delaiMs = 0) const
    {
        QProcessEnvironment e = aide::environnement(tmp, lo, delaiMs);
        e.insert(QStringLiteral("XDG_CACHE_HOME"), caches);
        return e;
    }
    // Reads back the arguments noted by the fake LibreOffice, one per line. The line break after
    // the last one leaves an empty piece at the end, and only that piece is dropped, so an empty
    // argument in the middle would still be counted.
    QStringList arguments() const
    {
        const QString t = QString::fromUtf8(testsupport::readFile(journal));
        QStringList l = t.split(QLatin1Char('\n'));
        if (!l.isEmpty() && l.last().isEmpty())
            l.removeLast();
        return l;
    }
};

// One request on one connection; the answers and the exit status.
struct Echange {
    aide::Reponses reponses;
    // Stays at -1 when the service could not be started, which no check on a normal exit can take
    // for success.
    int statut = -1;
};

// Starts a service, sends one request, then reads its output to the end before asking for the exit
// status. If the service does not start, the result has no frames, so the callers' checks on the
// number of answers fail.
Echange echanger(const Banc &b, const QString &nom, const QByteArray &octets, int delaiMs = 0)
{
    aide::Connexion c;
    Echange e;
    if (!c.demarrer(b.env(delaiMs)))
        return e;
    c.envoyer(aide::demande(nom, octets));
    e.reponses = aide::decouper(c.finir(aide::AttenteGenereuseMs));
    e.statut = c.statut();
    return e;
}

// Each case plays one behaviour of LibreOffice with a line of shell and checks the answer, the
// folders left behind and, when LibreOffice was started, everything it was given. A file is
// returned only if the run ended with status 0 and left a regular file that is a Word package.
TEST(Service, ReponsesSelonLaSortieDeLibreOffice)
{
    struct Cas {
        const char *nom;
        const char *corps;
        const char *nomFichier;
        const char *erreur;  // nullptr: success
        const char *entree;  // input file name LibreOffice gets; nullptr: never started
    };
    // Only the extension of the received name survives: "../../../../tmp/x.rtf" is stored as
    // document.rtf, and "document.DOC" as document.doc. In "statut non nul" and "tue par un
    // signal" a good .docx exists, but the way the run ended rules it out. In "lien en sortie" the
    // link leads to a real .docx and is still refused.
    const Cas cas[] = {
        {"odt", "faire_docx", "document.odt", nullptr, "document.odt"},
        {"majuscules", "faire_docx", "document.DOC", nullptr, "document.doc"},
        {"casse mixte", "faire_docx", "document.Odt", nullptr, "document.odt"},
        {"pages", "faire_docx", "document.pages", nullptr, "document.pages"},
        {"rtf", "faire_docx", "document.rtf", nullptr, "document.rtf"},
        {"sans extension", "faire_docx", "document", nullptr, "document.doc"},
        {"point final", "faire_docx", "document.", nullptr, "document.doc"},
        {"chemin dans le nom", "faire_docx", "../../../../tmp/x.rtf", nullptr, "document.rtf"},
        {"extension refusee", "faire_docx", "document.exe", "echec", nullptr},
        {"docx refuse", "faire_docx", "document.docx", "echec", nullptr},
        {"extension avec chemin", "faire_docx", "document.doc/../../x", "echec", nullptr},
        {"aucune sortie", "exit 0", "document.doc", "echec", "document.doc"},
        {"sortie vide", ": > \"$SORTIE/document.docx\"", "document.doc", "echec", "document.doc"},
        {"statut non nul", "faire_docx; exit 3", "document.doc", "echec", "document.doc"},
        {"tue par un signal", "faire_docx; kill -9 $$", "document.doc", "echec", "document.doc"},
        {"pas une archive", "echo bonjour > \"$SORTIE/document.docx\"", "document.doc", "echec", "document.doc"},
        {"archive sans document.xml",
         "python3 -c \"import zipfile,sys; zipfile.ZipFile(sys.argv[1],'w').writestr('a.xml','<a/>')\" "
         "\"$SORTIE/document.docx\"",
         "document.doc", "echec", "document.doc"},
        {"lien en sortie", "faire_docx; mv \"$SORTIE/document.docx\" \"$JOURNAL.vrai.docx\"; "
                           "ln -s \"$JOURNAL.vrai.docx\" \"$SORTIE/document.docx\"",
         "document.doc", "echec", "document.doc"},
        {"dossier en sortie", "mkdir \"$SORTIE/document.docx\"", "document.doc", "echec", "document.doc"},
    };
    for (const Cas &c : cas) {
        SCOPED_TRACE(c.nom);
        Banc b;
        aide::ecrireFauxSoffice(b.lo, b.journal, QString::fromUtf8(c.corps));
        // The case's name is part of the text, so finding it in the answer shows that the .docx
        // was made from this very input.
        const QByteArray contenu = QByteArray("Bonjour ") + c.nom;
        // The input is a document of the format LibreOffice gets it as.
        const QByteArray format = c.entree ? QFileInfo(QString::fromUtf8(c.entree)).suffix().toUtf8() : QByteArray();
        const Echange e = echanger(b, QString::fromUtf8(c.nomFichier), testsupport::documentSource(format, contenu));

        // An error answer is still an answer: the status stays 0 whether the conversion succeeded
        // or not.
        EXPECT_EQ(e.statut, 0);
        ASSERT_TRUE(e.reponses.valides);
        ASSERT_EQ(e.reponses.trames.size(), 1u);
        EXPECT_TRUE(e.reponses.reste.isEmpty());
        const Trame &t = e.reponses.trames.front();
        if (c.erreur) {
            EXPECT_EQ(t.genre, Trame::Genre::Erreur);
            EXPECT_EQ(t.texte, QByteArray(c.erreur));
        } else {
            EXPECT_EQ(t.genre, Trame::Genre::Reponse);
            EXPECT_TRUE(estPaquetDocx(t.donnees));
            EXPECT_TRUE(t.donnees.contains(contenu));
        }
        // No work folder is left, whatever happened.
        EXPECT_EQ(aide::contenu(b.tmp), QStringList()) << aide::contenu(b.tmp).join(u' ').toStdString();

        // These cases stop here, since a LibreOffice that was never started has left no arguments
        // to check.
        if (!c.entree) {
            EXPECT_FALSE(QFileInfo::exists(b.journal)) << "LibreOffice started";
            continue;
        }
        // The thirteen arguments with the import filter of the input's format, the
        // private work folder and the kept profile.
        const QStringList a = b.arguments();
        // One argument for the profile, ten fixed in their order, the output folder and the input
        // file: 1 + 10 + 2 = 13. The size is asserted first because everything below reads the
        // list by index.
        ASSERT_EQ(a.size(), 13) << a.join(u'|').toStdString();
        const QString prefixe = QStringLiteral("-env:UserInstallation=");
        ASSERT_TRUE(a[0].startsWith(prefixe));
        const QUrl url(a[0].mid(prefixe.size()));
        EXPECT_TRUE(url.isLocalFile());
        EXPECT_TRUE(a[0].endsWith(QLatin1Char('/')));
        // The filter is named to LibreOffice explicitly, according to the extension. The format is
        // then the one the service has checked, not one LibreOffice would work out from the
        // content.
        const QMap<QByteArray, QString> filtres = {{"doc", QStringLiteral("MS Word 97")},
                                                   {"odt", QStringLiteral("writer8")},
                                                   {"pages", QStringLiteral("Apple Pages")},
                                                   {"rtf", QStringLiteral("Rich Text Format")}};
        EXPECT_EQ(a.mid(1, 10), (QStringList{QStringLiteral("--headless"), QStringLiteral("--invisible"),
                                             QStringLiteral("--norestore"), QStringLiteral("--nologo"),
                                             QStringLiteral("--nodefault"), QStringLiteral("--nolockcheck"),
                                             QStringLiteral("--infilter=") + filtres.value(format),
                                             QStringLiteral("--convert-to"), QStringLiteral("docx:MS Word 2007 XML"),
                                             QStringLiteral("--outdir")}));
        const QString travail = a[11];
        // The work folder sits directly in the temporary folder, and the input lies inside it
        // under its normalised name.
        EXPECT_EQ(QFileInfo(travail).path(), b.tmp);
        EXPECT_EQ(a[12], travail + QLatin1Char('/') + QString::fromUtf8(c.entree));
        const QString service = b.caches + QStringLiteral("/com.nerolith.velmora.Kestrane");
        EXPECT_EQ(url.toLocalFile(), service + QStringLiteral("/profil/"));
        // The mask leaves out Qt's bits for the current user (0x0700) and keeps those of the
        // owner, the group and the others, so the equality holds only if the owner alone has
        // rights.
        for (const QString &prive : {service, service + QStringLiteral("/profil"), service + QStringLiteral("/profil/user")})
            EXPECT_EQ(int(QFileInfo(prive).permissions() & 0x7077),
                      QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner)
                << prive.toStdString();
        EXPECT_EQ(testsupport::readFile(b.journal + QStringLiteral(".mode")).trimmed(), QByteArray("700"));
        // This is the registry as the fake LibreOffice saw it during its run; the file is read
        // again below, after the run, to show that it stays.
        EXPECT_EQ(testsupport::readFile(b.journal + QStringLiteral(".registre")), texteRegistre());
        // LibreOffice's temporary folders and working folder are inside the work folder;
        // its memory is bounded and it leaves no core file.
        const QByteArray temporaire = (travail + QStringLiteral("/tmp\n")).toUtf8();
        // The same path is expected three times, on three lines, so that no temporary variable
        // still points at the shared folder.
        EXPECT_EQ(testsupport::readFile(b.journal + QStringLiteral(".tmpdir")), temporaire + temporaire + temporaire);
        EXPECT_EQ(testsupport::readFile(b.journal + QStringLiteral(".pwd")).trimmed(), travail.toUtf8());
        // The limit is noted in units of 1024 bytes while the constant is in bytes, hence the
        // division. The 0 after it is the limit for core files.
        EXPECT_EQ(testsupport::readFile(b.journal + QStringLiteral(".limites")).trimmed(),
                  QByteArray::number(MemoireMaxLibreOffice / 1024) + " 0");
        // The profile stays, with its registry file.
        EXPECT_EQ(testsupport::readFile(service + QStringLiteral("/profil/user/registrymodifications.xcu")),
                  texteRegistre());
    }
}

// A document goes through LibreOffice's UNO bridge when the service has the Python that holds it
// and the document is not short: that Python is given the program, the "soffice" to start, the
// profile, the input, its import filter and the output, and what it writes there is the answer. A
// Python without the bridge (status 97) leaves the conversion to LibreOffice's command line; a
// .pages, or a document shorter than the bridge's size, never goes through the bridge.
TEST(Service, ConversionParLePontUno)
{
    struct Cas {
        const char *nom;
        const char *nomFichier;
        const char *python;    // what the fake Python does
        // The threshold itself belongs to the bridge. The size set for the service is the
        // document's own, which goes through the bridge, or one byte more, which makes the same
        // document too short.
        bool court;            // shorter than the bridge's size
        bool parPython;        // the Python is run
        bool parLigne;         // LibreOffice's command line is run
        const char *erreur;    // the answer's error, or none
    };
    // Status 97 alone leads to a second attempt by the command line, and the answer is then a
    // success with both programs run. Any other failure of the bridge, such as status 3 or a
    // missing output, is final: LibreOffice's command line is not tried.
    const Cas cas[] = {
        {"the bridge writes the .docx", "document.odt", "faire_docx", false, true, false, nullptr},
        {"a Python without the bridge", "document.rtf", "exit 97", false, true, true, nullptr},
        {"the bridge fails", "document.doc", "exit 3", false, true, false, "echec"},
        {"the bridge writes nothing", "document.odt", "exit 0", false, true, false, "echec"},
        {"a .pages goes by the command line", "document.pages", "faire_docx", false, false, true, nullptr},
        {"a short document goes by the command line", "document.odt", "faire_docx", true, false, true, nullptr},
    };
    // No entry for .pages: its case never reaches the checks that read this table.
    const QMap<QString, QString> filtres = {{QStringLiteral("doc"), QStringLiteral("MS Word 97")},
                                            {QStringLiteral("odt"), QStringLiteral("writer8")},
                                            {QStringLiteral("rtf"), QStringLiteral("Rich Text Format")}};
    for (const Cas &c : cas) {
        SCOPED_TRACE(c.nom);
        Banc b;
        aide::ecrireFauxSoffice(b.lo, b.journal, QStringLiteral("faire_docx"));
        // The fake Python writes its arguments (the program's text said by its first line) and
        // makes the .docx from the input as the fake LibreOffice does.
        const QString python = b.racine.path() + QStringLiteral("/python");
        const QString journalPython = b.racine.path() + QStringLiteral("/journal-python");
        // The first three arguments are the two options and the program's text, of which only the
        // second line is noted. After "shift 3" the rest are soffice, profile, input, filter and
        // output, so the input is "$3" and the output "$5". The three texts are put in by a single
        // call of arg(), so a percent sign inside one of them is not taken for a place to fill.
        testsupport::writeFile(python, QStringLiteral(R"SH(#!/bin/sh
J='%1'
printf '%s\n%s\n' "$1" "$2" > "$J"
printf '%s\n' "$3" | sed -n 2p >> "$J"
shift 3
for a in "$@"; do printf '%s\n' "$a" >> "$J"; done
ENTREE="$3"; SORTIE="$5"
%2
%3
)SH").arg(journalPython, aide::fonctionFaireDocx(QStringLiteral("$SORTIE")), QString::fromUtf8(c.python)).toUtf8());
        // The service runs this file as a program, so it needs the right to execute as well as its
        // first line.
        QFile::setPermissions(python, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
        QProcessEnvironment env = b.env();
        env.insert(QStringLiteral("KESTRANE_ESSAI_PYTHON"), python);
        const QString extension = QFileInfo(QString::fromUtf8(c.nomFichier)).suffix();
        const QByteArray contenu = QByteArray("Bonjour ") + c.nom;
        const QByteArray source = testsupport::documentSource(extension.toUtf8(), contenu);
        // For a source of 500 bytes, a short case sets the threshold to 501 and the others to 500,
        // which tests both sides of the limit with one document.
        env.insert(QStringLiteral("KESTRANE_ESSAI_TAILLE_UNO"), QString::number(c.court ? source.size() + 1 : source.size()));
        aide::Connexion connexion;
        ASSERT_TRUE(connexion.demarrer(env));
        connexion.envoyer(aide::demande(QString::fromUtf8(c.nomFichier), source));
        const aide::Reponses r = aide::decouper(connexion.finir(aide::AttenteGenereuseMs));
        ASSERT_EQ(r.trames.size(), 1u);
        if (c.erreur) {
            EXPECT_EQ(r.trames[0].genre, Trame::Genre::Erreur);
            EXPECT_EQ(r.trames[0].texte, QByteArray(c.erreur));
        } else {
            EXPECT_EQ(r.trames[0].genre, Trame::Genre::Reponse) << r.trames[0].texte.toStdString();
            EXPECT_TRUE(r.trames[0].donnees.contains(contenu));
        }
        // Each journal is created by the program it belongs to, so the existence of the two files
        // tells which route was taken, or that both were.
        EXPECT_EQ(QFileInfo::exists(b.journal), c.parLigne);
        EXPECT_EQ(QFileInfo::exists(journalPython), c.parPython);
        EXPECT_EQ(aide::contenu(b.tmp), QStringList());
        // Without a run of the Python there are no arguments to read.
        if (!c.parPython)
            continue;
        QStringList a = QString::fromUtf8(testsupport::readFile(journalPython)).split(QLatin1Char('\n'));
        if (!a.isEmpty() && a.last().isEmpty())
            a.removeLast();
        // Two options, one line of the program's text and the five arguments after it make eight
        // lines.
        ASSERT_EQ(a.size(), 8) << a.join(u'|').toStdString();
        // With -I Python runs isolated: it ignores the PYTHON variables and the user's own
        // packages, and does not look for modules in the current folder.
        EXPECT_EQ(a.mid(0, 2), (QStringList{QStringLiteral("-I"), QStringLiteral("-c")}));
        EXPECT_EQ(a[2], QStringLiteral("import os, secrets, subprocess, sys, time"));
        EXPECT_EQ(a[3], b.lo + QStringLiteral("/soffice"));
        // The profile is handed over as a file URL, as on the command line, whereas the input and
        // the output are plain paths.
        EXPECT_EQ(QUrl(a[4]).toLocalFile(), b.caches + QStringLiteral("/com.nerolith.velmora.Kestrane/profil/"));
        const QString travail = QFileInfo(a[5]).path();
        EXPECT_EQ(QFileInfo(travail).path(), b.tmp);
        EXPECT_EQ(a[5], travail + QLatin1Char('/') + QString::fromUtf8(c.nomFichier));
        EXPECT_EQ(a[6], filtres.value(extension));
        EXPECT_EQ(a[7], travail + QStringLiteral("/document.docx"));
    }
}

// The profile reaches LibreOffice as a URL, in which a bare # would start a fragment and a bare %
// an escape. Folder names holding both, a space and an accented letter show that the address is
// encoded, and that it decodes back to the same folder.
TEST(Service, ProfilDonneEnUrlEncodee)
{
    // Temporary and caches folders whose names need percent-encoding in a file URL.
    Banc b;
    const QString tmp = b.racine.path() + QStringLiteral("/dossier temporaire #1 %é");
    const QString caches = b.racine.path() + QStringLiteral("/caches #2 %é");
    QDir().mkpath(tmp);
    aide::ecrireFauxSoffice(b.lo, b.journal, QStringLiteral("faire_docx"));
    // The two variables replace those of the bench. Only the temporary folder is created
    // beforehand; making the caches folder is left to the service.
    QProcessEnvironment env = b.env();
    env.insert(QStringLiteral("TMPDIR"), tmp);
    env.insert(QStringLiteral("XDG_CACHE_HOME"), caches);
    aide::Connexion c;
    ASSERT_TRUE(c.demarrer(env));
    c.envoyer(aide::demande(QStringLiteral("document.rtf"), "{\\rtf1 texte}"));
    const aide::Reponses r = aide::decouper(c.finir(aide::AttenteGenereuseMs));
    ASSERT_EQ(r.trames.size(), 1u);
    EXPECT_EQ(r.trames[0].genre, Trame::Genre::Reponse);

    const QStringList a = b.arguments();
    ASSERT_EQ(a.size(), 13);
    const QString prefixe = QStringLiteral("-env:UserInstallation=");
    ASSERT_TRUE(a[0].startsWith(prefixe));
    const QString url = a[0].mid(prefixe.size());
    EXPECT_TRUE(url.startsWith(QStringLiteral("file:///")));
    // Character by character: the space gives %20, # gives %23, % gives %25, and é, two bytes in
    // UTF-8, gives %C3%A9.
    EXPECT_TRUE(url.contains(QStringLiteral("caches%20%232%20%25%C3%A9"))) << url.toStdString();
    EXPECT_EQ(QUrl(url).toLocalFile(), caches + QStringLiteral("/com.nerolith.velmora.Kestrane/profil/"));
    // The work folder and the input are arguments of another kind, ordinary paths, and must come
    // through with no encoding.
    EXPECT_EQ(QFileInfo(a[11]).path(), tmp);
    EXPECT_EQ(a[12], a[11] + QStringLiteral("/document.rtf"));
    EXPECT_EQ(aide::contenu(tmp), QStringList());
}

// Checks "absent" by both ways of finding LibreOffice: the folder given by the test setting, and
// the place looked at from the service's own position when that setting is not used.
TEST(Service, LibreOfficeAbsent)
{
    // Through the test setting: a folder without soffice.
    {
        // The fake LibreOffice is deliberately not written, so the folder named in the setting
        // holds no soffice.
        Banc b;
        const Echange e = echanger(b, QStringLiteral("document.doc"), testsupport::documentSource("doc", "x"));
        ASSERT_EQ(e.reponses.trames.size(), 1u);
        EXPECT_EQ(e.reponses.trames[0].genre, Trame::Genre::Erreur);
        EXPECT_EQ(e.reponses.trames[0].texte, QByteArray("absent"));
        EXPECT_EQ(e.statut, 0);
        EXPECT_FALSE(QFileInfo::exists(b.caches)) << "nothing is written before LibreOffice is found";
    }
    // Without it: a copy of kestrane in a folder that has no LibreOffice-mini.
    {
        Banc b;
        const QString copie = b.racine.path() + QStringLiteral("/seul/kestrane");
        // The folder has to exist first, because QFile::copy does not create the parents of its
        // destination.
        QDir().mkpath(QFileInfo(copie).path());
        ASSERT_TRUE(QFile::copy(aide::kestrane(), copie));
        QFile::setPermissions(copie, QFileDevice::ReadOwner | QFileDevice::ExeOwner);
        aide::Connexion c;
        ASSERT_TRUE(c.demarrer(aide::environnement(b.tmp, QString()), copie));
        c.envoyer(aide::demande(QStringLiteral("document.rtf"), "{\\rtf1 x}"));
        const aide::Reponses r = aide::decouper(c.finir(aide::AttenteGenereuseMs));
        ASSERT_EQ(r.trames.size(), 1u);
        EXPECT_EQ(r.trames[0].texte, QByteArray("absent"));
    }
}

// The failure comes from the service's own work, before LibreOffice, and its cause must reach the
// client instead of being reduced to a general error.
TEST(Service, ErreurDuSystemeRenvoyeeTelleQuelle)
{
    // A work folder that cannot be made: the system's own error text, not one of the
    // service's three.
    Banc b;
    aide::ecrireFauxSoffice(b.lo, b.journal, QStringLiteral("faire_docx"));
    QProcessEnvironment env = b.env();
    // The folder named here is never created, so no work folder can be made in it.
    env.insert(QStringLiteral("TMPDIR"), b.racine.path() + QStringLiteral("/nulle-part"));
    aide::Connexion c;
    ASSERT_TRUE(c.demarrer(env));
    c.envoyer(aide::demande(QStringLiteral("document.doc"), testsupport::documentSource("doc", "x")));
    const aide::Reponses r = aide::decouper(c.finir(aide::AttenteGenereuseMs));
    ASSERT_EQ(r.trames.size(), 1u);
    EXPECT_EQ(r.trames[0].genre, Trame::Genre::Erreur);
    EXPECT_FALSE(r.trames[0].texte.isEmpty());
    // The exact text depends on the system and its language, so the test only checks that there is
    // one and that it is none of the three fixed words.
    for (const char *propre : {"absent", "delai", "echec"})
        EXPECT_NE(r.trames[0].texte, QByteArray(propre));
    EXPECT_FALSE(QFileInfo::exists(b.journal)) << "LibreOffice started";
}

// When the time limit passes, the whole process group must go, not just the process the service
// started. An ignored signal stays ignored across exec, so the "sleep" child ignores TERM too, and
// only a kill sent to the group ends both.
TEST(Service, DelaiDepasseArreteToutLeGroupe)
{
    Banc b;
    const QString pids = b.racine.path() + QStringLiteral("/pids");
    // Ignores the polite request: only the kill after the grace period ends it; its
    // child in the same group must go too.
    aide::ecrireFauxSoffice(b.lo, b.journal,
                            QStringLiteral("trap '' TERM\nsleep 300 &\necho $! > '%1'\necho $$ >> '%1'\nwait\nwait\n")
                                .arg(pids));
    // The delay leaves the fake LibreOffice time to start and note its processes also on a
    // busy machine.
    const Echange e = echanger(b, QStringLiteral("document.doc"), testsupport::documentSource("doc", "x"), 3000);
    EXPECT_EQ(e.statut, 0);
    ASSERT_EQ(e.reponses.trames.size(), 1u);
    EXPECT_EQ(e.reponses.trames[0].genre, Trame::Genre::Erreur);
    EXPECT_EQ(e.reponses.trames[0].texte, QByteArray("delai"));
    EXPECT_EQ(aide::contenu(b.tmp), QStringList());

    // The file holds the child's number, then the shell's own. The break after the second leaves
    // an empty last piece, skipped in the loop.
    const QList<QByteArray> liste = testsupport::readFile(pids).split('\n');
    int vus = 0;
    for (const QByteArray &p : liste) {
        if (p.trimmed().isEmpty())
            continue;
        ++vus;
        EXPECT_TRUE(aide::processusFini(p.trimmed().toLongLong())) << "process " << p.toStdString() << " survived";
    }
    // Without this count, an empty file would make the loop pass without having checked a single
    // process.
    EXPECT_EQ(vus, 2);
}

// Sends three requests on one connection and has the fake LibreOffice note when each run begins
// and ends. The first is the slowest, so running them together, or answering whichever is ready
// first, would show in the trace or in the order of the answers.
TEST(Service, DeuxDemandesSurUneConnexionDansLOrdre)
{
    Banc b;
    const QString trace = b.racine.path() + QStringLiteral("/trace");
    // The fake recognises a document by a phrase in it. grep needs -a because some of the formats
    // are binary, and would otherwise report a match without printing the phrase.
    aide::ecrireFauxSoffice(b.lo, b.journal,
                            QStringLiteral("TEXTE=$(grep -a -o -E '(premier lent|second vite|troisieme vite)' \"$ENTREE\")\n"
                                           "echo \"debut $TEXTE\" >> '%1'\n"
                                           "grep -q lent \"$ENTREE\" && sleep 1\n"
                                           "faire_docx\necho \"fin $TEXTE\" >> '%1'\n")
                                .arg(trace));
    aide::Connexion c;
    ASSERT_TRUE(c.demarrer(b.env()));
    // The three frames go out in a single write, so the later requests do not wait for the answer
    // to the first.
    c.envoyer(aide::demande(QStringLiteral("document.doc"), testsupport::documentSource("doc", "premier lent")) +
              aide::demande(QStringLiteral("document.rtf"), testsupport::documentSource("rtf", "second vite")) +
              aide::demande(QStringLiteral("document.odt"), testsupport::documentSource("odt", "troisieme vite")));
    const aide::Reponses r = aide::decouper(c.finir(aide::AttenteGenereuseMs));
    EXPECT_EQ(c.statut(), 0);
    ASSERT_EQ(r.trames.size(), 3u);
    EXPECT_TRUE(r.trames[0].donnees.contains("premier lent"));
    EXPECT_TRUE(r.trames[1].donnees.contains("second vite"));
    EXPECT_TRUE(r.trames[2].donnees.contains("troisieme vite"));
    // One after another: each ends before the next starts.
    EXPECT_EQ(testsupport::readFile(trace),
              QByteArray("debut premier lent\nfin premier lent\ndebut second vite\nfin second vite\n"
                         "debut troisieme vite\nfin troisieme vite\n"));
    EXPECT_EQ(aide::contenu(b.tmp), QStringList());
}

// Two services, each with its own connection, share the same temporary and caches folders. They
// must run side by side without mixing up their documents, their work folders or their profiles.
TEST(Service, DeuxConnexionsALaFois)
{
    Banc b;
    const QString trace = b.racine.path() + QStringLiteral("/trace");
    // Each run waits (up to 60 s, room for a busy machine) until both have started: only
    // runs that truly overlap both see the other's start.
    aide::ecrireFauxSoffice(b.lo, b.journal,
                            QStringLiteral("echo debut >> '%1'\n"
                                           "i=0; while [ $(grep -c debut '%1') -lt 2 ] && [ $i -lt 600 ]; do sleep 0.1; i=$((i+1)); done\n"
                                           "faire_docx\necho fin >> '%1'\n")
                                .arg(trace));
    aide::Connexion un, deux;
    ASSERT_TRUE(un.demarrer(b.env()));
    ASSERT_TRUE(deux.demarrer(b.env()));
    // Both requests are sent before either answer is awaited. Waiting for the first answer first
    // would leave its run alone, looking for a second start that could not come.
    un.envoyer(aide::demande(QStringLiteral("document.doc"), testsupport::documentSource("doc", "connexion un")));
    deux.envoyer(aide::demande(QStringLiteral("document.doc"), testsupport::documentSource("doc", "connexion deux")));
    const aide::Reponses r1 = aide::decouper(un.finir(aide::AttenteGenereuseMs));
    const aide::Reponses r2 = aide::decouper(deux.finir(aide::AttenteGenereuseMs));
    ASSERT_EQ(r1.trames.size(), 1u);
    ASSERT_EQ(r2.trames.size(), 1u);
    EXPECT_TRUE(r1.trames[0].donnees.contains("connexion un"));
    EXPECT_TRUE(r2.trames[0].donnees.contains("connexion deux"));
    // Runs made one after the other would give debut, fin, debut, fin, since the first would give
    // up after 600 waits of 0.1 s and end before the second began.
    EXPECT_EQ(testsupport::readFile(trace), QByteArray("debut\ndebut\nfin\nfin\n"));
    EXPECT_EQ(aide::contenu(b.tmp), QStringList());
    // Never one profile for two LibreOffice at once: each run had a kept profile of its own.
    const QString service = b.caches + QStringLiteral("/com.nerolith.velmora.Kestrane/");
    QStringList profils = QString::fromUtf8(testsupport::readFile(b.journal + QStringLiteral(".profils"))).split(u'\n', Qt::SkipEmptyParts);
    // The two runs may take their profiles in either order, so the list is sorted. "profil-2/"
    // comes before "profil/" because the hyphen sorts before the slash.
    profils.sort();
    EXPECT_EQ(profils, (QStringList{service + QStringLiteral("profil-2/"), service + QStringLiteral("profil/")}));
}

// Counts how often LibreOffice has to build its profile over six conversions. The expected count
// goes 1, 1, 2, 2: one profile for the first three runs, still that one for the run that fails, a
// new one after the failure, and that one again for the last.
TEST(Service, LeProfilGardeSertAuxConversionsSuivantes)
{
    Banc b;
    // LibreOffice fails on a document that says so, and converts the others.
    aide::ecrireFauxSoffice(b.lo, b.journal,
                            QStringLiteral("grep -q panne \"$ENTREE\" && exit 3\nfaire_docx\n"));
    const QString profil = b.caches + QStringLiteral("/com.nerolith.velmora.Kestrane/profil/");
    const QString registre = profil + QStringLiteral("user/registrymodifications.xcu");
    // One line is noted for each profile the fake had to fill in, so the number of line breaks is
    // the number of creations.
    const auto creations = [&] { return testsupport::readFile(b.journal + QStringLiteral(".creations")).count('\n'); };
    const auto convertir = [&](aide::Connexion &c, const QByteArray &texte) {
        c.envoyer(aide::demande(QStringLiteral("document.rtf"), "{\\rtf1 " + texte + "}"));
    };

    // Two conversions on one connection, then one on another: LibreOffice made its profile once.
    {
        aide::Connexion c;
        ASSERT_TRUE(c.demarrer(b.env()));
        convertir(c, "un");
        convertir(c, "deux");
        const aide::Reponses r = aide::decouper(c.finir(aide::AttenteGenereuseMs));
        ASSERT_EQ(r.trames.size(), 2u);
        for (const Trame &t : r.trames)
            EXPECT_EQ(t.genre, Trame::Genre::Reponse);
    }
    // Whatever was written into its registry meanwhile (macros switched on) goes before the next run.
    const QByteArray autre = QByteArray(texteRegistre()).replace("<value>true</value>", "<value>false</value>");
    ASSERT_TRUE(testsupport::writeFile(registre, autre));
    EXPECT_EQ(echanger(b, QStringLiteral("document.rtf"), "{\\rtf1 trois}").reponses.trames.at(0).genre,
              Trame::Genre::Reponse);
    EXPECT_EQ(creations(), 1);
    EXPECT_EQ(testsupport::readFile(b.journal + QStringLiteral(".registre")), texteRegistre());
    // Three lines with the same path: two runs in one service and one in another all used the
    // first profile.
    EXPECT_EQ(testsupport::readFile(b.journal + QStringLiteral(".profils")),
              (profil + QLatin1Char('\n')).repeated(3).toUtf8());

    // A run that failed may have left its profile half made: the next one starts from a new one.
    EXPECT_EQ(echanger(b, QStringLiteral("document.rtf"), "{\\rtf1 panne}").reponses.trames.at(0).texte,
              QByteArray("echec"));
    // The failing run did not create anything: it was given the good profile. It is the next run
    // that pays for the failure.
    EXPECT_EQ(creations(), 1);
    EXPECT_EQ(echanger(b, QStringLiteral("document.rtf"), "{\\rtf1 quatre}").reponses.trames.at(0).genre,
              Trame::Genre::Reponse);
    EXPECT_EQ(creations(), 2);
    EXPECT_EQ(echanger(b, QStringLiteral("document.rtf"), "{\\rtf1 cinq}").reponses.trames.at(0).genre,
              Trame::Genre::Reponse);
    EXPECT_EQ(creations(), 2);
    EXPECT_EQ(aide::contenu(b.tmp), QStringList());
}

// "cat" reads the fake's standard input to its end. Had it inherited the service's, it could
// swallow the second request or wait for ever; and the words it echoes, if they reached the
// service's output, would break the frames.
TEST(Service, LibreOfficeHorsDuCanal)
{
    // LibreOffice reads nothing of the requests and writes nothing into the answers.
    Banc b;
    aide::ecrireFauxSoffice(b.lo, b.journal,
                            QStringLiteral("cat >> \"$JOURNAL.entree\"\necho bruit\necho bruit >&2\nfaire_docx"));
    aide::Connexion c;
    ASSERT_TRUE(c.demarrer(b.env()));
    // Two requests sent at once, so that the second may already be waiting in the channel while
    // the first LibreOffice runs.
    c.envoyer(aide::demande(QStringLiteral("document.doc"), testsupport::documentSource("doc", "un")) + aide::demande(QStringLiteral("document.doc"), testsupport::documentSource("doc", "deux")));
    const aide::Reponses r = aide::decouper(c.finir(aide::AttenteGenereuseMs));
    EXPECT_TRUE(r.valides);
    ASSERT_EQ(r.trames.size(), 2u);
    EXPECT_TRUE(r.trames[0].donnees.contains("un"));
    EXPECT_TRUE(r.trames[1].donnees.contains("deux"));
    EXPECT_TRUE(r.reste.isEmpty());
    // The file must exist and be empty: its existence shows that "cat" did run, and its emptiness
    // that there was nothing for it to read.
    EXPECT_TRUE(QFileInfo::exists(b.journal + QStringLiteral(".entree")));
    EXPECT_TRUE(testsupport::readFile(b.journal + QStringLiteral(".entree")).isEmpty()) << testsupport::readFile(b.journal + QStringLiteral(".entree")).toStdString();
}

// A frame that cannot be accepted ends the connection with status 2 and no answer of its own,
// since after it nothing tells where the next frame would begin. Good requests received before it
// are still converted and answered.
TEST(Service, TramesRefusees)
{
    Banc b;
    aide::ecrireFauxSoffice(b.lo, b.journal, QStringLiteral("faire_docx"));
    const QByteArray bonne = aide::demande(QStringLiteral("document.doc"), testsupport::documentSource("doc", "bonne demande"));
    // Keeps the header alone and sets its last four bytes, the data length, to 0xffffffff. The
    // rest stays correct, so the refusal can only come from that length.
    QByteArray enorme = bonne.left(16);
    enorme[12] = enorme[13] = enorme[14] = enorme[15] = char(0xff);
    struct Cas {
        const char *nom;
        QByteArray octets;
        int reponses; // answers expected before the connection ends
    };
    // The answer sent to the service is a valid frame of the wrong kind. It carries two bytes
    // because an empty answer is not encoded at all and would send nothing. In "bonne puis
    // refusee" the second header is complete, 5 + 11 = 16 bytes, but has version 9.
    const Cas cas[] = {
        {"magie", QByteArray("XXXX") + bonne.mid(4), 0},
        {"tronquee", bonne.left(bonne.size() - 3), 0},
        {"longueur enorme", enorme, 0},
        {"reponse envoyee au service", Trame{Trame::Genre::Reponse, {}, QByteArray("PK")}.encoder(), 0},
        {"bonne puis refusee", bonne + QByteArray("KSTR\x09", 5) + QByteArray(11, '\0'), 1},
        {"bonne puis tronquee", bonne + bonne.left(20), 1},
    };
    for (const Cas &c : cas) {
        SCOPED_TRACE(c.nom);
        aide::Connexion k;
        ASSERT_TRUE(k.demarrer(b.env()));
        k.envoyer(c.octets);
        // The input is closed after the octets, which is what turns an unfinished frame into a
        // truncated one instead of one still on its way.
        const aide::Reponses r = aide::decouper(k.finir(aide::AttenteGenereuseMs));
        EXPECT_EQ(k.statut(), 2);
        ASSERT_EQ(int(r.trames.size()), c.reponses);
        for (const Trame &t : r.trames)
            EXPECT_TRUE(t.donnees.contains("bonne demande"));
        EXPECT_TRUE(r.reste.isEmpty());
    }
    // No request at all: a clean end.
    aide::Connexion vide;
    ASSERT_TRUE(vide.demarrer(b.env()));
    EXPECT_TRUE(vide.finir(aide::AttenteGenereuseMs).isEmpty());
    EXPECT_EQ(vide.statut(), 0);
}

// Ends the service in the middle of a conversion with SIGTERM, which it has to handle: stop
// LibreOffice and its child, remove the work folder, then leave without writing an answer.
TEST(Service, SignalDeFinArreteLibreOffice)
{
    Banc b;
    const QString pids = b.racine.path() + QStringLiteral("/pids");
    aide::ecrireFauxSoffice(b.lo, b.journal,
                            QStringLiteral("sleep 300 &\necho $! > '%1'\necho $$ >> '%1'\nwait\n").arg(pids));
    aide::Connexion c;
    ASSERT_TRUE(c.demarrer(b.env()));
    c.envoyer(aide::demande(QStringLiteral("document.doc"), testsupport::documentSource("doc", "x")));
    // Wait until the fake LibreOffice runs (a generous limit), then end the service.
    QDeadlineTimer limite(60000);
    // Both numbers must be in the file before the signal is sent. Ending the service earlier could
    // leave fewer processes noted, and the check on survivors would then miss one.
    while (!limite.hasExpired() && testsupport::readFile(pids).count('\n') < 2)
        QThread::msleep(20);
    ASSERT_EQ(testsupport::readFile(pids).count('\n'), 2);
    c.processus.terminate();
    ASSERT_TRUE(c.processus.waitForFinished(10000));
    // The usual way to report an end by signal through a normal exit: SIGTERM is 15, so the code
    // is 143.
    EXPECT_EQ(c.processus.exitCode(), 128 + SIGTERM);
    EXPECT_TRUE(c.processus.readAllStandardOutput().isEmpty());
    for (const QByteArray &p : testsupport::readFile(pids).split('\n'))
        if (!p.trimmed().isEmpty())
            EXPECT_TRUE(aide::processusFini(p.trimmed().toLongLong())) << p.toStdString();
    EXPECT_EQ(aide::contenu(b.tmp), QStringList());
}

} // namespace

namespace {

// Compares the content with the format its extension announces. The service must refuse any
// mismatch by itself, before LibreOffice opens the file, and even before the caches folder is
// created.
TEST(Service, OctetsQuiNeSontPasLeFormatAnnonce)
{
    // Computed from the index, so the bytes look irregular but are the same on every run: the
    // first two are 0x00 and 0xEF. The assertion below makes sure that they do not begin like one
    // of the accepted formats.
    QByteArray hasard(4096, '\0');
    for (qsizetype i = 0; i < hasard.size(); ++i)
        hasard[i] = char((i * 7919 + (i >> 3) * 104729) & 0xff);
    ASSERT_FALSE(hasard.startsWith("{\\rtf") || hasard.startsWith("PK") || hasard.startsWith("\xD0\xCF"));
    const QByteArray odt = testsupport::documentSource("odt", "<x/>");
    const QByteArray rtf = testsupport::documentSource("rtf", "texte");
    struct Cas {
        const char *nom;
        const char *nomFichier;
        QByteArray octets;
    };
    // A valid document under another accepted extension is refused too, as with the RTF named
    // .doc. A right beginning is not enough either: the OLE2 signature alone, a ZIP signature
    // followed by noise and an .odt without its last 10 bytes all fail. For an .odt, the mimetype
    // must be there and be that of a text, not of a spreadsheet.
    const Cas cas[] = {
        {"hasard en doc", "document.doc", hasard},
        {"hasard en odt", "document.odt", hasard},
        {"hasard en rtf", "document.rtf", hasard},
        {"hasard en pages", "document.pages", hasard},
        {"hasard sans extension", "document", hasard},
        {"vide en doc", "document.doc", {}},
        {"vide en odt", "document.odt", {}},
        {"vide en rtf", "document.rtf", {}},
        {"vide en pages", "document.pages", {}},
        {"signature OLE2 seule", "document.doc", testsupport::enteteOle2().left(8)},
        {"rtf nomme doc", "document.doc", rtf},
        {"odt nomme rtf", "document.rtf", odt},
        {"rtf sans accolade", "document.rtf", QByteArray("\\rtf1 texte}")},
        {"zip sans mimetype", "document.odt", testsupport::zipStocke({{"content.xml", "<x/>"}})},
        {"classeur OpenDocument", "document.odt",
         testsupport::zipStocke({{"mimetype", "application/vnd.oasis.opendocument.spreadsheet"}, {"content.xml", "<x/>"}})},
        {"mimetype compresse", "document.odt",
         testsupport::zipStocke({{"mimetype", "application/vnd.oasis.opendocument.text"}}, 8)},
        {"odt tronque", "document.odt", odt.left(odt.size() - 10)},
        {"zip vide en pages", "document.pages", testsupport::zipStocke({})},
        {"debut de zip en pages", "document.pages", QByteArray("PK\x03\x04", 4) + hasard},
    };
    for (const Cas &c : cas) {
        SCOPED_TRACE(c.nom);
        Banc b;
        aide::ecrireFauxSoffice(b.lo, b.journal, QStringLiteral("faire_docx"));
        const Echange e = echanger(b, QString::fromUtf8(c.nomFichier), c.octets);
        EXPECT_EQ(e.statut, 0);
        ASSERT_EQ(e.reponses.trames.size(), 1u);
        EXPECT_EQ(e.reponses.trames[0].genre, Trame::Genre::Erreur);
        EXPECT_EQ(e.reponses.trames[0].texte, QByteArray("echec"));
        // Refused before anything is written or started.
        EXPECT_FALSE(QFileInfo::exists(b.journal)) << "LibreOffice started";
        // The caches folder is made along with the profile, so its absence places the refusal
        // before that step.
        EXPECT_FALSE(QFileInfo::exists(b.caches));
        EXPECT_EQ(aide::contenu(b.tmp), QStringList());
    }
}

// Waits, within a generous limit, until `fichier` holds `lignes` lines.
bool attendreLignes(const QString &fichier, int lignes)
{
    QDeadlineTimer limite(60000);
    // Counts line breaks, so a line still being written does not count. The content is looked at
    // before the limit, so a file that is ready at the last moment is still accepted.
    while (testsupport::readFile(fichier).count('\n') < lignes) {
        if (limite.hasExpired())
            return false;
        QThread::msleep(20);
    }
    return true;
}

// Plays the two abrupt ends, the time limit and SIGTERM, with a LibreOffice that has already put
// copies of the document in its temporary folders. They can only disappear if those folders lie
// inside the work folder, which the service removes.
TEST(Service, TemporairesDeLibreOfficeDansLeDossierDeTravail)
{
    // LibreOffice keeps its own temporary folder, with a copy of the document, in
    // $TMPDIR; whatever ends the run, nothing of it is left in the shared one.
    enum class Fin { Delai, Signal };
    for (const Fin fin : {Fin::Delai, Fin::Signal}) {
        SCOPED_TRACE(fin == Fin::Delai ? "delai" : "SIGTERM");
        Banc b;
        const QString pids = b.racine.path() + QStringLiteral("/pids");
        // The copies go through the three variables TMPDIR, TMP and TEMP, so one of them still set
        // to the shared folder would leave a file there and fail the final listing.
        aide::ecrireFauxSoffice(b.lo, b.journal,
                                QStringLiteral("mkdir \"$TMPDIR/lu1234abcd.tmp\"\n"
                                               "cp \"$ENTREE\" \"$TMPDIR/lu1234abcd.tmp/copie\"\n"
                                               "cp \"$ENTREE\" \"$TMP/autre\"; cp \"$ENTREE\" \"$TEMP/encore\"\n"
                                               "sleep 300 &\necho $! > '%1'\necho $$ >> '%1'\nwait\n")
                                    .arg(pids));
        aide::Connexion c;
        // The limit of 3 s is set for the first case only; in the second the run must still be
        // going when the signal is sent.
        ASSERT_TRUE(c.demarrer(b.env(fin == Fin::Delai ? 3000 : 0)));
        c.envoyer(aide::demande(QStringLiteral("document.rtf"), "{\\rtf1 secret}"));
        if (fin == Fin::Delai) {
            const aide::Reponses r = aide::decouper(c.finir(aide::AttenteGenereuseMs));
            EXPECT_EQ(c.statut(), 0);
            ASSERT_EQ(r.trames.size(), 1u);
            EXPECT_EQ(r.trames[0].texte, QByteArray("delai"));
        } else {
            ASSERT_TRUE(attendreLignes(pids, 2));
            c.processus.terminate();
            ASSERT_TRUE(c.processus.waitForFinished(60000));
            EXPECT_EQ(c.processus.exitCode(), 128 + SIGTERM);
        }
        // Without this check, a fake that never started would leave nothing behind either, and the
        // test would pass for no reason.
        ASSERT_EQ(testsupport::readFile(pids).count('\n'), 2) << "the fake LibreOffice did not run";
        const QList<QByteArray> temporaires = testsupport::readFile(b.journal + QStringLiteral(".tmpdir")).split('\n');
        ASSERT_GE(temporaires.size(), 3);
        // Argument 11 is the output folder, which is also the work folder. The slash added below
        // keeps a neighbouring folder whose name merely begins the same way from being accepted.
        const QByteArray travail = QFile::encodeName(b.arguments().value(11));
        for (int i = 0; i < 3; ++i)
            EXPECT_TRUE(temporaires[i].startsWith(travail + '/')) << temporaires[i].toStdString();
        EXPECT_EQ(aide::contenu(b.tmp), QStringList());
        for (const QByteArray &p : testsupport::readFile(pids).split('\n'))
            if (!p.trimmed().isEmpty())
                EXPECT_TRUE(aide::processusFini(p.trimmed().toLongLong())) << p.toStdString();
    }
}

// SIGKILL leaves the service no chance to clean up. Its LibreOffice must die all the same, and its
// work folder is removed by a later start of the service, which has to tell the folder of a dead
// service from that of one still working.
TEST(Service, ServiceTueLibreOfficeSuitEtLeDossierPartAuDemarrageSuivant)
{
    Banc b;
    const QString pids = b.racine.path() + QStringLiteral("/pids");
    // Both lines are appended, as two services write to the same file. The first waits for its two
    // lines before the second starts, so indexes 0 and 1 belong to the service that is killed, and
    // 2 and 3 to the one that lives.
    aide::ecrireFauxSoffice(b.lo, b.journal,
                            QStringLiteral("trap '' TERM HUP\nsleep 300 &\necho $! >> '%1'\necho $$ >> '%1'\nwait\n").arg(pids));
    // Not work folders of the service: left alone.
    QDir().mkpath(b.tmp + QStringLiteral("/kestrane-documents"));
    testsupport::writeFile(b.tmp + QStringLiteral("/kestrane-documents/a-garder"), "x");
    testsupport::writeFile(b.tmp + QStringLiteral("/kestrane-XXXXXY"), "fichier");
    // Listed before any service runs: two entries with names close to those of work folders, one a
    // folder and the other a plain file. Every later count starts from this list.
    const QStringList autres = aide::contenu(b.tmp);

    // Starts a service and closes its input at once. With no request it converts nothing, so
    // whatever changes in the temporary folder comes from its start alone.
    auto demarrerSansDemande = [&] {
        aide::Connexion k;
        ASSERT_TRUE(k.demarrer(b.env()));
        k.finir(aide::AttenteGenereuseMs);
        EXPECT_EQ(k.statut(), 0);
    };

    // Two services at work: one is killed, the other goes on.
    aide::Connexion tue, vivant;
    ASSERT_TRUE(tue.demarrer(b.env()));
    tue.envoyer(aide::demande(QStringLiteral("document.rtf"), "{\\rtf1 un}"));
    ASSERT_TRUE(attendreLignes(pids, 2));
    ASSERT_TRUE(vivant.demarrer(b.env()));
    vivant.envoyer(aide::demande(QStringLiteral("document.rtf"), "{\\rtf1 deux}"));
    ASSERT_TRUE(attendreLignes(pids, 4));
    const QList<QByteArray> liste = testsupport::readFile(pids).split('\n');
    const QStringList dossiers = aide::contenu(b.tmp);
    // Two more entries, one per service: starting the second did not remove the folder of the
    // first, which was still at work.
    ASSERT_EQ(dossiers.size(), autres.size() + 2);

    tue.processus.kill();
    ASSERT_TRUE(tue.processus.waitForFinished(60000));
    // The killed service's LibreOffice, which ignores the polite signals, dies with it.
    for (int i = 0; i < 2; ++i)
        EXPECT_TRUE(aide::processusFini(liste[i].trimmed().toLongLong())) << liste[i].toStdString();

    // A new start removes the dead service's folder once its group is gone, never the
    // live service's, whose LibreOffice still runs.
    QDeadlineTimer limite(60000);
    // Tried again until only one extra folder is left, because the killed group may take a moment
    // to disappear and its folder is kept until then. The loop stops at the limit, and the exact
    // count is checked after it.
    do {
        demarrerSansDemande();
    } while (aide::contenu(b.tmp).size() > autres.size() + 1 && !limite.hasExpired());
    EXPECT_EQ(aide::contenu(b.tmp).size(), autres.size() + 1);
    for (int i = 2; i < 4; ++i)
        EXPECT_TRUE(aide::processusVivant(liste[i].trimmed().toLongLong()));

    // The remaining service is ended in the ordinary way and removes its own folder, so the
    // listing returns to what it was before the test.
    vivant.processus.terminate();
    ASSERT_TRUE(vivant.processus.waitForFinished(60000));
    EXPECT_EQ(vivant.processus.exitCode(), 128 + SIGTERM);
    for (int i = 2; i < 4; ++i)
        EXPECT_TRUE(aide::processusFini(liste[i].trimmed().toLongLong())) << liste[i].toStdString();
    EXPECT_EQ(aide::contenu(b.tmp), autres);
    EXPECT_EQ(testsupport::readFile(b.tmp + QStringLiteral("/kestrane-documents/a-garder")), QByteArray("x"));
}

// Blocks the service in the middle of writing its answer, then asks it to end. A service that
// looked at signals only between two writes would stay stuck, since the pipe never empties.
TEST(Service, SignalDeFinPendantUneReponseQuePersonneNeLit)
{
    // The answer, far larger than a pipe holds, is written to a reader that reads
    // nothing; SIGTERM still ends the service. LibreOffice only copies a prepared
    // .docx of 4 MB, so that the answer's size never depends on the conversion.
    Banc b;
    const QString pret = b.racine.path() + QStringLiteral("/pret.docx");
    testsupport::writeFile(pret, testsupport::zipStocke({{"[Content_Types].xml", "<Types/>"},
                                                         {"word/document.xml", QByteArray(4 << 20, 'x')}}));
    aide::ecrireFauxSoffice(b.lo, b.journal, QStringLiteral("cp '%1' \"$SORTIE/document.docx\"\n").arg(pret));
    // Its standard output is a pipe that the test holds open and never reads.
    aide::Connexion c;
    const int lecture = c.demarrerSortieTenue(b.env());
    ASSERT_GE(lecture, 0);
    c.envoyer(aide::demande(QStringLiteral("document.rtf"), "{\\rtf1 un}"));
    // Closing the input shows that there will be no other request; the service still has its
    // answer to write, and must not take this for the client's departure.
    c.processus.closeWriteChannel();

    // The answer is being written once the pipe is full while the service lives
    // (QProcess's own state is not updated without an event loop).
    const int capacite = ::fcntl(lecture, F_GETPIPE_SZ);
    ASSERT_GT(capacite, 0);
    int enAttente = 0;
    QDeadlineTimer limite(60000);
    // Also stops if the service has died, so that a failure is reported at once and not after the
    // full minute.
    while (aide::processusVivant(c.processus.processId()) && !limite.hasExpired()) {
        ASSERT_EQ(::ioctl(lecture, FIONREAD, &enAttente), 0);
        if (enAttente >= capacite)
            break;
        QThread::msleep(20);
    }
    if (enAttente < capacite) {
        ::fcntl(lecture, F_SETFL, O_NONBLOCK);
        // Only for the failure message: what the service did write is taken out and shown. The
        // descriptor no longer blocks at this point, so an empty pipe gives -1, turned into a size
        // of 0, instead of a wait without end.
        QByteArray lu(capacite, '\0');
        const ssize_t n = ::read(lecture, lu.data(), size_t(lu.size()));
        lu.resize(qMax<ssize_t>(n, 0));
        FAIL() << "the service is not blocked on its answer; it wrote " << lu.size()
               << " bytes: " << lu.left(300).toStdString();
    }
    EXPECT_EQ(aide::contenu(b.tmp), QStringList()) << "the work folder goes before the answer";

    c.processus.terminate();
    EXPECT_TRUE(c.processus.waitForFinished(60000)) << "the service waits for its unread answer";
    EXPECT_EQ(c.processus.exitCode(), 128 + SIGTERM);
    // Reached with the service still running only when the check above has failed. That check does
    // not stop the test, so the process is killed here instead of outliving it.
    if (c.processus.state() != QProcess::NotRunning) {
        c.processus.kill();
        c.processus.waitForFinished(5000);
    }
    ::close(lecture);
    EXPECT_EQ(aide::contenu(b.tmp), QStringList());
}

} // namespace

namespace {

// Here the client's departure is seen on the output side: the reading end of the pipe closes while
// there is nothing to write yet. Waiting for a write to fail would mean finishing a conversion
// that nobody will read, and this fake LibreOffice sleeps for 300 s.
TEST(Service, ClientPartiArreteLeServiceEtLibreOffice)
{
    // The app sends its request, closes its side, then dies (killed outright) while
    // LibreOffice still works: nobody reads the answer any more. The service ends at once
    // and its LibreOffice with it, even one that ignores the polite signals, and its work
    // folder goes.
    Banc b;
    const QString pids = b.racine.path() + QStringLiteral("/pids");
    aide::ecrireFauxSoffice(b.lo, b.journal,
                            QStringLiteral("trap '' TERM HUP\nsleep 300 &\necho $! >> '%1'\necho $$ >> '%1'\nwait\n").arg(pids));
    // Standard output is a pipe whose reading end only the test holds: the app's.
    aide::Connexion c;
    // The reading end is a plain descriptor held by the test and not by QProcess, so the test
    // decides the moment at which the client disappears.
    const int lecture = c.demarrerSortieTenue(b.env());
    ASSERT_GE(lecture, 0);
    c.envoyer(aide::demande(QStringLiteral("document.rtf"), "{\\rtf1 un}"));
    // The input is closed first, and the service must go on: the two checks that follow find
    // LibreOffice running and one work folder, so a closed input is not what ends it.
    c.processus.closeWriteChannel();
    QDeadlineTimer limite(60000);
    while (!limite.hasExpired() && testsupport::readFile(pids).count('\n') < 2)
        QThread::msleep(20);
    ASSERT_EQ(testsupport::readFile(pids).count('\n'), 2) << "the fake LibreOffice did not run";
    ASSERT_EQ(aide::contenu(b.tmp).size(), 1);

    ::close(lecture);
    EXPECT_TRUE(c.processus.waitForFinished(60000)) << "the service goes on for a client that is gone";
    // The status follows the same rule as for SIGTERM: SIGPIPE is 13, so 141 is expected. It tells
    // this end from an ordinary one with status 0.
    EXPECT_EQ(c.statut(), 128 + SIGPIPE);
    for (const QByteArray &p : testsupport::readFile(pids).split('\n'))
        if (!p.trimmed().isEmpty())
            EXPECT_TRUE(aide::processusFini(p.trimmed().toLongLong())) << p.toStdString();
    EXPECT_EQ(aide::contenu(b.tmp), QStringList());
    // If the service outlived the wait above, it is killed here so that the test leaves no process
    // behind.
    if (c.processus.state() != QProcess::NotRunning) {
        c.processus.kill();
        c.processus.waitForFinished(5000);
    }
}

} // namespace
