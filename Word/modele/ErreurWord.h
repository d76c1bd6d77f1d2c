#pragma once
// Error thrown by the Word module (archive, .docx reading and writing, simplified readers): a
// domain ("Fichier", "Zip", "Docx", "Texte", "Rtf", "Odt", "Doc"), a code within that domain
// and a French description that can be shown to the user as it is.
//
// Each domain has its own enumeration of codes, and the type of a code names its domain:
//
//   throw ErreurWord(CodeZip::PasUnZip, texteWord("pas un fichier zip"));   // "Zip 1: ..."
//   if (e.est(CodeDocx::PasDeCorps)) ...
#include <QByteArray>
#include <QCoreApplication>
#include <QFileDevice>
#include <QString>

#include <exception>
#include <utility>

// French text of the Word module looked up in its string table: the French text
// is the key and the fallback.
inline QString texteWord(const char *francais)
{
    return QCoreApplication::translate("Word", francais);
}

// "Zip": the archive itself.
enum class CodeZip {
    PasUnZip = 1,          // "pas un fichier zip"
    ArchiveTropGrande = 2, // writer only (ZipEcriture)
    NomTropLong = 3,       // writer only (ZipEcriture)
    Tronquee = 4,          // "archive tronquée": it starts as one, its end is missing
    Modifiee = 5,          // "archive modifiée pendant sa lecture": the file changed under the read
};

// "Docx": the package's main document (reader), and what the writer refuses.
enum class CodeDocx {
    PasDeCorps = 1,            // "pas de corps de document": read, but no body in it
    ImageNonEnregistrable = 2, // writer: a picture that cannot be saved
    DocumentAbsent = 3,        // "pas de document Word dans l'archive"
    TropVolumineux = 4,        // "document trop volumineux une fois décompressé"
    Illisible = 5,             // "texte du document illisible": not well-formed
    Endommage = 6,             // "contenu de l'archive endommagé": its bytes do not inflate
    NonRelisible = 7,          // writer: "document trop volumineux pour être rouvert" (a part
                               // past the reader's bounds: nothing is written)
    TropImbrique = 8,          // "éléments du document imbriqués trop profondément"
    TropLong = 9,              // "document de plus de 500 000 paragraphes"
    NonEnregistrable = 10,     // reader: "document trop volumineux pour être enregistré" (the
                               // writer would refuse it: NonRelisible)
};

// "Texte": the simplified reader's input as a whole.
enum class CodeTexte {
    TropGrand = 1, // "fichier trop volumineux"
};

// "Rtf", "Odt", "Doc": the simplified reader's formats.
enum class CodeRtf {
    PasRtf = 1, // "pas un fichier RTF"
};
enum class CodeOdt {
    PasDeContenu = 1, // "pas de contenu de document"
};
enum class CodeDoc {
    PasDoc = 1,    // "pas un document Word 97-2003"
    Chiffre = 2,   // "document Word protégé par un mot de passe"
    Ancien = 3,    // "document Word antérieur à Word 97"
    Illisible = 4, // "structure du document illisible"
};

// The domain of each enumeration of codes; "Fichier" takes Qt's file errors as its codes.
template <typename Code>
struct DomaineErreur;
template <> struct DomaineErreur<QFileDevice::FileError> { static constexpr const char *nom = "Fichier"; };
template <> struct DomaineErreur<CodeZip> { static constexpr const char *nom = "Zip"; };
template <> struct DomaineErreur<CodeDocx> { static constexpr const char *nom = "Docx"; };
template <> struct DomaineErreur<CodeTexte> { static constexpr const char *nom = "Texte"; };
template <> struct DomaineErreur<CodeRtf> { static constexpr const char *nom = "Rtf"; };
template <> struct DomaineErreur<CodeOdt> { static constexpr const char *nom = "Odt"; };
template <> struct DomaineErreur<CodeDoc> { static constexpr const char *nom = "Doc"; };

struct ErreurWord : std::exception {
    QString domaine;
    int code = 0;
    QString description;

    template <typename Code, typename = decltype(DomaineErreur<Code>::nom)>
    ErreurWord(Code code_, QString description_)
        : ErreurWord(QString::fromLatin1(DomaineErreur<Code>::nom), int(code_), std::move(description_))
    {
    }

    // Whether the error is that code of that code's domain; whether it is of that domain.
    template <typename Code>
    bool est(Code c) const
    {
        return dans<Code>() && code == int(c);
    }
    template <typename Code>
    bool dans() const
    {
        return domaine == QLatin1StringView(DomaineErreur<Code>::nom);
    }

    // "<domaine> <code>: <description>", UTF-8.
    const char *what() const noexcept override { return message_.constData(); }

private:
    ErreurWord(QString domaine_, int code_, QString description_)
        : domaine(std::move(domaine_)), code(code_), description(std::move(description_)),
          message_((domaine + QLatin1Char(' ') + QString::number(code) + QStringLiteral(": ")
                    + description).toUtf8())
    {
    }

    QByteArray message_;
};
