// The service's parts taken one by one: frames, the .docx check on LibreOffice's
// output, the extension rule, the private profile and the folder removal.
#include "AideService.h"

#include "common/DocumentsSource.h"
#include "common/DisquePlein.h"

#include "service/Convertisseur.h"
#include "service/ErreurKestrane.h"
#include "service/PaquetDocx.h"

#include <QStandardPaths>

#include <atomic>
#include <future>
#include <fcntl.h>
#include <unistd.h>

namespace {

// Builds the 16 header bytes by hand: four of magic, one for the version, one for the kind, two
// reserved, then the two lengths on four bytes each. It checks nothing, so a test can make headers
// that break the frame rules. Numbers go high byte first: a text length of 4097 becomes 00 00 10
// 01.
QByteArray entete(QByteArray magie, quint8 version, quint8 genre, quint16 reserve, quint32 texte,
                  quint32 donnees)
{
    QByteArray h = magie;
    h.append(char(version));
    h.append(char(genre));
    h.append(char(reserve >> 8));
    h.append(char(reserve & 0xff));
    for (quint32 v : {texte, donnees})
        for (int s = 24; s >= 0; s -= 8)
            h.append(char((v >> s) & 0xff));
    return h;
}

// Gives decoderEntete headers with no body behind them, so each verdict rests on the header's
// fields alone. A request may be empty in both parts; an answer needs data and takes no text; an
// error needs text and takes no data.
TEST(Trame, EnteteRefuseOuAccepte)
{
    struct Cas {
        const char *nom;
        QByteArray entete;
        bool accepte;
    };
    // The data limit is read from Trame, so these cases follow a change of the constant: cap
    // passes, cap + 1 fails. The text limit is written out instead, so 4096 and 4097 must be
    // changed by hand if it moves.
    const quint32 cap = quint32(Trame::TailleMaxDonnees);
    const Cas cas[] = {
        {"demande", entete("KSTR", 1, 1, 0, 13, 100), true},
        {"demande vide", entete("KSTR", 1, 1, 0, 0, 0), true},
        {"demande au plafond", entete("KSTR", 1, 1, 0, 4096, cap), true},
        {"reponse", entete("KSTR", 1, 2, 0, 0, 5), true},
        {"erreur", entete("KSTR", 1, 3, 0, 6, 0), true},
        {"magie", entete("KSTQ", 1, 1, 0, 1, 1), false},
        {"version", entete("KSTR", 2, 1, 0, 1, 1), false},
        {"genre 0", entete("KSTR", 1, 0, 0, 1, 1), false},
        {"genre 4", entete("KSTR", 1, 4, 0, 1, 1), false},
        {"reserve", entete("KSTR", 1, 1, 1, 1, 1), false},
        {"texte trop long", entete("KSTR", 1, 1, 0, 4097, 1), false},
        {"donnees trop longues", entete("KSTR", 1, 1, 0, 1, cap + 1), false},
        {"longueur enorme", entete("KSTR", 1, 1, 0, 0xffffffffu, 0xffffffffu), false},
        {"reponse vide", entete("KSTR", 1, 2, 0, 0, 0), false},
        {"reponse avec texte", entete("KSTR", 1, 2, 0, 3, 5), false},
        {"erreur sans texte", entete("KSTR", 1, 3, 0, 0, 0), false},
        {"erreur avec donnees", entete("KSTR", 1, 3, 0, 3, 5), false},
    };
    for (const Cas &c : cas)
        EXPECT_EQ(Trame::decoderEntete(c.entete).has_value(), c.accepte) << c.nom;
    // The fields present are all right, but 15 bytes are one short of a header, which is enough to
    // refuse it.
    EXPECT_FALSE(Trame::decoderEntete(entete("KSTR", 1, 1, 0, 1, 1).left(15)).has_value());
}

// Sends two frames down one pipe and reads them back in order. The second read succeeds only if
// the first stopped exactly at the end of its frame, since nothing separates one frame from the
// next.
TEST(Trame, AllerRetourParUnTube)
{
    int tube[2];
    ASSERT_EQ(::pipe(tube), 0);
    Trame a{Trame::Genre::Demande, "document.rtf", QByteArray("{\\rtf1 x}")};
    Trame b{Trame::Genre::Erreur, "delai", {}};
    // Both frames are written before anything is read, on a single thread. That works because they
    // are a few dozen bytes and fit in the pipe's buffer; a frame larger than the buffer would
    // block here for ever.
    ASSERT_TRUE(a.ecrire(tube[1]));
    ASSERT_TRUE(b.ecrire(tube[1]));
    ::close(tube[1]);
    // The same object receives both frames, so the second read also shows that the kind and text
    // left by the first are replaced.
    Trame lu;
    ASSERT_EQ(Trame::lire(tube[0], lu), Trame::Lecture::Ok);
    EXPECT_EQ(lu.genre, Trame::Genre::Demande);
    EXPECT_EQ(lu.texte, a.texte);
    EXPECT_EQ(lu.donnees, a.donnees);
    ASSERT_EQ(Trame::lire(tube[0], lu), Trame::Lecture::Ok);
    EXPECT_EQ(lu.genre, Trame::Genre::Erreur);
    EXPECT_EQ(lu.texte, QByteArray("delai"));
    // With every frame consumed and the writing end closed above, the reader meets a clean end.
    // Were that end still open, this call would wait for more bytes instead of returning.
    EXPECT_EQ(Trame::lire(tube[0], lu), Trame::Lecture::Fin);
    ::close(tube[0]);

    // A frame that breaks its kind's rules is never written.
    Trame vide{Trame::Genre::Reponse, {}, {}};
    EXPECT_TRUE(vide.encoder().isEmpty());
}

// Cuts one good request at different points and tells three endings apart: nothing at all is Fin,
// a frame begun but not finished is Tronquee, and a header that breaks the rules is Invalide.
TEST(Trame, TronqueeOuRefusee)
{
    // The frame is 78 bytes long: 16 of header, 12 for the name and 50 of data. So left(7) stops
    // inside the header, left(20) leaves 4 of the 12 name bytes, and size() - 1 lacks a single
    // byte of data.
    const QByteArray complete = aide::demande(QStringLiteral("document.doc"), QByteArray(50, 'x'));
    struct Cas {
        const char *nom;
        QByteArray octets;
        Trame::Lecture attendu;
    };
    // The "longueur enorme" case has no body, yet Invalide is expected and not Tronquee: the
    // announced length has to be judged from the header, before any attempt to read that many
    // bytes.
    const Cas cas[] = {
        {"rien", {}, Trame::Lecture::Fin},
        {"entete partiel", complete.left(7), Trame::Lecture::Tronquee},
        {"texte partiel", complete.left(20), Trame::Lecture::Tronquee},
        {"donnees partielles", complete.left(complete.size() - 1), Trame::Lecture::Tronquee},
        {"entete refuse", entete("XXXX", 1, 1, 0, 1, 1) + "ab", Trame::Lecture::Invalide},
        {"longueur enorme", entete("KSTR", 1, 1, 0, 0, 0xfffffff0u), Trame::Lecture::Invalide},
        {"complete", complete, Trame::Lecture::Ok},
    };
    for (const Cas &c : cas) {
        int tube[2];
        ASSERT_EQ(::pipe(tube), 0);
        // The whole case goes in with one write, then the writing end is closed, so the reader
        // meets the end of input exactly where the bytes stop. Without that close, the truncated
        // cases would hang instead of giving a result.
        ASSERT_EQ(::write(tube[1], c.octets.constData(), size_t(c.octets.size())), c.octets.size());
        ::close(tube[1]);
        Trame t;
        EXPECT_EQ(Trame::lire(tube[0], t), c.attendu) << c.nom;
        ::close(tube[0]);
    }
}

// A ZIP archive of stored entries "<x/>", enough for the .docx check.
QByteArray zip(const QStringList &noms)
{
    QList<QPair<QByteArray, QByteArray>> entrees;
    for (const QString &n : noms)
        entrees.append({n.toUtf8(), QByteArrayLiteral("<x/>")});
    return testsupport::zipStocke(entrees);
}

// Starts from one good archive and falsifies a single field in each copy. The offsets and lengths
// in a ZIP come from its sender, so estPaquetDocx has to compare them with the real size before
// following them.
TEST(PaquetDocx, ReconnaitLeDocumentWord)
{
    const QByteArray bon = zip({QStringLiteral("[Content_Types].xml"), QStringLiteral("word/document.xml")});
    // Without a comment, a ZIP ends with a 22-byte record. The offset of the central directory
    // starts at its byte 16, hence size() - 6, and the comment length at its byte 20, hence size()
    // - 2 further down. Both are stored low byte first.
    QByteArray centralFaux = bon;
    centralFaux[centralFaux.size() - 6] = char(0x7f); // central directory offset past the end
    QByteArray nomFaux = bon;
    // name length of the second central entry made huge
    const qsizetype second = nomFaux.indexOf(QByteArray("PK\x01\x02", 4), nomFaux.indexOf(QByteArray("PK\x01\x02", 4)) + 1);
    // In a central entry, bytes 28 and 29 hold the name length. Both at 0xff give 65535, far more
    // than the directory contains. The entry is found by looking for the signature again from one
    // byte past its first occurrence.
    nomFaux[second + 28] = char(0xff);
    nomFaux[second + 29] = char(0xff);
    QByteArray localFaux = bon;
    // Bytes 42 to 45 of a central entry give the offset of its local header, low byte first.
    // Changing byte 45, the highest, to 0x7f moves the offset beyond 2 000 000 000.
    localFaux[second + 45] = char(0x7f); // local header offset far away
    QByteArray commentaire = bon;
    commentaire[commentaire.size() - 2] = char(10); // comment longer than what follows

    struct Cas {
        const char *nom;
        QByteArray octets;
        bool docx;
    };
    // A comment is accepted when its length is true: 3 followed by "abc" passes, 10 followed by
    // nothing fails. The name must be exactly word/document.xml, neither the same name at the root
    // nor a longer one that begins with it. "fin seule" is a well-formed end record of 22 bytes
    // that announces no entry.
    const Cas cas[] = {
        {"docx", bon, true},
        {"docx et commentaire", [&] { QByteArray b = bon; b[b.size() - 2] = 3; return b + "abc"; }(), true},
        {"sans document.xml", zip({QStringLiteral("word/styles.xml"), QStringLiteral("document.xml")}), false},
        {"nom voisin", zip({QStringLiteral("word/document.xml.rels")}), false},
        {"vide", {}, false},
        {"texte", QByteArray("ceci n'est pas une archive"), false},
        {"tronque", bon.left(bon.size() - 5), false},
        {"repertoire hors archive", centralFaux, false},
        {"nom hors repertoire", nomFaux, false},
        {"entete local hors archive", localFaux, false},
        {"commentaire menteur", commentaire, false},
        {"fin seule", QByteArray("PK\x05\x06", 4) + QByteArray(18, '\0'), false},
    };
    for (const Cas &c : cas)
        EXPECT_EQ(estPaquetDocx(c.octets), c.docx) << c.nom;
}

// The extension is what follows the last dot, compared without regard to case and returned in
// lower case. With no dot, or nothing after it, the answer is "doc". Anything outside the accepted
// list gives nullopt, even "doc" followed by a space or a path.
TEST(Conversion, ExtensionAdmise)
{
    struct Cas {
        const char *nom;
        std::optional<QString> attendu;
    };
    const Cas cas[] = {
        {"document.doc", QStringLiteral("doc")},   {"document.DOC", QStringLiteral("doc")},
        {"document.Odt", QStringLiteral("odt")},   {"document.pages", QStringLiteral("pages")},
        {"document.rtf", QStringLiteral("rtf")},   {"document", QStringLiteral("doc")},
        {"document.", QStringLiteral("doc")},      {"", QStringLiteral("doc")},
        {"a.b.RTF", QStringLiteral("rtf")},        {"document.docx", std::nullopt},
        {"document.exe", std::nullopt},            {"document.doc/../../x", std::nullopt},
        {"document.sh", std::nullopt},             {"document.doc ", std::nullopt},
    };
    for (const Cas &c : cas)
        EXPECT_EQ(extensionAdmise(QString::fromUtf8(c.nom)), c.attendu) << c.nom;
}

// Pins the registry text line by line. The other profile tests compare a file with texteRegistre()
// itself, so they would still pass if that text lost a macro setting; this one would not.
TEST(Conversion, TexteDuRegistre)
{
    const QByteArray t = texteRegistre();
    const QList<QByteArray> lignes = t.split('\n');
    // Four line breaks and none at the end make exactly five pieces, which the indexes below rely
    // on.
    ASSERT_EQ(lignes.size(), 5);
    EXPECT_FALSE(t.endsWith('\n'));
    EXPECT_EQ(lignes[0], QByteArray("<?xml version=\"1.0\" encoding=\"UTF-8\"?>"));
    EXPECT_EQ(lignes[1], QByteArray("<oor:items xmlns:oor=\"http://openoffice.org/2001/registry\" "
                                    "xmlns:xs=\"http://www.w3.org/2001/XMLSchema\" "
                                    "xmlns:xsi=\"http://www.w3.org/2001/XMLSchema-instance\">"));
    EXPECT_EQ(lignes[2], QByteArray("<item oor:path=\"/org.openoffice.Office.Common/Security/Scripting\">"
                                    "<prop oor:name=\"MacroSecurityLevel\" oor:op=\"fuse\"><value>3</value>"
                                    "</prop></item>"));
    EXPECT_EQ(lignes[3], QByteArray("<item oor:path=\"/org.openoffice.Office.Common/Security/Scripting\">"
                                    "<prop oor:name=\"DisableMacrosExecution\" oor:op=\"fuse\"><value>true"
                                    "</value></prop></item>"));
    EXPECT_EQ(lignes[4], QByteArray("</oor:items>"));
}

// The profile says it has already run the LibreOffice in use, as LibreOffice's own
// configuration names its version: LibreOffice then takes a start for an ordinary one, not
// the first of a new version (which runs its drawing self-tests, most of a short
// conversion). Without a version that can be read, the registry is the five lines alone.
TEST(Conversion, LeProfilConnaitLaVersionDeLibreOffice)
{
    const QByteArray ligneVersion = "<item oor:path=\"/org.openoffice.Setup/Product\"><prop oor:name=\"ooSetupLastVersion\" "
                                    "oor:op=\"fuse\"><value>7.4</value></prop></item>";
    // An installation as Debian lays it out: "program" beside "share/registry/main.xcd",
    // reached through the "LibreOffice-mini" link; main.xcd declares the property in its
    // schema, then gives it its value.
    struct Cas {
        const char *nom;
        std::optional<QByteArray> xcd;  // none: no main.xcd
        QByteArray version;
    };
    // The declaration names the same property as the value does, but holds an empty <value/>. The
    // search must therefore go past this first occurrence to find 7.4, and must find no version
    // when the declaration is all there is.
    const QByteArray schema = "<prop oor:name=\"ooSetupVersion\" oor:type=\"xs:string\" oor:nillable=\"false\">\n<value/>\n</prop>";
    const Cas cas[] = {
        {"version donnee", schema + "\n<node><prop oor:name=\"ooSetupVersion\">\n        <value>7.4</value>\n</prop></node>", "7.4"},
        {"sans fichier", std::nullopt, {}},
        {"schema seul", schema, {}},
        {"valeur qui n'est pas une version", schema + "<prop oor:name=\"ooSetupVersion\"><value>sept</value></prop>", {}},
        {"balise dans la valeur", "<prop oor:name=\"ooSetupVersion\"><value>7.4<![CDATA[x]]></value></prop>", {}},
        {"version sans point", "<prop oor:name=\"ooSetupVersion\"><value>74</value></prop>", {}},
    };
    for (const Cas &c : cas) {
        QTemporaryDir d;
        const QString programme = d.path() + QStringLiteral("/libreoffice/program");
        QDir().mkpath(programme);
        QDir().mkpath(d.path() + QStringLiteral("/libreoffice/share/registry"));
        if (c.xcd)
            ASSERT_TRUE(testsupport::writeFile(d.path() + QStringLiteral("/libreoffice/share/registry/main.xcd"), *c.xcd));
        // The link sits in bin while its target is libreoffice/program. The share folder is found
        // only beside the target: looked for beside the link it would be bin/share, which does not
        // exist here.
        const QString lien = d.path() + QStringLiteral("/bin/LibreOffice-mini");
        QDir().mkpath(d.path() + QStringLiteral("/bin"));
        ASSERT_TRUE(QFile::link(programme, lien));
        EXPECT_EQ(versionLibreOffice(lien), c.version) << c.nom;

        ReglagesConversion r;
        r.dossierCaches = d.path() + QStringLiteral("/caches");
        r.dossierLibreOffice = lien;
        // preparerProfil returns the path of the registry file it has written, so the file can be
        // read straight from its result. prendreProfil, called afterwards with the same settings,
        // must hand over a profile holding the same text.
        const QByteArray registre = testsupport::readFile(preparerProfil(r));
        EXPECT_EQ(registre, texteRegistre(c.version)) << c.nom;
        EXPECT_EQ(registre.contains(ligneVersion), !c.version.isEmpty()) << c.nom;
        ProfilPris pris = prendreProfil(r);
        EXPECT_EQ(testsupport::readFile(pris.dossier + QStringLiteral("/user/registrymodifications.xcu")), registre) << c.nom;
    }

    // The line goes before the end, the macro settings kept as they are.
    const QList<QByteArray> lignes = texteRegistre("7.4").split('\n');
    // One line more than without a version: indexes 0 to 3 are unchanged, 4 is the version and 5
    // the closing tag that was at 4.
    ASSERT_EQ(lignes.size(), 6);
    EXPECT_EQ(lignes.mid(0, 4), texteRegistre().split('\n').mid(0, 4));
    EXPECT_EQ(lignes[4], ligneVersion);
    EXPECT_EQ(lignes[5], QByteArray("</oor:items>"));
    // Text that is not digits, a dot and digits is dropped whole, not trimmed to its valid part.
    // This matters most for "7.4</value>", which would otherwise put markup of its own into the
    // registry.
    for (const QByteArray &mauvaise : {QByteArray("7"), QByteArray("7.4</value>"), QByteArray(".4"), QByteArray("7.4.")})
        EXPECT_EQ(texteRegistre(mauvaise), texteRegistre()) << mauvaise.constData();
}

TEST(Conversion, ProfilPrepareEtReecritQuandIlDiffere)
{
    QTemporaryDir caches;
    ReglagesConversion r;
    r.dossierCaches = caches.path();
    const QString attendu = caches.path()
                            + QStringLiteral("/com.nerolith.velmora.Kestrane/profil/user/registrymodifications.xcu");
    EXPECT_EQ(preparerProfil(r), attendu);
    EXPECT_EQ(testsupport::readFile(attendu), texteRegistre());

    // Another content, for instance macros switched back on, is replaced.
    const QByteArray autre = QByteArray(texteRegistre()).replace("<value>true</value>", "<value>false</value>");
    ASSERT_TRUE(testsupport::writeFile(attendu, autre));
    preparerProfil(r);
    EXPECT_EQ(testsupport::readFile(attendu), texteRegistre());

    // A link in place of the file is replaced by the file, its target untouched.
    QTemporaryDir ailleurs;
    const QString cible = ailleurs.path() + QStringLiteral("/cible");
    ASSERT_TRUE(testsupport::writeFile(cible, "a garder"));
    // The regular file has to go first, because QFile::link does not replace an existing name.
    QFile::remove(attendu);
    ASSERT_TRUE(QFile::link(cible, attendu));
    preparerProfil(r);
    EXPECT_FALSE(QFileInfo(attendu).isSymLink());
    EXPECT_EQ(testsupport::readFile(attendu), texteRegistre());
    EXPECT_EQ(testsupport::readFile(cible), QByteArray("a garder"));

    // A profile that cannot be made is a system error; without a caches folder none
    // is made anywhere else.
    for (const QString &caches : {cible, QString(), QStringLiteral("relatif")}) {
        // Three caches folders that cannot serve: a path that is a regular file, so no folder can
        // be made under it, an empty path, and a relative one. The last would otherwise depend on
        // the directory the process runs in.
        ReglagesConversion bloque;
        bloque.dossierCaches = caches;
        try {
            preparerProfil(bloque);
            ADD_FAILURE() << "no error for " << caches.toStdString();
        } catch (const ErreurKestrane &e) {
            EXPECT_EQ(e.domaine, QStringLiteral("Systeme"));
        }
    }
    EXPECT_FALSE(QFileInfo::exists(QStringLiteral("relatif")));
}

// Follows the life of the kept profiles: taken, marked as good with garder(), released when the
// ProfilPris goes, and taken again. The steps depend on one another, since each needs the profiles
// still held by the earlier ones to know which folder comes next.
TEST(Conversion, UnProfilGardeParConversionRefaitApresUneConversionQuiATourneCourt)
{
    QTemporaryDir caches;
    ReglagesConversion r;
    r.dossierCaches = caches.path();
    const QString base = caches.path() + QStringLiteral("/com.nerolith.velmora.Kestrane/");
    // Qt reports the owner's rights in 0x7000, those of the current user in 0x0700, the group's in
    // 0x0070 and everyone else's in 0x0007. The mask leaves out the current user, who is the owner
    // here, so the result equals 0x7000 only when nobody else has a right.
    const auto prive = [](const QString &dossier) {
        return int(QFileInfo(dossier).permissions() & 0x7077) == (QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    };

    // Runs at the same time each hold a profile of their own, as many as are kept.
    std::vector<ProfilPris> pris;
    for (int i = 0; i < NombreProfils; ++i) {
        pris.push_back(prendreProfil(r));
        ASSERT_TRUE(pris.back().pris());
        EXPECT_TRUE(pris.back().neuf);
        EXPECT_EQ(testsupport::readFile(pris.back().dossier + QStringLiteral("/user/registrymodifications.xcu")),
                  texteRegistre());
        for (const QString &d : {base, pris.back().dossier, pris.back().dossier + QStringLiteral("/user")})
            EXPECT_TRUE(prive(d)) << d.toStdString();
    }
    // The first folder has no number and the second is numbered 2. Reading pris[3] needs
    // NombreProfils to be at least 4.
    EXPECT_EQ(pris[0].dossier, base + QStringLiteral("profil"));
    EXPECT_EQ(pris[1].dossier, base + QStringLiteral("profil-2"));
    EXPECT_EQ(pris[3].dossier, base + QStringLiteral("profil-4"));
    EXPECT_FALSE(prendreProfil(r).pris()) << "every kept profile is held";

    // A run that ended well leaves the profile as LibreOffice made it, for the next run.
    const QString fichierLibreOffice = base + QStringLiteral("profil/user/fait-par-libreoffice");
    ASSERT_TRUE(testsupport::writeFile(fichierLibreOffice, "x"));
    // garder() must come before the release: it is what tells the next taker that the run ended
    // well. Erasing the first element then frees "profil" while the other profiles stay held, so
    // the next call can only get that one.
    pris[0].garder();
    pris.erase(pris.begin());
    ProfilPris suivant = prendreProfil(r);
    EXPECT_EQ(suivant.dossier, base + QStringLiteral("profil"));
    EXPECT_FALSE(suivant.neuf);
    EXPECT_TRUE(QFileInfo::exists(fichierLibreOffice));

    // Loosened rights are made private again; a registry file changed meanwhile is written again.
    suivant.garder();
    // Released in a statement of its own. In a direct suivant = prendreProfil(r), the right side
    // would run first, with "profil" still held by suivant and the others by pris, and no profile
    // would be left to take.
    suivant = ProfilPris();
    QFile::setPermissions(base + QStringLiteral("profil"), QFileDevice::ReadOwner | QFileDevice::WriteOwner
                                                               | QFileDevice::ExeOwner | QFileDevice::ReadOther
                                                               | QFileDevice::ExeOther);
    ASSERT_TRUE(testsupport::writeFile(base + QStringLiteral("profil/user/registrymodifications.xcu"), "<oor:items/>"));
    suivant = prendreProfil(r);
    // Wrong rights and a changed registry are repaired in place: they do not make the profile new,
    // so what LibreOffice stored there is kept.
    EXPECT_FALSE(suivant.neuf);
    EXPECT_TRUE(prive(base + QStringLiteral("profil")));
    EXPECT_EQ(testsupport::readFile(base + QStringLiteral("profil/user/registrymodifications.xcu")), texteRegistre());

    // One whose run did not end well (failed, ended by the time limit, its service killed) is made afresh.
    suivant = ProfilPris();
    ProfilPris refait = prendreProfil(r);
    EXPECT_EQ(refait.dossier, base + QStringLiteral("profil"));
    EXPECT_TRUE(refait.neuf);
    EXPECT_FALSE(QFileInfo::exists(fichierLibreOffice));
    EXPECT_EQ(testsupport::readFile(base + QStringLiteral("profil/user/registrymodifications.xcu")), texteRegistre());

    // A link in a profile's place is removed, never followed.
    QTemporaryDir ailleurs;
    ASSERT_TRUE(testsupport::writeFile(ailleurs.path() + QStringLiteral("/a-garder"), "x"));
    // Frees the numbered profiles while refait still holds "profil", so the next one handed out is
    // "profil-2", whose folder is replaced by a link below.
    pris.clear();
    QDir(base + QStringLiteral("profil-2")).removeRecursively();
    ASSERT_TRUE(QFile::link(ailleurs.path(), base + QStringLiteral("profil-2")));
    ProfilPris deuxieme = prendreProfil(r);
    EXPECT_EQ(deuxieme.dossier, base + QStringLiteral("profil-2"));
    EXPECT_FALSE(QFileInfo(deuxieme.dossier).isSymLink());
    EXPECT_TRUE(prive(deuxieme.dossier));
    // The listing shows both that nothing in the link's target was deleted and that no profile
    // file was written through the link.
    EXPECT_EQ(QDir(ailleurs.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot), QStringList{QStringLiteral("a-garder")});
}

// Removes a tree holding a link to a folder and a link to a file, both pointing outside it. A
// removal that went through them would empty "dehors", so its two files are read back afterwards.
TEST(Conversion, SuppressionSansSuivreLesLiens)
{
    QTemporaryDir racine;
    const QString dehors = racine.path() + QStringLiteral("/dehors");
    QDir().mkpath(dehors + QStringLiteral("/sous"));
    testsupport::writeFile(dehors + QStringLiteral("/a-garder"), "x");
    testsupport::writeFile(dehors + QStringLiteral("/sous/aussi"), "y");

    const QString travail = racine.path() + QStringLiteral("/travail");
    QDir().mkpath(travail + QStringLiteral("/profil/user/a/b"));
    testsupport::writeFile(travail + QStringLiteral("/document.doc"), "z");
    testsupport::writeFile(travail + QStringLiteral("/profil/user/a/b/c"), "z");
    QFile::link(dehors, travail + QStringLiteral("/lien-dossier"));
    QFile::link(dehors + QStringLiteral("/a-garder"), travail + QStringLiteral("/profil/lien-fichier"));
    QFile::setPermissions(travail + QStringLiteral("/profil/user/a"), QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);

    supprimerDossier(travail);
    EXPECT_FALSE(QFileInfo::exists(travail));
    EXPECT_EQ(testsupport::readFile(dehors + QStringLiteral("/a-garder")), QByteArray("x"));
    EXPECT_EQ(testsupport::readFile(dehors + QStringLiteral("/sous/aussi")), QByteArray("y"));

    // A link given as the folder itself: the link goes, its target stays.
    const QString lien = racine.path() + QStringLiteral("/lien");
    QFile::link(dehors, lien);
    supprimerDossier(lien);
    EXPECT_FALSE(QFileInfo(lien).isSymLink());
    EXPECT_TRUE(QFileInfo::exists(dehors + QStringLiteral("/a-garder")));
    supprimerDossier(racine.path() + QStringLiteral("/nulle-part")); // no error
}

// Queues six requests and checks that each gets one answer, in the order sent, whatever its
// conversion does: return bytes, return nothing, throw a service error or throw something else.
TEST(Convertisseur, RepondUneFoisParDemandeDansLOrdre)
{
    std::vector<QString> ordre;
    std::mutex m;
    std::atomic<int> sansReponse{0};
    // The first conversion holds until every request is queued behind it.
    std::promise<void> toutesEnvoyees;
    std::shared_future<void> depart = toutesEnvoyees.get_future().share();
    {
        // The shared future is captured by value, so the function keeps a copy of its own to wait
        // on. The name chooses the behaviour, and the octets come back unchanged, which links an
        // answer to its request.
        Convertisseur c([depart](const QByteArray &octets, const QString &nom) -> QByteArray {
            if (nom == QStringLiteral("absent"))
                throw ErreurKestrane::absent();
            if (nom == QStringLiteral("systeme"))
                throw ErreurKestrane::systeme(ENOSPC, QStringLiteral("écriture"));
            if (nom == QStringLiteral("autre"))
                throw 42;
            if (nom == QStringLiteral("vide"))
                return {};
            if (nom == QStringLiteral("lent"))
                depart.wait();
            return octets;
        });
        for (const char *nom : {"lent", "absent", "systeme", "autre", "vide", "vite"}) {
            // The name is captured by value because the loop variable changes before the answers
            // arrive. The rest is captured by reference and outlives the Convertisseur, whose
            // scope ends before the results are read.
            c.convertir(QByteArray(nom), QString::fromUtf8(nom),
                        [&, nom](std::optional<QByteArray> docx, std::optional<QString> erreur) {
                            std::lock_guard verrou(m);
                            // Exactly one of the two must be set. Both or neither is counted here
                            // and makes the check on sansReponse fail.
                            if (docx.has_value() == erreur.has_value())
                                ++sansReponse;
                            ordre.push_back(QString::fromUtf8(nom) + QLatin1Char('=')
                                            + (docx ? QString::fromUtf8(*docx) : QLatin1Char('!') + *erreur));
                        });
        }
        // Must come before attendreFin(): the first conversion waits for this promise, so in the
        // opposite order both sides would wait for ever.
        toutesEnvoyees.set_value();
        c.attendreFin();
        EXPECT_EQ(c.enCours(), 0);
    }
    EXPECT_EQ(sansReponse.load(), 0);
    ASSERT_EQ(ordre.size(), 6u);
    EXPECT_EQ(ordre[0], QStringLiteral("lent=lent"));
    EXPECT_EQ(ordre[1], QStringLiteral("absent=!absent"));
    // A system error keeps its own text, beginning with the step that failed; the rest comes from
    // the system and is not compared. An unknown exception and an empty result both become
    // "echec".
    EXPECT_TRUE(ordre[2].startsWith(QStringLiteral("systeme=!écriture : "))) << ordre[2].toStdString();
    EXPECT_NE(ordre[2], QStringLiteral("systeme=!echec"));
    EXPECT_EQ(ordre[3], QStringLiteral("autre=!echec"));
    EXPECT_EQ(ordre[4], QStringLiteral("vide=!echec"));
    EXPECT_EQ(ordre[5], QStringLiteral("vite=vite"));
}

} // namespace

// Shows that a rewrite that fails leaves the earlier file whole. Opening the registry and emptying
// it before writing would lose the old content here, since no byte of the new one can be stored.
TEST(Conversion, ProfilSurUnDisquePleinErreurEtAncienFichierGarde)
{
    DisquePlein disque;
    // Skipped, not failed, on a machine where the small disk cannot be set up.
    if (!disque.pret())
        GTEST_SKIP() << disque.raison().toStdString();
    ReglagesConversion r;
    r.dossierCaches = disque.dossier();
    const QString registre = preparerProfil(r);
    // A file that differs must be written again, on a disk with no byte left.
    const QByteArray autre = QByteArray(texteRegistre()).replace("<value>true</value>", "<value>false</value>");
    ASSERT_TRUE(testsupport::writeFile(registre, autre));
    // The disk is filled only now: the first profile and the differing file above both need room
    // to be written.
    disque.remplir();
    try {
        preparerProfil(r);
        ADD_FAILURE() << "no error on a full disk";
    } catch (const ErreurKestrane &e) {
        EXPECT_EQ(e.domaine, QStringLiteral("Systeme"));
    }
    EXPECT_EQ(testsupport::readFile(registre), autre) << "the previous file, never an empty one";
}
