#pragma once
// Error thrown by the Word module (archive, .docx reading and writing): a domain
// ("Zip", "Docx", "Fichier"), a code within that domain and a French description
// that can be shown to the user as it is.
#include <QByteArray>
#include <QCoreApplication>
#include <QString>

#include <exception>
#include <utility>

// French text of the Word module looked up in its string table: the French text
// is the key and the fallback.
inline QString texteWord(const char *francais)
{
    return QCoreApplication::translate("Word", francais);
}

struct ErreurWord : std::exception {
    QString domaine;
    int code = 0;
    QString description;

    ErreurWord(QString domaine_, int code_, QString description_)
        : domaine(std::move(domaine_)), code(code_), description(std::move(description_)),
          message_((domaine + QLatin1Char(' ') + QString::number(code) + QStringLiteral(": ")
                    + description).toUtf8())
    {
    }

    // "<domaine> <code>: <description>", UTF-8.
    const char *what() const noexcept override { return message_.constData(); }

private:
    QByteArray message_;
};
