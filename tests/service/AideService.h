#pragma once
// Helpers of the conversion service's tests: a private folder per test with a fake
// LibreOffice, and a connection to a real `kestrane` process.
#include "service/ConversionLibreOffice.h"
#include "service/trame/Trame.h"

#include "common/DocumentsSource.h"
#include "common/TestSupport.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QProcessEnvironment>
#include <QTemporaryDir>
#include <QThread>

#include <gtest/gtest.h>

#include <csignal>

#include <fcntl.h>
#include <unistd.h>
#include <optional>
#include <vector>

namespace aide {

inline QString kestrane() { return QStringLiteral(VELMORA_BIN_DIR "/kestrane"); }

// A fake "soffice" for the service: a shell script whose first lines write its
// arguments (one a line) to `journal`, its work folder's mode to `journal.mode`,
// the registry file of the profile it was given to `journal.registre`, its
// temporary folders (TMPDIR, TMP, TEMP, one a line) to `journal.tmpdir`, its limits
// on data and core size (`ulimit -d`, `ulimit -c`) to `journal.limites` and its
// working folder to `journal.pwd`, and appends its profile folder to `journal.profils`;
// like LibreOffice on a new profile, it makes a file of its own in the profile's user
// folder when it is not there, and then appends a line to `journal.creations`; then
// `corps`. In `corps`: $SORTIE is the --outdir folder, $ENTREE the input file (the last
// argument), $PROFIL the profile folder (with its final slash; as the URL gives it, so
// only a folder whose name needs no percent-encoding is found), and `faire_docx` writes
// a valid .docx holding the input's text.
// A shell function `faire_docx` for a fake program: it writes to `sortie` (a shell word) a
// valid .docx holding the text of the file $ENTREE names.
inline QString fonctionFaireDocx(const QString &sortie)
{
    return QStringLiteral(R"SH(faire_docx() {
  python3 - "%1" "$ENTREE" <<'PY'
import sys, zipfile
texte = open(sys.argv[2], 'rb').read().decode('utf-8', 'replace')
with zipfile.ZipFile(sys.argv[1], 'w') as z:
    z.writestr('[Content_Types].xml', '<Types/>')
    z.writestr('word/document.xml', '<w:document><w:t>%s</w:t></w:document>' % texte)
PY
})SH").arg(sortie);
}

inline QString ecrireFauxSoffice(const QString &dossier, const QString &journal, const QString &corps)
{
    QDir().mkpath(dossier);
    const QString chemin = dossier + QStringLiteral("/soffice");
    const QString script = QStringLiteral(R"SH(#!/bin/sh
JOURNAL='%1'
SORTIE=; ENTREE=; PRECEDENT=
for a in "$@"; do
  printf '%s\n' "$a" >> "$JOURNAL"
  [ "$PRECEDENT" = --outdir ] && SORTIE="$a"
  PRECEDENT="$a"; ENTREE="$a"
done
stat -c %a "$SORTIE" > "$JOURNAL.mode"
printf '%s\n' "$TMPDIR" "$TMP" "$TEMP" > "$JOURNAL.tmpdir"
printf '%s %s\n' "$(ulimit -d)" "$(ulimit -c)" > "$JOURNAL.limites"
pwd > "$JOURNAL.pwd"
PROFIL=$(printf '%s' "$1" | sed -e 's|^-env:UserInstallation=file://||')
cp "${PROFIL}user/registrymodifications.xcu" "$JOURNAL.registre" 2>/dev/null
printf '%s\n' "$PROFIL" >> "$JOURNAL.profils"
if [ ! -e "${PROFIL}user/fait-par-libreoffice" ]; then
  touch "${PROFIL}user/fait-par-libreoffice" 2>/dev/null
  echo creation >> "$JOURNAL.creations"
fi
%2
%3
)SH").arg(journal, fonctionFaireDocx(QStringLiteral("$SORTIE/document.docx")), corps);
    testsupport::writeFile(chemin, script.toUtf8());
    QFile::setPermissions(chemin, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    return chemin;
}

// Every frame of an answer stream, in order; `reste` is what followed the last whole frame.
struct Reponses {
    std::vector<Trame> trames;
    QByteArray reste;
    bool valides = true;
};

inline Reponses decouper(const QByteArray &flux)
{
    Reponses r;
    qsizetype pos = 0;
    while (flux.size() - pos >= Trame::TailleEntete) {
        const auto e = Trame::decoderEntete(QByteArrayView(flux.constData() + pos, Trame::TailleEntete));
        if (!e) {
            r.valides = false;
            break;
        }
        const qsizetype total = Trame::TailleEntete + e->tailleTexte + e->tailleDonnees;
        if (flux.size() - pos < total)
            break;
        Trame t;
        t.genre = e->genre;
        t.texte = flux.mid(pos + Trame::TailleEntete, e->tailleTexte);
        t.donnees = flux.mid(pos + Trame::TailleEntete + e->tailleTexte, e->tailleDonnees);
        r.trames.push_back(t);
        pos += total;
    }
    r.reste = flux.mid(pos);
    return r;
}

inline QByteArray demande(const QString &nom, const QByteArray &octets)
{
    Trame t;
    t.genre = Trame::Genre::Demande;
    t.texte = nom.toUtf8();
    t.donnees = octets;
    return t.encoder();
}

// One connection to a kestrane process.
struct Connexion {
    QProcess processus;
    QByteArray recu; // standard output read so far

    // Starts `programme` (kestrane by default) with the environment changes given.
    bool demarrer(const QProcessEnvironment &env, const QString &programme = kestrane())
    {
        processus.setProcessEnvironment(env);
        processus.setProgram(programme);
        processus.start();
        return processus.waitForStarted(10000);
    }
    // Starts it as demarrer() does, its standard output a pipe whose reading end only the
    // caller holds (the app's end of the connection); returns that end, or -1.
    int demarrerSortieTenue(const QProcessEnvironment &env)
    {
        int tube[2];
        if (::pipe2(tube, O_CLOEXEC) != 0)
            return -1;
        const int ecriture = tube[1];
        processus.setChildProcessModifier([ecriture] { ::dup2(ecriture, 1); });
        const bool demarre = demarrer(env);
        ::close(tube[1]);
        if (!demarre) {
            ::close(tube[0]);
            return -1;
        }
        return tube[0];
    }
    // Writes the bytes and waits until they are all in the pipe (a large request
    // leaves in several pieces).
    void envoyer(const QByteArray &octets)
    {
        processus.write(octets);
        while (processus.bytesToWrite() > 0 && processus.waitForBytesWritten(30000)) {
        }
    }
    // Waits, with the input still open, until `nombre` whole answers have come;
    // false when the limit passes or the service ends first.
    bool attendreReponses(size_t nombre, int ms)
    {
        QDeadlineTimer limite(ms);
        for (;;) {
            recu += processus.readAllStandardOutput();
            if (decouper(recu).trames.size() >= nombre)
                return true;
            if (limite.hasExpired() || processus.state() == QProcess::NotRunning)
                return false;
            processus.waitForReadyRead(int(qMin<qint64>(limite.remainingTime(), 1000)));
        }
    }
    // Closes the input, waits for the end; returns all of standard output.
    QByteArray finir(int ms)
    {
        processus.closeWriteChannel();
        if (!processus.waitForFinished(ms)) {
            processus.kill();
            processus.waitForFinished(5000);
        }
        recu += processus.readAllStandardOutput();
        return recu;
    }
    int statut() const
    {
        return processus.exitStatus() == QProcess::NormalExit ? processus.exitCode() : -1;
    }
};

// Environment of a kestrane run: private temporary folder, fake LibreOffice folder
// (empty: unchanged), time limit (0: a generous one, so that a real LibreOffice started on a
// machine busy with other work still has the time to convert).
constexpr int DelaiGenereuxMs = 15 * 60 * 1000;
// How long a test waits for a service to answer or end: long enough for a real LibreOffice
// given DelaiGenereuxMs, on a busy machine.
constexpr int AttenteGenereuseMs = DelaiGenereuxMs + 60 * 1000;

inline QProcessEnvironment environnement(const QString &temporaire, const QString &libreOffice,
                                         int delaiMs = 0)
{
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("TMPDIR"), temporaire);
    if (!libreOffice.isEmpty())
        env.insert(QStringLiteral("KESTRANE_ESSAI_LIBREOFFICE"), libreOffice);
    else
        env.remove(QStringLiteral("KESTRANE_ESSAI_LIBREOFFICE"));
    env.insert(QStringLiteral("KESTRANE_ESSAI_DELAI_MS"), QString::number(delaiMs > 0 ? delaiMs : DelaiGenereuxMs));
    env.remove(QStringLiteral("KESTRANE_ESSAI_PYTHON"));
    env.remove(QStringLiteral("KESTRANE_ESSAI_TAILLE_UNO"));
    return env;
}

// True while the process exists and is not a zombie.
inline bool processusVivant(qint64 pid)
{
    if (pid <= 0 || ::kill(pid_t(pid), 0) != 0)
        return false;
    const QByteArray stat = testsupport::readFile(QStringLiteral("/proc/%1/stat").arg(pid));
    const qsizetype fin = stat.lastIndexOf(')');
    return fin < 0 || stat.size() < fin + 3 || stat.at(fin + 2) != 'Z';
}

// Whether a process that was sent SIGKILL is gone within a generous limit: the kill is carried
// out when the process is next scheduled, which on a busy machine can be a while after the
// sender moved on. A process nobody killed stays and makes this false.
inline bool processusFini(qint64 pid, int limiteMs = 60000)
{
    QDeadlineTimer limite(limiteMs);
    while (processusVivant(pid)) {
        if (limite.hasExpired())
            return false;
        QThread::msleep(5);
    }
    return true;
}

// Entries left in a folder.
inline QStringList contenu(const QString &dossier)
{
    return QDir(dossier).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
}

} // namespace aide
