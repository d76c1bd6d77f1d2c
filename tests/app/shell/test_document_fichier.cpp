// The file document: a new document (blank, or the pending template once), the import of each
// readable type with the conversion service and the simplified reader as fallback, French
// reasons for what cannot be opened, the snapshot and .docx saving, the edited mark from the
// editor; and the recovery copies (private, written on the timer while unsaved, removed on save,
// close or undo, taken over and reopened after a session that ended without closing).
#include "Saisie.h"
#include "../../Word/FixturesDocx.h"
#include "app/shell/CopiesSecours.h"
#include "app/shell/DelegueDocuments.h"
#include "app/shell/DocumentTexteFichier.h"
#include "app/shell/TypesContenu.h"

#include "app/editor/Editeur.h"
#include "app/editor/StyleParagraphe.h"
#include "app/layout/Manuscrit.h"
#include "app/home/modeles/ModeleEnAttente.h"
#include "app/layout/ZoneTexte.h"
#include "kit/BramwelUI/Clock.h"

#include "Word/FixturesSimplifie.h"
#include "Word/ProgrammesExternes.h"
#include "Word/ecrivain/EcrivainDocx.h"
#include "Word/import/LecteurSimplifie.h"
#include "Word/lecteur/LecteurDocx.h"
#include "Word/modele/AttributsVL.h"
#include "Word/zip/Zip.h"
#include "common/DocumentsSource.h"
#include "common/Fenetres.h"
#include "common/TestSupport.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QMessageBox>
#include <QProcess>
#include <QPushButton>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>

#include <csignal>

#include <sys/stat.h>
#include <functional>
#include <iostream>
#include <optional>

namespace {

using fenetres::attendre;
using fenetres::visible;

// Wraps one line of text in a .docx package, set in the body style. The line feed added here ends
// the paragraph, so a package made from "Avant" reads back as "Avant\n" through `texteDe`. That is
// why the expected texts below end in a line feed that the test itself did not type.
QByteArray paquet(const QString &texte)
{
    DocumentTexte d;
    d.corps = AttributedString(texte + QLatin1Char('\n'), StyleParagraphe(StyleParagraphe::corps).attributs());
    return EcrivainDocx::ecrire(d);
}

// A package whose main document declares more bytes, once inflated, than any part the reader
// takes (what a zip bomb declares of itself).
QByteArray bombeDocx()
{
    // Starts from a well-formed package with 600 characters of text and falsifies nothing but the
    // declared size of its main part. The compressed bytes stay as they were, so the refusal has
    // to come from the declaration and the fixture stays small.
    QByteArray o = paquet(QStringLiteral("bombe ").repeated(100));
    // One byte above the limit is the smallest size that must be refused, so the case also fails
    // if the reader's comparison is off by one.
    const quint32 taille = quint32(Zip::TailleMaxEntree + 1);
    // A ZIP states an entry's size twice, in the local header before its data (PK 3 4) and in the
    // central directory (PK 1 2). Both are patched, so the case does not depend on which of the
    // two the reader trusts.
    for (const QByteArray &signature : {QByteArray("PK\x03\x04", 4), QByteArray("PK\x01\x02", 4)}) {
        for (qsizetype i = o.indexOf(signature); i >= 0; i = o.indexOf(signature, i + 4)) {
            // The entry name starts 30 bytes into a local header and 46 bytes into a central one;
            // the third signature byte, 3 or 1, tells them apart. Comparing the name's 17
            // characters leaves the package's other entries as they are.
            const qsizetype nom = i + (signature.at(2) == 3 ? 30 : 46);
            if (!o.mid(nom, 17).startsWith("word/document.xml"))
                continue;
            // The uncompressed size lies at offset 22 of a local header and at offset 24 of a
            // central one.
            const qsizetype champ = i + (signature.at(2) == 3 ? 22 : 24);
            // ZIP numbers are little-endian, so the lowest byte goes first: a size of 0x01020304
            // would be stored as 04 03 02 01.
            for (int k = 0; k < 4; ++k)
                o[champ + k] = char((taille >> (8 * k)) & 0xff);
        }
    }
    return o;
}

// Saved packages are compared by the text read back from them, not byte by byte, so these tests
// hold whatever the writer puts around the text.
QString texteDe(const QByteArray &docx)
{
    return LecteurDocx::lireOctets(docx).corps.string();
}

// A conversion that notes what it was given and answers as told.
struct ConversionEssai {
    // Without a value it plays a service that could not convert; with one, the bytes are handed on
    // as the converted package, even when they are no package at all.
    std::optional<QByteArray> reponse;
    QStringList extensions;

    // The returned function keeps a pointer to this object, so the object must outlive whatever
    // holds the function. Where a delegate or a document receives it, the `ConversionEssai` is
    // declared first and is therefore destroyed last.
    DocumentTexteFichier::Conversion fonction()
    {
        return [this](const QByteArray &, const QString &extension, const std::atomic_bool &) {
            extensions << extension;
            return reponse;
        };
    }
};

// Built at the first call and kept for the rest of the run, so the reference can be passed to
// `importer` and compared with the attributes of the imported text without any question of
// lifetime.
const Attributes &corps()
{
    static const Attributes a = StyleParagraphe(StyleParagraphe::corps).attributs();
    return a;
}

// Imports from memory, with no file and no controller, and with a cancel flag that stays false.
// Refusals come out as a `DocumentError`, which the tests catch themselves.
DocumentTexte importer(const QByteArray &octets, const ContentType &type, ConversionEssai &conversion)
{
    std::atomic_bool annulation{false};
    return DocumentTexteFichier::importer(octets, type, corps(), conversion.fonction(), annulation);
}

} // namespace

// Asks the controller for three documents in a row: a blank one, one while a template is pending,
// and one after it. The last shows that taking the template also uses it up. The static casts rely
// on the delegate making `DocumentTexteFichier` objects, as nothing checks the type at run time.
TEST(DocumentTexteFichier, ANewDocumentIsBlankOrThePendingTemplateOnce)
{
    DelegueDocuments delegue;
    QTemporaryDir dossier;
    // The settings file lives in the temporary folder, so each run starts from empty settings.
    UserDefaults defaults(dossier.filePath(QStringLiteral("d.json")));
    DocumentController controleur(delegue, defaults);

    auto *vierge = static_cast<DocumentTexteFichier *>(controleur.newDocument());
    const DocumentTexte &v = vierge->contenuInitial();
    EXPECT_TRUE(v.corps.string().isEmpty());
    EXPECT_EQ(v.format, FormatPage::a4());
    EXPECT_EQ(v.colonnes, 1);
    EXPECT_EQ(v.ecartColonnes, 36);
    EXPECT_TRUE(v.remarques.isEmpty());

    DocumentTexteFichier *modele = nullptr;
    // The document has to be created inside the callback, while the template is pending. `modele`
    // is checked right after the call, with no event loop in between, so the callback must have
    // run before `ouvrir` returns.
    ModeleEnAttente::ouvrir(Modele::facture, [&] {
        modele = static_cast<DocumentTexteFichier *>(controleur.newDocument());
    });
    ASSERT_NE(modele, nullptr);
    EXPECT_EQ(modele->contenuInitial().corps.string(), Modele(Modele::facture).contenu().corps.string());
    auto *suivant = static_cast<DocumentTexteFichier *>(controleur.newDocument());
    EXPECT_TRUE(suivant->contenuInitial().corps.string().isEmpty()) << "the template served one document";
}

TEST(DocumentTexteFichier, EachTypeIsReadThroughTheConversionOrTheSimplifiedReader)
{
    // The carriage return ends the paragraph in this Word text; the simplified reader must give it
    // back as a line feed, as the expected "Compte rendu\n" shows.
    fixtures::DocWord doc;
    doc.pieces = {{QStringLiteral("Compte rendu\r"), true}};
    const QByteArray octetsDoc = doc.fichier();
    const QByteArray octetsOdt = fixtures::odt(QStringLiteral("<text:p>Ordre du jour</text:p>"));
    const QByteArray octetsRtf("{\\rtf1\\ansi Lettre {\\b importante}\\par}");
    const QString remarque = LecteurSimplifie::remarque();

    struct Cas {
        const char *nom;
        ContentType type;
        QByteArray octets;
        std::optional<QByteArray> conversion;  // what the service answers
        QString extension;                     // what it is asked ("" : not asked)
        QString texte;
        QStringList remarques;
    };
    // The text tells which route was taken. "Converti" exists nowhere but in the package the fake
    // service answers, so finding it means that package was read; finding the source's own words
    // means the fallback was used. Plain text goes through neither: its "\r\n" becomes "\n" and no
    // final line feed is added, so "Deuxième" stays the end.
    const Cas cas[] = {
        {"docx", TypesContenu::docx(), paquet(QStringLiteral("Chère Élise")), std::nullopt, {},
         QStringLiteral("Chère Élise\n"), {}},
        {"odt converted", TypesContenu::odt(), octetsOdt, paquet(QStringLiteral("Converti")), QStringLiteral("odt"),
         QStringLiteral("Converti\n"), {}},
        {"doc converted: the reader's remarks only", TypesContenu::doc(), octetsDoc, paquet(QStringLiteral("Converti")),
         QStringLiteral("doc"), QStringLiteral("Converti\n"), {}},
        {"doc without service", TypesContenu::doc(), octetsDoc, std::nullopt, QStringLiteral("doc"),
         QStringLiteral("Compte rendu\n"), {remarque}},
        {"odt with a package the reader refuses", TypesContenu::odt(), octetsOdt, QByteArray("pas un zip"),
         QStringLiteral("odt"), QStringLiteral("Ordre du jour\n"), {remarque}},
        {"rtf without service: no remark", TypesContenu::texteRiche(), octetsRtf, std::nullopt, QStringLiteral("rtf"),
         QStringLiteral("Lettre importante\n"), {}},
        {"plain text", TypesContenu::texteBrut(), QByteArray("Première ligne\r\nDeuxième"), std::nullopt, {},
         QStringLiteral("Première ligne\nDeuxième"), {}},
        {"empty plain text", TypesContenu::texteBrut(), QByteArray(), std::nullopt, {}, QString(), {}},
    };
    for (const Cas &c : cas) {
        SCOPED_TRACE(c.nom);
        // A new recorder for each case, so `extensions` holds this case's requests and nothing
        // from the one before.
        ConversionEssai conversion{c.conversion, {}};
        const DocumentTexte d = importer(c.octets, c.type, conversion);
        // The whole list is compared: a second request for the same file fails the case just as a
        // missing one does.
        EXPECT_EQ(conversion.extensions, c.extension.isEmpty() ? QStringList() : QStringList{c.extension});
        EXPECT_EQ(d.corps.string(), c.texte);
        EXPECT_EQ(d.remarques, c.remarques);
        EXPECT_EQ(d.format, FormatPage::a4());
    }

    // Plain text is set in the body style over its whole length.
    ConversionEssai rien;
    // `etendue` receives the stretch over which the attributes at position 0 hold. When it equals
    // the full length, both lines share one style with no break at the line feed, so checking the
    // attributes at 0 is enough for the whole text.
    const DocumentTexte t = importer(QByteArray("Un\nDeux\n"), TypesContenu::texteBrut(), rien);
    Range etendue;
    const Attributes a = t.corps.attributes(0, &etendue);
    EXPECT_EQ(etendue, Range(0, t.corps.length()));
    EXPECT_EQ(a, corps());
}

// Each case is refused with a reason meant for the user. The .docx cases go through twice, once
// from memory and once from a file, because the two entry points must not explain the same content
// differently.
TEST(DocumentTexteFichier, WhatCannotBeOpenedGivesAFrenchReason)
{
    struct Cas {
        const char *nom;
        ContentType type;
        QByteArray octets;
        // Null means that any non-empty reason will do. A .docx case must give its sentence,
        // because the check on the file compares it without testing for null.
        const char *raison;
    };
    // The picture cases state their byte counts because their data contains zero bytes, where a
    // plain literal would be cut. The truncated case keeps the first half of a good package, which
    // loses the directory a ZIP has at its end. The long case holds 3,000,000 empty paragraphs,
    // six times the limit its message names.
    const Cas cas[] = {
        {"pages without service", TypesContenu::pages(), QByteArray("PK\3\4 pas vraiment"),
         "Ce document Pages n’a pas pu être converti en document Word."},
        {"docx that is plain text", TypesContenu::docx(), QByteArray("Bonjour, je suis du texte."),
         "Ce fichier contient du texte brut, pas un document Word."},
        {"docx that is nothing known", TypesContenu::docx(), QByteArray("\x01\x02\x03 ni zip ni texte", 22),
         "Ce fichier n’est pas un document Word : son contenu n’est pas une archive .docx."},
        {"empty docx", TypesContenu::docx(), QByteArray(), "Le fichier est vide."},
        {"picture named docx", TypesContenu::docx(), QByteArray("\x89PNG\r\n\x1a\n\0\0\0\rIHDR", 16),
         "Ce fichier est une image, pas un document Word."},
        {"jpeg named docx", TypesContenu::docx(), QByteArray("\xFF\xD8\xFF\xE0\0\x10JFIF", 10),
         "Ce fichier est une image, pas un document Word."},
        {"pdf named docx", TypesContenu::docx(), QByteArray("%PDF-1.7\n%\xE2\xE3\xCF\xD3\n"),
         "Ce fichier est un document PDF, pas un document Word."},
        {"Word 97 named docx", TypesContenu::docx(),
         testsupport::readFile(testsupport::sourceDir() + QStringLiteral("/tools/fuzz-lecteur-doc/graines/libreoffice.doc")),
         "Ce fichier est un document Word 97-2003 nommé comme un document Word récent : renommez-le en .doc pour l’ouvrir."},
        {"rtf named docx", TypesContenu::docx(), QByteArray("{\\rtf1\\ansi Bonjour\\par}"),
         "Ce fichier est un document RTF nommé comme un document Word : renommez-le en .rtf pour l’ouvrir."},
        {"odt named docx", TypesContenu::docx(), testsupport::documentSource("odt", "<x/>"),
         "Ce fichier est un document OpenDocument nommé comme un document Word : renommez-le en .odt pour l’ouvrir."},
        {"truncated docx", TypesContenu::docx(), paquet(QStringLiteral("x")).left(paquet(QStringLiteral("x")).size() / 2),
         "Le fichier est tronqué : sa fin manque, comme après une copie ou un téléchargement interrompus."},
        {"zip without a Word document", TypesContenu::docx(), testsupport::zipStocke({{"photo.txt", "x"}}),
         "Ce fichier est une archive qui ne contient pas de document Word."},
        {"malformed main document", TypesContenu::docx(),
         testsupport::zipStocke({{"word/document.xml", "<w:document><w:body><w:p>"}}),
         "Le texte de ce document Word est endommagé : il ne peut pas être lu."},
        {"more paragraphs than a document holds", TypesContenu::docx(),
         testsupport::zipStocke({{"word/document.xml", "<w:document xmlns:w=\"http://schemas.openxmlformats.org/wordprocessingml/2006/main\"><w:body>"
                                                       + QByteArray("<w:p/>").repeated(3'000'000) + "</w:body></w:document>"}}),
         "Ce document est trop long pour être ouvert : il compte plus de 500 000 paragraphes."},
        {"zip bomb", TypesContenu::docx(), bombeDocx(),
         "Ce document est trop volumineux pour être ouvert : une fois décompressé, il dépasse la taille permise."},
        {"odt that is no zip", TypesContenu::odt(), QByteArray("rien d’un paquet"), nullptr},
    };
    QTemporaryDir dossier;
    for (const Cas &c : cas) {
        SCOPED_TRACE(c.nom);
        ConversionEssai rien;
        try {
            // The import must leave by the exception; going past this call is the failure. An
            // exception of another type is not caught below, so it fails the test as well.
            importer(c.octets, c.type, rien);
            ADD_FAILURE() << "opened";
        } catch (const DocumentError &e) {
            EXPECT_FALSE(e.reason().isEmpty());
            if (c.raison)
                EXPECT_EQ(e.reason(), QString::fromUtf8(c.raison));
        }
        // A .docx is read from its file as the app opens it: the same reason.
        if (c.type != TypesContenu::docx())
            continue;
        // The case's name becomes the file's name, so the name of a .docx case must not contain a
        // slash.
        const QString chemin = dossier.filePath(QString::fromUtf8(c.nom) + QStringLiteral(".docx"));
        ASSERT_TRUE(testsupport::writeFile(chemin, c.octets));
        DocumentTexteFichier document({}, rien.fonction());
        std::atomic_bool annulation{false};
        try {
            // No editor is made and no controller is involved: `read` alone has to raise the
            // error, with the same type and an unset cancel flag.
            document.read(chemin, c.type, annulation);
            ADD_FAILURE() << "opened from the file";
        } catch (const DocumentError &e) {
            EXPECT_EQ(e.reason(), QString::fromUtf8(c.raison));
        }
    }
}

// Opening a FIFO for reading normally blocks until some program opens it for writing, and reading
// /dev/zero never reaches an end. A reader that did not check the kind of file first would
// therefore hang this test rather than fail a check.
TEST(DocumentTexteFichier, AFifoOrADeviceIsRefusedAtOnceNotWaitedOn)
{
    // A FIFO named as a document, that no program writes to, and a device that never ends.
    QTemporaryDir dossier;
    for (const char *nom : {"tube.docx", "tube.rtf", "tube.odt"}) {
        const QString tube = dossier.filePath(QString::fromLatin1(nom));
        // The path is passed in the file system's own encoding because `mkfifo` is a system call
        // that knows nothing of `QString`. The assertion keeps a failed creation from passing as a
        // refusal, since a missing file could not be read either.
        ASSERT_EQ(::mkfifo(QFile::encodeName(tube).constData(), 0600), 0);
    }
    const struct {
        const char *chemin;
        ContentType type;
    } cas[] = {
        {"tube.docx", TypesContenu::docx()},
        {"tube.rtf", TypesContenu::texteRiche()},
        {"tube.odt", TypesContenu::odt()},
        {"/dev/zero", TypesContenu::docx()},
        {"/dev/zero", TypesContenu::texteRiche()},
    };
    for (const auto &c : cas) {
        SCOPED_TRACE(c.chemin);
        // Absolute names such as /dev/zero are used as they are; the others are looked for in the
        // temporary folder.
        const QString chemin = QString::fromLatin1(c.chemin).startsWith(QLatin1Char('/'))
                                   ? QString::fromLatin1(c.chemin)
                                   : dossier.filePath(QString::fromLatin1(c.chemin));
        ConversionEssai rien;
        DocumentTexteFichier document({}, rien.fonction());
        std::atomic_bool annulation{false};
        try {
            document.read(chemin, c.type, annulation);
            ADD_FAILURE() << "opened";
        } catch (const DocumentError &e) {
            EXPECT_EQ(e.reason(), QStringLiteral("Le fichier n’a pas pu être lu."));
        }
        // The refusal comes before the conversion: the RTF and ODT cases would otherwise have
        // asked for one, as their types do in the tests above.
        EXPECT_TRUE(rien.extensions.isEmpty()) << "nothing sent to the conversion";
    }
}

// Follows an RTF letter from opening to its first save. The conversion gives nothing, so the
// simplified reader supplies the text. Saving then has to ask for a name, since the document is
// written as .docx and the RTF must stay as it was received.
TEST(DocumentTexteFichier, OpenedThroughTheControllerAForeignFileIsSavedAsDocxUnderANewName)
{
    QTemporaryDir dossier;
    UserDefaults defaults(dossier.filePath(QStringLiteral("d.json")));
    // Declared before the delegate, which keeps a function pointing into it.
    ConversionEssai rien;
    DelegueDocuments delegue({}, rien.fonction());
    DocumentController controleur(delegue, defaults);

    const QString rtf = dossier.filePath(QStringLiteral("lettre.rtf"));
    const QByteArray octetsRtf("{\\rtf1\\ansi Lettre\\par}");
    testsupport::writeFile(rtf, octetsRtf);
    // The document is not there yet when this returns, so the test runs the event loop until the
    // controller lists it.
    controleur.openDocument(rtf);
    ASSERT_TRUE(attendre([&] { return controleur.documents().size() == 1; }));
    auto *d = static_cast<DocumentTexteFichier *>(controleur.documents()[0]);
    EXPECT_EQ(d->fileType(), TypesContenu::texteRiche());
    EXPECT_EQ(rien.extensions, QStringList{QStringLiteral("rtf")});

    bool fini = false;
    // The result arrives through the callback, after the panel has been answered. `fini` is
    // captured by reference, so the test waits for it before going on to read the files.
    controleur.saveDocument(d, [&](bool) { fini = true; });
    QFileDialog *panneau = nullptr;
    ASSERT_TRUE(attendre([&] { return (panneau = visible<QFileDialog>()) != nullptr; }));
    // The panel proposes the source's base name with the new extension: lettre.rtf becomes
    // lettre.docx.
    EXPECT_EQ(QFileInfo(panneau->selectedFiles().value(0)).fileName(), QStringLiteral("lettre.docx"));
    panneau->selectFile(dossier.filePath(QStringLiteral("lettre.docx")));
    // `accept` is protected in `QFileDialog`, so it is called by name through the meta-object, as
    // if the user had confirmed the panel.
    QMetaObject::invokeMethod(panneau, "accept");
    ASSERT_TRUE(attendre([&] { return fini; }));
    EXPECT_EQ(testsupport::readFile(rtf), octetsRtf) << "the source file is never written";
    EXPECT_EQ(texteDe(testsupport::readFile(dossier.filePath(QStringLiteral("lettre.docx")))), QStringLiteral("Lettre\n"));
    // Once saved, the document belongs to the .docx and has its type, no longer that of the RTF it
    // was read from.
    EXPECT_EQ(d->fileType(), TypesContenu::docx());
}

// The whole chain with real programs: our writer makes a .docx, LibreOffice turns it into an .odt,
// and the controller opens that through the real service. Skipped where LibreOffice is missing.
TEST(DocumentTexteFichier, AnOdtWrittenByLibreOfficeOpensThroughTheConversionService)
{
    if (programmes::soffice().isEmpty())
        GTEST_SKIP() << "LibreOffice is not installed";
    QTemporaryDir dossier;
    const QString source = dossier.filePath(QStringLiteral("compte-rendu.docx"));
    testsupport::writeFile(source, paquet(QStringLiteral("Réunion du 3 mai : « ordre du jour »")));
    // The accents, the guillemets and the spaces around the punctuation in this text must survive
    // two conversions, from .docx to .odt and back.
    const auto r = programmes::convertir(dossier.path(), {source}, QStringLiteral("odt"));
    const QString odt = dossier.filePath(QStringLiteral("compte-rendu.odt"));
    ASSERT_TRUE(QFileInfo::exists(odt)) << r.err.toStdString();

    UserDefaults defaults(dossier.filePath(QStringLiteral("d.json")));
    DelegueDocuments delegue({}, [](const QByteArray &octets, const QString &extension, const std::atomic_bool &a) {
        ConvertisseurOffice::Options o;
        o.service = QStringLiteral(VELMORA_BIN_DIR "/kestrane");
        // The client watches the controller's own flag through this pointer. That is sound because
        // `enWord` returns its result directly, so the pointer is not needed after this function
        // has ended.
        o.annulation = &a;
        // Generous limits, for LibreOffice started on a machine busy with other work.
        o.delai = std::chrono::minutes(15);
        std::optional<QByteArray> docx = ConvertisseurOffice::enWord(octets, extension, o);
        // LibreOffice may die of itself in the service: once more, said in the test's output.
        if (!docx && !a) {
            // A cancelled conversion also gives nothing, so the flag is looked at first; otherwise
            // cancelling would start a second conversion.
            std::cout << "[ LibreOffice ] the conversion gave nothing: LibreOffice may have died, once more" << std::endl;
            docx = ConvertisseurOffice::enWord(octets, extension, o);
        }
        return docx;
    });
    // 900,000 ms, the same quarter of an hour as the client's delay. It is set before the document
    // is opened because a process receives its environment when it starts.
    qputenv("KESTRANE_ESSAI_DELAI_MS", QByteArray::number(15 * 60 * 1000));
    DocumentController controleur(delegue, defaults);
    // Lets the wait below end at once when opening fails, instead of running to its limit. The
    // count of documents checked afterwards then tells the two outcomes apart.
    QSignalSpy echecs(&controleur, &DocumentController::openFailed);
    controleur.openDocument(odt);
    // Sixteen minutes, one more than the delay of a single conversion, so a conversion that times
    // out is seen as a result and not cut off by the test's own wait.
    ASSERT_TRUE(QTest::qWaitFor([&] { return !controleur.documents().isEmpty() || !echecs.isEmpty(); }, 16 * 60 * 1000));
    ASSERT_EQ(controleur.documents().size(), 1);
    auto *d = static_cast<DocumentTexteFichier *>(controleur.documents()[0]);
    EXPECT_TRUE(d->contenuInitial().corps.string().contains(QStringLiteral("Réunion du 3 mai : « ordre du jour »")));
    // The text alone would not prove the route, since the simplified reader reads .odt files as
    // well; its remark is what it leaves behind.
    EXPECT_FALSE(d->contenuInitial().remarques.contains(LecteurSimplifie::remarque()))
        << "read from the converted package, not by the simplified reader";
    EXPECT_EQ(d->fileType(), TypesContenu::odt());
}

TEST(DocumentTexteFichier, BytesThatAreNoDocumentAreNotOpenedAsText)
{
    // Through the real service with a LibreOffice that would turn anything into a .docx:
    // random bytes or an empty file under a foreign type never reach it, and the file does
    // not open (LibreOffice used to read such bytes as plain text and give mojibake).
    QTemporaryDir dossier;
    const QString lo = dossier.filePath(QStringLiteral("lo"));
    const QString journal = dossier.filePath(QStringLiteral("lance"));
    QDir().mkpath(lo);
    // The fake program first touches the journal, so any start leaves a trace. The loop keeps the
    // previous argument in `p` and takes the one that follows --outdir as the output folder. It
    // then writes a readable .docx whatever its input was: if the service let the bytes through,
    // the import would succeed and the case would fail.
    testsupport::writeFile(lo + QStringLiteral("/soffice"),
           QStringLiteral("#!/bin/sh\ntouch '%1'\nfor a in \"$@\"; do [ \"$p\" = --outdir ] && S=\"$a\"; p=\"$a\"; done\n"
                          "python3 -c \"import zipfile,sys; zipfile.ZipFile(sys.argv[1],'w').writestr('word/document.xml',"
                          "'<w:document xmlns:w=\\\"http://schemas.openxmlformats.org/wordprocessingml/2006/main\\\">"
                          "<w:body><w:p><w:r><w:t>mojibake</w:t></w:r></w:p></w:body></w:document>')\" \"$S/document.docx\"\n")
               .arg(journal)
               .toUtf8());
    // The file was just written as plain data; without the execute permission it could not be
    // started, and the journal would stay absent for the wrong reason.
    QFile::setPermissions(lo + QStringLiteral("/soffice"),
                          QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    // The environment belongs to the whole test process, so the value is kept and put back at the
    // end. The checks in between are of the kind that record a failure and go on, so a failed one
    // does not skip the restoring. Keep it so when adding checks, or use a guard object.
    const QByteArray avant = qgetenv("KESTRANE_ESSAI_LIBREOFFICE");
    qputenv("KESTRANE_ESSAI_LIBREOFFICE", lo.toUtf8());
    const DocumentTexteFichier::Conversion service = [](const QByteArray &octets, const QString &extension,
                                                        const std::atomic_bool &a) {
        ConvertisseurOffice::Options o;
        o.service = QStringLiteral(VELMORA_BIN_DIR "/kestrane");
        o.annulation = &a;
        return ConvertisseurOffice::enWord(octets, extension, o);
    };

    QByteArray hasard(3000, '\0');
    // The bytes look random but follow from the index, so a failure can be repeated. The first
    // four are 00 EF DE CD: for index 1, 7919 is 0x1EEF, and its low byte EF is kept.
    for (qsizetype i = 0; i < hasard.size(); ++i)
        hasard[i] = char((i * 7919 + (i >> 2) * 31) & 0xff);
    const ContentType types[] = {TypesContenu::doc(), TypesContenu::odt(), TypesContenu::texteRiche(),
                                 TypesContenu::pages()};
    for (const ContentType &type : types) {
        for (const QByteArray &octets : {hasard, QByteArray()}) {
            SCOPED_TRACE(TypesContenu::extensionConversion(type).toStdString() + (octets.isEmpty() ? " vide" : " hasard"));
            std::atomic_bool annulation{false};
            try {
                DocumentTexteFichier::importer(octets, type, corps(), service, annulation);
                ADD_FAILURE() << "opened";
            } catch (const DocumentError &e) {
                EXPECT_FALSE(e.reason().isEmpty());
                // The user opened a file of another type, so a reason that speaks of .docx would
                // describe the intermediate package and not their file.
                EXPECT_FALSE(e.reason().contains(QStringLiteral(".docx"))) << e.reason().toStdString();
            }
        }
    }
    // A null value means the variable was not set before. It is then removed, because setting it
    // to an empty text would leave it defined for the tests that follow.
    if (avant.isNull())
        qunsetenv("KESTRANE_ESSAI_LIBREOFFICE");
    else
        qputenv("KESTRANE_ESSAI_LIBREOFFICE", avant);
    EXPECT_FALSE(QFileInfo::exists(journal)) << "LibreOffice started";
}

// Saving has two sources: the contents as read while no editor exists, then the editor's text once
// it has been made. The test checks both, and then which changes mark the document and what takes
// the mark away.
TEST(DocumentTexteFichier, TheSnapshotFollowsTheEditorAndItsEditsMarkTheDocument)
{
    DocumentTexteFichier d;
    std::atomic_bool non{false};
    QTemporaryDir dossier;
    const QString chemin = dossier.filePath(QStringLiteral("a.docx"));
    testsupport::writeFile(chemin, paquet(QStringLiteral("Avant")));
    d.read(chemin, TypesContenu::docx(), non);

    // Saved before any window: the initial contents.
    EXPECT_EQ(texteDe(d.dataForSaving()), QStringLiteral("Avant\n"));

    Editeur *e = d.creerEditeur();
    ASSERT_NE(e, nullptr);
    // Asking again gives the same editor, not a second one with its own text. It also shares the
    // document's undo manager, without which `undo` on the document would not reach what was typed
    // in the window.
    EXPECT_EQ(d.creerEditeur(), e);
    EXPECT_EQ(d.editeur(), e);
    EXPECT_EQ(e->manuscrit()->annulation(), d.undoManager());

    e->zoneActive()->setSelectedRange(Range(0, 0));
    e->zoneActive()->insertText(QStringLiteral("Déjà "));
    // The wait is for the edited mark and also for the undo group of the typing to be closed
    // (level 0), so that the `undo` further down takes back one complete step.
    ASSERT_TRUE(attendre([&] { return d.isEdited() && d.undoManager()->groupingLevel() == 0; }));
    EXPECT_EQ(texteDe(d.dataForSaving()), QStringLiteral("Déjà Avant\n"));
    // Typing leaves the contents as first read alone; `contenuInitial` is not a view of the
    // current text.
    EXPECT_EQ(d.contenuInitial().corps.string(), QStringLiteral("Avant\n"));

    // Undone back to the start: the text is as it was, and the document stays marked until
    // saved (the editor reports every change it makes, and some have no undo step).
    d.undoManager()->undo();
    EXPECT_EQ(texteDe(d.dataForSaving()), QStringLiteral("Avant\n"));
    EXPECT_TRUE(attendre([&] { return d.isEdited(); }));
    // Takes the mark away without writing a file, so that the next check starts from an unmarked
    // document.
    d.updateChangeCount(Document::Change::cleared);
    EXPECT_FALSE(d.isEdited());
    // A change without undo step marks it too.
    e->marquerModifie();
    EXPECT_TRUE(d.isEdited());
    d.updateChangeCount(Document::Change::cleared);
    EXPECT_FALSE(d.isEdited());
}

// The edit is made in the last paragraph, away from the table, because saving after an edit goes
// through the editor's text: the row height and the text direction must have been carried along
// with it, not copied from the untouched file.
TEST(DocumentTexteFichier, ASaveKeepsWhatTheFilesTableCellsAndRowsHeldBeyondWhatIsShown)
{
    // A received table whose first row has a height and a cell of vertical text: the window
    // shows neither, the saved file keeps both, after an edit elsewhere too.
    const QString corps = QStringLiteral(
        R"(<w:tbl><w:tblGrid><w:gridCol w:w="1500"/><w:gridCol w:w="4000"/></w:tblGrid>)"
        R"(<w:tr><w:trPr><w:trHeight w:val="1701" w:hRule="atLeast"/></w:trPr>)"
        R"(<w:tc><w:tcPr><w:tcW w:w="1500" w:type="dxa"/><w:textDirection w:val="tbRl"/></w:tcPr><w:p><w:r><w:t>Vertical</w:t></w:r></w:p></w:tc>)"
        R"(<w:tc><w:tcPr><w:tcW w:w="4000" w:type="dxa"/></w:tcPr><w:p><w:r><w:t>Droit</w:t></w:r></w:p></w:tc></w:tr></w:tbl>)"
        R"(<w:p><w:r><w:t>Fin</w:t></w:r></w:p>)");
    QTemporaryDir dossier;
    const QString chemin = dossier.filePath(QStringLiteral("recu.docx"));
    testsupport::writeFile(chemin, fixtures::paquet({{QStringLiteral("word/document.xml"), fixtures::document(corps)}}));
    DocumentTexteFichier d;
    std::atomic_bool non{false};
    d.read(chemin, TypesContenu::docx(), non);
    Editeur *e = d.creerEditeur();
    ASSERT_NE(e, nullptr);
    // Length minus one is the place just before the final line feed, so " ici" joins the last
    // paragraph and the text ends in "Fin ici\n". Inserting at the full length would come after
    // that line feed.
    e->zoneActive()->setSelectedRange(Range(e->manuscrit()->texte().length() - 1, 0));
    e->zoneActive()->insertText(QStringLiteral(" ici"));
    ASSERT_TRUE(attendre([&] { return d.isEdited() && d.undoManager()->groupingLevel() == 0; }));

    const QByteArray ecrit = d.dataForSaving();
    // A missing part becomes an empty array, so the two checks below fail with a message instead
    // of reading a value that is not there.
    const QByteArray xml = Zip::depuisOctets(ecrit).lire(QStringLiteral("word/document.xml")).value_or(QByteArray());
    // The raw XML is searched, so the order of the attributes counts: a writer that put w:hRule
    // before w:val would fail the next check though the meaning were the same.
    EXPECT_TRUE(xml.contains(R"(<w:textDirection w:val="tbRl"/>)")) << xml.constData();
    EXPECT_TRUE(xml.contains(R"(<w:trHeight w:val="1701" w:hRule="atLeast"/>)")) << xml.constData();
    EXPECT_TRUE(texteDe(ecrit).endsWith(QStringLiteral("Fin ici\n")));
}

// ---- recovery copies -----------------------------------------------------------------------------

namespace {

// Plays sessions of the app one after another. A session is a controller and a `CopiesSecours` on
// the same `racine`; destroying the second while documents are open stands for a session that was
// not closed. The order of the members matters: the folder comes first because the settings and
// `racine` are built from its path, and the delegate comes before the controller, so it is
// destroyed after it.
struct Secours : ::testing::Test {
    QTemporaryDir dossier;
    UserDefaults defaults{dossier.filePath(QStringLiteral("d.json"))};
    QString racine = dossier.filePath(QStringLiteral("secours"));
    DelegueDocuments delegue;
    // Held by pointer so that a test can replace it, which is how the next start of the app is
    // played. Documents taken from the former controller must not be used after that.
    std::unique_ptr<DocumentController> controleur = std::make_unique<DocumentController>(delegue, defaults);

    DocumentTexteFichier *ouvrir(const QString &nom, const QString &texte)
    {
        const QString chemin = dossier.filePath(nom);
        testsupport::writeFile(chemin, paquet(texte));
        // May give null, which the callers check before they type.
        return saisie::ouvrir(*controleur, chemin);
    }

    static void taper(DocumentTexteFichier *d, const QString &texte) { saisie::taper(d, texte); }
    bool enregistrer(Document *d) { return saisie::enregistrer(*controleur, d); }

    // A round of copies, written before it returns.
    static void copier(CopiesSecours &copies)
    {
        // The round is started here and may still be writing when this returns; without the wait
        // that follows, a test could look for a file that is not there yet.
        copies.copierMaintenant();
        copies.attendre();
    }

    // A session that ends as in a crash: `nom` opened with `texte`, `tape` typed into it, then
    // `pendant` (more documents), their copies written; then the controller of the next start.
    void sessionInterrompue(const QString &nom, const QString &texte, const QString &tape,
                            const std::function<void()> &pendant = {})
    {
        {
            CopiesSecours avant(*controleur, racine);
            DocumentTexteFichier *d = ouvrir(nom, texte);
            // An ASSERT in a helper ends the helper and not the test that called it. The test then
            // goes on and fails at its own count of copies.
            ASSERT_NE(d, nullptr);
            taper(d, tape);
            // Runs before the round of copies, so documents made here are kept together with the
            // first one.
            if (pendant)
                pendant();
            copier(avant);

            // A second session running meanwhile takes nothing of a living one.
            CopiesSecours autre(*controleur, racine);
            // `avant` is still alive on the same folder at this point. Its copies must not be
            // offered, or two running sessions would take each other's documents.
            EXPECT_TRUE(autre.copiesLaissees().isEmpty());
        }   // the session ends with its documents still open
        // Replaced after `avant` is gone, because `avant` was given a reference to the old
        // controller.
        controleur = std::make_unique<DocumentController>(delegue, defaults);
    }

    // A failed check can leave a message box open; it is closed here, before the controller and
    // the folder are destroyed with the fixture.
    void TearDown() override { fenetres::fermerBoites(); }
};

// Sorted by name and without subfolders. A folder that does not exist gives an empty list too, so
// an empty result shows that no copy is left, not that the folder is still there.
QStringList fichiers(const QString &dossier)
{
    return QDir(dossier).entryList(QDir::Files, QDir::Name);
}

} // namespace

// One document goes through the three ways a copy can become useless: the edited mark is cleared,
// the document is saved, or it is closed without saving. Each time the copy is first seen to
// exist, so that its absence afterwards means something.
TEST_F(Secours, AnEditedDocumentHasAPrivateCopyUntilItIsSavedOrClosed)
{
    CopiesSecours copies(*controleur, racine);
    const QFileInfo session(copies.dossierSession());
    // Owner bits and the group's and others' (Qt's user bits repeat the owner's).
    const auto droits = [](const QFileInfo &f) { return int(f.permissions() & 0x7077); };
    // The mask 0x7077 keeps the owner's digit and those of the group and the others, and drops
    // Qt's user digit. The folder must give 0x7000, the owner's read, write and execute; any right
    // for someone else would add to the lower digits. The copy itself must give 0x6000.
    EXPECT_EQ(droits(session), QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    QSignalSpy ecrites(&copies, &CopiesSecours::copieEcrite);

    DocumentTexteFichier *d = ouvrir(QStringLiteral("lettre.docx"), QStringLiteral("Madame,"));
    ASSERT_NE(d, nullptr);
    copier(copies);
    EXPECT_EQ(ecrites.size(), 0) << "nothing to keep while it is saved";

    taper(d, QStringLiteral("Chère "));
    copier(copies);
    ASSERT_EQ(ecrites.size(), 1);
    const QString copie = copies.copieDe(d);
    ASSERT_FALSE(copie.isEmpty());
    EXPECT_TRUE(copie.startsWith(copies.dossierSession() + QLatin1Char('/')));
    EXPECT_EQ(texteDe(testsupport::readFile(copie)), QStringLiteral("Chère Madame,\n"));
    EXPECT_EQ(droits(QFileInfo(copie)), QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    EXPECT_EQ(texteDe(testsupport::readFile(dossier.filePath(QStringLiteral("lettre.docx")))), QStringLiteral("Madame,\n"))
        << "the user's file is written by a save only";

    copier(copies);
    // The document is still edited here, so being edited is not enough for another copy: its
    // contents must have changed since the last one.
    EXPECT_EQ(ecrites.size(), 1) << "unchanged since its copy";

    // No longer edited (as after a revert): the copy goes.
    d->updateChangeCount(Document::Change::cleared);
    // Removing a copy is awaited like writing one, before the folder is looked at.
    copies.attendre();
    EXPECT_TRUE(copies.copieDe(d).isEmpty());
    EXPECT_TRUE(fichiers(copies.dossierSession()).isEmpty());

    // Saved: the copy goes.
    taper(d, QStringLiteral("Chère "));
    copier(copies);
    EXPECT_FALSE(copies.copieDe(d).isEmpty());
    ASSERT_TRUE(enregistrer(d));
    copies.attendre();
    EXPECT_TRUE(fichiers(copies.dossierSession()).isEmpty());

    // Closed without saving: the copy goes.
    taper(d, QStringLiteral("Très "));
    copier(copies);
    EXPECT_FALSE(fichiers(copies.dossierSession()).isEmpty());
    controleur->closeDocument(d);
    QMessageBox *boite = nullptr;
    // Closing an edited document asks first and the box comes up through the event loop, so the
    // test waits for it before pressing its button.
    ASSERT_TRUE(attendre([&] { return (boite = visible<QMessageBox>()) != nullptr; }));
    fenetres::cliquer(boite, QStringLiteral("Ne pas enregistrer"));
    ASSERT_TRUE(attendre([&] { return controleur->documents().isEmpty(); }));
    copies.attendre();
    EXPECT_TRUE(fichiers(copies.dossierSession()).isEmpty());
}

TEST_F(Secours, CopiesAreWrittenEveryTwoMinutesOfTheClock)
{
    // The clock is not passed to anything below, so its place matters: it has to exist before
    // `copies` for the timer to follow it instead of real time.
    BramwelUI::ManualClock horloge;
    CopiesSecours copies(*controleur, racine);
    QSignalSpy ecrites(&copies, &CopiesSecours::copieEcrite);
    DocumentTexteFichier *d = ouvrir(QStringLiteral("a.docx"), QStringLiteral("Texte"));
    ASSERT_NE(d, nullptr);
    taper(d, QStringLiteral("Un "));
    // Stops one second short of the interval, where nothing may be written yet; the 1000 ms added
    // next complete it exactly. Together they fix the moment of the copy, not just that one comes
    // sooner or later.
    horloge.advance(CopiesSecours::Intervalle - 1000);
    copies.attendre();
    EXPECT_EQ(ecrites.size(), 0);
    horloge.advance(1000);
    copies.attendre();
    EXPECT_EQ(ecrites.size(), 1);
    taper(d, QStringLiteral("Deux "));
    // A full interval after the first copy brings a second one, so the timer repeats. The document
    // was changed in between, without which there would be nothing to write.
    horloge.advance(CopiesSecours::Intervalle);
    copies.attendre();
    ASSERT_EQ(ecrites.size(), 2);
    EXPECT_EQ(texteDe(testsupport::readFile(copies.copieDe(d))), QStringLiteral("Deux Un Texte\n"));
}

// Two documents are left behind, one with a file and one never saved. Reopening must give each its
// typed text and its own identity, and must not touch the file on disk until the user saves.
TEST_F(Secours, CopiesLeftByASessionThatDidNotEndAreOfferedAndReopenedUnsaved)
{
    const QString lettre = dossier.filePath(QStringLiteral("lettre.docx"));
    sessionInterrompue(QStringLiteral("lettre.docx"), QStringLiteral("Madame,"), QStringLiteral("Chère "), [this] {
        auto *nouveau = static_cast<DocumentTexteFichier *>(controleur->newDocument());
        taper(nouveau, QStringLiteral("Brouillon"));
    });

    CopiesSecours apres(*controleur, racine);
    const QList<CopiesSecours::Copie> laissees = apres.copiesLaissees();
    ASSERT_EQ(laissees.size(), 2);
    QStringList noms;
    for (const auto &c : laissees)
        noms << c.nom;
    // The order of the copies is not part of what is checked, so the names are sorted. "Sans
    // titre" comes first because capital letters sort before small ones.
    noms.sort();
    EXPECT_EQ(noms, (QStringList{QStringLiteral("Sans titre"), QStringLiteral("lettre.docx")}));
    EXPECT_EQ(texteDe(testsupport::readFile(lettre)), QStringLiteral("Madame,\n"));

    apres.proposerReouverture();
    QMessageBox *boite = nullptr;
    ASSERT_TRUE(attendre([&] { return (boite = visible<QMessageBox>()) != nullptr; }));
    EXPECT_TRUE(boite->text().contains(QStringLiteral("« lettre.docx »")));
    fenetres::cliquer(boite, QStringLiteral("Rouvrir"));
    ASSERT_TRUE(attendre([&] { return controleur->documents().size() == 2; }));
    // Once reopened, the copies belong to the running session and are no longer left over, so they
    // cannot be offered twice.
    EXPECT_TRUE(apres.copiesLaissees().isEmpty());

    // Found by the letter's own path: the reopened document is tied to the user's file and not to
    // the copy it was read from, so a save goes to the right place.
    auto *rouverte = static_cast<DocumentTexteFichier *>(controleur->documentForFile(lettre));
    ASSERT_NE(rouverte, nullptr);
    EXPECT_TRUE(rouverte->isEdited());
    EXPECT_EQ(rouverte->fileType(), TypesContenu::docx());
    EXPECT_EQ(rouverte->contenuInitial().corps.string(), QStringLiteral("Chère Madame,\n"));
    EXPECT_EQ(texteDe(testsupport::readFile(lettre)), QStringLiteral("Madame,\n")) << "still to be saved";
    Document *sansTitre = controleur->documents()[0] == rouverte ? controleur->documents()[1] : controleur->documents()[0];
    EXPECT_TRUE(sansTitre->filePath().isEmpty());
    EXPECT_TRUE(sansTitre->isEdited());
    EXPECT_EQ(static_cast<DocumentTexteFichier *>(sansTitre)->contenuInitial().corps.string(), QStringLiteral("Brouillon\n"));

    // The copies stay with their documents until saved or closed.
    EXPECT_EQ(fichiers(apres.dossierSession()).size(), 4);
    ASSERT_TRUE(enregistrer(rouverte));
    apres.attendre();
    EXPECT_EQ(texteDe(testsupport::readFile(lettre)), QStringLiteral("Chère Madame,\n"));
    EXPECT_EQ(fichiers(apres.dossierSession()).size(), 2);
}

// The reopened text is older than what another program has since put in the file, so a plain save
// would silently lose that other version. The save must ask, and cancelling must leave both
// versions in place: one on disk, one in the document that stays edited.
TEST_F(Secours, ACopyReopenedAfterItsFileWasWrittenElsewhereAsksBeforeReplacingIt)
{
    const QString lettre = dossier.filePath(QStringLiteral("lettre.docx"));
    sessionInterrompue(QStringLiteral("lettre.docx"), QStringLiteral("Madame,"), QStringLiteral("Chère "));
    // Meanwhile the file was written by another program.
    testsupport::writeFile(lettre, paquet(QStringLiteral("Monsieur, une autre version")));

    CopiesSecours apres(*controleur, racine);
    ASSERT_EQ(apres.copiesLaissees().size(), 1);
    // Reopens directly, without the question asked by `proposerReouverture`, which another test
    // covers.
    apres.rouvrir();
    ASSERT_TRUE(attendre([&] { return controleur->documents().size() == 1; }));
    Document *rouverte = controleur->documents()[0];
    // Empty until the callback has run, so that a save not yet answered is not mistaken for one
    // that was refused.
    std::optional<bool> fait;
    controleur->saveDocument(rouverte, [&](bool ok) { fait = ok; });
    QMessageBox *question = fenetres::boite();
    ASSERT_NE(question, nullptr);
    EXPECT_EQ(question->windowTitle(), QStringLiteral("Fichier modifié"));
    fenetres::cliquer(question, QStringLiteral("Annuler"));
    ASSERT_TRUE(attendre([&] { return fait.has_value(); }));
    EXPECT_FALSE(*fait);
    EXPECT_EQ(texteDe(testsupport::readFile(lettre)), QStringLiteral("Monsieur, une autre version\n"));
    EXPECT_TRUE(rouverte->isEdited());
}

// Three sessions follow one another: one leaves a copy, the next deletes it through the box, and
// the last finds nothing. The inner blocks end each session before the next begins, since a living
// session's copies are not offered to others.
TEST_F(Secours, DeletedCopiesAreNotOfferedAgain)
{
    {
        CopiesSecours avant(*controleur, racine);
        auto *d = static_cast<DocumentTexteFichier *>(controleur->newDocument());
        taper(d, QStringLiteral("Perdu"));
        copier(avant);
    }
    controleur = std::make_unique<DocumentController>(delegue, defaults);
    {
        CopiesSecours apres(*controleur, racine);
        ASSERT_EQ(apres.copiesLaissees().size(), 1);
        apres.proposerReouverture();
        QMessageBox *boite = nullptr;
        ASSERT_TRUE(attendre([&] { return (boite = visible<QMessageBox>()) != nullptr; }));
        fenetres::cliquer(boite, QStringLiteral("Supprimer les copies"));
        EXPECT_TRUE(apres.copiesLaissees().isEmpty());
        EXPECT_TRUE(controleur->documents().isEmpty());
    }
    CopiesSecours encore(*controleur, racine);
    EXPECT_TRUE(encore.copiesLaissees().isEmpty());
    // Each session has a folder of its own under `racine`. One folder left means that those of the
    // two earlier sessions are gone as well as their copies.
    EXPECT_EQ(QDir(racine).entryList(QDir::Dirs | QDir::NoDotAndDotDot).size(), 1) << "only the running session";
}

TEST_F(Secours, CopiesOfAProcessKilledOnTheSpotAreTakenOver)
{
    // The same test run as a child process: it keeps a copy, then dies without a word.
    if (qEnvironmentVariableIsSet("VELMORA_ESSAI_PLANTAGE")) {
        // The child has a temporary folder of its own, so the parent's folder reaches it through
        // the environment variable, which also tells the two runs apart.
        CopiesSecours copies(*controleur, qEnvironmentVariable("VELMORA_ESSAI_PLANTAGE"));
        Document *d = controleur->newDocument();
        // Marks the document as edited without an editor, which is enough for a copy to be
        // written.
        d->updateChangeCount(Document::Change::done);
        copier(copies);
        // If no copy was made, the child's test ends here and the process exits normally; the
        // parent then fails on the exit status rather than on a puzzling empty list.
        ASSERT_FALSE(copies.copieDe(d).isEmpty());
        // SIGKILL cannot be caught, so no destructor and no exit handler runs: what is on disk at
        // this moment is what the next session finds. The lines below are run by the parent alone.
        std::raise(SIGKILL);
    }
    QProcess enfant;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("VELMORA_ESSAI_PLANTAGE"), racine);
    enfant.setProcessEnvironment(env);
    // Starts this same executable with a filter for this one test, so the name in the filter must
    // change whenever the test is renamed.
    enfant.start(QCoreApplication::applicationFilePath(),
                 {QStringLiteral("--gtest_filter=Secours.CopiesOfAProcessKilledOnTheSpotAreTakenOver")});
    ASSERT_TRUE(enfant.waitForFinished(120000));
    ASSERT_EQ(enfant.exitStatus(), QProcess::CrashExit);
    ASSERT_EQ(QDir(racine).entryList({QStringLiteral("*.lock")}, QDir::Files).size(), 1) << "its lock is left";

    // The lock file is still there but the process that held it is dead, so the new session must
    // look past the file's mere presence and take the copy over.
    CopiesSecours apres(*controleur, racine);
    ASSERT_EQ(apres.copiesLaissees().size(), 1);
    EXPECT_EQ(apres.copiesLaissees()[0].nom, QStringLiteral("Sans titre"));
    EXPECT_TRUE(QFileInfo(apres.copiesLaissees()[0].fichier).isFile());
}
