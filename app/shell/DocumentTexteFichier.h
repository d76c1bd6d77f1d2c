#pragma once
// The file document of the app: what a new document, a template or a file gives at first
// (contenuInitial), and, once its window exists, the document's Editeur, from which every save
// takes a fresh snapshot.
//
//   DocumentController controleur(delegue);   // delegue: DelegueDocuments
//   auto *d = static_cast<DocumentTexteFichier *>(controleur.newDocument());
//   Editeur *e = d->creerEditeur();           // once, by the document window
//
// Opening: a .docx goes to the Word reader. A .doc, .odt, .pages or .rtf file goes first to the
// conversion service and the .docx it returns to the same reader; when that gives nothing (or
// a package the reader refuses), .doc, .odt and .rtf are read by the simplified reader (with
// its remark for .doc and .odt) and a .pages file fails to open. Plain text goes straight to
// the simplified reader, its whole text in the body style. Nothing is written to a temporary
// file on the way: the packages are read from memory.
//
// Saving always writes a .docx package (EcrivainDocx): the snapshot is taken on the main thread
// (instantane), the package is made from it on the save thread.

#include "app/shell/ConvertisseurOffice.h"
#include "platform/ui/Document.h"

#include "Word/modele/DocumentTexte.h"
#include "platform/text/Attributes.h"

#include <QByteArray>
#include <QWidget>

#include <functional>
#include <memory>
#include <optional>

class Editeur;

class DocumentTexteFichier : public Document {
    Q_OBJECT
public:
    // The conversion of a foreign file's bytes to a .docx package: (bytes, extension) → the
    // package or nothing. By default the conversion service (ConvertisseurOffice::enWord).
    using Conversion = std::function<std::optional<QByteArray>(const QByteArray &octets, const QString &extension,
                                                               const std::atomic_bool &annulation)>;
    // Makes the window of a document (the document window); none: the document has no window.
    using FabriqueFenetre = std::function<QWidget *(DocumentTexteFichier &)>;

    // Largest foreign or plain-text file opened (bytes): what the conversion service takes.
    static constexpr qint64 TailleMax = ConvertisseurOffice::TailleMax;

    explicit DocumentTexteFichier(FabriqueFenetre fabrique = {}, Conversion conversion = {},
                                  QObject *parent = nullptr);
    ~DocumentTexteFichier() override;

    // ---- contents ------------------------------------------------------------------------------
    // The document as it was made: blank, from a template or as read. Never replaced.
    const DocumentTexte &contenuInitial() const { return m_contenuInitial; }
    // The editor of the document, once the window made it; null before.
    Editeur *editeur() const { return m_editeur.get(); }
    // Makes the editor from contenuInitial on first call (main thread), gives the page engine the
    // document's undo manager and lets the editor's changes mark the document edited; later
    // calls return the same editor.
    Editeur *creerEditeur();
    // What a save writes: the editor's current document, or contenuInitial before there is one.
    DocumentTexte instantane() const;

    // ---- Document ------------------------------------------------------------------------------
    // The pending template's document, or the blank document.
    void makeUntitled() override;
    void read(const QString &path, const ContentType &type, const std::atomic_bool &cancelled) override;
    QByteArray dataForSaving() override;
    // instantane() now; the .docx package made from it later, on any thread.
    SaveData snapshotForSaving() override;
    QWidget *makeWindow() override;

    // ---- the import, on its own ----------------------------------------------------------------
    // The blank document: empty body in the body style (attributsCorps), A4, 72 pt margins, the
    // empty document's other values.
    static DocumentTexte documentVierge(const Attributes &attributsCorps);
    // The document of a file's bytes of that type. attributsCorps: the body style's attributes
    // (made on the main thread). Throws DocumentError with a French reason.
    static DocumentTexte importer(const QByteArray &octets, const ContentType &type,
                                  const Attributes &attributsCorps, const Conversion &conversion,
                                  const std::atomic_bool &annulation);
    // The default conversion: the service beside the app.
    static Conversion conversionService();

private:
    FabriqueFenetre m_fabrique;
    Conversion m_conversion;
    Attributes m_attributsCorps;  // the body style's attributes, for the reading thread
    DocumentTexte m_contenuInitial;
    std::unique_ptr<Editeur> m_editeur;
};
