#pragma once
// Error thrown by the conversion service: a domain, a code within that domain and
// a description. The service's own errors use the domain "Kestrane" with the codes
// of CodeKestrane; file-system and launch failures use the
// domain "Systeme" with the errno value as code and the system's own text.
#include <QByteArray>
#include <QString>

#include <exception>
#include <utility>

// The codes of the domain "Kestrane".
enum class CodeKestrane {
    Absent = 1, // "absent": no LibreOffice
    Delai = 2,  // "delai": the time limit passed, or the service was asked to end
    Echec = 3,  // "echec": anything else
};

struct ErreurKestrane : std::exception {

    QString domaine;
    int code = 0;
    QString description;

    ErreurKestrane(QString domaine_, int code_, QString description_)
        : domaine(std::move(domaine_)), code(code_), description(std::move(description_)),
          message_(description.toUtf8())
    {
    }

    static ErreurKestrane absent() { return kestrane(CodeKestrane::Absent, QStringLiteral("absent")); }
    static ErreurKestrane delai() { return kestrane(CodeKestrane::Delai, QStringLiteral("delai")); }
    static ErreurKestrane echec() { return kestrane(CodeKestrane::Echec, QStringLiteral("echec")); }
    // A failed system call: errno and the system's text for it, after what was being done.
    static ErreurKestrane systeme(int numero, const QString &quoi);

    // The description, UTF-8: the text sent back to the app.
    const char *what() const noexcept override { return message_.constData(); }

private:
    static ErreurKestrane kestrane(CodeKestrane code_, QString description_)
    {
        return {QStringLiteral("Kestrane"), int(code_), std::move(description_)};
    }

    QByteArray message_;
};
