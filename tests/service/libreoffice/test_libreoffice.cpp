// kestrane with the real LibreOffice: documents made by LibreOffice itself come back
// as .docx packages holding their text; a macro bound to document load never runs;
// several conversions at once all succeed.
#include "../AideService.h"

#include "Word/zip/Zip.h"
#include "platform/file/FileStamp.h"
#include "common/LibreOffice.h"

#include <QDirIterator>

#include <iostream>
#include <optional>

namespace {

const QByteArray Phrase = "Le renard brun saute par-dessus la barriere du jardin.";

QString soffice() { return QStringLiteral(VELMORA_BIN_DIR "/LibreOffice-mini/soffice"); }

// Documents made once for all tests, each by LibreOffice with a profile of its own.
class LibreOfficeReel : public ::testing::Test {
protected:
    static inline QTemporaryDir *racine = nullptr;
    static inline QMap<QString, QByteArray> documents;

    static void SetUpTestSuite()
    {
        racine = new QTemporaryDir;
        const QString dir = racine->path();
        testsupport::writeFile(dir + QStringLiteral("/phrase.txt"), Phrase + "\n");
        int profil = 0;
        auto convertir = [&](const QString &source, const QString &filtre) {
            // Each run in a folder of its own, for a profile of its own.
            const QString ici = dir + QStringLiteral("/run%1").arg(++profil);
            QDir().mkpath(ici);
            testsupport::convertirAvecLibreOffice(ici, {dir + QLatin1Char('/') + source}, filtre, 180000, soffice());
            const QString sortie = QFileInfo(source).completeBaseName() + QLatin1Char('.') + filtre.section(QLatin1Char(':'), 0, 0);
            QFile::copy(ici + QLatin1Char('/') + sortie, dir + QLatin1Char('/') + sortie);
        };
        convertir(QStringLiteral("phrase.txt"), QStringLiteral("odt"));
        convertir(QStringLiteral("phrase.odt"), QStringLiteral("rtf"));
        convertir(QStringLiteral("phrase.odt"), QStringLiteral("doc:MS Word 97"));
        for (const char *ext : {"odt", "rtf", "doc"})
            documents.insert(QString::fromUtf8(ext),
                             testsupport::readFile(dir + QStringLiteral("/phrase.") + QString::fromUtf8(ext)));
        // A cover page of its own: its page style (one of the document's, or LibreOffice's own
        // "First Page") hands over to the next pages' one, each with a header of its own.
        for (const bool propre : {true, false}) {
            const QString nom = propre ? QStringLiteral("couverture") : QStringLiteral("premiere");
            testsupport::writeFile(dir + QLatin1Char('/') + nom + QStringLiteral(".fodt"), couvertureFodt(propre));
            convertir(nom + QStringLiteral(".fodt"), QStringLiteral("odt"));
            documents.insert(nom, testsupport::readFile(dir + QLatin1Char('/') + nom + QStringLiteral(".odt")));
        }
    }
    static void TearDownTestSuite()
    {
        delete racine;
        racine = nullptr;
    }

    void SetUp() override
    {
        ASSERT_TRUE(QFileInfo(soffice()).isExecutable()) << "LibreOffice-mini is missing beside kestrane";
        for (auto it = documents.cbegin(); it != documents.cend(); ++it)
            ASSERT_FALSE(it.value().isEmpty()) << "LibreOffice did not make phrase." << it.key().toStdString();
        tmp = dossier.path() + QStringLiteral("/tmp");
        QDir().mkpath(tmp);
        env = aide::environnement(tmp, QString());
        env.insert(QStringLiteral("XDG_CACHE_HOME"), dossier.path() + QStringLiteral("/caches"));
    }

    void TearDown() override
    {
        // Nothing is left: no work folder, and no LibreOffice process of ours.
        EXPECT_EQ(aide::contenu(tmp), QStringList());
        QDirIterator proc(QStringLiteral("/proc"), QDir::Dirs | QDir::NoDotAndDotDot);
        while (proc.hasNext()) {
            const QString p = proc.next();
            QByteArray cmd = testsupport::readFile(p + QStringLiteral("/cmdline"));
            EXPECT_FALSE(cmd.contains(tmp.toUtf8())) << "still running: " << cmd.replace('\0', ' ').toStdString();
        }
    }

    // LibreOffice may die of itself inside the service too (its answer is then "echec"): an
    // answer of "echec" to a request that should convert is asked for once more, on a
    // connection of its own, and the test's output says so. The second answer is final.
    aide::Reponses reessayerLesEchecs(aide::Reponses r, const QStringList &noms, const QList<QByteArray> &octets)
    {
        for (qsizetype i = 0; i < qsizetype(r.trames.size()) && i < noms.size(); ++i) {
            if (r.trames[size_t(i)].genre != Trame::Genre::Erreur || r.trames[size_t(i)].texte != "echec")
                continue;
            std::cout << "[ LibreOffice ] " << noms[i].toStdString()
                      << " gave \"echec\": LibreOffice may have died, once more" << std::endl;
            aide::Connexion c;
            if (!c.demarrer(env))
                continue;
            c.envoyer(aide::demande(noms[i], octets[i]));
            const aide::Reponses encore = aide::decouper(c.finir(aide::AttenteGenereuseMs));
            if (encore.trames.size() == 1)
                r.trames[size_t(i)] = encore.trames[0];
        }
        return r;
    }

    // The text of word/document.xml (or of another part), read by the project's own ZIP reader.
    static QByteArray documentXml(const QByteArray &docx, const QString &partie = QStringLiteral("word/document.xml"))
    {
        try {
            const Zip zip = Zip::depuisOctets(docx);
            return zip.lire(partie).value_or(QByteArray());
        } catch (const std::exception &) {
            return {};
        }
    }

    // A flat OpenDocument text whose first page has a page style of its own (one of the
    // document's, `propre`, or LibreOffice's "First Page"), handing over to the next pages' style,
    // each with its header; three pages of text.
    static QByteArray couvertureFodt(bool propre)
    {
        const QByteArray premiere = propre ? "Couverture" : "First_20_Page";
        const QByteArray suite = propre ? "Suite" : "Standard";
        QByteArray corps;
        for (int i = 0; i < 120; ++i)
            corps += "<text:p>" + Phrase + "</text:p>\n";
        return QByteArrayLiteral(R"(<?xml version="1.0" encoding="UTF-8"?>
<office:document xmlns:office="urn:oasis:names:tc:opendocument:xmlns:office:1.0" xmlns:style="urn:oasis:names:tc:opendocument:xmlns:style:1.0" xmlns:text="urn:oasis:names:tc:opendocument:xmlns:text:1.0" xmlns:fo="urn:oasis:names:tc:opendocument:xmlns:xsl-fo-compatible:1.0" office:version="1.3" office:mimetype="application/vnd.oasis.opendocument.text">
<office:automatic-styles>
<style:page-layout style:name="pm1"><style:page-layout-properties fo:page-width="21cm" fo:page-height="29.7cm" fo:margin-top="2cm" fo:margin-bottom="2cm" fo:margin-left="2cm" fo:margin-right="2cm"/><style:header-style/></style:page-layout>
<style:style style:name="P1" style:family="paragraph" style:master-page-name=")") + premiere + QByteArrayLiteral(R"("/>
</office:automatic-styles>
<office:master-styles>
<style:master-page style:name=")") + premiere + QByteArrayLiteral(R"(" style:page-layout-name="pm1" style:next-style-name=")") + suite + QByteArrayLiteral(R"("><style:header><text:p>Entete de la couverture</text:p></style:header></style:master-page>
<style:master-page style:name=")") + suite + QByteArrayLiteral(R"(" style:page-layout-name="pm1"><style:header><text:p>Entete des pages suivantes</text:p></style:header></style:master-page>
</office:master-styles>
<office:body><office:text>
<text:p text:style-name="P1">Couverture</text:p>
)") + corps + QByteArrayLiteral("</office:text></office:body></office:document>\n");
    }

    QTemporaryDir dossier;
    QString tmp;
    QProcessEnvironment env;
};

TEST_F(LibreOfficeReel, OdtRtfDocDevinnentDocx)
{
    aide::Connexion c;
    ASSERT_TRUE(c.demarrer(env));
    const QStringList formats = {QStringLiteral("odt"), QStringLiteral("rtf"), QStringLiteral("doc")};
    QStringList noms;
    QList<QByteArray> octets;
    for (const QString &f : formats) {
        noms << QStringLiteral("document.") + f;
        octets << documents.value(f);
        c.envoyer(aide::demande(noms.last(), octets.last()));
    }
    const aide::Reponses r = reessayerLesEchecs(aide::decouper(c.finir(aide::AttenteGenereuseMs)), noms, octets);
    EXPECT_EQ(c.statut(), 0);
    ASSERT_EQ(r.trames.size(), 3u);
    for (int i = 0; i < 3; ++i) {
        SCOPED_TRACE(formats[i].toStdString());
        EXPECT_EQ(r.trames[i].genre, Trame::Genre::Reponse) << r.trames[i].texte.toStdString();
        EXPECT_TRUE(documentXml(r.trames[i].donnees).contains(Phrase));
    }
}

// A document whose .docx needs nothing of a layout is converted without laying it out, through
// LibreOffice's UNO bridge (only a view writes its zoom into the settings); one whose cover page
// has a page style of its own (the document's, or LibreOffice's "First Page") keeps, laid out, the
// cover's header and the next pages' one.
TEST_F(LibreOfficeReel, MiseEnPageSeulementQuandLExportEnABesoin)
{
    if (!QFileInfo(QStringLiteral(VELMORA_BIN_DIR "/LibreOffice-python")).isExecutable())
        GTEST_SKIP() << "no Python with LibreOffice's UNO bridge beside kestrane (python3-uno)";
    const QStringList noms = {QStringLiteral("document.odt"), QStringLiteral("document.doc"),
                              QStringLiteral("document.odt"), QStringLiteral("document.odt")};
    const QList<QByteArray> octets = {documents.value(QStringLiteral("odt")), documents.value(QStringLiteral("doc")),
                                      documents.value(QStringLiteral("couverture")),
                                      documents.value(QStringLiteral("premiere"))};
    // These short documents go through the bridge too.
    env.insert(QStringLiteral("KESTRANE_ESSAI_TAILLE_UNO"), QStringLiteral("0"));
    aide::Connexion c;
    ASSERT_TRUE(c.demarrer(env));
    for (int i = 0; i < 4; ++i)
        c.envoyer(aide::demande(noms[i], octets[i]));
    const aide::Reponses r = reessayerLesEchecs(aide::decouper(c.finir(aide::AttenteGenereuseMs)), noms, octets);
    ASSERT_EQ(r.trames.size(), 4u);
    for (int i = 0; i < 4; ++i) {
        SCOPED_TRACE(i);
        ASSERT_EQ(r.trames[i].genre, Trame::Genre::Reponse) << r.trames[i].texte.toStdString();
        const QByteArray docx = r.trames[i].donnees;
        EXPECT_TRUE(documentXml(docx).contains(Phrase));
        const QByteArray reglages = documentXml(docx, QStringLiteral("word/settings.xml"));
        EXPECT_FALSE(reglages.isEmpty());
        if (i < 2) {
            EXPECT_FALSE(reglages.contains("<w:zoom")) << "laid out";
            continue;
        }
        EXPECT_TRUE(documentXml(docx).contains("<w:titlePg/>"));
        QByteArray entetes;
        for (int h = 1; h <= 4; ++h)
            entetes += documentXml(docx, QStringLiteral("word/header%1.xml").arg(h));
        EXPECT_TRUE(entetes.contains("Entete de la couverture"));
        EXPECT_TRUE(entetes.contains("Entete des pages suivantes"));
    }
}

TEST_F(LibreOfficeReel, TroisConversionsALaFois)
{
    const QStringList formats = {QStringLiteral("odt"), QStringLiteral("rtf"), QStringLiteral("doc")};
    aide::Connexion connexions[3];
    for (int i = 0; i < 3; ++i) {
        ASSERT_TRUE(connexions[i].demarrer(env));
        connexions[i].envoyer(aide::demande(QStringLiteral("document.") + formats[i], documents.value(formats[i])));
    }
    for (int i = 0; i < 3; ++i) {
        SCOPED_TRACE(formats[i].toStdString());
        const QString nom = QStringLiteral("document.") + formats[i];
        const aide::Reponses r = reessayerLesEchecs(aide::decouper(connexions[i].finir(aide::AttenteGenereuseMs)),
                                                    {nom}, {documents.value(formats[i])});
        ASSERT_EQ(r.trames.size(), 1u);
        EXPECT_EQ(r.trames[0].genre, Trame::Genre::Reponse) << r.trames[0].texte.toStdString();
        EXPECT_TRUE(documentXml(r.trames[0].donnees).contains(Phrase));
    }
}

TEST_F(LibreOfficeReel, LaConversionSuivanteReprendLeProfilQueLaPremiereAFait)
{
    // LibreOffice writes this file when it makes a profile, and leaves it afterwards.
    const QString profil = dossier.path() + QStringLiteral("/caches/com.nerolith.velmora.Kestrane/profil");
    const QString marque = profil + QStringLiteral("/user/extensions/buildid");
    // One request on a service of its own, as the app sends it; true when it converted.
    const auto convertir = [&](const QString &format) {
        aide::Connexion c;
        if (!c.demarrer(env))
            return false;
        c.envoyer(aide::demande(QStringLiteral("document.") + format, documents.value(format)));
        const aide::Reponses r = aide::decouper(c.finir(aide::AttenteGenereuseMs));
        if (r.trames.size() != 1 || r.trames[0].genre != Trame::Genre::Reponse) {
            std::cout << "[ LibreOffice ] " << format.toStdString() << " gave \"" << (r.trames.empty() ? std::string() : r.trames[0].texte.toStdString())
                      << "\": LibreOffice may have died, once more" << std::endl;
            return false;
        }
        return documentXml(r.trames[0].donnees).contains(Phrase);
    };
    // Two conversions in a row that converted (one more when LibreOffice died in one): the second
    // started from the profile the first made.
    const QStringList formats = {QStringLiteral("rtf"), QStringLiteral("doc"), QStringLiteral("odt")};
    std::optional<FileStamp> avant;
    bool compare = false;
    for (int i = 0; i < 4 && !compare; ++i) {
        const bool ok = convertir(formats[i % 3]);
        const FileStamp maintenant = FileStamp::of(marque);
        if (ok && avant) {
            EXPECT_EQ(maintenant, *avant) << "the profile was made again";
            compare = true;
        }
        avant = ok && maintenant.isValid() ? std::optional<FileStamp>(maintenant) : std::nullopt;
    }
    EXPECT_TRUE(compare) << "no two conversions in a row";
    // Still private, macros still off.
    EXPECT_EQ(int(QFileInfo(profil).permissions() & 0x7077), QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    EXPECT_TRUE(testsupport::readFile(profil + QStringLiteral("/user/registrymodifications.xcu"))
                    .contains("<prop oor:name=\"DisableMacrosExecution\" oor:op=\"fuse\"><value>true</value></prop>"));
    // No run took itself for the first of a new version: LibreOffice's drawing self-tests,
    // which write this log, never ran.
    EXPECT_FALSE(QFileInfo::exists(profil + QStringLiteral("/user/GraphicsRenderTests.log")));
}

// An .odt whose document-load event calls a Basic macro that writes a marker file.
QByteArray odtAvecMacro(const QString &dossier, const QString &marque)
{
    const QString py = dossier + QStringLiteral("/macro.py");
    testsupport::writeFile(py, QByteArrayLiteral(R"PY(
import sys, zipfile
sortie, marque = sys.argv[1], sys.argv[2]
contenu = '''<?xml version="1.0" encoding="UTF-8"?>
<office:document-content xmlns:office="urn:oasis:names:tc:opendocument:xmlns:office:1.0" xmlns:text="urn:oasis:names:tc:opendocument:xmlns:text:1.0" xmlns:script="urn:oasis:names:tc:opendocument:xmlns:script:1.0" xmlns:xlink="http://www.w3.org/1999/xlink" xmlns:dom="http://www.w3.org/2001/xml-events" xmlns:ooo="http://openoffice.org/2004/office" office:version="1.3">
<office:scripts><office:event-listeners>
<script:event-listener script:language="ooo:script" script:event-name="dom:load" xlink:href="vnd.sun.star.script:Standard.Module1.Marque?language=Basic&amp;location=document" xlink:type="simple"/>
<script:event-listener script:language="ooo:script" script:event-name="office:load-finished" xlink:href="vnd.sun.star.script:Standard.Module1.Marque?language=Basic&amp;location=document" xlink:type="simple"/>
</office:event-listeners></office:scripts>
<office:body><office:text><text:p>Document avec macro au chargement.</text:p></office:text></office:body></office:document-content>'''
module = '''<?xml version="1.0" encoding="UTF-8"?>
<!DOCTYPE script:module PUBLIC "-//OpenOffice.org//DTD OfficeDocument 1.0//EN" "module.dtd">
<script:module xmlns:script="http://openoffice.org/2000/script" script:name="Module1" script:language="StarBasic">Sub Marque
  Dim f As Integer
  f = FreeFile
  Open "%s" For Output As #f
  Print #f, "macro"
  Close #f
  Shell("touch", 0, "%s.shell")
End Sub
</script:module>''' % (marque, marque)
lb = '''<?xml version="1.0" encoding="UTF-8"?>
<!DOCTYPE library:library PUBLIC "-//OpenOffice.org//DTD OfficeDocument 1.0//EN" "library.dtd">
<library:library xmlns:library="http://openoffice.org/2000/library" library:name="Standard" library:readonly="false" library:passwordprotected="false">
 <library:element library:name="Module1"/>
</library:library>'''
lc = '''<?xml version="1.0" encoding="UTF-8"?>
<!DOCTYPE library:libraries PUBLIC "-//OpenOffice.org//DTD OfficeDocument 1.0//EN" "libraries.dtd">
<library:libraries xmlns:library="http://openoffice.org/2000/library" xmlns:xlink="http://www.w3.org/1999/xlink">
 <library:library library:name="Standard" library:link="false"/>
</library:libraries>'''
manifeste = '''<?xml version="1.0" encoding="UTF-8"?>
<manifest:manifest xmlns:manifest="urn:oasis:names:tc:opendocument:xmlns:manifest:1.0" manifest:version="1.3">
 <manifest:file-entry manifest:full-path="/" manifest:media-type="application/vnd.oasis.opendocument.text"/>
 <manifest:file-entry manifest:full-path="content.xml" manifest:media-type="text/xml"/>
 <manifest:file-entry manifest:full-path="Basic/script-lc.xml" manifest:media-type="text/xml"/>
 <manifest:file-entry manifest:full-path="Basic/Standard/script-lb.xml" manifest:media-type="text/xml"/>
 <manifest:file-entry manifest:full-path="Basic/Standard/Module1.xml" manifest:media-type="text/xml"/>
</manifest:manifest>'''
with zipfile.ZipFile(sortie, 'w') as z:
    z.writestr(zipfile.ZipInfo('mimetype'), 'application/vnd.oasis.opendocument.text')
    for nom, texte in [('content.xml', contenu), ('Basic/script-lc.xml', lc),
                       ('Basic/Standard/script-lb.xml', lb), ('Basic/Standard/Module1.xml', module),
                       ('META-INF/manifest.xml', manifeste)]:
        z.writestr(nom, texte, compress_type=zipfile.ZIP_DEFLATED)
)PY"));
    const QString odt = dossier + QStringLiteral("/macro.odt");
    testsupport::run(QStringLiteral("python3"), {py, odt, marque});
    return testsupport::readFile(odt);
}

TEST_F(LibreOfficeReel, MacroAuChargementNeTournePas)
{
    const QString marque = dossier.path() + QStringLiteral("/marque");
    const QByteArray odt = odtAvecMacro(dossier.path(), marque);
    ASSERT_FALSE(odt.isEmpty());

    // On a kept profile: a document converted before it, on the same connection.
    aide::Connexion c;
    ASSERT_TRUE(c.demarrer(env));
    c.envoyer(aide::demande(QStringLiteral("document.rtf"), documents.value(QStringLiteral("rtf"))));
    c.envoyer(aide::demande(QStringLiteral("document.odt"), odt));
    const aide::Reponses r = reessayerLesEchecs(aide::decouper(c.finir(aide::AttenteGenereuseMs)),
                                                {QStringLiteral("document.rtf"), QStringLiteral("document.odt")},
                                                {documents.value(QStringLiteral("rtf")), odt});
    ASSERT_EQ(r.trames.size(), 2u);
    EXPECT_EQ(r.trames[1].genre, Trame::Genre::Reponse) << r.trames[1].texte.toStdString();
    EXPECT_TRUE(documentXml(r.trames[1].donnees).contains("Document avec macro au chargement."));
    EXPECT_FALSE(QFileInfo::exists(marque));
    EXPECT_FALSE(QFileInfo::exists(marque + QStringLiteral(".shell")));
}

} // namespace

namespace {

// Resident memory high-water mark of a running process, in KiB (0 when unknown).
qint64 pointeMemoireKo(qint64 pid)
{
    const QByteArray status = testsupport::readFile(QStringLiteral("/proc/%1/status").arg(pid));
    for (const QByteArray &ligne : status.split('\n')) {
        if (ligne.startsWith("VmHWM:"))
            return ligne.mid(6).trimmed().split(' ').value(0).toLongLong();
    }
    return 0;
}

TEST_F(LibreOfficeReel, TexteQuiGonfleArreteParLaLimiteDeMemoire)
{
    // A 1.5 MB .odt whose content.xml inflates to one paragraph of 1.5 GB: unbounded,
    // LibreOffice grows past 8 GiB before the time limit.
    const QString odt = dossier.path() + QStringLiteral("/gonfle.odt");
    const QString py = dossier.path() + QStringLiteral("/gonfle.py");
    testsupport::writeFile(py, QByteArrayLiteral(R"PY(
import sys, zipfile
with zipfile.ZipFile(sys.argv[1], 'w', compression=zipfile.ZIP_DEFLATED, compresslevel=9) as z:
    z.writestr(zipfile.ZipInfo('mimetype'), 'application/vnd.oasis.opendocument.text', compress_type=zipfile.ZIP_STORED)
    z.writestr('META-INF/manifest.xml', '<?xml version="1.0" encoding="UTF-8"?>\n<manifest:manifest xmlns:manifest="urn:oasis:names:tc:opendocument:xmlns:manifest:1.0" manifest:version="1.3"><manifest:file-entry manifest:full-path="/" manifest:media-type="application/vnd.oasis.opendocument.text"/><manifest:file-entry manifest:full-path="content.xml" manifest:media-type="text/xml"/></manifest:manifest>')
    with z.open('content.xml', 'w', force_zip64=True) as f:
        f.write(b'<?xml version="1.0" encoding="UTF-8"?>\n<office:document-content xmlns:office="urn:oasis:names:tc:opendocument:xmlns:office:1.0" xmlns:text="urn:oasis:names:tc:opendocument:xmlns:text:1.0" office:version="1.3"><office:body><office:text><text:p>')
        bloc = b'a' * (1 << 20)
        for i in range(1500):
            f.write(bloc)
        f.write(b'</text:p></office:text></office:body></office:document-content>')
)PY"));
    testsupport::run(QStringLiteral("python3"), {py, odt}, 300000);
    const QByteArray octets = testsupport::readFile(odt);
    ASSERT_FALSE(octets.isEmpty());
    ASSERT_LT(octets.size(), 4 << 20);

    aide::Connexion c;
    ASSERT_TRUE(c.demarrer(env));
    c.envoyer(aide::demande(QStringLiteral("document.odt"), octets));
    ASSERT_TRUE(c.attendreReponses(1, aide::AttenteGenereuseMs));
    // The service itself never held more than the request and its own code.
    const qint64 pointe = pointeMemoireKo(c.processus.processId());
    const aide::Reponses r = aide::decouper(c.finir(aide::AttenteGenereuseMs));
    EXPECT_EQ(c.statut(), 0);
    ASSERT_EQ(r.trames.size(), 1u);
    EXPECT_EQ(r.trames[0].genre, Trame::Genre::Erreur);
    EXPECT_EQ(r.trames[0].texte, QByteArray("echec"));
    EXPECT_GT(pointe, 0);
    EXPECT_LT(pointe, 64 * 1024) << pointe << " KiB";
}

} // namespace
