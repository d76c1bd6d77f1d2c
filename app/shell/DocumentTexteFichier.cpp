#include "app/shell/DocumentTexteFichier.h"

#include "Word/zip/Zip.h"

#include "platform/text/AttributesTable.h"

#include "app/editor/Editeur.h"
#include "app/editor/StyleParagraphe.h"
#include "app/layout/Manuscrit.h"
#include "app/home/modeles/ModeleEnAttente.h"
#include "app/shell/LectureAnticipee.h"
#include "app/shell/TypesContenu.h"

#include "Word/ecrivain/EcrivainDocx.h"
#include "Word/import/LecteurSimplifie.h"
#include "Word/import/NatureFichier.h"
#include "Word/lecteur/LecteurDocx.h"
#include "Word/modele/ErreurWord.h"
#include "platform/text/TextBlock.h"

#include <QCoreApplication>
#include <QFile>
#include <QThread>

#include <unordered_map>

namespace {

QString texte(const char *francais)
{
    return QCoreApplication::translate("DocumentTexteFichier", francais);
}

// Why a file opened as a .docx package is not one, from what its bytes are.
QString raisonPasUnPaquet(const QByteArray &octets)
{
    switch (natureFichier(octets)) {
    case NatureFichier::Vide:
        return texte("Le fichier est vide.");
    case NatureFichier::Image:
        return texte("Ce fichier est une image, pas un document Word.");
    case NatureFichier::Pdf:
        return texte("Ce fichier est un document PDF, pas un document Word.");
    case NatureFichier::Word97:
        return texte("Ce fichier est un document Word 97-2003 nommé comme un document Word récent : "
                     "renommez-le en .doc pour l’ouvrir.");
    case NatureFichier::Rtf:
        return texte("Ce fichier est un document RTF nommé comme un document Word : renommez-le en .rtf pour l’ouvrir.");
    case NatureFichier::OpenDocument:
        return texte("Ce fichier est un document OpenDocument nommé comme un document Word : "
                     "renommez-le en .odt pour l’ouvrir.");
    case NatureFichier::Texte:
        return texte("Ce fichier contient du texte brut, pas un document Word.");
    case NatureFichier::Composite:
    case NatureFichier::Zip:
    case NatureFichier::Inconnue:
        break;
    }
    return texte("Ce fichier n’est pas un document Word : son contenu n’est pas une archive .docx.");
}

// The reason shown to the user for an error of the Word module while opening. `octets`: the
// file's bytes when it was opened as a .docx (an .odt that is no archive is damaged, not
// "no Word document"), which tell what it is instead; none otherwise.
QString raisonLecture(const ErreurWord &e, const std::optional<QByteArray> &octets = std::nullopt)
{
    if (octets && e.est(CodeZip::PasUnZip))
        return raisonPasUnPaquet(*octets);
    if (e.est(CodeZip::Modifiee))
        return texte("Le fichier a été modifié par un autre programme pendant sa lecture : ouvrez-le à nouveau "
                     "quand ce programme l’aura enregistré.");
    if (e.est(CodeZip::Tronquee))
        return texte("Le fichier est tronqué : sa fin manque, comme après une copie ou un téléchargement interrompus.");
    if (e.dans<CodeDocx>()) {
        switch (CodeDocx(e.code)) {
        case CodeDocx::DocumentAbsent:
            if (octets && natureFichier(*octets) == NatureFichier::OpenDocument)
                return raisonPasUnPaquet(*octets);
            return texte("Ce fichier est une archive qui ne contient pas de document Word.");
        case CodeDocx::TropVolumineux:
            return texte("Ce document est trop volumineux pour être ouvert : une fois décompressé, il dépasse "
                         "la taille permise.");
        case CodeDocx::Illisible:
            return texte("Le texte de ce document Word est endommagé : il ne peut pas être lu.");
        case CodeDocx::Endommage:
            return texte("Ce document Word est endommagé : son contenu ne peut pas être extrait.");
        case CodeDocx::PasDeCorps:
            return texte("Ce document Word est incomplet : il n’a pas de corps de document.");
        case CodeDocx::TropLong:
            return texte("Ce document est trop long pour être ouvert : il compte plus de 500 000 paragraphes.");
        case CodeDocx::NonEnregistrable:
            return texte("Ce document est trop volumineux pour être ouvert : Velmora ne pourrait pas l’enregistrer "
                         "sous une forme qu’il sache relire.");
        case CodeDocx::TropImbrique:
            return texte("Ce document ne peut pas être ouvert : ses éléments sont imbriqués les uns dans les autres "
                         "bien plus profondément que dans tout document réel.");
        case CodeDocx::ImageNonEnregistrable:
        case CodeDocx::NonRelisible:
            break;
        }
    }
    if (e.est(CodeTexte::TropGrand))
        return texte("Le fichier est trop volumineux pour être ouvert.");
    if (e.dans<QFileDevice::FileError>())
        return texte("Le fichier n’a pas pu être lu.");
    return texte("Le fichier est endommagé ou illisible (%1).").arg(e.description);
}

// The bytes of a file opened as a .docx that the reader refused, to tell what it is: a
// compound file's directory may lie anywhere, so all of it up to the size the app opens.
std::optional<QByteArray> octetsDe(const QString &chemin)
{
    QFile f(chemin);
    if (!f.open(QIODevice::ReadOnly))
        return std::nullopt;
    return f.read(DocumentTexteFichier::TailleMax);
}

// The text blocks (table cells) of a snapshot, copied once each, the cells of one table sharing
// the copy of their table: the window changes a cell's width in place while a column border is
// dragged (and when that is undone), and the save thread reads only blocks of its own.
class BlocsPropres {
public:
    AttributedString texte(const AttributedString &s)
    {
        std::optional<MutableAttributedString> copie;
        for (int i = 0; i < s.runCount(); ++i) {
            const Attributes &a = s.runAttributes(i);
            const AttributeValue v = a.value(Attr::ParagraphStyle);
            if (!v.isParagraphStyle() || v.paragraphStyle().textBlocks.isEmpty())
                continue;
            ParagraphStyle style = v.paragraphStyle();
            for (std::shared_ptr<TextBlock> &b : style.textBlocks)
                b = bloc(b);
            if (!copie)
                copie.emplace(s);
            copie->setAttributes(a.with(Attr::ParagraphStyle, style), s.runRange(i));
        }
        return copie ? copie->copy() : s;
    }

private:
    std::shared_ptr<TextTable> table(const std::shared_ptr<TextTable> &t)
    {
        if (!t)
            return t;
        std::shared_ptr<TextTable> &c = m_tables[t.get()];
        if (!c)
            c = std::make_shared<TextTable>(*t);
        return c;
    }
    std::shared_ptr<TextBlock> bloc(const std::shared_ptr<TextBlock> &b)
    {
        if (!b)
            return b;
        std::shared_ptr<TextBlock> &c = m_blocs[b.get()];
        if (c)
            return c;
        if (const auto *cellule = dynamic_cast<const TextTableBlock *>(b.get())) {
            auto n = std::make_shared<TextTableBlock>(table(cellule->table()), cellule->startingRow(),
                                                      cellule->rowSpan(), cellule->startingColumn(),
                                                      cellule->columnSpan());
            static_cast<TextBlock &>(*n) = static_cast<const TextBlock &>(*cellule);
            n->setKeptProperties(cellule->keptProperties());
            c = n;
        } else if (const auto *t = dynamic_cast<const TextTable *>(b.get())) {
            c = std::make_shared<TextTable>(*t);
        } else {
            c = std::make_shared<TextBlock>(*b);
        }
        return c;
    }

    std::unordered_map<const TextBlock *, std::shared_ptr<TextBlock>> m_blocs;
    std::unordered_map<const TextTable *, std::shared_ptr<TextTable>> m_tables;
};

// The snapshot with blocks of its own.
DocumentTexte sansBlocsPartages(DocumentTexte d)
{
    BlocsPropres blocs;
    d.corps = blocs.texte(d.corps);
    for (std::optional<AttributedString> *t : {&d.entete, &d.pied, &d.entetePremiere, &d.piedPremiere})
        if (*t)
            **t = blocs.texte(**t);
    for (AttributedString &n : d.notes)
        n = blocs.texte(n);
    for (ObjetFlottant &o : d.objets)
        if (auto *texte = std::get_if<ObjetFlottant::ContenuTexte>(&o.contenu))
            texte->texte = blocs.texte(texte->texte);
    return d;
}

TypeTexteAttribue typeSimplifie(const ContentType &type)
{
    if (type == TypesContenu::doc())
        return TypeTexteAttribue::Doc;
    if (type == TypesContenu::odt())
        return TypeTexteAttribue::Odt;
    if (type == TypesContenu::texteRiche())
        return TypeTexteAttribue::Rtf;
    return TypeTexteAttribue::TexteBrut;
}

} // namespace

DocumentTexteFichier::DocumentTexteFichier(FabriqueFenetre fabrique, Conversion conversion, QObject *parent)
    : Document(parent), m_fabrique(std::move(fabrique)),
      m_conversion(conversion ? std::move(conversion) : conversionService()),
      m_attributsCorps(StyleParagraphe(StyleParagraphe::corps).attributs())
{
}

DocumentTexteFichier::~DocumentTexteFichier()
{
    // The window shows the editor's pages: it goes first.
    delete window();
    // Then the document's text: the room kept for its attribute dictionaries goes back.
    m_editeur.reset();
    m_contenuInitial = DocumentTexte();
    AttributesTable::releaseUnused();
}

// ---- contents ------------------------------------------------------------------------------------

Editeur *DocumentTexteFichier::creerEditeur()
{
    if (m_editeur)
        return m_editeur.get();
    m_editeur = std::make_unique<Editeur>(m_contenuInitial);
    m_editeur->manuscrit()->setAnnulation(undoManager());
    // The editor reports every change it makes, those of undo and redo too, and some (a comment
    // marked resolved, a table column dragged) have no undo step: any report keeps the document
    // edited until it is saved. Undoing back to what was saved therefore leaves it marked, never
    // the reverse.
    connect(m_editeur.get(), &Editeur::documentModifie, this,
            [this] { updateChangeCount(Change::doneWithoutUndo); });
    return m_editeur.get();
}

DocumentTexte DocumentTexteFichier::instantane() const
{
    return m_editeur ? m_editeur->documentTexte() : m_contenuInitial;
}

// ---- Document ------------------------------------------------------------------------------------

void DocumentTexteFichier::makeUntitled()
{
    // The pending template is taken on the main thread only.
    std::optional<Modele> modele;
    if (QThread::currentThread() == qApp->thread())
        modele = ModeleEnAttente::prendre();
    m_contenuInitial = modele ? modele->contenu() : documentVierge(m_attributsCorps);
}

void DocumentTexteFichier::read(const QString &path, const ContentType &type, const std::atomic_bool &cancelled)
{
    if (type == TypesContenu::docx()) {
        try {
            // Read already when the app started with it, or read now.
            std::optional<DocumentTexte> lu = LectureAnticipee::prendre(path);
            m_contenuInitial = lu ? std::move(*lu) : LecteurDocx::lireFichier(path);
        } catch (const ErreurWord &e) {
            throw DocumentError(raisonLecture(e, e.dans<QFileDevice::FileError>() ? std::nullopt : octetsDe(path)));
        }
        return;
    }
    // A regular file only: a FIFO would make the read wait for a writer.
    QFile f;
    try {
        if (!f.open(Zip::ouvrirFichierOrdinaire(path), QIODevice::ReadOnly, QFileDevice::AutoCloseHandle))
            throw DocumentError(texte("Le fichier n’a pas pu être lu."));
    } catch (const ErreurWord &) {
        throw DocumentError(texte("Le fichier n’a pas pu être lu."));
    }
    if (f.size() > TailleMax)
        throw DocumentError(texte("Le fichier est trop volumineux pour être ouvert."));
    const QByteArray octets = f.read(TailleMax + 1);
    if (octets.size() > TailleMax)
        throw DocumentError(texte("Le fichier est trop volumineux pour être ouvert."));
    // The conversion the app started as it started, when it was of these very bytes; else one now.
    const Conversion conversion = [this, &path](const QByteArray &o, const QString &extension,
                                                const std::atomic_bool &annulation) {
        if (std::optional<std::optional<QByteArray>> faite = LectureAnticipee::prendreConversion(path, o, annulation))
            return std::move(*faite);
        return m_conversion(o, extension, annulation);
    };
    m_contenuInitial = importer(octets, type, m_attributsCorps, conversion, cancelled);
}

QByteArray DocumentTexteFichier::dataForSaving()
{
    return snapshotForSaving()();
}

Document::SaveData DocumentTexteFichier::snapshotForSaving()
{
    return [document = sansBlocsPartages(instantane())] {
        try {
            return EcrivainDocx::ecrire(document);
        } catch (const ErreurWord &e) {
            if (e.est(CodeDocx::ImageNonEnregistrable))
                throw DocumentError(texte("Une image du document n’a pas pu être enregistrée."));
            if (e.est(CodeDocx::NonRelisible))
                throw DocumentError(texte("Le document est trop volumineux pour être enregistré : il ne pourrait pas être rouvert. "
                                          "Le fichier précédent est conservé."));
            throw DocumentError(texte("Le document n’a pas pu être mis au format Word (%1).").arg(e.description));
        }
    };
}

QWidget *DocumentTexteFichier::makeWindow()
{
    return m_fabrique ? m_fabrique(*this) : nullptr;
}

// ---- the import ----------------------------------------------------------------------------------

DocumentTexte DocumentTexteFichier::documentVierge(const Attributes &attributsCorps)
{
    DocumentTexte d;
    d.corps = AttributedString(QString(), attributsCorps);
    return d;
}

DocumentTexteFichier::Conversion DocumentTexteFichier::conversionService()
{
    return [](const QByteArray &octets, const QString &extension, const std::atomic_bool &annulation) {
        ConvertisseurOffice::Options options;
        options.annulation = &annulation;
        return ConvertisseurOffice::enWord(octets, extension, options);
    };
}

DocumentTexte DocumentTexteFichier::importer(const QByteArray &octets, const ContentType &type,
                                             const Attributes &attributsCorps, const Conversion &conversion,
                                             const std::atomic_bool &annulation)
{
    try {
        if (type == TypesContenu::docx())
            return LecteurDocx::lireOctets(octets);

        const QString extension = TypesContenu::extensionConversion(type);
        if (!extension.isEmpty()) {
            if (const std::optional<QByteArray> docx = conversion(octets, extension, annulation)) {
                try {
                    return LecteurDocx::lireOctets(*docx);
                } catch (const ErreurWord &) {
                    // A package the reader refuses counts as no conversion.
                }
            }
            if (annulation)
                return DocumentTexte();  // dropped by the caller
            if (extension == QStringLiteral("pages"))
                throw DocumentError(texte("Ce document Pages n’a pas pu être converti en document Word."));
        }

        const TypeTexteAttribue simplifie = typeSimplifie(type);
        return LecteurSimplifie::document(lireTexteAttribue(octets, simplifie, attributsCorps), simplifie);
    } catch (const ErreurWord &e) {
        throw DocumentError(raisonLecture(e, type == TypesContenu::docx() ? std::optional(octets) : std::nullopt));
    }
}
