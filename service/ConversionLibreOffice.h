#pragma once
// One conversion to .docx by LibreOffice run headless as a child process, and the
// private LibreOffice profiles in which macros are switched off.
//
// LibreOffice runs in a profile kept in the service's caches folder from one conversion
// to the next, so that only the first pays for LibreOffice making its user files (a
// start on a new profile costs LibreOffice a restart of itself). Each kept profile is
// private (0700), its registry file switches macros off and is written again before a
// run whenever it holds anything else, and one run at a time holds it under a lock;
// runs at the same time take the next profile ("profil-2", …), or a fresh one in their
// work folder when every kept one is held. A profile whose last run did not end well is
// made afresh.
//
// Every conversion works in its own private folder (mode 0700) holding the input
// "document.<extension>", LibreOffice's own temporary folder and its output
// "document.docx"; the folder is removed, without
// following links, on every path before the run returns or throws, and is locked
// while it exists so that a later service can tell a dead service's folder. Only
// bytes that begin as the format they claim reach LibreOffice, with the import
// filter named. LibreOffice runs with bounded memory in its own process group, under
// a guard that ends the group when the service dies; the group is ended as a whole
// when the time limit passes.
#include <QByteArray>
#include <QString>

#include <atomic>
#include <chrono>
#include <optional>

// The most memory LibreOffice may take: the limit on its data segment, set in the
// child before exec. Measured conversions of large documents peak far below it (a
// 144 MB .odt or .doc holding 100 large pictures at about 390 MiB, an 8000-row table
// at about 320 MiB, a 5000-page text at about 220 MiB), while a small file that
// inflates to a huge text grows past 8 GiB before the time limit when nothing
// bounds it.
constexpr qint64 MemoireMaxLibreOffice = qint64(1536) * 1024 * 1024;

struct ReglagesConversion {
    // Folder holding LibreOffice's "soffice" (the "LibreOffice-mini" link beside the
    // service). Empty or without an executable "soffice": error 1 "absent".
    QString dossierLibreOffice;
    // The Python that has LibreOffice's UNO bridge (the "LibreOffice-python" link beside the
    // service): a .doc, .odt or .rtf is then converted through the bridge, without laying the
    // document out when its export has no use for it (service/ScriptUno.h). Empty, or a Python
    // without the bridge: LibreOffice converts by its command line (--convert-to).
    QString python;
    // The smallest document sent through the bridge; a smaller one goes by the command line
    // (-1: TaillePontUno for its format).
    qint64 taillePontUno = -1;
    // Longest wait for LibreOffice after its launch.
    std::chrono::milliseconds delai{120000};
    // After the time limit: wait between asking the group to end and killing it.
    std::chrono::milliseconds grace{3000};
    // The caches folder: the kept profiles go in "com.nerolith.velmora.Kestrane" there.
    QString dossierCaches;
    // Where work folders are made.
    QString dossierTemporaire;
    // Limit on LibreOffice's data segment, in bytes (0: none).
    qint64 memoireMax = MemoireMaxLibreOffice;
    // When set and it becomes true, a running LibreOffice is ended at once and the
    // run throws error 2 "delai".
    const std::atomic<bool> *abandon = nullptr;

    // The service's settings: "LibreOffice-mini" and "LibreOffice-python" beside the
    // executable, the user's caches and temporary folders, 120 s. Four settings exist for
    // tests only: the environment variable KESTRANE_ESSAI_LIBREOFFICE names another folder
    // holding "soffice" (and then the UNO bridge is used only when KESTRANE_ESSAI_PYTHON names
    // its Python), KESTRANE_ESSAI_TAILLE_UNO the smallest document sent through the bridge, in
    // bytes, and KESTRANE_ESSAI_DELAI_MS another time limit in milliseconds.
    static ReglagesConversion duService();
};

// The smallest document of each format sent through LibreOffice's UNO bridge (a .pages never
// is). The bridge costs a few tenths of a second (its Python, the connection, the calls that
// look at the model) that laying out a short document does not: about a hundred pages of text,
// which weigh less as an .odt than as a .doc, and least against an .rtf's pictures written out
// in hexadecimal (bench/RESULTS.md).
qint64 taillePontUno(const QString &extension);

// The largest document accepted and the largest .docx returned.
constexpr qint64 TailleMaxConversion = qint64(200) * 1024 * 1024;

// Converts the bytes of a .doc, .odt, .pages or .rtf document to the bytes of a
// .docx package. Only the extension of nomFichier is used. Throws ErreurKestrane:
// "Kestrane" 1 "absent", 2 "delai", 3 "echec" (also for bytes that are not a
// document of the extension's format, before LibreOffice is started), or a
// "Systeme" error.
QByteArray convertirEnDocx(const QByteArray &octets, const QString &nomFichier,
                           const ReglagesConversion &reglages);

// The extension the input file gets: the part after the last dot of the name,
// lower-cased, "doc" when empty; absent when it is not doc, odt, pages or rtf.
std::optional<QString> extensionAdmise(const QString &nomFichier);

// Kept profiles at most ("profil", "profil-2", … in the service's caches folder): more
// runs at the same time each make a fresh profile of their own.
constexpr int NombreProfils = 4;

// Makes sure the first kept profile ("<caches>/com.nerolith.velmora.Kestrane/profil")
// is private and its registry file holds exactly the expected text (texteRegistre() with
// the version of reglages.dossierLibreOffice), writing it
// (atomically) when it is missing or differs. Returns the registry file's path. Throws
// a "Systeme" error when it cannot be written.
QString preparerProfil(const ReglagesConversion &reglages);

// A kept profile taken for one run: held under an exclusive lock ("<profile>.verrou"
// beside it, which LibreOffice's guard holds too) until the object goes. While taken, the
// lock file is marked; a run that ended well clears the mark (garder), and a profile
// found marked is made afresh.
class ProfilPris {
public:
    ProfilPris() = default;
    ProfilPris(ProfilPris &&autre) noexcept;
    ProfilPris &operator=(ProfilPris &&autre) noexcept;
    ProfilPris(const ProfilPris &) = delete;
    ProfilPris &operator=(const ProfilPris &) = delete;
    ~ProfilPris();

    // False when every kept profile was held by another run.
    bool pris() const { return m_verrou >= 0; }
    // The lock's descriptor (-1 when not taken).
    int descripteur() const { return m_verrou; }
    // The run on it ended well: the next run starts from the profile as LibreOffice left it.
    void garder();

    QString dossier;     // the profile folder (given to LibreOffice as its user installation)
    bool neuf = false;   // made, or made afresh, for this run

private:
    friend ProfilPris prendreProfil(const ReglagesConversion &reglages);
    int m_verrou = -1;
};

// Takes the first kept profile that no run holds, prepared as preparerProfil does. Not
// taken (pris() false) when every one is held. Throws a "Systeme" error when the caches
// folder cannot hold them.
ProfilPris prendreProfil(const ReglagesConversion &reglages);

// The registry file: five lines that switch macros off, and, given the version of the
// LibreOffice that runs (versionLibreOffice()), one more before the last that says the
// profile has already run that version. LibreOffice in headless mode never records it
// itself, and without it takes every start for the first of a new version and runs its
// drawing self-tests (GraphicsRenderTests), most of a one-page conversion's time.
// `autresReglages` (lines of reglageRegistre()) go before the last line.
QByteArray texteRegistre(const QByteArray &version = {}, const QByteArray &autresReglages = {});

// One line of the registry file: the property `nom` of the group `chemin` set to `valeur`.
QByteArray reglageRegistre(const char *chemin, const char *nom, const QByteArray &valeur);

// A LibreOffice profile of its own in `dossier` (given to LibreOffice as its user
// installation), prepared as the service's kept profiles are: the folder and its "user"
// folder private (made when missing; the folder above must exist), the registry file
// texteRegistre() with the version of the LibreOffice whose program folder (or a link to
// it, as "LibreOffice-mini") is dossierLibreOffice, and with `autresReglages`, written when it holds anything else. Returns
// the registry file's path; throws a "Systeme" error. What the benchmarks give LibreOffice's
// own runs, so that they time it as the service runs it.
QString preparerProfilPrive(const QString &dossier, const QString &dossierLibreOffice,
                            const QByteArray &autresReglages = {});

// The version of the LibreOffice in dossierLibreOffice ("7.4"), as its own configuration
// ("../share/registry/main.xcd" beside its program folder) names it; empty when it
// cannot be read there.
QByteArray versionLibreOffice(const QString &dossierLibreOffice);

// Removes the work folders that services which died (killed, or ended by a crash)
// left in the temporary folder: folders of the service's name pattern, owned by
// this user, not empty and not locked by a live service. Errors are ignored.
void supprimerDossiersAbandonnes(const QString &dossierTemporaire);

// Removes a folder with everything in it, never following a symbolic link (a link is
// removed, not what it points to). Errors are ignored.
void supprimerDossier(const QString &chemin);
